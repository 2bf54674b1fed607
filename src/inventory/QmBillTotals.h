#pragma once
// The totals an entry window shows under a bill's lines (笔数, 总数量, 成本额,
// 零售额), without widgets. They count every line the kind's line table holds
// under the bill number, also lines written there before the window showed
// them, and they are the texts the master row is later written from.
#include "Currency.h"
#include "QmBillKinds.h"

#include <QString>

class TQmDataSet;

struct QmBillSums
{
    int lines = 0;
    Currency sl;    // quantities
    Currency gje;   // cost amounts
    Currency lse;   // retail amounts
};

// The sums of the lines stored under billNo, each exact to four decimals.
QmBillSums ReadBillSums(const QmBillKind &kind, const QString &billNo);
// The same sums of the lines a window shows (its lines query on the line
// table): what the table held when they were last read.
QmBillSums SumShownLines(const TQmDataSet &lines);

struct QmBillTotalTexts
{
    QString bs = QStringLiteral("0");
    QString zsl = QStringLiteral("0");
    QString zcb = QStringLiteral("0");
    QString lje = QStringLiteral("0");

    bool operator==(const QmBillTotalTexts &) const = default;
};

// The labels of a bill with lines, in the window's format ("0.#;;0" shows a
// zero sum as "0", "#,###.###" as an empty text); a kind without a cost total
// keeps 成本额 at "0". A bill without lines shows the default "0" in every label.
QmBillTotalTexts FormatBillTotals(const QmEntryWindowKind &window, const QmBillSums &sums);
