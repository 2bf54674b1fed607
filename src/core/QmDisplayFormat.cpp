/*
 * Formats a number for display by turning it into a Decimal magnitude plus a sign. format then
 * splits the mask into sections, picks the positive or negative one and parses it into a Section.
 * It rounds the digits to that section's most decimals, switches to the zero section when the
 * result is zero, and render writes the digits. An empty mask bypasses all this.
 */
#include "QmDisplayFormat.h"

#include <QStringList>
#include <cmath>

namespace {

// A magnitude as decimal digits: 0.d1d2d3... x 10^exponent, no leading or
// trailing zeros; no digits at all is zero.
struct Decimal
{
    QByteArray digits;
    int exponent = 0;
};

// Each leading zero removed lowers the exponent by one: "0012" with exponent 2 (0.0012×10²)
// becomes "12" with exponent 0, still 0.12.
void trimZeros(Decimal &d)
{
    int lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.remove(0, lead);
    d.exponent -= lead;
    while (!d.digits.isEmpty() && d.digits.back() == '0')
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.exponent = 0;
}

Decimal decimalOf(double value)
{
    Decimal d;
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value))
        return d;
    // 15 significant digits: what the stored double was meant to be.
    const QByteArray e = QByteArray::number(value, 'e', 14);   // d.dddddddddddddde+XX
    const int ePos = e.indexOf('e');
    d.digits = e.left(1) + e.mid(2, ePos - 2);
    d.exponent = e.mid(ePos + 1).toInt() + 1;
    trimZeros(d);
    return d;
}

Decimal decimalOf(Currency value)
{
    Decimal d;
    const std::int64_t raw = value.raw();
    // raw holds the value times 10⁴; negating in unsigned arithmetic keeps the lowest int64 from
    // overflowing. raw 123450 gives "123450" with exponent 2, trimmed to "12345", which is 12.345.
    const std::uint64_t mag = raw < 0 ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    d.digits = QByteArray::number(quint64(mag));
    d.exponent = int(d.digits.size()) - 4;
    trimZeros(d);
    return d;
}

// Keeps `decimals` digits after the point, halves away from zero.
Decimal rounded(Decimal d, int decimals)
{
    // keep counts the digits that stay. For 2.675 ("2675", exponent 1) and 2 decimals keep is 3;
    // digits[3] is '5', so "267" becomes "268". For 9.995 the carry turns "999" into "000", and a
    // '1' is prepended, giving 10.
    const int keep = d.exponent + decimals;
    if (keep >= d.digits.size())
        return d;
    // A negative keep means the first digit lies at least two places below the last kept one, so
    // the value is under half of that place and rounds to zero.
    if (keep < 0)
        return {};
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            d.digits[i] = char(d.digits[i] + 1);
        } else {
            d.digits.prepend('1');
            ++d.exponent;
        }
    }
    trimZeros(d);
    return d;
}

struct Section
{
    QString prefix, suffix;
    int intRequired = 0;      // '0' placeholders from the first one up to the point
    int decimalsMin = 0;      // up to the last '0' after the point
    int decimalsMax = 0;      // every placeholder after the point
    bool thousands = false;
    bool hasDigits = false;
};

// A ';' inside quotes does not split, and the quote characters stay in the section text so that
// parseSection sees them again.
QStringList splitSections(const QString &mask)
{
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << QString();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

Section parseSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    bool seenZeroBeforePoint = false;
    // Literal text up to the first placeholder or point goes to prefix; every later literal, even
    // one between placeholders, goes to suffix, so in "0 kg" " kg" is the suffix.
    QString *literal = &s.prefix;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            s.hasDigits = true;
            literal = &s.suffix;
            if (afterPoint) {
                ++s.decimalsMax;
                if (c == u'0')
                    s.decimalsMin = s.decimalsMax;
            } else if (c == u'0' || seenZeroBeforePoint) {
                seenZeroBeforePoint = true;
                ++s.intRequired;
            }
        } else if (c == u'.') {
            // Only the first point counts; a later one, like every ',', is
            // never printed.
            if (!afterPoint) {
                afterPoint = true;
                s.hasDigits = true;
                literal = &s.suffix;
            }
        } else if (c == u',') {
            s.thousands = true;
        } else {
            *literal += c;
        }
    }
    return s;
}

QString render(const Decimal &d, const Section &s)
{
    QString intPart;
    // Digit positions below the exponent form the integer part, padded with zeros: "12" with
    // exponent 4 gives "1200". A negative exponent leaves it empty and puts zeros before the
    // fraction: "5" with exponent -2 gives ".005".
    for (int i = 0; i < d.exponent; ++i)
        intPart += i < d.digits.size() ? QChar(d.digits[i]) : QChar(u'0');
    while (intPart.size() < s.intRequired)
        intPart.prepend(u'0');
    if (s.thousands)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    QString frac;
    for (int i = d.exponent; i < d.digits.size(); ++i)
        frac += i < 0 ? QChar(u'0') : QChar(d.digits[i]);
    while (frac.size() < s.decimalsMin)
        frac += u'0';
    return intPart + (frac.isEmpty() ? QString() : QStringLiteral(".") + frac);
}

QString format(const QString &mask, const Decimal &value, bool negative)
{
    const QStringList sections = splitSections(mask);
    bool minus = negative;
    QString text = sections[0];
    if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        text = sections[1];
        minus = false;
    }
    Section s = parseSection(text);
    Decimal d = rounded(value, s.decimalsMax);
    if (d.digits.isEmpty()) {
        // Zero after rounding: the zero section, or the positive one when it
        // has none (never the negative one).
        minus = false;
        s = parseSection(sections.size() > 2 && !sections[2].isEmpty() ? sections[2] : sections[0]);
    }
    // A section without placeholders or a point prints only its literals: a zero section "'nil'"
    // gives "nil".
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    return (minus ? QStringLiteral("-") : QString()) + s.prefix + render(d, s) + s.suffix;
}

} // namespace

QString FormatFloat(const QString &mask, double value)
{
    if (mask.isEmpty())
        return FloatToText(value);
    return format(mask, decimalOf(value), value < 0);
}

QString FormatCurr(const QString &mask, Currency value)
{
    if (mask.isEmpty())
        return value.toString();
    return format(mask, decimalOf(value), value.raw() < 0);
}
