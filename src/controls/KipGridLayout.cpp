/*
 * Lays out one axis of the grid in pixels, answers queries against that layout, and turns dataset
 * and column positions into scroll bar ranges and scroll requests into record moves.
 * CalcAxisLayout fills a TKipAxisLayout, and the query methods read its Extents, boundaries,
 * FirstScroll and LastCell, so each answer holds only for the layout it is asked of. The scroll
 * helpers are separate functions that keep no state.
 */
#include "KipGridLayout.h"

#include <algorithm>

TKipAxisLayout CalcAxisLayout(int count, int fixedCount, int firstScroll, int extent,
                              const std::function<int(int)> &size)
{
    TKipAxisLayout ax;
    ax.Count = std::max(count, 0);
    ax.FixedCount = std::clamp(fixedCount, 0, ax.Count);
    ax.FirstScroll = std::max(firstScroll, ax.FixedCount);
    ax.Extent = std::max(extent, 0);
    ax.Extents.resize(ax.Count);
    for (int i = 0; i < ax.Count; ++i) {
        const int s = size(i);
        // A cell of size 0 takes no room at all, not even its line: this is how
        // hidden columns vanish.
        ax.Extents[i] = s > 0 ? s + 1 : 0;
    }

    int pos = 0;
    for (int i = 0; i < ax.FixedCount; ++i) {
        pos += ax.Extents[i];
        ax.LastCell = i;
        // With Extent 100, a cell ending at pixel 101 still counts as fully visible because only
        // its line is cut off; FullVisBoundary is capped at 100.
        if (pos <= ax.Extent + 1) {
            ax.LastFullVisible = i;
            ax.FullVisBoundary = std::min(pos, ax.Extent);
        }
    }
    ax.FixedBoundary = pos;
    // When the fixed cells fill the client area, no scrollable cell is laid out and LastCell stays
    // on the last fixed cell.
    if (pos >= ax.Extent) {
        ax.GridBoundary = ax.Extent;
        return ax;
    }
    // Scrollable cells before FirstScroll are skipped as scrolled off, and the loop stops at the
    // first cell that reaches Extent.
    for (int i = ax.FirstScroll; i < ax.Count; ++i) {
        pos += ax.Extents[i];
        ax.LastCell = i;
        // The cell's own pixels fit; its line may fall just outside.
        if (pos <= ax.Extent + 1) {
            ax.LastFullVisible = i;
            ax.FullVisBoundary = std::min(pos, ax.Extent);
        }
        if (pos >= ax.Extent)
            break;
    }
    ax.GridBoundary = std::min(pos, ax.Extent);
    return ax;
}

int TKipAxisLayout::extentOf(int index) const
{
    return index >= 0 && index < Count ? Extents[index] : 0;
}

int TKipAxisLayout::cellAt(int coord) const
{
    if (coord < 0)
        return -1;
    int pos = 0;
    int i = 0;
    int end = FixedCount;
    // Coordinates past the fixed part are searched from FirstScroll on. With Extents {21, 31, 41},
    // FixedCount 1 and FirstScroll 2, coordinate 30 gives pos 21 + 41 = 62 > 30, so the cell is 2.
    if (coord >= FixedBoundary) {
        pos = FixedBoundary;
        i = FirstScroll;
        end = Count;
    }
    for (; i < end; ++i) {
        pos += Extents[i];
        if (pos > coord)
            return i;
    }
    return -1;
}

int TKipAxisLayout::cellStart(int index) const
{
    if (index < 0 || index >= Count || index > LastCell)
        return -1;
    if (index < FixedCount) {
        int pos = 0;
        for (int i = 0; i < index; ++i)
            pos += Extents[i];
        return pos;
    }
    // Cells between the fixed ones and FirstScroll are scrolled off and have no start.
    if (index < FirstScroll)
        return -1;
    int pos = FixedBoundary;
    for (int i = FirstScroll; i < index; ++i)
        pos += Extents[i];
    return pos;
}

