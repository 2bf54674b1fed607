#include "QmSaleSave.h"

#include "QmBillKinds.h"
#include "QmDataSet.h"
#include "QmDisplayFormat.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmSaveFailure.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"
#include "QmText.h"

#include <vector>

namespace {

struct SaleLine
{
    bool hasSpid = false;
    qint64 spid = 0;
    QString ph;
    Currency sl;
    Currency lse;
};

std::vector<SaleLine> readLines(const QString &billNo)
{
    QmSqliteStatement &q = CachedStatement(QStringLiteral("SELECT SPID, PH, SL, Lse FROM T2_YpLsCkMx WHERE DjID=? ORDER BY rowid"));
    q.bind(1, billNo);
    std::vector<SaleLine> lines;
    try {
        while (q.step()) {
            SaleLine l;
            l.hasSpid = !q.isNull(0);
            if (l.hasSpid)
                l.spid = q.requiredInt64(0, QStringLiteral("商品ID"));
            l.ph = q.text(1);
            l.sl = q.currency(2);
            l.lse = q.currency(3);
            lines.push_back(std::move(l));
        }
    } catch (...) {
        // A read left half way would hold the file's read lock until the next sale.
        q.reset();
        throw;
    }
    return lines;
}

// The labels' mask: at most one decimal, rounded halves away from zero.
QString totalText(Currency value)
{
    return FormatCurr(QStringLiteral("0.#;;0"), value);
}

QmSaleTotals totalsOf(const std::vector<SaleLine> &lines, const QString &customerKind, int discountPercent)
{
    if (lines.empty())
        return ClearTotals();
    QmSaleTotals t;
    Currency quantity;
    Currency retail;
    for (const SaleLine &l : lines) {
        quantity += l.sl;
        retail += l.lse;
    }
    t.count = int(lines.size());
    t.quantity = quantity.roundedAway(1);
    t.retail = retail.roundedAway(1);
    t.due = customerKind == CustomerMember ? MemberAmountDue(retail, discountPercent) : t.retail;
    t.bs = QString::number(t.count);
    t.zsl = totalText(t.quantity);
    t.lje = totalText(t.retail);
    t.zcb = totalText(t.due);
    return t;
}

// work under a savepoint of the open transaction: a failure undoes what work
// wrote and answers false, the transaction going on. Where SQLite has given
// up the whole transaction (a full disk, an I/O error), the failure is the
// transaction's.
bool underSavepoint(const std::function<void()> &work)
{
    CachedStatement(QStringLiteral("SAVEPOINT next_sale")).exec();
    try {
        work();
    } catch (const EQmBase &) {
        if (!InTransaction())
            throw;
        CachedStatement(QStringLiteral("ROLLBACK TO next_sale")).exec();
        CachedStatement(QStringLiteral("RELEASE next_sale")).exec();
        return false;
    }
    CachedStatement(QStringLiteral("RELEASE next_sale")).exec();
    return true;
}

} // namespace

QmSaleTotals ClearTotals()
{
    return {};
}

Currency MemberAmountDue(Currency retail, int discountPercent)
{
    // retail.raw × percent is the amount in millionths; one decimal is 100000 of them.
    const __int128 millionths = __int128(retail.raw()) * discountPercent;
    const __int128 unit = 100000;
    const __int128 magnitude = millionths < 0 ? -millionths : millionths;
    const __int128 tenths = (magnitude + unit / 2) / unit;
    const std::int64_t raw = std::int64_t(tenths * 1000);
    return Currency::fromRaw(millionths < 0 ? -raw : raw);
}

QmSaleTotals UpdateTotals(const QString &billNo, const QString &customerKind, int discountPercent)
{
    return totalsOf(readLines(billNo), customerKind, discountPercent);
}

