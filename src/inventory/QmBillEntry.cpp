/*
 * One entry window serves every bill kind. The constructor takes a QmBillKindId, reads the kind's
 * settings through Entry() and builds from them a product pane, a header, a lines grid bound to
 * QryCgrkMx, a totals row and a tool bar. Numbering, saving, drafts, reprint, reversal and the
 * close question belong to QmBillLife, which sees the window only through LifeWindow, an adapter
 * that forwards to the window's controls and dialogs. PrepareShow places the actions, starts a new
 * bill, opens the pane, the lines and their grid layout, and only then draws a bill number.
 * Adding, changing and deleting lines run inside Life().WriteLines, and the totals are refreshed
 * after each.
 */
#include "QmBillEntry.h"

#include "KipGrid.h"
#include "KipListColumns.h"
#include "KipListToolBar.h"
#include "QmBillLine.h"
#include "QmBillModal.h"
#include "QmBillPrint.h"
#include "QmCgrk.h"
#include "QmClock.h"
#include "QmCzd.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmFind.h"
#include "QmGuard.h"
#include "QmLineEd.h"
#include "QmLYpQyCx.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmProductPane.h"
#include "QmSave.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmText.h"
#include "QmYpBs.h"
#include "QmYpCl.h"
#include "QmYpPd.h"
#include "QmYpdj.h"
#include "QmYpjk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

// Each ShowXxx function opens the entry window of one kind through ShowEntry with that kind's
// window class.
void ShowCgrk()
{
    TFrmQmBillEntry::ShowEntry<TFrmQmCgrk>();
}

void ShowCzd()
{
    TFrmQmBillEntry::ShowEntry<TFrmQmCzd>();
}

void ShowYpBs()
{
    TFrmQmBillEntry::ShowEntry<TFrmQmYpBs>();
}

void ShowYpPd()
{
    TFrmQmBillEntry::ShowEntry<TFrmQmYpPd>();
}

void ShowYpDj()
{
    TFrmQmBillEntry::ShowEntry<TFrmQmYpdj>();
}

void ShowYpCl()
{
    TFrmQmBillEntry::ShowEntry<TFrmQmYpCl>();
}

void DesignBillPrint(const QmBillKind &kind, const QString &linesSql)
{
    // " where 1=0" selects no rows: the designer sees the tables' columns without reading any
    // bill. A non-empty linesSql replaces the detail query as given, without that filter.
    const QString noRow = QStringLiteral(" where 1=0");
    FrmQmPrint->SetGridReportData(0, kind.masterAlias, nullptr, QStringLiteral("Select * from ") + kind.masterTable + noRow);
    FrmQmPrint->SetGridReportData(1, kind.detailAlias, nullptr,
                                  linesSql.isEmpty() ? QStringLiteral("Select * from ") + kind.lineTable + noRow : linesSql);
    ShowPrintMode(kind.reportId, true);
}

namespace {

const QString SupplierTable = QStringLiteral("QmGys");
// ActGysExecute takes an answer from ShowFind that contains this separator as a pick; one without
// it leaves the field as it is.
const QString PickedSeparator = QStringLiteral("&*&");
// The header shows the date in this format and BillHeader and ShowBillHeader write and read it
// with the same one, so the date text round-trips unchanged.
const QString BillDateFormat = QStringLiteral("yyyy.MM.dd");

// A field the window fills and the user only reads: disabled, in the
// button-face colour.
void setShownOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    // Disabled as well as read-only, so it takes no focus and Tab passes it by; the palette below
    // undoes the greying.
    edit->setEnabled(false);
    QPalette p = edit->palette();
    // The base colour is set for every colour group, so the field looks the same whether the
    // window is active, inactive or the field disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    // Read, not greyed out: the number and the state matter.
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    edit->setPalette(p);
}

QLabel *captionLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

std::vector<TQmProductPaneColumn> paneColumns(const std::vector<QmListColumn> &columns)
{
    std::vector<TQmProductPaneColumn> list;
    for (const QmListColumn &c : columns)
        list.push_back({c.field, c.caption, c.width > 0 ? c.width : 80, c.visible});
    return list;
}

} // namespace

// The window as the bill's life sees it: its controls and the real dialogs.
class TFrmQmBillEntry::LifeWindow : public QmBillWindow
{
public:
    // Holds the window by reference; the constructor makes it only after every control is built,
    // since its calls reach those controls.
    explicit LifeWindow(TFrmQmBillEntry &w) : m_w(w) {}

