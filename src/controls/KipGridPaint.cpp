// How TKipGrid draws itself: titles of one or two lines, grid lines, and the
// visible data cells, each read from its record by record number so that
// painting never moves the dataset.
#include "KipGrid.h"

#include "QmGuard.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <algorithm>

namespace {
constexpr QColor Silver(192, 192, 192);
constexpr QColor Grey(128, 128, 128);

// Restores the painter's pen, brush and font also when a window's handler throws.
class PainterState
{
public:
    explicit PainterState(QPainter &p) : m_p(p) { m_p.save(); }
    ~PainterState() { m_p.restore(); }

private:
    QPainter &m_p;
};

Qt::Alignment qtAlign(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// The room for text in a cell: two pixels from either edge.
constexpr int CellPadding = 2;

// One line of text in a cell, vertically centred, two pixels from the edge.
void drawCellText(QPainter &p, const QRect &rect, const QString &text, Qt::Alignment align)
{
    p.drawText(rect.adjusted(CellPadding, 0, -CellPadding, 0), int(align | Qt::AlignVCenter | Qt::TextSingleLine),
               text);
}

// What a data cell of a given width shows of its text: the whole text where
// it fits. Part of a number or a code would pass for the whole value (the
// last digits of a right-aligned amount, the first twelve of thirteen digits
// of a barcode), so a number that does not fit shows the mark "###" and any
// other text is shortened with a visible "…"; the tooltip shows it whole.
QString fittedCellText(const QFontMetrics &fm, const QString &text, int textWidth, int cellWidth, bool number)
{
    const int room = cellWidth - 2 * CellPadding;
    if (textWidth <= room)
        return text;
    if (!number)
        return fm.elidedText(text, Qt::ElideRight, std::max(0, room));
    const int marks = std::clamp(room / std::max(1, fm.horizontalAdvance(u'#')), 1, 3);
    return QString(marks, u'#');
}

// A field's value as text, the way a check value is written.
QString valueText(const TQmField *field, int recNo)
{
    const QVariant v = field->ValueAt(recNo);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return FloatToText(v.toDouble());
    return v.toString();
}
}

void TKipGrid::drawCheckBox(QPainter &p, const QRect &area, bool checked) const
{
    // The style's own box at its own size, in the middle of the cell: stretched
    // over a wide cell its tick would shrink to a blob.
    QStyleOptionButton opt;
    opt.initFrom(this);
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
    opt.rect = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, QSize(w, h).boundedTo(area.size()), area);
    opt.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    if (!m_ctl3D)
        opt.features |= QStyleOptionButton::Flat;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
}

TKipGridColors TKipGrid::gridColors() const
{
    return {m_color, palette().color(QPalette::Text), m_highlightColor, m_highlightTextColor,
            m_readOnlyColor, m_fixedColor};
}

void TKipGrid::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    bool widened = false;
    try {
        // A column that widened itself to fit its text moves every column right
        // of it: the pass starts again with the new widths.
        for (int pass = 0; pass < 4; ++pass) {
            m_widenedInPaint = false;
            paintGrid(p, e->rect());
            widened = widened || m_widenedInPaint;
            if (!m_widenedInPaint)
                break;
        }
        DrawSizingLine(p, CalcLayout());
        m_paintFailure.clear();
    } catch (...) {
        // A record that cannot be shown (a window's handler failed, a value
        // beyond its kind's range) is reported once, after the paint: a box
        // shown from within it would ask for the same paint again.
        const QString message = CurrentExceptionMessage();
        if (message != m_paintFailure) {
            m_paintFailure = message;
            QMetaObject::invokeMethod(this, [message] { ShowDefaultError(message); }, Qt::QueuedConnection);
        }
        return;
    }
    if (widened) {
        viewport()->update();
        QMetaObject::invokeMethod(this, [this] { QmGuarded([this] { UpdateHorzScrollBar(); }); },
                                  Qt::QueuedConnection);
    }
}

