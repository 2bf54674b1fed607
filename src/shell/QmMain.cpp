/*
 * Builds and runs the main window: a banner, a column of navigation panels each tied to one page
 * of a stacked widget, a status bar, and the actions. Every action comes from one row of
 * actionRows, which fills its field and connects it to an Execute method that opens a window or
 * runs a database job. The constructor builds the actions, then the window, sets the geometry,
 * writes Config.xml, shows the first page and starts the timers unless the start failed. The first
 * showing reads the stored settings and recolours the navigation.
 */
#include "QmMain.h"

#include "QmBaseData.h"
#include "QmBillModal.h"
#include "QmBillEntry.h"
#include "QmBillKinds.h"
#include "QmBillSH.h"
#include "QmYpClSH.h"
#include "QmCgrkCx_b.h"
#include "QmCgrktj.h"
#include "QmCgrktjJsfs.h"
#include "QmCgrktjJx.h"
#include "QmCgrktjSplb.h"
#include "QmCgrktjXsy.h"
#include "QmClock.h"
#include "QmDbFunc.h"
#include "QmDbMaint.h"
#include "QmDbRestore.h"
#include "QmDbYh.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmHygl.h"
#include "QmLSCkCx_b.h"
#include "QmLsCktj.h"
#include "QmLsCktjDjrq.h"
#include "QmLsCktjJsfs.h"
#include "QmLsCktjJx.h"
#include "QmLsCktjSplb.h"
#include "QmLsCktjXsy.h"
#include "QmLsCktkhxz.h"
#include "QmLog.h"
#include "QmLYpQyCx.h"
#include "QmMainPages.h"
#include "QmMainStatus.h"
#include "QmMessages.h"
#include "QmPicRes.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmQmQCb.h"
#include "QmQCB.h"
#include "QmSetComp.h"
#include "QmSettings.h"
#include "QmSxCx.h"
#include "QmSysSet.h"
#include "QmText.h"
#include "QmUserCreate.h"
#include "QmUpdateCheck.h"
#include "QmXml.h"
#include "QmYpGjls.h"
#include "QmYpQryKc.h"
#include "QmYpLSCKModal.h"
#include "QmYpLsCk.h"
#include "QmYpjk.h"
#include "QmYwSet.h"
#include "QmypQtDj.h"
#include "Qmabout.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Set by the first window built and cleared only by that window's destructor. RunStartupLogin
// frees the window through this pointer.
TFrmQmMain *FrmQmMain = nullptr;

