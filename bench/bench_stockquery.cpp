// The current-stock window over 100,000 stock rows of 5,000 products: from
// its creation through the preparation (list, totals, layout file, sort) to
// its first paint, against opening the list statement into a TQmQuery alone.
// Target: at most 1.3 times the bare opening. For comparison it also times
// the two SUM statements over the list that the totals could be read with.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/bench_stockquery
#include "BenchSqlite.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmStockList.h"
#include "QmYpQryKc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <cstdio>

namespace {

constexpr int Products = 5000;
constexpr int StockRows = 100000;

class Prepared : public TFrmYpQryKc
{
public:
    using TFrmYpQryKc::PrepareShow;
};

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double openAlone()
{
    QElapsedTimer t;
    t.start();
    TQmQuery q;
    q.SetSQL(StockListSql());
    q.Open();
    const double took = ms(t);
    std::printf("  list opened alone: %d records\n", q.RecordCount());
    return took;
}

double windowToFirstPaint(QString *totals)
{
    QElapsedTimer t;
    t.start();
    auto *w = TFrmQmModal::Create<Prepared>();
    w->PrepareShow();
    w->resize(1280, 800);
    w->show();
    // The tool band shows at the first paint.
    while (!w->CoolBar1->isVisible())
        QApplication::processEvents();
    const double took = ms(t);
    *totals = w->zcb->text() + u' ' + w->lje->text() + u' ' + w->lre->text();
    w->close();
    return took;
}

double sqlSums(QString *totals)
{
    QElapsedTimer t;
    t.start();
    const Currency cost = GetFieldCurr(QStringLiteral("select sum(Cbe) from (") + StockListSql() + u')');
    const Currency retail = GetFieldCurr(QStringLiteral("select sum(Lse) from (") + StockListSql() + u')');
    const double took = ms(t);
    const QmStockTotals text = StockTotalsText(cost, retail);
    *totals = text.cost + u' ' + text.retail + u' ' + text.profit;
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QmTestFixture fx;
    vnAnimateForm = false;
    FillStockList(FrmQmDmMain->Handle(), Products, StockRows);

    // One run each, the bare opening first (the file is then in the page cache for both).
    const double alone = openAlone();
    QString windowTotals, sumTotals;
    const double window = windowToFirstPaint(&windowTotals);
    const double sums = sqlSums(&sumTotals);

    std::printf("stock window, %d stock rows of %d products\n", StockRows, Products);
    std::printf("TQmQuery open of the list alone:        %8.1f ms\n", alone);
    std::printf("window created, prepared, first paint:  %8.1f ms\n", window);
    std::printf("ratio: %.2f (target <= 1.3)\n", window / alone);
    std::printf("two SUM statements over the list:       %8.1f ms (%.2f of the opening)\n", sums, sums / alone);
    std::printf("totals from the rows: %s\ntotals by SUM:        %s\n", qPrintable(windowTotals),
                qPrintable(sumTotals));
    return 0;
}
