/*
 * Holds the two expiry kinds and builds their frame spec and dated statement. Both read the stock
 * list's SQL and columns without the make-up and differ only in their where-clause and texts.
 */
#include "QmXqKinds.h"

#include "QmStockList.h"
#include "QmText.h"

#include <array>

namespace {
// clang-format off
const std::array<QmXqKind, 2> kinds{{
    {QmXqId::Sx, "FrmQmSxCx", "失效药品一栏表", "9026", "130", "QmSXcx.xml"},
    {QmXqId::Jx, "FrmQmQmQCb", "近销期药品催销表", "9025", "129", "QmQmQCb.xml"},
}};
// clang-format on
} // namespace

const QmXqKind &QmXqKindOf(QmXqId id)
{
    return kinds[static_cast<std::size_t>(id)];
}

QmListFrameSpec QmXqFrameSpec(const QmXqKind &kind)
{
    QmListFrameSpec spec;
    spec.objectName = QString::fromLatin1(kind.objectName);
    spec.caption = QmXqCaption;
    spec.title = QString::fromUtf8(kind.title);
    spec.helpId = QString::fromLatin1(kind.helpId);
    spec.helpTitle = spec.title;
    // The title also serves as the report alias, with the grid report.
    spec.print = {QString::fromLatin1(kind.reportId), spec.title, true};
    spec.layoutFile = QString::fromLatin1(kind.layoutFile);
    spec.columns = StockListColumns(false);
    spec.periodLabel = false;
    return spec;
}

// Bounds are inclusive text comparisons with today, so a batch expiring today is in both lists.
// Days 0 makes the near-expiry list just today.
QmTjWhere QmXqStatement(const QmXqKind &kind, int days)
{
    const QString list = StockListSql(false);
    if (kind.id == QmXqId::Sx)
        return {list + QStringLiteral(" where a.Xqtext<=?"), {TodayStr()}};
    return {list + QStringLiteral(" where a.Xqtext>=? and a.Xqtext<=?"), {TodayStr(), TodayPlusDays(days)}};
}
