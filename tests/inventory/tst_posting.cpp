// Posting marked bills into stock and catalogue, through the audit save.
#include "QmBillKinds.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMessages.h"
#include "QmPosting.h"
#include "QmProduct.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmText.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// One bill line as addBill writes it; the fields are in the order addBill binds them after the
// bill number and the line's xh.
struct Line
{
    qint64 spid;
    QString ph;
    double sl;
    double gjj;
    double lsj;
};

// A batch row; absent when exists is false.
struct Batch
{
    // A default Batch stands for "no row": batch() returns it untouched when the query finds
    // nothing, and postLine_data uses it both to skip creating the row beforehand and to expect
    // that posting creates none.
    bool exists = false;
    double kcsl = 0, cbj = 0, lsj = 0, rksl = 0, qtsl = 0, sysl = 0;
};

// Every product made here starts with catalogue prices Fzhjj, FLsj and Fjqj of 1, so postLine can
// tell an untouched catalogue ({1, 1, 1}) from one that posting rewrote.
void addProduct(qint64 spid)
{
    QmExec("INSERT INTO QmSpjk(Fspid, Fspmc, Fzhjj, FLsj, Fjqj) VALUES(?, '测试药品', 1, 1, 1)", {spid});
}

// kcsl is a QVariant so a caller can store an inexact double such as 0.1 + 0.2 as it is. The
// expiry text is fixed and differs from the bill lines' '2030.12.31', so a batch created by
// posting can be told from one made here.
void addBatch(qint64 spid, const QString &ph, const QVariant &kcsl, double cbj, double lsj)
{
    QmExec("INSERT INTO T3_Spk(SPID, PH, Kcsl, Cbj, Lsj, XqText) VALUES(?, ?, ?, ?, ?, '2030.01.01')",
           {spid, ph, kcsl, cbj, lsj});
}

// The master row takes the kind's own billText as Djfs, and its state is stored as given, so tests
// can seed drafts, marked and posted bills alike. Lines are numbered xh 1, 2, ... in list order;
// an empty list gives a bill without lines.
void addBill(const QmBillKind &kind, const QString &billNo, const QString &state, const QList<Line> &lines)
{
    QmExec(QString("INSERT INTO %1(DjID, Djrq, Djfs, State) VALUES(?, '2024.05.06', ?, ?)").arg(kind.masterTable),
           {billNo, kind.billText, state});
    int xh = 0;
    for (const Line &l : lines) {
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, SL, Gjj, Lsj, PH, XqText) VALUES(?, ?, ?, ?, ?, ?, ?, '2030.12.31')")
                   .arg(kind.lineTable),
               {billNo, ++xh, l.spid, l.sl, l.gjj, l.lsj, l.ph});
    }
}

// Only the first row matching both SPID and PH is read. Because PH is bound rather than joined
// into the text, a batch text full of quotes is looked up exactly as stored.
Batch batch(qint64 spid, const QString &ph)
{
    QSqlQuery q = QmExec("SELECT Kcsl, Cbj, Lsj, Rksl, Qtsl, Sysl FROM T3_Spk WHERE SPID=? AND PH=?", {spid, ph});
    Batch b;
    if (q.next())
        b = {true, q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
             q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()};
    return b;
}

// The product is assumed to exist; the result of q.next() is not checked. The list is Fzhjj, FLsj,
// Fjqj, the order postLine_data's "prices" column uses.
QList<double> catalogue(qint64 spid)
{
    QSqlQuery q = QmExec("SELECT Fzhjj, FLsj, Fjqj FROM QmSpjk WHERE Fspid=?", {spid});
    q.next();
    return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
}

// Returns a null QString when no master row has that number.
QString state(const QmBillKind &kind, const QString &billNo)
{
    QSqlQuery q = QmExec(QString("SELECT State FROM %1 WHERE DjID=?").arg(kind.masterTable), {billNo});
    return q.next() ? q.value(0).toString() : QString();
}

// Returns the first column of the first row as an int, which suits the count(*) queries used here.
int count(const QString &sql, const QVariantList &args = {})
{
    QSqlQuery q = QmExec(sql, args);
    q.next();
    return q.value(0).toInt();
}

// Everything posting may touch.
QString stockSnapshot()
{
    // Only T2_Cgrkd's states are included, so this snapshot shows purchase bills' states but no
    // other kind's.
    return snapshot({"SELECT SPID, PH, Kcsl, Cbj, Lsj, Rksl, Qtsl, Sysl FROM T3_Spk ORDER BY SPID, PH",
                     "SELECT Fspid, Fzhjj, FLsj, Fjqj FROM QmSpjk ORDER BY Fspid",
                     "SELECT DjID, State FROM T2_Cgrkd ORDER BY DjID"});
}

// Shorthands for the two kinds most tests use; both return the kind's shared entry, whose address
// kindTable also compares.
const QmBillKind &cgrk()
{
    return BillKind(QmBillKindId::Cgrk);
}

const QmBillKind &ypCl()
{
    return BillKind(QmBillKindId::YpCl);
}

// A split line of product 10001.
struct SplitLine
{
    // The fields follow the VALUES order in addSplitBill: sl, gjj and lsj go to SL, Gjj and Lsj,
    // clxs, cldw and clgg to FClxs, FCldw and FClgg.
    QString ph;
    double sl, gjj, lsj, clxs;
    QString cldw, clgg, xqText;
};

// The source product of the split tests (with the catalogue prices 1/1/1).
void addSplitSource()
{
    // The extra catalogue fields set here are the ones splitMakesNewProducts expects to see, or
    // not see, copied onto the new products.
    addProduct(10001);
    QmExec("UPDATE QmSpjk SET Fszm='0001', Fpym='AMXLJN', Fwbm='AAIQ', Fspmc='阿莫西林胶囊', Fspgg='0.25g*24粒', "
           "Fspcd='华北制药', Fpzwh='国药准字H13023964', Fjx='胶囊剂', Fspdw='盒', FSplb='抗生素', Fhw='A-01' "
           "WHERE Fspid=10001");
}

// Every line is a line of product 10001, so each split test draws the new products from that one
// source. The bill is stored already marked, ready for posting.
void addSplitBill(const QString &billNo, const QList<SplitLine> &lines)
{
    QmExec("INSERT INTO T2_YpCl(DjID, Djrq, Djfs, State) VALUES(?, '2024.05.06', '库存拆零单', ?)",
           {billNo, BillStateMarked});
    int xh = 0;
    for (const SplitLine &l : lines) {
        QmExec("INSERT INTO T2_YpClMx(DjID, xh, SPID, Fspmc, SL, Gjj, Lsj, PH, FClxs, FCldw, FClgg, XqText) "
               "VALUES(?, ?, 10001, '阿莫西林胶囊', ?, ?, ?, ?, ?, ?, ?, ?)",
               {billNo, ++xh, l.sl, l.gjj, l.lsj, l.ph, l.clxs, l.cldw, l.clgg, l.xqText});
    }
}

