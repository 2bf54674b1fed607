// Counter-sale save benchmark: 200 sales of 20 lines, each saved in its own
// transaction as the counter does (half of them member sales), beside a
// baseline doing the least database work of the same save with prepared
// SQLite statements: the master insert, the member credit, and per line one
// indexed read of the batch row and its update. The baseline prepares its
// statements once for all sales; a second baseline prepares them per sale, as
// any save must whose statements cannot outlive it (a prepared statement left
// open would keep the connection from closing). Measured with the database's
// normal durability (one sync per sale) and with syncing off, which shows the
// work itself.
//
//   bench_salesave [sales=200]
#include "BenchSqlite.h"
#include "QmDmMain.h"
#include "QmMessages.h"
#include "QmSaleSave.h"
#include "QmTestFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int LinesPerSale = 20;

// Builds the bill number from the sale index, zero-padded to eight digits after the fixed prefix.
// For example, s = 42 gives "LS202400000042". fill, baseline and ours all derive the bill from the
// same index, so each save finds the lines fill wrote for it.
QByteArray saleNo(int s)
{
    return QStringLiteral("LS2024%1").arg(s, 8, 10, QLatin1Char('0')).toUtf8();
}

// Odd indices are member sales, so 200 sales hold exactly 100 member sales. baseline and ours both
// branch on this, so they save the same mix.
bool isMemberSale(int s)
{
    return s % 2 == 1;
}

// Only odd sales call this, so s % 100 is odd and the result is an even number from 1002 to 1100.
// For example, s = 7 and s = 107 both give 1008. Only 50 of the 100 members fill inserts are
// credited, each more than once across the sales.
QByteArray memberNo(int s)
{
    return QByteArray::number(1001 + s % 100);
}

// Stock batches, members and the sales' lines (written as the counter enters them).
void fill(sqlite3 *db, int sales)
{
    execSql(db, "BEGIN");
    // Each of the 2000 products gets one row for each of the two values "A" and "B". Every pair a
    // line can name therefore exists exactly once.
    sqlite3_stmt *batch = prepare(db, "INSERT INTO T3_Spk(SPID, PH, Kcsl, Cbj, Lsj) VALUES(?, ?, 1000, 2, 4)");
    for (int p = 0; p < 2000; ++p) {
        for (const char *ph : {"A", "B"}) {
            sqlite3_bind_int64(batch, 1, 10001 + p);
            sqlite3_bind_text(batch, 2, ph, -1, SQLITE_STATIC);
            check(sqlite3_step(batch), db);
            sqlite3_reset(batch);
        }
    }
    sqlite3_stmt *member = prepare(db, "INSERT INTO T2_YphyGl(FHybh, Fname, FJe, Fjf) VALUES(?, 'x', 0, 0)");
    for (int m = 0; m < 100; ++m) {
        const QByteArray no = QByteArray::number(1001 + m);
        // SQLITE_TRANSIENT makes SQLite copy the text, because the byte array is destroyed at the
        // end of each pass. The literals bound with SQLITE_STATIC outlive their steps.
        sqlite3_bind_text(member, 1, no.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(member), db);
        sqlite3_reset(member);
    }
    sqlite3_stmt *line = prepare(db, "INSERT INTO T2_YpLsCkMx(DjID, xh, SPID, SL, Gjj, Gje, Lsj, Lse, PH, Yhj, Yhe) "
                                     "VALUES(?, ?, ?, 2, 2, 4, 12.5, 25, ?, 12.5, 25)");
    for (int s = 0; s < sales; ++s) {
        const QByteArray no = saleNo(s);
        for (int i = 0; i < LinesPerSale; ++i) {
            const int n = s * LinesPerSale + i;
            sqlite3_bind_text(line, 1, no.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 2, i + 1);
            sqlite3_bind_int64(line, 3, 10001 + (n * 7) % 2000);
            sqlite3_bind_text(line, 4, n % 2 ? "A" : "B", -1, SQLITE_STATIC);
            check(sqlite3_step(line), db);
            sqlite3_reset(line);
        }
    }
    for (sqlite3_stmt *st : {batch, member, line})
        sqlite3_finalize(st);
    execSql(db, "COMMIT");
}

