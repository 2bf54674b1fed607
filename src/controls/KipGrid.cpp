/*
 * Implements a grid bound to a dataset through three cooperating objects. TKipDataLink keeps a
 * window of at most m_bufferCount records, starting at record number m_firstRecNo, around the
 * dataset's current record, and hands the dataset's notifications on to the grid. TKipBookmarkList
 * keeps the sorted bookmarks of the rows picked in multi-select mode. TKipGrid maps screen rows to
 * that window, turns keys, wheel, scroll bars and clicks into record and column moves, and carries
 * text between the cell editor and the fields. Layout work is deferred while BeginLayout/EndLayout
 * pairs nest (m_layoutCount) or updates are locked (m_updateLock).
 */
#include "KipGrid.h"

#include "QmErrors.h"
#include "QmGuard.h"
#include "QmMessages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// ---------------------------------------------------------------------------
// TKipDataLink

TKipDataLink::TKipDataLink(TKipGrid *grid) : m_grid(grid) {}

void TKipDataLink::SetBufferCount(int count)
{
    // A count of 0 or less still buffers one record; Sync then moves the window so it fits the new
    // size.
    m_bufferCount = std::max(count, 1);
    Sync();
}

int TKipDataLink::RecordCount() const
{
    if (!Active())
        return 0;
    const int count = DataSet()->RecordCount();
    // This counts the records from the first buffered one to the end, capped at the buffer size
    // and never below 0. For example, with 10 records, first 8 and buffer 5, it gives 3.
    return std::clamp(count - m_firstRecNo + 1, 0, m_bufferCount);
}

int TKipDataLink::ActiveRecord() const
{
    // A current record without a number of its own (RecNo below 1) is taken to be the first
    // buffered row.
    if (!Active() || DataSet()->RecNo() < 1)
        return 0;
    return DataSet()->RecNo() - m_firstRecNo;
}

void TKipDataLink::Sync()
{
    if (!Active()) {
        // With the link closed, the window starts again at record 1.
        m_firstRecNo = 1;
        return;
    }
    const int count = DataSet()->RecordCount();
    const int cur = DataSet()->RecNo();
    // Fill the buffer as far as the records go, then keep the current record in it:
    // moving past the last row scrolls so it becomes the last row, above the first
    // so it becomes the first.
    m_firstRecNo = std::clamp(m_firstRecNo, 1, std::max(1, count - m_bufferCount + 1));
    // For example, take 20 records, buffer 5 and first 3. Moving to record 9 makes first 5
    // (9-5+1), and moving to record 2 makes first 2. The clamp above keeps first at most 16, so
    // the last window is full whenever there are enough records.
    if (cur >= 1 && cur < m_firstRecNo)
        m_firstRecNo = cur;
    else if (cur >= m_firstRecNo + m_bufferCount)
        m_firstRecNo = cur - m_bufferCount + 1;
}

void TKipDataLink::activeChanged(bool active)
{
    // Each notification runs Sync before telling the grid, so the grid's row mapping already uses
    // the new window.
    Sync();
    m_grid->dataLinkActiveChanged(active);
}

void TKipDataLink::dataSetChanged()
{
    Sync();
    m_grid->dataLinkChanged();
}

void TKipDataLink::dataSetScrolled(int)
{
    Sync();
    m_grid->dataLinkScrolled();
}

void TKipDataLink::recordChanged(TQmField *field)
{
    m_grid->dataLinkRecordChanged(field);
}

void TKipDataLink::editingChanged()
{
    // The window posted or cancelled the record under an open editor: the
    // editor closes without storing, or its text would go nowhere.
    if (!Editing())
        m_grid->AbortEdit();
}

void TKipDataLink::layoutChanged()
{
    m_grid->LayoutChanged();
}

// ---------------------------------------------------------------------------
// TKipBookmarkList

TKipBookmarkList::TKipBookmarkList(TKipGrid *grid) : m_grid(grid) {}

void TKipBookmarkList::changed()
{
    // Any change drops the cached Find result, whose index may no longer match m_items, and
    // repaints the grid.
    m_cacheBookmark = InvalidBookmark;
    m_grid->viewport()->update();
}

void TKipBookmarkList::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    changed();
}

void TKipBookmarkList::SetLinkActive(bool value)
{
    // Any switch of the link, on or off, starts with no rows picked.
    Clear();
    m_linkActive = value;
}

TQmBookmark TKipBookmarkList::CurrentRowBookmark() const
{
    // Raises EQmError when the link or the dataset is not active, so selection calls on a closed
    // grid fail instead of returning a bookmark.
    if (!m_linkActive || !m_grid->DataSet() || !m_grid->DataSet()->Active())
        throw EQmError(QStringLiteral("不能操作已关闭的数据集"));
    return m_grid->DataSet()->Bookmark();
}

bool TKipBookmarkList::Find(TQmBookmark bookmark, int &index) const
{
    // The bookmark looked up last is answered from the cache. InvalidBookmark is never answered
    // from the cache.
    if (bookmark == m_cacheBookmark && bookmark != InvalidBookmark) {
        index = m_cacheIndex;
        return m_cacheFound;
    }
    // m_items stays sorted by CompareBookmarks, so the binary search gives either the bookmark's
    // position or the position where it would be inserted. SetSelected relies on this index for
    // both insert and erase.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), bookmark,
                                     [](TQmBookmark a, TQmBookmark b) {
                                         return TQmDataSet::CompareBookmarks(a, b) < 0;
                                     });
    index = int(it - m_items.begin());
    const bool found = it != m_items.end() && TQmDataSet::CompareBookmarks(*it, bookmark) == 0;
    m_cacheBookmark = bookmark;
    m_cacheIndex = index;
    m_cacheFound = found;
    return found;
}

bool TKipBookmarkList::Contains(TQmBookmark bookmark) const
{
    int index;
    // An empty list answers false at once, without a search and without touching the cache.
    return !m_items.empty() && Find(bookmark, index);
}

