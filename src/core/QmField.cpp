/*
 * Reads and writes one column of a dataset through the dataset's private part d. A read takes the
 * current value (the edit buffer while editing) or a row of the current view, then shapes it by
 * the field's kind. A write first turns the value into the kind's stored form with convertIn, then
 * puts it in the edit buffer, marks the field and the record changed, runs OnChange, recomputes
 * the calculated fields and notifies. Calculated fields are written only while the dataset is in
 * dsCalcFields. Text that does not fit a numeric or boolean kind raises EConvertError.
 */
#include "QmField.h"

#include "QmDataSetPrivate.h"
#include "QmDisplayFormat.h"
#include "QmErrors.h"
#include "QmText.h"

#include <cmath>

namespace {

// A NULL variant becomes an invalid one, so callers need to test only isValid().
QVariant numberOrNull(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v : QVariant();
}

bool isNumberType(const QVariant &v)
{
    const QmRowStore::Tag t = QmRowStore::tagOf(v);
    return t == QmRowStore::Int || t == QmRowStore::Float;
}

bool isIntegerType(const QVariant &v)
{
    return QmRowStore::tagOf(v) == QmRowStore::Int;
}

// The double passes through Currency and comes back holding only what Currency keeps, the four
// decimals the kind is read back with.
double currencyRounded(double value)
{
    return Currency::fromDouble(value).toDouble();
}

qint64 parseInteger(const QString &text)
{
    // The error message quotes the untrimmed text as given.
    const std::optional<qint64> v = TextToInt64(text);
    if (!v)
        throw EConvertError(QStringLiteral("'%1' 不是有效的整数值").arg(text));
    return *v;
}

double parseFloat(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' 不是有效的浮点数值").arg(text));
    return v;
}

bool parseBoolean(const QString &text)
{
    // Trimmed and case-insensitive: "yes" and "t" give true, "n" gives false, and "2" throws.
    const QString t = text.trimmed();
    for (const char *yes : {"True", "T", "1", "Yes", "Y"})
        if (t.compare(QLatin1StringView(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char *no : {"False", "F", "0", "No", "N"})
        if (t.compare(QLatin1StringView(no), Qt::CaseInsensitive) == 0)
            return false;
    throw EConvertError(QStringLiteral("'%1' 不是有效的布尔值").arg(text));
}

// A value as it is stored for a field of the given kind.
QVariant convertIn(TQmFieldKind kind, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    const bool text = v.typeId() == QMetaType::QString;
    // Blank text stores NULL in every kind except String, which keeps it as text.
    const bool blank = text && v.toString().trimmed().isEmpty();
    switch (kind) {
    case TQmFieldKind::String:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return FloatToText(v.toDouble());
        // The same words parseBoolean accepts, so the text reads back as a boolean.
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return v.toString();
    case TQmFieldKind::Integer:
        if (blank)
            return QVariant();
        if (text)
            return parseInteger(v.toString());
        if (isIntegerType(v))
            return v.toLongLong();
        // nearbyint uses the current rounding mode, halves to even by default: 2.5 stores 2 and
        // 3.5 stores 4.
        return qint64(std::nearbyint(v.toDouble()));
    case TQmFieldKind::Float:
        if (blank)
            return QVariant();
        return text ? parseFloat(v.toString()) : v.toDouble();
    case TQmFieldKind::Currency:
        if (blank)
            return QVariant();
        return text ? Currency::fromString(v.toString()).toDouble() : currencyRounded(v.toDouble());
    case TQmFieldKind::Boolean:
        if (blank)
            return QVariant();
        // Booleans are stored as the integers 0 and 1.
        return qint64(text ? parseBoolean(v.toString()) : v.toBool());
    case TQmFieldKind::Blob:
        // Text goes in as UTF-8 bytes, which textOf reads back with fromUtf8.
        return text ? v.toString().toUtf8() : v.toByteArray();
    }
    return v;
}

} // namespace

TQmField::TQmField(TQmDataSet *dataSet, const QString &name, int index)
    : m_dataSet(dataSet), m_name(name), m_index(index)
{
}

const char *DeclTypeOf(TQmFieldKind kind)
{
    // Indexed by the enumerator's value, so this list must follow the order of TQmFieldKind.
    static const char *const declFor[] = {"TEXT", "INTEGER", "DOUBLE", "REAL", "BOOLEAN", "BLOB"};
    return declFor[int(kind)];
}

bool TQmField::IsNumeric() const
{
    return m_kind == TQmFieldKind::Integer || m_kind == TQmFieldKind::Float || m_kind == TQmFieldKind::Currency;
}

void TQmField::SetDisplayFormat(const QString &mask)
{
    m_displayFormat = mask;
}

Qt::Alignment TQmField::Alignment() const
{
    // A zero alignment means none was set.
    if (m_alignment)
        return m_alignment;
    return (IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool TQmField::CanModify() const
{
    if (ReadOnly())
        return false;
    // A calculated field can be set even when the dataset itself cannot be modified.
    return m_calculated || m_dataSet->CanModify();
}

bool TQmField::IsValidChar(QChar c) const
{
    // An input method's full-width or other script's digits would pass a
    // wider test and then fail the conversion.
    const bool digit = IsAsciiDigit(c);
    switch (m_kind) {
    case TQmFieldKind::Integer:
        return digit || c == u'+' || c == u'-';
    case TQmFieldKind::Float:
        return digit || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
    case TQmFieldKind::Currency:
        return digit || c == u'+' || c == u'-' || c == u'.';
    default:
        return true;
    }
}

// --- reading ---

bool TQmField::IsNull() const
{
    const QVariant v = m_dataSet->d->currentValue(m_index);
    return !v.isValid() || v.isNull();
}

QVariant TQmField::AsVariant() const
{
    const QVariant v = numberOrNull(m_dataSet->d->currentValue(m_index));
    // Currency comes back rounded, and Float always as a double even when stored as an integer.
    // Text and other values pass unchanged.
    if (m_kind == TQmFieldKind::Currency && isNumberType(v))
        return currencyRounded(v.toDouble());
    if (m_kind == TQmFieldKind::Float && isNumberType(v))
        return v.toDouble();
    return v;
}

QString TQmField::AsString() const
{
    return textOf(AsVariant(), false);
}

int TQmField::AsInteger() const
{
    // The 64-bit value is cast down, with no range check.
    return int(AsLargeInt());
}

qint64 TQmField::AsLargeInt() const
{
    // NULL gives 0, a double is rounded half to even, and text is parsed and may raise
    // EConvertError.
    const QVariant v = AsVariant();
    if (!v.isValid())
        return 0;
    if (isIntegerType(v))
        return v.toLongLong();
    if (isNumberType(v))
        return qint64(std::nearbyint(v.toDouble()));
    return parseInteger(v.toString());
}

double TQmField::AsFloat() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return 0;
    if (isNumberType(v))
        return v.toDouble();
    return parseFloat(v.toString());
}

Currency TQmField::AsCurrency() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return Currency();
    if (isIntegerType(v))
        return Currency::fromInt(v.toLongLong());
    if (isNumberType(v))
        return Currency::fromDouble(v.toDouble());
    return Currency::fromString(v.toString());
}

bool TQmField::AsBoolean() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return false;
    if (isNumberType(v))
        return v.toDouble() != 0;
    return parseBoolean(v.toString());
}

QString TQmField::textOf(const QVariant &value, bool display) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isNumberType(value)) {
        // Boolean fields store numbers, and those show as True or False rather than as 1 or 0.
        if (m_kind == TQmFieldKind::Boolean)
            return value.toDouble() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        // The mask applies only to display text, never to the text an editor starts from.
        if (display && !m_displayFormat.isEmpty()) {
            if (m_kind == TQmFieldKind::Currency)
                return FormatCurr(m_displayFormat, Currency::fromDouble(value.toDouble()));
            return FormatFloat(m_displayFormat, value.toDouble());
        }
        if (isIntegerType(value))
            return QString::number(value.toLongLong());
        if (m_kind == TQmFieldKind::Currency)
            return Currency::fromDouble(value.toDouble()).toString();
        return FloatToText(value.toDouble());
    }
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QString TQmField::formatValue(const QVariant &value) const
{
    // Currency is rounded before the mask sees it, so the mask formats the same value AsVariant
    // gives.
    QVariant v = numberOrNull(value);
    if (m_kind == TQmFieldKind::Currency && isNumberType(v))
        v = currencyRounded(v.toDouble());
    return textOf(v, true);
}

