// Writing a bill's master row: its totals are those of its stored lines,
// whatever the window's labels show.
#include "QmBillMaster.h"
#include "QmReversal.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

QmBillHeader header(const QString &billNo)
{
    QmBillHeader h;
    h.billNo = billNo;
    h.date = "2024.05.06";
    h.djfs = "库存初装单";
    h.vender = "无";
    h.penNum = "3";
    h.slSum = "1,234.5";
    h.gjeSum = "";
    h.lseSum = ".5";
    h.cgy = "张三";
    h.czy = "系统管理员";
    h.state = "草稿";
    return h;
}

// Three lines of billNo whose sums need all four decimals: quantities 1000,
// 234.5 and 0.1234 (1234.6234), cost 10493.2989, retail 15803.1795.
void addLines(const QmBillKind &k, const QString &billNo)
{
    const double lines[][3] = {{1000, 8500, 12800}, {234.5, 1992.25, 3001.6}, {0.1234, 1.0489, 1.5795}};
    int xh = 0;
    for (const auto &l : lines)
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, SL, Gje, Lse) VALUES(?, ?, 10001, ?, ?, ?)").arg(k.lineTable),
               {billNo, ++xh, l[0], l[1], l[2]});
}

// A bill of kind with lineCount lines; a bill of another number stays beside it.
void addBill(const QmBillKind &k, const QString &billNo, const QString &state, int lineCount)
{
    QmExec(QString("INSERT INTO %1(DjID, Djrq, State) VALUES(?, '2024.05.06', ?)").arg(k.masterTable), {billNo, state});
    for (int xh = 1; xh <= lineCount; ++xh)
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, SL) VALUES(?, ?, 10001, 1)").arg(k.lineTable), {billNo, xh});
}

// Master rows and lines of a bill: "1/3" is one master row and three lines.
QString stored(const QmBillKind &k, const QString &billNo)
{
    const auto count = [&](const QString &table) {
        return row(QString("SELECT count(*) FROM %1 WHERE DjID=?").arg(table), {billNo}).value(0).toString();
    };
    return count(k.masterTable) + u'/' + count(k.lineTable);
}

QString storedState(const QmBillKind &k, const QString &billNo)
{
    return row(QString("SELECT State FROM %1 WHERE DjID=?").arg(k.masterTable), {billNo}).value(0).toString();
}

} // namespace

Q_DECLARE_METATYPE(QmBillKindId)

