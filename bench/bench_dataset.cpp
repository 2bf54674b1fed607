// Opening the current-stock list (100,000 stock rows joined to 5,000
// products) into the dataset, against stepping the same query with the
// sqlite3 C API and reading every column. Targets: at most twice the time of
// the bare stepping, at most 600 bytes of memory per record.
#include "QmDataSet.h"
#include "QmDmMain.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>

namespace {

constexpr int Products = 5000;
constexpr int StockRows = 100000;
constexpr int Rounds = 5;

const char *const StockListSql =
    " Select b.FSpid as FSpid,b.Fszm as FSzm, b.Fpym as Fpym,b.FWbm as FWbm,b.Fspnm as Fspnm,b.Fspmc as Fspmc,"
    "  b.Fspgg as Fspgg,b.FSplb as FSplb,b.Fspdw as Fspdw,a.Cbj as Cbj,a.Kcsl as Kcsl,a.Cbj*a.Kcsl as Cbe,a.Lsj as Lsj,"
    "  a.Lsj*a.Kcsl as Lse,a.ph as Ph,a.Xqtext as Xqtext,a.Jzsl as Jzsl,a.Rksl as Rksl,a.Cksl as Cksl,a.Qtsl as Qtsl,"
    "a.Sysl as Sysl  from T3_Spk a left join QmSpjk b on a.spid=b.Fspid";

void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err);
        std::exit(1);
    }
}

void fill(sqlite3 *db)
{
    static const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "维生素C片", "感冒灵颗粒", "布洛芬缓释胶囊",
                                        "板蓝根颗粒", "头孢克肟分散片", "藿香正气水"};
    static const char *const units[] = {"盒", "瓶", "袋", "支"};
    exec(db, "BEGIN");
    sqlite3_stmt *p = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO QmSpjk (Fspid, Fszm, Fpym, Fwbm, Fspnm, Fspmc, Fspgg, FSplb, Fspdw, FLsj) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?)",
                       -1, &p, nullptr);
    for (int i = 1; i <= Products; ++i) {
        const QByteArray code = QByteArray::number(100000 + i);
        const QByteArray name = QByteArray(names[i % 8]) + QByteArray::number(i % 97);
        const QByteArray spec = "0." + QByteArray::number(i % 9 + 1) + "g*" + QByteArray::number(i % 48 + 1) + "粒";
        sqlite3_bind_int(p, 1, i);
        sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
        const QByteArray py = "AMXL" + QByteArray::number(i % 13);
        const QByteArray wb = "BAWD" + QByteArray::number(i % 11);
        const QByteArray inner = "N" + code;
        sqlite3_bind_text(p, 3, py.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 4, wb.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 5, inner.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 6, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 7, spec.constData(), -1, SQLITE_TRANSIENT);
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
    for (int i = 0; i < StockRows; ++i) {
        const QByteArray batch = "B" + QByteArray::number(20240000 + i);
        sqlite3_bind_int(p, 1, i % Products + 1);
        sqlite3_bind_text(p, 2, batch.constData(), -1, SQLITE_TRANSIENT);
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
    exec(db, "COMMIT");
}

// The same statement stepped bare, every column read as its type.
double stepBare(sqlite3 *db, std::size_t *checksum)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, StockListSql, -1, &s, nullptr);
    const int columns = sqlite3_column_count(s);
    std::size_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                sum += std::size_t(sqlite3_column_int64(s, c));
                break;
            case SQLITE_FLOAT:
                sum += std::size_t(sqlite3_column_double(s, c));
                break;
            case SQLITE_TEXT:
                sum += std::size_t(sqlite3_column_text(s, c)[0]) + std::size_t(sqlite3_column_bytes(s, c));
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(s);
    *checksum = sum;
    return double(t.nsecsElapsed()) / 1e6;
}

std::size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QmTestFixture fx;
    sqlite3 *db = FrmQmDmMain->Handle();
    fill(db);

    std::size_t checksum = 0;
    double bare = 1e300, dataSet = 1e300;
    std::size_t perRow = 0;
    int records = 0;
    for (int round = 0; round < Rounds; ++round) {
        bare = std::min(bare, stepBare(db, &checksum));
        malloc_trim(0);
        const std::size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        {
            TQmQuery q;
            q.SetSQL(QString::fromUtf8(StockListSql));
            q.Open();
            dataSet = std::min(dataSet, double(t.nsecsElapsed()) / 1e6);
            records = q.RecordCount();
            perRow = (heapInUse() - before) / std::size_t(std::max(records, 1));
        }
    }
    std::printf("stock list: %d records, %d columns (checksum %zu)\n", records, 21, checksum);
    std::printf("sqlite3 stepping, every column read: %8.1f ms\n", bare);
    std::printf("dataset Open:                        %8.1f ms\n", dataSet);
    std::printf("ratio: %.2f (target <= 2)\n", dataSet / bare);
    std::printf("dataset memory: %zu bytes per record (target <= 600)\n", perRow);
    return 0;
}
