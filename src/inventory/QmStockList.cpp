/*
 * Builds the stock list's statement and grid columns and turns the cost and retail sums into the
 * three total texts. The statement and the column list both grow by the same five make-up columns
 * when makeUp is set, so both must be called with the same flag. StockTotalsOf sums the loaded Cbe
 * and Lse values and hands them to StockTotalsText, which formats cost and retail and derives the
 * profit from the formatted texts.
 */
#include "QmStockList.h"

#include "QmDataSet.h"
#include "QmDisplayFormat.h"

namespace {
const QString TotalFormat = QStringLiteral("0.##;;0");
const QString Price = QStringLiteral("0.000");
const QString Amount = QStringLiteral("0.0");
const QString Cost = QStringLiteral("成本");
const QString Retail = QStringLiteral("零售");
const QString MadeUp = QStringLiteral("库存组成");
} // namespace

QString StockListSql(bool makeUp)
{
    // Cbe and Lse are computed per row as price times stock in the statement, so each row's amount
    // arrives unrounded.
    QString sql = QStringLiteral(
        " Select b.FSpid as FSpid,b.Fszm as FSzm, b.Fpym as Fpym,b.FWbm as FWbm,b.Fspnm as Fspnm,b.Fspmc as Fspmc,  "
        "b.Fspgg as Fspgg,b.FSplb as FSplb,b.Fspdw as Fspdw,a.Cbj as Cbj,a.Kcsl as Kcsl,a.Cbj*a.Kcsl as Cbe,a.Lsj as "
        "Lsj,  a.Lsj*a.Kcsl as Lse,a.ph as Ph,a.Xqtext as Xqtext");
    if (makeUp)
        sql += QStringLiteral(",a.Jzsl as Jzsl,a.Rksl as Rksl,a.Cksl as Cksl,a.Qtsl as Qtsl,a.Sysl as Sysl");
    // The left join keeps stock rows that have no catalogue row; their b columns come back null.
    return sql + QStringLiteral("  from T3_Spk a left join QmSpjk b on a.spid=b.Fspid");
}

std::vector<QmListColumn> StockListColumns(bool makeUp)
{
    // clang-format off
    std::vector<QmListColumn> columns = {
        {"Fspid", "商品ID", true, {}, 0, {}, taCenter},
        {"Fszm", "数字吗", false}, {"Fpym", "拼音码", false}, {"Fwbm", "五笔码", false}, {"Fspnm", "商品内码", false},
        {"Fspmc", "品名"}, {"Fspgg", "规格"},
        {"FSplb", "商品类别", false}, {"Fspdw", "单位"},
        {"Kcsl", "库存数"},
        {"Cbj", "单价", true, Price, 0, Cost}, {"Cbe", "金额", true, Amount, 0, Cost},
        {"Lsj", "单价", true, Price, 0, Retail}, {"Lse", "金额", true, Amount, 0, Retail},
        {"Ph", "批号", true, {}, 0, {}, taRightJustify}, {"Xqtext", "有效期"},
    };
    // The make-up columns follow the expiry column and share the group title 库存组成.
    if (makeUp)
        columns.insert(columns.end(), {
            {"Jzsl", "结转数", true, Amount, 0, MadeUp}, {"RkSL", "入库数", true, Amount, 0, MadeUp},
            {"Cksl", "出库数", true, Amount, 0, MadeUp}, {"QtSl", "其它数", true, Amount, 0, MadeUp},
            {"SYSl", "损溢数", true, Amount, 0, MadeUp},
        });
    // clang-format on
    return columns;
}

QmStockTotals StockTotalsText(Currency cost, Currency retail)
{
    QmStockTotals t;
    t.cost = FormatCurr(TotalFormat, cost);
    t.retail = FormatCurr(TotalFormat, retail);
    // The profit is what the two shown totals differ by, so the three labels
    // always agree with each other.
    const Currency shownProfit = Currency::fromString(t.retail) - Currency::fromString(t.cost);
    t.profit = FloatToText(shownProfit.toDouble());
    return t;
}

QmStockTotals StockTotalsOf(TQmQuery *list)
{
    double cost = 0;
    double retail = 0;
    // A closed list leaves both sums at 0.
    if (list->Active()) {
        const TQmField *cbe = list->FieldByName(QStringLiteral("Cbe"));
        const TQmField *lse = list->FieldByName(QStringLiteral("Lse"));
        // Rows are addressed 1..RecordCount; the sums stay in double and become Currency only
        // once, at the end.
        for (int recNo = 1, n = list->RecordCount(); recNo <= n; ++recNo) {
            cost += cbe->ValueAt(recNo).toDouble();
            retail += lse->ValueAt(recNo).toDouble();
        }
    }
    return StockTotalsText(Currency::fromDouble(cost), Currency::fromDouble(retail));
}
