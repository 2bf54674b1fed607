#pragma once
// The data a report prints: copies of the datasets handed to the print host,
// taken at the moment of the hand-over, so the window may go on changing,
// closing or re-reading its own dataset while a preview is open.
#include "QmField.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QmRowStore;
class TQmDataSet;

struct QmReportField
{
    QString name;
    TQmFieldKind kind = TQmFieldKind::String;
    QString displayFormat;
    QString label;
};

// One dataset under its alias: its fields and its records in the order the
// dataset showed them. Copies share the records (they never change).
class QmReportDataSet
{
public:
    QmReportDataSet();
    // A dataset with fields and no rows (tests, the designer's field lists).
    QmReportDataSet(const QString &alias, std::vector<QmReportField> fields);
    ~QmReportDataSet();
    QmReportDataSet(const QmReportDataSet &);
    QmReportDataSet &operator=(const QmReportDataSet &);

    // Copies every record of dataSet in its current order with its filter
    // applied, calculated fields and display formats included; the dataset's
    // current record is not touched. A closed dataset or none gives its fields
    // (when it has any) and no records.
    static QmReportDataSet copyOf(const QString &alias, const TQmDataSet *dataSet);

    // Appends a record (tests and the designer); values in field order.
    void appendRow(const QVariantList &values);

    const QString &alias() const { return m_alias; }
    void setAlias(const QString &alias) { m_alias = alias; }
    int fieldCount() const { return int(m_fields->size()); }
    const QmReportField &field(int index) const { return (*m_fields)[index]; }
    const std::vector<QmReportField> &fields() const { return *m_fields; }
    // Case-insensitive; -1 when there is none.
    int fieldIndex(const QString &name) const;
    int rowCount() const;
    // row and column count from 0; NULL is an invalid QVariant, currency a
    // double of four decimals.
    QVariant value(int row, int column) const;
    // The text a report prints for the value: mask when given, else the
    // field's display format for numbers, else the plain text.
    QString text(int row, int column, const QString &mask = {}) const;

private:
    QString m_alias;
    std::shared_ptr<std::vector<QmReportField>> m_fields;
    std::shared_ptr<QmRowStore> m_rows;
};

// The datasets a report can see, and which of them is its main dataset.
class QmReportData
{
public:
    std::vector<QmReportDataSet> dataSets;
    QString mainAlias;

    // Case-insensitive; nullptr when the report cannot see that alias.
    const QmReportDataSet *find(const QString &alias) const;
    // The dataset of a band: its own alias, or the main one when empty.
    const QmReportDataSet *resolve(const QString &alias) const;
};

// A value as text under a number mask, by the field's kind: currency through
// FormatCurr, other numbers through FormatFloat; texts and NULL as they are.
QString FormatReportValue(const QVariant &value, TQmFieldKind kind, const QString &mask);
