// The totals of the ten statistics: what each lists for a period (drafts and
// reversals count, lines without a master do not, missing and empty
// attributes share one unnamed row, zero shows empty, the row order), what
// the chart gets from the list, and the rule for a failed save at closing.
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmListFrame.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTjBase.h"
#include "QmTjChartData.h"
#include "QmTjFixture.h"
#include "QmTjKinds.h"
#include "KipEdits.h"
#include "KipGrid.h"

#include <QLabel>
#include <QtTest>
#include <memory>

// Registering both enums lets QTest::addColumn and QFETCH carry them through the data tables,
// which store each cell as a QVariant.
Q_DECLARE_METATYPE(QmTjKindId)
Q_DECLARE_METATYPE(QmCloseFailure)

namespace {

// Every row of the list as "dimension|amount|amount...", amounts as shown.
QStringList shownRows(const TQmQuery *list, const std::vector<QmListColumn> &columns)
{
    QStringList rows;
    // Records are numbered from 1 to RecordCount inclusive. An empty list yields an empty
    // QStringList, which is what the "first date after the last" rows expect.
    for (int recNo = 1; recNo <= list->RecordCount(); ++recNo) {
        QStringList cells;
        for (const QmListColumn &c : columns)
            cells << list->FieldByName(c.field)->DisplayTextAt(recNo);
        // An amount shown as empty leaves two bars side by side. For example, "片剂||10.50" is a row
        // whose first amount is zero.
        rows << cells.join(u'|');
    }
    return rows;
}

// The unique_ptr deletes the window when the test function returns, including the early return of
// a failing QCOMPARE.
struct FreeWindow
{
    std::unique_ptr<TFrmQmTjBase> w;
    explicit FreeWindow(QmTjKindId id) : w(TFrmQmModal::Create<TFrmQmTjBase>(id)) {}
    // Forwarding operator-> lets the tests write w->qryBill as if FreeWindow were the window
    // pointer.
    TFrmQmTjBase *operator->() const { return w.get(); }
};

} // namespace

