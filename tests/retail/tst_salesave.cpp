// The counter sale's totals and its save transaction.
#include "QmClock.h"
#include "QmCommitCount.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMessages.h"
#include "QmSaleSave.h"
#include "QmScriptedMessages.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmText.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Tests a counter sale's totals, its member discount rounding and its save transaction against a
// test database. The helpers insert bill lines, stock batches and members with bound parameters,
// and input() builds a sale for the single bill number BillNo. Most tests create a QmTestFixture,
// insert rows, then call UpdateTotals, SaveSale or WriteSale. They check the stored rows, stock,
// member balances, messages, the error log, open transactions and busy statements. saleSnapshot
// records every table a save may touch, so the failure cases can require that nothing changed, and
// fixClock pins the time so saved dates and times compare as fixed text.
const QString BillNo = QStringLiteral("LS202405060001");

// One bill line as addLines writes it: spid goes to SPID, ph to PH, sl to SL and lsj to Lsj;
// totals() fills sl and lsj from its quantity and retail price pairs.
struct SaleLine
{
    qint64 spid;
    QString ph;
    double sl;
    double lsj;
};

// Numbers the lines from 1 in xh, restarting on every call. Gjj is fixed at 1, so Gje equals the
// quantity, while Lse and Yhe both hold sl * lsj and Yhj holds lsj.
void addLines(const QString &billNo, const QList<SaleLine> &lines)
{
    int xh = 0;
    for (const SaleLine &l : lines) {
        QmExec("INSERT INTO T2_YpLsCkMx(DjID, xh, SPID, SL, Gjj, Gje, Lsj, Lse, PH, Yhj, Yhe) "
               "VALUES(?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
               {billNo, ++xh, l.spid, l.sl, l.sl, l.lsj, l.sl * l.lsj, l.ph, l.lsj, l.sl * l.lsj});
    }
}

// Adds a stock batch whose Cbj is fixed at 1 and Lsj at 2; Cksl is left to the column's default.
void addBatch(qint64 spid, const QString &ph, double kcsl)
{
    QmExec("INSERT INTO T3_Spk(SPID, PH, Kcsl, Cbj, Lsj) VALUES(?, ?, ?, 1, 2)", {spid, ph, kcsl});
}

// Adds a member under a fixed name with balance FJe and points Fjf; memberCredit checks that the
// save changes both.
void addMember(const QString &no, double je, double jf)
{
    QmExec("INSERT INTO T2_YphyGl(FHybh, Fname, FJe, Fjf) VALUES(?, '张三', ?, ?)", {no, je, jf});
}

// The standard sale: 3 × 12.50 and 1 × 5.00.
void addStandardSale()
{
    // The standard sale comes to 2 lines, quantity 4 and retail 42.5 (37.5 + 5), drawn from
    // batches of 10 each.
    addBatch(10001, "A1", 10);
    addBatch(10002, "B1", 10);
    addLines(BillNo, {{10001, "A1", 3, 12.5}, {10002, "B1", 1, 5}});
}

// The date matches the date digits in BillNo and the date fixClock sets. Every sale is built at 95
// percent; only member sales show the discount in the totals.
QmSaleInput input(const QString &kind, const QString &memberNo = QString())
{
    QmSaleInput in;
    in.billNo = BillNo;
    in.saleDate = QDate(2024, 5, 6);
    in.settlement = QStringLiteral("现金");
    in.salesperson = QStringLiteral("李四");
    in.operatorName = QStringLiteral("系统管理员");
    in.customerKind = kind;
    in.memberNo = memberNo;
    in.discountPercent = 95;
    return in;
}

// Everything a sale's save may touch.
QString saleSnapshot()
{
    // Lines are ordered by rowid, so a line that is deleted and inserted again, or reordered, also
    // changes the snapshot.
    return snapshot({"SELECT SPID, PH, Kcsl, Cksl FROM T3_Spk ORDER BY SPID, PH",
                     "SELECT FHybh, FJe, Fjf FROM T2_YphyGl ORDER BY FHybh",
                     "SELECT * FROM T2_YpLsCk ORDER BY DjID",
                     "SELECT DjID, SPID, SL FROM T2_YpLsCkMx ORDER BY rowid"});
}

// Statements of the connection still in the middle of a read: each keeps a
// read lock on the database file until it is reset.
QStringList busyStatements()
{
    QStringList busy;
    // sqlite3_next_stmt walks every prepared statement on the connection, and sqlite3_stmt_busy is
    // true for one that has been stepped but not yet reset or finished.
    sqlite3 *db = QmSqliteHandle();
    for (sqlite3_stmt *st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st)) {
        if (sqlite3_stmt_busy(st))
            busy << QString::fromUtf8(sqlite3_sql(st));
    }
    return busy;
}

