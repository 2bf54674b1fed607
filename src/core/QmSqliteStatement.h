#pragma once
// A prepared statement on the program's connection, stepped through SQLite's
// own interface. Used by the hot paths (posting, the counter-sale save) that
// run the same few statements thousands of times in one transaction: each is
// prepared once and re-bound per row. Values are always bound, never joined
// into the SQL text.
#include "Currency.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The raw handle of the program's connection (connects when needed).
sqlite3 *QmSqliteHandle();

// A connection of its own to a database file (backup, restore, compaction and
// the checks, which must not use the program's connection or its thread),
// closed on every path. It never creates a missing file, except with Create.
// Waits busyMs for another program's lock before a statement fails as busy.
class QmSqliteConnection
{
public:
    enum Mode { ReadOnly, ReadWrite, Create };
    // Raises EDatabaseError naming path when the file does not open.
    QmSqliteConnection(const QString &path, Mode mode, int busyMs = 15000);
    ~QmSqliteConnection();
    sqlite3 *handle() const { return m_db; }

    QmSqliteConnection(const QmSqliteConnection &) = delete;
    QmSqliteConnection &operator=(const QmSqliteConnection &) = delete;

private:
    sqlite3 *m_db = nullptr;
};

class QmSqliteStatement;
// A statement on the program's connection prepared once and kept for the
// rest of the connection's life, for statements run on every save. The data
// module finalizes them all before it closes the connection.
QmSqliteStatement &CachedStatement(const QString &sql);
void ClearStatementCache();
// A read that keeps its statement open across events (a list read in
// slices) registers how to end it; ClearStatementCache ends every such read
// first, so that the connection closes with no statement left on it. end
// must not raise.
void AddOpenRead(const void *owner, std::function<void()> end);
void RemoveOpenRead(const void *owner);

class QmSqliteStatement
{
public:
    // Prepares sql; a failure raises EDatabaseError with the driver's message.
    QmSqliteStatement(sqlite3 *db, const QString &sql);
    ~QmSqliteStatement();
    // Prepares sql, answering none when it does not prepare (for statements
    // that are only tried, such as a reading that may not apply).
    static std::unique_ptr<QmSqliteStatement> TryPrepare(sqlite3 *db, const QString &sql);

    // Parameters are numbered from 1, as in SQLite.
    QmSqliteStatement &bind(int index, qint64 value);
    QmSqliteStatement &bind(int index, double value);
    QmSqliteStatement &bind(int index, Currency value);   // as the REAL it is stored as
    // Text is bound as text even when empty (never as NULL).
    QmSqliteStatement &bind(int index, const QString &text);
    // A value of any kind, bound as what it holds (a null value as NULL).
    QmSqliteStatement &bind(int index, const QVariant &value);
    // Every parameter in order; the count must match the statement's.
    QmSqliteStatement &bindAll(const QVariantList &values);

    // Steps once: true while a row is available, false when done (the
    // statement is then reset, ready to be bound again). A failure resets the
    // statement and raises EDatabaseError.
    bool step();
    // Runs a statement that returns no rows; answers the number of rows it changed.
    int exec();
    // Ends a read early (releases its read cursor) and keeps the bindings.
    void reset();

    sqlite3_stmt *handle() const { return m_stmt; }

    bool isNull(int column) const;
    // The column as the value SQLite holds (integer, real, text, blob or null).
    QVariant value(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    // NULL reads as an empty text.
    QString text(int column) const;
    // A number column read as money or quantity: NULL is 0, a number is
    // rounded to four decimals (halves to even), text must be a decimal number
    // (EConvertError otherwise).
    Currency currency(int column) const;
    // A whole number column; text must be an integer (EConvertError otherwise),
    // NULL raises EConvertError with what.
    qint64 requiredInt64(int column, const QString &what) const;

    QmSqliteStatement(const QmSqliteStatement &) = delete;
    QmSqliteStatement &operator=(const QmSqliteStatement &) = delete;

private:
    QmSqliteStatement() = default;
    [[noreturn]] void fail();
    void check(int rc);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};
