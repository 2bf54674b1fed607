/*
 * Keeps the process-wide date, time and Boolean text formats and builds and checks the program's
 * dotted date texts. DateToStr, TimeToStr and TryStrToDate read the format globals on every call,
 * so changing them affects all later conversions. The KipDateText helpers work on the fixed layout
 * "YYYY.MM.DD": they write '.' literally and cut parts at positions 0, 5 and 8. NormalizeDate and
 * NormalizeBound bring loose parts into that layout, and ClampToRange compares zero-padded texts
 * as strings, rebuilding an out-of-range value through mergeBound and NormalizeDate.
 */
#include "KipDateText.h"

#include "QmClock.h"

#include <algorithm>

QString ShortDateFormat = QStringLiteral("YYYY.MM.DD");
QString ShortTimeFormat = QStringLiteral("HH:NN:SS");
QChar DateSeparator = u'.';
QChar TimeSeparator = u':';
QChar DecimalSeparator = u'.';
QStringList TrueBoolStrs = {QStringLiteral("True"), QStringLiteral("T")};
QStringList FalseBoolStrs = {QStringLiteral("False")};

void InitDateTextFormats()
{
    ShortDateFormat = QStringLiteral("YYYY.MM.DD");
    ShortTimeFormat = QStringLiteral("HH:NN:SS");
    DateSeparator = u'.';
    TimeSeparator = u':';
    TrueBoolStrs = {QStringLiteral("True"), QStringLiteral("T")};
    FalseBoolStrs = {QStringLiteral("False")};
}

namespace {

// The program's format letters in Qt's notation; "/" and ":" stand for the
// process-wide separators, every other character is literal.
QString toQtFormat(const QString &format)
{
    QString out;
    for (QChar c : format) {
        // Upper-casing first lets "yyyy" and "YYYY" both map, so "YYYY.MM.DD" becomes
        // "yyyy.MM.dd"; the dot is no letter and stays as it is, while any other letter is quoted
        // so Qt prints it literally.
        switch (c.toUpper().unicode()) {
        case 'Y': out += u'y'; break;
        case 'M': out += u'M'; break;
        case 'D': out += u'd'; break;
        case 'H': out += u'H'; break;
        case 'N': out += u'm'; break;
        case 'S': out += u's'; break;
        case '/': out += DateSeparator; break;
        case ':': out += TimeSeparator; break;
        default:
            if (c.isLetter())
                out += u'\'' + QString(c) + u'\'';
            else
                out += c;
        }
    }
    return out;
}

} // namespace

QString DateToStr(const QDate &date)
{
    return date.toString(toQtFormat(ShortDateFormat));
}

QString TimeToStr(const QTime &time)
{
    return time.toString(toQtFormat(ShortTimeFormat));
}

bool TryStrToDate(const QString &text, QDate *date)
{
    // Exactly three parts are needed and each must pass IsDigits; "12.5" or an empty text fail
    // here without touching *date.
    const QStringList parts = text.trimmed().split(DateSeparator);
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), IsDigits))
        return false;
    // The order of year, month and day follows the first letter of each in the format.
    const QString upper = ShortDateFormat.toUpper();
    // Each letter is paired with its first index and sorted by it, so "YYYY.MM.DD" gives Y, M, D
    // and "DD.MM.YYYY" gives D, M, Y; a letter missing from the format gets index -1 and takes the
    // first part.
    QList<std::pair<qsizetype, QChar>> order;
    for (QChar letter : {u'Y', u'M', u'D'})
        order.append({upper.indexOf(letter), letter});
    std::sort(order.begin(), order.end());
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 3; ++i) {
        // A part TextToInt cannot read becomes 0, which then fails the checks below.
        const int v = TextToInt(parts[i]).value_or(0);
        switch (order[i].second.unicode()) {
        case 'Y':
            // A one- or two-digit year is added to the current century: with today's year in
            // 2000..2099, "7" or "07" gives 2007.
            y = parts[i].size() <= 2 ? QmToday().year() / 100 * 100 + v : v;
            break;
        case 'M': m = v; break;
        default: d = v;
        }
    }
    const QDate result(y, m, d);
    // QDate rejects impossible days such as month 2 day 30; the explicit check also refuses years
    // below 1.
    if (y < KipDateText::MinYear || !result.isValid())
        return false;
    if (date)
        *date = result;
    return true;
}

