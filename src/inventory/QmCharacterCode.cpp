/*
 * Turns names into input codes from a shipped table. Parse splits the table's GBK text into lines
 * of four fields and indexes each line under its one or two leading characters. Code looks each
 * character of a text up in that index. GetCharacterCode parses the resource on first use and
 * keeps the table in keptTable until DropCharacterCodeTable clears it; a failed read keeps
 * nothing.
 */
#include "QmCharacterCode.h"

#include "QmErrors.h"
#include "QmPicRes.h"
#include "QmText.h"

#include <QStringView>
#include <optional>

namespace {
constexpr char16_t markers[4] = {u'①', u'②', u'③', u'④'};

// Trimmed of blanks and control characters (everything up to U+0020).
QStringView trimControls(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    // Code units up to U+0020 count as blanks, so tabs, carriage returns and zero characters are
    // trimmed too, and a field made only of them becomes empty.
    while (from < to && s[from].unicode() <= 0x20)
        ++from;
    while (to > from && s[to - 1].unicode() <= 0x20)
        --to;
    return s.sliced(from, to - from);
}

QString fieldText(QStringView raw)
{
    QString field = raw.toString();
    // Zero characters inside the field are removed before trimming, so padding in the middle of a
    // field disappears as well.
    field.remove(QChar(0));
    return trimControls(field).toString();
}

// The one character a trimmed piece of text holds, or 0.
char32_t singleCharacter(QStringView s)
{
    s = trimControls(s);
    // A surrogate pair counts as one character; a lone surrogate or more than one character gives
    // 0, so such a head indexes nothing.
    if (s.size() == 1 && !s[0].isSurrogate())
        return s[0].unicode();
    if (s.size() == 2 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[0], s[1]);
    return 0;
}

std::optional<TQmCharacterCodes> keptTable;
} // namespace

TQmCharacterCodes TQmCharacterCodes::Parse(const QByteArray &gbkText)
{
    TQmCharacterCodes table;
    const QString text = FromGbk(gbkText);
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        qsizetype at[4];
        qsizetype from = 0;
        bool complete = true;
        for (int k = 0; k < 4 && complete; ++k) {
            // Each marker is searched for only after the previous one, so markers out of order or
            // missing leave complete false and the line is skipped.
            at[k] = line.indexOf(QChar(markers[k]), from);
            complete = at[k] >= 0;
            from = at[k] + 1;
        }
        if (!complete)
            continue;
        // The first character, then the second character or blanks.
        const QStringView head = line.first(at[0]);
        // The first character takes two code units when it is a surrogate pair; the rest of the
        // head is the second character or blanks, and blanks give 0.
        const qsizetype firstLen = !head.isEmpty() && head[0].isHighSurrogate() && head.size() > 1 ? 2 : 1;
        const char32_t first = head.isEmpty() ? 0 : singleCharacter(head.first(firstLen));
        const char32_t second = head.size() > firstLen ? singleCharacter(head.sliced(firstLen)) : 0;
        if (!first && !second)
            continue;
        std::array<QString, 4> fields;
        for (int k = 0; k < 4; ++k) {
            const qsizetype end = k < 3 ? at[k + 1] : line.size();
            fields[k] = fieldText(line.sliced(at[k] + 1, end - at[k] - 1));
        }
        const int row = int(table.m_codes.size());
        table.m_codes.push_back(std::move(fields));
        // Only the first row to claim a character is indexed, so a later duplicate keeps its row
        // in m_codes but is never looked up.
        for (const char32_t ch : {first, second}) {
            if (ch && !table.m_index.contains(ch))
                table.m_index.insert(ch, row);
        }
    }
    return table;
}

QString TQmCharacterCodes::Code(const QString &text, int kind) const
{
    QString code;
    code.reserve(text.size());
    const bool validKind = kind >= 1 && kind <= 4;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // Full-width letters, digits and signs (Ｃ, １, －) are their ASCII
        // forms typed with a Chinese input method: they code as those.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFEE0));
        if (c.unicode() < 0x80) {
            code += c;
            continue;
        }
        char32_t ch = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ch = QChar::surrogateToUcs4(c, text[++i]);
        // A kind outside 1..4 still copies the ASCII characters but drops every other character.
        if (!validKind)
            continue;
        const auto found = m_index.constFind(ch);
        if (found != m_index.cend())
            code += m_codes[*found][kind - 1];
    }
    // Blank fields or ASCII blanks at either end of the text are trimmed from the joined code.
    return trimControls(code).toString();
}

QString GetCharacterCode(const QString &Text, int Kind)
{
    if (!keptTable) {
        // On failure keptTable stays empty, so the next call reads the resource again.
        try {
            keptTable = TQmCharacterCodes::Parse(
                ReadRccResource(QStringLiteral("QmCharacterCode.rcc"), QStringLiteral("txt/QmCharacterCode")));
        } catch (const EQmError &) {
            // Codes are a typing aid: without the table the name is still
            // saved, and its ASCII part still gives a code.
            return TQmCharacterCodes().Code(Text, Kind);
        }
    }
    return keptTable->Code(Text, Kind);
}

void DropCharacterCodeTable()
{
    // The next GetCharacterCode call parses the resource again.
    keptTable.reset();
}
