// The date-text functions and the process-wide date formats.
#include "KipDateText.h"
#include "QmClock.h"

#include <QtTest>

using namespace KipDateText;

// Exercises the KipDateText free functions together with its process-wide format variables, which
// all slots of this object share.
class TstDateText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before each test function and each data row, so every check sees the clock
    // fixed at 2009-06-15 10:00 and results that depend on today's date stay stable.
    void init() { SetQmClock([] { return QDateTime(QDate(2009, 6, 15), QTime(10, 0)); }); }
    // Hands SetQmClock an empty function after each test, pairing it with the fixed clock that
    // init installs.
    void cleanup() { SetQmClock({}); }

    void startUpFormats()
    {
        // These are seeded with another pattern and an empty list first, so the comparisons below
        // prove that InitDateTextFormats overwrites both values rather than keeping earlier ones.
        ShortDateFormat = QStringLiteral("DD/MM/YYYY");
        TrueBoolStrs.clear();
        InitDateTextFormats();
        QCOMPARE(ShortDateFormat, QStringLiteral("YYYY.MM.DD"));
        QCOMPARE(ShortTimeFormat, QStringLiteral("HH:NN:SS"));
        QCOMPARE(DateSeparator, QChar(u'.'));
        QCOMPARE(TimeSeparator, QChar(u':'));
        // The strings accepted as true after start-up, in this order.
        QCOMPARE(TrueBoolStrs, QStringList({"True", "T"}));

        // With the formats just installed, output pads every part to two digits: April 1 gives
        // "2009.04.01" and 7:05:09 gives "07:05:09".
        QCOMPARE(DateToStr(QDate(2009, 4, 1)), QStringLiteral("2009.04.01"));
        QCOMPARE(TimeToStr(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
        QDate d;
        // Parsing is looser than formatting: unpadded parts such as "4" and "1" are read as month
        // 4 and day 1.
        QVERIFY(TryStrToDate(QStringLiteral("2009.4.1"), &d));
        QCOMPARE(d, QDate(2009, 4, 1));
        // With the clock fixed in 2009 by init, the two-digit year 09 becomes 2009.
        QVERIFY(TryStrToDate(QStringLiteral("09.04.01"), &d));   // the current century
        QCOMPARE(d, QDate(2009, 4, 1));
        // A different separator and a missing day both make TryStrToDate return false.
        QVERIFY(!TryStrToDate(QStringLiteral("2009-04-01"), &d));
        QVERIFY(!TryStrToDate(QStringLiteral("2009.04"), &d));
    }

    // Each row holds the text, whether TryStrToBool accepts it, and the value it should yield. "T"
    // is accepted but "F" is not, so the true and false word lists are not mirror images.
    void boolTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("value");
        QTest::newRow("True") << "True" << true << true;
        QTest::newRow("T") << "T" << true << true;
        // Lower-case "t" is also accepted, so matching against the true strings ignores case.
        QTest::newRow("lower t") << "t" << true << true;
        QTest::newRow("False") << "False" << true << false;
        // Digits are read as numbers: "1" gives true and "0" gives false.
        QTest::newRow("number") << "1" << true << true;
        QTest::newRow("zero") << "0" << true << false;
        QTest::newRow("F is no false string") << "F" << false << false;
        QTest::newRow("yes") << "yes" << false << false;
    }
    void boolTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, value);
        // v starts at the opposite of the expected value, so a call that leaves v untouched cannot
        // pass by chance.
        bool v = !value;
        QCOMPARE(TryStrToBool(text, &v), ok);
        // v is checked only when the call succeeds; what a failed call leaves in v is not
        // asserted.
        if (ok)
            QCOMPARE(v, value);
    }

    void textPieces()
    {
        // CopyFrom counts its start from 1: position 3 of "abcdef" is 'c', so the result is
        // "cdef". Start 0 returns the whole text, and a start past the end returns an empty
        // string.
        QCOMPARE(CopyFrom("abcdef", 3), QStringLiteral("cdef"));
        QCOMPARE(CopyFrom("abc", 0), QStringLiteral("abc"));
        QCOMPARE(CopyFrom("abc", 9), QString());
        QCOMPARE(RepeatText(3, "ab"), QStringLiteral("ababab"));
        QCOMPARE(RepeatText(0, "ab"), QString());
        // PadLeft both fills and cuts. "7" widened to 2 becomes "07", and "12345" cut to 4 keeps
        // its leading characters, "1234".
        QCOMPARE(PadLeft("7", 2, u'0'), QStringLiteral("07"));
        QCOMPARE(PadLeft("12345", 4, u'0'), QStringLiteral("1234"));   // cut first
        // PadRight fills at the end, so "20" widened to 4 becomes "2000". A negative width yields
        // an empty string.
        QCOMPARE(PadRight("20", 4, u'0'), QStringLiteral("2000"));
        QCOMPARE(PadRight("abc", -1, u'0'), QString());
        QCOMPARE(IntToStrZero(5, 4), QStringLiteral("0005"));
        // The year, month and day are the dot-separated pieces. When only two pieces exist,
        // DayPart returns an empty string.
        QCOMPARE(YearPart("2009.04.15"), QStringLiteral("2009"));
        QCOMPARE(MonthPart("2009.04.15"), QStringLiteral("04"));
        QCOMPARE(DayPart("2009.04.15"), QStringLiteral("15"));
        QCOMPARE(DayPart("2009.04"), QString());
        // Clamp pulls a value into the inclusive range 1..12, and InRange accepts both ends of
        // that range.
        QCOMPARE(Clamp(13, 1, 12), 12);
        QCOMPARE(Clamp(0, 1, 12), 1);
        QCOMPARE(Clamp(5, 1, 12), 5);
        QVERIFY(InRange(1, 1, 12) && InRange(12, 1, 12) && !InRange(13, 1, 12));
    }

    void splitFirst()
    {
        // SplitFirst cuts at the first separator: head receives the text before it, and the source
        // keeps only what follows.
        QString s = QStringLiteral("2009.4.30"), head;
        QVERIFY(SplitFirst(s, head, "."));
        QCOMPARE(head, QStringLiteral("2009"));
        QCOMPARE(s, QStringLiteral("4.30"));
        // With no separator, the whole text goes to head, the source is emptied, and the call
        // still returns true.
        QString none = QStringLiteral("2009");
        QVERIFY(SplitFirst(none, head, "."));
        QCOMPARE(head, QStringLiteral("2009"));
        QVERIFY(none.isEmpty());
        // With a leading separator the call returns false, yet it still removes the separator from
        // the source, leaving "5".
        QString lead = QStringLiteral(".5");
        QVERIFY(!SplitFirst(lead, head, "."));
        QCOMPARE(lead, QStringLiteral("5"));
    }

    void daysInMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("January") << 2009 << 1 << 31;
        QTest::newRow("February") << 2009 << 2 << 28;
        // 2008 is divisible by 4, so its February has 29 days. 1900 is a century year not
        // divisible by 400, so it has 28.
        QTest::newRow("leap February") << 2008 << 2 << 29;
        QTest::newRow("1900 no leap") << 1900 << 2 << 28;
        QTest::newRow("April") << 2009 << 4 << 30;
        // A month outside 1..12 or a year of 0 does not fail; both rows fall back to 31 days.
        QTest::newRow("no month") << 2009 << 13 << 31;
        QTest::newRow("no year") << 0 << 2 << 31;
    }
    void daysInMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(DaysInMonth(year, month), days);
    }

    void formats()
    {
        // A short year text is padded on the right, so "20" becomes "2000", and the month always
        // gets two digits.
        QCOMPARE(FormatYearMonth(2009, 4), QStringLiteral("2009.04"));
        QCOMPARE(FormatYearMonthText("20", "4"), QStringLiteral("2000.04"));
        // A zero day is dropped unless the last argument is true, in which case it is written as
        // "00". A zero month drops both month and day, and all zeros give an empty string.
        QCOMPARE(FormatDateInts(2009, 4, 1, false), QStringLiteral("2009.04.01"));
        QCOMPARE(FormatDateInts(2009, 4, 0, true), QStringLiteral("2009.04.00"));
        QCOMPARE(FormatDateInts(2009, 4, 0, false), QStringLiteral("2009.04"));
        QCOMPARE(FormatDateInts(2009, 0, 0, false), QStringLiteral("2009"));
        QCOMPARE(FormatDateInts(0, 0, 0, false), QString());
        QCOMPARE(FormatDateTexts("2009", "4", "1", false), QStringLiteral("2009.04.01"));
        QCOMPARE(FormatDateTexts("2009", "4", "", false), QStringLiteral("2009.04"));
        QCOMPARE(FormatDateTexts("2", "", "", false), QStringLiteral("2000"));
        QCOMPARE(FormatDateTexts("", "", "", false), QString());
        // With the flag set, the missing month and day are written as "00.00" instead of being
        // dropped.
        QCOMPARE(FormatDateTexts("2009", "", "", true), QStringLiteral("2009.00.00"));
    }

    void normalizeDate_data()
    {
        QTest::addColumn<QString>("ys");
        QTest::addColumn<QString>("ms");
        QTest::addColumn<QString>("ds");
        QTest::addColumn<bool>("roll");
        QTest::addColumn<QString>("result");
        // A typed year is padded on the right to four digits, so "9" means 9000, not 0009.
        QTest::newRow("typed 20 is 2000") << "20" << "" << "" << false << "2000";
        QTest::newRow("typed 9 is 9000") << "9" << "" << "" << false << "9000";
        QTest::newRow("year and month") << "2009" << "4" << "" << false << "2009.04";
        // A month outside 1..12 carries whole years: 13 becomes January of 2010, 24 becomes
        // December of 2010, 0 becomes December of 2008, and -12 moves back two years to December
        // 2007.
        QTest::newRow("month 13 carries") << "2009" << "13" << "" << false << "2010.01";
        QTest::newRow("month 24 is December") << "2009" << "24" << "" << false << "2010.12";
        QTest::newRow("month 0 is December before") << "2009" << "0" << "" << false << "2008.12";
        QTest::newRow("month -1") << "2009" << "-1" << "" << false << "2008.11";
        QTest::newRow("month -12") << "2009" << "-12" << "" << false << "2007.12";
        QTest::newRow("full date") << "2009" << "04" << "15" << false << "2009.04.15";
        // Without rolling, a day outside the month is clamped into 1..DaysInMonth: 30 February
        // 2009 becomes the 28th, and day 0 becomes the 1st.
        QTest::newRow("day past the month clamps") << "2009" << "02" << "30" << false << "2009.02.28";
        QTest::newRow("day 0 clamps") << "2009" << "03" << "0" << false << "2009.03.01";
        // With rolling, the surplus moves into the next or previous month: January 32 becomes 1
        // February, and day 0 of March becomes 28 February 2009.
        QTest::newRow("32 January rolls") << "2009" << "01" << "32" << true << "2009.02.01";
        QTest::newRow("day 0 rolls back") << "2009" << "03" << "0" << true << "2009.02.28";
        QTest::newRow("roll over the year") << "2009" << "12" << "32" << true << "2010.01.01";
        // Non-numeric month and day behave as 0 here: month "x" gives December of 2008, and day
        // "y" clamps to 1.
        QTest::newRow("not a number") << "2009" << "x" << "y" << false << "2008.12.01";
        // Years stay inside 1..9999: no year 0, no wrap of 10000 into 1000.
        QTest::newRow("year 0") << "0" << "05" << "10" << false << "0001.05.10";
        QTest::newRow("year 0 alone") << "0000" << "" << "" << false << "0001";
        // At the lower edge, month 0 of year 1 stays January of year 1 rather than moving to a
        // year 0.
        QTest::newRow("month 0 of year 1") << "0001" << "0" << "" << false << "0001.01";
        QTest::newRow("month 0 of year 1 with day") << "0001" << "0" << "15" << false << "0001.01.01";
        // At the upper edge, carrying and rolling stop at 9999: month 13 stays December, and day
        // 32 of December stays the 31st.
        QTest::newRow("month 13 of 9999") << "9999" << "13" << "" << false << "9999.12";
        QTest::newRow("day roll past 9999") << "9999" << "12" << "32" << true << "9999.12.31";
        QTest::newRow("day roll before year 1") << "0001" << "01" << "0" << true << "0001.01.01";
    }
    void normalizeDate()
    {
        QFETCH(QString, ys);
        QFETCH(QString, ms);
        QFETCH(QString, ds);
        QFETCH(bool, roll);
        QFETCH(QString, result);
        QCOMPARE(NormalizeDate(ys, ms, ds, roll), result);
    }

    // IsDateText accepts only the full padded YYYY.MM.DD form of a real calendar date. "2009.4.1"
    // fails here even though TryStrToDate accepts it.
    void isDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("date") << "2009.04.01" << true;
        QTest::newRow("leap day") << "2008.02.29" << true;
        QTest::newRow("30 February") << "2009.02.30" << false;
        QTest::newRow("short form") << "2009.4.1" << false;
        QTest::newRow("month 13") << "2009.13.01" << false;
        QTest::newRow("year 0") << "0000.01.01" << false;
        QTest::newRow("other separator") << "2009-04-01" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isDateText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsDateText(text), valid);
    }

    // NormalizeBound trims blanks, pads the month, clamps the day to its month and caps the year
    // at 9999. A month outside 1..12 drops both month and day, and blank or non-numeric text gives
    // an empty string.
    void normalizeBound_data()
    {
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("year") << "2009" << "2009";
        QTest::newRow("short month") << "2009.4" << "2009.04";
        QTest::newRow("30 February") << "2009.2.30" << "2009.02.28";
        QTest::newRow("blanks") << " 2009.04.15 " << "2009.04.15";
        QTest::newRow("month 13 drops month and day") << "2009.13.05" << "2009";
        QTest::newRow("month 0 drops month and day") << "2009.0.05" << "2009";
        QTest::newRow("no number") << "abc" << "";
        QTest::newRow("five-digit year") << "12345.01.01" << "9999.01.01";
    }
    void normalizeBound()
    {
        QFETCH(QString, bound);
        QFETCH(QString, result);
        QCOMPARE(NormalizeBound(bound), result);
    }

    // ClampToRange compares at the precision of each bound. A year-only bound moves only the year,
    // a month bound moves year and month and then clamps the day, and a full bound replaces the
    // whole date.
    void clampToRange_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("minDate");
        QTest::addColumn<QString>("maxDate");
        QTest::addColumn<QString>("result");
        QTest::newRow("no bounds") << "2009.05.31" << "" << "" << "2009.05.31";
        // An empty value is replaced by the lower bound exactly as written.
        QTest::newRow("empty gives the lower bound") << "" << "2009.01" << "" << "2009.01";
        QTest::newRow("short year padded") << "20" << "" << "" << "2000";
        QTest::newRow("above a full bound") << "2010.05.31" << "" << "2009.04.15" << "2009.04.15";
        QTest::newRow("above a year bound keeps month and day")
            << "2010.05.31" << "" << "2009" << "2009.05.31";
        // 2009.05.31 is above the month bound 2009.04, so it moves to April, and day 31 clamps to
        // 30.
        QTest::newRow("above a month bound keeps the day")
            << "2009.05.31" << "" << "2009.04" << "2009.04.30";
        // A value with only year and month keeps that precision even against a full bound: 2009.05
        // becomes 2009.04, not 2009.04.15.
        QTest::newRow("month above a full bound") << "2009.05" << "" << "2009.04.15" << "2009.04";
        QTest::newRow("inside") << "2009.03.31" << "2009.01.01" << "2009.04.15" << "2009.03.31";
        QTest::newRow("below a full bound") << "2008.12.31" << "2009.01.01" << "" << "2009.01.01";
        // 2008.02.29 moves up to year 2009, where February has only 28 days, so the day clamps.
        QTest::newRow("below a year bound") << "2008.02.29" << "2009" << "" << "2009.02.28";
        // The same year as a year-only upper bound is not above it, so the value is left as it is.
        QTest::newRow("same year as the year bound") << "2009.12.31" << "" << "2009" << "2009.12.31";
    }
    void clampToRange()
    {
        QFETCH(QString, value);
        QFETCH(QString, minDate);
        QFETCH(QString, maxDate);
        QFETCH(QString, result);
        QCOMPARE(ClampToRange(value, minDate, maxDate), result);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so these tests create no widgets.
QTEST_GUILESS_MAIN(TstDateText)
#include "tst_datetext.moc"
