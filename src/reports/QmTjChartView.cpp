#include "QmTjChartView.h"

#include "QmChartLabels.h"
#include "QmGuard.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// A slice under this share of the whole is labelled in the legend.
constexpr double ThinSlice = 0.04;
// A name longer than this many ideographs is shortened under a slanted bar.
constexpr int NameChars = 8;
// ... and shorter still, down to this many, where slanted names would take
// more than their share of a low chart's height from its plot.
constexpr int FewestNameChars = 3;
// Value-axis numbers stand at least this many lines apart.
constexpr double TickLines = 2;
// From the axis to the names, and from the names to the title, px.
constexpr double AxisGap = 6;
constexpr double TitleGap = 4;
// Marks keep this much room to their neighbours, px.
constexpr double MarkGap = 6;
// Around a pie, and a bar chart before its titles and names take their room.
const QMargins PlainMargins(8, 4, 8, 4);
// At most this many marks are measured to find the widest (marks of one
// length differ little).
constexpr int MeasuredMarks = 64;
} // namespace

TQmTjChartView::TQmTjChartView(QWidget *parent)
    : QChartView(parent)
{
    setObjectName(QStringLiteral("DBC"));
    setRenderHint(QPainter::Antialiasing);
    QChart *c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->legend()->setVisible(false);
    c->legend()->setAlignment(Qt::AlignRight);
    c->setMargins(PlainMargins);
    QFont titleFont = c->titleFont();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    c->setTitleFont(titleFont);

    Series1 = new QStackedBarSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setBarWidth(0.6);
    Series2 = new QPieSeries;
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setPieSize(0.62);

    // The category axis keys the bars by their rows; the names are ours.
    m_axisX = new QBarCategoryAxis;
    m_axisX->setLabelsVisible(false);
    m_axisX->setGridLineVisible(false);
    m_axisY = new QValueAxis;
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    // The axes stay on the chart and show only under bars.
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    m_axisX->setVisible(false);
    m_axisY->setVisible(false);
    m_bottomTitle = new QGraphicsSimpleTextItem(c);
    m_bottomTitle->setVisible(false);
    m_leftTitle = new QGraphicsSimpleTextItem(c);
    m_leftTitle->setRotation(-90);
    m_leftTitle->setVisible(false);

    ScrollBar = new QScrollBar(Qt::Horizontal, this);
    ScrollBar->setObjectName(QStringLiteral("SbDBC"));
    ScrollBar->setSingleStep(1);
    ScrollBar->hide();
    QmConnect(ScrollBar, &QScrollBar::valueChanged, this, [this](int first) {
        if (first != m_first)
            showBars(first);
    });
    QmConnect(c, &QChart::plotAreaChanged, this, [this] {
        if (!m_placing && m_data.series == QmTjSeries::Bar)
            fitBars();
    });
}

TQmTjChartView::~TQmTjChartView()
{
    // The series and axes stay ours whether the chart holds them or not.
    QChart *c = chart();
    for (QAbstractSeries *s : c->series())
        c->removeSeries(s);
    for (QAbstractAxis *axis : c->axes())
        c->removeAxis(axis);
    delete Series1;
    delete Series2;
    delete m_axisX;
    delete m_axisY;
}

QColor TQmTjChartView::PointColour(int index)
{
    // Hues a golden angle apart: neighbours never look alike.
    return QColor::fromHsv((index * 137 + 200) % 360, 150, 225);
}

std::vector<QGraphicsSimpleTextItem *> TQmTjChartView::BarMarks() const
{
    std::vector<QGraphicsSimpleTextItem *> shown;
    for (QGraphicsSimpleTextItem *mark : m_marks)
        if (mark->isVisible())
            shown.push_back(mark);
    return shown;
}

void TQmTjChartView::Draw(const QmTjChartData &data)
{
    QChart *c = chart();
    clearBarItems();
    for (QAbstractSeries *s : c->series())
        c->removeSeries(s);
    m_axisX->setVisible(false);
    m_axisY->setVisible(false);
    m_bottomTitle->setVisible(false);
    m_leftTitle->setVisible(false);
    Series1->clear();
    Series2->clear();
    m_data = data;
    m_names = ShortChartLabels(data.labels);
    m_first = m_count = 0;
    c->setTitle(data.title);
    c->legend()->setVisible(false);
    c->setMargins(PlainMargins);
    if (data.series == QmTjSeries::Pie)
        drawPie();
    else if (data.series == QmTjSeries::Bar)
        drawBars();
    if (data.series != QmTjSeries::Bar && !ScrollBar->isHidden()) {
        ScrollBar->hide();
        setViewportMargins(0, 0, 0, 0);
        fitChartToViewport();
    }
}

