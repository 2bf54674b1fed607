#pragma once
// Laying a template out over its data into pages: a pure function from
// (template, data, environment) to a document of positioned elements, which
// one painter draws on every output (printer, PDF, preview, image).
//
// Order on the page: the PageHeader band on every page, the Title band once,
// the Master band once per record of its dataset, the Detail band once per
// record of its dataset (as a table when it holds one: rows are never split,
// the header repeats on every continued page and the sums follow the last
// row), the Summary band once, and the PageFooter band at the foot of every
// page. A band that does not fit below what is already on a page starts the
// next one; a band taller than a whole page is cut off at the page's foot.
#include "QmReportData.h"
#include "QmReportTemplate.h"

#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <optional>
#include <vector>

// The space a text keeps from the left and right side of its rectangle (and
// from the top and bottom of a wrapped table cell), mm.
inline constexpr double ReportTextPadding = 0.8;

// Sizes of text in millimetres, as the output will set it.
class QmTextMeasurer
{
public:
    virtual ~QmTextMeasurer() = default;
    // Height of one line of the font.
    virtual double lineHeight(const QmReportFont &font) const = 0;
    // Height the text takes at that width: one line unless wrap, else as many
    // as the text needs after breaking at that width (explicit line breaks too).
    virtual double textHeight(const QString &text, const QmReportFont &font, double width, bool wrap) const = 0;
    // The text on one line at most width wide: whole where it fits, else cut
    // short at its end with a visible "…".
    virtual QString elided(const QString &text, const QmReportFont &font, double width) const = 0;
    // Width of the text on one line.
    virtual double textWidth(const QString &text, const QmReportFont &font) const = 0;
};

// The measurer of the real outputs (QFontMetricsF of the font the painter sets).
const QmTextMeasurer &QmFontMeasurer();

struct QmReportEnv
{
    const QmTextMeasurer *measurer = nullptr;   // nullptr: QmFontMeasurer()
    QString today;                              // [date], "YYYY.MM.DD"
    QString now;                                // [time], "HH:NN:SS"
    // The sheet to lay out on instead of the template's (page setup of the
    // preview), mm as printed; the template's margins stay.
    std::optional<QSizeF> pageSize;

    // The program's clock and the real measurer.
    static QmReportEnv current();
};

struct QmReportElement
{
    QmItemType type = QmItemType::Text;
    QRectF rect;                  // mm on the page
    QString text;
    QmReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QString frame;
    double lineWidth = 0.2;
    QByteArray image;             // PNG
    QmChartType chartType = QmChartType::Bar;
    QString title;
    QStringList labels;           // chart points
    std::vector<double> values;
};

struct QmReportPage
{
    QSizeF size;                  // mm
    std::vector<QmReportElement> elements;

    // Every text of the page joined by line breaks (search, tests).
    QString plainText() const;
};

struct QmReportDocument
{
    std::vector<QmReportPage> pages;
    // The Detail table as cells: captions, one row per record, the sums row
    // when the table has sums (the grid report's "导出表格").
    QStringList tableHeader;
    std::vector<QStringList> tableRows;

    // The first page at or after from (counting from 0) whose text holds
    // needle (case ignored); -1 when none.
    int findPage(const QString &needle, int from) const;
};

QmReportDocument LayoutReport(const QmReportTemplate &report, const QmReportData &data, const QmReportEnv &env);
