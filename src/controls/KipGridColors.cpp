/*
 * Picks a data cell's starting text and background colours: a shown selection sets both, while a
 * read-only or fixed column only changes the background.
 */
#include "KipGridColors.h"

void ChooseCellColors(const TKipGridColors &colors, const TKipCellState &state, QColor &textColor,
                      QColor &backColor)
{
    textColor = colors.FontColor;
    backColor = colors.Color;
    if (state.ShowSelection && state.Selected) {
        textColor = colors.HighlightTextColor;
        backColor = colors.HighlightColor;
    } else if (state.ReadOnlyColumn) {
        backColor = colors.ReadOnlyColor;
    } else if (state.FixedColumn) {
        backColor = colors.FixedColor;
    }
}
