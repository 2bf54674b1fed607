/*
 * Turns the open list into the chart's points for one series, without any widget: one label, value
 * and formatted mark per row, in the list's order.
 */
#include "QmTjChartData.h"

#include "QmDataSet.h"
#include "QmDisplayFormat.h"

QString TjChartMark(double value)
{
    return FormatFloat(QStringLiteral("#,##0.00;(#,##0.00)"), value);
}

QmTjChartData MakeTjChartData(const QmTjChartSpec &spec, bool pie, bool bound, const TQmDataSet *list)
{
    QmTjChartData data;
    data.title = spec.title;
    data.bottomTitle = spec.bottomTitle;
    data.leftTitle = spec.leftTitle;
    data.valueField = pie ? spec.pieValue : spec.barValue;
    // Titles and the value column are filled even when no point follows, so the series stays None.
    if (!bound || !list || !list->Active())
        return data;
    data.series = pie ? QmTjSeries::Pie : QmTjSeries::Bar;
    const TQmField *label = list->FieldByName(spec.labelField);
    const TQmField *id = spec.idField.isEmpty() ? nullptr : list->FindField(spec.idField);
    const TQmField *value = list->FieldByName(data.valueField);
    const int rows = list->RecordCount();
    for (int recNo = 1; recNo <= rows; ++recNo) {
        const double v = value->IsNullAt(recNo) ? 0.0 : value->ValueAt(recNo).toDouble();
        // Also drops a NaN value, since it fails v > 0.
        if (pie && !(v > 0))
            continue;
        QString name = label->IsNullAt(recNo) ? QString() : label->ValueAt(recNo).toString();
        // A label of "  " with id 1024 shows the id field's display text.
        if (name.trimmed().isEmpty() && id && !id->IsNullAt(recNo))
            name = id->DisplayTextAt(recNo);
        data.labels << name;
        data.values.push_back(v);
        data.marks << TjChartMark(v);
    }
    // Up to 60 bars each get their own colour; a 61st makes them share one.
    data.barColours = !pie && data.values.size() <= std::size_t(QmTjMaxColouredBars);
    return data;
}
