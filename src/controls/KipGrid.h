#pragma once
// TKipGrid: the list control of the program's windows. It shows the records of
// a dataset, one per row, under a title row of one or two lines; the rows on
// screen are a window onto the dataset (the data link's buffer), and moving
// between rows is always moving the dataset's current record. Cells are edited
// in place; the grid stores the text into the field but never posts.
#include "KipColumns.h"
#include "KipGridBase.h"
#include "KipGridColors.h"
#include "QmDataSet.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QStringList>
#include <functional>
#include <memory>

class QScrollBar;

enum TKipGridOption {
    goTitles = 0x01,              // show the title row
    goColResize = 0x02,           // resize columns with the mouse in the title row
    goAppend = 0x04,              // F4, F5, and moving down past the last record appends
    goEditing = 0x08,             // cells may be edited
    goRowSelect = 0x10,           // the whole row is the selection; Left/Right scroll
    goAlwaysShowSelection = 0x20, // highlight the selection also without focus
    goMultiSelect = 0x40          // select several records with the mouse
};
Q_DECLARE_FLAGS(TKipGridOptions, TKipGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKipGridOptions)

inline constexpr TKipGridOptions DefaultKipGridOptions =
    TKipGridOptions(goTitles | goColResize | goAppend | goEditing);

class TKipGrid;

// Follows the grid's dataset and keeps the window of records on screen: a
// buffer of as many records as rows fit, holding the current record.
class TKipDataLink : public TQmDataLink
{
public:
    explicit TKipDataLink(TKipGrid *grid);

    int BufferCount() const { return m_bufferCount; }
    void SetBufferCount(int count);
    // Records in the buffer (fewer than BufferCount near a short dataset's end).
    int RecordCount() const;
    // Buffer index of the current record.
    int ActiveRecord() const;
    // Record number (1-based, current order) of a buffer index.
    int RecNoOf(int bufferIndex) const { return m_firstRecNo + bufferIndex; }
    // Moves the buffer so that it holds the current record and, where the
    // dataset has them, BufferCount records.
    void Sync();

protected:
    void activeChanged(bool active) override;
    void dataSetChanged() override;
    void dataSetScrolled(int distance) override;
    void recordChanged(TQmField *field) override;
    void editingChanged() override;
    void layoutChanged() override;

private:
    TKipGrid *m_grid;
    int m_bufferCount = 1;
    int m_firstRecNo = 1;
};

// The multi-selection: bookmarks of the selected records, kept sorted.
class TKipBookmarkList
{
public:
    explicit TKipBookmarkList(TKipGrid *grid);

    void Clear();
    void SetLinkActive(bool value);
    // Raises EQmError while the dataset is closed.
    TQmBookmark CurrentRowBookmark() const;
    // Binary search; index is where the bookmark is or would go.
    bool Find(TQmBookmark bookmark, int &index) const;
    bool Contains(TQmBookmark bookmark) const;
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    void SetSelected(TQmBookmark bookmark, bool value);
    int Count() const { return int(m_items.size()); }
    TQmBookmark Items(int index) const { return m_items.at(index); }
    // Deletes every selected record, the last first, with the controls disabled.
    void DeleteSelected();

private:
    void changed();

    TKipGrid *m_grid;
    std::vector<TQmBookmark> m_items;
    bool m_linkActive = false;
    // The last lookup: painting asks for the same record once per cell.
    mutable TQmBookmark m_cacheBookmark = InvalidBookmark;
    mutable int m_cacheIndex = 0;
    mutable bool m_cacheFound = false;
};

class TKipGrid : public TKipGridControl
{
    Q_OBJECT
    friend class TKipDataLink;

public:
    explicit TKipGrid(QWidget *parent = nullptr);
    ~TKipGrid() override;

