// What the main window derives from texts and the database: colours from
// colour texts, the reminder of unposted bills with today's takings, the clock.
#include "QmClock.h"
#include "QmErrors.h"
#include "QmMain.h"
#include "QmMainStatus.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QtTest>

// Lets QmUnpostedCounts serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(QmUnpostedCounts)

namespace {
// A fixed moment whose time is 08:05:07. Its day is the one addBill writes as Djrq, so rows with
// that date count as today's.
const QDateTime Noon(QDate(2024, 3, 9), QTime(8, 5, 7));

void addBill(const QString &table, const QString &id, const QString &state)
{
    QmExec("insert into " + table + " (DjID, Djrq, State) values (?, ?, ?)", {id, "2024.03.09", state});
}

void addSale(const QString &id, const QString &date, double total)
{
    QmExec("insert into T2_YpLsCk (DjID, Djrq, State, GjeSum) values (?, ?, '登帐', ?)", {id, date, total});
}
} // namespace

class TstMainStatus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("white") << "255,255,255" << QColor(255, 255, 255);
        QTest::newRow("order is red, green, blue") << "1,2,3" << QColor(1, 2, 3);
        QTest::newRow("leading blanks") << " 1, 2, 3" << QColor(1, 2, 3);
        // Each part is cut to its lowest byte: 256 gives 0, 257 gives 1 and -1 gives 255.
        QTest::newRow("lowest byte") << "256,257,-1" << QColor(0, 1, 255);
        // A leading '$' reads the part as hexadecimal, so "$10" is 16.
        QTest::newRow("hexadecimal part") << "$10,0,0" << QColor(16, 0, 0);
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        QCOMPARE(TextToColor(text), expected);
    }

    void badColourTextsRaise_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two parts") << "1,2";
        QTest::newRow("letters") << "a,b,c";
        QTest::newRow("empty") << "";
        QTest::newRow("blank part") << "1,,3";
        QTest::newRow("decimal") << "1.5,2,3";
    }
    void badColourTextsRaise()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(EConvertError, TextToColor(text));
    }

    void reminderTexts_data()
    {
        QTest::addColumn<QmUnpostedCounts>("counts");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QmUnpostedCounts{} << "0" << "";
        // Each count part ends with two blanks, so a text of counts alone ends in them; the
        // takings part has nothing after it.
        QTest::newRow("receipts, a loss report and sales")
            << QmUnpostedCounts{3, 0, 1, 0, 0, 0} << "12.5" << "入库单3条未审核  报损单1条未审核  今日金额:12.5";
        QTest::newRow("all six kinds")
            << QmUnpostedCounts{1, 2, 3, 4, 5, 6} << "0"
            << "入库单1条未审核  初装单2条未审核  报损单3条未审核  盘点单4条未审核  拆零单5条未审核  调价单6条未审核  ";
        QTest::newRow("smallest takings") << QmUnpostedCounts{} << "0.0001" << "今日金额:0.0001";
        QTest::newRow("whole takings") << QmUnpostedCounts{} << "300" << "今日金额:300";
        // Takings of zero or below add nothing, so -5 leaves the text empty.
        QTest::newRow("returns outweigh sales") << QmUnpostedCounts{} << "-5" << "";
    }
    void reminderTexts()
    {
        QFETCH(QmUnpostedCounts, counts);
        QFETCH(QString, today);
        QFETCH(QString, expected);
        QCOMPARE(ReminderText(counts, Currency::fromString(today)), expected);
    }

    void remindersReadTheDatabase()
    {
        QmTestFixture fx;
        SetQmClock([] { return Noon; });
        QCOMPARE(ReadReminders(), QString());
        // RK1 to RK3 are waiting and count 3, posted RK4 is left out, draft BS1 counts as one loss
        // report and posted DJ1 adds nothing. Today's sales give 10 + 2.5 = 12.5; yesterday's 99
        // is left out.
        for (const char *id : {"RK1", "RK2", "RK3"})
            addBill("T2_Cgrkd", id, "待核");
        addBill("T2_Cgrkd", "RK4", "登帐");   // posted: not reminded
        addBill("T2_YpBs", "BS1", "草稿");
        addBill("T2_YpDj", "DJ1", "登帐");
        addSale("LS1", "2024.03.09", 10);
        addSale("LS2", "2024.03.09", 2.5);
        addSale("LS3", "2024.03.08", 99);   // yesterday
        QCOMPARE(ReadReminders(), QStringLiteral("入库单3条未审核  报损单1条未审核  今日金额:12.5"));
    }

    void failingReminderStatementRaises_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("a count") << "T2_YpPd";
        QTest::newRow("the takings") << "T2_YpLsCk";
    }
    void failingReminderStatementRaises()
    {
        QFETCH(QString, table);
        QmTestFixture fx;
        // With one table gone its statement fails, and the failure leaves ReadReminders as
        // EDatabaseError instead of being swallowed.
        QmExec("drop table " + table);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ReadReminders());
    }

    void clockText()
    {
        // Month, day and time parts are zero-padded to two digits, as in 08:05:07.
        QCOMPARE(ClockText(Noon), QStringLiteral("2024年03月09日 08:05:07"));
    }
};

QTEST_GUILESS_MAIN(TstMainStatus)
#include "tst_mainstatus.moc"
