#pragma once
// Internal state of TQmDataSet, shared by QmDataSet.cpp and QmField.cpp.
#include "QmDataSet.h"
#include "QmFilter.h"
#include "QmRowStore.h"

#include <QHash>
#include <memory>
#include <string>
#include <string_view>

struct TQmDataSetPrivate
{
    explicit TQmDataSetPrivate(TQmDataSet *dataSet) : q(dataSet) {}

    // A filter condition bound to a field of the open dataset.
    struct BoundCondition
    {
        int col = -1;
        QmFilterCondition::Op op = QmFilterCondition::Eq;
        bool numeric = false;
        bool currency = false;
        double number = 0;
        Currency currencyNumber;   // number as money, for a currency field
        QString text;
        std::string foldedText;   // text folded: = and <> on a text field compare it
        QmLikePattern like;
    };

    // A column's texts as the filter and the find box compare them (folded,
    // Null rows empty), one per store row.
    struct FoldedColumn
    {
        int col = -1;
        std::vector<std::uint32_t> start;   // per row, and the end after the last
        std::string bytes;
        std::string_view text(int row) const
        {
            return std::string_view(bytes).substr(start[std::size_t(row)],
                                                  start[std::size_t(row) + 1] - start[std::size_t(row)]);
        }
    };
    // The records sorted by one column, in one direction.
    struct SortedOrder
    {
        int col = -1;
        bool desc = false;
        std::vector<int> rows;
    };

    TQmDataSet *q;
    QmRowStore store;
    std::vector<std::unique_ptr<TQmField>> fields;   // data columns, then calculated fields
    QHash<QString, int> byName;                      // lower-case name -> index
    std::vector<bool> kindFromValues;                // expression columns: kind decided by EndLoad

    std::vector<int> base;   // records in query order, inserted ones where they were inserted
    std::vector<int> view;   // base after sort and filter: what record numbers count
    std::vector<int> pos;    // store row -> index in view, -1 when not shown
    int cur = -1;            // index in view
    // While a list read in slices grows and nobody moved: the record number
    // (index in view) that a whole read would have made current, kept as
    // rows arrive; -1 otherwise (the current record stays the same record).
    int pinnedAt = -1;
    bool bof = true;
    bool eof = true;

    TDataSetState state = dsInactive;
    bool readOnly = false;

    // The record being edited or inserted.
    QVariantList buffer;
    std::vector<bool> changed;
    bool modified = false;
    int editRow = -1;

    // OnCalcFields target.
    int calcRow = -1;
    bool calcInBuffer = false;

    QString filterText;
    std::vector<QmFilterCondition> filterParsed;
    std::vector<BoundCondition> filterBound;
    bool filtered = false;
    QString sortText;
    int sortCol = -1;
    bool sortDesc = false;

    // Kept while the records and their values stay as they are, so that a find
    // box sorts once per field and matches each key on bytes; dropCaches
    // forgets them whenever a record is read, added, written or removed, or
    // (a few records read again in place) those of the columns that changed.
    std::vector<SortedOrder> sortedOrders;
    std::vector<std::shared_ptr<const FoldedColumn>> foldedColumns;   // the most recent few

    int disableCount = 0;
    bool pendingActive = false;
    bool pendingChange = false;
    TDataSetState stateAtDisable = dsInactive;
    std::vector<TQmDataSource *> sources;

    // --- values ---
    void checkActive() const;
    bool editing() const { return state == dsEdit || state == dsInsert; }
    QVariant currentValue(int col) const;
    QVariant valueAtView(int index, int col) const;
    QString cellText(int row, int col) const;

    // --- order ---
    void rebuildPos();
    // Sorts and filters base into view. On failure (a value the filter cannot
    // compare) it raises and leaves view and pos as they were.
    void applyOrder();
    // After the store was filled: query order, calculated fields, filter and sort.
    void afterLoad();
    bool filterActive() const { return filtered && !filterBound.empty(); }
    // Stores the filter and, while open and when apply, applies it and goes to
    // the first record; raises and keeps the previous filter when it cannot
    // be applied.
    void setFilter(QString text, std::vector<QmFilterCondition> parsed, std::vector<BoundCondition> bound,
                   bool on, bool apply);
    // folded: per condition, its column's folded texts where it compares them.
    bool matchesFilter(int row, const std::vector<const FoldedColumn *> &folded) const;
    // One row, with the folded texts the filter compares (built when missing).
    bool matchesFilter(int row);
    std::vector<BoundCondition> bindFilter(const std::vector<QmFilterCondition> &conditions) const;
    int compareRows(int a, int b, int col) const;
    void insertIntoOrder(int row, int viewIndex);
    void removeFromOrder(int row);
    void dropCaches();
    // No records: the store emptied to columns columns, nothing current.
    void clearRecords(int columns);
    // Only what was kept of the columns marked changed (per store column).
    void dropCaches(const std::vector<bool> &changed);
    // base sorted by col (stable: equal values keep the query's order).
    const std::vector<int> &sortedBase(int col, bool desc);
    // rows (store rows in query order) sorted the same way.
    std::vector<int> sortedRows(const std::vector<int> &rows, int col, bool desc) const;
    std::shared_ptr<const FoldedColumn> foldedColumn(int col);
    // Per filter condition, its column's folded texts where it compares them.
    std::vector<std::shared_ptr<const FoldedColumn>> filterFolds();

    // --- calculated fields ---
    bool hasCalc() const;
    void calcStoreRow(int row);
    void calcBuffer();

    // --- links ---
    enum class Event { Active, Change, Scroll, Record, Editing, Layout, UpdateData };
    void notify(Event event, int distance = 0, TQmField *field = nullptr);
    void moveTo(int index);
    // A locate found the record at index of view: go there as a scroll does.
    void locatedAt(int index);

    // The kind and class name from a declared type.
    static void applyDeclType(TQmField *field, const QString &declType);
};