    QString caption() const override { return m_w.windowTitle(); }
    QString billMode() const override { return m_w.BillMode; }
    void setBillMode(const QString &mode, const QString &hint, bool alert) override
    {
        m_w.BillMode = mode;
        // The counter sale has one mode and shows none.
        m_w.SetModeHint(m_w.Kind().audited ? hint : QString(), alert ? QColor(Qt::red) : QColor(Qt::black));
    }
    QmBillHeader header() const override { return m_w.BillHeader(); }
    void showHeader(const QmBillHeader &header) override { m_w.ShowBillHeader(header); }
    void setKindText(const QString &djfs) override { m_w.EdDjfs->setText(djfs); }
    bool hasLines() const override { return m_w.HasLines(); }
    void openLines() override { m_w.OpenStoredLines(); }
    void updateTotals() override { m_w.UpdateTotals(); }
    void startNextBill() override
    {
        // The same first two steps as StartNextBill, without DrawBillNo.
        m_w.OpenBillLines();
        m_w.NewBill();
    }
    void setBillNo(const QString &billNo) override { m_w.EdbillNo->setText(billNo); }
    void pickSupplier() override { m_w.ActGys->trigger(); }
    int chooseSave(int defaultChoice) override
    {
        auto *dialog = TFrmQmModal::Create<TFrmQmSave>(&m_w);
        dialog->SetDefaultChoice(defaultChoice);
        // The answer is the value ShowAndFree gives back for the save dialog, passed to the life
        // unchanged.
        return dialog->ShowAndFree();
    }
    QString pickBill(const QString &mode) override { return m_w.PickBill(mode); }
    void printBill(const QString &billNo, const QString &file, bool preview) override
    {
        PrintSavedBill(m_w.windowTitle(), m_w.Kind(), billNo, file, preview, m_w.Kind().picker.reportLinesSql);
    }
    void showLoading(const QString &text) override { ShowLoading(text); }
    void hideLoading() override { HideLoading(); }
    bool askYesNo(const QString &text) override { return AskYesNo(text); }
    int askYesNoCancel(const QString &text) override { return AskYesNoCancel(text); }
    void showInfo(const QString &text) override { ShowInfo(text); }
    void showWarning(const QString &text) override { ShowWarning(text); }

private:
    TFrmQmBillEntry &m_w;
};

TFrmQmBillEntry::TFrmQmBillEntry(QmBillKindId kind, QWidget *parent)
    : TFrmQmModal(parent)
    , m_kind(BillKind(kind))
{
    // A kind without entry settings throws before any widget is built.
    if (!Entry().exists())
        throw EQmError(QStringLiteral("单据类型 %1 没有录入窗口").arg(m_kind.name));
    // "FrmQm" plus entryClass with its leading "TFrmQm" removed: an entryClass of "TFrmQmCgrk"
    // gives "FrmQmCgrk".
    setObjectName(QStringLiteral("FrmQm") + m_kind.entryClass.mid(int(qstrlen("TFrmQm"))));
    setWindowTitle(Entry().caption);
    SetHelpPage(Entry().helpPage, Entry().helpTitle);
    setSizeGripEnabled(true);

    TQmProductPaneSetup pane;
    pane.sql = Entry().paneSql;
    pane.columns = paneColumns(Entry().paneColumns);
    pane.treeOverStock = Entry().treeOverStock;
    pane.classTree = &ClassTree();
    pane.layoutKind = &QmColumnsWdith_c;
    pane.layoutFile = Entry().paneLayout;
    pane.filterChecked = true;
    pane.filterDesignCaption = Entry().filterCaption;
    pane.modeShowCaption = Entry().modeShowCaption;
    pane.findCaption = QStringLiteral("查找档案");
    pane.enterTakesRow = true;
    Pane = new TQmProductPane(pane, this);
    TakePartsOf(*Pane);

    buildHeader();
    buildLines();
    buildToolBar();
    layOut();
    resize(1180, 720);
    m_lifeWindow = std::make_unique<LifeWindow>(*this);
    // The life is made last: it needs the adapter, and the adapter reaches the controls built
    // above.
    m_life = std::make_unique<QmBillLife>(m_kind, *m_lifeWindow);
}

TFrmQmBillEntry::~TFrmQmBillEntry() = default;

TQmClassTree &TFrmQmBillEntry::ClassTree() const
{
    // One tree per kind id, shared by every window of the same kind for the whole run; the array
    // has 7 slots, so an id must lie in 0 to 6.
    static std::array<TQmClassTree, 7> trees;
    return trees[static_cast<std::size_t>(m_kind.id)];
}

QString TFrmQmBillEntry::BillNo() const
{
    return EdbillNo->text();
}

bool TFrmQmBillEntry::HasLines() const
{
    // An unopened query counts as having no lines, as an empty one does.
    return QryCgrkMx->Active() && !QryCgrkMx->IsEmpty();
}

// ---- building -------------------------------------------------------------------

