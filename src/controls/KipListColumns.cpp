/*
 * Builds a read-only list grid's columns from a list of QmListColumn entries, and gives an open
 * query's fields the entries' display formats. SetupListGrid rebuilds every column inside one
 * update. Neighbouring entries with the same group are flagged so that they share one upper title.
 * ApplyListFormats matches entries to fields by field name and can run again after each opening.
 */
#include "KipListColumns.h"

#include "KipGrid.h"
#include "QmDataSet.h"

#include <QFontMetrics>
#include <algorithm>

void SetupListGrid(TKipGrid *grid, const std::vector<QmListColumn> &columns)
{
    grid->setOptions(goTitles | goColResize | goRowSelect | goAlwaysShowSelection);
    grid->setReadOnly(true);
    const QFontMetrics metrics(grid->font());
    TKipColumns *cols = grid->Columns();
    // Clearing inside BeginUpdate/EndUpdate rebuilds the whole set with one relayout, and calling
    // it again replaces the columns instead of adding to them.
    cols->BeginUpdate();
    cols->Clear();
    TKipColumn *prev = nullptr;
    for (const QmListColumn &c : columns) {
        TKipColumn *column = cols->Add();
        column->setFieldName(c.field);
        column->setCaption(c.caption);
        column->setVisible(c.visible);
        // A caption 30 pixels wide gets max(72, 54) = 72; one 80 pixels wide gets 104.
        column->setWidth(c.width > 0 ? c.width : std::max(72, metrics.horizontalAdvance(c.caption) + 24));
        if (c.align)
            column->setBodyAlign(*c.align);
        if (!c.group.isEmpty()) {
            column->setAuxCaption(c.group);
            // The same upper title as the column before: one title spans both.
            if (prev && prev->AuxCaption() == c.group) {
                // A group's first column starts as cfDouble and becomes cfStart once a second one
                // follows, which is then cfAux. Groups A, A, A, B give cfStart, cfAux, cfAux,
                // cfDouble, because a third A finds its predecessor already cfAux.
                if (prev->ColumnFlag() == cfDouble)
                    prev->setColumnFlag(cfStart);
                column->setColumnFlag(cfAux);
            } else {
                column->setColumnFlag(cfDouble);
            }
        }
        // prev is also set for columns without a group, so a group interrupted by an ungrouped
        // column starts a new title.
        prev = column;
    }
    cols->EndUpdate();
}

void ApplyListFormats(TQmDataSet *query, const std::vector<QmListColumn> &columns)
{
    // The fields exist only while the query is open, so a closed query gets nothing; call this
    // again after opening.
    if (!query->Active())
        return;
    for (const QmListColumn &c : columns) {
        // Entries without a format are skipped, and so are names the query has no field for.
        if (TQmField *f = c.format.isEmpty() ? nullptr : query->FindField(c.field))
            f->SetDisplayFormat(c.format);
    }
}
