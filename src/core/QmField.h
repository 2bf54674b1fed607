#pragma once
// One column of an open dataset: its kind, how it shows, and the value of the
// current record (or of any record, for painting).
#include "Currency.h"

#include <QString>
#include <QVariant>
#include <functional>

class TQmDataSet;

// The kind follows the column's declared type (TEXT, INTEGER, DOUBLE, REAL...);
// an expression column without one takes the kind of its first non-NULL value.
enum class TQmFieldKind {
    String,     // TEXT, CHAR, VARCHAR, CLOB, NVARCHAR...
    Integer,    // INTEGER, INT, SMALLINT, BIGINT...
    Float,      // DOUBLE, FLOAT: quantities and points
    Currency,   // REAL, MONEY, CURRENCY, DECIMAL, NUMERIC: amounts, read back rounded to four decimals
    Boolean,    // BOOLEAN, BIT
    Blob        // BLOB
};

// The declared type that gives a column the kind.
const char *DeclTypeOf(TQmFieldKind kind);

class TQmField
{
public:
    TQmField(const TQmField &) = delete;
    TQmField &operator=(const TQmField &) = delete;

    TQmDataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_name; }
    int Index() const { return m_index; }          // position among the dataset's fields
    TQmFieldKind Kind() const { return m_kind; }
    bool IsNumeric() const;
    // The field's class name ("TStringField", "TWideStringField",
    // "TIntegerField", "TSmallintField", "TFloatField", "TBCDField",
    // "TBooleanField", "TBlobField"): the filter dialog chooses its page by it.
    const QString &ClassName() const { return m_className; }
    int Size() const { return m_size; }            // VARCHAR(n) length, 0 when not declared
    bool Calculated() const { return m_calculated; }
    // The table column it reads (empty for expressions and calculated fields).
    const QString &OriginTable() const { return m_originTable; }
    const QString &OriginColumn() const { return m_originColumn; }

    // Display properties; they survive Close/Open and Requery of the dataset as
    // long as a column of the same name comes back.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &mask);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // Numbers right, everything else left, unless set.
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    int DisplayWidth() const { return m_displayWidth; }
    void SetDisplayWidth(int chars) { m_displayWidth = chars; }
    // Read-only: the field itself, or no table column behind it, or the dataset
    // cannot be modified.
    bool ReadOnly() const { return m_readOnly || m_columnReadOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool CanModify() const;
    // NOT NULL without a default in the table.
    bool Required() const { return m_required; }

    // The current record's value (the edit buffer while editing or inserting).
    bool IsNull() const;
    QVariant AsVariant() const;      // NULL as an invalid QVariant; currency as a double of four decimals
    QVariant Value() const { return AsVariant(); }
    QString AsString() const;        // NULL is ""; numbers in plain decimal (FloatToText)
    int AsInteger() const;           // NULL is 0; raises EConvertError on text that is no integer
    qint64 AsLargeInt() const;
    double AsFloat() const;          // NULL is 0; raises EConvertError on text that is no number
    Currency AsCurrency() const;
    bool AsBoolean() const;

    // Setting needs the dataset in edit or insert state (calculated fields: in
    // OnCalcFields); raises EDatabaseError otherwise, EConvertError on text that
    // does not fit the kind. Empty text stores NULL in a numeric field.
    void SetAsVariant(const QVariant &value);
    void SetValue(const QVariant &value) { SetAsVariant(value); }
    void SetAsString(const QString &value);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);          // currency fields round halves to even
    void SetAsCurrency(Currency value);
    void SetAsBoolean(bool value);
    void Clear();                            // to NULL

    // The text shown: OnGetText when assigned, else the display mask over the
    // value (numeric kinds), else AsString. NULL shows "".
    QString DisplayText() const;
    // The text an editor starts from (no mask).
    QString Text() const;
    // What an editor stores: OnSetText when assigned, else SetAsString.
    void SetText(const QString &text);
    // Whether an editor may let the character through: digits, sign and
    // decimal point for numbers (and 'e' for floats), anything for text.
    bool IsValidChar(QChar c) const;

    // Any record of the dataset's current order, without moving (painting):
    // recNo counts from 1 like RecNo(); the current record gives its edit buffer.
    QVariant ValueAt(int recNo) const;
    bool IsNullAt(int recNo) const;
    QString DisplayTextAt(int recNo) const;

    // Hooks, as the windows set them.
    std::function<void(TQmField *field, QString &text, bool displayText)> OnGetText;
    std::function<void(TQmField *field, const QString &text)> OnSetText;
    std::function<void(TQmField *field)> OnChange;

private:
    friend class TQmDataSet;
    friend struct TQmDataSetPrivate;
    TQmField(TQmDataSet *dataSet, const QString &name, int index);
    QString formatValue(const QVariant &value) const;
    QString textOf(const QVariant &value, bool display) const;

    TQmDataSet *m_dataSet = nullptr;
    QString m_name;
    int m_index = -1;
    TQmFieldKind m_kind = TQmFieldKind::String;
    QString m_className;
    int m_size = 0;
    bool m_calculated = false;
    QString m_originTable;
    QString m_originColumn;
    QString m_displayLabel;
    QString m_displayFormat;
    bool m_visible = true;
    Qt::Alignment m_alignment;
    int m_displayWidth = 0;
    bool m_readOnly = false;
    bool m_columnReadOnly = false;   // an expression or another table's column of a writable query
    bool m_required = false;
};
