// Opening the current-stock list (100,000 stock rows joined to 5,000
// products) into the dataset, against stepping the same query with the
// sqlite3 C API and reading every column. Targets: at most twice the time of
// the bare stepping, at most 600 bytes of memory per record.
#include "BenchSqlite.h"
#include "QmDataSet.h"
#include "QmDmMain.h"
#include "QmSql.h"
#include "QmStockList.h"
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

// The same statement stepped bare, every column read as its type.
double stepBare(sqlite3 *db, std::size_t *checksum)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, StockListSql().toUtf8().constData(), -1, &s, nullptr);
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
    FillStockList(db, Products, StockRows);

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
            q.SetSQL(StockListSql());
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
