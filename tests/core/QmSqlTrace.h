#pragma once
// Records the statements the program's connection runs, as prepared (bound
// values not filled in; the driver writes "?" as ":0", ":1"...), so a test can
// tell which statements a function ran.
#include "QmDmMain.h"

#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

class QmSqlTrace
{
public:
    QmSqlTrace() : m_db(FrmQmDmMain->Handle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &QmSqlTrace::record, this);
    }
    ~QmSqlTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    QmSqlTrace(const QmSqlTrace &) = delete;
    QmSqlTrace &operator=(const QmSqlTrace &) = delete;

    QStringList statements;

    // The column each statement's "where X=?" tests, in order.
    QStringList testedColumns() const
    {
        static const QRegularExpression where(QStringLiteral(" where (\\w+)=(\\?|:\\w+)"));
        QStringList out;
        for (const QString &s : statements)
            if (const auto m = where.match(s); m.hasMatch())
                out << m.captured(1);
        return out;
    }

private:
    static int record(unsigned, void *self, void *, void *sql)
    {
        static_cast<QmSqlTrace *>(self)->statements << QString::fromUtf8(static_cast<const char *>(sql));
        return 0;
    }
    sqlite3 *m_db;
};
