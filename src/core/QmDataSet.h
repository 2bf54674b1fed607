#pragma once
// The dataset layer every window and grid works through: a result held fully
// in memory with a current record, its fields, the edit states, a client-side
// filter and sort, bookmarks and record numbers, the events the windows hook,
// and data links through which a grid follows it.
//
//   TQmDataSet     records, current record, states, filter, sort, locate, events
//   TQmQuery       a dataset filled from SQL text + bound values; a single-table
//                  SELECT writes Post/Delete straight to its table by rowid
//   TQmDataSource  what a grid or a window's controls point at
//   TQmDataLink    base of the observers (the grid's TKipDataLink derives from it)
//
// Record numbers count from 1 in the current order (filter and sort applied).
// A record being inserted is part of that order at its position: RecordCount
// counts it and RecNo names it, so a grid shows it as a row.
#include "QmField.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QmRowStore;
class TQmDataSource;
class TQmDataLink;
struct TQmDataSetPrivate;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// A record's identity: stable while the dataset stays open, whatever filter and
// sort do; ordered so a multi-selection can keep a sorted list of them.
using TQmBookmark = qint64;
inline constexpr TQmBookmark InvalidBookmark = -1;

class TQmDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TQmDataSet(QObject *parent = nullptr);
    ~TQmDataSet() override;

    // --- opening -----------------------------------------------------------
    bool Active() const;
    void SetActive(bool active);
    void Open();
    // Discards an edit or insert in progress.
    void Close();
    // Reads the records again (a pending change is posted first); the current
    // record stays at its record number where that still exists. Filter and
    // sort stay applied.
    void Requery();
    // The records as they stand (their values and keys in the query order,
    // and the current record number), and those put back without reading:
    // for a list whose write went ahead of a table that rolled it back and
    // cannot be read again just now. A record in edit is cancelled first;
    // filter and sort stay applied.
    struct RecordsCopy;
    std::shared_ptr<const RecordsCopy> CopyRecords() const;
    virtual void RestoreRecords(const RecordsCopy &copy);
    TDataSetState State() const;
    bool CanModify() const;
    // A list read in slices (TQmQuery::SetFirstPageRows): true while rows of
    // the open list are still to come from the event loop.
    bool Loading() const;
    // Reads the rows still to come at once. What needs the whole list calls
    // it: Last, moving past the last row read, locate, an active filter, the
    // writes, a copy of the records; a reader outside (a report) calls it too.
    void FinishLoading() const;
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // --- fields ------------------------------------------------------------
    int FieldCount() const;
    // The fields read from the query: those before the first calculated one.
    int DataFieldCount() const;
    TQmField *Fields(int index) const;
    // Names compare without regard to case. FieldByName raises EDatabaseError
    // ("...: 未找到字段 'X'") when there is none; FindField answers nullptr.
    TQmField *FieldByName(const QString &name) const;
    TQmField *FindField(const QString &name) const;
    QStringList FieldNames() const;
    // A calculated field, filled by OnCalcFields for every record; declared
    // while the dataset is closed, kept across Close/Open.
    TQmField *AddCalcField(const QString &name, TQmFieldKind kind);

    // --- navigation --------------------------------------------------------
    // First sets Bof, Last sets Eof, Next on the last record sets Eof without
    // moving; an empty dataset is both. The windows' loops rely on it.
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by n records (clipped at the ends); answers the distance moved.
    int MoveBy(int distance);
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;             // 1-based; 0 when closed or empty
    void SetRecNo(int recNo);      // clipped to 1..RecordCount

    // --- editing -------------------------------------------------------------
    // Edit on an empty dataset inserts; moving, filtering, sorting or requerying while editing posts a modified
    // record and cancels an unmodified one (an unmodified insert disappears).
    void Edit();
    void Insert();                 // a new record before the current one
    void Append();                 // a new record after the last one
    // Writes the record to the table at once. A failure raises EDatabaseError
    // and leaves the record in edit or insert state with the values typed.
    void Post();
    void Cancel();
    // Deletes the current record from the table at once (Cancel while inserting).
    void Delete();
    bool Modified() const;
    // Posts a modified record, cancels an unmodified one.
    void CheckBrowseMode();
    // Asks every data link to store what its control holds (before Post).
    void UpdateRecord();

    // --- locate, filter, sort ----------------------------------------------
    // fields: names joined by ';'; values: one per field. Searches from the
    // first record of the current order, moves there and answers true; leaves
    // the current record when nothing matches. loPartialKey: text starts with
    // the value; loCaseInsensitive: letters compare without case. A number
    // field compares its key as a whole number, also with loPartialKey, and
    // raises EConvertError for a key that is no number.
    bool Locate(const QString &fields, const QVariantList &values, TLocateOptions options = 0);
    bool Locate(const QString &field, const QVariant &value, TLocateOptions options = 0);
    // What a find box locates: the first record of the current order whose
    // field, as text, begins with prefix, letters without case; a number
    // field by its digits ("10" reaches 1001, letters reach nothing). Moves
    // there and answers true; leaves the current record when nothing matches.
    // A NULL begins with nothing.
    bool LocatePrefix(const QString &field, const QString &prefix);

    // Filter text: conditions `field op value` joined by `and`; op is one of
    // = <> < > <= >= like; a value is a number or a quoted text ('' inside for a
    // quote); like takes * (or %) as any run of characters. Text compares
    // without case. Parsed at once: a bad text raises EQmError (syntax, unknown
    // field) or EConvertError (a number field against a non-number) and the
    // previous filter stays. Applied only while Filtered is on; changing it
    // goes to the first record. Evaluated in memory only, completely or not at
    // all: a record holding a value the filter cannot compare (money beyond
    // its range) raises EConvertError and leaves the previous filter, rows and
    // current record. Filter, Filtered and Sort set while closed are checked
    // when the dataset opens; a filter that names a field the opened columns
    // lack, or that the opened rows defeat, is dropped.
    QString Filter() const;
    void SetFilter(const QString &filter);
    bool Filtered() const;
    void SetFiltered(bool filtered);

    // Sort text: a field name, optionally followed by ASC or DESC; empty for the
    // order the query gave. Stable: equal values keep their query order. The
    // current record stays current. Raises EQmError for an unknown field.
    QString Sort() const;
    void SetSort(const QString &sort);

    // --- bookmarks ---------------------------------------------------------
    TQmBookmark Bookmark() const;              // InvalidBookmark when empty
    TQmBookmark BookmarkAt(int recNo) const;
    // False when the record was deleted or is hidden by the filter.
    bool BookmarkValid(TQmBookmark bookmark) const;
    // Raises EDatabaseError when the bookmark is not valid.
    void GotoBookmark(TQmBookmark bookmark);
    static int CompareBookmarks(TQmBookmark a, TQmBookmark b) { return a < b ? -1 : (a > b ? 1 : 0); }
    // The record number of a bookmark in the current order, 0 when not valid.
    int RecNoOf(TQmBookmark bookmark) const;

    // --- data links ----------------------------------------------------------
    // Nested: data links hear nothing until the outermost EnableControls, which
    // tells them the dataset changed. Events (AfterScroll...) still fire.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // --- events --------------------------------------------------------------
    using TDataSetNotifyEvent = std::function<void(TQmDataSet *dataSet)>;
    TDataSetNotifyEvent AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    // Runs for every record as it is read and after it changes; it sets the
    // calculated fields from the others (state dsCalcFields).
    TDataSetNotifyEvent OnCalcFields;

