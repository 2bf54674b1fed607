// Text, date and code helpers.
#include "QmClock.h"
#include "QmText.h"

#include <QRegularExpression>
#include <QtTest>

#include <limits>

// Qt Test runs each slot once per row that its matching _data slot adds, and QFETCH reads that
// row's columns by the names given to addColumn. A column's name or type must therefore match
// between the two slots.
class TstText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Spaces(n) gives an empty text for a zero or negative count rather than failing. Three gives
    // exactly three blanks.
    void spaces_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("negative") << -2 << "";
        QTest::newRow("zero") << 0 << "";
        QTest::newRow("three") << 3 << "   ";
    }
    void spaces()
    {
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(Spaces(n), expected);
    }

    // SplitAt splits at the first separator only. Its bool picks the side: false gives the part
    // before, true the part after. When no separator is found, including an empty one, the whole
    // text is the part before and the part after is empty.
    void splitAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("user entry") << "1001 张三" << " " << "1001" << "张三";
        QTest::newRow("no separator") << "abc" << "," << "abc" << "";
        QTest::newRow("first separator only") << "a,b,c" << "," << "a" << "b,c";
        QTest::newRow("separator first") << ",b" << "," << "" << "b";
        QTest::newRow("picker answer") << "G01&*&国药控股" << "&*&" << "G01" << "国药控股";
        QTest::newRow("empty text") << "" << "," << "" << "";
        QTest::newRow("empty separator") << "abc" << "" << "abc" << "";
        // Byte-wise, 0x7C ("|") is also the second byte of some GBK characters.
        QTest::newRow("no match inside a character") << "亅|x" << "|" << "亅" << "x";
    }
    void splitAt()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Both sides are checked on each row, so a row fixes the whole split and not just one
        // half.
        QCOMPARE(SplitAt(text, sep, false), before);
        QCOMPARE(SplitAt(text, sep, true), after);
    }

    // CopyFrom counts positions from 1 and in characters. In "2009.04.01", position 6 is the '0'
    // after the first dot, so the result is "04.01". A start of 0 acts like 1, and a start past
    // the end gives an empty text.
    void copyFrom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date tail") << "2009.04.01" << 6 << "04.01";
        QTest::newRow("from 1") << "abc" << 1 << "abc";
        QTest::newRow("from 0") << "abc" << 0 << "abc";
        QTest::newRow("past the end") << "abc" << 4 << "";
        QTest::newRow("Chinese") << "王小明" << 2 << "小明";
    }
    void copyFrom()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(QString, expected);
        QCOMPARE(CopyFrom(text, from), expected);
    }

    // GetPart returns the n-th field, counted from 1. A zero or negative n, or an n past the last
    // field, gives an empty text. Empty fields still count, so in "a,,c" field 2 is "" and field 3
    // is "c". A separator may be several characters long, and text with no separator is all of
    // field 1.
    void getPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("red") << "255,128,0" << "," << 1 << "255";
        QTest::newRow("green") << "255,128,0" << "," << 2 << "128";
        QTest::newRow("blue") << "255,128,0" << "," << 3 << "0";
        QTest::newRow("beyond the last") << "255,128,0" << "," << 4 << "";
        QTest::newRow("zero") << "255,128,0" << "," << 0 << "";
        QTest::newRow("negative") << "255,128,0" << "," << -1 << "";
        QTest::newRow("empty text") << "" << "," << 1 << "";
        QTest::newRow("empty field") << "a,,c" << "," << 2 << "";
        QTest::newRow("after an empty field") << "a,,c" << "," << 3 << "c";
        QTest::newRow("trailing separator") << "a," << "," << 2 << "";
        QTest::newRow("long separator") << "甲&*&乙&*&丙" << "&*&" << 2 << "乙";
        QTest::newRow("no separator") << "abc" << "," << 1 << "abc";
    }
    void getPart()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(GetPart(text, sep, n), expected);
    }

    // Between takes the text after the first left marker, up to the next right marker. With no
    // left marker the result is empty. With no right marker it runs to the end of the text.
    void between_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both markers") << "x<v>1.3</v>y" << "1.3";
        QTest::newRow("no left") << "x1.3</v>y" << "";
        QTest::newRow("no right") << "x<v>1.3" << "1.3";
        QTest::newRow("first pair") << "<v>a</v><v>b</v>" << "a";
    }
    void between()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Between(text, "<v>", "</v>"), expected);
    }

    // Only ASCII 0 to 9 count as digits here. Full-width and Arabic-Indic digits are refused,
    // though Unicode classes them as decimal digits. An empty text is false, not vacuously true.
    void isDigits_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("0012") << "0012" << true;
        QTest::newRow("12a") << "12a" << false;
        QTest::newRow("sign") << "-1" << false;
        QTest::newRow("blank") << " 1" << false;
        QTest::newRow("full-width digits") << "１２" << false;
        QTest::newRow("Arabic-Indic digit") << "\u0663" << false;
    }
    void isDigits()
    {
        QFETCH(QString, s);
        QFETCH(bool, expected);
        QCOMPARE(IsDigits(s), expected);
    }

    // withNegative is IsInteger(s, true); withoutNegative is IsInteger(s, false), which refuses
    // values below zero. The range is a 32-bit int: 2147483647 passes and 2147483648 fails.
    // Leading blanks are allowed, trailing ones are not. A '$' marks hex of at most eight digits.
    // "$FFFFFFFF" fills all 32 bits and so reads as -1, which is why it fails without negatives.
    // "-0" is zero, so it passes both ways.
    void isInteger_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<bool>("withNegative");
        QTest::addColumn<bool>("withoutNegative");
        QTest::newRow("-5") << "-5" << true << false;
        QTest::newRow("largest") << "2147483647" << true << true;
        QTest::newRow("one more than largest") << "2147483648" << false << false;
        QTest::newRow("smallest") << "-2147483648" << true << false;
        QTest::newRow("one less than smallest") << "-2147483649" << false << false;
        QTest::newRow("leading blanks") << "  12" << true << true;
        QTest::newRow("trailing blank") << "12 " << false << false;
        QTest::newRow("plus sign") << "+7" << true << true;
        QTest::newRow("minus zero") << "-0" << true << true;
        QTest::newRow("hex") << "$1F" << true << true;
        QTest::newRow("hex lower case") << "$ff" << true << true;
        QTest::newRow("hex all bits is -1") << "$FFFFFFFF" << true << false;
        QTest::newRow("hex too long") << "$100000000" << false << false;
        QTest::newRow("negative hex") << "-$10" << true << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("sign only") << "-" << false << false;
        QTest::newRow("dollar only") << "$" << false << false;
        QTest::newRow("decimal") << "1.5" << false << false;
        QTest::newRow("hex digit in decimal") << "1F" << false << false;
        QTest::newRow("full-width") << "１２" << false << false;
        QTest::newRow("blank after sign") << "- 5" << false << false;
    }
    void isInteger()
    {
        QFETCH(QString, s);
        QFETCH(bool, withNegative);
        QFETCH(bool, withoutNegative);
        QCOMPARE(IsInteger(s, true), withNegative);
        QCOMPARE(IsInteger(s, false), withoutNegative);
    }

    // These rows check the value TextToInt gives for texts that IsInteger accepts. For example,
    // "-$10" is minus hex 10, which is -16.
    void textToIntValues_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << " 42" << 42;
        // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not
        // fit in an int before the minus sign is applied.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("hex") << "$1F" << 31;
        QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
        QTest::newRow("negative hex") << "-$10" << -16;
    }
    void textToIntValues()
    {
        QFETCH(QString, s);
        QFETCH(int, value);
        // A refused text would give an empty optional, and that compares unequal to every value,
        // so the row fails.
        QCOMPARE(TextToInt(s), std::optional<int>(value));
    }

    // Whole numbers as the database and the fields hold them.
    void textToInt64_data()
    {
        // TextToInt64 differs from TextToInt here. It accepts blanks on both sides and the full
        // signed 64-bit range, but refuses '$' hex and decimals.
        QTest::addColumn<QString>("s");
        QTest::addColumn<QVariant>("value");   // invalid: refused
        QTest::newRow("blanks around") << " 42 " << QVariant(qint64(42));
        QTest::newRow("plus") << "+7" << QVariant(qint64(7));
        QTest::newRow("largest") << "9223372036854775807" << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest") << "-9223372036854775808" << QVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("one beyond") << "9223372036854775808" << QVariant();
        QTest::newRow("hex is not a database number") << "$1F" << QVariant();
        QTest::newRow("decimal") << "1.0" << QVariant();
        QTest::newRow("full-width") << "１２" << QVariant();
        QTest::newRow("sign only") << " - " << QVariant();
        QTest::newRow("empty") << "" << QVariant();
    }
    void textToInt64()
    {
        QFETCH(QString, s);
        QFETCH(QVariant, value);
        const std::optional<qint64> got = TextToInt64(s);
        // Whether a value came back is compared first. The value itself is compared only when both
        // sides have one.
        QCOMPARE(got.has_value(), value.isValid());
        if (got)
            QCOMPARE(*got, value.toLongLong());
    }

    // IncCode counts with 0-9 then A-Z. 9 steps to A, and Z wraps to 0 and carries one place left.
    // A carry past the first character is dropped, so "ZZ" gives "00" and keeps its length.
    // Trailing blanks are removed first. Any other character ends the carry and stays as it is.
    // When such a character is last, nothing changes at all, as with "z" or "9药".
    void incCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("next");
        QTest::newRow("0019") << "0019" << "001A";
        QTest::newRow("00AZ") << "00AZ" << "00B0";
        QTest::newRow("ZZ") << "ZZ" << "00";
        QTest::newRow("a9") << "a9" << "aA";
        QTest::newRow("aZ") << "aZ" << "a0";
        QTest::newRow("trailing blank") << "0019 " << "001A";
        QTest::newRow("product number") << "10001" << "10002";
        QTest::newRow("8") << "8" << "9";
        QTest::newRow("Y") << "Y" << "Z";
        QTest::newRow("lower case stops") << "z" << "z";
        QTest::newRow("punctuation stops the carry") << "A-Z" << "A-0";
        QTest::newRow("Chinese stops the carry") << "药Z" << "药0";
        QTest::newRow("Chinese last") << "9药" << "9药";
        // GBK B0 5A: byte-wise its second byte would count as "Z" and carry.
        QTest::newRow("Chinese ending in a Z byte") << "1癦" << "1癦";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "  " << "";
    }
    void incCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, next);
        QCOMPARE(IncCode(code), next);
    }

    // NextNumberAfter looks only at texts made wholly of ASCII digits. It takes the largest by
    // value and returns one more, with no leading zeros: "000002" and "000001" give "3". With no
    // such text it returns the given default, here "1001". The "beyond 64 bits" row shows that the
    // sum is not limited to a 64-bit integer.
    void nextNumberAfter_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "1001";
        QTest::newRow("only other texts") << QStringList{"A12", "", "12 3", "-5"} << "1001";
        QTest::newRow("value, not text order") << QStringList{"9999", "10000"} << "10001";
        QTest::newRow("leading zeros") << QStringList{"000002", "000001"} << "3";
        QTest::newRow("zero") << QStringList{"000"} << "1";
        QTest::newRow("carry into a new digit") << QStringList{"999"} << "1000";
        QTest::newRow("beyond 64 bits") << QStringList{"99999999999999999999", "5"} << "100000000000000000000";
        QTest::newRow("full-width digits are no digits") << QStringList{"１２３", "7"} << "8";
    }
    void nextNumberAfter()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, next);
        QCOMPARE(NextNumberAfter(texts, "1001"), next);
    }

    // RandomText(n) must give exactly n characters, each from 0-9 or a-z.
    void randomText_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("none") << 0;
        QTest::newRow("salt") << 6;
        QTest::newRow("long") << 200;
    }
    void randomText()
    {
        QFETCH(int, n);
        const QString s = RandomText(n);
        QCOMPARE(s.size(), n);
        QVERIFY(QRegularExpression("^[0-9a-z]*$").match(s).hasMatch());
        // The two draws are compared only for the long text. At length 0 both are always empty,
        // and a match between two 200-character draws from 36 symbols is not a practical outcome.
        if (n >= 200)
            QVERIFY(RandomText(n) != s);
    }

    // Month, year and leap-day ends.
    void dateTexts_data()
    {
        // today is in yyyy.MM.dd form and month in yyyy.MM form. plusDays and plusYears are the
        // expected texts for TodayPlusDays(days) and TodayPlusYears(years). hourMin and time are
        // the clock read as HH:mm and HH:mm:ss.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("plusDays");
        QTest::addColumn<int>("years");
        QTest::addColumn<QString>("plusYears");
        QTest::addColumn<QString>("hourMin");
        QTest::addColumn<QString>("time");
        // Rows that do not pass a time get 09:05:07.
        const auto at = [](int y, int m, int d, int h = 9, int n = 5, int s = 7) {
            return QDateTime(QDate(y, m, d), QTime(h, n, s));
        };
        QTest::newRow("month end") << at(2009, 1, 31) << "2009.01.31" << "2009.01" << 1 << "2009.02.01" << 2
                                   << "2011.01.31" << "09:05" << "09:05:07";
        QTest::newRow("year end") << at(2008, 12, 31, 23, 59, 59) << "2008.12.31" << "2008.12" << 1
                                  << "2009.01.01" << 1 << "2009.12.31" << "23:59" << "23:59:59";
        QTest::newRow("back over February") << at(2009, 3, 1, 0, 0, 0) << "2009.03.01" << "2009.03" << -1
                                            << "2009.02.28" << -1 << "2008.03.01" << "00:00" << "00:00:00";
        QTest::newRow("back to a leap day") << at(2008, 3, 1) << "2008.03.01" << "2008.03" << -1 << "2008.02.29"
                                            << 0 << "2008.03.01" << "09:05" << "09:05:07";
        // Days go through the calendar: 2008 is a leap year, so 365 days from 2008.02.29 lands on
        // 2009.02.28. The years column instead expects only the year to change, giving 2009.02.29.
        QTest::newRow("leap day plus a year") << at(2008, 2, 29, 13, 0, 0) << "2008.02.29" << "2008.02" << 365
                                              << "2009.02.28" << 1 << "2009.02.29" << "13:00" << "13:00:00";
        QTest::newRow("back over a year") << at(2009, 1, 1) << "2009.01.01" << "2009.01" << -30 << "2008.12.02"
                                          << 2 << "2011.01.01" << "09:05" << "09:05:07";
    }
    void dateTexts()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, today);
        QFETCH(QString, month);
        QFETCH(int, days);
        QFETCH(QString, plusDays);
        QFETCH(int, years);
        QFETCH(QString, plusYears);
        QFETCH(QString, hourMin);
        QFETCH(QString, time);
        // Every date and time text below reads "now" from this fixed function instead of the
        // system clock, so the expected texts do not depend on when the test runs.
        SetQmClock([=] { return now; });
        QCOMPARE(TodayStr(), today);
        QCOMPARE(ThisMonthStr(), month);
        QCOMPARE(TodayPlusDays(days), plusDays);
        QCOMPARE(TodayPlusYears(years), plusYears);
        QCOMPARE(NowHourMinStr(), hourMin);
        QCOMPARE(NowTimeStr(), time);
        // The empty function is set back after the checks, so later tests in this run do not keep
        // seeing the fixed time.
        SetQmClock({});
    }

    // ToGbk and FromGbk convert between QString and GB18030 bytes, and each row checks both
    // directions. ASCII passes through unchanged. The last row is a character outside two-byte
    // GBK, which GB18030 writes in four bytes.
    void gbkBorder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "QmError.log" << QByteArray("QmError.log");
        QTest::newRow("GBK") << "模块：" << QByteArray("\xc4\xa3\xbf\xe9\xa3\xba");
        QTest::newRow("beyond GBK") << QString::fromUcs4(U"\U00020000") << QByteArray("\x95\x32\x82\x36");
    }
    void gbkBorder()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToGbk(text), bytes);
        QCOMPARE(FromGbk(bytes), text);
    }
};

// The guiless main creates a QCoreApplication, so none of these tests may create widgets.
QTEST_GUILESS_MAIN(TstText)
#include "tst_text.moc"