void TKipGrid::setWidthWhilePainting(TKipColumn *column, int width)
{
    // Under the update lock the width change asks for no relayout mid-paint.
    BeginUpdate();
    column->setWidth(width);
    EndUpdate();
    m_widenedInPaint = true;
}

void TKipGrid::paintGrid(QPainter &p, const QRect &clip)
{
    const TKipGridLayout layout = CalcLayout();
    const TKipAxisLayout &cols = layout.Cols;
    const TKipAxisLayout &rows = layout.Rows;
    p.setPen(QPen(Qt::black, 1));
    if (m_options.testFlag(goTitles)) {
        paintTitles(p, layout);
        if (m_widenedInPaint)
            return;
    }

    // The columns on screen: fixed ones first, then the scrollable ones.
    std::vector<int> shownCols;
    for (int c = 0; c < cols.FixedCount && c <= cols.LastCell; ++c)
        shownCols.push_back(c);
    for (int c = cols.FirstScroll; c <= cols.LastCell; ++c)
        shownCols.push_back(c);

    p.setPen(QPen(m_color == Silver ? Grey : Silver, 1));
    const int dataTop = rows.FixedBoundary;
    for (int c : shownCols) {
        if (cols.Extents[c] == 0)
            continue;
        const int x = cols.cellStart(c) + cols.Extents[c] - 1;
        if (x < cols.Extent)
            p.drawLine(x, dataTop, x, rows.GridBoundary - 1);
    }
    for (int r = rows.FirstScroll; r <= rows.LastCell; ++r) {
        const int y = rows.cellStart(r) + rows.Extents[r] - 1;
        if (y < rows.Extent)
            p.drawLine(0, y, cols.GridBoundary - 1, y);
    }

    for (int r = rows.FirstScroll; r <= rows.LastCell; ++r) {
        const int y = rows.cellStart(r);
        const int h = std::min(rows.Extents[r] - 1, rows.Extent - y);
        for (int c : shownCols) {
            if (cols.Extents[c] == 0)
                continue;
            const int x = cols.cellStart(c);
            const QRect rect(x, y, std::min(cols.Extents[c] - 1, cols.Extent - x), h);
            if (rect.isEmpty() || !clip.intersects(rect))
                continue;
            paintCell(p, c, r, rect);
            if (m_widenedInPaint)
                return;
        }
    }

    const int w = viewport()->width();
    const int hgt = viewport()->height();
    if (cols.GridBoundary < w)
        p.fillRect(QRect(cols.GridBoundary, 0, w - cols.GridBoundary, hgt), m_color);
    if (rows.GridBoundary < hgt)
        p.fillRect(QRect(0, rows.GridBoundary, w, hgt - rows.GridBoundary), m_color);
}

