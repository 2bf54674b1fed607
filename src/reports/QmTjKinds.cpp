/*
 * Holds the ten totals kinds and the two family records as static tables, and builds each kind's
 * SQL, list columns and frame spec from them. QmTjStatement picks one of two statement builders by
 * the kind's shape; both wrap the caller's where-clause over the lines "a" left-joined to their
 * masters "b", and add the retail-only sums and the derived zke and lle columns only when the
 * family is Retail. QmTjColumns puts the dimension before the family's amounts, and QmTjFrameSpec
 * hands them to QmTjFamilyFrameSpec. QmTjKindOf indexes the table by QmTjKindId, so its rows must
 * stay in the enum's order.
 */
#include "QmTjKinds.h"

#include <array>

namespace {

using enum QmTjKindId;
using enum QmTjFamily;
using enum QmTjShape;
using enum QmTjOrder;

// clang-format off
const std::array<QmTjKind, 10> kinds{{
    {CgrktjJx, "FrmQmCgrktjJx", Purchase, ProductAttribute, "FJx", "剂型", Database, "Gje", "Gje",
     "按剂型采购情况汇总表", "按商品剂型采购情况对比图", "按商品剂型采购情况对比图",
     "9023", "按剂型采购情况汇总表", "QmCgrkTjJx.xml"},
    {CgrktjSplb, "FrmQmCgrktjSplb", Purchase, ProductAttribute, "FSplb", "商品类别", Database, "Gje", "Lse",
     "按商品类别采购情况汇总表", "按商品类别采购情况对比图", "按商品类别销售情况对比图",
     "9024", "按商品类别采购情况汇总表", "QmCgrkTjXsSplb.xml"},
    {CgrktjJsfs, "FrmQmCgrktjJsfs", Purchase, BillColumn, "Vender", "供应商", Descending, "Gje", "Gje",
     "按供应商采购情况汇总表", "按供应商采购情况对比图", "按供应商采购情况汇总表",
     "9022", "按供应商采购情况汇总表", "QmCgrkTjjsfs.xml"},
    {CgrktjXsy, "FrmQmCgrktjXsy", Purchase, BillColumn, "Cgy", "采购员", Descending, "Gje", "Gje",
     "按采购员采购情况汇总表", "按采购员采购情况对比图", "按采购员采购情况汇总表",
     "9021", "按采购员采购情况汇总表", "QmCgrkTjXsy.xml"},
    {LsCktjDjrq, "FrmQmLsCktjDjrq", Retail, BillColumn, "Djrq", "单据日期", Ascending, "Yhe", "Yhe",
     "按单据日期销售情况汇总表", "按单据日期销售情况对比图", "按单据日期销售情况汇总表",
     "8027", "按单据日期销售情况汇总表", "QmLSCkTjDjrq.xml"},
    {LsCktjJx, "FrmQmLsCktjJx", Retail, ProductAttribute, "FJx", "剂型", Database, "Yhe", "Yhe",
     "按剂型销售情况汇总表", "按商品剂型销售情况对比图", "按商品剂型销售情况汇总表",
     "8026", "按剂型销售情况汇总表", "QmLSCkTjJx.xml"},
    {LsCktjSplb, "FrmQmLsCktjSplb", Retail, ProductAttribute, "FSplb", "商品类别", Database, "Yhe", "Yhe",
     "按商品类别销售情况汇总表", "按商品类别销售情况对比图", "按商品类别销售情况汇总表",
     "8025", "按商品类别销售情况汇总表", "QmLSCkTjXsSplb.xml"},
    {LsCktkhxz, "FrmQmLsCktkhxz", Retail, BillColumn, "khxz", "客户性质", Descending, "Yhe", "Yhe",
     "按客户性质销售情况汇总表", "按客户性质销售情况对比图", "按客户性质销售情况汇总表",
     "8024", "按客户性质销售情况汇总表", "QmLSCkTjkhxz.xml"},
    {LsCktjJsfs, "FrmQmLsCktjJsfs", Retail, BillColumn, "Vender", "结算方式", Descending, "Yhe", "Yhe",
     "按结算方式销售情况汇总表", "按结算方式销售情况对比图", "按结算方式销售情况汇总表",
     "8023", "按结算方式销售情况汇总表", "QmLSCkTjjsfs.xml"},
    {LsCktjXsy, "FrmQmLsCktjXsy", Retail, BillColumn, "Cgy", "收费员", Descending, "Yhe", "Yhe",
     "按收费员销售情况汇总表", "按收费员销售情况对比图", "按收费员销售情况汇总表",
     "8022", "按收费员销售情况汇总表", "QmLSCkTjXsy.xml"},
}};
// clang-format on

using FamilyData = QmTjFamilyData;

// Built once and shared by every amount column, so each of them compares equal to QmTjAmountFormat
// in QmTjFamilyFrameSpec and becomes a Currency field.
const QString AmountFormat = QString::fromLatin1(QmTjAmountFormat);

QmListColumn amount(const char *field, const char *caption)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), true, AmountFormat};
}

