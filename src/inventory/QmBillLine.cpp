/*
 * Writes and deletes a bill's lines through a window's live query, each write in one transaction
 * that first checks the bill is still the window's to write, then brings the master row's totals
 * up to date. WriteShownLines wraps every such write, so that on failure the query is cancelled
 * and read again from the table, or restored from a copy taken before the write. PostBillLine
 * appends or edits a record and posts it, and WriteBillLine builds on it. deleteLine deletes the
 * current record and, for DeleteLineAndRenumber, numbers the stored lines again. LineAmount
 * computes line amounts in integer fixed point.
 */
#include "QmBillLine.h"

#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmReversal.h"
#include "QmSql.h"

#include <QSqlQuery>

#include <QScopeGuard>

#include <algorithm>

namespace {

// Product id, name and spec are set only on Insert, so an Update keeps them as stored; XqText is
// left alone when unset; the extra columns come last, so one naming a fixed column overrides it.
void setColumns(TQmDataSet &lines, const QmBillLine &line, QmLineWrite how)
{
    const auto field = [&lines](const char *name) { return lines.FieldByName(QString::fromLatin1(name)); };
    if (how == QmLineWrite::Insert) {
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

int NextLineNo(const QmBillKind &kind, const QString &billNo)
{
    // An aggregate query always yields one row, and COALESCE turns a bill without stored lines
    // into 1; the fallback 1 covers a query that yields nothing.
    QSqlQuery q = QmExec(QStringLiteral("SELECT COALESCE(MAX(xh), 0) + 1 FROM %1 WHERE DjID=?").arg(kind.lineTable),
                         {TextArg(billNo)});
    return q.next() ? q.value(0).toInt() : 1;
}

void WriteShownLines(const QmBillKind &kind, const QString &billNo, TQmQuery &lines,
                     const std::function<void()> &write)
{
    // Copied only while the query is open; this copy is the last resort when the table cannot be
    // read after a failure.
    const std::shared_ptr<const TQmDataSet::RecordsCopy> before = lines.Active() ? lines.CopyRecords() : nullptr;
    try {
        write();
    } catch (...) {
        // Any failure of the clean-up is swallowed, so the rethrow below always passes on the
        // write's own exception.
        try {
            // The records in memory may have gone ahead of the rolled-back table.
            if (lines.Active())
                lines.Cancel();
            // The copy is restored only when reading again failed and the query is still open.
            if (!ShowStoredLines(kind, billNo, lines) && before && lines.Active())
                lines.RestoreRecords(*before);
        } catch (...) {
            // The write's own failure is the one to report.
        }
        throw;
    }
}

bool ShowStoredLines(const QmBillKind &kind, const QString &billNo, TQmQuery &lines)
{
    // Tried first: opening the lines again on a table that cannot be read
    // would leave them closed, showing none of what is stored.
    try {
        QmExec(QStringLiteral("SELECT count(*) FROM %1 WHERE DjID=?").arg(kind.lineTable), {TextArg(billNo)}).next();
    } catch (const EQmBase &) {
        return false;
    }
    // 0 when the query is closed. After reopening, the old record number is clamped: current 5
    // with 3 lines now stored makes record 3 current.
    const int current = lines.Active() ? lines.RecNo() : 0;
    OpenQuery(QStringLiteral("Select * from %1 where DjID=?").arg(kind.lineTable), {TextArg(billNo)}, &lines);
    if (!lines.Active())
        return false;
    if (current > 0 && !lines.IsEmpty())
        lines.SetRecNo(std::min(current, lines.RecordCount()));
    return true;
}

void PostBillLine(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines,
                  QmLineWrite how, const std::function<void()> &setColumns)
{
    const bool inserting = how == QmLineWrite::Insert;
    WriteShownLines(kind, billNo, lines, [&] {
        // The check, the post, the line check and the totals share this transaction and are
        // committed only at the end, so a refusal at any step comes before the commit.
        QmTransaction tx;
        CheckLinesWritable(kind, billNo, whose);
        if (inserting) {
            lines.Append();
            // Counted inside the write lock: another window's line taken meanwhile is counted too.
            lines.FieldByName(QStringLiteral("DjID"))->SetAsString(billNo);
            lines.FieldByName(QStringLiteral("xh"))->SetAsInteger(NextLineNo(kind, billNo));
        } else {
            lines.Edit();
        }
        setColumns();
        lines.Post();
        // Runs after Post, so it judges the row as the table now holds it.
        CheckWrittenLine(kind, billNo, lines);
        // After the post, so the totals include this line.
        StoreBillTotals(kind, billNo);
        tx.commit();
    });
}

void WriteBillLine(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines,
                   const QmBillLine &line, QmLineWrite how, const std::function<void()> &check)
{
    PostBillLine(kind, billNo, whose, lines, how, [&] {
        // Runs after CheckLinesWritable and before any column is set; if it raises,
        // WriteShownLines cancels the appended or edited record.
        if (check)
            check();
        setColumns(lines, line, how);
    });
}

Currency LineAmount(double quantity, Currency price, QmLineAmounts rule)
{
    // Both factors carry four decimals, so the product is exact in 1e-8 units.
    const __int128 product = __int128(Currency::fromDouble(quantity).raw()) * price.raw();
    if (rule != QmLineAmounts::ThreeDecimals)
        return Currency::fromQuotient(product, Currency::Scale);
    const __int128 unit = __int128(Currency::Scale) * 10;   // 1e-8 units per thousandth
    // Rounds half away from zero to thousandths. With quantity 1.5 (raw 15000) and price 0.3333
    // (raw 3333), the product is 49,995,000; adding 50,000 and dividing by 100,000 gives 500
    // thousandths, raw 5000, which is 0.5000. A negative product gives -0.5000.
    const __int128 magnitude = (product < 0 ? -product : product) + unit / 2;
    const __int128 thousandths = magnitude / unit;
    return Currency::fromRaw(std::int64_t((product < 0 ? -thousandths : thousandths) * 10));
}

namespace {

// The lines stored under billNo numbered 1..n in their stored order.
void renumberStoredLines(const QmBillKind &kind, const QString &billNo)
{
    // Lines are taken in rowid order. Only serials that differ or are null are written: stored
    // 1,3,4 become 1,2,3 with two updates.
    QSqlQuery q = QmExec(QStringLiteral("SELECT rowid, xh FROM %1 WHERE DjID=? ORDER BY rowid").arg(kind.lineTable),
                         {TextArg(billNo)});
    QList<QPair<qint64, QVariant>> stored;
    while (q.next())
        stored.append({q.value(0).toLongLong(), q.value(1)});
    const QString renumber = QStringLiteral("UPDATE %1 SET xh=? WHERE rowid=?").arg(kind.lineTable);
    for (int i = 0; i < stored.size(); ++i) {
        const QVariant &xh = stored[i].second;
        if (xh.isNull() || xh.toLongLong() != i + 1)
            QmExec(renumber, {i + 1, stored[i].first});
    }
}

enum class Numbers { Renumber, Keep };

void deleteLine(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines,
                Numbers numbers)
{
    // With nothing shown, no transaction is opened and nothing is checked.
    if (!lines.Active() || lines.IsEmpty())
        return;
    const int current = lines.RecNo();
    lines.DisableControls();
    // Controls stay disabled through the delete and the reading again; the guard enables them
    // again on every exit, including a thrown failure.
    const auto enable = qScopeGuard([&lines] { lines.EnableControls(); });
    WriteShownLines(kind, billNo, lines, [&] {
        QmTransaction transaction;
        CheckLinesWritable(kind, billNo, whose);
        lines.Delete();
        if (numbers == Numbers::Renumber)
            renumberStoredLines(kind, billNo);
        StoreBillTotals(kind, billNo);
        transaction.commit();
    });
    // Keep leaves the query as the delete left it, with no read of the table.
    if (numbers == Numbers::Keep)
        return;
    // Its answer is ignored: when the table cannot be read, the query stays as the delete left it.
    ShowStoredLines(kind, billNo, lines);
    if (!lines.IsEmpty())
        lines.SetRecNo(std::min(current, lines.RecordCount()));
}

} // namespace

void DeleteLineAndRenumber(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines)
{
    deleteLine(kind, billNo, whose, lines, Numbers::Renumber);
}

void DeleteBillLine(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines)
{
    deleteLine(kind, billNo, whose, lines, Numbers::Keep);
}

QString SplitLineRefusal(double quantity, double stock, bool allowBelowZero)
{
    // The quantity is tested first, whatever allowBelowZero says: quantity 2 with stock 0 and
    // below zero not allowed gives the stock refusal, while quantity 0 always gives the quantity
    // refusal.
    if (quantity <= 0)
        return SplitQuantityRefusal;
    if (!allowBelowZero && stock <= 0)
        return SplitStockRefusal;
    return {};
}

void CheckSplitLine(const QmBillLine &line, bool allowBelowZero)
{
    // The stock row is keyed by product and batch; when there is none, stock counts as 0.
    QSqlQuery q = QmExec(QStringLiteral("SELECT Kcsl FROM T3_Spk WHERE SPID=? AND PH=?"), {line.spid, TextArg(line.ph)});
    const double stock = q.next() ? q.value(0).toDouble() : 0;
    const QString refusal = SplitLineRefusal(line.sl, stock, allowBelowZero);
    if (!refusal.isEmpty())
        throw EQmError(refusal);
}