void TKipGrid::paintTitles(QPainter &p, const TKipGridLayout &layout)
{
    const TKipAxisLayout &cols = layout.Cols;
    const int rowH = GetRowHeight(0);
    const int half = rowH / 2;
    const bool twoLines = m_columns->HasDoubleTitles();
    const QFontMetrics fm(m_titleFont);
    p.setFont(m_titleFont);

    auto drawTitle = [&](const QRect &rect, const QString &text, Qt::Alignment align, bool bottomLine) {
        p.fillRect(rect, m_titleColor);
        p.setPen(QPen(Qt::black, 1));
        drawCellText(p, rect.adjusted(0, 0, -1, bottomLine ? -1 : 0), text, align);
        p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        if (bottomLine)
            p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    };

    bool groupOpen = false;
    int groupX = 0;
    QString groupTitle;
    auto closeGroup = [&](int end) {
        if (groupOpen && end > groupX)
            drawTitle(QRect(groupX, 0, end - groupX, half + 1), groupTitle, Qt::AlignHCenter, true);
        groupOpen = false;
    };

    std::vector<int> order;
    for (int c = 0; c < cols.FixedCount; ++c)
        order.push_back(c);
    for (int c = cols.FirstScroll; c < cols.Count; ++c)
        order.push_back(c);

    int x = 0;
    for (int c : order) {
        if (cols.Extents[c] == 0)
            continue;
        TKipColumn *column = m_columns->Items(c);
        const int w = column->Width();
        const QString caption = column->Caption();
        const Qt::Alignment align = qtAlign(column->TitleAlign());
        const QRect full(x, 0, w + 1, rowH + 1);
        const QRect lower(x, half + 1, w + 1, rowH - half);
        int needed = fm.horizontalAdvance(caption) + 4;
        if (!twoLines) {
            drawTitle(full, caption, align, true);
        } else {
            const TColumnFlag flag = column->ColumnFlag();
            if (flag != cfAux)
                closeGroup(x);
            switch (flag) {
            case cfSingle:
                drawTitle(full, caption, align, true);
                break;
            case cfDouble:
                drawTitle(QRect(x, 0, w + 1, half + 2), column->AuxCaption(), align, false);
                drawTitle(lower, caption, align, true);
                needed = std::max(needed, fm.horizontalAdvance(column->AuxCaption()) + 4);
                break;
            case cfStart:
            case cfAux:
                if (!groupOpen) {
                    groupOpen = true;
                    groupX = x;
                    groupTitle = column->AuxCaption();
                }
                drawTitle(lower, caption, align, true);
                break;
            }
        }
        if (column->AutoExtend() && w < needed) {
            setWidthWhilePainting(column, needed);
            return;
        }
        x += w + 1;
        if (x > cols.GridBoundary)
            break;
    }
    closeGroup(std::min(x, cols.GridBoundary));
}

TQmField *TKipGrid::adaptedField(TKipColumn *column, TQmField *field) const
{
    // The window supplies the text of a column through OnFieldGetText, or the
    // column shows a second field; a field with a text handler of its own
    // keeps it.
    if (!OnFieldGetText || !field || field->OnGetText)
        return nullptr;
    if (!column->AssociateFlag().isEmpty())
        return field;
    if (!column->DisplayField().isEmpty())
        return FindDataSetField(column->DisplayField());
    return nullptr;
}

QString TKipGrid::cellText(TKipColumn *column, TQmField *field, int recNo)
{
    QString text = field->DisplayTextAt(recNo);
    TQmField *shown = adaptedField(column, field);
    if (!shown)
        return text;
    if (!column->AssociateFlag().isEmpty())
        OnFieldGetText(column, text);
    else
        text = shown->DisplayTextAt(recNo);
    return text;
}

QString TKipGrid::editText(TKipColumn *column, TQmField *field)
{
    if (!adaptedField(column, field))
        return field->Text();
    // What the window shows for the cell is no value to edit, unless the
    // grid is told to start from it.
    return m_alwaysDisplayText ? cellText(column, field, DataSet()->RecNo()) : QString();
}