QmSaleTotals ShownSaleTotals(const TQmDataSet &lines, const QString &customerKind, int discountPercent)
{
    std::vector<SaleLine> shown;
    if (lines.Active()) {
        const TQmField *sl = lines.FieldByName(QStringLiteral("SL"));
        const TQmField *lse = lines.FieldByName(QStringLiteral("Lse"));
        for (int r = 1; r <= lines.RecordCount(); ++r) {
            SaleLine l;
            l.sl = Currency::fromVariant(sl->ValueAt(r));
            l.lse = Currency::fromVariant(lse->ValueAt(r));
            shown.push_back(std::move(l));
        }
    }
    return totalsOf(shown, customerKind, discountPercent);
}

QmSaleTotals WriteSale(const QmSaleInput &in)
{
    return WriteSale(in, {}, nullptr);
}

QmSaleTotals WriteSale(const QmSaleInput &in, const std::function<void()> &prepareNext, bool *nextPrepared)
{
    QmTransaction tx;
    const std::vector<SaleLine> lines = readLines(in.billNo);
    if (lines.empty())
        throw EQmError(QStringLiteral("销售单%1没有明细，不能保存").arg(in.billNo));
    const QmSaleTotals t = totalsOf(lines, in.customerKind, in.discountPercent);
    const QmBillKind &kind = BillKind(QmBillKindId::YpLsCk);

    // The totals go in as the numbers the labels show: that is what the
    // customer was charged.
    CachedStatement(QStringLiteral("INSERT INTO T2_YpLsCk(DjID,Djrq,Djfs,Vender,PenNum,SlSum,GjeSum,LseSum,"
                                         "CGY,czy,State,KhXz,DjTime) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"))
        .bind(1, in.billNo).bind(2, in.saleDate.toString(QStringLiteral("yyyy.MM.dd"))).bind(3, kind.billText)
        .bind(4, in.settlement).bind(5, qint64(t.count)).bind(6, t.quantity).bind(7, t.due).bind(8, t.retail)
        .bind(9, in.salesperson).bind(10, in.operatorName).bind(11, kind.savedState).bind(12, in.customerKind)
        .bind(13, NowTimeStr())
        .exec();

    // Only a member sale credits a member: a number left over from an earlier
    // member sale must not collect a walk-in customer's purchase. The totals
    // are money, kept at four decimals however many sales add to them.
    if (in.customerKind == CustomerMember && !in.memberNo.trimmed().isEmpty()) {
        const int credited = CachedStatement(QStringLiteral("UPDATE T2_YphyGl SET FJe=ROUND(FJe+?,4), Fjf=ROUND(Fjf+?,4) WHERE FHybh=?"))
                                 .bind(1, t.due).bind(2, t.due).bind(3, in.memberNo)
                                 .exec();
        if (credited == 0)
            throw EQmError(QStringLiteral("会员编号“%1”不存在，本单未保存，请重新选择会员").arg(in.memberNo));
    }

    // A batch without a stock row is not updated; a batch sold beyond its
    // stock goes negative.
    QmSqliteStatement &stock = CachedStatement(QStringLiteral("UPDATE T3_Spk SET Kcsl=Kcsl-?, Cksl=Cksl+? WHERE SPID=? AND PH=?"));
    for (const SaleLine &l : lines) {
        if (!l.hasSpid)
            throw EConvertError(QStringLiteral("销售单%1的明细没有商品ID").arg(in.billNo));
        stock.bind(1, l.sl).bind(2, l.sl).bind(3, l.spid).bind(4, l.ph).exec();
    }
    const bool prepared = prepareNext && underSavepoint(prepareNext);
    tx.commit();
    if (nextPrepared)
        *nextPrepared = prepared;
    return t;
}

QmSaleOutcome SaveSale(const QmSaleInput &in)
{
    QmSaleOutcome out;
    try {
        out.totals = WriteSale(in);
        out.ok = true;
    } catch (const EQmBase &e) {
        out.message = e.message();
        ReportSaveFailure(SaleSaveModule, ErrSepPlain, e.message());
    }
    return out;
}
