// The two product rankings: what they list for a period and in which order
// (by quantity or by amount, net of reversals, drafts counted, a product gone
// from the catalogue kept), which series the chart draws from which column
// under which axis title, the sort kept in the layout file, print and design
// through the grid report, and pictures.
#include "KipEdits.h"
#include "KipGrid.h"
#include "QmCgrktj.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLsCktj.h"
#include "QmModalProbe.h"
#include "QmOpenWindow.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmReportPreview.h"
#include "QmShot.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTjChartView.h"
#include "QmTjFixture.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QValueAxis>
#include <QBarSet>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QGraphicsSimpleTextItem>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QToolBar>
#include <QtTest>

Q_DECLARE_METATYPE(QmTjRankId)
Q_DECLARE_METATYPE(QmTjSeries)

namespace {

// The month of tj::fill with a reversal that takes product 4's purchase back
// to nothing, a draft of product 2, and two more small sales, so that no two
// products tie.
void fillRanking()
{
    tj::fill();
    tj::purchase("CG2024061902", "2024.06.19", tj::Hr, "王强", "登帐", "采购冲红");
    tj::purchaseLine("CG2024061902", 4, -3, 0, -10.5);
    tj::purchase("CG2024061903", "2024.06.19", tj::Jzt, "李芳", "草稿");
    tj::purchaseLine("CG2024061903", 2, 1.5, 88, 120);
    tj::sale("LS2024061902", "2024.06.19", "现金", "王丽", "零散客户");
    tj::saleLine("LS2024061902", 5, 0.5, 5, 7.5, 7.5);
    tj::saleLine("LS2024061902", 9, 0.25, 2.5, 3.75, 3.75);
}

// A half year's counter sales as the issue found them: two products of one
// name from two makers, a split product that copies its source's name, and a
// product gone from the catalogue; nine rows, ranked by quantity 9 down to 1.
void fillNamesThatRepeat()
{
    tj::fixToday();
    const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "复方甘草片", "板蓝根颗粒", "藿香正气水",
                                 "维生素C片", "阿莫西林胶囊", "感冒灵颗粒"};
    QmTransaction t;
    for (int p = 1; p <= 8; ++p)
        QmExec("INSERT INTO QmSpjk (Fspid, Fspmc, Fspcd) VALUES (?, ?, ?)",
               {p, QString::fromUtf8(names[p - 1]), p == 3 ? "北京双鹤药业" : "石药集团"});
    tj::sale("LS2024060101", "2024.06.01", "现金", "王丽", "零散客户");
    for (int p = 1; p <= 9; ++p)
        tj::saleLine("LS2024060101", p == 9 ? 1009 : p, 10 - p, 3.0 * p, 5.0 * p, 5.0 * p);
    t.commit();
}

// rows products sold in June, ranked by quantity from rows down to 1; their
// names come back every seven products.
void fillProducts(int rows)
{
    tj::fixToday();
    const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "板蓝根颗粒", "维生素C片", "藿香正气水",
                                 "头孢克肟分散片", "奥美拉唑肠溶胶囊"};
    QmTransaction t;
    tj::sale("LS2024060101", "2024.06.01", "现金", "王丽", "零散客户");
    for (int p = 1; p <= rows; ++p) {
        QmExec("INSERT INTO QmSpjk (Fspid, Fspmc) VALUES (?, ?)", {p, QString::fromUtf8(names[p % 7])});
        tj::saleLine("LS2024060101", p, rows + 1 - p, 1.5 * p, 2.5 * p, 2.25 * p);
    }
    t.commit();
}

// The name of every listed row as its bar reads it: the product's name, or
// its id where the catalogue has none.
QStringList rowNames(const TQmDataSet *list)
{
    QStringList names;
    for (int recNo = 1; recNo <= list->RecordCount(); ++recNo) {
        const QString name = list->FieldByName("Fspmc")->DisplayTextAt(recNo);
        names << (name.isEmpty() ? list->FieldByName("SPid")->DisplayTextAt(recNo) : name);
    }
    return names;
}

// A name as drawn under its bar: whole, or its beginning and a visible "…".
bool readsAs(const QString &drawn, const QString &name)
{
    return drawn == name || (drawn.endsWith(QChar(0x2026)) && drawn.size() > 1 && name.startsWith(drawn.chopped(1)));
}

