#pragma once
// Table names are the only pieces of SQL text that may come from a caller's
// argument, so each one is checked against the tables the shipped database
// has before it is joined into a statement.
#include <QString>
#include <QStringList>

// Every table of the shipped database (db/schema.sql), in the schema's order.
const QStringList &SchemaTableNames();
// Answers the name unchanged (its letter case kept: bill counters are keyed by
// it) when it names one of those tables, letter case ignored as the database
// ignores it; raises EQmError otherwise.
const QString &CheckTableName(const QString &name);