void TFrmQmBillEntry::buildHeader()
{
    LbCaption = new QLabel(Entry().headerCaption, this);
    LbCaption->setObjectName(QStringLiteral("LbCaption"));
    QFont bold = LbCaption->font();
    bold.setBold(true);
    LbCaption->setFont(bold);
    Lbhint = new QLabel(this);
    Lbhint->setObjectName(QStringLiteral("Lbhint"));
    QFont hintFont = Lbhint->font();
    hintFont.setBold(Entry().hintBold);
    Lbhint->setFont(hintFont);
    // On the caption band a label would paint in the band's button text:
    // the hint keeps the colour its mode gives it.
    Lbhint->setForegroundRole(QPalette::WindowText);

    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    EdGhs = edit("EdGhs");
    EdGhs->installEventFilter(this);
    EdbillNo = edit("EdbillNo");
    setShownOnly(EdbillNo);
    // A narrow window squeezes the header: the bill number still shows whole
    // (prefix, date and four-digit serial), its frame and margins beside it.
    EdbillNo->setMinimumWidth(EdbillNo->fontMetrics().horizontalAdvance(m_kind.prefix + QString(12, u'0')) + 16);
    BillDate = new QDateEdit(this);
    BillDate->setObjectName(QStringLiteral("BillDate"));
    BillDate->setDisplayFormat(BillDateFormat);
    BillDate->setCalendarPopup(true);
    CbUser = new QComboBox(this);
    CbUser->setObjectName(QStringLiteral("CbUser"));
    CbUser->setEditable(true);
    CbUser->setInsertPolicy(QComboBox::NoInsert);   // a typed name is kept, not added to the list
    EdState = edit("EdState");
    setShownOnly(EdState);
    Edoper = edit("Edoper");
    setShownOnly(Edoper);
    EdDjfs = edit("EdDjfs");
    // Hidden: it holds the kind text that BillHeader reports, set by NewBill and by the life
    // through setKindText.
    EdDjfs->hide();

    LbGhs = captionLabel(this, "LbGhs", Entry().supplierLabel);
    LbbillNo = captionLabel(this, "LbbillNo", QStringLiteral("单据编号"));
    LbBillDate = captionLabel(this, "LbBillDate", Entry().dateLabel);
    LbUser = captionLabel(this, "LbUser", Entry().personLabel);
    LbState = captionLabel(this, "LbState", QStringLiteral("单据状态"));
    Lboper = captionLabel(this, "Lboper", QStringLiteral("操 作 员"));

    // Choosing a name goes on to the product search. A typed name that the
    // list holds is also "activated" when the field is left: that must not
    // pull the focus away from where the user went.
    QmConnect(CbUser, &QComboBox::activated, this, [this] {
        // The widget focused at the moment of activation tells a choice made in the combo from one
        // fired as the focus leaves it.
        const QWidget *focused = QApplication::focusWidget();
        const bool chosenHere = focused && (focused == CbUser || CbUser->isAncestorOf(focused));
        if (chosenHere && EdFindText->isVisible() && EdFindText->isEnabled())
            EdFindText->setFocus();
    });
}

void TFrmQmBillEntry::buildLines()
{
    QryCgrkMx = new TQmQuery(this);
    QryCgrkMx->setObjectName(QStringLiteral("QryCgrkMx"));
    DsCgrkMx = new TQmDataSource(this);
    DsCgrkMx->setObjectName(QStringLiteral("DsCgrkMx"));
    DsCgrkMx->SetDataSet(QryCgrkMx);
    SgCgrkMx = new TKipGrid(this);
    SgCgrkMx->setObjectName(QStringLiteral("SgCgrkMx"));
    SetupListGrid(SgCgrkMx, Entry().lineColumns);
    SgCgrkMx->setDataSource(DsCgrkMx);
    SgCgrkMx->OnDblClick = [this](QObject *) {
        QmGuarded([this] {
            // Without lines there is nothing to view or change; LineDoubleClick then picks view or
            // modify by the kind.
            if (HasLines())
                LineDoubleClick();
        });
    };

    // Makes a bold caption and its value label, which starts at "0" and can be selected for
    // copying; the value label is returned through the reference and the caption as the result.
    const auto total = [this](const char *name, const QString &caption, QLabel *&value, const char *valueName) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        value = new QLabel(QStringLiteral("0"), this);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setMinimumWidth(90);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    Lbbs = total("Lbbs", QStringLiteral("笔数"), bs, "bs");
    Lbzsl = total("Lbzsl", QStringLiteral("总数量"), zsl, "zsl");
    Lbzcb = total("Lbzcb", QStringLiteral("成本额"), zcb, "zcb");
    Lblje = total("Lblje", QStringLiteral("零售额"), lje, "lje");
    const std::array<QLabel *, 8> pairs{Lbbs, bs, Lbzsl, zsl, Lbzcb, zcb, Lblje, lje};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i]->setVisible(int(i / 2) < Entry().totalsShown);
}

QAction *TFrmQmBillEntry::addAction(const char *name, const QString &caption)
{
    auto *action = new QAction(caption, this);
    // Parented to the window, so placeActions finds it among the direct children; it joins the
    // window's own actions only there, once placed.
    action->setObjectName(QLatin1String(name));
    return action;
}

