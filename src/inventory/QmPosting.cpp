#include "QmPosting.h"

#include "QmBillMaster.h"

#include "QmErrors.h"
#include "QmLog.h"
#include "QmProduct.h"
#include "QmProductId.h"
#include "QmReversal.h"
#include "QmSaveFailure.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <algorithm>
#include <limits>

namespace {

int kindIndex(const QmBillKind &kind)
{
    return static_cast<int>(kind.id);
}

} // namespace

Currency WeightedCost(Currency oldStock, Currency oldCost, Currency quantity, Currency price)
{
    if (oldStock <= Currency() && quantity > Currency())
        return price;
    // The stock's value is kept exact (eight decimals) and only the cost is
    // rounded: rounding each product first would move the cost of a batch
    // with fractional stock even when goods arrive at its own cost.
    const __int128 value = __int128(oldCost.raw()) * oldStock.raw() + __int128(price.raw()) * quantity.raw();
    const __int128 stock = (oldStock + quantity).raw();
    // A negative cost keeps the old one, judged on the exact quotient: one
    // that rounds to 0.0000 is no cost of 0.
    if (value != 0 && (value < 0) != (stock < 0))
        return oldCost;
    // value is in 1e-8, the stock in 1e-4: the quotient is in ten-thousandths.
    return Currency::fromQuotient(value, stock);
}

QmPosting::QmPosting()
    : m_db(QmSqliteHandle())
{
    // Outside a transaction a failing line would leave half a bill posted.
    if (!InTransaction())
        throw EDatabaseError(QStringLiteral("登帐必须在事务中进行"));
}

QmPosting::~QmPosting() = default;

template<typename MakeSql>
QmSqliteStatement &QmPosting::statement(int slot, MakeSql makeSql)
{
    auto &s = m_statements[slot];
    if (!s)
        s = std::make_unique<QmSqliteStatement>(m_db, QString(makeSql()));
    return *s;
}

bool QmPosting::findBatch(const QmPostLine &line, Batch *batch)
{
    // One read answers both existence tests (a batch row is a row of its
    // product) and gives the old stock and cost.
    QmSqliteStatement &q = statement(FindBatch, [] { return QStringLiteral("SELECT rowid, Kcsl, Cbj FROM T3_Spk WHERE SPID=? AND PH=?"); });
    q.bind(1, line.spid).bind(2, line.ph);
    if (!q.step())
        return false;
    try {
        batch->rowid = q.int64(0);
        batch->kcsl = q.currency(1);
        batch->cbj = q.currency(2);
    } catch (...) {
        q.reset();
        throw;
    }
    q.reset();
    return true;
}

Currency QmPosting::receive(const QmPostLine &line, bool purchase)
{
    const QString counter = purchase ? QStringLiteral("Rksl") : QStringLiteral("Qtsl");
    Batch b;
    if (!findBatch(line, &b)) {
        statement(purchase ? InsertRksl : InsertQtsl, [&] {
            return QStringLiteral("INSERT INTO T3_Spk(SPID,Cbj,Lsj,%1,Kcsl,PH,XqText) VALUES(?,?,?,?,?,?,?)").arg(counter);
        })
            .bind(1, line.spid).bind(2, line.gjj).bind(3, line.lsj).bind(4, line.sl).bind(5, line.sl)
            .bind(6, line.ph).bind(7, line.xqText)
            .exec();
        return line.gjj;
    }
    const Currency stock = b.kcsl + line.sl;
    // A batch that ends at exactly zero keeps no prices.
    const Currency cost = stock.isZero() ? Currency() : WeightedCost(b.kcsl, b.cbj, line.sl, line.gjj);
    const Currency retail = stock.isZero() ? Currency() : line.lsj;
    statement(purchase ? UpdateRksl : UpdateQtsl, [&] {
        return QStringLiteral("UPDATE T3_Spk SET %1=%1+?, Kcsl=?, Cbj=?, Lsj=? WHERE rowid=?").arg(counter);
    })
        .bind(1, line.sl).bind(2, stock).bind(3, cost).bind(4, retail).bind(5, b.rowid)
        .exec();
    return cost;
}

