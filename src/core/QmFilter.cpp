/*
 * Turns the filter text into conditions and matches text against like patterns. ParseFilter drives
 * FilterLexer, reading a name, an operator and a value for each condition and continuing while
 * "and" follows. Every error goes through fail, which raises EQmError quoting the whole filter.
 * FoldedUtf8 and AppendFoldedUtf8 fold rows into byte strings, and QmLikePattern folds its parts
 * the same way once, so each row is compared as bytes. QuotedFilterText writes values that value()
 * reads back as typed.
 */
#include "QmFilter.h"

#include "QmErrors.h"

#include <QStringList>

namespace {

[[noreturn]] void fail(const QString &filter, const QString &why)
{
    throw EQmError(QStringLiteral("过滤条件有误（%1）：%2").arg(why, filter));
}

// Keeps only a reference to the text, so the text must outlive the lexer; ParseFilter's filter
// argument does. Every read skips blanks first.
class FilterLexer
{
public:
    explicit FilterLexer(const QString &text) : m_text(text) {}

    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }

    // A name: letters, digits, '_' and anything beyond ASCII; or [any name].
    QString name()
    {
        skipBlanks();
        // A bracketed name runs to the first ']' and is trimmed, so "[ 单 价 ]" gives "单 价"; a name
        // in brackets cannot contain ']'.
        if (m_pos < m_text.size() && m_text[m_pos] == u'[') {
            const qsizetype end = m_text.indexOf(u']', m_pos + 1);
            if (end < 0)
                fail(m_text, QStringLiteral("缺少 ]"));
            const QString n = m_text.mid(m_pos + 1, end - m_pos - 1).trimmed();
            m_pos = end + 1;
            return n;
        }
        // Gives an empty name when the next character is not a name character; ParseFilter reports
        // that as a missing field.
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Reads a whole name and rewinds unless it equals word, so "andx" or "likeness" is never taken
    // as a keyword.
    bool keyword(QLatin1StringView word)
    {
        skipBlanks();
        const qsizetype save = m_pos;
        const QString n = name();
        if (n.compare(word, Qt::CaseInsensitive) == 0)
            return true;
        m_pos = save;
        return false;
    }

    bool op(QmFilterCondition::Op *out)
    {
        skipBlanks();
        // Two-character operators come before one-character ones, so "<=" is not read as "<"
        // followed by a stray "=".
        static const struct { const char *text; QmFilterCondition::Op op; } ops[] = {
            {"<>", QmFilterCondition::Ne}, {"!=", QmFilterCondition::Ne}, {"<=", QmFilterCondition::Le},
            {">=", QmFilterCondition::Ge}, {"=", QmFilterCondition::Eq},  {"<", QmFilterCondition::Lt},
            {">", QmFilterCondition::Gt},
        };
        for (const auto &o : ops) {
            const QLatin1StringView t(o.text);
            if (QStringView(m_text).mid(m_pos).startsWith(t)) {
                m_pos += t.size();
                *out = o.op;
                return true;
            }
        }
        if (keyword(QLatin1StringView("like"))) {
            *out = QmFilterCondition::Like;
            return true;
        }
        return false;
    }

    // 'text' with '' for a quote, or a number.
    bool value(QString *out, bool *quoted)
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            return false;
        // Inside quotes, two quotes in a row give one: "'it''s'" gives it's. A quote without its
        // partner raises.
        if (m_text[m_pos] == u'\'') {
            QString v;
            for (qsizetype i = m_pos + 1; i < m_text.size(); ++i) {
                if (m_text[i] != u'\'') {
                    v += m_text[i];
                } else if (i + 1 < m_text.size() && m_text[i + 1] == u'\'') {
                    v += u'\'';
                    ++i;
                } else {
                    m_pos = i + 1;
                    *out = v;
                    *quoted = true;
                    return true;
                }
            }
            fail(m_text, QStringLiteral("引号不成对"));
        }
        const qsizetype start = m_pos;
        if (m_text[m_pos] == u'-' || m_text[m_pos] == u'+')
            ++m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
            ++m_pos;
        bool ok = false;
        m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok || (m_pos < m_text.size() && isNameChar(m_text[m_pos]))) {
            // Rewinds on refusal, so ParseFilter reports a missing value for this field.
            m_pos = start;
            return false;
        }
        *out = m_text.mid(start, m_pos - start);
        *quoted = false;
        return true;
    }

