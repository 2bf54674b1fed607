/*
 * Turns the table of the two bill query kinds into what the list window and its condition dialog
 * use: the opening conditions, a where-clause with every value bound, the statement that puts a
 * total row above the bills, the check of a new answer, the dialog's kind list, and the column and
 * frame description. The table is indexed by QmBillCxId, so its row order must follow the enum.
 * The result of QmBillCxWhere is meant for QmBillCxStatement, which uses the clause twice and so
 * doubles its parameters.
 */
#include "QmBillCxKinds.h"

#include "QmText.h"

namespace {

using enum QmBillCxId;

// clang-format off
const std::array<QmBillCxKind, 2> kinds{{
    {Cgrk, "FrmQmcgrkCx_b", "FrmQmCgrkCx_a", "采购单据查询", "  按明细采购情况统计表", "T2_CgRkd", "State",
     {"全部", "草稿", "待核", "登帐"}, "登帐", "登帐",
     {{{"DjID", "单据号", taLeftJustify}, {"Djrq", "单据日期", taLeftJustify}, {"Djfs", "单据方式", taLeftJustify},
       {"Vender", "供应商", taLeftJustify}, {"PenNum", "笔数", taRightJustify}, {"SlSum", "总数量", taRightJustify},
       {"GjeSum", "实收额", taRightJustify}, {"LseSum", "预售额", taRightJustify}, {"Yhe", "利润额", taRightJustify},
       {"CGY", "销售员", taCenter}, {"czy", "操作员", taCenter}, {"State", "单据状态", taCenter},
       {"BeiZhu", "备注", taLeftJustify}}},
     "采购日期:", "采购单据号:", "采购员:", "采购金额:", "单据状态:",
     "采购日期期间错误!", "金额范围输入错误!",
     "8030", "采购情况统计表", "103", "采购入库单查询", "QmCgrkCx.xml"},
    {LsCk, "FrmQmLSCkCx_b", "FrmQmLSCkCx_a", "零售单据查询", "  按明细零售情况统计表", "T2_YpLsCk", "khxz",
     {"全部", "零散客户", "会员客户", nullptr}, "全部", "全部",
     {{{"DjID", "单据号", taLeftJustify}, {"Djrq", "单据日期", taLeftJustify}, {"Djfs", "单据方式", taLeftJustify},
       {"Vender", "结算方式", taLeftJustify}, {"PenNum", "笔数", taRightJustify}, {"SlSum", "总数量", taRightJustify},
       {"LseSum", "零售额", taRightJustify}, {"GjeSum", "实收额", taRightJustify}, {"Yhe", "优惠额", taRightJustify},
       {"CGY", "销售员", taCenter}, {"czy", "操作员", taCenter}, {"khxz", "客户性质", taCenter},
       {"BeiZhu", "备注", taLeftJustify}}},
     "结算日期:", "零售单据号:", "销售员:", "实收金额:", "客户性质:",
     "入院日期期间错误!", "金额支付范围输入错误!",
     "802", "零售情况统计表", "110", "按销售明细零售情况统计表", "QmLSCkCx.xml"},
}};
// clang-format on

const QString SumFormat = QStringLiteral("0.00");
// Given only to the Yhe column in QmBillCxColumns; Yhe also gets no declared field kind in
// QmBillCxFrameSpec.
const QString DifferenceFormat = QStringLiteral("0.00;;#.##");

// The three columns the total row sums; they get SumFormat and the Currency field kind.
bool isSum(const QString &field)
{
    return field == u"SlSum" || field == u"GjeSum" || field == u"LseSum";
}

} // namespace

std::span<const QmBillCxKind> QmBillCxKinds()
{
    return kinds;
}

const QmBillCxKind &QmBillCxKindOf(QmBillCxId id)
{
    // The id is used as an index, so Cgrk must be row 0 and LsCk row 1; a new id needs its row at
    // the same position.
    return kinds[static_cast<std::size_t>(id)];
}

QmBillCxConditions QmBillCxOpening(const QmBillCxKind &kind)
{
    QmBillCxConditions c;
    // Dates stay text in the "YYYY.MM.DD" form, so the first day is the month text with ".01"
    // appended.
    c.first = ThisMonthStr() + QStringLiteral(".01");
    c.last = TodayStr();
    // For purchases this is "登帐", so the list opens on posted receipts; for sales it is "全部",
    // which sets no condition.
    c.kind = QString::fromUtf8(kind.kindAtOpening);
    return c;
}