void QmPosting::PostCgrkLine(const QmPostLine &line)
{
    const Currency cost = receive(line, true);
    // Last purchase price, retail price and the batch's cost as the product's
    // weighted price, in one write of the catalogue row.
    statement(Catalogue, [] { return QStringLiteral("UPDATE QmSpjk SET Fzhjj=?, FLsj=?, Fjqj=? WHERE Fspid=?"); })
        .bind(1, line.gjj).bind(2, line.lsj).bind(3, cost).bind(4, line.spid)
        .exec();
}

void QmPosting::PostCzdLine(const QmPostLine &line)
{
    receive(line, false);
}

void QmPosting::PostYpBsLine(const QmPostLine &line)
{
    Batch b;
    if (!findBatch(line, &b))
        return;   // nothing to lose from a batch that has no stock row
    const Currency stock = b.kcsl - line.sl;
    if (stock.isZero()) {
        statement(LossToZero, [] { return QStringLiteral("UPDATE T3_Spk SET Sysl=Sysl+?, Kcsl=?, Cbj=0, Lsj=0 WHERE rowid=?"); })
            .bind(1, line.sl).bind(2, stock).bind(3, b.rowid)
            .exec();
    } else {
        statement(LossUpdate, [] { return QStringLiteral("UPDATE T3_Spk SET Sysl=Sysl+?, Kcsl=? WHERE rowid=?"); })
            .bind(1, line.sl).bind(2, stock).bind(3, b.rowid)
            .exec();
    }
}

void QmPosting::PostYpPdLine(const QmPostLine &line)
{
    Batch b;
    if (!findBatch(line, &b))
        return;
    // The counted quantity replaces the stock; no running total changes.
    statement(CountUpdate, [] { return QStringLiteral("UPDATE T3_Spk SET Kcsl=? WHERE rowid=?"); })
        .bind(1, line.sl).bind(2, b.rowid)
        .exec();
}

void QmPosting::PostYpDjLine(const QmPostLine &line)
{
    Batch b;
    if (!findBatch(line, &b))
        return;
    statement(PriceUpdate, [] { return QStringLiteral("UPDATE T3_Spk SET Cbj=?, Lsj=? WHERE rowid=?"); })
        .bind(1, line.gjj).bind(2, line.lsj).bind(3, b.rowid)
        .exec();
}

