// The main window driven through its widgets: navigation and colours, every
// link against the action it must run, the first showing's settings, the
// documents, the updater and the web site, help, the timers.
#include "QmClock.h"
#include "QmDbFunc.h"
#include "QmDbRestore.h"
#include "QmDmMain.h"
#include "QmDefine.h"
#include "QmFiles.h"
#include "QmMain.h"
#include "QmMainPages.h"
#include "QmMainStatus.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmScriptedMessages.h"
#include "QmSettings.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmUpdateCheck.h"
#include "QmXml.h"
#include "QmXqList.h"
#include "QmYpGjls.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// A fixed moment with the time 09:30:15. The clock panel's text and the backup folder's name are
// taken from it.
const QDateTime Now(QDate(2024, 3, 9), QTime(9, 30, 15));

// A program folder, the print host and a main window over them, with the
// message boxes scripted and no network: the update check is off unless a
// test turns it on.
struct MainFixture
{
    // The clock is fixed and animation turned off before any window exists. Passing false leaves
    // the window unmade, so a test can change files such as Config.xml before the constructor
    // reads them.
    MainFixture(bool create = true)
    {
        SetQmClock([] { return Now; });
        vnAnimateForm = false;
        if (create)
            make();
    }
    // The window is freed first in the body. The shell opener and the loading panel are global, so
    // clearing them here keeps them out of the next test. The members then go in reverse order of
    // declaration, the program folder fixture last.
    ~MainFixture()
    {
        window.reset();
        SetShellOpener({});
        HideLoading();
    }
    // The update check is switched off after construction. Whatever the constructor set, no check
    // runs unless a test sets vnUpdateVerion back, as failingReminderEndsTheTickSilently does.
    void make()
    {
        window = std::make_unique<TFrmQmMain>();
        vnUpdateVerion = false;
    }
    // The window is made maximised, so its state is cleared before the resize to 1280 by 800. The
    // wait makes sure it is on screen before clicks and paints.
    void show()
    {
        window->setWindowState(Qt::WindowNoState);
        window->resize(1280, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Declared first so it is built first: the program folder and the database exist before the
    // print host and the window are made.
    QmTestFixture fx;
    QmScriptedMessages msgs;
    // Built before the window. printDesignHandsFieldsWithoutRows reads the report data from it
    // after an action runs.
    TFrmQmPrint print;
    std::unique_ptr<TFrmQmMain> window;
};

// The shell opener's calls, answered with `answer`.
struct OpenerLog
{
    // Each call is recorded and answered with the given value. The opener is not reset here;
    // MainFixture's destructor clears it. The lambda holds this, so the log must live as long as
    // anything can still open a file.
    explicit OpenerLog(bool answer)
    {
        SetShellOpener([this, answer](QmShellKind kind, const QString &target) {
            calls << qMakePair(kind, target);
            return answer;
        });
    }
    QList<QPair<QmShellKind, QString>> calls;
};

// The administrator is logged in: every window opens in full.
void actAsAdministrator()
{
    // These globals are what a login as 1001 sets; the window reads them when it opens other
    // windows.
    CurUserCode = "1001";
    CurUserName = "管理员";
    IsAdminUser = true;
    UserLoggedIn = true;
}

// Only the given page is searched, because the same caption, such as 动态库存查询, appears on several
// pages. Returns the first match, or nullptr if there is none.
TQmLink *findLink(TFrmQmMain *w, int pageIndex, const QString &caption)
{
    for (TQmLink *link : w->LinkPage(pageIndex)->findChildren<TQmLink *>()) {
        if (link->Caption() == caption)
            return link;
    }
    return nullptr;
}

QString helpRow(const QString &title)
{
    return GetFieldStr("select FCode from QmHelp where FType=?", {title});
}
} // namespace

class TstMainWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<MainFixture> m_links;

private Q_SLOTS:
    // The links' shared window never outlives their rows.
    void init()
    {
        // init runs before every data row. The rows of linksRunTheirActions keep one shared
        // window, while any other test frees it first.
        if (QTest::currentTestFunction() != QByteArray("linksRunTheirActions"))
            m_links.reset();
    }
    // Frees the shared window when linksRunTheirActions is the last test that ran.
    void cleanupTestCase() { m_links.reset(); }

    void creationWritesConfigAndShowsFirstPage()
    {
        MainFixture f(false);
        // Removed before the window is made, so the constructor has to write the file that is read
        // back below.
        QFile::remove(AppPath + "Config.xml");
        f.make();
        TFrmQmMain *w = f.window.get();
        QVERIFY(!w->StartFailed());
        QCOMPARE(w->windowTitle(), QStringLiteral("医药系统 1.3"));
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QVERIFY(!w->isVisible());
        // Restored (or where nothing maximises it) it still takes most of the screen.
        const QRect area = w->screen()->availableGeometry();
        // The normal geometry must cover at least 85% of the available area in each direction and
        // lie wholly inside it. A failure prints its width and height.
        QVERIFY2(w->normalGeometry().width() >= area.width() * 0.85
                     && w->normalGeometry().height() >= area.height() * 0.85
                     && area.contains(w->normalGeometry()),
                 qPrintable(QString("%1x%2").arg(w->normalGeometry().width()).arg(w->normalGeometry().height())));
        QCOMPARE(w->page->currentIndex(), 0);
        // Nine link pages, one for each navigation panel.
        QCOMPARE(w->page->count(), 9);
        QVERIFY(!w->MainBanner->pixmap().isNull());
        // A banner of zero height yields 0 and fails; a visible banner must cap its height at 60.
        QCOMPARE(w->Plbanner->height() > 0 ? w->Plbanner->maximumHeight() : 0, 60);
        QCOMPARE(w->Panel2->maximumWidth(), 148);
        // The clock ticks every second and the reminder every 30 seconds. Both run from
        // construction on, before any show.
        QCOMPARE(w->Timer1->interval(), 1000);
        QCOMPARE(w->Timer2->interval(), 30000);
        QVERIFY(w->Timer1->isActive() && w->Timer2->isActive());

        QmXmlFunc cfg;
        cfg.SetXmlFile(AppPath + "Config.xml");
        cfg.ReopenXmlFile();
        // Node 0 is the file's first node, which holds the attributes.
        cfg.SelectXmlNode(0);
        QCOMPARE(cfg.NodeAttr("version"), QStringLiteral("1.3"));
        QCOMPARE(cfg.NodeAttr("updateServer"), UpdateServer);
        QCOMPARE(cfg.NodeAttr("updatePath"), UpdatePath);
        QVERIFY(UpdatePath.endsWith("/QmUpdate/"));
        QCOMPARE(cfg.NodeAttr("UpdateDownXml"), QStringLiteral("Update.xml"));
        // Creating the window, including writing Config.xml, shows no message box.
        QVERIFY(f.msgs.shown.isEmpty());
    }