bool TKipBookmarkList::CurrentRowSelected() const
{
    int index;
    return Find(CurrentRowBookmark(), index);
}

void TKipBookmarkList::SetCurrentRowSelected(bool value)
{
    SetSelected(CurrentRowBookmark(), value);
}

void TKipBookmarkList::SetSelected(TQmBookmark bookmark, bool value)
{
    int index;
    // Nothing happens when the bookmark is already in the state asked for. Otherwise it is
    // inserted at its sorted place or erased, so the list stays sorted and free of duplicates.
    if (Find(bookmark, index) == value)
        return;
    if (value)
        m_items.insert(m_items.begin() + index, bookmark);
    else
        m_items.erase(m_items.begin() + index);
    changed();
}

void TKipBookmarkList::DeleteSelected()
{
    TQmDataSet *ds = m_grid->DataSet();
    if (!ds)
        return;
    // Controls are disabled while records are deleted one by one. If a delete raises, they are
    // enabled again and the grid is repainted before the error goes on. The bookmarks not yet
    // deleted then stay in the list.
    ds->DisableControls();
    try {
        while (!m_items.empty()) {
            ds->GotoBookmark(m_items.back());
            ds->Delete();
            m_items.pop_back();
            // The cache is dropped after each removal, because its index could name the item just
            // removed.
            m_cacheBookmark = InvalidBookmark;
        }
    } catch (...) {
        ds->EnableControls();
        changed();
        throw;
    }
    ds->EnableControls();
    changed();
}

// ---------------------------------------------------------------------------
// TKipGrid

TKipGrid::TKipGrid(QWidget *parent)
    : TKipGridControl(parent),
      m_columns(std::make_unique<TKipColumns>(this)),
      m_dataLink(std::make_unique<TKipDataLink>(this)),
      m_bookmarks(std::make_unique<TKipBookmarkList>(this))
{
    setObjectName(QStringLiteral("KipGrid"));
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // Scroll bar actions, rather than value changes, drive the grid. Each action becomes a column
    // or record move, and the bar is then set again from the grid's state.
    QmConnect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &TKipGrid::horzScrollAction);
    QmConnect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TKipGrid::vertScrollAction);
    // An initial size and a first layout give the bars valid ranges before any dataset is
    // attached.
    resize(320, 120);
    InternalLayout();
    UpdateHorzScrollBar();
    UpdateVertScrollBar();
}

TKipGrid::~TKipGrid()
{
    // The link must stop listening before the columns it reports to go.
    m_dataLink->SetDataSource(nullptr);
}

// Every colour setter goes through here: it stores the value and repaints the viewport.
void TKipGrid::setColour(QColor &member, const QColor &value)
{
    member = value;
    viewport()->update();
}

void TKipGrid::setColor(const QColor &value)
{
    setColour(m_color, value);
}

void TKipGrid::setHighlightColor(const QColor &value)
{
    setColour(m_highlightColor, value);
}

void TKipGrid::setHighlightTextColor(const QColor &value)
{
    setColour(m_highlightTextColor, value);
}

void TKipGrid::setReadOnlyColor(const QColor &value)
{
    setColour(m_readOnlyColor, value);
}

void TKipGrid::setTitleColor(const QColor &value)
{
    setColour(m_titleColor, value);
}

void TKipGrid::setFixedColor(const QColor &value)
{
    setColour(m_fixedColor, value);
}

void TKipGrid::setCtl3D(bool value)
{
    m_ctl3D = value;
    setFrameShape(value ? QFrame::Panel : QFrame::Box);
    viewport()->update();
}

void TKipGrid::setAutoAddColumns(const QStringList &lines)
{
    m_autoAddColumns = lines;
    m_columns->AddFromLines(lines);
}

void TKipGrid::setDataSource(TQmDataSource *value)
{
    // Setting the same source again does nothing. Otherwise the picked rows are dropped before the
    // link switches, and the grid reacts as if the link had just opened or closed.
    if (value == DataSource())
        return;
    m_bookmarks->Clear();
    m_dataLink->SetDataSource(value);
    dataLinkActiveChanged(m_dataLink->Active());
}

void TKipGrid::setOptions(TKipGridOptions value)
{
    if (value.testFlag(goAppend) && !m_options.testFlag(goAppend)) {
        // Record numbers would not follow appended records.
        for (int i = 0; i < m_columns->Count(); ++i)
            if (m_columns->Items(i)->ColumnStyle() == csOrder) {
                // goAppend is removed from the new value whenever any column is of style csOrder,
                // even if other flags change in the same call.
                value &= ~TKipGridOptions(goAppend);
                break;
            }
    }
    // A change is applied only once an open editor can be closed. If SetEditMode(false) refuses,
    // the options stay as they were.
    if (value == m_options || !SetEditMode(false))
        return;
    // Leaving multi-select mode drops the picked rows.
    if (m_options.testFlag(goMultiSelect) && !value.testFlag(goMultiSelect))
        m_bookmarks->Clear();
    m_options = value;
    viewport()->update();
    LayoutChanged();
}

void TKipGrid::setTitleFont(const QFont &value)
{
    m_titleFont = value;
    // Once this setter has been used, the title font no longer follows font changes of the grid
    // (see changeEvent).
    m_titleFontSet = true;
    if (m_options.testFlag(goTitles))
        LayoutChanged();
}

void TKipGrid::changeEvent(QEvent *e)
{
    QmGuarded([&] {
        TKipGridControl::changeEvent(e);
        if (e->type() == QEvent::FontChange) {
            // A title font never set explicitly follows each font change. The editor always takes
            // the grid's font, and the relayout recomputes the row heights.
            if (!m_titleFontSet)
                m_titleFont = font();
            Editor()->setFont(font());
            LayoutChanged();
        }
    });
}

TKipColumn *TKipGrid::ColumnByFieldName(const QString &FieldName) const
{
    // The match ignores case and takes the first column with that field name. A missing name
    // raises an error whose message carries the grid's object name.
    const int index = IndexOfFieldName(FieldName);
    if (index < 0)
        throw EQmError(objectName() + QStringLiteral("中没有名为 '") + FieldName
                       + QStringLiteral("' 的栏目"));
    return m_columns->Items(index);
}