bool TKipAxisLayout::span(int first, int last, bool includeLines, int &from, int &to) const
{
    if (first > last)
        std::swap(first, last);
    // A range starting in the scrolled-off part begins at FirstScroll, or is empty when it ends
    // there too.
    if (first >= FixedCount && first < FirstScroll) {
        if (last < FirstScroll)
            return false;
        first = FirstScroll;
    }
    if (first > LastCell || first < 0)
        return false;
    last = std::min(last, LastCell);
    from = cellStart(first);
    // A range that runs from the fixed part into the scrolled-off part ends
    // with the fixed cells.
    int end = last >= FixedCount && last < FirstScroll ? FixedBoundary
                                                       : cellStart(last) + Extents[last];
    if (!includeLines)
        --end;
    to = std::min(end, Extent);
    // A zero-width cell without lines gives to < from, so false.
    return to > from;
}

int TKipAxisLayout::maxFirst(int last) const
{
    if (last < FixedCount)
        return last;
    int result = last;
    // Extent + 1 lets the last line fall outside. With Extent 100, FixedBoundary 20 and cells 3 to
    // 5 of 30 each: 101 becomes 71, 41, 11; 11 < 20 stops the loop, so the result is 4.
    int line = Extent + 1;
    for (int i = last; i >= FixedCount; --i) {
        line -= Extents[i];
        if (line < FixedBoundary)
            break;
        result = i;
    }
    return result;
}

TKipScrollInfo VertScrollInfo(int recordCount, int page, int recNo)
{
    // Positions then run from 1 to recordCount.
    return {1, recordCount + page - 1, page, recNo};
}

TKipScrollInfo VertScrollInfoNoRecNo(bool bof, bool eof)
{
    // Five positions, 0 at the start, 4 at the end, 2 in between.
    return {0, 4, 0, bof ? 0 : (eof ? 4 : 2)};
}

TKipScrollInfo HorzScrollInfo(int before, int total)
{
    if (total <= 0)
        return {0, 0, 0, 0};
    // Before 3 of total 6 gives 63; long long keeps 127 * before from overflowing.
    return {0, 127, 1, int(static_cast<long long>(127) * before / total)};
}

int HorzThumbToLeftCol(int p, int fixedCols, int maxLeft)
{
    // Integer division truncates: p 63, fixedCols 1, maxLeft 7 gives 1 + 378 / 127 = 3.
    return fixedCols + int(static_cast<long long>(p) * (maxLeft - fixedCols) / 127);
}

TKipRecordMove VertScrollMove(TKipScrollAction action, int track, int activeRecord,
                              int bufferRecords, int visibleRows, int recordCount, int recNo,
                              bool hasRecNo)
{
    switch (action) {
    case TKipScrollAction::LineUp:
        // To the record just above the rows on screen.
        return {0, -activeRecord - 1};
    case TKipScrollAction::LineDown:
        // To the record just below the rows held.
        return {0, bufferRecords - activeRecord};
    case TKipScrollAction::PageUp:
        return {0, -visibleRows};
    case TKipScrollAction::PageDown:
        return {0, visibleRows};
    case TKipScrollAction::Top:
        return {-1, 0};
    case TKipScrollAction::Bottom:
        return {1, 0};
    case TKipScrollAction::Thumb:
        // Follows the five positions of VertScrollInfoNoRecNo; the middle position moves nothing.
        if (!hasRecNo) {
            switch (track) {
            case 0: return {-1, 0};
            case 1: return {0, -visibleRows};
            case 3: return {0, visibleRows};
            case 4: return {1, 0};
            default: return {0, 0};
            }
        }
        if (track <= 1)
            return {-1, 0};
        if (track >= recordCount)
            return {1, 0};
        // Track 10 with recNo 4 moves 6 records forward.
        return {0, track - recNo};
    }
    return {};
}