    void menuHoldsHelpUpdateSiteAbout()
    {
        MainFixture f;
        QMenuBar *bar = f.window->findChild<QMenuBar *>("MainMenu");
        QVERIFY(bar);
        // The menu bar holds a single menu. Its items are listed by object name, with "-" for each
        // separator.
        QCOMPARE(bar->actions().size(), 1);
        QCOMPARE(bar->actions().first()->text(), QStringLiteral("关于"));
        QStringList items;
        for (QAction *a : bar->actions().first()->menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(items, QStringList({"Acthelp", "-", "ActSoftUpdate", "ActOpenSite", "-", "Actabout"}));
        QCOMPARE(f.window->ActSoftUpdate->text(), QStringLiteral("软件更新..."));
        QCOMPARE(f.window->ActYpClCx->text(), QStringLiteral("库存拆零查询"));
        // There are 61 actions whose object name starts with Act; linksRunTheirActions spies on
        // all of them.
        QCOMPARE(f.window->findChildren<QAction *>(QRegularExpression("^Act")).size(), 61);
    }

    void navigationChoosesPageAndMarksPanel_data()
    {
        QTest::addColumn<int>("panel");
        QTest::newRow("DP1") << 1;
        QTest::newRow("DP5") << 5;
        QTest::newRow("DP9") << 9;
    }
    void navigationChoosesPageAndMarksPanel()
    {
        QFETCH(int, panel);
        MainFixture f;
        f.show();
        TFrmQmMain *w = f.window.get();
        // The colours are taken from these texts when a panel is clicked, as the comparisons below
        // show.
        cnBtnColor = "10,20,30";
        CnbtnFontColor = "40,50,60";
        CnXzColor = "70,80,90";
        QTest::mouseClick(w->DP3, Qt::LeftButton);   // another panel first
        // Panels are counted from 1 and the list from 0, so DP5 is index 4 and selects page 4.
        TQmNavPanel *chosen = w->NavPanels()[panel - 1];
        QTest::mouseClick(chosen, Qt::LeftButton);

        QCOMPARE(w->page->currentIndex(), panel - 1);
        QCOMPARE(w->ChosenNavPanel(), chosen);
        for (TQmNavPanel *p : w->NavPanels()) {
            const bool isChosen = p == chosen;
            // Only the chosen panel gets the selection colour, red bold 12-point text and a sunken
            // frame. The others get the button colours, 11 points and a raised frame. All of them
            // are 120 by 38.
            QCOMPARE(p->palette().color(QPalette::Window), isChosen ? QColor(70, 80, 90) : QColor(10, 20, 30));
            QCOMPARE(p->palette().color(QPalette::WindowText), isChosen ? QColor(Qt::red) : QColor(40, 50, 60));
            QCOMPARE(p->font().bold(), isChosen);
            QCOMPARE(p->font().pointSize(), isChosen ? 12 : 11);
            QCOMPARE(p->frameShadow(), isChosen ? QFrame::Sunken : QFrame::Raised);
            QCOMPARE(p->size(), QSize(120, 38));
        }
        QCOMPARE(w->Panel2->palette().color(QPalette::Window), QColor(10, 20, 30));
        // The marker sits right beside the chosen panel, level with it.
        QCOMPARE(w->PLBa->size(), QSize(19, 38));
        // QRect::right() is left + width - 1, so the +1 puts the marker just past the panel. A
        // panel at x 0 that is 120 wide ends at 119, and the marker starts at 120.
        QCOMPARE(w->PLBa->x(), chosen->geometry().right() + 1);
        QCOMPARE(w->PLBa->y(), chosen->y());
        // The marker must lie wholly inside plVar.
        QVERIFY(w->PLBa->geometry().right() < w->plVar->width());
    }

    void badColourTextReachesTheDefaultErrorBox()
    {
        MainFixture f;
        // The bad text raises when the click applies the colours. The error reaches the default
        // handler once, and its message names the text.
        cnBtnColor = "a,b,c";
        QTest::mouseClick(f.window->DP2, Qt::LeftButton);
        QCOMPARE(f.fx.errors.size(), 1);
        QVERIFY(f.fx.errors.first().contains("a,b,c"));
    }

    void linksRunTheirActions_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("docKind");
        // Each row is named by page index and caption and carries no document kind, so only the
        // GSP document rows check the document globals.
        auto add = [](int pageIndex, std::initializer_list<std::pair<const char *, const char *>> links) {
            for (const auto &[caption, action] : links)
                QTest::addRow("%d %s", pageIndex, caption) << pageIndex << QString::fromUtf8(caption)
                                                           << QString::fromUtf8(action) << QString();
        };
        // Both statistics lists appear on their own page and again on page 5, so each of those
        // links is checked on both pages.
        const std::initializer_list<std::pair<const char *, const char *>> purchaseStats = {
            {"按药品采购排行情况汇总表", "ActCgrkTj"},   {"按采购员采购情况汇总表", "ActCgrkTjXsy"},
            {"按供应商采购情况汇总表", "ActCgrktjjsfs"}, {"按采购明细情况统计表", "ActCgrkCx_b"},
            {"按商品类别采购情况汇总表", "ActCgrktjSplb"}, {"按商品剂型采购情况汇总表", "ActCgrktjJx"},
            {"单商品采购历史", "ActYpGjls"}};
        const std::initializer_list<std::pair<const char *, const char *>> retailStats = {
            {"按药品销售排行情况汇总表", "ActLSCKTj"},     {"按收费员销售情况汇总表", "ActLSckTjXsy"},
            {"按结算方式销售情况汇总表", "ActLSckTjjsfs"}, {"按客户性质销售情况汇总表", "ActLSckTjkhxz"},
            {"按商品类别销售情况汇总表", "ActLSckTjSplb"}, {"按商品剂型销售情况汇总表", "ActLSckTjJx"},
            {"按销售明细零售情况统计表", "ActLSckQry"},    {"按单据日期销售情况汇总表", "ActLSckTjDjrq"},
            {"零售缺药情况一栏表", "ActYPqycx"}};
        add(0, {{"采购入库单", "ActCgrk"}, {"采购单审核", "ActCgrkCheck"}, {"采购查询", "ActCgrkCx_b"},
                {"重新打印采购入库单", "ActCgrkPrint"}, {"采购入库单打印设计", "ActCgrkPrintDes"},
                {"动态库存查询", "ActQrykc"}});
        add(0, purchaseStats);
        add(1, {{"前台零售", "ActYpLSCk"}, {"零售查询", "ActLSckQry"}, {"重新打印零售销售单", "ActYpLsPrint"},
                {"零售销售单打印设计", "ActYpLsPrintDes"}, {"零售缺药登记", "ActYpQtdj"},
                {"零售会员管理", "ActHyGL"}, {"动态库存查询", "ActQrykc"}});
        add(1, retailStats);
        add(2, {{"库存初装单", "ActCzd"}, {"初装单审核", "ActCzCheck"}, {"初装单查询", "ActCzdCx"},
                {"库存盘点单", "ActYpPd"}, {"盘点单审核", "ActYpPdCheck"}, {"盘点单查询", "ActYpPdCx"},
                {"库存报损单", "ActYpbs"}, {"报损单审核", "ActYpbsCheck"}, {"报损单查询", "ActYpbsCx"},
                {"动态库存查询", "ActQrykc"}});
        add(3, {{"药品调价单", "ActYpDj"}, {"调价单审核", "ActYpDjCheck"}, {"调价单查询", "ActYpDjCx"},
                {"动态库存查询", "ActQrykc"}});
        add(4, {{"库存拆零单", "ActYpCl"}, {"拆零单审核", "ActYpClCheck"}, {"拆零单查询", "ActYpClCx"},
                {"动态库存查询", "ActQrykc"}});
        add(5, retailStats);
        add(5, purchaseStats);
        add(6, {{"近销期药品催销表", "ActQmJxYpCxb"}, {"失效药品一览表", "ActQmSxCx"}});
        // A leading '*' marks a document of kind "2" and is removed from the caption; every other
        // name is kind "1".
        const char *docs[] = {"GSP标准汇总表", "GSP设备管理登记表", "不合格商品报损审批表", "*陈列药品质量月检查记录",
                              "从事药品经营、保管人员培训记录", "从事药品经营、保管考核成绩记录", "滴定液标签",
                              "滴定液配剂及标定", "非强制检定计量仪器检定记录卡", "个人《规范》培训记录",
                              "个人健康档案", "个人规范培训记录", "个人培训记录", "规范培训年度计划",
                              "化学试剂质量验收记录", "化验室负责人技术职称", "化验室仪器目录", "化验室检品登记",
                              "化验原始记录", "计量器具的检定记录", "计量器具管理台帐", "检验卡", "经营进口药品目录",
                              "健康检查汇总表", "库存药品养护检查记录", "*零售药店验收标准",
                              "*强制检定计量器具历史记录卡", "*药品采购电话表", "药品库房温湿度记录",
                              "药品出库复核记录", "药品质量查询登记表", "*质量管理制度、质量责任、工作程序",
                              "*中药饮片在库养护记录", "*中药饮片装斗复核记录", "注射剂澄明度检查"};
        for (const char *d : docs) {
            QString name = QString::fromUtf8(d);
            const bool doc = name.startsWith(u'*');
            if (doc)
                name.remove(0, 1);
            QTest::addRow("6 %s", qPrintable(name)) << 6 << name << "ActFile" << (doc ? "2" : "1");
        }
        add(7, {{"商品档案", "ActYpjk"}, {"数据字典", "ActBaseData"}, {"单位设置", "ActSetComp"}});
        add(8, {{"用户设置", "ActUserManager"}, {"参数设置", "ActQmSysSet"}, {"登录日志", "ActLogs"},
                {"关于我们", "Actabout"}, {"数据库维护", "ActQmDbYh"}, {"数据优化", "ActDataYh"},
                {"数据备份", "ActDataBack"}, {"数据恢复", "ActQmDbHf"}, {"数据初始化", "ActQmDbClear"},
                {"软件升级", "ActSoftUpdate"}, {"业务参数", "ActYsSet"}});
    }
    void linksRunTheirActions()
    {
        QFETCH(int, pageIndex);
        QFETCH(QString, caption);
        QFETCH(QString, action);
        QFETCH(QString, docKind);
        // One window for all rows: every action enabled and doing nothing but
        // being counted.
        if (!m_links) {
            m_links = std::make_unique<MainFixture>();
            // Every triggered handler is cut so that a click opens nothing. Every action is
            // enabled because a link follows its action's enabled state, and a disabled link would
            // take no click.
            for (QAction *a : m_links->window->findChildren<QAction *>(QRegularExpression("^Act"))) {
                QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
                a->setEnabled(true);
            }
        }
        TFrmQmMain *w = m_links->window.get();
        // A fresh spy per action for each row, so counts never carry over from an earlier row.
        // owned keeps the spies alive and spies finds them by name.
        QMap<QString, QSignalSpy *> spies;
        std::vector<std::unique_ptr<QSignalSpy>> owned;
        for (QAction *a : w->findChildren<QAction *>(QRegularExpression("^Act"))) {
            owned.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
            spies[a->objectName()] = owned.back().get();
        }
        // Cleared so that a value left by an earlier row cannot pass the document checks.
        GspDocName.clear();
        GspDocKind.clear();
        TQmLink *link = findLink(w, pageIndex, caption);
        QVERIFY2(link, qPrintable(caption));
        QVERIFY(link->isEnabled());
        // The caption and the picture both trigger the link, so its action must count 2 and every
        // other Act action 0. This also catches a link that fires a second action.
        QTest::mouseClick(link->CaptionLabel(), Qt::LeftButton);
        QVERIFY(link->Picture());
        QTest::mouseClick(link->Picture(), Qt::LeftButton);
        for (auto it = spies.cbegin(); it != spies.cend(); ++it)
            QCOMPARE(it.value()->count(), it.key() == action ? 2 : 0);
        // Only the document rows carry a kind, and for them the click must also set the document's
        // name and kind.
        if (!docKind.isEmpty()) {
            QCOMPARE(GspDocName, caption);
            QCOMPARE(GspDocKind, docKind);
        }
    }