namespace {
using Execute = void (TFrmQmMain::*)();

// One action: the field it is stored in, its object name, its caption and the method it triggers.
// action is a pointer to the TFrmQmMain field that the new QAction is written into.
struct ActionRow
{
    QAction *TFrmQmMain::*action;
    const char *name;
    const char *caption;
    Execute execute;
};

// Gives the member pointer and its name as text, so each action's object name always equals its
// field's name. QM_ACT(ActCgrk) gives &TFrmQmMain::ActCgrk, "ActCgrk".
#define QM_ACT(name) &TFrmQmMain::name, #name

// The one place where actions meet what they do: each row's Execute function
// calls the Show function of its window (named in the row's comment).
const ActionRow actionRows[] = {
    {QM_ACT(ActCgrk), "采购入库单", &TFrmQmMain::ActCgrkExecute},
    {QM_ACT(ActCgrkCheck), "采购入库审核", &TFrmQmMain::ActCgrkCheckExecute},
    {QM_ACT(ActCgrkCx), "入库查询", &TFrmQmMain::ActCgrkCxExecute},
    {QM_ACT(ActCzd), "库存初装单", &TFrmQmMain::ActCzdExecute},
    {QM_ACT(ActCzCheck), "初装审核", &TFrmQmMain::ActCzCheckExecute},
    {QM_ACT(ActCzdCx), "初装单查询", &TFrmQmMain::ActCzdCxExecute},
    {QM_ACT(ActYpbs), "报损单", &TFrmQmMain::ActYpbsExecute},
    {QM_ACT(ActYpbsCheck), "报损审核", &TFrmQmMain::ActYpbsCheckExecute},
    {QM_ACT(ActYpbsCx), "报损查询", &TFrmQmMain::ActYpbsCxExecute},
    {QM_ACT(ActYpPd), "盘点单", &TFrmQmMain::ActYpPdExecute},
    {QM_ACT(ActYpPdCheck), "盘点审核", &TFrmQmMain::ActYpPdCheckExecute},
    {QM_ACT(ActYpPdCx), "盘点查询", &TFrmQmMain::ActYpPdCxExecute},
    {QM_ACT(ActYpDj), "调价单", &TFrmQmMain::ActYpDjExecute},
    {QM_ACT(ActYpDjCheck), "调价审核", &TFrmQmMain::ActYpDjCheckExecute},
    {QM_ACT(ActYpDjCx), "调价单查询", &TFrmQmMain::ActYpDjCxExecute},
    {QM_ACT(ActYpCl), "库存拆零单", &TFrmQmMain::ActYpClExecute},
    {QM_ACT(ActYpClCheck), "库存拆零审核", &TFrmQmMain::ActYpClCheckExecute},
    {QM_ACT(ActYpClCx), "库存拆零查询", &TFrmQmMain::ActYpclCxExecute},
    {QM_ACT(ActYpLSCk), "前台零售", &TFrmQmMain::ActYpLSCkExecute},
    {QM_ACT(ActYpLsPrint), "零售销售单重打", &TFrmQmMain::ActYpLsPrintExecute},
    {QM_ACT(ActCgrkPrint), "重新打印采购入库单", &TFrmQmMain::ActCgrkPrintExecute},
    {QM_ACT(ActCgrkPrintDes), "采购入库单打印设计", &TFrmQmMain::ActCgrkPrintDesExecute},
    {QM_ACT(ActYpLsPrintDes), "零售销售单打印设计", &TFrmQmMain::ActYpLsPrintDesExecute},
    {QM_ACT(ActQrykc), "商品动态库存", &TFrmQmMain::ActQrykcExecute},
    {QM_ACT(ActYpjk), "商品档案", &TFrmQmMain::ActYpjkExecute},
    {QM_ACT(ActBaseData), "数据字典", &TFrmQmMain::ActBaseDataExecute},
    {QM_ACT(ActYpQtdj), "缺药登记", &TFrmQmMain::ActYpQtdjExecute},
    {QM_ACT(ActYPqycx), "零售缺药一览表", &TFrmQmMain::ActYPqycxExecute},
    {QM_ACT(ActHyGL), "零售会员管理", &TFrmQmMain::ActHyGLExecute},
    {QM_ACT(ActCgrkCx_b), "采购查询", &TFrmQmMain::ActCgrkCx_bExecute},
    {QM_ACT(ActLSckQry), "零售查询", &TFrmQmMain::ActLSckQryExecute},
    {QM_ACT(ActCgrkTj), "按药品采购排行情况汇总表", &TFrmQmMain::ActCgrkTjExecute},
    {QM_ACT(ActLSCKTj), "零售分析", &TFrmQmMain::ActLSCKTjExecute},
    {QM_ACT(ActCgrkTjXsy), "按采购员采购情况汇总表", &TFrmQmMain::ActCgrkTjXsyExecute},
    {QM_ACT(ActCgrktjjsfs), "按供应商采购情况汇总表", &TFrmQmMain::ActCgrktjjsfsExecute},
    {QM_ACT(ActCgrktjSplb), "按商品类别采购情况汇总表", &TFrmQmMain::ActCgrktjSplbExecute},
    {QM_ACT(ActCgrktjJx), "按商品剂型采购情况汇总表", &TFrmQmMain::ActCgrktjJxExecute},
    {QM_ACT(ActLSckTjXsy), "收费员汇总", &TFrmQmMain::ActLSckTjXsyExecute},
    {QM_ACT(ActLSckTjjsfs), "按结算方式统计", &TFrmQmMain::ActLSckTjjsfsExecute},
    {QM_ACT(ActLSckTjkhxz), "按客户性质销售统计", &TFrmQmMain::ActLSckTjkhxzExecute},
    {QM_ACT(ActLSckTjSplb), "按商品类别销售统计", &TFrmQmMain::ActLSckTjSplbExecute},
    {QM_ACT(ActLSckTjJx), "按商品剂型统计", &TFrmQmMain::ActLSckTjJxExecute},
    {QM_ACT(ActLSckTjDjrq), "按单据日期销售情况汇总表", &TFrmQmMain::ActLSckTjDjrqExecute},
    {QM_ACT(ActYpGjls), "单商品采购历史", &TFrmQmMain::ActYpGjlsExecute},
    {QM_ACT(ActQmJxYpCxb), "近销期药品催销表", &TFrmQmMain::ActQmJxYpCxbExecute},
    {QM_ACT(ActQmSxCx), "失效药品一栏表", &TFrmQmMain::ActQmSxCxExecute},
    {QM_ACT(ActUserManager), "用户管理", &TFrmQmMain::ActUserManagerExecute},
    {QM_ACT(ActLogs), "用户日志", &TFrmQmMain::ActLogsExecute},
    {QM_ACT(ActQmSysSet), "系统参数设置", &TFrmQmMain::ActQmSysSetExecute},
    {QM_ACT(ActYsSet), "业务参数", &TFrmQmMain::ActYsSetExecute},
    {QM_ACT(ActSetComp), "单位设置", &TFrmQmMain::ActSetCompExecute},
    {QM_ACT(ActQmDbYh), "数据库优化", &TFrmQmMain::ActQmDbYhExecute},
    {QM_ACT(ActQmDbClear), "数据初始化", &TFrmQmMain::ActQmDbClearExecute},
    {QM_ACT(ActDataYh), "数据优化", &TFrmQmMain::ActDataYhExecute},
    {QM_ACT(ActDataBack), "数据备份", &TFrmQmMain::ActDataBackExecute},
    {QM_ACT(ActQmDbHf), "数据恢复", &TFrmQmMain::ActQmDbHfExecute},
    {QM_ACT(ActFile), "Gsp文档", &TFrmQmMain::ActFileExecute},
    {QM_ACT(Acthelp), "帮助", &TFrmQmMain::ActhelpExecute},
    {QM_ACT(ActSoftUpdate), "软件更新...", &TFrmQmMain::ActSoftUpdateExecute},
    {QM_ACT(ActOpenSite), "访问网站", &TFrmQmMain::ActOpenSiteExecute},
    {QM_ACT(Actabout), "关于", &TFrmQmMain::ActaboutExecute},
};
#undef QM_ACT

// The opening line of the warnings shown by the shell actions and the GSP document action.
const QString FailPrefix = QStringLiteral("操作不成功,存在原因：\n");

// The program folder is fixed once per run: start-up (or a test) points it
// at its folder before the window exists, and the window keeps it.
void ensureProgramPaths()
{
    // An AppPath set before the window exists is handed back to SetAppPath unchanged and is never
    // replaced by InitAppPaths.
    if (AppPath.isEmpty())
        InitAppPaths();
    else
        SetAppPath(AppPath);
}

// Sized in pixels, unlike the point sizes the navigation panels use.
QFont pixelFont(int px)
{
    QFont f(QStringLiteral("新宋体"));
    f.setPixelSize(px);
    return f;
}

// The panel fills its background, so a Window colour set by SetPanelColor shows.
QFrame *panel(const QString &name, QWidget *parent)
{
    auto *p = new QFrame(parent);
    p->setObjectName(name);
    p->setAutoFillBackground(true);
    return p;
}

// A width above zero fixes the panel's width. Zero or less gives it the bar's stretch, as
// BarPanel3 with its 0 takes all the width the three fixed panels leave.
QLabel *statusPanel(const QString &name, int width, QStatusBar *bar)
{
    auto *l = new QLabel(bar);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setContentsMargins(4, 0, 4, 0);
    if (width > 0) {
        l->setFixedWidth(width);
        bar->addWidget(l);
    } else {
        bar->addWidget(l, 1);
    }
    return l;
}
} // namespace

