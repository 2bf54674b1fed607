/*
 * A QTableWidget shown as a text grid addressed column-first. The first m_fixedRows rows and
 * m_fixedCols columns are captions: they are drawn in the button colours, cannot be selected, and
 * the current row is kept off them. Every size or fixed-count change runs restyle, which gives
 * each cell an item and its look. SetCells relies on those items existing. currentCellChanged is
 * routed to keepOffFixedRows, so clicks and key moves into a caption row are undone.
 */
#include "KipStringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>

TStringGrid::TStringGrid(QWidget *parent)
    : QTableWidget(parent)
{
    // No headers: the fixed rows and columns act as the headings.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed row sizes let SetDefaultRowHeight decide every row, and a minimum of 1 allows very
    // short rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    // Starts as a 2 by 2 grid with one fixed row and one fixed column, leaving cell (1,1) as the
    // only selectable cell.
    SetColCount(2);
    SetRowCount(2);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int previousRow, int) { keepOffFixedRows(row, col, previousRow); });
}

void TStringGrid::SetRowCount(int rows)
{
    // Negative counts become 0. restyle then gives any new cells an item.
    setRowCount(std::max(rows, 0));
    restyle();
}

void TStringGrid::SetColCount(int cols)
{
    setColumnCount(std::max(cols, 0));
    restyle();
}

void TStringGrid::SetFixedRows(int rows)
{
    // Changing the fixed counts restyles every cell and may move the current row down past the new
    // caption rows.
    m_fixedRows = std::max(rows, 0);
    restyle();
}

void TStringGrid::SetFixedCols(int cols)
{
    m_fixedCols = std::max(cols, 0);
    restyle();
}

QString TStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

// Out-of-range addresses are ignored. Inside the range, restyle has already put an item in every
// cell, so item() is not null here.
void TStringGrid::SetCells(int col, int row, const QString &text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    item(row, col)->setText(text);
}

int TStringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    // The default only applies to rows made later, so the existing rows are set one by one.
    verticalHeader()->setDefaultSectionSize(height);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, height);
}

int TStringGrid::Row() const
{
    return currentRow();
}

void TStringGrid::SetRow(int row)
{
    // Caption rows and rows past the end are refused, leaving the current cell as it was.
    if (row < m_fixedRows || row >= rowCount())
        return;
    // The current cell goes to the first non-caption column. With fixedCols 1 and 3 columns that
    // is column 1; with a single column it is column 0.
    setCurrentCell(row, std::min(m_fixedCols, columnCount() - 1));
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepted without calling the base class, so the default double-click edit does not start;
    // the signal fires wherever the click lands.
    event->accept();
    Q_EMIT OnDblClick();
}

// Every cell holds an item, so a caller can set any text; fixed ones look like
// captions and cannot be selected.
void TStringGrid::styleCell(int col, int row)
{
    QTableWidgetItem *cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, col, cell);
    }
    const bool fixed = row < m_fixedRows || col < m_fixedCols;
    cell->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    cell->setBackground(fixed ? palette().button() : QBrush());
    cell->setForeground(fixed ? palette().buttonText() : QBrush());
}

void TStringGrid::restyle()
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c)
            styleCell(c, r);
    }
    // After any change, a current row inside the captions is moved to the first row below them.
    // SetRow does nothing when no such row exists.
    if (currentRow() < m_fixedRows)
        SetRow(m_fixedRows);
}

// A click on a caption row leaves the row where it was.
void TStringGrid::keepOffFixedRows(int row, int col, int previousRow)
{
    // With one caption row, a move from row 3 to row 0 goes back to row 3. With no previous row
    // (-1) it goes to row 1. The new setCurrentCell re-enters this slot with a non-caption row, so
    // it does not loop.
    if (row >= 0 && row < m_fixedRows && rowCount() > m_fixedRows)
        setCurrentCell(previousRow >= m_fixedRows ? previousRow : m_fixedRows, std::max(col, 0));
}
