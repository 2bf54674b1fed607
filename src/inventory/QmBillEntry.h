#pragma once
// The entry windows of the stock bills. One window holds one bill at a time:
// its header, its lines (each written into the kind's line table by the line
// editor as it is entered), the totals under them, and the product pane with
// its classification tree and find box, from which lines are added. What a
// kind changes is its QmEntryWindowKind (labels, pane query and columns,
// lines, totals, tool bar, the rule that refuses a line); the named windows
// (QmCgrk.h ...) only name their kind.
//
// The life of the bill as a whole (saving, abandoning, editing a draft,
// reversing a posted bill, reprinting and the question when the window closes
// with lines) is QmBillLife's: the virtual handlers of the last section hand
// it on, and the window answers it with its own controls and the real
// dialogs (save dialog, the kind's picker, questions, print host). A window
// built on this frame may take a handler over. A kind that has no drafts or
// no reversal simply lists no such action in its tool bar, and BillMode then
// stays "0".
#include "QmBillKinds.h"
#include "QmBillLife.h"
#include "QmBillTotals.h"
#include "QmColumnsWdith.h"
#include "QmDefine.h"
#include "QmModal.h"
#include "QmProductPane.h"

#include <QColor>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TFrmQmLineEd;
class TKipGrid;
class TQmDataSource;
class TQmProductPane;
class TQmQuery;
struct TQmClassTree;

// The main window's entries: each opens a fresh window (maximised under
// cnFormMax) with a new bill and returns when it has closed.
void ShowCgrk();
void ShowCzd();
void ShowYpBs();
void ShowYpPd();
void ShowYpDj();
void ShowYpCl();

// The template list of kind's bill report, the designer seeing the master
// and line tables' fields without a row (linesSql replaces the plain SELECT
// of the line table where the report joins more to it).
void DesignBillPrint(const QmBillKind &kind, const QString &linesSql = {});

class TFrmQmBillEntry : public TFrmQmModal, public TQmProductPaneParts
{
    Q_OBJECT
public:
    TFrmQmBillEntry(QmBillKindId kind, QWidget *parent = nullptr);
    ~TFrmQmBillEntry() override;

    // Creates T, maximises it under cnFormMax, prepares and shows it modally;
    // it is freed when it closes.
    template <class T>
    static void ShowEntry();

    const QmBillKind &Kind() const { return m_kind; }
    const QmEntryWindowKind &Entry() const { return m_kind.entryWindow; }
    // The classification mode of the window class, kept for the run.
    TQmClassTree &ClassTree() const;

    // "0" a new bill, "1" a draft loaded for editing, "3" a reversal bill.
    QString BillMode = BillModeNew;
    QString BillNo() const;
    // True when the lines grid shows at least one line.
    bool HasLines() const;

    // ---- header ----
    QLabel *LbCaption;      // the panel caption ("  采购信息")
    QLabel *Lbhint;         // the mode hint, top right
    QLineEdit *EdGhs;       // supplier
    QLineEdit *EdbillNo;
    QDateEdit *BillDate;
    QComboBox *CbUser;      // the person responsible, from the users or typed
    QLineEdit *EdState;
    QLineEdit *Edoper;      // the logged-in user
    QLineEdit *EdDjfs;      // hidden: the kind text the bill is saved with
    QLabel *LbGhs, *LbbillNo, *LbBillDate, *LbUser, *LbState, *Lboper;

    // ---- lines and totals ----
    TQmQuery *QryCgrkMx;
    TQmDataSource *DsCgrkMx;
    TKipGrid *SgCgrkMx;
    QLabel *Lbbs, *Lbzsl, *Lbzcb, *Lblje;   // the captions 笔数, 总数量, 成本额, 零售额
    QLabel *bs, *zsl, *zcb, *lje;           // their values

    // ---- product pane (its parts are the window's under their own names) ----
    TQmProductPane *Pane;

