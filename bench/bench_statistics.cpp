// The retail totals by dosage form and by bill date over a year of trade
// (1,000,000 sale lines in 50,000 sales of 5,000 products): the window's
// RefreshData (statement, list, chart) against stepping the same statements
// with the same bound dates through the sqlite3 C API. Target: at most 1.2
// times the bare stepping.
#include "BenchSqlite.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLsCktjDjrq.h"
#include "QmLsCktjJx.h"
#include "QmTestFixture.h"
#include "KipEdits.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int Products = 5000;
constexpr int Sales = 50000;
// 50,000 sales of 20 lines make the 1,000,000 sale lines main reports after filling.
constexpr int LinesPerSale = 20;
constexpr int Rounds = 5;
// Both bounds are text in the form yyyy.MM.dd. The same strings go into the window's date edits
// and are bound to the bare statement, so both sides cover the same year.
const QString First = QStringLiteral("2023.01.01");
const QString Last = QStringLiteral("2023.12.31");

// Inserts the products in one transaction, then the year of sales, then runs ANALYZE. The planner
// thus has statistics on the filled tables before either side is timed.
void fill(sqlite3 *db)
{
    static const char *const forms[] = {"片剂", "胶囊剂", "颗粒剂", "口服液", "注射剂", "软膏剂", "丸剂", "散剂"};
    static const char *const kinds[] = {"西药", "中成药", "保健品", "医疗器械"};
    execSql(db, "BEGIN");
    sqlite3_stmt *p = prepare(db, "INSERT INTO QmSpjk (Fspid, Fspmc, Fjx, FSplb) VALUES (?,?,?,?)");
    for (int i = 1; i <= Products; ++i) {
        const QByteArray name = "阿莫西林胶囊" + QByteArray::number(i);
        sqlite3_bind_int(p, 1, i);
        sqlite3_bind_text(p, 2, name.constData(), -1, SQLITE_TRANSIENT);
        // Every 97th product has no dosage form.
        if (i % 97)
            sqlite3_bind_text(p, 3, forms[i % 8], -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(p, 3);
        sqlite3_bind_text(p, 4, kinds[i % 4], -1, SQLITE_STATIC);
        check(sqlite3_step(p), db);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    execSql(db, "COMMIT");
    FillYearOfSales(db, Products, Sales, LinesPerSale);
    execSql(db, "ANALYZE");
}

// The statement stepped bare, the dates bound, every column read.
double stepBare(sqlite3 *db, const QString &sql, std::size_t *rows)
{
    // The timer starts before preparation, so the bare figure includes preparing, stepping and
    // finalizing the statement.
    QElapsedTimer t;
    t.start();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *s = prepare(db, text.constData());
    const QByteArray first = First.toUtf8(), last = Last.toUtf8();
    sqlite3_bind_text(s, 1, first.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, last.constData(), -1, SQLITE_TRANSIENT);
    const int columns = sqlite3_column_count(s);
    std::size_t n = 0;
    double sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++n;
        // Every column of every row is read, text by its byte length and anything else as a
        // double, so the bare side fetches all the values a list would.
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                sum += sqlite3_column_bytes(s, c);
            else
                sum += sqlite3_column_double(s, c);
        }
    }
    sqlite3_finalize(s);
    *rows = n + (sum < 0 ? 1 : 0);
    return double(t.nsecsElapsed()) / 1e6;
}

// Creates the window, sets the year range, and then each round times RefreshData followed by a
// bare stepping of the window's own SQL. It keeps the minimum of each over five rounds. The SQL is
// read from qryBill after the refresh, so both run the same text.
template <class Window>
void measure(const char *name, sqlite3 *db)
{
    Window *w = TFrmQmModal::Create<Window>();
    w->Billdatest->SetValue(First);
    w->Billdateed->SetValue(Last);
    double bare = 1e300, refresh = 1e300;
    std::size_t rows = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        w->RefreshData();
        refresh = std::min(refresh, double(t.nsecsElapsed()) / 1e6);
        bare = std::min(bare, stepBare(db, w->qryBill->SQL(), &rows));
    }
    std::printf("%s: %zu rows (list %d)\n", name, rows, w->qryBill->RecordCount());
    std::printf("  sqlite3 stepping:  %8.1f ms\n", bare);
    std::printf("  RefreshData:       %8.1f ms\n", refresh);
    // A ratio above 1 means the refresh is slower than bare stepping. For example, 120 ms against
    // 100 ms gives 1.20, exactly the target.
    std::printf("  ratio: %.2f (target <= 1.2)\n", refresh / bare);
    delete w;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QmTestFixture fx;
    // fill writes through the fixture's own connection, so the window and the bare stepping read
    // the same database.
    sqlite3 *db = FrmQmDmMain->Handle();
    QElapsedTimer t;
    t.start();
    fill(db);
    std::printf("filled %d sale lines in %.1f s\n", Sales * LinesPerSale, double(t.elapsed()) / 1000);
    measure<TFrmQmLsCktjJx>("retail totals by dosage form", db);
    measure<TFrmQmLsCktjDjrq>("retail totals by bill date", db);
    return 0;
}
