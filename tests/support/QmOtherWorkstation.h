#pragma once
// Another workstation on the test's database: a connection of its own to the
// same file, as a second copy of the program would have, for the tests of
// what a window does when the data it read changed meanwhile.
#include "QmDefine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

class QmOtherWorkstation
{
public:
    QmOtherWorkstation()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(AppPath + QStringLiteral("Qmdb.dtd"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        if (!db.open())
            qFatal("the other workstation's connection did not open");
    }
    ~QmOtherWorkstation()
    {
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

    QmOtherWorkstation(const QmOtherWorkstation &) = delete;
    QmOtherWorkstation &operator=(const QmOtherWorkstation &) = delete;

private:
    inline static const QString Name = QStringLiteral("other-workstation");
};