class TstStatistics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { tj::fixToday(); }
    // QtTest runs init and cleanup around every data row. Handing SetQmClock an empty value undoes
    // the clock set up by tj::fixToday, so it cannot reach the next row.
    void cleanup() { SetQmClock({}); }

    void totalsOfAPeriod_data()
    {
        QTest::addColumn<QmTjKindId>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("rows");
        using enum QmTjKindId;
        // The expected rows are totals of what tj::fill writes, so these dates must match that
        // data.
        const QString jun1 = "2024.06.01", may1 = "2024.05.01", today = "2024.06.20";
        // Purchases of June: a draft, a marked bill, a reversal and a draft
        // without purchase amount; product 5 has no dosage form and product 9
        // is gone from the catalogue; the line without master never counts.
        QTest::newRow("purchase by dosage form") << CgrktjJx << jun1 << today
            << QStringList{"|30.00|45.00", "片剂||10.50", "胶囊剂|25.50|38.40", "颗粒剂|46.40|67.60"};
        QTest::newRow("purchase by category") << CgrktjSplb << jun1 << today
            << QStringList{"|30.00|45.00", "中成药|46.40|67.60", "保健品||10.50", "西药|25.50|38.40"};
        QTest::newRow("purchase by supplier") << CgrktjJsfs << jun1 << today
            << QStringList{tj::Gk + "|39.40|57.00", tj::Hr + "||10.50", tj::Jzt + "|62.50|94.00"};
        QTest::newRow("purchase by buyer, reversal only") << CgrktjXsy << jun1 << today
            << QStringList{"王强||10.50", "李芳|118.90|176.60", "张明|-17.00|-25.60"};
        // Taking May in as well lifts 张明 from -17.00 to 132.00, so his May purchases total 149.00.
        // The other buyers bought nothing in May.
        QTest::newRow("purchase by buyer, two months") << CgrktjXsy << may1 << today
            << QStringList{"王强||10.50", "李芳|118.90|176.60", "张明|132.00|212.40"};
        QTest::newRow("purchase, one day") << CgrktjJsfs << "2024.06.10" << "2024.06.10"
            << QStringList{tj::Gk + "|56.40|82.60"};
        // A reversed period is not an error: it simply lists no rows.
        QTest::newRow("purchase, first date after the last") << CgrktjJx << today << jun1 << QStringList{};

        QTest::newRow("retail by bill date") << LsCktjDjrq << may1 << today
            << QStringList{"2024.05.20|14.90|23.80|23.80||8.90", "2024.06.05|49.50|74.30|69.42|4.88|19.92",
                           "2024.06.12|3.20|5.50||5.50|-3.20"};
        QTest::newRow("retail by bill date, one day") << LsCktjDjrq << "2024.06.05" << "2024.06.05"
            << QStringList{"2024.06.05|49.50|74.30|69.42|4.88|19.92"};
        QTest::newRow("retail by dosage form") << LsCktjJx << jun1 << today
            << QStringList{"|20.00|30.00|28.50|1.50|8.50", "片剂|9.50|16.00|10.50|5.50|1.00",
                           "颗粒剂|23.20|33.80|30.42|3.38|7.22"};
        QTest::newRow("retail by category") << LsCktjSplb << jun1 << today
            << QStringList{"|20.00|30.00|28.50|1.50|8.50", "中成药|23.20|33.80|30.42|3.38|7.22",
                           "保健品|6.30|10.50|10.50||4.20", "西药|3.20|5.50||5.50|-3.20"};
        QTest::newRow("retail by customer kind") << LsCktkhxz << jun1 << today
            << QStringList{"零散客户|16.30|25.50|25.50||9.20", "会员客户|36.40|54.30|43.92|10.38|7.52"};
        QTest::newRow("retail by settlement method") << LsCktjJsfs << jun1 << today
            << QStringList{"现金|16.30|25.50|25.50||9.20", "微信|3.20|5.50||5.50|-3.20",
                           "医保卡|33.20|48.80|43.92|4.88|10.72"};
        QTest::newRow("retail by cashier") << LsCktjXsy << jun1 << today
            << QStringList{"陈静|16.30|25.50|25.50||9.20", "赵六|3.20|5.50||5.50|-3.20",
                           "王丽|33.20|48.80|43.92|4.88|10.72"};
        // The single day drops 赵六, whose only sale is the 06.12 bill.
        QTest::newRow("retail by cashier, one day") << LsCktjXsy << "2024.06.05" << "2024.06.05"
            << QStringList{"陈静|16.30|25.50|25.50||9.20", "王丽|33.20|48.80|43.92|4.88|10.72"};
        QTest::newRow("retail, first date after the last") << LsCktjXsy << today << jun1 << QStringList{};
    }
    void totalsOfAPeriod()
    {
        QFETCH(QmTjKindId, kind);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, rows);
        QmTestFixture fx;
        tj::fill();
        FreeWindow w(kind);
        w->Billdatest->SetValue(first);
        w->Billdateed->SetValue(last);
        // RefreshData reads both date edits, so they must be set before it runs. Otherwise the
        // list would cover the default period.
        w->RefreshData();
        QVERIFY(w->qryBill->Active());
        QStringList shown = shownRows(w->qryBill, QmTjColumns(QmTjKindOf(kind)));
        // Totals by a product attribute come in the database's order.
        if (QmTjKindOf(kind).order == QmTjOrder::Database) {
            // Only database-ordered kinds are compared as sorted sets. Every other kind must list
            // its rows in exactly the expected order.
            shown.sort();
            rows.sort();
        }
        QCOMPARE(shown, rows);
        QCOMPARE(w->Frame->lbDatest_ed->text(), "查询期间：" + first + " 至 " + last);
        // The dates are bound, never part of the statement.
        QVERIFY(!w->qryBill->SQL().contains(first));
        // When first equals last the query binds a single date; otherwise it binds first and last
        // in that order.
        const QVariantList dates = first == last ? QVariantList{first} : QVariantList{first, last};
        QCOMPARE(w->qryBill->Params(), dates);
        // The attribute totals also read the quantity, which no column shows.
        if (QmTjKindOf(kind).shape == QmTjShape::ProductAttribute) {
            QCOMPARE(w->qryBill->FieldByName("sl")->Kind(), TQmFieldKind::Float);
            QVERIFY(w->Sgbill->IndexOfFieldName("sl") < 0);
        }
    }

    void everyMemberHasItsTexts()
    {
        QSet<QString> reports, layouts;
        for (const QmTjKind &k : QmTjKinds()) {
            const QmListFrameSpec spec = QmTjFrameSpec(k);
            QCOMPARE(spec.caption, k.family == QmTjFamily::Purchase ? QString("采购统计") : QString("零售统计"));
            QCOMPARE(spec.helpId, k.family == QmTjFamily::Purchase ? QString("103") : QString("110"));
            QCOMPARE(spec.closeFailure,
                     k.family == QmTjFamily::Purchase ? QmCloseFailure::Log : QmCloseFailure::Swallow);
            QVERIFY(!spec.print.gridReport);
            reports << spec.print.reportId;
            layouts << spec.layoutFile;
        }
        // A set collapses duplicates, so a size of 10 requires ten different report ids and ten
        // different layout files.
        QCOMPARE(reports.size(), 10);
        QCOMPARE(layouts.size(), 10);
    }

    // What the chart draws of a list: its value column by member (the
    // category purchases chart their retail amount in the pie), no slice for
    // zero or less, NULL labels empty, NULL values zero, and one colour per
    // bar up to 60 rows.
    void chartData_data()
    {
        QTest::addColumn<QmTjKindId>("kind");
        QTest::addColumn<bool>("pie");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("marks");
        using enum QmTjKindId;
        // 保健品 shows an empty purchase amount in the list, and the chart turns that into 0.00.
        QTest::newRow("purchase by category, bar: purchase amount") << CgrktjSplb << false
            << QStringList{"", "中成药", "保健品", "西药"} << QStringList{"30.00", "46.40", "0.00", "25.50"};
        QTest::newRow("purchase by category, pie: planned retail amount") << CgrktjSplb << true
            << QStringList{"", "中成药", "保健品", "西药"} << QStringList{"45.00", "67.60", "10.50", "38.40"};
        // The 片剂 row has no purchase amount, so it gets no slice. The unnamed row keeps its slice
        // because 30.00 is above zero.
        QTest::newRow("purchase by dosage form, pie: purchase amount") << CgrktjJx << true
            << QStringList{"", "胶囊剂", "颗粒剂"} << QStringList{"30.00", "25.50", "46.40"};
        QTest::newRow("purchase by buyer, bar: negative in brackets") << CgrktjXsy << false
            << QStringList{"王强", "李芳", "张明"} << QStringList{"0.00", "118.90", "(17.00)"};
        // 王强 at 0.00 and 张明 at -17.00 both lose their slices, leaving only 李芳.
        QTest::newRow("purchase by buyer, pie: no slice of zero or less") << CgrktjXsy << true
            << QStringList{"李芳"} << QStringList{"118.90"};
        QTest::newRow("retail by cashier, bar: received amount") << LsCktjXsy << false
            << QStringList{"陈静", "赵六", "王丽"} << QStringList{"25.50", "0.00", "43.92"};
        QTest::newRow("retail by cashier, pie") << LsCktjXsy << true
            << QStringList{"陈静", "王丽"} << QStringList{"25.50", "43.92"};
    }
    void chartData()
    {
        QFETCH(QmTjKindId, kind);
        QFETCH(bool, pie);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, marks);
        QmTestFixture fx;
        tj::fill();
        FreeWindow w(kind);
        w->Billdatest->SetValue("2024.06.01");
        w->Billdateed->SetValue("2024.06.20");
        w->RefreshData();
        const QmTjKind &k = QmTjKindOf(kind);
        const QmTjChartSpec spec{k.dimension, k.barValue, k.pieValue, k.chartTitle};
        // The third argument binds the chart to the list. The calls below pass false and expect no
        // series and no values.
        const QmTjChartData data = MakeTjChartData(spec, pie, true, w->qryBill);
        QCOMPARE(data.series, pie ? QmTjSeries::Pie : QmTjSeries::Bar);
        QCOMPARE(data.title, QString::fromUtf8(k.chartTitle));
        // The axis titles are the same for every kind, whichever value column is charted.
        QCOMPARE(data.leftTitle, QString("实收额"));
        QCOMPARE(data.bottomTitle, QString("品名"));
        QCOMPARE(data.labels, labels);
        QCOMPARE(data.marks, marks);
        // Each label has exactly one value, so a row dropped from the pie leaves neither a label
        // nor a value behind.
        QCOMPARE(int(data.values.size()), labels.size());
        QCOMPARE(data.barColours, !pie);
        // Unbound, nothing is drawn.
        QCOMPARE(MakeTjChartData(spec, pie, false, w->qryBill).series, QmTjSeries::None);
        QVERIFY(MakeTjChartData(spec, pie, false, w->qryBill).values.empty());
    }

    void chartDataOfManyAndNullRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("colours");
        QTest::newRow("60 rows: a colour each") << 60 << true;
        QTest::newRow("61 rows: one colour") << 61 << false;
    }
    void chartDataOfManyAndNullRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, colours);
        QmTestFixture fx;
        // Bill ids run L1..Ln, and only L1 gets a NULL Yhe. For i = 3, 1234.5*3 = 3703.5, which is
        // marked "3,703.50" with a thousands separator.
        for (int i = 1; i <= rows; ++i)
            QmExec("INSERT INTO T2_YpLsCkMx (DjID, SPID, Gje, Lse, Yhe) VALUES (?, 1, 1, 1, ?)",
                   {QString("L%1").arg(i), i == 1 ? QVariant() : QVariant(1234.5 * i)});
        TQmQuery list;
        // The left join keeps lines that have no master bill, since the fixture inserts none.
        // Ordering by rowid keeps insert order, so index 0 is L1.
        OpenQuery("select a.DjID as Cgy, a.Yhe from T2_YpLsCkMx a left join T2_YpLsCk b on a.DjID=b.DjID "
                  "order by a.rowid",
                  {}, &list);
        // Yhe is both the bar value and the pie value, so the two charts differ only by the pie's
        // rule of dropping values of zero or less.
        const QmTjChartSpec spec{"Cgy", "Yhe", "Yhe", "按收费员销售情况对比图"};
        const QmTjChartData bars = MakeTjChartData(spec, false, true, &list);
        QCOMPARE(int(bars.values.size()), rows);
        QCOMPARE(bars.barColours, colours);
        QCOMPARE(bars.values[0], 0.0);   // NULL
        QCOMPARE(bars.marks[0], QString("0.00"));
        QCOMPARE(bars.marks[2], QString("3,703.50"));
        const QmTjChartData pie = MakeTjChartData(spec, true, true, &list);
        // Only the NULL row, charted as zero, is dropped from the pie, so L2 comes first.
        QCOMPARE(int(pie.values.size()), rows - 1);
        QCOMPARE(pie.labels[0], QString("L2"));
    }

    void closeSaveRule_data()
    {
        QTest::addColumn<QmCloseFailure>("rule");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("purchase, failing") << QmCloseFailure::Log << true
            << QStringList{"模块：记录窗口元素失败采购统计,  错误原因： 磁盘已满"};
        QTest::newRow("purchase, saved") << QmCloseFailure::Log << false << QStringList{};
        QTest::newRow("retail, failing") << QmCloseFailure::Swallow << true << QStringList{};
    }
    void closeSaveRule()
    {
        QFETCH(QmCloseFailure, rule);
        QFETCH(bool, fails);
        QFETCH(QStringList, log);
        QmTestFixture fx;
        bool ran = false;
        // The thrown EQmError does not leave RunCloseSave, because the test goes on to check ran
        // and the log. Under Log a failure writes one line with the caption and the message; under
        // Swallow, or after a successful save, nothing is written.
        RunCloseSave(rule, "采购统计", [&] {
            ran = true;
            if (fails)
                throw EQmError("磁盘已满");
        });
        QVERIFY(ran);
        QStringList lines = errorLogLines();
        for (QString &line : lines)
            line = line.mid(line.indexOf("模块："));
        QCOMPARE(lines, log);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file. QTEST_MAIN
// creates the application and runs every private slot.
QTEST_MAIN(TstStatistics)
#include "tst_statistics.moc"
