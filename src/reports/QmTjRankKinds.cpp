/*
 * Holds the two ranking kinds, indexed by QmTjRankId, and derives from a kind and a sort its
 * statement, list columns, frame spec and initial chart spec. The sort picks a single value
 * column, sl or the kind's amount, which orders the statement and feeds the chart, and it also
 * picks the axis title. The columns run catalogue fields, quantity, the family's amounts, then the
 * origin and lookup codes.
 */
#include "QmTjRankKinds.h"

#include <array>

namespace {

using enum QmTjRankId;
using enum QmTjFamily;

// clang-format off
const std::array<QmTjRankKind, 2> kinds{{
    {Cgrktj, "FrmQmCgrktj", Purchase, "Gje", "按药品采购排行情况汇总表", "按药品采购排行情况对比图",
     "按药品采购排行情况汇总表", "902", "采购药品排行汇总表", "QmCgrkTj.xml", true},
    {LsCktj, "FrmQmLsCktj", Retail, "Yhe", "按药品销售排行情况汇总表", "按药品销售排行情况对比图",
     "按药品销售排行情况汇总表", "8021", "零售药品排行汇总表", "QmLSCkTj.xml", false},
}};
// clang-format on

QmListColumn text(const char *field, const char *caption)
{
    // Field and caption only, so no amount format and no Currency field.
    return {QString::fromLatin1(field), QString::fromUtf8(caption)};
}

} // namespace

std::span<const QmTjRankKind> QmTjRankKinds()
{
    return kinds;
}

const QmTjRankKind &QmTjRankKindOf(QmTjRankId id)
{
    return kinds[static_cast<std::size_t>(id)];
}

// Amount gives "Gje" for the purchase ranking and "Yhe" for the retail one.
QString QmTjRankValue(const QmTjRankKind &kind, QmTjRankSort sort)
{
    return sort == QmTjRankSort::Quantity ? QStringLiteral("sl") : QString::fromLatin1(kind.amountValue);
}

QString QmTjRankAxisTitle(QmTjRankSort sort)
{
    return sort == QmTjRankSort::Quantity ? QStringLiteral("数量") : QStringLiteral("金额");
}

// Sums the matching lines per product, then left-joins the catalogue, so a product missing from
// QmSpjk keeps its totals with null catalogue fields. Retail computes zke and lle from the
// per-product sums. The order column comes from QmTjRankValue; for example, retail by amount ends
// with "order by a.Yhe desc".
QString QmTjRankStatement(const QmTjRankKind &kind, const QString &where, QmTjRankSort sort)
{
    const QmTjFamilyData &f = QmTjFamilyOf(kind.family);
    const bool retail = kind.family == Retail;
    return QStringLiteral("select a.*")
        + (retail ? QStringLiteral(", (a.Lse-a.Yhe) as zke, (a.Yhe-a.Gje) as lle") : QString())
        + QStringLiteral(", b.Fpym, b.Fwbm, b.Fspmc, b.Fspgg, b.Fspcd, b.Fsplb, b.Fspdw, b.Fjx"
                         " from (select SPid, Sum(Gje) as Gje, Sum(Lse) as Lse, Sum(sl) as sl")
        + (retail ? QStringLiteral(", Sum(Yhe) as Yhe") : QString())
        + QStringLiteral(" from (select a.spid, a.Gje, a.Lse, a.sl") + (retail ? QStringLiteral(", a.Yhe") : QString())
        + QStringLiteral(" from %1 a left join %2 b on a.Djid=b.Djid where ")
              .arg(QLatin1StringView(f.lines), QLatin1StringView(f.masters))
        + where
        + QStringLiteral(") group by Spid) a left join QmSpjk b on a.Spid=b.FSpid order by a.%1 desc")
              .arg(QmTjRankValue(kind, sort));
}

// The quantity uses the amount format, so QmTjFamilyFrameSpec also marks sl as Currency. The
// purchase ranking gets 11 columns and the retail ranking 14.
std::vector<QmListColumn> QmTjRankColumns(const QmTjRankKind &kind)
{
    std::vector<QmListColumn> columns{text("SPid", "商品ID"), text("Fspmc", "商品名称"), text("FSpgg", "规格"),
                                      text("FSplb", "商品类别"), text("FJx", "剂型"),
                                      {QStringLiteral("sl"), QStringLiteral("数量"), true,
                                       QString::fromLatin1(QmTjAmountFormat)}};
    const QmTjFamilyData &f = QmTjFamilyOf(kind.family);
    columns.insert(columns.end(), f.amounts.begin(), f.amounts.end());
    for (const QmListColumn &c : {text("Fspcd", "产地"), text("FPym", "拼音码"), text("FWbm", "五笔码")})
        columns.push_back(c);
    return columns;
}

QmListFrameSpec QmTjRankFrameSpec(const QmTjRankKind &kind)
{
    // Ranks use the grid report. SPid is declared Integer after the Currency fields.
    QmListFrameSpec spec = QmTjFamilyFrameSpec(kind, QmTjRankColumns(kind), true);
    spec.fieldKinds.emplace_back(QStringLiteral("SPid"), TQmFieldKind::Integer);
    return spec;
}

// Matches the window's start state with Rg1 checked; SeriesChosen moves the values and the title
// once the sort changes.
QmTjChartSpec QmTjRankChartSpec(const QmTjRankKind &kind)
{
    QmTjChartSpec chart;
    chart.labelField = QStringLiteral("Fspmc");
    chart.idField = QStringLiteral("SPid");
    chart.barValue = chart.pieValue = QmTjRankValue(kind, QmTjRankSort::Quantity);
    chart.title = QString::fromUtf8(kind.chartTitle);
    chart.leftTitle = QmTjRankAxisTitle(QmTjRankSort::Quantity);
    return chart;
}
