/*
 * Renders laid-out report pages onto any QPainter target, drawing in hundredths of a millimetre.
 * PaintReportPage scales the painter from these units to the device's dots per millimetre and
 * draws each element by its type. Text goes through a TextPainter that keeps the current font;
 * charts are built as a Qt Charts scene on each call and rendered into the element's box.
 * FontMeasurer gives the layout text sizes from the same ReportQFont fonts used for drawing.
 * PaintReportDocument walks the pages of a paged device, changing the page size and calling
 * newPage between pages; WriteReportPdf and ReportPdf drive it into a QPdfWriter over an in-memory
 * buffer, and RenderReportPage paints one page into a white image.
 */
#include "QmReportPaint.h"

#include "QmChartLabels.h"
#include "QmErrors.h"
#include "QmUserFiles.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <cmath>

namespace {

// The text padding converted from millimetres to drawing units; it is taken off both the left and
// the right side of each text box.
constexpr double TextPaddingUnits = ReportTextPadding * ReportUnitsPerMm;
constexpr int TextFlagsWrap = Qt::TextWordWrap;

// Scales all four values from millimetres to drawing units: with 100 units per mm, a 20 × 5 mm box
// at (10, 15) becomes 2000 × 500 at (1000, 1500).
QRectF units(const QRectF &mm)
{
    return QRectF(mm.x() * ReportUnitsPerMm, mm.y() * ReportUnitsPerMm, mm.width() * ReportUnitsPerMm,
                  mm.height() * ReportUnitsPerMm);
}

// Measures text for the layout in millimetres: each method measures in drawing units with the
// font's QFontMetricsF, then divides by ReportUnitsPerMm.
class FontMeasurer : public QmTextMeasurer
{
public:
    double lineHeight(const QmReportFont &font) const override
    {
        return metrics(font).height() / ReportUnitsPerMm;
    }

    double textHeight(const QString &text, const QmReportFont &font, double width, bool wrap) const override
    {
        const QFontMetricsF &fm = metrics(font);
        // Without wrapping, only hard line breaks add lines: "a\nb" counts two line heights.
        if (!wrap)
            return fm.height() * (text.count(u'\n') + 1) / ReportUnitsPerMm;
        // The width is at least one unit and the height is practically unbounded, so boundingRect
        // reports how tall the wrapped text grows.
        const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width * ReportUnitsPerMm), 1e9),
                                         Qt::AlignLeft | Qt::AlignTop | TextFlagsWrap, text);
        // An empty or very short text still takes one full line height.
        return std::max(r.height(), fm.height()) / ReportUnitsPerMm;
    }

    QString elided(const QString &text, const QmReportFont &font, double width) const override
    {
        const QFontMetricsF &fm = metrics(font);
        const double room = width * ReportUnitsPerMm;
        // A hair of room for rounding: what fits on paper is never cut.
        if (fm.horizontalAdvance(text) <= room + 1)
            return text;
        // Text wider than the room is cut at the right end with an ellipsis.
        return fm.elidedText(text, Qt::ElideRight, room);
    }

    double textWidth(const QString &text, const QmReportFont &font) const override
    {
        return metrics(font).horizontalAdvance(text) / ReportUnitsPerMm;
    }

private:
    // Metrics are built on first use of a family, size, bold and italic combination, keyed as
    // "family|size|" plus a bold and an italic flag character, and are reused from the cache after
    // that.
    const QFontMetricsF &metrics(const QmReportFont &font) const
    {
        const QString key = font.family + u'|' + QString::number(font.size) + u'|' + QChar(font.bold ? u'b' : u'-')
                            + QChar(font.italic ? u'i' : u'-');
        auto it = m_cache.find(key);
        if (it == m_cache.end())
            it = m_cache.insert(key, QFontMetricsF(ReportQFont(font)));
        return *it;
    }

    mutable QHash<QString, QFontMetricsF> m_cache;
};

