/*
 * Works on SQLite's C interface directly. QmSqliteConnection opens a file on a connection of its
 * own. QmSqliteStatement prepares one statement, binds values by their QVariant kind, steps
 * through the rows and reads the columns; every failure becomes an EDatabaseError through
 * SqliteFailure. Statements on the program's main connection are cached by their SQL text,
 * prepared once and reset on each reuse. A read that keeps a statement open registers an end
 * callback, so ClearStatementCache ends those reads before it destroys the cached statements.
 */
#include "QmSqliteStatement.h"

#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmText.h"
#include "QmRowStore.h"
#include "QmSql.h"

#include <QFile>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include <cmath>

namespace {

// Currency::fromDouble on the hot path. Rounding v × 10000 in double gives the
// same whole number as the extended-precision rounding unless the product lies
// near a half, which a value of at most four decimals never does; the rare
// values near a half (and huge ones) take the exact conversion.
Currency fastCurrency(double v)
{
    const double scaled = v * 10000.0;
    const double whole = std::nearbyint(scaled);
    // Example: v = 1.23 gives a product close to 12300, about 0.5 away from a half, so the fast
    // path returns raw 12300. A product within 0.01 of a half, such as one near 0.5 for v =
    // 0.00005, takes the exact conversion. The 1e12 bound keeps the cast well inside the int64
    // range.
    if (std::fabs(scaled) < 1e12 && std::fabs(std::fabs(scaled - whole) - 0.5) > 0.01)
        return Currency::fromRaw(static_cast<std::int64_t>(whole));
    return Currency::fromDouble(v);
}

} // namespace

namespace {
std::unordered_map<QString, std::unique_ptr<QmSqliteStatement>> &statementCache()
{
    static std::unordered_map<QString, std::unique_ptr<QmSqliteStatement>> cache;
    return cache;
}
} // namespace

QmSqliteStatement &CachedStatement(const QString &sql)
{
    // operator[] inserts an empty slot for a new text, so the first call prepares. A prepare that
    // raises leaves the slot empty, and the next call tries again. One text is one shared
    // statement: a second call with the same text resets the first caller's read.
    auto &slot = statementCache()[sql];
    if (!slot)
        slot = std::make_unique<QmSqliteStatement>(QmSqliteHandle(), sql);
    else
        slot->reset();   // a read left half way by a failure starts over
    return *slot;
}

namespace {
std::vector<std::pair<const void *, std::function<void()>>> &openReads()
{
    static std::vector<std::pair<const void *, std::function<void()>>> reads;
    return reads;
}
} // namespace

// Drops any earlier entry of the same owner first, so each owner has at most one end callback.
void AddOpenRead(const void *owner, std::function<void()> end)
{
    RemoveOpenRead(owner);
    openReads().emplace_back(owner, std::move(end));
}

void RemoveOpenRead(const void *owner)
{
    std::erase_if(openReads(), [owner](const auto &read) { return read.first == owner; });
}

void ClearStatementCache()
{
    // Each end removes its own entry: work on a copy.
    const auto reads = openReads();
    for (const auto &read : reads)
        read.second();
    // The clear also drops any entry an end left behind. The statements are destroyed only after
    // every registered read has been ended.
    openReads().clear();
    statementCache().clear();
}

QmSqliteConnection::QmSqliteConnection(const QString &path, Mode mode, int busyMs)
{
    // Any mode other than ReadOnly and ReadWrite also creates the file when it is missing.
    const int flags = mode == ReadOnly ? SQLITE_OPEN_READONLY
                      : mode == ReadWrite ? SQLITE_OPEN_READWRITE
                                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite hands out a handle even when the open fails; it must be closed.
        const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("内存不足");
        const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_NOMEM;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw OpenFailure(path, code, why);
    }
    // While another connection holds the file locked, each call retries for up to busyMs before it
    // fails busy.
    sqlite3_busy_timeout(m_db, busyMs);
}

QmSqliteConnection::~QmSqliteConnection()
{
    // A statement left unfinalized by a failure must not keep the file open.
    sqlite3_close_v2(m_db);
}

sqlite3 *QmSqliteHandle()
{
    QmDb();   // connects, or raises when there is no data module
    sqlite3 *db = FrmQmDmMain->Handle();
    if (!db)
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    return db;
}