int TKipGrid::IndexOfFieldName(const QString &FieldName) const
{
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->Items(i)->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TQmField *TKipGrid::ColumnField(int Index) const
{
    // Returns null for an index out of range or when the link is closed.
    if (Index < 0 || Index >= m_columns->Count() || !m_dataLink->Active())
        return nullptr;
    return m_columns->Items(Index)->Field();
}

int TKipGrid::RecNoAtRow(int ARow) const
{
    // Converts a screen row to a record number. With titles, row 1 is the first buffered record.
    // The title row, and rows past the buffered records, give 0.
    const int index = ARow - GetTitleRowCount();
    if (index < 0 || index >= m_dataLink->RecordCount())
        return 0;
    return m_dataLink->RecNoOf(index);
}

TQmField *TKipGrid::FindDataSetField(const QString &name) const
{
    TQmDataSet *ds = DataSet();
    // A closed dataset is searched only if it has fields defined.
    if (!ds || (!ds->Active() && ds->FieldCount() == 0))
        return nullptr;
    return ds->FindField(name);
}

// --- the virtual operations of the grid control ------------------------------

bool TKipGrid::HitTestSizing(int X, int Y, const TKipGridLayout &Layout, int &Offset, int &Pos,
                             int &Index, int &State)
{
    State = 0;
    Index = -1;
    // Column edges are looked for only in the title area, above Rows.FixedBoundary, and only with
    // goColResize.
    if (!m_options.testFlag(goColResize) || Y >= Layout.Rows.FixedBoundary)
        return false;
    const TKipAxisLayout &cols = Layout.Cols;
    // To the right of the fixed boundary, the scan starts at the first scrolled column from x =
    // FixedBoundary, so columns scrolled off to the left are skipped. Otherwise it starts at
    // column 0 from x = 0.
    int i = X >= cols.FixedBoundary ? cols.FirstScroll : 0;
    int line = i == 0 ? 0 : cols.FixedBoundary;
    for (; i < cols.Count; ++i) {
        line += cols.Extents[i];
        if (line > cols.GridBoundary) {
            // The last column reached runs past the edge: its right edge is
            // taken to be the edge of the client area.
            if (X >= cols.Extent - 3) {
                Index = i;
                Pos = cols.Extent;
                Offset = Pos - X;
                State = 3;
            }
            break;
        }
        // An edge within 3 pixels of X is caught, and zero-width columns are passed over. Offset
        // keeps the distance from the pointer to the edge so the drag does not jump. For example,
        // with the edge at 200 and a click at 198, Pos is 200 and Offset is 2.
        if (cols.Extents[i] > 0 && std::abs(X - line) <= 3) {
            Index = i;
            Pos = line;
            Offset = line - X;
            State = 3;
            break;
        }
    }
    return State != 0;
}

bool TKipGrid::CanEditCell()
{
    TQmDataSet *ds = DataSet();
    // Editing needs all of these: a writable grid, goEditing, cell rather than row selection, an
    // active link, and data rows, unless goAppend lets an empty dataset take its first record.
    if (ReadOnly() || !m_options.testFlag(goEditing) || m_options.testFlag(goRowSelect)
        || !m_dataLink->Active() || (ds->IsEmpty() && !m_options.testFlag(goAppend)))
        return false;
    if (Col() < 0 || Col() >= m_columns->Count())
        return false;
    TKipColumn *column = m_columns->Items(Col());
    TQmField *field = column->Field();
    if (column->ReadOnly() || !field)
        return false;
    // A field with a text handler stays editable even when it cannot be modified or is a blob,
    // since the handler receives the text.
    const bool hasSetText = bool(field->OnSetText);
    if ((!field->CanModify() || field->Kind() == TQmFieldKind::Blob) && !hasSetText)
        return false;
    // Without auto edit, such a field is edited without calling the link's Edit. In every other
    // case, the result of Edit decides.
    if (!m_autoEdit && hasSetText)
        return true;
    return m_dataLink->Edit();
}

void TKipGrid::LoadEditor()
{
    TKipInpEdit *editor = Editor();
    editor->ShowAtRedrawn(GetCellRect(Col(), Row()));
    if (TQmField *field = ColumnField(Col())) {
        // String fields limit the editor to the field's size; all other fields get 32767
        // characters.
        editor->setMaxLength(field->Kind() == TQmFieldKind::String && field->Size() > 0
                                 ? field->Size()
                                 : 32767);
        editor->setText(editText(m_columns->Items(Col()), field));
    } else {
        editor->setText(QString());
    }
    // OnResetEditor runs last, so it can replace the text and limit just set.
    if (OnResetEditor)
        OnResetEditor(editor, Col());
}

bool TKipGrid::CanShowEditor()
{
    // No editor is shown while a layout is open.
    return m_layoutCount == 0 && TKipGridControl::CanShowEditor();
}

void TKipGrid::StoreEditorText()
{
    if (!EditMode())
        return;
    TQmField *field = ColumnField(Col());
    if (!field)
        return;
    QString text = Editor()->text();
    const QString stored = editText(m_columns->Items(Col()), field);
    // Unchanged text is not written, so leaving an untouched cell never modifies the record.
    if (stored == text)
        return;
    // A text the field cannot take, or that the window's rule (the field's
    // text handler) refuses, is refused: the cell keeps its value, and the
    // editor shows it again before the message does, so that nothing the
    // message box sets off can store the refused text after all.
    const auto refuse = [&](const QString &message) {
        Editor()->setText(stored);
        ShowWarning(message);
    };
    const std::optional<TKipNumRule> &numberInput = m_columns->Items(Col())->NumberInput();
    // The column's number rule is checked before anything is written to the field.
    if (numberInput && !FitsNumRule(text, *numberInput)) {
        refuse(NumberInputRefusal(m_columns->Items(Col())->Caption(), *numberInput));
        return;
    }
    try {
        // A field with a text handler gets the text in any dataset state. Other fields get it only
        // in edit or insert state; otherwise the text is dropped.
        if (field->OnSetText) {
            field->SetText(text);
            return;
        }
        const TDataSetState state = DataSet()->State();
        if (state != dsEdit && state != dsInsert)
            return;
        const TQmFieldKind kind = field->Kind();
        // An emptied number cell means zero, not "no value".
        if (text.isEmpty()
            && (kind == TQmFieldKind::Integer || kind == TQmFieldKind::Float || kind == TQmFieldKind::Currency))
            text = QStringLiteral("0");
        // A typed number is kept as the number edits keep it.
        double typed = 0;
        // With a number rule, text that parses as a number is written through SetAsFloat.
        // Otherwise SetText converts it.
        if (numberInput && field->IsNumeric() && NumberFromText(text, &typed))
            field->SetAsFloat(typed);
        else
            field->SetText(text);
    } catch (const EConvertError &e) {
        refuse(e.message());
    } catch (const EQmError &e) {
        refuse(e.message());
    }
}

void TKipGrid::InvalidateCells(const TKipCellRange &Range)
{
    const QRect r = CellRangeRect(Range, true);
    if (!r.isEmpty())
        viewport()->update(r);
}

TKipCellRange TKipGrid::GetSelection() const
{
    // With row select, the selection covers every column of the current row.
    if (m_options.testFlag(goRowSelect))
        return {0, Row(), std::max(GetColCount() - 1, 0), Row()};
    return {Col(), Row(), Col(), Row()};
}

QRect TKipGrid::GetCellRect(int ACol, int ARow) const
{
    return CellRangeRect({ACol, ARow, ACol, ARow}, false);
}

int TKipGrid::GetColCount() const
{
    return m_columns->Count();
}

int TKipGrid::GetRowCount() const
{
    // Rows follow the buffered records, not all of the dataset's records.
    const int records = m_dataLink->Active() ? m_dataLink->RecordCount() : 0;
    // A grid without records still shows one empty data row.
    return GetTitleRowCount() + std::max(records, 1);
}

int TKipGrid::GetColWidth(int Index) const
{
    if (Index < 0 || Index >= m_columns->Count())
        return 64;
    const TKipColumn *column = m_columns->Items(Index);
    // A hidden column counts as 0 pixels wide.
    return column->Visible() ? column->Width() : 0;
}

void TKipGrid::SetColWidth(int Index, int Width)
{
    if (Index < 0 || Index >= m_columns->Count())
        return;
    StoreEditorText();
    m_columns->Items(Index)->setWidth(Width);
    viewport()->update();
    LayoutChanged();
}

int TKipGrid::GetRowHeight(int Index) const
{
    // Row 0 has the title height only with goTitles. A height not yet computed (0) falls back to
    // 24 pixels.
    const int h = Index == 0 && m_options.testFlag(goTitles) ? m_titleHeight : m_rowHeight;
    return h > 0 ? h : 24;
}

int TKipGrid::GetTitleRowCount() const
{
    return m_options.testFlag(goTitles) ? 1 : 0;
}

void TKipGrid::SetFixedCols(int Value)
{
    // Value may equal the column count, which makes every column fixed. A value out of range,
    // unchanged, or refused by an open editor does nothing. The view then goes back to the first
    // scrollable column.
    if (Value < 0 || Value > m_columns->Count() || Value == m_fixedCols || !SetEditMode(false))
        return;
    m_fixedCols = Value;
    SetTopLeft(m_fixedCols, GetTitleRowCount());
    viewport()->update();
}

void TKipGrid::SetLinkActive(bool Value)
{
    m_bookmarks->SetLinkActive(Value);
}

// --- moving around -----------------------------------------------------------

int TKipGrid::visibleFrom(int index, int direction) const
{
    // Steps from index in the given direction (+1 or -1) to the first visible column, index itself
    // included. Returns -1 when there is none on that side.
    for (int i = index; i >= 0 && i < GetColCount(); i += direction)
        if (!columnHidden(i))
            return i;
    return -1;
}

int TKipGrid::visibleColsBetween(int first, int last) const
{
    int n = 0;
    // Counts the visible columns in [first, last], clipped to the grid. The scroll bar uses this
    // count, which leaves hidden columns out.
    for (int i = std::max(first, 0); i <= last && i < GetColCount(); ++i)
        n += columnHidden(i) ? 0 : 1;
    return n;
}

void TKipGrid::FocusCell(int ACol, int ARow)
{
    // An open editor must close first. A target outside the columns or the data rows is ignored.
    if (!SetEditMode(false))
        return;
    if (ACol < 0 || ACol >= GetColCount() || ARow < GetTitleRowCount() || ARow >= GetRowCount())
        return;
    if (columnHidden(ACol)) {
        // A hidden target gives way to the nearest visible column in the direction of travel. For
        // example, moving left from column 5 to a hidden column 3 lands on column 2 or lower.
        ACol = visibleFrom(ACol, ACol < Col() ? -1 : 1);
        if (ACol < 0)
            return;
    }
    // Both the old and the new selection are repainted.
    InvalidateCells(GetSelection());
    setCurrent(ACol, ARow);

    const TKipGridLayout layout = CalcLayout();
    int left = LeftCol();
    int top = TopRow();
    // Fixed columns and title rows never scroll. A scrollable target before the view becomes the
    // first cell; one past the last fully visible cell scrolls to the start that layout.maxFirst
    // gives for it.
    if (ACol >= m_fixedCols) {
        if (ACol < left)
            left = ACol;
        else if (ACol > layout.Cols.LastFullVisible)
            left = layout.Cols.maxFirst(ACol);
    }
    if (ARow >= GetTitleRowCount()) {
        if (ARow < top)
            top = ARow;
        else if (ARow > layout.Rows.LastFullVisible)
            top = layout.Rows.maxFirst(ARow);
    }
    if (left != LeftCol() || top != TopRow())
        SetTopLeft(left, top);
    InvalidateCells(GetSelection());
}

void TKipGrid::SetTopLeft(int ALeft, int ATop)
{
    // A hidden left column is replaced by the nearest visible one in the scroll direction, or by
    // the current left column if there is none. Out-of-range values fall back to the first
    // scrollable column and the first data row.
    if (ALeft != LeftCol() && ALeft >= 0 && ALeft < GetColCount() && columnHidden(ALeft)) {
        const int v = visibleFrom(ALeft, ALeft < LeftCol() ? -1 : 1);
        ALeft = v >= 0 ? v : LeftCol();
    }
    if (ALeft < m_fixedCols || ALeft >= GetColCount())
        ALeft = m_fixedCols;
    if (ATop < GetTitleRowCount() || ATop >= GetRowCount())
        ATop = GetTitleRowCount();
    const bool leftChanged = ALeft != LeftCol();
    setLeftTop(ALeft, ATop);
    if (leftChanged)
        UpdateHorzScrollBar();
    // An open editor follows its cell to the new position.
    if (EditMode())
        Editor()->ShowAt(GetCellRect(Col(), Row()));
    viewport()->update();
}

int TKipGrid::VisibleDataRows() const
{
    // The title and each row take one extra pixel. For example, a 200-pixel viewport with a
    // 24-pixel title and 24-pixel rows gives (200-25)/25 = 7 rows. The result is at least 1.
    const int titles = m_options.testFlag(goTitles) ? GetRowHeight(0) + 1 : 0;
    const int rowHeight = m_rowHeight > 0 ? m_rowHeight : 24;
    return std::max((viewport()->height() - titles) / (rowHeight + 1), 1);
}

void TKipGrid::UpdateRowCount()
{
    // The link buffers as many records as fit on screen.
    if (m_dataLink->Active())
        m_dataLink->SetBufferCount(VisibleDataRows());
    UpdateActive();
}

void TKipGrid::UpdateActive()
{
    // Any open editor is abandoned, then the current row is put on the dataset's current record.
    AbortEdit();
    if (m_dataLink->Active())
        FocusCell(Col(), m_dataLink->ActiveRecord() + GetTitleRowCount());
    else
        setCurrent(Col(), GetTitleRowCount());
}

void TKipGrid::MoveRecord(int Jump, int Distance)
{
    if (!SetEditMode(false) || !m_dataLink->Active())
        return;
    TQmDataSet *ds = DataSet();
    // Jump > 0 goes to the last record and Jump < 0 to the first, with Distance ignored. Jump 0
    // moves by Distance.
    if (Jump > 0) {
        ds->Last();
        return;
    }
    if (Jump < 0) {
        ds->First();
        return;
    }
    // A new record nobody typed into is dropped by any move; the distance
    // counts it so the move lands where the user meant.
    const bool blankInsert = ds->State() == dsInsert && !ds->Modified();
    const bool atEnd = ds->RecNo() >= ds->RecordCount();
    // Moving up from a blank insert at the end counts that row. For example, Up (-1) becomes 0, so
    // only CheckBrowseMode runs and MoveBy is not called.
    if (Distance <= 0) {
        if (blankInsert && atEnd)
            ++Distance;
        if (Distance == 0)
            ds->CheckBrowseMode();
        else
            ds->MoveBy(Distance);
        return;
    }
    // Moving down from a blank insert: at the end nothing happens. Elsewhere the insert is
    // cancelled, and that counts as the first step, so Down (1) stops there.
    if (blankInsert) {
        if (atEnd)
            return;
        ds->Cancel();
        if (--Distance == 0)
            return;
    }
    ds->MoveBy(Distance);
    // Moving past the last record appends a new one when the grid and dataset allow it and
    // goAppend is set; the first column then gets the focus.
    if (ds->Eof() && !ReadOnly() && ds->CanModify() && m_options.testFlag(goAppend)) {
        ds->Append();
        FocusCell(0, Row());
    }
}

void TKipGrid::InvalidateColumn(int Index)
{
    // The whole column is repainted, title row included.
    InvalidateCells({Index, 0, Index, GetRowCount() - 1});
}

// --- layout ------------------------------------------------------------------

void TKipGrid::BeginLayout()
{
    // Layouts nest. Only the outermost BeginLayout locks the columns' updates, and only the
    // outermost EndLayout unlocks them and runs InternalLayout. CancelLayout unlocks without the
    // relayout.
    BeginUpdate();
    if (m_layoutCount++ == 0)
        m_columns->BeginUpdate();
}

void TKipGrid::EndLayout()
{
    if (--m_layoutCount == 0) {
        m_columns->EndUpdate();
        InternalLayout();
    }
    EndUpdate();
}

void TKipGrid::CancelLayout()
{
    if (--m_layoutCount == 0)
        m_columns->EndUpdate();
    EndUpdate();
}

void TKipGrid::LayoutChanged()
{
    // Deferred while updates are locked or a layout is open.
    if (m_updateLock > 0 || m_layoutCount > 0)
        return;
    UpdateRowCount();
    UpdateHorzScrollBar();
    UpdateVertScrollBar();
    // An empty layout pair runs InternalLayout once the count is back at 0.
    BeginLayout();
    EndLayout();
}

void TKipGrid::InternalLayout()
{
    for (int i = 0; i < m_columns->Count(); ++i)
        m_columns->Items(i)->ClearField();
    // Both heights are font height plus 4 pixels. Double titles double the title row.
    m_titleHeight = QFontMetrics(m_titleFont).height() + 4;
    if (m_columns->HasDoubleTitles())
        m_titleHeight *= 2;
    m_rowHeight = QFontMetrics(font()).height() + 4;
    // The current column is clamped into range. If it is hidden, it moves to the first visible
    // column.
    int col = std::min(Col(), std::max(GetColCount() - 1, 0));
    if (GetColCount() > 0 && columnHidden(col)) {
        const int v = visibleFrom(0, 1);
        col = v >= 0 ? v : col;
    }
    setCurrent(col, Row());
    UpdateRowCount();
    viewport()->update();
}

// --- data link notifications ---------------------------------------------------

void TKipGrid::dataLinkActiveChanged(bool active)
{
    // An open editor is abandoned before the relayout, and the picked rows are dropped last
    // through SetLinkActive.
    AbortEdit();
    LayoutChanged();
    SetLinkActive(active);
}

void TKipGrid::dataLinkChanged()
{
    UpdateRowCount();
    UpdateVertScrollBar();
    viewport()->update();
}

void TKipGrid::dataLinkScrolled()
{
    UpdateVertScrollBar();
    UpdateActive();
    viewport()->update();
}

void TKipGrid::dataLinkRecordChanged(TQmField *field)
{
    // A null field means the whole record changed, so every column is repainted.
    for (int i = 0; i < m_columns->Count(); ++i)
        if (!field || m_columns->Items(i)->Field() == field)
            InvalidateColumn(i);
    if (!EditMode())
        return;
    TQmField *current = ColumnField(Col());
    // An open editor whose field changed underneath it reloads the stored text, with the caret at
    // the end. When the texts already agree, what the user typed stays.
    if (current && (!field || field == current) && editText(m_columns->Items(Col()), current) != Editor()->text()) {
        LoadEditor();
        Editor()->CaretToEnd();
    }
}

// --- scroll bars ---------------------------------------------------------------

namespace {
void applyScrollInfo(QScrollBar *bar, const TKipScrollInfo &info)
{
    // QScrollBar's maximum is the last first-item position. For example, Max 99 with Page 10 gives
    // a range up to 90. The maximum never falls below Min, a zero page becomes a step of 1, and
    // only values that differ are set.
    const int page = std::max(info.Page, 1);
    const int max = info.Page > 0 ? info.Max - info.Page + 1 : info.Max;
    if (bar->minimum() != info.Min || bar->maximum() != std::max(max, info.Min))
        bar->setRange(info.Min, std::max(max, info.Min));
    if (bar->pageStep() != page)
        bar->setPageStep(page);
    if (bar->value() != info.Pos || bar->sliderPosition() != info.Pos)
        bar->setValue(info.Pos);
}

TKipScrollAction scrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return TKipScrollAction::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return TKipScrollAction::LineDown;
    case QAbstractSlider::SliderPageStepSub: return TKipScrollAction::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return TKipScrollAction::PageDown;
    case QAbstractSlider::SliderToMinimum: return TKipScrollAction::Top;
    case QAbstractSlider::SliderToMaximum: return TKipScrollAction::Bottom;
    // Anything else, including a drag of the slider, is treated as a thumb move.
    default: return TKipScrollAction::Thumb;
    }
}
}