    // ---- actions (ActMode and ActModeShow are the pane's) ----
    QToolBar *ToolBar1;
    QToolButton *BtnSpjk;   // 商品档案 with its menu: 商品档案, 刷新档案
    QAction *Actspjk, *ActSpjkRef, *ActGys, *ActAdd, *ActMod, *Actdel, *Actsave, *ActPrintDesign;
    QAction *ActYpqycx, *ActModeCg, *ActNewDj, *ActPrintHis, *ActCgrkCx, *Actexit;
    QAction *ActQry;   // 查询: the current line in the line editor, read-only
    QPushButton *BtnSave, *BtnMod, *BtnDel, *BtnAdd, *BtnNewDj;   // beside the lines, where the kind has them

    // ---- operations ----
    // The header of a new bill, its number not drawn yet; the lines stay.
    virtual void NewBill();
    // The lines query, open and empty.
    virtual void OpenBillLines();
    // After a save: a new bill with no lines and a newly drawn number.
    void StartNextBill();
    // The next number into the header. When none can be drawn the user is
    // told and asked whether to try again; the window then holds no bill and
    // takes no line until adding one or 新单据 draws a number. Answers
    // whether a number was drawn.
    bool DrawBillNo();
    // Whose lines the window writes: a loaded draft's (in the state it was
    // loaded in) or its new bill's.
    QmLinesOf LinesOf() const;
    // Re-runs the product pane's query.
    void OpenProductPane();
    void ShowRecordCount();
    void FillClassTree(int Mode);
    void ClearTotals();
    // From the line table: every line stored under the bill number counts.
    virtual void UpdateTotals();
    // The mode hint: black for a new bill, red for a draft or a reversal.
    void SetModeHint(const QString &text, const QColor &color = Qt::black);

    virtual void ActAddExecute();
    virtual void ActModExecute();
    virtual void ActdelExecute();
    void ActQryExecute();
    void ActGysExecute();
    void ActspjkExecute();
    void ActSpjkRefExecute();
    void ActPrintDesignExecute();
    // Leaving the supplier field with a text: the supplier it names, or the picker.
    void EdGhsExit();

    // ---- the life of the bill ----
    virtual void ActsaveExecute();
    virtual void ActNewDjExecute();
    virtual void ActModeCgExecute();
    virtual void ActPrintHisExecute();
    virtual void ActCgrkCxExecute();
    // The header as its controls hold it, the totals as their labels show them.
    QmBillHeader BillHeader() const;
    // A stored master row into the header (not the totals: UpdateTotals
    // shows its lines').
    void ShowBillHeader(const QmBillHeader &header);
    // The lines stored under the current number.
    void OpenStoredLines();
    // The kind's bill picker in mode ("1", "2", "3"): the number chosen or "".
    virtual QString PickBill(const QString &mode);

protected:
    // Answers whether the window may close now (Esc, 退出 and the close box
    // all ask); a failure keeps it open.
    virtual bool FormCloseQuery();
    QmBillLife &Life() const { return *m_life; }
    // The kind's line editor, owned by the window.
    virtual TFrmQmLineEd *CreateEditor();
    // A double click on a line.
    virtual void LineDoubleClick();
    // Writes the pane's options and both layouts (only while SaveGridLayouts).
    virtual void SaveLayouts();
    // Where the header's label/control pairs sit, for a kind that adds some.
    QGridLayout *HeaderLayout() const { return m_header; }

    void PrepareShow() override;
    void FormShow() override;
    bool FormKeyPress(QKeyEvent *event) override;
    void FormClose() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class LifeWindow;
    QAction *addAction(const char *name, const QString &caption);
    void buildHeader();
    void buildLines();
    void buildToolBar();
    void placeActions();
    void layOut();
    void applySupplierEntry();
    void setTotals(const QmBillTotalTexts &texts);
    bool refusesCurrentProduct();

    const QmBillKind &m_kind;
    TQmColumnsWdith m_lineLayout{QmColumnsWdith_d};
    bool m_lineLayoutOpen = false;
    bool m_closed = false;
    bool m_actionsPlaced = false;
    QGridLayout *m_header = nullptr;
    std::vector<std::pair<QAction *, QPushButton *>> m_sideButtons;
    QWidget *m_bill = nullptr;
    std::unique_ptr<QmBillWindow> m_lifeWindow;
    std::unique_ptr<QmBillLife> m_life;
};

template <class T>
void TFrmQmBillEntry::ShowEntry()
{
    T *form = TFrmQmModal::Create<T>();
    if (cnFormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
}