// Turns a row into strings so that a whole product row, mixing numbers and texts, can be compared
// as one QStringList.
QStringList texts(const QVariantList &values)
{
    QStringList t;
    for (const QVariant &v : values)
        t << v.toString();
    return t;
}

// The memos come back in xh order, so the first entry belongs to the bill's first line.
QStringList memos(const QString &billNo)
{
    QStringList m;
    QSqlQuery q = QmExec("SELECT FMemo FROM T2_YpClMx WHERE DjID=? ORDER BY xh", {billNo});
    while (q.next())
        m << q.value(0).toString();
    return m;
}

// Everything a split posting may touch.
QString splitSnapshot()
{
    // Unlike stockSnapshot, this one takes every column of the catalogue and stock tables, so a
    // product or stock row created and then rolled back would show up as a difference.
    return snapshot({"SELECT * FROM QmSpjk ORDER BY Fspid", "SELECT * FROM T3_Spk ORDER BY SPID, PH",
                     "SELECT DjID, xh, FMemo FROM T2_YpClMx ORDER BY DjID, xh", "SELECT DjID, State FROM T2_YpCl ORDER BY DjID"});
}

} // namespace

// The metatype declarations let these types travel through QTest::addColumn and QFETCH; Line is
// needed for the QList<Line> column.
Q_DECLARE_METATYPE(Batch)
Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(QmBillKindId)