// Both records are function-local statics, built on the first call and reused after. Purchase has
// two amount columns and logs a close failure; Retail has five and swallows it. Any family other
// than Purchase gets the retail record.
const FamilyData &family(QmTjFamily f)
{
    static const FamilyData purchase{"采购统计", "103", "T2_CgRkdMx", "T2_CgRkd",
                                     {amount("Gje", "购进额"), amount("Lse", "预售额")}, QmCloseFailure::Log};
    static const FamilyData retail{"零售统计", "110", "T2_YpLsCkMx", "T2_YpLsCk",
                                   {amount("Gje", "成本额"), amount("Lse", "应收额"), amount("Yhe", "实收额"),
                                    amount("zke", "优惠额"), amount("lle", "利润额")},
                                   QmCloseFailure::Swallow};
    return f == Purchase ? purchase : retail;
}

// Three levels: the innermost select keeps the matching lines, the middle one sums them per SPid
// and joins the catalogue QmSpjk for the attribute x, and the outer one sums per attribute. A
// product missing from QmSpjk gets a null x, which COALESCE turns into '' so it shares the row of
// an empty attribute; COLLATE NOCASE also merges names that differ only in case. For retail, zke
// (Lse-Yhe) and lle (Yhe-Gje) are computed per product before the outer sum. The outer sum(sl) is
// the quantity QmTjFrameSpec declares.
QString attributeStatement(const QmTjKind &kind, const FamilyData &f, const QString &where)
{
    const QString x = QString::fromLatin1(kind.dimension);
    const bool retail = kind.family == Retail;
    // Summed per product first, then per attribute: a product missing from
    // the catalogue and one with no attribute share the unnamed row.
    return QStringLiteral("select COALESCE(%1,'') as %1, sum(Gje) as Gje, sum(Lse) as Lse, sum(sl) as sl")
               .arg(x)
        + (retail ? QStringLiteral(", sum(Yhe) as Yhe, sum(zke) as zke, sum(lle) as lle") : QString())
        + QStringLiteral(" from (select a.*")
        + (retail ? QStringLiteral(", (a.Lse-a.Yhe) as zke, (a.Yhe-a.Gje) as lle") : QString())
        + QStringLiteral(", %1 from (select SPid, Sum(Gje) as Gje, Sum(Lse) as Lse, Sum(sl) as sl").arg(x)
        + (retail ? QStringLiteral(", Sum(Yhe) as Yhe") : QString())
        + QStringLiteral(" from (select a.spid, a.Gje, a.Lse, a.sl") + (retail ? QStringLiteral(", a.Yhe") : QString())
        + QStringLiteral(" from %1 a left join %2 b on a.Djid=b.Djid where ")
              .arg(QLatin1StringView(f.lines), QLatin1StringView(f.masters))
        + where
        + QStringLiteral(") group by Spid) a left join QmSpjk b on a.Spid=b.FSpid) group by COALESCE(%1,'') COLLATE NOCASE")
              .arg(x);
}

