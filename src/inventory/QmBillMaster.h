#pragma once
// A bill's rows as the entry window and the audit list change them: the master
// row written when the bill is saved (its lines are already in the line table,
// written by the line editor as they were entered), read back when a bill is
// loaded again, the lines of an abandoned bill, deleting a bill and setting
// the states of bills. The negated copy of a posted bill's lines is
// QmReversal's.
#include "Currency.h"
#include "QmBillKinds.h"
#include "QmBillTotals.h"
#include "QmErrors.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

struct sqlite3;

// The header of a bill as the entry window holds it; the totals are the texts
// of its total labels ("0.#;;0" or "#,###.###"), shown only: the master row's
// totals are always its stored lines' (StoredBillTotals).
struct QmBillHeader
{
    QString billNo;     // DjID
    QString date;       // Djrq, "YYYY.MM.DD"
    QString djfs;       // the kind's bill text, or its reversal text
    QString vender;
    QString penNum;     // line count
    QString slSum;
    QString gjeSum;
    QString lseSum;
    QString cgy;
    QString czy;
    QString state;
};

// The totals of a bill's master row as its stored lines give them, each to
// four decimals: the number of lines, the sum of their quantities, of their
// retail amounts and, where the kind's window sums them, of their cost
// amounts (the loss report, price change and stock split hold 0 there). The
// stock count writes no amount totals.
struct QmBillMasterTotals
{
    qint64 penNum = 0;
    Currency slSum, gjeSum, lseSum;
};
QmBillMasterTotals StoredBillTotals(const QmBillKind &kind, const QString &billNo);
// The same from the sums of the stored lines.
QmBillMasterTotals BillMasterTotals(const QmBillKind &kind, const QmBillSums &sums);
// Inside the caller's transaction: the master row of billNo, where one is
// stored, takes the totals of its stored lines. Every write of a stock bill's
// lines runs it, and so does posting; the counter sale keeps its own totals
// (what the customer was charged).
void StoreBillTotals(const QmBillKind &kind, const QString &billNo);
// The same with the sums of the stored lines already read (posting reads them).
void StoreBillTotals(const QmBillKind &kind, const QString &billNo, const QmBillSums &sums);

// The master row of billNo as the header shows it, the totals as the texts of
// the stored numbers; nothing when there is no such row.
std::optional<QmBillHeader> ReadBillHeader(const QmBillKind &kind, const QString &billNo);

// Why a window without a bill number takes no line.
inline const QString NoBillNoText = QStringLiteral("当前没有单据编号，不能录入明细");

// Whose bill a window writes under its bill number, and so what the stored
// rows must still be for it to write: a bill of its own not saved yet (a new
// bill, or a reversal being built) has no master row; a stored bill it loaded
// to edit still has its master row, in the state it was loaded in ("草稿", or
// "待核" where the picker offered a marked bill).
struct QmLinesOf
{
    enum Whose { NewBill, LoadedBill };
    QmLinesOf(Whose whose = NewBill, QString loadedState = BillStateDraft)
        : whose(whose), loadedState(std::move(loadedState)) {}
    Whose whose;
    QString loadedState;
};

// The bill a window holds has changed elsewhere (another window or another
// workstation posted, marked, unmarked or deleted it, or saved a bill under a
// new bill's number): the message says what happened, nothing was written,
// and the window leaves the bill.
class EQmBillChanged : public EQmError
{
public:
    using EQmError::EQmError;
};

// What every write of an open bill (its lines added, changed, deleted or
// renumbered, a reversal's copy, its master row) checks first inside its own
// transaction: raises EQmBillChanged unless the stored rows still hold the
// bill as whose has it. An empty number is no bill at all (EQmError).
void CheckLinesWritable(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose);

// Writes the master row of kind from the header in one transaction, first
// checked against the stored rows (CheckLinesWritable): a new bill's row is
// inserted, a loaded bill's row deleted and inserted again. The totals are
// those of the lines stored under the number, read in the same transaction
// (StoredBillTotals), whatever the header's labels show. Failures propagate
// after the rollback: EQmBillChanged when the bill is no longer the one the
// window holds, and nothing is written.
void WriteBillMaster(const QmBillKind &kind, const QmBillHeader &header, const QmLinesOf &whose);

// Deletes the lines stored under billNo, in one transaction: the lines of a
// bill abandoned before it was saved. The lines of a bill that has a master
// row are a saved bill's and stay.
void DeleteBillLines(const QmBillKind &kind, const QString &billNo);

// Removes, on db (a connection of its own, in a write transaction of its
// own), the lines of every kind that no bill names and whose bill was begun
// before yesterday, as the date in its number says: lines of a bill that was
// never saved and whose deletion failed or never came (a disk that failed, a
// program that ended). A bill begun yesterday or today may still be entered
// at a workstation and keeps its lines; so does a number that holds no date.
// Answers the number of lines removed.
int RemoveAbandonedLines(sqlite3 *db, const QDate &today);

// Deletes a bill of kind: its lines and its master row together, in one
// transaction (the caller's, when one is open), so a failure leaves both. A
// bill stored as posted is refused with EQmError and nothing is deleted: its
// stock effect stays, so its record must stay too. A number without a master
// row deletes just its lines.
void DeleteBill(const QmBillKind &kind, const QString &billNo);

// Sets the state of the bills among billNos that are stored in state from to
// state to, in one transaction, and answers the numbers changed. A bill stored
// in another state (posted or withdrawn meanwhile by another workstation)
// keeps it, so a posted bill is never marked to be posted again.
QStringList SetBillStates(const QmBillKind &kind, const QStringList &billNos, const QString &from, const QString &to);
