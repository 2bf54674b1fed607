/*
 * Runs every helper on a fresh forward-only query from openForward, so the statement is finished
 * when the helper returns. The field is found by fieldIndex and converted with VariantToText,
 * variantToInt or Currency::fromVariant. Dictionary lookups build their SQL from the name
 * CheckTableName returns plus a fixed condition picked by kind from DictConditions, and bind the
 * typed text through dictValue. ClearTables checks every name before it deletes anything, then
 * runs all its deletes under one QmTransaction and commits once.
 */
#include "QmDbFunc.h"

#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmTables.h"
#include "QmText.h"

#include <QSqlRecord>
#include <QTreeWidget>
#include <cmath>
#include <limits>

namespace {

// Each call runs on its own statement, read forward and finished before the
// function returns: no open read keeps a lock on the file afterwards.
QSqlQuery openForward(const QString &sql, const QVariantList &args)
{
    // QmDb() throws when no data module exists or a database job is running, so every helper fails
    // here before any SQL runs.
    QSqlQuery query(QmDb());
    query.setForwardOnly(true);
    QmExec(query, sql, args);
    return query;
}

int fieldIndex(const QSqlQuery &query, const QString &fieldName)
{
    const QSqlRecord record = query.record();
    // An empty fieldName takes column 0 when the result has any column at all; a statement that
    // returns no columns raises instead.
    const int i = fieldName.isEmpty() ? (record.isEmpty() ? -1 : 0) : record.indexOf(fieldName);
    if (i < 0)
        throw EDatabaseError(fieldName.isEmpty() ? QStringLiteral("查询没有返回字段")
                                                 : QStringLiteral("找不到字段“%1”").arg(fieldName));
    return i;
}

// The first row's field; an invalid value when there is no row.
QVariant firstValue(const QString &sql, const QVariantList &args, const QString &fieldName)
{
    QSqlQuery query = openForward(sql, args);
    const int i = fieldIndex(query, fieldName);
    // Only the first row is read; the query is destroyed on return, which releases the statement.
    return query.next() ? query.value(i) : QVariant();
}

// NULL gives 0. Text that is blank gives 0, text that is not an integer raises. Floating values
// round to nearest with halves to even, so 2.5 gives 2 and 3.5 gives 4. Any other type goes
// through toLongLong.
int variantToInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return 0;
        if (const std::optional<int> n = TextToInt(text))
            return *n;
        throw EConvertError(QStringLiteral("“%1”不是有效的整数").arg(text));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        number = std::nearbyint(value.toDouble());   // halves to even
        break;
    default:
        number = double(value.toLongLong());
    }
    // The test is written negated so that a NaN, which fails both comparisons, is rejected too;
    // 3e9 fails because it exceeds 2147483647.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        throw EConvertError(QStringLiteral("“%1”超出整数范围").arg(VariantToText(value)));
    return int(number);
}

// The condition of each dictionary kind, 1..5, and the value it compares with.
const char *const DictConditions[] = {" where FDesc=?", " where Fcode=?", " where FPy=?", " where FWb=?",
                                      " where FEc=?"};

// Kind 2 is bound as a number and every other kind as text. Digits that TextToInt64 cannot take
// are bound as a double instead.
QVariant dictValue(int kind, const QString &text)
{
    if (kind != 2)
        return TextArg(text);
    // The number column compares with the number the digits make, as the bare
    // number in SQL text did ("012" finds 12).
    if (const std::optional<qint64> n = TextToInt64(text))
        return QVariant(*n);
    return QVariant(text.toDouble());
}

} // namespace

QStringList GetStringList(const QString &sql, const QVariantList &args, const QString &fieldName)
{
    QSqlQuery query = openForward(sql, args);
    const int i = fieldIndex(query, fieldName);
    QStringList list;
    while (query.next())
        list << VariantToText(query.value(i));
    return list;
}

QString GetFieldStr(const QString &sql, const QVariantList &args, const QString &fieldName)
{
    return VariantToText(firstValue(sql, args, fieldName));
}

int GetFieldInt(const QString &sql, const QVariantList &args, const QString &fieldName)
{
    return variantToInt(firstValue(sql, args, fieldName));
}

Currency GetFieldCurr(const QString &sql, const QVariantList &args, const QString &fieldName)
{
    // catch (...) covers both a failing query and a failing conversion.
    try {
        return Currency::fromVariant(firstValue(sql, args, fieldName));
    } catch (...) {
        if (InTransaction())
            throw;
        return {};
    }
}

bool RecordExists(const QString &sql, const QVariantList &args)
{
    return openForward(sql, args).next();
}

void RunSQL(const QString &sql, const QVariantList &args)
{
    QmExec(sql, args);
}

void FillTreeFromSQL(const QString &sql, const QVariantList &args, const QString &rootCaption,
                     QTreeWidget *tree)
{
    QSqlQuery query = openForward(sql, args);
    // The query has already run above, so an SQL failure raises before the tree is cleared.
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {rootCaption});
    root->setData(0, TreeImageIndexRole, 1);
    root->setData(0, TreeSelectedIndexRole, 1);
    while (query.next()) {
        auto *child = new QTreeWidgetItem(root, {VariantToText(query.value(0))});
        child->setData(0, TreeImageIndexRole, 0);
        child->setData(0, TreeSelectedIndexRole, 0);
    }
    tree->expandAll();
}

void ClearTables(const QStringList &tables)
{
    // Names are checked before the empty test and before any delete, so one bad name deletes
    // nothing.
    for (const QString &table : tables)
        CheckTableName(table);
    if (tables.isEmpty())
        return;
    // Emptied together or not at all.
    QmTransaction transaction(QmTransaction::JoinOpen);
    // A table name cannot be a bound parameter, so the name checked above is joined into the SQL
    // text.
    for (const QString &table : tables)
        QmExec(QStringLiteral("Delete From ") + table + QStringLiteral(" where 1=1 "));
    transaction.commit();
}

void CloseConnection()
{
    // Does nothing while no data module exists or it is not connected.
    if (FrmQmDmMain && FrmQmDmMain->Connected())
        FrmQmDmMain->Disconnect();
}

int FindDictKind(const QString &table, const QString &text)
{
    const QString &checked = CheckTableName(table);
    for (int kind = 1; kind <= 5; ++kind) {
        // Text such as "12a" tries kinds 1, 3, 4 and 5 only.
        if (kind == 2 && !IsDigits(text))
            continue;
        // kind 1..5 maps to DictConditions index 0..4.
        const QString sql = QStringLiteral("Select 1 from ") + checked + QLatin1String(DictConditions[kind - 1]);
        if (RecordExists(sql, {dictValue(kind, text)}))
            return kind;
    }
    return 0;
}

QString GetDictDesc(const QString &table, const QString &text, int kind)
{
    const QString &checked = CheckTableName(table);
    // This guard keeps the DictConditions index below in range and gives "" instead of raising.
    if (kind < 1 || kind > 5 || (kind == 2 && !IsDigits(text)))
        return {};
    const QString sql = QStringLiteral("Select Fdesc from ") + checked + QLatin1String(DictConditions[kind - 1]);
    return GetFieldStr(sql, {dictValue(kind, text)});
}
