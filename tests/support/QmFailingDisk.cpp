/*
 * Wraps SQLite's default file system in one that counts and fails writes, for tests of a disk that
 * breaks. Each file SQLite opens through it is a FailingFile header followed directly by the
 * default file system's own file. Every call forwards to that inner file. Writes, syncs and
 * truncates of counted files first pass through writePoint, and so do deletes of their journals.
 * writePoint counts each one in the process-wide DiskState and decides from it whether to fail.
 * The QmFailingDisk methods set and read that state under its mutex; install must run before a
 * connection opens for that connection to use this file system.
 */
#include "QmFailingDisk.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <sqlite3.h>

namespace {

const char *const VfsName = "qm-failing-disk";

// Shared by every connection and thread in the process, so each read or change takes the mutex.
// points counts write points since the last reset.
struct DiskState
{
    QMutex mutex;
    int points = 0;
    // An absolute point number, not relative to failAt's call; 0 fails nothing.
    int failAt = 0;
    int failures = 0;
    bool persist = false;
    QmFailingDisk::Error error = QmFailingDisk::Error::Eio;
    QString pathPart;
    bool temporaryOnly = false;   // only SQLite's temporary databases count
    QStringList names;
};

// A function-local static, built on first use and shared by all QmFailingDisk instances.
DiskState &disk()
{
    static DiskState s;
    return s;
}

sqlite3_vfs *baseVfs = nullptr;
// Registered by address with SQLite, so it needs static storage for as long as it stays
// registered.
sqlite3_vfs failingVfs;

// Our file wraps the default file system's, which lies right behind it.
struct FailingFile
{
    // Kept first so the sqlite3_file pointer SQLite hands over can be cast to FailingFile.
    sqlite3_file base;
    bool counted;
    // qstrncpy keeps at most 63 characters and the terminator, so a longer file name is cut.
    char label[64];
    // The inner file sits in the bytes right after this struct; install makes szOsFile large
    // enough to hold both.
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

FailingFile *ff(sqlite3_file *f)
{
    return reinterpret_cast<FailingFile *>(f);
}

// A null path is never counted. In temporaryOnly mode no named file counts, whatever pathPart
// holds.
bool countedPath(const char *path)
{
    if (!path)
        return false;
    const QString p = QString::fromUtf8(path);
    QMutexLocker lock(&disk().mutex);
    return !disk().temporaryOnly && (disk().pathPart.isEmpty() || p.contains(disk().pathPart));
}

bool countsTemporary()
{
    QMutexLocker lock(&disk().mutex);
    return disk().temporaryOnly;
}

// Counts one write point; answers the error code to return, or SQLITE_OK.
int writePoint(QmFailingDisk::Op op, const char *label)
{
    DiskState &s = disk();
    QMutexLocker lock(&s.mutex);
    ++s.points;
    static const char *const opNames[] = {"write", "sync", "truncate", "delete"};
    s.names << QStringLiteral("%1 %2").arg(QLatin1String(opNames[int(op)]), QString::fromUtf8(label));
    // With failAt 7, only point 7 fails, or with persist points 7, 8, 9 and on. Counting and
    // naming happen whether or not the point fails.
    const bool fail = s.failAt > 0 && (s.points == s.failAt || (s.persist && s.points > s.failAt));
    if (!fail)
        return SQLITE_OK;
    ++s.failures;
    // As SQLite's own unix file system reports each errno.
    switch (op) {
    case QmFailingDisk::Op::Write:
        return s.error == QmFailingDisk::Error::Enospc ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    case QmFailingDisk::Op::Sync:
        return SQLITE_IOERR_FSYNC;
    case QmFailingDisk::Op::Truncate:
        return SQLITE_IOERR_TRUNCATE;
    case QmFailingDisk::Op::Delete:
        return SQLITE_IOERR_DELETE;
    }
    // Reached only for an Op value outside the four listed.
    return SQLITE_IOERR;
}

int xClose(sqlite3_file *f)
{
    sqlite3_file *r = ff(f)->real();
    // The inner methods can be null if the default open failed, so close is then a no-op.
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file *f, void *buf, int amt, sqlite3_int64 off)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xRead(r, buf, amt, off);
}
int xWrite(sqlite3_file *f, const void *buf, int amt, sqlite3_int64 off)
{
    // A failing write returns before the inner file is touched, so none of its bytes land.
    if (ff(f)->counted)
        if (const int rc = writePoint(QmFailingDisk::Op::Write, ff(f)->label))
            return rc;
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xWrite(r, buf, amt, off);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (ff(f)->counted)
        if (const int rc = writePoint(QmFailingDisk::Op::Truncate, ff(f)->label))
            return rc;
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xTruncate(r, size);
}
int xSync(sqlite3_file *f, int flags)
{
    if (ff(f)->counted) {
        if (const int rc = writePoint(QmFailingDisk::Op::Sync, ff(f)->label))
            return rc;
        // Counted, not waited for: nothing in a test needs the file on the
        // platter, and a test that fails hundreds of points would otherwise
        // spend its time in fsync.
        return SQLITE_OK;
    }
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xSync(r, flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xFileSize(r, size);
}
int xLock(sqlite3_file *f, int level)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xLock(r, level);
}
int xUnlock(sqlite3_file *f, int level)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xUnlock(r, level);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xCheckReservedLock(r, out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xFileControl(r, op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xSectorSize(r);
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xDeviceCharacteristics(r);
}
int xShmMap(sqlite3_file *f, int pg, int pgsz, int extend, void volatile **pp)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xShmMap(r, pg, pgsz, extend, pp);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xShmLock(r, offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    sqlite3_file *r = ff(f)->real();
    r->pMethods->xShmBarrier(r);
}
int xShmUnmap(sqlite3_file *f, int del)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xShmUnmap(r, del);
}
int xFetch(sqlite3_file *f, sqlite3_int64 off, int amt, void **pp)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xFetch(r, off, amt, pp);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 off, void *p)
{
    sqlite3_file *r = ff(f)->real();
    return r->pMethods->xUnfetch(r, off, p);
}