void TKipGrid::paintCell(QPainter &p, int c, int r, const QRect &rect)
{
    if (!m_dataLink->Active()) {
        p.fillRect(rect, m_color);
        return;
    }
    // 0 for the one empty row of an empty dataset: it has no text, yet its
    // colours are chosen like any row's.
    const int recNo = RecNoAtRow(r);
    PainterState guard(p);
    TQmDataSet *ds = DataSet();
    TKipColumn *column = m_columns->Items(c);
    TQmField *field = column->Field();

    TKipCellState state;
    state.ShowSelection = m_options.testFlag(goAlwaysShowSelection) || GridFocused();
    const TKipCellRange sel = GetSelection();
    state.Selected = (r >= sel.Top && r <= sel.Bottom && c >= sel.Left && c <= sel.Right)
                     || (recNo > 0 && m_bookmarks->Count() > 0 && m_bookmarks->Contains(ds->BookmarkAt(recNo)));
    state.ReadOnlyColumn = column->ReadOnly();
    state.FixedColumn = c < m_fixedCols;
    QColor textColor, backColor;
    ChooseCellColors(gridColors(), state, textColor, backColor);
    if (OnDrawRow)
        OnDrawRow(m_columns.get(), c, r, textColor, backColor);

    p.setFont(font());
    p.setPen(textColor);
    const TColumnStyle colStyle = column->ColumnStyle();
    if (recNo == 0 && colStyle != csNormal) {
        p.fillRect(rect, backColor);
        return;
    }
    if (colStyle == csCheckBox || colStyle == csTickMark) {
        bool checked = field && valueText(field, recNo) == column->CheckValue();
        if (OnCheckCell)
            OnCheckCell(column, checked);
        p.fillRect(rect, backColor);
        if (colStyle == csCheckBox)
            drawCheckBox(p, rect.adjusted(1, 1, -1, -1), checked);
        else if (checked)
            p.drawText(rect, Qt::AlignCenter, QStringLiteral("√"));
        return;
    }
    if (colStyle == csOrder) {
        p.fillRect(rect, backColor);
        const QString number = QString::number(recNo);
        p.drawText(rect, Qt::AlignCenter,
                   fittedCellText(p.fontMetrics(), number, p.fontMetrics().horizontalAdvance(number), rect.width(), true));
        return;
    }

    QString text = field && recNo > 0 ? cellText(column, field, recNo) : QString();
    const int textWidth = p.fontMetrics().horizontalAdvance(text);
    const int needed = textWidth + 2 * CellPadding;
    if (column->AutoExtend() && column->Width() < needed) {
        setWidthWhilePainting(column, needed);
        return;
    }
    bool finished = false;
    QRect cellRect = rect;
    if (OnDrawCell)
        OnDrawCell(this, cellRect, c, r, text, finished);
    if (finished)
        return;
    p.fillRect(cellRect, backColor);
    // A window's OnDrawCell may have changed the text.
    const int shownWidth = OnDrawCell ? p.fontMetrics().horizontalAdvance(text) : textWidth;
    const QString shown =
        fittedCellText(p.fontMetrics(), text, shownWidth, cellRect.width(), field && numberCell(column, field));
    drawCellText(p, cellRect, shown, qtAlign(column->BodyAlign()));
}

bool TKipGrid::numberCell(TKipColumn *column, TQmField *field) const
{
    const TQmField *shown = adaptedField(column, field);
    return (shown ? shown : field)->IsNumeric();
}

QString TKipGrid::cutCellText(const QPoint &pos, QRect *cell)
{
    const QPoint at = CellAt(pos.x(), pos.y());
    if (at.x() < 0 || at.y() < GetTitleRowCount() || !m_dataLink->Active())
        return {};
    TKipColumn *column = m_columns->Items(at.x());
    TQmField *field = column->Field();
    const int recNo = RecNoAtRow(at.y());
    if (!field || recNo <= 0 || column->ColumnStyle() != csNormal)
        return {};
    const QString text = cellText(column, field, recNo);
    *cell = GetCellRect(at.x(), at.y()) & viewport()->rect();
    const QFontMetrics fm = fontMetrics();
    if (fittedCellText(fm, text, fm.horizontalAdvance(text), cell->width(), numberCell(column, field)) == text)
        return {};
    return text;
}

bool TKipGrid::viewportEvent(QEvent *e)
{
    if (e->type() != QEvent::ToolTip)
        return TKipGridControl::viewportEvent(e);
    const auto *help = static_cast<QHelpEvent *>(e);
    QString whole;
    QRect cell;
    QmGuarded([&] { whole = cutCellText(help->pos(), &cell); });
    if (whole.isEmpty()) {
        QToolTip::hideText();
        e->ignore();
    } else {
        QToolTip::showText(help->globalPos(), whole, viewport(), cell);
    }
    return true;
}
