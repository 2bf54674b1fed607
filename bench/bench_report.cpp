// Printing a 1,000-row current-stock list (template Rpt201) to PDF through the
// report engine (hand-over copy, template, layout, painting) against drawing
// the same cells (texts and frames where the engine put them) straight onto a
// QPdfWriter. Target: the engine takes at most twice the direct drawing.
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmPrint.h"
#include "QmReportPaint.h"
#include "QmReportSamples.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Rows = 1000;

void fillStock()
{
    QmTransaction t;
    for (int i = 0; i < Rows - 8; ++i)   // the samples hold eight batches already
        QmExec(QStringLiteral("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl, Rksl, Cksl, XqText) "
                              "VALUES(?, ?, ?, ?, ?, ?, 3, '2026.01.01')"),
               {1001 + i % 8, QStringLiteral("B%1").arg(i, 5, 10, QChar(u'0')), 1.5 + i % 7, 2.5 + i % 11, 10 + i % 50,
                13 + i % 50});
    t.commit();
}

double engineRun(TQmQuery &list, const QString &pdf)
{
    QElapsedTimer timer;
    timer.start();
    FrmQmPrint->SetGridReportData(2, QStringLiteral("商品动态库存"), &list, {});
    const QmReportTemplate t = QmReportTemplate::load(XmlPath + QStringLiteral("/Rpt201.rmf"), QmReportKind::Grid);
    QmReportEnv env = QmReportEnv::current();
    env.pageSize = t.page.pageSize();
    WriteReportPdf(LayoutReport(t, FrmQmPrint->GridReportData(), env), pdf);
    return timer.nsecsElapsed() / 1e6;
}

// The same cells as the engine printed them, drawn with plain QPainter calls:
// one rectangle and one text per cell, page by page.
struct Cell
{
    QRectF rect;   // hundredths of a mm
    QString text;
    int flags;
    bool framed;
    QmReportFont font;
};

double directRun(const std::vector<std::vector<Cell>> &pages, const QString &pdf)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    const double scale = 600 / 25.4 / ReportUnitsPerMm;
    p.scale(scale, scale);
    p.setPen(QPen(Qt::black, 0.2 * ReportUnitsPerMm, Qt::SolidLine, Qt::FlatCap));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        for (const Cell &c : pages[i]) {
            p.setFont(ReportQFont(c.font));
            if (c.framed)
                p.drawRect(c.rect);
            p.drawText(c.rect.adjusted(80, 0, -80, 0), c.flags, c.text);
        }
    }
    p.end();
    return timer.nsecsElapsed() / 1e6;
}

std::vector<std::vector<Cell>> cellsOf(const QmReportDocument &doc)
{
    std::vector<std::vector<Cell>> pages;
    for (const QmReportPage &page : doc.pages) {
        std::vector<Cell> cells;
        for (const QmReportElement &e : page.elements)
            if (e.type == QmItemType::Text)
                cells.push_back({QRectF(e.rect.topLeft() * ReportUnitsPerMm, e.rect.size() * ReportUnitsPerMm), e.text,
                                 int(e.align) | (e.wrap ? int(Qt::TextWordWrap) : 0), !e.frame.isEmpty(), e.font});
        pages.push_back(std::move(cells));
    }
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QmTestFixture fx;
    TFrmQmPrint host;
    FillReportSamples();
    fillStock();
    const QmReportHandover &h = *std::find_if(ReportHandovers().begin(), ReportHandovers().end(),
                                              [](const QmReportHandover &x) { return x.id == u"201"; });
    TQmQuery list;
    HandOver(h, h.sampleCondition, list);
    FrmQmPrint->SetGridReportData(2, QStringLiteral("商品动态库存"), &list, {});
    const QmReportTemplate t = QmReportTemplate::load(XmlPath + QStringLiteral("/Rpt201.rmf"), QmReportKind::Grid);
    const auto cells = cellsOf(LayoutReport(t, FrmQmPrint->GridReportData(), QmReportEnv::current()));

    QTemporaryDir dir;
    // Warm-up: fonts and the PDF writer's first use.
    engineRun(list, dir.filePath(QStringLiteral("warm1.pdf")));
    directRun(cells, dir.filePath(QStringLiteral("warm2.pdf")));

    const double engine = engineRun(list, dir.filePath(QStringLiteral("engine.pdf")));
    const double direct = directRun(cells, dir.filePath(QStringLiteral("direct.pdf")));
    std::printf("bench_report: %d-row Rpt201 list to PDF\n", list.RecordCount());
    std::printf("  report engine (copy, layout, paint): %8.1f ms\n", engine);
    std::printf("  the same cells drawn straight:       %8.1f ms\n", direct);
    std::printf("  ratio engine/direct: %.2f (target <= 2)\n", engine / direct);
    return engine / direct <= 2.0 ? 0 : 1;
}
