#pragma once
// Compact storage of a dataset's records: per cell an 8-byte slot and a 1-byte
// tag, rows in fixed-size chunks (no copying as the result grows), text as
// UTF-8 in an append-only arena the slot points into. A list of 100,000
// records costs a few hundred bytes each instead of a QVariant per value.
// Rows are never moved or freed while the store lives: a row's number is its
// identity (the dataset's bookmark).
#include <QByteArrayView>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class QmRowStore
{
public:
    enum Tag : std::uint8_t { Null = 0, Int = 1, Float = 2, Text = 3, Blob = 4 };

    // How a value is kept: NULL, a whole number (bool and every integer type),
    // a floating number, bytes (QByteArray) or text (anything else, as text).
    static Tag tagOf(const QVariant &v);

    void reset(int columns);
    int columns() const { return m_columns; }
    int rowCount() const { return m_rows; }

    // A new row, every cell NULL, key 0.
    int addRow();
    std::int64_t key(int row) const { return m_keys[chunk(row)][offset(row)]; }
    void setKey(int row, std::int64_t key) { m_keys[chunk(row)][offset(row)] = key; }

    Tag tag(int row, int col) const { return Tag(tagPtr(row)[col]); }
    std::int64_t intAt(int row, int col) const { return std::int64_t(slotPtr(row)[col]); }
    double floatAt(int row, int col) const
    {
        double d;
        std::memcpy(&d, &slotPtr(row)[col], sizeof d);
        return d;
    }
    QByteArrayView bytesAt(int row, int col) const;

    void setNull(int row, int col) { tagPtr(row)[col] = Null; }
    void setInt(int row, int col, std::int64_t v)
    {
        slotPtr(row)[col] = std::uint64_t(v);
        tagPtr(row)[col] = Int;
    }
    void setFloat(int row, int col, double v)
    {
        std::memcpy(&slotPtr(row)[col], &v, sizeof v);
        tagPtr(row)[col] = Float;
    }
    void setBytes(int row, int col, const char *data, int size, Tag tag = Text)
    {
        slotPtr(row)[col] = reinterpret_cast<std::uintptr_t>(putBytes(data, size));
        tagPtr(row)[col] = tag;
    }

    // The cell (fromRow, col) of from, into (row, col) here as it is kept
    // there: no conversion through QVariant, the bytes copied into this store.
    void copyCell(int row, int col, const QmRowStore &from, int fromRow);

    // As QVariant: qint64, double, QString (Text) or QByteArray (Blob); NULL invalid.
    QVariant value(int row, int col) const;
    void setValue(int row, int col, const QVariant &v);

    // Bytes held by the store (for the benchmark's memory figure).
    std::size_t bytesUsed() const;

private:
    static constexpr int ChunkShift = 10;
    static constexpr int ChunkRows = 1 << ChunkShift;
    static constexpr std::size_t ArenaBlock = 256 * 1024;

    static int chunk(int row) { return row >> ChunkShift; }
    static int offset(int row) { return row & (ChunkRows - 1); }
    std::uint64_t *slotPtr(int row) const { return m_slots[chunk(row)].get() + std::size_t(offset(row)) * m_columns; }
    std::uint8_t *tagPtr(int row) const { return m_tags[chunk(row)].get() + std::size_t(offset(row)) * m_columns; }
    const char *putBytes(const char *data, int size);

    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::unique_ptr<std::uint64_t[]>> m_slots;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_tags;
    std::vector<std::unique_ptr<std::int64_t[]>> m_keys;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::size_t> m_blockSizes;
    char *m_free = nullptr;
    std::size_t m_freeLeft = 0;
};