// Version 3 carries the shared-memory and memory-map entries, so WAL and mmap keep working through
// the wrapper.
const sqlite3_io_methods ioMethods = {
    3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch,
};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    FailingFile *file = ff(f);
    // Cleared before anything else: if the inner open fails, SQLite sees no methods and does not
    // call our xClose on a half-opened file.
    file->base.pMethods = nullptr;
    sqlite3_file *r = file->real();
    r->pMethods = nullptr;
    const int rc = baseVfs->xOpen(baseVfs, name, r, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // Only the main database, its rollback journal and its WAL count by path.
    const bool dbFile = flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL);
    // A temporary database has no name of its own here: SQLite makes one.
    const bool temporary = (flags & SQLITE_OPEN_TEMP_DB) && countsTemporary();
    file->counted = temporary || (dbFile && countedPath(name));
    const QByteArray label = name ? QFileInfo(QString::fromUtf8(name)).fileName().toUtf8() : QByteArray();
    qstrncpy(file->label, label.constData(), sizeof file->label);
    file->base.pMethods = &ioMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    const QString n = QString::fromUtf8(name);
    // Only deletes of journal and WAL files whose path counts are write points. A failed delete
    // leaves the file in place.
    if ((n.endsWith(QLatin1String("-journal")) || n.endsWith(QLatin1String("-wal"))) && countedPath(name))
        if (const int rc = writePoint(QmFailingDisk::Op::Delete, QFileInfo(n).fileName().toUtf8().constData()))
            return rc;
    return baseVfs->xDelete(baseVfs, name, syncDir);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return baseVfs->xAccess(baseVfs, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return baseVfs->xFullPathname(baseVfs, name, n, out);
}
void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return baseVfs->xDlOpen(baseVfs, name);
}
void vfsDlError(sqlite3_vfs *, int n, char *msg)
{
    baseVfs->xDlError(baseVfs, n, msg);
}
void (*vfsDlSym(sqlite3_vfs *, void *h, const char *sym))(void)
{
    return baseVfs->xDlSym(baseVfs, h, sym);
}
void vfsDlClose(sqlite3_vfs *, void *h)
{
    baseVfs->xDlClose(baseVfs, h);
}
int vfsRandomness(sqlite3_vfs *, int n, char *out)
{
    return baseVfs->xRandomness(baseVfs, n, out);
}
int vfsSleep(sqlite3_vfs *, int us)
{
    return baseVfs->xSleep(baseVfs, us);
}
int vfsCurrentTime(sqlite3_vfs *, double *t)
{
    return baseVfs->xCurrentTime(baseVfs, t);
}
int vfsGetLastError(sqlite3_vfs *, int n, char *out)
{
    return baseVfs->xGetLastError(baseVfs, n, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *t)
{
    return baseVfs->xCurrentTimeInt64(baseVfs, t);
}

void install()
{
    // Idempotent: later instances reuse the file system registered the first time.
    if (baseVfs)
        return;
    baseVfs = sqlite3_vfs_find(nullptr);
    failingVfs = sqlite3_vfs{};
    // Version 2 covers xCurrentTimeInt64; the version 3 system-call hooks stay unset.
    failingVfs.iVersion = 2;
    failingVfs.szOsFile = int(sizeof(FailingFile)) + baseVfs->szOsFile;
    failingVfs.mxPathname = baseVfs->mxPathname;
    failingVfs.zName = VfsName;
    failingVfs.xOpen = vfsOpen;
    failingVfs.xDelete = vfsDelete;
    failingVfs.xAccess = vfsAccess;
    failingVfs.xFullPathname = vfsFullPathname;
    failingVfs.xDlOpen = vfsDlOpen;
    failingVfs.xDlError = vfsDlError;
    failingVfs.xDlSym = vfsDlSym;
    failingVfs.xDlClose = vfsDlClose;
    failingVfs.xRandomness = vfsRandomness;
    failingVfs.xSleep = vfsSleep;
    failingVfs.xCurrentTime = vfsCurrentTime;
    failingVfs.xGetLastError = vfsGetLastError;
    failingVfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The second argument makes it the default, so only connections opened after this call go
    // through it.
    sqlite3_vfs_register(&failingVfs, 1);
}

} // namespace

