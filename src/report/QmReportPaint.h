#pragma once
// Drawing laid-out pages. One painter serves every output: printers, PDF
// files, the preview and images; the page is drawn in millimetres scaled to
// the device's dots per millimetre, so text sits where the layout measured it.
#include "QmReportLayout.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>

class QPainter;
class QPagedPaintDevice;

// The font an element is drawn in. Its pixel size counts hundredths of a
// millimetre (the unit PaintReportPage draws in), so its metrics measure text
// the same on every output.
QFont ReportQFont(const QmReportFont &font);
inline constexpr double ReportUnitsPerMm = 100.0;

// Draws page with its top left corner at the painter's origin.
void PaintReportPage(QPainter &painter, const QmReportPage &page, double dotsPerMm);
// Draws the elements of a chart into rect (device coordinates), as the page does.
void PaintReportChart(QPainter &painter, const QmReportElement &chart, const QRectF &rect);
// The names a printed bar chart writes under its bars, as it writes them:
// dates of one year as 月.日, a name shortened with "…" only where it is
// longer than the room under its bar.
QStringList ReportChartLabels(const QmReportElement &chart);

// The sheet a template asks for, without margins (the layout keeps its own):
// a named paper where it is one, so a printer or the page-setup dialog knows it.
QPageLayout ReportPageLayout(const QmReportPageSetup &page);

// Every page onto a printer or PDF writer already set up for the first page's
// size; each further page starts with newPage(). Raises EQmError when the
// device cannot be painted on.
void PaintReportDocument(QPagedPaintDevice &device, const QmReportDocument &document);
// Writes the document as a PDF file at the user's choice (never over a file
// of the program folder), whole or not at all; raises EQmError when it cannot.
void WriteReportPdf(const QmReportDocument &document, const QString &fileName);
// The document as a PDF in memory, its first page on layout's sheet, titled
// title: what a print job hands the printing system.
QByteArray ReportPdf(const QmReportDocument &document, const QPageLayout &layout, const QString &title);
// One page as an image at dpi, white behind.
QImage RenderReportPage(const QmReportPage &page, double dpi);