void fixClock()
{
    // The saved sale must then show Djrq "2024.05.06" and DjTime "10:11:12", as walkInSale
    // expects.
    SetQmClock([] { return QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12)); });
}

} // namespace

class TstSaleSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void totals_data()
    {
        // At 95 percent a member pays 42.5 * 0.95 = 40.375, shown as 40.4. The "one decimal" row
        // gives 1 * 0.25 + 0.5 * 0.05 = 0.275 retail, shown as 0.3. The negative row gives -12.34,
        // shown as -12.3.
        QTest::addColumn<QList<double>>("lines");   // quantity, retail price pairs
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QStringList>("texts");     // bs, zsl, lje, zcb
        QTest::newRow("walk-in") << QList<double>{3, 12.5, 1, 5} << CustomerWalkIn << 95
                                 << QStringList{"2", "4", "42.5", "42.5"};
        QTest::newRow("member at 95%") << QList<double>{3, 12.5, 1, 5} << CustomerMember << 95
                                       << QStringList{"2", "4", "42.5", "40.4"};
        QTest::newRow("member at 100%") << QList<double>{3, 12.5, 1, 5} << CustomerMember << 100
                                        << QStringList{"2", "4", "42.5", "42.5"};
        QTest::newRow("one decimal, halves away") << QList<double>{1, 0.25, 0.5, 0.05} << CustomerWalkIn << 95
                                                  << QStringList{"2", "1.5", "0.3", "0.3"};
        QTest::newRow("whole numbers without a point") << QList<double>{2, 10} << CustomerWalkIn << 95
                                                        << QStringList{"1", "2", "20", "20"};
        QTest::newRow("negative line") << QList<double>{-1, 12.34} << CustomerWalkIn << 95
                                       << QStringList{"1", "-1", "-12.3", "-12.3"};
        QTest::newRow("no lines") << QList<double>{} << CustomerMember << 95 << QStringList{"0", "0", "0", "0"};
    }
    void totals()
    {
        QFETCH(QList<double>, lines);
        QFETCH(QString, kind);
        QFETCH(int, percent);
        QFETCH(QStringList, texts);
        QmTestFixture fx;
        QList<SaleLine> ls;
        // Reads the list as pairs; a trailing unpaired value would be skipped.
        for (int i = 0; i + 1 < lines.size(); i += 2)
            ls.append({10001, "A1", lines[i], lines[i + 1]});
        addLines(BillNo, ls);
        // This large line on another bill must not enter the totals, which count BillNo's lines
        // only.
        addLines("LS202405060002", {{10001, "A1", 100, 100}});   // another sale's line
        const QmSaleTotals t = UpdateTotals(BillNo, kind, percent);
        QCOMPARE((QStringList{t.bs, t.zsl, t.lje, t.zcb}), texts);
        QCOMPARE(t.count, ls.size());
        // Each numeric total must print as exactly the same text as its display field.
        QCOMPARE(t.due.toString(), t.zcb);
        QCOMPARE(t.retail.toString(), t.lje);
        QCOMPARE(t.quantity.toString(), t.zsl);
    }

    void clearTotals()
    {
        // Runs without a fixture and expects every text to be "0" with a zero amount due.
        const QmSaleTotals t = ClearTotals();
        QCOMPARE((QStringList{t.bs, t.zsl, t.lje, t.zcb}), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(t.count, 0);
        QVERIFY(t.due.isZero());
    }

    void memberAmountDue_data()
    {
        QTest::addColumn<QString>("retail");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("due");
        // 42.5 * 0.95 = 40.375 rounds up to 40.4. 0.5 * 0.9 = 0.45 goes away from zero to 0.5. 0.1
        // * 0.94 = 0.094 gives 0.1. Zero percent prints "0" with no decimal point.
        QTest::newRow("40.375 up") << "42.5" << 95 << "40.4";
        QTest::newRow("exact half of a tenth, away") << "0.5" << 90 << "0.5";   // 0.45
        QTest::newRow("below half") << "0.1" << 94 << "0.1";                    // 0.094
        QTest::newRow("negative away from zero") << "-42.5" << 95 << "-40.4";
        QTest::newRow("zero percent") << "42.5" << 0 << "0";
    }
    void memberAmountDue()
    {
        QFETCH(QString, retail);
        QFETCH(int, percent);
        QFETCH(QString, due);
        QCOMPARE(MemberAmountDue(Currency::fromString(retail), percent).toString(), due);
    }

    void walkInSale()
    {
        QmTestFixture fx;
        fixClock();
        addStandardSale();
        const QmSaleOutcome out = SaveSale(input(CustomerWalkIn));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.totals.zcb, QStringLiteral("42.5"));
        // A walk-in pays retail, so GjeSum and LseSum both hold 42.5. PenNum is the line count and
        // SlSum the total quantity, and the sale is stored in the 登帐 state.
        QCOMPARE(row("SELECT DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State, KhXz, DjTime "
                     "FROM T2_YpLsCk"),
                 (QVariantList{BillNo, "2024.05.06", "零售出库单", "现金", 2, 4.0, 42.5, 42.5, "李四", "系统管理员",
                               "登帐", "零散客户", "10:11:12"}));
        // The totals are numbers, so sums over the column add them up.
        QCOMPARE(row("SELECT typeof(PenNum), typeof(SlSum), typeof(GjeSum), typeof(LseSum) FROM T2_YpLsCk"),
                 (QVariantList{"integer", "real", "real", "real"}));
        // Each batch loses the quantity sold (10 - 3 = 7) and Cksl records that quantity.
        QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE SPID=10001"), (QVariantList{7.0, 3.0}));
        QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE SPID=10002"), (QVariantList{9.0, 1.0}));
        // A successful save must leave no transaction open on the connection.
        QVERIFY(!InTransaction());
    }

    // Only a member sale credits a member, by the amount due; a walk-in sale
    // with a member number left in the hidden field credits nobody.
    void memberCredit_data()
    {
        // A member sale adds the amount due, 40.4, to both FJe and Fjf: 100 → 140.4 and 20 → 60.4.
        // The other rows leave member 1001 at 100 and 20, and member 1002 stays at 50 and 5 in
        // every row.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("memberNo");
        QTest::addColumn<double>("due");
        QTest::addColumn<QVariantList>("member1001");   // FJe, Fjf afterwards
        QTest::newRow("member") << CustomerMember << "1001" << 40.4 << QVariantList{140.4, 60.4};
        QTest::newRow("walk-in with a leftover number") << CustomerWalkIn << "1001" << 42.5 << QVariantList{100.0, 20.0};
        QTest::newRow("member sale without a member") << CustomerMember << "" << 40.4 << QVariantList{100.0, 20.0};
        QTest::newRow("member sale with a blank number") << CustomerMember << "  " << 40.4 << QVariantList{100.0, 20.0};
    }
    void memberCredit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, memberNo);
        QFETCH(double, due);
        QFETCH(QVariantList, member1001);
        QmTestFixture fx;
        addStandardSale();
        addMember("1001", 100, 20);
        addMember("1002", 50, 5);
        const QmSaleOutcome out = SaveSale(input(kind, memberNo));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(row("SELECT GjeSum FROM T2_YpLsCk WHERE DjID=?", {BillNo}), QVariantList{due});
        QCOMPARE(row("SELECT FJe, Fjf FROM T2_YphyGl WHERE FHybh='1001'"), member1001);
        QCOMPARE(row("SELECT FJe, Fjf FROM T2_YphyGl WHERE FHybh='1002'"), (QVariantList{50.0, 5.0}));
    }

    // A member's totals are money: added up over many sales they stay at four
    // decimals (144.8 + 40.4 in binary floating point is 185.20000000000002).
    void memberTotalsStayRounded()
    {
        // 144.8 plus the 40.4 due must be stored as 185.2 in both columns.
        QmTestFixture fx;
        addStandardSale();
        addMember("1001", 144.8, 144.8);
        const QmSaleOutcome out = SaveSale(input(CustomerMember, "1001"));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(row("SELECT FJe, Fjf FROM T2_YphyGl WHERE FHybh='1001'"), (QVariantList{185.2, 185.2}));
        // Equality inside SQL needs the stored REAL to equal the literal exactly, which a value
        // that only prints as 185.2 would fail.
        QCOMPARE(row("SELECT FJe = 185.2, Fjf = 185.2 FROM T2_YphyGl WHERE FHybh='1001'"), (QVariantList{1, 1}));
    }

    // Refusals and failures leave master, members and stock as they were, keep
    // the lines under the bill's number, warn once and log once.
    void failedSaveChangesNothing_data()
    {
        // Each setup breaks one step of the save; reason is a text the outcome message must
        // contain.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("memberNo");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown member") << "" << CustomerMember << "9999" << "会员编号“9999”不存在";
        QTest::newRow("member number is an injection") << "" << CustomerMember << "x' or '1'='1"
                                                       << "会员编号“x' or '1'='1”不存在";
        QTest::newRow("stock statement rejected") << "trigger" << CustomerMember << "1001" << "库存被锁定";
        QTest::newRow("quantity not a number") << "text quantity" << CustomerWalkIn << "" << "abc";
        QTest::newRow("bill number taken") << "duplicate" << CustomerWalkIn << "" << "已有编号相同的记录";
        QTest::newRow("no lines") << "no lines" << CustomerWalkIn << "" << "没有明细";
        // 5e14 + 5e14 would wrap to a negative total quantity.
        QTest::newRow("quantities beyond range") << "huge quantities" << CustomerWalkIn << "" << "数值超出范围";
    }
    void failedSaveChangesNothing()
    {
        QFETCH(QString, setup);
        QFETCH(QString, kind);
        QFETCH(QString, memberNo);
        QFETCH(QString, reason);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        addStandardSale();
        addMember("1001", 100, 20);
        // The trigger aborts only the update of product 10002's stock, after 10001 may already
        // have been updated, so passing needs a rollback of the earlier writes.
        if (setup == "trigger")
            QmExec("CREATE TRIGGER bad BEFORE UPDATE ON T3_Spk WHEN NEW.SPID=10002 "
                   "BEGIN SELECT RAISE(ABORT, '库存被锁定'); END");
        else if (setup == "text quantity")
            QmExec("UPDATE T2_YpLsCkMx SET SL='abc' WHERE SPID=10002");
        else if (setup == "duplicate")
            QmExec("INSERT INTO T2_YpLsCk(DjID, State) VALUES(?, '登帐')", {BillNo});
        else if (setup == "no lines")
            QmExec("DELETE FROM T2_YpLsCkMx");
        else if (setup == "huge quantities")
            QmExec("UPDATE T2_YpLsCkMx SET SL=5e14, Lsj=0.01, Yhj=0.01");
        // Taken after the setup, so only changes made by SaveSale show up in the comparison.
        const QString before = saleSnapshot();

        const QmSaleOutcome out = SaveSale(input(kind, memberNo));

        QVERIFY(!out.ok);
        QVERIFY2(out.message.contains(reason), qPrintable(out.message));
        QCOMPARE(saleSnapshot(), before);
        QVERIFY(!InTransaction());
        // A statement left unreset would keep a read lock on the file even after the rollback.
        QCOMPARE(busyStatements(), QStringList());   // no read left holding the file
        // The user is warned once, with the outcome message after a fixed prefix.
        QCOMPARE(msgs.texts(), QStringList{"操作不成功,存在原因：\n" + out.message});
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), 1);
        // The single log line names the sale-save module and repeats the outcome message.
        QVERIFY(log[0].contains("模块：零售单据保存  错误原因： " + out.message));
    }

    // Texts are bound, never joined into the SQL: quotes are stored as typed
    // and a batch text that would widen a joined statement updates its own row only.
    void textsAreStoredAndMatchedExactly()
    {
        // The batch text holds quotes and an OR; if it were joined into the SQL it would match
        // every batch.
        QmTestFixture fx;
        const QString ph = QStringLiteral("x') or ('1'='1");
        addBatch(10001, ph, 10);
        addBatch(10001, "A1", 10);
        addBatch(10002, "x", 10);
        addLines(BillNo, {{10001, ph, 2, 1}});
        addMember("O'Brien", 0, 0);
        QmSaleInput in = input(CustomerMember, "O'Brien");
        in.settlement = QStringLiteral("医保'卡");
        in.salesperson = QStringLiteral("王'五");
        const QmSaleOutcome out = SaveSale(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(row("SELECT Vender, CGY FROM T2_YpLsCk"), (QVariantList{"医保'卡", "王'五"}));
        // The member pays 2 * 1 * 0.95 = 1.9, which is credited to the quoted member number.
        QCOMPARE(row("SELECT FJe FROM T2_YphyGl WHERE FHybh=?", {"O'Brien"}), QVariantList{1.9});
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE PH=?", {ph}), QVariantList{8.0});
        // The two other batches keep 10 each, so only the batch named in the line lost stock (10 -
        // 2 = 8).
        QCOMPARE(row("SELECT sum(Kcsl) FROM T3_Spk WHERE PH<>?", {ph}), QVariantList{20.0});
    }

    // The next sale's number is drawn in the sale's own transaction: one
    // commit for both. A failure there undoes only the next sale's part and
    // leaves the sale saved whole; a sale that fails takes that part with it.
    void nextSaleInTheSameCommit_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("saleSaved");
        QTest::addColumn<bool>("nextPrepared");
        QTest::newRow("none") << "" << true << true;
        QTest::newRow("next part raises after drawing") << "raises" << true << false;
        QTest::newRow("counter refused") << "counter" << true << false;
        QTest::newRow("sale refused") << "sale" << false << false;
    }
    void nextSaleInTheSameCommit()
    {
        QFETCH(QString, failure);
        QFETCH(bool, saleSaved);
        QFETCH(bool, nextPrepared);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        fixClock();
        addStandardSale();
        if (failure == "counter")
            QmExec("CREATE TRIGGER held BEFORE UPDATE ON QmSys WHEN NEW.FCode='T2_YpLsCk_Billno' "
                   "BEGIN SELECT RAISE(ABORT, '写入被拒绝'); END");
        else if (failure == "sale")
            QmExec("CREATE TRIGGER held BEFORE UPDATE ON T3_Spk BEGIN SELECT RAISE(ABORT, '写入被拒绝'); END");
        // Taken after any trigger is created, so a refused counter update can be shown to leave
        // the settings as they were.
        const QString settingsBefore = snapshot({"SELECT FCode, FType, FValue FROM QmSys ORDER BY rowid"});

        QString drawn;
        bool prepared = false;
        bool saved = true;
        // Counts the commits made while it lives; the save must make at most one.
        QmCommitCount commits;
        try {
            // Draws the next bill number inside the sale's transaction and, in the "raises" row,
            // throws after drawing so that the draw has to be undone.
            const auto prepareNext = [&] {
                drawn = NewBillNo(QStringLiteral("T2_YpLsCk"), QStringLiteral("DJLS"), QStringLiteral("LS"));
                if (failure == "raises")
                    throw EQmError(QStringLiteral("下一单准备失败"));
            };
            // WriteSale reports a failed sale by throwing an EQmBase, and reports through the flag
            // whether the next sale was prepared.
            WriteSale(input(CustomerWalkIn), prepareNext, &prepared);
        } catch (const EQmBase &) {
            saved = false;
        }

        QCOMPARE(saved, saleSaved);
        QCOMPARE(prepared, nextPrepared);
        // A saved sale means exactly one commit, covering both the sale and any prepared next
        // number; a refused sale means none.
        QCOMPARE(commits.commits, saleSaved ? 1 : 0);
        QCOMPARE(row("SELECT count(*) FROM T2_YpLsCk WHERE DjID=?", {BillNo}), QVariantList{saleSaved ? 1 : 0});
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=10001"), QVariantList{saleSaved ? 7.0 : 10.0});
        if (nextPrepared) {
            // The serial follows BillNo's, so the counter was read after this sale's number was
            // taken.
            QCOMPARE(drawn, QStringLiteral("LS202405060002"));   // after the sale just saved
            QCOMPARE(row("SELECT FValue FROM QmSys WHERE FCode='T2_YpLsCk_Billno' AND FType='Sys'"), QVariantList{drawn});
        } else {
            // When the next sale's part fails or the sale is refused, the counter row must be back
            // to its earlier value.
            QCOMPARE(snapshot({"SELECT FCode, FType, FValue FROM QmSys ORDER BY rowid"}), settingsBefore);
        }
        QVERIFY(!InTransaction());
        // Nothing is told or logged here: the caller reports a failed sale,
        // and prepares the next sale again, telling what fails then.
        QVERIFY(msgs.texts().isEmpty());
        QVERIFY(errorLogLines().isEmpty());
    }

    // The save neither refuses stock that goes below zero nor a line whose batch has no stock row.
    void stockWithoutRowOrBelowZero()
    {
        QmTestFixture fx;
        addBatch(10001, "A1", 1);
        addLines(BillNo, {{10001, "A1", 3, 2}, {10003, "NOROW", 1, 2}});
        const QmSaleOutcome out = SaveSale(input(CustomerWalkIn));
        QVERIFY2(out.ok, qPrintable(out.message));
        // Stock of 1 minus the 3 sold gives -2; Cksl still records 3.
        QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE SPID=10001"), (QVariantList{-2.0, 3.0}));
        // No batch row is created for the line with no stock row.
        QCOMPARE(row("SELECT count(*) FROM T3_Spk"), QVariantList{1});
        // The line without a stock row still counts toward PenNum.
        QCOMPARE(row("SELECT PenNum FROM T2_YpLsCk"), QVariantList{2});
    }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TstSaleSave)
#include "tst_salesave.moc"
