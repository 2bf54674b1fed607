#pragma once
// Another workstation on the test's database: a connection of its own to the
// same file, as a second copy of the program would have, for the tests of
// what a window does when the data it read changed meanwhile, or while the
// other holds the write lock the way a long save on another machine does.
// The program then waits its busy timeout before it fails; QmShortWait
// shortens that wait for a test (the program waits 15 s).
#include "QmDefine.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <sqlite3.h>

// The program waits ms instead of 15 s for another workstation's lock, for
// the life of its connection.
inline void QmShortWait(int ms = 100)
{
    sqlite3_busy_timeout(QmSqliteHandle(), ms);
}

// Whether another workstation could take the write lock this moment: no
// statement of this program holds the file's read lock.
inline bool FileFreeForOthers()
{
    QmSqliteConnection other(AppPath + QStringLiteral("Qmdb.dtd"), QmSqliteConnection::ReadWrite, 0);
    if (sqlite3_exec(other.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_exec(other.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
}

class QmOtherWorkstation
{
public:
    // On the program folder's database unless file names another.
    explicit QmOtherWorkstation(const QString &file = {})
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(file.isEmpty() ? AppPath + QStringLiteral("Qmdb.dtd") : file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open())
            qFatal("the other workstation's connection did not open");
    }
    ~QmOtherWorkstation()
    {
        if (m_holding)
            release();
        QSqlDatabase::database(Name).close();
        QSqlDatabase::removeDatabase(Name);
    }
    // Runs one statement with its values bound; a failure stops the test run.
    void exec(const QString &sql, const QVariantList &args = {})
    {
        QSqlQuery q(QSqlDatabase::database(Name));
        q.prepare(sql);
        for (const QVariant &a : args)
            q.addBindValue(a);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }

    // Takes the write lock and keeps it until release().
    void holdLock()
    {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_holding = true;
    }
    void release()
    {
        exec(QStringLiteral("ROLLBACK"));
        m_holding = false;
    }
    // Lets go keeping what was written under the lock.
    void commit()
    {
        exec(QStringLiteral("COMMIT"));
        m_holding = false;
    }
    bool holding() const { return m_holding; }
    // Takes the write lock with the program's wait shortened; with letGo,
    // lets go as soon as the program tells the user that the database is in
    // use (a box of messages starting with MsgDbBusy), before it is answered.
    void holdUntilTold(QmScriptedMessages &messages, bool letGo)
    {
        QmShortWait();
        holdLock();
        messages.onShow = [this, letGo](const QString &text) {
            if (letGo && m_holding && text.startsWith(MsgDbBusy))
                release();
        };
    }

    QmOtherWorkstation(const QmOtherWorkstation &) = delete;
    QmOtherWorkstation &operator=(const QmOtherWorkstation &) = delete;

private:
    inline static const QString Name = QStringLiteral("other-workstation");
    bool m_holding = false;
};