void TKipGrid::UpdateHorzScrollBar()
{
    const int count = GetColCount();
    if (count == 0) {
        applyScrollInfo(horizontalScrollBar(), {});
        return;
    }
    // Bar positions count only visible scrollable columns. The position is the number of them
    // before LeftCol, and the range runs up to those before m, the largest left column.
    const int m = MaxLeftTop(count - 1, 0).x();
    applyScrollInfo(horizontalScrollBar(),
                    HorzScrollInfo(visibleColsBetween(m_fixedCols, LeftCol() - 1),
                                   visibleColsBetween(m_fixedCols, m - 1)));
}

void TKipGrid::UpdateVertScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    if (!m_dataLink->Active()) {
        applyScrollInfo(bar, {});
        return;
    }
    TQmDataSet *ds = DataSet();
    TKipScrollInfo info = VertScrollInfo(ds->RecordCount(), VisibleDataRows(), ds->RecNo());
    // The thumb stays where it was while a new record has no number of its own yet.
    if (ds->State() == dsInsert)
        info.Pos = bar->value();
    applyScrollInfo(bar, info);
}

void TKipGrid::horzScrollAction(int action)
{
    const int count = GetColCount();
    // With fewer than two scrollable columns there is nothing to scroll, so the bar is only set
    // again.
    if (count < m_fixedCols + 2) {
        UpdateHorzScrollBar();
        return;
    }
    AcquireFocus();
    const int m = MaxLeftTop(count - 1, 0).x();
    int left = LeftCol();
    switch (scrollAction(action)) {
    case TKipScrollAction::LineUp:
    // Line steps and page steps both move one column.
    case TKipScrollAction::PageUp: left = LeftCol() - 1; break;
    case TKipScrollAction::LineDown:
    case TKipScrollAction::PageDown: left = LeftCol() + 1; break;
    case TKipScrollAction::Top: left = m_fixedCols; break;
    case TKipScrollAction::Bottom: left = m; break;
    case TKipScrollAction::Thumb:
        left = HorzThumbToLeftCol(horizontalScrollBar()->sliderPosition(), m_fixedCols, m);
        break;
    }
    // Never scrolls past m. The bar is set again afterwards, since the action may have moved the
    // thumb to a position the grid does not take.
    SetTopLeft(std::min(left, m), TopRow());
    UpdateHorzScrollBar();
}

