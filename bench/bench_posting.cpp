// Posting benchmark: one audit save of purchase receipts (10 lines each, half
// of the lines on new batches), beside a baseline doing the least database
// work the purchase rule needs, as prepared SQLite statements in one
// transaction. Also posts ten times as many lines to show that the cost grows
// with the lines, not with the size of the stock table.
//
//   bench_posting [bills=1000]
#include "BenchSqlite.h"
#include "QmBillKinds.h"
#include "QmDmMain.h"
#include "QmPosting.h"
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

// Every bill gets this many lines, so line i of bill b is line b * LinesPerBill + i over the whole
// fill.
constexpr int LinesPerBill = 10;

// Bill numbers are zero-padded to eight digits, so b = 42 gives RK202400000042.
QByteArray billNo(int b)
{
    return QStringLiteral("RK2024%1").arg(b, 8, 10, QLatin1Char('0')).toUtf8();
}

// Products, the existing half of the batches, and the marked bills with their lines.
void fill(sqlite3 *db, int bills)
{
    const int lines = bills * LinesPerBill;
    // At least 1000 products, otherwise one per ten lines: 1000 bills give 10,000 lines and 1000
    // products, and 10,000 bills give 10,000 products.
    const int products = std::max(1000, lines / 10);
    execSql(db, "BEGIN");
    sqlite3_stmt *product = prepare(db, "INSERT INTO QmSpjk(Fspid, Fspmc, Fzhjj, FLsj, Fjqj) VALUES(?, 'x', 1, 1, 1)");
    for (int p = 1; p <= products; ++p) {
        sqlite3_bind_int64(product, 1, 10000 + p);
        check(sqlite3_step(product), db);
        sqlite3_reset(product);
    }
    sqlite3_stmt *batch = prepare(db, "INSERT INTO T3_Spk(SPID, PH, Kcsl, Cbj, Lsj, XqText) VALUES(?, ?, 10, 2, 4, '2030.01.01')");
    sqlite3_stmt *master = prepare(db, "INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, State) VALUES(?, '2024.05.06', '采购入库单', '待核')");
    sqlite3_stmt *line = prepare(db, "INSERT INTO T2_CgrkdMx(DjID, xh, SPID, SL, Gjj, Lsj, PH, XqText) "
                                     "VALUES(?, ?, ?, 10, 3, 5, ?, '2031.01.01')");
    for (int b = 0; b < bills; ++b) {
        const QByteArray no = billNo(b);
        sqlite3_bind_text(master, 1, no.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(master), db);
        sqlite3_reset(master);
        for (int i = 0; i < LinesPerBill; ++i) {
            const int n = b * LinesPerBill + i;
            // Cycles through the product ids inserted above (10000 + p for p = 1..products); with
            // 1000 products, n = 1000 maps back to 10001.
            const qint64 spid = 10001 + n % products;
            // Even lines get an E batch that already exists in stock, odd lines an N batch that
            // the posting must create; n = 7 gives N7.
            const QByteArray ph = (n % 2 ? "N" : "E") + QByteArray::number(n);
            // Existing batches start with stock 10 at cost 2, which the purchase rule then
            // averages against the line's price.
            if (n % 2 == 0) {   // the existing half
                sqlite3_bind_int64(batch, 1, spid);
                sqlite3_bind_text(batch, 2, ph.constData(), -1, SQLITE_TRANSIENT);
                check(sqlite3_step(batch), db);
                sqlite3_reset(batch);
            }
            sqlite3_bind_text(line, 1, no.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 2, i + 1);
            sqlite3_bind_int64(line, 3, spid);
            sqlite3_bind_text(line, 4, ph.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(line), db);
            sqlite3_reset(line);
        }
    }
    // The statements are finalized before COMMIT so no open statement is left when the fill's
    // transaction ends.
    for (sqlite3_stmt *s : {product, batch, master, line})
        sqlite3_finalize(s);
    execSql(db, "COMMIT");
}

// One bill line as read back by readLines, in the same column order as its SELECT.
struct LineData
{
    qint64 spid;
    QByteArray ph;
    double sl, gjj, lsj;
    QByteArray xq;
};

