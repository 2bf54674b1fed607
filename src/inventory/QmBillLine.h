#pragma once
// One bill line as a line editor writes it into the line table of its bill,
// through the entry window's live lines query, and the amounts it carries.
#include "Currency.h"
#include "QmBillKinds.h"
#include "QmBillMaster.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class TQmDataSet;
class TQmQuery;

struct QmBillLine
{
    // Written only with a new line; a modified line keeps them.
    QString djId;
    QString xh;     // the serial as the editor shows it
    QString spid;
    QString spmc;
    QString spgg;
    // Written with a new line and a modified one.
    double sl = 0;
    Currency gjj, gje, lsj, lse;
    QString ph;
    std::optional<QString> xqText;   // unset: the column is not written
    QString zlqk;
    QString jybgs;
    // The kind's own columns (the split's units and factor, the sale's member prices).
    QList<QPair<QString, QVariant>> extra;
};

enum class QmLineWrite { Insert, Update };

// Appends line to lines (Insert) or writes it over the current record
// (Update), posting at once in one transaction; check runs first inside it
// and raises to refuse the write (the rules that read stored rows); the line
// as stored is then held to CheckWrittenLine (its product still in the
// catalogue, a reversal within what its bill has left). On any failure the
// pending insert or edit is cancelled, so lines shows only what the table
// holds, and the failure reaches the caller.
void WriteBillLine(TQmDataSet &lines, const QmBillLine &line, QmLineWrite how,
                   const std::function<void()> &check = {});

// quantity x price under the kind's rule; Fixed answers the exact product too.
Currency LineAmount(double quantity, Currency price, QmLineAmounts rule);

// Deletes the current line of lines (the entry window's live query on kind's
// line table, holding lines of billNo) and numbers the lines it still shows
// 1..n in its order, all in one transaction: a bill never keeps a gap or a
// line number twice. The line that took the deleted one's place (the last
// one when the last was deleted) stays current. On failure the table is as it
// was, lines is read again with every line the table holds under billNo, and
// the failure reaches the caller. Nothing happens when lines shows none.
// Refused (CheckLinesWritable) unless whose may write the bill's lines.
void DeleteLineAndRenumber(const QmBillKind &kind, const QString &billNo, QmLinesOf whose, TQmQuery &lines);

// ---- the stock split's rules --------------------------------------------------

inline const QString SplitQuantityRefusal = QStringLiteral("拆零数量必须大于0,不能继续");
inline const QString SplitStockRefusal = QStringLiteral("库存数量不足,不能拆零");

// Why a split of quantity from a batch holding stock is refused, "" when it
// is not: a quantity of 0 or less (it would raise the batch and make a
// product with negative stock), and, unless allowBelowZero (VnClzero), a
// batch that holds 0 or less.
QString SplitLineRefusal(double quantity, double stock, bool allowBelowZero);
// The same for a split line against its batch's stock as stored (product
// line.spid, batch line.ph), inside the caller's transaction: raises EQmError
// with the refusal. A batch without a stock row holds nothing.
void CheckSplitLine(const QmBillLine &line, bool allowBelowZero);
