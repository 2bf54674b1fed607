/*
 * Implements Currency's checked fixed-point arithmetic, its parsing and text output, and the
 * plain-number formatting of doubles. Each operation that makes a value works in __int128 and
 * passes the result through inRange, which raises EConvertError beyond ±int64 max. Rounding
 * divisions go through divRoundEven. Parsing is done in two steps: readDecimal collects the digits
 * and a point position, and toTenThousandths rounds them to a raw count. FloatToText and
 * VariantToText do not use Currency.
 */
#include "Currency.h"

#include "QmErrors.h"
#include "QmText.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void outOfRange()
{
    throw EConvertError(QStringLiteral("数值超出范围"));
}

// The raw value of a result, checked against the range.
std::int64_t inRange(__int128 raw)
{
    // The range is symmetric, so int64 min is rejected and negating any accepted value stays
    // representable.
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < -std::numeric_limits<std::int64_t>::max())
        outOfRange();
    return std::int64_t(raw);
}

// Divides with rounding halves to even.
std::int64_t divRoundEven(__int128 num, __int128 den)
{
    // A positive divisor lets the adjustment below turn truncation into floor division.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    // C++ division truncates toward zero, so q is moved down to the floor to keep r in [0, den):
    // -7/2 gives q -3, r -1, which becomes q -4, r 1.
    if (r < 0) {
        q -= 1;
        r += den;
    }
    const __int128 twice = 2 * r;
    // An exact half goes to the even quotient: 5/2 stays 2, 7/2 becomes 4, and -7/2 stays -4.
    if (twice > den || (twice == den && (q & 1)))
        q += 1;
    return inRange(q);
}

// Digits of a decimal number without sign: the value is 0.digits x 10^point.
struct DecimalDigits
{
    QString digits;
    int point = 0;
};

// Reads [digits][.digits][e[+-]digits], the whole text; false on anything else.
bool readDecimal(QStringView t, DecimalDigits *out)
{
    qsizetype i = 0;
    bool any = false;
    // Each integer digit moves the point one place: "12.5" gives digits "125" and point 2, that is
    // 0.125×10^2.
    for (; i < t.size() && IsAsciiDigit(t[i]); ++i, any = true) {
        out->digits += t[i];
        ++out->point;
    }
    if (i < t.size() && t[i] == u'.')
        for (++i; i < t.size() && IsAsciiDigit(t[i]); ++i, any = true)
            out->digits += t[i];
    // At least one digit must appear before or after the mark, so "" and "." fail.
    if (!any)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool minus = false;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            minus = t[i++] == u'-';
        int exponent = 0;
        bool anyExponent = false;
        for (; i < t.size() && IsAsciiDigit(t[i]); ++i, anyExponent = true) {
            exponent = exponent * 10 + (t[i].unicode() - u'0');
            // Beyond this the value is far out of range or rounds to zero anyway.
            if (exponent > 100)
                exponent = 100;
        }
        if (!anyExponent)
            return false;
        out->point += minus ? -exponent : exponent;
    }
    // Any trailing character rejects the whole text.
    return i == t.size();
}

// Rounds 0.digits x 10^point to ten-thousandths, halves to even.
bool toTenThousandths(const DecimalDigits &d, std::int64_t *raw)
{
    // For "1.23456" (digits 123456, point 1), keep is 5, which gives value 12345 before rounding;
    // a keep below 0 runs no loop and leaves 0.
    const int keep = d.point + 4;   // digits that make up the whole ten-thousandths
    __int128 value = 0;
    for (int i = 0; i < keep; ++i) {
        value = value * 10 + (i < d.digits.size() ? d.digits[i].unicode() - u'0' : 0);
        // The check runs after each digit, so a long integer part fails before __int128 could
        // overflow.
        if (value > std::numeric_limits<std::int64_t>::max())
            return false;
    }
    if (keep >= 0 && keep < d.digits.size()) {
        const int first = d.digits[keep].unicode() - u'0';
        bool restNonZero = false;
        for (qsizetype i = keep + 1; i < d.digits.size() && !restNonZero; ++i)
            restNonZero = d.digits[i] != u'0';
        // The first dropped digit decides the rounding, and a 5 with only zeros after it goes to
        // even: 12345|6 becomes 12346, and 2|5 stays 2.
        if (first > 5 || (first == 5 && (restNonZero || (value & 1))))
            ++value;
    }
    if (value > std::numeric_limits<std::int64_t>::max())
        return false;
    *raw = std::int64_t(value);
    return true;
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("无效的数值"));
    // Extended precision, rounded to nearest even, as the x87 unit did.
    const long double scaled = static_cast<long double>(value) * 10000.0L;
    // Rejects large magnitudes before the cast to __int128; inRange then checks the rounded value.
    if (std::fabs(scaled) > static_cast<long double>(std::numeric_limits<std::int64_t>::max()))
        outOfRange();
    return fromRaw(inRange(static_cast<__int128>(std::nearbyintl(scaled))));
}

