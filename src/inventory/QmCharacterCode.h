#pragma once
// Input codes: the short codes staff type to find a product, member or
// dictionary entry, made from its name character by character. Kind 3 gives
// the pinyin initials (阿莫西林 → AMXL), kind 4 the first wubi key of each
// character (阿莫西林 → BASS); kinds 1 and 2 exist in the table but are empty.
//
// The code table ships as the resource txt/QmCharacterCode of
// QmCharacterCode.rcc in the program folder (made by tools/mkcharcode.py): a
// GBK text, one line per character:
//
//     <character><second character or two blanks>①<kind 1>②<kind 2>③<kind 3>④<kind 4>
//
// A field runs from after its marker to the next marker, the last one to the
// end of the line; zero bytes in a field are left out and the field is trimmed.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <vector>

class TQmCharacterCodes
{
public:
    // Parses a table's GBK text. A line without the four markers in order is
    // no entry. A character that starts several lines, or is the second
    // character of an earlier one, takes the first line's codes.
    static TQmCharacterCodes Parse(const QByteArray &gbkText);

    int Count() const { return int(m_codes.size()); }
    bool IsEmpty() const { return m_codes.empty(); }

    // The code of text for kind 1..4: ASCII characters are copied (full-width
    // ones U+FF01..U+FF5E as their ASCII forms), every other character is
    // replaced by its field of that kind; a character without a line
    // contributes nothing, as does every character for another kind. The
    // result is trimmed of blanks and control characters.
    QString Code(const QString &text, int kind) const;

private:
    QHash<char32_t, int> m_index;                  // character -> line
    std::vector<std::array<QString, 4>> m_codes;   // the four fields of each line
};

// The code of Text for Kind (3 pinyin initials, 4 wubi) from the shipped table.
// The table is read on first use and kept; while QmCharacterCode.rcc is missing
// or unreadable the table is empty (every Chinese character contributes
// nothing, no message) and the next call tries the file again.
QString GetCharacterCode(const QString &Text, int Kind);

// Forgets the kept table: the next GetCharacterCode reads the file again.
void DropCharacterCodeTable();