QString TQmField::DisplayText() const
{
    if (OnGetText) {
        // The hook gets AsString's unmasked text and may replace it. The flag tells it the text is
        // for display.
        QString text = AsString();
        OnGetText(const_cast<TQmField *>(this), text, true);
        return text;
    }
    return formatValue(m_dataSet->d->currentValue(m_index));
}

QString TQmField::Text() const
{
    if (OnGetText) {
        QString text = AsString();
        OnGetText(const_cast<TQmField *>(this), text, false);
        return text;
    }
    return AsString();
}

QVariant TQmField::ValueAt(int recNo) const
{
    // recNo counts from 1 while the view counts from 0, so record 1 is view row 0.
    const QVariant v = numberOrNull(m_dataSet->d->valueAtView(recNo - 1, m_index));
    if (m_kind == TQmFieldKind::Currency && isNumberType(v))
        return currencyRounded(v.toDouble());
    return v;
}

bool TQmField::IsNullAt(int recNo) const
{
    return !ValueAt(recNo).isValid();
}

QString TQmField::DisplayTextAt(int recNo) const
{
    if (OnGetText) {
        // The hook starts from unmasked text, as in DisplayText.
        QString text = textOf(ValueAt(recNo), false);
        OnGetText(const_cast<TQmField *>(this), text, true);
        return text;
    }
    return formatValue(m_dataSet->d->valueAtView(recNo - 1, m_index));
}