void TKipGrid::vertScrollAction(int action)
{
    QScrollBar *bar = verticalScrollBar();
    // The slider position is read before any record move can change the bar.
    const int track = bar->sliderPosition();
    if (AcquireFocus() && m_dataLink->Active()) {
        TQmDataSet *ds = DataSet();
        const TKipScrollAction a = scrollAction(action);
        const TKipRecordMove move =
            VertScrollMove(a, track, m_dataLink->ActiveRecord(), m_dataLink->RecordCount(),
                           VisibleDataRows(), ds->RecordCount(), ds->RecNo());
        // A thumb move that asks for no move does nothing, so a drag that stays put does not run
        // CheckBrowseMode.
        if (a != TKipScrollAction::Thumb || move.Jump != 0 || move.Distance != 0)
            MoveRecord(move.Jump, move.Distance);
    }
    // The bar is set again from the record in every case, even when the focus was refused.
    UpdateVertScrollBar();
}

// --- keys ----------------------------------------------------------------------

void TKipGrid::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    TKipGridControl::KeyDown(Key, Shift);
    // A key zeroed by the base control, or any key while the link is closed, ends the handling
    // here.
    if (Key == 0 || !m_dataLink->Active())
        return;
    const bool ctrl = Shift & Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Up: case Qt::Key_Down:
        // In multi-select mode, vertical navigation keys drop the picked rows before moving.
        if (m_options.testFlag(goMultiSelect))
            m_bookmarks->Clear();
        break;
    default:
        break;
    }
    const int lastCol = GetColCount() - 1;
    switch (Key) {
    // Page keys move by the number of rows on screen.
    case Qt::Key_PageUp: MoveRecord(0, -VisibleDataRows()); break;
    case Qt::Key_PageDown: MoveRecord(0, VisibleDataRows()); break;
    case Qt::Key_Up: MoveRecord(0, -1); break;
    case Qt::Key_Down: MoveRecord(0, 1); break;
    case Qt::Key_Home:
        if (ctrl)
            MoveRecord(-1, 0);
        else
            FocusCell(0, Row());
        break;
    case Qt::Key_End:
        if (ctrl)
            MoveRecord(1, 0);
        else
            FocusCell(lastCol, Row());
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = Key == Qt::Key_Left ? -1 : 1;
        if (ctrl) {
            FocusCell(step < 0 ? 0 : lastCol, Row());
        } else if (m_options.testFlag(goRowSelect)) {
            // With row select, Left and Right scroll one column and focus the new left column.
            SetTopLeft(LeftCol() + step, TopRow());
            FocusCell(LeftCol(), Row());
        } else {
            FocusCell(Col() + step, Row());
        }
        break;
    }
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // Insert and Delete ask for the editor on the current cell.
        SetEditMode(true);
        break;
    case Qt::Key_F4:
        // F4 inserts and F5 deletes, each subject to the checks in insertRecord and deleteRecords.
        insertRecord();
        break;
    case Qt::Key_F5:
        deleteRecords();
        break;
    default:
        break;
    }
}

