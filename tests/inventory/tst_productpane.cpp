// The product pane as a bill window composes it: the stored options, the
// classification tree and its modes, the find box and the keys that hand a
// row to the window, driven through the real widgets.
#include "KipGrid.h"
#include "QmCatalogueTestKit.h"
#include "QmColumnsWdith.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmModalProbe.h"
#include "QmOtherWorkstation.h"
#include "QmProduct.h"
#include "QmProductPane.h"
#include "QmQryMode.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmXml.h"
#include "KipStringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Every pane in these tests reads and writes this one layout file: setupOf names it, layoutAttr
// reads it and storeOptions seeds it.
const QString PaneFile = QStringLiteral("TestSpjk.xml");

// Each test builds one Fixture before any pane so that the pane's first read sees these rows; some
// tests later check the inherited errors list to prove nothing failed.
struct Fixture : QmTestFixture
{
    Fixture()
    {
        // Cleared in every fixture before a pane exists, since the tests show, size and measure
        // panes at once.
        vnAnimateForm = false;
        // Codes 10001 to 10005 follow the ids, so the list's order by code is id order.
        // Categories: ids 1, 2 and 4 share one, id 3 has its own, and id 5's value holds single
        // quotes, doubled in the SQL literal. Dosage forms split into ids 1 and 5, ids 2 and 4,
        // and id 3. Id 5 has no location.
        QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, Fspgg, FSplb, Fjx, Fspdw, Fhw) values"
               "(1, '10001', '阿莫西林胶囊', '0.25g*24粒', '西药', '胶囊剂', '盒', 'A-01'),"
               "(2, '10002', '阿司匹林肠溶片', '100mg*30片', '西药', '片剂', '盒', 'A-02'),"
               "(3, '10003', '板蓝根颗粒', '10g*20袋', '中成药', '颗粒剂', '袋', 'B-01'),"
               "(4, '10004', '复方甘草片', '100片', '西药', '片剂', '瓶', 'A-02'),"
               "(5, '10005', '鱼油软胶囊', '1g*60粒', 'O''Brien''s', '胶囊剂', '瓶', NULL)");
        // Stock covers product 2 twice, once with quantity 0, and product 3 once. A list read from
        // stock therefore has three rows and never shows products 1, 4 or 5.
        QmExec("insert into T3_Spk(SPID, PH, Kcsl) values(2, 'P1', 4), (2, 'P2', 0), (3, 'K1', 9)");
    }
};

// Returns a setup that tests alter before building the pane: the list is ordered by code, and each
// column is given as field, caption and width. The caller's tree is passed in, so it can outlive
// the pane and be inspected afterwards.
TQmProductPaneSetup setupOf(TQmClassTree *tree, const TQmLayoutKind *kind = &QmColumnsWdith_c)
{
    TQmProductPaneSetup s;
    s.sql = QStringLiteral("Select * from QmSpjk order by FSzm");
    // The order here is the order of the find-field choices. Index 0 is Fszm unless a test inserts
    // a column in front, and index 3 is the column stored as filterField "3" below.
    s.columns = {{"Fszm", "数字码", 70}, {"Fspmc", "品名", 150}, {"Fspgg", "规格", 100},
                 {"FSplb", "商品类别", 80}, {"Fjx", "剂型", 70}, {"Fspdw", "商品单位", 60}};
    s.classTree = tree;
    s.layoutKind = kind;
    s.layoutFile = PaneFile;
    return s;
}

// Reads a head attribute of the shared file through the two-argument overload.
QString layoutAttr(const QString &name)
{
    return layoutAttr(PaneFile, name);
}

// Sets (or with "<none>" removes) head attributes of the pane's layout file,
// making the file first as a window opening it would.
void storeOptions(const QMap<QString, QString> &options)
{
    {
        // The throwaway tree and pane live only inside these braces, so both are gone before
        // setLayoutAttrs edits the file they created.
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        pane.Prepare();
        pane.SaveLayout();
    }
    setLayoutAttrs(PaneFile, options);
}

