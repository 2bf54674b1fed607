#pragma once
// The dataset's client-side filter: the text windows and the filter dialog
// build ("Fspmc like '*阿莫*' and Lsj >= 5 and Lsj <= 20"), parsed into
// conditions, then tested against each record in memory. Never turned into SQL.
#include <QString>
#include <QStringList>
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

// like with * or % for any run of characters, letters without case.
class QmLikePattern
{
public:
    explicit QmLikePattern(const QString &pattern = QString());
    bool matches(const QString &text) const;

private:
    QStringList m_parts;   // the literal runs between wildcards
    bool m_anchoredStart = true;
    bool m_anchoredEnd = true;
};

// A text as a quoted filter value: in quotes, a quote inside doubled, so that
// whatever the user typed is compared as typed.
QString QuotedFilterText(const QString &text);