QmTjWhere QmBillCxWhere(const QmBillCxKind &kind, const QmBillCxConditions &c)
{
    QmTjWhere w;
    // Equal dates give one equality: first and last both "D" make "(Djrq=?)" with the single
    // parameter "D".
    if (c.first != c.last) {
        w.sql = QStringLiteral("(Djrq between ? and ?)");
        w.params = {c.first, c.last};
    } else {
        w.sql = QStringLiteral("(Djrq=?)");
        w.params = {c.first};
    }
    // Appends each condition with its value, so the parameters stay in the order of the
    // placeholders.
    const auto text = [&w](const QString &condition, const QString &value) {
        w.sql += QStringLiteral(" and ") + condition;
        w.params << value;
    };
    // An empty bill number sets no bound, and either bound can be given alone.
    if (!c.firstBill.isEmpty())
        text(QStringLiteral("(DjID>=?)"), c.firstBill);
    if (!c.lastBill.isEmpty())
        text(QStringLiteral("(DjID<=?)"), c.lastBill);
    if (c.person != QmBillCxAll)
        text(QStringLiteral("(Cgy=?)"), c.person);
    if (c.operatorName != QmBillCxAll)
        text(QStringLiteral("(Czy=?)"), c.operatorName);
    // The column comes from the kind's row: "(State=?)" for purchases, "(khxz=?)" for sales.
    if (c.kind != QmBillCxAll)
        text(QStringLiteral("(%1=?)").arg(QLatin1StringView(kind.kindColumn)), c.kind);
    // An amount of 0 sets no bound, so a bound of exactly 0 cannot be asked for; lowest 100 with
    // highest 0 adds only " and (GjeSum>=?)".
    if (c.lowest != 0) {
        w.sql += QStringLiteral(" and (GjeSum>=?)");
        w.params << c.lowest;
    }
    if (c.highest != 0) {
        w.sql += QStringLiteral(" and (GjeSum<=?)");
        w.params << c.highest;
    }
    return w;
}

QmTjWhere QmBillCxStatement(const QmBillCxKind &kind, const QmTjWhere &where)
{
    const QLatin1StringView table(kind.table);
    const QLatin1StringView kindColumn(kind.kindColumn);
    QmTjWhere s;
    // The total row's columns must match the bill select's twelve columns in count and order;
    // count(*) stands in Djrq and blanks in the text columns.
    s.sql = QStringLiteral("select '合 计:' as DjID, count(*) as Djrq, ' ' as Djfs, ' ' as Vender, ' ' as PenNum,"
                           " Sum(SlSum) as SlSum, Sum(GjeSum) as GjeSum, Sum(LseSum) as LseSum, ' ' as CGY,"
                           " ' ' as czy, ' ' as %1, ' ' as BeiZhu from %2 where ")
                .arg(kindColumn, table)
        + where.sql
        + QStringLiteral(" union all select DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, %1,"
                         " BeiZhu from %2 where ")
              .arg(kindColumn, table)
        + where.sql + QStringLiteral(" order by DjID desc");
    // The clause appears in both selects, so its values are bound twice: a clause with three
    // values yields six, the first three for the total row.
    s.params = where.params + where.params;
    return s;
}

QString QmBillCxCheck(const QmBillCxKind &kind, const QmBillCxConditions &c)
{
    // Because both dates are fixed-width "YYYY.MM.DD" text, comparing the strings orders them as
    // dates.
    if (c.first > c.last)
        return QString::fromUtf8(kind.dateWarning);
    // A highest of 0 means no upper bound: lowest 500 with highest 0 passes, lowest 500 with
    // highest 100 returns the amount warning.
    if (c.lowest > c.highest && c.highest != 0)
        return QString::fromUtf8(kind.amountWarning);
    return {};
}

QStringList QmBillCxKindItems(const QmBillCxKind &kind)
{
    QStringList items;
    // A nullptr slot is skipped, so the sales kind's four slots yield three items.
    for (const char *item : kind.kindItems)
        if (item)
            items << QString::fromUtf8(item);
    return items;
}

std::vector<QmListColumn> QmBillCxColumns(const QmBillCxKind &kind)
{
    std::vector<QmListColumn> columns;
    for (const QmBillCxColumn &c : kind.columns) {
        const QString field = QString::fromLatin1(c.field);
        // Sums get SumFormat, Yhe gets DifferenceFormat, and every other column keeps an empty
        // format.
        const QString format = isSum(field) ? SumFormat : field == u"Yhe" ? DifferenceFormat : QString();
        columns.push_back({field, QString::fromUtf8(c.caption), true, format});
    }
    return columns;
}

QmListFrameSpec QmBillCxFrameSpec(const QmBillCxKind &kind)
{
    QmListFrameSpec spec;
    spec.objectName = QString::fromLatin1(kind.objectName);
    spec.caption = QString::fromUtf8(kind.caption);
    spec.title = QString::fromUtf8(kind.title);
    spec.titlePanelName = QStringLiteral("pltitle");
    spec.helpId = QString::fromLatin1(kind.helpId);
    spec.helpTitle = QString::fromUtf8(kind.helpTitle);
    spec.print = {QString::fromLatin1(kind.reportId), QString::fromUtf8(kind.alias), true};
    spec.layoutFile = QString::fromLatin1(kind.layoutFile);
    spec.closeFailure = QmCloseFailure::Log;
    spec.columns = QmBillCxColumns(kind);
    // The total row puts the number of bills in the date column and blanks in
    // the number of lines: both read as text on every row.
    for (const QmListColumn &c : spec.columns) {
        // Yhe gets no declared kind because neither branch matches it.
        if (isSum(c.field))
            spec.fieldKinds.emplace_back(c.field, TQmFieldKind::Currency);
        else if (c.field != u"Yhe")
            spec.fieldKinds.emplace_back(c.field, TQmFieldKind::String);
    }
    // With periodLabel false the footer never makes lbDatest_ed, so ShowPeriod does nothing for
    // these lists.
    spec.designButton = false;
    spec.periodLabel = false;
    return spec;
}
