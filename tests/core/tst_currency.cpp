// Money as fixed point and the number-to-text rule: conversions from text and
// from floating point (halves to even), back to text, arithmetic and the plain
// decimal text of floating-point numbers.
#include "Currency.h"
#include "QmErrors.h"

#include <QtTest>

#include <limits>

// Registering the type lets Currency be a QTest column and be fetched with QFETCH in the
// arithmetic rows below.
Q_DECLARE_METATYPE(Currency)

namespace {
// Builds a value straight from ten-thousandths, so raw(12345) is 1.2345 and raw(1) is the smallest
// unit.
Currency raw(std::int64_t r)
{
    return Currency::fromRaw(r);
}
} // namespace

class TstCurrency : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The fifth decimal decides the rounding: "1.23445" is 12344.5 units, a tie that goes to the
    // even 12344; "1.23455" is 12345.5 and goes to 12346; "1.234451" is past the tie and gives
    // 12345; "0.00015" is 1.5 units and gives 2.
    void fromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");   // ten-thousandths
        QTest::newRow("whole") << "12" << qint64(120000);
        QTest::newRow("four decimals") << "1.2345" << qint64(12345);
        QTest::newRow("half rounds to even, down") << "1.23445" << qint64(12344);
        QTest::newRow("half rounds to even, up") << "1.23455" << qint64(12346);
        QTest::newRow("above half") << "1.234451" << qint64(12345);
        QTest::newRow("negative half") << "-1.23455" << qint64(-12346);
        QTest::newRow("half of the smallest unit") << "0.00005" << qint64(0);
        QTest::newRow("one and a half units") << "0.00015" << qint64(2);
        QTest::newRow("far digit breaks the tie")
            << "0.000050000000000000000000000000000000001" << qint64(1);
        QTest::newRow("blanks around") << "  2.5 " << qint64(25000);
        QTest::newRow("plus sign") << "+3" << qint64(30000);
        QTest::newRow("leading point") << ".5" << qint64(5000);
        QTest::newRow("trailing point") << "7." << qint64(70000);
        QTest::newRow("exponent") << "1.5E3" << qint64(15000000);
        QTest::newRow("negative exponent") << "1.5e-3" << qint64(15);
        // The largest accepted text is the largest qint64 read as ten-thousandths; one unit more
        // is among the refused inputs.
        QTest::newRow("largest") << "922337203685477.5807" << std::numeric_limits<qint64>::max();
    }
    void fromString()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(Currency::fromString(text).raw(), expected);
        Currency parsed;
        QVERIFY(Currency::tryParse(text, &parsed));
        QCOMPARE(parsed.raw(), expected);
    }

    void fromStringRefuses_data()
    {
        QTest::addColumn<QString>("text");
        // Refused here are the comma as decimal point, hexadecimal, exponents without digits,
        // fullwidth digits, and values past the range, both one unit over and 1e100.
        for (const char *t : {"", " ", "abc", "1,5", "1.2.3", "--1", "1e", "e3", "1 2", "0x10", "1e+",
                              "922337203685477.5808", "1e100", "１２"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    // Both entry points have to agree: tryParse returns false, also when given no output pointer,
    // and fromString raises EConvertError.
    void fromStringRefuses()
    {
        QFETCH(QString, text);
        QVERIFY(!Currency::tryParse(text, nullptr));
        QVERIFY_THROWS_EXCEPTION(EConvertError, Currency::fromString(text));
    }

    // Only these exact halves are ties: 0.03125 is 312.5 units and goes to 312, 0.09375 is 937.5
    // and goes to 938. Other doubles only come near a decimal, and 0.1 + 0.2 must still give 3000
    // and 123456789.12345678, 1234567891234.5678 units, give 1234567891235.
    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        // k/32 with odd k is an exact half of a ten-thousandth: the only true ties.
        QTest::newRow("exact half to even, down") << 0.03125 << qint64(312);
        QTest::newRow("exact half to even, up") << 0.09375 << qint64(938);
        QTest::newRow("negative exact half") << -0.03125 << qint64(-312);
        QTest::newRow("stored price read back") << 1.2345 << qint64(12345);
        QTest::newRow("sum with binary error") << 0.1 + 0.2 << qint64(3000);
        QTest::newRow("quantity times price") << 3 * 1.2346 << qint64(37038);
        QTest::newRow("small product") << 0.7 * 0.333 << qint64(2331);
        QTest::newRow("large") << 123456789.12345678 << qint64(1234567891235);
        QTest::newRow("zero") << 0.0 << qint64(0);
    }
    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(Currency::fromDouble(value).raw(), expected);
    }

    // NaN, infinity and doubles beyond the qint64 range of units raise rather than give some
    // value.
    void fromDoubleRefusesWhatCannotBeMoney()
    {
        QVERIFY_THROWS_EXCEPTION(EConvertError, Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(EConvertError, Currency::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY_THROWS_EXCEPTION(EConvertError, Currency::fromDouble(1e300));
    }

    void fromVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected");
        // A null variant and empty or blank text give zero rather than raise, unlike fromString on
        // the same text.
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("empty text") << QVariant(QString()) << qint64(0);
        QTest::newRow("blank text") << QVariant(QStringLiteral("  ")) << qint64(0);
        QTest::newRow("text") << QVariant(QStringLiteral("1.5")) << qint64(15000);
        QTest::newRow("integer") << QVariant(qlonglong(2)) << qint64(20000);
        QTest::newRow("double") << QVariant(2.25) << qint64(22500);
    }
    void fromVariant()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        QCOMPARE(Currency::fromVariant(value).raw(), expected);
    }

    void toString_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        // Text drops trailing zeros and the point with them, so 100000 units is "10" and 25000 is
        // "2.5".
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("whole") << qint64(100000) << "10";
        QTest::newRow("no trailing zeros") << qint64(25000) << "2.5";
        QTest::newRow("four decimals") << qint64(12345) << "1.2345";
        QTest::newRow("smallest negative") << qint64(-1) << "-0.0001";
        QTest::newRow("negative below one") << qint64(-5000) << "-0.5";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "922337203685477.5807";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-922337203685477.5808";
    }
    void toString()
    {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(raw(value).toString(), expected);
        // Every row but the smallest value must also read back to the same units.
        if (value != std::numeric_limits<qint64>::min())
            QCOMPARE(Currency::fromString(expected).raw(), value);
    }

    // Results are rounded to whole ten-thousandths with halves to even: raw(1) * raw(5000) is 0.5
    // units and gives 0, raw(3) * raw(5000) is 1.5 and gives 2, and 0.0001 / 2 is again 0.5 and
    // gives 0.
    void arithmeticRoundsHalvesToEven_data()
    {
        QTest::addColumn<Currency>("a");
        QTest::addColumn<Currency>("b");
        QTest::addColumn<char>("op");
        QTest::addColumn<Currency>("expected");
        QTest::newRow("product half down") << raw(1) << raw(5000) << '*' << raw(0);
        QTest::newRow("product half up") << raw(3) << raw(5000) << '*' << raw(2);
        QTest::newRow("negative product half") << raw(-3) << raw(5000) << '*' << raw(-2);
        QTest::newRow("price times quantity") << Currency::fromString("1.2346") << Currency::fromInt(3) << '*'
                                              << Currency::fromString("3.7038");
        QTest::newRow("quotient half") << raw(1) << Currency::fromInt(2) << '/' << raw(0);
        QTest::newRow("quotient third") << Currency::fromInt(1) << Currency::fromInt(3) << '/' << raw(3333);
        QTest::newRow("sum") << Currency::fromString("0.1") << Currency::fromString("0.2") << '+'
                             << Currency::fromString("0.3");
        QTest::newRow("difference") << Currency::fromString("0.1") << Currency::fromString("0.3") << '-'
                                    << Currency::fromString("-0.2");
    }
    void arithmeticRoundsHalvesToEven()
    {
        QFETCH(Currency, a);
        QFETCH(Currency, b);
        QFETCH(char, op);
        QFETCH(Currency, expected);
        // Any op other than '*', '/' or '+' falls through to subtraction.
        const Currency got = op == '*' ? a * b : op == '/' ? a / b : op == '+' ? a + b : a - b;
        QCOMPARE(got.raw(), expected.raw());
    }

    // 1e9 times itself is 1e18, past the largest value of about 9.22e14; the second case divides
    // by a default-constructed Currency; 1e14 divided by one unit is 1e18 again.
    void arithmeticRaisesInsteadOfWrapping()
    {
        const Currency big = Currency::fromInt(1000000000);
        QVERIFY_THROWS_EXCEPTION(EConvertError, big * big);
        QVERIFY_THROWS_EXCEPTION(EConvertError, Currency::fromInt(1) / Currency());
        QVERIFY_THROWS_EXCEPTION(EConvertError, Currency::fromInt(100000000000000) / raw(1));
    }

    // Sums of quantities and money raise rather than wrap to the other sign.
    void everyOperationChecksItsRange_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("sum") << "+";
        QTest::newRow("difference") << "-";
        QTest::newRow("added to") << "+=";
        QTest::newRow("taken from") << "-=";
        QTest::newRow("negated") << "neg";
        QTest::newRow("whole units") << "int";
        QTest::newRow("rounded away") << "round";
    }
    void everyOperationChecksItsRange()
    {
        QFETCH(QString, op);
        const Currency top = raw(std::numeric_limits<qint64>::max());
        // Doubling 5e14 gives 1e15, which is beyond the largest whole amount, 922337203685477.
        const Currency half = Currency::fromString("500000000000000");   // 5e14, as two sale lines held
        const Currency lowest = raw(std::numeric_limits<qint64>::min());
        const auto attempt = [&]() -> Currency {
            Currency c = half;
            if (op == "+")
                return half + half;
            if (op == "-")
                return -half - half;
            if (op == "+=")
                return c += half;
            // Minus 5e14 less the largest value falls below the smallest.
            if (op == "-=") {
                c = -half;
                return c -= top;
            }
            // Negating the smallest value has no positive counterpart, as the largest is one unit
            // less in size.
            if (op == "neg")
                return -lowest;
            if (op == "int")
                return Currency::fromInt(1000000000000000);
            // Rounding the largest value to whole units away from zero gives 922337203685478, one
            // more than fits.
            return top.roundedAway(0);
        };
        // Every case must raise, and all of them with the same message text; a case that returns a
        // value fails the test and shows what it got.
        try {
            const Currency got = attempt();
            QFAIL(qPrintable("no error, got " + got.toString()));
        } catch (const EConvertError &e) {
            QCOMPARE(e.message(), QStringLiteral("数值超出范围"));
        }
        // Just inside the range everything still works.
        QCOMPARE((top - half + half).raw(), top.raw());
        QCOMPARE((-top).raw(), -std::numeric_limits<qint64>::max());
    }

    // Unlike the arithmetic, this rounding sends halves away from zero: 1.005 to 2 decimals is
    // 1.01, 2.5 to 0 is 3, and 1.0049 becomes "1" once trailing zeros are dropped.
    void roundedAway_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half away from zero") << "1.005" << 2 << "1.01";
        QTest::newRow("negative half away") << "-1.005" << 2 << "-1.01";
        QTest::newRow("below half") << "1.0049" << 2 << "1";
        QTest::newRow("one decimal") << "2.25" << 1 << "2.3";
        QTest::newRow("whole") << "2.5" << 0 << "3";
        QTest::newRow("four decimals unchanged") << "1.2345" << 4 << "1.2345";
    }
    void roundedAway()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(Currency::fromString(value).roundedAway(decimals).toString(), expected);
    }

    // The text never uses an exponent and keeps fifteen significant digits, so 0.1 + 0.2 prints as
    // "0.3", 123456789012345678 as "123456789012346000", 999999999999999.9 rounds up to
    // "1000000000000000", and negative zero prints as "0".
    void floatToText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("million, no exponent") << 1e6 << "1000000";
        QTest::newRow("binary sum") << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("negative small") << -0.0001 << "-0.0001";
        QTest::newRow("whole") << 100.0 << "100";
        QTest::newRow("trailing zeros dropped") << 12.340 << "12.34";
        QTest::newRow("tiny") << 1.5e-7 << "0.00000015";
        QTest::newRow("very tiny") << 1e-20 << "0.00000000000000000001";
        QTest::newRow("large") << 1e20 << "100000000000000000000";
        QTest::newRow("fifteen significant digits") << 123456789012345678.0 << "123456789012346000";
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("two thirds rounds") << 2.0 / 3 << "0.666666666666667";
        QTest::newRow("rounds up to a power of ten") << 999999999999999.9 << "1000000000000000";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
    }
    void floatToText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FloatToText(value), expected);
    }

    // Null gives empty text, doubles follow the same rule as FloatToText, strings come back
    // unchanged with their quotes and dashes, and UTF-8 bytes come back as their character.
    void variantToText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("double") << QVariant(1e6) << "1000000";
        QTest::newRow("double sum") << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("integer") << QVariant(qlonglong(12)) << "12";
        QTest::newRow("text kept as is") << QVariant(QStringLiteral(" O'Neil -- ")) << " O'Neil -- ";
        QTest::newRow("bytes") << QVariant(QByteArray("药")) << "药";
    }
    void variantToText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(VariantToText(value), expected);
    }
};

// Runs without a widget application, as nothing here needs one.
QTEST_GUILESS_MAIN(TstCurrency)
#include "tst_currency.moc"
