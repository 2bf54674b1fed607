/*
 * Keeps a grid's column list and reports each change to the grid. Every TKipColumn setter returns
 * early on an unchanged value and otherwise calls changed, which hands TKipColumns::Update either
 * null (full relayout through LayoutChanged) or the column itself (InvalidateColumn on its index).
 * BeginUpdate and EndUpdate keep a nesting count that holds back every Update until it returns to
 * zero, then relayout once; both Assign methods and AddFromLines lean on this. Caption, body
 * alignment and width follow the bound field until assigned, and the field is looked up by name
 * through the grid and cached until ClearField.
 */
#include "KipColumns.h"

#include "KipGrid.h"
#include "QmErrors.h"

#include <QFontMetrics>

namespace {
// Right wins over centre; anything else, including no horizontal flag at all, maps to left.
TAlignment fieldAlignment(const TQmField *f)
{
    const Qt::Alignment a = f->Alignment();
    if (a & Qt::AlignRight)
        return taRightJustify;
    if (a & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}

// Characters a field needs on screen when the window set no display width.
int fieldDisplayWidth(const TQmField *f)
{
    // An explicit display width wins; a string field falls back to its size in characters, and
    // every other field to 10.
    if (f->DisplayWidth() > 0)
        return f->DisplayWidth();
    if (f->Kind() == TQmFieldKind::String && f->Size() > 0)
        return f->Size();
    return 10;
}
}

TKipColumn::TKipColumn(TKipColumns *owner) : m_owner(owner) {}

TKipGrid *TKipColumn::Grid() const
{
    return m_owner ? m_owner->Grid() : nullptr;
}

int TKipColumn::Index() const
{
    return m_owner ? m_owner->IndexOf(this) : -1;
}

void TKipColumn::setIndex(int value)
{
    // Move relayouts the grid and raises EQmError when either index is outside the collection; a
    // column with no owner ignores the call.
    if (m_owner)
        m_owner->Move(Index(), value);
}

void TKipColumn::changed(bool layout)
{
    // Null asks the collection for a full relayout; passing this repaints only this column's
    // cells.
    if (m_owner)
        m_owner->Update(layout ? nullptr : this);
}

TAlignment TKipColumn::TitleAlign() const
{
    return m_titleAlign;
}

void TKipColumn::setTitleAlign(TAlignment value)
{
    // Marked assigned before the equality test, so setting the default value still counts as
    // assigned when Assign copies it.
    m_titleAlignAssigned = true;
    if (value == m_titleAlign)
        return;
    m_titleAlign = value;
    changed(false);
}

QString TKipColumn::Caption() const
{
    // Falls back to the field's display label, then to the bare field name while no field is
    // bound.
    if (m_captionAssigned)
        return m_caption;
    if (TQmField *f = Field())
        return f->DisplayLabel();
    return m_fieldName;
}

void TKipColumn::setCaption(const QString &value)
{
    // The first assignment always goes through, even of a text equal to the field's label, because
    // it pins the caption from then on.
    if (m_captionAssigned && value == m_caption)
        return;
    m_caption = value;
    m_captionAssigned = true;
    changed(true);
}

void TKipColumn::setColumnFlag(TColumnFlag value)
{
    if (value == m_columnFlag)
        return;
    m_columnFlag = value;
    changed(true);
}

void TKipColumn::setAuxCaption(const QString &value)
{
    if (value == m_auxCaption)
        return;
    m_auxCaption = value;
    changed(true);
}

TAlignment TKipColumn::BodyAlign() const
{
    if (m_bodyAlignAssigned)
        return m_bodyAlign;
    if (TQmField *f = Field())
        return fieldAlignment(f);
    return taLeftJustify;
}

void TKipColumn::setBodyAlign(TAlignment value)
{
    if (m_bodyAlignAssigned && value == m_bodyAlign)
        return;
    m_bodyAlign = value;
    m_bodyAlignAssigned = true;
    changed(false);
}

void TKipColumn::setFieldName(const QString &value)
{
    if (value == m_fieldName)
        return;
    m_fieldName = value;
    // The cached field belongs to the old name and has to be dropped before the lookup below.
    ClearField();
    // Take the field's own letter case, so that layout files and lookups
    // see the name as the dataset spells it.
    if (Grid()) {
        if (TQmField *f = Field())
            m_fieldName = f->FieldName();
    }
    changed(true);
}

int TKipColumn::Width() const
{
    // An unassigned width is recomputed on each call, so it follows font and field changes.
    return m_widthAssigned ? m_width : DefaultWidth();
}

void TKipColumn::setWidth(int value)
{
    if (m_widthAssigned && value == m_width)
        return;
    m_width = value;
    m_widthAssigned = true;
    changed(true);
}

void TKipColumn::setVisible(bool value)
{
    if (value == m_visible)
        return;
    m_visible = value;
    changed(true);
}

void TKipColumn::setReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    changed(true);
}

