// The names under the bars of a chart: dates of one year shortened to 月.日,
// names level while they fit their bars and slanted otherwise, shortened
// with a visible "…" only where longer than the room for them.
#include "QmChartLabels.h"

#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QtTest>

class TstChartLabels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shortNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("dates of one year") << QStringList{"2024.05.01", "2024.05.30", "2024.06.02"}
                                           << QStringList{"05.01", "05.30", "06.02"};
        QTest::newRow("dates of two years") << QStringList{"2023.12.31", "2024.01.02"}
                                            << QStringList{"2023.12.31", "2024.01.02"};
        QTest::newRow("a name among dates") << QStringList{"2024.05.01", "现金"} << QStringList{"2024.05.01", "现金"};
        QTest::newRow("an empty name among dates") << QStringList{"2024.05.01", ""} << QStringList{"2024.05.01", ""};
        QTest::newRow("names") << QStringList{"王丽", "王丽", ""} << QStringList{"王丽", "王丽", ""};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }
    void shortNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, shown);
        QCOMPARE(ShortChartLabels(names), shown);
    }

    // Level while every name fits its bar; slanted otherwise, where only a
    // name longer than the room is shortened, its beginning kept.
    void plan_data()
    {
        QTest::addColumn<double>("slotChars");   // a bar's width, in ideographs
        QTest::addColumn<bool>("slanted");
        QTest::addColumn<QStringList>("drawn");
        const QString ellipsis(QChar(0x2026));   // in the room of eight ideographs
        QTest::newRow("wide bars: level, whole") << 12.0 << false
                                                 << QStringList{"阿莫西林胶囊", "厦门鹭燕医药股份有限公司", ""};
        QTest::newRow("narrow bars: slanted, the long name short")
            << 3.0 << true << QStringList{"阿莫西林胶囊", "厦门鹭燕医药" + ellipsis, ""};
    }
    void plan()
    {
        QFETCH(double, slotChars);
        QFETCH(bool, slanted);
        QFETCH(QStringList, drawn);
        QFont font;
        font.setPixelSize(12);
        const double em = QFontMetricsF(font).horizontalAdvance(QChar(0x4E2D));
        const QStringList names{"阿莫西林胶囊", "厦门鹭燕医药股份有限公司", ""};
        const QmBarLabelPlan plan = PlanBarLabels(names, font, slotChars * em + 5, 8 * em);
        QCOMPARE(plan.slanted, slanted);
        QCOMPARE(plan.texts, drawn);
        QVERIFY(plan.band > 0);
        if (slanted)
            QVERIFY(plan.band <= SlantedLabelBand(font, 8 * em) + 0.5);

        // Each stands under its own bar, below the axis, in order.
        QGraphicsRectItem parent;
        const double slot = slotChars * em + 5;
        const auto items = PlaceBarLabels(&parent, plan, font, 10, slot, 100);
        QCOMPARE(int(items.size()), names.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->text(), drawn[int(i)]);
            const QRectF box = items[i]->mapRectToParent(items[i]->boundingRect());
            QVERIFY(box.top() >= 100 - 0.5);
            QVERIFY(box.bottom() <= 100 + plan.band + 0.5);
            // Its end lies in its bar's place.
            const double end = slanted ? box.right() : box.center().x();
            QVERIFY2(end >= 10 + i * slot && end <= 10 + (i + 1) * slot + 1, qPrintable(QString::number(end)));
        }
    }
};

QTEST_MAIN(TstChartLabels)
#include "tst_chartlabels.moc"
