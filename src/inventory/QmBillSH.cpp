/*
 * Audit list for bills of any kind. It lists master rows by state (posted, unposted or all) with
 * the current bill's lines below, and lets the user mark and unmark bills for posting, post the
 * marked ones and delete a bill. A data link on the bill list's source calls DSCgrkdDataChange on
 * each reopen, scroll or record change; that rereads the lines and sets the buttons from the
 * current bill's state through a fixed table. Each action writes through SetBillStates, AuditSave
 * or DeleteBill and then rereads the list from a scope guard, so the grid shows what is stored
 * even after a failure. In query mode the writing buttons are hidden and the list opens on all
 * bills.
 */
#include "QmBillSH.h"

#include "KipDBNavigator.h"
#include "KipFindAll.h"
#include "KipFindBox.h"
#include "KipGrid.h"
#include "QmBillGrids.h"
#include "QmBillMaster.h"
#include "QmCgrkSH.h"
#include "QmCzdSH.h"
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPosting.h"
#include "QmSql.h"
#include "QmYpBsSH.h"
#include "QmYpDjSH.h"
#include "QmYpPdSH.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <array>

// Each entry shows its kind's audit list in Mode; QryModeText hides the writing buttons.
void ShowCgrkSH(const QString &Mode)
{
    TFrmQmBillSH::ShowList<TFrmQmCgrkSH>(Mode);
}

void ShowCzdSH(const QString &Mode)
{
    TFrmQmBillSH::ShowList<TFrmQmCzdSH>(Mode);
}

void ShowYpBsSH(const QString &Mode)
{
    TFrmQmBillSH::ShowList<TFrmQmYpBsSH>(Mode);
}

void ShowYpPdSH(const QString &Mode)
{
    TFrmQmBillSH::ShowList<TFrmQmYpPdSH>(Mode);
}

void ShowYpDjSH(const QString &Mode)
{
    TFrmQmBillSH::ShowList<TFrmQmYpDjSH>(Mode);
}

// Tells the window whenever the current bill or the list changes.
class TFrmQmBillSH::DataChange : public TQmDataLink
{
public:
    explicit DataChange(TFrmQmBillSH *form) : m_form(form) {}

protected:
    // All four notifications lead to the same reread, since activation, reopening, scrolling and a
    // record change can each alter which bill is current or what its state is.
    void activeChanged(bool) override { changed(); }
    void dataSetChanged() override { changed(); }
    void dataSetScrolled(int) override { changed(); }
    void recordChanged(TQmField *) override { changed(); }

private:
    // QmGuarded keeps an error from reading the lines out of the data source's notification.
    void changed() { QmGuarded([this] { m_form->DSCgrkdDataChange(); }); }
    TFrmQmBillSH *m_form;
};

namespace {

// The actions a bill allows, by its state; a state not listed allows none.
struct StateButtons
{
    // A reference to the state constant, so the table holds no copies; a state text matching none
    // of the three rows leaves every button disabled.
    const QString &state;
    std::array<bool, 7> enabled;   // B0 .. B6
};
// E.g. a bill in BillStateMarked enables 弃核, 全弃, 保存, 刷新 and 删除; a posted bill enables only 刷新.
const std::array<StateButtons, 3> &stateButtons()
{
    //                                           单核   全核   弃核   全弃   保存   刷新   删除
    static const std::array<StateButtons, 3> table{{
        {BillStateDraft, {true, true, false, false, false, true, true}},
        {BillStateMarked, {false, false, true, true, true, true, true}},
        {BillStatePosted, {false, false, false, false, false, true, false}},
    }};
    return table;
}

} // namespace

