/*
 * Implements the catalogue operations on QmSpjk. One table of 23 field descriptors drives both
 * directions: ReadProduct turns the dataset's current record into a QmProduct, and setColumns,
 * called inside WriteProduct's transaction, writes one back, so a new product field needs one new
 * entry in productFields. A counter local to this program counts successful writes and deletes, so
 * a window can tell whether to call AnnounceCatalogueChange. ProductInUse looks through the stock
 * table and every bill kind's line table, and DeleteUnusedProduct repeats that check inside the
 * delete's own transaction.
 */
#include "QmProduct.h"

#include "QmBillKinds.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmFilter.h"
#include "QmProductId.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"
#include "QmText.h"

#include <array>

namespace {

// FindClassTreeMode searches by the mode member, not by position, so the numbers need not follow
// the array order.
const std::array<QmClassTreeMode, 5> classTreeModes{{
    {1, QStringLiteral("FSplb"), QStringLiteral("商品类别")},
    {2, QStringLiteral("Fjx"), QStringLiteral("剂型")},
    {3, QStringLiteral("Fyllb"), QStringLiteral("药理类别")},
    {4, QStringLiteral("FSpdw"), QStringLiteral("计量单位")},
    {5, QStringLiteral("FHw"), QStringLiteral("货位")},
}};

using K = QmProductFieldKind;

// Builds a Text descriptor. dict names the dictionary table an input is completed from, and trim
// makes ReadProduct trim the loaded value. Labels are UTF-8 literals; edit and column names are
// Latin-1.
QmProductField text(const char *edit, const char *label, const char *column, const char *dict = "", bool trim = false)
{
    return {QLatin1String(edit), QString::fromUtf8(label), QLatin1String(column), K::Text, 0, QLatin1String(dict), trim};
}

// Only K::WholeNumber changes how setColumns and ReadProduct convert a value; a Number field
// passes through as text like a Text field.
QmProductField number(const char *edit, const char *label, const char *column, int decimals,
                      K kind = K::Number)
{
    return {QLatin1String(edit), QString::fromUtf8(label), QLatin1String(column), kind, decimals, QString(), false};
}

// Built once on first call and shared by every caller; the order is the editor's tab order and
// also the order columns are read and written.
const std::array<QmProductField, 23> &productFields()
{
    static const std::array<QmProductField, 23> fields{{
        text("EdYpname", "品名", "Fspmc", "", true),
        text("EdFsptymc", "通用名", "Fsptymc", "", true),
        text("EdFspgg", "规格", "Fspgg", "", true),
        text("EdFSplb", "商品类别", "FSplb", "QmYp"),
        text("EdFspdw", "商品单位", "Fspdw", "QmJldw"),
        text("EdFpzwh", "批准文号", "Fpzwh", "QmPzWh", true),
        number("EdFLsj", "零售价", "FLsj", 2),
        text("EdFjx", "剂型", "Fjx", "Qmjx"),
        text("EdFYllb", "药理类别", "FYllb", "QmYl"),
        text("EdFCflx", "处方类型", "FCflx"),
        number("EdFkcsx", "库存上限", "Fkcsx", 0),
        number("EdFkcxx", "库存下限", "Fkcxx", 0, K::WholeNumber),
        text("EdFspcd", "生产企业", "Fspcd", "QmSCyw", true),
        text("EdFspcldw", "拆零单位", "Fspcldw", "QmJldw"),
        number("EdFClxs", "拆零系数", "FClxs", 0),
        number("EdFClsj", "拆零售价", "FClsj", 2),
        number("EdFzhjj", "最后进价", "Fzhjj", 2),
        number("EdFjqj", "加权价", "Fjqj", 2),
        text("EdFhw", "货位", "Fhw", "Qmhw"),
        text("EdPy", "拼音码", "Fpym"),
        text("EdWb", "五笔码", "Fwbm"),
        text("EdNm", "商品条码", "Fspnm"),
        text("EdFszm", "数字码", "Fszm"),
    }};
    return fields;
}

struct Required
{
    const char *column;
    const char *modMessage;
    const char *addMessage;
};
// Checked in this order. The two wordings of each message differ only in their final punctuation,
// one for modifying and one for adding or copying.
constexpr Required requiredFields[] = {
    {"Fszm", "商品数字码不能为空!", "商品数字码不能为空！"},
    {"Fspmc", "商品名称不能为空", "商品名称不能为空！"},
    {"Fspdw", "商品单位不能为空", "商品单位不能为空！"},
    {"Fspgg", "商品规格未能为空", "商品规格未能为空！"},
};

// Each column is written as its text, except WholeNumber: its trimmed text is parsed and stored as
// a number, so "12" stores 12, while "" or "12a" store 0.
void setColumns(TQmDataSet &list, const QmProduct &product)
{
    for (const QmProductField &f : productFields()) {
        TQmField *field = list.FieldByName(f.column);
        const QString value = product.value(f.column);
        if (f.kind == K::WholeNumber) {
            bool ok = false;
            const double n = value.trimmed().toDouble(&ok);
            field->SetAsFloat(ok ? n : 0);
        } else {
            field->SetAsString(value);
        }
    }
}

qint64 productIdOf(const TQmDataSet &list)
{
    return list.FieldByName(QStringLiteral("Fspid"))->AsLargeInt();
}

} // namespace

std::span<const QmClassTreeMode> ClassTreeModes()
{
    return classTreeModes;
}

const QmClassTreeMode *FindClassTreeMode(int mode)
{
    for (const QmClassTreeMode &m : classTreeModes) {
        if (m.mode == mode)
            return &m;
    }
    return nullptr;
}