int barsIn(const QStackedBarSeries *series)
{
    const QList<QBarSet *> sets = series->barSets();
    return sets.size() == 1 ? int(sets.front()->count()) : int(sets.size());
}

struct OpenRank : QmOpenWindow<TFrmQmTjRank>
{
    explicit OpenRank(QmTjRankId id)
    {
        if (id == QmTjRankId::Cgrktj)
            open<TFrmQmCgrktj>();
        else
            open<TFrmQmLsCktj>();
    }
};

QString layoutPath(QmTjRankId id)
{
    return XmlPath + u'/' + QString::fromLatin1(QmTjRankKindOf(id).layoutFile);
}

QString layoutOption(QmTjRankId id, const QString &name)
{
    return LayoutFileOption(QString::fromLatin1(QmTjRankKindOf(id).layoutFile), name);
}

// Every row as "SPid|name|quantity|amounts...", as shown.
QStringList shownRows(const TFrmQmTjRank *w)
{
    QStringList fields{"SPid", "Fspmc", "sl", "Gje", "Lse"};
    if (w->RankKind().family == QmTjFamily::Retail)
        fields << "Yhe" << "zke" << "lle";
    QStringList rows;
    for (int recNo = 1; recNo <= w->qryBill->RecordCount(); ++recNo) {
        QStringList cells;
        for (const QString &f : fields)
            cells << w->qryBill->FieldByName(f)->DisplayTextAt(recNo);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TstRankings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        tj::fixToday();
    }
    void cleanup() { SetQmClock({}); }

    // June up to today by quantity and by amount: a reversal nets a product
    // to an empty row, drafts count, product 9 (gone from the catalogue)
    // keeps its totals without a name, the line without a master never
    // counts.
    void rankingOfAPeriod_data()
    {
        QTest::addColumn<QmTjRankId>("kind");
        QTest::addColumn<bool>("byAmount");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("rows");
        using enum QmTjRankId;
        const QString jun1 = "2024.06.01";
        QTest::newRow("purchase by quantity") << Cgrktj << false << jun1
            << QStringList{"3|板蓝根颗粒|4.00|46.40|67.60", "1|阿莫西林胶囊|3.00|25.50|38.40",
                           "5|藿香正气水|2.00|20.00|30.00", "2|复方甘草片|1.50|88.00|120.00", "9||1.00|10.00|15.00",
                           "4|维生素C片|||"};
        QTest::newRow("purchase by amount") << Cgrktj << true << jun1
            << QStringList{"2|复方甘草片|1.50|88.00|120.00", "3|板蓝根颗粒|4.00|46.40|67.60",
                           "1|阿莫西林胶囊|3.00|25.50|38.40", "5|藿香正气水|2.00|20.00|30.00", "9||1.00|10.00|15.00",
                           "4|维生素C片|||"};
        QTest::newRow("purchase, two months, by quantity") << Cgrktj << false << "2024.05.01"
            << QStringList{"2|复方甘草片|21.50|152.00|230.00", "1|阿莫西林胶囊|13.00|110.50|166.40",
                           "3|板蓝根颗粒|4.00|46.40|67.60", "5|藿香正气水|2.00|20.00|30.00", "9||1.00|10.00|15.00",
                           "4|维生素C片|||"};
        QTest::newRow("retail by quantity") << LsCktj << false << jun1
            << QStringList{"4|维生素C片|3.00|6.30|10.50|10.50||4.20", "3|板蓝根颗粒|2.00|23.20|33.80|30.42|3.38|7.22",
                           "5|藿香正气水|1.50|15.00|22.50|21.00|1.50|6.00", "9||1.25|12.50|18.75|18.75||6.25",
                           "2|复方甘草片|1.00|3.20|5.50||5.50|-3.20"};
        QTest::newRow("retail by received amount") << LsCktj << true << jun1
            << QStringList{"3|板蓝根颗粒|2.00|23.20|33.80|30.42|3.38|7.22", "5|藿香正气水|1.50|15.00|22.50|21.00|1.50|6.00",
                           "9||1.25|12.50|18.75|18.75||6.25", "4|维生素C片|3.00|6.30|10.50|10.50||4.20",
                           "2|复方甘草片|1.00|3.20|5.50||5.50|-3.20"};
        QTest::newRow("retail, first date after the last") << LsCktj << false << "2024.06.21" << QStringList{};
    }
    void rankingOfAPeriod()
    {
        QFETCH(QmTjRankId, kind);
        QFETCH(bool, byAmount);
        QFETCH(QString, first);
        QFETCH(QStringList, rows);
        QmTestFixture fx;
        fillRanking();
        OpenRank w(kind);
        w->Billdatest->SetValue(first);
        (byAmount ? w->Rg2 : w->Rg1)->click();
        QVERIFY(w->qryBill->Active());
        QCOMPARE(shownRows(w.w), rows);
        QCOMPARE(w->Frame->lbDatest_ed->text(), "查询期间：" + first + " 至 2024.06.20");
        QVERIFY(!w->qryBill->SQL().contains(first));
        QCOMPARE(w->qryBill->FieldByName("SPid")->Kind(), TQmFieldKind::Integer);
        QCOMPARE(w->qryBill->FieldByName("sl")->Kind(), TQmFieldKind::Currency);
        // Read for the templates, shown by no column.
        QVERIFY(w->qryBill->FindField("Fspdw"));
        QVERIFY(w->Sgbill->IndexOfFieldName("Fspdw") < 0);
    }

    void columnsAndTexts_data()
    {
        QTest::addColumn<QmTjRankId>("kind");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("texts");   // caption, title, chart title, report, alias, help title
        QTest::addColumn<bool>("history");
        QTest::newRow("purchase") << QmTjRankId::Cgrktj
            << QStringList{"商品ID", "商品名称", "规格", "商品类别", "剂型", "数量", "购进额", "预售额", "产地",
                           "拼音码", "五笔码"}
            << QStringList{"采购统计", "按药品采购排行情况汇总表", "按药品采购排行情况对比图", "902",
                           "采购药品排行汇总表", "103", "按药品采购排行情况汇总表"}
            << true;
        QTest::newRow("retail") << QmTjRankId::LsCktj
            << QStringList{"商品ID", "商品名称", "规格", "商品类别", "剂型", "数量", "成本额", "应收额", "实收额",
                           "优惠额", "利润额", "产地", "拼音码", "五笔码"}
            << QStringList{"零售统计", "按药品销售排行情况汇总表", "按药品销售排行情况对比图", "8021",
                           "零售药品排行汇总表", "110", "按药品销售排行情况汇总表"}
            << false;
    }
    void columnsAndTexts()
    {
        QFETCH(QmTjRankId, kind);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, texts);
        QFETCH(bool, history);
        QmTestFixture fx;
        fillRanking();
        OpenRank w(kind);
        QStringList shown;
        for (int i = 0; i < w->Sgbill->Columns()->Count(); ++i)
            shown << w->Sgbill->Columns()->Items(i)->Caption();
        QCOMPARE(shown, captions);
        const QmListFrameSpec &spec = w->Frame->Spec();
        QCOMPARE((QStringList{w->windowTitle(), w->Ptitle->text(), w->DBC->Shown().title, spec.print.reportId,
                              spec.print.alias, spec.helpId, spec.helpTitle}),
                 texts);
        QVERIFY(spec.print.gridReport);
        QCOMPARE(spec.closeFailure, history ? QmCloseFailure::Log : QmCloseFailure::Swallow);
        const QString page = HelpPageOfF1(w->Sgbill);
        QVERIFY2(page.contains(spec.helpTitle), qPrintable(page));
        // The sort buttons stand before the chart box; the history button,
        // where there is one, between 打印预览 and 退出.
        auto *bar = qobject_cast<QHBoxLayout *>(w->Rg1->parentWidget()->parentWidget()->layout());
        QVERIFY(bar);
        QVERIFY(bar->indexOf(w->Rg1->parentWidget()) < bar->indexOf(static_cast<QWidget *>(w->CbMode)));
        QCOMPARE(w->ActYpGjls != nullptr, history);
        QList<QAction *> tools = w->Frame->ToolBar->actions();
        if (history) {
            QCOMPARE(w->ActYpGjls->text(), QString("购进历史"));
            QCOMPARE(tools.indexOf(w->ActYpGjls), tools.indexOf(w->Frame->ActShowPrint) + 1);
            QCOMPARE(tools.indexOf(w->Frame->ActExit), tools.indexOf(w->ActYpGjls) + 1);
        }
    }

    // Which series draws, from which column, under which axis title, after
    // a run of clicks from the window as opened (bar, by quantity); the
    // series not drawn keeps the column it had.
    void chartFollowsTheSort_data()
    {
        QTest::addColumn<QmTjRankId>("kind");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QmTjSeries>("series");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("pie");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("firstMark");
        using enum QmTjRankId;
        using enum QmTjSeries;
        QTest::newRow("as opened") << Cgrktj << QStringList{} << Bar << "sl" << "sl" << "数量" << "4.00";
        QTest::newRow("bar by amount") << Cgrktj << QStringList{"Rg2"} << Bar << "Gje" << "sl" << "金额" << "88.00";
        QTest::newRow("pie by quantity") << Cgrktj << QStringList{"rg4"} << Pie << "sl" << "sl" << "数量" << "4.00";
        QTest::newRow("by amount, then pie") << Cgrktj << QStringList{"Rg2", "rg4"} << Pie << "Gje" << "Gje" << "金额"
                                             << "88.00";
        QTest::newRow("pie by amount, back to quantity")
            << Cgrktj << QStringList{"rg4", "Rg2", "Rg1"} << Pie << "sl" << "sl" << "数量" << "4.00";
        QTest::newRow("bar keeps amount while the pie shows quantity")
            << Cgrktj << QStringList{"Rg2", "rg4", "Rg1"} << Pie << "Gje" << "sl" << "数量" << "4.00";
        QTest::newRow("and the bar shows it again") << Cgrktj << QStringList{"Rg2", "rg4", "Rg1", "rg3"} << Bar << "sl"
                                                    << "sl" << "数量" << "4.00";
        QTest::newRow("retail pie by received amount")
            << LsCktj << QStringList{"rg4", "Rg2"} << Pie << "sl" << "Yhe" << "金额" << "30.42";
    }
    void chartFollowsTheSort()
    {
        QFETCH(QmTjRankId, kind);
        QFETCH(QStringList, clicks);
        QFETCH(QmTjSeries, series);
        QFETCH(QString, bar);
        QFETCH(QString, pie);
        QFETCH(QString, axis);
        QFETCH(QString, firstMark);
        QmTestFixture fx;
        fillRanking();
        QFile::remove(layoutPath(kind));
        OpenRank w(kind);
        for (const QString &name : clicks)
            w->findChild<QRadioButton *>(name)->click();
        const QmTjChartData &shown = w->DBC->Shown();
        QCOMPARE(shown.series, series);
        QCOMPARE(w->ChartSpec().barValue, bar);
        QCOMPARE(w->ChartSpec().pieValue, pie);
        QCOMPARE(shown.valueField, series == QmTjSeries::Bar ? bar : pie);
        QCOMPARE(shown.leftTitle, axis);
        QCOMPARE(shown.bottomTitle, QString("品名"));
        QCOMPARE(shown.marks.value(0), firstMark);
        // The list is ordered by what the chart shows.
        QCOMPARE(w->qryBill->FieldByName(shown.valueField)->DisplayTextAt(1), firstMark);
    }

    // Every row of the list is one bar, named under it by its own row (a
    // repeated name stays two bars, a product gone from the catalogue is
    // named by its id), however many rows there are: when they do not fit,
    // the scroll bar pages through them, each bar keeping a readable width,
    // its name and its value; the axis titles stay in the chart's frame.
    void barsFollowTheRows_data()
    {
        QTest::addColumn<int>("rows");   // 0: the nine rows of repeated names
        QTest::newRow("repeated names, a deleted product") << 0;
        QTest::newRow("1 row") << 1;
        QTest::newRow("60 rows") << 60;
        QTest::newRow("300 rows") << 300;
        QTest::newRow("3000 rows") << 3000;
    }
    void barsFollowTheRows()
    {
        QFETCH(int, rows);
        QmTestFixture fx;
        if (rows == 0)
            fillNamesThatRepeat();
        else
            fillProducts(rows);
        CurUserCode = "1001";
        CurUserName = "管理员";
        QFile::remove(layoutPath(QmTjRankId::LsCktj));
        OpenRank w(QmTjRankId::LsCktj);
        TQmTjChartView *chart = w->DBC;
        const QStringList names = rowNames(w->qryBill);
        QCOMPARE(names.size(), rows == 0 ? 9 : rows);
        if (rows == 0) {
            QCOMPARE(names.mid(1, 2), (QStringList{"复方甘草片", "复方甘草片"}));
            QCOMPARE(names.last(), QString("1009"));
        }
        QCOMPARE(chart->Shown().labels, names);
        SaveShot(w.w, QStringLiteral("ranking-chart-%1").arg(names.size()));

        const auto *axis = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        const QFont font = chart->font();
        QStringList seen;
        for (int page = 0;; ++page) {
            const int first = chart->FirstBar(), count = chart->BarCount();
            QVERIFY2(count > 0 && first <= seen.size(), qPrintable(QString::number(page)));
            QCOMPARE(int(axis->count()), count);
            QCOMPARE(barsIn(chart->Series1), count);
            QCOMPARE(int(chart->BarLabels().size()), count);
            QCOMPARE(int(chart->BarMarks().size()), count);
            // A readable width: a slanted name keeps apart from the next.
            QVERIFY(chart->chart()->plotArea().width() / count >= QFontMetricsF(font).height());
            for (int i = 0; i < count; ++i) {
                const QString drawn = chart->BarLabels()[std::size_t(i)]->text();
                QVERIFY2(readsAs(drawn, names[first + i]), qPrintable(drawn + " / " + names[first + i]));
                QCOMPARE(chart->BarMarks()[std::size_t(i)]->text(), chart->Shown().marks[first + i]);
            }
            seen += names.mid(seen.size(), first + count - seen.size());
            if (chart->ScrollBar->isHidden() || chart->ScrollBar->value() == chart->ScrollBar->maximum())
                break;
            chart->ScrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        QCOMPARE(seen, names);
        QCOMPARE(chart->ScrollBar->isHidden(), chart->BarCount() == names.size());

        // The titles in the frame: 品名 under the names, the value axis's at
        // the left of the plot.
        const QRectF frame = chart->chart()->sceneBoundingRect();
        const QRectF plot = chart->chart()->mapRectToScene(chart->chart()->plotArea());
        const QRectF bottom = chart->BottomTitle()->sceneBoundingRect();
        QCOMPARE(chart->BottomTitle()->text(), QString("品名"));
        QVERIFY(chart->BottomTitle()->isVisible());
        QVERIFY(frame.contains(bottom));
        for (const QGraphicsSimpleTextItem *label : chart->BarLabels())
            QVERIFY(label->sceneBoundingRect().bottom() <= bottom.top() + 0.5);
        QVERIFY(bottom.top() > plot.bottom());
        const QRectF left = chart->LeftTitle()->sceneBoundingRect();
        QCOMPARE(chart->LeftTitle()->text(), QString("数量"));
        QVERIFY(chart->LeftTitle()->isVisible());
        QVERIFY(frame.contains(left));
        QVERIFY(left.right() <= plot.left());
        const QRect inView = chart->mapFromScene(frame).boundingRect();
        QVERIFY2(chart->viewport()->rect().adjusted(0, 0, 1, 1).contains(inView),
                 qPrintable(QString("%1,%2 %3x%4 in %5x%6").arg(inView.x()).arg(inView.y()).arg(inView.width())
                                .arg(inView.height()).arg(chart->viewport()->width()).arg(chart->viewport()->height())));
    }

    // A window of a laptop's screen leaves the chart little height: the
    // names take only their share of it, the value axis keeps its numbers
    // apart, and names that fit stay whole.
    void lowChartKeepsItsPlot()
    {
        QmTestFixture fx;
        fillProducts(12);
        CurUserCode = "1001";
        CurUserName = "管理员";
        QFile::remove(layoutPath(QmTjRankId::LsCktj));
        OpenRank w(QmTjRankId::LsCktj);
        w.w->resize(1159, 680);   // as the window opens on a 1366x768 screen
        QApplication::processEvents();
        TQmTjChartView *chart = w->DBC;
        const QRectF frame = chart->chart()->rect();
        QVERIFY2(frame.height() < 300, qPrintable(QString::number(frame.height())));
        const QRectF plot = chart->chart()->plotArea();
        QVERIFY2(plot.height() >= frame.height() / 5, qPrintable(QString("%1 of %2").arg(plot.height()).arg(frame.height())));

        const auto *values = qobject_cast<QValueAxis *>(chart->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(values);
        const double span = values->max() - values->min();
        const bool dynamic = values->tickType() == QValueAxis::TicksDynamic;
        const double apart = dynamic ? plot.height() * values->tickInterval() / span
                                     : plot.height() / std::max(values->tickCount() - 1, 1);
        QVERIFY2(apart >= 2 * QFontMetricsF(chart->font()).height(), qPrintable(QString::number(apart)));
        QVERIFY(!dynamic || values->tickInterval() <= span);   // at least both ends numbered

        const QStringList names = rowNames(w->qryBill);
        for (int i = 0; i < chart->BarCount(); ++i)
            QCOMPARE(chart->BarLabels()[std::size_t(i)]->text(), names[chart->FirstBar() + i]);
    }

    // A new layout file opens by quantity with the bar; the sort chosen is
    // kept at closing and chosen again (listing by amount) at the next
    // opening.
    void sortOutlivesTheWindow()
    {
        QmTestFixture fx;
        fillRanking();
        const QmTjRankId id = QmTjRankId::LsCktj;
        QFile::remove(layoutPath(id));
        {
            OpenRank w(id);
            QVERIFY(w->Rg1->isChecked());
            QVERIFY(w->rg3->isChecked());
            QVERIFY(w->CbMode->isChecked());
            QCOMPARE(w->DBC->Shown().series, QmTjSeries::Bar);
            QCOMPARE(w->DBC->Shown().leftTitle, QString("数量"));
            w->Rg2->click();
        }
        QCOMPARE(layoutOption(id, "modesort"), QString("1"));
        QCOMPARE(layoutOption(id, "modetype"), QString("0"));
        {
            OpenRank w(id);
            QVERIFY(w->Rg2->isChecked());
            QCOMPARE(w->qryBill->FieldByName("SPid")->DisplayTextAt(1), QString("3"));
            QCOMPARE(w->DBC->Shown().valueField, QString("Yhe"));
            QCOMPARE(w->DBC->Shown().leftTitle, QString("金额"));
            QCOMPARE(w->DBC->Shown().title, QString("按药品销售排行情况对比图"));
            w->Rg1->click();
            w->rg4->click();
        }
        QCOMPARE(layoutOption(id, "modesort"), QString("0"));
        QCOMPARE(layoutOption(id, "modetype"), QString("1"));
        OpenRank w(id);
        QVERIFY(w->Rg1->isChecked());
        QCOMPARE(w->DBC->Shown().series, QmTjSeries::Pie);
        QCOMPARE(w->DBC->Shown().valueField, QString("sl"));
        QCOMPARE(w->qryBill->FieldByName("SPid")->DisplayTextAt(1), QString("4"));
    }

    // Preview hands the list, as listed, to the grid report under the alias.
    void previewGoesThroughTheGridReport()
    {
        QmTestFixture fx;
        fillRanking();
        TFrmQmPrint host;
        OpenRank w(QmTjRankId::Cgrktj);
        w->qryBill->SetRecNo(2);
        QString pageText;
        OnNextModal(w.w, [&](QDialog *d) {
            if (auto *preview = qobject_cast<TFrmQmReportPreview *>(d))
                for (const QmReportPage &page : preview->Document().pages)
                    pageText += page.plainText();
        });
        w->Frame->ActShowPrint->trigger();
        for (const char *text : {"按药品采购排行情况汇总表", "板蓝根颗粒", "阿莫西林胶囊", "46.40"})
            QVERIFY2(pageText.contains(QString::fromUtf8(text)), text);
        const QmReportData data = host.GridReportData();
        const QmReportDataSet *list = data.find("采购药品排行汇总表");
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 6);
        QCOMPARE(w->qryBill->RecNo(), 2);
        QVERIFY(!w->qryBill->ControlsDisabled());
    }

    void designOpensTheGridTemplates_data()
    {
        QTest::addColumn<QmTjRankId>("kind");
        QTest::addColumn<QString>("printId");
        QTest::addColumn<QString>("alias");
        QTest::newRow("purchase") << QmTjRankId::Cgrktj << "902" << "采购药品排行汇总表";
        QTest::newRow("retail") << QmTjRankId::LsCktj << "8021" << "零售药品排行汇总表";
    }
    void designOpensTheGridTemplates()
    {
        QFETCH(QmTjRankId, kind);
        QFETCH(QString, printId);
        QFETCH(QString, alias);
        QmTestFixture fx;
        fillRanking();
        TFrmQmPrint host;
        OpenRank w(kind);
        const QmShownPrintMode modes = PrintModeOpenedBy(w.w, w->Frame->ActPrintDesign);
        QCOMPARE(modes.printId, printId);
        QVERIFY(modes.grid);
        const QmReportData data = host.GridReportData();
        const QmReportDataSet *list = data.find(alias);
        QVERIFY(list);
        QCOMPARE(list->rowCount(), w->qryBill->RecordCount());
    }

    // 购进历史 on an empty list opens nothing.
    void historyOnAnEmptyList()
    {
        QmTestFixture fx;
        OpenRank w(QmTjRankId::Cgrktj);
        QCOMPARE(w->qryBill->RecordCount(), 0);
        bool opened = false;
        OnNextModal(w.w, [&](QDialog *) { opened = true; }, 20);
        w->ActYpGjls->trigger();
        QTest::qWait(300);
        QVERIFY(!opened);
        QVERIFY(fx.errors.isEmpty());
    }

    // Pictures (with QM_SHOT_DIR): bars by quantity, a pie by amount.
    void pictures_data()
    {
        QTest::addColumn<QmTjRankId>("kind");
        QTest::addColumn<bool>("pieByAmount");
        QTest::newRow("TFrmQmCgrktj") << QmTjRankId::Cgrktj << false;
        QTest::newRow("TFrmQmLsCktj") << QmTjRankId::LsCktj << true;
        QTest::newRow("TFrmQmCgrktj-pie") << QmTjRankId::Cgrktj << true;
        QTest::newRow("TFrmQmLsCktj-bar") << QmTjRankId::LsCktj << false;
    }
    void pictures()
    {
        QFETCH(QmTjRankId, kind);
        QFETCH(bool, pieByAmount);
        QmTestFixture fx;
        fillRanking();
        static const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "板蓝根颗粒", "维生素C片", "藿香正气水",
                                            "头孢克肟分散片", "布洛芬缓释胶囊", "蒙脱石散", "连花清瘟胶囊",
                                            "氯雷他定片", "奥美拉唑肠溶胶囊", "健胃消食片"};
        for (int p = 6; p <= 12; ++p)
            QmExec("INSERT INTO QmSpjk (Fspid, Fspmc, Fspgg, Fjx, FSplb, Fspcd, Fpym) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {p, QString::fromUtf8(names[p - 1]), "10粒*2板", "片剂", "西药", "广州白云山制药", "TBKW"});
        tj::purchase("CG2024062001", "2024.06.20", tj::Gk, "张明", "登帐");
        tj::sale("LS2024062001", "2024.06.20", "现金", "王丽", "零散客户");
        for (int p = 6; p <= 12; ++p) {
            tj::purchaseLine("CG2024062001", p, 3 * p, 7.5 * p * 3, 11.0 * p * 3);
            tj::saleLine("LS2024062001", p, 20 - p, 6.0 * (20 - p), 9.5 * (20 - p), 9.0 * (20 - p));
        }
        CurUserCode = "1001";
        CurUserName = "管理员";
        OpenRank w(kind);
        if (pieByAmount) {
            w->Rg2->click();
            w->rg4->click();
        }
        QVERIFY(w->qryBill->RecordCount() > 6);
        SaveShot(w.w, QTest::currentDataTag());
    }
};

QTEST_MAIN(TstRankings)
#include "tst_rankings.moc"
