#pragma once
// Counts the transactions the program's connection commits while it lives:
// each commit is a wait for the disk.
#include "QmSqliteStatement.h"

#include <sqlite3.h>

class QmCommitCount
{
public:
    QmCommitCount() : m_db(QmSqliteHandle()) { sqlite3_commit_hook(m_db, &QmCommitCount::hook, this); }
    ~QmCommitCount() { sqlite3_commit_hook(m_db, nullptr, nullptr); }
    QmCommitCount(const QmCommitCount &) = delete;
    QmCommitCount &operator=(const QmCommitCount &) = delete;

    int commits = 0;

private:
    static int hook(void *self)
    {
        ++static_cast<QmCommitCount *>(self)->commits;
        return 0;   // the commit goes ahead
    }
    sqlite3 *m_db;
};
