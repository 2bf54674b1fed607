#include "QmSchema.h"

#include "QmErrors.h"
#include "QmSqliteStatement.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace {

// (table, column) pairs of every table, in the order the database lists them.
std::vector<std::pair<QString, QString>> columnsOf(sqlite3 *db)
{
    QmSqliteStatement q(db, QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                           "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite~_%' ESCAPE '~' "
                                           "ORDER BY m.rowid, p.cid"));
    std::vector<std::pair<QString, QString>> out;
    while (q.step())
        out.emplace_back(q.text(0), q.text(1));
    return out;
}

// The shipped schema's columns, read once from a database made from it in memory.
const std::vector<std::pair<QString, QString>> &shippedColumns()
{
    static const std::vector<std::pair<QString, QString>> columns = [] {
        QFile file(QStringLiteral(":/QmSchema/schema.sql"));
        if (!file.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("程序内的数据库结构无法读取"));
        const QByteArray sql = file.readAll();
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        const auto close = qScopeGuard([db] { sqlite3_close(db); });
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
        return columnsOf(db);
    }();
    return columns;
}

} // namespace

void CheckSoundDatabase(sqlite3 *db)
{
    QmSqliteStatement q(db, QStringLiteral("PRAGMA quick_check(1)"));
    if (!q.step())
        throw EDatabaseError(QStringLiteral("数据库检查没有结果"));
    const QString result = q.text(0);
    q.reset();
    if (result != QLatin1String("ok"))
        throw EDatabaseError(result);
}

QStringList MissingShippedSchema(sqlite3 *db)
{
    QSet<QString> tables, columns;
    for (const auto &[table, column] : columnsOf(db)) {
        tables.insert(table.toLower());
        columns.insert(table.toLower() + u'.' + column.toLower());
    }
    QStringList missing;
    QString lastTable;
    for (const auto &[table, column] : shippedColumns()) {
        if (!tables.contains(table.toLower())) {
            if (table != lastTable)
                missing << table;
        } else if (!columns.contains(table.toLower() + u'.' + column.toLower())) {
            missing << table + u'.' + column;
        }
        lastTable = table;
    }
    return missing;
}

bool HasTable(sqlite3 *db, const QString &table)
{
    QmSqliteStatement q(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
    q.bind(1, table);
    const bool found = q.step();
    q.reset();
    return found;
}
