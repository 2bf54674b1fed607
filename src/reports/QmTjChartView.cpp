#include "QmTjChartView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace {
// A slice under this share of the whole is labelled in the legend.
constexpr double ThinSlice = 0.04;
}

TQmTjChartView::TQmTjChartView(QWidget *parent)
    : QChartView(parent)
{
    setObjectName(QStringLiteral("DBC"));
    setRenderHint(QPainter::Antialiasing);
    QChart *c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->legend()->setVisible(false);
    c->legend()->setAlignment(Qt::AlignRight);
    c->setMargins(QMargins(8, 4, 8, 4));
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

    m_axisX = new QBarCategoryAxis;
    m_axisY = new QValueAxis;
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    // The axes stay on the chart and show only under bars.
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    m_axisX->setVisible(false);
    m_axisY->setVisible(false);
    connect(c, &QChart::plotAreaChanged, this, [this] { placeMarks(); });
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

void TQmTjChartView::Draw(const QmTjChartData &data)
{
    QChart *c = chart();
    for (QGraphicsSimpleTextItem *mark : m_marks)
        delete mark;
    m_marks.clear();
    for (QAbstractSeries *s : c->series())
        c->removeSeries(s);
    m_axisX->setVisible(false);
    m_axisY->setVisible(false);
    Series1->clear();
    Series2->clear();
    m_data = data;
    c->setTitle(data.title);
    c->legend()->setVisible(false);

    const int n = int(data.values.size());
    if (data.series == QmTjSeries::Pie) {
        double total = 0;
        for (double v : data.values)
            total += v;
        for (int i = 0; i < n; ++i) {
            QPieSlice *slice = Series2->append(data.labels[i] + QStringLiteral("  ") + data.marks[i], data.values[i]);
            slice->setColor(PointColour(i));
        }
        c->addSeries(Series2);
        // Thin slices side by side would write their labels over each other:
        // theirs stand in the legend at the right instead.
        const QList<QLegendMarker *> markers = c->legend()->markers(Series2);
        bool anyThin = false;
        for (int i = 0; i < n; ++i) {
            QPieSlice *slice = Series2->slices().at(i);
            const bool thin = total > 0 && data.values[i] / total < ThinSlice;
            slice->setLabelVisible(!thin);
            anyThin = anyThin || thin;
            if (i < markers.size())
                markers[i]->setVisible(thin);
        }
        c->legend()->setVisible(anyThin);
        return;
    }
    if (data.series != QmTjSeries::Bar)
        return;

    if (data.barColours) {
        for (int i = 0; i < n; ++i) {
            auto *set = new QBarSet(data.labels[i]);
            QList<qreal> values(n, 0.0);
            values[i] = data.values[i];
            set->append(values);
            set->setColor(PointColour(i));
            set->setBorderColor(PointColour(i).darker(130));
            Series1->append(set);
        }
    } else {
        auto *set = new QBarSet(QString());
        set->append(QList<qreal>(data.values.begin(), data.values.end()));
        set->setColor(PointColour(0));
        Series1->append(set);
    }
    c->addSeries(Series1);
    m_axisX->clear();
    m_axisX->append(data.labels);
    m_axisX->setTitleText(data.bottomTitle);
    // Many names stand slanted, so that more of each stays readable; a name
    // longer than the room under the plot is shortened rather than written
    // over the axis title.
    m_axisX->setLabelsAngle(n > 8 ? -45 : 0);
    m_axisX->setTruncateLabels(true);
    double low = 0, high = 0;
    for (double v : data.values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Room above and below for the marks.
    const double span = std::max(high - low, 1.0);
    m_axisY->setRange(low < 0 ? low - span * 0.12 : 0.0, high > 0 ? high + span * 0.12 : 1.0);
    m_axisY->applyNiceNumbers();
    m_axisY->setTitleText(data.leftTitle);
    m_axisX->setVisible(true);
    m_axisY->setVisible(true);
    Series1->attachAxis(m_axisX);
    Series1->attachAxis(m_axisY);

    // Many bars leave no room for a mark each.
    if (n <= QmTjMaxColouredBars) {
        for (int i = 0; i < n; ++i) {
            auto *mark = new QGraphicsSimpleTextItem(data.marks[i], c);
            mark->setZValue(10);
            m_marks.push_back(mark);
        }
    }
    placeMarks();
}

void TQmTjChartView::placeMarks()
{
    if (m_marks.empty() || m_data.series != QmTjSeries::Bar)
        return;
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        QGraphicsSimpleTextItem *mark = m_marks[i];
        const double v = m_data.values[i];
        const QPointF top = chart()->mapToPosition(QPointF(double(i), v), Series1);
        const QRectF box = mark->boundingRect();
        const double y = v < 0 ? top.y() + 2 : top.y() - box.height() - 2;
        mark->setPos(top.x() - box.width() / 2, y);
    }
}