Q_SIGNALS:
    // The same notifications the data links get, for code that prefers signals.
    void stateChanged();
    void dataChanged();

protected:
    // How a derived dataset fills and writes its records.
    struct ColumnInfo {
        QString name;
        QString declType;        // declared type, empty for an expression
        QString originTable;     // empty for an expression
        QString originColumn;
        bool required = false;
        bool writable = false;   // a column of the table that Post writes
    };
    // Fills the store: describe the columns with BeginLoad, then add the rows.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    virtual bool InternalCanModify() const { return false; }
    // Write one record to the table; values has one entry per field, changed
    // marks the ones set since Edit/Insert. Returns the record's new key and may
    // replace values with what the table holds now. Raise EDatabaseError to fail.
    virtual qint64 InternalPost(bool inserting, qint64 key, QVariantList &values, const std::vector<bool> &changed);
    virtual void InternalDelete(qint64 key);
    // A dataset that reads its list in slices answers whether rows are still
    // to come and reads them all when asked.
    virtual bool InternalLoading() const { return false; }
    virtual void InternalFinishLoading() {}

    void BeginLoad(const std::vector<ColumnInfo> &columns);
    // Kinds of expression columns follow the first non-NULL value (call after the rows).
    void EndLoad();
    // A long list read in pages: the rows a derived dataset added to the
    // store of the open dataset, from store row firstNew on, join the end of
    // the query order, with their calculated fields; filter and sort take them
    // in, the current record stays, and the data links hear of the change.
    // A sorted list takes the new rows into its order without sorting the
    // old ones again. While a list read in slices grows and nobody moved,
    // the record number that opening or Requery made current stays current,
    // as a whole read would have left it.
    void RowsAppended(int firstNew);
    QmRowStore &Store();
    // The records found[k] (store rows in the query's order) take the data
    // values of rows[k] in their order: records beyond those rows leave the
    // dataset, rows beyond those records join its end. Nothing is sorted or
    // filtered again; the current record stays current (the one at its place
    // when it left). When no record left or joined, the orders and folded
    // texts of the columns whose values stayed are kept, so the next find-box
    // key does not sort the list again. Answers the store rows that left and
    // those that joined.
    struct MergedRecords
    {
        std::vector<int> gone, added;
    };
    MergedRecords MergeRecords(const std::vector<std::vector<int>> &found,
                               const std::vector<std::vector<QVariantList>> &rows);
    // The open dataset in browse mode without records (a record in edit
    // raises): its fields, formats, filter and sort stay; the data links
    // hear of the change.
    void ForgetRecords();