TFrmQmBillSH::TFrmQmBillSH(QmBillKindId kind, const QString &mode, QWidget *parent)
    : TFrmQmModal(parent)
    , m_kind(BillKind(kind))
    , m_mode(mode)
{
    // E.g. an auditClass of "TFrmQmCgrkSH" loses "TFrmQm" and becomes "FrmQmCgrkSH".
    setObjectName(QStringLiteral("FrmQm") + m_kind.auditClass.mid(int(qstrlen("TFrmQm"))));
    // The caption is the mode's from the start, so the user log names what was opened.
    setWindowTitle(mode == QryModeText ? List().queryCaption : List().caption);
    SetHelpPage(List().helpPage, List().helpTitle);
    setSizeGripEnabled(true);
    buildWidgets();
    layOut();
    connectActions();
    resize(1000, 640);
}

TFrmQmBillSH::~TFrmQmBillSH()
{
    // The data link must not outlive the data source it watches.
    m_dataChange.reset();
}

void TFrmQmBillSH::buildWidgets()
{
    QryCgrkd = NewListQuery(this, "QryCgrkd", "DSCgrkd", DSCgrkd);
    QryCgrkdMx = NewListQuery(this, "QryCgrkdMx", "DSCgrkdMx", DSCgrkdMx);

    FindBox = new TKipFindBox(this);
    CbField = FindBox->CbField;
    EdFindText = FindBox->EdFindText;
    CBPH = FindBox->CBPH;
    DBNext = new TKipDBNavigator(this);
    DBNext->setObjectName(QStringLiteral("DBNext"));
    DBNext->setDataSource(DSCgrkd);

    RB0 = new QRadioButton(QStringLiteral("已审"), this);
    RB0->setObjectName(QStringLiteral("RB0"));
    RB1 = new QRadioButton(QStringLiteral("未审"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("全部"), this);
    RB2->setObjectName(QStringLiteral("RB2"));

    BtnFindAll = NewBarButton(this, "BtnFindAll", QStringLiteral("过滤(&F)"), "view-filter", QStyle::SP_FileDialogContentsView);
    B0 = NewBarButton(this, "B0", QStringLiteral("单核(&A)"), "dialog-ok", QStyle::SP_DialogApplyButton);
    B1 = NewBarButton(this, "B1", QStringLiteral("全核(&Q)"), "dialog-ok-apply", QStyle::SP_DialogYesButton);
    B2 = NewBarButton(this, "B2", QStringLiteral("弃核(&U)"), "edit-undo", QStyle::SP_ArrowBack);
    B3 = NewBarButton(this, "B3", QStringLiteral("全弃(&U)"), "edit-clear", QStyle::SP_DialogNoButton);
    B4 = NewBarButton(this, "B4", QStringLiteral("保存(&S)"), "document-save", QStyle::SP_DialogSaveButton);
    B5 = NewBarButton(this, "B5", QStringLiteral("刷新(&R)"), "view-refresh", QStyle::SP_BrowserReload);
    B6 = NewBarButton(this, "B6", QStringLiteral("删除(&D)"), "edit-delete", QStyle::SP_TrashIcon);
    B7 = NewBarButton(this, "B7", QStringLiteral("退出(&C)"), "application-exit", QStyle::SP_DialogCloseButton);

    SgCgrkd = NewListGrid(this, "SgCgrkd", List().masterColumns, DSCgrkd);
    SgCgrkMx = NewListGrid(this, "SgCgrkMx", List().lineColumns, DSCgrkdMx);
    for (TKipGrid *grid : {SgCgrkd, SgCgrkMx})
        grid->setTitleColor(QColor::fromRgb(QRgb(0xFF000000u | List().titleRgb)));
    // Bills in BillStateMarked are drawn red; the State field is looked up at each draw because
    // the radio buttons reopen the list.
    SgCgrkd->OnDrawRow = [this](TKipColumns *, int, int ARow, QColor &TextColor, QColor &) {
        const TQmField *state = QryCgrkd->Active() ? QryCgrkd->FindField(QStringLiteral("State")) : nullptr;
        const int recNo = SgCgrkd->RecNoAtRow(ARow);
        if (state && recNo > 0 && state->ValueAt(recNo).toString() == BillStateMarked)
            TextColor = Qt::red;
    };
    SgCgrkMx->OnDblClick = [this](QObject *) { QmGuarded([this] { LineDoubleClick(); }); };
    // The find box searches the bill grid, using the fields known to the master layout.
    FindBox->Bind(&m_masterLayout, SgCgrkd, QryCgrkd);
    // Created after the queries, so DSCgrkd exists to be watched; the destructor resets it first.
    m_dataChange = std::make_unique<DataChange>(this);
    m_dataChange->SetDataSource(DSCgrkd);
}

void TFrmQmBillSH::layOut()
{
    auto *toolBand = new QFrame(this);
    toolBand->setObjectName(QStringLiteral("CoolBar1"));
    toolBand->setFrameShape(QFrame::StyledPanel);
    auto *tools = new QHBoxLayout(toolBand);
    tools->setContentsMargins(8, 4, 8, 4);
    tools->addWidget(FindBox, 1);
    tools->addSpacing(24);
    tools->addWidget(DBNext);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    auto *actions = new QHBoxLayout(bar);
    actions->setContentsMargins(8, 2, 8, 2);
    actions->setSpacing(6);
    auto *radios = new QFrame(bar);
    radios->setObjectName(QStringLiteral("GroupBox1"));
    radios->setFrameShape(QFrame::StyledPanel);
    auto *radioRow = new QHBoxLayout(radios);
    radioRow->setContentsMargins(10, 4, 10, 4);
    radioRow->setSpacing(16);
    for (QRadioButton *rb : {RB0, RB1, RB2})
        radioRow->addWidget(rb);
    actions->addWidget(radios);
    actions->addStretch(1);
    for (QPushButton *b : {BtnFindAll, B0, B1, B2, B3, B4, B5, B6, B7})
        actions->addWidget(b);

    Splitter1 = NewBillSplitter(this, SgCgrkd, SgCgrkMx);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBand);
    layout->addWidget(bar);
    layout->addWidget(Splitter1, 1);
}