class TstPosting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row per bill kind; the seven rows match the count that unknownTablesAndNumbersHaveNoKind
    // checks. An empty reversalText marks a kind without a reversal.
    void kindTable_data()
    {
        QTest::addColumn<QmBillKindId>("id");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("counterKey");
        QTest::addColumn<QString>("billText");
        QTest::addColumn<QString>("reversalText");
        QTest::addColumn<QString>("savedState");
        QTest::addColumn<QString>("reportId");
        QTest::newRow("purchase") << QmBillKindId::Cgrk << "T2_Cgrkd" << "RK" << "T2_CGRKD_Billno" << "采购入库单"
                                  << "采购退回单" << "草稿" << "901";
        QTest::newRow("initial") << QmBillKindId::Czd << "T2_Czd" << "CZ" << "T2_CzD_Billno" << "初装库存单"
                                 << "初装撤销单" << "草稿" << "301";
        QTest::newRow("loss") << QmBillKindId::YpBs << "T2_YpBs" << "BS" << "T2_Ypbs_Billno" << "库存报损单"
                              << "报损退回单" << "草稿" << "401";
        QTest::newRow("count") << QmBillKindId::YpPd << "T2_YpPd" << "PD" << "T2_YpPd_Billno" << "库存盘点单" << ""
                               << "草稿" << "601";
        QTest::newRow("price") << QmBillKindId::YpDj << "T2_YpDj" << "DJ" << "T2_Ypdj_Billno" << "库存调价单" << ""
                               << "草稿" << "501";
        QTest::newRow("split") << QmBillKindId::YpCl << "T2_YpCl" << "Cl" << "T2_YpCl_Billno" << "库存拆零单" << ""
                               << "草稿" << "701";
        QTest::newRow("sale") << QmBillKindId::YpLsCk << "T2_YpLsCk" << "LS" << "T2_YpLsCk_Billno" << "零售出库单"
                              << "" << "登帐" << "801";
    }
    // Checks each kind's fixed description and that the table and bill-number lookups lead back to
    // the same shared entry.
    void kindTable()
    {
        QFETCH(QmBillKindId, id);
        QFETCH(QString, master);
        QFETCH(QString, prefix);
        QFETCH(QString, counterKey);
        QFETCH(QString, billText);
        QFETCH(QString, reversalText);
        QFETCH(QString, savedState);
        QFETCH(QString, reportId);
        const QmBillKind &k = BillKind(id);
        QCOMPARE(k.id, id);
        QCOMPARE(k.masterTable, master);
        // The line table is always the master table's name with "Mx" appended.
        QCOMPARE(k.lineTable, master + "Mx");
        QCOMPARE(k.prefix, prefix);
        QCOMPARE(k.billNoCounterKey(), counterKey);
        QCOMPARE(k.billText, billText);
        QCOMPARE(k.reversalText, reversalText);
        QCOMPARE(k.hasReversal(), !reversalText.isEmpty());
        QCOMPARE(k.savedState, savedState);
        QCOMPARE(k.reportId, reportId);
        // The table lookup ignores case and accepts the line table as well as the master table;
        // the bill-number lookup goes by the prefix in front of a date and serial.
        QCOMPARE(FindBillKindByTable(master.toUpper()), &k);
        QCOMPARE(FindBillKindByTable(master.toLower() + "mx"), &k);
        QCOMPARE(FindBillKindByBillNo(prefix + "202405060001"), &k);

        // Both tables exist in the shipped database with the columns the kind uses.
        QmTestFixture fx;
        // A SELECT with WHERE 1=0 reads no rows but still needs every named column to exist, so a
        // missing column makes the statement fail. The amount totals are checked only for kinds
        // that write them.
        const QString cols = k.writesAmountTotals ? "DjID, State, PenNum, SlSum, GjeSum, LseSum" : "DjID, State, PenNum, SlSum";
        QmExec(QString("SELECT %1 FROM %2 WHERE 1=0").arg(cols, k.masterTable));
        QmExec(QString("SELECT DjID, xh, SPID, SL, Gjj, Lsj, PH, XqText FROM %1 WHERE 1=0").arg(k.lineTable));
    }

    void unknownTablesAndNumbersHaveNoKind()
    {
        QCOMPARE(FindBillKindByTable("QmSpjk"), nullptr);
        QCOMPARE(FindBillKindByBillNo("XX202405060001"), nullptr);
        // The size ties the kind list to the seven rows of kindTable_data, so adding a kind
        // without describing it there changes this count.
        QCOMPARE(BillKinds().size(), std::size_t(7));
    }

    // The values are texts so that Currency::fromString parses them exactly, with no double
    // rounding on the way in. Worked case "average": 10 at 2 plus 10 at 3 is a value of 50 over a
    // stock of 20, giving 2.5.
    void weightedCost_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("expected");
        QTest::newRow("average") << "10" << "2" << "10" << "3" << "2.5";
        // 10 × 2 + 2.5 × 3.1 = 27.75 over 12.5 gives 2.22.
        QTest::newRow("fractional quantity") << "10" << "2" << "2.5" << "3.1" << "2.22";
        // 9.0003 / 6 = 1.50005 rounds to the even 1.5, while the next row's 9.0009 / 6 = 1.50015
        // rounds to 1.5002.
        QTest::newRow("rounded halves to even") << "3" << "1" << "3" << "2.0001" << "1.5";
        QTest::newRow("rounded up") << "3" << "1" << "3" << "2.0003" << "1.5002";
        // The old stock is at or below zero, so the old cost plays no part: -1 × 2 + 2 × 3 would
        // give 4 over 1, but the expected cost is the new price 3.
        QTest::newRow("negative stock takes the new price") << "-1" << "2" << "2" << "3" << "3";
        QTest::newRow("zero stock takes the new price") << "0" << "7" << "4" << "1.5" << "1.5";
        QTest::newRow("stays negative: new price") << "-5" << "2" << "2" << "3" << "3";
        // 10 × 2 - 5 × 5 = -5 over a stock of 5 is a negative cost, so the old cost 2 is kept.
        QTest::newRow("negative result keeps old cost") << "10" << "2" << "-5" << "5" << "2";
        QTest::newRow("reversal at the same price") << "10" << "2" << "-5" << "2" << "2";
        // 20 × 2.5 - 10 × 3 = 20 over 10 gives 2.
        QTest::newRow("reversal of a dearer receipt") << "20" << "2.5" << "-10" << "3" << "2";
        // The stock's value is summed exactly and only the cost is rounded:
        // goods received at the batch's own cost leave the cost as it was.
        QTest::newRow("same price, fractional stock") << "0.5" << "1.2345" << "0.5" << "1.2345" << "1.2345";
        QTest::newRow("a tenth of a unit at the smallest cost") << "0.3" << "0.0001" << "0.3" << "0.0001" << "0.0001";
        // 1,000,000 × 99999.9999 plus 1,000,000 × 0.0001 is 1e11, which over 2,000,000 gives
        // 50000.
        QTest::newRow("large values do not overflow") << "1000000" << "99999.9999" << "1000000" << "0.0001" << "50000";
        // The exact quotient is slightly negative (-0.0000385): it keeps the
        // old cost instead of rounding to a cost of 0.
        QTest::newRow("slightly negative keeps old cost") << "15" << "1.3333" << "-2" << "10" << "1.3333";
        // The sign is the quotient's: a negative value over a negative stock is a cost.
        QTest::newRow("value and stock both negative") << "5" << "1" << "-10" << "2" << "3";
    }
    // WeightedCost takes the old stock, old cost, received quantity and price in that order; the
    // result is compared as text, so "2.5" must come out with no trailing zeros.
    void weightedCost()
    {
        QFETCH(QString, stock);
        QFETCH(QString, cost);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, expected);
        QCOMPARE(WeightedCost(Currency::fromString(stock), Currency::fromString(cost), Currency::fromString(qty),
                              Currency::fromString(price))
                     .toString(),
                 expected);
    }

    // Values read for posting round to four decimals exactly as an assignment
    // to currency does, halves to even, including the near-half cases.
    void readsCurrencyLikeCurrency_data()
    {
        // The cases include halves at the fifth decimal, values just below and above them, tiny
        // values and values large enough that a double has few decimals left.
        QTest::addColumn<double>("value");
        for (double v : {0.0, 3.0, 2.5, 12.34, -1.25, 0.1 + 0.2, 1.00005, 1.00015, 0.00005, -0.00005, 2.00025,
                         123456.78905, 1e-9, 99999999.99995, 1e13 + 0.5})
            QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
    }
    // The same value is bound once as a double and once as its six-decimal text; each read must
    // give the same raw fixed-point value that the matching Currency factory gives.
    void readsCurrencyLikeCurrency()
    {
        QFETCH(double, value);
        QmTestFixture fx;
        QmSqliteStatement q(QmSqliteHandle(), "SELECT ?, ?");
        q.bind(1, value).bind(2, QString::number(value, 'f', 6));
        QVERIFY(q.step());
        QCOMPARE(q.currency(0).raw(), Currency::fromDouble(value).raw());
        QCOMPARE(q.currency(1).raw(), Currency::fromString(QString::number(value, 'f', 6)).raw());
        // The statement is reset before it goes out of scope while the fixture's database is still
        // open.
        q.reset();
    }

    // One bill of one line through the audit save; the product has catalogue
    // prices 1/1/1 and, when given, one batch row "A1" beforehand.
    void postLine_data()
    {
        // Each row gives the bill kind, the batch row beforehand, the single line's sl, gjj and
        // lsj, the expected batch row afterwards and the catalogue prices afterwards.
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<Batch>("before");
        QTest::addColumn<double>("sl");
        QTest::addColumn<double>("gjj");
        QTest::addColumn<double>("lsj");
        QTest::addColumn<Batch>("after");
        QTest::addColumn<QList<double>>("prices");   // Fzhjj, FLsj, Fjqj afterwards

        const Batch none;
        // row() builds a batch with its three counters at zero; res() also sets rksl, qtsl and
        // sysl, which posting raises per kind.
        auto row = [](double k, double c, double l) { return Batch{true, k, c, l, 0, 0, 0}; };
        auto res = [](double k, double c, double l, double r, double q, double s) { return Batch{true, k, c, l, r, q, s}; };
        const QList<double> untouched{1, 1, 1};

        // Purchases raise Kcsl and Rksl, set the batch's Lsj to the line's price and write Fzhjj =
        // gjj, FLsj = lsj and Fjqj = the batch's new cost to the catalogue.
        QTest::newRow("purchase, new batch") << QmBillKindId::Cgrk << none << 10.0 << 3.0 << 5.0
                                             << res(10, 3, 5, 10, 0, 0) << QList<double>{3, 5, 3};
        QTest::newRow("purchase, weighted") << QmBillKindId::Cgrk << row(10, 2, 4) << 10.0 << 3.0 << 5.0
                                            << res(20, 2.5, 5, 10, 0, 0) << QList<double>{3, 5, 2.5};
        QTest::newRow("purchase, quantity 2.5 at 3.1") << QmBillKindId::Cgrk << row(10, 2, 4) << 2.5 << 3.1 << 5.0
                                                       << res(12.5, 2.22, 5, 2.5, 0, 0) << QList<double>{3.1, 5, 2.22};
        // A purchase that brings the stock to exactly zero clears both the batch's cost and its
        // Lsj, and Fjqj follows the cost to 0.
        QTest::newRow("purchase reversal to exactly zero") << QmBillKindId::Cgrk << row(5, 2, 4) << -5.0 << 2.0 << 4.0
                                                           << res(0, 0, 0, -5, 0, 0) << QList<double>{2, 4, 0};
        QTest::newRow("purchase at the batch's cost, half units") << QmBillKindId::Cgrk << row(0.5, 1.2345, 2) << 0.5
                                                                  << 1.2345 << 2.0 << res(1, 1.2345, 2, 0.5, 0, 0)
                                                                  << QList<double>{1.2345, 2, 1.2345};
        // On negative stock, -1 + 2 leaves 1 at the new price 3 rather than a weighted cost.
        QTest::newRow("purchase on negative stock") << QmBillKindId::Cgrk << row(-1, 2, 4) << 2.0 << 3.0 << 5.0
                                                    << res(1, 3, 5, 2, 0, 0) << QList<double>{3, 5, 3};
        QTest::newRow("purchase reversal, negative result") << QmBillKindId::Cgrk << row(10, 2, 4) << -5.0 << 5.0 << 6.0
                                                            << res(5, 2, 6, -5, 0, 0) << QList<double>{5, 6, 2};
        // The initial-stock kind raises Qtsl instead of Rksl, weights the cost like a purchase and
        // leaves the catalogue alone.
        QTest::newRow("initial, new batch") << QmBillKindId::Czd << none << 8.0 << 1.5 << 2.0
                                            << res(8, 1.5, 2, 0, 8, 0) << untouched;
        QTest::newRow("initial, weighted") << QmBillKindId::Czd << row(10, 2, 4) << 10.0 << 3.0 << 5.0
                                           << res(20, 2.5, 5, 0, 10, 0) << untouched;
        QTest::newRow("initial reversal to zero") << QmBillKindId::Czd << row(8, 1.5, 2) << -8.0 << 1.5 << 2.0
                                                  << res(0, 0, 0, 0, -8, 0) << untouched;
        // A loss lowers Kcsl and raises Sysl; at zero stock the cost and price are cleared, and
        // without a stock row nothing is created.
        QTest::newRow("loss to zero") << QmBillKindId::YpBs << row(4, 2, 3) << 4.0 << 2.0 << 3.0
                                      << res(0, 0, 0, 0, 0, 4) << untouched;
        QTest::newRow("loss to one") << QmBillKindId::YpBs << row(4, 2, 3) << 3.0 << 2.0 << 3.0
                                     << res(1, 2, 3, 0, 0, 3) << untouched;
        QTest::newRow("loss without a stock row") << QmBillKindId::YpBs << none << 3.0 << 2.0 << 3.0 << none
                                                  << untouched;
        // A count sets Kcsl to the counted 7 with no counter raised; a price change sets Cbj and
        // Lsj to gjj and lsj and leaves Kcsl. Neither creates a missing row.
        QTest::newRow("count") << QmBillKindId::YpPd << row(4, 2, 3) << 7.0 << 0.0 << 0.0 << res(7, 2, 3, 0, 0, 0)
                               << untouched;
        QTest::newRow("count without a stock row") << QmBillKindId::YpPd << none << 7.0 << 0.0 << 0.0 << none
                                                   << untouched;
        QTest::newRow("price change") << QmBillKindId::YpDj << row(4, 2, 3) << 0.0 << 2.2 << 3.3
                                      << res(4, 2.2, 3.3, 0, 0, 0) << untouched;
        QTest::newRow("price change without a stock row") << QmBillKindId::YpDj << none << 0.0 << 2.2 << 3.3 << none
                                                          << untouched;
    }
    // Each row posts one marked bill of one line, then checks the batch, the catalogue and that
    // the second batch of the product is untouched.
    void postLine()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(Batch, before);
        QFETCH(double, sl);
        QFETCH(double, gjj);
        QFETCH(double, lsj);
        QFETCH(Batch, after);
        QFETCH(QList<double>, prices);

        QmTestFixture fx;
        const QmBillKind &k = BillKind(kind);
        addProduct(10001);
        // The second batch shows that posting matches the batch text and does not update every
        // batch of the product.
        addBatch(10001, "OTHER", 50, 9, 9);   // a second batch of the product stays as it is
        if (before.exists)
            addBatch(10001, "A1", before.kcsl, before.cbj, before.lsj);
        const QString no = k.prefix + "202405060001";
        addBill(k, no, BillStateMarked, {{10001, "A1", sl, gjj, lsj}});

        // PostMarkedBills returns the numbers it posted, here just the one bill.
        QCOMPARE(PostMarkedBills(kind, {no}), QStringList{no});

        QCOMPARE(state(k, no), BillStatePosted);
        const Batch b = batch(10001, "A1");
        QCOMPARE(b.exists, after.exists);
        QCOMPARE(b.kcsl, after.kcsl);
        QCOMPARE(b.cbj, after.cbj);
        QCOMPARE(b.lsj, after.lsj);
        QCOMPARE(b.rksl, after.rksl);
        QCOMPARE(b.qtsl, after.qtsl);
        QCOMPARE(b.sysl, after.sysl);
        QCOMPARE(catalogue(10001), prices);
        const Batch other = batch(10001, "OTHER");
        QCOMPARE(other.kcsl, 50.0);
        QCOMPARE(other.cbj, 9.0);
        // A batch created by posting adds one row to the stock table beside "OTHER"; otherwise
        // "OTHER" stays the only row.
        QCOMPARE(count("SELECT count(*) FROM T3_Spk"), after.exists ? 2 : 1);
    }

    // A batch made by posting takes its PH and XqText from the bill line, and its quantity and
    // cost are stored as REAL even though 10 and 3 are whole numbers.
    void newBatchKeepsExpiryAndBatchText()
    {
        QmTestFixture fx;
        addProduct(10001);
        addBill(cgrk(), "RK202405060001", BillStateMarked, {{10001, "A1", 10, 3, 5}});
        PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060001"});
        QSqlQuery q = QmExec("SELECT PH, XqText, typeof(Kcsl), typeof(Cbj) FROM T3_Spk WHERE SPID=10001");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("A1"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2030.12.31"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("real"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("real"));
    }

    // The stock is tested for zero on four-decimal values: 0.1 + 0.2 stored as
    // a double is 0.30000000000000004, which a reversal of 0.3 must still empty.
    void zeroTestOnFixedPoint()
    {
        // The batch is stored as the double 0.1 + 0.2; rounded to four decimals it is 0.3, so the
        // reversal of 0.3 empties it, clearing cost and price.
        QmTestFixture fx;
        addProduct(10001);
        addBatch(10001, "A1", 0.1 + 0.2, 2, 3);
        addBill(cgrk(), "RK202405060001", BillStateMarked, {{10001, "A1", -0.3, 2, 3}});
        PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060001"});
        const Batch b = batch(10001, "A1");
        QCOMPARE(b.kcsl, 0.0);
        QCOMPARE(b.cbj, 0.0);
        QCOMPARE(b.lsj, 0.0);
    }

    // The second line must find the row the first line inserted: 10 at 2 plus 10 at 3 is a value
    // of 50 over 20, giving a cost of 2.5, with one row and Rksl 20.
    void twoLinesOfOneNewBatch()
    {
        QmTestFixture fx;
        addProduct(10001);
        addBill(cgrk(), "RK202405060001", BillStateMarked, {{10001, "N1", 10, 2, 4}, {10001, "N1", 10, 3, 5}});
        PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060001"});
        QCOMPARE(count("SELECT count(*) FROM T3_Spk WHERE SPID=10001"), 1);
        const Batch b = batch(10001, "N1");
        QCOMPARE(b.kcsl, 20.0);
        QCOMPARE(b.rksl, 20.0);
        QCOMPARE(b.cbj, 2.5);
        QCOMPARE(b.lsj, 5.0);
        QCOMPARE(catalogue(10001), (QList<double>{3, 5, 2.5}));
    }

    // A bill whose header an earlier program stored as its labels showed
    // (rounded, or behind its lines) is posted with its lines' totals.
    void postedWithItsLinesTotals()
    {
        // The header is seeded with totals that do not match the lines; posting rewrites them from
        // the lines.
        QmTestFixture fx;
        addProduct(10001);
        addBill(cgrk(), "RK202405060001", BillStateMarked, {{10001, "N1", 25, 8, 12.8}, {10001, "N2", 0.25, 8.4, 12.8}});
        QmExec("UPDATE T2_CgrkdMx SET Gje=SL*Gjj, Lse=SL*Lsj");
        QmExec("UPDATE T2_Cgrkd SET PenNum=1, SlSum=10, GjeSum=80, LseSum=128");
        PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060001"});
        // Two lines give PenNum 2, SlSum 25 + 0.25 = 25.25, GjeSum 25 × 8 + 0.25 × 8.4 = 202.1 and
        // LseSum 25 × 12.8 + 0.25 × 12.8 = 323.2.
        QCOMPARE(row("SELECT State, PenNum, SlSum, GjeSum, LseSum FROM T2_Cgrkd"),
                 (QVariantList{BillStatePosted, 2, 25.25, 202.1, 323.2}));
        QCOMPARE(batch(10001, "N1").kcsl, 25.0);
    }

    // A bill with no lines is still posted and returned, and nothing changes but its own state.
    void billWithoutLinesIsPosted()
    {
        QmTestFixture fx;
        addProduct(10001);
        addBatch(10001, "A1", 5, 2, 3);
        addBill(cgrk(), "RK202405060001", BillStateMarked, {});
        const QString before = stockSnapshot();
        QCOMPARE(PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060001"}), QStringList{"RK202405060001"});
        QCOMPARE(state(cgrk(), "RK202405060001"), BillStatePosted);
        // The snapshot joins the columns with "|", so the only expected difference is the bill's
        // state text turning from the marked state into the posted one.
        QCOMPARE(stockSnapshot(), QString(before).replace("RK202405060001|待核", "RK202405060001|登帐"));
    }

    // Only bills stored as marked are posted: an empty list, drafts and bills
    // already posted change nothing, so no bill is ever posted twice.
    void onlyMarkedBillsArePosted()
    {
        // Bill 3 is the only marked one; its one unit, posted once, is what the final Kcsl of 1
        // proves.
        QmTestFixture fx;
        addProduct(10001);
        addBill(cgrk(), "RK202405060001", BillStateDraft, {{10001, "A1", 10, 3, 5}});
        addBill(cgrk(), "RK202405060002", BillStatePosted, {{10001, "A1", 10, 3, 5}});
        addBill(cgrk(), "RK202405060003", BillStateMarked, {{10001, "A1", 1, 3, 5}});
        QCOMPARE(PostMarkedBills(QmBillKindId::Cgrk, {}), QStringList());
        // A draft, a posted bill and a number with no bill are all passed over and none is
        // returned.
        QCOMPARE(PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060001", "RK202405060002", "RK209901010001"}),
                 QStringList());
        QVERIFY(!batch(10001, "A1").exists);
        QCOMPARE(state(cgrk(), "RK202405060001"), BillStateDraft);

        // The lower-case spelling of the same number adds nothing: only the stored number is
        // returned, once.
        QCOMPARE(PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060003", "rk202405060003"}),
                 QStringList{"RK202405060003"});
        QCOMPARE(PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060003"}), QStringList());
        QCOMPARE(batch(10001, "A1").kcsl, 1.0);
    }

    // Oldest bill first whatever the list's order: the later receipt's price is
    // the last purchase price.
    void postsInBillNumberOrder()
    {
        // The bills are added with the later number first and passed in reverse order, yet bill
        // 001 (10 at 2) posts before 002 (10 at 3): cost 2.5, Fzhjj 3 and FLsj 6 come from the
        // later bill.
        QmTestFixture fx;
        addProduct(10001);
        addBill(cgrk(), "RK202405060002", BillStateMarked, {{10001, "A1", 10, 3, 6}});
        addBill(cgrk(), "RK202405060001", BillStateMarked, {{10001, "A1", 10, 2, 4}});
        QCOMPARE(PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060002", "RK202405060001"}),
                 (QStringList{"RK202405060001", "RK202405060002"}));
        QCOMPARE(catalogue(10001), (QList<double>{3, 6, 2.5}));
        QCOMPARE(batch(10001, "A1").lsj, 6.0);
    }

    // The day's 10,000th bill is later than its 9,999th, and a later day's
    // first bill later than both.
    void postsFiveDigitSerialsAfterFourDigitOnes()
    {
        // Compared as text, "RK2024050610000" would sort before "RK202405069999" because '1' is
        // less than '9'; the expected order shows the serial is compared as a number after the
        // date.
        QmTestFixture fx;
        addProduct(10001);
        addBill(cgrk(), "RK202405070001", BillStateMarked, {{10001, "A1", 1, 4, 8}});
        addBill(cgrk(), "RK2024050610000", BillStateMarked, {{10001, "A1", 1, 3, 6}});
        addBill(cgrk(), "RK202405069999", BillStateMarked, {{10001, "A1", 1, 2, 4}});
        QCOMPARE(PostMarkedBills(QmBillKindId::Cgrk, {"RK202405070001", "RK2024050610000", "RK202405069999"}),
                 (QStringList{"RK202405069999", "RK2024050610000", "RK202405070001"}));
        QCOMPARE(catalogue(10001)[0], 4.0);   // the last purchase price is the latest bill's
    }

    // A batch whose cost rounds to 0.0000 only on the way: 15 at 1.3333 less
    // 2 at 10 leaves 13 at the old cost; 5 at 3.1, then 10 at 0, then 5 back
    // at 3.1 leaves 10 at the cost after the second line.
    void slightlyNegativeCostKeepsTheOldOne_data()
    {
        // First row: 15 × 1.3333 = 19.9995 less 2 × 10 gives -0.0005 over 13, a negative cost, so
        // 1.3333 stays. Second row: 15.5 over 15 is 1.0333, then 10 × ... 15 × 1.0333 = 15.4995
        // less 15.5 is again slightly negative, so 1.0333 stays.
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<double>("kcsl");
        QTest::addColumn<double>("cbj");
        QTest::newRow("15 @ 1.3333, -2 @ 10") << QList<Line>{{10001, "A1", 15, 1.3333, 2}, {10001, "A1", -2, 10, 2}}
                                              << 13.0 << 1.3333;
        QTest::newRow("5 @ 3.1, 10 @ 0, -5 @ 3.1")
            << QList<Line>{{10001, "A1", 5, 3.1, 5}, {10001, "A1", 10, 0, 5}, {10001, "A1", -5, 3.1, 5}} << 10.0
            << 1.0333;
    }
    void slightlyNegativeCostKeepsTheOldOne()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(double, kcsl);
        QFETCH(double, cbj);
        QmTestFixture fx;
        addProduct(10001);
        addBill(cgrk(), "RK202405060001", BillStateMarked, lines);
        // AuditSave returns true when every listed bill was posted; the last argument names the
        // module in messages and the error log.
        QVERIFY(AuditSave(QmBillKindId::Cgrk, {"RK202405060001"}, "采购入库单审核"));
        const Batch b = batch(10001, "A1");
        QCOMPARE(b.kcsl, kcsl);
        QCOMPARE(b.cbj, cbj);
        QCOMPARE(catalogue(10001)[2], cbj);   // the weighted price follows the batch's cost
    }

    // Bound values: a batch text that would break or widen a statement built by
    // joining text is stored and matched exactly and touches no other row.
    void batchTextIsMatchedExactly_data()
    {
        // Each batch text would change the meaning of a statement built by joining text; the empty
        // text is matched as a batch of its own too.
        QTest::addColumn<QString>("ph");
        QTest::newRow("or-injection") << "x') or ('1'='1";
        QTest::newRow("quote") << "O'Neil";
        QTest::newRow("comment") << "A1' --";
        QTest::newRow("empty") << "";
    }
    void batchTextIsMatchedExactly()
    {
        QFETCH(QString, ph);
        QmTestFixture fx;
        addProduct(10001);
        addBatch(10001, "A1", 5, 2, 3);
        addBatch(10001, "x", 5, 2, 3);
        // The purchase creates the batch with 4; the loss of 1 then finds that row and updates it,
        // leaving Kcsl 3 and Sysl 1.
        addBill(cgrk(), "RK202405060001", BillStateMarked, {{10001, ph, 4, 3, 5}});
        addBill(BillKind(QmBillKindId::YpBs), "BS202405060001", BillStateMarked, {{10001, ph, 1, 3, 5}});
        PostMarkedBills(QmBillKindId::Cgrk, {"RK202405060001"});
        PostMarkedBills(QmBillKindId::YpBs, {"BS202405060001"});   // takes the update path
        const Batch b = batch(10001, ph);
        QVERIFY(b.exists);
        QCOMPARE(b.kcsl, 3.0);
        QCOMPARE(b.sysl, 1.0);
        QCOMPARE(batch(10001, "A1").kcsl, 5.0);
        QCOMPARE(batch(10001, "x").kcsl, 5.0);
        // Three rows: the two seeded batches, unchanged, and the one created for the test's batch
        // text.
        QCOMPARE(count("SELECT count(*) FROM T3_Spk"), 3);
    }

    // A failure anywhere rolls the whole save back: the first bill, already
    // posted when the second one fails, is marked again and its stock undone.
    void failureRollsBackTheWholeSave_data()
    {
        // badLine picks how bill 002 is made to fail; reason is text the warning and the log line
        // must contain.
        QTest::addColumn<QString>("badLine");   // how the second bill's line fails
        QTest::addColumn<QString>("reason");
        QTest::newRow("statement rejected") << "trigger" << "坏批号";
        QTest::newRow("quantity is not a number") << "text quantity" << "abc";
        QTest::newRow("line without product") << "no product" << "没有商品ID";
        QTest::newRow("line table unreadable") << "no line table" << "数据库文件已损坏";
        // 9e14 received onto a stock of 9e14 would wrap to a negative stock.
        QTest::newRow("stock beyond range") << "huge quantity" << "数值超出范围";
    }
    void failureRollsBackTheWholeSave()
    {
        QFETCH(QString, badLine);
        QFETCH(QString, reason);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        addProduct(10001);
        addBatch(10001, "A1", 10, 2, 4);
        addBill(cgrk(), "RK202405060001", BillStateMarked, {{10001, "A1", 10, 3, 5}});
        // Bill 001 adds to the existing batch A1, while bill 002's line uses a batch text the
        // trigger case rejects.
        addBill(cgrk(), "RK202405060002", BillStateMarked, {{10001, "坏批号", 1, 3, 5}});
        if (badLine == "trigger")
            QmExec("CREATE TRIGGER bad BEFORE INSERT ON T3_Spk WHEN NEW.PH='坏批号' BEGIN SELECT RAISE(ABORT, '坏批号'); END");
        else if (badLine == "text quantity")
            QmExec("UPDATE T2_CgrkdMx SET SL='abc' WHERE DjID='RK202405060002'");
        else if (badLine == "no product")
            QmExec("UPDATE T2_CgrkdMx SET SPID=NULL WHERE DjID='RK202405060002'");
        else if (badLine == "huge quantity") {
            // Both the stock and the line are raised to 9e14 and the line moved onto A1, so
            // posting adds 9e14 to 9e14.
            QmExec("UPDATE T3_Spk SET Kcsl=9e14 WHERE PH='A1'");
            QmExec("UPDATE T2_CgrkdMx SET SL=9e14, PH='A1' WHERE DjID='RK202405060002'");
        }
        // The snapshot is taken before the line table is renamed, and the table is renamed back
        // before the retry so that save can read the lines again.
        const QString before = stockSnapshot();
        if (badLine == "no line table")
            QmExec("ALTER TABLE T2_CgrkdMx RENAME TO T2_CgrkdMx_gone");

        // The list is in reverse order, but bills post in number order, so 001 is already posted
        // when 002 fails and must be undone.
        QVERIFY(!AuditSave(QmBillKindId::Cgrk, {"RK202405060002", "RK202405060001"}, "采购入库单审核"));

        if (badLine == "no line table")
            QmExec("ALTER TABLE T2_CgrkdMx_gone RENAME TO T2_CgrkdMx");
        QCOMPARE(stockSnapshot(), before);
        // After the failure no transaction may be left open, else the next save would run inside
        // it.
        QVERIFY(!InTransaction());
        // One warning is shown and one line is written to the error log, each naming the reason.
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].kind, QmMsgKind::Warning);
        QVERIFY(msgs.shown[0].text.startsWith("操作不成功,存在原因：\n"));
        QVERIFY2(msgs.shown[0].text.contains(reason), qPrintable(msgs.shown[0].text));
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].contains("模块：采购入库单审核  错误原因： "));
        QVERIFY(log[0].contains(reason));

        // The same save goes through once the cause is gone.
        if (badLine == "trigger")
            QmExec("DROP TRIGGER bad");
        else
            QmExec("UPDATE T2_CgrkdMx SET SL=1, SPID=10001 WHERE DjID='RK202405060002'");
        // The non-trigger cases are cleared by setting bill 002's quantity to 1 and its product to
        // 10001; that update changes nothing in the renamed-table case, which the rename back
        // already cleared.
        QVERIFY(AuditSave(QmBillKindId::Cgrk, {"RK202405060002", "RK202405060001"}, "采购入库单审核"));
        QCOMPARE(state(cgrk(), "RK202405060001"), BillStatePosted);
        QCOMPARE(state(cgrk(), "RK202405060002"), BillStatePosted);
        // A successful save shows no message, so the count stays at the one failure warning.
        QCOMPARE(msgs.shown.size(), 1);
    }

    void postingNeedsATransaction()
    {
        QmTestFixture fx;
        // Building a QmPosting outside a transaction throws; inside one, marking a bill number
        // that does not exist reports false.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, QmPosting());
        QmTransaction tx;
        QmPosting posting;
        QVERIFY(!posting.MarkPosted(cgrk(), "RK209901010001"));
    }

    // The counter sale posts through its own save, never through an audit list.
    void counterSaleIsRefused()
    {
        // The sale bill is stored as marked and still must be refused; the throw leaves its state
        // as it was.
        QmTestFixture fx;
        const QmBillKind &sale = BillKind(QmBillKindId::YpLsCk);
        addBill(sale, "LS202405060001", BillStateMarked, {});
        QVERIFY_THROWS_EXCEPTION(EQmError, PostMarkedBills(QmBillKindId::YpLsCk, {"LS202405060001"}));
        QCOMPARE(state(sale, "LS202405060001"), BillStateMarked);
    }

    // ---- stock split ----------------------------------------------------------

    // Two lines make two products with newly drawn ids (above every id used,
    // here 10050), each copied from its source, with a stock row of SL x FClxs
    // under the source batch's number.
    void splitMakesNewProducts()
    {
        // Max id 10050 is seeded, so the two new products get 10051 and 10052, giving four
        // catalogue rows in all.
        QmTestFixture fx;
        addSplitSource();
        QmExec("INSERT INTO QmSpjk(Fspid, Fspmc) VALUES(10050, '最大编号')");
        addBatch(10001, "A1", 5, 24, 36);
        addBatch(10001, "B2", 10, 20, 30);
        addSplitBill("Cl202405060001", {{"A1", 2, 2, 3, 12, "粒", "0.25g", "2027.06.30"},
                                        {"B2", 1, 0.8333, 1.25, 24, "板", "12粒", "2026.01.31"}});
        // The spy counts the catalogue-change notices sent during the save.
        QSignalSpy announced(&QmCatalogueNotice::instance(), &QmCatalogueNotice::changed);

        QVERIFY(AuditSave(QmBillKindId::YpCl, {"Cl202405060001"}, "库存拆零单审核"));
        // The product lists of open windows read the new products.
        QCOMPARE(announced.count(), 1);

        QCOMPARE(state(ypCl(), "Cl202405060001"), BillStatePosted);
        // The columns are read in a fixed order so the whole row can be compared as one list of
        // texts.
        const QString product = "SELECT FSPID, Fszm, Fpym, Fwbm, Fspmc, Fsptymc, Fspgg, Fspcd, Fpzwh, FSplb, Fspdw, "
                                "Fspcldw, FLsj, FClsj, FClxs, Fzhjj, Fjqj, Fjx, Fhw, FYllb, Fkcsx, Fkcxx, FCflx, Fspnm, "
                                "FQmCl, Fycyp FROM QmSpjk WHERE FSPID=?";
        // Every other column stays empty (or at its default).
        QCOMPARE(texts(row(product, {10051})),
                 (QStringList{"10051", "", "AMXLJN", "AAIQ", "阿莫西林胶囊", "", "0.25g", "华北制药", "国药准字H13023964",
                              "拆零商品", "粒", "", "3", "0", "0", "2", "0", "胶囊剂", "", "", "0", "0", "", "", "拆零", ""}));
        // The second product's spec, unit, price and cost come from its own line: clgg, cldw, lsj
        // and gjj.
        QCOMPARE(row("SELECT Fspgg, Fspdw, FLsj, Fzhjj FROM QmSpjk WHERE FSPID=10052"),
                 (QVariantList{"12粒", "板", 1.25, 0.8333}));
        const QString stock = "SELECT PH, Cbj, Lsj, Kcsl, Rksl, Qtsl, Cksl, Sysl, Jzsl, XqText FROM T3_Spk WHERE SPID=?";
        // Stock rows: 2 × 12 = 24 and 1 × 24 = 24, each with Rksl and Qtsl equal to the new stock,
        // the line's expiry text and the source batch's number.
        QCOMPARE(row(stock, {10051}), (QVariantList{"A1", 2.0, 3.0, 24.0, 24.0, 24.0, 0.0, 0.0, 0.0, "2027.06.30"}));
        QCOMPARE(row(stock, {10052}), (QVariantList{"B2", 0.8333, 1.25, 24.0, 24.0, 24.0, 0.0, 0.0, 0.0, "2026.01.31"}));
        // Each line's memo records the id drawn for it, in line order.
        QCOMPARE(memos("Cl202405060001"), (QStringList{"10001拆零生成新SPID： 10051", "10001拆零生成新SPID： 10052"}));
        // The source batches lose the quantity and nothing else.
        QCOMPARE(row("SELECT Kcsl, Cbj, Lsj, Rksl, Qtsl FROM T3_Spk WHERE SPID=10001 AND PH='A1'"),
                 (QVariantList{3.0, 24.0, 36.0, 0.0, 0.0}));
        QCOMPARE(batch(10001, "B2").kcsl, 9.0);
        QCOMPARE(catalogue(10001), (QList<double>{1, 1, 1}));
        QCOMPARE(count("SELECT count(*) FROM QmSpjk"), 4);
    }

    // The source batch loses SL in four-decimal arithmetic; posting never
    // checks the stock, which the editor does when asked.
    void splitTakesTheQuantityOffTheSource_data()
    {
        // kcsl is a QVariant so one row can store the inexact double 0.1 + 0.2.
        QTest::addColumn<QVariant>("kcsl");
        QTest::addColumn<double>("sl");
        QTest::addColumn<double>("left");
        QTest::newRow("2 of 5") << QVariant(5.0) << 2.0 << 3.0;
        QTest::newRow("8 of 5") << QVariant(5.0) << 8.0 << -3.0;
        QTest::newRow("all of a stock stored as 0.1 + 0.2") << QVariant(0.1 + 0.2) << 0.3 << 0.0;
        QTest::newRow("half of a unit") << QVariant(1.0) << 0.5 << 0.5;
    }
    // The new product is 10002, one above the only existing id, and its stock is sl × FClxs 10.
    void splitTakesTheQuantityOffTheSource()
    {
        QFETCH(QVariant, kcsl);
        QFETCH(double, sl);
        QFETCH(double, left);
        QmTestFixture fx;
        addSplitSource();
        addBatch(10001, "A1", kcsl, 24, 36);
        addSplitBill("Cl202405060001", {{"A1", sl, 2, 3, 10, "片", "", ""}});
        QVERIFY(AuditSave(QmBillKindId::YpCl, {"Cl202405060001"}, "库存拆零单审核"));
        QCOMPARE(batch(10001, "A1").kcsl, left);
        QCOMPARE(batch(10002, "A1").kcsl, sl * 10);
    }

    // Any failure of a line undoes every line of the save: the products and
    // stock rows already made, the memos, the source stock and the states.
    void splitFailureRollsBack_data()
    {
        // Each cause makes the second line of bill 002 fail after bill 001 and the first line of
        // 002 are done.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("source batch without stock row") << "no batch" << "没有库存记录";
        QTest::newRow("source product gone") << "no product" << "不在商品档案中";
        QTest::newRow("stock row rejected") << "trigger" << "坏批号";
    }
    void splitFailureRollsBack()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        addSplitSource();
        addBatch(10001, "A1", 5, 24, 36);
        addSplitBill("Cl202405060001", {{"A1", 1, 2, 3, 12, "粒", "", ""}});
        addSplitBill("Cl202405060002", {{"A1", 1, 2, 3, 12, "粒", "", ""}, {"坏批号", 1, 2, 3, 12, "粒", "", ""}});
        // The trigger case gives the source a real 坏批号 batch, so the failure comes from inserting
        // the new product's stock row under that batch number.
        if (cause == "trigger") {
            addBatch(10001, "坏批号", 5, 24, 36);
            QmExec("CREATE TRIGGER bad BEFORE INSERT ON T3_Spk WHEN NEW.PH='坏批号' BEGIN SELECT RAISE(ABORT, '坏批号'); END");
        } else if (cause == "no product") {
            // The line is moved to product 10007 with a batch of its own, and the product is then
            // deleted, so only the catalogue lookup fails.
            QmExec("INSERT INTO QmSpjk(Fspid, Fspmc) VALUES(10007, '已删除')");
            addBatch(10007, "坏批号", 5, 24, 36);
            QmExec("UPDATE T2_YpClMx SET SPID=10007 WHERE PH='坏批号'");
            QmExec("DELETE FROM QmSpjk WHERE Fspid=10007");
        }
        const QString before = splitSnapshot();

        // Both bills are listed; the snapshot must still match, so bill 001's new product, stock
        // row and memo are gone as well.
        QVERIFY(!AuditSave(QmBillKindId::YpCl, {"Cl202405060001", "Cl202405060002"}, "库存拆零单审核"));

        QCOMPARE(splitSnapshot(), before);
        QCOMPARE(msgs.shown.size(), 1);
        QVERIFY2(msgs.shown[0].text.contains(reason), qPrintable(msgs.shown[0].text));
        QVERIFY(!InTransaction());
    }

    // Every value is bound: a batch written to widen a statement lowers only
    // its own batch, and quotes in the texts are stored as typed.
    void splitBindsItsValues()
    {
        // The source name gets quotes so the copy onto the new product shows quotes kept as typed.
        QmTestFixture fx;
        addSplitSource();
        QmExec("UPDATE QmSpjk SET Fspmc='O''Neil''s 胶囊' WHERE Fspid=10001");
        const QString ph = "x') or ('1'='1";
        // A1 and x are the batches a joined statement using the batch text could also reach; only
        // the third one may lose the 2 units.
        for (const char *b : {"A1", "x", "x') or ('1'='1"})
            addBatch(10001, b, 5, 24, 36);
        addSplitBill("Cl202405060001", {{ph, 2, 2, 3, 12, "粒'", "0.25g'); --", ""}});
        QVERIFY(AuditSave(QmBillKindId::YpCl, {"Cl202405060001"}, "库存拆零单审核"));
        QCOMPARE(batch(10001, ph).kcsl, 3.0);
        QCOMPARE(batch(10001, "A1").kcsl, 5.0);
        QCOMPARE(batch(10001, "x").kcsl, 5.0);
        // The new product 10002 carries the source's name and the line's spec and unit texts with
        // their quotes.
        QCOMPARE(row("SELECT Fspmc, Fspgg, Fspdw FROM QmSpjk WHERE Fspid=10002"),
                 (QVariantList{"O'Neil's 胶囊", "0.25g'); --", "粒'"}));
        QCOMPARE(row("SELECT PH, Kcsl FROM T3_Spk WHERE SPID=10002"), (QVariantList{ph, 24.0}));
    }

    // A posted split is never posted again: a second save makes no product.
    void splitIsPostedOnce()
    {
        // The second call returns nothing and makes no product: the catalogue keeps 2 rows, A1
        // keeps 3 and there is still one memo.
        QmTestFixture fx;
        addSplitSource();
        addBatch(10001, "A1", 5, 24, 36);
        addSplitBill("Cl202405060001", {{"A1", 2, 2, 3, 12, "粒", "", ""}});
        QCOMPARE(PostMarkedBills(QmBillKindId::YpCl, {"Cl202405060001"}), QStringList{"Cl202405060001"});
        QCOMPARE(PostMarkedBills(QmBillKindId::YpCl, {"Cl202405060001"}), QStringList());
        QCOMPARE(count("SELECT count(*) FROM QmSpjk"), 2);
        QCOMPARE(batch(10001, "A1").kcsl, 3.0);
        QCOMPARE(memos("Cl202405060001"), QStringList{"10001拆零生成新SPID： 10002"});
    }
};

// A test main with no GUI; the notice spy and the scripted messages need no windows.
QTEST_GUILESS_MAIN(TstPosting)
#include "tst_posting.moc"
