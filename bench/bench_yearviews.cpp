// Two views that grow with the years, on a large pharmacy:
//  - the retail ranking of a whole year (480,000 sale lines of 20,000
//    products: one list row and one bar per product sold) from the refresh to
//    the painted window, against opening its statement alone, and the chart's
//    own share (drawing the points and painting the chart);
//  - the user log (745,000 rows: about three years of some 700 a day) from
//    the user window's preparation to its first paint, with the memory the
//    process takes on top of what it held before (peak resident size), and
//    what reading on costs: a page deep in the log, and all of it at once.
// The best of three runs each. Run offscreen (it sets the platform itself):
//   build/bench/bench_yearviews
// Targets: the ranking window at most 1.5 times its statement alone; the
// user log open within 50 ms and 20 MB whatever the log's length.
#include "BenchSqlite.h"
#include "KipEdits.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLsCktj.h"
#include "QmTjChartView.h"
#include "QmTjRankKinds.h"
#include "QmUserCreate.h"
#include "QmUsers.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Products = 20000;
constexpr int Sales = 40000;
constexpr int LinesPerSale = 12;
constexpr int LogRows = 745000;
constexpr int Rounds = 3;
const QString First = QStringLiteral("2023.01.01");
const QString Last = QStringLiteral("2023.12.31");

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void fillSales(sqlite3 *db)
{
    static const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "维生素C片", "感冒灵颗粒", "布洛芬缓释胶囊",
                                        "板蓝根颗粒", "头孢克肟分散片", "藿香正气水"};
    execSql(db, "BEGIN");
    sqlite3_stmt *p = prepare(db, "INSERT INTO QmSpjk (Fspid, Fspmc, Fspgg, Fjx, FSplb, Fspcd) VALUES (?,?,?,?,?,?)");
    for (int i = 1; i <= Products; ++i) {
        const QByteArray name = QByteArray(names[i % 8]) + QByteArray::number(i % 97);
        sqlite3_bind_int(p, 1, i);
        sqlite3_bind_text(p, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, "0.25g*24粒", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 4, i % 2 ? "胶囊剂" : "片剂", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 5, i % 3 ? "西药" : "中成药", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 6, "石药集团欧意药业有限公司", -1, SQLITE_STATIC);
        check(sqlite3_step(p), db);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    execSql(db, "COMMIT");
    FillYearOfSales(db, Products, Sales, LinesPerSale);
}

void fillLog(sqlite3 *db)
{
    static const char *const modules[] = {"用户登录", "前台零售", "采购入库单", "商品档案", "库存查询", "零售统计"};
    execSql(db, "BEGIN");
    sqlite3_stmt *p = prepare(db, "INSERT INTO QmUserLog (FUserCode, FUserName, FModelName, FDate, FTime, FComputer, "
                                  "FIP) VALUES (?,?,?,?,?,'','192.168.1.20')");
    const QDate start(2021, 1, 1);
    for (int i = 0; i < LogRows; ++i) {
        const QByteArray date = start.addDays(i / 700).toString(QStringLiteral("yyyy.MM.dd")).toUtf8();
        const QByteArray time = QByteArray::number(8 + i % 700 / 60).rightJustified(2, '0') + ':'
                                + QByteArray::number(i % 60).rightJustified(2, '0') + ":00";
        sqlite3_bind_text(p, 1, i % 3 ? "1001" : "1002", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 2, i % 3 ? "管理员" : "李晓梅", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 3, modules[i % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 4, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 5, time.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(p), db);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    execSql(db, "COMMIT");
}

// Resident memory now and at its peak since the last reset, kB.
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

class Ranking : public TFrmQmLsCktj
{
public:
    using TFrmQmLsCktj::PrepareShow;
};

class UserLog : public TFrmQmUserCreate
{
public:
    UserLog() : TFrmQmUserCreate(QStringLiteral("Logs")) {}
    using TFrmQmUserCreate::PrepareShow;
};

void ranking()
{
    // The window opens on "this month", a month without sales.
    SetQmClock([] { return QDateTime(QDate(2024, 2, 10), QTime(9, 0)); });
    auto *w = TFrmQmModal::Create<Ranking>();
    w->PrepareShow();
    w->resize(1280, 800);
    w->show();
    QApplication::processEvents();
    w->Billdatest->SetValue(First);
    w->Billdateed->SetValue(Last);
    // Once before the rounds: the statement of the year, the page cache warm.
    w->RefreshData();
    double alone = 1e300, window = 1e300, chart = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        TQmQuery q;
        OpenQuery(w->qryBill->SQL(), w->qryBill->Params(), &q);
        alone = std::min(alone, ms(t));

        t.restart();
        w->RefreshData();
        w->repaint();
        window = std::min(window, ms(t));

        t.restart();
        w->DBC->Draw(w->DBC->Shown());
        w->DBC->repaint();
        chart = std::min(chart, ms(t));
    }
    std::printf("retail ranking of a year: %d rows, %d sale lines\n", w->qryBill->RecordCount(),
                Sales * LinesPerSale);
    std::printf("  the statement opened alone:           %8.1f ms\n", alone);
    std::printf("  refresh to the painted window:        %8.1f ms\n", window);
    std::printf("  of which the chart (draw and paint):  %8.1f ms\n", chart);
    std::printf("  ratio: %.2f (target <= 1.5)\n", window / alone);
    w->close();
    delete w;
    SetQmClock({});
}

void userLog()
{
    CurUserCode = QStringLiteral("1001");
    CurUserName = QStringLiteral("管理员");
    IsAdminUser = true;
    UserLoggedIn = true;
    double took = 1e300;
    long grew = 0;
    int listed = 0;
    for (int round = 0; round < Rounds; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long before = statusKb("VmRSS:");
        resetPeak();
        QElapsedTimer t;
        t.start();
        auto *w = TFrmQmModal::Create<UserLog>();
        w->PrepareShow();
        w->resize(720, 440);
        w->show();
        w->repaint();
        took = std::min(took, ms(t));
        grew = std::max(grew, statusKb("VmHWM:") - before);
        listed = w->QryLog->RecordCount();
        w->close();
        delete w;
    }
    std::printf("user log of %d rows: %d read at opening\n", LogRows, listed);
    std::printf("  window prepared to its first paint:   %8.1f ms (target <= 50)\n", took);
    std::printf("  memory at the peak, over before:      %8.1f MB (target <= 20)\n", double(grew) / 1024);

    // Scrolling on: the twentieth page, and the rest at once (the filter).
    TQmUserLogQuery log;
    log.OpenLog();
    for (int page = 2; page < 20; ++page)
        log.FetchMore();
    QElapsedTimer t;
    t.start();
    log.FetchMore();
    const double page = ms(t);
    t.restart();
    log.FetchAll();
    std::printf("  the twentieth page:                   %8.1f ms\n", page);
    std::printf("  the rest at once (%d rows):       %8.1f ms\n", log.RecordCount(), ms(t));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QmTestFixture fx;
    vnAnimateForm = false;
    sqlite3 *db = FrmQmDmMain->Handle();
    QElapsedTimer t;
    t.start();
    fillSales(db);
    fillLog(db);
    execSql(db, "ANALYZE");
    std::printf("filled in %.1f s\n", double(t.elapsed()) / 1000);
    ranking();
    userLog();
    return 0;
}
