#pragma once
// Which colours a data cell of the grid is painted in, before the window's
// OnDrawRow handler may change them.
#include <QColor>

// The colours a data cell starts from before the window's OnDrawRow sees them.
struct TKipGridColors
{
    QColor Color;
    QColor FontColor;
    QColor HighlightColor;
    QColor HighlightTextColor;
    QColor ReadOnlyColor;
    QColor FixedColor;
};

struct TKipCellState
{
    bool ShowSelection = false;  // goAlwaysShowSelection, or the grid has the focus
    bool Selected = false;       // in the current selection or a multi-selected record
    bool ReadOnlyColumn = false;
    bool FixedColumn = false;
};

// Selection first, then a read-only column, then a fixed column, else the grid's own.
void ChooseCellColors(const TKipGridColors &colors, const TKipCellState &state, QColor &textColor,
                      QColor &backColor);
