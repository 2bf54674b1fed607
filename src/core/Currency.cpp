#include "Currency.h"

#include "QmErrors.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Divides with rounding halves to even.
std::int64_t divRoundEven(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        q -= 1;
        r += den;
    }
    const __int128 twice = 2 * r;
    if (twice > den || (twice == den && (q & 1)))
        q += 1;
    return std::int64_t(q);
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("无效的数值"));
    // Extended precision, rounded to nearest even, as the x87 unit did.
    const long double scaled = static_cast<long double>(value) * 10000.0L;
    if (std::fabs(scaled) > static_cast<long double>(std::numeric_limits<std::int64_t>::max()))
        throw EConvertError(QStringLiteral("数值超出范围"));
    return fromRaw(static_cast<std::int64_t>(std::nearbyintl(scaled)));
}

bool Currency::tryParse(const QString &text, Currency *out)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    __int128 units = 0;
    int digits = 0;
    bool anyDigit = false;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
        units = units * 10 + (t[i++].unicode() - u'0');
        anyDigit = true;
        if (units > (__int128(1) << 100))
            return false;
    }
    __int128 frac = 0;
    __int128 fracScale = 1;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            if (digits < 30) {
                frac = frac * 10 + (t[i].unicode() - u'0');
                fracScale *= 10;
                ++digits;
            }
            ++i;
            anyDigit = true;
        }
    }
    if (!anyDigit || i != t.size())
        return false;
    const __int128 raw = units * Scale + divRoundEven(frac * Scale, fracScale);
    if (raw > std::numeric_limits<std::int64_t>::max())
        return false;
    if (out)
        *out = fromRaw(negative ? -std::int64_t(raw) : std::int64_t(raw));
    return true;
}

Currency Currency::fromString(const QString &text)
{
    Currency c;
    if (!tryParse(text, &c))
        throw EConvertError(QStringLiteral("“%1”不是有效的数值").arg(text));
    return c;
}

Currency Currency::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString s = value.toString();
        return s.trimmed().isEmpty() ? Currency() : fromString(s);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(value.toLongLong());
    default:
        return fromDouble(value.toDouble());
    }
}

QString Currency::toString() const
{
    const bool negative = m_raw < 0;
    const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(m_raw)
                                          : static_cast<unsigned long long>(m_raw);
    QString s = QString::number(a / Scale);
    unsigned long long frac = a % Scale;
    if (frac) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return negative ? u'-' + s : s;
}

Currency Currency::roundedAway(int decimals) const
{
    if (decimals >= 4)
        return *this;
    std::int64_t unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    const std::int64_t a = m_raw < 0 ? -m_raw : m_raw;
    const std::int64_t r = (a + unit / 2) / unit * unit;
    return fromRaw(m_raw < 0 ? -r : r);
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(divRoundEven(__int128(m_raw) * o.m_raw, Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0)
        throw EConvertError(QStringLiteral("除数为零"));
    return fromRaw(divRoundEven(__int128(m_raw) * Scale, o.m_raw));
}

QString FloatToText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);   // d.dddddddddddddde±x: 15 significant digits
    QString text = QString::fromLatin1(buf);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const int e = text.indexOf(u'e');
    const int exponent = text.mid(e + 1).toInt();
    QString digits = text.left(e).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out;
    if (exponent < 0) {
        out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (exponent + 1 >= digits.size()) {
        out = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        out = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return negative ? u'-' + out : out;
}