private:
    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() > 127; }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::vector<QmFilterCondition> ParseFilter(const QString &filter)
{
    std::vector<QmFilterCondition> conditions;
    FilterLexer lex(filter);
    if (lex.atEnd())
        return conditions;
    do {
        QmFilterCondition c;
        c.field = lex.name();
        if (c.field.isEmpty())
            fail(filter, QStringLiteral("缺少字段名"));
        if (!lex.op(&c.op))
            fail(filter, QStringLiteral("字段 %1 后缺少比较符").arg(c.field));
        if (!lex.value(&c.value, &c.quoted))
            fail(filter, QStringLiteral("字段 %1 缺少比较值").arg(c.field));
        conditions.push_back(c);
    } while (lex.keyword(QLatin1StringView("and")));
    if (!lex.atEnd())
        fail(filter, QStringLiteral("多余的内容"));
    return conditions;
}

std::string FoldedUtf8(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // Joins a surrogate pair into one code point before folding, so characters beyond the BMP
        // fold too. They are written back as a pair.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            folded += QChar(QChar::highSurrogate(c));
            folded += QChar(QChar::lowSurrogate(c));
        } else {
            folded += QChar(char16_t(c));
        }
    }
    return folded.toStdString();
}

void AppendFoldedUtf8(QByteArrayView utf8, std::string &out)
{
    for (const char c : utf8) {
        // One byte at or above 0x80 sends the whole text through FoldedUtf8. Otherwise only A–Z is
        // lowered, which is all that folding changes in ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += FoldedUtf8(QString::fromUtf8(utf8));
            return;
        }
    }
    for (const char c : utf8)
        out += c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

QmLikePattern::QmLikePattern(const QString &pattern)
{
    QString p = pattern;
    // % and * are the same wildcard. "*阿莫*" splits into "", "阿莫", "" and anchors neither end;
    // "ab%cd" gives "ab" and "cd", anchored at both ends.
    p.replace(u'%', u'*');
    for (const QString &part : p.split(u'*'))
        m_parts.push_back(FoldedUtf8(part));
    m_anchoredStart = !p.startsWith(u'*');
    m_anchoredEnd = !p.endsWith(u'*');
}

bool QmLikePattern::matchesFolded(std::string_view text) const
{
    // A single part means the pattern had no wildcard, so the whole text must be equal.
    if (m_parts.size() == 1)
        return text == m_parts[0];
    // First part at the start, last at the end, the ones between in order.
    const std::string_view first = m_parts.front();
    const std::string_view last = m_parts.back();
    if (m_anchoredStart && !text.starts_with(first))
        return false;
    if (m_anchoredEnd && !text.ends_with(last))
        return false;
    std::size_t pos = m_anchoredStart ? first.size() : 0;
    // Stops the first and last parts from overlapping. Pattern "ab*ba" on "aba" passes both
    // checks, but 3 − 2 = 1 < 2, so it fails. The subtraction cannot underflow because ends_with
    // held.
    if (m_anchoredEnd && text.size() - last.size() < pos)
        return false;
    const std::size_t end = m_anchoredEnd ? text.size() - last.size() : text.size();
    // The parts between are found left to right at their earliest place and must end before the
    // last part starts. Empty parts from "**" are skipped.
    for (std::size_t i = m_anchoredStart ? 1 : 0; i < m_parts.size() - (m_anchoredEnd ? 1 : 0); ++i) {
        const std::string_view part = m_parts[i];
        if (part.empty())
            continue;
        const std::size_t at = text.find(part, pos);
        if (at == std::string_view::npos || at + part.size() > end)
            return false;
        pos = at + part.size();
    }
    return true;
}

QString QuotedFilterText(const QString &text)
{
    QString quoted = text;
    // "it's" becomes "'it''s'".
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}