// Reads the first three comma-separated parts as red, green and blue, and ignores any further
// parts. A missing or non-numeric part throws EConvertError quoting the text. Each number keeps
// only its low byte, so "300,0,0" gives 44, 0 and 0.
QColor TextToColor(const QString &text)
{
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> n = TextToInt(GetPart(text, QStringLiteral(","), i + 1));
        if (!n)
            throw EConvertError(QStringLiteral("“%1”不是有效的颜色").arg(text));
        rgb[i] = *n & 0xff;
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

TFrmQmMain::TFrmQmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmQmMain"));
    // Only the first window becomes FrmQmMain; a later one leaves the global pointing at the
    // first.
    if (!FrmQmMain)
        FrmQmMain = this;
    setWindowTitle(QStringLiteral("医药系统 ") + QString::fromUtf8(QmDefine::AppVersion));
    setFont(pixelFont(14));
    // cnBoolFont, cnFontName and cnFontSize are used as they stand when the window is built.
    // FormShow reads the stored values only at the first showing and does not set the font again.
    if (cnBoolFont) {
        QFont f(cnFontName);
        f.setPointSize(cnFontSize);
        setFont(f);
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe4, 0xe4, 0xe4));
    setPalette(pal);
    // This comes before writeConfig and FormShow, both of which build file names from AppPath.
    ensureProgramPaths();

    buildActions();
    buildWindow();
    // Restored from maximised, or on a display without a window manager
    // (which maximises nothing), the window still takes most of the screen
    // instead of the least its pages need.
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // Nine tenths of the screen, centred. An available area of 1920×1040 at the origin gives
        // 1728×936 at (96, 52).
        QRect normal(QPoint(), area.size() * 0.9);
        normal.moveCenter(area.center());
        setGeometry(normal);
    }
    setWindowState(Qt::WindowMaximized);

    // writeConfig may set m_startFailed, which decides below whether the timers start.
    writeConfig();
    // Builds the first page at once. The other pages are built when their panel is first chosen.
    LinkPage(0);
    page->setCurrentIndex(0);
    // The built-in colours until the stored ones are read at the first showing.
    QmGuarded([this] { ChooseNavPanel(DP1); });

    m_updateCheck = new TQmUpdateCheck(this);
    m_updateCheck->setObjectName(QStringLiteral("UpdateCheck"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 ticks every second for the clock; Timer2 ticks every 30 seconds for the reminders and
    // the update check.
    Timer1->setInterval(1000);
    QmConnect(Timer1, &QTimer::timeout, this, &TFrmQmMain::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(30000);
    QmConnect(Timer2, &QTimer::timeout, this, &TFrmQmMain::Timer2Timer);
    // After a failed start, neither the clock nor the reminders are started here.
    if (!m_startFailed) {
        Timer1->start();
        Timer2->start();
    }
}

TFrmQmMain::~TFrmQmMain()
{
    // Only the window that FrmQmMain points at clears it.
    if (FrmQmMain == this)
        FrmQmMain = nullptr;
}

void TFrmQmMain::buildActions()
{
    // Each row makes one action owned by the window, stores it in its field and connects triggered
    // to its Execute method. Only the four about-menu actions are put into the menu bar here.
    for (const ActionRow &row : actionRows) {
        auto *action = new QAction(QString::fromUtf8(row.caption), this);
        action->setObjectName(QString::fromUtf8(row.name));
        this->*row.action = action;
        QmConnect(action, &QAction::triggered, this, row.execute);
    }

    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu *about = MainMenu->addMenu(QStringLiteral("关于"));
    about->setObjectName(QStringLiteral("MnuAbout"));
    about->addAction(Acthelp);
    about->addSeparator();
    about->addAction(ActSoftUpdate);
    about->addAction(ActOpenSite);
    about->addSeparator();
    about->addAction(Actabout);

    // F1 anywhere in the window opens the main window's help page.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("HelpKey"));
    QmConnect(help, &QShortcut::activated, this,
              [] { ShowHelp(QStringLiteral("102"), QStringLiteral("医疗软件主界面")); });
}

void TFrmQmMain::buildWindow()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto *v = new QVBoxLayout(client);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Banner: the picture at its height of 60, the rest of the row in the
    // colour of its right edge.
    Plbanner = panel(QStringLiteral("Plbanner"), client);
    Plbanner->setFixedHeight(60);
    auto *bannerLayout = new QHBoxLayout(Plbanner);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    Panel3 = panel(QStringLiteral("Panel3"), Plbanner);
    bannerLayout->addWidget(Panel3);
    auto *panel3Layout = new QHBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    MainBanner = new QLabel(Panel3);
    MainBanner->setObjectName(QStringLiteral("MainBanner"));
    panel3Layout->addWidget(MainBanner);
    panel3Layout->addStretch();
    QmGuarded([this] {
        // The picture is scaled to 60 pixels high, keeping its proportions. The colour is sampled
        // from the middle pixel of its last column.
        const QPixmap pic = LoadPicBitmap(QStringLiteral("MainBanner")).scaledToHeight(60, Qt::SmoothTransformation);
        MainBanner->setPixmap(pic);
        const QImage img = pic.toImage();
        SetPanelColor(Panel3, img.pixelColor(img.width() - 1, img.height() / 2));
    });
    v->addWidget(Plbanner);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(3);   // a strip of the window's grey between navigation and page
    Panel2 = panel(QStringLiteral("Panel2"), client);
    Panel2->setFixedWidth(148);
    auto *p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(3, 3, 3, 3);
    plVar = panel(QStringLiteral("plVar"), Panel2);
    p2->addWidget(plVar);
    // i counts the definitions and is reused by the page loop below.
    int i = 0;
    // The nth page definition fills the nth of these nine fields, so a panel and its page share an
    // index.
    TQmNavPanel **panelSlots[] = {&DP1, &DP2, &DP3, &DP4, &DP5, &DP6, &DP7, &DP8, &DP9};
    for (const QmLinkPageDef &def : MainLinkPages()) {
        auto *dp = new TQmNavPanel(QString::fromUtf8(def.navCaption), plVar);
        dp->setObjectName(QStringLiteral("DP%1").arg(i + 1));
        // Panels are stacked 46 pixels apart, starting at y=12. The third panel (i=2) sits at
        // y=104, and its height of 38 leaves an 8-pixel gap before the next one.
        dp->setGeometry(2, 12 + i * 46, 120, 38);
        QmConnect(dp, &TQmNavPanel::clicked, this, [this, dp] { ChooseNavPanel(dp); });
        *panelSlots[i] = dp;
        ++i;
    }
    // The marker has the panels' height of 38, and ChooseNavPanel moves it to the right of the
    // chosen panel.
    PLBa = new TQmNavMarker(plVar);
    PLBa->setObjectName(QStringLiteral("PLBa"));
    PLBa->resize(19, 38);
    body->addWidget(Panel2);

    page = new QStackedWidget(client);
    page->setObjectName(QStringLiteral("page"));
    // One empty scroll area per definition, in the same order as the panels. LinkPage puts the
    // page into it on first use.
    for (i = 0; i < int(MainLinkPages().size()); ++i) {
        auto *sheet = new QScrollArea(page);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        sheet->setFrameShape(QFrame::NoFrame);
        // The page is resized to fill the area and scrolls only when the area is smaller than the
        // page's minimum size.
        sheet->setWidgetResizable(true);
        page->addWidget(sheet);
    }
    body->addWidget(page, 1);
    v->addLayout(body, 1);
    setCentralWidget(client);

    Bar = statusBar();
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setFont(pixelFont(12));   // the clock fits its 190 pixels
    BarPanel0 = statusPanel(QStringLiteral("BarPanel0"), 190, Bar);
    BarPanel1 = statusPanel(QStringLiteral("BarPanel1"), 300, Bar);
    BarPanel2 = statusPanel(QStringLiteral("BarPanel2"), 190, Bar);
    BarPanel3 = statusPanel(QStringLiteral("BarPanel3"), 0, Bar);
}

void TFrmQmMain::writeConfig()
{
    // The template fault is kept rather than shown at once. A failure to write Config.xml, which
    // stops the start, returns before the fault is shown; otherwise the warning follows the write.
    QString templateFault;
    try {
        QmXmlFunc::CheckTemplate();
    } catch (const EQmXmlTemplate &e) {
        templateFault = e.message();
    }
    try {
        xmlfunc.SetXmlFile(AppPath + QStringLiteral("Config.xml"));
        xmlfunc.OpenOrRemakeXmlFile();
        xmlfunc.SelectXmlNode(0);
        xmlfunc.SetNodeAttr(QStringLiteral("version"), QString::fromUtf8(QmDefine::AppVersion));
        xmlfunc.SetNodeAttr(QStringLiteral("updateServer"), UpdateServer);
        xmlfunc.SetNodeAttr(QStringLiteral("updatePath"), UpdatePath);
        xmlfunc.SetNodeAttr(QStringLiteral("UpdateDownXml"), UpdateDownXml);
        xmlfunc.SaveXmlFile();
    } catch (const EQmXmlTemplate &) {
        // Config.xml serves only the update check, which ends quietly
        // without it: the start goes on and the warning below says why.
        xmlfunc.CloseXmlFile();
    } catch (const EQmBase &e) {
        // Any other error while writing Config.xml marks the start as failed, so the timers never
        // start, and the template warning is skipped.
        xmlfunc.CloseXmlFile();
        m_startFailed = true;
        ShowError(QStringLiteral("配置文件 Config.xml 无法写入，程序不能启动：\n") + e.message());
        return;
    }
    if (!templateFault.isEmpty()) {
        LogError(QStringLiteral("程序启动"), ErrSepComma, templateFault);
        ShowWarning(templateFault + QStringLiteral("。\n请重新安装程序。在此之前程序照常使用，但缺失或损坏的 Config.xml "
                                                   "和表格布局文件无法重建，这些表格的列宽和显示方式不会保存。"));
    }
}

void TFrmQmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs at the first showing only. Later showings, such as after a minimise, skip it.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    QmGuarded([this] { FormShow(); });
}