void TKipGrid::KeyPress(QChar &Key)
{
    TKipGridControl::KeyPress(Key);
    if (Key.isNull())
        return;
    // Enter toggles the editor, and closing it moves one column right. The key is consumed only
    // when the switch succeeds.
    if (Key == u'\r') {
        const bool wasEditing = EditMode();
        if (SetEditMode(!wasEditing)) {
            if (wasEditing)
                FocusCell(Col() + 1, Row());
            Key = QChar();
        }
        return;
    }
    // Control characters, and any key while no editor is open, pass on unchanged.
    if (Key.unicode() < 32 || !EditMode())
        return;
    TQmField *field = ColumnField(Col());
    // A character the field does not take is dropped.
    if (!field || !field->IsValidChar(Key)) {
        Key = QChar();
        return;
    }
    // Number columns filter the key by their rule and skip case conversion.
    if (const std::optional<TKipNumRule> &rule = m_columns->Items(Col())->NumberInput()) {
        FilterNumInput(Editor(), Key, *rule);
        return;
    }
    const TEditCharCase charCase = m_columns->Items(Col())->CharCase();
    // Case conversion touches only the ASCII letters.
    if (charCase == ecUpperCase && Key >= u'a' && Key <= u'z')
        Key = Key.toUpper();
    else if (charCase == ecLowerCase && Key >= u'A' && Key <= u'Z')
        Key = Key.toLower();
}

