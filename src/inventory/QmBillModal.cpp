/*
 * Builds the bill picker for any kind. The constructor creates the period edits, the two list
 * queries with their grids and the bar buttons, lays them out and wires them; PrepareShow then
 * sets the period to the last seven days and today, opens the grid layout and reads the list. The
 * mode ("1", "2" or "3") is looked up in a fixed table that sets the caption, the state filter
 * joined after the period, and whether confirming returns the current bill or previews it. Each
 * change of the current bill rereads its lines and enables B5 only while a bill is current. The
 * ShowXxxModal entries and ShowBillModal send a kind to its picker class and hand back the number
 * chosen.
 */
#include "QmBillModal.h"
#include "QmYpClModal.h"

#include "KipFindAll.h"
#include "KipGrid.h"
#include "QmBillGrids.h"
#include "QmBillPrint.h"
#include "QmCgrkdModal.h"
#include "QmClock.h"
#include "QmCzdModal.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmReversal.h"
#include "QmSql.h"
#include "QmYpDjModal.h"
#include "QmYpbsModal.h"
#include "QmYppdModal.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <array>

// Each entry overwrites BillNo, so a picker closed without a choice leaves it empty rather than
// keeping the caller's value.
void ShowCgrkdModal(const QString &Mode, QString &BillNo)
{
    BillNo = TFrmBillModal::ShowPicker<TFrmCgrkdModal>(Mode);
}

void ShowCzdModal(const QString &Mode, QString &BillNo)
{
    BillNo = TFrmBillModal::ShowPicker<TFrmCzdModal>(Mode);
}

void ShowYpbsModal(const QString &Mode, QString &BillNo)
{
    BillNo = TFrmBillModal::ShowPicker<TFrmYpbsModal>(Mode);
}

void ShowYppdModal(const QString &Mode, QString &BillNo)
{
    BillNo = TFrmBillModal::ShowPicker<TFrmYppdModal>(Mode);
}

void ShowYpDjModal(const QString &Mode, QString &BillNo)
{
    BillNo = TFrmBillModal::ShowPicker<TFrmYpDjModal>(Mode);
}

QString ShowBillModal(QmBillKindId kind, const QString &Mode)
{
    using ShowFunction = void (*)(const QString &, QString &);
    // A kind with no row here runs no picker and leaves billNo empty, which is the answer for a
    // kind without a picker.
    static const std::pair<QmBillKindId, ShowFunction> pickers[] = {
        {QmBillKindId::Cgrk, &ShowCgrkdModal}, {QmBillKindId::Czd, &ShowCzdModal},
        {QmBillKindId::YpBs, &ShowYpbsModal},  {QmBillKindId::YpPd, &ShowYppdModal},
        {QmBillKindId::YpDj, &ShowYpDjModal},  {QmBillKindId::YpCl, &ShowYpClModal},
    };
    QString billNo;
    // The kind ids in the table are distinct, so at most one picker runs.
    for (const auto &[id, show] : pickers) {
        if (id == kind)
            show(Mode, billNo);
    }
    return billNo;
}

