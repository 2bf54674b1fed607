#pragma once
// Shared by the member tests: a write the database refuses, and every member
// and redemption row as text to show that a failure changed nothing.
#include "QmSql.h"
#include "QmTestRows.h"

// A trigger that refuses event ("INSERT", "UPDATE", "DELETE") on table, as a
// damaged or locked database would, with the message "写入被拒绝".
inline void refuse(const char *event, const char *table)
{
    QmExec(QString("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, '写入被拒绝'); END")
               .arg(QLatin1String(table), QLatin1String(event)));
}

inline QString memberRows()
{
    return snapshot({"SELECT FHybh, Fname, Fpym, Fwbm, FJe, Fjf, Ftel, FBx, FOper, Fdate FROM T2_YphyGl ORDER BY rowid",
                     "SELECT * FROM T2_YphyDHLP ORDER BY rowid"});
}
