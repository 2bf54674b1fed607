// The entry windows of the five audited bill kinds, driven through their
// widgets over a small pharmacy: the header of a new bill, what each product
// pane lists and its tree, adding lines under each kind's rule, modifying and
// deleting them, the totals, the supplier look-up, the keys, help, the print
// design, the layouts written at close, and pictures of each window.
#include "KipGrid.h"
#include "QmBillEntry.h"
#include "QmBillEntryTestKit.h"
#include "QmCatalogueTestKit.h"
#include "QmCgrk.h"
#include "QmClock.h"
#include "QmCzd.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFind.h"
#include "QmLineEd.h"
#include "QmLog.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmPosting.h"
#include "QmProductPane.h"
#include "QmSave.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTyping.h"
#include "QmYpBs.h"
#include "QmYpPd.h"
#include "QmYpdj.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Lets QTest::addColumn and QFETCH carry a bill kind id through the data rows; without it the
// typed columns below do not compile.
Q_DECLARE_METATYPE(QmBillKindId)

namespace {

// The pane's rows as "name batch".
QStringList rowsOfPane(TFrmQmBillEntry *w)
{
    // Rows are read through ValueAt from 1 to RecordCount inclusive, so record numbers here are
    // 1-based. When the pane has no "Ph" field, only the name is kept. Trimming drops the trailing
    // space left by a row with an empty batch, so a product without stock appears as its bare
    // name.
    QStringList out;
    TQmDataSet *q = w->QryYp;
    const TQmField *batch = q->FindField("Ph");
    for (int r = 1; r <= q->RecordCount(); ++r)
        out << QString(q->FieldByName("Fspmc")->ValueAt(r).toString() + ' '
                       + (batch ? batch->ValueAt(r).toString() : QString()))
                   .trimmed();
    return out;
}

QStringList visibleCaptions(TKipGrid *grid)
{
    // Hidden columns are skipped, so the list holds the captions the user sees, in column order.
    QStringList out;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        TKipColumn *c = grid->Columns()->Items(i);
        if (c->Visible())
            out << c->Caption();
    }
    return out;
}

QStringList toolBarNames(TFrmQmBillEntry *w)
{
    QStringList out;
    // Separators become "|". BtnSpjk is a button on the toolbar rather than a plain action, so it
    // is named by its default action's object name; every other entry is named by its action's
    // object name.
    for (QAction *a : w->ToolBar1->actions()) {
        if (a->isSeparator())
            out << "|";
        else if (auto *button = qobject_cast<QToolButton *>(w->ToolBar1->widgetForAction(a));
                 button && button == w->BtnSpjk)
            out << w->BtnSpjk->defaultAction()->objectName();
        else
            out << a->objectName();
    }
    return out;
}

QStringList sideButtons(TFrmQmBillEntry *w)
{
    // The order is fixed: save, modify, delete, add, new bill. Only visible buttons count, and
    // their texts keep the "&" mnemonics.
    QStringList out;
    for (QPushButton *b : {w->BtnSave, w->BtnMod, w->BtnDel, w->BtnAdd, w->BtnNewDj}) {
        if (b->isVisible())
            out << b->text();
    }
    return out;
}

QStringList loggedModules()
{
    // Each line loses a prefix as long as LogStamp(), so comparisons do not depend on when the
    // line was written. This assumes every line starts with a stamp of exactly that length.
    QStringList lines;
    for (const QString &l : errorLogLines())
        lines << l.mid(LogStamp().size());
    return lines;
}

void addKindRows()
{
    QTest::addColumn<QmBillKindId>("kind");
    // Gives one data row, named by the entry class, for each kind that has an entry window and is
    // audited. Several tests use it to run once per window.
    for (const QmBillKind &k : BillKinds()) {
        // The counter sale is a window of its own on this frame (tests/retail).
        if (k.entryWindow.exists() && k.audited)
            QTest::addRow("%s", qPrintable(k.entryClass)) << k.id;
    }
}

// Closes the next dialog that opens while it lives, noting that one did.
struct ModalWatch
{
    // Owns the OnNextModal callback. QObject cannot be copied, so ModalWatch cannot be copied
    // either, and the captured this stays valid for as long as the watch lives.
    QObject context;
    bool shown = false;
    ModalWatch()
    {
        OnNextModal(&context, [this](QDialog *d) {
            // Set before the dialog is rejected, so the test can read it once the dialog is gone.
            shown = true;
            d->reject();
        });
    }
};

} // namespace

