#pragma once
// Writing a bill's master row when the entry window saves it. The lines are
// already in the line table; the master row carries the header and the totals.
#include "Currency.h"
#include "QmBillKinds.h"

#include <QString>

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
