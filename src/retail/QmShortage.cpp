#include "QmShortage.h"

#include "Currency.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmProduct.h"
#include "QmSaveFailure.h"
#include "QmSql.h"

namespace {

// The register keys its rows by the catalogue's numeric product id. An empty
// id (the counter had no product on its list) or a text that is no number
// would otherwise be stored as a row of no product and reported as success.
qint64 productKey(const QString &productId)
{
    const QString text = productId.trimmed();
    if (text.isEmpty())
        throw EQmError(QStringLiteral("没有选中商品，不能登记缺药"));
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        throw EQmError(QStringLiteral("商品ID“%1”不是有效的数字，不能登记缺药").arg(productId));
    return id;
}

} // namespace

void WriteShortage(const QString &productId, double quantity)
{
    QmTransaction tx;
    const qint64 id = productKey(productId);
    // A product deleted meanwhile keeps its row under its own id (ids are
    // never given again), but no registration starts or grows one.
    if (!ProductExists(id))
        throw EQmError(ProductGoneText(id, QString()) + QStringLiteral("，不能登记缺药"));
    const QVariant amount = Currency::fromDouble(quantity).toVariant();
    if (RecordExists(QStringLiteral("Select 1 from T3_YpQyDj Where FSpid=?"), {id}))
        RunSQL(QStringLiteral("Update T3_YpQyDj Set FSL=FSL+(?) Where FSpid=?"), {amount, id});
    else
        RunSQL(QStringLiteral("Insert into T3_YpQyDj(FSpid,FSL) Values(?,?)"), {id, amount});
    tx.commit();
}

bool RegisterShortage(const QString &productId, double quantity)
{
    try {
        WriteShortage(productId, quantity);
    } catch (const EQmBase &e) {
        ReportSaveFailure(ShortageModule, ErrSepPlain, e.message());
        return false;
    }
    ShowInfo(QStringLiteral("登记成功！"));
    return true;
}
