#pragma once
// A grid of texts that its owner fills cell by cell, as small pickers use it:
// the first rows and columns are fixed captions, drawn in the button face and
// never selected; a click selects the whole row.
#include <QTableWidget>

class TStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);

    int RowCount() const { return rowCount(); }
    void SetRowCount(int rows);
    int ColCount() const { return columnCount(); }
    void SetColCount(int cols);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int cols);

    // Cells are addressed column first, as the callers always have.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    int ColWidths(int col) const { return columnWidth(col); }
    void SetColWidths(int col, int width) { setColumnWidth(col, width); }
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);

    // The current row; never a fixed one while the grid has rows below them.
    int Row() const;
    void SetRow(int row);

Q_SIGNALS:
    // A double click anywhere on the grid.
    void OnDblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void styleCell(int col, int row);
    void restyle();
    void keepOffFixedRows(int row, int col, int previousRow);

    int m_fixedRows = 1;
    int m_fixedCols = 1;
};