void TFrmQmBillEntry::buildToolBar()
{
    Actspjk = addAction("Actspjk", QStringLiteral("商品档案(&V)"));
    ActSpjkRef = addAction("ActSpjkRef", QStringLiteral("刷新档案"));
    ActGys = addAction("ActGys", QStringLiteral("供应商(&H)"));
    ActAdd = addAction("ActAdd", QStringLiteral("添加(&A)"));
    ActMod = addAction("ActMod", QStringLiteral("修改(&M)"));
    Actdel = addAction("Actdel", QStringLiteral("删除(&D)"));
    Actsave = addAction("Actsave", QStringLiteral("保存(&S)"));
    ActPrintDesign = addAction("ActPrintDesign", QStringLiteral("打印设计(&P)"));
    ActYpqycx = addAction("ActYpqycx", QStringLiteral("缺药情况(&E)"));
    ActModeCg = addAction("ActModeCg", QStringLiteral("修改草稿(&C)"));
    ActNewDj = addAction("ActNewDj", QStringLiteral("新单据(&N)"));
    ActPrintHis = addAction("ActPrintHis", QStringLiteral("单据重打(&H)"));
    ActCgrkCx = addAction("ActCgrkCx", Entry().reversalCaption);
    Actexit = addAction("Actexit", QStringLiteral("退出(&X)"));
    ActQry = addAction("ActQry", QStringLiteral("查询(&Y)"));

    QmConnect(Actspjk, &QAction::triggered, this, &TFrmQmBillEntry::ActspjkExecute);
    QmConnect(ActSpjkRef, &QAction::triggered, this, &TFrmQmBillEntry::ActSpjkRefExecute);
    QmConnect(ActGys, &QAction::triggered, this, &TFrmQmBillEntry::ActGysExecute);
    QmConnect(ActAdd, &QAction::triggered, this, &TFrmQmBillEntry::ActAddExecute);
    QmConnect(ActMod, &QAction::triggered, this, &TFrmQmBillEntry::ActModExecute);
    QmConnect(Actdel, &QAction::triggered, this, &TFrmQmBillEntry::ActdelExecute);
    QmConnect(ActQry, &QAction::triggered, this, &TFrmQmBillEntry::ActQryExecute);
    QmConnect(ActPrintDesign, &QAction::triggered, this, &TFrmQmBillEntry::ActPrintDesignExecute);
    QmConnect(ActYpqycx, &QAction::triggered, this, [] { ShowYpQyCx(); });
    QmConnect(Actsave, &QAction::triggered, this, [this] { ActsaveExecute(); });
    QmConnect(ActModeCg, &QAction::triggered, this, [this] { ActModeCgExecute(); });
    QmConnect(ActNewDj, &QAction::triggered, this, [this] { ActNewDjExecute(); });
    QmConnect(ActPrintHis, &QAction::triggered, this, [this] { ActPrintHisExecute(); });
    QmConnect(ActCgrkCx, &QAction::triggered, this, [this] { ActCgrkCxExecute(); });
    connect(Actexit, &QAction::triggered, this, &QWidget::close);
    // A row taken in the pane adds a line just as the 添加 action does.
    QmConnect(Pane, &TQmProductPane::RowTaken, this, [this] { ActAdd->trigger(); });

    // 商品档案 opens the catalogue; its menu also re-reads the pane.
    auto *spjkMenu = new QMenu(this);
    spjkMenu->setObjectName(QStringLiteral("PopSpjk"));
    spjkMenu->addAction(Actspjk);
    spjkMenu->addSeparator();
    spjkMenu->addAction(ActSpjkRef);
    BtnSpjk = new QToolButton(this);
    BtnSpjk->setObjectName(QStringLiteral("BtnSpjk"));
    BtnSpjk->setDefaultAction(Actspjk);
    BtnSpjk->setMenu(spjkMenu);
    BtnSpjk->setPopupMode(QToolButton::MenuButtonPopup);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(24, 24));

    struct SideButton
    {
        QAction *action;
        // A reference to the member pointer, so the loop below assigns BtnSave, BtnMod and the
        // others themselves.
        QPushButton *&button;
        const char *name;
    };
    const std::array<SideButton, 5> sideButtons{{{Actsave, BtnSave, "BtnSave"},
                                                 {ActMod, BtnMod, "BtnMod"},
                                                 {Actdel, BtnDel, "BtnDel"},
                                                 {ActAdd, BtnAdd, "BtnAdd"},
                                                 {ActNewDj, BtnNewDj, "BtnNewDj"}}};
    for (const SideButton &s : sideButtons) {
        s.button = new QPushButton(s.action->text(), this);
        s.button->setObjectName(QString::fromLatin1(s.name));
        s.button->setAutoDefault(false);
        s.button->setMinimumSize(96, 30);
        // Every side button starts hidden; layOut shows only the ones the kind lists.
        s.button->hide();
        m_sideButtons.emplace_back(s.action, s.button);
        QmConnect(s.button, &QPushButton::clicked, this, [action = s.action] { action->trigger(); });
        // The button's enabled state follows its action through changed, so placeActions switching
        // an action off also disables its button.
        connect(s.action, &QAction::changed, s.button, [b = s.button, a = s.action] { b->setEnabled(a->isEnabled()); });
    }
}