void TKipGrid::FocusLeft()
{
    const QWidget *to = QApplication::focusWidget();
    // leaving is true only when the focus goes to another widget of the same window, and OnExit
    // fires only then.
    const bool leaving = to && to->window() == window();
    // Whatever takes the focus (another control, a button, a picker, a
    // message box, another program), a cell being typed into is left as
    // Enter leaves it: the text checked and stored and the window's after-edit
    // rule run, before the window reacts to the focus leaving or moves or
    // posts the record. A message about the text itself, shown while the
    // cell is being left, ends nothing a second time; a window going away
    // only hides the editor.
    if (EditMode() && !ExitingEdit() && window()->isVisible()) {
        try {
            SetEditMode(false);
        } catch (...) {
            TKipGridControl::FocusLeft();
            throw;
        }
    }
    TKipGridControl::FocusLeft();
    if (leaving && OnExit)
        OnExit(this);
}

void TKipGrid::insertRecord()
{
    TQmDataSet *ds = DataSet();
    // Inserting needs a writable grid and dataset and goAppend. OnInsert, when set, replaces the
    // default insert.
    if (ReadOnly() || !ds->CanModify() || !m_options.testFlag(goAppend))
        return;
    if (OnInsert) {
        OnInsert(this);
        return;
    }
    // An open editor must close first; the new record's first column then gets the focus.
    if (!SetEditMode(false))
        return;
    ds->Insert();
    FocusCell(0, Row());
}

void TKipGrid::deleteRecords()
{
    TQmDataSet *ds = DataSet();
    if (ReadOnly() || !ds->CanModify() || !m_options.testFlag(goAppend) || ds->IsEmpty())
        return;
    if (OnDelete) {
        OnDelete(this);
        return;
    }
    // The question names the current record when fewer than two rows are picked. The deletion
    // below uses the picked rows whenever there is at least one.
    const QString question = m_bookmarks->Count() < 2 ? QStringLiteral("删除当前记录吗？")
                                                      : QStringLiteral("删除所有选取的记录吗？");
    if (MessageService()->show(QmMsgKind::Question, QStringLiteral("确认"), question,
                               QmMsgButtons::OkCancel, IdOk)
        != IdOk)
        return;
    // The text typed into a record about to go is of no use.
    AbortEdit();
    if (m_bookmarks->Count() == 0)
        ds->Delete();
    else
        m_bookmarks->DeleteSelected();
}

// --- mouse ---------------------------------------------------------------------

