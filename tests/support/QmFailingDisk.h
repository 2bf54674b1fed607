#pragma once
// A disk that fails, for the tests of what the program does when a write of
// its database does not reach the disk. It is a SQLite file system over the
// default one, made the default for every connection opened after it is
// installed (Qt's driver and the program's own statements share the one
// SQLite library). It counts the write points of the database files and
// their journals (each write, sync, truncate and journal delete) and fails
// the chosen one, once or from then on, the way SQLite reports a failing
// disk: EIO as an I/O error of that operation, ENOSPC as a full disk, EROFS
// as a read-only file. A sync that does not fail is counted but not waited
// for (nothing in a test needs the file on the platter).
//
// Typical use: install before the fixture connects, run the operation once
// with nothing failing to learn its points, then again for each point.
#include <QString>
#include <QStringList>
#include <functional>

class QmFailingDisk
{
public:
    enum class Error { Eio, Enospc, Erofs };
    enum class Op { Write, Sync, Truncate, Delete };

    // Installs the failing file system as the default one (once per process;
    // later instances reuse it) and starts counting from zero with nothing
    // failing. Connections opened before it keep the plain file system.
    QmFailingDisk();
    // Nothing fails any more; the file system stays installed and harmless.
    ~QmFailingDisk();
    QmFailingDisk(const QmFailingDisk &) = delete;
    QmFailingDisk &operator=(const QmFailingDisk &) = delete;

    // Counting starts again from zero, nothing failing.
    void reset();
    // The point-th write point from now (1 = the next) fails with error;
    // persist: it and every later one fail. 0 fails nothing.
    void failAt(int point, Error error = Error::Eio, bool persist = false);
    // Every write point from now on fails (a disk that has filled up).
    void failAll(Error error = Error::Enospc) { failAt(1, error, true); }
    // Only files whose path contains this text count and fail (empty: every
    // database and journal file).
    void onlyFiles(const QString &pathPart);
    // Only the temporary databases SQLite makes (opened with an empty name)
    // count and fail, none of the named files; onlyFiles ends it.
    void onlyTemporaryDatabases();

    // Write points seen since the last reset.
    int points() const;
    // Failures returned since the last reset.
    int failures() const;
    // What each point was, in order ("write Qmdb.dtd-journal", "sync Qmdb.dtd"
    // ...), for a failing test to name the point it failed at.
    QStringList pointNames() const;

    static const char *errorName(Error error);

    // Fails every write point of act in turn, once and from that point on,
    // as an I/O error and as a full disk. prepare and act run first with
    // nothing failing, act's points counted; then each round runs prepare,
    // then act with its point failing, then, the disk working again, check
    // with the round's name ("12 on ENOSPC") and whether a failure was
    // returned (check also runs after the first, counting run).
    struct Rounds
    {
        int points = 0;   // act's write points
        int failed = 0;   // rounds in which the disk returned a failure
    };
    Rounds failEachPoint(const std::function<void()> &prepare, const std::function<void()> &act,
                         const std::function<void(const QString &what, bool failed)> &check);
};