void TQmTjChartView::drawPie()
{
    QChart *c = chart();
    const int n = int(m_data.values.size());
    double total = 0;
    for (double v : m_data.values)
        total += v;
    for (int i = 0; i < n; ++i) {
        QPieSlice *slice = Series2->append(m_names[i] + QStringLiteral("  ") + m_data.marks[i], m_data.values[i]);
        slice->setColor(PointColour(i));
    }
    c->addSeries(Series2);
    // Thin slices side by side would write their labels over each other:
    // theirs stand in the legend at the right instead.
    const QList<QLegendMarker *> markers = c->legend()->markers(Series2);
    bool anyThin = false;
    for (int i = 0; i < n; ++i) {
        QPieSlice *slice = Series2->slices().at(i);
        const bool thin = total > 0 && m_data.values[i] / total < ThinSlice;
        slice->setLabelVisible(!thin);
        anyThin = anyThin || thin;
        if (i < markers.size())
            markers[i]->setVisible(thin);
    }
    c->legend()->setVisible(anyThin);
}

void TQmTjChartView::drawBars()
{
    QChart *c = chart();
    double low = 0, high = 0;
    for (double v : m_data.values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Room above and below for the marks; the range spans every row, not
    // only the bars shown.
    const double span = std::max(high - low, 1.0);
    m_axisY->setRange(low < 0 ? low - span * 0.12 : 0.0, high > 0 ? high + span * 0.12 : 1.0);
    m_axisY->setTickType(QValueAxis::TicksFixed);
    m_axisY->applyNiceNumbers();
    c->addSeries(Series1);
    Series1->attachAxis(m_axisX);
    Series1->attachAxis(m_axisY);
    m_axisX->setVisible(true);
    m_axisY->setVisible(true);
    for (QGraphicsSimpleTextItem *title : {m_bottomTitle, m_leftTitle}) {
        title->setFont(font());
        title->setVisible(true);
    }
    m_bottomTitle->setText(m_data.bottomTitle);
    m_leftTitle->setText(m_data.leftTitle);

    // A bar's place is never narrower than a slanted name needs, nor than its
    // mark (the widest of them, looked for among the longest texts).
    const QFontMetricsF fm(font());
    qsizetype longest = 0;
    for (const QString &mark : m_data.marks)
        longest = std::max(longest, mark.size());
    double widest = 0;
    int measured = 0;
    for (const QString &mark : m_data.marks)
        if (mark.size() == longest && measured++ < MeasuredMarks)
            widest = std::max(widest, fm.horizontalAdvance(mark));
    m_minSlot = std::max(MinLabelSlot(font()), widest + MarkGap);
    fitBars();
}

void TQmTjChartView::fitBars()
{
    // Resizing the chart below lays it out anew, which calls here again.
    if (m_placing)
        return;
    const QScopedValueRollback placing(m_placing, true);
    const int n = int(m_data.values.size());
    const double width = chart()->plotArea().width();
    const int fit = width > 0 ? std::max(1, int(width / m_minSlot)) : n;
    const int count = std::min(fit, n);
    const bool scroll = count < n;
    if (scroll == ScrollBar->isHidden()) {
        ScrollBar->setVisible(scroll);
        setViewportMargins(0, 0, 0, scroll ? ScrollBar->sizeHint().height() : 0);
        fitChartToViewport();
    }
    const int first = std::clamp(m_first, 0, n - count);
    {
        const QSignalBlocker quiet(ScrollBar);
        ScrollBar->setRange(0, n - count);
        ScrollBar->setPageStep(std::max(count, 1));
        ScrollBar->setValue(first);
    }
    if (count != m_count || first != m_first || Series1->count() == 0) {
        m_count = count;
        showBars(first);
    } else {
        placeBarItems();
    }
}

void TQmTjChartView::showBars(int first)
{
    m_first = first;
    Series1->clear();
    QStringList keys;
    for (int i = 0; i < m_count; ++i)
        keys << QString::number(first + i + 1);
    if (m_data.barColours) {
        for (int i = 0; i < m_count; ++i) {
            auto *set = new QBarSet(m_names[first + i]);
            QList<qreal> values(m_count, 0.0);
            values[i] = m_data.values[std::size_t(first + i)];
            set->append(values);
            set->setColor(PointColour(first + i));
            set->setBorderColor(PointColour(first + i).darker(130));
            Series1->append(set);
        }
    } else if (m_count > 0) {
        auto *set = new QBarSet(QString());
        const auto from = m_data.values.begin() + first;
        set->append(QList<qreal>(from, from + m_count));
        set->setColor(PointColour(0));
        Series1->append(set);
    }
    m_axisX->setCategories(keys);
    placeBarItems();
}

void TQmTjChartView::clearBarItems()
{
    for (QGraphicsSimpleTextItem *item : m_labels)
        delete item;
    m_labels.clear();
    for (QGraphicsSimpleTextItem *item : m_marks)
        delete item;
    m_marks.clear();
}

void TQmTjChartView::placeBarItems()
{
    const QScopedValueRollback placing(m_placing, true);
    QChart *c = chart();
    const int n = int(m_data.values.size());
    const QFont f = font();
    const double maxLength = nameLength(f);
    const bool scrolling = m_count < n;
    // Twice: the names' band sets the margin under the plot, which moves the
    // plot; a chart that lays itself out later places them again.
    for (int pass = 0; pass < 2; ++pass) {
        clearBarItems();
        const QRectF plot = c->plotArea();
        const double slot = m_count > 0 ? plot.width() / m_count : plot.width();
        // A chart that scrolls slants every name, so its plot stays put.
        const QmBarLabelPlan plan = PlanBarLabels(m_names.mid(m_first, m_count), f, scrolling ? 0.0 : slot, maxLength);
        const double band = scrolling ? SlantedLabelBand(f, maxLength) : plan.band;
        m_labels = PlaceBarLabels(c, plan, f, plot.left(), slot, plot.bottom() + AxisGap);
        for (int i = 0; i < m_count; ++i) {
            const double v = m_data.values[std::size_t(m_first + i)];
            auto *mark = new QGraphicsSimpleTextItem(m_data.marks[m_first + i], c);
            mark->setFont(f);
            mark->setZValue(10);
            const QRectF box = mark->boundingRect();
            const QPointF top = c->mapToPosition(QPointF(double(i), v), Series1);
            mark->setPos(top.x() - box.width() / 2, v < 0 ? top.y() + 2 : top.y() - box.height() - 2);
            mark->setVisible(box.width() + MarkGap <= slot + 0.5);
            m_marks.push_back(mark);
        }
        const QRectF title = m_bottomTitle->boundingRect();
        const double titleTop = plot.bottom() + AxisGap + band + TitleGap;
        m_bottomTitle->setPos(plot.center().x() - title.width() / 2, titleTop);
        // Turned up, the left title reads from the bottom; it stands in the
        // margin left of the value axis's numbers.
        const QRectF left = m_leftTitle->boundingRect();
        const QMargins margins = c->margins();
        m_leftTitle->setPos(c->rect().left() + TitleGap, plot.center().y() + left.width() / 2);
        const QMargins wanted(int(std::ceil(left.height() + 2 * TitleGap)), margins.top(), margins.right(),
                              int(std::ceil(AxisGap + band + TitleGap + title.height() + 4)));
        if (margins == wanted)
            break;
        c->setMargins(wanted);
        if (c->plotArea() == plot)
            break;
    }
    fitTicks();
}

double TQmTjChartView::nameLength(const QFont &f) const
{
    const QFontMetricsF fm(f);
    const double ideograph = fm.horizontalAdvance(QChar(0x4E2D));
    const double room = SlantedNameRoom(f, chart()->rect().height() * ChartNameShare);
    return std::clamp(room, FewestNameChars * ideograph, NameChars * ideograph);
}

void TQmTjChartView::fitTicks()
{
    // As many numbers on the value axis as stand apart in the plot's
    // height, a round step between them (on a low chart 0, 40, 80 rather
    // than five numbers on top of each other).
    const double height = chart()->plotArea().height();
    const double lines = QFontMetricsF(font()).height() * TickLines;
    const int steps = std::clamp(int(height / lines), 1, 4);
    const double span = m_axisY->max() - m_axisY->min();
    // One step: the axis's two ends, themselves round numbers.
    double step = span;
    if (steps > 1) {
        step = std::pow(10.0, std::floor(std::log10(span / steps)));
        for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
            if (span / (step * factor) <= steps + 1e-9) {
                step *= factor;
                break;
            }
        }
    }
    if (m_axisY->tickType() == QValueAxis::TicksDynamic && m_axisY->tickInterval() == step)
        return;
    m_axisY->setTickAnchor(0);
    m_axisY->setTickInterval(step);
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    m_axisY->setLabelFormat(step >= 1 ? QStringLiteral("%.0f") : step >= 0.1 ? QStringLiteral("%.1f")
                                                                             : QStringLiteral("%.2f"));
}

void TQmTjChartView::fitChartToViewport()
{
    chart()->resize(viewport()->size());
    setSceneRect(chart()->geometry());
}

void TQmTjChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    // The chart fills the view above the scroll bar.
    fitChartToViewport();
    const int h = ScrollBar->sizeHint().height();
    ScrollBar->setGeometry(0, height() - h, width(), h);
}

void TQmTjChartView::wheelEvent(QWheelEvent *event)
{
    if (ScrollBar->isHidden()) {
        QChartView::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    const int steps = (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y()) / 120;
    ScrollBar->setValue(ScrollBar->value() - steps * 3);
    event->accept();
}
