/*
 * Lays out the names under the bars of a chart. ShortChartLabels shortens a list of same-year
 * dates. PlanBarLabels measures every name in the given font and picks level or 45° slanted text,
 * shortening slanted names past maxLength, and reports the height the names take. PlaceBarLabels
 * then turns that plan into text items, one per slot, and must get the same font and slot width.
 * SlantedLabelBand and SlantedNameRoom are inverse formulas built on the shared SinSlant, so a
 * height budget can be turned into a name length and back.
 */
#include "QmChartLabels.h"

#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QRegularExpression>
#include <cmath>

namespace {

constexpr double Slant = 45.0;
// Computed once: a slanted line of length L reaches down L·sin 45° ≈ 0.707·L.
const double SinSlant = std::sin(Slant * M_PI / 180.0);
// Room between a level name and its neighbour, px.
constexpr double LevelGap = 4.0;

} // namespace

QStringList ShortChartLabels(const QStringList &names)
{
    // Example: "2024.03.05" captures "2024", and mid(5) later drops "2024." to give "03.05". An
    // empty list skips both loops and comes back empty.
    static const QRegularExpression date(QStringLiteral("^(\\d{4})\\.\\d{2}\\.\\d{2}$"));
    QString year;
    for (const QString &name : names) {
        const QRegularExpressionMatch m = date.match(name);
        // year is empty only on the first name, so the first match fixes the year that every later
        // name must repeat.
        if (!m.hasMatch() || (!year.isEmpty() && m.capturedView(1) != year))
            return names;
        year = m.captured(1);
    }
    QStringList shortNames;
    shortNames.reserve(names.size());
    for (const QString &name : names)
        shortNames << name.mid(5);
    return shortNames;
}

double SlantedLabelBand(const QFont &font, double maxLength)
{
    const QFontMetricsF fm(font);
    // The line's own height is slanted too, so it adds to the length. Example: maxLength 100 and a
    // 14 px line give (100 + 14) · 0.707 + 2 ≈ 82.6 px.
    return (maxLength + fm.height()) * SinSlant + 2;
}

double SlantedNameRoom(const QFont &font, double band)
{
    const QFontMetricsF fm(font);
    // Undoes SlantedLabelBand: a band of 82.6 px with a 14 px line gives 80.6 / 0.707 − 14 ≈ 100
    // px.
    return (band - 2) / SinSlant - fm.height();
}

// Example: a 14 px line needs slots of at least 14 / 0.707 + 2 ≈ 21.8 px.
double MinLabelSlot(const QFont &font)
{
    // Slanted neighbours stay a line apart.
    return QFontMetricsF(font).height() / SinSlant + 2;
}

QmBarLabelPlan PlanBarLabels(const QStringList &names, const QFont &font, double slotWidth, double maxLength)
{
    const QFontMetricsF fm(font);
    QmBarLabelPlan plan;
    double widest = 0;
    for (const QString &name : names)
        widest = std::max(widest, fm.horizontalAdvance(name));
    // One name too wide for its slot turns every name slanted, so the row never mixes level and
    // slanted text.
    if (widest + LevelGap <= slotWidth) {
        plan.texts = names;
        plan.band = fm.height() + 2;
        return plan;
    }
    plan.slanted = true;
    double longest = 0;
    for (const QString &name : names) {
        // Only names wider than maxLength are elided. longest is measured on the drawn text, so
        // the band fits the names actually shown and never exceeds SlantedLabelBand(font,
        // maxLength).
        const QString text = fm.horizontalAdvance(name) <= maxLength ? name : fm.elidedText(name, Qt::ElideRight, maxLength);
        longest = std::max(longest, fm.horizontalAdvance(text));
        plan.texts << text;
    }
    plan.band = SlantedLabelBand(font, longest);
    return plan;
}

std::vector<QGraphicsSimpleTextItem *> PlaceBarLabels(QGraphicsItem *parent, const QmBarLabelPlan &plan,
                                                      const QFont &font, double left, double slotWidth, double top)
{
    std::vector<QGraphicsSimpleTextItem *> items;
    items.reserve(std::size_t(plan.texts.size()));
    for (int i = 0; i < plan.texts.size(); ++i) {
        // Each item becomes a child of parent and is deleted with it. The returned pointers are
        // not owned by the vector.
        auto *item = new QGraphicsSimpleTextItem(plan.texts[i], parent);
        item->setFont(font);
        const QRectF box = item->boundingRect();
        // Example: left 10, slotWidth 30 and i = 2 put the centre at 10 + 2.5 · 30 = 85.
        const double centre = left + (i + 0.5) * slotWidth;
        if (plan.slanted) {
            // Turned about its top right corner, the name runs down to the
            // left and ends under its bar.
            item->setTransformOriginPoint(box.width(), 0);
            item->setRotation(-Slant);
            // Moving the item left by its width puts the rotation corner at the slot centre. The
            // further half of the slanted line height centres the line's thickness under the bar
            // rather than its edge.
            item->setPos(centre - box.width() - box.height() * SinSlant / 2, top);
        } else {
            item->setPos(centre - box.width() / 2, top);
        }
        items.push_back(item);
    }
    return items;
}