// For mode 2 without stock this gives select Fjx,Count(*) from QmSpjk where (Fjx<>'') and (Fjx is
// not null) Group by Fjx. With overStock, each stock row is joined to its catalogue row, so a
// product is counted once per batch.
QString ClassTreeSql(const QmClassTreeMode &mode, bool overStock)
{
    const QString source = overStock
        ? QStringLiteral("(Select * from T3_Spk a left join QmSpjk b on a.spid = b.Fspid)")
        : QStringLiteral("QmSpjk");
    // The column comes from the fixed mode table, never from the user.
    return QStringLiteral("select %1,Count(*) from %2 where (%1<>'') and (%1 is not null) Group by %1")
        .arg(mode.field, source);
}

QString ClassTreeFilter(const QString &field, const QString &nodeText)
{
    return field + u'=' + QuotedFilterText(nodeText);
}

std::span<const QmProductField> ProductFields()
{
    return productFields();
}

// The column match ignores case, so "fspmc" finds Fspmc. An unknown column raises EQmError naming
// it.
const QmProductField &ProductField(const QString &column)
{
    for (const QmProductField &f : productFields()) {
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return f;
    }
    throw EQmError(QStringLiteral("商品档案没有字段 %1").arg(column));
}

// A NULL WholeNumber column reads as an empty text rather than "0".
QmProduct ReadProduct(const TQmDataSet &list)
{
    QmProduct product;
    for (const QmProductField &f : productFields()) {
        const TQmField *field = list.FieldByName(f.column);
        QString value;
        if (f.kind == K::WholeNumber)
            value = field->IsNull() ? QString() : QString::number(field->AsLargeInt());
        else
            value = field->AsString();
        product.insert(f.column, f.trimOnLoad ? value.trimmed() : value);
    }
    return product;
}

// Stops at the first blank column. A whitespace-only value counts as blank because it is trimmed
// before the test.
std::optional<QmProductGap> CheckProduct(const QmProduct &product, bool modifying)
{
    for (const Required &r : requiredFields) {
        const QString column = QLatin1String(r.column);
        if (product.value(column).trimmed().isEmpty())
            return QmProductGap{column, QString::fromUtf8(modifying ? r.modMessage : r.addMessage)};
    }
    return std::nullopt;
}

namespace {
// Starts at 0 and only grows. It is bumped after the write or delete has gone through, so a
// failure that propagates leaves it unchanged.
quint64 &catalogueWrites()
{
    static quint64 count = 0;
    return count;
}
} // namespace

quint64 CatalogueWriteCount()
{
    return catalogueWrites();
}

void WriteProduct(TQmDataSet &list, const QmProduct &product, QmProductWrite how)
{
    const bool inserting = how == QmProductWrite::Insert;
    // The inserting flag is passed on to PostInTransaction. On Update, Fspid is left as the record
    // holds it.
    PostInTransaction(list, inserting, [&] {
        // Drawn inside the write's transaction: a second program adding a
        // product at the same moment waits instead of taking the same id.
        if (inserting)
            list.FieldByName(QStringLiteral("Fspid"))->SetAsInteger(NewProductId());
        setColumns(list, product);
    });
    ++catalogueWrites();
}

QString ProposeProductCode()
{
    // The products a stock split makes have no numeric code: the proposal
    // counts on from the most recent product that has one.
    const QString last = GetFieldStr(QStringLiteral("select max(FSpid) from QmSPjk where trim(FSZM) <> ''")).trimmed();
    if (last.isEmpty())
        return QStringLiteral("10001");
    return IncCode(GetFieldStr(QStringLiteral("Select FSZM from QmSPjk where Fspid=?"), {last}));
}

qint64 NextProductId()
{
    // Only reads the highest id and adds one; nothing is reserved, so two callers can be given the
    // same value.
    return HighestProductId(QmSqliteHandle()) + 1;
}

bool ProductExists(qint64 productId)
{
    return RecordExists(QStringLiteral("Select 1 from QmSpjk where Fspid=?"), {productId});
}

QString ProductGoneText(qint64 productId, const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("商品ID %1 已不在商品档案中").arg(productId);
    // The first arg fills %1 with the trimmed name, the second fills %2 with the id.
    return QStringLiteral("商品“%1”（商品ID %2）已不在商品档案中").arg(name.trimmed()).arg(productId);
}

void RequireProduct(qint64 productId, const QString &name)
{
    if (!ProductExists(productId))
        throw EQmError(ProductGoneText(productId, name));
}

QmCatalogueNotice &QmCatalogueNotice::instance()
{
    static QmCatalogueNotice notice;
    return notice;
}

void AnnounceCatalogueChange()
{
    emit QmCatalogueNotice::instance().changed();
}

bool ProductInUse(qint64 productId)
{
    // The stock table is checked first. Then each kind's line table is checked in turn, answering
    // at the first match.
    if (RecordExists(QStringLiteral("Select 1 from T3_Spk where Spid=?"), {productId}))
        return true;
    for (const QmBillKind &kind : BillKinds()) {
        // Line tables come from the fixed kind table.
        if (RecordExists(QStringLiteral("Select 1 from ") + kind.lineTable + QStringLiteral(" where SPID=?"), {productId}))
            return true;
    }
    return false;
}

bool DeleteUnusedProduct(TQmDataSet &list)
{
    // With no current record it answers false before any transaction is opened.
    if (!list.Active() || list.IsEmpty())
        return false;
    QmTransaction tx;
    // The check runs inside tx, so the check and the delete act on the same state. An early return
    // leaves tx uncommitted.
    if (ProductInUse(productIdOf(list)))
        return false;
    list.Delete();
    tx.commit();
    ++catalogueWrites();
    return true;
}
