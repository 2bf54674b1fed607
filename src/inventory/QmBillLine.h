#pragma once
// One bill line as a line editor writes it into the line table of its bill,
// through the entry window's live lines query, and the amounts it carries.
// Every write of a bill's lines goes through PostBillLine or
// DeleteLineAndRenumber (DeleteBillLine), which check the bill inside their
// transaction; a write that fails leaves the window's lines showing what the
// table holds (WriteShownLines).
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
    // Written only with a new line; a modified line keeps them. The bill
    // number and the line's serial are the write's, not the line's.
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

// Runs write, a write of the lines of billNo through lines (a window's live
// query on kind's line table, showing billNo's lines). When it fails, lines
// is made to show what the table holds under billNo before the failure
// reaches the caller: a record in edit or insert is cancelled and the lines
// are read again; where the table cannot be read just now (a disk that keeps
// failing), lines shows the records it showed before the write, which are
// what the table holds once it rolled the write back.
void WriteShownLines(const QmBillKind &kind, const QString &billNo, TQmQuery &lines,
                     const std::function<void()> &write);
// lines (a window's live query on kind's line table) shows the lines stored
// under billNo, its current record number kept where it still exists.
// Answers false, lines left as it is, when the table cannot be read.
bool ShowStoredLines(const QmBillKind &kind, const QString &billNo, TQmQuery &lines);

// The serial a new line of billNo takes: one above the highest stored under
// it, whichever window stored it (1 for the first).
int NextLineNo(const QmBillKind &kind, const QString &billNo);

// The one way a window writes a line of its bill billNo into lines (its live
// query on kind's line table), in one transaction: the bill is checked first
// (CheckLinesWritable with whose), then setColumns fills the record (a new
// one appended for Insert, the current one for Update) and it is posted, and
// the line as stored is held to CheckWrittenLine (its product still in the
// catalogue, a reversal within what its bill has left); a stored bill's
// master row then takes the totals of its lines (StoreBillTotals). A new line
// gets DjID billNo and the serial NextLineNo, never one counted from what the
// window shows. On any failure lines shows what the table holds
// (WriteShownLines) and the failure reaches the caller (EQmBillChanged when
// the bill changed elsewhere).
void PostBillLine(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines,
                  QmLineWrite how, const std::function<void()> &setColumns);

// PostBillLine writing line's columns; check runs after the bill's check and
// raises to refuse the write (the kind's rules that read stored rows).
void WriteBillLine(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines,
                   const QmBillLine &line, QmLineWrite how, const std::function<void()> &check = {});

// quantity x price under the kind's rule; Fixed answers the exact product too.
Currency LineAmount(double quantity, Currency price, QmLineAmounts rule);

// Deletes the current line of lines (a window's live query on kind's line
// table, holding lines of billNo) and numbers the lines stored under billNo
// 1..n in their stored order, all in one transaction: a bill never keeps a
// gap or a line number twice, whatever other windows added; a stored bill's
// master row takes the totals of the lines left. lines is then read again,
// so it shows every stored line with its stored number; the line that took
// the deleted one's place (the last one when the last was deleted) is
// current. On failure the table is as it was, lines shows what it holds
// (WriteShownLines), and the failure reaches the caller. Nothing happens when
// lines shows none. Refused (CheckLinesWritable) unless whose may write the
// bill.
void DeleteLineAndRenumber(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines);
// The same without numbering the other lines again (the counter sale keeps
// its line numbers) and without reading them again after it worked.
void DeleteBillLine(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose, TQmQuery &lines);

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