namespace {

// What a mode lists and what confirming does.
struct PickMode
{
    QString mode;
    QString caption;          // of the picker and, with "(&S)", of B5
    // Its ? placeholders take the states below in order, so the condition and the states must keep
    // the same count.
    QString stateCondition;   // joined after the period
    QStringList states;       // bound to the condition
    bool returnsBill;         // B5 closes with the current bill; else it previews it
    // Only mode "3" sets it: the list gains the return-mark column, reversals and bills already
    // reversed are left out, and B5Click checks HasReturnableLeft before returning the bill.
    bool reversing = false;   // the bill chosen is reversed
};

const std::array<PickMode, 3> &pickModes()
{
    // Mode "2" has an empty condition and no states, so it lists every bill of the period whatever
    // its state.
    static const std::array<PickMode, 3> modes{{
        {QStringLiteral("1"), QStringLiteral("修改草稿"), QStringLiteral(" and ((State=?) or (State=?))"),
         {BillStateDraft, BillStateMarked}, true},
        {QStringLiteral("2"), QStringLiteral("单据重打"), QString(), {}, false},
        {QStringLiteral("3"), QStringLiteral("单据撤销"), QStringLiteral(" and State=?"), {BillStatePosted}, true, true},
    }};
    return modes;
}

// Null for a mode not in the table: the constructor then falls back to the 修改草稿 caption, loadBills
// opens nothing and B5Click does nothing.
const PickMode *pickMode(const QString &mode)
{
    for (const PickMode &m : pickModes()) {
        if (m.mode == mode)
            return &m;
    }
    return nullptr;
}

// Serves both as the display format of the period edits and as the text bound against Djrq, so the
// comparison matches stored "YYYY.MM.DD" dates, which compare as text in date order.
const QString PeriodFormat = QStringLiteral("yyyy.MM.dd");

// A field the grid lacks (an index below 0) is skipped without error.
void hideColumn(TKipGrid *grid, const QString &field)
{
    if (const int i = grid->IndexOfFieldName(field); i >= 0)
        grid->Columns()->Items(i)->setVisible(false);
}

QDateEdit *periodEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(PeriodFormat);
    edit->setCalendarPopup(true);
    // The width of a full date in the edit's font, plus 40 pixels of margin.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 40);
    return edit;
}

} // namespace

TFrmBillModal::TFrmBillModal(QmBillKindId kind, const QString &mode, QWidget *parent)
    : TFrmQmModal(parent)
    , m_kind(BillKind(kind))
    , m_mode(mode)
{
    // E.g. a pickerClass of "TFrmCgrkdModal" loses its four-letter "TFrm" prefix and becomes
    // "FrmCgrkdModal".
    setObjectName(QStringLiteral("Frm") + m_kind.pickerClass.mid(int(qstrlen("TFrm"))));
    // The mode's caption from the start, so the user log names what was opened.
    const PickMode *m = pickMode(mode);
    setWindowTitle(m ? m->caption : QStringLiteral("修改草稿"));
    SetHelpPage(Picker().helpPage, Picker().helpTitle);
    setSizeGripEnabled(true);
    // The widgets must exist before the column hiding and the draw hook below, which use SgCgrkd
    // and QryCgrkd.
    buildWidgets();
    // How far a bill was returned matters only where one is chosen to reverse;
    // there a bill returned in full is greyed as well, the column being last.
    if (!m || !m->reversing)
        hideColumn(SgCgrkd, ReturnMarkField);
    else if (m_kind.hasReversal())
        SgCgrkd->OnDrawRow = [this](TKipColumns *, int, int row, QColor &textColor, QColor &) {
            // Looked up at each draw because every period change reopens the query; a recNo of 0
            // or less is a row with no record and is left as it is.
            const TQmField *mark = QryCgrkd->FindField(ReturnMarkField);
            const int recNo = SgCgrkd->RecNoAtRow(row);
            if (mark && recNo > 0 && mark->ValueAt(recNo).toString() == FullyReturnedMark)
                textColor = Qt::gray;
        };
    layOut();
    connectActions();
    resize(1100, 640);
}