// Every test builds a Fixture before opening any window. Windows are opened through OpenEntry, and
// members are reached either through -> or through its w member, which the helpers take.
class TstBillEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- a new bill ---------------------------------------------------------------------

    void newBillHeader_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("labels");   // panel, supplier, date, person
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<bool>("supplierEnabled");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("djfs");
        QTest::addColumn<bool>("hintBold");
        QTest::addColumn<QStringList>("totalsShown");
        // The purchase receipt starts with an empty, editable supplier, the logged-in user as
        // person, a hint that is not bold, and all four totals. The other kinds show "无" in a
        // disabled supplier field and the first listed user. Loss shows two totals, count two and
        // price change one. The hidden EdDjfs text need not match the caption, as the initial
        // stock row shows.
        QTest::newRow("purchase") << Cgrk << "采购入库单" << QStringList{"  采购信息", "供 货 商", "入库时间", "采 购 员"}
                                  << "" << true << "王强" << "采购入库单" << false
                                  << QStringList{"笔数", "总数量", "成本额", "零售额"};
        QTest::newRow("initial stock") << Czd << "库存初装单"
                                       << QStringList{"  初装信息", "供 货 商", "初装时间", "初 装 员"} << "无" << false
                                       << "张明" << "初装库存单" << true
                                       << QStringList{"笔数", "总数量", "成本额", "零售额"};
        QTest::newRow("loss") << YpBs << "库存报损单" << QStringList{"  报损信息", "供 应 商", "报损时间", "报 损 员"}
                              << "无" << false << "张明" << "库存报损单" << true << QStringList{"笔数", "总数量"};
        QTest::newRow("count") << YpPd << "库存盘点单" << QStringList{"  盘点信息", "供 应 商", "盘点时间", "盘 点 员"}
                               << "无" << false << "张明" << "库存盘点单" << true << QStringList{"笔数", "总数量"};
        QTest::newRow("price change") << YpDj << "库存调价单"
                                      << QStringList{"  调价信息", "供 应 商", "调价时间", "调 价 员"} << "无" << false
                                      << "张明" << "库存调价单" << true << QStringList{"笔数"};
    }
    void newBillHeader()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, labels);
        QFETCH(QString, supplier);
        QFETCH(bool, supplierEnabled);
        QFETCH(QString, person);
        QFETCH(QString, djfs);
        QFETCH(bool, hintBold);
        QFETCH(QStringList, totalsShown);
        Fixture fx;
        OpenEntry w(kind);
        QCOMPARE(w->windowTitle(), caption);
        // The object name is "FrmQm" followed by the entry class name minus its first six
        // characters. For the purchase receipt this is the FrmQmCgrk that showFunctions also
        // checks.
        QCOMPARE(w->objectName(), "FrmQm" + BillKind(kind).entryClass.mid(6));
        QCOMPARE((QStringList{w->LbCaption->text(), w->LbGhs->text(), w->LbBillDate->text(), w->LbUser->text()}), labels);
        QCOMPARE(w->EdbillNo->text(), billNoOf(kind));
        QVERIFY(!w->EdbillNo->isEnabled());
        QCOMPARE(w->EdGhs->text(), supplier);
        QCOMPARE(w->EdGhs->isEnabled(), supplierEnabled);
        // Every user is offered; the purchase receipt names the one logged in.
        QCOMPARE(w->CbUser->count(), 3);
        QCOMPARE(w->CbUser->itemText(0), QStringLiteral("张明"));
        QCOMPARE(w->CbUser->currentText(), person);
        QCOMPARE(w->EdState->text(), QStringLiteral("草稿"));
        QCOMPARE(w->Edoper->text(), QStringLiteral("王强"));
        QVERIFY(!w->EdState->isEnabled() && !w->Edoper->isEnabled());
        QCOMPARE(w->BillDate->date(), Today);
        QCOMPARE(w->BillDate->displayFormat(), QStringLiteral("yyyy.MM.dd"));
        QCOMPARE(w->EdDjfs->text(), djfs);
        QVERIFY(!w->EdDjfs->isVisible());
        // "0" is the mode of a bill that is still new.
        QCOMPARE(w->BillMode, QStringLiteral("0"));
        QCOMPARE(w->Lbhint->text(), QStringLiteral("[新单据]"));
        QCOMPARE(w->Lbhint->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(w->Lbhint->font().bold(), hintBold);
        QStringList shownTotals;
        for (QLabel *l : {w->Lbbs, w->Lbzsl, w->Lbzcb, w->Lblje}) {
            if (l->isVisible())
                shownTotals << l->text();
        }
        QCOMPARE(shownTotals, totalsShown);
        // totals() returns four values even where some of the labels are hidden.
        QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
    }

    // Each opening draws the next number.
    void eachWindowDrawsANumber()
    {
        Fixture fx;
        {
            // The inner block closes the first window before the second opens. Its two numbers,
            // one from opening and one from StartNextBill, stay used, so the next window draws the
            // third.
            OpenEntry w(YpPd);
            QCOMPARE(w->EdbillNo->text(), billNoOf(YpPd, 1));
            w->StartNextBill();
            QCOMPARE(w->EdbillNo->text(), billNoOf(YpPd, 2));
        }
        OpenEntry again(YpPd);
        QCOMPARE(again->EdbillNo->text(), billNoOf(YpPd, 3));
    }

    void toolBarAndButtons_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("reversal");
        // Only the purchase receipt has 新单据 as a side button, the shortage query ActYpqycx and no
        // ActNewDj on the toolbar. Initial stock and loss keep the supplier and reversal actions.
        // Count and price change have neither, and their reversal caption is empty.
        QTest::newRow("purchase") << Cgrk
                                  << QStringList{"ActMode", "Actspjk", "|", "ActGys", "ActPrintDesign", "ActYpqycx", "|",
                                                 "ActModeCg", "|", "ActPrintHis", "|", "ActCgrkCx", "Actexit"}
                                  << QStringList{"保存(&S)", "修改(&M)", "删除(&D)", "添加(&A)", "新单据(&N)"}
                                  << "采购撤销(&K)";
        const QStringList four{"保存(&S)", "修改(&M)", "删除(&D)", "添加(&A)"};
        const QStringList reversible{"ActMode", "Actspjk", "|", "ActGys", "ActPrintDesign", "|", "ActNewDj",
                                     "ActModeCg", "|", "ActPrintHis", "|", "ActCgrkCx", "Actexit"};
        const QStringList plain{"ActMode", "Actspjk", "|", "ActPrintDesign", "|", "ActNewDj", "ActModeCg", "|",
                                "ActPrintHis", "|", "Actexit"};
        QTest::newRow("initial stock") << Czd << reversible << four << "初装撤销(&K)";
        QTest::newRow("loss") << YpBs << reversible << four << "报损撤销(&K)";
        QTest::newRow("count") << YpPd << plain << four << "";
        QTest::newRow("price change") << YpDj << plain << four << "";
    }
    void toolBarAndButtons()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QStringList, tools);
        QFETCH(QStringList, buttons);
        QFETCH(QString, reversal);
        Fixture fx;
        // Set before the window opens, so its toolbar is built with captions only; pictures() sets
        // it true instead.
        vnBoolPic = false;
        OpenEntry w(kind);
        QCOMPARE(toolBarNames(w.w), tools);
        QCOMPARE(sideButtons(w.w), buttons);
        QCOMPARE(w->ActCgrkCx->text(), reversal);
        // What a kind does not offer does nothing: no supplier, no reversal.
        QCOMPARE(w->ActGys->isEnabled(), tools.contains("ActGys"));
        QCOMPARE(w->ActCgrkCx->isEnabled(), !reversal.isEmpty());
        QCOMPARE(w->ActYpqycx->isEnabled(), tools.contains("ActYpqycx"));
        QVERIFY(w->ActSpjkRef->isEnabled());
        // The refresh action is the last entry of BtnSpjk's menu.
        QCOMPARE(w->BtnSpjk->menu()->actions().last(), w->ActSpjkRef);
        // Captions only, unless pictures are asked for.
        QCOMPARE(w->ToolBar1->toolButtonStyle(), Qt::ToolButtonTextOnly);
        // Only the purchase receipt gives the two check boxes mnemonics.
        QCOMPARE(w->CBPH->text(), kind == Cgrk ? QStringLiteral("过滤模式(&Q)") : QStringLiteral("过滤模式"));
        QCOMPARE(w->CBMode->text(), kind == Cgrk ? QStringLiteral("模式窗口(&W)") : QStringLiteral("模式窗口"));
    }

    void pictures()
    {
        Fixture fx;
        vnBoolPic = true;
        OpenEntry w(YpBs);
        QCOMPARE(w->ToolBar1->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!w->ActGys->icon().isNull());
        QVERIFY(!w->TreeYp->topLevelItem(0)->icon(0).isNull());
    }

    // ---- product pane --------------------------------------------------------------------

    void paneRows_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("captions");
        // A product once per batch, a product without stock once.
        QTest::newRow("purchase") << Cgrk
                                  << QStringList{"阿莫西林胶囊 B240301", "阿莫西林胶囊 B240415", "复方甘草片 G2405",
                                                 "板蓝根颗粒 K2311", "维生素C片", "感冒灵颗粒"}
                                  << QStringList{"商品ID", "数字码", "拼音码", "五笔码", "品名", "规格", "生产企业",
                                                 "商品单位", "剂型", "库存", "货位", "商品内码", "是否拆零"};
        QTest::newRow("initial stock") << Czd
                                       << QStringList{"阿莫西林胶囊", "复方甘草片", "板蓝根颗粒", "维生素C片",
                                                      "感冒灵颗粒"}
                                       << QStringList{"数字码", "拼音码", "五笔码", "品名", "规格", "生产企业",
                                                      "商品单位", "剂型", "货位", "商品内码"};
        // Every batch, also those at zero and below.
        const QStringList batches{"阿莫西林胶囊 B240301", "阿莫西林胶囊 B240415", "复方甘草片 G2405",
                                  "板蓝根颗粒 K2311"};
        QTest::newRow("loss") << YpBs << batches
                              << QStringList{"数字码", "拼音码", "五笔码", "品名", "规格", "生产企业", "商品单位",
                                             "剂型", "货位", "商品内码", "库存数量", "批号"};
        QTest::newRow("count") << YpPd << batches
                               << QStringList{"商品ID", "数字码", "拼音码", "五笔码", "品名", "规格", "生产企业",
                                              "商品单位", "剂型", "货位", "库存数量", "批号", "商品内码"};
        QTest::newRow("price change") << YpDj << batches
                                      << QStringList{"商品ID", "数字码", "拼音码", "五笔码", "品名", "规格",
                                                     "生产企业", "商品单位", "剂型", "货位", "商品内码", "库存数量",
                                                     "批号", "成本价", "零售价"};
    }
    void paneRows()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, captions);
        Fixture fx;
        OpenEntry w(kind);
        QStringList shown = rowsOfPane(w.w);
        // Only the initial stock pane's order is checked. The other kinds are compared after
        // sorting, so their order is left open.
        if (kind == Czd)   // sorted by the numeric code
            QCOMPARE(shown, rows);
        shown.sort();
        rows.sort();
        QCOMPARE(shown, rows);
        // The count label follows the number of rows, for example "记录条数: 6" for the purchase pane.
        QCOMPARE(w->LbCount->text(), QString("记录条数: %1").arg(rows.size()));
        QCOMPARE(visibleCaptions(w->SgYp), captions);
    }

    // The tree groups the catalogue, or the stock rows where the pane lists
    // batches; its root shows every row again.
    void treeSource_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<int>("westernRows");
        // The catalogue kinds have a third category that no stock row belongs to, so it appears
        // only in their trees. Initial stock filters to 2 western-medicine products where the
        // batch panes show 3 rows.
        QTest::newRow("purchase") << Cgrk << QStringList{"中成药", "保健品", "西药"} << 3;
        QTest::newRow("initial stock") << Czd << QStringList{"中成药", "保健品", "西药"} << 2;
        QTest::newRow("loss") << YpBs << QStringList{"中成药", "西药"} << 3;
        QTest::newRow("count") << YpPd << QStringList{"中成药", "西药"} << 3;
        QTest::newRow("price change") << YpDj << QStringList{"中成药", "西药"} << 3;
    }
    void treeSource()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QStringList, nodes);
        QFETCH(int, westernRows);
        Fixture fx;
        // Written before opening so the window starts with its tree shown in category mode, whose
        // root is "商品类别".
        setLayoutAttrs(BillKind(kind).entryWindow.paneLayout, {{"modeshow", "1"}, {"mode", "1"}});
        OpenEntry w(kind);
        const int all = w->QryYp->RecordCount();
        QCOMPARE(w->TreeYp->topLevelItem(0)->text(0), QStringLiteral("商品类别"));
        QCOMPARE(treeNodes(*w->Pane), nodes);
        QVERIFY(pressNode(*w->Pane, "西药"));
        QCOMPARE(w->QryYp->RecordCount(), westernRows);
        QCOMPARE(w->LbCount->text(), QString("记录条数: %1").arg(westernRows));
        // Beside the nodes the filter stays.
        pressTree(*w->Pane, QPoint(w->TreeYp->viewport()->width() / 2, w->TreeYp->viewport()->height() - 3));
        QCOMPARE(w->QryYp->RecordCount(), westernRows);
        QVERIFY(pressNode(*w->Pane, "商品类别"));
        QCOMPARE(w->QryYp->RecordCount(), all);
    }

    // A layout file without "modeshow" starts with the tree hidden and the
    // mode action off; a stored "filter" of "0" still starts filtering.
    void layoutWithoutModeShow()
    {
        Fixture fx;
        // The attributes are written before opening, so the window reads them at start.
        setLayoutAttrs("YpbsSpjk.xml", {{"modeshow", "<none>"}, {"filter", "0"}});
        OpenEntry w(YpBs);
        QVERIFY(!w->PLSelf->isVisible());
        QVERIFY(!w->CBMode->isChecked());
        QVERIFY(!w->ActMode->isEnabled());
        QVERIFY(w->CBPH->isChecked());
        QCOMPARE(w->CBPH->text(), QStringLiteral("过滤模式"));
        // Checking the mode box shows the tree and enables the mode action.
        w->CBMode->click();
        QVERIFY(w->PLSelf->isVisible());
        QVERIFY(w->ActMode->isEnabled());
    }

    // A new layout file (none shipped) behaves the same.
    void noLayoutFileAtAll()
    {
        Fixture fx;
        // QVERIFY makes sure the fixture had shipped this file; otherwise the test would pass
        // without exercising the missing-file case.
        QVERIFY(QFile::remove(XmlPath + "/YpDjSpjk.xml"));
        OpenEntry w(YpDj);
        QVERIFY(!w->PLSelf->isVisible());
        QVERIFY(!w->ActMode->isEnabled());
    }

    void modePickerWithoutOkWritesNothing_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mode");
        QTest::newRow("closed") << false << "1";
        QTest::newRow("another mode with OK") << true << "4";
    }
    void modePickerWithoutOkWritesNothing()
    {
        QFETCH(bool, ok);
        QFETCH(QString, mode);
        Fixture fx;
        setLayoutAttrs("CgrkSpjk.xml", {{"modeshow", "1"}, {"mode", "1"}});
        {
            OpenEntry w(Cgrk);
            // Scripts the mode picker to choose mode 4 and to close either with OK or without it.
            // Mode 4 roots the tree at "计量单位".
            answerPicker(4, ok);
            w->ActMode->trigger();
            QCOMPARE(w->TreeYp->topLevelItem(0)->text(0), ok ? QStringLiteral("计量单位") : QStringLiteral("商品类别"));
        }
        // The layout is written when the window closes at the end of the block. It keeps mode "1"
        // when the picker was closed and records "4" after OK.
        QCOMPARE(layoutAttr("CgrkSpjk.xml", "mode"), mode);
    }

    // ---- adding lines ------------------------------------------------------------------

    // Each kind's rule, checked against the line table.
    void addRules_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<bool>("sameAgain");    // VnCgYc
        QTest::addColumn<QStringList>("adds");  // "name batch" in turn
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("currentLine");   // where the grid stands after
        const QString dup = "不可重复添加相同编号的采购药品,请修改这种商品的数量！";
        const QString noStock = "库存数量不足,不可报损!";
        // Purchase refuses a product already on the bill, even under another batch, and warns with
        // dup. The grid then stands on the existing line. With VnCgYc set, the same product is
        // taken twice.
        QTest::newRow("purchase: a product once")
            << Cgrk << false << QStringList{"板蓝根颗粒", "阿莫西林胶囊 B240301", "板蓝根颗粒"}
            << QStringList{"1 板蓝根颗粒", "2 阿莫西林胶囊"} << QStringList{dup} << "板蓝根颗粒";
        QTest::newRow("purchase: another batch is the same product")
            << Cgrk << false << QStringList{"阿莫西林胶囊 B240301", "阿莫西林胶囊 B240415"}
            << QStringList{"1 阿莫西林胶囊"} << QStringList{dup} << "阿莫西林胶囊";
        QTest::newRow("purchase: VnCgYc allows it again")
            << Cgrk << true << QStringList{"板蓝根颗粒", "板蓝根颗粒"} << QStringList{"1 板蓝根颗粒", "2 板蓝根颗粒"}
            << QStringList{} << "板蓝根颗粒";
        QTest::newRow("loss: stock in hand")
            << YpBs << false << QStringList{"阿莫西林胶囊 B240301"} << QStringList{"1 阿莫西林胶囊"} << QStringList{}
            << "阿莫西林胶囊";
        QTest::newRow("loss: a batch at zero") << YpBs << false << QStringList{"阿莫西林胶囊 B240415"} << QStringList{}
                                               << QStringList{noStock} << "";
        QTest::newRow("loss: a batch below zero")
            << YpBs << false << QStringList{"复方甘草片 G2405", "板蓝根颗粒 K2311"} << QStringList{"1 板蓝根颗粒"}
            << QStringList{noStock} << "板蓝根颗粒";
        QTest::newRow("count: no rule") << YpPd << false
                                        << QStringList{"复方甘草片 G2405", "复方甘草片 G2405", "阿莫西林胶囊 B240415"}
                                        << QStringList{"1 复方甘草片", "2 复方甘草片", "3 阿莫西林胶囊"}
                                        << QStringList{} << "阿莫西林胶囊";
        QTest::newRow("initial stock: no rule") << Czd << false << QStringList{"感冒灵颗粒", "感冒灵颗粒"}
                                                << QStringList{"1 感冒灵颗粒", "2 感冒灵颗粒"} << QStringList{}
                                                << "感冒灵颗粒";
    }
    void addRules()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(bool, sameAgain);
        QFETCH(QStringList, adds);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, warnings);
        QFETCH(QString, currentLine);
        Fixture fx;
        QmScriptedMessages messages;
        // Set before opening the window, because each add is checked under it.
        VnCgYc = sameAgain;
        OpenEntry w(kind);
        int editors = 0;
        for (const QString &add : adds) {
            // The name is the text before the first space and the batch is the rest. The batch is
            // empty when the entry has no space.
            const QString name = add.section(' ', 0, 0);
            QVERIFY(gotoProduct(w.w, name, add.section(' ', 1)));
            // withEditor reports whether the line editor opened, so a refused add must open no
            // editor.
            editors += withEditor([&] { w->ActAdd->trigger(); }) ? 1 : 0;
        }
        QCOMPARE(editors, int(lines.size()));
        QCOMPARE(shownLines(w.w), lines);
        // The lines read from the bill's table must match the grid, in the "number name" form.
        QCOMPARE(storedLines(kind, w->BillNo()), lines);
        QCOMPARE(messages.texts(QmMsgKind::Warning), warnings);
        if (!currentLine.isEmpty())
            QCOMPARE(w->QryCgrkMx->FieldByName("Fspmc")->AsString(), currentLine);
        // The bs label counts the lines, for example "2" after the two accepted purchase adds.
        QCOMPARE(w->bs->text(), QString::number(lines.size()));
    }

    // A deleted line frees its product: the rule reads the table, not the grid.
    void deletedProductCanBeAddedAgain()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(Cgrk);
        QVERIFY(addLine(w.w, "板蓝根颗粒"));
        w->Actdel->trigger();
        QVERIFY(addLine(w.w, "板蓝根颗粒"));
        QCOMPARE(storedLines(Cgrk, w->BillNo()), QStringList{"1 板蓝根颗粒"});
        QCOMPARE(messages.texts(), QStringList());
    }

    // The line editor opens on the pane's current row by every way of adding.
    void waysOfAdding_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("添加") << "action";
        QTest::newRow("the button") << "button";
        QTest::newRow("Enter in the find text") << "enter text";
        QTest::newRow("Enter in the list") << "enter list";
        QTest::newRow("double click on the list") << "double click";
    }
    void waysOfAdding()
    {
        QFETCH(QString, how);
        Fixture fx;
        OpenEntry w(Czd);
        w->QryYp->First();
        const bool shown = withEditor([&] {
            if (how == "action") {
                w->ActAdd->trigger();
            } else if (how == "button") {
                w->BtnAdd->click();
            } else if (how == "enter text") {
                w->EdFindText->setFocus();
                QTest::keyClick(w->EdFindText, Qt::Key_Return);
            } else if (how == "enter list") {
                w->SgYp->setFocus();
                QTest::keyClick(w->SgYp, Qt::Key_Return);
            } else {
                // x = 40 and half a data row below the title bar put the double click on the first
                // data row.
                const QPoint at(40, w->SgYp->TitleHeight() + w->SgYp->DataRowHeight() / 2);
                QTest::mouseDClick(w->SgYp->viewport(), Qt::LeftButton, {}, at);
            }
        });
        QVERIFY(shown);
        QCOMPARE(shownLines(w.w), QStringList{"1 阿莫西林胶囊"});
        QCOMPARE(w->bs->text(), QStringLiteral("1"));
    }

    // With nothing in the pane, no way of adding opens the editor.
    void emptyPaneAddsNothing_data()
    {
        addKindRows();
    }
    void emptyPaneAddsNothing()
    {
        QFETCH(QmBillKindId, kind);
        Fixture fx;
        OpenEntry w(kind);
        QTest::mouseClick(w->EdFindText, Qt::LeftButton);
        // The find text filters the pane to no rows before any add is tried.
        TypeByKeys(w->EdFindText, "没有这种药");   // the filter leaves no row
        QCOMPARE(w->QryYp->RecordCount(), 0);
        // Watches for a dialog opened by any of the three attempts below: the action, Enter and a
        // double click.
        ModalWatch watch;
        w->ActAdd->trigger();
        w->EdFindText->setFocus();
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        QTest::mouseDClick(w->SgYp->viewport(), Qt::LeftButton, {}, QPoint(40, w->SgYp->TitleHeight() + 8));
        // Lets any queued dialog open before the watch is checked.
        QCoreApplication::processEvents();
        QVERIFY(!watch.shown);
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(fx.errors, QStringList());
    }

    // A scanned code that finds no row is told under the find box with a
    // beep, no box and no editor; the code stays selected, so the next scan
    // replaces it and adds its product, and the notice goes.
    void unknownCodeIsTold_data()
    {
        addKindRows();
    }
    void unknownCodeIsTold()
    {
        QFETCH(QmBillKindId, kind);
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(kind);
        QTest::mouseClick(w->EdFindText, Qt::LeftButton);
        // The find field combo is stepped down at most 20 times until it reaches "商品内码". The
        // QCOMPARE after the loop fails if it never gets there.
        QVERIFY(TabTo(w->CbField, true));
        for (int i = 0; i < 20 && w->CbField->currentText() != QStringLiteral("商品内码"); ++i)
            PressKey(Qt::Key_Down);
        QCOMPARE(w->CbField->currentText(), QStringLiteral("商品内码"));
        QVERIFY(TabTo(w->EdFindText));
        {
            ModalWatch watch;
            TypeIntoFocus(QStringLiteral("6999999999999"));
            PressKey(Qt::Key_Return);
            QCoreApplication::processEvents();
            QVERIFY(!watch.shown);
        }
        // An unknown code shows no message box: exactly one beep, and a notice that quotes the
        // code.
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(messages.beeps, 1);
        QCOMPARE(w->Pane->LbNotice->text(), QStringLiteral("没有找到商品内码为“6999999999999”的商品"));
        QCOMPARE(Focused(), w->EdFindText);
        // The unknown code stays selected, so typing the next code replaces it instead of
        // appending.
        QCOMPARE(w->EdFindText->selectedText(), QStringLiteral("6999999999999"));
        QVERIFY(withEditor([] {
            TypeIntoFocus(QStringLiteral("6901234500035"));   // 板蓝根颗粒
            PressKey(Qt::Key_Return);
        }));
        QCOMPARE(shownLines(w.w), QStringList{"1 板蓝根颗粒"});
        QCOMPARE(w->Pane->LbNotice->text(), QString());
        QCOMPARE(fx.errors, QStringList());
    }

    // A stock count proposes the book stock as the counted quantity; what it
    // shows is what the line stores, the bill sums and the posting sets, to
    // the program's four decimals (a book stock of 5.00004 is counted 5).
    void countedAsShown()
    {
        Fixture fx;
        QmScriptedMessages messages;
        // A book stock of 5.00004 on batch K2311. At four decimals this is 5.0000, so it should be
        // shown as "5".
        QmExec("UPDATE T3_Spk SET Kcsl=5.00004 WHERE PH='K2311'");
        OpenEntry w(YpPd);
        QString shown;
        QObject scope;
        // Catches the line editor, records the proposed quantity in Sl, and accepts it with OK.
        OnNextModal(&scope, [&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmLineEd *>(d);
            QVERIFY(ed);
            shown = ed->Sl->text();
            QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
        });
        // Moves the pane's record forward until its batch is K2311 or the records run out. The
        // QCOMPARE below fails if the batch was never reached.
        for (int r = 1; r <= w->QryYp->RecordCount() && w->QryYp->FieldByName("Ph")->AsString() != "K2311"; ++r)
            w->QryYp->SetRecNo(r + 1);
        QCOMPARE(w->QryYp->FieldByName("Ph")->AsString(), QStringLiteral("K2311"));
        w->ActAdd->trigger();
        QCOMPARE(shown, QStringLiteral("5"));
        const QString bill = w->BillNo();
        // The stored line holds 5.0, not 5.00004.
        QCOMPARE(row(QStringLiteral("SELECT SL FROM T2_YpPdMx WHERE DjID=?"), {bill}), QVariantList{5.0});
        QCOMPARE(w->zsl->text(), QStringLiteral("5"));
        // The save dialog is answered with its first button, which saves without printing.
        OnNextModal(&scope, [](QDialog *d) {
            auto *save = qobject_cast<TFrmQmSave *>(d);
            QVERIFY(save);
            save->B1->click();   // 保存不打印
        });
        w->Actsave->trigger();
        // A saved bill stays a draft, and its quantity sum is 5.
        QCOMPARE(row(QStringLiteral("SELECT State, SlSum FROM T2_YpPd WHERE DjID=?"), {bill}),
                 (QVariantList{BillStateDraft, 5.0}));
        // The bill is marked before posting, because PostMarkedBills takes marked bills and
        // returns the numbers it posted.
        QmExec("UPDATE T2_YpPd SET State=? WHERE DjID=?", {BillStateMarked, bill});
        QCOMPARE(PostMarkedBills(YpPd, {bill}), QStringList{bill});
        // Posting a count sets the stock to the counted 5, which the earlier 5.00004 no longer
        // equals.
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE PH='K2311'"), QVariantList{5.0});
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(fx.errors, QStringList());
    }

    // ---- modifying and deleting ----------------------------------------------------

    void modifyLine()
    {
        Fixture fx;
        OpenEntry w(Czd);
        // Adds with quantity 10. withEditor's second argument is the quantity entered in the
        // editor.
        QVERIFY(addLine(w.w, "板蓝根颗粒", {}, 10));
        QCOMPARE(w->zsl->text(), QStringLiteral("10"));
        QVERIFY(withEditor([&] { w->ActMod->trigger(); }, 12));
        QCOMPARE(w->zsl->text(), QStringLiteral("12"));
        // A double click on a line modifies it too.
        const QPoint at(60, w->SgCgrkMx->TitleHeight() + w->SgCgrkMx->DataRowHeight() / 2);
        QVERIFY(withEditor([&] { QTest::mouseDClick(w->SgCgrkMx->viewport(), Qt::LeftButton, {}, at); }, 1500));
        // The initial stock total groups thousands, so 1500 is shown as "1,500". Modifying changes
        // the quantity in place and keeps one stored line.
        QCOMPARE(w->zsl->text(), QStringLiteral("1,500"));
        QCOMPARE(storedLines(Czd, w->BillNo()), QStringList{"1 板蓝根颗粒"});
    }

    void noLinesNothingToModifyOrDelete()
    {
        Fixture fx;
        OpenEntry w(YpPd);
        // With no lines, none of modify, delete or a double click on the line grid opens a dialog.
        ModalWatch watch;
        w->ActMod->trigger();
        w->Actdel->trigger();
        QTest::mouseDClick(w->SgCgrkMx->viewport(), Qt::LeftButton, {}, QPoint(40, w->SgCgrkMx->TitleHeight() + 8));
        QCoreApplication::processEvents();
        QVERIFY(!watch.shown);
        QCOMPARE(fx.errors, QStringList());
    }

    void deleteRenumbers_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("shownTotals");
        QTest::newRow("the only line") << 1 << 1 << QStringList{} << QStringList{"0", "0", "0", "0"};
        QTest::newRow("a middle one") << 3 << 2 << QStringList{"1 阿莫西林胶囊", "2 板蓝根颗粒"}
                                      << QStringList{"2", "10", "0", "148.5"};
    }
    void deleteRenumbers()
    {
        QFETCH(int, lines);
        QFETCH(int, deleted);
        QFETCH(QStringList, after);
        QFETCH(QStringList, shownTotals);
        Fixture fx;
        QmScriptedMessages messages;
        // Gives stock to SPID 2 before opening. Loss refuses batches at zero or below, and every
        // addLine in the loop must succeed.
        QmExec("UPDATE T3_Spk SET Kcsl=8 WHERE SPID=2");
        OpenEntry w(YpBs);
        const QStringList batches{"阿莫西林胶囊 B240301", "复方甘草片 G2405", "板蓝根颗粒 K2311"};
        for (int i = 0; i < lines; ++i)
            QVERIFY(addLine(w.w, batches[i].section(' ', 0, 0), batches[i].section(' ', 1)));
        // SetRecNo is 1-based, so this selects the line with that number.
        w->QryCgrkMx->SetRecNo(deleted);
        w->BtnDel->click();
        QCOMPARE(shownLines(w.w), after);
        QCOMPARE(storedLines(YpBs, w->BillNo()), after);
        QCOMPARE(totals(w.w), shownTotals);
        // After a delete the grid stands on the line that followed, which now carries the deleted
        // line's number.
        if (!after.isEmpty())   // the line after the deleted one
            QCOMPARE(w->QryCgrkMx->RecNo(), deleted);
        QCOMPARE(messages.texts(), QStringList());
    }

    // ---- totals ---------------------------------------------------------------------------

    // Lines the table already holds under the number count, in the kind's format.
    void totalsCountStoredLines_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QStringList>("shown");
        // The line stored beforehand counts. Quantity is 1000.34 + 5 = 1005.34, and cost is 8506.6
        // + 42.5 = 8549.1 from the added line. Retail is 12807.852 + 64 = 12871.852. Purchase
        // shows one decimal without grouping, the other kinds group thousands, and loss shows a
        // cost of "0".
        QTest::newRow("purchase") << Cgrk << QStringList{"2", "1005.3", "8549.1", "12871.9"};
        QTest::newRow("initial stock") << Czd << QStringList{"2", "1,005.34", "8,549.1", "12,871.852"};
        QTest::newRow("loss") << YpBs << QStringList{"2", "1,005.34", "0", "12,871.852"};
    }
    void totalsCountStoredLines()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QStringList, shown);
        Fixture fx;
        // Written under the number the window is about to draw.
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, Fspmc, SL, Gje, Lse) VALUES(?, 1, 9, '旧明细', 1000.34, 8506.6, "
                       "12807.852)")
                   .arg(BillKind(kind).lineTable),
               {billNoOf(kind)});
        OpenEntry w(kind);
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        QVERIFY(addLine(w.w, "阿莫西林胶囊", "B240301", 5));
        QCOMPARE(totals(w.w), shown);
    }

    // ---- supplier -----------------------------------------------------------------------

    void supplierPicker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("result");
        QTest::newRow("供应商, chosen") << "action" << true << "九州通医药集团股份有限公司";
        QTest::newRow("供应商, cancelled: the text stays") << "action" << false << "国药";
        QTest::newRow("double click, chosen") << "double click" << true << "九州通医药集团股份有限公司";
    }
    void supplierPicker()
    {
        QFETCH(QString, how);
        QFETCH(bool, choose);
        QFETCH(QString, result);
        Fixture fx;
        OpenEntry w(Cgrk);
        QVERIFY(w->EdGhs->hasFocus());   // the receipt opens on the supplier
        TypeByKeys(w->EdGhs, "国药");
        QString current;
        // Records the title to show that the picker opened. When cancelled, the picker returns
        // without choosing, and the typed text must stay.
        OnNextModal([&](QDialog *d) {
            auto *find = qobject_cast<TFrmQmFind *>(d);
            QVERIFY(find);
            current = find->windowTitle();
            if (!choose)
                return;
            // Locate moves the picker's data to the wanted supplier, so OK takes that one.
            QVERIFY(find->QryData->Locate("FDesc", QStringLiteral("九州通医药集团股份有限公司")));
            find->BtnOk->click();
        });
        if (how == "action")
            w->ActGys->trigger();
        else
            QTest::mouseDClick(w->EdGhs, Qt::LeftButton);
        QVERIFY(!current.isEmpty());
        QCOMPARE(w->EdGhs->text(), result);
    }

    // The kinds whose supplier field is disabled still pick with 供应商.
    void pickedSupplier()
    {
        Fixture fx;
        OpenEntry w(Czd);
        OnNextModal([](QDialog *d) {
            auto *find = static_cast<TFrmQmFind *>(d);
            // The supplier can be chosen through 供应商 even though the field itself is disabled.
            find->QryData->Locate("FDesc", QStringLiteral("华润医药商业集团有限公司"));
            find->BtnOk->click();
        });
        w->ActGys->trigger();
        QCOMPARE(w->EdGhs->text(), QStringLiteral("华润医药商业集团有限公司"));
        QVERIFY(!w->EdGhs->isEnabled());
    }

    // Leaving the field: a name, a code or an input code is completed; an
    // unknown text opens the picker, which keeps the text when cancelled.
    void leavingTheSupplier_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pickerShown");
        QTest::addColumn<QString>("result");
        // A full name, a code, a pinyin code in any case, or a short code is completed on leaving
        // the field without a picker. Unknown text opens the picker, which the watch cancels, and
        // the text stays. Text of only spaces opens nothing and is kept as typed.
        QTest::newRow("the name") << "华润医药商业集团有限公司" << false << "华润医药商业集团有限公司";
        QTest::newRow("the code") << "2" << false << "九州通医药集团股份有限公司";
        QTest::newRow("the pinyin code, any case") << "gykghb" << false << "国药控股湖北有限公司";
        QTest::newRow("the short code") << "HR" << false << "华润医药商业集团有限公司";
        QTest::newRow("unknown, picker cancelled") << "老百姓大药房" << true << "老百姓大药房";
        QTest::newRow("blank: nothing") << "   " << false << "   ";
    }
    void leavingTheSupplier()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pickerShown);
        QFETCH(QString, result);
        Fixture fx;
        OpenEntry w(Cgrk);
        QVERIFY(w->EdGhs->hasFocus());
        TypeByKeys(w->EdGhs, typed);
        ModalWatch watch;
        // Tab leaves the field, and leaving the field runs the completion.
        QTest::keyClick(w->EdGhs, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(watch.shown, pickerShown);
        QCOMPARE(w->EdGhs->text(), result);
    }

    // ---- keys -----------------------------------------------------------------------------

    // In the purchase receipt Enter moves from supplier to date to person to
    // the find text; elsewhere it stays.
    void enterMovesOn_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<bool>("moves");
        QTest::newRow("purchase") << Cgrk << true;
        QTest::newRow("initial stock") << Czd << false;
    }
    void enterMovesOn()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(bool, moves);
        Fixture fx;
        OpenEntry w(kind);
        if (!moves) {
            w->BillDate->setFocus();
            // Keys go to the actual focus widget. A date or combo box may keep focus in a child,
            // which is why the checks also accept a focused descendant.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(w->BillDate->hasFocus() || w->BillDate->isAncestorOf(QApplication::focusWidget()));
            return;
        }
        // The receipt opens on the supplier.
        QVERIFY(w->EdGhs->hasFocus());
        TypeByKeys(w->EdGhs, "国药控股湖北有限公司");
        // Enter on the keypad and Return are both used in the chain, and each moves focus on.
        QTest::keyClick(w->EdGhs, Qt::Key_Enter);
        QVERIFY(w->BillDate->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->CbUser->hasFocus() || w->CbUser->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->EdFindText->hasFocus());
        QCOMPARE(w->EdGhs->text(), QStringLiteral("国药控股湖北有限公司"));
        // The Enter keys in the chain add no line.
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
    }

    void choosingAPersonGoesToTheFindText()
    {
        Fixture fx;
        OpenEntry w(YpDj);
        w->CbUser->setFocus();
        w->CbUser->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // choice would emit it.
        Q_EMIT w->CbUser->activated(1);
        QVERIFY(w->EdFindText->hasFocus());
        QCOMPARE(w->CbUser->currentText(), QStringLiteral("李芳"));
    }

    void arrowsMoveThePane()
    {
        Fixture fx;
        OpenEntry w(Czd);
        w->EdFindText->setFocus();
        // Down and Up in the find text move the pane's current record by one each: 2 becomes 3,
        // then 1 after two Ups.
        w->QryYp->SetRecNo(2);
        QTest::keyClick(w->EdFindText, Qt::Key_Down);
        QCOMPARE(w->QryYp->RecNo(), 3);
        QTest::keyClick(w->EdFindText, Qt::Key_Up);
        QTest::keyClick(w->EdFindText, Qt::Key_Up);
        QCOMPARE(w->QryYp->RecNo(), 1);
    }

    void help_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("purchase") << Cgrk << "103" << "采购入库单";
        QTest::newRow("initial stock") << Czd << "119" << "初装入库单";
        QTest::newRow("loss") << YpBs << "120" << "库存报损单";
        QTest::newRow("count") << YpPd << "122" << "库存盘点单";
        QTest::newRow("price change") << YpDj << "124" << "药品调价单";
    }
    void help()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, page);
        QFETCH(QString, title);
        Fixture fx;
        OpenEntry w(kind);
        ModalWatch watch;
        w->EdFindText->setFocus();
        // F1 opens a help dialog, which the watch closes. The window itself stays open.
        QTest::keyClick(w->EdFindText, Qt::Key_F1);
        QVERIFY(watch.shown);
        // The help table has exactly one entry for the kind's page and title. The title need not
        // equal the window caption, as the initial stock row shows.
        QCOMPARE(row("SELECT count(*) FROM QmHelp WHERE FCode=? AND FType=?", {page, title}).value(0).toInt(), 1);
        QVERIFY(w->isVisible());
    }

    void escapeCloses()
    {
        Fixture fx;
        OpenEntry w(YpPd);
        w->EdFindText->setFocus();
        QTest::keyClick(w->EdFindText, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // ---- print design, catalogue ----------------------------------------------------

    void printDesign_data()
    {
        addKindRows();
    }
    void printDesign()
    {
        QFETCH(QmBillKindId, kind);
        Fixture fx;
        TFrmQmPrint print;
        const QmBillKind &k = BillKind(kind);
        // A master row in state 登帐 is added. The report data must still have no master rows, as
        // checked below.
        QmExec(QString("INSERT INTO %1(DjID, State) VALUES('X1', '登帐')").arg(k.masterTable));
        OpenEntry w(kind);
        QString opened;
        OnNextModal([&](QDialog *d) {
            opened = d->objectName() + ' ' + d->windowTitle();
            d->reject();
        });
        w->ActPrintDesign->trigger();
        QCOMPARE(opened, QStringLiteral("FrmQmPrintMode 打印方案"));
        // After the print-scheme dialog, the print object's report data has the kind's master
        // alias as its main set, a detail set with an Lse field, and an empty master.
        const QmReportData data = print.GridReportData();
        QCOMPARE(data.mainAlias, k.masterAlias);
        QVERIFY(data.find(k.masterAlias) && data.find(k.detailAlias));
        QCOMPARE(data.find(k.masterAlias)->rowCount(), 0);
        QVERIFY(data.find(k.detailAlias)->fieldIndex("Lse") >= 0);
    }

    // The catalogue and the shortage list open from the window; the pane
    // re-reads only on 刷新档案.
    void catalogueAndRefresh()
    {
        Fixture fx;
        OpenEntry w(Czd);
        QString opened;
        OnNextModal([&](QDialog *d) {
            opened = d->objectName();
            d->reject();
        });
        w->Actspjk->trigger();
        QCOMPARE(opened, QStringLiteral("FrmQmypjk"));
        // The purchase receipt's 缺药情况 opens the shortage list.
        {
            OpenEntry purchase(Cgrk);
            OnNextModal([&](QDialog *d) {
                opened = d->objectName() + ' ' + d->windowTitle();
                d->reject();
            });
            purchase->ActYpqycx->trigger();
            QCOMPARE(opened, QStringLiteral("FrmQmLYpQyCx 药品缺药一览表"));
        }
        // A catalogue row added behind the pane is not seen until 刷新档案 re-reads it: 5 rows before,
        // 6 after.
        QmExec("INSERT INTO QmSpjk(Fspid, Fszm, Fspmc) VALUES(6, '10006', '藿香正气水')");
        QCOMPARE(w->QryYp->RecordCount(), 5);
        w->ActSpjkRef->trigger();
        QCOMPARE(w->QryYp->RecordCount(), 6);
        QCOMPARE(w->LbCount->text(), QStringLiteral("记录条数: 6"));
    }

    // ---- closing ---------------------------------------------------------------------------

    // At close the options and both layouts are written; a failure is logged
    // by the purchase receipt and shown by the default error box elsewhere,
    // and the window closes either way.
    void layoutSaveAtClose_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<bool>("logged");
        QTest::newRow("purchase") << Cgrk << true;
        QTest::newRow("initial stock") << Czd << false;
        QTest::newRow("loss") << YpBs << false;
        QTest::newRow("count") << YpPd << false;
        QTest::newRow("price change") << YpDj << false;
    }
    void layoutSaveAtClose()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(bool, logged);
        Fixture fx;
        const QmEntryWindowKind &e = BillKind(kind).entryWindow;
        // The box flips the class tree from what the shipped layout says.
        const QString toggled = layoutAttr(e.paneLayout, "modeshow") == u"0" ? QStringLiteral("1") : QStringLiteral("0");
        {
            OpenEntry w(kind);
            w->CBMode->click();
            w->CbField->setCurrentIndex(2);
            // setCurrentIndex does not emit activated, so it is emitted here and the window takes
            // field 2 as its filter field.
            Q_EMIT w->CbField->activated(2);
            w->SgCgrkMx->Columns()->Items(3)->setWidth(177);
        }
        QCOMPARE(layoutAttr(e.paneLayout, "modeshow"), toggled);
        QCOMPARE(layoutAttr(e.paneLayout, "filterField"), QStringLiteral("2"));
        QmXmlFunc lines;
        // The line grid layout is read back from its own file. Item node 3 corresponds to column
        // 3, whose width was set to 177.
        lines.SetXmlFile(XmlPath + u'/' + e.lineLayout);
        lines.OpenXmlFile();
        lines.SelectItemNode(3);
        QCOMPARE(lines.NodeAttr("width"), QStringLiteral("177"));

        {
            OpenEntry w(kind);
            // A failure is injected for the layout write at close. The window must close anyway.
            w->layoutFailure = "磁盘空间不足";
            w->close();
            QVERIFY(!w->isVisible());
        }
        const QStringList expected{"模块：记录窗口元素失败" + e.caption + ",  错误原因： 磁盘空间不足"};
        // The purchase receipt writes the failure to the log under its caption and shows no box.
        // The other kinds report the failure through the fixture's error list instead.
        QCOMPARE(loggedModules(), logged ? expected : QStringList());
        QCOMPARE(fx.errors, logged ? QStringList() : QStringList{"磁盘空间不足"});
    }

    void noLayoutSavedWhenSwitchedOff()
    {
        Fixture fx;
        // With saving off, the injected failure would show in fx.errors if a write were tried, and
        // modeshow keeps its shipped "1".
        SaveGridLayouts = false;
        {
            OpenEntry w(YpBs);
            w->CBMode->click();
            w->layoutFailure = "不应保存";
        }
        QCOMPARE(fx.errors, QStringList());
        QCOMPARE(layoutAttr("YpbsSpjk.xml", "modeshow"), QStringLiteral("1"));
    }

    // ---- Show functions ----------------------------------------------------------------

    void showFunctions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("ShowCgrk") << 0 << "FrmQmCgrk 采购入库单" << true;
        QTest::newRow("ShowCzd") << 1 << "FrmQmCzd 库存初装单" << false;
        QTest::newRow("ShowYpBs") << 2 << "FrmQmYpBs 库存报损单" << true;
        QTest::newRow("ShowYpPd") << 3 << "FrmQmYpPd 库存盘点单" << true;
        QTest::newRow("ShowYpDj") << 4 << "FrmQmYpdj 库存调价单" << true;
    }
    void showFunctions()
    {
        QFETCH(int, index);
        QFETCH(QString, window);
        QFETCH(bool, maximised);
        Fixture fx;
        // Set before the Show function runs, and the opened window's maximised state must follow
        // it. The initial stock row covers the off case.
        cnFormMax = maximised;
        QString shown;
        bool wasMaximised = false;
        // The Show functions open their window as a dialog. It is caught here, checked and closed.
        OnNextModal([&](QDialog *d) {
            shown = d->objectName() + ' ' + d->windowTitle();
            wasMaximised = d->windowState().testFlag(Qt::WindowMaximized);
            d->close();
        });
        // The array order matches the index column of the data rows: purchase, initial stock,
        // loss, count, price change.
        const std::array<void (*)(), 5> show{ShowCgrk, ShowCzd, ShowYpBs, ShowYpPd, ShowYpDj};
        show[std::size_t(index)]();
        QCOMPARE(shown, window);
        QCOMPARE(wasMaximised, maximised);
        QCOMPARE(fx.errors, QStringList());
    }

    // ---- pictures --------------------------------------------------------------------------

    void screenshots_data()
    {
        addKindRows();
    }
    void screenshots()
    {
        QFETCH(QmBillKindId, kind);
        Fixture fx;
        QmScriptedMessages messages;
        vnBoolPic = true;
        // VnCgYc lets the purchase receipt take the first batch twice, so every kind ends with
        // three lines.
        VnCgYc = true;
        // Mode "2" with the tree shown is written before opening, so each picture has the tree in
        // that mode.
        setLayoutAttrs(BillKind(kind).entryWindow.paneLayout, {{"modeshow", "1"}, {"mode", "2"}});
        OpenEntry w(kind);
        w->EdGhs->setText(kind == Cgrk ? "九州通医药集团股份有限公司" : "无");
        for (const char *p : {"阿莫西林胶囊 B240301", "板蓝根颗粒 K2311", "阿莫西林胶囊 B240301"})
            addLine(w.w, QString::fromUtf8(p).section(' ', 0, 0), QString::fromUtf8(p).section(' ', 1), 12);
        // The addLine results are not checked one by one; the line count is checked once.
        QCOMPARE(w->QryCgrkMx->RecordCount(), 3);
        SaveShot(w.w, w->objectName());
    }
};

// Builds the application and runs every slot with its data rows. The moc include after it is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstBillEntry)
#include "tst_billentry.moc"
