#include "QmHygl.h"

#include "KipDBNavigator.h"
#include "KipFindBox.h"
#include "KipGrid.h"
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
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QmMemberBrowserKind &hyglKind()
{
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

const QString PrintId = QStringLiteral("8029");
const QString PrintAlias = QStringLiteral("零售会员管理档案");

// The tool bar's pictures: a desktop theme's icon where there is one, else Qt's own.
struct ToolPicture
{
    const char *action;
    const char *theme;
    QStyle::StandardPixmap fallback;
};
constexpr ToolPicture toolPictures[] = {
    {"ActAdd", "list-add", QStyle::SP_FileDialogNewFolder},
    {"ActMod", "document-edit", QStyle::SP_FileDialogDetailedView},
    {"ActShow", "document-preview", QStyle::SP_FileDialogInfoView},
    {"Actdel", "edit-delete", QStyle::SP_TrashIcon},
    {"ActRef", "view-refresh", QStyle::SP_BrowserReload},
    {"ActFindAll", "view-filter", QStyle::SP_FileDialogContentsView},
    {"Acthydhlp", "emblem-favorite", QStyle::SP_DialogApplyButton},
    {"PrintMenu", "document-print", QStyle::SP_DialogSaveButton},
    {"ActExit", "application-exit", QStyle::SP_DialogCloseButton},
};

QIcon toolIcon(const QString &name, const QStyle *style)
{
    for (const ToolPicture &p : toolPictures) {
        if (name == QLatin1String(p.action))
            return QIcon::fromTheme(QString::fromLatin1(p.theme), style->standardIcon(p.fallback));
    }
    return {};
}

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
    ActAdd = makeAction("ActAdd", QStringLiteral("增加(&A)"), QStringLiteral("Alt+A"));
    ActMod = makeAction("ActMod", QStringLiteral("修改(&M)"), QStringLiteral("Alt+M"));
    ActShow = makeAction("ActShow", QStringLiteral("查看(&S)"), QStringLiteral("Alt+S"));
    Actdel = makeAction("Actdel", QStringLiteral("删除(&D)"), QStringLiteral("Alt+D"));
    ActRef = makeAction("ActRef", QStringLiteral("刷新(&R)"), QStringLiteral("Alt+R"));
    ActPrintDesign = makeAction("ActPrintDesign", QStringLiteral("打印设计"));
    ActShowPrint = makeAction("ActShowPrint", QStringLiteral("打印预览"));
    ActPrint = makeAction("ActPrint", QStringLiteral("打印"));
    Acthydhlp = makeAction("Acthydhlp", QStringLiteral("兑换礼品"));
    ActFindAll = makeAction("ActFindAll", QStringLiteral("过滤(&F)"), QStringLiteral("Alt+F"));
    ActExit = makeAction("ActExit", QStringLiteral("退出(&X)"), QStringLiteral("Alt+X"));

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
    connect(ActExit, &QAction::triggered, this, &QWidget::close);
    SgYp->OnDblClick = [this](QObject *) { QmGuarded([this] { ActShowExecute(); }); };

    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("PmPrint"));
    m_printMenu->addAction(ActPrintDesign);
    m_printMenu->addAction(ActShowPrint);
    m_printMenu->addAction(ActPrint);
    BtnPrintMenu = new QToolButton(this);
    BtnPrintMenu->setObjectName(QStringLiteral("BtnPrintMenu"));
    BtnPrintMenu->setText(QStringLiteral("打印功能"));
    BtnPrintMenu->setMenu(m_printMenu);
    BtnPrintMenu->setPopupMode(QToolButton::InstantPopup);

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

    DBNavigator = new TKipDBNavigator(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->setDataSource(DsYp);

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
    MembersChanged();
}

QAction *TFrmHygl::makeAction(const char *name, const QString &caption, const QString &shortcut)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // Tool buttons show the caption without its accelerator: the key is the action's.
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QWidget::addAction(action);
    }
    return action;
}

void TFrmHygl::buildToolBar()
{
    ToolBar1->clear();
    for (QAction *a : {ActAdd, ActMod, ActShow, Actdel})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActRef);
    ToolBar1->addAction(ActFindAll);
    ToolBar1->addSeparator();
    ToolBar1->addAction(Acthydhlp);
    ToolBar1->addWidget(BtnPrintMenu);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActExit);
    const Qt::ToolButtonStyle look = vnBoolPic ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly;
    ToolBar1->setToolButtonStyle(look);
    BtnPrintMenu->setToolButtonStyle(look);
    if (vnBoolPic) {
        for (QAction *a : ToolBar1->actions())
            a->setIcon(toolIcon(a->objectName(), style()));
        BtnPrintMenu->setIcon(toolIcon(QStringLiteral("PrintMenu"), style()));
    }
}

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

void TFrmHygl::MembersChanged()
{
    TFrmQmMemberBrowser::MembersChanged();
    const bool rows = HasMembers();
    ActMod->setEnabled(rows);
    Actdel->setEnabled(rows);
}

void TFrmHygl::ActAddExecute()
{
    EditMember(QStringLiteral("Add"), QryYp);
    MembersChanged();
}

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

void TFrmHygl::ActPrintDesignExecute()
{
    FrmQmPrint->SetGridReportData(2, PrintAlias, QryYp, QString());
    ShowPrintMode(PrintId, true);
}

void TFrmHygl::ActShowPrintExecute()
{
    PrintGridList(QryYp, PrintId, PrintAlias, true);
}

void TFrmHygl::ActPrintExecute()
{
    PrintGridList(QryYp, PrintId, PrintAlias, false);
}

void TFrmHygl::ActhydhlpExecute()
{
    if (HasMembers())
        ShowHyDhlp(CurrentMemberNo());
}

void TFrmHygl::ActFindAllExecute()
{
    FindAllClick();
}