public:
    // objectName, or the class name: how messages name the dataset.
    QString DataSetName() const;

private:
    friend class TQmField;
    friend struct TQmDataSetPrivate;
    friend class TQmDataSource;
    friend class TQmDataLink;
    std::unique_ptr<TQmDataSetPrivate> d;
};

// A dataset read from the program's database.
class TQmQuery : public TQmDataSet
{
    Q_OBJECT
public:
    explicit TQmQuery(QObject *parent = nullptr);
    ~TQmQuery() override;

    // SQL text with "?" placeholders and the values bound to them in order;
    // changing either closes the query.
    QString SQL() const;
    void SetSQL(const QString &sql, const QVariantList &params = {});
    QVariantList Params() const;
    void SetParams(const QVariantList &params);

    // The table Post and Delete write to: the one table of a plain
    // single-table SELECT, empty for joins, unions, groups and expressions only.
    QString UpdateTable() const;

    // Reads again the records of a read-only list whose keyFields hold one of
    // keys (one value a field), through rowsSql: the query's own SELECT
    // narrowed to one key by one "?" a key field, its columns the query's.
    // A record it no longer returns leaves the list (a batch sold out from a
    // list of batches in stock), a row it returns that the list lacks joins
    // the end, the others take the values as stored, where they stand: the
    // order, filter, sort and current record stay. For a large list of which
    // a write changed a few rows. A failure raises before anything changes.
    void RefreshRecords(const QString &rowsSql, const QStringList &keyFields, const QList<QVariantList> &keys);
    // The open query shown empty without running it again: for a query known
    // to return no rows now (the lines of a bill not begun, "where 1=0"), the
    // list opening it again would show, with its fields and their formats
    // kept. A query not open, or a record in edit, raises.
    void EmptyRecords();
    void RestoreRecords(const RecordsCopy &copy) override;

    // Declares the kind of the column called name (a sum, a difference: an
    // expression has no declared type of its own), so that it reads as that
    // kind whatever its values are, NULL and integral ones included. Kept
    // across Close/Open and SetSQL; takes effect at the next opening.
    void SetFieldKind(const QString &name, TQmFieldKind kind);

    // Opening reads only the first rows rows before it returns; the rest
    // follow in short slices while the event loop runs (the record count
    // grows), or at once when something needs the whole list (see
    // FinishLoading). Inside a transaction, with a filter on, or with 0
    // (the default) the whole list is read at once. Kept across SetSQL.
    void SetFirstPageRows(int rows) { m_firstPageRows = rows; }
    // The first page of the long lists: a screen or two of rows, read in
    // about a millisecond.
    static constexpr int ListFirstPageRows = 500;

protected:
    // Reads the rows of sql (the same columns as the open query, read-only)
    // after the ones it holds: the next page of a long list.
    void AppendRows(const QString &sql, const QVariantList &params);

    void InternalOpen() override;
    void InternalClose() override;
    bool InternalCanModify() const override;
    qint64 InternalPost(bool inserting, qint64 key, QVariantList &values, const std::vector<bool> &changed) override;
    void InternalDelete(qint64 key) override;
    bool InternalLoading() const override;
    void InternalFinishLoading() override;

private:
    struct PendingRead;
    // Reads rows of the pending statement until it is done or, with a
    // deadline, until the time is up; then joins them to the list.
    void readPending(bool sliced);
    void endPending() noexcept;
    void readSlice() noexcept;

