/*
 * Shares SQLite helpers for the benchmarks: every failing result code becomes a std::runtime_error
 * carrying the connection's message. Databases come from the shipped Qmdb.dtd in three ways.
 * makeTemplate copies it and fills it over a raw connection. useCopy moves the program's own
 * connection onto a fresh copy of a template. openCopy gives a baseline its own copy. The two fill
 * functions write generated catalogue, stock and sales rows in one transaction each, and NoBoxes
 * turns any message box into an exception.
 */
#pragma once
// Helpers the benchmarks share: the SQLite calls of the baselines and the
// database copies each run starts from.
#include "QmDmMain.h"
#include "QmMessages.h"
#include "QmTestFixture.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <sqlite3.h>

#include <stdexcept>

// SQLITE_ROW and SQLITE_DONE count as success, so sqlite3_step results can be passed straight in
// as well as open and prepare results.
inline void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

inline sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    // Length -1 reads sql up to its terminating NUL; the tail pointer is not asked for, so only
    // the first statement is prepared.
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
    return s;
}

inline void execSql(sqlite3 *db, const char *sql)
{
    // No callback and no error-text pointer are passed, so a failure is reported only through
    // check's exception.
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

// A copy of the shipped database at file, filled by fill(db).
template<typename Fill>
void makeTemplate(const QString &file, Fill fill)
{
    // FrmQmDmMain may be null, which is checked; when it exists, its connection is closed before
    // any file is replaced.
    if (FrmQmDmMain)
        FrmQmDmMain->Disconnect();
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(file);
    QFile::copy(QmTestFixture::shippedAppPath() + QStringLiteral("/Qmdb.dtd"), file);
    // A copy of a read-only shipped file would stay read-only, so the owner's write bit is added
    // before fill writes to it.
    QFile(file).setPermissions(QFile(file).permissions() | QFileDevice::WriteOwner);
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    fill(db);
    sqlite3_close(db);
}

// Points the program's connection at a fresh copy of templateFile.
inline void useCopy(QmTestFixture &fx, const QString &templateFile)
{
    // The order matters: the connection is closed before its file is removed and replaced, then
    // reopened on the fresh copy.
    FrmQmDmMain->Disconnect();
    QFile::remove(fx.dbPath());
    QFile::copy(templateFile, fx.dbPath());
    FrmQmDmMain->Connect();
}

// Opens a fresh copy of templateFile at file for a baseline.
inline sqlite3 *openCopy(const QString &templateFile, const QString &file)
{
    QFile::remove(file);
    QFile::copy(templateFile, file);
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    // The baseline runs with a rollback journal deleted at each commit, whatever mode the template
    // file was left in.
    execSql(db, "PRAGMA journal_mode=DELETE");
    return db;
}

// Fails loudly instead of opening a box.
class NoBoxes : public QmMessageService
{
public:
    int show(QmMsgKind, const QString &, const QString &text, QmMsgButtons, int) override
    {
        // Every box, whatever its kind, ends the step with its text as the exception message; no
        // button is ever returned.
        throw std::runtime_error(text.toStdString());
    }
};

// products catalogue rows and rows stock batches spread over them (a
// pharmacy's names, specs and units; prices and quantities in cycles, expiry
// 2026.05.31), in one transaction.
inline void FillStockList(sqlite3 *db, int products, int rows)
{
    static const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "维生素C片", "感冒灵颗粒", "布洛芬缓释胶囊",
                                        "板蓝根颗粒", "头孢克肟分散片", "藿香正气水"};
    static const char *const units[] = {"盒", "瓶", "袋", "支"};
    execSql(db, "BEGIN");
    sqlite3_stmt *p = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO QmSpjk (Fspid, Fszm, Fpym, Fwbm, Fspnm, Fspmc, Fspgg, FSplb, Fspdw, FLsj) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?)",
                       -1, &p, nullptr);
    for (int i = 1; i <= products; ++i) {
        // Product i gets code 100000+i; for i=10 that is "100010", with name "维生素C片10" and pack
        // "0.2g*11粒".
        const QByteArray code = QByteArray::number(100000 + i);
        const QByteArray name = QByteArray(names[i % 8]) + QByteArray::number(i % 97);
        const QByteArray pack = "0." + QByteArray::number(i % 9 + 1) + "g*" + QByteArray::number(i % 48 + 1) + "粒";
        sqlite3_bind_int(p, 1, i);
        sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
        // The pinyin codes cycle over 13 values and the wubi codes over 11, so a typed code
        // matches many products at once.
        const QByteArray py = "AMXL" + QByteArray::number(i % 13);
        const QByteArray wb = "BAWD" + QByteArray::number(i % 11);
        const QByteArray inner = "N" + code;
        sqlite3_bind_text(p, 3, py.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 4, wb.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 5, inner.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 6, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 7, pack.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 8, i % 3 ? "西药" : "中成药", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 9, units[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_double(p, 10, 1.5 + i % 200);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    sqlite3_prepare_v2(db,
                       "INSERT INTO T3_Spk (SPID, PH, Cbj, Lsj, Kcsl, Rksl, Cksl, Qtsl, Sysl, Jzsl, XqText) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &p, nullptr);
    for (int i = 0; i < rows; ++i) {
        const QByteArray batch = "B" + QByteArray::number(20240000 + i);
        // Batch i belongs to product i % products + 1, so rows = 3 × products gives each product
        // three batches, each with a unique name.
        sqlite3_bind_int(p, 1, i % products + 1);
        sqlite3_bind_text(p, 2, batch.constData(), -1, SQLITE_TRANSIENT);
        // Prices and quantities repeat every few hundred rows; for i=401 the cost is 0.25, the
        // retail price 0.3 and the stock 41, and every 400th batch costs 0.
        sqlite3_bind_double(p, 3, 0.25 * (i % 400));
        sqlite3_bind_double(p, 4, 0.3 * (i % 400));
        sqlite3_bind_double(p, 5, i % 120);
        sqlite3_bind_double(p, 6, i % 150);
        sqlite3_bind_double(p, 7, i % 30);
        sqlite3_bind_double(p, 8, 0);
        sqlite3_bind_double(p, 9, i % 2);
        sqlite3_bind_double(p, 10, i % 10);
        sqlite3_bind_text(p, 11, "2026.05.31", -1, SQLITE_STATIC);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    execSql(db, "COMMIT");
}

// sales counter sales of linesPerSale lines each over the year 2023 (four
// settlement methods, five cashiers, both customer kinds; every third sale a
// member's at 95%), the lines spread over products 1..products, in one
// transaction. The products themselves are the caller's.
inline void FillYearOfSales(sqlite3 *db, int products, int sales, int linesPerSale)
{
    static const char *const methods[] = {"现金", "微信", "支付宝", "医保卡"};
    static const char *const cashiers[] = {"王丽", "陈静", "赵六", "刘洋", "孙悦"};
    execSql(db, "BEGIN");
    sqlite3_stmt *m = prepare(db, "INSERT INTO T2_YpLsCk (DjID, Djrq, Djfs, Vender, CGY, KhXz, State) "
                                  "VALUES (?,?,'零售出库',?,?,?,'登帐')");
    sqlite3_stmt *l = prepare(db, "INSERT INTO T2_YpLsCkMx (DjID, xh, SPID, SL, Gje, Lse, Yhe) VALUES (?,?,?,?,?,?,?)");
    const QDate start(2023, 1, 1);
    for (int s = 0; s < sales; ++s) {
        const QByteArray bill = "LS" + QByteArray::number(100000000 + s);
        // Integer division spreads the sales evenly over the year: with 730 sales, sale 2 falls on
        // day 1, 2023.01.02.
        const QByteArray date = start.addDays(s * 365 / sales).toString(QStringLiteral("yyyy.MM.dd")).toUtf8();
        sqlite3_bind_text(m, 1, bill.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m, 3, methods[s % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(m, 4, cashiers[s % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(m, 5, s % 3 ? "零散客户" : "会员客户", -1, SQLITE_STATIC);
        check(sqlite3_step(m), db);
        sqlite3_reset(m);
        for (int x = 1; x <= linesPerSale; ++x) {
            // For products=100, s=1, x=1: spid = 138 % 100 + 1 = 39, SL = 3 and Lse = 3 × (5 + 39)
            // = 132, with Gje at 70%, 92.4.
            const int spid = (s * 7 + x * 131) % products + 1;
            const double sl = 1 + (s + x) % 4;
            const double lse = sl * (5 + spid % 40);
            sqlite3_bind_text(l, 1, bill.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(l, 2, x);
            sqlite3_bind_int(l, 3, spid);
            sqlite3_bind_double(l, 4, sl);
            sqlite3_bind_double(l, 5, lse * 0.7);
            sqlite3_bind_double(l, 6, lse);
            sqlite3_bind_double(l, 7, s % 3 ? lse : lse * 0.95);
            check(sqlite3_step(l), db);
            sqlite3_reset(l);
        }
    }
    sqlite3_finalize(m);
    sqlite3_finalize(l);
    execSql(db, "COMMIT");
}
