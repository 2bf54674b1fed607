// Reading a few records of a large list again in place: after a write that
// changed some of the rows a list shows (the batches a sale took), the list
// takes them as stored without reading its 100,000 other rows again.
#include "QmDataSet.h"

#include "QmDataSetPrivate.h"
#include "QmErrors.h"
#include "QmSqliteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Hashes that agree where KeyCell::matches does: a number by its value
// (whole or not), text without regard to the case of ASCII letters.
std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    return (h ^ v) * 0x100000001b3ULL;
}

std::uint64_t hashNumber(double v)
{
    if (v == 0)
        v = 0;   // -0 and 0 are one value
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return mix(0x9e3779b97f4a7c15ULL, bits);
}

std::uint64_t hashText(QByteArrayView text)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : text)
        h = mix(h, std::uint8_t(lowerAscii(c)));
    return h;
}

std::uint64_t hashCell(const QmRowStore &store, int row, int col)
{
    switch (store.tag(row, col)) {
    case QmRowStore::Int:
        return hashNumber(double(store.intAt(row, col)));
    case QmRowStore::Float:
        return hashNumber(store.floatAt(row, col));
    case QmRowStore::Text:
        return hashText(store.bytesAt(row, col));
    default:
        return 1;
    }
}

// A key value as the database compares it with a column: numbers by value,
// text without regard to the case of ASCII letters (COLLATE NOCASE).
struct KeyCell
{
    bool null = false;
    bool number = false;
    double value = 0;
    QByteArray text;

    explicit KeyCell(const QVariant &v)
    {
        if (!v.isValid() || v.isNull()) {
            null = true;
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            number = true;
            value = v.toDouble();
            return;
        default:
            text = v.toString().toUtf8();
        }
    }

    std::uint64_t hash() const { return null ? 1 : number ? hashNumber(value) : hashText(text); }