void TFrmQmBillSH::connectActions()
{
    QmConnect(RB0, &QRadioButton::clicked, this, &TFrmQmBillSH::RB0Click);
    QmConnect(RB1, &QRadioButton::clicked, this, &TFrmQmBillSH::RB1Click);
    QmConnect(RB2, &QRadioButton::clicked, this, &TFrmQmBillSH::RB2Click);
    QmConnect(B0, &QPushButton::clicked, this, &TFrmQmBillSH::B0Click);
    QmConnect(B1, &QPushButton::clicked, this, &TFrmQmBillSH::B1Click);
    QmConnect(B2, &QPushButton::clicked, this, &TFrmQmBillSH::B2Click);
    QmConnect(B3, &QPushButton::clicked, this, &TFrmQmBillSH::B3Click);
    QmConnect(B4, &QPushButton::clicked, this, &TFrmQmBillSH::B4Click);
    QmConnect(B5, &QPushButton::clicked, this, &TFrmQmBillSH::B5Click);
    QmConnect(B6, &QPushButton::clicked, this, &TFrmQmBillSH::B6Click);
    connect(B7, &QPushButton::clicked, this, &QWidget::close);
    QmConnect(BtnFindAll, &QPushButton::clicked, this, &TFrmQmBillSH::BtnFindAllClick);
}

// ---- preparing and closing ----------------------------------------------------

void TFrmQmBillSH::PrepareShow()
{
    // m_listMode 1 opens the unposted bills (RB1) and 2 opens all bills (RB2). Query mode hides
    // every writing button, leaving filter, refresh and exit.
    m_listMode = 1;
    QmLoadingGuard loading;
    if (m_mode == QryModeText) {
        for (QPushButton *b : {B0, B1, B2, B3, B4, B6})
            b->hide();
        m_listMode = 2;
    }
    if (m_listMode == 1) {
        RB1->setChecked(true);
        // setChecked does not emit clicked, so the handler is called here to open the list.
        RB1Click();
    } else {
        RB2->setChecked(true);
        RB2Click();
    }
    // The layouts are opened after the list, so the field combo is filled from the grid as it is
    // now shown.
    m_masterLayout.OpenGridLayout(SgCgrkd, List().masterLayout);
    m_masterLayout.LoadGridLayout(SgCgrkd);
    m_masterLayout.FillFieldCombo(SgCgrkd, CbField);
    m_lineLayout.OpenGridLayout(SgCgrkMx, List().lineLayout);
    m_lineLayout.LoadGridLayout(SgCgrkMx);
}