class TstBillMaster : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The master row holds its stored lines' totals to four decimals, as
    // numbers, whatever the labels show; the cost total where the kind's
    // window sums it (0 elsewhere), no amount totals for the stock count.
    void totalsAreTheStoredLines_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QVariantList>("totals");   // PenNum, SlSum, GjeSum, LseSum
        const QVariantList all{3, 1234.6234, 10493.2989, 15803.1795};
        const QVariantList noCost{3, 1234.6234, 0.0, 15803.1795};
        QTest::newRow("purchase receipt") << QmBillKindId::Cgrk << all;
        QTest::newRow("initial stock") << QmBillKindId::Czd << all;
        QTest::newRow("loss report") << QmBillKindId::YpBs << noCost;
        QTest::newRow("stock count") << QmBillKindId::YpPd << QVariantList{3, 1234.6234, 0.0, 0.0};
        QTest::newRow("price change") << QmBillKindId::YpDj << noCost;
        QTest::newRow("stock split") << QmBillKindId::YpCl << noCost;
    }
    void totalsAreTheStoredLines()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QVariantList, totals);
        QmTestFixture fx;
        const QmBillKind &k = BillKind(kind);
        const QString billNo = k.prefix + "202405060001";
        addLines(k, billNo);
        WriteBillMaster(k, header(billNo), QmLinesOf::NewBill);
        const QString columns = "PenNum, SlSum, COALESCE(GjeSum, 0), COALESCE(LseSum, 0)";
        QCOMPARE(row(QString("SELECT %1 FROM %2").arg(columns, k.masterTable)), totals);
        QCOMPARE(row(QString("SELECT typeof(PenNum), typeof(SlSum) FROM %1").arg(k.masterTable)),
                 (QVariantList{"integer", "real"}));
        QCOMPARE(row(QString("SELECT DjID, Djrq, Djfs, Vender, CGY, czy, State FROM %1").arg(k.masterTable)),
                 (QVariantList{billNo, "2024.05.06", "库存初装单", "无", "张三", "系统管理员", "草稿"}));
    }

    // A loaded bill saved again replaces its row and keeps the state it was
    // loaded in.
    void replaceRewritesTheRow()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addBill(k, "RK202405060001", "待核", 1);
        QmBillHeader h = header("RK202405060001");
        h.state = "待核";
        h.vender = "O'Neil 医药";
        h.penNum = "0";
        WriteBillMaster(k, h, {QmLinesOf::LoadedBill, "待核"});
        QCOMPARE(row("SELECT count(*), State, Vender, PenNum FROM T2_Cgrkd"),
                 (QVariantList{1, "待核", "O'Neil 医药", 1}));
    }

    // A failed write leaves the stored row as it was.
    void failedWriteRollsBack()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addLines(k, "RK202405060001");
        WriteBillMaster(k, header("RK202405060001"), QmLinesOf::NewBill);
        const QmLinesOf loaded{QmLinesOf::LoadedBill, "草稿"};
        QmExec("CREATE TRIGGER bad BEFORE INSERT ON T2_Cgrkd BEGIN SELECT RAISE(ABORT, 'no'); END");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, WriteBillMaster(k, header("RK202405060001"), loaded));
        QVERIFY(!InTransaction());
        QCOMPARE(row("SELECT count(*), SlSum FROM T2_Cgrkd"), (QVariantList{1, 1234.6234}));
    }

    // Every write of an open bill first checks that the stored rows still
    // hold the bill as the window has it: a new bill (or a reversal being
    // built) has no master row, a loaded bill still has its row in the state
    // it was loaded in. Otherwise the bill changed elsewhere: nothing is
    // written and the message says what became of it.
    void writesOnlyTheBillTheWindowHolds_data()
    {
        QTest::addColumn<QString>("loadedState");   // "" a new bill
        QTest::addColumn<QString>("storedState");   // "" no master row
        QTest::addColumn<QString>("refusal");       // "" written
        QTest::newRow("new bill") << "" << "" << "";
        QTest::newRow("new bill, saved elsewhere") << "" << "草稿" << "单据RK202405060001已由另一个窗口或另一台电脑保存。";
        QTest::newRow("draft") << "草稿" << "草稿" << "";
        QTest::newRow("marked, loaded as marked") << "待核" << "待核" << "";
        QTest::newRow("draft marked meanwhile") << "草稿" << "待核" << "单据RK202405060001已在审核中标记为待核，正等待登帐。";
        QTest::newRow("draft posted meanwhile") << "草稿" << "登帐" << "单据RK202405060001已在另一个窗口或另一台电脑上登帐。";
        QTest::newRow("marked bill posted meanwhile") << "待核" << "登帐" << "单据RK202405060001已在另一个窗口或另一台电脑上登帐。";
        QTest::newRow("marked bill unmarked meanwhile") << "待核" << "草稿" << "单据RK202405060001已被弃核，退回为草稿。";
        QTest::newRow("draft deleted meanwhile") << "草稿" << "" << "单据RK202405060001已被另一个窗口或另一台电脑删除。";
        QTest::newRow("posted before it was loaded") << "登帐" << "登帐" << "单据RK202405060001已在另一个窗口或另一台电脑上登帐。";
    }
    void writesOnlyTheBillTheWindowHolds()
    {
        QFETCH(QString, loadedState);
        QFETCH(QString, storedState);
        QFETCH(QString, refusal);
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        if (!storedState.isEmpty())
            addBill(k, "RK202405060001", storedState, 1);
        const QmLinesOf whose = loadedState.isEmpty() ? QmLinesOf(QmLinesOf::NewBill)
                                                      : QmLinesOf(QmLinesOf::LoadedBill, loadedState);
        QmBillHeader h = header("RK202405060001");
        h.state = loadedState.isEmpty() ? QStringLiteral("草稿") : loadedState;
        const QString before = snapshot({"SELECT * FROM T2_Cgrkd", "SELECT * FROM T2_CgrkdMx"});
        QString refused;
        try {
            WriteBillMaster(k, h, whose);
        } catch (const EQmBillChanged &e) {
            refused = e.message();
        }
        QCOMPARE(refused, refusal);
        QVERIFY(!InTransaction());
        if (!refusal.isEmpty()) {
            QCOMPARE(snapshot({"SELECT * FROM T2_Cgrkd", "SELECT * FROM T2_CgrkdMx"}), before);
            return;
        }
        QCOMPARE(row("SELECT count(*), State, SlSum FROM T2_Cgrkd"),
                 (QVariantList{1, h.state, storedState.isEmpty() ? 0.0 : 1.0}));
        QCOMPARE(stored(k, "RK202405060001"), storedState.isEmpty() ? QString("1/0") : QString("1/1"));
    }

    // ---- reading a header, lines of an abandoned bill, the reversal copy -------

    void readBillHeader()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Czd);
        QmBillHeader h = header("CZ202405060001");
        h.vender = "O'Neil 医药";
        addLines(k, "CZ202405060001");
        WriteBillMaster(k, h, QmLinesOf::NewBill);
        const std::optional<QmBillHeader> read = ReadBillHeader(k, "cz202405060001");
        QVERIFY(read);
        QCOMPARE((QStringList{read->billNo, read->date, read->djfs, read->vender, read->penNum, read->slSum,
                              read->gjeSum, read->lseSum, read->cgy, read->czy, read->state}),
                 (QStringList{"CZ202405060001", "2024.05.06", "库存初装单", "O'Neil 医药", "3", "1234.6234",
                              "10493.2989", "15803.1795", "张三", "系统管理员", "草稿"}));
        QVERIFY(!ReadBillHeader(k, "CZ202405060002"));
    }

    // An abandoned bill's lines go; the lines of a saved bill (its number
    // still on a window that could not draw the next one) stay with it.
    void deleteBillLinesTouchesOnlyAnUnsavedBill()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::YpPd);
        addBill(k, "PD202405060001", "草稿", 2);
        QmExec("DELETE FROM T2_YpPd WHERE DjID='PD202405060001'");
        addBill(k, "PD202405060002", "草稿", 3);
        addBill(k, "PD202405060003", "草稿", 1);
        QmExec("DELETE FROM T2_YpPd WHERE DjID='PD202405060003'");
        DeleteBillLines(k, "PD202405060001");
        DeleteBillLines(k, "PD202405060002");
        QCOMPARE(stored(k, "PD202405060001"), QString("0/0"));
        QCOMPARE(stored(k, "PD202405060002"), QString("1/3"));
        QCOMPARE(stored(k, "PD202405060003"), QString("0/1"));
        QVERIFY(!InTransaction());
    }

    // The copy goes under the new number only; the posted bill keeps its lines.
    void reversalCopyIsOneTransaction()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::YpBs);
        addBill(k, "BS202405060001", "登帐", 3);
        QCOMPARE(CopyReversalLines(k, "BS202405060001", "BS202405060002"), 3);
        QCOMPARE(row("SELECT count(*), total(SL) FROM T2_YpBsMx WHERE DjID='BS202405060002'"), (QVariantList{3, -3.0}));
        QCOMPARE(row("SELECT count(*), total(SL) FROM T2_YpBsMx WHERE DjID='BS202405060001'"), (QVariantList{3, 3.0}));
        // A line the database refuses leaves no part of the copy behind.
        QmExec("CREATE TRIGGER third BEFORE INSERT ON T2_YpBsMx WHEN NEW.xh=3 BEGIN SELECT RAISE(ABORT, 'no'); END");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CopyReversalLines(k, "BS202405060001", "BS202405060003"));
        QCOMPARE(stored(k, "BS202405060003"), QString("0/0"));
        QVERIFY(!InTransaction());
    }

    // ---- deleting a bill --------------------------------------------------------

    void deleteBill_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("left");   // master rows / lines of the bill afterwards
        for (const QmBillKind &k : BillKinds()) {
            if (!k.auditList.exists())
                continue;
            QTest::addRow("%s draft", qPrintable(k.masterTable)) << k.id << "草稿" << "0/0";
            QTest::addRow("%s marked", qPrintable(k.masterTable)) << k.id << "待核" << "0/0";
            QTest::addRow("%s posted is refused", qPrintable(k.masterTable)) << k.id << "登帐" << "1/2";
        }
    }
    void deleteBill()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, state);
        QFETCH(QString, left);
        QmTestFixture fx;
        const QmBillKind &k = BillKind(kind);
        addBill(k, k.prefix + "202405060001", state, 2);
        addBill(k, k.prefix + "202405060002", "草稿", 3);
        if (state == "登帐")
            QVERIFY_THROWS_EXCEPTION(EQmError, DeleteBill(k, k.prefix + "202405060001"));
        else
            DeleteBill(k, k.prefix.toLower() + "202405060001");   // numbers compare without case
        QCOMPARE(stored(k, k.prefix + "202405060001"), left);
        QCOMPARE(stored(k, k.prefix + "202405060002"), QString("1/3"));
        QVERIFY(!InTransaction());
    }

    // The lines of a bill whose master row was never written (an abandoned
    // new bill) go too.
    void deleteLinesWithoutMaster()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Czd);
        addBill(k, "CZ202405060001", "草稿", 2);
        QmExec("DELETE FROM T2_Czd");
        DeleteBill(k, "CZ202405060001");
        QCOMPARE(stored(k, "CZ202405060001"), QString("0/0"));
    }

    // Lines and master go together or not at all.
    void deleteRejectedByTheDatabaseLeavesBoth()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addBill(k, "RK202405060001", "草稿", 2);
        QmExec("CREATE TRIGGER keep BEFORE DELETE ON T2_Cgrkd BEGIN SELECT RAISE(ABORT, '单据被引用'); END");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, DeleteBill(k, "RK202405060001"));
        QVERIFY(!InTransaction());
        QCOMPARE(stored(k, "RK202405060001"), QString("1/2"));
    }

    // Inside the caller's transaction the caller decides.
    void deleteJoinsTheCallersTransaction()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::YpBs);
        addBill(k, "BS202405060001", "草稿", 2);
        {
            QmTransaction tx;
            DeleteBill(k, "BS202405060001");
            QVERIFY(InTransaction());
            QCOMPARE(stored(k, "BS202405060001"), QString("0/0"));
        }
        QCOMPARE(stored(k, "BS202405060001"), QString("1/2"));
    }

    // ---- marking ------------------------------------------------------------------

    void setBillStates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("after");   // states of bills 1..4 afterwards
        // Stored: 1 草稿, 2 草稿, 3 待核, 4 登帐; every number is asked for, as a
        // stale list would, and only bills stored in the from state change.
        QTest::newRow("mark drafts") << "草稿" << "待核" << QStringList{"RK1", "RK2"}
                                     << QStringList{"待核", "待核", "待核", "登帐"};
        QTest::newRow("withdraw marks") << "待核" << "草稿" << QStringList{"RK3"}
                                        << QStringList{"草稿", "草稿", "草稿", "登帐"};
    }
    void setBillStates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, after);
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        const QStringList states{"草稿", "草稿", "待核", "登帐"};
        for (int i = 0; i < 4; ++i)
            addBill(k, QString("RK%1").arg(i + 1), states[i], 1);
        QCOMPARE(SetBillStates(k, {"RK1", "RK2", "RK3", "RK4", "RK9"}, from, to), changed);
        QStringList now;
        for (int i = 0; i < 4; ++i)
            now << storedState(k, QString("RK%1").arg(i + 1));
        QCOMPARE(now, after);
    }
};

QTEST_GUILESS_MAIN(TstBillMaster)
#include "tst_billmaster.moc"
