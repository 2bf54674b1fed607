#pragma once
// Pixel layout of the grid's cells along one axis. The grid computes it afresh
// for the current client size whenever it needs it; nothing here is cached
// between paints, so a size or width change can never leave a stale layout.
#include <functional>
#include <vector>

struct TKipAxisLayout
{
    int Count = 0;            // cells on the axis, hidden ones included
    int FixedCount = 0;       // leading cells that never scroll
    int FirstScroll = 0;      // first scrollable cell shown
    int Extent = 0;           // client width or height
    int FixedBoundary = 0;    // pixels taken by the fixed cells, lines included
    int GridBoundary = 0;     // end of the last cell laid out, never beyond Extent
    int FullVisBoundary = 0;  // end of the last cell that ends inside the client area
    int LastCell = -1;        // last cell reached
    int LastFullVisible = -1; // last cell that ends inside the client area

    // Pixels of each cell with its one-pixel line; 0 for a cell of size 0.
    std::vector<int> Extents;

    int extentOf(int index) const;
    // Cell under a coordinate, -1 when there is none.
    int cellAt(int coord) const;
    // Pixel start of a laid-out cell; -1 for a cell scrolled off or not reached.
    int cellStart(int index) const;
    // Pixel span [from, to) of the cells first..last that are laid out; false when
    // nothing of the range is on screen.
    bool span(int first, int last, bool includeLines, int &from, int &to) const;
    // Smallest first scrollable cell that still shows `last` completely.
    int maxFirst(int last) const;
};

// size(i) is the width (height) of cell i without its line, 0 for a hidden cell.
TKipAxisLayout CalcAxisLayout(int count, int fixedCount, int firstScroll, int extent,
                              const std::function<int(int)> &size);

struct TKipGridLayout
{
    TKipAxisLayout Cols;
    TKipAxisLayout Rows;
};

// A rectangle of cells, both ends included (columns Left..Right, rows Top..Bottom).
struct TKipCellRange
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// A scroll bar's range as the grid works it out: thumb positions run from Min
// to Max - Page + 1 (to Max when Page is 0).
struct TKipScrollInfo
{
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
    bool operator==(const TKipScrollInfo &) const = default;
};

// Vertical bar over a dataset that numbers its records: one thumb step per
// record, the thumb as tall as the rows on screen.
TKipScrollInfo VertScrollInfo(int recordCount, int page, int recNo);
// Vertical bar over a dataset without record numbers: start, middle or end.
TKipScrollInfo VertScrollInfoNoRecNo(bool bof, bool eof);

// Horizontal bar: 0..127 spread over the scrollable visible columns.
// before: visible scrollable columns left of LeftCol; total: those left of the
// largest useful LeftCol. Nothing to scroll gives the range 0..0.
TKipScrollInfo HorzScrollInfo(int before, int total);
// The LeftCol a thumb position p stands for.
int HorzThumbToLeftCol(int p, int fixedCols, int maxLeft);

enum class TKipScrollAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };

// A move of the dataset as the grid's MoveRecord takes it: Jump > 0 the last
// record, Jump < 0 the first, else by Distance.
struct TKipRecordMove
{
    int Jump = 0;
    int Distance = 0;
    bool operator==(const TKipRecordMove &) const = default;
};

// What a vertical scroll request does. activeRecord and bufferRecords describe
// the rows on screen; track is the thumb position for Thumb.
TKipRecordMove VertScrollMove(TKipScrollAction action, int track, int activeRecord,
                              int bufferRecords, int visibleRows, int recordCount, int recNo,
                              bool hasRecNo = true);