// Groups the matching lines by the master column c, then adds retail's zke and lle after the sum.
// b.Djrq is always selected for the where-clause, so when c is Djrq it is not selected a second
// time. Database order adds no order by clause. For example, LsCktjDjrq groups by Djrq and ends
// with "order by Djrq".
QString billColumnStatement(const QmTjKind &kind, const FamilyData &f, const QString &where)
{
    const QString c = QString::fromLatin1(kind.dimension);
    const bool retail = kind.family == Retail;
    const bool byDate = c.compare(QLatin1StringView("Djrq"), Qt::CaseInsensitive) == 0;
    QString order;
    if (kind.order == Ascending)
        order = QStringLiteral(" order by %1").arg(c);
    else if (kind.order == Descending)
        order = QStringLiteral(" order by %1 desc").arg(c);
    return QStringLiteral("select %1 as %1, Gje, Lse").arg(c)
        + (retail ? QStringLiteral(", Yhe, (Lse-Yhe) as zke, (Yhe-Gje) as lle") : QString())
        + QStringLiteral(" from (select %1, Sum(Gje) as Gje, Sum(Lse) as Lse").arg(c)
        + (retail ? QStringLiteral(", Sum(Yhe) as Yhe") : QString())
        + QStringLiteral(" from (select b.Djrq") + (byDate ? QString() : QStringLiteral(", b.") + c)
        + QStringLiteral(", a.Gje, a.Lse") + (retail ? QStringLiteral(", a.Yhe") : QString())
        + QStringLiteral(" from %1 a left join %2 b on a.Djid=b.Djid where ")
              .arg(QLatin1StringView(f.lines), QLatin1StringView(f.masters))
        + where + QStringLiteral(") group by %1)").arg(c) + order;
}

} // namespace

// A view over the static table, valid for the whole run.
std::span<const QmTjKind> QmTjKinds()
{
    return kinds;
}

// The index is not checked: id must be one of the enum's ten values.
const QmTjKind &QmTjKindOf(QmTjKindId id)
{
    return kinds[static_cast<std::size_t>(id)];
}

const QmTjFamilyData &QmTjFamilyOf(QmTjFamily f)
{
    return family(f);
}

QString QmTjCaption(const QmTjKind &kind)
{
    return QString::fromUtf8(family(kind.family).caption);
}

// Equal dates bind a single placeholder; otherwise both bounds are inclusive and are bound first,
// then last.
QmTjWhere QmTjPeriodWhere(const QString &first, const QString &last)
{
    if (first == last)
        return {QStringLiteral("(b.Djrq=?)"), {first}};
    return {QStringLiteral("(b.Djrq>=? and b.Djrq<=?)"), {first, last}};
}

QString QmTjStatement(const QmTjKind &kind, const QString &where)
{
    const FamilyData &f = family(kind.family);
    return kind.shape == ProductAttribute ? attributeStatement(kind, f, where) : billColumnStatement(kind, f, where);
}

// The dimension column has no format, so it never becomes Currency. A purchase kind gets 3 columns
// and a retail kind 6.
std::vector<QmListColumn> QmTjColumns(const QmTjKind &kind)
{
    std::vector<QmListColumn> columns{{QString::fromLatin1(kind.dimension), QString::fromUtf8(kind.dimensionCaption)}};
    const FamilyData &f = family(kind.family);
    columns.insert(columns.end(), f.amounts.begin(), f.amounts.end());
    return columns;
}

// gridReport is false for every totals kind. Only the attribute statement selects sl, so the Float
// field is declared for those kinds alone.
QmListFrameSpec QmTjFrameSpec(const QmTjKind &kind)
{
    QmListFrameSpec spec = QmTjFamilyFrameSpec(kind, QmTjColumns(kind), false);
    // The quantity of the attribute totals is read, for the templates, but not shown.
    if (kind.shape == ProductAttribute)
        spec.fieldKinds.emplace_back(QStringLiteral("sl"), TQmFieldKind::Float);
    return spec;
}
