#include "QmSql.h"

#include "QmDmMain.h"
#include "QmErrors.h"

#include <QSqlError>
#include <sqlite3.h>

void QmExec(QSqlQuery &query, const QString &sql, const QVariantList &args)
{
    if (!query.prepare(sql))
        throw EDatabaseError(query.lastError().text());
    for (const QVariant &v : args)
        query.addBindValue(v);
    if (!query.exec())
        throw EDatabaseError(query.lastError().text());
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
