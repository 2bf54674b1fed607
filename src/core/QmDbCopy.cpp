#include "QmDbCopy.h"

#include "QmSchema.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Step sizes a paced copy keeps within: at most 2 MB of 4 KB pages, which a
// disk reads in well under the 100 ms a writer may wait even when the file
// is not in memory (steps that ran on cached pages grow to it).
constexpr int FewestPages = 8;
constexpr int MostPages = 512;

// Sleeps ms, waking early when stop is set.
void pauseFor(int ms, const std::atomic<bool> *stop)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(stop && *stop))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(10, ms - clock.elapsed())));
}

// The next step's size: a step that held the source for much less or much
// more than the pace's time is doubled or halved.
int nextStepPages(int pages, qint64 tookMs, const QmCopyPace &pace)
{
    if (pace.stepMs <= 0)
        return pages;
    if (tookMs * 2 < pace.stepMs)
        return std::min(pages * 2, MostPages);
    if (tookMs * 2 > pace.stepMs * 3)
        return std::max(pages / 2, FewestPages);
    return pages;
}

// The pages copied so far; fewer than before means the copy started again.
int pagesDone(sqlite3_backup *backup)
{
    return sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup);
}

} // namespace

QmCopyPace FullSpeedCopy()
{
    return {};
}

QmCopyPace SharedCopy()
{
    QmCopyPace pace;
    pace.firstPages = 64;
    pace.stepMs = 10;
    pace.pauseMs = 2;
    pace.busyPauseMs = 10;
    pace.restartsAllowed = 5;
    pace.restartPauseMs = 2000;
    return pace;
}

QmCopyEnd CopyDatabasePages(sqlite3 *source, sqlite3 *target, const QmCopyPace &pace, std::atomic<int> *progress,
                            const std::atomic<bool> *stop)
{
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw SqliteFailure(target);
    QmCopyEnd end = QmCopyEnd::Copied;
    int pages = std::max(pace.firstPages, 1);
    int done = 0;
    int restarts = 0;
    int rc = SQLITE_OK;
    QElapsedTimer step;
    for (;;) {
        if (stop && *stop) {
            end = QmCopyEnd::Stopped;
            break;
        }
        step.start();
        rc = sqlite3_backup_step(backup, pages);
        const qint64 took = step.elapsed();
        if (rc == SQLITE_DONE)
            break;
        // A writer holds the source (or asks for it): it goes first.
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && pace.busyPauseMs > 0) {
            pauseFor(pace.busyPauseMs, stop);
            continue;
        }
        if (rc != SQLITE_OK)
            break;
        const int now = pagesDone(backup);
        if (now < done && pace.restartsAllowed >= 0) {
            if (++restarts > pace.restartsAllowed) {
                end = QmCopyEnd::KeptChanging;
                break;
            }
            pauseFor(pace.restartPauseMs * restarts, stop);
        }
        done = now;
        if (progress) {
            const int all = sqlite3_backup_pagecount(backup);
            *progress = all > 0 ? int(100LL * done / all) : 0;
        }
        pages = nextStepPages(pages, took, pace);
        if (pace.pauseMs > 0)
            pauseFor(pace.pauseMs, stop);
    }
    // An I/O or memory failure is handed to the target's connection; a lock
    // never freed is not. A copy that did not end rolls the target back.
    const int finished = sqlite3_backup_finish(backup);
    if (end != QmCopyEnd::Copied)
        return end;
    if (rc != SQLITE_DONE)
        throw finished != SQLITE_OK ? SqliteFailure(target) : SqlFailure(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return end;
}

namespace {
// Answers nonzero, which interrupts the statement running, once stop is set.
int stopRequested(void *stop)
{
    return *static_cast<const std::atomic<bool> *>(stop) ? 1 : 0;
}
} // namespace

bool CheckDatabaseWholeOnCopy(const QString &file, const std::atomic<bool> &stop, const QmCopyPace &pace)
{
    if (const auto problem = ProblemOfFileOnDisk(file))
        throw EDatabaseFault(*problem);
    QmSqliteConnection source(file, QmSqliteConnection::ReadOnly);
    CheckDatabaseShape(source.handle(), file);
    // The copy waits for writers itself, between its steps.
    sqlite3_busy_timeout(source.handle(), 0);
    // An empty name is a temporary database of SQLite's own; nothing on it
    // needs rolling back.
    QmSqliteConnection copy(QString(), QmSqliteConnection::Create);
    sqlite3_exec(copy.handle(), "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
    QmCopyEnd end = QmCopyEnd::Stopped;
    try {
        end = CopyDatabasePages(source.handle(), copy.handle(), pace, nullptr, &stop);
    } catch (const EDatabaseError &e) {
        // Damage met reading the file is damage of the file.
        if (const auto problem = ProblemOfFailure(e, file))
            throw EDatabaseFault(*problem);
        throw;
    }
    if (end == QmCopyEnd::Stopped)
        return false;
    if (end == QmCopyEnd::KeptChanging)
        throw EDatabaseError(QStringLiteral("检查期间数据库不断有数据写入（已重新开始 %1 次），本次没有检查完，下次启动时再检查")
                                 .arg(pace.restartsAllowed),
                             {}, 0);
    sqlite3_progress_handler(copy.handle(), 1000, stopRequested, const_cast<std::atomic<bool> *>(&stop));
    try {
        CheckDatabaseWhole(copy.handle(), file);
    } catch (const EDatabaseError &) {
        if (stop)
            return false;
        throw;
    }
    return !stop;
}