void TFrmBillModal::buildWidgets()
{
    Label1 = new QLabel(QStringLiteral("起"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    BillDateSt = periodEdit(this, "BillDateSt");
    Label2 = new QLabel(QStringLiteral("至"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    BillDateEd = periodEdit(this, "BillDateEd");

    // The queries come first: NewListQuery is handed DSCgrkd and DSCgrkdMX before NewListGrid
    // binds the grids to them.
    QryCgrkd = NewListQuery(this, "QryCgrkd", "DSCgrkd", DSCgrkd);
    QryCgrkdMx = NewListQuery(this, "QryCgrkdMx", "DSCgrkdMX", DSCgrkdMX);
    SgCgrkd = NewListGrid(this, "SgCgrkd", Picker().billColumns, DSCgrkd);
    SgCgrkMx = NewListGrid(this, "SgCgrkMx", Picker().lineColumns, DSCgrkdMX);

    BtnFindAll = NewBarButton(this, "BtnFindAll", QStringLiteral("过滤(&F)"), "view-filter",
                           QStyle::SP_FileDialogContentsView);
    B5 = NewBarButton(this, "B5", QStringLiteral("确认(&S)"), "dialog-ok", QStyle::SP_DialogOkButton);
    B6 = NewBarButton(this, "B6", QStringLiteral("刷新(&R)"), "view-refresh", QStyle::SP_BrowserReload);
    B7 = NewBarButton(this, "B7", QStringLiteral("退出(&C)"), "application-exit", QStyle::SP_DialogCloseButton);
}

void TFrmBillModal::layOut()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(Label1);
    row->addWidget(BillDateSt);
    row->addSpacing(4);
    row->addWidget(Label2);
    row->addWidget(BillDateEd);
    row->addStretch(1);
    // The buttons sit right of the stretch, so the date edits stay at the left.
    for (QPushButton *b : {BtnFindAll, B5, B6, B7})
        row->addWidget(b);

    Splitter1 = NewBillSplitter(this, SgCgrkd, SgCgrkMx);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(Splitter1, 1);
}

void TFrmBillModal::connectActions()
{
    // Both edits go to the same handler: a change at either end of the period reloads the list.
    QmConnect(BillDateSt, &QDateEdit::dateChanged, this, &TFrmBillModal::BillDateStChange);
    QmConnect(BillDateEd, &QDateEdit::dateChanged, this, &TFrmBillModal::BillDateStChange);
    // A change in the bill list drives the line list and B5's enabled state.
    QmConnect(QryCgrkd, &TQmDataSet::dataChanged, this, &TFrmBillModal::DSCgrkdDataChange);
    // A double-click takes the same path as the B5 button, through SgCgrkdDblClick.
    SgCgrkd->OnDblClick = [this](QObject *) { QmGuarded([this] { SgCgrkdDblClick(); }); };
    QmConnect(B5, &QPushButton::clicked, this, &TFrmBillModal::B5Click);
    QmConnect(B6, &QPushButton::clicked, this, &TFrmBillModal::B6Click);
    connect(B7, &QPushButton::clicked, this, &QWidget::close);
    QmConnect(BtnFindAll, &QPushButton::clicked, this, &TFrmBillModal::BtnFindAllClick);
}

// ---- preparing and closing ----------------------------------------------------

void TFrmBillModal::PrepareShow()
{
    {
        // Signals are blocked while both dates are set, so neither dateChanged reloads the list on
        // its own; the single loadBills below does it once.
        const QSignalBlocker st(BillDateSt), ed(BillDateEd);
        BillDateSt->setDate(QmToday().addDays(-7));
        BillDateEd->setDate(QmToday());
    }
    m_layout.OpenGridLayout(SgCgrkd, Picker().layout);
    m_layout.LoadGridLayout(SgCgrkd);
    if (const PickMode *m = pickMode(m_mode))
        B5->setText(m->caption + QStringLiteral("(&S)"));
    loadBills();
    // Called directly, so the lines and B5 match the list just loaded even when no dataChanged
    // arrives.
    DSCgrkdDataChange();
    SgCgrkd->setFocus();
}

void TFrmBillModal::FormClose()
{
    // m_closed keeps a second close from saving twice; nothing is saved when SaveGridLayouts is
    // off.
    if (m_closed || !SaveGridLayouts)
        return;
    m_closed = true;
    // Whether a failed save is logged or raised is the kind's closeSaveLogged choice.
    RunCloseSave(Picker().closeSaveLogged ? QmCloseFailure::Log : QmCloseFailure::Raise, windowTitle(),
                 [this] { m_layout.SaveGridLayout(SgCgrkd); });
}

// ---- the list ---------------------------------------------------------------------

void TFrmBillModal::loadBills()
{
    const PickMode *m = pickMode(m_mode);
    // An unknown mode leaves the list unopened, so currentBill answers empty and B5 stays
    // disabled.
    if (!m)
        return;
    QString select = QStringLiteral("Select m.*");
    QVariantList args;
    QString reversals;
    // A kind without a reversal gets no mark column. A reversible kind gets an empty one outside
    // mode "3", so its column set is the same in every mode.
    if (m_kind.hasReversal()) {
        // How far each bill was returned shows where one is chosen to be
        // reversed; a reversal itself is never offered for reversal.
        if (m->reversing) {
            const QmSqlExpr mark = ReturnMark(m_kind);
            select += QStringLiteral(", %1 AS %2").arg(mark.sql, ReturnMarkField);
            // The mark's own arguments go first because its SQL sits in the select list, ahead of
            // every ? in the where clause.
            args << mark.args;
            // IS DISTINCT FROM keeps rows whose Djfs is null, which a plain <> would drop; the
            // subquery leaves out any bill whose own lines name a reversal source.
            reversals = QStringLiteral(" and (m.Djfs IS DISTINCT FROM ?) and not exists "
                                       "(select 1 from %1 x where x.DjID = m.DjID and x.%2 is not null)")
                            .arg(m_kind.lineTable, ReversalSourceColumn);
        } else {
            select += QStringLiteral(", '' AS %1").arg(ReturnMarkField);
        }
    }
    // Binding follows placeholder order: the mark's arguments, the two period ends, the mode's
    // states, then the reversal text. E.g. mode "1" on a kind without a reversal binds start, end,
    // BillStateDraft, BillStateMarked.
    args << BillDateSt->date().toString(PeriodFormat) << BillDateEd->date().toString(PeriodFormat);
    for (const QString &state : m->states)
        args << state;
    if (!reversals.isEmpty())
        args << m_kind.reversalText;
    // Newest number first; %3 and %4 are empty when the mode has no state filter or no reversal
    // filter.
    OpenQuery(QStringLiteral("%1 from %2 m where (Djrq>=? and Djrq<=?)%3%4 order by Djid Desc")
                  .arg(select, m_kind.masterTable, m->stateCondition, reversals),
              args, QryCgrkd);
    ApplyListFormats(QryCgrkd, Picker().billColumns);
}

QString TFrmBillModal::currentBill() const
{
    // Empty for an unopened or empty list; every caller takes empty to mean no bill.
    if (!QryCgrkd->Active() || QryCgrkd->IsEmpty())
        return {};
    return QryCgrkd->FieldByName(QStringLiteral("DjID"))->AsString();
}

void TFrmBillModal::BillDateStChange()
{
    loadBills();
}

void TFrmBillModal::DSCgrkdDataChange()
{
    const QString bill = currentBill();
    B5->setEnabled(!bill.isEmpty());
    // An empty list shows no lines either: they would belong to no bill listed.
    OpenQuery(QStringLiteral("Select * from %1 where Djid=?").arg(m_kind.lineTable), {TextArg(bill)}, QryCgrkdMx);
    ApplyListFormats(QryCgrkdMx, Picker().lineColumns);
}

// ---- the buttons ------------------------------------------------------------------

void TFrmBillModal::SgCgrkdDblClick()
{
    // Acts only through an enabled B5, so a double-click with no current bill does nothing.
    if (B5->isEnabled())
        B5->click();
}

void TFrmBillModal::B5Click()
{
    const QString bill = currentBill();
    const PickMode *m = pickMode(m_mode);
    if (bill.isEmpty() || !m)
        return;
    // Mode "2": the bill is previewed and the picker stays open for another choice.
    if (!m->returnsBill) {
        ReprintCurrent(bill);
        return;
    }
    // Returned in full (maybe since the list was read): refused before the
    // window gives up the bill it shows.
    if (m->reversing && !HasReturnableLeft(m_kind, bill)) {
        ShowInfo(QStringLiteral("单据%1已全部退回，不能再撤销").arg(bill));
        return;
    }
    m_result = bill;
    // m_resultOut points at ShowPicker's local result; it is null when the form is shown another
    // way, which leaves only Result().
    if (m_resultOut)
        *m_resultOut = bill;
    accept();
}

// Virtual, so a named picker can replace the reprint; the base passes the kind's reportLinesSql.
void TFrmBillModal::ReprintCurrent(const QString &billNo)
{
    ReprintBill(m_kind, billNo, Picker().reportLinesSql);
}

void TFrmBillModal::B6Click()
{
    loadBills();
}

void TFrmBillModal::BtnFindAllClick()
{
    ShowFindAll(SgCgrkd);
}
