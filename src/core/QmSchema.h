#pragma once
// Whether a database file is one of this program's: a SQLite database holding
// every table and column of the schema the program ships (db/schema.sql,
// built into the program) with its declared type, and readable throughout.
// The first is cheap (it reads the schema, not the data) and is checked on
// every connect; the second reads the whole file and runs where nobody waits
// for it.
#include "QmErrors.h"
#include "QmSqliteStatement.h"

#include <QStringList>
#include <optional>

struct sqlite3;

// What can be wrong with a database file as a whole.
enum class QmDbFault {
    Missing,       // no file
    Empty,         // a file of zero bytes
    NotDatabase,   // not a SQLite database at all
    WrongSchema,   // a database, but not of this program (or of another version)
    ForeignCode,   // ours, but holding triggers, views or indexes the program does not ship
    Damaged,       // ours, but pages are damaged or missing
};

struct QmDbProblem
{
    QmDbFault fault;
    QString file;
    QString detail;   // what the check found: SQLite's words, or the missing tables and columns

    // What is wrong, in plain words for the pharmacy (one sentence naming the file).
    QString text() const;
};

// Raised by the checks: the file is not a usable database of this program.
class EDatabaseFault : public EDatabaseError
{
public:
    explicit EDatabaseFault(QmDbProblem problem);
    const QmDbProblem &problem() const { return m_problem; }

private:
    QmDbProblem m_problem;
};

// What the file system alone says is wrong with file: missing, or empty.
std::optional<QmDbProblem> ProblemOfFileOnDisk(const QString &file);
// What a failure met while working on file says is wrong with the file
// itself (damaged pages, no database), if anything: a busy, full or
// read-only file is no fault of its content.
std::optional<QmDbProblem> ProblemOfFailure(const EDatabaseError &failure, const QString &file);
// The check of the start path, on a connection to file: the file is a SQLite
// database, not cut short, holds the whole shipped schema and no trigger,
// view or index of its own. Raises
// EDatabaseFault; another failure (the file held by another program) raises
// EDatabaseError.
void CheckDatabaseShape(sqlite3 *db, const QString &file);
// The whole-file check (PRAGMA quick_check): raises EDatabaseFault (Damaged)
// when it finds a fault, EDatabaseError when it cannot run.
void CheckDatabaseWhole(sqlite3 *db, const QString &file);
// Both checks (the whole-file one only with whole) on a connection of their
// own: the problem of file, none when it is sound. Usable from any thread. A
// failure that says nothing about the file (held by another program, no right
// to read it) raises EDatabaseError. A read-only connection cannot roll back
// what a crashed writer left in a journal and then fails; ReadWrite does.
std::optional<QmDbProblem> ProblemOfDatabaseFile(const QString &file, bool whole,
                                                 QmSqliteConnection::Mode mode = QmSqliteConnection::ReadOnly);

// The tables and columns of the shipped schema that the database lacks
// ("T3_Spk", "T3_Spk.Kcsl") or holds with another declared type
// ("T3_Spk.Kcsl TEXT"), in the schema's order; empty when it has them all.
// Names and types compare without regard to case. The columns AddNewColumns
// makes are not missing: a database of an earlier version is still ours.
QStringList MissingShippedSchema(sqlite3 *db);
// The triggers, views and indexes of the database that the shipped schema
// does not have, or has with another definition ("触发器 QmUser_keep",
// "视图 V_Sales", "索引 IX_Own"): code that would run inside the program, or
// change what its statements do. A shipped index that is missing is not
// foreign (CreateMissingIndexes makes it).
QStringList ForeignSchemaObjects(sqlite3 *db);
// Adds the columns this version gave to tables of an earlier version (each
// nullable, so every stored row keeps its meaning), in one transaction; a
// database that has them is not written (their indexes are among the shipped
// ones CreateMissingIndexes makes). Call it once the schema check passed.
void AddNewColumns(sqlite3 *db);
// Creates the indexes of the shipped schema that the database lacks (a file
// of an earlier version), in one transaction; answers their names.
QStringList CreateMissingIndexes(sqlite3 *db);