// Once the window (a derived one included) has made all its actions: the
// kind's tool bar, the keys of the actions, and what the kind does not place
// switched off.
void TFrmQmBillEntry::placeActions()
{
    // A second call returns at once, so the tool bar is not filled twice.
    if (m_actionsPlaced)
        return;
    m_actionsPlaced = true;
    // ActSpjkRef counts as placed without a place on the bar: it is reached through BtnSpjk's
    // menu.
    QSet<QAction *> placed{ActSpjkRef};
    // A button's underlined letter works by itself; an action keeps the
    // letter of its caption unless a button or an earlier action holds it.
    QSet<QString> letters;
    for (const auto &[action, button] : m_sideButtons) {
        if (Entry().sideButtons.contains(action->objectName())) {
            placed << action;
            // Side buttons claim their letters first. Of the tool bar actions, the first to show a
            // letter gets it as a shortcut: with 供应商(&H) listed before 单据重打(&H), only 供应商 gets
            // Alt+H.
            letters << QKeySequence::mnemonic(action->text()).toString();
        }
    }
    for (const QString &name : Entry().toolBar) {
        if (name == QLatin1String("|")) {
            ToolBar1->addSeparator();
            continue;
        }
        // Looked up among the window's own actions, then the pane's; a name found in neither
        // throws, so a wrong name in the kind's settings fails at the first showing.
        QAction *action = findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        if (!action)
            action = Pane->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        if (!action)
            throw EQmError(QStringLiteral("工具栏没有动作 %1").arg(name));
        // Actspjk goes on the bar as its tool button, which carries the menu with 刷新档案.
        if (action == Actspjk)
            ToolBar1->addWidget(BtnSpjk);
        else
            ToolBar1->addAction(action);
        placed << action;
        const QString letter = QKeySequence::mnemonic(action->text()).toString();
        if (!letter.isEmpty() && !letters.contains(letter)) {
            letters << letter;
            action->setShortcut(QKeySequence(letter));
        }
    }
    // What the kind does not place does not work either.
    for (QAction *action : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (placed.contains(action))
            QWidget::addAction(action);
        else
            action->setEnabled(false);
    }
    QWidget::addAction(ActModeShow);
}

void TFrmQmBillEntry::layOut()
{
    // The caption band: the kind's panel caption, the mode hint at its right.
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("PnlCaption"));
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Button);
    band->setMinimumHeight(26);
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(2, 2, 12, 2);
    bandRow->addWidget(LbCaption);
    bandRow->addStretch(1);
    bandRow->addWidget(Lbhint);

    m_header = new QGridLayout;
    m_header->setContentsMargins(8, 6, 8, 6);
    m_header->setHorizontalSpacing(8);
    m_header->setVerticalSpacing(6);
    // Column col*2 holds the label and col*2+1 the input, and only input columns stretch: col 2
    // uses columns 4 and 5. The buddy lets the label's letter move the focus to its input.
    const auto pair = [this](int row, int col, QLabel *label, QWidget *input) {
        label->setBuddy(input);
        m_header->addWidget(label, row, col * 2);
        m_header->addWidget(input, row, col * 2 + 1);
        m_header->setColumnStretch(col * 2 + 1, 1);
    };
    pair(0, 0, LbGhs, EdGhs);
    pair(0, 1, LbbillNo, EdbillNo);
    pair(0, 2, LbBillDate, BillDate);
    pair(1, 0, LbUser, CbUser);
    pair(1, 1, LbState, EdState);
    pair(1, 2, Lboper, Edoper);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    // The buttons appear in the order the kind lists them, not the order buildToolBar made them.
    for (const QString &name : Entry().sideButtons) {
        for (const auto &[action, button] : m_sideButtons) {
            if (action->objectName() == name) {
                button->show();
                buttons->addWidget(button);
            }
        }
    }
    buttons->addStretch(1);
    auto *lines = new QHBoxLayout;
    lines->setContentsMargins(4, 0, 4, 0);
    lines->setSpacing(6);
    lines->addWidget(SgCgrkMx, 1);
    lines->addLayout(buttons);

    auto *totals = new QHBoxLayout;
    totals->setContentsMargins(10, 2, 10, 4);
    totals->setSpacing(8);
    for (QLabel *l : {Lbbs, bs, Lbzsl, zsl, Lbzcb, zcb, Lblje, lje}) {
        totals->addWidget(l);
        // A gap follows each of the first three values, none the last.
        if (l == bs || l == zsl || l == zcb)
            totals->addSpacing(24);
    }
    totals->addStretch(1);

    m_bill = new QWidget(this);
    m_bill->setObjectName(QStringLiteral("PnlBill"));
    auto *bill = new QVBoxLayout(m_bill);
    bill->setContentsMargins(0, 0, 0, 0);
    bill->setSpacing(2);
    bill->addWidget(band);
    bill->addLayout(m_header);
    bill->addLayout(lines, 1);
    bill->addLayout(totals);
    // The whole bill becomes the pane's upper part, and the pane fills the window below the tool
    // bar.
    Pane->SetUpperWidget(m_bill);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Pane, 1);

    // Tab runs supplier, date, person, then the product search, passing the read-only fields by.
    setTabOrder(EdGhs, BillDate);
    setTabOrder(BillDate, CbUser);
    setTabOrder(CbUser, EdFindText);
}

