#pragma once
// The two product rankings as data: purchase-receipt lines or counter-sale
// lines of a period summed per product, joined to the catalogue and ordered
// by quantity or by amount, largest first. The window TFrmQmTjRank reads a
// row; TFrmQmCgrktj and TFrmQmLsCktj only choose it.
#include "QmListFrame.h"
#include "QmTjChartData.h"
#include "QmTjKinds.h"

#include <span>

enum class QmTjRankId {
    Cgrktj,   // purchase ranking
    LsCktj,   // retail ranking
};

// What the list is ordered by, and what the chart shows.
enum class QmTjRankSort { Quantity, Amount };

struct QmTjRankKind
{
    QmTjRankId id;
    const char *objectName;
    QmTjFamily family;
    const char *amountValue;   // the amount ordered by and charted ("Gje", "Yhe")
    const char *title;
    const char *chartTitle;
    const char *helpTitle;
    const char *reportId;
    const char *alias;
    const char *layoutFile;
    bool history;              // the tool bar opens the product's purchase history
};

std::span<const QmTjRankKind> QmTjRankKinds();
const QmTjRankKind &QmTjRankKindOf(QmTjRankId id);

// The statement around a where-clause over the lines "a" and their masters
// "b": one row per product with its totals and its catalogue data (empty for
// a product no longer in the catalogue), largest first by sort.
QString QmTjRankStatement(const QmTjRankKind &kind, const QString &where, QmTjRankSort sort);

// The value column the chart shows and the left axis's title for a sort.
QString QmTjRankValue(const QmTjRankKind &kind, QmTjRankSort sort);
QString QmTjRankAxisTitle(QmTjRankSort sort);

// The product's catalogue data around the quantity and the family's amounts.
std::vector<QmListColumn> QmTjRankColumns(const QmTjRankKind &kind);
// The frame's description: the family's caption, help id and closing rule,
// the kind's texts, the grid report.
QmListFrameSpec QmTjRankFrameSpec(const QmTjRankKind &kind);
// The chart as designed: labelled by product name, both series on the
// quantity, the left axis "数量".
QmTjChartSpec QmTjRankChartSpec(const QmTjRankKind &kind);
