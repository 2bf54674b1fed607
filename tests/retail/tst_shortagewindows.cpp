// The shortage register's windows driven through their widgets: the quantity
// dialog, the product browser that opens it, and the list of what was
// registered, with scripted message boxes.
#include "KipEdits.h"
#include "KipGrid.h"
#include "QmCatalogueSamples.h"
#include "QmCatalogueTestKit.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLog.h"
#include "QmModalProbe.h"
#include "QmPdfPrinter.h"
#include "QmPrint.h"
#include "QmScriptedMessages.h"
#include "QmShortageRows.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmLYpQyCx.h"
#include "QmText.h"
#include "QmYpQyDjEd.h"
#include "QmYpjk.h"
#include "QmypQtDj.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using Attrs = QMap<QString, QString>;

namespace {

// Sets vnAnimateForm false in the constructor body, which runs after QmTestFixture's own
// constructor, so every window a test shows afterwards sees it false; tests that need more than
// the base fixture read its members, such as errors and appPath(), through this type.
struct Fixture : QmTestFixture
{
    Fixture() { vnAnimateForm = false; }
};

// Answers how many QmHelp rows have pageId as FCode and title as FType; the tests call it after
// pressHelp and expect 1, so both the page id and the title a window uses are checked at once.
int helpRows(const QString &pageId, const QString &title)
{
    return row("select count(*) from QmHelp where FCode=? and FType=?", {pageId, title}).value(0).toInt();
}

// F1 in the window; the help window that opens is closed.
void pressHelp(QWidget *w)
{
    // Armed before the key is sent, because a modal help window starts its own event loop inside
    // keyClick and would otherwise hold the test there; the handler is empty on purpose.
    OnNextModal([](QDialog *) {});
    // F1 goes to the focused child when there is one, so the key reaches the window the way a
    // user's key press would; a window with no focus takes it itself.
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F1);
}

// Shows the browser as the main window does and runs act while it is up.
void withBrowser(const std::function<void(TFrmQmypQtDj *)> &act)
{
    // The handler is registered before ShowYpQtdj so it catches the browser's own modal show; the
    // static_cast assumes that the next modal dialog is the browser.
    OnNextModal([&](QDialog *d) { act(static_cast<TFrmQmypQtDj *>(d)); });
    ShowYpQtdj();
}

// Runs fill in the quantity dialog that trigger opens; the dialog's state
// when fill has run is answered (still open after a failed registration).
struct DialogSeen
{
    // Set only when the next modal dialog is the quantity dialog, so a test can tell that a
    // trigger opened nothing.
    bool opened = false;
    // Read after fill has run: an accepted dialog is hidden, while a refused registration leaves
    // it visible.
    bool stillOpen = false;
    // Copied from ShortageProductId while the dialog is up and before fill runs, so it names the
    // product the dialog was opened for.
    QString productId;
};
// The handler fills seen by reference, and seen is returned only after trigger and a short wait,
// so every field reflects what happened inside the dialog.
DialogSeen throughDialog(const std::function<void()> &trigger, const std::function<void(TFrmQmYpQyDjEd *)> &fill)
{
    DialogSeen seen;
    OnNextModal([&](QDialog *d) {
        // A modal that is not the quantity dialog is ignored, and seen.opened stays false;
        // browserOnAnEmptyListOpensNothing relies on this.
        auto *ed = qobject_cast<TFrmQmYpQyDjEd *>(d);
        if (!ed)
            return;
        seen.opened = true;
        seen.productId = ShortageProductId;
        fill(ed);
        seen.stillOpen = ed->isVisible();
    }, 20);
    trigger();
    // Processes events for 20 ms after trigger returns, so that work still queued by the dialog
    // finishes before seen is read.
    QTest::qWait(20);
    return seen;
}

// Runs act in the window w and answers how many dialogs it opened; each is
// closed as it shows.
int dialogsOpenedBy(QWidget *w, const std::function<void()> &act)
{
    // Polls every 5 ms for a modal dialog other than w and rejects each one found, so act never
    // blocks and each dialog is counted once, when it is closed.
    int opened = 0;
    QTimer watch;
    // Passing w as the context object ties the connection to the window's lifetime as well as to
    // the timer's.
    QObject::connect(&watch, &QTimer::timeout, w, [&] {
        // w is excluded because the browser and the list are themselves shown modally, so w is the
        // active modal widget between dialogs.
        if (auto *m = qobject_cast<QDialog *>(QApplication::activeModalWidget()); m && m != w) {
            ++opened;
            m->reject();
        }
    });
    watch.start(5);
    act();
    // Stopped as soon as act returns, so dialogs opened later, such as the help window from
    // pressHelp, are not counted.
    watch.stop();
    return opened;
}