// ---- preparing, showing, closing ------------------------------------------------

void TFrmQmBillEntry::PrepareShow()
{
    placeActions();
    NewBill();
    {
        QmLoadingGuard loading({}, 300);
        Pane->Prepare();
        OpenBillLines();
        // The flag is set only once the layout has opened, so SaveLayouts never saves a layout
        // that failed to open.
        m_lineLayout.OpenGridLayout(SgCgrkMx, Entry().lineLayout);
        m_lineLayoutOpen = true;
        m_lineLayout.LoadGridLayout(SgCgrkMx);
    }
    // Only now that the window opens: an opening that failed above used
    // up no number.
    DrawBillNo();
    const bool pictures = vnBoolPic;
    ToolBar1->setToolButtonStyle(pictures ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly);
    BtnSpjk->setToolButtonStyle(ToolBar1->toolButtonStyle());
    // The tool button sits on the bar through a widget action without an object name, which the
    // check below skips; Actspjk and ActSpjkRef are therefore added by hand.
    for (QAction *action : ToolBar1->actions() + QList<QAction *>{Actspjk, ActSpjkRef}) {
        if (!action->isSeparator() && !action->objectName().isEmpty())
            action->setIcon(pictures ? ListActionIcon(action->objectName(), style()) : QIcon());
    }
    Pane->SetPictures(pictures);
    // Runs after NewBill, so a kind without a typed supplier ends with 无 shown and the field
    // shown-only.
    applySupplierEntry();
}

void TFrmQmBillEntry::FormShow()
{
    TFrmQmModal::FormShow();
    // The supplier takes the first focus when it can be typed in; otherwise the product search
    // does.
    QWidget *first = EdGhs->isEnabled() ? static_cast<QWidget *>(EdGhs) : EdFindText;
    if (first->isVisible() && first->isEnabled())
        first->setFocus();
}

void TFrmQmBillEntry::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    // A close question that throws leaves mayClose false, so the window stays open.
    QmGuarded([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    TFrmQmModal::closeEvent(event);
}

void TFrmQmBillEntry::FormClose()
{
    // While SaveGridLayouts is off nothing is saved and m_closed stays unset, so a later call can
    // still save.
    if (m_closed || !SaveGridLayouts)
        return;
    m_closed = true;
    // The kind decides whether a failed save on close is only logged or raised.
    RunCloseSave(Entry().closeSaveLogged ? QmCloseFailure::Log : QmCloseFailure::Raise, windowTitle(),
                 [this] { SaveLayouts(); });
}

void TFrmQmBillEntry::SaveLayouts()
{
    Pane->SaveLayout();
    if (m_lineLayoutOpen && SaveGridLayouts) {
        // The flag is cleared before saving, so a failed save is not tried again on a later call.
        m_lineLayoutOpen = false;
        m_lineLayout.SaveGridLayout(SgCgrkMx);
    }
}

bool TFrmQmBillEntry::FormKeyPress(QKeyEvent *event)
{
    const int key = event->key();
    // Return or Enter in the supplier, date or person moves on as Tab would; in any other control
    // the base class handles the key.
    if (Entry().enterMovesOn && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        QWidget *focused = focusWidget();
        for (QWidget *field : {static_cast<QWidget *>(EdGhs), static_cast<QWidget *>(BillDate),
                               static_cast<QWidget *>(CbUser)}) {
            // isAncestorOf also matches the line edits inside the date edit and the editable
            // combo, which hold the focus while typing.
            if (focused && (focused == field || field->isAncestorOf(focused))) {
                focusNextChild();
                return true;
            }
        }
    }
    return TFrmQmModal::FormKeyPress(event);
}

bool TFrmQmBillEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EdGhs) {
        // Only a kind whose supplier is typed opens the picker on a double click.
        if (event->type() == QEvent::MouseButtonDblClick && Entry().supplier == QmSupplierEntry::Typed) {
            QmGuarded([this] { ActGysExecute(); });
            return true;
        }
        // Only a move to another control of this window leaves the field;
        // another window coming up or this one closing does not.
        if (event->type() == QEvent::FocusOut) {
            QWidget *next = QApplication::focusWidget();
            if (next && next != EdGhs && next->window() == this)
                QmGuarded([this] { EdGhsExit(); });
        }
    }
    return TFrmQmModal::eventFilter(watched, event);
}

// ---- the bill -----------------------------------------------------------------------

void TFrmQmBillEntry::NewBill()
{
    Edoper->setText(CurUserName);
    EdbillNo->clear();
    // A kind without a typed supplier always shows 无.
    EdGhs->setText(Entry().supplier == QmSupplierEntry::Typed ? QString() : QStringLiteral("无"));
    EdState->setText(BillStateDraft);
    CbUser->clear();
    CbUser->addItems(GetStringList(QStringLiteral("Select FUserName From Qmuser Order by FUserCode")));
    // The first user is preselected; an empty list leaves no selection.
    CbUser->setCurrentIndex(CbUser->count() > 0 ? 0 : -1);
    // For these kinds the person is the current user, typed over the list's choice.
    if (Entry().personIsOperator)
        CbUser->setEditText(CurUserName);
    BillDate->setDate(QmToday());
    ClearTotals();
    BillMode = BillModeNew;
    EdDjfs->setText(m_kind.billText);
    SetModeHint(HintNewBill);
}