void QmPosting::PostYpClLine(const QmPostLine &line)
{
    // Stock is never made from nothing: the source batch must exist.
    Batch source;
    if (!findBatch(line, &source))
        throw EQmError(QStringLiteral("拆零商品%1的批号“%2”没有库存记录").arg(line.spid).arg(line.ph));

    const qint64 newId = NewProductId();

    QmSqliteStatement &src = statement(SourceProduct, [] {
        return QStringLiteral("SELECT Fpym, Fwbm, Fspmc, Fspcd, Fpzwh, Fjx FROM QmSpjk WHERE FSpid=?");
    });
    src.bind(1, line.spid);
    if (!src.step())
        throw EQmError(QStringLiteral("拆零商品%1不在商品档案中").arg(line.spid));
    QString copied[6];   // Fpym, Fwbm, Fspmc, Fspcd, Fpzwh, Fjx
    for (int c = 0; c < 6; ++c)
        copied[c] = src.text(c);
    src.reset();
    statement(SplitProduct, [] {
        return QStringLiteral("INSERT INTO QmSpjk(FSPID,Fpym,Fwbm,Fspmc,Fspgg,Fspcd,Fpzwh,Fjx,FSplb,Fspdw,FLsj,Fzhjj,FQmCl) "
                              "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    })
        .bind(1, newId).bind(2, copied[0]).bind(3, copied[1]).bind(4, copied[2]).bind(5, line.clgg)
        .bind(6, copied[3]).bind(7, copied[4]).bind(8, copied[5]).bind(9, QStringLiteral("拆零商品"))
        .bind(10, line.cldw).bind(11, line.lsj).bind(12, line.gjj).bind(13, QStringLiteral("拆零"))
        .exec();

    statement(SplitMemo, [] { return QStringLiteral("UPDATE T2_YpClMx SET FMemo=? WHERE rowid=?"); })
        .bind(1, QStringLiteral("%1拆零生成新SPID： %2").arg(line.spid).arg(newId)).bind(2, line.rowid)
        .exec();

    statement(SplitSource, [] { return QStringLiteral("UPDATE T3_Spk SET Kcsl=? WHERE rowid=?"); })
        .bind(1, source.kcsl - line.sl).bind(2, source.rowid)
        .exec();

    const Currency units = line.sl * line.clxs;
    statement(SplitStock, [] {
        return QStringLiteral("INSERT INTO T3_Spk(SPID,Cbj,Lsj,Kcsl,Rksl,Qtsl,PH,XqText) VALUES(?,?,?,?,?,?,?,?)");
    })
        .bind(1, newId).bind(2, line.gjj).bind(3, line.lsj).bind(4, units).bind(5, units).bind(6, units)
        .bind(7, line.ph).bind(8, line.xqText)
        .exec();
}

std::vector<QmPostLine> QmPosting::ReadLines(const QmBillKind &kind, const QString &billNo)
{
    QmSqliteStatement &q = statement(LinesOfKind + kindIndex(kind), [&] {
        const QString split = kind.splitColumns.isEmpty() ? QStringLiteral("0, '', ''") : kind.splitColumns;
        return QStringLiteral("SELECT SPID, PH, Gjj, Lsj, SL, XqText, rowid, %2, Fspmc, Gje, Lse FROM %1 WHERE DjID=? "
                              "ORDER BY rowid")
            .arg(kind.lineTable, split);
    });
    q.bind(1, billNo);
    std::vector<QmPostLine> lines;
    try {
        while (q.step()) {
            QmPostLine l;
            l.spid = q.requiredInt64(0, QStringLiteral("单据%1的明细没有商品ID").arg(billNo));
            l.ph = q.text(1);
            l.gjj = q.currency(2);
            l.lsj = q.currency(3);
            l.sl = q.currency(4);
            l.xqText = q.text(5);
            l.rowid = q.int64(6);
            l.clxs = q.currency(7);
            l.cldw = q.text(8);
            l.clgg = q.text(9);
            l.name = q.text(10);
            l.gje = q.currency(11);
            l.lse = q.currency(12);
            lines.push_back(std::move(l));
        }
    } catch (const EConvertError &e) {
        q.reset();
        throw EConvertError(QStringLiteral("单据%1的明细：%2").arg(billNo, e.message()));
    }
    return lines;
}

void QmPosting::postLines(const QmBillKind &kind, const QString &billNo,
                          void (QmPosting::*postLine)(const QmPostLine &))
{
    if (kind.hasReversal()) {
        QmSqliteStatement &link = statement(ReversalLink + kindIndex(kind), [&] {
            return QStringLiteral("SELECT %2 FROM %1 WHERE DjID=? AND %2 IS NOT NULL LIMIT 1")
                .arg(kind.lineTable, ReversalSourceColumn);
        });
        link.bind(1, billNo);
        if (link.step()) {
            const QString source = link.text(0);
            link.reset();
            CheckReversalBill(kind, billNo, source);
        }
    }
    const std::vector<QmPostLine> lines = ReadLines(kind, billNo);
    // The bill is posted with the totals of the lines it posts, whatever an
    // earlier program stored in its header.
    QmBillSums sums;
    for (const QmPostLine &line : lines) {
        ++sums.lines;
        sums.sl += line.sl;
        sums.gje += line.gje;
        sums.lse += line.lse;
    }
    StoreBillTotals(kind, billNo, sums);
    for (const QmPostLine &line : lines) {
        // A product deleted after the line was written would otherwise get
        // a stock row that the next new product could take over.
        QmSqliteStatement &exists =
            statement(ProductExists, [] { return QStringLiteral("SELECT 1 FROM QmSpjk WHERE Fspid=?"); });
        exists.bind(1, line.spid);
        if (!exists.step())
            throw EQmError(QStringLiteral("单据%1：%2，不能登帐").arg(billNo, ProductGoneText(line.spid, line.name)));
        exists.reset();
        (this->*postLine)(line);
    }
}

void QmPosting::PostCgrkBill(const QString &billNo)
{
    postLines(BillKind(QmBillKindId::Cgrk), billNo, &QmPosting::PostCgrkLine);
}

void QmPosting::PostCzdBill(const QString &billNo)
{
    postLines(BillKind(QmBillKindId::Czd), billNo, &QmPosting::PostCzdLine);
}

void QmPosting::PostYpBsBill(const QString &billNo)
{
    postLines(BillKind(QmBillKindId::YpBs), billNo, &QmPosting::PostYpBsLine);
}

void QmPosting::PostYpPdBill(const QString &billNo)
{
    postLines(BillKind(QmBillKindId::YpPd), billNo, &QmPosting::PostYpPdLine);
}

void QmPosting::PostYpDjBill(const QString &billNo)
{
    postLines(BillKind(QmBillKindId::YpDj), billNo, &QmPosting::PostYpDjLine);
}

void QmPosting::PostYpClBill(const QString &billNo)
{
    postLines(BillKind(QmBillKindId::YpCl), billNo, &QmPosting::PostYpClLine);
}

void QmPosting::PostBill(const QmBillKind &kind, const QString &billNo)
{
    switch (kind.postRule) {
    case QmPostRule::Purchase:
        return PostCgrkBill(billNo);
    case QmPostRule::InitialStock:
        return PostCzdBill(billNo);
    case QmPostRule::Loss:
        return PostYpBsBill(billNo);
    case QmPostRule::StockCount:
        return PostYpPdBill(billNo);
    case QmPostRule::PriceChange:
        return PostYpDjBill(billNo);
    case QmPostRule::Split:
        return PostYpClBill(billNo);
    case QmPostRule::CounterSale:
        break;
    }
    throw EQmError(QStringLiteral("%1单不能由审核保存登帐").arg(kind.name));
}

bool QmPosting::MarkPosted(const QmBillKind &kind, const QString &billNo)
{
    return statement(MarkState + kindIndex(kind),
                     [&] { return QStringLiteral("UPDATE %1 SET State=? WHERE DjID=? AND State=?").arg(kind.masterTable); })
               .bind(1, BillStatePosted).bind(2, billNo).bind(3, BillStateMarked)
               .exec() > 0;
}

QStringList PostMarkedBills(QmBillKindId kind, const QStringList &billNos)
{
    const QmBillKind &k = BillKind(kind);
    // Oldest first, so the last purchase price and the weighted cost follow the
    // order in which the goods arrived, whatever order the list shows.
    QStringList order = billNos;
    // By kind and day, then serial: a longer serial is a later bill of its
    // day ("...10000" after "...9999").
    std::sort(order.begin(), order.end(), [](const QString &a, const QString &b) {
        if (const int day = a.left(10).compare(b.left(10), Qt::CaseInsensitive))
            return day < 0;
        return a.size() != b.size() ? a.size() < b.size() : a.compare(b, Qt::CaseInsensitive) < 0;
    });
    order.erase(std::unique(order.begin(), order.end(),
                            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
                order.end());

    QStringList posted;
    QmTransaction tx;
    {
        QmPosting posting;
        for (const QString &no : std::as_const(order)) {
            if (!posting.MarkPosted(k, no))
                continue;
            posting.PostBill(k, no);
            posted << no;
        }
    }
    tx.commit();
    if (k.postRule == QmPostRule::Split && !posted.isEmpty())
        AnnounceCatalogueChange();
    return posted;
}

bool AuditSave(QmBillKindId kind, const QStringList &billNos, const QString &caption)
{
    try {
        PostMarkedBills(kind, billNos);
        return true;
    } catch (const EQmBase &e) {
        ReportSaveFailure(caption, ErrSepPlain, e.message());
        return false;
    }
}
