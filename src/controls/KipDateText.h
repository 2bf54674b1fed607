#pragma once
#include "QmText.h"
// Date texts of the program ("YYYY.MM.DD", "YYYY.MM", "YYYY") and the small text
// pieces the date edit builds them from. Positions count characters from 1.
//
// The unit also owns the process-wide date, time and Boolean text formats that
// every date text the program writes or parses relies on.
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

// Process-wide formats, in the program's own notation (Y, M, D, H, N, S).
extern QString ShortDateFormat;    // "YYYY.MM.DD"
extern QString ShortTimeFormat;    // "HH:NN:SS"
extern QChar DateSeparator;        // '.'
extern QChar TimeSeparator;        // ':'
extern QChar DecimalSeparator;     // '.', the number edits' decimal mark
extern QStringList TrueBoolStrs;   // "True", "T"
extern QStringList FalseBoolStrs;  // "False"

// Puts the formats above to the program's values; start-up calls it before any
// window is made (the variables also start with these values).
void InitDateTextFormats();

// Text conversions under the process-wide formats.
QString DateToStr(const QDate &date);
QString TimeToStr(const QTime &time);
// Year, month and day as numbers between DateSeparator, in ShortDateFormat's
// order; a year of one or two digits is taken in the current century.
bool TryStrToDate(const QString &text, QDate *date);
// A true or false string (any case) or a number (non-zero is true).
bool TryStrToBool(const QString &text, bool *value);

namespace KipDateText {

using ::CopyFrom;   // the core text helper serves here too
QString RepeatText(int count, const QString &text);
QString PadLeft(const QString &s, int len, QChar ch);
QString PadRight(const QString &s, int len, QChar ch);
QString IntToStrZero(int n, int len);
// Head = s up to the first sep, s = the rest after it (no sep: Head = s, s empty).
bool SplitFirst(QString &s, QString &head, const QString &sep);
int DaysInMonth(int year, int month);
QString YearPart(const QString &s);
QString MonthPart(const QString &s);
QString DayPart(const QString &s);
QString FormatYearMonth(int year, int month);
QString FormatYearMonthText(const QString &ys, const QString &ms);
QString FormatDateInts(int year, int month, int day, bool full);
QString FormatDateTexts(const QString &ys, const QString &ms, const QString &ds, bool full);
// A date text from its parts; a month out of 1..12 carries into the year, a day
// out of the month is clamped into it, or with roll carries into the months
// around. Years stay within 1..9999.
QString NormalizeDate(const QString &ys, const QString &ms, const QString &ds, bool roll = false);
bool IsDateText(const QString &s);
// s as a whole number (blanks around it allowed), def when it is none.
int StrToIntDef(const QString &s, int def);
int Clamp(int v, int lo, int hi);
bool InRange(int v, int lo, int hi);

// A period bound as "YYYY", "YYYY.MM" or "YYYY.MM.DD" (empty stays empty).
QString NormalizeBound(const QString &s);
// s moved inside [minDate, maxDate], compared part by part as far as both go.
QString ClampToRange(const QString &s, const QString &minDate, const QString &maxDate);

inline constexpr int MinYear = 1;
inline constexpr int MaxYear = 9999;

} // namespace KipDateText
