#include "QmBillLine.h"

#include "QmDataSet.h"
#include "QmSql.h"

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

// After a failure: nothing of the line may stay in the dataset for a later
// scroll to post outside any transaction.
void discardPending(TQmDataSet &lines) noexcept
{
    try {
        if (lines.State() == dsInsert || lines.State() == dsEdit)
            lines.Cancel();
        else
            lines.Requery();   // posted, then the commit failed: read back what the table holds
    } catch (...) {
        // The write's own failure is the one to report.
    }
}

} // namespace

void WriteBillLine(TQmDataSet &lines, const QmBillLine &line, QmLineWrite how)
{
    try {
        QmTransaction tx;
        if (how == QmLineWrite::Insert)
            lines.Append();
        else
            lines.Edit();
        setColumns(lines, line, how);
        lines.Post();
        tx.commit();
    } catch (...) {
        discardPending(lines);
        throw;
    }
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
