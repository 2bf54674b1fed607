#pragma once
// The chart of the statistics windows (`DBC`): a bar series `Series1` and a pie
// series `Series2`, of which the active one draws the points it is given.
// Bars carry their marks above them (below for a negative value); slices carry
// the name and the mark, beside the slice or, for a thin one, in the legend.
#include "QmTjChartData.h"

#include <QChartView>
#include <vector>

class QBarCategoryAxis;
class QGraphicsSimpleTextItem;
class QPieSeries;
class QStackedBarSeries;
class QValueAxis;

class TQmTjChartView : public QChartView
{
    Q_OBJECT
public:
    explicit TQmTjChartView(QWidget *parent = nullptr);
    ~TQmTjChartView() override;

    QStackedBarSeries *Series1 = nullptr;   // bars: one bar set per row, or one set for all rows
    QPieSeries *Series2 = nullptr;

    // Replaces what the chart shows.
    void Draw(const QmTjChartData &data);
    const QmTjChartData &Shown() const { return m_data; }
    // The bar marks on screen, in row order (tests and pictures).
    std::vector<QGraphicsSimpleTextItem *> BarMarks() const { return m_marks; }

    // The colour of the point at index (the same for bars and slices).
    static QColor PointColour(int index);

private:
    void placeMarks();

    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QmTjChartData m_data;
    std::vector<QGraphicsSimpleTextItem *> m_marks;
};
