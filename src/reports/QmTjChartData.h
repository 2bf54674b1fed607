#pragma once
// What the statistics chart draws, worked out from the list without any
// widget: one point per row of the list, in the list's order, named by the
// row's dimension (or, where that is empty, by the row's id where the chart
// has one) and valued from the bar's or the pie's value column, with its mark
// (the value as "#,##0.00;(#,##0.00)").
#include <QString>
#include <QStringList>
#include <vector>

class TQmDataSet;

// A bar up to this many rows has its own colour; beyond, all bars share one.
inline constexpr int QmTjMaxColouredBars = 60;

// The chart settings of a window: label column, the two value columns and
// the texts.
struct QmTjChartSpec
{
    QString labelField;
    QString barValue;
    QString pieValue;
    QString title;
    QString bottomTitle = QStringLiteral("品名");
    QString leftTitle = QStringLiteral("实收额");
    // Names a row whose label is empty (a product gone from the catalogue
    // by its product id); empty: such a row stays without a name.
    QString idField;
};

enum class QmTjSeries { None, Bar, Pie };

struct QmTjChartData
{
    QmTjSeries series = QmTjSeries::None;   // None: no point is drawn
    QString valueField;                      // the drawn series' value column
    QString title;
    QString bottomTitle;
    QString leftTitle;
    QStringList labels;                      // per row: its name, else its id, else empty
    std::vector<double> values;              // a NULL value is 0
    QStringList marks;
    bool barColours = false;                 // each bar its own colour
};

// The points of the active series: the bar (pie false) or the pie. bound
// false (the series has no data source) or a closed list: no point. The pie
// leaves out rows of zero or less, which have no slice.
QmTjChartData MakeTjChartData(const QmTjChartSpec &spec, bool pie, bool bound, const TQmDataSet *list);

// The mark of a value: "#,##0.00;(#,##0.00)".
QString TjChartMark(double value);
