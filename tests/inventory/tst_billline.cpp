// A bill line written into a live lines query (numbered from the stored
// lines, refused for a bill changed elsewhere), and the line amounts.
#include "QmBillLine.h"
#include "QmBillKinds.h"
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QtTest>

Q_DECLARE_METATYPE(QmLineAmounts)

namespace {

QmBillLine sampleLine()
{
    QmBillLine l;
    l.spid = "1001";
    l.spmc = "阿莫西林胶囊";
    l.spgg = "0.25g*24粒";
    l.sl = 2.5;
    l.gjj = Currency::fromString("1.2346");
    l.gje = Currency::fromString("3.0865");
    l.lsj = Currency::fromString("2.5");
    l.lse = Currency::fromString("6.25");
    l.ph = "B20240301";
    l.xqText = QStringLiteral("2026.03.01");
    l.zlqk = "合格";
    l.jybgs = "JY-0520";
    return l;
}

const QString BillNo = QStringLiteral("BS202405200001");
const QmBillKind &YpBs = BillKind(QmBillKindId::YpBs);

void openLines(TQmQuery &lines, const QString &table = "T2_YpBsMx")
{
    // A line is written only for a product of the catalogue.
    QmExec("INSERT INTO QmSpjk(Fspid, Fspmc) VALUES(1001, '阿莫西林胶囊')");
    lines.SetSQL(QString("select * from %1 where DjID=?").arg(table), {BillNo});
    lines.Open();
}

// A new bill's line, as the loss report's editor writes it.
void write(TQmQuery &lines, const QmBillLine &line, QmLineWrite how, const QmBillKind &kind = YpBs)
{
    WriteBillLine(kind, BillNo, QmLinesOf::NewBill, lines, line, how);
}

QString storedLine(const QString &table = "T2_YpBsMx")
{
    const QVariantList r = row(QString("select DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, "
                                       "coalesce(XqText, '<null>'), ZLQK, Jybgs from %1")
                                   .arg(table));
    QStringList texts;
    for (const QVariant &v : r)
        texts << v.toString();
    return texts.join('|');
}

} // namespace

class TstBillLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineAmount_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QmLineAmounts>("rule");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three decimals") << 3.0 << "1.2346" << QmLineAmounts::ThreeDecimals << "3.704";
        QTest::newRow("exact") << 3.0 << "1.2346" << QmLineAmounts::Exact << "3.7038";
        QTest::newRow("fractional quantity") << 0.7 << "0.333" << QmLineAmounts::ThreeDecimals << "0.233";
        QTest::newRow("half away from zero") << 1.0 << "1.2345" << QmLineAmounts::ThreeDecimals << "1.235";
        QTest::newRow("negative half away") << -1.0 << "1.2345" << QmLineAmounts::ThreeDecimals << "-1.235";
        QTest::newRow("exact keeps currency rounding") << 1.5 << "0.0005" << QmLineAmounts::Exact << "0.0008";
        // 0.0014949 is 0.001; rounding to four decimals first would make it 0.002.
        QTest::newRow("rounded once") << 0.003 << "0.4983" << QmLineAmounts::ThreeDecimals << "0.001";
        QTest::newRow("zero quantity") << 0.0 << "9.999" << QmLineAmounts::ThreeDecimals << "0";
    }
    void lineAmount()
    {
        QFETCH(double, quantity);
        QFETCH(QString, price);
        QFETCH(QmLineAmounts, rule);
        QFETCH(QString, expected);
        QCOMPARE(LineAmount(quantity, Currency::fromString(price), rule).toString(), expected);
    }

    void insertWritesEveryColumn()
    {
        QmTestFixture fx;
        TQmQuery lines;
        openLines(lines);
        write(lines, sampleLine(), QmLineWrite::Insert);
        QCOMPARE(storedLine(), QStringLiteral("BS202405200001|1|1001|阿莫西林胶囊|0.25g*24粒|2.5|1.2346|3.0865|2.5|6.25|"
                                              "B20240301|2026.03.01|合格|JY-0520"));
        QCOMPARE(lines.RecordCount(), 1);
        QCOMPARE(lines.State(), dsBrowse);
    }

    // A kind that writes no expiry leaves the column alone; its own columns go
    // in with the line.
    void unsetExpiryAndExtraColumns()
    {
        QmTestFixture fx;
        TQmQuery lines;
        openLines(lines, "T2_YpLsCkMx");
        QmBillLine l = sampleLine();
        l.xqText.reset();
        l.extra = {{"Yhj", 2.25}, {"Yhe", 5.625}};
        write(lines, l, QmLineWrite::Insert, BillKind(QmBillKindId::YpLsCk));
        QVERIFY(storedLine("T2_YpLsCkMx").contains("|B20240301|<null>|合格|"));
        QCOMPARE(row("select Yhj, Yhe from T2_YpLsCkMx"), (QVariantList{2.25, 5.625}));
    }

    void updateKeepsTheLinesIdentity()
    {
        QmTestFixture fx;
        TQmQuery lines;
        openLines(lines);
        write(lines, sampleLine(), QmLineWrite::Insert);
        QmBillLine changed = sampleLine();
        changed.spid = "2002";
        changed.spmc = "别的药";
        changed.spgg = "别的规格";
        changed.sl = 4;
        changed.jybgs = "JY-0521";
        changed.xqText = QStringLiteral("长期");
        write(lines, changed, QmLineWrite::Update);
        QCOMPARE(storedLine(), QStringLiteral("BS202405200001|1|1001|阿莫西林胶囊|0.25g*24粒|4|1.2346|3.0865|2.5|6.25|"
                                              "B20240301|长期|合格|JY-0521"));
    }

    // A rejected write leaves nothing pending in the query: no phantom row a
    // later scroll could post, and an edited row shows what the table holds.
    void failedWriteLeavesTheQueryAsTheTable_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("insert") << true;
        QTest::newRow("update") << false;
    }
    void failedWriteLeavesTheQueryAsTheTable()
    {
        QFETCH(bool, inserting);
        QmTestFixture fx;
        TQmQuery lines;
        openLines(lines);
        write(lines, sampleLine(), QmLineWrite::Insert);
        const QString before = storedLine();
        QmExec("CREATE TRIGGER refuse_ins BEFORE INSERT ON T2_YpBsMx BEGIN SELECT RAISE(ABORT, '明细被拒绝'); END");
        QmExec("CREATE TRIGGER refuse_upd BEFORE UPDATE ON T2_YpBsMx BEGIN SELECT RAISE(ABORT, '明细被拒绝'); END");
        QmBillLine l = sampleLine();
        l.jybgs = "JY-0999";
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, write(lines, l, inserting ? QmLineWrite::Insert : QmLineWrite::Update));
        QCOMPARE(lines.State(), dsBrowse);
        QCOMPARE(lines.RecordCount(), 1);
        QCOMPARE(lines.FieldByName("Jybgs")->AsString(), QStringLiteral("JY-0520"));
        QCOMPARE(storedLine(), before);
        QVERIFY(!InTransaction());
    }

    // A new line takes the serial after the lines stored under its bill,
    // whoever stored them (another window on the same bill), not after the
    // lines this query shows; the query shows the stored serial.
    void newLineNumberedAfterTheStoredLines_data()
    {
        QTest::addColumn<QList<int>>("stored");   // serials stored under the bill before
        QTest::addColumn<int>("serial");
        QTest::newRow("first line") << QList<int>{} << 1;
        QTest::newRow("after two") << QList<int>{1, 2} << 3;
        QTest::newRow("after a gap") << QList<int>{1, 5} << 6;
        QTest::newRow("after a repeat") << QList<int>{1, 2, 2} << 3;
    }
    void newLineNumberedAfterTheStoredLines()
    {
        QFETCH(QList<int>, stored);
        QFETCH(int, serial);
        QmTestFixture fx;
        TQmQuery lines;
        openLines(lines);   // opened before the others' lines came: it shows none of them
        for (int xh : stored)
            QmExec("INSERT INTO T2_YpBsMx(DjID, xh, SPID) VALUES(?, ?, 2002)", {BillNo, xh});
        QmExec("INSERT INTO T2_YpBsMx(DjID, xh, SPID) VALUES('BS202405200002', 9, 2002)");   // another bill's
        write(lines, sampleLine(), QmLineWrite::Insert);
        QCOMPARE(lines.RecordCount(), 1);
        QCOMPARE(lines.FieldByName("xh")->AsInteger(), serial);
        QCOMPARE(row("SELECT xh FROM T2_YpBsMx WHERE DjID=? AND SPID=1001", {BillNo}), QVariantList{serial});
    }

    // A bill that changed elsewhere takes no line: nothing is written, the
    // query keeps no pending record, and the failure says so.
    void lineOfAChangedBillIsRefused_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("insert") << true;
        QTest::newRow("update") << false;
    }
    void lineOfAChangedBillIsRefused()
    {
        QFETCH(bool, inserting);
        QmTestFixture fx;
        QmExec("INSERT INTO T2_YpBs(DjID, Djrq, State) VALUES(?, '2024.05.20', '草稿')", {BillNo});
        TQmQuery lines;
        openLines(lines);
        const QmLinesOf draft{QmLinesOf::LoadedBill, "草稿"};
        WriteBillLine(YpBs, BillNo, draft, lines, sampleLine(), QmLineWrite::Insert);
        const QString before = storedLine();
        QmExec("UPDATE T2_YpBs SET State='登帐'");
        QmBillLine l = sampleLine();
        l.sl = 9;
        QVERIFY_THROWS_EXCEPTION(EQmBillChanged, WriteBillLine(YpBs, BillNo, draft, lines, l,
                                                               inserting ? QmLineWrite::Insert : QmLineWrite::Update));
        QCOMPARE(storedLine(), before);
        QCOMPARE(row("SELECT count(*) FROM T2_YpBsMx"), QVariantList{1});
        QCOMPARE(lines.State(), dsBrowse);
        QCOMPARE(lines.RecordCount(), 1);
        QVERIFY(!InTransaction());
    }

    // A stored bill's master row takes its lines' totals with every line
    // written, changed or deleted, in the same transaction, whatever it held
    // before; a bill without a master row gets none from its lines.
    void aStoredBillsTotalsFollowItsLines()
    {
        QmTestFixture fx;
        const QmBillKind &cgrk = BillKind(QmBillKindId::Cgrk);
        const QString bill = QStringLiteral("RK202405200001");
        QmExec("INSERT INTO T2_Cgrkd(DjID, Djrq, State, PenNum, SlSum, GjeSum, LseSum) "
               "VALUES(?, '2024.05.20', '草稿', 7, 10, 80, 99)", {bill});
        QmExec("INSERT INTO QmSpjk(Fspid, Fspmc) VALUES(1001, '阿莫西林胶囊')");
        TQmQuery lines;
        lines.SetSQL("select * from T2_CgrkdMx where DjID=?", {bill});
        lines.Open();
        const QmLinesOf draft{QmLinesOf::LoadedBill, "草稿"};
        const auto master = [&] {
            return row("SELECT PenNum, SlSum, GjeSum, LseSum FROM T2_Cgrkd WHERE DjID=?", {bill});
        };
        WriteBillLine(cgrk, bill, draft, lines, sampleLine(), QmLineWrite::Insert);
        QCOMPARE(master(), (QVariantList{1, 2.5, 3.0865, 6.25}));
        QmBillLine l = sampleLine();
        l.sl = 25.1234;
        l.gje = Currency::fromString("31.0165");
        l.lse = Currency::fromString("62.8085");
        WriteBillLine(cgrk, bill, draft, lines, l, QmLineWrite::Insert);
        QCOMPARE(master(), (QVariantList{2, 27.6234, 34.103, 69.0585}));
        lines.First();
        WriteBillLine(cgrk, bill, draft, lines, l, QmLineWrite::Update);
        QCOMPARE(master(), (QVariantList{2, 50.2468, 62.033, 125.617}));
        DeleteLineAndRenumber(cgrk, bill, draft, lines);
        QCOMPARE(master(), (QVariantList{1, 25.1234, 31.0165, 62.8085}));
        DeleteLineAndRenumber(cgrk, bill, draft, lines);
        QCOMPARE(master(), (QVariantList{0, 0.0, 0.0, 0.0}));

        // A new bill's lines make no master row.
        TQmQuery other;
        other.SetSQL("select * from T2_CgrkdMx where DjID='RK202405200002'");
        other.Open();
        WriteBillLine(cgrk, "RK202405200002", QmLinesOf::NewBill, other, sampleLine(), QmLineWrite::Insert);
        QCOMPARE(row("SELECT count(*) FROM T2_Cgrkd"), QVariantList{1});
    }
};

QTEST_GUILESS_MAIN(TstBillLine)
#include "tst_billline.moc"