// Shown as a window of its own, active, then prepared.
bool showPrepared(TQmProductPane &pane)
{
    // The size and the active-window wait come before Prepare. Key tests send keys to the focused
    // widget, and an inactive window would not get them. Callers QVERIFY the result, so a window
    // that never activates fails the test instead of running it blind.
    pane.resize(900, 500);
    pane.show();
    pane.activateWindow();
    if (!QTest::qWaitForWindowActive(&pane))
        return false;
    pane.Prepare();
    return true;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies its rows, and QtTest runs the
// test once per row.
class TstProductPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- stored options ---------------------------------------------------------------

    void storedOptions_data()
    {
        // An empty modeshow skips storeOptions (see the check in storedOptions), so the pane makes
        // the file itself.
        QTest::addColumn<QString>("modeshow");      // "<none>": missing; "" no file at all
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("filterField");
        QTest::addColumn<bool>("treeShown");
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<QString>("filterCaption");
        QTest::addColumn<int>("field");
        // In every row the filter box ends checked; the stored filter value shows only in the
        // caption, where "(&Q)" gives the Alt+Q mnemonic.
        QTest::newRow("a new file: no modeshow") << "" << "" << "" << false << true << "过滤模式" << 0;
        QTest::newRow("modeshow 1") << "1" << "0" << "0" << true << true << "过滤模式" << 0;
        QTest::newRow("modeshow missing") << "<none>" << "0" << "0" << false << true << "过滤模式" << 0;
        QTest::newRow("modeshow 0") << "0" << "0" << "0" << false << true << "过滤模式" << 0;
        QTest::newRow("filter 1 captions") << "1" << "1" << "0" << true << true << "过滤模式(&Q)" << 0;
        QTest::newRow("filterField 2") << "1" << "0" << "2" << true << true << "过滤模式" << 2;
        // A find field that is not a number, or 9 where only six fields exist, falls back to index
        // 0, like a missing one.
        QTest::newRow("filterField not a number") << "1" << "0" << "x" << true << true << "过滤模式" << 0;
        QTest::newRow("filterField beyond the fields") << "1" << "0" << "9" << true << true << "过滤模式" << 0;
    }
    void storedOptions()
    {
        QFETCH(QString, modeshow);
        QFETCH(QString, filter);
        QFETCH(QString, filterField);
        QFETCH(bool, treeShown);
        QFETCH(bool, filtering);
        QFETCH(QString, filterCaption);
        QFETCH(int, field);
        Fixture fx;
        if (!modeshow.isEmpty())
            storeOptions({{"modeshow", modeshow}, {"filter", filter}, {"filterField", filterField}});
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        // The pane is shown before Prepare because isVisible is false for any child of a hidden
        // window, so the tree's visibility could not be checked otherwise.
        pane.show();
        pane.Prepare();
        QCOMPARE(pane.PLSelf->isVisible(), treeShown);
        QCOMPARE(pane.CBMode->isChecked(), treeShown);
        QCOMPARE(pane.ActModeShow->isChecked(), treeShown);
        QCOMPARE(pane.ActMode->isEnabled(), treeShown);
        QCOMPARE(pane.CBPH->isChecked(), filtering);
        QCOMPARE(pane.CBPH->text(), filterCaption);
        QCOMPARE(pane.CbField->currentIndex(), field);
        // The chosen find field stands first and sorts the list.
        QCOMPARE(pane.SgYp->Columns()->Items(0)->Caption(), pane.CbField->currentText());
        // All five fixture rows are counted, because no tree node or find text filters yet.
        QCOMPARE(pane.LbCount->text(), QStringLiteral("记录条数: 5"));
    }

    void showingTheTreeEnablesTheModeAction()
    {
        Fixture fx;
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        pane.show();
        pane.Prepare();
        // A new layout file hides the tree.
        QVERIFY(!pane.PLSelf->isVisible());
        // A hidden tree costs no reading: it is filled when it shows.
        QCOMPARE(pane.TreeYp->topLevelItemCount(), 0);
        // Clicking the box shows the tree, enables the mode action and checks the show action: the
        // box and the action are kept in step.
        pane.CBMode->click();
        QVERIFY(pane.PLSelf->isVisible());
        QVERIFY(pane.ActMode->isEnabled());
        QVERIFY(pane.ActModeShow->isChecked());
        // With the default mode the nodes are the three distinct categories; the quoted name sorts
        // before the Chinese ones.
        QCOMPARE(treeNodes(pane), (QStringList{"O'Brien's", "中成药", "西药"}));
        // Triggering the show action hides the tree again and undoes all three states together.
        pane.ActModeShow->trigger();
        QVERIFY(!pane.PLSelf->isVisible());
        QVERIFY(!pane.CBMode->isChecked());
        QVERIFY(!pane.ActMode->isEnabled());
        // The catalogue changed while the tree was hidden: shown again, it says so.
        QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, FSplb) values(6, '10006', '医用棉签', '器械')");
        // ReadCatalogueAgain is called while the tree is hidden. Showing the tree afterwards must
        // rebuild the nodes from the new data rather than reuse the old ones.
        pane.ReadCatalogueAgain();
        pane.CBMode->click();
        QCOMPARE(treeNodes(pane), (QStringList{"O'Brien's", "中成药", "器械", "西药"}));
    }

    void closingStoresTheOptions_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::newRow("layouts saved") << true;
        QTest::newRow("layouts not saved") << false;
    }
    void closingStoresTheOptions()
    {
        QFETCH(bool, saving);
        Fixture fx;
        // The starting state is tree hidden, filter on, find field 0; each step below flips one of
        // these so the saved values differ from the stored ones.
        storeOptions({{"modeshow", "0"}, {"filter", "1"}, {"filterField", "0"}});
        // A process-wide switch; it decides whether SaveLayout writes anything at all.
        SaveGridLayouts = saving;
        TQmClassTree tree;
        {
            TQmProductPane pane(setupOf(&tree));
            pane.show();
            pane.Prepare();
            pane.CBMode->click();
            pane.CBPH->click();
            pane.CbField->setCurrentIndex(3);
            // Column 1 is Fspmc, the second column in setupOf; 222 is a width no default produces.
            pane.SgYp->Columns()->Items(1)->setWidth(222);
            // SaveLayout runs inside the braces, so the pane is destroyed before the file is read
            // back. The tree, declared outside, stays for the second pane.
            pane.SaveLayout();
        }
        // Saving gives tree shown, filter off, field 3. Without saving, the file keeps exactly
        // what storeOptions wrote.
        const QStringList expected = saving ? QStringList{"1", "0", "3"} : QStringList{"0", "1", "0"};
        QCOMPARE((QStringList{layoutAttr("modeshow"), layoutAttr("filter"), layoutAttr("filterField")}), expected);
        TQmProductPane again(setupOf(&tree));
        again.Prepare();
        // The second pane reads the same file, so the widened column returns only when saving was
        // on.
        QCOMPARE(again.SgYp->ColumnByFieldName("Fspmc")->Width(), saving ? 222 : 66);
    }

    // --- tree -------------------------------------------------------------------------

    void modeTwoNodesFilter()
    {
        Fixture fx;
        storeOptions({{"modeshow", "1"}, {"mode", "2"}});
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        pane.resize(900, 500);
        pane.show();
        pane.Prepare();
        QCOMPARE(pane.ClassTreeMode(), QStringLiteral("2"));
        // The pane writes its mode and the matching field into the tree object it was given; mode
        // 2 maps to Fjx.
        QCOMPARE(tree.Mode, QStringLiteral("2"));
        QCOMPARE(tree.Field, QStringLiteral("Fjx"));
        QTreeWidgetItem *root = pane.TreeYp->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("剂型"));
        // The root stands for the mode and has one child per distinct dosage form in the fixture.
        QCOMPARE(root->childCount(), 3);

        QVERIFY(pressNode(pane, "片剂"));
        // The node filters to ids 2 and 4, shown in code order.
        QCOMPARE(shownNames(pane), (QStringList{"阿司匹林肠溶片", "复方甘草片"}));
        QCOMPARE(pane.LbCount->text(), QStringLiteral("记录条数: 2"));
        QCOMPARE(pane.TreeYp->currentItem()->text(0), QStringLiteral("片剂"));

        // A right press selects and filters too.
        QVERIFY(pressNode(pane, "胶囊剂", Qt::RightButton));
        QCOMPARE(shownNames(pane), (QStringList{"阿莫西林胶囊", "鱼油软胶囊"}));

        // Beside the nodes nothing changes.
        pressTree(pane, QPoint(pane.TreeYp->viewport()->width() / 2, pane.TreeYp->viewport()->height() - 3));
        QCOMPARE(pane.QryYp->RecordCount(), 2);
        QCOMPARE(pane.TreeYp->currentItem()->text(0), QStringLiteral("胶囊剂"));

        // The root brings back all five rows, yet the dataset still reports a filter: the root
        // press sets a filter that matches everything rather than removing it.
        QVERIFY(pressNode(pane, "剂型"));
        QCOMPARE(pane.QryYp->RecordCount(), 5);
        QVERIFY(pane.QryYp->Filtered());
        QCOMPARE(pane.LbCount->text(), QStringLiteral("记录条数: 5"));
    }

    // A category holding a quote filters like any other.
    void quoteInACategoryFilters()
    {
        Fixture fx;
        QmScriptedMessages messages;
        storeOptions({{"modeshow", "1"}, {"mode", "1"}});
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        pane.resize(900, 500);
        pane.show();
        pane.Prepare();
        // The node's text holds single quotes. Filtering on it must match id 5 alone and record no
        // error.
        QVERIFY(pressNode(pane, "O'Brien's"));
        QCOMPARE(shownNames(pane), QStringList{"鱼油软胶囊"});
        QCOMPARE(fx.errors, QStringList());
    }

    void treeOverStockRows()
    {
        Fixture fx;
        storeOptions({{"modeshow", "1"}, {"mode", "2"}});
        TQmClassTree tree;
        TQmProductPaneSetup s = setupOf(&tree);
        // The list now comes from stock rows joined to the catalogue, so one product can appear
        // once per stock row.
        s.sql = "Select * from T3_Spk a left join QmSpjk b on a.spid = b.Fspid ";
        s.treeOverStock = true;
        TQmProductPane pane(s);
        pane.resize(900, 500);
        pane.show();
        pane.Prepare();
        // Only forms of products in stock appear. Id 4 shares a form with id 2 but has no stock,
        // and ids 1 and 5 are missing altogether.
        QCOMPARE(treeNodes(pane), (QStringList{"片剂", "颗粒剂"}));
        QVERIFY(pressNode(pane, "片剂"));
        // Product 2 shows twice, once per stock row, including the one with quantity 0.
        QCOMPARE(shownNames(pane), (QStringList{"阿司匹林肠溶片", "阿司匹林肠溶片"}));
    }

    // The picker offers the five modes with the current one chosen; only OK on
    // another mode changes the tree and the stored mode.
    void modePicker_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("root");
        // Row 0 of the picker is its header, so the row number equals the mode. Row 5 with OK
        // switches to mode 5.
        QTest::newRow("another mode") << 5 << true << "5" << "货位";
        QTest::newRow("the current mode") << 2 << true << "2" << "剂型";
        // Row 4 is chosen but the picker is rejected, so mode 2 and its root stay.
        QTest::newRow("closed without OK") << 4 << false << "2" << "剂型";
    }
    void modePicker()
    {
        QFETCH(int, row);
        QFETCH(bool, ok);
        QFETCH(QString, mode);
        QFETCH(QString, root);
        Fixture fx;
        storeOptions({{"modeshow", "1"}, {"mode", "2"}});
        TQmClassTree tree;
        {
            TQmProductPane pane(setupOf(&tree));
            pane.show();
            pane.Prepare();
            // Filled by the callback below: the row the picker opened on.
            int shownRow = -1;
            QStringList texts;
            // ActMode's trigger blocks while the picker runs, so the choices are made in this
            // callback, which receives the dialog when it opens.
            OnNextModal([&](QDialog *d) {
                // The cast assumes the next modal dialog is the mode picker.
                auto *picker = static_cast<TfrmQryMode *>(d);
                shownRow = picker->sg->Row();
                for (int r = 0; r < picker->sg->RowCount(); ++r)
                    texts << picker->sg->Cells(0, r) + ' ' + picker->sg->Cells(1, r);
                // The row is set before OK or reject, so the rejected case proves that choosing
                // alone changes nothing.
                picker->sg->SetRow(row);
                if (ok)
                    picker->btnOK->click();
                else
                    picker->reject();
            });
            pane.ActMode->trigger();
            // The picker opens on row 2, the current mode.
            QCOMPARE(shownRow, 2);
            QCOMPARE(texts, (QStringList{"序号 名称", "1 商品类别", "2 剂型", "3 药理类别", "4 计量单位", "5 货位"}));
            QCOMPARE(pane.ClassTreeMode(), mode);
            QCOMPARE(pane.TreeYp->topLevelItem(0)->text(0), root);
            // SaveLayout runs inside the braces, so the file and the surviving tree are checked
            // after the pane is gone.
            pane.SaveLayout();
        }
        QCOMPARE(layoutAttr("mode"), mode);
        QCOMPARE(tree.Mode, mode);
    }

    // A mode the file holds that is none of the five leaves the tree empty.
    void unknownStoredMode()
    {
        Fixture fx;
        storeOptions({{"modeshow", "1"}, {"mode", "8"}});
        TQmClassTree tree;
        // Preset so the next check proves an unknown mode leaves the tree's field alone.
        tree.Field = "FSplb";
        TQmProductPane pane(setupOf(&tree));
        pane.Prepare();
        QCOMPARE(pane.TreeYp->topLevelItemCount(), 0);
        QCOMPARE(tree.Field, QStringLiteral("FSplb"));
        // The picker starts on no mode and any choice is taken.
        answerPicker(3, true);
        pane.ActMode->trigger();
        // The root shows that mode 3 now applies; it matches the picker's third entry.
        QCOMPARE(pane.TreeYp->topLevelItem(0)->text(0), QStringLiteral("药理类别"));
    }

    // A bill window's header and lines go above the list; the tree runs down
    // the whole left side beside both.
    void upperWidgetSitsAboveTheList()
    {
        Fixture fx;
        storeOptions({{"modeshow", "1"}});
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        // Parented to the pane, so the pane owns and deletes it.
        auto *bill = new QLabel("采购入库单", &pane);
        bill->setObjectName("Bill");
        // The minimum height gives the label a real extent, so the positions below cannot pass by
        // coinciding.
        bill->setMinimumHeight(200);
        // Set before show and Prepare, so the layout is built with the widget in place.
        pane.SetUpperWidget(bill);
        pane.resize(1200, 700);
        pane.show();
        // Geometry is final only once the window is exposed; measuring earlier would compare
        // unsized widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.Prepare();
        // Maps each widget into pane coordinates, so widgets in different layouts compare
        // directly.
        const auto rect = [&](QWidget *w) { return QRect(w->mapTo(&pane, QPoint(0, 0)), w->size()); };
        QVERIFY(rect(bill).bottom() < rect(pane.SgYp).top());
        QVERIFY(rect(pane.EdFindText).top() > rect(bill).bottom());
        // The tree's right edge lies left of the upper widget, and the next two checks make the
        // tree span from its top to the list's bottom.
        QVERIFY(rect(pane.PLSelf).right() < rect(bill).left());
        QVERIFY(rect(pane.PLSelf).top() <= rect(bill).top());
        QVERIFY(rect(pane.PLSelf).bottom() >= rect(pane.SgYp).bottom());
        // Saves an image of the composed pane under this name.
        SaveShot(&pane, "TQmProductPane-composed");
    }

    void pictures()
    {
        Fixture fx;
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        pane.Prepare();
        pane.ActModeShow->trigger();   // a new layout file hides the tree, which is filled once shown
        // No icon appears until pictures are switched on.
        QVERIFY(pane.TreeYp->topLevelItem(0)->icon(0).isNull());
        pane.SetPictures(true);
        QVERIFY(!pane.TreeYp->topLevelItem(0)->icon(0).isNull());
        QVERIFY(!pane.TreeYp->topLevelItem(0)->child(0)->icon(0).isNull());
        // Refilling the tree with mode 4 keeps the icons: the picture setting outlives a refill.
        pane.FillClassTree(4);
        QVERIFY(!pane.TreeYp->topLevelItem(0)->icon(0).isNull());
    }

    // --- find box ---------------------------------------------------------------------

    // The tree and the find box write the one filter: the last one applies.
    void findBoxAndTreeShareTheFilter()
    {
        Fixture fx;
        // Find field 1 is Fspmc, so the find text matches names.
        storeOptions({{"modeshow", "1"}, {"mode", "1"}, {"filterField", "1"}});
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        pane.resize(900, 500);
        pane.show();
        pane.Prepare();
        // One node of the tree filters to id 3 alone.
        QVERIFY(pressNode(pane, "中成药"));
        QCOMPARE(pane.QryYp->RecordCount(), 1);
        // setText is enough: the find filter follows changes to the text, not key events.
        pane.EdFindText->setText("阿");
        QStringList names = shownNames(pane);
        names.sort();
        // The two names come from another category and id 3 is gone, so the find text replaced the
        // tree's filter instead of narrowing it. The names are sorted because their order is not
        // the point here.
        QCOMPARE(names, (QStringList{"阿司匹林肠溶片", "阿莫西林胶囊"}));
        QCOMPARE(pane.LbCount->text(), QStringLiteral("记录条数: 2"));
        // Pressing a node now replaces the find filter: ids 1, 2 and 4, though one of those names
        // does not match the text still in the box.
        QVERIFY(pressNode(pane, "西药"));
        QCOMPARE(pane.QryYp->RecordCount(), 3);
    }

    void locateByNumberIgnoresLetters()
    {
        Fixture fx;
        TQmClassTree tree;
        TQmProductPaneSetup s = setupOf(&tree);
        // Fspid goes first, so find field 0 is a numeric column.
        s.columns.insert(s.columns.begin(), {"Fspid", "商品ID", 50});
        // With filtering off the find text moves the current row instead of filtering the list.
        s.filterChecked = false;
        TQmProductPane pane(s);
        pane.show();
        pane.Prepare();
        pane.QryYp->Last();
        // Letters cannot match a number field: the row stays on the last record and no error is
        // recorded.
        QTest::keyClicks(pane.EdFindText, "ab");
        QCOMPARE(pane.QryYp->RecNo(), 5);
        QTest::keyClick(pane.EdFindText, Qt::Key_Backspace);
        QTest::keyClick(pane.EdFindText, Qt::Key_Backspace);
        // After both letters are erased, "3" moves the current row to id 3.
        QTest::keyClicks(pane.EdFindText, "3");
        QCOMPARE(pane.QryYp->FieldByName("Fspid")->AsInteger(), 3);
        QCOMPARE(fx.errors, QStringList());
    }

    void arrowsMoveTheList_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("end");
        QTest::newRow("down") << 2 << int(Qt::Key_Down) << 3;
        // At either end of the list the key leaves the row where it is.
        QTest::newRow("down at the last") << 5 << int(Qt::Key_Down) << 5;
        QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
        QTest::newRow("up at the first") << 1 << int(Qt::Key_Up) << 1;
    }
    void arrowsMoveTheList()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, end);
        Fixture fx;
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        pane.show();
        pane.Prepare();
        // Every fixture code starts with "10", so the filter keeps all five rows and the start
        // rows exist.
        pane.EdFindText->setText("10");
        pane.QryYp->SetRecNo(start);
        // Position 1 is inside the text, so any cursor movement by the edit itself would show in
        // the check below.
        pane.EdFindText->setCursorPosition(1);
        QTest::keyClick(pane.EdFindText, Qt::Key(key));
        QCOMPARE(pane.QryYp->RecNo(), end);
        QCOMPARE(pane.EdFindText->cursorPosition(), 1);   // consumed
    }

    void rowTaken_data()
    {
        QTest::addColumn<bool>("enterTakesRow");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("taken");
        QTest::newRow("Enter in the find text") << true << false << "enter text" << 1;
        QTest::newRow("Enter in the list") << true << false << "enter grid" << 1;
        QTest::newRow("double click") << true << false << "double click" << 1;
        // An empty list gives nothing to take, whether by key or by click.
        QTest::newRow("Enter on an empty list") << true << true << "enter text" << 0;
        QTest::newRow("double click on an empty list") << true << true << "double click" << 0;
        QTest::newRow("Enter where the window does not want it") << false << false << "enter text" << 0;
        // enterTakesRow rules only Enter; a double click still takes the row.
        QTest::newRow("double click where Enter is not wanted") << false << false << "double click" << 1;
    }
    void rowTaken()
    {
        QFETCH(bool, enterTakesRow);
        QFETCH(bool, empty);
        QFETCH(QString, how);
        QFETCH(int, taken);
        Fixture fx;
        // Deleting every catalogue row is enough to make the list empty.
        if (empty)
            QmExec("delete from QmSpjk");
        TQmClassTree tree;
        TQmProductPaneSetup s = setupOf(&tree);
        s.enterTakesRow = enterTakesRow;
        TQmProductPane pane(s);
        QVERIFY(showPrepared(pane));
        // RowTaken is the signal the window listens to; the spy counts each emission.
        QSignalSpy spy(&pane, &TQmProductPane::RowTaken);
        if (how == "enter text") {
            QTest::keyClick(pane.EdFindText, Qt::Key_Return);
        } else if (how == "enter grid") {
            pane.SgYp->setFocus();
            QTest::keyClick(pane.SgYp, Qt::Key_Return);
        } else {
            // Column x 40 is inside the first column; y is the middle of the first data row, below
            // the title row.
            const QPoint at(40, pane.SgYp->TitleHeight() + pane.SgYp->DataRowHeight() / 2);
            // The single click makes the row current before the double click.
            QTest::mouseClick(pane.SgYp->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(pane.SgYp->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(spy.count(), taken);
    }

    // Enter in the find text takes the row the text finds, never another: a
    // text that finds none is told under the find box with a beep, without a
    // box that would take the next scan's keys, and selected, so that the next
    // code replaces it; the next row taken clears the notice.
    void enterThatFindsNothingIsTold_data()
    {
        QTest::addColumn<bool>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("unlisted");   // what the window says of the text ("" : nothing)
        QTest::addColumn<QString>("notice");     // empty: the row is taken
        QTest::newRow("filter, a code that is there") << true << "10003" << "" << "";
        // In filter mode an unknown code empties the list, and the pane builds its own notice from
        // the field caption and the text.
        QTest::newRow("filter, an unknown code") << true << "6999999999999" << ""
                                                 << "没有找到数字码为“6999999999999”的商品";
        // When the window's callback returns text, that text replaces the pane's notice.
        QTest::newRow("filter, the window knows why") << true << "6999999999999" << "商品“甲”没有库存"
                                                      << "商品“甲”没有库存";
        QTest::newRow("locate, a code that is there") << false << "10002" << "" << "";
        // Locating nothing leaves the list where it was: Enter must not take that row ...
        QTest::newRow("locate, an unknown code") << false << "6999" << "" << "没有找到数字码为“6999”的商品";
        // ... unless the user chose it, moving there with the arrows.
        QTest::newRow("locate, a row chosen with the arrows") << false << "6999\n" << "" << "";
    }
    void enterThatFindsNothingIsTold()
    {
        QFETCH(bool, filter);
        QFETCH(QString, typed);
        QFETCH(QString, unlisted);
        QFETCH(QString, notice);
        Fixture fx;
        QmScriptedMessages messages;
        TQmClassTree tree;
        TQmProductPaneSetup s = setupOf(&tree);
        s.filterChecked = filter;
        TQmProductPane pane(s);
        QStringList asked;
        // Records each question as field and text, and answers with the row's text. An empty
        // answer leaves the pane's own notice in place.
        pane.SetUnlistedNotice([&](const QString &field, const QString &text) {
            asked << field + ' ' + text;
            return unlisted;
        });
        QVERIFY(showPrepared(pane));
        QSignalSpy taken(&pane, &TQmProductPane::RowTaken);
        pane.EdFindText->setFocus();
        // A trailing newline in the row marks the arrows case; it is dropped before typing.
        const bool arrows = typed.endsWith(u'\n');
        typed.chop(arrows ? 1 : 0);
        QTest::keyClicks(pane.EdFindText, typed);
        if (arrows) {
            // After a locate that found nothing the list is still on row 1. Down then Up lands
            // back on row 1, which now counts as chosen.
            QTest::keyClick(pane.EdFindText, Qt::Key_Down);
            QTest::keyClick(pane.EdFindText, Qt::Key_Up);
        }
        QTest::keyClick(pane.EdFindText, Qt::Key_Return);
        QCOMPARE(taken.count(), notice.isEmpty() ? 1 : 0);
        QCOMPARE(pane.LbNotice->text(), notice);
        QCOMPARE(messages.beeps, notice.isEmpty() ? 0 : 1);
        // The notice goes under the find box; a message box would take the next scan's keys.
        QVERIFY(messages.shown.isEmpty());
        // The callback is asked only when nothing was found, with the find field Fszm and the
        // typed text.
        QCOMPARE(asked, notice.isEmpty() ? QStringList() : QStringList{"Fszm " + typed});
        if (notice.isEmpty()) {
            // A code that exists becomes the current row; in the arrows case row 1, code 10001, is
            // current.
            QCOMPARE(pane.QryYp->FieldByName("Fszm")->AsString(), arrows ? QStringLiteral("10001") : typed);
            return;
        }
        // The failed text is left selected, so the next keystroke replaces it rather than
        // appending to it.
        QCOMPARE(pane.EdFindText->selectedText(), typed);
        // The next code replaces the one that found nothing; its row is taken
        // and the notice goes.
        QTest::keyClicks(pane.EdFindText, "10003");
        QCOMPARE(pane.EdFindText->text(), QStringLiteral("10003"));
        QTest::keyClick(pane.EdFindText, Qt::Key_Return);
        QCOMPARE(taken.count(), 1);
        // Code 10003 is id 3 in the fixture.
        QCOMPARE(pane.QryYp->FieldByName("Fspmc")->AsString(), QStringLiteral("板蓝根颗粒"));
        QCOMPARE(pane.LbNotice->text(), QString());
        // A double click takes the row clicked whatever the find text says.
        pane.EdFindText->clear();
        QTest::keyClicks(pane.EdFindText, typed);
        const QPoint at(40, pane.SgYp->TitleHeight() + pane.SgYp->DataRowHeight() / 2);
        // In filter mode the retyped unknown code empties the list, so there is no row to click.
        // In locate mode the rows stay and the click takes the first one.
        if (pane.QryYp->RecordCount() > 0) {
            QTest::mouseClick(pane.SgYp->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(pane.SgYp->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(taken.count(), 2);
        }
        QCOMPARE(fx.errors, QStringList());
    }

    // Told that the catalogue changed (the catalogue window closed), the pane
    // reads it again: products another workstation added and deleted show,
    // and the product the user stood on stays current though its row moved.
    void readsTheCatalogueAgainWhenAnnounced()
    {
        Fixture fx;
        TQmClassTree tree;
        TQmProductPane pane(setupOf(&tree));
        pane.Prepare();
        // The test stands on id 3, which is record 3 now and becomes record 5 after the re-read.
        QVERIFY(pane.QryYp->Locate("Fspid", 3));
        {
            // Another connection changes the table, so the pane learns of it only when told.
            QmOtherWorkstation other;
            other.exec("insert into QmSpjk(Fspid, Fszm, Fspmc) values(6, '09998', '维生素C片'), (7, '09999', '感冒灵颗粒')");
            other.exec("delete from QmSpjk where Fspid=4");
        }
        // Still the old five rows: the pane does not notice the other connection's changes by
        // itself.
        QCOMPARE(pane.QryYp->RecordCount(), 5);

        AnnounceCatalogueChange();

        QStringList listed;
        // Record numbers run from 1 to RecordCount.
        for (int r = 1; r <= pane.QryYp->RecordCount(); ++r)
            listed << pane.QryYp->FieldByName("Fspmc")->ValueAt(r).toString();
        // Codes 09998 and 09999 sort before 10001, and id 4 is gone.
        QCOMPARE(listed, (QStringList{"维生素C片", "感冒灵颗粒", "阿莫西林胶囊", "阿司匹林肠溶片", "板蓝根颗粒",
                                      "鱼油软胶囊"}));
        // The current row is still id 3 after the re-read, although its record number moved.
        QCOMPARE(pane.QryYp->FieldByName("Fspmc")->AsString(), QStringLiteral("板蓝根颗粒"));
        QCOMPARE(pane.LbCount->text(), QStringLiteral("记录条数: 6"));
    }
};

// Creates the application and runs every test slot in order, each once per data row.
QTEST_MAIN(TstProductPane)
#include "tst_productpane.moc"
