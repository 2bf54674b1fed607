// The current-stock window over 100,000 stock rows of 5,000 products: from
// its creation through the preparation (list, layout file, sort) to its first
// paint, and on until the rest of the list has come in and the totals show,
// against opening the list statement into a TQmQuery alone. Target: the whole
// list with its totals at most 1.3 times the bare opening. For comparison it also times
// the two SUM statements over the list that the totals could be read with.
// The best of three runs each. Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/bench_stockquery
#include "BenchSqlite.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmStockList.h"
#include "QmYpQryKc.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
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
    if (q.RecordCount() != StockRows)
        std::printf("the list holds %d records\n", q.RecordCount());
    return took;
}

// The window to its first paint, and (in *whole) on until the rest of the
// list has come in while the event loop ran and the totals show.
double windowToFirstPaint(QString *totals, double *whole)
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
    while (w->QryYpKc->Loading())
        QApplication::processEvents();
    *whole = ms(t);
    *totals = w->zcb->text() + u' ' + w->lje->text() + u' ' + w->lre->text();
    w->close();
    // Freed before the next round, so no round carries an earlier one's rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    // The program's main window is up before any list opens: fonts, style
    // and the window system are loaded by then, not by the stock window.
    {
        QDialog mainWindow;
        auto *label = new QLabel(QStringLiteral("医药系统 1.3 商品动态库存"), &mainWindow);
        label->setFont(mainWindow.font());
        mainWindow.resize(640, 480);
        mainWindow.show();
        QApplication::processEvents();
    }

    // The best of three of each, taken in turn (the machine may be busy).
    double alone = 1e300, window = 1e300, whole = 1e300, sums = 1e300;
    QString windowTotals, sumTotals;
    for (int round = 0; round < 3; ++round) {
        alone = std::min(alone, openAlone());
        double wholeList = 0;
        window = std::min(window, windowToFirstPaint(&windowTotals, &wholeList));
        whole = std::min(whole, wholeList);
        sums = std::min(sums, sqlSums(&sumTotals));
    }

    std::printf("stock window, %d stock rows of %d products\n", StockRows, Products);
    std::printf("TQmQuery open of the list alone:        %8.1f ms\n", alone);
    std::printf("window created, prepared, first paint:  %8.1f ms (%.2f of the opening)\n", window, window / alone);
    std::printf("... on to the whole list and its totals: %7.1f ms\n", whole);
    std::printf("ratio: %.2f (target <= 1.3)\n", whole / alone);
    std::printf("two SUM statements over the list:       %8.1f ms (%.2f of the opening)\n", sums, sums / alone);
    std::printf("totals from the rows: %s\ntotals by SUM:        %s\n", qPrintable(windowTotals),
                qPrintable(sumTotals));
    return 0;
}