void TFrmQmMain::FormShow()
{
    // The print window prepares its base data only when it exists.
    if (FrmQmPrint)
        FrmQmPrint->PrepareBaseData();
    const QString sys = QStringLiteral("QmSys");
    const QString set = QStringLiteral("set");
    // Each reader passes the variable's present value along with the key and writes the answer
    // back into the variable.
    auto readStr = [&](const char *key, QString &var) { var = GetSysStr(sys, set, QString::fromUtf8(key), var); };
    auto readBool = [&](const char *key, bool &var) { var = GetSysBool(sys, set, QString::fromUtf8(key), var); };
    auto readInt = [&](const char *key, int &var) { var = GetSysInt(sys, set, QString::fromUtf8(key), var); };
    readStr("cnBgColor", cnBgColor);
    readStr("cnBtnColor", cnBtnColor);
    readStr("CnbtnFontColor", CnbtnFontColor);
    readStr("CnXzColor", CnXzColor);
    readBool("vnAnimateForm", vnAnimateForm);
    readBool("cnBoolFont", cnBoolFont);
    readBool("vnBoolPic", vnBoolPic);
    readStr("cnFontName", cnFontName);
    readInt("cnFontSize", cnFontSize);
    // A stored colour that is not three numbers throws here. That ends FormShow and leaves every
    // setting below as it was before the showing.
    SetPanelColor(plVar, TextToColor(cnBgColor));
    readBool("cnFormMax", cnFormMax);
    // Chosen again after the colours are read, so the navigation shows the stored colours. This
    // also returns to the first page.
    ChooseNavPanel(DP1);
    readBool("VnYczero", VnYczero);
    readBool("VnLszero", VnLszero);
    readBool("VnShowCbj", VnShowCbj);
    readInt("VnHykhBl", VnHykhBl);
    readBool("vnEditCk", vnEditCk);
    readBool("VnClzero", VnClzero);
    readInt("VnClCount", VnClCount);
    readBool("VnQmYc", VnQmYc);
    readBool("VnCgYc", VnCgYc);
    readInt("VnJxDays", VnJxDays);
    readBool("vnUpdateVerion", vnUpdateVerion);
    readInt("QmHelpType", QmHelpType);

    BarPanel0->setText(GetSysStr(sys, QStringLiteral("Sys"), QStringLiteral("CNCOMPNAME"), QStringLiteral("无")));
    BarPanel1->setText(AppPath + QStringLiteral("Qmdb.dtd"));
    // The full path may not fit in 300 pixels, so the tooltip shows all of it.
    BarPanel1->setToolTip(BarPanel1->text());
    // Fills the clock at once instead of after the first second.
    Timer1Timer();
}

