/*
 * Keeps a query's rows in a row store and presents them as a navigable, editable record set. base
 * holds store rows in query order, view holds base sorted and filtered, and pos maps each store
 * row back to its view index. Editing copies one record into a buffer that Post writes through
 * InternalPost; Insert adds a store row at once and Cancel takes it out of the order again. Sorted
 * orders and case-folded column texts are cached and dropped when rows or values change. Changes
 * reach the attached sources' links through notify, which DisableControls can hold back until
 * EnableControls.
 */
#include "QmDataSet.h"

#include "QmDataSetPrivate.h"
#include "QmErrors.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <numeric>

namespace {

// Restores the state after OnCalcFields, also when the handler raises.
class CalcScope
{
public:
    // Saves the state and switches to dsCalcFields, so currentValue reads the row being calculated
    // (the store row, or the edit buffer when inBuffer) instead of the current record; the
    // destructor puts the saved state back even when OnCalcFields throws.
    CalcScope(TQmDataSetPrivate *d, int row, bool inBuffer)
        : m_d(d), m_state(d->state)
    {
        d->state = dsCalcFields;
        d->calcRow = row;
        d->calcInBuffer = inBuffer;
    }
    ~CalcScope() { m_d->state = m_state; }

private:
    TQmDataSetPrivate *m_d;
    TDataSetState m_state;
};

void fire(const TQmDataSet::TDataSetNotifyEvent &event, TQmDataSet *q)
{
    if (event)
        event(q);
}

// Text order of the database's NOCASE: ASCII letters without case, the rest by code.
int compareNoCase(QByteArrayView a, QByteArrayView b)
{
    // Only A to Z are lowered, by adding 32; every other byte, including UTF-8 multibyte ones,
    // compares as an unsigned value. Example: "abc" against "ABD" gives -1 at c<d; "ab" against
    // "AB" gives 0; "ab" against "abc" gives -1 by length.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// NULL first, then numbers, then text (the database's own order of kinds).
int sortRank(QmRowStore::Tag t)
{
    // Relies on every number tag being at or below Float in the tag enumeration; any tag past
    // Float ranks with text.
    return t == QmRowStore::Null ? 0 : (t <= QmRowStore::Float ? 1 : 2);
}

// A value as numbers in the order compareRows gives within its rank: a
// number's double with its bits turned to sort as unsigned; a text's first
// sixteen bytes without case, big-endian, zero-padded (a shorter text first,
// as compareNoCase has it). Equal numbers say nothing: compareRows decides.
constexpr qsizetype SortPrefixBytes = 16;
// The two halves compare as one 128-bit unsigned value, high half first.
struct SortPrefix
{
    std::uint64_t high = 0, low = 0;
    bool operator==(const SortPrefix &o) const = default;
    bool operator<(const SortPrefix &o) const { return high != o.high ? high < o.high : low < o.low; }
};

SortPrefix sortPrefix(const QmRowStore &store, int row, int col)
{
    SortPrefix p;
    switch (store.tag(row, col)) {
    case QmRowStore::Int:
    case QmRowStore::Float: {
        // An Int becomes a double here, so two large integers can share a prefix; compareRows then
        // separates them exactly.
        double v = store.tag(row, col) == QmRowStore::Int ? double(store.intAt(row, col)) : store.floatAt(row, col);
        if (v == 0)
            v = 0;   // -0 equals 0
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // A negative double has all bits inverted, so a larger magnitude gives a smaller key; a
        // non-negative one gets the sign bit set, placing it above every negative. Example: 1.0
        // (0x3FF0...) becomes 0xBFF0..., and -1.0 (0xBFF0...) becomes 0x400F..., which is smaller.
        p.high = (bits & (std::uint64_t(1) << 63)) ? ~bits : bits | (std::uint64_t(1) << 63);
        break;
    }
    case QmRowStore::Text:
    case QmRowStore::Blob: {
        const QByteArrayView b = store.bytesAt(row, col);
        // Bytes past the end of the text count as 0. Example: "Ab" gives high 0x6162000000000000
        // and low 0.
        for (qsizetype i = 0; i < SortPrefixBytes; ++i) {
            unsigned char c = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
            if (c >= 'A' && c <= 'Z')
                c += 32;
            // Bytes 0 to 7 go into high and bytes 8 to 15 into low, each shifted in from the
            // right, so the first byte ends up most significant.
            std::uint64_t &half = i < 8 ? p.high : p.low;
            half = (half << 8) | c;
        }
        break;
    }
    // A null keeps the zero prefix; its rank alone orders it.
    default:
        break;
    }
    return p;
}

// Like, and = or <> on a text, compare the column's folded texts.
bool comparesFolded(const TQmDataSetPrivate::BoundCondition &c)
{
    return c.op == QmFilterCondition::Like
           || (!c.numeric && (c.op == QmFilterCondition::Eq || c.op == QmFilterCondition::Ne));
}

// Folded columns kept at once: a find box uses one, a filter dialog a few.
constexpr std::size_t MaxFoldedColumns = 4;

} // namespace

// ===================================================================== private

void TQmDataSetPrivate::checkActive() const
{
    // Guards reads and moves against a closed dataset, whose store has been emptied by
    // clearRecords.
    if (state == dsInactive)
        throw EDatabaseError(q->DataSetName() + QStringLiteral("：不能操作已关闭的数据集"));
}

// The order of the checks matters. During OnCalcFields, the row being calculated wins over the
// edit buffer and the current record. While editing, the buffer holds the unposted values. With no
// current record (cur -1), an invalid QVariant is returned.
QVariant TQmDataSetPrivate::currentValue(int col) const
{
    checkActive();
    if (state == dsCalcFields)
        return calcInBuffer ? buffer[col] : store.value(calcRow, col);
    if (editing())
        return buffer[col];
    if (cur < 0)
        return QVariant();
    return store.value(view[std::size_t(cur)], col);
}

// Reads any view position. Only the current record shows unposted buffer values while editing;
// every other record comes from the store. An out-of-range index gives an invalid QVariant.
QVariant TQmDataSetPrivate::valueAtView(int index, int col) const
{
    checkActive();
    if (index < 0 || index >= int(view.size()))
        return QVariant();
    if (index == cur && editing())
        return buffer[col];
    return store.value(view[std::size_t(index)], col);
}

QString TQmDataSetPrivate::cellText(int row, int col) const
{
    // A Currency field stored as a Float goes through Currency::fromDouble before formatting, so
    // the text is that of the Currency value, not of the raw double.
    const TQmField *f = fields[std::size_t(col)].get();
    QVariant v = store.value(row, col);
    if (f->Kind() == TQmFieldKind::Currency && store.tag(row, col) == QmRowStore::Float)
        v = Currency::fromDouble(v.toDouble()).toDouble();
    return f->textOf(v, false);
}

void TQmDataSetPrivate::rebuildPos()
{
    // Store rows outside the view (filtered out, or deleted and left in the store) keep -1, which
    // RecNoOf turns into 0, an invalid bookmark.
    pos.assign(std::size_t(store.rowCount()), -1);
    for (std::size_t i = 0; i < view.size(); ++i)
        pos[std::size_t(view[i])] = int(i);
}

int TQmDataSetPrivate::compareRows(int a, int b, int col) const
{
    // Orders by rank first (null, then number, then text); two nulls are equal. Two Ints compare
    // exactly as 64-bit integers, while a mixed pair compares as doubles, so an Int 3 equals a
    // Float 3.0. Text and Blob use compareNoCase.
    const auto rank = sortRank;
    const QmRowStore::Tag ta = store.tag(a, col);
    const QmRowStore::Tag tb = store.tag(b, col);
    if (rank(ta) != rank(tb))
        return rank(ta) < rank(tb) ? -1 : 1;
    switch (rank(ta)) {
    case 0:
        return 0;
    case 1: {
        if (ta == QmRowStore::Int && tb == QmRowStore::Int) {
            const qint64 x = store.intAt(a, col), y = store.intAt(b, col);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = ta == QmRowStore::Int ? double(store.intAt(a, col)) : store.floatAt(a, col);
        const double y = tb == QmRowStore::Int ? double(store.intAt(b, col)) : store.floatAt(b, col);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return compareNoCase(store.bytesAt(a, col), store.bytesAt(b, col));
    }
}

void TQmDataSetPrivate::applyOrder()
{
    // The sorted order comes from the sortedOrders cache, built once per column and direction, and
    // is copied because filtering then cuts it down; without a sort the query order base is used.
    std::vector<int> order = sortCol >= 0 ? sortedBase(sortCol, sortDesc) : base;
    if (filterActive()) {
        // held keeps every folded column alive while raw pointers are in use, since each
        // foldedColumn call may evict an older cache entry once four are kept.
        const std::vector<std::shared_ptr<const FoldedColumn>> held = filterFolds();
        std::vector<const FoldedColumn *> folded;
        for (const auto &f : held)
            folded.push_back(f.get());
        // Tested in the query's order, which is near the store's, then taken
        // in the sorted one: the rows' texts are read one after another.
        std::vector<std::uint8_t> match(std::size_t(store.rowCount()), 0);
        for (int row : base)
            match[std::size_t(row)] = matchesFilter(row, folded);
        std::vector<int> kept;
        for (int row : order)
            if (match[std::size_t(row)])
                kept.push_back(row);
        order = std::move(kept);
    }
    view = std::move(order);
    rebuildPos();
}

// One entry per bound condition, aligned by index with filterBound; a condition compared as a
// number or by order gets null, which matchesFilter reads as not folded.
std::vector<std::shared_ptr<const TQmDataSetPrivate::FoldedColumn>> TQmDataSetPrivate::filterFolds()
{
    std::vector<std::shared_ptr<const FoldedColumn>> held;
    for (const BoundCondition &c : filterBound)
        held.push_back(comparesFolded(c) ? foldedColumn(c.col) : nullptr);
    return held;
}

bool TQmDataSetPrivate::matchesFilter(int row)
{
    const std::vector<std::shared_ptr<const FoldedColumn>> held = filterFolds();
    std::vector<const FoldedColumn *> folded;
    for (const auto &f : held)
        folded.push_back(f.get());
    return matchesFilter(row, folded);
}

// All conditions must hold, and a null cell fails every one, Ne included. Like tests the folded
// text, and Eq or Ne on text compare the folded bytes whole. Numeric conditions turn an Int, a
// Float or a parsable text into a double, and a text that does not parse fails the row. Ordering
// on text compares the displayed text without case.
bool TQmDataSetPrivate::matchesFilter(int row, const std::vector<const FoldedColumn *> &folded) const
{
    for (std::size_t i = 0; i < filterBound.size(); ++i) {
        const BoundCondition &c = filterBound[i];
        const QmRowStore::Tag tag = store.tag(row, c.col);
        if (tag == QmRowStore::Null)
            return false;
        int cmp = 0;
        if (c.op == QmFilterCondition::Like) {
            // comparesFolded is true for every Like, so folded[i] is set here.
            if (!c.like.matchesFolded(folded[i]->text(row)))
                return false;
            continue;
        }
        if (folded[i]) {
            // Equal folded texts pass Eq and fail Ne; different texts do the reverse.
            if ((folded[i]->text(row) == c.foldedText) != (c.op == QmFilterCondition::Eq))
                return false;
            continue;
        }
        if (c.numeric) {
            double v;
            if (tag == QmRowStore::Int) {
                v = double(store.intAt(row, c.col));
            } else if (tag == QmRowStore::Float) {
                v = store.floatAt(row, c.col);
            } else {
                bool ok = false;
                v = cellText(row, c.col).toDouble(&ok);
                if (!ok)
                    return false;
            }
            // A Currency field compares the row's value, turned into a Currency, against the
            // Currency precomputed by bindFilter, so doubles that map to the same Currency count
            // as equal.
            if (c.currency) {
                const Currency x = Currency::fromDouble(v);
                cmp = x < c.currencyNumber ? -1 : (x > c.currencyNumber ? 1 : 0);
            } else {
                cmp = v < c.number ? -1 : (v > c.number ? 1 : 0);
            }
        } else {
            cmp = cellText(row, c.col).compare(c.text, Qt::CaseInsensitive);
        }
        bool ok = false;
        switch (c.op) {
        case QmFilterCondition::Eq: ok = cmp == 0; break;
        case QmFilterCondition::Ne: ok = cmp != 0; break;
        case QmFilterCondition::Lt: ok = cmp < 0; break;
        case QmFilterCondition::Gt: ok = cmp > 0; break;
        case QmFilterCondition::Le: ok = cmp <= 0; break;
        case QmFilterCondition::Ge: ok = cmp >= 0; break;
        // Like has already continued or returned above.
        case QmFilterCondition::Like: break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Resolves each parsed condition to a column and precomputes what matchesFilter needs: the folded
// text, the Like pattern and, for number and Boolean fields, the number. A Boolean value that is
// not a number binds as 1 when it is "True" in any case and as 0 otherwise. An unknown field, or
// an unparsable value for a number field, throws before anything is bound.
std::vector<TQmDataSetPrivate::BoundCondition>
TQmDataSetPrivate::bindFilter(const std::vector<QmFilterCondition> &conditions) const
{
    std::vector<BoundCondition> bound;
    for (const QmFilterCondition &c : conditions) {
        const TQmField *f = q->FindField(c.field);
        if (!f)
            throw EQmError(QStringLiteral("过滤条件有误（没有字段 %1）").arg(c.field));
        BoundCondition b;
        b.col = f->Index();
        b.op = c.op;
        b.text = c.value;
        b.foldedText = FoldedUtf8(c.value);
        b.like = QmLikePattern(c.value);
        // Like on a number field still compares text, so numeric stays false for it.
        b.numeric = c.op != QmFilterCondition::Like && (f->IsNumeric() || f->Kind() == TQmFieldKind::Boolean);
        b.currency = f->Kind() == TQmFieldKind::Currency;
        if (b.numeric) {
            bool ok = false;
            b.number = c.value.trimmed().toDouble(&ok);
            if (!ok && f->Kind() == TQmFieldKind::Boolean) {
                ok = true;
                b.number = c.value.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            }
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' 不是有效的数值（字段 %2）").arg(c.value, f->FieldName()));
            if (b.currency)
                b.currencyNumber = Currency::fromDouble(b.number);
        }
        bound.push_back(std::move(b));
    }
    return bound;
}

// Runs after the store is filled. base gets every store row in query order (0, 1, 2 and so on),
// calculated fields are computed row by row, and the kept filter and sort are rebound to the new
// fields and applied. The caller then sets cur, bof and eof and notifies.
void TQmDataSetPrivate::afterLoad()
{
    dropCaches();
    base.resize(std::size_t(store.rowCount()));
    std::iota(base.begin(), base.end(), 0);
    state = dsBrowse;
    for (int row = 0; row < store.rowCount() && hasCalc(); ++row)
        calcStoreRow(row);
    // A filter or sort kept from before may name fields the new columns lack:
    // drop what no longer fits rather than fail the opening.
    const auto dropFilter = [this] {
        filterText.clear();
        filterParsed.clear();
        filterBound.clear();
    };
    try {
        filterBound = bindFilter(filterParsed);
    } catch (const EQmBase &) {
        dropFilter();
    }
    if (!sortText.isEmpty()) {
        // Only the first word of the sort text names the field; sortDesc keeps the direction it
        // already had.
        const TQmField *f = q->FindField(sortText.section(u' ', 0, 0, QString::SectionSkipEmpty));
        sortCol = f ? f->Index() : -1;
        if (!f)
            sortText.clear();
    }
    // The same for a filter the new rows hold values it cannot compare.
    try {
        applyOrder();
    } catch (const EQmBase &) {
        dropFilter();
        // The retry runs with the filter cleared, so only the sort is applied.
        applyOrder();
    }
}

// Caches are dropped first because they were built for the old rows. Example: view [4,2,7] with
// store row 9 inserted at viewIndex 1 gives [4,9,2,7], and in base 9 goes just before 2. A
// viewIndex equal to the view's length (an append or an empty view) puts the row at the end of
// both.
void TQmDataSetPrivate::insertIntoOrder(int row, int viewIndex)
{
    dropCaches();
    // In the query order it goes before the record it was inserted before.
    if (viewIndex < int(view.size())) {
        const int next = view[std::size_t(viewIndex)];
        base.insert(std::find(base.begin(), base.end(), next), row);
    } else {
        base.push_back(row);
    }
    view.insert(view.begin() + viewIndex, row);
    rebuildPos();
}

// The store row itself stays; it leaves base and view, so pos marks it -1 and its bookmark stops
// being valid.
void TQmDataSetPrivate::removeFromOrder(int row)
{
    dropCaches();
    base.erase(std::remove(base.begin(), base.end(), row), base.end());
    view.erase(std::remove(view.begin(), view.end(), row), view.end());
    rebuildPos();
}

// Empties the store to the given column count and leaves no current record: cur is -1 and both bof
// and eof are set.
void TQmDataSetPrivate::clearRecords(int columns)
{
    dropCaches();
    store.reset(columns);
    base.clear();
    view.clear();
    pos.clear();
    cur = -1;
    pinnedAt = -1;
    bof = eof = true;
}

// Both caches hold data per store row, so they are dropped whenever rows are added or removed.
void TQmDataSetPrivate::dropCaches()
{
    sortedOrders.clear();
    foldedColumns.clear();
}

// Keeps only the caches whose column is flagged unchanged; a negative column, or one past the end
// of changed, counts as changed, so an empty vector drops everything.
void TQmDataSetPrivate::dropCaches(const std::vector<bool> &changed)
{
    const auto isChanged = [&changed](int col) { return col < 0 || std::size_t(col) >= changed.size()
                                                        || changed[std::size_t(col)]; };
    std::erase_if(sortedOrders, [&](const SortedOrder &s) { return isChanged(s.col); });
    std::erase_if(foldedColumns, [&](const auto &f) { return isChanged(f->col); });
}

// Returns a reference into sortedOrders that stays valid only until the vector changes (push_back
// or dropCaches), so callers copy it or use it at once.
const std::vector<int> &TQmDataSetPrivate::sortedBase(int col, bool desc)
{
    for (const SortedOrder &s : sortedOrders)
        if (s.col == col && s.desc == desc)
            return s.rows;
    sortedOrders.push_back({col, desc, sortedRows(base, col, desc)});
    return sortedOrders.back().rows;
}

// stable_sort keeps equal records in the order of rows, which is the query order when rows is base
// or the rows that RowsAppended just added.
std::vector<int> TQmDataSetPrivate::sortedRows(const std::vector<int> &rows, int col, bool desc) const
{
    // Each record with its kind, a number that orders it as compareRows does
    // except where the numbers are equal, and its text: most comparisons then
    // read neither the store nor the texts.
    struct Key
    {
        SortPrefix prefix;
        QByteArrayView text;
        int rank;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const int row : rows) {
        const QmRowStore::Tag tag = store.tag(row, col);
        const int rank = sortRank(tag);
        // The text view points into the store, so the store must not change while these keys are
        // in use.
        keys.push_back({sortPrefix(store, row, col), rank == 2 ? store.bytesAt(row, col) : QByteArrayView(), rank, row});
    }
    const auto less = [&](const Key &a, const Key &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // Numbers with equal prefixes are equal doubles; compareRows then separates Ints that
        // round to the same double, and otherwise returns 0.
        if (a.rank != 2)
            return compareRows(a.row, b.row, col) < 0;
        // Texts no longer than the prefix are all in it: the shorter first.
        if (a.text.size() <= SortPrefixBytes && b.text.size() <= SortPrefixBytes)
            return a.text.size() < b.text.size();
        // At least one text is longer than the prefix, so the whole texts decide.
        return compareNoCase(a.text, b.text) < 0;
    };
    // Descending swaps the arguments instead of reversing the result, so stable_sort still keeps
    // equal records in query order.
    if (desc)
        std::stable_sort(keys.begin(), keys.end(), [&](const Key &a, const Key &b) { return less(b, a); });
    else
        std::stable_sort(keys.begin(), keys.end(), less);
    std::vector<int> sorted;
    sorted.reserve(keys.size());
    for (const Key &k : keys)
        sorted.push_back(k.row);
    return sorted;
}

// Builds one column's folded texts for every store row, concatenated in bytes, with start[row] and
// start[row+1] bounding a row's text (rows + 1 offsets). A null is empty, Text and Blob fold their
// bytes, a non-Boolean Int is written as decimal digits, and any other cell uses its displayed
// text. At most four columns are cached and the oldest is dropped first; shared_ptr keeps a
// dropped one alive for callers that still hold it.
std::shared_ptr<const TQmDataSetPrivate::FoldedColumn> TQmDataSetPrivate::foldedColumn(int col)
{
    for (const auto &f : foldedColumns)
        if (f->col == col)
            return f;
    auto f = std::make_shared<FoldedColumn>();
    f->col = col;
    const int rows = store.rowCount();
    f->start.reserve(std::size_t(rows) + 1);
    const bool boolean = fields[std::size_t(col)]->Kind() == TQmFieldKind::Boolean;
    for (int row = 0; row < rows; ++row) {
        f->start.push_back(std::uint32_t(f->bytes.size()));
        switch (store.tag(row, col)) {
        case QmRowStore::Null:
            break;
        case QmRowStore::Text:
        case QmRowStore::Blob:
            AppendFoldedUtf8(store.bytesAt(row, col), f->bytes);
            break;
        case QmRowStore::Int:
            if (!boolean) {
                // 24 bytes hold the 20 characters of the longest qint64, sign included.
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, store.intAt(row, col)).ptr;
                f->bytes.append(digits, std::size_t(end - digits));
                break;
            }
            [[fallthrough]];
        default:
            f->bytes += FoldedUtf8(cellText(row, col));
            break;
        }
    }
    f->start.push_back(std::uint32_t(f->bytes.size()));
    if (foldedColumns.size() >= MaxFoldedColumns)
        foldedColumns.erase(foldedColumns.begin());
    foldedColumns.push_back(f);
    return f;
}

bool TQmDataSetPrivate::hasCalc() const
{
    return bool(q->OnCalcFields);
}

// Calculated cells are set to null before OnCalcFields runs, so a handler that leaves a field
// unset gets null, not an earlier result.
void TQmDataSetPrivate::calcStoreRow(int row)
{
    if (!hasCalc())
        return;
    CalcScope scope(this, row, false);
    for (const auto &f : fields)
        if (f->Calculated())
            store.setNull(row, f->Index());
    q->OnCalcFields(q);
}

// The same for the edit buffer: calcInBuffer makes currentValue read the buffer while the handler
// runs.
void TQmDataSetPrivate::calcBuffer()
{
    if (!hasCalc())
        return;
    CalcScope scope(this, -1, true);
    for (const auto &f : fields)
        if (f->Calculated())
            buffer[f->Index()] = QVariant();
    q->OnCalcFields(q);
}

// While controls are disabled nothing is sent. An Active event is remembered as pendingActive, and
// any other event except UpdateData as pendingChange; EnableControls later sends a summary. The
// sources and each link list are copied before looping, so a handler that attaches or detaches one
// does not upset the iteration. stateChanged follows Editing and Active, and dataChanged follows
// every event except Editing and UpdateData.
void TQmDataSetPrivate::notify(Event event, int distance, TQmField *field)
{
    if (disableCount > 0) {
        if (event == Event::Active)
            pendingActive = true;
        else if (event != Event::UpdateData)
            pendingChange = true;
        return;
    }
    const bool active = state != dsInactive;
    for (TQmDataSource *source : std::vector<TQmDataSource *>(sources)) {
        for (TQmDataLink *link : std::vector<TQmDataLink *>(source->m_links)) {
            switch (event) {
            case Event::Active: link->activeChanged(active); break;
            case Event::Change: link->dataSetChanged(); break;
            case Event::Scroll: link->dataSetScrolled(distance); break;
            case Event::Record: link->recordChanged(field); break;
            case Event::Editing: link->editingChanged(); break;
            case Event::Layout: link->layoutChanged(); break;
            case Event::UpdateData: link->updateData(); break;
            }
        }
    }
    if (event == Event::Editing || event == Event::Active)
        Q_EMIT q->stateChanged();
    if (event != Event::Editing && event != Event::UpdateData)
        Q_EMIT q->dataChanged();
}

// A record was found, so both bof and eof are cleared.
void TQmDataSetPrivate::locatedAt(int index)
{
    fire(q->BeforeScroll, q);
    moveTo(index);
    bof = eof = false;
    fire(q->AfterScroll, q);
}

// pinnedAt is cleared only when the position really changes. Scroll reports the signed distance:
// moving from index 2 to 5 reports 3.
void TQmDataSetPrivate::moveTo(int index)
{
    const int old = cur;
    cur = index;
    if (cur != old) {
        pinnedAt = -1;
        notify(Event::Scroll, cur - old);
    }
}

// Maps a declared type to a field kind by substring, tested in this order. Examples: "BIGINT"
// gives Integer, "SMALLINT" gives TSmallintField, "VARCHAR(40)" gives String with size 40,
// "NVARCHAR(10)" gives TWideStringField, and "DECIMAL(10,2)" gives Currency. An empty or unmatched
// type gives String. The size is reset first, so only types with a parenthesised length get one.
void TQmDataSetPrivate::applyDeclType(TQmField *f, const QString &declType)
{
    const QString t = declType.trimmed().toUpper();
    const auto has = [&t](const char *word) { return t.contains(QLatin1StringView(word)); };
    f->m_size = 0;
    if (has("INT")) {
        f->m_kind = TQmFieldKind::Integer;
        f->m_className = t.startsWith(QLatin1StringView("SMALLINT")) ? QStringLiteral("TSmallintField")
                                                                     : QStringLiteral("TIntegerField");
    } else if (has("CHAR") || has("TEXT") || has("CLOB") || t.isEmpty()) {
        f->m_kind = TQmFieldKind::String;
        f->m_className = t.startsWith(u'N') ? QStringLiteral("TWideStringField") : QStringLiteral("TStringField");
        const qsizetype open = t.indexOf(u'(');
        if (open > 0)
            f->m_size = t.mid(open + 1, t.indexOf(u')') - open - 1).trimmed().toInt();
    } else if (has("BOOL") || t == QLatin1StringView("BIT")) {
        f->m_kind = TQmFieldKind::Boolean;
        f->m_className = QStringLiteral("TBooleanField");
    } else if (has("BLOB")) {
        f->m_kind = TQmFieldKind::Blob;
        f->m_className = QStringLiteral("TBlobField");
    } else if (has("DOUB") || has("FLOA")) {
        f->m_kind = TQmFieldKind::Float;
        f->m_className = QStringLiteral("TFloatField");
    } else if (has("REAL") || has("MONEY") || has("CURR") || has("DEC") || has("NUM")) {
        f->m_kind = TQmFieldKind::Currency;
        f->m_className = QStringLiteral("TBCDField");
    } else {
        f->m_kind = TQmFieldKind::String;
        f->m_className = QStringLiteral("TStringField");
    }
}

// ===================================================================== dataset

TQmDataSet::TQmDataSet(QObject *parent)
    : QObject(parent), d(std::make_unique<TQmDataSetPrivate>(this))
{
}

// Sources hold a raw pointer to this dataset; dataSetDestroyed clears it and reports the links
// inactive.
TQmDataSet::~TQmDataSet()
{
    for (TQmDataSource *source : std::vector<TQmDataSource *>(d->sources))
        source->dataSetDestroyed();
}

QString TQmDataSet::DataSetName() const
{
    // Prefixes error messages; falls back to the class name when no object name is set.
    return objectName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : objectName();
}

bool TQmDataSet::Active() const
{
    return d->state != dsInactive;
}

void TQmDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

TDataSetState TQmDataSet::State() const
{
    return d->state;
}

bool TQmDataSet::ReadOnly() const
{
    return d->readOnly;
}

void TQmDataSet::SetReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool TQmDataSet::CanModify() const
{
    return Active() && !d->readOnly && InternalCanModify();
}

// Without an override, every write reaches this and throws.
qint64 TQmDataSet::InternalPost(bool, qint64, QVariantList &, const std::vector<bool> &)
{
    throw EDatabaseError(DataSetName() + QStringLiteral("：数据集只读，不能修改"));
}

void TQmDataSet::InternalDelete(qint64)
{
    throw EDatabaseError(DataSetName() + QStringLiteral("：数据集只读，不能删除"));
}

QmRowStore &TQmDataSet::Store()
{
    return d->store;
}

// When InternalOpen fails, the store is emptied and the exception passed on, so the dataset stays
// inactive. After loading, the first record is current; while rows are still arriving (Loading),
// pinnedAt 0 keeps the top record current as more rows come. AfterScroll fires only when there is
// a record.
void TQmDataSet::Open()
{
    if (Active())
        return;
    try {
        InternalOpen();
    } catch (...) {
        d->clearRecords(0);
        throw;
    }
    d->afterLoad();
    d->cur = d->view.empty() ? -1 : 0;
    d->pinnedAt = Loading() ? 0 : -1;
    d->bof = true;
    d->eof = d->view.empty();
    d->notify(TQmDataSetPrivate::Event::Active);
    fire(AfterOpen, this);
    if (!d->view.empty())
        fire(AfterScroll, this);
}

// Any edit buffer is discarded without posting. The state becomes inactive before InternalClose
// and the records are cleared, and only then are the links told.
void TQmDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose, this);
    d->state = dsInactive;
    d->buffer.clear();
    d->changed.clear();
    d->modified = false;
    d->editRow = -1;
    InternalClose();
    d->clearRecords(0);
    d->notify(TQmDataSetPrivate::Event::Active);
    fire(AfterClose, this);
}

// Posts or cancels any edit, reloads, and keeps the record number, not the record. Example: record
// 5 of 10 before, with 3 rows after, gives record 3. If reopening fails, the dataset is closed and
// the exception passed on.
void TQmDataSet::Requery()
{
    d->checkActive();
    CheckBrowseMode();
    const int recNo = RecNo();
    try {
        InternalClose();
        d->state = dsInactive;   // the store is being replaced: nothing may read it
        InternalOpen();
    } catch (...) {
        // Close returns at once when inactive, so the state is set back to let Close run its
        // cleanup.
        d->state = dsBrowse;
        Close();
        throw;
    }
    d->afterLoad();
    d->cur = d->view.empty() ? -1 : std::clamp(recNo, 1, int(d->view.size())) - 1;
    // While loading, the record number is pinned so it holds as rows arrive; max covers a dataset
    // that was empty, where RecNo was 0.
    d->pinnedAt = Loading() ? std::max(recNo, 1) - 1 : -1;
    d->bof = d->cur <= 0;
    d->eof = d->view.empty();
    d->notify(TQmDataSetPrivate::Event::Change);
    fire(AfterScroll, this);
}

// Kept as the store keeps them: a copy of a long list costs a few
// milliseconds, and it is taken before every write through the shared helpers.
struct TQmDataSet::RecordsCopy
{
    QmRowStore store;
    int recNo = 0;
};

// Copies every record in query order with its key, finishing any loading first so the copy is
// complete. A record being inserted is left out, since it has not been posted. recNo keeps the
// position for RestoreRecords.
std::shared_ptr<const TQmDataSet::RecordsCopy> TQmDataSet::CopyRecords() const
{
    d->checkActive();
    FinishLoading();
    auto copy = std::make_shared<RecordsCopy>();
    const int columns = d->store.columns();
    copy->store.reset(columns);
    for (const int row : d->base) {
        if (d->editing() && row == d->editRow && d->state == dsInsert)
            continue;   // not in the table
        const int to = copy->store.addRow();
        copy->store.setKey(to, d->store.key(row));
        for (int col = 0; col < columns; ++col)
            copy->store.copyCell(to, col, d->store, row);
    }
    copy->recNo = RecNo();
    return copy;
}

// Drops any edit, rebuilds the store from the copy in its order, then reapplies filter and sort
// through afterLoad. Only columns present in both are copied, so any further column stays null.
// The position comes back by record number, clamped to the new count, and store rows are numbered
// afresh, so earlier bookmarks may point at other records.
void TQmDataSet::RestoreRecords(const RecordsCopy &copy)
{
    d->checkActive();
    Cancel();
    d->clearRecords(d->store.columns());
    const int columns = std::min(d->store.columns(), copy.store.columns());
    for (int from = 0; from < copy.store.rowCount(); ++from) {
        const int row = d->store.addRow();
        d->store.setKey(row, copy.store.key(from));
        for (int col = 0; col < columns; ++col)
            d->store.copyCell(row, col, copy.store, from);
    }
    d->afterLoad();
    d->cur = d->view.empty() ? -1 : std::clamp(copy.recNo, 1, int(d->view.size())) - 1;
    d->bof = d->cur <= 0;
    d->eof = d->view.empty();
    d->notify(TQmDataSetPrivate::Event::Change);
    fire(AfterScroll, this);
}

// ----------------------------------------------------------------- fields

void TQmDataSet::BeginLoad(const std::vector<ColumnInfo> &columns)
{
    // Rebuilds the fields for new query columns, reusing an existing TQmField of the same name
    // (matched without case), so pointers to it stay valid. Calculated fields are moved after all
    // query columns; one whose name a query column now has is destroyed along with every old field
    // not reused.
    std::vector<std::unique_ptr<TQmField>> old = std::move(d->fields);
    std::vector<std::unique_ptr<TQmField>> calc;
    d->fields.clear();
    d->byName.clear();
    d->kindFromValues.clear();
    const auto take = [&old](const QString &name) -> std::unique_ptr<TQmField> {
        for (auto &f : old)
            if (f && f->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                std::unique_ptr<TQmField> kept = std::move(f);
                return kept;
            }
        return nullptr;
    };
    for (auto &f : old)
        if (f && f->Calculated())
            calc.push_back(std::move(f));

    for (const ColumnInfo &c : columns) {
        // Two columns of one name: the second is Name_1, the third Name_2, so
        // every column keeps a field of its own.
        QString name = c.name;
        for (int n = 1; d->byName.contains(name.toLower()); ++n)
            name = c.name + u'_' + QString::number(n);
        std::unique_ptr<TQmField> f = take(name);
        if (f) {
            f->m_name = name;
        } else {
            f.reset(new TQmField(this, name, 0));
        }
        f->m_index = int(d->fields.size());
        f->m_originTable = c.originTable;
        f->m_originColumn = c.originColumn;
        f->m_required = c.required;
        // A column can be marked read-only only when the dataset itself can modify.
        f->m_columnReadOnly = InternalCanModify() && !c.writable;
        TQmDataSetPrivate::applyDeclType(f.get(), c.declType);
        // A column with no declared type is decided later, by EndLoad, from its first non-null
        // value.
        d->kindFromValues.push_back(c.declType.trimmed().isEmpty());
        d->byName.insert(name.toLower(), f->m_index);
        d->fields.push_back(std::move(f));
    }
    for (auto &f : calc) {
        if (d->byName.contains(f->FieldName().toLower()))
            continue;   // a column of the query now has that name
        f->m_index = int(d->fields.size());
        d->byName.insert(f->FieldName().toLower(), f->m_index);
        d->kindFromValues.push_back(false);
        d->fields.push_back(std::move(f));
    }
    // The store gets one column per field, calculated ones included, before any row is loaded.
    d->store.reset(int(d->fields.size()));
}

// For each column without a declared type, the first non-null cell decides: Int gives Integer,
// Float gives Float, Blob gives Blob. A text first value, or a column with only nulls, keeps the
// String that an empty type gave.
void TQmDataSet::EndLoad()
{
    for (std::size_t col = 0; col < d->kindFromValues.size(); ++col) {
        if (!d->kindFromValues[col])
            continue;
        TQmField *f = d->fields[col].get();
        for (int row = 0; row < d->store.rowCount(); ++row) {
            const QmRowStore::Tag t = d->store.tag(row, int(col));
            if (t == QmRowStore::Null)
                continue;
            if (t == QmRowStore::Int)
                TQmDataSetPrivate::applyDeclType(f, QStringLiteral("INTEGER"));
            else if (t == QmRowStore::Float)
                TQmDataSetPrivate::applyDeclType(f, QStringLiteral("DOUBLE"));
            else if (t == QmRowStore::Blob)
                TQmDataSetPrivate::applyDeclType(f, QStringLiteral("BLOB"));
            break;
        }
    }
}

// Takes store rows from firstNew to the end into base and the view, calculating their fields and
// keeping the current record by bookmark. Example: with a sorted, unfiltered view of 100 rows and
// rows 100 to 149 appended, only the 50 new rows are sorted and then merged in, instead of all 150
// being sorted.
void TQmDataSet::RowsAppended(int firstNew)
{
    d->checkActive();
    CheckBrowseMode();
    // Store rows, not the order's length: a deleted record leaves its store
    // row behind, out of the order.
    const int to = d->store.rowCount();
    // Nothing new: no notification and no scroll.
    if (to <= firstNew)
        return;
    const TQmBookmark current = Bookmark();
    // The list shows its rows sorted and nothing else (no record inserted
    // out of order, no filter): the new rows can be merged into it.
    bool merge = false;
    // Merging needs the cached order for the current sort to be exactly what the view shows; a
    // record placed by Insert, or any filter, makes them differ.
    if (d->sortCol >= 0 && !d->filterActive())
        for (const auto &sorted : d->sortedOrders)
            merge = merge || (sorted.col == d->sortCol && sorted.desc == d->sortDesc && sorted.rows == d->view);
    d->dropCaches();
    const std::size_t oldBase = d->base.size();
    for (int row = firstNew; row < to; ++row) {
        d->base.push_back(row);
        if (d->hasCalc())
            d->calcStoreRow(row);
    }
    const std::vector<int> added(d->base.begin() + std::ptrdiff_t(oldBase), d->base.end());
    if (merge) {
        // The new rows sorted among themselves, merged after equal old ones
        // (which came first in the query): the order a whole sort would give.
        const int col = d->sortCol;
        const bool desc = d->sortDesc;
        const std::vector<int> sorted = d->sortedRows(added, col, desc);
        std::vector<int> merged;
        merged.reserve(d->view.size() + sorted.size());
        // std::merge takes from the first range on ties, so old rows precede equal new ones, as a
        // whole stable sort would. Descending uses > so both ranges are ordered the same way.
        std::merge(d->view.begin(), d->view.end(), sorted.begin(), sorted.end(), std::back_inserter(merged),
                   [&](int a, int b) { return desc ? d->compareRows(a, b, col) > 0 : d->compareRows(a, b, col) < 0; });
        d->view = std::move(merged);
        d->rebuildPos();
        // base now holds every row and no filter is on, so the merged view is cached as the sorted
        // base for this column and direction.
        d->sortedOrders.push_back({col, desc, d->view});
    } else if (d->sortCol >= 0 || d->filterActive()) {
        d->applyOrder();
    } else {
        d->view.insert(d->view.end(), added.begin(), added.end());
        d->rebuildPos();
    }
    // The current record is found again through pos; without one, the first record is current. A
    // pinned position wins, clamped to the last record: pinnedAt 0 during loading keeps the top
    // record current even as rows sorted before it arrive.
    const int at = current != InvalidBookmark ? d->pos[std::size_t(current)] : -1;
    d->cur = at >= 0 ? at : (d->view.empty() ? -1 : 0);
    if (d->pinnedAt >= 0 && !d->view.empty()) {
        d->cur = std::min(d->pinnedAt, int(d->view.size()) - 1);
        d->bof = d->cur == 0;
    }
    // Once loading has ended, the pin is released, so later moves start from the record that is
    // current now.
    if (!Loading())
        d->pinnedAt = -1;
    d->eof = d->view.empty();
    d->notify(TQmDataSetPrivate::Event::Change);
    // AfterScroll fires only when the current record changed.
    if (Bookmark() != current)
        fire(AfterScroll, this);
}

bool TQmDataSet::Loading() const
{
    return Active() && InternalLoading();
}

void TQmDataSet::FinishLoading() const
{
    // Logically const: the records a reader sees are the list's, all of them.
    if (Loading())
        const_cast<TQmDataSet *>(this)->InternalFinishLoading();
}

int TQmDataSet::FieldCount() const
{
    return int(d->fields.size());
}

// Counts fields up to the first calculated one; BeginLoad puts calculated fields after all query
// columns.
int TQmDataSet::DataFieldCount() const
{
    int count = 0;
    while (count < FieldCount() && !Fields(count)->Calculated())
        ++count;
    return count;
}

TQmField *TQmDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(DataSetName() + QStringLiteral("：字段序号 %1 超出范围").arg(index));
    return d->fields[std::size_t(index)].get();
}

TQmField *TQmDataSet::FindField(const QString &name) const
{
    // The lookup trims and lowercases, so " Name " finds the field Name.
    const auto it = d->byName.constFind(name.trimmed().toLower());
    return it == d->byName.cend() ? nullptr : d->fields[std::size_t(*it)].get();
}

TQmField *TQmDataSet::FieldByName(const QString &name) const
{
    TQmField *f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("%1：未找到字段 '%2'").arg(DataSetName(), name));
    return f;
}

QStringList TQmDataSet::FieldNames() const
{
    QStringList names;
    for (const auto &f : d->fields)
        names << f->FieldName();
    return names;
}

// Allowed only while closed, since open records have no cell for a new field. An existing field of
// that name, calculated or not, is returned unchanged, whatever its kind.
TQmField *TQmDataSet::AddCalcField(const QString &name, TQmFieldKind kind)
{
    if (Active())
        throw EDatabaseError(DataSetName() + QStringLiteral("：打开的数据集不能添加字段"));
    if (TQmField *f = FindField(name))
        return f;
    auto f = std::unique_ptr<TQmField>(new TQmField(this, name, FieldCount()));
    f->m_calculated = true;
    TQmDataSetPrivate::applyDeclType(f.get(), QLatin1StringView(DeclTypeOf(kind)));
    d->byName.insert(name.toLower(), f->m_index);
    d->fields.push_back(std::move(f));
    return d->fields.back().get();
}

// ----------------------------------------------------------------- navigation

void TQmDataSet::First()
{
    d->checkActive();
    CheckBrowseMode();
    fire(BeforeScroll, this);
    d->moveTo(d->view.empty() ? -1 : 0);
    d->pinnedAt = Loading() ? 0 : -1;   // the top is meant, also once rows arrive above it
    d->bof = true;
    d->eof = d->view.empty();
    fire(AfterScroll, this);
}

void TQmDataSet::Last()
{
    d->checkActive();
    // The last record is known only once all rows are in, so loading is finished before moving.
    FinishLoading();
    CheckBrowseMode();
    fire(BeforeScroll, this);
    d->moveTo(int(d->view.size()) - 1);
    d->eof = true;
    d->bof = d->view.empty();
    fire(AfterScroll, this);
}

void TQmDataSet::Next()
{
    MoveBy(1);
}

void TQmDataSet::Prior()
{
    MoveBy(-1);
}

// Loads the remaining rows only when the move would reach past those loaded so far. The target is
// clamped to the view, and the arithmetic is in qint64 so a huge distance cannot overflow. eof is
// set when a forward move falls short, bof when a backward one does. Example: index 7 of 10 with
// distance 5 gives target 9, moved 2, eof true. An empty view sets both flags and returns 0.
int TQmDataSet::MoveBy(int distance)
{
    d->checkActive();
    if (distance > 0 && qint64(d->cur) + distance >= qint64(d->view.size()))
        FinishLoading();
    CheckBrowseMode();
    fire(BeforeScroll, this);
    int moved = 0;
    if (!d->view.empty() && distance != 0) {
        const int target = std::clamp(qint64(d->cur) + distance, qint64(0), qint64(d->view.size()) - 1);
        moved = int(target) - d->cur;
        if (distance > 0) {
            d->bof = false;
            d->eof = moved < distance;
        } else {
            d->eof = false;
            d->bof = moved > distance;
        }
        d->moveTo(int(target));
    } else if (distance != 0) {
        d->bof = d->eof = true;
    }
    fire(AfterScroll, this);
    return moved;
}

// A closed dataset reports both Bof and Eof.
bool TQmDataSet::Bof() const
{
    return d->state == dsInactive || d->bof;
}

bool TQmDataSet::Eof() const
{
    return d->state == dsInactive || d->eof;
}

bool TQmDataSet::IsEmpty() const
{
    return d->view.empty();
}

int TQmDataSet::RecordCount() const
{
    return Active() ? int(d->view.size()) : 0;
}

// 1-based; 0 when closed or when there is no current record (cur -1).
int TQmDataSet::RecNo() const
{
    return Active() ? d->cur + 1 : 0;
}

// Out-of-range numbers are clamped, so 0 or -3 go to the first record; an empty view does nothing
// and fires no events.
void TQmDataSet::SetRecNo(int recNo)
{
    d->checkActive();
    CheckBrowseMode();
    if (d->view.empty())
        return;
    fire(BeforeScroll, this);
    d->moveTo(std::clamp(recNo, 1, int(d->view.size())) - 1);
    d->bof = d->eof = false;
    fire(AfterScroll, this);
}

// ----------------------------------------------------------------- editing

static void checkCanModify(const TQmDataSet *q)
{
    if (!q->CanModify())
        throw EDatabaseError(q->objectName() + QStringLiteral("：数据集只读，不能修改"));
}

// Does nothing when already editing, and turns into Insert on an empty dataset. The buffer gets a
// copy of every cell, calculated ones included, and every changed flag starts false.
void TQmDataSet::Edit()
{
    d->checkActive();
    if (d->editing())
        return;
    FinishLoading();
    if (d->view.empty()) {
        Insert();
        return;
    }
    checkCanModify(this);
    fire(BeforeEdit, this);
    d->editRow = d->view[std::size_t(d->cur)];
    d->buffer.clear();
    for (int col = 0; col < FieldCount(); ++col)
        d->buffer << d->store.value(d->editRow, col);
    d->changed.assign(d->fields.size(), false);
    d->modified = false;
    d->state = dsEdit;
    d->notify(TQmDataSetPrivate::Event::Editing);
    fire(AfterEdit, this);
}

// Adds the store row at once and places it in base and view: before the current record for Insert,
// or at the end for Append or when there is no current record. The state is dsInsert before
// OnNewRecord, so reads inside it see the empty buffer. If OnNewRecord or the calculation throws,
// Cancel takes the row back out before the exception goes on.
static void beginInsert(TQmDataSet *q, TQmDataSetPrivate *d, bool append)
{
    d->checkActive();
    checkCanModify(q);
    q->FinishLoading();
    q->CheckBrowseMode();
    fire(q->BeforeInsert, q);
    fire(q->BeforeScroll, q);
    const int row = d->store.addRow();
    const int at = append || d->cur < 0 ? int(d->view.size()) : d->cur;
    d->insertIntoOrder(row, at);
    d->cur = at;
    d->bof = d->eof = false;
    d->editRow = row;
    d->buffer.clear();
    for (int col = 0; col < q->FieldCount(); ++col)
        d->buffer << QVariant();
    d->changed.assign(d->fields.size(), false);
    d->state = dsInsert;
    try {
        fire(q->OnNewRecord, q);
        d->calcBuffer();
    } catch (...) {
        q->Cancel();
        throw;
    }
    // Defaults set by OnNewRecord do not count: such a record is still dropped
    // when the user leaves it untouched.
    d->modified = false;
    d->notify(TQmDataSetPrivate::Event::Change);
    d->notify(TQmDataSetPrivate::Event::Editing);
    fire(q->AfterInsert, q);
    fire(q->AfterScroll, q);
}

void TQmDataSet::Insert()
{
    beginInsert(this, d.get(), false);
}

void TQmDataSet::Append()
{
    beginInsert(this, d.get(), true);
}

// Asks every link to write its pending control value into the record before it is posted or
// checked.
void TQmDataSet::UpdateRecord()
{
    d->checkActive();
    d->notify(TQmDataSetPrivate::Event::UpdateData);
}

// Writes through InternalPost only when inserting or when a field's changed flag is set; an edit
// with no changed field just leaves edit mode. InternalPost gets a copy of the buffer, may change
// it, and returns the key. The resulting values are stored, calculated fields excepted, since
// calcStoreRow recomputes those.
void TQmDataSet::Post()
{
    d->checkActive();
    if (!d->editing())
        return;
    UpdateRecord();
    fire(BeforePost, this);
    const bool inserting = d->state == dsInsert;
    const bool anyChange = std::find(d->changed.begin(), d->changed.end(), true) != d->changed.end();
    if (inserting || anyChange) {
        QVariantList values = d->buffer;
        const qint64 key = InternalPost(inserting, d->store.key(d->editRow), values, d->changed);
        d->store.setKey(d->editRow, key);
        for (int col = 0; col < FieldCount(); ++col)
            if (!d->fields[std::size_t(col)]->Calculated())
                d->store.setValue(d->editRow, col, values[col]);
    }
    const int row = d->editRow;
    d->state = dsBrowse;
    d->buffer.clear();
    d->changed.clear();
    d->modified = false;
    d->editRow = -1;
    // A posted value can change the record's sort place, its filter result and its folded text, so
    // every cache goes; the view itself is not reordered.
    d->dropCaches();
    d->calcStoreRow(row);
    d->notify(TQmDataSetPrivate::Event::Editing);
    d->notify(inserting ? TQmDataSetPrivate::Event::Change : TQmDataSetPrivate::Event::Record);
    fire(AfterPost, this);
}

// An inserted record is taken out of base and view (its store row stays), and the current index
// steps back if that record was the last. An edited record just drops its buffer, since the store
// was never changed.
void TQmDataSet::Cancel()
{
    d->checkActive();
    if (!d->editing())
        return;
    fire(BeforeCancel, this);
    const bool inserting = d->state == dsInsert;
    if (inserting) {
        d->removeFromOrder(d->editRow);
        d->cur = std::min(d->cur, int(d->view.size()) - 1);
        d->eof = d->view.empty();
    }
    d->state = dsBrowse;
    d->buffer.clear();
    d->changed.clear();
    d->modified = false;
    d->editRow = -1;
    d->notify(TQmDataSetPrivate::Event::Editing);
    d->notify(inserting ? TQmDataSetPrivate::Event::Change : TQmDataSetPrivate::Event::Record);
    fire(AfterCancel, this);
}

// During an insert, deleting is a cancel. Otherwise InternalDelete removes the record by key
// first, and only after it returns is the record taken out of the order, so a failing delete
// leaves the record and any edit in place. The next record takes its place, or the previous one
// when it was the last.
void TQmDataSet::Delete()
{
    d->checkActive();
    FinishLoading();
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    if (d->view.empty())
        throw EDatabaseError(DataSetName() + QStringLiteral("：数据集为空，不能删除"));
    checkCanModify(this);
    fire(BeforeDelete, this);
    fire(BeforeScroll, this);
    const int row = d->view[std::size_t(d->cur)];
    InternalDelete(d->store.key(row));
    const bool wasEditing = d->editing();
    d->state = dsBrowse;
    d->buffer.clear();
    d->changed.clear();
    d->modified = false;
    d->editRow = -1;
    d->removeFromOrder(row);
    d->cur = std::min(d->cur, int(d->view.size()) - 1);
    d->bof = d->cur <= 0;
    d->eof = d->view.empty();
    if (wasEditing)
        d->notify(TQmDataSetPrivate::Event::Editing);
    d->notify(TQmDataSetPrivate::Event::Change);
    fire(AfterDelete, this);
    fire(AfterScroll, this);
}

bool TQmDataSet::Modified() const
{
    return d->editing() && d->modified;
}

// Ends any edit once the links have written their values: a modified record is posted and an
// untouched one cancelled, which drops an insert nobody filled in.
void TQmDataSet::CheckBrowseMode()
{
    d->checkActive();
    if (!d->editing())
        return;
    UpdateRecord();
    if (d->modified)
        Post();
    else
        Cancel();
}

// ----------------------------------------------------------------- locate, filter, sort

bool TQmDataSet::Locate(const QString &fields, const QVariantList &values, TLocateOptions options)
{
    // Fields are separated by semicolons and paired one to one with values, and all must match. An
    // invalid or null value matches only null cells. Number fields compare as whole numbers,
    // ignoring loPartialKey (Currency after converting both sides). Other fields compare the
    // displayed text with the key formatted by the same field, whole or as a prefix, with or
    // without case. The search follows view order and stops at the first match.
    d->checkActive();
    FinishLoading();
    CheckBrowseMode();
    std::vector<const TQmField *> keyFields;
    for (const QString &name : fields.split(u';', Qt::SkipEmptyParts))
        keyFields.push_back(FieldByName(name.trimmed()));
    if (keyFields.empty() || int(keyFields.size()) != values.size())
        throw EDatabaseError(DataSetName() + QStringLiteral("：查找的字段与值个数不符"));
    const bool partial = options & loPartialKey;
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;

    // A number field takes its key as a number, whole: a partial key only
    // shortens text (locating product 12 must not stop at 120), and a key that
    // is no number is an error rather than a silent miss.
    std::vector<double> numbers(keyFields.size(), 0.0);
    for (std::size_t i = 0; i < keyFields.size(); ++i) {
        const QVariant &want = values[int(i)];
        if (!keyFields[i]->IsNumeric() || !want.isValid() || want.isNull())
            continue;
        bool ok = false;
        // A string key is trimmed before parsing, so " 12 " finds 12.
        numbers[i] = want.typeId() == QMetaType::QString ? want.toString().trimmed().toDouble(&ok) : want.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' 不是有效的数值（字段 %2）").arg(want.toString(), keyFields[i]->FieldName()));
    }

    const auto matches = [&](int row) {
        for (std::size_t i = 0; i < keyFields.size(); ++i) {
            const TQmField *f = keyFields[i];
            const QVariant &want = values[int(i)];
            const int col = f->Index();
            if (!want.isValid() || want.isNull()) {
                if (d->store.tag(row, col) != QmRowStore::Null)
                    return false;
                continue;
            }
            if (d->store.tag(row, col) == QmRowStore::Null)
                return false;
            if (f->IsNumeric()) {
                const double number = numbers[i];
                const QmRowStore::Tag t = d->store.tag(row, col);
                double v = 0;
                if (t == QmRowStore::Int) {
                    v = double(d->store.intAt(row, col));
                } else if (t == QmRowStore::Float) {
                    v = d->store.floatAt(row, col);
                } else {
                    bool ok = false;
                    v = d->cellText(row, col).trimmed().toDouble(&ok);
                    if (!ok)
                        return false;
                }
                if (f->Kind() == TQmFieldKind::Currency ? Currency::fromDouble(v) != Currency::fromDouble(number)
                                                         : v != number)
                    return false;
                continue;
            }
            const QString text = d->cellText(row, col);
            const QString key = f->textOf(want, false);
            if (partial ? !text.startsWith(key, cs) : text.compare(key, cs) != 0)
                return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < d->view.size(); ++i) {
        if (matches(d->view[i])) {
            d->locatedAt(int(i));
            return true;
        }
    }
    return false;
}

bool TQmDataSet::Locate(const QString &field, const QVariant &value, TLocateOptions options)
{
    return Locate(field, QVariantList{value}, options);
}

// Matches the prefix, case-folded, against the cached folded column, so repeated find-as-you-type
// calls reuse one column. An empty prefix matches the first record whose cell is not null.
bool TQmDataSet::LocatePrefix(const QString &field, const QString &prefix)
{
    d->checkActive();
    FinishLoading();
    CheckBrowseMode();
    const int col = FieldByName(field)->Index();
    const std::string key = FoldedUtf8(prefix);
    const auto folded = d->foldedColumn(col);
    for (std::size_t i = 0; i < d->view.size(); ++i) {
        const int row = d->view[i];
        if (d->store.tag(row, col) != QmRowStore::Null && folded->text(row).starts_with(key)) {
            d->locatedAt(int(i));
            return true;
        }
    }
    return false;
}

QString TQmDataSet::Filter() const
{
    return d->filterText;
}

void TQmDataSet::SetFilter(const QString &filter)
{
    // Parse and bind first: a bad text must leave the old filter in force.
    std::vector<QmFilterCondition> parsed = ParseFilter(filter);
    std::vector<TQmDataSetPrivate::BoundCondition> bound;
    if (Active()) {
        bound = d->bindFilter(parsed);
        CheckBrowseMode();
        // All rows are needed only when the filter is on and has conditions, so loading is
        // finished just then.
        if (d->filtered && !bound.empty())
            FinishLoading();
    }
    // Off, the filter is only kept for later.
    d->setFilter(filter, std::move(parsed), std::move(bound), d->filtered, d->filtered);
}

bool TQmDataSet::Filtered() const
{
    return d->filtered;
}

// Applies the current filter with the new on or off state. apply is true even when the state is
// unchanged, so the view is rebuilt and the first record made current.
void TQmDataSet::SetFiltered(bool filtered)
{
    if (Active()) {
        CheckBrowseMode();
        if (filtered && !d->filterBound.empty())
            FinishLoading();
    }
    d->setFilter(d->filterText, d->filterParsed, d->filterBound, filtered, true);
}

// Swaps the new values in, leaving the old ones in the parameters, so a failed applyOrder can swap
// them back. When inactive, or when apply is false, only the values are stored. When applied, the
// first record becomes current and AfterScroll fires.
void TQmDataSetPrivate::setFilter(QString text, std::vector<QmFilterCondition> parsed,
                                  std::vector<BoundCondition> bound, bool on, bool apply)
{
    std::swap(filterText, text);
    std::swap(filterParsed, parsed);
    std::swap(filterBound, bound);
    std::swap(filtered, on);
    if (state == dsInactive || !apply)
        return;
    // Applied completely or not at all: when a record holds a value the
    // filter cannot compare, the previous filter, the rows and the current
    // record stay as they were.
    try {
        applyOrder();
    } catch (...) {
        std::swap(filterText, text);
        std::swap(filterParsed, parsed);
        std::swap(filterBound, bound);
        std::swap(filtered, on);
        throw;
    }
    cur = view.empty() ? -1 : 0;
    bof = true;
    eof = view.empty();
    notify(Event::Change);
    fire(q->AfterScroll, q);
}

QString TQmDataSet::Sort() const
{
    return d->sortText;
}

// Accepts "Field", "Field ASC" or "Field DESC", in any case and with extra spaces ignored; an
// empty text removes the sort. While closed, only the text is kept, and afterLoad looks up the
// field. The current record stays current by bookmark. If the new order cannot be applied, the old
// sort is put back and the exception passed on.
void TQmDataSet::SetSort(const QString &sort)
{
    const QStringList parts = sort.simplified().split(u' ', Qt::SkipEmptyParts);
    int col = -1;
    bool desc = false;
    if (!parts.isEmpty()) {
        const bool direction = parts.size() == 2
                               && (parts[1].compare(QLatin1StringView("ASC"), Qt::CaseInsensitive) == 0
                                   || parts[1].compare(QLatin1StringView("DESC"), Qt::CaseInsensitive) == 0);
        if (parts.size() > 2 || (parts.size() == 2 && !direction))
            throw EQmError(QStringLiteral("排序条件有误：%1").arg(sort));
        desc = parts.size() == 2 && parts[1].compare(QLatin1StringView("DESC"), Qt::CaseInsensitive) == 0;
        if (Active()) {
            const TQmField *f = FindField(parts[0]);
            if (!f)
                throw EQmError(QStringLiteral("排序条件有误（没有字段 %1）").arg(parts[0]));
            col = f->Index();
        }
    }
    if (Active())
        CheckBrowseMode();
    const QString oldText = d->sortText;
    const int oldCol = d->sortCol;
    const bool oldDesc = d->sortDesc;
    d->sortText = sort.simplified();
    d->sortCol = col;
    d->sortDesc = desc;
    if (!Active())
        return;
    const TQmBookmark current = Bookmark();
    d->pinnedAt = -1;   // the record current now stays current
    try {
        d->applyOrder();
    } catch (...) {
        // The order stays as it was, with the filter that could not be applied.
        d->sortText = oldText;
        d->sortCol = oldCol;
        d->sortDesc = oldDesc;
        throw;
    }
    // A current record that is no longer in the view has RecNoOf 0, so the first record becomes
    // current.
    d->cur = current == InvalidBookmark ? (d->view.empty() ? -1 : 0) : std::max(RecNoOf(current) - 1, 0);
    if (d->view.empty())
        d->cur = -1;
    d->notify(TQmDataSetPrivate::Event::Change);
}

// ----------------------------------------------------------------- bookmarks

TQmBookmark TQmDataSet::Bookmark() const
{
    // A bookmark is the record's store row, so it survives re-sorting while the record stays in
    // the view; RecNoOf maps it back through pos.
    return Active() && d->cur >= 0 ? d->view[std::size_t(d->cur)] : InvalidBookmark;
}

TQmBookmark TQmDataSet::BookmarkAt(int recNo) const
{
    if (!Active() || recNo < 1 || recNo > int(d->view.size()))
        return InvalidBookmark;
    return d->view[std::size_t(recNo - 1)];
}

bool TQmDataSet::BookmarkValid(TQmBookmark bookmark) const
{
    return RecNoOf(bookmark) > 0;
}

int TQmDataSet::RecNoOf(TQmBookmark bookmark) const
{
    if (!Active() || bookmark < 0 || bookmark >= TQmBookmark(d->pos.size()))
        return 0;
    return d->pos[std::size_t(bookmark)] + 1;
}

void TQmDataSet::GotoBookmark(TQmBookmark bookmark)
{
    d->checkActive();
    CheckBrowseMode();
    const int recNo = RecNoOf(bookmark);
    if (recNo <= 0)
        throw EDatabaseError(DataSetName() + QStringLiteral("：找不到书签所指的记录"));
    fire(BeforeScroll, this);
    d->moveTo(recNo - 1);
    d->bof = d->eof = false;
    fire(AfterScroll, this);
}

// ----------------------------------------------------------------- controls

void TQmDataSet::DisableControls()
{
    // Calls are counted, so nested calls need as many EnableControls. The first call records the
    // state, to tell later whether editing began or ended.
    if (d->disableCount++ == 0) {
        d->stateAtDisable = d->state;
        d->pendingActive = d->pendingChange = false;
    }
}

// Only the call that brings the count to zero sends anything. An Active event is sent if the
// dataset opened or closed meanwhile. Otherwise, if anything changed, Editing is sent when the
// state differs from the one at disable, then a single Change. A call with the count already at
// zero does nothing.
void TQmDataSet::EnableControls()
{
    if (d->disableCount == 0 || --d->disableCount > 0)
        return;
    if (d->pendingActive) {
        d->notify(TQmDataSetPrivate::Event::Active);
    } else if (d->pendingChange) {
        if (d->state != d->stateAtDisable)
            d->notify(TQmDataSetPrivate::Event::Editing);
        d->notify(TQmDataSetPrivate::Event::Change);
    }
    d->pendingActive = d->pendingChange = false;
}

bool TQmDataSet::ControlsDisabled() const
{
    return d->disableCount > 0;
}

// ===================================================================== data source and link

TQmDataSource::TQmDataSource(QObject *parent)
    : QObject(parent)
{
}

// Detaches from the dataset first, which also reports inactive to the links, then clears each
// link's pointer so a link destroyed later does not call back into this source.
TQmDataSource::~TQmDataSource()
{
    SetDataSet(nullptr);
    for (TQmDataLink *link : std::vector<TQmDataLink *>(m_links))
        link->m_dataSource = nullptr;
}

// Keeps the dataset's sources list in step with m_dataSet, then tells every link whether the new
// dataset is open.
void TQmDataSource::SetDataSet(TQmDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        auto &sources = m_dataSet->d->sources;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->d->sources.push_back(this);
    const bool active = m_dataSet && m_dataSet->Active();
    for (TQmDataLink *link : std::vector<TQmDataLink *>(m_links))
        link->activeChanged(active);
}

TDataSetState TQmDataSource::State() const
{
    return m_dataSet ? m_dataSet->State() : dsInactive;
}

void TQmDataSource::addLink(TQmDataLink *link)
{
    m_links.push_back(link);
}

void TQmDataSource::removeLink(TQmDataLink *link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

// Called from the dataset's destructor; the dataset's own sources list is left alone here.
void TQmDataSource::dataSetDestroyed()
{
    m_dataSet = nullptr;
    for (TQmDataLink *link : std::vector<TQmDataLink *>(m_links))
        link->activeChanged(false);
}

TQmDataLink::~TQmDataLink()
{
    if (m_dataSource)
        m_dataSource->removeLink(this);
}

// Moves the registration to the new source and reports the active state, even when it is
// unchanged.
void TQmDataLink::SetDataSource(TQmDataSource *dataSource)
{
    if (dataSource == m_dataSource)
        return;
    if (m_dataSource)
        m_dataSource->removeLink(this);
    m_dataSource = dataSource;
    if (m_dataSource)
        m_dataSource->addLink(this);
    activeChanged(Active());
}

TQmDataSet *TQmDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

bool TQmDataLink::Active() const
{
    return DataSet() && DataSet()->Active();
}

bool TQmDataLink::Editing() const
{
    const TQmDataSet *ds = DataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// Starts editing when the link is not read-only, its source has AutoEdit on and the dataset can be
// modified. Returns whether the dataset is editing now, which is also true when it already was,
// even for a read-only link.
bool TQmDataLink::Edit()
{
    TQmDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    if (!Editing() && !m_readOnly && m_dataSource->AutoEdit() && ds->CanModify())
        ds->Edit();
    return Editing();
}
