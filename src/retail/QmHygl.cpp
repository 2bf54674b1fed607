/*
 * The member list window is built on the shared member browser, whose kind here supplies the grid
 * columns, the layout file and the help title. The constructor adds the actions, the print menu
 * button, the tool bar band and the navigator, then stacks them above the grid. PrepareShow lets
 * the base open the query and the layout before the tool bar is filled, and FormShow reveals the
 * band only afterwards. The base's data link calls MembersChanged whenever the list opens, changes
 * or scrolls. Editing, viewing, deleting, gift redemption and printing all work on QryYp and its
 * current row.
 */
#include "QmHygl.h"

#include "KipDBNavigator.h"
#include "KipFindBox.h"
#include "KipGrid.h"
#include "KipListToolBar.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmGuard.h"
#include "QmHyDhlp.h"
#include "QmHyGLEd.h"
#include "QmMember.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmPrintMode.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QmMemberBrowserKind &hyglKind()
{
    // Static because the browser keeps a reference to it in m_kind for the window's whole life;
    // here selectFieldOnOpen and logCloseFailure are both on.
    static const QmMemberBrowserKind kind{
        "FrmHygl",
        "QmHygl.xml",
        {{"FHybh", "会员编号"},
         {"Fname", "会员姓名"},
         {"FBx", "性别"},
         {"Fwbm", "五笔码"},
         {"Fpym", "拼音码"},
         {"FHytm", "会员条码"},
         {"FJe", "累计金额"},
         {"Fjf", "累计积分"},
         {"Ftel", "联系电话"},
         {"Fadd", "地址"},
         {"FDate", "登记时间"},
         {"FOper", "操作员"},
         {"FBz", "备注"}},
        true,
        "零售会员档案主界面",
        true,
    };
    return kind;
}

// Design, preview and print all pass this same id and alias, so they work on one report.
const QString PrintId = QStringLiteral("8029");
const QString PrintAlias = QStringLiteral("零售会员管理档案");

// The tool bar, left to right.
const QStringList toolBarNames{
    QStringLiteral("ActAdd"),     QStringLiteral("ActMod"),     QStringLiteral("ActShow"),
    QStringLiteral("Actdel"),     QStringLiteral("|"),          QStringLiteral("ActRef"),
    QStringLiteral("ActFindAll"), QStringLiteral("|"),          QStringLiteral("Acthydhlp"),
    QStringLiteral("PrintMenu"),  QStringLiteral("|"),          QStringLiteral("ActExit"),
};

} // namespace

