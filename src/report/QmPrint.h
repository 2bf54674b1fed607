#pragma once
// The print host: every bill, list and statistic prints through FrmQmPrint.
// A window hands its data over under the report's alias names, then asks for
// a preview, a print or the designer with a template file:
//
//   FrmQmPrint->SetGridReportData(0, "采购入库单主表", nullptr,
//                                 "Select * from T2_Cgrkd where Djid=?", {billNo});
//   FrmQmPrint->SetGridReportData(1, "采购入库单从表", nullptr,
//                                 "Select * from T2_CgrkdMx where Djid=?", {billNo});
//   FrmQmPrint->PreviewGridReport(XmlPath + "/" + GetPrintFile("901"));
//
//   FrmQmPrint->SetGridReportData(2, "商品动态库存", QryYpKc, {});   // a list
//
// Two reports share the hand-over datasets: the grid report (RMRepTmp, bills
// and lists) and the banded report (RMReptmpNoGrid, the chart statistics).
// Every report also sees "基础数据": 用户名, 单位名称, 单位电话, 单位地址.
//
// Data is copied when it is handed over. Template files must lie inside
// XmlPath (symbolic links followed); a name without extension gets ".rmf".
// Every operation raises EQmError (or the database's EDatabaseError) to its
// caller, whose guard shows it.
#include "QmReportData.h"
#include "QmReportTemplate.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class TQmDataSet;
class TQmQuery;

// A dataset of the report (RMDSBase, RMDStmp1, RMDStmp2, RMDStmp): whether
// the reports see it, under which alias, and its copied records.
class TQmReportDBDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TQmReportDBDataSet(const QString &name, QObject *parent = nullptr);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // The hand-over: copies dataSet's records under alias (none: no records).
    void Assign(const QString &alias, const TQmDataSet *dataSet);
    const QmReportDataSet &Data() const { return m_data; }
    QString Alias() const { return m_data.alias(); }

private:
    bool m_visible = false;
    QmReportDataSet m_data;
};

// One report component (RMRepTmp, RMReptmpNoGrid): its kind and main dataset.
class TQmReport : public QObject
{
    Q_OBJECT
public:
    TQmReport(const QString &name, QmReportKind kind, QObject *parent = nullptr);
    QmReportKind Kind() const { return m_kind; }
    TQmReportDBDataSet *MainDataSet() const { return m_main; }
    void SetMainDataSet(TQmReportDBDataSet *dataSet) { m_main = dataSet; }

private:
    QmReportKind m_kind;
    TQmReportDBDataSet *m_main = nullptr;
};

// What the designer gets: the template file (already inside XmlPath), the
// template read from it (the blank of the report's kind for an empty file)
// and the data the reports see now, for its field lists and its preview.
struct QmReportDesignRequest
{
    QString file;
    QmReportKind kind = QmReportKind::Grid;
    QmReportTemplate report;
    QmReportData data;
};
using QmReportDesigner = std::function<void(const QmReportDesignRequest &request)>;
// Installed by the designer's module; DesignGridReport and DesignReport open it.
void SetReportDesigner(QmReportDesigner designer);

class TFrmQmPrint : public QObject
{
    Q_OBJECT
public:
    explicit TFrmQmPrint(QObject *parent = nullptr);
    ~TFrmQmPrint() override;

    // Refreshes "基础数据" from the current login and the company settings.
    void PrepareBaseData();

    // Kind 0: sql (with its bound values) gives the master dataset under alias,
    //         which becomes the main dataset; the caller's dataset is hidden.
    // Kind 1: sql gives the detail dataset under alias; the main dataset stays;
    //         the caller's dataset is hidden.
    // Kind 2: dataSet (a copy of its records in its current order and filter)
    //         under alias becomes the only dataset besides the base data, and main.
    // Other kinds refresh the base data only. Every kind refreshes the base data.
    // A failing SELECT is written to the error log and raised.
    void SetGridReportData(int kind, const QString &alias, TQmDataSet *dataSet, const QString &sql,
                           const QVariantList &args = {});
    void SetReportData(int kind, const QString &alias, TQmDataSet *dataSet, const QString &sql,
                       const QVariantList &args = {});

    // Print… prints on the system's default printer, without a dialog, as one
    // job titled after the template (PrintReportJob): no default printer, or
    // a job the printing system refuses, raises EQmError with the reason; a
    // job it keeps waiting is told.
    // The grid report (bills and lists).
    void PreviewGridReport(const QString &file);
    void PrintGridReport(const QString &file);
    void DesignGridReport(const QString &file);
    // The banded report (chart statistics).
    void PreviewReport(const QString &file);
    void PrintReport(const QString &file);
    void DesignReport(const QString &file);

    // What the grid and the banded report see now.
    QmReportData GridReportData() const;
    QmReportData ReportData() const;

    // The full path of a template: ".rmf" appended to a name without
    // extension; raises EQmError unless it lies inside XmlPath.
    static QString ResolveTemplatePath(const QString &file);

    TQmReport *RMRepTmp = nullptr;
    TQmReport *RMReptmpNoGrid = nullptr;
    TQmReportDBDataSet *RMDSBase = nullptr;
    TQmReportDBDataSet *RMDStmp1 = nullptr;
    TQmReportDBDataSet *RMDStmp2 = nullptr;
    TQmReportDBDataSet *RMDStmp = nullptr;
    TQmDataSet *ADOBase = nullptr;
    TQmQuery *ADOTmp1 = nullptr;
    TQmQuery *ADOTmp2 = nullptr;

private:
    void setData(TQmReport *report, int kind, const QString &alias, TQmDataSet *dataSet, const QString &sql,
                 const QVariantList &args);
    QmReportData dataOf(const TQmReport *report) const;
    QmReportTemplate loadTemplate(const TQmReport *report, const QString &path) const;
    void preview(TQmReport *report, const QString &file);
    void print(TQmReport *report, const QString &file);
    void design(TQmReport *report, const QString &file);
};

// The print host, made once at start-up.
extern TFrmQmPrint *FrmQmPrint;

// The file name (without folder) of the default template of a report id: the
// row of QmPrintMode with Flag "Y" (the lowest id when several); "" when the
// id has none. Database errors reach the caller.
QString GetPrintFile(const QString &printId);

// The message windows show when a report id has no default template.
inline const QString NoDefaultPrintMessage = QStringLiteral("没有默认的打印样式，不可预览");

// A list window's "打印预览" and "打印": hands list over as kind 2 under alias
// and previews or prints it with the default template of printId, through
// the grid report (isGrid) or the banded one; without a default template the
// user is told NoDefaultPrintMessage. The list's controls stay still
// meanwhile and it is back on its current row afterwards, on every path.
void PrintListReport(TQmDataSet *list, const QString &printId, const QString &alias, bool preview,
                     bool isGrid = true);