    QString m_sql;
    QVariantList m_params;
    QHash<QString, TQmFieldKind> m_declaredKinds;   // lower-case name -> kind
    QString m_table;        // UpdateTable while open, as the SQL writes it
    QString m_tableName;    // the same without quotes
    QString m_refreshSql;   // reads one record back by rowid
    struct KeyIndex;        // RefreshRecords' way to the records of a key
    std::shared_ptr<KeyIndex> m_keyIndex;
    int m_firstPageRows = 0;
    std::unique_ptr<PendingRead> m_pending;   // the statement of a list still being read
    QTimer *m_sliceTimer = nullptr;
};

// What grids and windows point at; forwards its dataset's notifications to its
// data links.
class TQmDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TQmDataSource(QObject *parent = nullptr);
    ~TQmDataSource() override;

    TQmDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TQmDataSet *dataSet);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    TDataSetState State() const;

private:
    friend class TQmDataSet;
    friend class TQmDataLink;
    friend struct TQmDataSetPrivate;
    void addLink(TQmDataLink *link);
    void removeLink(TQmDataLink *link);
    void dataSetDestroyed();

    TQmDataSet *m_dataSet = nullptr;
    bool m_autoEdit = true;
    std::vector<TQmDataLink *> m_links;
};

// Observer of a data source's dataset. The notifications come in the order the
// dataset does things; none come while the dataset's controls are disabled
// (EnableControls then sends dataSetChanged).
class TQmDataLink
{
public:
    TQmDataLink() = default;
    virtual ~TQmDataLink();
    TQmDataLink(const TQmDataLink &) = delete;
    TQmDataLink &operator=(const TQmDataLink &) = delete;

    TQmDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TQmDataSource *dataSource);
    TQmDataSet *DataSet() const;
    bool Active() const;             // a data source with an open dataset
    bool Editing() const;            // the dataset is in edit or insert state
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Puts the dataset into edit state when the link and the data source allow
    // it (not ReadOnly, AutoEdit, CanModify); answers whether it is editing.
    bool Edit();

protected:
    // The dataset was opened or closed (also: the data source now points
    // at another dataset).
    virtual void activeChanged(bool /*active*/) {}
    // Records were added, removed, re-read, filtered or sorted.
    virtual void dataSetChanged() {}
    // The current record moved by distance records (positive: towards the end).
    virtual void dataSetScrolled(int /*distance*/) {}
    // A field of the current record changed (nullptr: the whole record).
    virtual void recordChanged(TQmField * /*field*/) {}
    // The state went between browse, edit and insert.
    virtual void editingChanged() {}
    // The fields changed (reopened with other columns, properties changed).
    virtual void layoutChanged() {}
    // Post is about to read the record: store what the control holds.
    virtual void updateData() {}

private:
    friend class TQmDataSource;
    friend class TQmDataSet;
    friend struct TQmDataSetPrivate;
    TQmDataSource *m_dataSource = nullptr;
    bool m_readOnly = false;
};

// Closes query, sets its SQL and bound values and opens it. With showHourglass
// the wait cursor shows while it opens and the normal one after, also after a
// failure. Outside a transaction a failure is written to the error log and
// swallowed, leaving the query closed; inside an open transaction it raises, so
// a write that reads through it never goes on with a silently empty list.
void OpenQuery(const QString &sql, const QVariantList &args, TQmQuery *query, bool showHourglass = false);

// Appends a record (or puts the current one into edit state), lets
// setColumns fill it and posts it, all in one transaction. On any failure the
// pending insert or edit is cancelled (a record posted before its commit
// failed is read back), so the dataset shows only what the table holds, and
// the failure reaches the caller. afterPost, when given, runs after the post
// inside the same transaction: a check that must see the record as stored
// raises there and the write is undone.
void PostInTransaction(TQmDataSet &dataSet, bool inserting, const std::function<void()> &setColumns,
                       const std::function<void()> &afterPost = {});
// Runs first (the rows that go with the record: a member's redemptions) and
// deletes the current record, all in one transaction. On any failure the
// dataset reads back what the table holds and the failure reaches the caller.
void DeleteInTransaction(TQmDataSet &dataSet, const std::function<void()> &first);
