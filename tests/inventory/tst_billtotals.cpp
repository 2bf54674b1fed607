// The totals under a bill's lines and the renumbering after a line is
// deleted, without a window: what the line table holds under the bill number,
// formatted the way each kind shows it.
#include "QmBillKinds.h"
#include "QmBillLine.h"
#include "QmBillTotals.h"
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QtTest>

Q_DECLARE_METATYPE(QmBillKindId)

namespace {

const QString BillNo = QStringLiteral("RK202405200001");

struct Amounts
{
    double sl, gje, lse;
};

void addLines(const QmBillKind &kind, const QString &billNo, const QList<Amounts> &lines)
{
    int xh = 0;
    for (const Amounts &a : lines) {
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, Fspmc, SL, Gje, Lse) VALUES(?, ?, 1001, '阿莫西林胶囊', ?, ?, ?)")
                   .arg(kind.lineTable),
               {billNo, ++xh, a.sl, a.gje, a.lse});
    }
}

// Lines of the names given, numbered 1..n, in the lines query of the bill.
void openNamedLines(TQmQuery &lines, const QmBillKind &kind, const QStringList &names, const QList<int> &numbers = {})
{
    for (int i = 0; i < names.size(); ++i) {
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, Fspmc, SL) VALUES(?, ?, ?, ?, 1)").arg(kind.lineTable),
               {BillNo, numbers.isEmpty() ? i + 1 : numbers[i], 1000 + i, names[i]});
    }
    lines.SetSQL(QString("Select * from %1 where DjID=?").arg(kind.lineTable), {BillNo});
    lines.Open();
}

// "xh name" of every stored line of the bill, in number order.
QStringList storedLines(const QmBillKind &kind, const QString &billNo = BillNo)
{
    QStringList out;
    QSqlQuery q = QmExec(QString("SELECT xh, Fspmc FROM %1 WHERE DjID=? ORDER BY xh, rowid").arg(kind.lineTable), {billNo});
    while (q.next())
        out << q.value(0).toString() + ' ' + q.value(1).toString();
    return out;
}

QStringList shownLines(TQmQuery &lines)
{
    QStringList out;
    for (int r = 1; r <= lines.RecordCount(); ++r)
        out << lines.FieldByName("xh")->ValueAt(r).toString() + ' ' + lines.FieldByName("Fspmc")->ValueAt(r).toString();
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Amounts)

