#pragma once
// The shared ways to run SQL on the program's connection: read one value or a
// list, test for rows, run a statement, fill a tree, empty tables and look a
// typed text up in a dictionary. Every function takes the SQL text with "?"
// placeholders and the values bound to them; a value never becomes SQL text.
//
// Database errors reach the caller as EDatabaseError unless a function says
// otherwise. None of them begins, commits or rolls back the caller's
// transaction (ClearTables guards its own work when no transaction is open).
#include "Currency.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class QTreeWidget;

// One entry per row, in row order: the named field (letter case ignored), or
// the first field when fieldName is empty, as text. No rows: an empty list.
QStringList GetStringList(const QString &sql, const QVariantList &args = {},
                          const QString &fieldName = {});
// The first row's named (or first) field as text; no row gives "".
QString GetFieldStr(const QString &sql, const QVariantList &args = {}, const QString &fieldName = {});
// The first row's named (or first) field as an integer; no row, NULL or an
// empty text gives 0; a value that is not a whole number raises EConvertError.
int GetFieldInt(const QString &sql, const QVariantList &args = {}, const QString &fieldName = {});
// The first row's named (or first) field as currency; no row gives 0. Any
// failure gives 0, except inside an open transaction, where it raises: a
// swallowed failure there would let a writing operation go on with a wrong 0.
Currency GetFieldCurr(const QString &sql, const QVariantList &args = {}, const QString &fieldName = {});
// True when the statement yields at least one row.
bool RecordExists(const QString &sql, const QVariantList &args = {});
// Runs an insert, update or delete.
void RunSQL(const QString &sql, const QVariantList &args = {});

// Image numbers FillTreeFromSQL stores on its nodes, for the window to map to icons.
inline constexpr int TreeImageIndexRole = Qt::UserRole + 1;
inline constexpr int TreeSelectedIndexRole = Qt::UserRole + 2;
// Clears tree and gives it one root node rootCaption (image 1, selected image 1)
// with a child per row holding the row's first field (image 0); all expanded.
void FillTreeFromSQL(const QString &sql, const QVariantList &args, const QString &rootCaption,
                     QTreeWidget *tree);

// Empties the tables in order; every name must be a table of the shipped
// database (EQmError otherwise, before anything is deleted).
void ClearTables(const QStringList &tables);
// Closes the connection (before the database file is copied, replaced or
// compacted); the next database access opens it again.
void CloseConnection();

// Which column of a dictionary table holds text exactly: 1 FDesc, 2 Fcode
// (tried only when text is all digits), 3 FPy, 4 FWb, 5 FEc, 0 none; the first
// that finds a row answers.
int FindDictKind(const QString &table, const QString &text);
// FDesc of the first row whose column number kind (as in FindDictKind) equals
// text; "" when there is none, for a kind outside 1..5, and for kind 2 with a
// text that is not all digits.
QString GetDictDesc(const QString &table, const QString &text, int kind);