    // --- properties --------------------------------------------------------
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool value) { m_autoEdit = value; }
    QColor Color() const { return m_color; }
    void setColor(const QColor &value);
    QColor HighlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor &value);
    QColor HighlightTextColor() const { return m_highlightTextColor; }
    void setHighlightTextColor(const QColor &value);
    QColor ReadOnlyColor() const { return m_readOnlyColor; }
    void setReadOnlyColor(const QColor &value);
    QColor TitleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &value);
    QColor FixedColor() const { return m_fixedColor; }
    void setFixedColor(const QColor &value);
    TKipColumns *Columns() const { return m_columns.get(); }
    void setColumns(const TKipColumns &value) { m_columns->Assign(value); }
    QStringList AutoAddColumns() const { return m_autoAddColumns; }
    void setAutoAddColumns(const QStringList &lines);
    TQmDataSource *DataSource() const { return m_dataLink->DataSource(); }
    void setDataSource(TQmDataSource *value);
    // The editor of a column whose text the window supplies (OnFieldGetText
    // with AssociateFlag or DisplayField) starts empty, or with that text
    // when this is on.
    bool AlwaysDisplayText() const { return m_alwaysDisplayText; }
    void setAlwaysDisplayText(bool value) { m_alwaysDisplayText = value; }
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int value) { SetFixedCols(value); }
    TKipGridOptions Options() const { return m_options; }
    void setOptions(TKipGridOptions value);
    bool ReadOnly() const { return m_dataLink->ReadOnly(); }
    void setReadOnly(bool value) { m_dataLink->SetReadOnly(value); }
    QFont TitleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &value);
    bool Ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool value);
    // A text the grid keeps for its window (the filter dialog's conditions);
    // not shown, not the tooltip.
    QString Hint() const { return m_hint; }
    void setHint(const QString &value) { m_hint = value; }

    TKipDataLink *DataLink() const { return m_dataLink.get(); }
    TKipBookmarkList *SelectedRows() const { return m_bookmarks.get(); }
    // The dataset behind DataSource, or none.
    TQmDataSet *DataSet() const { return m_dataLink->DataSet(); }
    int TitleHeight() const { return m_titleHeight; }
    int DataRowHeight() const { return m_rowHeight; }

    // --- events ------------------------------------------------------------
    std::function<void(TKipInpEdit *edCell, int iCol)> OnResetEditor;
    std::function<void(QObject *Sender, QRect &Rect, int ACol, int ARow, QString &Text, bool &Finished)> OnDrawCell;
    TNotifyEvent OnInsert;
    TNotifyEvent OnDelete;
    std::function<void(TKipColumn *Column)> OnTitleClick;
    // ARow is the grid row (0 is the title row when titles show); the painted
    // record's fields are read with RecNoAtRow(ARow), e.g. Field->ValueAt(...).
    std::function<void(TKipColumns *Columns, int ACol, int ARow, QColor &TextColor, QColor &BackColor)> OnDrawRow;
    std::function<void(TKipColumn *Column, bool &Checked)> OnCheckCell;
    std::function<void(TKipColumn *Column, QString &DisplayText)> OnFieldGetText;

    // --- operations --------------------------------------------------------
    // Raises EQmError naming the grid when no column shows that field.
    TKipColumn *ColumnByFieldName(const QString &FieldName) const;
    int IndexOfFieldName(const QString &FieldName) const;
    TQmField *ColumnField(int Index) const;
    // Record number shown in a grid row; 0 for the title row or a row beyond
    // the records.
    int RecNoAtRow(int ARow) const;

    void FocusCell(int ACol, int ARow);
    void SetTopLeft(int ALeft, int ATop);
    int VisibleDataRows() const;
    void UpdateRowCount();
    void UpdateActive();
    // Jump > 0: last record, Jump < 0: first, else move by Distance (down past
    // the end appends with goAppend).
    void MoveRecord(int Jump, int Distance);
    void InvalidateColumn(int Index);

    void BeginUpdate() { ++m_updateLock; }
    void EndUpdate() { --m_updateLock; }
    void BeginLayout();
    void EndLayout();
    void CancelLayout();
    void LayoutChanged();

    // The field the columns bind by name (none while the dataset is closed).
    TQmField *FindDataSetField(const QString &name) const;
    bool HasDataSet() const { return DataSet() != nullptr; }

    void UpdateHorzScrollBar();
    void UpdateVertScrollBar();

