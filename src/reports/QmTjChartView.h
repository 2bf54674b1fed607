#pragma once
// The chart of the statistics windows (`DBC`): a bar series `Series1` and a pie
// series `Series2`, of which the active one draws the points it is given.
//
// Bars: one per row, keyed by the row (two rows of one name are two bars, a
// row without a name keeps its bar), each named under it by its row's name
// and marked above it with its value. Every bar keeps a readable width: when
// the rows do not fit, the chart shows as many as fit and the scroll bar
// under it moves along the rest; only the bars shown are drawn. The value
// axis spans every row, so scrolling never rescales it. Both axis titles are
// ours too, placed in the room the chart keeps for them.
// Slices carry the name and the mark, beside the slice or, for a thin one,
// in the legend.
#include "QmTjChartData.h"

#include <QChartView>
#include <vector>

class QBarCategoryAxis;
class QGraphicsSimpleTextItem;
class QPieSeries;
class QScrollBar;
class QStackedBarSeries;
class QValueAxis;

class TQmTjChartView : public QChartView
{
    Q_OBJECT
public:
    explicit TQmTjChartView(QWidget *parent = nullptr);
    ~TQmTjChartView() override;

    QStackedBarSeries *Series1 = nullptr;   // the bars shown: one bar set per bar, or one set for all
    QPieSeries *Series2 = nullptr;
    QScrollBar *ScrollBar = nullptr;        // "SbDBC": the first row shown, when not all rows fit

    // Replaces what the chart shows; the bars start at the first row.
    void Draw(const QmTjChartData &data);
    const QmTjChartData &Shown() const { return m_data; }

    // The bars on screen: the row (from 0) of the first and how many.
    int FirstBar() const { return m_first; }
    int BarCount() const { return m_count; }
    // The names under the bars on screen and their marks (the marks only
    // where they fit above their bars), in row order (tests and pictures).
    const std::vector<QGraphicsSimpleTextItem *> &BarLabels() const { return m_labels; }
    std::vector<QGraphicsSimpleTextItem *> BarMarks() const;
    // The axis titles: under the names, and left of the value axis.
    QGraphicsSimpleTextItem *BottomTitle() const { return m_bottomTitle; }
    QGraphicsSimpleTextItem *LeftTitle() const { return m_leftTitle; }

    // The colour of the point at index (the same for bars and slices).
    static QColor PointColour(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void drawPie();
    void drawBars();
    // How many bars fit the plot; shows the scroll bar when not all do.
    void fitBars();
    void showBars(int first);
    void placeBarItems();
    // How long a slanted name may be: shorter on a low chart, so the plot keeps its room.
    double nameLength(const QFont &f) const;
    // The value axis's numbers as many as stand apart in the plot's height.
    void fitTicks();
    void clearBarItems();
    void fitChartToViewport();

    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QmTjChartData m_data;
    QStringList m_names;            // the rows' names as the bars read them
    double m_minSlot = 0;           // the narrowest a bar's place may be, px
    int m_first = 0;
    int m_count = 0;
    std::vector<QGraphicsSimpleTextItem *> m_labels;
    std::vector<QGraphicsSimpleTextItem *> m_marks;   // one per bar shown; hidden where it does not fit
    QGraphicsSimpleTextItem *m_bottomTitle = nullptr;
    QGraphicsSimpleTextItem *m_leftTitle = nullptr;
    bool m_placing = false;
};
