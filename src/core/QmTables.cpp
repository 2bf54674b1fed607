/*
 * Holds the fixed list of the shipped database's table names and checks a caller's table name
 * against it, raising EQmError for any name not on the list.
 */
#include "QmTables.h"

#include "QmErrors.h"

const QStringList &SchemaTableNames()
{
    // Kept equal to db/schema.sql; a test compares it with the shipped database.
    static const QStringList names = {
        "QmSys",       "QmHelp",      "QmUser",      "QmUserLog",   "QmPrintMode", "QmSpjk",
        "T3_Spk",      "T3_YpQyDj",   "T2_Cgrkd",    "T2_YpLsCk",   "T2_Czd",      "T2_YpBs",
        "T2_YpPd",     "T2_YpDj",     "T2_YpCl",     "T2_CgrkdMx",  "T2_YpLsCkMx", "T2_CzdMx",
        "T2_YpBsMx",   "T2_YpPdMx",   "T2_YpDjMx",   "T2_YpClMx",   "T2_YphyGl",   "T2_YphyDHLP",
        "QmYp",        "QmYl",        "Qmhw",        "Qmjx",        "QmJldw",      "QmPzWh",
        "QmGys",       "QmSCyw",      "QmYpBs",      "QmJsfs",      "QmLpDh",      "Qmzlzk",
    };
    return names;
}

const QString &CheckTableName(const QString &name)
{
    // The match ignores letter case, so "qmyp" passes, but the name answered is the caller's own
    // text, not the list's spelling.
    if (!SchemaTableNames().contains(name, Qt::CaseInsensitive))
        throw EQmError(QStringLiteral("无效的表名“%1”").arg(name));
    return name;
}