class TstBillTotals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void totals_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QList<Amounts>>("lines");
        QTest::addColumn<QStringList>("texts");   // bs, zsl, zcb, lje
        const auto cgrk = QmBillKindId::Cgrk;
        const auto czd = QmBillKindId::Czd;
        const QList<Amounts> zero{{0, 0, 0}};
        QTest::newRow("purchase: a zero sum shows 0") << cgrk << zero << QStringList{"1", "0", "0", "0"};
        QTest::newRow("initial stock: a zero sum shows nothing") << czd << zero << QStringList{"1", "", "", ""};
        const QList<Amounts> cents{{12.34, 12.34, 12.34}};
        QTest::newRow("purchase: one decimal") << cgrk << cents << QStringList{"1", "12.3", "12.3", "12.3"};
        QTest::newRow("initial stock: up to three") << czd << cents << QStringList{"1", "12.34", "12.34", "12.34"};
        const QList<Amounts> thousands{{1000, 1234.5, 1234.5}, {234.5, 0, 0.0005}};
        QTest::newRow("purchase: no grouping") << cgrk << thousands << QStringList{"2", "1234.5", "1234.5", "1234.5"};
        QTest::newRow("initial stock: grouped, rounded")
            << czd << thousands << QStringList{"2", "1,234.5", "1,234.5", "1,234.501"};
        QTest::newRow("loss: no cost total") << QmBillKindId::YpBs << thousands
                                             << QStringList{"2", "1,234.5", "0", "1,234.501"};
        QTest::newRow("count") << QmBillKindId::YpPd << QList<Amounts>{{7, 0, 0}} << QStringList{"1", "7", "0", ""};
        QTest::newRow("price change") << QmBillKindId::YpDj << QList<Amounts>{{1, 3.5, 4.25}}
                                      << QStringList{"1", "1", "0", "4.25"};
        QTest::newRow("purchase reversal: negative") << cgrk << QList<Amounts>{{-12.34, -98.76, -3.05}}
                                                     << QStringList{"1", "-12.3", "-98.8", "-3.1"};
        // Ten lines of 0.1 add up to exactly 1, as a sum of doubles would not.
        QTest::newRow("many small amounts exactly")
            << czd << QList<Amounts>(10, Amounts{0.1, 0.1, 0.1}) << QStringList{"10", "1", "1", "1"};
    }
    void totals()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QList<Amounts>, lines);
        QFETCH(QStringList, texts);
        QmTestFixture fx;
        const QmBillKind &k = BillKind(kind);
        addLines(k, BillNo, lines);
        addLines(k, "RK202405200002", {{99, 99, 99}});   // another bill
        const QmBillTotalTexts shown = FormatBillTotals(k.entryWindow, ReadBillSums(k, BillNo));
        QCOMPARE((QStringList{shown.bs, shown.zsl, shown.zcb, shown.lje}), texts);
    }

    void noLinesAllZero()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Czd);
        const QmBillSums sums = ReadBillSums(k, BillNo);
        QCOMPARE(sums.lines, 0);
        // What a window without lines shows, whatever the format.
        const QmBillTotalTexts none;
        QCOMPARE((QStringList{none.bs, none.zsl, none.zcb, none.lje}), (QStringList{"0", "0", "0", "0"}));
    }

    // A bill number holding a quote is only ever a bound value.
    void billNumberIsBound()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addLines(k, "RK' or '1'='1", {{2, 3, 4}});
        addLines(k, BillNo, {{5, 6, 7}});
        QCOMPARE(ReadBillSums(k, "RK' or '1'='1").lines, 1);
        QCOMPARE(ReadBillSums(k, "RK' or '1'='1").sl, Currency::fromInt(2));
    }

    // ---- renumbering -------------------------------------------------------------------

    void deleteAndRenumber_data()
    {
        QTest::addColumn<QList<int>>("numbers");   // stored xh of 甲 乙 丙 丁 (empty: 1..4)
        QTest::addColumn<int>("deleted");          // record number
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("current");
        QTest::newRow("the first") << QList<int>{} << 1 << QStringList{"1 乙", "2 丙", "3 丁"} << "乙";
        QTest::newRow("a middle one") << QList<int>{} << 2 << QStringList{"1 甲", "2 丙", "3 丁"} << "丙";
        QTest::newRow("the last") << QList<int>{} << 4 << QStringList{"1 甲", "2 乙", "3 丙"} << "丙";
        // Numbers that had gaps or repeats (a reversal copies its source's)
        // come out 1..n in the order shown.
        QTest::newRow("gaps and repeats") << QList<int>{1, 1, 5, 9} << 3 << QStringList{"1 甲", "2 乙", "3 丁"} << "丁";
    }
    void deleteAndRenumber()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, deleted);
        QFETCH(QStringList, after);
        QFETCH(QString, current);
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addLines(k, "RK202405200009", {{1, 1, 1}, {1, 1, 1}});   // another bill keeps its numbers
        TQmQuery lines;
        openNamedLines(lines, k, {"甲", "乙", "丙", "丁"}, numbers);
        lines.SetRecNo(deleted);
        DeleteLineAndRenumber(k, BillNo, QmLinesOf::NewBill, lines);
        QCOMPARE(shownLines(lines), after);
        QCOMPARE(storedLines(k), after);
        QCOMPARE(lines.FieldByName("Fspmc")->AsString(), current);
        QCOMPARE(storedLines(k, "RK202405200009"), (QStringList{"1 阿莫西林胶囊", "2 阿莫西林胶囊"}));
    }

    void deletingTheOnlyLine()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::YpBs);
        TQmQuery lines;
        openNamedLines(lines, k, {"甲"});
        DeleteLineAndRenumber(k, BillNo, QmLinesOf::NewBill, lines);
        QVERIFY(lines.IsEmpty());
        QCOMPARE(storedLines(k), QStringList());
        // With nothing left, nothing more happens.
        DeleteLineAndRenumber(k, BillNo, QmLinesOf::NewBill, lines);
    }

    // A renumbering that fails takes the deletion back with it: the table
    // keeps every line and number, and the query shows what the table holds.
    void failureKeepsEveryLine()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Czd);
        TQmQuery lines;
        openNamedLines(lines, k, {"甲", "乙", "丙"});
        QmExec("CREATE TRIGGER NoRenumber BEFORE UPDATE OF xh ON T2_CzdMx BEGIN SELECT RAISE(ABORT, '数据库已锁定'); END");
        lines.SetRecNo(1);
        bool raised = false;
        try {
            DeleteLineAndRenumber(k, BillNo, QmLinesOf::NewBill, lines);
        } catch (const EQmBase &e) {
            raised = e.message().contains("数据库已锁定");
        }
        QVERIFY(raised);
        const QStringList all{"1 甲", "2 乙", "3 丙"};
        QCOMPARE(storedLines(k), all);
        QCOMPARE(shownLines(lines), all);
        QCOMPARE(lines.State(), dsBrowse);
    }
};

QTEST_GUILESS_MAIN(TstBillTotals)
#include "tst_billtotals.moc"
