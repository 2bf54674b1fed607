#include "QmProductId.h"

#include "QmErrors.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

const QString CounterCode = QStringLiteral("QmSpjk_Fspid");
const QString CounterType = QStringLiteral("Sys");

// Every column that names a product by its id.
constexpr std::pair<const char *, const char *> productColumns[] = {
    {"QmSpjk", "Fspid"},     {"T3_Spk", "SPID"},     {"T3_YpQyDj", "FSpid"},  {"T2_CgrkdMx", "SPID"},
    {"T2_CzdMx", "SPID"},    {"T2_YpBsMx", "SPID"},  {"T2_YpPdMx", "SPID"},   {"T2_YpDjMx", "SPID"},
    {"T2_YpClMx", "SPID"},   {"T2_YpLsCkMx", "SPID"},
};

std::optional<qint64> storedCounter(sqlite3 *db)
{
    QmSqliteStatement q(db, QStringLiteral("SELECT FValue FROM QmSys WHERE FCode=? AND FType=?"));
    q.bind(1, CounterCode).bind(2, CounterType);
    if (!q.step())
        return std::nullopt;
    const QString text = q.text(0).trimmed();
    q.reset();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("商品ID计数“%1”不是有效的整数").arg(text));
    return value;
}

void storeCounter(sqlite3 *db, qint64 id)
{
    const QString value = QString::number(id);
    QmSqliteStatement update(db, QStringLiteral("UPDATE QmSys SET FValue=? WHERE FCode=? AND FType=?"));
    if (update.bind(1, value).bind(2, CounterCode).bind(3, CounterType).exec() > 0)
        return;
    QmSqliteStatement(db, QStringLiteral("INSERT INTO QmSys(FCode, FType, FValue) VALUES(?,?,?)"))
        .bind(1, CounterCode).bind(2, CounterType).bind(3, value)
        .exec();
}

} // namespace

qint64 HighestProductId(sqlite3 *db)
{
    qint64 highest = storedCounter(db).value_or(0);
    for (const auto &[table, column] : productColumns) {
        // Only whole numbers count (a text in an id column would otherwise be
        // the maximum); the range reads the index from its top.
        QmSqliteStatement q(db, QStringLiteral("SELECT %2 FROM %1 WHERE %2 BETWEEN ? AND ? ORDER BY %2 DESC LIMIT 1")
                                    .arg(QLatin1String(table), QLatin1String(column)));
        q.bind(1, std::numeric_limits<qint64>::min()).bind(2, std::numeric_limits<qint64>::max());
        if (q.step()) {
            highest = std::max(highest, q.int64(0));
            q.reset();
        }
    }
    return highest;
}

qint64 NewProductId()
{
    // Read and stored in the insert's transaction: a second program adding a
    // product at the same moment waits, then draws the next id.
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("商品ID必须在写入商品的事务中取得"));
    sqlite3 *db = QmSqliteHandle();
    const qint64 id = HighestProductId(db) + 1;
    storeCounter(db, id);
    return id;
}

void KeepProductIdsAbove(sqlite3 *db, qint64 id)
{
    if (storedCounter(db).value_or(0) < id)
        storeCounter(db, id);
}