// ---- navigation --------------------------------------------------------------

QWidget *TFrmQmMain::LinkPage(int index)
{
    // An index with no sheet answers null. A sheet's page is built once and kept, so a second call
    // answers the same widget.
    auto *sheet = qobject_cast<QScrollArea *>(page->widget(index));
    if (!sheet)
        return nullptr;
    if (!sheet->widget())
        sheet->setWidget(BuildLinkPage(MainLinkPages()[index], index, this));
    return sheet->widget();
}

std::array<TQmNavPanel *, 9> TFrmQmMain::NavPanels() const
{
    // In page order: the panel at index n belongs to page n, which ChooseNavPanel relies on.
    return {DP1, DP2, DP3, DP4, DP5, DP6, DP7, DP8, DP9};
}

void TFrmQmMain::SetPanelColor(QWidget *panel, const QColor &color)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
    // The colour shows only because the widget fills its background.
    panel->setAutoFillBackground(true);
}

void TFrmQmMain::SetPanelFontColor(QWidget *panel, const QColor &color)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::WindowText, color);
    panel->setPalette(pal);
}

void TFrmQmMain::ChooseNavPanel(TQmNavPanel *chosen)
{
    // A widget that is not one of the nine panels, null included, changes nothing. The chosen
    // panel's position here is the page index.
    const auto panels = NavPanels();
    const auto it = std::find(panels.begin(), panels.end(), chosen);
    if (it == panels.end())
        return;
    const int index = int(it - panels.begin());
    LinkPage(index);
    page->setCurrentIndex(index);
    // All three colours are read before any panel changes. A bad stored colour therefore throws
    // with the panels untouched, although the page has already switched.
    const QColor button = TextToColor(cnBtnColor);
    const QColor text = TextToColor(CnbtnFontColor);
    const QColor marked = TextToColor(CnXzColor);
    // Every panel is reset to the plain look first and then the chosen one is marked, so only one
    // panel stays marked.
    for (TQmNavPanel *p : panels) {
        SetPanelColor(p, button);
        SetPanelFontColor(p, text);
        QFont f(QStringLiteral("新宋体"));
        f.setPointSize(11);
        p->setFont(f);
        p->setFrameShadow(QFrame::Raised);
    }
    SetPanelColor(Panel2, button);
    SetPanelColor(chosen, marked);
    SetPanelFontColor(chosen, Qt::red);
    QFont f(QStringLiteral("新宋体"));
    f.setPointSize(12);
    f.setBold(true);
    chosen->setFont(f);
    chosen->setFrameShadow(QFrame::Sunken);
    // The marker goes beside the chosen panel. A panel at x=2 that is 120 wide has right() 121, so
    // the marker goes to x=122.
    PLBa->move(chosen->geometry().right() + 1, chosen->y());
    PLBa->raise();
    // Kept for RecolorNavPanels.
    m_chosen = chosen;
}

