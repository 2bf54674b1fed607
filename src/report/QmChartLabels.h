#pragma once
// The names under the bars of a bar chart, for the statistics windows' chart
// and the printed one. A category axis keyed by the names would merge two
// rows of one name into one bar and drop a row without a name, so each bar is
// keyed by its position and its name is an item of our own: level while the
// names fit side by side, slanted when they do not, and shortened with a
// visible "…" only where a name is longer than the room for it.
#include <QFont>
#include <QStringList>
#include <vector>

class QGraphicsItem;
class QGraphicsSimpleTextItem;

// Dates "YYYY.MM.DD" all of one year read as "MM.DD" (月.日); any other list
// of names stays as it is.
QStringList ShortChartLabels(const QStringList &names);

// How the names of the bars stand under the plot.
struct QmBarLabelPlan
{
    bool slanted = false;
    QStringList texts;   // as drawn: whole, or shortened with "…"
    double band = 0;     // the height they take under the axis, px
};

// The names of bars in slots slotWidth wide: level when every name fits its
// slot, else slanted and each at most maxLength long.
QmBarLabelPlan PlanBarLabels(const QStringList &names, const QFont &font, double slotWidth, double maxLength);
// The height slanted names at most maxLength long take, whatever they are (a
// chart that scrolls keeps its plot where it is).
double SlantedLabelBand(const QFont &font, double maxLength);
// Slanted names take at most this share of a chart's height, on screen and in
// print: the plot keeps the rest.
inline constexpr double ChartNameShare = 0.4;
// The longest slanted name that stays within band (its inverse), px.
double SlantedNameRoom(const QFont &font, double band);
// The narrowest slot in which slanted names stay apart, px.
double MinLabelSlot(const QFont &font);

// Draws the plan's names as children of parent, each centred under its slot
// (slots slotWidth wide from left), hanging from top; the items in order.
std::vector<QGraphicsSimpleTextItem *> PlaceBarLabels(QGraphicsItem *parent, const QmBarLabelPlan &plan,
                                                      const QFont &font, double left, double slotWidth, double top);
