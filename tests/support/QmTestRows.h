#pragma once
// Reading rows back in the stock and sale tests.
#include "QmDefine.h"
#include "QmSql.h"
#include "QmText.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <initializer_list>

// The first row of a query as a list of values (empty when there is none).
inline QVariantList row(const QString &sql, const QVariantList &args = {})
{
    QSqlQuery q = QmExec(sql, args);
    QVariantList values;
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i);
    }
    return values;
}

// Every row of the queries as text, to show that a failed save changed nothing.
inline QString snapshot(std::initializer_list<const char *> queries)
{
    QString s;
    for (const char *sql : queries) {
        QSqlQuery q = QmExec(QString::fromUtf8(sql));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                s += q.value(i).toString() + u'|';
            s += u'\n';
        }
    }
    return s;
}

// The lines of the program folder's error log.
inline QStringList errorLogLines()
{
    QFile f(AppPath + QStringLiteral("Log/QmError.log"));
    return f.open(QIODevice::ReadOnly) ? FromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                       : QStringList();
}