// The least work of the purchase rule: per line one indexed read of the batch
// row, then its update or insert, and the catalogue update. With
// withBills, also what any posting of stored bills must do per bill: mark it
// and read its lines; without, the lines come from memory.
double baseline(const QString &templateFile, const QString &file, int bills, bool withBills)
{
    // Each call opens a fresh copy of the template, so both baseline variants start from the same
    // unposted bills and stock.
    sqlite3 *db = openCopy(templateFile, file);
    std::vector<std::vector<LineData>> preloaded;
    // ORDER BY rowid keeps the lines in the order the fill inserted them.
    sqlite3_stmt *readLines = prepare(db, "SELECT SPID, PH, SL, Gjj, Lsj, XqText FROM T2_CgrkdMx WHERE DjID=? ORDER BY rowid");
    auto loadLines = [&](const QByteArray &no) {
        std::vector<LineData> ls;
        sqlite3_bind_text(readLines, 1, no.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(readLines) == SQLITE_ROW) {
            // Text columns are copied into QByteArray because the pointers from
            // sqlite3_column_text are only valid until the statement steps or resets.
            ls.push_back({sqlite3_column_int64(readLines, 0),
                          QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(readLines, 1))),
                          sqlite3_column_double(readLines, 2), sqlite3_column_double(readLines, 3),
                          sqlite3_column_double(readLines, 4),
                          QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(readLines, 5)))});
        }
        sqlite3_reset(readLines);
        return ls;
    };
    // Without bills the lines are read before the timer starts, so the strict figure leaves out
    // both marking and line reads.
    if (!withBills) {
        for (int b = 0; b < bills; ++b)
            preloaded.push_back(loadLines(billNo(b)));
    }

    // The timed part includes preparing the statements and the final COMMIT.
    QElapsedTimer t;
    t.start();
    // The State condition only marks bills still 待核, as posting a bill moves it out of that state.
    sqlite3_stmt *mark = prepare(db, "UPDATE T2_Cgrkd SET State='登帐' WHERE DjID=? AND State='待核'");
    sqlite3_stmt *find = prepare(db, "SELECT rowid, Kcsl, Cbj FROM T3_Spk WHERE SPID=? AND PH=?");
    sqlite3_stmt *update = prepare(db, "UPDATE T3_Spk SET Rksl=Rksl+?, Kcsl=?, Cbj=?, Lsj=? WHERE rowid=?");
    sqlite3_stmt *insert = prepare(db, "INSERT INTO T3_Spk(SPID,Cbj,Lsj,Rksl,Kcsl,PH,XqText) VALUES(?,?,?,?,?,?,?)");
    sqlite3_stmt *catalogue = prepare(db, "UPDATE QmSpjk SET Fzhjj=?, FLsj=?, Fjqj=? WHERE Fspid=?");
    // BEGIN IMMEDIATE takes the write lock at the start instead of at the first write.
    execSql(db, "BEGIN IMMEDIATE");
    for (int b = 0; b < bills; ++b) {
        std::vector<LineData> fetched;
        if (withBills) {
            const QByteArray no = billNo(b);
            sqlite3_bind_text(mark, 1, no.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(mark), db);
            sqlite3_reset(mark);
            fetched = loadLines(no);
        }
        for (const LineData &l : withBills ? fetched : preloaded[b]) {
            sqlite3_bind_int64(find, 1, l.spid);
            sqlite3_bind_text(find, 2, l.ph.constData(), -1, SQLITE_TRANSIENT);
            // A new batch keeps the line's purchase price as its cost.
            double cost = l.gjj;
            if (sqlite3_step(find) == SQLITE_ROW) {
                const qint64 rowid = sqlite3_column_int64(find, 0);
                const double k = sqlite3_column_double(find, 1);
                // Weighted average of old stock and the new quantity: stock 10 at cost 2 plus 10
                // at 3 gives (20 + 30) / 20 = 2.5, and stock becomes 20.
                cost = (sqlite3_column_double(find, 2) * k + l.gjj * l.sl) / (k + l.sl);
                // The find statement is reset before the update runs and again on the no-row path,
                // so it can be rebound for the next line.
                sqlite3_reset(find);
                sqlite3_bind_double(update, 1, l.sl);
                sqlite3_bind_double(update, 2, k + l.sl);
                sqlite3_bind_double(update, 3, cost);
                sqlite3_bind_double(update, 4, l.lsj);
                sqlite3_bind_int64(update, 5, rowid);
                check(sqlite3_step(update), db);
                sqlite3_reset(update);
            } else {
                sqlite3_reset(find);
                sqlite3_bind_int64(insert, 1, l.spid);
                sqlite3_bind_double(insert, 2, l.gjj);
                sqlite3_bind_double(insert, 3, l.lsj);
                // A new batch starts with received quantity and stock both equal to the line
                // quantity.
                sqlite3_bind_double(insert, 4, l.sl);
                sqlite3_bind_double(insert, 5, l.sl);
                sqlite3_bind_text(insert, 6, l.ph.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 7, l.xq.constData(), -1, SQLITE_TRANSIENT);
                check(sqlite3_step(insert), db);
                sqlite3_reset(insert);
            }
            // The catalogue takes the purchase price, the retail price and the cost just worked
            // out for this batch.
            sqlite3_bind_double(catalogue, 1, l.gjj);
            sqlite3_bind_double(catalogue, 2, l.lsj);
            sqlite3_bind_double(catalogue, 3, cost);
            sqlite3_bind_int64(catalogue, 4, l.spid);
            check(sqlite3_step(catalogue), db);
            sqlite3_reset(catalogue);
        }
    }
    execSql(db, "COMMIT");
    for (sqlite3_stmt *s : {readLines, mark, find, update, insert, catalogue})
        sqlite3_finalize(s);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

