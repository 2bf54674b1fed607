#pragma once
// The stock list as data: the statement over every batch of T3_Spk with its
// catalogue row, its grid columns, and the totals below it. The current-stock
// window shows all of it; the expiry lists take the same columns without the
// stock make-up and narrow the batches by expiry date.
#include "Currency.h"
#include "KipListColumns.h"

#include <QString>
#include <vector>

class TQmQuery;

// The select list and join, without a condition: every stock row, also zero
// and negative stock and rows whose product has left the catalogue (empty
// product columns). makeUp adds the make-up columns Jzsl, Rksl, Cksl, Qtsl, Sysl.
QString StockListSql(bool makeUp = true);
// The grid columns of that list (the double titles 成本, 零售 and, with the
// make-up, 库存组成).
std::vector<QmListColumn> StockListColumns(bool makeUp = true);

// The three totals as the stock window shows them: cost and retail amounts
// "0.##;;0", the profit as the difference of those two texts read back.
struct QmStockTotals
{
    QString cost;
    QString retail;
    QString profit;
};
QmStockTotals StockTotalsText(Currency cost, Currency retail);
// The sums of Cbe and Lse over every row of the open list (the products
// summed unrounded, each total rounded once, as SUM over the statement
// answers), without reading the stock a second and third time.
QmStockTotals StockTotalsOf(TQmQuery *list);
