/*
 * Takes a snapshot of the datasets a report prints and serves their cells as values or formatted
 * text. copyOf reads a live TQmDataSet's fields and every record into a QmRowStore. Fields and
 * rows sit behind shared pointers, so copying a QmReportDataSet is cheap and the copies share
 * both. appendRow first gives a dataset its own row store when that store is shared, then adds the
 * row. value and text check their bounds and text formats through FormatReportValue. QmReportData
 * finds datasets by alias, ignoring case, and resolve falls back to mainAlias when the alias is
 * blank.
 */
#include "QmReportData.h"

#include "Currency.h"
#include "QmDataSet.h"
#include "QmDisplayFormat.h"
#include "QmRowStore.h"

namespace {

// Only these three kinds take a number mask; every other kind, strings included, prints as plain
// text.
bool isNumberKind(TQmFieldKind kind)
{
    return kind == TQmFieldKind::Integer || kind == TQmFieldKind::Float || kind == TQmFieldKind::Currency;
}

} // namespace

QString FormatReportValue(const QVariant &value, TQmFieldKind kind, const QString &mask)
{
    // A missing or NULL value prints as empty text, whatever the mask.
    if (!value.isValid() || value.isNull())
        return {};
    if (mask.isEmpty() || !isNumberKind(kind))
        return VariantToText(value);
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return VariantToText(value);
    // Currency goes through Currency::fromDouble so FormatCurr receives a currency value, not a
    // bare double.
    if (kind == TQmFieldKind::Currency)
        return FormatCurr(mask, Currency::fromDouble(d));
    return FormatFloat(mask, d);
}

QmReportDataSet::QmReportDataSet()
    : m_fields(std::make_shared<std::vector<QmReportField>>()), m_rows(std::make_shared<QmRowStore>())
{
}

QmReportDataSet::QmReportDataSet(const QString &alias, std::vector<QmReportField> fields)
    : m_alias(alias), m_fields(std::make_shared<std::vector<QmReportField>>(std::move(fields))),
      m_rows(std::make_shared<QmRowStore>())
{
    // The row store is sized to the field count before any row is added.
    m_rows->reset(fieldCount());
}

QmReportDataSet::~QmReportDataSet() = default;
QmReportDataSet::QmReportDataSet(const QmReportDataSet &) = default;
QmReportDataSet &QmReportDataSet::operator=(const QmReportDataSet &) = default;

QmReportDataSet QmReportDataSet::copyOf(const QString &alias, const TQmDataSet *dataSet)
{
    std::vector<QmReportField> fields;
    if (dataSet) {
        // Fields are copied by position, so column c of the copy matches field c of the source.
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const TQmField *f = dataSet->Fields(i);
            fields.push_back({f->FieldName(), f->Kind(), f->DisplayFormat(), f->DisplayLabel()});
        }
    }
    QmReportDataSet copy(alias, std::move(fields));
    // A closed dataset still gives the fields read above, but no records.
    if (!dataSet || !dataSet->Active())
        return copy;
    // Reading every record through ValueAt leaves the current record where the
    // window has it, and sees the records in its current order and filter:
    // every record, also of a list still being read.
    dataSet->FinishLoading();
    QmRowStore &store = *copy.m_rows;
    const int records = dataSet->RecordCount();
    const int columns = copy.fieldCount();
    // Each field pointer is looked up once per column rather than once per cell.
    std::vector<const TQmField *> source(columns);
    for (int c = 0; c < columns; ++c)
        source[c] = dataSet->Fields(c);
    // ValueAt numbers records from 1, while the store uses the index that addRow returns.
    for (int r = 1; r <= records; ++r) {
        const int row = store.addRow();
        for (int c = 0; c < columns; ++c) {
            const QVariant v = source[c]->ValueAt(r);
            // NULL cells are left unset rather than stored.
            if (v.isValid() && !v.isNull())
                store.setValue(row, c, v);
        }
    }
    return copy;
}

void QmReportDataSet::appendRow(const QVariantList &values)
{
    // A use count above one means another copy shares this store, so the rows are copied cell by
    // cell into a fresh store of the same width and this dataset switches to it.
    if (m_rows.use_count() > 1) {
        // Copies made earlier keep the records they had.
        auto rows = std::make_shared<QmRowStore>();
        rows->reset(fieldCount());
        for (int r = 0; r < m_rows->rowCount(); ++r) {
            const int row = rows->addRow();
            for (int c = 0; c < fieldCount(); ++c)
                rows->setValue(row, c, m_rows->value(r, c));
        }
        m_rows = rows;
    }
    const int row = m_rows->addRow();
    // Extra values beyond the field count are ignored, and missing ones leave their cells empty:
    // three values on a two-field dataset store only the first two.
    for (int c = 0; c < fieldCount() && c < values.size(); ++c) {
        if (values[c].isValid() && !values[c].isNull())
            m_rows->setValue(row, c, values[c]);
    }
}

int QmReportDataSet::fieldIndex(const QString &name) const
{
    // A linear scan in field order; when names differ only in case, the first match wins.
    for (int i = 0; i < fieldCount(); ++i)
        if ((*m_fields)[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int QmReportDataSet::rowCount() const
{
    return m_rows->rowCount();
}

QVariant QmReportDataSet::value(int row, int column) const
{
    // An out-of-range cell gives an invalid QVariant, the same as NULL.
    if (row < 0 || row >= rowCount() || column < 0 || column >= fieldCount())
        return {};
    return m_rows->value(row, column);
}

QString QmReportDataSet::text(int row, int column, const QString &mask) const
{
    if (column < 0 || column >= fieldCount())
        return {};
    const QmReportField &f = (*m_fields)[column];
    // A given mask overrides the field's display format. An out-of-range row reaches
    // FormatReportValue as an invalid value and prints empty.
    return FormatReportValue(value(row, column), f.kind, mask.isEmpty() ? f.displayFormat : mask);
}

const QmReportDataSet *QmReportData::find(const QString &alias) const
{
    // Returns a pointer into dataSets, which is valid only while that vector is not resized or
    // destroyed; with duplicate aliases the first one wins.
    for (const QmReportDataSet &ds : dataSets)
        if (ds.alias().compare(alias, Qt::CaseInsensitive) == 0)
            return &ds;
    return nullptr;
}

const QmReportDataSet *QmReportData::resolve(const QString &alias) const
{
    // Surrounding spaces are trimmed, and an alias that is blank after trimming means mainAlias.
    return find(alias.trimmed().isEmpty() ? mainAlias : alias.trimmed());
}