    void pagesHoldNoOtherLinks_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("links");
        // The link counts per page agree with the rows above. Page 0 has 6 business links plus 7
        // purchase statistics, 13; page 6 has 2 links plus 35 documents, 37.
        const int counts[] = {13, 16, 10, 4, 4, 16, 37, 3, 11};
        for (int i = 0; i < 9; ++i)
            QTest::addRow("page %d", i) << i << counts[i];
    }
    void pagesHoldNoOtherLinks()
    {
        QFETCH(int, pageIndex);
        QFETCH(int, links);
        MainFixture f;
        // findChildren searches the whole subtree, so links inside group widgets are counted too.
        QCOMPARE(f.window->LinkPage(pageIndex)->findChildren<TQmLink *>().size(), links);
    }

    void groupHeadingsCountTheirLinks_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("purchase") << 0 << QStringList{"业务相关 (3)", "采购统计 (7)"};
        QTest::newRow("retail") << 1 << QStringList{"业务相关 (5)", "零售统计 (9)"};
        QTest::newRow("stock") << 2 << QStringList{};
        QTest::newRow("manager") << 5 << QStringList{"零售统计 (9)", "采购统计 (7)"};
        QTest::newRow("gsp") << 6 << QStringList{"Gsp管理 (2)", "Gsp文档 (35)"};
    }
    void groupHeadingsCountTheirLinks()
    {
        QFETCH(int, pageIndex);
        QFETCH(QStringList, headings);
        MainFixture f;
        QWidget *pageWidget = f.window->LinkPage(pageIndex);
        QStringList shown;
        // Groups are numbered from 1 and read until a title is absent; page 2 has none, so its
        // list stays empty. Each title is taken to have a count label with the same number.
        for (int g = 1;; ++g) {
            auto *title = pageWidget->findChild<QLabel *>(QStringLiteral("GroupTitle%1").arg(g));
            auto *count = pageWidget->findChild<QLabel *>(QStringLiteral("GroupCount%1").arg(g));
            if (!title)
                break;
            // Title and count are joined by one blank, as in "采购统计 (7)".
            shown << title->text() + u' ' + count->text();
        }
        QCOMPARE(shown, headings);
    }

    // The link pages flow into as many columns as the window's width holds:
    // on every page, chosen by its navigation panel, every link lies inside
    // the page and the page needs no horizontal scroll bar.
    void linkPagesFitTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("groupColumns");
        // At 1024 pixels the first group of page 0 flows into 2 columns, and at 1366 into 3.
        QTest::newRow("1024") << 1024 << 2;
        QTest::newRow("1366") << 1366 << 3;
    }
    void linkPagesFitTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, groupColumns);
        MainFixture f;
        f.show();
        TFrmQmMain *w = f.window.get();
        w->resize(width, 768);
        // Waits until the resize has taken effect on the window that is already shown.
        QTRY_COMPARE(w->width(), width);
        for (int i = 0; i < int(w->NavPanels().size()); ++i) {
            QTest::mouseClick(w->NavPanels()[i], Qt::LeftButton);
            // Each page is a scroll area whose widget holds the links.
            auto *sheet = qobject_cast<QScrollArea *>(w->page->currentWidget());
            QVERIFY(sheet);
            // Lets the newly chosen page lay itself out before it is measured.
            QCoreApplication::processEvents();
            // A failure prints the index of the page that needed a horizontal scroll bar.
            QVERIFY2(!sheet->horizontalScrollBar()->isVisible(), qPrintable(QString::number(i)));
            for (TQmLink *link : sheet->widget()->findChildren<TQmLink *>()) {
                // Each link's top-left corner is mapped into viewport coordinates, and its right
                // edge must fall inside the viewport's width.
                const QRect r(link->mapTo(sheet->viewport(), QPoint(0, 0)), link->size());
                QVERIFY2(r.right() < sheet->viewport()->width(), qPrintable(link->Caption()));
            }
        }
        QTest::mouseClick(w->DP1, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto *group = w->LinkPage(0)->findChild<TQmLinkColumns *>(QStringLiteral("LinkColumns1"));
        QVERIFY(group);
        // Checked after the visit to every page, on page 0 as DP1 shows it again.
        QCOMPARE(group->ColumnCount(), groupColumns);
        SaveShot(w, QStringLiteral("main_%1").arg(width));
    }

    void linksOfUnbuiltWindowsAreDisabled()
    {
        MainFixture f;
        TFrmQmMain *w = f.window.get();
        // A link follows its action, also when the action changes later.
        TQmLink *link = findLink(w, 0, "采购入库单");
        // The link is enabled exactly when its action is, both before and after the action is
        // toggled.
        QCOMPARE(link->isEnabled(), w->ActCgrk->isEnabled());
        w->ActCgrk->setEnabled(!w->ActCgrk->isEnabled());
        QCOMPARE(link->isEnabled(), w->ActCgrk->isEnabled());
        // What this window does itself is always there.
        for (QAction *a : {w->ActDataBack, w->ActFile, w->Acthelp, w->ActSoftUpdate, w->ActOpenSite})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }

    void actionsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");   // objectName of the dialog that opens
        QTest::addColumn<QString>("caption");
        QTest::newRow("purchase receipt") << "ActCgrk" << "FrmQmCgrk" << "采购入库单";
        QTest::newRow("initial stock") << "ActCzd" << "FrmQmCzd" << "库存初装单";
        QTest::newRow("loss report") << "ActYpbs" << "FrmQmYpBs" << "库存报损单";
        QTest::newRow("stock count") << "ActYpPd" << "FrmQmYpPd" << "库存盘点单";
        QTest::newRow("price change") << "ActYpDj" << "FrmQmYpdj" << "库存调价单";
        QTest::newRow("purchase audit") << "ActCgrkCheck" << "FrmQmCgrkSH" << "采购入库单审核";
        // Audit and query of one bill kind open the same dialog and are told apart only by their
        // captions; the users and login-log rows below work the same way.
        QTest::newRow("purchase query") << "ActCgrkCx" << "FrmQmCgrkSH" << "采购入库查询";
        QTest::newRow("initial stock audit") << "ActCzCheck" << "FrmQmCzdSH" << "库存初装单审核";
        QTest::newRow("initial stock query") << "ActCzdCx" << "FrmQmCzdSH" << "库存初装单查询";
        QTest::newRow("loss audit") << "ActYpbsCheck" << "FrmQmYpBsSH" << "库存报损单审核";
        QTest::newRow("loss query") << "ActYpbsCx" << "FrmQmYpBsSH" << "库存报损审核与查询";
        QTest::newRow("count audit") << "ActYpPdCheck" << "FrmQmYpPdSH" << "库存盘点单审核";
        QTest::newRow("count query") << "ActYpPdCx" << "FrmQmYpPdSH" << "库存盘点单查询";
        QTest::newRow("price audit") << "ActYpDjCheck" << "FrmQmYpDjSH" << "库存调价单审核";
        QTest::newRow("price query") << "ActYpDjCx" << "FrmQmYpDjSH" << "库存调价单查询";
        QTest::newRow("stock split") << "ActYpCl" << "FrmQmYpCl" << "库存拆零单";
        QTest::newRow("split audit") << "ActYpClCheck" << "FrmQmYpClSH" << "库存拆零单审核";
        QTest::newRow("split query") << "ActYpClCx" << "FrmQmYpClSH" << "库存拆零单查询";
        QTest::newRow("catalogue") << "ActYpjk" << "FrmQmypjk" << "商品档案";
        QTest::newRow("shortage register") << "ActYpQtdj" << "FrmQmypQtDj" << "缺药登记";
        QTest::newRow("shortage list") << "ActYPqycx" << "FrmQmLYpQyCx" << "药品缺药一览表";
        QTest::newRow("dictionaries") << "ActBaseData" << "FrmQmBaseData" << "数据字典";
        QTest::newRow("members") << "ActHyGL" << "FrmHygl" << "零售会员档案";
        QTest::newRow("users") << "ActUserManager" << "FrmQmUserCreate" << "用户管理";
        QTest::newRow("login log") << "ActLogs" << "FrmQmUserCreate" << "登录日志";
        QTest::newRow("display settings") << "ActQmSysSet" << "FrmQmSysSet" << "系统参数设置";
        QTest::newRow("business settings") << "ActYsSet" << "FrmQmYwSet" << "业务参数设置";
        QTest::newRow("company") << "ActSetComp" << "FrmQmSetComp" << "设置单位";
        QTest::newRow("maintenance") << "ActQmDbYh" << "FrmQmDbYh" << "操作对话框";
        QTest::newRow("clearing") << "ActQmDbClear" << "FrmQmQCB" << "清除数据";
        QTest::newRow("about") << "Actabout" << "FrmQmAbout" << "关于";
        QTest::newRow("purchase print design") << "ActCgrkPrintDes" << "FrmQmPrintMode" << "打印方案";
        QTest::newRow("purchase reprint") << "ActCgrkPrint" << "FrmCgrkdModal" << "单据重打";
        QTest::newRow("sale print design") << "ActYpLsPrintDes" << "FrmQmPrintMode" << "打印方案";
        QTest::newRow("counter sale") << "ActYpLSCk" << "FrmQmYpLsCk" << "前台零售";
        QTest::newRow("sale reprint") << "ActYpLsPrint" << "FrmYpLSCKModal" << "单据重打";
        QTest::newRow("purchase by buyer") << "ActCgrkTjXsy" << "FrmQmCgrktjXsy" << "采购统计";
        QTest::newRow("purchase by supplier") << "ActCgrktjjsfs" << "FrmQmCgrktjJsfs" << "采购统计";
        QTest::newRow("purchase by category") << "ActCgrktjSplb" << "FrmQmCgrktjSplb" << "采购统计";
        QTest::newRow("purchase by dosage form") << "ActCgrktjJx" << "FrmQmCgrktjJx" << "采购统计";
        QTest::newRow("retail by cashier") << "ActLSckTjXsy" << "FrmQmLsCktjXsy" << "零售统计";
        QTest::newRow("retail by settlement") << "ActLSckTjjsfs" << "FrmQmLsCktjJsfs" << "零售统计";
        QTest::newRow("retail by customer kind") << "ActLSckTjkhxz" << "FrmQmLsCktkhxz" << "零售统计";
        QTest::newRow("retail by category") << "ActLSckTjSplb" << "FrmQmLsCktjSplb" << "零售统计";
        QTest::newRow("retail by dosage form") << "ActLSckTjJx" << "FrmQmLsCktjJx" << "零售统计";
        QTest::newRow("retail by bill date") << "ActLSckTjDjrq" << "FrmQmLsCktjDjrq" << "零售统计";
        QTest::newRow("purchase ranking") << "ActCgrkTj" << "FrmQmCgrktj" << "采购统计";
        QTest::newRow("retail ranking") << "ActLSCKTj" << "FrmQmLsCktj" << "零售统计";
        QTest::newRow("purchase bill query") << "ActCgrkCx_b" << "FrmQmcgrkCx_b" << "采购单据查询";
        QTest::newRow("retail bill query") << "ActLSckQry" << "FrmQmLSCkCx_b" << "零售单据查询";
        QTest::newRow("current stock") << "ActQrykc" << "FrmYpQryKc" << "动态库存查询";
        QTest::newRow("expired stock") << "ActQmSxCx" << "FrmQmSxCx" << "近销期药品催销表";
        QTest::newRow("near expiry") << "ActQmJxYpCxb" << "FrmQmQmQCb" << "近销期药品催销表";
        QTest::newRow("purchase history") << "ActYpGjls" << "FrmQmYpGjls" << "购进历史";
    }

    // The near-expiry list takes its days from VnJxDays; the history opens
    // on no product.
    void expiryAndHistoryArguments()
    {
        MainFixture f;
        actAsAdministrator();
        VnJxDays = 45;
        // Stays -1 if a dialog of another class opens, so the comparison fails.
        int days = -1;
        OnNextModal([&](QDialog *d) {
            if (auto *list = qobject_cast<TFrmQmXqList *>(d))
                days = list->Days;
        });
        f.window->findChild<QAction *>("ActQmJxYpCxb")->trigger();
        QCOMPARE(days, 45);
        QString spid = "<none>";
        OnNextModal([&](QDialog *d) {
            if (auto *history = qobject_cast<TFrmQmYpGjls *>(d))
                spid = history->EdSpid->text();
        });
        f.window->findChild<QAction *>("ActYpGjls")->trigger();
        QCOMPARE(spid, QString());
        QVERIFY(f.fx.errors.isEmpty());
    }
    void actionsOpenTheirWindows()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        MainFixture f;
        // Logged in as administrator, so every window opens in full.
        actAsAdministrator();
        QString shownName, shownCaption;
        // Records the object name and caption of the single dialog the action opens.
        OnNextModal([&](QDialog *d) {
            shownName = d->objectName();
            shownCaption = d->windowTitle();
        });
        f.window->findChild<QAction *>(action)->trigger();
        QCOMPARE(shownName, window);
        QCOMPARE(shownCaption, caption);
        QVERIFY(f.fx.errors.isEmpty());
    }

    // The designer sees the bill's fields without any row.
    void printDesignHandsFieldsWithoutRows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("lineField");
        QTest::newRow("purchase receipt") << "ActCgrkPrintDes" << "采购入库单主表" << "采购入库单从表" << "Gjj";
        QTest::newRow("counter sale") << "ActYpLsPrintDes" << "零售出库单主表" << "零售出库单从表" << "Fspcd";
    }
    void printDesignHandsFieldsWithoutRows()
    {
        QFETCH(QString, action);
        QFETCH(QString, master);
        QFETCH(QString, lines);
        QFETCH(QString, lineField);
        MainFixture f;
        // Posted bills exist in both tables, yet the datasets handed to the designer must hold no
        // rows, only fields.
        QmExec("insert into T2_Cgrkd (DjID, Djrq, State) values ('RK1', '2024.03.09', '登帐')");
        QmExec("insert into T2_YpLsCk (DjID, Djrq, State) values ('LS1', '2024.03.09', '登帐')");
        // An empty hook lets the designer dialog open and close without input.
        OnNextModal([](QDialog *) {});
        f.window->findChild<QAction *>(action)->trigger();
        const QmReportData data = f.print.GridReportData();
        const QmReportDataSet *m = data.find(master);
        const QmReportDataSet *l = data.find(lines);
        QVERIFY(m && l);
        QCOMPARE(data.mainAlias, master);
        QCOMPARE(m->rowCount(), 0);
        QCOMPARE(l->rowCount(), 0);
        // The bill fields are present: DjID on the master, and Spid and the given line field on
        // the lines.
        QVERIFY(m->fieldIndex("DjID") >= 0);
        QVERIFY(l->fieldIndex(lineField) >= 0);
        QVERIFY(l->fieldIndex("Spid") >= 0);
    }

    void restoreAsksBeforeTouchingTheDatabase_data()
    {
        QTest::addColumn<QString>("chosen");   // relative to the program folder; "" cancelled
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("cancelled choice") << "" << QStringList{};
        // A chosen file that is not named .dtd is dropped without a question.
        QTest::newRow("name without dtd") << "Qmdb.bak" << QStringList{};
        QTest::newRow("question cancelled") << "Qmdb.dtd" << QStringList{"真的要恢复数据库，确定吗?"};
    }
    void restoreAsksBeforeTouchingTheDatabase()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, boxes);
        MainFixture f;
        QString folder;
        // The chooser records the folder it starts in. It returns an empty name for a cancelled
        // choice and otherwise a path in the program folder. The previous chooser is put back
        // after the action.
        const auto previous = SetRestoreFileChooser([&](QWidget *, const QString &start, const QString &) {
            folder = start;
            return chosen.isEmpty() ? QString() : AppPath + chosen;
        });
        // Any question is answered Cancel, so the restore never goes past its confirmation.
        f.msgs.answer(IdCancel);
        f.window->ActQmDbHf->trigger();
        SetRestoreFileChooser(previous);
        QCOMPARE(QDir(folder).absolutePath(), QDir(AppPath).absolutePath());
        QCOMPARE(f.msgs.texts(), boxes);
        // In every row the connection is still open afterwards.
        QVERIFY(FrmQmDmMain->Connected());
    }

    void firstShowingOnAnEmptySettingsTable()
    {
        MainFixture f;
        // The settings table is emptied and the globals are reset, so the first show must write
        // every default.
        QmExec("delete from QmSys");
        ResetQmDefine();   // the built-in values, as at a real start
        f.show();
        TFrmQmMain *w = f.window.get();
        QVERIFY(f.fx.errors.isEmpty());
        // The print host reads the company first, so the name exists without value.
        for (const char *key : {"CNCOMPNAME", "CNCOMPTEL", "CNCOMPADDRESS"})
            QCOMPARE(row("select coalesce(FValue, '') from QmSys where FType='Sys' and FCode=?", {key}),
                     QVariantList{QString()});
        QCOMPARE(w->BarPanel0->text(), QString());
        QCOMPARE(w->BarPanel1->text(), AppPath + "Qmdb.dtd");
        // The clock panel shows the fixed moment straight after the first show.
        QCOMPARE(w->BarPanel2->text(), QStringLiteral("2024年03月09日 09:30:15"));
        const QList<QPair<QString, QString>> defaults = {
            {"cnBgColor", "255,255,255"}, {"cnBtnColor", "255,255,255"}, {"CnbtnFontColor", "0,0,0"},
            {"CnXzColor", "255,255,255"}, {"vnAnimateForm", "True"},    {"cnBoolFont", "False"},
            {"vnBoolPic", "True"},        {"cnFontName", "新宋体"},      {"cnFontSize", "9"},
            {"cnFormMax", "False"},       {"VnYczero", "True"},          {"VnLszero", "False"},
            {"VnShowCbj", "True"},        {"VnHykhBl", "95"},            {"vnEditCk", "False"},
            {"VnClzero", "False"},        {"VnClCount", "10"},           {"VnQmYc", "False"},
            {"VnCgYc", "True"},           {"VnJxDays", "180"},           {"vnUpdateVerion", "True"},
            {"QmHelpType", "0"}};
        for (const auto &[key, value] : defaults)
            QCOMPARE(row("select FValue from QmSys where FType='set' and FCode=?", {key}), QVariantList{value});
        // 22 is the number of defaults listed above, so the first show writes no other 'set' row.
        QCOMPARE(GetFieldStr("select count(*) from QmSys where FType='set'"), QStringLiteral("22"));
        QCOMPARE(w->ChosenNavPanel(), w->DP1);
    }

    void firstShowingLoadsStoredSettingsOnce()
    {
        MainFixture f;
        // Written before the first show, which is where the window reads them.
        SetSysStr("QmSys", "Sys", "CNCOMPNAME", "恒屿大药房");
        SetSysStr("QmSys", "set", "cnBgColor", "1,2,3");
        SetSysStr("QmSys", "set", "CnXzColor", "200,100,0");
        SetSysInt("QmSys", "set", "VnJxDays", 90);
        SetSysBool("QmSys", "set", "VnCgYc", false);
        f.show();
        TFrmQmMain *w = f.window.get();
        QCOMPARE(w->BarPanel0->text(), QStringLiteral("恒屿大药房"));
        // The background comes from cnBgColor on plVar. The selection colour comes from CnXzColor
        // on DP1, the panel chosen at the first show.
        QCOMPARE(w->plVar->palette().color(QPalette::Window), QColor(1, 2, 3));
        QCOMPARE(w->DP1->palette().color(QPalette::Window), QColor(200, 100, 0));
        // The near-expiry days and the purchase flag are loaded into their globals.
        QCOMPARE(VnJxDays, 90);
        QCOMPARE(VnCgYc, false);
        // Showing again does not read again.
        SetSysInt("QmSys", "set", "VnJxDays", 30);
        // 30 is now stored, yet hiding and showing again keeps 90, so the settings are read only
        // at the first showing.
        w->hide();
        w->show();
        QCOMPARE(VnJxDays, 90);
    }

    void documents_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("fileName");   // empty: no file
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("logLines");
        QTest::newRow("spreadsheet") << "检验卡" << "检验卡.xls" << true << "" << 0;
        QTest::newRow("document") << "药品采购电话表" << "药品采购电话表.doc" << true << "" << 0;
        QTest::newRow("missing") << "检验卡" << "" << true << "文件不存在" << 0;
        // 检验卡 is listed without '*' among the page's documents, so its file is the .xls one.
        // 药品采购电话表 has the star and opens as .doc. A .doc named 检验卡 therefore counts as absent.
        QTest::newRow("other kind only") << "检验卡" << "检验卡.doc" << true << "文件不存在" << 0;
        QTest::newRow("desktop refuses") << "检验卡" << "检验卡.xls" << false
                                         << "操作不成功,存在原因：\n系统无法打开文件 " << 1;
    }
    void documents()
    {
        QFETCH(QString, caption);
        QFETCH(QString, fileName);
        QFETCH(bool, desktopOpens);
        QFETCH(QString, warning);
        QFETCH(int, logLines);
        MainFixture f;
        QVERIFY(QDir(AppPath + "Excel").exists());
        if (!fileName.isEmpty()) {
            // An empty file is enough. Opening it for writing creates it, and it is closed when
            // the QFile leaves scope.
            QFile file(AppPath + "Excel/" + fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        OpenerLog opener(desktopOpens);
        TQmLink *link = findLink(f.window.get(), 6, caption);
        QTest::mouseClick(link->CaptionLabel(), Qt::LeftButton);
        const QString target = AppPath + "Excel/" + fileName;
        if (warning.isEmpty()) {
            QVERIFY(f.msgs.shown.isEmpty());
            QCOMPARE(opener.calls.size(), 1);
            QCOMPARE(opener.calls.first().second, target);
            // The file goes to the opener as a document, with its full path under Excel.
            QCOMPARE(opener.calls.first().first, QmShellKind::Document);
            // The panel stays a moment, without holding the program up.
            QVERIFY(LoadingPanel());
            QTRY_VERIFY_WITH_TIMEOUT(!LoadingPanel(), 4000);
        } else {
            QCOMPARE(f.msgs.texts(QmMsgKind::Warning).size(), 1);
            QVERIFY(f.msgs.texts(QmMsgKind::Warning).first().startsWith(warning));
            // When a warning is shown, the loading panel is not shown at all.
            QVERIFY(!LoadingPanel());
        }
        // Only a refused opening writes the error log: one line naming the module's caption.
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), logLines);
        if (logLines)
            QVERIFY(log.first().contains("模块：医药系统 1.3  错误原因： 系统无法打开文件"));
    }

    void updaterAndSite_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("updaterMode");   // 0 none, 1 not executable, 2 executable
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<QString>("opened");    // "" nothing, "Update" the updater, else the address
        QTest::addColumn<QString>("warning");
        QTest::newRow("no updater") << "ActSoftUpdate" << 0 << true << "" << "升级程序不存在：{app}Update";
        QTest::newRow("updater not executable") << "ActSoftUpdate" << 1 << true << "" << "升级程序不存在：{app}Update";
        QTest::newRow("updater") << "ActSoftUpdate" << 2 << true << "Update" << "";
        QTest::newRow("updater refused") << "ActSoftUpdate" << 2 << false << "Update"
                                         << "操作不成功,存在原因：\n无法启动程序 {app}Update";
        QTest::newRow("site") << "ActOpenSite" << 0 << true << MakerSite << "";
        QTest::newRow("site refused") << "ActOpenSite" << 0 << false << MakerSite
                                      << "操作不成功,存在原因：\n无法打开网址 " + MakerSite;
    }
    void updaterAndSite()
    {
        QFETCH(QString, action);
        QFETCH(int, updaterMode);
        QFETCH(bool, desktopOpens);
        QFETCH(QString, opened);
        QFETCH(QString, warning);
        MainFixture f;
        const QString updater = AppPath + "Update";
        if (updaterMode) {
            QFile file(updater);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            // The stub gets owner read and write only; mode 2 adds owner execute. Mode 1 draws the
            // same warning as no file at all.
            QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
            if (updaterMode == 2)
                p |= QFileDevice::ExeOwner;
            file.setPermissions(p);
        }
        OpenerLog opener(desktopOpens);
        f.window->findChild<QAction *>(action)->trigger();
        if (opened.isEmpty()) {
            QVERIFY(opener.calls.isEmpty());
        } else {
            QCOMPARE(opener.calls.size(), 1);
            // "Update" in the data stands for the updater's full path, opened as a program; any
            // other value is an address.
            const bool program = opened == QLatin1String("Update");
            QCOMPARE(opener.calls.first().first, program ? QmShellKind::Program : QmShellKind::Address);
            QCOMPARE(opener.calls.first().second, program ? updater : opened);
        }
        // {app} in the expected warning is replaced by the program folder, so it names AppPath +
        // "Update".
        QCOMPARE(f.msgs.texts(), warning.isEmpty() ? QStringList() : QStringList{warning.replace("{app}", AppPath)});
    }

    void helpPages()
    {
        MainFixture f;
        f.show();
        f.window->activateWindow();
        // The window must be active for the F1 key to reach it.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QString shown;
        OnNextModal([&](QDialog *d) { shown = d->objectName(); });
        QTest::keyClick(f.window.get(), Qt::Key_F1);
        QCOMPARE(shown, QStringLiteral("FrmQmHelp"));
        // F1 writes a help row under the caption 医疗软件主界面; the menu's help writes one under the
        // window title. Both rows have FCode 102.
        QCOMPARE(helpRow("医疗软件主界面"), QStringLiteral("102"));
        OnNextModal([&](QDialog *) {});
        f.window->Acthelp->trigger();
        QCOMPARE(helpRow("医药系统 1.3"), QStringLiteral("102"));
    }

    void backupClosesTheConnectionAndCopies()
    {
        MainFixture f;
        f.window->ActDataBack->trigger();
        // The copy goes into a folder named after the fixed clock's day, and the same day is
        // prefixed to the file name.
        QVERIFY(QFile::exists(AppPath + "20240309/20240309Qmdb.dtd"));
        // One information box reports the backup.
        QCOMPARE(f.msgs.texts(QmMsgKind::Info).size(), 1);
        QVERIFY(RecordExists("select 1 from QmPrintMode"));   // the connection opens again on use
    }

    void reminderTickShowsBillsAndTakings()
    {
        MainFixture f;
        QmExec("insert into T2_Czd (DjID, Djrq, State) values ('CZ1', '2024.03.09', '待核')");
        QmExec("insert into T2_YpLsCk (DjID, Djrq, State, GjeSum) values ('LS1', '2024.03.09', '登帐', 7.25)");
        // Called directly instead of waiting 30 seconds for the timer.
        f.window->Timer2Timer();
        // One waiting initial-stock bill, and 7.25 of posted takings for today.
        QCOMPARE(f.window->BarPanel3->text(), QStringLiteral("初装单1条未审核  今日金额:7.25"));
    }

    void failingReminderEndsTheTickSilently()
    {
        MainFixture f;
        TFrmQmMain *w = f.window.get();
        w->BarPanel3->setText("before");
        // A check that would start if the tick went on (a closed local port).
        xmlfunc.SetXmlFile(AppPath + "Config.xml");
        xmlfunc.OpenXmlFile();
        xmlfunc.SelectXmlNode(0);
        xmlfunc.SetNodeAttr("updatePath", "http://127.0.0.1:9/QmUpdate/");
        xmlfunc.SaveXmlFile();
        // The update check is enabled and pointed at the address set above, so a tick that went on
        // past the reminders would start it.
        vnUpdateVerion = true;
        // Dropping T2_YpBs makes the reminder query raise. The tick must stop there, leaving the
        // panel text unchanged, showing no box and logging no error.
        QmExec("drop table T2_YpBs");
        w->Timer2Timer();
        QCOMPARE(w->BarPanel3->text(), QStringLiteral("before"));
        // The check did not start, but it stays marked as pending.
        QVERIFY(!w->UpdateCheck()->InFlight());
        QVERIFY(UpdateCheckPending);
        QVERIFY(f.msgs.shown.isEmpty());
        QVERIFY(f.fx.errors.isEmpty());
    }

    // While compaction, backup or restore has the file, the tick neither opens
    // the connection again (which would wait for the job's lock) nor shows a
    // word; the first tick after the job reads the reminders again.
    void reminderTickSkipsWhileADatabaseJobRuns()
    {
        MainFixture f;
        TFrmQmMain *w = f.window.get();
        QmExec("insert into T2_Czd (DjID, Djrq, State) values ('CZ1', '2024.03.09', '待核')");
        w->BarPanel3->setText("before");
        // The connection is closed first, so the tick would have to reopen it.
        CloseConnection();
        {
            // The job holds the database for the rest of this block.
            const QmDatabaseJob job;
            w->Timer2Timer();
            QVERIFY(!FrmQmDmMain->Connected());
            QCOMPARE(w->BarPanel3->text(), QStringLiteral("before"));
            QVERIFY(!w->UpdateCheck()->InFlight());
        }
        w->Timer2Timer();
        // After the job the tick reconnects and reads again: one waiting bill, and no takings part
        // because there are no sales.
        QCOMPARE(w->BarPanel3->text(), QStringLiteral("初装单1条未审核  "));
        QVERIFY(f.msgs.shown.isEmpty());
    }

    void clockTicksUnderAModalDialog()
    {
        MainFixture f;
        f.show();
        QCOMPARE(f.window->BarPanel2->text(), QStringLiteral("2024年03月09日 09:30:15"));
        // The clock moves one hour on, so 09:30:15 becomes 10:30:15.
        const QDateTime later = Now.addSecs(3600);
        SetQmClock([later] { return later; });
        QDialog modal;
        QString seen;
        // 1500 ms is longer than Timer1's 1000 ms, so at least one clock tick happens while the
        // modal loop runs, before the dialog is accepted.
        QTimer::singleShot(1500, &modal, [&] {
            seen = f.window->BarPanel2->text();
            modal.accept();
        });
        modal.exec();
        QCOMPARE(seen, QStringLiteral("2024年03月09日 10:30:15"));
    }

    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("QM_SHOT_DIR"))
            QSKIP("pictures only when QM_SHOT_DIR is set");
        MainFixture f;
        SetSysStr("QmSys", "Sys", "CNCOMPNAME", "恒屿大药房");
        for (const char *id : {"RK20240309001", "RK20240309002", "RK20240309003"})
            QmExec("insert into T2_Cgrkd (DjID, Djrq, State) values (?, '2024.03.09', '待核')", {id});
        QmExec("insert into T2_YpBs (DjID, Djrq, State) values ('BS1', '2024.03.09', '草稿')");
        QmExec("insert into T2_YpLsCk (DjID, Djrq, State, GjeSum) values ('LS1', '2024.03.09', '登帐', 1286.5)");
        f.show();
        f.window->Timer2Timer();
        for (int i = 0; i < 9; ++i) {
            QTest::mouseClick(f.window->NavPanels()[i], Qt::LeftButton);
            QTest::qWait(50);
            SaveShot(f.window.get(), QStringLiteral("main_page%1").arg(i + 1));
        }
        // Navigation in colours a pharmacy might choose.
        cnBgColor = "214,227,242";
        cnBtnColor = "235,242,250";
        CnbtnFontColor = "30,50,90";
        CnXzColor = "255,255,255";
        // The background is applied directly from its text; the panel colours take effect when DP2
        // is clicked.
        TFrmQmMain::SetPanelColor(f.window->plVar, TextToColor(cnBgColor));
        QTest::mouseClick(f.window->DP2, Qt::LeftButton);
        SaveShot(f.window.get(), QStringLiteral("main_colours"));
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
