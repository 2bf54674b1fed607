#pragma once
// The columns of a read-only list grid described as data: the lists of the
// audit, query, statistics and stock windows keep them in their kind tables
// and build their grids from them.
#include "KipEdits.h"   // TAlignment

#include <QString>
#include <optional>
#include <vector>

class TKipGrid;
class TQmDataSet;

// A column of a list grid: the dataset field it shows, its caption, whether it
// shows, and the display format of its field (empty: the field's own text).
struct QmListColumn
{
    QString field{};
    QString caption{};
    bool visible = true;
    QString format{};
    int width = 0;   // until a layout file says otherwise; 0: as wide as the caption needs
    // The upper title of a two-line heading; neighbouring columns with the
    // same group share one upper title. Empty: a single title.
    QString group{};
    std::optional<TAlignment> align{};   // none: as the field's kind says
};

// Makes grid a read-only list with whole-row selection and one column per
// entry, each as wide as the entry says or else as its caption needs (at least
// 72 pixels), until a layout file says otherwise; numbers are right-aligned by
// their fields unless the entry says otherwise. Entries with a group get the
// two-line titles.
void SetupListGrid(TKipGrid *grid, const std::vector<QmListColumn> &columns);
// Gives the fields of an open query the columns' display formats (they stay
// with the fields across reopening).
void ApplyListFormats(TQmDataSet *query, const std::vector<QmListColumn> &columns);