Currency Currency::fromWideRaw(__int128 raw)
{
    return fromRaw(inRange(raw));
}

Currency Currency::fromInt(std::int64_t units)
{
    // fromInt(2) gives raw 20000; anything above 922337203685477 units raises.
    return fromRaw(inRange(__int128(units) * Scale));
}

Currency Currency::operator-() const
{
    return fromRaw(inRange(-__int128(m_raw)));
}

Currency Currency::operator+(Currency o) const
{
    return fromRaw(inRange(__int128(m_raw) + o.m_raw));
}

Currency Currency::operator-(Currency o) const
{
    return fromRaw(inRange(__int128(m_raw) - o.m_raw));
}

bool Currency::tryParse(const QString &text, Currency *out)
{
    QStringView t = QStringView(text).trimmed();
    bool negative = false;
    // The sign is read here, so readDecimal sees unsigned text; "+-1" and "-" alone fail.
    if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) {
        negative = t[0] == u'-';
        t = t.mid(1);
    }
    DecimalDigits d;
    std::int64_t raw = 0;
    if (!readDecimal(t, &d) || !toTenThousandths(d, &raw))
        return false;
    // A null out makes the call a pure validity check.
    if (out)
        *out = fromRaw(negative ? -raw : raw);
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
        // Blank text counts as zero rather than a parse error.
        return s.trimmed().isEmpty() ? Currency() : fromString(s);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integer types stay exact; every other type goes through double.
        return fromInt(value.toLongLong());
    default:
        return fromDouble(value.toDouble());
    }
}

QString Currency::toString() const
{
    const bool negative = m_raw < 0;
    // The unsigned subtraction is valid because raw is never int64 min. For raw -25000: a is
    // 25000, the fraction 5000 pads to "5000" and trims to "5", giving "-2.5". Raw 1 gives
    // "0.0001".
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
    __int128 unit = 1;
    // unit is 10^(4-decimals), and negative decimals count as 0. With decimals 2, raw 12345 gives
    // (12345+50)/100×100 = 12300, that is 1.23, and raw 12350 gives 1.24.
    for (int i = std::max(decimals, 0); i < 4; ++i)
        unit *= 10;
    const __int128 a = m_raw < 0 ? -__int128(m_raw) : __int128(m_raw);
    const __int128 r = (a + unit / 2) / unit * unit;
    return fromRaw(inRange(m_raw < 0 ? -r : r));
}

Currency Currency::operator*(Currency o) const
{
    // The product of two raws carries Scale twice, so one division by Scale restores it:
    // 15000×25000/10000 = 37500, so 1.5×2.5 is 3.75.
    return fromRaw(divRoundEven(__int128(m_raw) * o.m_raw, Scale));
}

Currency Currency::fromQuotient(__int128 numerator, __int128 denominator)
{
    if (denominator == 0)
        throw EConvertError(QStringLiteral("除数为零"));
    return fromRaw(divRoundEven(numerator, denominator));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0)
        throw EConvertError(QStringLiteral("除数为零"));
    // The numerator is scaled first, so 1/3 gives 10000×10000/30000, which rounds to 3333.
    return fromRaw(divRoundEven(__int128(m_raw) * Scale, o.m_raw));
}

QString FloatToText(double value)
{
    // Zero and non-finite values both give "0".
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // QString::number ignores the process locale, so the mark stays "." even
    // where the C library's printf would write ",".
    QString text = QString::number(value, 'e', 14);   // d.dddddddddddddde±x: 15 significant digits
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype e = text.indexOf(u'e');
    const int exponent = text.mid(e + 1).toInt();
    // The digits lose the point and their trailing zeros, keeping at least one.
    QString digits = text.left(e).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out;
    // 1e6 gives digits "1" and exponent 6, hence "1000000". 0.1+0.2 gives digits "3" and exponent
    // -1, hence "0.3". 12.5 gives digits "125" and exponent 1, hence "12.5".
    if (exponent < 0)
        out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    else if (exponent + 1 >= digits.size())
        out = digits + QString(exponent + 1 - digits.size(), u'0');
    else
        out = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    return negative ? u'-' + out : out;
}

QString VariantToText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToText(value.toDouble());
    case QMetaType::QByteArray:
        // Byte arrays are decoded as UTF-8.
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}
