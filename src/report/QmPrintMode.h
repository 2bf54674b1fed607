#pragma once
// The templates of one report id: preview or design one with the data the
// calling window handed to the print host, add, import, export, modify,
// delete, and make one the default printing uses. Every window opens it from
// its "打印设计" action:
//
//   FrmQmPrint->SetGridReportData(0, "采购入库单主表", nullptr, "Select * from T2_Cgrkd where 1=0");
//   FrmQmPrint->SetGridReportData(1, "采购入库单从表", nullptr, "Select * from T2_CgrkdMx where 1=0");
//   ShowPrintMode("901", true);
//
// isGrid is false for the chart statistics "8022".."8027" and "9021".."9024"
// (banded report), true for every other report id.
#include "QmModal.h"
#include "QmPrintModeList.h"

#include <functional>
#include <memory>

class QFileDialog;
class QPushButton;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

void ShowPrintMode(const QString &PrintID, bool IsGrid);

class TFrmQmPrintMode : public TFrmQmModal
{
    Q_OBJECT
public:
    TFrmQmPrintMode(const QString &printId, bool isGrid, QWidget *parent = nullptr);
    ~TFrmQmPrintMode() override;

    TQmQuery *QryTmp;
    TQmDataSource *DsTmp;
    TKipGrid *SgPriint;
    QPushButton *B0;   // 预 览
    QPushButton *B1;   // 设 计
    QPushButton *B2;   // 删 除
    QPushButton *B3;   // 导 入
    QPushButton *B4;   // 导 出
    QPushButton *B5;   // 新 增
    QPushButton *B6;   // 修 改
    QPushButton *B7;   // 使 用
    QPushButton *B8;   // 系统, out of sight: only Alt+8 reaches it
    QFileDialog *OpenD;

    QmPrintModeList &List() { return *m_list; }

    // How the import file and the export folder are chosen (tests answer
    // without a dialog); an empty function restores the dialog. Each answers
    // the previous chooser.
    using PathChooser = std::function<QString(QWidget *parent)>;
    static PathChooser SetImportChooser(PathChooser chooser);
    static PathChooser SetFolderChooser(PathChooser chooser);

    void B0Click();
    void B1Click();
    void B2Click();
    void B3Click();
    void B4Click();
    void B5Click();
    void B6Click();
    void B7Click();
    void B8Click();

protected:
    void FormCreate() override;

private:
    void updateButtons();
    QString chooseImport();
    QString chooseFolder();

    std::unique_ptr<QmPrintModeList> m_list;
};