// Draws the sides of r named by the letters L, T, R and B in frame, with flat caps so the lines
// end exactly at the corners; an empty frame draws nothing.
void drawFrame(QPainter &p, const QRectF &r, const QString &frame, double lineWidth)
{
    if (frame.isEmpty())
        return;
    p.setPen(QPen(Qt::black, lineWidth * ReportUnitsPerMm, Qt::SolidLine, Qt::FlatCap));
    const bool left = frame.contains(u'L'), top = frame.contains(u'T'), right = frame.contains(u'R'),
               bottom = frame.contains(u'B');
    // With all four sides the box is drawn as one rectangle, with no brush so it is not filled.
    if (left && top && right && bottom) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    if (left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (top)
        p.drawLine(r.topLeft(), r.topRight());
    if (right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// True when any style of the family has a weight of bold or heavier; the answer for each family is
// kept in a static table for the rest of the run.
bool hasBoldStyle(const QString &family)
{
    static QHash<QString, bool> known;
    auto it = known.find(family);
    if (it == known.end()) {
        bool bold = false;
        for (const QString &style : QFontDatabase::styles(family))
            bold |= QFontDatabase::weight(family, style) >= QFont::Bold;
        it = known.insert(family, bold);
    }
    return *it;
}

// Draws the texts of a page, setting the painter's font only when it changes.
class TextPainter
{
public:
    // Whether the painter draws PDF is checked once; it decides whether bold has to be faked.
    explicit TextPainter(QPainter &p) : m_p(p), m_pdf(p.paintEngine()->type() == QPaintEngine::Pdf) {}

    void draw(const QmReportElement &e)
    {
        const QRectF r = units(e.rect);
        drawFrame(m_p, r, e.frame, e.lineWidth);
        if (e.text.isEmpty())
            return;
        // The font is set only when it differs from the previous text's font, or on the first
        // text, so setFont and the bold check do not repeat for every element.
        if (!m_hasFont || !(e.font == m_font)) {
            m_font = e.font;
            m_hasFont = true;
            m_p.setFont(ReportQFont(e.font));
            // Bold is faked only for bold text, off PDF, in a family that has no bold style.
            m_fakeBold = e.font.bold && !m_pdf && !hasBoldStyle(m_p.font().family());
        }
        m_p.setPen(Qt::black);
        // drawText clips to the rectangle by itself where the text would run over.
        const QRectF inner = r.adjusted(TextPaddingUnits, 0, -TextPaddingUnits, 0);
        // The element's alignment flags, plus word wrap when the element asks for it.
        const int flags = int(e.align) | (e.wrap ? TextFlagsWrap : 0);
        m_p.drawText(inner, flags, e.text);
        // A face without a bold style is emboldened by Qt in PDF output only; on
        // images and the preview a second, slightly shifted stroke does it.
        if (m_fakeBold)
            m_p.drawText(inner.translated(m_p.font().pixelSize() * 0.03, 0), flags, e.text);
    }

private:
    QPainter &m_p;
    bool m_pdf;
    bool m_hasFont = false;
    bool m_fakeBold = false;
    QmReportFont m_font;
};

} // namespace

// One measurer is shared by the whole program, so its metrics cache serves every layout.
const QmTextMeasurer &QmFontMeasurer()
{
    static FontMeasurer measurer;
    return measurer;
}

QFont ReportQFont(const QmReportFont &font)
{
    // An empty family falls back to QmReportDefaultFont. The size is turned from points into
    // units: 10 pt is 10 × 25.4 / 72 ≈ 3.53 mm, or 353 units, and it is never below 1.
    QFont f(font.family.isEmpty() ? QmReportDefaultFont : font.family);
    // points -> mm -> hundredths of a mm
    f.setPixelSize(std::max(1, int(std::lround(font.size * 25.4 / 72.0 * ReportUnitsPerMm))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    // Without hinting, glyphs are not fitted to a device's pixel grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Shaping would swap the digits after a Latin letter ("RK2024...") for
    // glyphs that an exported PDF cannot map back to text.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {

// A printed chart laid out on a scene of its own, ready to be rendered.
struct ReportChartScene
{
    // Owns the chart, which is deleted together with the scene.
    QGraphicsScene scene;
    // The size in scene pixels that the chart was laid out at; it is also the source area when
    // rendering.
    QSizeF natural;
    QStringList barLabels;   // the names under the bars, as drawn
};

constexpr double LabelGap = 5;   // from the axis to the names, px

// Builds the chart of e into built.scene: a pie of the values, or a single bar set with the names
// placed under the plot by PlaceBarLabels.
void buildReportChart(ReportChartScene &built, const QmReportElement &e)
{
    // The chart is built at a size where Qt Charts' own fonts look right for
    // paper (about three pixels per millimetre) and scaled onto the target.
    const QSizeF natural(std::max(60.0, e.rect.width() * 3.0), std::max(40.0, e.rect.height() * 3.0));
    // A 100 × 60 mm element gives 300 × 180; anything below about 20 × 13.3 mm takes the minimum
    // of 60 × 40.
    built.natural = natural;
    auto *chart = new QChart;
    built.scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setTitle(e.title);
    QFont font(QmReportDefaultFont);
    font.setPixelSize(11);
    QFont titleFont = font;
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setFont(font);
    // ShortChartLabels shortens the names; names.value gives an empty name wherever there are
    // fewer names than values.
    const QStringList names = ShortChartLabels(e.labels);
    if (e.chartType == QmChartType::Pie) {
        auto *series = new QPieSeries;
        for (std::size_t i = 0; i < e.values.size(); ++i) {
            // Negative values become zero-sized slices.
            QPieSlice *slice = series->append(names.value(int(i)), std::max(0.0, e.values[i]));
            slice->setLabelFont(font);
            slice->setLabelVisible(true);
        }
        chart->addSeries(series);
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->resize(natural);
        // The pie is finished here; everything below is for bars only.
        return;
    }
    auto *set = new QBarSet(e.title);
    for (double v : e.values)
        *set << v;
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    // Each bar keyed by its row: repeated and empty names keep their bars.
    auto *axisX = new QBarCategoryAxis;
    QStringList keys;
    // The category keys are "1", "2" and so on, one per value, and are hidden; the real names are
    // placed separately.
    for (std::size_t i = 0; i < e.values.size(); ++i)
        keys << QString::number(i + 1);
    axisX->append(keys);
    axisX->setLabelsVisible(false);
    axisX->setGridLineVisible(false);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    axisY->setLabelsFont(font);
    axisY->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    // Nice numbers are skipped when there are no values.
    if (!e.values.empty())
        axisY->applyNiceNumbers();
    chart->legend()->setVisible(false);
    chart->resize(natural);
    // The layout is activated now so that plotArea gives the real plot width for planning the
    // names.
    chart->layout()->activate();

    // The names under the bars, in the room the margin under the plot makes
    // for them (set once they are planned, then the plot is final).
    const QFontMetricsF fm(font);
    // The whole share for the names themselves, the band's 2 px of air beyond it.
    const double maxLength =
        std::max(fm.height(), SlantedNameRoom(font, natural.height() * ChartNameShare + 2));
    const int n = int(e.values.size());
    // Each bar's slot is the plot width divided by the bar count, or 0 when there are no bars.
    const double slot = n > 0 ? chart->plotArea().width() / n : 0;
    // names.mid(0, n) keeps one name per bar and drops any extra names.
    const QmBarLabelPlan plan = PlanBarLabels(names.mid(0, n), font, slot, maxLength);
    QMargins margins = chart->margins();
    // The bottom margin holds the planned band, the gap and 2 px: a band of 30.4 px gives
    // ceil(37.4) = 38.
    margins.setBottom(int(std::ceil(plan.band + LabelGap + 2)));
    chart->setMargins(margins);
    // The layout is activated again so the plot shrinks to the new margin before the names are
    // placed below its bottom edge.
    chart->layout()->activate();
    const QRectF plot = chart->plotArea();
    PlaceBarLabels(chart, plan, font, plot.left(), n > 0 ? plot.width() / n : 0, plot.bottom() + LabelGap);
    built.barLabels = plan.texts;
}

} // namespace

// Builds the whole chart only to read the names it places, so the caller sees the names exactly as
// the printout shows them.
QStringList ReportChartLabels(const QmReportElement &chart)
{
    ReportChartScene built;
    buildReportChart(built, chart);
    return built.barLabels;
}

void PaintReportChart(QPainter &painter, const QmReportElement &e, const QRectF &rect)
{
    ReportChartScene built;
    buildReportChart(built, e);
    // The scene rect is fixed to the natural size, and render stretches exactly that area onto
    // rect without keeping the aspect ratio.
    built.scene.setSceneRect(QRectF(QPointF(0, 0), built.natural));
    built.scene.render(&painter, rect, QRectF(QPointF(0, 0), built.natural), Qt::IgnoreAspectRatio);
}

void PaintReportPage(QPainter &painter, const QmReportPage &page, double dotsPerMm)
{
    // The painter's state is saved here and restored at the end, so the caller gets back its
    // transform, clip and render hints.
    painter.save();
    // At 600 dpi, dotsPerMm is about 23.62, so scale is about 0.236 device dots per unit.
    const double scale = dotsPerMm / ReportUnitsPerMm;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The clip is the page in units, intersected with any clip already set, so an element that
    // runs past the sheet is cut off.
    painter.setClipRect(QRectF(QPointF(0, 0), page.size * ReportUnitsPerMm), Qt::IntersectClip);
    TextPainter texts(painter);
    for (const QmReportElement &e : page.elements) {
        switch (e.type) {
        case QmItemType::Text:
            texts.draw(e);
            break;
        case QmItemType::Line:
            painter.setPen(QPen(Qt::black, e.lineWidth * ReportUnitsPerMm, Qt::SolidLine, Qt::FlatCap));
            // The line runs from the element rect's top-left corner to its bottom-right corner,
            // each converted to units through a zero-size rect.
            painter.drawLine(units(QRectF(e.rect.topLeft(), QSizeF(0, 0))).topLeft(),
                             units(QRectF(e.rect.bottomRight(), QSizeF(0, 0))).topLeft());
            break;
        case QmItemType::Rect:
            painter.setPen(QPen(Qt::black, e.lineWidth * ReportUnitsPerMm));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(units(e.rect));
            break;
        case QmItemType::Image: {
            QImage img;
            // The image bytes are decoded as PNG; bytes that fail to decode draw nothing.
            if (img.loadFromData(e.image, "PNG"))
                painter.drawImage(units(e.rect), img);
            break;
        }
        case QmItemType::Chart:
            // Each chart gets a fresh scene, rendered into the element's rect in units.
            PaintReportChart(painter, e, units(e.rect));
            break;
        }
    }
    painter.restore();
}

// Maps the paper kind to a QPageSize. Custom uses the setup's width and height in millimetres with
// an exact match, so no nearby standard size replaces it; all margins are zero.
QPageLayout ReportPageLayout(const QmReportPageSetup &page)
{
    QPageSize size;
    switch (page.paper) {
    case QmPaperKind::A4:
        size = QPageSize(QPageSize::A4);
        break;
    case QmPaperKind::A5:
        size = QPageSize(QPageSize::A5);
        break;
    case QmPaperKind::B5:
        size = QPageSize(QPageSize::B5);
        break;
    case QmPaperKind::Letter:
        size = QPageSize(QPageSize::Letter);
        break;
    case QmPaperKind::Custom:
        size = QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        break;
    }
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void PaintReportDocument(QPagedPaintDevice &device, const QmReportDocument &document)
{
    QPainter painter;
    // If painting cannot start on the device, EQmError is raised.
    if (!painter.begin(&device))
        throw EQmError(QStringLiteral("打印输出不能开始"));
    // The device's logical DPI in dots per millimetre: 600 dpi gives about 23.6.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        const QmReportPage &page = document.pages[i];
        if (i > 0) {
            // When a page's size differs from the previous page's, the device's page size is
            // changed before newPage, so the next sheet has the new size.
            if (page.size != document.pages[i - 1].size)
                device.setPageSize(QPageSize(page.size, QPageSize::Millimeter));
            if (!device.newPage())
                throw EQmError(QStringLiteral("打印输出不能换页"));
        }
        PaintReportPage(painter, page, dotsPerMm);
    }
    if (!painter.end())
        throw EQmError(QStringLiteral("打印输出不能完成"));
}

void WriteReportPdf(const QmReportDocument &document, const QString &fileName)
{
    // Made in memory first: the file is written only once the PDF is whole.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Exported files are drawn at 600 dpi.
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("恒屿药品管理系统"));
        // The writer starts at the first page's size, or at 210 × 297 mm when the document has no
        // pages.
        const QSizeF size = document.pages.empty() ? QSizeF(210, 297) : document.pages.front().size;
        writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Millimeter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        // A failure while painting is raised again with the file name in the message.
        try {
            PaintReportDocument(writer, document);
        } catch (const EQmError &) {
            throw EQmError(QStringLiteral("PDF 文件不能写入：") + fileName);
        }
    }
    // The writer was destroyed at the end of the block above, which completes the PDF in pdf
    // before it is written out.
    WriteUserFile(fileName, pdf);
}

QByteArray ReportPdf(const QmReportDocument &document, const QPageLayout &layout, const QString &title)
{
    QByteArray pdf;
    {
        QBuffer out(&pdf);
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setResolution(1200);   // as QPrinter's high resolution
        writer.setCreator(QStringLiteral("恒屿药品管理系统"));
        writer.setTitle(title);
        writer.setPageLayout(layout);
        PaintReportDocument(writer, document);
    }
    // pdf is complete only here, once the writer and the buffer have gone out of scope.
    return pdf;
}

QImage RenderReportPage(const QmReportPage &page, double dpi)
{
    const double dotsPerMm = dpi / 25.4;
    // The image size is rounded up and is at least 1 pixel: a page 210 mm wide at 96 dpi is
    // ceil(793.7) = 794 pixels.
    QImage img(std::max(1, int(std::ceil(page.size.width() * dotsPerMm))),
               std::max(1, int(std::ceil(page.size.height() * dotsPerMm))), QImage::Format_RGB32);
    // The image records its resolution in dots per metre.
    img.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    img.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    // The image is filled white because the page draws nothing behind its elements.
    img.fill(Qt::white);
    QPainter p(&img);
    PaintReportPage(p, page, dotsPerMm);
    return img;
}
