#pragma once
// Copying a database page by page through SQLite's backup API: the backup
// and the restore copy at full speed; the whole-file check copies the file in
// short steps that let every writer in between, and checks the copy, so that
// no writer on this or another workstation waits for it.
#include <QString>

#include <atomic>

struct sqlite3;

// How a copy shares its source with the writers of other connections.
struct QmCopyPace
{
    int firstPages = 4096;      // pages of the first step
    // 0: every step copies firstPages, one after the other. Otherwise each
    // step is sized to hold the source's read lock about this long.
    int stepMs = 0;
    int pauseMs = 0;            // between two steps, with the source free
    // A writer holding the source's lock: 0 ends the copy as busy; otherwise
    // the copy waits this long and tries again.
    int busyPauseMs = 0;
    // A commit of another connection starts the copy again from its first
    // page. Beyond this many restarts the copy gives up (-1: never).
    int restartsAllowed = -1;
    int restartPauseMs = 0;     // after the nth restart the copy waits n times this
};

// The backup and the restore: big steps, one after the other.
QmCopyPace FullSpeedCopy();
// The whole-file check: steps of about 10 ms with the source free between
// them; a few restarts, each waited out longer, in the hope of a quiet time.
QmCopyPace SharedCopy();

enum class QmCopyEnd {
    Copied,         // the target holds one whole state of the source
    Stopped,        // stop was set
    KeptChanging,   // other connections wrote more often than the pace allows
};

// Copies the whole of source into target ("main" of both). progress (when
// given) follows the percentage copied. A failure raises EDatabaseError with
// SQLite's code: an I/O or memory failure on either side, damage met reading
// the source, a lock never freed (without busyPauseMs). The last step commits
// the target. Without a read transaction of the caller on source, each step
// takes and releases its own.
QmCopyEnd CopyDatabasePages(sqlite3 *source, sqlite3 *target, const QmCopyPace &pace,
                            std::atomic<int> *progress = nullptr, const std::atomic<bool> *stop = nullptr);

// The whole-file check of file (PRAGMA quick_check) without holding its lock
// for longer than a step: the schema is checked on the file itself, the
// whole file on a copy made with pace into a temporary database of SQLite's
// (in SQLITE_TMPDIR, TMPDIR or /var/tmp; removed from its folder as soon as it
// is made, so nothing is left even when the program is killed, and its space
// is freed when the check ends). Raises EDatabaseFault for a fault of file
// (damage the check or the copy finds is damage of file) and EDatabaseError
// when it cannot run: the file is held by another program, the temporary
// folder is full, the file kept changing. Answers false when stop ended it.
bool CheckDatabaseWholeOnCopy(const QString &file, const std::atomic<bool> &stop, const QmCopyPace &pace = SharedCopy());