void ShowHyGl()
{
    auto *form = TFrmQmModal::Create<TFrmHygl>();
    if (cnFormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
}

TFrmHygl::TFrmHygl(QWidget *parent)
    : TFrmQmMemberBrowser(hyglKind(), parent)
{
    // The object names are the same strings as the entries of toolBarNames. The three print
    // actions are not in that list; they reach the bar through BtnPrintMenu, listed as
    // "PrintMenu".
    ActAdd = NewListAction(this, "ActAdd", QStringLiteral("增加(&A)"));
    ActMod = NewListAction(this, "ActMod", QStringLiteral("修改(&M)"));
    ActShow = NewListAction(this, "ActShow", QStringLiteral("查看(&S)"));
    Actdel = NewListAction(this, "Actdel", QStringLiteral("删除(&D)"));
    ActRef = NewListAction(this, "ActRef", QStringLiteral("刷新(&R)"));
    ActPrintDesign = NewListAction(this, "ActPrintDesign", QStringLiteral("打印设计"));
    ActShowPrint = NewListAction(this, "ActShowPrint", QStringLiteral("打印预览"));
    ActPrint = NewListAction(this, "ActPrint", QStringLiteral("打印"));
    Acthydhlp = NewListAction(this, "Acthydhlp", QStringLiteral("兑换礼品"));
    ActFindAll = NewListAction(this, "ActFindAll", QStringLiteral("过滤(&F)"));
    ActExit = NewListAction(this, "ActExit", QStringLiteral("退出(&X)"));

    QmConnect(ActAdd, &QAction::triggered, this, &TFrmHygl::ActAddExecute);
    QmConnect(ActMod, &QAction::triggered, this, &TFrmHygl::ActModExecute);
    QmConnect(ActShow, &QAction::triggered, this, &TFrmHygl::ActShowExecute);
    QmConnect(Actdel, &QAction::triggered, this, &TFrmHygl::ActdelExecute);
    QmConnect(ActRef, &QAction::triggered, this, &TFrmHygl::ActRefExecute);
    QmConnect(ActPrintDesign, &QAction::triggered, this, &TFrmHygl::ActPrintDesignExecute);
    QmConnect(ActShowPrint, &QAction::triggered, this, &TFrmHygl::ActShowPrintExecute);
    QmConnect(ActPrint, &QAction::triggered, this, &TFrmHygl::ActPrintExecute);
    QmConnect(Acthydhlp, &QAction::triggered, this, &TFrmHygl::ActhydhlpExecute);
    QmConnect(ActFindAll, &QAction::triggered, this, &TFrmHygl::ActFindAllExecute);
    // Exit only closes the window; FormClose then saves the layout.
    connect(ActExit, &QAction::triggered, this, &QWidget::close);
    // A double click on a row opens the current member read-only, the same way as 查看.
    SgYp->OnDblClick = [this](QObject *) { QmGuarded([this] { ActShowExecute(); }); };

    BtnPrintMenu = NewPrintMenuButton(this, ActPrintDesign, ActShowPrint, ActPrint);

    CoolBar1 = new QFrame(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    auto *band = new QHBoxLayout(CoolBar1);
    band->setContentsMargins(4, 2, 4, 2);
    band->addWidget(ToolBar1, 1);
    // Shown once the window is: the band is laid out with the window's final size.
    CoolBar1->hide();

    // Moving through DsYp moves QryYp's current row, which the base's link reports to
    // MembersChanged.
    DBNavigator = new TKipDBNavigator(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->setDataSource(DsYp);

    // FindBox and LbCount come from the base constructor, so they already exist here.
    auto *findRow = new QHBoxLayout;
    findRow->setContentsMargins(8, 6, 8, 6);
    findRow->setSpacing(12);
    findRow->addWidget(FindBox, 1);
    findRow->addWidget(LbCount);
    findRow->addWidget(DBNavigator);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CoolBar1);
    layout->addLayout(findRow);
    layout->addWidget(SgYp, 1);
    resize(1100, 680);
    // The query is not open yet (PrepareShow opens it), so the count reads 0 and change and delete
    // start disabled.
    MembersChanged();
}

void TFrmHygl::buildToolBar()
{
    FillListToolBar(ToolBar1, toolBarNames, {this}, BtnPrintMenu);
}

// The base opens the query and loads the layout first; the tool bar is filled after that.
void TFrmHygl::PrepareShow()
{
    TFrmQmMemberBrowser::PrepareShow();
    buildToolBar();
}

void TFrmHygl::FormShow()
{
    CoolBar1->show();
    TFrmQmMemberBrowser::FormShow();
}

// Only change and delete follow the list. View and gift stay enabled and check HasMembers in their
// handlers instead.
void TFrmHygl::MembersChanged()
{
    TFrmQmMemberBrowser::MembersChanged();
    const bool rows = HasMembers();
    ActMod->setEnabled(rows);
    Actdel->setEnabled(rows);
}

// No HasMembers check here, because an empty list must still be able to take its first member;
// MembersChanged afterwards brings the count up to date.
void TFrmHygl::ActAddExecute()
{
    EditMember(QStringLiteral("Add"), QryYp);
    MembersChanged();
}

// Does nothing on an empty or closed list.
void TFrmHygl::ActModExecute()
{
    if (HasMembers())
        EditMember(QStringLiteral("Mod"), QryYp);
}

void TFrmHygl::ActShowExecute()
{
    if (HasMembers())
        EditMember(QStringLiteral("Qry"), QryYp);
}

// Nothing happens unless there is a member and the user answers yes; the count is refreshed after
// the delete.
void TFrmHygl::ActdelExecute()
{
    if (!HasMembers() || !AskYesNo(MsgDeleteMember))
        return;
    DeleteMember(*QryYp);
    MembersChanged();
}

void TFrmHygl::ActRefExecute()
{
    RefreshClick();
}

// The list's own query is handed to the print module under the report alias before the design mode
// opens.
void TFrmHygl::ActPrintDesignExecute()
{
    FrmQmPrint->SetGridReportData(2, PrintAlias, QryYp, QString());
    ShowPrintMode(PrintId, true);
}

void TFrmHygl::ActShowPrintExecute()
{
    // Preview and print make the same call and differ only in the last argument.
    PrintListReport(QryYp, PrintId, PrintAlias, true);
}

void TFrmHygl::ActPrintExecute()
{
    PrintListReport(QryYp, PrintId, PrintAlias, false);
}

// Passes the current row's member number to the gift window.
void TFrmHygl::ActhydhlpExecute()
{
    if (HasMembers())
        ShowHyDhlp(CurrentMemberNo());
}

// The base resets the find field, then opens the filter dialog over the grid.
void TFrmHygl::ActFindAllExecute()
{
    FindAllClick();
}