QStringList allBillNos(int bills)
{
    QStringList nos;
    // Bills are listed highest number first, so bills = 3 gives RK202400000002, RK202400000001,
    // RK202400000000.
    for (int b = bills - 1; b >= 0; --b)   // the list shows the newest first
        nos << QString::fromUtf8(billNo(b));
    return nos;
}

double ours(QmTestFixture &fx, const QString &templateFile, int bills)
{
    useCopy(fx, templateFile);
    const QStringList nos = allBillNos(bills);
    QElapsedTimer t;
    // Only PostMarkedBills is timed; the bill-number list is built before the timer starts.
    t.start();
    const QStringList posted = PostMarkedBills(QmBillKindId::Cgrk, nos);
    const double ms = t.nsecsElapsed() / 1e6;
    // A partial posting raises an error instead of being reported as a time.
    if (posted.size() != bills)
        throw std::runtime_error("not every bill was posted");
    return ms;
}

struct Figures
{
    // ours is PostMarkedBills, baseline the variant with marking and line reads, strict the
    // variant with lines from memory.
    double ours, baseline, strict;
};

Figures measure(QmTestFixture &fx, QTemporaryDir &dir, int bills, int runs)
{
    // The file name carries the bill count, so the small and large measurements each build their
    // own template.
    const QString templateFile = dir.filePath(QStringLiteral("template-%1.db").arg(bills));
    const QString work = dir.filePath(QStringLiteral("baseline.db"));
    makeTemplate(templateFile, [&](sqlite3 *db) { fill(db, bills); });
    // Each field keeps the minimum over the runs, so it starts far above any real time and the
    // first run replaces it.
    Figures best{1e300, 1e300, 1e300};
    for (int r = 0; r < runs; ++r) {
        for (int variant = 0; variant < 2; ++variant) {
            // Variant 0 passes withBills = true and feeds baseline; variant 1 feeds strict. Both
            // reuse the same work file, which openCopy opens again from the template on each call.
            const double ms = baseline(templateFile, work, bills, variant == 0);
            (variant == 0 ? best.baseline : best.strict) = std::min(variant == 0 ? best.baseline : best.strict, ms);
        }
        // PostMarkedBills runs once per round after both baselines, and the fastest run is kept.
        best.ours = std::min(best.ours, ours(fx, templateFile, bills));
    }
    QFile::remove(templateFile);
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int bills = argc > 1 ? std::atoi(argv[1]) : 1000;
    try {
        QmTestFixture fx;
        QTemporaryDir dir;
        // The small measurement takes the best of 9 runs and is compared against both baselines.
        const Figures small = measure(fx, dir, bills, 9);
        std::printf("posting %d receipts x %d lines (%d lines, half new batches), best of 9:\n", bills, LinesPerBill,
                    bills * LinesPerBill);
        std::printf("  audit save (PostMarkedBills)          %9.1f ms\n", small.ours);
        std::printf("  baseline incl. marking + line reads   %9.1f ms   ratio %.2f (target <= 1.5)\n", small.baseline,
                    small.ours / small.baseline);
        std::printf("  baseline, per-line work only          %9.1f ms   ratio %.2f\n", small.strict,
                    small.ours / small.strict);
        // Ten times the bills, best of 5; the 10x-line save is compared to the small save against
        // a target of 12, and the strict variant is not printed here.
        const Figures large = measure(fx, dir, bills * 10, 5);
        std::printf("posting %d lines, best of 5:\n", bills * 10 * LinesPerBill);
        std::printf("  audit save (PostMarkedBills)          %9.1f ms   %.2f x the %d-line save (target <= 12)\n",
                    large.ours, large.ours / small.ours, bills * LinesPerBill);
        std::printf("  baseline incl. marking + line reads   %9.1f ms   ratio %.2f\n", large.baseline,
                    large.ours / large.baseline);
    } catch (const std::exception &e) {
        // Any exception from the fixture, the SQLite helpers or a partial posting ends the run
        // with exit code 1.
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