void TFrmQmMain::RecolorNavPanels()
{
    // Before any choice has been made, DP1 is taken.
    ChooseNavPanel(m_chosen ? m_chosen : DP1);
}

// ---- timers -----------------------------------------------------------------------

void TFrmQmMain::Timer1Timer()
{
    BarPanel2->setText(ClockText(QmNow()));
}

void TFrmQmMain::Timer2Timer()
{
    // The reminder is a courtesy: a failure ends the tick without a word and
    // without the update check, and so does a database job of the program's
    // own, which the tick would otherwise wait out.
    if (DatabaseJobRunning())
        return;
    try {
        BarPanel3->setText(ReadReminders());
    } catch (...) {
        return;
    }
    // Reached only after the reminders were read without error. The update check is asked to start
    // on every such tick.
    m_updateCheck->Start();
}

// ---- business windows ----------------------------------------------------------------

void TFrmQmMain::ActCgrkExecute()
{
    ShowCgrk();
}

void TFrmQmMain::ActCzdExecute()
{
    ShowCzd();
}

void TFrmQmMain::ActYpbsExecute()
{
    ShowYpBs();
}

void TFrmQmMain::ActYpPdExecute()
{
    ShowYpPd();
}

void TFrmQmMain::ActYpDjExecute()
{
    ShowYpDj();
}

