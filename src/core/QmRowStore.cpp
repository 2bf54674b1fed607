/*
 * Implements the store's row allocation, byte arena and QVariant conversion. Rows are allocated
 * one chunk at a time: each chunk holds ChunkRows rows of 8-byte slots, 1-byte tags and one key
 * per row. A Text or Blob cell's slot holds the address of a length-prefixed copy in the arena,
 * and bytesAt follows that address. value and setValue convert through tagOf, while copyCell
 * copies between stores without QVariant.
 */
#include "QmRowStore.h"

#include <QString>

void QmRowStore::reset(int columns)
{
    *this = QmRowStore();
    m_columns = columns;
}

int QmRowStore::addRow()
{
    // offset is 0 when m_rows is a multiple of ChunkRows (0, 1024, 2048…), so a chunk is added
    // only when the previous one is full.
    if (offset(m_rows) == 0) {
        const std::size_t cells = std::size_t(ChunkRows) * std::size_t(std::max(m_columns, 1));
        m_slots.emplace_back(new std::uint64_t[cells]);
        m_tags.emplace_back(new std::uint8_t[cells]);
        m_keys.emplace_back(new std::int64_t[ChunkRows]);
    }
    const int row = m_rows++;
    // New arrays are uninitialised and only the tags are cleared, so a slot is meaningful only
    // once its tag says Int, Float, Text or Blob.
    std::memset(tagPtr(row), Null, std::size_t(m_columns));
    setKey(row, 0);
    return row;
}

const char *QmRowStore::putBytes(const char *data, int size)
{
    // Each text is its length (4 bytes) followed by its bytes.
    const std::size_t need = sizeof(std::uint32_t) + std::size_t(size);
    // If a record does not fit, the rest of the current block is abandoned. A new block is
    // ArenaBlock or larger, e.g. a 300,000-byte text gets a 300,004-byte block.
    if (need > m_freeLeft) {
        const std::size_t blockSize = std::max(ArenaBlock, need);
        m_blocks.emplace_back(new char[blockSize]);
        m_blockSizes.push_back(blockSize);
        m_free = m_blocks.back().get();
        m_freeLeft = blockSize;
    }
    char *p = m_free;
    const std::uint32_t len = std::uint32_t(size);
    // memcpy is used because records are packed back to back, so p need not be aligned for
    // uint32_t.
    std::memcpy(p, &len, sizeof len);
    if (size > 0)
        std::memcpy(p + sizeof len, data, std::size_t(size));
    m_free += need;
    m_freeLeft -= need;
    return p;
}

QByteArrayView QmRowStore::bytesAt(int row, int col) const
{
    // The caller must know the tag is Text or Blob, since the slot is read as the arena address
    // stored by setBytes.
    const char *p = reinterpret_cast<const char *>(std::uintptr_t(slotPtr(row)[col]));
    std::uint32_t len;
    std::memcpy(&len, p, sizeof len);
    return QByteArrayView(p + sizeof len, qsizetype(len));
}

void QmRowStore::copyCell(int row, int col, const QmRowStore &from, int fromRow)
{
    const Tag t = from.tag(fromRow, col);
    switch (t) {
    case Null:
        setNull(row, col);
        return;
    case Int:
        setInt(row, col, from.intAt(fromRow, col));
        return;
    case Float:
        setFloat(row, col, from.floatAt(fromRow, col));
        return;
    case Text:
    case Blob: {
        // The bytes are copied into this store's arena, so the copy does not depend on from
        // staying alive.
        const QByteArrayView b = from.bytesAt(fromRow, col);
        setBytes(row, col, b.data(), int(b.size()), t);
        return;
    }
    }
}

QVariant QmRowStore::value(int row, int col) const
{
    switch (tag(row, col)) {
    case Null:
        return QVariant();
    case Int:
        return QVariant(qint64(intAt(row, col)));
    case Float:
        return QVariant(floatAt(row, col));
    case Text: {
        const QByteArrayView b = bytesAt(row, col);
        return QVariant(QString::fromUtf8(b.data(), b.size()));
    }
    case Blob:
        return QVariant(bytesAt(row, col).toByteArray());
    }
    return QVariant();
}

QmRowStore::Tag QmRowStore::tagOf(const QVariant &v)
{
    // A null variant of any type, such as a null QString, is stored as Null.
    if (!v.isValid() || v.isNull())
        return Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Int;
    case QMetaType::Double:
    case QMetaType::Float:
        return Float;
    case QMetaType::QByteArray:
        return Blob;
    default:
        return Text;
    }
}

void QmRowStore::setValue(int row, int col, const QVariant &v)
{
    switch (tagOf(v)) {
    case Null:
        setNull(row, col);
        return;
    case Int:
        setInt(row, col, v.toLongLong());
        return;
    case Float:
        setFloat(row, col, v.toDouble());
        return;
    case Blob: {
        const QByteArray b = v.toByteArray();
        setBytes(row, col, b.constData(), int(b.size()), Blob);
        return;
    }
    case Text: {
        const QByteArray b = v.toString().toUtf8();
        setBytes(row, col, b.constData(), int(b.size()), Text);
        return;
    }
    }
}

std::size_t QmRowStore::bytesUsed() const
{
    // Counts chunk capacity, not used rows: for 3 columns each chunk costs 1024 × (3 × 9 + 8) =
    // 35,840 bytes. The arena is counted by whole block sizes.
    std::size_t total = m_slots.size() * std::size_t(ChunkRows)
                        * (std::size_t(std::max(m_columns, 1)) * (sizeof(std::uint64_t) + 1) + sizeof(std::int64_t));
    for (std::size_t s : m_blockSizes)
        total += s;
    return total;
}