QmFailingDisk::QmFailingDisk()
{
    install();
    reset();
    // Clears any path filter and temporaryOnly mode left by an earlier instance, which reset does
    // not touch.
    onlyFiles({});
}

QmFailingDisk::~QmFailingDisk()
{
    reset();
}

void QmFailingDisk::reset()
{
    // Leaves pathPart, temporaryOnly and error as they were; only the counts, the names and
    // failure itself are cleared.
    DiskState &s = disk();
    QMutexLocker lock(&s.mutex);
    s.points = 0;
    s.failAt = 0;
    s.failures = 0;
    s.persist = false;
    s.names.clear();
}

void QmFailingDisk::failAt(int point, Error error, bool persist)
{
    DiskState &s = disk();
    QMutexLocker lock(&s.mutex);
    // Relative to the points already counted: with 5 seen, failAt(2) sets the target to 7, the
    // second point from now.
    s.failAt = point > 0 ? s.points + point : 0;
    s.error = error;
    s.persist = persist;
}

void QmFailingDisk::onlyFiles(const QString &pathPart)
{
    QMutexLocker lock(&disk().mutex);
    disk().pathPart = pathPart;
    disk().temporaryOnly = false;
}

void QmFailingDisk::onlyTemporaryDatabases()
{
    QMutexLocker lock(&disk().mutex);
    disk().temporaryOnly = true;
}

int QmFailingDisk::points() const
{
    QMutexLocker lock(&disk().mutex);
    return disk().points;
}

int QmFailingDisk::failures() const
{
    QMutexLocker lock(&disk().mutex);
    return disk().failures;
}

QStringList QmFailingDisk::pointNames() const
{
    QMutexLocker lock(&disk().mutex);
    return disk().names;
}

const char *QmFailingDisk::errorName(Error error)
{
    switch (error) {
    case Error::Eio:
        return "EIO";
    case Error::Enospc:
        return "ENOSPC";
    case Error::Erofs:
        return "EROFS";
    }
    return "?";
}

// The counting run's points fix the number of rounds at four per point. For example, 10 points
// give 40 failing rounds after the counting run.
QmFailingDisk::Rounds QmFailingDisk::failEachPoint(const std::function<void()> &prepare,
                                                   const std::function<void()> &act,
                                                   const std::function<void(const QString &, bool)> &check)
{
    Rounds rounds;
    prepare();
    // Reset after prepare, so that prepare's own writes are neither counted nor failed.
    reset();
    act();
    rounds.points = points();
    check(QStringLiteral("counting"), false);
    // A counting run that already failed would make every round's result meaningless, so the
    // rounds are skipped.
    if (QTest::currentTestFailed())
        return rounds;
    for (const Error error : {Error::Eio, Error::Enospc}) {
        for (const bool persist : {false, true}) {
            for (int point = 1; point <= rounds.points; ++point) {
                prepare();
                reset();
                failAt(point, error, persist);
                act();
                // Read before reset, which zeroes failures. Resetting then lets check run on a
                // working disk.
                const bool failed = failures() > 0;
                reset();
                rounds.failed += failed ? 1 : 0;
                check(QStringLiteral("%1 %2 %3")
                          .arg(point)
                          .arg(QLatin1String(persist ? "on" : "once"), QLatin1String(errorName(error))),
                      failed);
                if (QTest::currentTestFailed())
                    return rounds;   // the first round that went wrong is the one to read
            }
        }
    }
    return rounds;
}