bool TryStrToBool(const QString &text, bool *value)
{
    const QString t = text.trimmed();
    bool result = false;
    bool ok = true;
    if (TrueBoolStrs.contains(t, Qt::CaseInsensitive))
        result = true;
    else if (FalseBoolStrs.contains(t, Qt::CaseInsensitive))
        result = false;
    else
        result = t.toDouble(&ok) != 0;
    if (ok && value)
        *value = result;
    return ok;
}

namespace KipDateText {

QString RepeatText(int count, const QString &text)
{
    return count > 0 ? text.repeated(count) : QString();
}

QString PadLeft(const QString &s, int len, QChar ch)
{
    len = std::max(len, 0);
    // The text is cut to len before padding, so PadLeft("12345", 3, '0') keeps "123" and
    // PadLeft("7", 2, '0') gives "07"; a negative len yields an empty text.
    return s.left(len).rightJustified(len, ch);
}

QString PadRight(const QString &s, int len, QChar ch)
{
    len = std::max(len, 0);
    return s.left(len).leftJustified(len, ch);
}

QString IntToStrZero(int n, int len)
{
    return PadLeft(QString::number(n), len, u'0');
}

bool SplitFirst(QString &s, QString &head, const QString &sep)
{
    const qsizetype at = s.indexOf(sep);
    if (at < 0) {
        head = s;
        s.clear();
    } else {
        head = s.left(at);
        s = s.mid(at + sep.size());
    }
    return !head.isEmpty();
}

int DaysInMonth(int year, int month)
{
    if (year < MinYear || year > MaxYear)
        return 31;
    const QDate first(year, month, 1);
    return first.isValid() ? first.daysInMonth() : 31;
}

QString YearPart(const QString &s) { return s.mid(0, 4); }
QString MonthPart(const QString &s) { return s.mid(5, 2); }
QString DayPart(const QString &s) { return s.mid(8, 2); }

QString FormatYearMonth(int year, int month)
{
    return IntToStrZero(year, 4) + u'.' + IntToStrZero(month, 2);
}

QString FormatYearMonthText(const QString &ys, const QString &ms)
{
    return PadRight(ys, 4, u'0') + u'.' + PadLeft(ms, 2, u'0');
}

QString FormatDateInts(int year, int month, int day, bool full)
{
    if (full || day > 0)
        return FormatYearMonth(year, month) + u'.' + IntToStrZero(day, 2);
    if (month > 0)
        return FormatYearMonth(year, month);
    if (year <= 0)
        return {};
    return IntToStrZero(year, 4);
}

QString FormatDateTexts(const QString &ys, const QString &ms, const QString &ds, bool full)
{
    if (full || !ds.isEmpty())
        return FormatYearMonthText(ys, ms) + u'.' + PadLeft(ds, 2, u'0');
    if (!ms.isEmpty())
        return FormatYearMonthText(ys, ms);
    if (!ys.isEmpty())
        return PadRight(ys, 4, u'0');
    return {};
}

QString NormalizeDate(const QString &ys, const QString &ms, const QString &ds, bool roll)
{
    // A typed 20 is the year 2000: the year is filled up on the right.
    // Year 0 and years past 9999 are no dates; a four-character year text would
    // also turn 10000 into 1000, so the year is held inside 1..9999.
    int year = Clamp(StrToIntDef(PadRight(ys, 4, u'0'), 0), MinYear, MaxYear);
    if (ms.isEmpty())
        return IntToStrZero(year, 4);

    int month = StrToIntDef(ms, 0);
    // Month 25 gives year + 2 and month 1; month 24 first gives month 0, which becomes December of
    // year + 1.
    if (month > 12) {
        year += month / 12;
        month %= 12;
        if (month == 0) {
            month = 12;
            --year;
        }
    } else if (month <= 0) {
        // Division truncates toward zero: month -1 gives year - 1 and November, month -12 gives
        // year - 2 and December; a month text that is no number counts as 0.
        year += (month - 12) / 12;   // month 0 is December of the year before
        month = month % 12 + 12;
    }
    const QDate lowest(MinYear, 1, 1), highest(MaxYear, 12, 31);
    if (year < MinYear || year > MaxYear) {
        // Carried past the first or last year: stop at that end of the calendar.
        const QDate end = year < MinYear ? lowest : highest;
        return ds.isEmpty() ? FormatYearMonth(end.year(), end.month())
                            : FormatDateInts(end.year(), end.month(), end.day(), true);
    }
    if (ds.isEmpty())
        return FormatYearMonth(year, month);

    const int day = StrToIntDef(ds, 0);
    const int last = DaysInMonth(year, month);
    QDate date;
    // Without roll the day sticks to the month's first or last day; with roll, day 0 is the last
    // day of the previous month and day 30 of 2001.02 becomes 2001.03.02.
    if (day < 1)
        date = QDate(year, month, 1).addDays(roll ? day - 1 : 0);
    else if (day > last)
        date = QDate(year, month, last).addDays(roll ? day - last : 0);
    else
        date = QDate(year, month, day);
    date = std::clamp(date, lowest, highest);
    return FormatDateInts(date.year(), date.month(), date.day(), true);
}

bool IsDateText(const QString &s)
{
    return s.size() == 10 && TryStrToDate(s, nullptr);
}

int StrToIntDef(const QString &s, int def)
{
    return TextToInt(s).value_or(def);
}

int Clamp(int v, int lo, int hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

bool InRange(int v, int lo, int hi)
{
    return lo <= v && v <= hi;
}

QString NormalizeBound(const QString &s)
{
    QString rest = s.trimmed();
    if (rest.isEmpty())
        return {};
    QString head;
    SplitFirst(rest, head, QStringLiteral("."));
    const int year = std::min(StrToIntDef(head, 0), MaxYear);
    SplitFirst(rest, head, QStringLiteral("."));
    int month = StrToIntDef(head, 0);
    int day = 0;
    // A missing or unreadable month also leaves the day at 0, so "2021.13.5" becomes "2021" and
    // "2021.2.30" becomes "2021.02.28"; an unreadable year with no month gives an empty text.
    if (month < 1 || month > 12)
        month = 0;
    else
        day = std::min(StrToIntDef(rest, 0), DaysInMonth(year, month));
    return FormatDateInts(year, month, day, false);
}

namespace {

// The bound's parts as far as the compared prefix reached, the value's beyond it.
QString mergeBound(const QString &bound, const QString &s, qsizetype k)
{
    // k is the compared prefix length: below 6 only the year was compared, up to 8 the month too.
    // ClampToRange("2030.05.10", "", "2025") has k 4 and yields "2025.05.10".
    if (k < 6)
        return NormalizeDate(YearPart(bound), MonthPart(s), DayPart(s));
    if (k <= 8)
        return NormalizeDate(YearPart(bound), MonthPart(bound), DayPart(s));
    return NormalizeDate(YearPart(bound), MonthPart(bound), DayPart(bound));
}

} // namespace

QString ClampToRange(const QString &s, const QString &minDate, const QString &maxDate)
{
    if (s.isEmpty())
        return minDate;
    // Texts shorter than a year are filled on the right, so "20" becomes "2000". Comparing as
    // strings works because every part is zero-padded to a fixed width, and the maximum is checked
    // before the minimum.
    const QString v = s.size() < 4 ? PadRight(s, 4, u'0') : s;
    if (!maxDate.isEmpty()) {
        const qsizetype k = std::min(v.size(), maxDate.size());
        if (v.left(k) > maxDate.left(k))
            return mergeBound(maxDate, v, k);
    }
    if (!minDate.isEmpty()) {
        const qsizetype k = std::min(v.size(), minDate.size());
        if (v.left(k) < minDate.left(k))
            return mergeBound(minDate, v, k);
    }
    return v;
}

} // namespace KipDateText
