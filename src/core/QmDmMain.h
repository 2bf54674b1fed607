#pragma once
// The data module: owner of the program's one database connection, ADoConn.
// Everything that reads or writes the database goes through this connection.
#include "QmSchema.h"

#include <QObject>
#include <QSqlDatabase>
#include <optional>

struct sqlite3;

// Why the data module could not connect: the message, and what is wrong with
// the file when it is the file itself (missing, not ours, damaged).
struct QmConnectFailure
{
    QString message;
    std::optional<QmDbProblem> problem;
};

class TFrmQmDmMain : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ConnectionName = "ADoConn";
    // How long a statement waits for another program's lock before it fails.
    static constexpr int BusyTimeoutMs = 15000;

    enum FailureReport { ShowFailure, KeepFailure };
    // Connects at once. A failure is shown by the default error box, or, with
    // KeepFailure, kept for ConnectFailure() (the start-up shows it in its own
    // way); the module stays disconnected either way.
    explicit TFrmQmDmMain(QObject *parent = nullptr, FailureReport report = ShowFailure);
    ~TFrmQmDmMain() override;

    // Opens AppPath + "Qmdb.dtd"; a missing file is an error, never a new
    // database, and so is a file that is read-only, is no database, is cut
    // short or lacks any table or column of the shipped schema: each is
    // raised naming the file, the file's own faults as EDatabaseFault. Only
    // the schema is read, never the data. The columns and indexes the shipped
    // schema has and the file lacks (a file of an earlier version) are made.
    void Connect();
    void Disconnect();
    bool Connected() const;

    // The open connection; connects again when it was closed on purpose.
    QSqlDatabase ADoConn();
    // The driver's handle, for the few hot paths that step statements directly.
    sqlite3 *Handle();

    QString DatabaseFile() const;
    // The failure of the connection made at construction, when it failed.
    const std::optional<QmConnectFailure> &ConnectFailure() const { return m_failure; }

private:
    static sqlite3 *Handle(const QSqlDatabase &db);
    void checkOpened(QSqlDatabase &db, const QString &file);

    std::optional<QmConnectFailure> m_failure;
};

extern TFrmQmDmMain *FrmQmDmMain;

// The one connection (ADoConn); throws EDatabaseError when it cannot be opened,
// and at once, without touching the file, while a database job runs.
QSqlDatabase QmDb();

// A job of the program's own on the database file as a whole (compaction,
// backup, restore) runs on a thread of its own while the event loop goes on.
// For its lifetime the GUI thread keeps off the file: QmDb() refuses at once
// instead of opening the connection and waiting in SQLite's busy handler for
// the job's lock, and timers skip their tick (DatabaseJobRunning()).
class QmDatabaseJob
{
public:
    QmDatabaseJob();
    ~QmDatabaseJob();
    QmDatabaseJob(const QmDatabaseJob &) = delete;
    QmDatabaseJob &operator=(const QmDatabaseJob &) = delete;
};
bool DatabaseJobRunning();

// For its lifetime a statement on the program's connection that finds the
// database locked by another connection fails at once (SQLITE_BUSY) instead of
// waiting; inside a transaction of the program's own nothing changes, as the
// transaction has chosen to wait already.
class QmNoWait
{
public:
    QmNoWait();
    ~QmNoWait();
    QmNoWait(const QmNoWait &) = delete;
    QmNoWait &operator=(const QmNoWait &) = delete;

private:
    sqlite3 *m_handle = nullptr;
    int m_waitMs = 0;   // the wait it had, given back
};