void TFrmQmBillSH::FormShow()
{
    TFrmQmModal::FormShow();
    // The search text takes focus only when it is shown and enabled.
    if (EdFindText->isVisible() && EdFindText->isEnabled())
        EdFindText->setFocus();
}


void TFrmQmBillSH::FormClose()
{
    // m_closed keeps a second close from saving twice; nothing is saved when SaveGridLayouts is
    // off.
    if (m_closed || !SaveGridLayouts)
        return;
    m_closed = true;
    // A list whose layout cannot be written still closes: the widths are only lost.
    QmGuarded([this] {
        RunCloseSave(List().closeSaveLogged ? QmCloseFailure::Log : QmCloseFailure::Raise, windowTitle(),
                     [this] { SaveLayouts(); });
    });
}

void TFrmQmBillSH::SaveLayouts()
{
    m_masterLayout.SaveGridLayout(SgCgrkd);
    m_lineLayout.SaveGridLayout(SgCgrkMx);
}

// ---- the list ---------------------------------------------------------------------

void TFrmQmBillSH::openList(const QString &condition, const QVariantList &args)
{
    // The condition and arguments are kept so rereadList can reopen the same list if the query was
    // closed.
    m_listCondition = condition;
    m_listArgs = args;
    // The condition is either empty (all bills) or starts with " where "; the kind's listOrder
    // follows it.
    OpenQuery(QStringLiteral("Select * from %1%2%3").arg(m_kind.masterTable, condition, List().listOrder), args,
              QryCgrkd);
    ApplyListFormats(QryCgrkd, List().masterColumns);
}

// noexcept and fully guarded because it runs from scope guards, possibly while an exception
// unwinds. An inactive query is reopened; an active one is requeried, and a failed requery is only
// logged.
void TFrmQmBillSH::rereadList() noexcept
{
    QmGuarded([this] {
        if (!QryCgrkd->Active()) {
            openList(m_listCondition, m_listArgs);
            return;
        }
        try {
            QryCgrkd->Requery();
        } catch (const EQmBase &e) {
            LogError(QStringLiteral("获取数据集失败"), ErrSepComma, e.message());
        }
    });
}

void TFrmQmBillSH::RB0Click()
{
    openList(QStringLiteral(" where State=?"), {BillStatePosted});
}

void TFrmQmBillSH::RB1Click()
{
    // Unposted: drafts and bills marked for posting.
    openList(QStringLiteral(" where (State=?) or (State=?)"), {BillStateDraft, BillStateMarked});
}

void TFrmQmBillSH::RB2Click()
{
    openList(QString(), {});
}

QString TFrmQmBillSH::currentBill() const
{
    if (!QryCgrkd->Active() || QryCgrkd->IsEmpty())
        return {};
    return QryCgrkd->FieldByName(QStringLiteral("DjID"))->AsString();
}

// Walks every record of the list from record 1 to RecordCount and answers the numbers whose stored
// State equals state; an inactive list gives none.
QStringList TFrmQmBillSH::ShownBills(const QString &state) const
{
    QStringList bills;
    if (!QryCgrkd->Active())
        return bills;
    const TQmField *no = QryCgrkd->FieldByName(QStringLiteral("DjID"));
    const TQmField *stored = QryCgrkd->FieldByName(QStringLiteral("State"));
    for (int recNo = 1; recNo <= QryCgrkd->RecordCount(); ++recNo) {
        if (stored->ValueAt(recNo).toString() == state)
            bills << no->ValueAt(recNo).toString();
    }
    return bills;
}

