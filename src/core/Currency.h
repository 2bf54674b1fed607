#pragma once
// Money and four-decimal quantities as fixed point: a 64-bit count of
// ten-thousandths, so sums of prices never drift the way doubles do.
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

class Currency
{
public:
    static constexpr std::int64_t Scale = 10000;

    // Every operation that makes a value checks its range: a result beyond
    // what 64 bits of ten-thousandths hold raises EConvertError ("数值超出范围")
    // instead of wrapping, so a save that meets one rolls back.
    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) { Currency c; c.m_raw = raw; return c; }
    // A raw count of ten-thousandths worked out in wider arithmetic.
    static Currency fromWideRaw(__int128 raw);
    static Currency fromInt(std::int64_t units);
    // Rounds to four decimals, halves to even (as an assignment to currency did).
    static Currency fromDouble(double value);
    // Decimal text with "." and an optional exponent ("1.5E3"), blanks around
    // it allowed; more than four decimals round halves to even. Raises
    // EConvertError on anything else.
    static Currency fromString(const QString &text);
    // As fromString, answering false instead of raising.
    static bool tryParse(const QString &text, Currency *out);
    // numerator / denominator as a count of ten-thousandths, rounded halves to
    // even: for a sum of products kept exact and divided once. Raises on zero.
    static Currency fromQuotient(__int128 numerator, __int128 denominator);
    // A database or dataset value: NULL and empty text are 0; numbers via double.
    static Currency fromVariant(const QVariant &value);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // The value to bind into a REAL column.
    QVariant toVariant() const { return toDouble(); }
    // Plain decimal without trailing zeros: "2.5", "10", "-0.0001".
    QString toString() const;
    // Rounded to a number of decimals, halves away from zero (display rounding).
    Currency roundedAway(int decimals) const;
    bool isZero() const { return m_raw == 0; }

    Currency operator-() const;
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    // Rounded halves to even.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;   // also raises on a zero divisor
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }
    constexpr auto operator<=>(const Currency &) const = default;

private:
    std::int64_t m_raw = 0;
};

// Number-to-text for anything written or shown as a plain number: at most 15
// significant digits, plain decimal (never an exponent), "." as decimal mark,
// no trailing zeros. QVariant's own conversion gives "1e+06" and
// "0.30000000000000004".
QString FloatToText(double value);
// A database or dataset value as text: NULL is empty, floating-point numbers
// by FloatToText, everything else as Qt writes it.
QString VariantToText(const QVariant &value);
