#pragma once
// Reversals within what was received. A reversal bill (purchase receipt,
// initial stock, loss report) is a new bill of the kind whose lines are a
// posted bill's, negated; each copied line names that bill in YDjID, and the
// whole reversal bill counts as returning to it. Per product and batch of the
// posted bill, its reversals together return at most what it received: the
// copy takes only what is left, a line written into a reversal is checked
// against it (counting the other reversals that are saved, whatever their
// state), and posting checks it again among the posted ones. A reversal is
// never itself reversed.
//
// The sums are signed as the posted bill's quantity is: a bill that received
// 10 may be returned up to 10; one that received -3 (itself a return) up to -3.
// Each line of a reversal has the sign opposite to its source's quantity.
#include "Currency.h"
#include "QmBillKinds.h"

#include <QString>
#include <QVariantList>
#include <vector>

class TQmDataSet;

// Which other reversals of a bill count.
enum class QmReturnsCounted {
    Saved,    // every one with a master row: drafts, marked and posted
    Posted,   // posted ones (what the stock has already seen)
};

// One product and batch of a posted bill.
struct QmReturnable
{
    qint64 spid = 0;
    QString ph;
    QString name;        // Fspmc of its first line
    Currency received;   // the bill's quantity of the batch
    Currency returned;   // what the counted reversals returned of it
    Currency left() const { return received - returned; }
};

// The posted bill whose lines billNo's lines reverse; empty when billNo is no
// reversal (or one made before reversals named their source).
QString ReversalSource(const QmBillKind &kind, const QString &billNo);

// The batches of source in the order of its lines, with what the saved
// reversals of it (other than exceptBill) returned.
std::vector<QmReturnable> ReturnableOf(const QmBillKind &kind, const QString &source, const QString &exceptBill = {});

// Whether a posted bill still has something to return.
bool HasReturnableLeft(const QmBillKind &kind, const QString &billNo);

// An SQL expression with the values bound to its "?" in order.
struct QmSqlExpr
{
    QString sql;
    QVariantList args;
};
// The picker's mark of the posted bill in the master row aliased m:
// "已全部退回", "部分退回", or "" while no saved reversal names it.
QmSqlExpr ReturnMark(const QmBillKind &kind);
inline const QString FullyReturnedMark = QStringLiteral("已全部退回");
inline const QString PartlyReturnedMark = QStringLiteral("部分退回");

// Copies into the bill to what is left to return of the posted bill from, in
// its line order and one transaction: each line's quantity less what earlier
// reversals returned of its batch (its first lines first), lines with nothing
// left skipped, amounts negated (recomputed at the line's prices where only
// part is left), serials 1..n, every line naming from. The number to is a
// new bill's (CheckLinesWritable). Raises EQmError, with nothing written, when
// from is not a posted bill, is itself a reversal, or has nothing left to
// return. Answers the number of lines copied.
int CopyReversalLines(const QmBillKind &kind, const QString &from, const QString &to);

// Raises EQmError, naming the product, the batch and what is still left,
// when billNo is a reversal whose lines of the batch (spid, ph) would return,
// with its source's other saved reversals, more than the source received, or
// when one of them has the sign of what the source received (it would add to
// the stock a return takes back).
void CheckReversalBatch(const QmBillKind &kind, const QString &billNo, qint64 spid, const QString &ph);
// The same for every batch of billNo, a reversal of source (posting, among
// the posted reversals), the message naming the bill.
void CheckReversalBill(const QmBillKind &kind, const QString &billNo, const QString &source);

// What a line of billNo (a bill of kind) that was just written, the current
// record of lines, must meet inside the write's transaction: its product is
// still in the catalogue, and a reversal line returns no more than its source
// has left. Raises EQmError.
void CheckWrittenLine(const QmBillKind &kind, const QString &billNo, const TQmDataSet &lines);
