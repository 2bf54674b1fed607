/*
 * Text helpers that cut and split QString values by character position, parse integers in two
 * strict forms, advance counters kept as text, format the program clock's date and time in the
 * database's storage formats, and convert between Unicode and GB18030 bytes. The splitting helpers
 * share one separator search in which an empty separator never matches, so SplitAt and GetPart
 * treat it as absent. Encoding goes through Qt's codecs and falls back to iconv only when Qt has
 * no GB18030 codec.
 */
#include "QmText.h"

#include "QmClock.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <iconv.h>

namespace {
// Position of sep in text, -1 when absent; an empty separator never matches.
qsizetype findSep(const QString &text, const QString &sep)
{
    return sep.isEmpty() ? -1 : text.indexOf(sep);
}

// Answers 0-15 for an ASCII digit or a-f/A-F, and -1 for anything else; lower-casing first lets
// one range check serve both letter cases.
int hexValue(QChar c)
{
    if (IsAsciiDigit(c))
        return c.unicode() - '0';
    const char16_t l = QChar::toLower(c.unicode());
    return (l >= u'a' && l <= u'f') ? l - u'a' + 10 : -1;
}

// Converts with glibc's iconv where Qt was built without ICU.
QByteArray iconvConvert(const char *to, const char *from, const QByteArray &in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    // The buffer allows four output bytes per input byte plus slack; the truncate keeps only what
    // iconv wrote, dstLeft being the unused tail.
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}
} // namespace

QString Spaces(int n)
{
    return n > 0 ? QString(n, u' ') : QString();
}

QString SplitAt(const QString &text, const QString &sep, bool after)
{
    const qsizetype at = findSep(text, sep);
    if (at < 0)
        return after ? QString() : text;
    return after ? text.mid(at + sep.size()) : text.left(at);
}

QString CopyFrom(const QString &text, int from)
{
    // A from below 1 counts as 1, so CopyFrom(t, 0) answers all of t; a from past the end answers
    // empty.
    return text.mid(qMax(from, 1) - 1);
}

QString GetPart(const QString &text, const QString &sep, int n)
{
    QString part;
    QString rest = text;
    // Each pass drops one field from the front and the n-th pass keeps its field. Example: "a,,b"
    // with "," and n 2: the first pass cuts "a", the second finds the separator at 0 and keeps an
    // empty field.
    for (; !rest.isEmpty() && n > 0; --n) {
        const qsizetype at = findSep(rest, sep);
        if (at >= 0) {
            if (n == 1)
                part = rest.left(at);
            rest = rest.mid(at + sep.size());
        } else {
            if (n == 1)
                part = rest;
            // With no separator left, the rest is the last field; clearing it ends the loop, so
            // any larger n answers empty.
            rest.clear();
        }
    }
    return part;
}

QString Between(const QString &text, const QString &left, const QString &right)
{
    // Example: "x[ab]y" with "[" and "]" first gives "ab]y", then the part before "]", which is
    // "ab".
    return SplitAt(SplitAt(text, left, true), right, false);
}

bool IsDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), IsAsciiDigit);
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<int> TextToInt(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    const bool hex = i < s.size() && s[i] == u'$';
    if (hex)
        ++i;
    if (i == s.size())
        return std::nullopt;
    // Decimal stops at the 32-bit range; hexadecimal may fill all 32 bits.
    const qint64 limit = hex ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const int digit = hex ? hexValue(s[i]) : (IsAsciiDigit(s[i]) ? s[i].unicode() - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        // Checking after every digit keeps value far inside qint64, since it never exceeds
        // 0xFFFFFFFF before the next multiply.
        if (value > limit)
            return std::nullopt;
    }
    // Example: "-2147483648" accumulates 2147483648, negated and cut to 32 bits as 0x80000000,
    // which reads as the smallest int; "$FFFFFFFF" reads as -1.
    const quint32 bits = quint32(negative ? -value : value);
    return int(qint32(bits));
}

std::optional<qint64> TextToInt64(const QString &s)
{
    const QStringView t = QStringView(s).trimmed();
    qsizetype i = 0;
    const bool negative = !t.isEmpty() && t[0] == u'-';
    if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    // Accumulated negatively, so the smallest value fits too.
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        if (!IsAsciiDigit(t[i]))
            return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, t[i].unicode() - u'0', &value))
            return std::nullopt;
    }
    // Negating the negative total fails only for 9223372036854775808 written without a minus sign,
    // which lies outside the 64-bit range.
    if (!negative && __builtin_mul_overflow(value, -1, &value))
        return std::nullopt;
    return value;
}

