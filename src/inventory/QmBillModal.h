#pragma once
// The bill pickers: the small dialog through which an entry window chooses a
// bill of its kind. It lists the bills of a period (the last seven days and
// today at first) with the lines of the current one below, and in mode
//   "1" lists the drafts and the bills marked for posting: 修改草稿 returns one,
//   "2" lists every bill: 单据重打 previews the current one and stays open,
//   "3" lists the posted bills that are no reversal, each with how far it was
//       returned: 单据撤销 returns one to be reversed, unless it was
//       returned in full.
// Everything a kind changes is its QmBillPickerKind; the named pickers
// (QmCgrkdModal.h ...) only name their kind.
#include "QmBillKinds.h"
#include "QmColumnsWdith.h"
#include "QmModal.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QSplitter;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

// The pickers' entries: the number chosen in BillNo, empty when the picker
// was closed without one (and always in mode "2").
void ShowCgrkdModal(const QString &Mode, QString &BillNo);
void ShowCzdModal(const QString &Mode, QString &BillNo);
void ShowYpbsModal(const QString &Mode, QString &BillNo);
void ShowYppdModal(const QString &Mode, QString &BillNo);
void ShowYpDjModal(const QString &Mode, QString &BillNo);
// The picker of kind through its entry above: the number chosen, or "" (also
// for a kind without a picker).
QString ShowBillModal(QmBillKindId kind, const QString &Mode);

class TFrmBillModal : public TFrmQmModal
{
    Q_OBJECT
public:
    TFrmBillModal(QmBillKindId kind, const QString &mode, QWidget *parent = nullptr);

    // Creates T in mode, shows it modally and frees it; answers the number chosen.
    template <class T>
    static QString ShowPicker(const QString &mode);

    const QmBillKind &Kind() const { return m_kind; }
    const QmBillPickerKind &Picker() const { return m_kind.picker; }
    QString Mode() const { return m_mode; }
    // The number the picker returns: the current bill once confirmed.
    QString Result() const { return m_result; }

    QLabel *Label1;            // 起
    QDateEdit *BillDateSt;
    QLabel *Label2;            // 至
    QDateEdit *BillDateEd;
    TQmQuery *QryCgrkd;        // the bills of the period
    TQmDataSource *DSCgrkd;
    TQmQuery *QryCgrkdMx;      // the lines of the current bill
    TQmDataSource *DSCgrkdMX;
    TKipGrid *SgCgrkd;
    TKipGrid *SgCgrkMx;
    QPushButton *BtnFindAll;   // 过滤
    QPushButton *B5;           // 确认, captioned by the mode
    QPushButton *B6;           // 刷新
    QPushButton *B7;           // 退出
    QSplitter *Splitter1;

protected:
    void PrepareShow() override;
    void FormClose() override;
    // Mode "2": the current bill's report, previewed.
    virtual void ReprintCurrent(const QString &billNo);

    // Either date changed: the list of the new period.
    void BillDateStChange();
    void DSCgrkdDataChange();
    void SgCgrkdDblClick();
    void B5Click();
    void B6Click();
    void BtnFindAllClick();

private:
    void buildWidgets();
    void layOut();
    void connectActions();
    void loadBills();
    QString currentBill() const;

    const QmBillKind &m_kind;
    QString m_mode;
    QString m_result;
    QString *m_resultOut = nullptr;
    bool m_closed = false;
    TQmColumnsWdith m_layout{QmColumnsWdith};
};

template <class T>
QString TFrmBillModal::ShowPicker(const QString &mode)
{
    QString result;
    T *form = TFrmQmModal::Create<T>(mode);
    static_cast<TFrmBillModal *>(form)->m_resultOut = &result;
    form->ShowAndFree();
    return result;
}
