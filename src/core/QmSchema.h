#pragma once
// Whether a database file is one of this program's: readable throughout, and
// holding every table and column of the schema the program ships (db/schema.sql,
// built into the program).
#include <QStringList>

struct sqlite3;

// Raises EDatabaseError with SQLite's words when the database is damaged
// (quick_check finds a fault, or the file is no database at all).
void CheckSoundDatabase(sqlite3 *db);
// The tables and columns of the shipped schema that the database lacks
// ("T3_Spk", "T3_Spk.Kcsl"), in the schema's order; empty when it has them all.
// Names compare without regard to case.
QStringList MissingShippedSchema(sqlite3 *db);
// Whether the database has a table of that name (any letter case).
bool HasTable(sqlite3 *db, const QString &table);