void TKipGrid::mousePressEvent(QMouseEvent *e)
{
    QmGuarded([&] {
        // A grid that cannot take the focus ignores the click.
        if (!AcquireFocus())
            return;
        const QPoint pt = e->position().toPoint();
        if (e->button() == Qt::LeftButton)
            Editor()->LastGridClickTime = qint64(e->timestamp());
        const TKipGridLayout layout = CalcLayout();
        // A left click on a column edge in the title area starts a resize instead of a move,
        // provided the editor can close.
        if (e->button() == Qt::LeftButton && m_options.testFlag(goColResize)
            && pt.y() < layout.Rows.FixedBoundary) {
            int offset = 0, pos = 0, index = -1, state = 0;
            if (HitTestSizing(pt.x(), pt.y(), layout, offset, pos, index, state)) {
                if (!SetEditMode(false))
                    return;
                setSizing(state, index, pos, offset);
                viewport()->update();
                return;
            }
        }
        const int c = layout.Cols.cellAt(pt.x());
        const int r = layout.Rows.cellAt(pt.y());
        // A click on another data cell moves the dataset by the row difference inside
        // BeginUpdate/EndUpdate. EndUpdate runs even when the move raises.
        if (m_dataLink->Active() && r >= GetTitleRowCount() && (c != Col() || r != Row())) {
            TQmDataSet *ds = DataSet();
            const int oldRecNo = ds->RecNo();
            BeginUpdate();
            try {
                MoveRecord(0, r - Row());
                if (c >= 0)
                    FocusCell(c, Row());
            } catch (...) {
                EndUpdate();
                throw;
            }
            EndUpdate();
            if (e->button() == Qt::LeftButton && m_options.testFlag(goMultiSelect) && ds->Active()) {
                // Ctrl toggles the clicked row. Shift picks every record from the old current one
                // to the new one, both included: records 3 to 7 give five bookmarks. A plain
                // click, or a Shift click on the same record, picks only the clicked row.
                if (e->modifiers() & Qt::ControlModifier) {
                    m_bookmarks->SetCurrentRowSelected(!m_bookmarks->CurrentRowSelected());
                } else if (e->modifiers() & Qt::ShiftModifier && ds->RecNo() != oldRecNo) {
                    m_bookmarks->Clear();
                    const int from = std::min(oldRecNo, ds->RecNo());
                    const int to = std::max(oldRecNo, ds->RecNo());
                    for (int n = from; n <= to; ++n)
                        m_bookmarks->SetSelected(ds->BookmarkAt(n), true);
                } else {
                    m_bookmarks->Clear();
                    m_bookmarks->SetCurrentRowSelected(true);
                }
            }
        }
        if (OnMouseDown)
            OnMouseDown(this, e->button(), e->modifiers(), pt.x(), pt.y());
    });
}

void TKipGrid::mouseMoveEvent(QMouseEvent *e)
{
    QmGuarded([&] {
        const QPoint pt = e->position().toPoint();
        if (SizingState() == 3) {
            // During a drag, the edge follows the pointer at its kept Offset.
            setSizing(3, SizingIndex(), pt.x() + SizingOffset(), SizingOffset());
            viewport()->update();
            return;
        }
        int offset = 0, pos = 0, index = -1, state = 0;
        HitTestSizing(pt.x(), pt.y(), CalcLayout(), offset, pos, index, state);
        if (state == 3)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    });
}

void TKipGrid::mouseReleaseEvent(QMouseEvent *e)
{
    QmGuarded([&] {
        const QPoint pt = e->position().toPoint();
        const TKipGridLayout layout = CalcLayout();
        if (SizingState() == 3) {
            const int index = SizingIndex();
            // The new width is the edge position minus the column's left edge, minus 1 for the
            // grid line. A column whose start is below 0 keeps its width.
            const int width = SizingPos() - layout.Cols.cellStart(index) - 1;
            setSizing(0, -1, 0, 0);
            viewport()->update();
            // A drag down to a sliver would lose the column: widths below 2 are ignored.
            if (layout.Cols.cellStart(index) >= 0 && width > 1)
                SetColWidth(index, width);
        } else {
            setSizing(0, -1, 0, 0);
            // A left click on a visible title calls OnTitleClick with that column, but only when
            // the click did not end a resize.
            if (m_options.testFlag(goTitles) && OnTitleClick && e->button() == Qt::LeftButton) {
                for (int i = 0; i < GetColCount(); ++i) {
                    if (columnHidden(i))
                        continue;
                    if (CellRangeRect({i, 0, i, 0}, true).contains(pt)) {
                        OnTitleClick(m_columns->Items(i));
                        break;
                    }
                }
            }
        }
        if (OnMouseUp)
            OnMouseUp(this, e->button(), e->modifiers(), pt.x(), pt.y());
    });
}

void TKipGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    QmGuarded([&] {
        if (!AcquireFocus())
            return;
        if (e->button() == Qt::LeftButton)
            DblClick();
    });
}

void TKipGrid::wheelEvent(QWheelEvent *e)
{
    QmGuarded([&] {
        e->accept();
        const QPoint delta = e->angleDelta();
        // The event is accepted in every case, and horizontal-only turns are ignored. For example,
        // with 10 buffered rows and the current one at row 4: up moves -7, to three rows above the
        // top; down moves 10-4+2 = 8, to three rows below the last.
        if ((delta.y() == 0 && delta.x() != 0) || !m_dataLink->Active() || !AcquireFocus())
            return;
        // Three rows beyond the rows on screen, like a wheel notch over a list.
        if (delta.y() > 0)
            MoveRecord(0, -m_dataLink->ActiveRecord() - 3);
        else
            MoveRecord(0, m_dataLink->RecordCount() - m_dataLink->ActiveRecord() + 2);
    });
}

void TKipGrid::resizeEvent(QResizeEvent *e)
{
    QmGuarded([&] {
        TKipGridControl::resizeEvent(e);
        // While updates are locked the resize changes nothing else. Otherwise the row count and
        // both bars follow the new size.
        if (m_updateLock > 0)
            return;
        UpdateRowCount();
        UpdateHorzScrollBar();
        UpdateVertScrollBar();
    });
}