void TFrmQmBillEntry::applySupplierEntry()
{
    if (Entry().supplier == QmSupplierEntry::Typed)
        return;
    EdGhs->setText(QStringLiteral("无"));
    setShownOnly(EdGhs);
}

void TFrmQmBillEntry::OpenBillLines()
{
    // " where 1=0" opens the line table's columns with no rows: an empty bill.
    OpenQuery(QStringLiteral("Select * from %1 where 1=0").arg(m_kind.lineTable), {}, QryCgrkMx);
    ApplyListFormats(QryCgrkMx, Entry().lineColumns);
}

void TFrmQmBillEntry::StartNextBill()
{
    // The last bill's lines and number leave the screen first: should the
    // rest fail, nothing of it stays to be added to or deleted from.
    OpenBillLines();
    NewBill();
    DrawBillNo();
}

bool TFrmQmBillEntry::DrawBillNo()
{
    return Life().DrawBillNo();
}

QmLinesOf TFrmQmBillEntry::LinesOf() const
{
    return Life().LinesOf();
}

void TFrmQmBillEntry::OpenProductPane()
{
    OpenQuery(Entry().paneSql, {}, QryYp);
    ShowRecordCount();
}

void TFrmQmBillEntry::ShowRecordCount()
{
    Pane->ShowRecordCount();
}

void TFrmQmBillEntry::FillClassTree(int Mode)
{
    Pane->FillClassTree(Mode);
}

void TFrmQmBillEntry::SetModeHint(const QString &text, const QColor &color)
{
    Lbhint->setText(text);
    QPalette p = Lbhint->palette();
    p.setColor(QPalette::WindowText, color);
    Lbhint->setPalette(p);
}

void TFrmQmBillEntry::setTotals(const QmBillTotalTexts &texts)
{
    bs->setText(texts.bs);
    zsl->setText(texts.zsl);
    zcb->setText(texts.zcb);
    lje->setText(texts.lje);
}

void TFrmQmBillEntry::ClearTotals()
{
    // The default texts of QmBillTotalTexts, the same for every kind.
    setTotals(QmBillTotalTexts{});
}

void TFrmQmBillEntry::UpdateTotals()
{
    if (!HasLines()) {
        ClearTotals();
        return;
    }
    QmBillSums sums;
    try {
        // The sums come from the stored lines of the bill number; a database error falls back to
        // summing the rows shown.
        sums = ReadBillSums(m_kind, BillNo());
    } catch (const EDatabaseError &) {
        // The table cannot be read just now (a disk that keeps failing, whose
        // failure was told): the lines shown are what it last held.
        sums = SumShownLines(*QryCgrkMx);
    }
    setTotals(FormatBillTotals(Entry(), sums));
}

// ---- lines --------------------------------------------------------------------------

TFrmQmLineEd *TFrmQmBillEntry::CreateEditor()
{
    TFrmQmLineEd *editor = CreateLineEditor(m_kind.id, this);
    if (!editor)
        throw EQmError(QStringLiteral("单据类型 %1 没有明细编辑窗口").arg(m_kind.name));
    editor->SetLinesOf(LinesOf());
    return editor;
}

bool TFrmQmBillEntry::refusesCurrentProduct()
{
    switch (Entry().addRule) {
    case QmAddRule::Any:
        return false;
    case QmAddRule::ProductOnce: {
        // While VnCgYc is set, ProductOnce allows the same product more than once.
        if (VnCgYc)
            return false;
        // The line table decides, not the grid: a deleted line frees its product.
        const qint64 spid = QryYp->FieldByName(QStringLiteral("FSPID"))->AsLargeInt();
        // Both the bill number and the product id are bound as parameters, never joined into the
        // SQL text.
        if (!RecordExists(QStringLiteral("Select 1 from %1 Where DjID=? and SPID=?").arg(m_kind.lineTable),
                          {TextArg(BillNo()), spid}))
            return false;
        if (QryCgrkMx->Active())
            QryCgrkMx->Locate(QStringLiteral("Spid"), spid, loPartialKey);
        ShowWarning(QStringLiteral("不可重复添加相同编号的采购药品,请修改这种商品的数量！"));
        return true;
    }
    case QmAddRule::StockInHand:
        // Stock above 0 allows the line; 0 or below refuses it.
        if (QryYp->FieldByName(QStringLiteral("KcSL"))->AsFloat() > 0)
            return false;
        ShowWarning(QStringLiteral("库存数量不足,不可报损!"));
        return true;
    }
    return false;
}

