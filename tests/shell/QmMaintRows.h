#pragma once
// Rows in every table, and their counts, for the clearing tests.
#include "QmSql.h"
#include "QmTables.h"

#include <QMap>
#include <QSqlQuery>

// One more row in every table of the database, each column given a value of
// its declared type (so the row passes NOT NULL and key constraints).
inline void addRowToEveryTable(int serial = 1)
{
    QmTransaction transaction;
    for (const QString &table : SchemaTableNames()) {
        QStringList columns;
        QVariantList values;
        QSqlQuery info = QmExec(QStringLiteral("PRAGMA table_info(") + table + u')');
        while (info.next()) {
            const QString type = info.value(2).toString().toUpper();
            columns << info.value(1).toString();
            if (type == QLatin1String("INTEGER"))
                values << 900000 + serial;
            else if (type == QLatin1String("TEXT"))
                values << QStringLiteral("清除测试%1").arg(serial);
            else
                values << 1.5;
        }
        QStringList marks(columns.size(), QStringLiteral("?"));
        QmExec(QStringLiteral("insert into ") + table + u'(' + columns.join(u',') + QStringLiteral(") values (")
                   + marks.join(u',') + u')',
               values);
    }
    transaction.commit();
}

// The number of rows of every table.
inline QMap<QString, int> tableCounts()
{
    QMap<QString, int> counts;
    for (const QString &table : SchemaTableNames()) {
        QSqlQuery q = QmExec(QStringLiteral("select count(*) from ") + table);
        q.next();
        counts[table] = q.value(0).toInt();
    }
    return counts;
}