protected:
    bool HitTestSizing(int X, int Y, const TKipGridLayout &Layout, int &Offset, int &Pos, int &Index,
                       int &State) override;
    bool CanEditCell() override;
    void LoadEditor() override;
    bool CanShowEditor() override;
    void StoreEditorText() override;
    void InvalidateCells(const TKipCellRange &Range) override;
    TKipCellRange GetSelection() const override;
    QRect GetCellRect(int ACol, int ARow) const override;
    int GetColCount() const override;
    int GetRowCount() const override;
    int GetColWidth(int Index) const override;
    void SetColWidth(int Index, int Width) override;
    int GetRowHeight(int Index) const override;
    int GetTitleRowCount() const override;
    int GetFixedCols() const override { return m_fixedCols; }
    void SetFixedCols(int Value) override;
    void SelectColumn(int Index) override { FocusCell(Index, Row()); }
    void SetLinkActive(bool Value);

    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void KeyPress(QChar &Key) override;
    void FocusLeft() override;

    void paintEvent(QPaintEvent *e) override;
    // The tooltip of a cell too narrow for its text is the whole text.
    bool viewportEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void InternalLayout();
    void dataLinkActiveChanged(bool active);
    void dataLinkChanged();
    void dataLinkScrolled();
    void dataLinkRecordChanged(TQmField *field);
    void insertRecord();
    void deleteRecords();
    bool columnHidden(int index) const { return GetColWidth(index) <= 0; }
    // Next visible column from index in a direction (-1 or +1); -1 when none.
    int visibleFrom(int index, int direction) const;
    int visibleColsBetween(int first, int last) const;
    void horzScrollAction(int action);
    void vertScrollAction(int action);
    void setWidthWhilePainting(TKipColumn *column, int width);
    void setColour(QColor &member, const QColor &value);

    // Painting (KipGridPaint.cpp).
    void paintGrid(QPainter &p, const QRect &clip);
    void paintTitles(QPainter &p, const TKipGridLayout &layout);
    void paintCell(QPainter &p, int c, int r, const QRect &rect);
    QString cellText(TKipColumn *column, TQmField *field, int recNo);
    // Whether a cell shows a number: its field's kind, or that of the field
    // it shows in place of its own.
    bool numberCell(TKipColumn *column, TQmField *field) const;
    // The whole text of the data cell at a point of the viewport when the
    // cell shows it cut, with the cell's rectangle; empty otherwise.
    QString cutCellText(const QPoint &pos, QRect *cell);
    void drawCheckBox(QPainter &p, const QRect &area, bool checked) const;
    // The text adapter: the field whose text a column shows through
    // OnFieldGetText (AssociateFlag) or in place of its own (DisplayField);
    // none when the column shows its field's own text.
    TQmField *adaptedField(TKipColumn *column, TQmField *field) const;
    // The text the editor starts from: the field's, or for an adapted column
    // nothing, unless AlwaysDisplayText.
    QString editText(TKipColumn *column, TQmField *field);
    TKipGridColors gridColors() const;

    std::unique_ptr<TKipColumns> m_columns;
    std::unique_ptr<TKipDataLink> m_dataLink;
    std::unique_ptr<TKipBookmarkList> m_bookmarks;
    QStringList m_autoAddColumns;
    QString m_hint;
    bool m_autoEdit = true;
    bool m_alwaysDisplayText = false;
    bool m_ctl3D = true;
    QColor m_color = Qt::white;
    QColor m_highlightColor = QColor(166, 202, 240);
    QColor m_highlightTextColor = Qt::black;
    QColor m_readOnlyColor = Qt::white;
    QColor m_titleColor = Qt::white;
    QColor m_fixedColor = Qt::white;
    QFont m_titleFont;
    bool m_titleFontSet = false;
    TKipGridOptions m_options = DefaultKipGridOptions;
    int m_fixedCols = 0;
    int m_titleHeight = 0;
    int m_rowHeight = 0;
    int m_layoutCount = 0;
    int m_updateLock = 0;
    bool m_widenedInPaint = false;
    // The failure of the last paint, shown once until a paint succeeds again.
    QString m_paintFailure;
};
