#pragma once
// The dataset's client-side filter: the text windows and the filter dialog
// build ("Fspmc like '*阿莫*' and Lsj >= 5 and Lsj <= 20"), parsed into
// conditions, then tested against each record in memory. Never turned into SQL.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

struct QmFilterCondition
{
    enum Op { Eq, Ne, Lt, Gt, Le, Ge, Like };
    QString field;
    Op op = Eq;
    QString value;       // quotes removed, doubled quotes made single
    bool quoted = false; // the value was written as text
};

// Grammar: condition { AND condition }; condition: field op value; field: a
// name or [a name]; op: = <> != < > <= >= LIKE; value: 'text' ('' is a quote)
// or a number. Keywords without case. An empty or blank text is no condition.
// Raises EQmError on anything else.
std::vector<QmFilterCondition> ParseFilter(const QString &filter);

// A text folded for comparing without case, as UTF-8: every character
// folded the way QString's case-insensitive comparisons fold it. Two texts
// are equal without case exactly when their folded forms are the same bytes,
// and one contains, begins or ends with another exactly when its folded form
// does with the other's; so a list is matched on bytes, no QString per row.
std::string FoldedUtf8(QStringView text);
// The same for UTF-8 text, appended to out (ASCII text without any QString).
void AppendFoldedUtf8(QByteArrayView utf8, std::string &out);

// like with * or % for any run of characters, letters without case.
class QmLikePattern
{
public:
    explicit QmLikePattern(const QString &pattern = QString());
    // folded: the text as FoldedUtf8 gives it.
    bool matchesFolded(std::string_view folded) const;

private:
    std::vector<std::string> m_parts;   // the folded literal runs between wildcards
    bool m_anchoredStart = true;
    bool m_anchoredEnd = true;
};

// A text as a quoted filter value: in quotes, a quote inside doubled, so that
// whatever the user typed is compared as typed.
QString QuotedFilterText(const QString &text);