bool IsInteger(const QString &s, bool allowNegative)
{
    const std::optional<int> value = TextToInt(s);
    // Hexadecimal text counts too, so "$FFFFFFFF" reads as -1 and is refused unless negatives are
    // allowed.
    return value && (allowNegative || *value >= 0);
}

// Counts from the right, each position running 0-9 then A-Z; Z wraps to 0 and
// carries to the left. Anything else (lower case, punctuation, Chinese) ends
// the walk unchanged, so a code's fixed prefix is never touched. Trailing
// blanks are dropped first.
QString NextNumberAfter(const QStringList &texts, const QString &whenNone)
{
    QString greatest;   // without leading zeros; "0" for zero
    bool found = false;
    for (const QString &text : texts) {
        if (!IsDigits(text))
            continue;
        qsizetype first = 0;
        // Leading zeros are stripped but the last digit is kept, so "000" becomes "0" and "007"
        // becomes "7".
        while (first < text.size() - 1 && text[first] == u'0')
            ++first;
        const QString number = text.mid(first);
        // Same length: the text order is the order of the values.
        if (!found || number.size() > greatest.size() || (number.size() == greatest.size() && number > greatest))
            greatest = number;
        found = true;
    }
    if (!found)
        return whenNone;
    qsizetype i = greatest.size() - 1;
    // One is added as text: trailing 9s turn to 0 and the carry lands on the first other digit, or
    // a new leading 1. Example: "1299" gives "1300", "999" gives "1000".
    while (i >= 0 && greatest[i] == u'9')
        greatest[i--] = u'0';
    if (i < 0)
        greatest.prepend(u'1');
    else
        greatest[i] = QChar(greatest[i].unicode() + 1);
    return greatest;
}

QString IncCode(const QString &code)
{
    QString next = code;
    // Any character at or below the blank, control characters included, is chopped from the end
    // before counting.
    while (!next.isEmpty() && next.back() <= u' ')
        next.chop(1);
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        const QChar c = next[i];
        // Example: "A09" becomes "A0A"; "A0Z" becomes "A10" as Z wraps to 0 and the carry raises
        // the 0; "ab" stays unchanged because a lower-case letter ends the walk. An all-Z code
        // wraps to all zeros without growing.
        if ((c >= u'0' && c <= u'8') || (c >= u'A' && c <= u'Y')) {
            next[i] = QChar(c.unicode() + 1);
            break;
        }
        if (c == u'9') {
            next[i] = u'A';
            break;
        }
        if (c != u'Z')
            break;
        next[i] = u'0';
    }
    return next;
}

QString RandomText(int n)
{
    static constexpr char16_t chars[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(chars[QRandomGenerator::global()->bounded(36)]);
    return s;
}

QString TodayStr()
{
    return QmToday().toString(QStringLiteral("yyyy.MM.dd"));
}

QString ThisMonthStr()
{
    return QmToday().toString(QStringLiteral("yyyy.MM"));
}

QString TodayPlusDays(int n)
{
    return QmToday().addDays(n).toString(QStringLiteral("yyyy.MM.dd"));
}

QString TodayPlusYears(int n)
{
    const QDate today = QmToday();
    return QString::number(today.year() + n) + today.toString(QStringLiteral(".MM.dd"));
}

QString NowHourMinStr()
{
    return QmNow().toString(QStringLiteral("HH:mm"));
}

QString NowTimeStr()
{
    return QmNow().toString(QStringLiteral("HH:mm:ss"));
}

QByteArray ToGbk(const QString &text)
{
    // isValid is false when Qt has no GB18030 codec; only then does iconv convert, from the text's
    // UTF-8 form.
    QStringEncoder encoder("GB18030");
    if (encoder.isValid())
        return encoder(text);
    return iconvConvert("GB18030", "UTF-8", text.toUtf8());
}

QString FromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    if (decoder.isValid())
        return decoder(bytes);
    return QString::fromUtf8(iconvConvert("UTF-8", "GB18030", bytes));
}