// --- writing ---

void TQmField::SetAsVariant(const QVariant &value)
{
    TQmDataSetPrivate *d = m_dataSet->d.get();
    d->checkActive();
    const QString name = m_dataSet->DataSetName();
    // During calculation only calculated fields may be set. The value goes to the edit buffer or
    // to the store's row being calculated, with no change flag, OnChange or notification.
    if (d->state == dsCalcFields) {
        if (!m_calculated)
            throw EDatabaseError(QStringLiteral("%1：计算过程中不能修改字段 '%2'").arg(name, m_name));
        const QVariant v = convertIn(m_kind, value);
        if (d->calcInBuffer)
            d->buffer[m_index] = v;
        else
            d->store.setValue(d->calcRow, m_index, v);
        return;
    }
    if (!d->editing())
        throw EDatabaseError(QStringLiteral("%1：数据集不在编辑或插入状态，不能修改字段 '%2'").arg(name, m_name));
    if (ReadOnly())
        throw EDatabaseError(QStringLiteral("%1：字段 '%2' 不能修改").arg(name, m_name));
    // Conversion comes first, so text that fails leaves the buffer and its flags untouched.
    // calcBuffer runs after OnChange, so calculated fields see any values the handler also set.
    d->buffer[m_index] = convertIn(m_kind, value);
    d->changed[m_index] = true;
    d->modified = true;
    if (OnChange)
        OnChange(this);
    d->calcBuffer();
    d->notify(TQmDataSetPrivate::Event::Record, 0, this);
}

void TQmField::SetAsString(const QString &value)
{
    SetAsVariant(value);
}

void TQmField::SetAsInteger(qint64 value)
{
    SetAsVariant(QVariant(value));
}

void TQmField::SetAsFloat(double value)
{
    SetAsVariant(QVariant(value));
}

void TQmField::SetAsCurrency(Currency value)
{
    // A string field gets Currency's own text. Other kinds get the double, which convertIn rounds
    // again for a Currency field.
    if (m_kind == TQmFieldKind::String)
        SetAsVariant(value.toString());
    else
        SetAsVariant(value.toDouble());
}

void TQmField::SetAsBoolean(bool value)
{
    SetAsVariant(QVariant(value));
}

void TQmField::Clear()
{
    SetAsVariant(QVariant());
}

void TQmField::SetText(const QString &text)
{
    // An assigned hook replaces storing completely, and it must set the value itself.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}
