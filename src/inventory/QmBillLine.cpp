#include "QmBillLine.h"

#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmReversal.h"
#include "QmSql.h"

#include <QSqlQuery>

#include <QScopeGuard>

namespace {

void setColumns(TQmDataSet &lines, const QmBillLine &line, QmLineWrite how)
{
    const auto field = [&lines](const char *name) { return lines.FieldByName(QString::fromLatin1(name)); };
    if (how == QmLineWrite::Insert) {
        field("DjID")->SetAsString(line.djId);
        field("xh")->SetAsString(line.xh);
        field("SPID")->SetAsString(line.spid);
        field("Fspmc")->SetAsString(line.spmc);
        field("FSpGG")->SetAsString(line.spgg);
    }
    field("SL")->SetAsFloat(line.sl);
    field("Gjj")->SetAsCurrency(line.gjj);
    field("Gje")->SetAsCurrency(line.gje);
    field("Lsj")->SetAsCurrency(line.lsj);
    field("Lse")->SetAsCurrency(line.lse);
    field("PH")->SetAsString(line.ph);
    if (line.xqText)
        field("XqText")->SetAsString(*line.xqText);
    field("ZLQK")->SetAsString(line.zlqk);
    field("Jybgs")->SetAsString(line.jybgs);
    for (const auto &[column, value] : line.extra)
        lines.FieldByName(column)->SetAsVariant(value);
}

} // namespace

void WriteBillLine(TQmDataSet &lines, const QmBillLine &line, QmLineWrite how, const std::function<void()> &check)
{
    PostInTransaction(
        lines, how == QmLineWrite::Insert,
        [&] {
            if (check)
                check();
            setColumns(lines, line, how);
        },
        [&] { CheckWrittenLine(lines); });
}

Currency LineAmount(double quantity, Currency price, QmLineAmounts rule)
{
    // Both factors carry four decimals, so the product is exact in 1e-8 units.
    const __int128 product = __int128(Currency::fromDouble(quantity).raw()) * price.raw();
    if (rule != QmLineAmounts::ThreeDecimals)
        return Currency::fromQuotient(product, Currency::Scale);
    const __int128 unit = __int128(Currency::Scale) * 10;   // 1e-8 units per thousandth
    const __int128 magnitude = (product < 0 ? -product : product) + unit / 2;
    const __int128 thousandths = magnitude / unit;
    return Currency::fromRaw(std::int64_t((product < 0 ? -thousandths : thousandths) * 10));
}

void DeleteLineAndRenumber(const QmBillKind &kind, const QString &billNo, QmLinesOf whose, TQmQuery &lines)
{
    if (!lines.Active() || lines.IsEmpty())
        return;
    lines.DisableControls();
    const auto enable = qScopeGuard([&lines] { lines.EnableControls(); });
    try {
        QmTransaction transaction;
        CheckLinesWritable(kind, billNo, whose);
        lines.Delete();
        const TQmBookmark current = lines.Bookmark();
        TQmField *xh = lines.FieldByName(QStringLiteral("xh"));
        for (int recNo = 1; recNo <= lines.RecordCount(); ++recNo) {
            lines.SetRecNo(recNo);
            if (xh->AsInteger() == recNo && !xh->IsNull())
                continue;
            lines.Edit();
            xh->SetAsInteger(recNo);
            lines.Post();
        }
        transaction.commit();
        if (current != InvalidBookmark)
            lines.GotoBookmark(current);
    } catch (...) {
        // The records in memory went ahead of the rolled-back table.
        lines.Cancel();
        OpenQuery(QStringLiteral("Select * from %1 where DjID=?").arg(kind.lineTable), {TextArg(billNo)}, &lines);
        throw;
    }
}

QString SplitLineRefusal(double quantity, double stock, bool allowBelowZero)
{
    if (quantity <= 0)
        return SplitQuantityRefusal;
    if (!allowBelowZero && stock <= 0)
        return SplitStockRefusal;
    return {};
}

void CheckSplitLine(const QmBillLine &line, bool allowBelowZero)
{
    QSqlQuery q = QmExec(QStringLiteral("SELECT Kcsl FROM T3_Spk WHERE SPID=? AND PH=?"), {line.spid, TextArg(line.ph)});
    const double stock = q.next() ? q.value(0).toDouble() : 0;
    const QString refusal = SplitLineRefusal(line.sl, stock, allowBelowZero);
    if (!refusal.isEmpty())
        throw EQmError(refusal);
}
