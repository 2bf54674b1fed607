#include "QmSql.h"

#include "QmDmMain.h"
#include "QmErrors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace {
QString plainMessage(int code, const QString &raw)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return MsgDbBusy;
    case SQLITE_FULL:
        return MsgDiskFull;
    case SQLITE_IOERR:
        return MsgDiskIo;
    case SQLITE_READONLY:
        return MsgDbReadOnly;
    case SQLITE_CANTOPEN:
        return MsgDbCantOpen;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return MsgDbDamaged;
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            return MsgDuplicateKey;
        return {};
    case SQLITE_ERROR:
        // SQLite has no code of its own for these: a table or column the
        // program's statements name is missing from the file.
        if (raw.contains(QLatin1String("no such table")) || raw.contains(QLatin1String("no such column")))
            return MsgDbDamaged;
        return {};
    default:
        return {};
    }
}

// The failure of query, with the extended code of its connection where that
// belongs to the same failure.
EDatabaseError queryFailure(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    int code = error.nativeErrorCode().toInt();
    const QSqlDriver *driver = query.driver();
    const QVariant handle = driver && driver->dbmsType() == QSqlDriver::SQLite ? driver->handle() : QVariant();
    if (handle.isValid()) {
        if (sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData())) {
            const int extended = sqlite3_extended_errcode(db);
            if ((extended & 0xff) == (code & 0xff))
                code = extended;
        }
    }
    return SqlFailure(code, error.text());
}
} // namespace

EDatabaseError SqlFailure(int extendedCode, const QString &raw)
{
    const QString plain = plainMessage(extendedCode, raw);
    return EDatabaseError(plain.isEmpty() ? raw : plain, raw, extendedCode);
}

EDatabaseError SqliteFailure(sqlite3 *db)
{
    return SqlFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

EDatabaseError OpenFailure(const QString &path, int extendedCode, const QString &raw)
{
    const EDatabaseError why = SqlFailure(extendedCode, raw);
    return EDatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(path, why.message()), raw, extendedCode);
}

void QmExec(QSqlQuery &query, const QString &sql, const QVariantList &args)
{
    if (!query.prepare(sql))
        throw queryFailure(query);
    for (const QVariant &v : args)
        query.addBindValue(v);
    if (!query.exec())
        throw queryFailure(query);
}

QVariant TextArg(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QSqlQuery QmExec(const QString &sql, const QVariantList &args)
{
    QSqlQuery query(QmDb());
    QmExec(query, sql, args);
    return query;
}

bool InTransaction()
{
    if (!FrmQmDmMain || !FrmQmDmMain->Connected())
        return false;
    return sqlite3_get_autocommit(FrmQmDmMain->Handle()) == 0;
}

void BeginTrans()
{
    QmDb();   // connect first, so the check below sees the real state
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("已有未结束的事务"));
    QmExec(QStringLiteral("BEGIN IMMEDIATE"));
}

void CommitTrans()
{
    QmExec(QStringLiteral("COMMIT"));
}

void RollbackTrans()
{
    if (InTransaction())
        QmExec(QStringLiteral("ROLLBACK"));
}

QmTransaction::QmTransaction(Mode mode)
{
    QmDb();   // connect first, so InTransaction sees the real state
    if (mode == JoinOpen && InTransaction())
        return;
    BeginTrans();
    m_own = true;
}

QmTransaction::~QmTransaction()
{
    if (!m_own || m_done)
        return;
    try {
        RollbackTrans();
    } catch (...) {
        // A rollback that fails leaves SQLite to roll back itself when the
        // connection closes; a destructor must not throw.
    }
}

void QmTransaction::commit()
{
    if (m_own && !m_done)
        CommitTrans();
    m_done = true;
}