// Shows the list as the main window does and runs act while it is up.
void withList(const std::function<void(TFrmQmLYpQyCx *)> &act)
{
    OnNextModal([&](QDialog *d) { act(static_cast<TFrmQmLYpQyCx *>(d)); });
    ShowYpQyCx();
}

// What the list shows in its column of field, row by row.
QStringList listColumn(const TFrmQmLYpQyCx *w, const char *field)
{
    // Records are numbered from 1 to RecordCount(); when the field does not exist, the loop
    // condition fails at once and the answer is empty.
    QStringList values;
    const TQmField *f = w->qryBill->FindField(QLatin1String(field));
    for (int r = 1; f && r <= w->qryBill->RecordCount(); ++r)
        values << f->ValueAt(r).toString();
    return values;
}

// Products 2, 5 and 9 of the samples and 31, deleted from the catalogue since,
// registered in another order than their ids.
void addRegister()
{
    // Only ten sample products exist, so id 31 has a register row but no catalogue row; the rows
    // are inserted as 9, 31, 2, 5 so that the list's sort by id is visible.
    AddCatalogueSamples(10);
    QmExec("insert into T3_YpQyDj(FSpid, FSL) values(9, 4), (31, 2), (2, 12), (5, 1)");
}

} // namespace

// Each test builds its own Fixture, opens windows through the same entry points the main window
// uses, and handles their modal dialogs with OnNextModal callbacks or the dialogsOpenedBy poller.
class TstShortageWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- quantity dialog -----------------------------------------------------------------

    // The dialog opens with 1 selected in the quantity, so typing replaces it,
    // and Enter registers.
    void dialogEnterRegisters_data()
    {
        QTest::addColumn<QString>("typed");   // "" keeps the 1
        QTest::addColumn<QString>("after");
        // "5=1;" is registerRows()'s form, product id=quantity;, for product 5 registered with the
        // quantity it opened with.
        QTest::newRow("as opened") << "" << "5=1;";
        QTest::newRow("typed over") << "12" << "5=12;";
    }
    void dialogEnterRegisters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        Fixture fx;
        AddCatalogueSamples(5);
        QmScriptedMessages msgs;
        QString focus, selected, caption, button;
        bool isDefault = false;
        // Everything about the dialog is captured inside fill, while it is still up, and compared
        // only after throughDialog has returned.
        const DialogSeen seen = throughDialog([] { ShowYpQyDjEd("5"); }, [&](TFrmQmYpQyDjEd *ed) {
            caption = ed->windowTitle();
            focus = ed->focusWidget() ? ed->focusWidget()->objectName() : QString();
            // "1" arrives already selected, so the keyClicks of "12" replace it rather than
            // producing "112".
            selected = ed->EdSL->selectedText();
            button = ed->BtnOk->text();
            isDefault = ed->BtnOk->isDefault();
            if (!typed.isEmpty())
                QTest::keyClicks(ed->EdSL, typed);
            // Return reaches BtnOk because it is the default button, which the isDefault check
            // confirms.
            QTest::keyClick(ed->EdSL, Qt::Key_Return);
        });
        QVERIFY(seen.opened);
        QCOMPARE(seen.productId, QStringLiteral("5"));
        QCOMPARE(caption, QStringLiteral("缺药登记"));
        QCOMPARE(focus, QStringLiteral("EdSL"));
        QCOMPARE(selected, QStringLiteral("1"));
        QCOMPARE(button, QStringLiteral("确认(&S)"));
        QVERIFY(isDefault);
        QVERIFY(!seen.stillOpen);
        QCOMPARE(registerRows(), after);
        QCOMPARE(msgs.texts(), QStringList{"登记成功！"});
    }

    // A refused registration keeps the dialog open with what was typed; Esc
    // then closes it without registering.
    void dialogStaysOpenAfterAFailure()
    {
        Fixture fx;
        QmScriptedMessages msgs;
        QString kept;
        bool openAfterEsc = true;
        // A null product id is refused by RegisterShortage as no product selected, so the first
        // click fails without touching the register.
        const DialogSeen seen = throughDialog([] { ShowYpQyDjEd(QString()); }, [&](TFrmQmYpQyDjEd *ed) {
            QTest::keyClicks(ed->EdSL, "3");
            ed->BtnOk->click();
            kept = ed->EdSL->text();
            // The dialog stays visible after the failed click and EdSL still holds "3", so the
            // user can correct and retry.
            QVERIFY(ed->isVisible());
            // F1 is pressed while the dialog is open; the check on help row "106"/"缺药登记" below
            // shows that the dialog uses its own title.
            pressHelp(ed);
            QTest::keyClick(ed->EdSL, Qt::Key_Escape);
            openAfterEsc = ed->isVisible();
            // openAfterEsc starts true, and the dialog is rejected here only if Esc did not close
            // it, so the test fails instead of hanging.
            if (openAfterEsc)
                ed->reject();
        });
        QVERIFY(seen.opened);
        QCOMPARE(kept, QStringLiteral("3"));
        QVERIFY(!openAfterEsc);
        QCOMPARE(registerRows(), QString());
        QCOMPARE(msgs.texts(QmMsgKind::Warning).size(), 1);
        QCOMPARE(msgs.texts(QmMsgKind::Info), QStringList());
        // The one refusal writes exactly one error-log line and one warning, and no success
        // message.
        QCOMPARE(errorLogLines().size(), 1);
        QCOMPARE(helpRows("106", "缺药登记"), 1);
    }

    // --- product browser -----------------------------------------------------------------

    // 缺药登记(&Y) registers the product of the current row, whichever way the
    // list was narrowed to it.
    void browserRegistersTheCurrentProduct()
    {
        Fixture fx;
        AddCatalogueSamples();
        QmScriptedMessages msgs;
        DialogSeen first, second;
        withBrowser([&](TFrmQmypQtDj *w) {
            // Locate moves the current row to id 5, which is the product ActYpQyDj registers; the
            // dialog then takes "3".
            QVERIFY(w->QryYp->Locate("Fspid", 5));
            first = throughDialog([w] { w->ActYpQyDj->trigger(); }, [](TFrmQmYpQyDjEd *ed) {
                QTest::keyClicks(ed->EdSL, "3");
                ed->BtnOk->click();
            });
            // The quantity dialog has just closed, so the browser is activated again to receive
            // the Down keys.
            QVERIFY(ActivateWindow(w));
            QTest::keyClick(w->SgYp, Qt::Key_Down);
            // Two rows down from product 5 lands on 头孢克肟分散片, and the second registration reports
            // id 7 for it, keeping its opening quantity of 1.
            QTest::keyClick(w->SgYp, Qt::Key_Down);
            QCOMPARE(w->QryYp->FieldByName("Fspmc")->AsString(), QStringLiteral("头孢克肟分散片"));
            second = throughDialog([w] { QTest::keyClick(w->SgYp, Qt::Key_Y, Qt::AltModifier); },
                                   [](TFrmQmYpQyDjEd *ed) { ed->BtnOk->click(); });
        });
        QCOMPARE(first.productId, QStringLiteral("5"));
        QCOMPARE(second.productId, QStringLiteral("7"));
        QVERIFY(!first.stillOpen && !second.stillOpen);
        QCOMPARE(registerRows(), QStringLiteral("5=3;7=1;"));
        QCOMPARE(msgs.texts(), (QStringList{"登记成功！", "登记成功！"}));
    }

    // Alt+R refreshes (a product another workstation added shows, with its
    // count and its category in the tree) and opens no dialog; Alt+Y registers.
    void browserAltRRefreshesAltYRegisters()
    {
        Fixture fx;
        AddCatalogueSamples(5);
        QmScriptedMessages msgs;
        DialogSeen byY;
        QString countBefore, countAfter;
        QStringList nodesAfter;
        int rowsAfter = 0, dialogsByR = 0;
        withBrowser([&](TFrmQmypQtDj *w) {
            countBefore = w->LbCount->text();
            // Inserted behind the open browser, the way another workstation would add a product;
            // only the Alt+R refresh below can show it.
            QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, FSplb, Fspdw) values(40, '10040', '创可贴', '医疗器械', '盒')");
            QVERIFY(ActivateWindow(w));
            dialogsByR = dialogsOpenedBy(w, [w] {
                QTest::keyClick(w->SgYp, Qt::Key_R, Qt::AltModifier);
                // The wait lies inside act so that the poller is still running while the refresh
                // is handled, and any dialog the refresh opens is counted.
                QTest::qWait(40);
            });
            rowsAfter = w->QryYp->RecordCount();
            countAfter = w->LbCount->text();
            // The category tree is rebuilt by the refresh: 医疗器械 appears because product 40 is the
            // first one in that category.
            nodesAfter = treeNodes(*w->Pane);
            SaveShot(w, "TFrmQmypQtDj-refreshed");
            w->QryYp->Locate("Fspid", 40);
            byY = throughDialog([w] { QTest::keyClick(w->SgYp, Qt::Key_Y, Qt::AltModifier); },
                                [](TFrmQmYpQyDjEd *ed) { ed->BtnOk->click(); });
        });
        QCOMPARE(countBefore, QStringLiteral("记录条数: 5"));
        QCOMPARE(dialogsByR, 0);
        QCOMPARE(rowsAfter, 6);
        QCOMPARE(countAfter, QStringLiteral("记录条数: 6"));
        QCOMPARE(nodesAfter, (QStringList{"中成药", "医疗器械", "西药"}));
        QVERIFY(byY.opened);
        QCOMPARE(registerRows(), QStringLiteral("40=1;"));
        QCOMPARE(msgs.texts(), QStringList{"登记成功！"});
    }

    void browserOnAnEmptyListOpensNothing()
    {
        Fixture fx;
        DialogSeen seen;
        // With no catalogue rows, triggering ActYpQyDj opens no quantity dialog; the empty fill is
        // never called.
        withBrowser([&](TFrmQmypQtDj *w) { seen = throughDialog([w] { w->ActYpQyDj->trigger(); }, [](auto *) {}); });
        QVERIFY(!seen.opened);
        QCOMPARE(registerRows(), QString());
    }

    // Only its own tool bar: nothing edits, prints or opens from a double
    // click; the print drop-down is there with entries that do nothing.
    void browserNeitherEditsNorPrints()
    {
        Fixture fx;
        AddCatalogueSamples(5);
        QmScriptedMessages msgs;
        TFrmQmPrint host;
        QStringList tools, menu;
        QString caption;
        int modals = 0;
        withBrowser([&](TFrmQmypQtDj *w) {
            caption = w->windowTitle();
            for (QAction *a : w->ToolBar1->actions())
                tools << (a->isSeparator() ? "|" : a->objectName().isEmpty() ? w->ToolBar1->widgetForAction(a)->objectName()
                                                                             : a->objectName() + ' ' + a->iconText());
            for (QAction *a : w->BtnPrintMenu->menu()->actions())
                menu << a->text();
            // Each print entry, the edit actions, a double click and Return are all fired inside
            // the poller; zero dialogs, no messages, an unchanged catalogue and an empty register
            // show that none of them acts.
            modals = dialogsOpenedBy(w, [w] {
                for (QAction *a : w->BtnPrintMenu->menu()->actions())
                    a->trigger();
                for (QAction *a : {w->ActAdd, w->ActMod, w->ActCopy, w->ActShow, w->Actdel})
                    a->trigger();
                // x 60 falls inside a column, and the height lands in the middle of the first data
                // row, just below the titles.
                const QPoint at(60, w->SgYp->TitleHeight() + w->SgYp->DataRowHeight() / 2);
                QTest::mouseDClick(w->SgYp->viewport(), Qt::LeftButton, {}, at);
                QTest::keyClick(w->SgYp, Qt::Key_Return);
                QTest::qWait(60);
            });
            pressHelp(w);
        });
        QCOMPARE(caption, QStringLiteral("缺药登记"));
        QCOMPARE(tools, (QStringList{"ActYpQyDj 缺药登记(Y)", "|", "ActRef 刷新(R)", "ActBaseData 字典", "|",
                                     "BtnPrintMenu", "|", "ActMode 模式(F)", "ActFindAll 过滤(F)", "|",
                                     "ActExit 退出(X)"}));
        QCOMPARE(menu, (QStringList{"打印设计", "打印预览", "打印"}));
        QCOMPARE(modals, 0);
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(row("select count(*) from QmSpjk"), QVariantList{5});
        QCOMPARE(registerRows(), QString());
        // The browser uses its own help title, 零售缺药登记, unlike the quantity dialog's 缺药登记.
        QCOMPARE(helpRows("106", "零售缺药登记"), 1);
    }

    void browserDrawsSplitProductsBlue()
    {
        Fixture fx;
        AddCatalogueSamples();
        QMap<int, bool> blue;
        withBrowser([&](TFrmQmypQtDj *w) {
            // Moving to the last record makes the visible rows show the end of the list.
            w->QryYp->Last();
            for (int r = 1; r <= w->SgYp->VisibleDataRows(); ++r) {
                // A visible row with no record behind it gives 0 and is skipped.
                if (const int recNo = w->SgYp->RecNoAtRow(r)) {
                    QColor text = Qt::black, back = Qt::white;
                    // The row is drawn starting from black on white, so a blue text colour can
                    // only come from OnDrawRow.
                    w->SgYp->OnDrawRow(w->SgYp->Columns(), 0, r, text, back);
                    blue[w->QryYp->FieldByName("Fspid")->ValueAt(recNo).toInt()] = text == QColor(Qt::blue);
                }
            }
        });
        // Requiring more than three rows keeps the loop below from passing vacuously; it expects
        // exactly the ids from 28 upwards to be blue.
        QVERIFY(blue.size() > 3);
        for (auto it = blue.cbegin(); it != blue.cend(); ++it)
            QCOMPARE(it.value(), it.key() >= 28);
    }

    // The browser keeps its mode and options in its own layout file, apart
    // from the catalogue's.
    void browserTreeAndOptionsOfItsOwn()
    {
        Fixture fx;
        AddCatalogueSamples();
        // Only the browser's file is seeded; the catalogue's mode is read first so that it can be
        // compared after the browser has saved its own.
        setLayoutAttrs("QmSpjkQtDj.xml", {{"mode", "2"}, {"filterField", "x"}});
        const QString catalogue = layoutAttr("QmSpjk.xml", "mode");
        QString root, count;
        QStringList capsules;
        int all = 0, field = -1;
        withBrowser([&](TFrmQmypQtDj *w) {
            root = w->TreeYp->topLevelItem(0)->text(0);
            // The stored filterField "x" is not a usable value, and the browser opens on the first
            // field, index 0.
            field = w->CbField->currentIndex();
            QVERIFY(pressNode(*w->Pane, "胶囊剂"));
            capsules = shownNames(*w->Pane);
            count = w->LbCount->text();
            // Pressing the root 剂型 again lifts the filter: all 30 samples show.
            QVERIFY(pressNode(*w->Pane, "剂型"));
            all = w->QryYp->RecordCount();
            w->CBPH->click();
            // The option clicked and the field chosen here are saved as filter "1" and filterField
            // "4" when the browser closes, and QmSpjk.xml keeps its mode.
            w->CbField->setCurrentIndex(4);
        });
        QCOMPARE(root, QStringLiteral("剂型"));
        QCOMPARE(field, 0);
        QCOMPARE(capsules, (QStringList{"阿莫西林胶囊", "布洛芬缓释胶囊", "连花清瘟胶囊", "奥美拉唑肠溶胶囊",
                                        "阿莫西林胶囊(拆零)"}));
        QCOMPARE(count, QStringLiteral("记录条数: 5"));
        QCOMPARE(all, 30);
        QCOMPARE((QStringList{layoutAttr("QmSpjkQtDj.xml", "mode"), layoutAttr("QmSpjkQtDj.xml", "filter"),
                              layoutAttr("QmSpjkQtDj.xml", "filterField")}),
                 (QStringList{"2", "1", "4"}));
        QCOMPARE(layoutAttr("QmSpjk.xml", "mode"), catalogue);
    }

    // A layout that cannot be written is logged, and the window closes all the same.
    void browserClosesWhenItsLayoutCannotBeSaved()
    {
        Fixture fx;
        AddCatalogueSamples(3);
        QmScriptedMessages msgs;
        bool returned = false;
        withBrowser([&](TFrmQmypQtDj *w) {
            // The file's place taken by a folder: nothing can be written there.
            const QString path = XmlPath + "/QmSpjkQtDj.xml";
            QVERIFY(QFile::remove(path));
            // A directory created at the file's path makes the save on exit fail.
            QVERIFY(QDir().mkdir(path));
            w->ActExit->trigger();
            returned = !w->isVisible();
        });
        QVERIFY(returned);
        QCOMPARE(errorLogLines().size(), 1);
        // The failure is only logged: fx.errors and the messages stay empty, and the window still
        // closes.
        QCOMPARE(fx.errors, QStringList());
        QCOMPARE(msgs.texts(), QStringList());
    }

    // --- list ----------------------------------------------------------------------------

    void listShowsTheRegisterByProductId()
    {
        Fixture fx;
        addRegister();
        // The user's code and name come back on the header labels, for example "0001 李晓梅" and
        // "制表：0001 李晓梅".
        CurUserCode = "0001";
        CurUserName = "李晓梅";
        QStringList ids, names, quantities, captions, labels, tools;
        QString title, filter;
        withList([&](TFrmQmLYpQyCx *w) {
            ids = listColumn(w, "Fspid");
            names = listColumn(w, "Fspmc");
            quantities = listColumn(w, "FSL");
            for (int c = 0; c < w->Sgbill->Columns()->Count(); ++c)
                captions << w->Sgbill->Columns()->Items(c)->Caption();
            for (const char *name : {"lbhospname", "lboper", "lbcheck", "lbDate", "lbDatest_ed"})
                labels << w->findChild<QLabel *>(name)->text();
            title = w->Frame->TitlePanel->text();
            for (QAction *a : w->Frame->ToolBar->actions())
                tools << (a->isSeparator() ? "|" : a->objectName().isEmpty() ? w->Frame->ToolBar->widgetForAction(a)->objectName()
                                                                             : a->objectName() + ' ' + a->text());
            pressHelp(w);
            // Armed after pressHelp has been handled, so it records the filter dialog that
            // ActFindAll opens, not the help window.
            OnNextModal([&](QDialog *d) { filter = d->objectName(); });
            w->ActFindAll->trigger();
        });
        // Rows are sorted by product id; 31, which is no longer in the catalogue, keeps its row
        // with an empty name.
        QCOMPARE(ids, (QStringList{"2", "5", "9", "31"}));
        QCOMPARE(names, (QStringList{"阿司匹林肠溶片", "感冒灵颗粒", "维生素C片", ""}));
        QCOMPARE(quantities, (QStringList{"12", "1", "4", "2"}));
        QCOMPARE(captions, (QStringList{"商品ID", "品名", "缺药数量", "通用名", "规格", "生产企业", "批准文号", "商品类别",
                                        "商品单位", "剂型", "货位", "药理类别", "商品条码", "隐藏", "数字吗", "拼音码",
                                        "五笔码"}));
        QCOMPARE(labels, (QStringList{"0001 李晓梅", "制表：0001 李晓梅", "审核：", "日期：" + TodayStr(),
                                      "查询期间：无时间段"}));
        QCOMPARE(title, QStringLiteral(" 零售缺药情况一栏表"));
        QCOMPARE(tools, (QStringList{"BtnPrintMenu", "|", "ActShowPrint 打印预览", "ActFindAll 过滤", "ActExit 退出(&X)"}));
        QCOMPARE(helpRows("106", "药品缺药一览表"), 1);
        QCOMPARE(filter, QStringLiteral("frmFindAll"));
    }

    void listPrinting_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("preview");
        QTest::newRow("preview without a default") << false << true;
        QTest::newRow("print without a default") << false << false;
        QTest::newRow("print") << true << false;
        QTest::newRow("preview") << true << true;
    }
    void listPrinting()
    {
        QFETCH(bool, withTemplate);
        QFETCH(bool, preview);
        Fixture fx;
        addRegister();
        if (!withTemplate)
            QmExec("update QmPrintMode set Flag='N' where PrintID='8028'");
        TFrmQmPrint host;
        const QString pdf = fx.appPath() + "shortage.pdf";
        // Printed output goes to this PDF, so whether the file exists tells whether a print really
        // ran.
        const QmPdfPrinter printer(pdf);
        QmScriptedMessages msgs;
        int recNo = 0, handed = -1;
        bool frozen = true, previewed = false;
        withList([&](TFrmQmLYpQyCx *w) {
            // The record is moved to 3 before printing; afterwards it must still be 3 with
            // controls enabled, so printing restores the list's position and display.
            w->qryBill->SetRecNo(3);
            if (preview && withTemplate)
                OnNextModal([&](QDialog *) { previewed = true; });
            (preview ? w->Frame->ActShowPrint : w->Frame->ActPrint)->trigger();
            recNo = w->qryBill->RecNo();
            frozen = w->qryBill->ControlsDisabled();
            const QmReportData data = host.GridReportData();
            const QmReportDataSet *list = data.find("零售情缺药一览表");
            handed = list ? list->rowCount() : -1;
        });
        QCOMPARE(msgs.texts(), withTemplate ? QStringList() : QStringList{"没有默认的打印样式，不可预览"});
        QCOMPARE(recNo, 3);
        QVERIFY(!frozen);
        // With a template, all four register rows are handed to the report, and -1 means that no
        // data set of that name was found.
        QCOMPARE(handed, withTemplate ? 4 : -1);
        QCOMPARE(QFile::exists(pdf), withTemplate && !preview);
        QCOMPARE(previewed, withTemplate && preview);
        QCOMPARE(fx.errors, QStringList());
    }

    // 打印设计 hands the list as it is and opens the templates of its report.
    void listPrintDesign()
    {
        Fixture fx;
        addRegister();
        TFrmQmPrint host;
        QString opened;
        QStringList ids;
        withList([&](TFrmQmLYpQyCx *w) {
            OnNextModal([&](QDialog *d) { opened = d->objectName() + ' ' + d->windowTitle(); });
            w->Frame->ActPrintDesign->trigger();
            const QmReportData data = host.GridReportData();
            const QmReportDataSet *list = data.find("零售情缺药一览表");
            // fieldIndex is looked up for each row; the list's absence simply leaves ids empty.
            for (int r = 0; list && r < list->rowCount(); ++r)
                ids << list->text(r, list->fieldIndex("Fspid"));
        });
        QCOMPARE(opened, QStringLiteral("FrmQmPrintMode 打印方案"));
        // The deleted product is printed under the register's id too.
        QCOMPARE(ids, (QStringList{"2", "5", "9", "31"}));
    }

    void listKeepsItsWidths()
    {
        Fixture fx;
        addRegister();
        // A width set in one session must come back in a fresh one, so closing the list stores its
        // column widths.
        withList([](TFrmQmLYpQyCx *w) { w->Sgbill->ColumnByFieldName("Fspmc")->setWidth(222); });
        int width = 0;
        withList([&](TFrmQmLYpQyCx *w) { width = w->Sgbill->ColumnByFieldName("Fspmc")->Width(); });
        QCOMPARE(width, 222);
    }

    // --- pictures (QM_SHOT_DIR) ---------------------------------------------------------

    void windowPictures()
    {
        // Pictures are only written when QM_SHOT_DIR is set; otherwise the test is skipped.
        if (qEnvironmentVariableIsEmpty("QM_SHOT_DIR"))
            QSKIP("pictures only when QM_SHOT_DIR is set");
        Fixture fx;
        AddCatalogueSamples();
        vnBoolPic = true;
        withBrowser([&](TFrmQmypQtDj *w) {
            w->resize(1280, 800);
            QVERIFY(pressNode(*w->Pane, "西药"));
            w->QryYp->SetRecNo(4);
            QTest::qWait(50);
            SaveShot(w, "shortage-browser");
            throughDialog([w] { w->ActYpQyDj->trigger(); }, [](TFrmQmYpQyDjEd *ed) {
                QTest::qWait(50);
                SaveShot(ed, "shortage-quantity");
            });
        });
        CurUserCode = "0001";
        CurUserName = "李晓梅";
        // Ten register rows are added after the browser has closed, so the list picture has
        // something to show.
        QmExec("insert into T3_YpQyDj(FSpid, FSL) values(2, 12), (5, 6), (6, 3), (9, 20), (13, 8), (14, 2), "
               "(18, 1), (24, 5), (27, 2), (31, 4)");
        cnFormMax = true;   // not held at its designed size
        withList([](TFrmQmLYpQyCx *w) {
            w->resize(1280, 800);
            QTest::qWait(50);
            SaveShot(w, "shortage-list");
        });
    }
};

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TstShortageWindows)
#include "tst_shortagewindows.moc"