void TFrmQmBillSH::DSCgrkdDataChange()
{
    // With no current bill the empty number selects no lines.
    OpenQuery(QStringLiteral("Select * from %1 where Djid=?").arg(m_kind.lineTable), {TextArg(currentBill())},
              QryCgrkdMx);
    ApplyListFormats(QryCgrkdMx, List().lineColumns);
    setButtons();
}

void TFrmQmBillSH::setButtons()
{
    // Every button is switched off first, so an empty list or an unknown state leaves them all
    // off. B7 and the filter button are never touched.
    const std::array<QPushButton *, 7> buttons{B0, B1, B2, B3, B4, B5, B6};
    for (QPushButton *b : buttons)
        b->setEnabled(false);
    if (!QryCgrkd->Active() || QryCgrkd->IsEmpty())
        return;
    const QString state = QryCgrkd->FieldByName(QStringLiteral("State"))->AsString();
    for (const StateButtons &row : stateButtons()) {
        if (row.state != state)
            continue;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setEnabled(row.enabled[i]);
    }
}

// ---- the actions ------------------------------------------------------------------

void TFrmQmBillSH::markCurrent(const QString &from, const QString &to)
{
    const QString bill = currentBill();
    if (bill.isEmpty())
        return;
    // The list shows what is stored, whatever the marking met.
    const auto reread = qScopeGuard([this] { rereadList(); });
    // Only a bill still stored in from changes, so a bill changed meanwhile at another workstation
    // keeps its state.
    SetBillStates(m_kind, {bill}, from, to);
}

void TFrmQmBillSH::overShownBills(const QString &state, const std::function<void(const QStringList &)> &act)
{
    // The numbers are collected before controls are disabled, and act receives them all at once.
    const QStringList bills = ShownBills(state);
    // Controls stay off while act runs. The guard rereads the list, returns to its first record
    // and turns controls back on whatever act throws.
    QryCgrkd->DisableControls();
    const auto release = qScopeGuard([this] {
        rereadList();
        // First is guarded on its own, so a failure there still lets EnableControls run.
        QmGuarded([this] {
            if (QryCgrkd->Active())
                QryCgrkd->First();
        });
        QryCgrkd->EnableControls();
    });
    act(bills);
}

void TFrmQmBillSH::markShown(const QString &from, const QString &to)
{
    // E.g. 全核 passes every shown draft; any that was posted or marked elsewhere meanwhile keeps
    // its stored state.
    overShownBills(from, [&](const QStringList &bills) { SetBillStates(m_kind, bills, from, to); });
}

void TFrmQmBillSH::B0Click()
{
    markCurrent(BillStateDraft, BillStateMarked);
}

void TFrmQmBillSH::B1Click()
{
    markShown(BillStateDraft, BillStateMarked);
}

void TFrmQmBillSH::B2Click()
{
    markCurrent(BillStateMarked, BillStateDraft);
}

void TFrmQmBillSH::B3Click()
{
    markShown(BillStateMarked, BillStateDraft);
}

bool TFrmQmBillSH::PostMarked(const QStringList &billNos)
{
    // Posts under the window's title; B4 drops the answer because the list is reread either way.
    return AuditSave(m_kind.id, billNos, windowTitle());
}

void TFrmQmBillSH::B4Click()
{
    // Every shown bill stored as marked is handed to posting in one call.
    overShownBills(BillStateMarked, [this](const QStringList &bills) { PostMarked(bills); });
}

void TFrmQmBillSH::B5Click()
{
    rereadList();
}

void TFrmQmBillSH::B6Click()
{
    const QString bill = currentBill();
    // Nothing happens unless a bill is current and the user confirms.
    if (bill.isEmpty() || !AskYesNo(QStringLiteral("确认要删除吗？")))
        return;
    const auto reread = qScopeGuard([this] { rereadList(); });
    // DeleteBill refuses a posted bill with EQmError, even though B6 is already disabled for one;
    // the list is reread either way.
    DeleteBill(m_kind, bill);
}

void TFrmQmBillSH::BtnFindAllClick()
{
    FindBox->ResetField();
    ShowFindAll(SgCgrkd);
}
