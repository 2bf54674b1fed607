#pragma once
// The audit lists of the stock bills. Each audited kind has one list window:
// it lists the kind's bills that are not posted yet, marks them for posting
// ("待核") or takes the mark back ("草稿"), deletes them and posts the marked
// ones; opened with the mode "QryMode" it lists every bill of the kind,
// read-only. The upper grid holds the bills, the lower one the lines of the
// current bill. Everything a kind changes is its QmAuditListKind; the named
// lists (QmCgrkSH.h ...) only name their kind.
#include "QmBillKinds.h"
#include "QmColumnsWdith.h"
#include "QmDefine.h"
#include "QmModal.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class TKipDBNavigator;
class TKipFindBox;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

// The mode text that opens a list as the kind's query list.
inline const QString QryModeText = QStringLiteral("QryMode");

// The main window's entries: Mode is empty for auditing, "QryMode" for the
// query list. Each opening is a fresh window, maximised under cnFormMax.
void ShowCgrkSH(const QString &Mode = QString());
void ShowCzdSH(const QString &Mode = QString());
void ShowYpBsSH(const QString &Mode = QString());
void ShowYpPdSH(const QString &Mode = QString());
void ShowYpDjSH(const QString &Mode = QString());

class TFrmQmBillSH : public TFrmQmModal
{
    Q_OBJECT
public:
    TFrmQmBillSH(QmBillKindId kind, const QString &mode, QWidget *parent = nullptr);
    ~TFrmQmBillSH() override;

    const QmBillKind &Kind() const { return m_kind; }
    const QmAuditListKind &List() const { return m_kind.auditList; }
    // 1 audit list, 2 query list.
    int ListMode() const { return m_listMode; }

    // Opens the window modally and frees it when it closes.
    template <class T>
    static void ShowList(const QString &mode);

    TQmQuery *QryCgrkd;          // the bills of the list
    TQmDataSource *DSCgrkd;
    TQmQuery *QryCgrkdMx;        // the lines of the current bill
    TQmDataSource *DSCgrkdMx;
    TKipGrid *SgCgrkd;
    TKipGrid *SgCgrkMx;
    QRadioButton *RB0;           // 已审
    QRadioButton *RB1;           // 未审
    QRadioButton *RB2;           // 全部
    QPushButton *B0;             // 单核
    QPushButton *B1;             // 全核
    QPushButton *B2;             // 弃核
    QPushButton *B3;             // 全弃
    QPushButton *B4;             // 保存
    QPushButton *B5;             // 刷新
    QPushButton *B6;             // 删除
    QPushButton *B7;             // 退出
    QPushButton *BtnFindAll;     // 过滤
    TKipFindBox *FindBox;
    QComboBox *CbField;
    QLineEdit *EdFindText;
    QCheckBox *CBPH;
    TKipDBNavigator *DBNext;
    QSplitter *Splitter1;

    // The numbers of the bills the list shows (radio button and filter
    // applied) whose listed state is state, in the list's order.
    QStringList ShownBills(const QString &state) const;

protected:
    void PrepareShow() override;
    void FormShow() override;
    void FormClose() override;

    // What a list with more to it (the stock split) changes:
    // posts the marked bills the list shows; answers whether it succeeded.
    virtual bool PostMarked(const QStringList &billNos);
    // writes both grids' layouts when the list closes.
    virtual void SaveLayouts();
    // a double click on a line.
    virtual void LineDoubleClick() {}

    TQmColumnsWdith &MasterLayout() { return m_masterLayout; }
    TQmColumnsWdith &LineLayout() { return m_lineLayout; }

    void RB0Click();
    void RB1Click();
    void RB2Click();
    // The current bill changed (or the list did): its lines and the buttons.
    void DSCgrkdDataChange();
    void B0Click();
    void B1Click();
    void B2Click();
    void B3Click();
    void B4Click();
    void B5Click();
    void B6Click();
    void BtnFindAllClick();

private:
    class DataChange;
    void buildWidgets();
    void layOut();
    void connectActions();
    void openList(const QString &condition, const QVariantList &args);
    // Reads the list again as its radio button lists it, the current row kept
    // where it still exists; a failure is logged and leaves the list empty.
    void rereadList() noexcept;
    QString currentBill() const;
    void setButtons();
    void markCurrent(const QString &from, const QString &to);
    void markShown(const QString &from, const QString &to);
    // act on the bills of state the list shows, the display frozen; the list
    // is then read again from its first row, on every path.
    void overShownBills(const QString &state, const std::function<void(const QStringList &)> &act);

    const QmBillKind &m_kind;
    QString m_mode;
    int m_listMode = 1;
    QString m_listCondition;
    QVariantList m_listArgs;
    bool m_closed = false;
    TQmColumnsWdith m_masterLayout{QmColumnsWdith_c};
    TQmColumnsWdith m_lineLayout{QmColumnsWdith_d};
    std::unique_ptr<DataChange> m_dataChange;
};

template <class T>
void TFrmQmBillSH::ShowList(const QString &mode)
{
    T *form = TFrmQmModal::Create<T>(mode);
    if (cnFormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
}