void TFrmQmMain::ActCgrkCheckExecute()
{
    ShowCgrkSH();
}

void TFrmQmMain::ActCgrkCxExecute()
{
    // Query actions open the same window as the check actions, with QryModeText passed.
    ShowCgrkSH(QryModeText);
}

void TFrmQmMain::ActCzCheckExecute()
{
    ShowCzdSH();
}

void TFrmQmMain::ActCzdCxExecute()
{
    ShowCzdSH(QryModeText);
}

void TFrmQmMain::ActYpbsCheckExecute()
{
    ShowYpBsSH();
}

void TFrmQmMain::ActYpbsCxExecute()
{
    ShowYpBsSH(QryModeText);
}

void TFrmQmMain::ActYpPdCheckExecute()
{
    ShowYpPdSH();
}

void TFrmQmMain::ActYpPdCxExecute()
{
    ShowYpPdSH(QryModeText);
}

void TFrmQmMain::ActYpDjCheckExecute()
{
    ShowYpDjSH();
}

void TFrmQmMain::ActYpDjCxExecute()
{
    ShowYpDjSH(QryModeText);
}

void TFrmQmMain::ActYpClExecute()
{
    ShowYpCl();
}

void TFrmQmMain::ActYpClCheckExecute()
{
    ShowYpClSH();
}

void TFrmQmMain::ActYpclCxExecute()
{
    ShowYpClSH(QryModeText);
}

void TFrmQmMain::ActYpjkExecute()
{
    ShowYpjk();
}

void TFrmQmMain::ActBaseDataExecute()
{
    TFrmQmModal::Create<TFrmQmBaseData>()->ShowAndFree();
}

void TFrmQmMain::ActYpQtdjExecute()
{
    ShowYpQtdj();
}

void TFrmQmMain::ActYPqycxExecute()
{
    ShowYpQyCx();
}

void TFrmQmMain::ActCgrkCx_bExecute()
{
    ShowCgrkCx();
}

void TFrmQmMain::ActLSckQryExecute()
{
    ShowLsCkCx();
}

void TFrmQmMain::ActCgrkTjExecute()
{
    ShowCgrktj();
}

void TFrmQmMain::ActLSCKTjExecute()
{
    ShowLsCktj();
}

void TFrmQmMain::ActQrykcExecute()
{
    ShowYpQryKc();
}

void TFrmQmMain::ActYpGjlsExecute()
{
    ShowYpGjls(QString());
}

void TFrmQmMain::ActQmJxYpCxbExecute()
{
    // Uses VnJxDays as it was read at the first showing.
    ShowJxYpCxb(VnJxDays);
}

void TFrmQmMain::ActQmSxCxExecute()
{
    ShowYpSxCx();
}

void TFrmQmMain::ActCgrkTjXsyExecute()
{
    ShowCgrktjXsy();
}

void TFrmQmMain::ActCgrktjjsfsExecute()
{
    ShowCgrktjJsfs();
}

void TFrmQmMain::ActCgrktjSplbExecute()
{
    ShowCgrktjSplb();
}

void TFrmQmMain::ActCgrktjJxExecute()
{
    ShowCgrktjJx();
}

void TFrmQmMain::ActLSckTjXsyExecute()
{
    ShowLsCktjXsy();
}

void TFrmQmMain::ActLSckTjjsfsExecute()
{
    ShowLsCktjJsfs();
}

void TFrmQmMain::ActLSckTjkhxzExecute()
{
    ShowLsCktjKhxz();
}

void TFrmQmMain::ActLSckTjSplbExecute()
{
    ShowLsCktjSplb();
}

void TFrmQmMain::ActLSckTjJxExecute()
{
    ShowLsCktjJx();
}

void TFrmQmMain::ActLSckTjDjrqExecute()
{
    ShowLsCktjDjrq();
}

void TFrmQmMain::ActHyGLExecute()
{
    ShowHyGl();
}

// ---- print design ------------------------------------------------------------------