QmSqliteStatement::QmSqliteStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement of sql is compiled; any text after it is ignored because no tail
    // pointer is asked for.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        EDatabaseError failure = SqliteFailure(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        // A constructor that throws never runs the destructor, so the statement is finalized here.
        throw failure;
    }
}

QmSqliteStatement::~QmSqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

std::unique_ptr<QmSqliteStatement> QmSqliteStatement::TryPrepare(sqlite3 *db, const QString &sql)
{
    std::unique_ptr<QmSqliteStatement> s(new QmSqliteStatement);
    s->m_db = db;
    const QByteArray utf8 = sql.toUtf8();
    // Returns null instead of raising, so the caller decides what a statement that does not
    // compile means.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s->m_stmt, nullptr) != SQLITE_OK)
        return nullptr;   // the destructor finalizes what was left
    return s;
}

QmSqliteStatement &QmSqliteStatement::bind(int index, const QVariant &value)
{
    // Dispatches on the value's kind. Int goes through the 64-bit overload, and Text falls through
    // to the text overload.
    switch (QmRowStore::tagOf(value)) {
    case QmRowStore::Null:
        check(sqlite3_bind_null(m_stmt, index));
        return *this;
    case QmRowStore::Int:
        return bind(index, qint64(value.toLongLong()));
    case QmRowStore::Float:
        return bind(index, value.toDouble());
    case QmRowStore::Blob: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; b is freed when this case ends.
        check(sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT));
        return *this;
    }
    case QmRowStore::Text:
        break;
    }
    return bind(index, value.toString());
}

QmSqliteStatement &QmSqliteStatement::bindAll(const QVariantList &values)
{
    // The count is checked before any bind. Bindings outlive a reset, so without the check a short
    // list could run with a value left from an earlier call.
    const int wanted = sqlite3_bind_parameter_count(m_stmt);
    if (wanted != values.size())
        throw EDatabaseError(QStringLiteral("参数个数不符：语句需要 %1 个，给了 %2 个").arg(wanted).arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

QVariant QmSqliteStatement::value(int column) const
{
    // Goes by the type the value has in this row, not by the declared column type; NULL gives an
    // invalid QVariant.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const char *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

void QmSqliteStatement::fail()
{
    EDatabaseError failure = SqliteFailure(m_db);
    // The statement is reset after the message is taken, so a cached statement starts clean on its
    // next use.
    sqlite3_reset(m_stmt);
    throw failure;
}

void QmSqliteStatement::check(int rc)
{
    if (rc != SQLITE_OK)
        fail();
}

QmSqliteStatement &QmSqliteStatement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

QmSqliteStatement &QmSqliteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

QmSqliteStatement &QmSqliteStatement::bind(int index, Currency value)
{
    // A Currency is stored as a double.
    return bind(index, value.toDouble());
}

QmSqliteStatement &QmSqliteStatement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

bool QmSqliteStatement::step()
{
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        // After DONE the statement is reset, so the same statement can be bound and stepped again
        // without a reset by the caller.
        sqlite3_reset(m_stmt);   // ready to be bound again
        return false;
    default:
        fail();
    }
}

int QmSqliteStatement::exec()
{
    while (step()) {
    }
    // Rows are read and dropped. sqlite3_changes counts only the last INSERT, UPDATE or DELETE on
    // the connection, so a SELECT answers the count of an earlier statement.
    return sqlite3_changes(m_db);
}

void QmSqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
}

bool QmSqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 QmSqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double QmSqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString QmSqliteStatement::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives a null pointer and so a null QString, which differs from the empty text.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}

Currency QmSqliteStatement::currency(int column) const
{
    // NULL gives a default Currency, an integer counts whole units, and a float goes through
    // fastCurrency. Text or a blob is parsed as text.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Currency::fromInt(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return fastCurrency(sqlite3_column_double(m_stmt, column));
    default:
        return Currency::fromString(text(column));
    }
}

qint64 QmSqliteStatement::requiredInt64(int column, const QString &what) const
{
    // NULL raises with what alone. Any other non-integer value, a float included, is read as text
    // and must parse as a whole number.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_NULL:
        throw EConvertError(what);
    default: {
        const std::optional<qint64> v = TextToInt64(text(column));
        if (!v)
            throw EConvertError(QStringLiteral("%1：“%2”不是有效的整数").arg(what, text(column)));
        return *v;
    }
    }
}