void TFrmQmBillEntry::ActAddExecute()
{
    if (Pane->HasRows()) {
        // Evaluated left to right: the bill is ensured first, then the product confirmed, then the
        // kind's rule checked; the first false stops before any editor opens.
        if (!Life().EnsureBill() || !Pane->ConfirmCurrentProduct() || refusesCurrentProduct())
            return;
        Life().WriteLines([this] {
            CreateEditor()->EditLine(QStringLiteral("Add"), QryCgrkMx, QryCgrkMx->RecordCount(), BillNo(), QryYp);
        });
        // As at the till: the next code typed or scanned replaces the last.
        Pane->FocusFindBox();
    }
    // The totals are refreshed even when the pane has no rows to add.
    UpdateTotals();
}

void TFrmQmBillEntry::ActModExecute()
{
    if (!HasLines())
        return;
    Life().WriteLines([this] {
        CreateEditor()->EditLine(QStringLiteral("Mod"), QryCgrkMx, QryCgrkMx->RecordCount(), BillNo(), QryYp);
    });
    UpdateTotals();
}

void TFrmQmBillEntry::LineDoubleClick()
{
    (Entry().doubleClickViews ? ActQry : ActMod)->trigger();
}

void TFrmQmBillEntry::ActQryExecute()
{
    // Viewing writes nothing, so it runs outside WriteLines.
    if (HasLines())
        CreateEditor()->EditLine(QStringLiteral("Qry"), QryCgrkMx, QryCgrkMx->RecordCount(), BillNo(), QryYp);
}

void TFrmQmBillEntry::ActdelExecute()
{
    if (!HasLines())
        return;
    try {
        Life().WriteLines([this] { DeleteLineAndRenumber(m_kind, BillNo(), LinesOf(), *QryCgrkMx); });
    } catch (...) {
        // The lines now show what the table holds; so do the totals.
        QmGuarded([this] { UpdateTotals(); });
        throw;
    }
    UpdateTotals();
}

// ---- supplier and the other actions ---------------------------------------------

void TFrmQmBillEntry::ActGysExecute()
{
    // Cancelled, the picker answers the field's own text: the field keeps it.
    const QString picked = ShowFind(SupplierTable, EdGhs->text(), QStringLiteral("GetID"));
    if (picked.contains(PickedSeparator))
        EdGhs->setText(SplitAt(picked, PickedSeparator, true));
}

void TFrmQmBillEntry::EdGhsExit()
{
    // A blank supplier stays blank; any other text is replaced by what DictEntryOf answers for it
    // in the supplier table.
    if (!EdGhs->text().trimmed().isEmpty())
        EdGhs->setText(DictEntryOf(SupplierTable, EdGhs->text()));
}

void TFrmQmBillEntry::ActspjkExecute()
{
    ShowYpjk();
}

void TFrmQmBillEntry::ActSpjkRefExecute()
{
    // Re-reads the pane's products and shows their new count.
    Pane->Requery();
    ShowRecordCount();
}

void TFrmQmBillEntry::ActPrintDesignExecute()
{
    DesignBillPrint(m_kind);
}

// ---- the life of the bill ------------------------------------------------------------

void TFrmQmBillEntry::ActsaveExecute()
{
    Life().Save();
}

void TFrmQmBillEntry::ActNewDjExecute()
{
    Life().Abandon();
}

void TFrmQmBillEntry::ActModeCgExecute()
{
    Life().EditDraft();
}

void TFrmQmBillEntry::ActPrintHisExecute()
{
    Life().Reprint();
}

void TFrmQmBillEntry::ActCgrkCxExecute()
{
    Life().Reverse();
}

bool TFrmQmBillEntry::FormCloseQuery()
{
    return Life().CloseQuery();
}

QString TFrmQmBillEntry::PickBill(const QString &mode)
{
    return ShowBillModal(m_kind.id, mode);
}

QmBillHeader TFrmQmBillEntry::BillHeader() const
{
    // The values follow QmBillHeader's order, with the date as BillDateFormat text so
    // ShowBillHeader can read it back.
    return QmBillHeader{EdbillNo->text(), BillDate->date().toString(BillDateFormat), EdDjfs->text(),
                        EdGhs->text(),    bs->text(),                                zsl->text(),
                        zcb->text(),      lje->text(),                               CbUser->currentText(),
                        Edoper->text(),   EdState->text()};
}

void TFrmQmBillEntry::ShowBillHeader(const QmBillHeader &header)
{
    EdbillNo->setText(header.billNo);
    const QDate date = QDate::fromString(header.date, BillDateFormat);
    // A date text that does not parse leaves the date edit as it was.
    if (date.isValid())
        BillDate->setDate(date);
    EdDjfs->setText(header.djfs);
    EdGhs->setText(header.vender);
    CbUser->setEditText(header.cgy);
    Edoper->setText(header.czy);
    EdState->setText(header.state);
}

void TFrmQmBillEntry::OpenStoredLines()
{
    // The stored lines of the bill now in the header, its number bound as a parameter.
    OpenQuery(QStringLiteral("Select * from %1 where Djid=?").arg(m_kind.lineTable), {TextArg(BillNo())}, QryCgrkMx);
    ApplyListFormats(QryCgrkMx, Entry().lineColumns);
}
