#pragma once
// Small text, date and code helpers. Texts are QString: positions and lengths
// count characters, so a Chinese character is one position and a separator
// can never match half of one. The date and time texts are the database's
// storage format ("YYYY.MM.DD", "HH:NN:SS"), taken from the program's clock.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// n blanks; none for n <= 0.
QString Spaces(int n);
// after false: the text before the first sep (all of text when sep is absent);
// after true: the text after the first sep (empty when sep is absent).
QString SplitAt(const QString &text, const QString &sep, bool after);
// text from position from (counted from 1) to its end.
QString CopyFrom(const QString &text, int from);
// The n-th (from 1) sep-separated field; empty beyond the last field, for
// n <= 0 and for an empty text. An empty field is returned as empty.
QString GetPart(const QString &text, const QString &sep, int n);
// The text after the first left up to the next right (empty when left is
// absent; the rest of the text when no right follows).
QString Between(const QString &text, const QString &left, const QString &right);

// One of the ASCII digits 0-9 (not a full-width or other script's digit).
bool IsAsciiDigit(QChar c);
// Not empty and only the ASCII digits 0-9.
bool IsDigits(const QString &s);
// The classic integer conversion: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, nothing after; 32-bit range
// (a hexadecimal number may use all 32 bits and then reads as negative).
std::optional<int> TextToInt(const QString &s);
// A whole number as the database and the fields hold it: blanks around, an
// optional sign, decimal digits, 64-bit range.
std::optional<qint64> TextToInt64(const QString &s);
// s converts by TextToInt and, unless allowNegative, is not negative.
bool IsInteger(const QString &s, bool allowNegative);
// The next code of an alphanumeric counter, see QmText.cpp.
QString IncCode(const QString &code);
// The next number of a counter kept as text: the greatest of texts that are
// all digits, compared by value whatever their length or leading zeros, plus
// one, as decimal text without leading zeros; whenNone when no text is all
// digits. Never overflows: the digits are counted up as text.
QString NextNumberAfter(const QStringList &texts, const QString &whenNone);
// n random characters of 0-9 and a-z.
QString RandomText(int n);

QString TodayStr();               // "YYYY.MM.DD"
QString ThisMonthStr();           // "YYYY.MM"
QString TodayPlusDays(int n);     // "YYYY.MM.DD", n may be negative
QString TodayPlusYears(int n);    // year + n, then today's ".MM.DD" (not checked as a date)
QString NowHourMinStr();          // "HH:NN"
QString NowTimeStr();             // "HH:NN:SS"

// GBK at the borders that need bytes (the error log, text resources), written
// as GB18030, its superset, so no character is ever lost.
QByteArray ToGbk(const QString &text);
QString FromGbk(const QByteArray &bytes);