void TFrmQmMain::ActYpLSCkExecute()
{
    ShowYpLsCk();
}

void TFrmQmMain::ActYpLsPrintExecute()
{
    QString billNo;
    ShowYpLsCkModal(QStringLiteral("2"), billNo);   // reprints by itself
}

void TFrmQmMain::ActCgrkPrintExecute()
{
    QString billNo;
    ShowCgrkdModal(QStringLiteral("2"), billNo);   // reprints by itself
}

void TFrmQmMain::ActCgrkPrintDesExecute()
{
    DesignBillPrint(BillKind(QmBillKindId::Cgrk));
}

void TFrmQmMain::ActYpLsPrintDesExecute()
{
    // The sale's lines carry the catalogue's place of origin, approval number and unit.
    const QmBillKind &kind = BillKind(QmBillKindId::YpLsCk);
    // The filter where 1=0 gives the line table's columns without a single row. The design
    // therefore sees those columns plus the three catalogue columns joined on Spid.
    DesignBillPrint(kind, QStringLiteral("Select a.*,b.Fspcd,b.Fpzwh,b.Fspdw from (Select * from ") + kind.lineTable +
                              QStringLiteral(" where 1=0) a left join QmSpjk b on a.Spid=b.FSpid"));
}

// ---- database and about ------------------------------------------------------------

void TFrmQmMain::ActQmDbYhExecute()
{
    ShowDbYh();
}

void TFrmQmMain::ActQmDbClearExecute()
{
    ShowQmQCB(this);
}

void TFrmQmMain::ActDataYhExecute()
{
    // Called without a parent, unlike the restore action, which passes this window.
    CompactAndRepair();
}

void TFrmQmMain::ActDataBackExecute()
{
    CloseAndBackupDatabase();
}

void TFrmQmMain::ActQmDbHfExecute()
{
    RestoreChosenDatabase(this);
}

void TFrmQmMain::ActaboutExecute()
{
    ShowAbout();
}

// ---- this window's own ---------------------------------------------------------------

void TFrmQmMain::ActFileExecute()
{
    ShowLoading(QStringLiteral("正在打开外部程序,请稍等..."), 300);
    // The token of this showing. The delayed hide below acts only if the same showing is still up,
    // so a panel shown later by other work is not hidden.
    const quint64 loading = LoadingShowing();
    try {
        const QString file = AppPath + QStringLiteral("Excel/") + GspDocName + DocumentExtension(GspDocKind);
        if (!QFileInfo(file).isFile()) {
            HideLoading();
            ShowWarning(QStringLiteral("文件不存在"));
            return;
        }
        // A refusal is thrown to the handler below, which hides the panel, logs the message and
        // warns.
        if (!OpenWithShell(file))
            throw EQmError(QStringLiteral("系统无法打开文件 %1").arg(file));
        // The panel stays a moment while the other program starts; the user
        // may go on meanwhile.
        QTimer::singleShot(2000, this, [loading] {
            if (LoadingShowing() == loading)
                HideLoading();
        });
    } catch (const EQmBase &e) {
        HideLoading();
        LogError(windowTitle(), ErrSepPlain, e.message());
        ShowWarning(FailPrefix + e.message());
    }
}

void TFrmQmMain::ActhelpExecute()
{
    ShowHelp(QStringLiteral("102"), windowTitle());
}

void TFrmQmMain::ActSoftUpdateExecute()
{
    const QString updater = AppPath + QStringLiteral("Update");
    const QFileInfo info(updater);
    // The updater must exist as a file and be executable; otherwise only the warning is shown.
    if (!info.isFile() || !info.isExecutable()) {
        ShowWarning(QStringLiteral("升级程序不存在：") + updater);
        return;
    }
    if (!OpenWithShell(updater, QmShellMode::StartProgram))
        ShowWarning(FailPrefix + QStringLiteral("无法启动程序 %1").arg(updater));
}

void TFrmQmMain::ActUserManagerExecute()
{
    // The same window opens on users or on logs, depending on the text passed.
    ShowUserCreate(QStringLiteral("User"));
}

void TFrmQmMain::ActLogsExecute()
{
    ShowUserCreate(QStringLiteral("Logs"));
}

void TFrmQmMain::ActQmSysSetExecute()
{
    ShowSysSet();
}

void TFrmQmMain::ActYsSetExecute()
{
    ShowYwSet();
}

void TFrmQmMain::ActSetCompExecute()
{
    TFrmQmModal::Create<TFrmQmSetComp>()->ShowAndFree();
}

void TFrmQmMain::ActOpenSiteExecute()
{
    if (!OpenWithShell(MakerSite))
        ShowWarning(FailPrefix + QStringLiteral("无法打开网址 %1").arg(MakerSite));
}
