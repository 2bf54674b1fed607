#pragma once
// Writing a bill's master row when the entry window saves it. The lines are
// already in the line table; the master row carries the header and the totals.
#include "Currency.h"
#include "QmBillKinds.h"

#include <QString>
#include <QStringList>

// The header of a bill as the entry window holds it; the totals are the texts
// of its total labels ("0.#;;0" or "#,###.###").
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

// The number a total label shows: grouping separators dropped, an empty text
// is 0. Raises EConvertError when the text is not a number.
Currency TotalTextValue(const QString &text);

// Writes the master row of kind in one transaction: with replace, the stored
// row of the same number is deleted first (a loaded draft saved again). The
// totals are stored as the numbers their texts show, never as the texts, so
// sums over the column add them up. The stock count writes no cost or retail
// total. Failures propagate after the rollback.
void WriteBillMaster(const QmBillKind &kind, const QmBillHeader &header, bool replace);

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