double baseline(const QString &templateFile, const QString &file, int sales, bool sync, bool preparePerSale)
{
    sqlite3 *db = openCopy(templateFile, file);
    execSql(db, sync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *master = nullptr, *credit = nullptr, *lines = nullptr, *find = nullptr, *update = nullptr;
    auto prepareAll = [&] {
        master = prepare(db, "INSERT INTO T2_YpLsCk(DjID,Djrq,Djfs,Vender,PenNum,SlSum,GjeSum,LseSum,CGY,czy,"
                                       "State,KhXz,DjTime) VALUES(?,'2024.05.06','零售出库单','现金',?,?,?,?,'张三',"
                                       "'系统管理员','登帐',?,'10:11:12')");
        credit = prepare(db, "UPDATE T2_YphyGl SET FJe=FJe+?, Fjf=Fjf+? WHERE FHybh=?");
        lines = prepare(db, "SELECT SPID, PH, SL, Lse FROM T2_YpLsCkMx WHERE DjID=? ORDER BY rowid");
        find = prepare(db, "SELECT rowid FROM T3_Spk WHERE SPID=? AND PH=?");
        update = prepare(db, "UPDATE T3_Spk SET Kcsl=Kcsl-?, Cksl=Cksl+? WHERE rowid=?");
    };
    auto finalizeAll = [&] {
        for (sqlite3_stmt *st : {master, credit, lines, find, update})
            sqlite3_finalize(st);
    };
    // With preparePerSale the five statements are prepared after BEGIN and finalized before COMMIT
    // of each sale. The gap between the two baseline figures is then the cost of preparing them
    // 200 times instead of once.
    if (!preparePerSale)
        prepareAll();
    // Holds what each line needs for the stock update, copied out of the row. Text from
    // sqlite3_column_text is only valid until the next step or reset.
    struct Line
    {
        qint64 spid;
        QByteArray ph;
        double sl;
    };
    // Reused across sales; clear keeps its capacity, so later sales do not reallocate.
    std::vector<Line> ls;
    for (int s = 0; s < sales; ++s) {
        // BEGIN IMMEDIATE takes the write lock at the start, so the whole sale's reads and writes
        // run as one write transaction.
        execSql(db, "BEGIN IMMEDIATE");
        if (preparePerSale)
            prepareAll();
        const QByteArray no = saleNo(s);
        ls.clear();
        double quantity = 0, retail = 0;
        sqlite3_bind_text(lines, 1, no.constData(), -1, SQLITE_TRANSIENT);
        // With fill's values each line adds 2 to quantity and 25 to retail, so a 20-line sale
        // totals 40 and 500.
        while (sqlite3_step(lines) == SQLITE_ROW) {
            ls.push_back({sqlite3_column_int64(lines, 0),
                          QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(lines, 1))),
                          sqlite3_column_double(lines, 2)});
            quantity += sqlite3_column_double(lines, 2);
            retail += sqlite3_column_double(lines, 3);
        }
        sqlite3_reset(lines);
        // Member sales are charged 95 percent of retail: 500 gives 475 due. Walk-in sales pay
        // retail in full.
        const double due = isMemberSale(s) ? retail * 0.95 : retail;
        sqlite3_bind_text(master, 1, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(master, 2, int(ls.size()));
        sqlite3_bind_double(master, 3, quantity);
        sqlite3_bind_double(master, 4, due);
        sqlite3_bind_double(master, 5, retail);
        sqlite3_bind_text(master, 6, "李四", -1, SQLITE_STATIC);
        sqlite3_bind_text(master, 7, isMemberSale(s) ? "会员客户" : "零散客户", -1, SQLITE_STATIC);
        check(sqlite3_step(master), db);
        sqlite3_reset(master);
        // Only member sales touch the member row, adding the amount due to both of its columns.
        if (isMemberSale(s)) {
            const QByteArray m = memberNo(s);
            sqlite3_bind_double(credit, 1, due);
            sqlite3_bind_double(credit, 2, due);
            sqlite3_bind_text(credit, 3, m.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(credit), db);
            sqlite3_reset(credit);
        }
        // Each line costs one indexed lookup for the batch rowid and one update by that rowid. A
        // line with no matching batch row is skipped. find is reset in both branches so its next
        // bind and step start afresh.
        for (const Line &l : ls) {
            sqlite3_bind_int64(find, 1, l.spid);
            sqlite3_bind_text(find, 2, l.ph.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(find) == SQLITE_ROW) {
                const qint64 rowid = sqlite3_column_int64(find, 0);
                sqlite3_reset(find);
                sqlite3_bind_double(update, 1, l.sl);
                sqlite3_bind_double(update, 2, l.sl);
                sqlite3_bind_int64(update, 3, rowid);
                check(sqlite3_step(update), db);
                sqlite3_reset(update);
            } else {
                sqlite3_reset(find);
            }
        }
        if (preparePerSale)
            finalizeAll();
        execSql(db, "COMMIT");
    }
    if (!preparePerSale)
        finalizeAll();
    // The time is taken before sqlite3_close, so closing the connection is not counted.
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// Points the fixture's connection at a copy of the same template, sets the sync mode, and saves
// each sale through SaveSale. Only the SaveSale loop is timed; building the inputs is not.
double ours(QmTestFixture &fx, const QString &templateFile, int sales, bool sync)
{
    useCopy(fx, templateFile);
    check(sqlite3_exec(FrmQmDmMain->Handle(), sync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF", nullptr,
                       nullptr, nullptr),
          FrmQmDmMain->Handle());
    std::vector<QmSaleInput> inputs;
    for (int s = 0; s < sales; ++s) {
        QmSaleInput in;
        in.billNo = QString::fromUtf8(saleNo(s));
        in.saleDate = QDate(2024, 5, 6);
        in.settlement = QStringLiteral("现金");
        in.salesperson = QStringLiteral("李四");
        in.operatorName = QStringLiteral("系统管理员");
        in.customerKind = isMemberSale(s) ? CustomerMember : CustomerWalkIn;
        in.memberNo = isMemberSale(s) ? QString::fromUtf8(memberNo(s)) : QString();
        // Set to 95 for every sale, walk-in ones included. The baseline applies 95 percent only to
        // member sales.
        in.discountPercent = 95;
        inputs.push_back(in);
    }
    QElapsedTimer t;
    t.start();
    for (const QmSaleInput &in : inputs) {
        const QmSaleOutcome out = SaveSale(in);
        // A failed save aborts the benchmark: the message is thrown and main prints it and returns
        // 1.
        if (!out.ok)
            throw std::runtime_error(out.message.toStdString());
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, which gives zero sales.
    const int sales = argc > 1 ? std::atoi(argv[1]) : 200;
    NoBoxes boxes;
    SetMessageService(&boxes);
    try {
        QmTestFixture fx;
        QTemporaryDir dir;
        const QString templateFile = dir.filePath(QStringLiteral("template.db"));
        const QString work = dir.filePath(QStringLiteral("baseline.db"));
        // The template is filled once; every run of either kind copies it, so all runs start from
        // identical data.
        makeTemplate(templateFile, [&](sqlite3 *db) { fill(db, sales); });
        std::printf("saving %d counter sales x %d lines, each in its own transaction, best of 5:\n", sales, LinesPerSale);
        for (bool sync : {true, false}) {
            double best = 1e300, base = 1e300, basePerSale = 1e300;
            // Each round runs both baselines and then SaveSale in turn, and each variant keeps its
            // own minimum of the five rounds.
            for (int r = 0; r < 5; ++r) {
                for (bool perSale : {false, true}) {
                    double &b = perSale ? basePerSale : base;
                    b = std::min(b, baseline(templateFile, work, sales, sync, perSale));
                }
                best = std::min(best, ours(fx, templateFile, sales, sync));
            }
            std::printf("  %s\n", sync ? "normal durability (synchronous=FULL):" : "syncing off:");
            std::printf("    SaveSale                              %8.1f ms\n", best);
            // A ratio above 1 means SaveSale is slower than the baseline. For example, 300 ms
            // against 250 ms gives 1.20, within the 1.5 target.
            std::printf("    baseline, statements prepared once    %8.1f ms   ratio %.2f (target <= 1.5)\n", base,
                        best / base);
            std::printf("    baseline, statements prepared per sale%8.1f ms   ratio %.2f\n", basePerSale,
                        best / basePerSale);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
