// The display masks the windows use, as one table of (mask, value, text).
#include "QmDisplayFormat.h"

#include <QTest>

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatFloat_data();
    void formatFloat();
    void formatCurr_data();
    void formatCurr();
};

void TestDisplayFormat::formatFloat_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    auto row = [](const char *mask, double value, const char *text) {
        QTest::addRow("%s | %.10g", mask, value) << QString::fromUtf8(mask) << value << QString::fromUtf8(text);
    };
    row("0.000", 12.5, "12.500");
    row("0.000", 0, "0.000");
    row("0.000", 1.0005, "1.001");          // decimal half, not the binary neighbour below it
    row("0.000", -1.0005, "-1.001");        // halves away from zero on both sides
    row("0.00", 2.675, "2.68");
    row("0.00", 1.005, "1.01");
    row("0.00", 0.125, "0.13");
    row("0.00", 1234567.891, "1234567.89");
    row("0.00", -0.001, "0.00");            // rounds to zero: no minus sign
    row("0.0", 0.05, "0.1");
    row("0.0", 0.04, "0.0");
    row("0.0", 99.96, "100.0");             // carry through every digit
    row("0.00;;#.##", 12.3, "12.30");
    row("0.00;;#.##", 0, "");               // zero section without required digits
    row("0.00;;#.##", -5.5, "-5.50");       // empty negative section: positive one with a minus
    row("0.00;;#.##", 0.004, "");           // rounds to zero: the zero section
    row("0.###;;0", 3.14159, "3.142");
    row("0.###;;0", 2.5, "2.5");
    row("0.###;;0", 10, "10");
    row("0.###;;0", 0, "0");
    row("0.###;;0", 0.0004, "0");
    row("0.###;;0", -0.0004, "0");
    row("0.###;;0", 0.0005, "0.001");
    row("0.#;;0", 12.25, "12.3");
    row("0.#;;0", 12.35, "12.4");
    row("0.#;;0", -12.25, "-12.3");
    row("0.#;;0", 7, "7");
    row("0.#;;0", 0.04, "0");
    row("0.#;;0", 1e15, "1000000000000000");   // never an exponent
    row("#,###.###", 1234567.8915, "1,234,567.892");
    row("#,###.###", 999.9999, "1,000");
    row("#,###.###", 0.5, ".5");            // no required integer digit
    row("#,###.###", 0, "");
    row("#,###.###", -1234.5, "-1,234.5");
    row("#,###.###", 123, "123");
    row("#,##0.00", 0.5, "0.50");
    row("0.00;(0.00);\"zero\"", -3, "(3.00)");
    row("0.00;(0.00);\"zero\"", 0, "zero");
    row("\"￥\"0.00", 5, "￥5.00");
    row("0.0;(0.0)", -0.01, "0.0");         // zero after rounding, no zero section: the positive one
    row("0.0;(0.0)", -0.05, "(0.1)");
    row("0.00,", 1234.5, "1,234.50");       // a comma after the point still groups, and is not printed
    row("0.0.0", 2.25, "2.25");             // only the first point counts
    row("", 0.1 + 0.2, "0.3");              // no mask: plain number text
}

void TestDisplayFormat::formatFloat()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatFloat(mask, value), text);
}

void TestDisplayFormat::formatCurr_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half up") << "0.00" << "2.345" << "2.35";
    QTest::newRow("half away negative") << "0.00" << "-2.345" << "-2.35";
    QTest::newRow("four decimals to three") << "0.###;;0" << "0.0005" << "0.001";
    QTest::newRow("zero") << "0.#;;0" << "0" << "0";
    QTest::newRow("grouping") << "#,###.###" << "98765432.1234" << "98,765,432.123";
    QTest::newRow("no mask") << "" << "2.5000" << "2.5";
}

void TestDisplayFormat::formatCurr()
{
    QFETCH(QString, mask);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(FormatCurr(mask, Currency::fromString(value)), text);
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