    bool matches(const QmRowStore &store, int row, int col) const
    {
        switch (store.tag(row, col)) {
        case QmRowStore::Null:
            return null;
        case QmRowStore::Int:
            return number && double(store.intAt(row, col)) == value;
        case QmRowStore::Float:
            return number && store.floatAt(row, col) == value;
        case QmRowStore::Text: {
            if (null || number)
                return false;
            const QByteArrayView cell = store.bytesAt(row, col);
            return cell.size() == text.size()
                   && std::equal(cell.begin(), cell.end(), text.begin(),
                                 [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
        }
        default:
            return false;
        }
    }
};

// Two values of a cell as the store gives them: the same kind and value (a
// number compared bit for bit, so that -0 and 0 differ where a text shows it).
bool sameCell(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

} // namespace

// Where the records of a key are: the hash of every record's key cells
// beside its row, sorted, built at the first reading after the list was
// loaded (the list is read-only: only loading it again and these readings
// change its records) and kept up to date by the readings after it.
struct TQmQuery::KeyIndex
{
    std::vector<int> columns;
    std::vector<std::pair<std::uint64_t, int>> rows;

    static std::uint64_t hashOf(const QmRowStore &store, int row, const std::vector<int> &columns)
    {
        std::uint64_t h = 0;
        for (int col : columns)
            h = mix(h * 31, hashCell(store, row, col));
        return h;
    }
    std::uint64_t hashOf(const QmRowStore &store, int row) const { return hashOf(store, row, columns); }
    // Entries of single rows, kept in order.
    void insert(std::uint64_t h, int row)
    {
        const std::pair<std::uint64_t, int> e(h, row);
        rows.insert(std::lower_bound(rows.begin(), rows.end(), e), e);
    }
    void erase(std::uint64_t h, int row)
    {
        const std::pair<std::uint64_t, int> e(h, row);
        const auto it = std::lower_bound(rows.begin(), rows.end(), e);
        if (it != rows.end() && *it == e)
            rows.erase(it);
    }
};

TQmDataSet::MergedRecords TQmDataSet::MergeRecords(const std::vector<std::vector<int>> &found,
                                                   const std::vector<std::vector<QVariantList>> &rows)
{
    d->checkActive();
    CheckBrowseMode();
    const int oldCur = d->cur;
    const int currentRow = d->cur >= 0 ? d->view[std::size_t(d->cur)] : -1;
    const int dataFields = DataFieldCount();
    const int columns = d->store.columns();
    const auto write = [&](int row, const QVariantList &values) {
        for (int col = 0; col < dataFields && col < values.size(); ++col)
            d->store.setValue(row, col, values[col]);
        d->calcStoreRow(row);
    };
    // Columns whose values a rewrite changed (a sale changes the stock of a
    // batch, never its name or codes): the orders and folded texts of the
    // others still hold.
    std::vector<bool> changed(std::size_t(columns), false);
    const auto rewrite = [&](int row, const QVariantList &values) {
        QVariantList before;
        before.reserve(columns);
        for (int col = 0; col < columns; ++col)
            before << d->store.value(row, col);
        write(row, values);
        for (int col = 0; col < columns; ++col)
            if (!changed[std::size_t(col)] && !sameCell(before[col], d->store.value(row, col)))
                changed[std::size_t(col)] = true;
    };
    MergedRecords merged;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const std::vector<QVariantList> &fresh = rows[k];
        for (std::size_t i = 0; i < found[k].size(); ++i) {
            if (i < fresh.size())
                rewrite(found[k][i], fresh[i]);
            else
                merged.gone.push_back(found[k][i]);
        }
        for (std::size_t i = found[k].size(); i < fresh.size(); ++i) {
            const int row = d->store.addRow();
            write(row, fresh[i]);
            d->base.push_back(row);
            merged.added.push_back(row);
        }
    }
    const bool sameRecords = merged.added.empty() && merged.gone.empty();
    if (sameRecords)
        d->dropCaches(changed);
    else
        d->dropCaches();
    for (int row : merged.added) {
        bool shown = true;
        try {
            shown = !d->filterActive() || d->matchesFilter(row);
        } catch (const EQmBase &) {
            // A value the filter cannot compare: shown rather than lost from sight.
        }
        if (shown)
            d->view.push_back(row);
    }
    for (int row : merged.gone) {
        d->base.erase(std::remove(d->base.begin(), d->base.end(), row), d->base.end());
        d->view.erase(std::remove(d->view.begin(), d->view.end(), row), d->view.end());
    }
    if (!sameRecords)
        d->rebuildPos();

    // The current record stays current; when it left, the one now at its place.
    const bool stays = currentRow >= 0 && d->pos[std::size_t(currentRow)] >= 0;
    if (d->view.empty())
        d->cur = -1;
    else
        d->cur = stays ? d->pos[std::size_t(currentRow)] : std::clamp(oldCur, 0, int(d->view.size()) - 1);
    d->bof = d->cur <= 0;
    d->eof = d->view.empty();
    d->notify(TQmDataSetPrivate::Event::Change);
    if (!stays && AfterScroll)
        AfterScroll(this);
    return merged;
}

void TQmDataSet::ForgetRecords()
{
    d->checkActive();
    if (d->editing())
        throw EDatabaseError(DataSetName() + QStringLiteral("：记录正在编辑，不能清空列表"));
    d->clearRecords(d->store.columns());
    d->notify(TQmDataSetPrivate::Event::Change);
}

void TQmQuery::EmptyRecords()
{
    endPending();   // none while a record is in edit: editing read the whole list
    ForgetRecords();
    m_keyIndex.reset();
}

void TQmQuery::RestoreRecords(const RecordsCopy &copy)
{
    endPending();   // the copy is the whole list
    TQmDataSet::RestoreRecords(copy);
    m_keyIndex.reset();
}

void TQmQuery::RefreshRecords(const QString &rowsSql, const QStringList &keyFields, const QList<QVariantList> &keys)
{
    if (!Active() || keys.isEmpty())
        return;
    FinishLoading();   // a row still to come would join twice
    // A record read again keeps its key; a row new to a list that writes to
    // its table would have none.
    if (CanModify())
        throw EDatabaseError(DataSetName() + QStringLiteral("：只有只读的列表才能这样重读记录"));
    std::vector<int> keyColumns;
    for (const QString &name : keyFields)
        keyColumns.push_back(FieldByName(name)->Index());
    const int dataFields = DataFieldCount();

    // Kept prepared: a list read again this way is read again after every sale.
    QmSqliteStatement &statement = CachedStatement(rowsSql);
    if (sqlite3_column_count(statement.handle()) != dataFields)
        throw EDatabaseError(DataSetName() + QStringLiteral("：重读记录的语句与列表的列不符"));
    std::vector<std::vector<QVariantList>> rows;
    for (const QVariantList &key : keys) {
        if (key.size() != qsizetype(keyColumns.size()))
            throw EDatabaseError(DataSetName() + QStringLiteral("：重读记录的键值个数不符"));
        std::vector<QVariantList> fresh;
        statement.bindAll(key);
        try {
            while (statement.step()) {
                QVariantList values;
                for (int col = 0; col < dataFields; ++col)
                    values << statement.value(col);
                fresh.push_back(std::move(values));
            }
        } catch (...) {
            // A read left half way would hold the file's read lock.
            statement.reset();
            throw;
        }
        rows.push_back(std::move(fresh));
    }

    // The records of each key, in the query's order.
    const QmRowStore &store = Store();
    if (!m_keyIndex || m_keyIndex->columns != keyColumns) {
        m_keyIndex = std::make_shared<KeyIndex>();
        m_keyIndex->columns = keyColumns;
        m_keyIndex->rows.reserve(std::size_t(store.rowCount()));
        for (int row = 0; row < store.rowCount(); ++row)
            m_keyIndex->rows.emplace_back(m_keyIndex->hashOf(store, row), row);
        std::sort(m_keyIndex->rows.begin(), m_keyIndex->rows.end());
    }
    std::vector<std::vector<int>> found;
    for (const QVariantList &key : keys) {
        std::vector<KeyCell> cells;
        std::uint64_t h = 0;
        for (const QVariant &v : key) {
            cells.emplace_back(v);
            h = mix(h * 31, cells.back().hash());
        }
        std::vector<int> records;
        auto it = std::lower_bound(m_keyIndex->rows.begin(), m_keyIndex->rows.end(), std::make_pair(h, INT_MIN));
        for (; it != m_keyIndex->rows.end() && it->first == h; ++it) {
            bool all = true;
            for (std::size_t c = 0; c < cells.size() && all; ++c)
                all = cells[c].matches(store, it->second, keyColumns[c]);
            if (all)
                records.push_back(it->second);
        }
        found.push_back(std::move(records));
    }

    // The index follows: rows that left go, rows that joined come in, a
    // record whose key now reads otherwise moves.
    std::vector<std::pair<int, std::uint64_t>> before;
    for (const std::vector<int> &records : found)
        for (int row : records)
            before.emplace_back(row, m_keyIndex->hashOf(store, row));
    const MergedRecords merged = MergeRecords(found, rows);
    for (const auto &[row, h] : before) {
        const bool gone = std::find(merged.gone.begin(), merged.gone.end(), row) != merged.gone.end();
        if (gone || m_keyIndex->hashOf(store, row) != h) {
            m_keyIndex->erase(h, row);
            if (!gone)
                m_keyIndex->insert(m_keyIndex->hashOf(store, row), row);
        }
    }
    for (int row : merged.added)
        m_keyIndex->insert(m_keyIndex->hashOf(store, row), row);
}