void TKipColumn::setColumnStyle(TColumnStyle value)
{
    if (value == m_columnStyle)
        return;
    m_columnStyle = value;
    // A record-number column cannot live with appending: the numbers would
    // run ahead of the records.
    if (value == csOrder)
        if (TKipGrid *g = Grid())
            g->setOptions(g->Options() & ~TKipGridOptions(goAppend));
    changed(true);
}

void TKipColumn::setCheckValue(const QString &value)
{
    if (value == m_checkValue)
        return;
    m_checkValue = value;
    changed(true);
}

void TKipColumn::setAutoExtend(bool value)
{
    if (value == m_autoExtend)
        return;
    m_autoExtend = value;
    changed(true);
}

TQmField *TKipColumn::Field() const
{
    // Only a successful lookup is cached: while the dataset is closed or lacks the field each call
    // searches again, so the binding appears as soon as the field does.
    if (!m_fieldLooked) {
        TKipGrid *g = Grid();
        m_field = g && !m_fieldName.isEmpty() ? g->FindDataSetField(m_fieldName) : nullptr;
        m_fieldLooked = m_field != nullptr;
    }
    return m_field;
}

int TKipColumn::DefaultWidth() const
{
    TKipGrid *g = Grid();
    TQmField *f = Field();
    // With no grid or no bound field there is nothing to measure, so the column takes 64 pixels,
    // the same as m_width's default.
    if (!g || !f)
        return 64;
    const QFontMetrics fm(g->font());
    // Digit width times characters plus 10: with 7-pixel digits a 20-character string field gives
    // 7*20+10 = 150.
    int w = fm.horizontalAdvance(QLatin1Char('0')) * fieldDisplayWidth(f) + 10;
    // With titles shown the caption can widen it: a caption 160 pixels wide makes the column 164.
    if (g->Options().testFlag(goTitles)) {
        const QFontMetrics tm(g->TitleFont());
        w = std::max(w, tm.horizontalAdvance(Caption()) + 4);
    }
    return w;
}

QString TKipColumn::DisplayName() const
{
    return m_fieldName.isEmpty() ? QStringLiteral("TKipColumn") : m_fieldName;
}

void TKipColumn::Assign(const TKipColumn &source)
{
    // Batching turns the several setter calls below into one relayout at EndUpdate.
    if (m_owner)
        m_owner->BeginUpdate();
    // Cleared first so that whatever the source never assigned goes back to following the field
    // instead of keeping this column's old value.
    m_widthAssigned = m_bodyAlignAssigned = m_captionAssigned = m_titleAlignAssigned = false;
    setFieldName(source.m_fieldName);
    if (source.m_widthAssigned)
        setWidth(source.m_width);
    if (source.m_bodyAlignAssigned)
        setBodyAlign(source.m_bodyAlign);
    if (source.m_titleAlignAssigned)
        setTitleAlign(source.m_titleAlign);
    if (source.m_captionAssigned)
        setCaption(source.m_caption);
    // Visibility, read-only, style and the remaining settings are not copied.
    setColumnFlag(source.m_columnFlag);
    setAuxCaption(source.m_auxCaption);
    if (m_owner)
        m_owner->EndUpdate();
}

// ---------------------------------------------------------------------------

TKipColumns::TKipColumns(TKipGrid *grid) : m_grid(grid) {}

TKipColumns::~TKipColumns() = default;

TKipColumn *TKipColumns::Add()
{
    // One relayout after the column is in place, not one per default it takes.
    if (m_grid)
        m_grid->BeginLayout();
    // The collection owns its columns through unique_ptr, so Delete, Clear and Assign destroy
    // them; each column keeps a plain back-pointer to this collection.
    m_items.push_back(std::make_unique<TKipColumn>(this));
    TKipColumn *column = m_items.back().get();
    if (m_grid)
        m_grid->EndLayout();
    return column;
}

int TKipColumns::IndexOf(const TKipColumn *column) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].get() == column)
            return i;
    return -1;
}

