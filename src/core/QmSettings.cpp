#include "QmSettings.h"

#include "QmClock.h"
#include "QmDbFunc.h"
#include "QmSql.h"
#include "QmTables.h"
#include "QmText.h"

#include "QmErrors.h"

#include <limits>
#include <type_traits>

namespace {

// The table names joined into these statements are checked where they are
// joined: only a table of the shipped database gets into the SQL text.
QString selectSql(const QString &table)
{
    return QStringLiteral("Select FValue from ") + CheckTableName(table) + QStringLiteral(" where FCode=? and FType=? ");
}

QString insertSql(const QString &table)
{
    return QStringLiteral("Insert into ") + CheckTableName(table) + QStringLiteral(" (FCode,FType,FValue) Values(?,?,?) ");
}

QString insertWithoutValueSql(const QString &table)
{
    return QStringLiteral("Insert into ") + CheckTableName(table) + QStringLiteral("(FCode,FType) Values(?,?) ");
}

QString updateSql(const QString &table)
{
    return QStringLiteral("Update ") + CheckTableName(table) + QStringLiteral(" set FValue=? where FCode=? and FType=? ");
}

// The key's two texts as bound values (FCode, FType).
QVariantList keyArgs(const QString &type, const QString &code)
{
    return {TextArg(code), TextArg(type)};
}

bool keyExists(const QString &table, const QString &type, const QString &code)
{
    return RecordExists(selectSql(table), keyArgs(type, code));
}

// True when the key's row exists; otherwise stores it with value (a null value:
// a row without value) and answers false.
bool ensureKey(const QString &table, const QString &type, const QString &code, const QVariant &value)
{
    if (keyExists(table, type, code))
        return true;
    QmTransaction transaction(QmTransaction::JoinOpen);
    // Tested again under the write lock: another program may have stored it meanwhile.
    const bool stored = keyExists(table, type, code);
    if (!stored && value.isNull())
        RunSQL(insertWithoutValueSql(table), keyArgs(type, code));
    else if (!stored)
        RunSQL(insertSql(table), keyArgs(type, code) << value);
    transaction.commit();
    return stored;
}

QString storedText(const QString &table, const QString &type, const QString &code)
{
    return GetFieldStr(selectSql(table), keyArgs(type, code));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

const QString SysTable = QStringLiteral("QmSys");
const QString CounterType = QStringLiteral("Sys");

// The highest number of the day (prefix and date) in the bill table, "" when
// none. Longer serials are higher ("...10000" after "...9999"), which a text
// maximum misses.
QString highestOfDay(const QString &table, const QString &day)
{
    return GetFieldStr(QStringLiteral("Select Djid from ") + CheckTableName(table)
                           + QStringLiteral(" where Djid like ? order by length(Djid) desc, Djid desc limit 1"),
                       {QString(day + u'%')});
}

// The serial after the one of number (its characters after the date).
int nextSerial(const QString &number)
{
    const QString lastSerial = number.mid(10);
    const std::optional<int> last = TextToInt(lastSerial);
    if (!last)
        throw EConvertError(QStringLiteral("单据号计数“%1”不是有效的整数").arg(lastSerial));
    if (*last == std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("单据号计数“%1”已到最大值").arg(lastSerial));
    return *last + 1;
}

} // namespace

bool GetSysBool(const QString &table, const QString &type, const QString &code, bool defaultValue)
{
    if (!ensureKey(table, type, code, boolText(defaultValue)))
        return defaultValue;
    return storedText(table, type, code) == QStringLiteral("True");
}

int GetSysInt(const QString &table, const QString &type, const QString &code, int defaultValue)
{
    if (!ensureKey(table, type, code, QString::number(defaultValue)))
        return defaultValue;
    return GetFieldInt(selectSql(table), keyArgs(type, code));
}

QString GetSysStr(const QString &table, const QString &type, const QString &code, const QString &defaultValue)
{
    const QVariant insert = defaultValue.isEmpty() ? QVariant() : QVariant(defaultValue);
    if (!ensureKey(table, type, code, insert))
        return defaultValue;
    return storedText(table, type, code);
}

void SetSysStr(const QString &table, const QString &type, const QString &code, const QString &value)
{
    CheckTableName(table);
    QmTransaction transaction(QmTransaction::JoinOpen);
    if (keyExists(table, type, code))
        RunSQL(updateSql(table), QVariantList{TextArg(value)} + keyArgs(type, code));
    else
        RunSQL(insertSql(table), keyArgs(type, code) << TextArg(value));
    transaction.commit();
}

void SetSysInt(const QString &table, const QString &type, const QString &code, int value)
{
    SetSysStr(table, type, code, QString::number(value));
}

void SetSysBool(const QString &table, const QString &type, const QString &code, bool value)
{
    SetSysStr(table, type, code, boolText(value));
}

void SetSysValues(const QString &table, const QString &type, const QmSysValues &values)
{
    QmTransaction transaction(QmTransaction::JoinOpen);
    for (const auto &[code, value] : values) {
        std::visit(
            [&](const auto &v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>)
                    SetSysBool(table, type, code, v);
                else if constexpr (std::is_same_v<V, int>)
                    SetSysInt(table, type, code, v);
                else
                    SetSysStr(table, type, code, v);
            },
            value);
    }
    transaction.commit();
}

QString NewBillNo(const QString &table, const QString &keyField, const QString &prefix)
{
    Q_UNUSED(keyField)
    const QString key = CheckTableName(table) + QStringLiteral("_Billno");
    const QString day = prefix + QmToday().toString(QStringLiteral("yyyyMMdd"));
    const QString firstOfDay = day + QStringLiteral("0000");

    // One transaction from reading the counter to storing the drawn number:
    // a second program waits for it instead of reading the same counter.
    QmTransaction transaction(QmTransaction::JoinOpen);
    const QString counter = GetSysStr(SysTable, CounterType, key);
    if (counter.isEmpty() || counter.left(10) != day) {
        // The counter is of another day, or gone (settings cleared): the day
        // starts after the highest number of today already in the bill table,
        // or at 0001, so no bill of today is drawn twice.
        const QString highest = highestOfDay(table, day);
        SetSysStr(SysTable, CounterType, key, highest.trimmed().isEmpty() ? firstOfDay : highest);
    }
    QString billNo = day + QString::number(nextSerial(GetSysStr(SysTable, CounterType, key))).rightJustified(4, u'0');
    // A counter behind the stored bills (a restored backup brought an older
    // one back) would hand out a saved bill's number again: go past them.
    if (RecordExists(QStringLiteral("Select 1 from ") + CheckTableName(table) + QStringLiteral(" where Djid=?"),
                     {billNo}))
        billNo = day + QString::number(nextSerial(highestOfDay(table, day))).rightJustified(4, u'0');
    SetSysStr(SysTable, CounterType, key, billNo);
    transaction.commit();
    return billNo;
}
