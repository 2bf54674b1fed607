#pragma once
// The shortage register as the tests compare it: "id=quantity;" per row, by
// product id.
#include "QmSql.h"

#include <QSqlQuery>
#include <QString>

inline QString registerRows()
{
    QString s;
    QSqlQuery q = QmExec(QStringLiteral("select FSpid, FSL from T3_YpQyDj order by FSpid"));
    while (q.next())
        s += q.value(0).toString() + u'=' + q.value(1).toString() + u';';
    return s;
}