void TKipColumns::Move(int from, int to)
{
    // The message names whichever index is bad, checking from first, and the column count.
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        throw EQmError(QStringLiteral("列序号 %1 超出范围（共 %2 列）").arg(from < 0 || from >= Count() ? from : to).arg(Count()));
    if (from == to)
        return;
    // Removing and reinserting makes to the final index: moving 0 to 2 in A B C gives B C A.
    auto item = std::move(m_items[std::size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    Update(nullptr);
}

void TKipColumns::Delete(int index)
{
    m_items.erase(m_items.begin() + index);
    Update(nullptr);
}

void TKipColumns::Clear()
{
    // Clearing an empty collection causes no relayout.
    if (m_items.empty())
        return;
    m_items.clear();
    Update(nullptr);
}

void TKipColumns::Assign(const TKipColumns &source)
{
    BeginUpdate();
    // Old columns are destroyed first; each copy is created with this collection as owner, and the
    // batch keeps the whole copy to one relayout.
    m_items.clear();
    for (const auto &c : source.m_items) {
        m_items.push_back(std::make_unique<TKipColumn>(this));
        m_items.back()->Assign(*c);
    }
    EndUpdate();
}

void TKipColumns::BeginUpdate()
{
    ++m_updateCount;
}

void TKipColumns::EndUpdate()
{
    // Only the outermost EndUpdate reports, and always as a full relayout, since single-column
    // repaints held back meanwhile are not queued.
    if (--m_updateCount == 0)
        Update(nullptr);
}

bool TKipColumns::HasDoubleTitles() const
{
    // Hidden columns do not count, so hiding every grouped column drops the grid back to one title
    // row.
    for (const auto &c : m_items)
        if (c->Visible() && c->ColumnFlag() != cfSingle)
            return true;
    return false;
}

void TKipColumns::Update(TKipColumn *column)
{
    // Nothing is sent while batching or without a grid.
    if (m_updateCount > 0 || !m_grid)
        return;
    if (column)
        m_grid->InvalidateColumn(IndexOf(column));
    else
        m_grid->LayoutChanged();
}

namespace {
// Splits off the text up to the first blank; the rest is trimmed.
QString takeWord(QString &rest)
{
    // From "Qty Quantity  Sales Total" it returns "Qty" and leaves "Quantity  Sales Total"; with
    // no blank the whole text is the word and rest becomes empty.
    const int blank = rest.indexOf(QLatin1Char(' '));
    QString word = blank < 0 ? rest : rest.left(blank);
    rest = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
    return word;
}
}

void TKipColumns::AddFromLines(const QStringList &lines)
{
    // Each line gives field name, caption and aux caption; the aux caption is the whole remainder
    // and may contain blanks, and a blank line is skipped.
    for (const QString &line : lines) {
        QString rest = line.trimmed();
        const QString fieldName = takeWord(rest);
        const QString caption = takeWord(rest);
        const QString auxCaption = rest;
        if (fieldName.isEmpty())
            continue;
        // With a dataset present a name it lacks is skipped; without one every name is taken.
        if (m_grid && m_grid->HasDataSet() && !m_grid->FindDataSetField(fieldName))
            continue;
        // A name already present in any letter case is not added again.
        bool exists = false;
        for (const auto &c : m_items)
            exists = exists || c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0;
        if (exists)
            continue;

        // Read before Add so it is the column just before the new one.
        TKipColumn *prev = m_items.empty() ? nullptr : m_items.back().get();
        TKipColumn *column = Add();
        column->setFieldName(fieldName);
        column->setCaption(caption);
        column->setAuxCaption(auxCaption);
        // After some first column, lines "Qty Quantity Sales" and "Amt Amount Sales" make Qty
        // cfDouble, then Amt turns Qty into cfStart and takes cfAux; a following "Cost Cost Sales"
        // finds Amt already cfAux and joins as cfAux. A previous column at index 0 never starts a
        // group.
        if (auxCaption.isEmpty()) {
            column->setColumnFlag(cfSingle);
        } else if (prev && prev->Index() > 0 && prev->AuxCaption() == auxCaption) {
            // Same upper title as the column before: one title spans both.
            if (prev->ColumnFlag() == cfDouble)
                prev->setColumnFlag(cfStart);
            column->setColumnFlag(cfAux);
        } else {
            column->setColumnFlag(cfDouble);
        }
    }
}
