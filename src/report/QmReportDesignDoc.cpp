/*
 * Holds the report template being designed together with the current selection, and routes every
 * edit through a QUndoStack. Each edit runs a mutation on a copy of the template and checks the
 * wanted selection against the result. It then pushes a QmDesignCommand holding the whole template
 * and selection from before and after. Its redo and undo call apply, which swaps both in and emits
 * changed and selectionChanged. An edit that leaves the template equal only updates the selection.
 * Static geometry helpers stack band captions and bodies down the page, mapping keys to rectangles
 * and points back to keys; clipboard copy and paste go through the template's XML form.
 */
#include "QmReportDesignDoc.h"

#include <QUndoCommand>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// How close to a thin item (a line) a click still hits it, mm.
constexpr double ThinPick = 0.8;
// Where a pasted copy lands when its originals are still in place.
constexpr double PasteOffset = 2.0;
// Lower bounds that the resize edits keep, in the same units as the page.
constexpr double MinItemSize = 1.0;
constexpr double MinColumnWidth = 2.0;
constexpr double MinBandHeight = 1.0;

// Sent through refused whenever items would go into a band that TakesItems rejects.
const QString NoItemsBesideTable = QStringLiteral("有表格的栏目只打印表格，不能放置其他项目");

double contentWidth(const QmReportTemplate &t)
{
    // Page width minus both side margins: a 210 wide page with margins of 20 and 20 gives 170.
    return t.page.pageSize().width() - t.page.left - t.page.right;
}

QRectF itemRect(const QmReportItem &item)
{
    // normalized keeps the rectangle's size positive even when width or height is negative, as a
    // resized line's can be.
    return QRectF(item.x, item.y, item.width, item.height).normalized();
}

// The rectangle a click or a rubber band tests: thin items get some thickness.
QRectF pickRect(const QRectF &r)
{
    QRectF p = r;
    // Only a side under 1.6 is widened, by 0.8 each way, so a horizontal line of height 0 is
    // picked across a height of 1.6.
    if (p.width() < 2 * ThinPick)
        p.adjust(-ThinPick, 0, ThinPick, 0);
    if (p.height() < 2 * ThinPick)
        p.adjust(0, -ThinPick, 0, ThinPick);
    return p;
}

double snapped(double v, bool snap)
{
    // Rounds to whole units, half away from zero: 12.4 becomes 12 and 12.5 becomes 13.
    return snap ? std::round(v) : v;
}

} // namespace

// A value outside the listed band types gives an empty caption.
QString BandCaption(QmBandType type)
{
    switch (type) {
    case QmBandType::PageHeader:
        return QStringLiteral("页眉");
    case QmBandType::Title:
        return QStringLiteral("报表标题");
    case QmBandType::Master:
        return QStringLiteral("主项数据");
    case QmBandType::Detail:
        return QStringLiteral("明细数据");
    case QmBandType::Summary:
        return QStringLiteral("报表合计");
    case QmBandType::PageFooter:
        return QStringLiteral("页脚");
    }
    return {};
}

const QString QmReportDesignDoc::ClipboardMime = QStringLiteral("application/x-qmreport");

// One step of the undo stack: the whole template and the selection before and after.
class QmDesignCommand : public QUndoCommand
{
public:
    // A mergeId of 0 means the step never merges with the one before it.
    QmDesignCommand(QmReportDesignDoc *doc, const QString &text, QmReportTemplate before, QmReportTemplate after,
                    QmDesignSelection selBefore, QmDesignSelection selAfter, int mergeId)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)),
          m_selBefore(std::move(selBefore)), m_selAfter(std::move(selAfter)), m_mergeId(mergeId)
    {
    }

    void redo() override { m_doc->apply(m_after, m_selAfter); }
    void undo() override { m_doc->apply(m_before, m_selBefore); }
    // QUndoStack merges only consecutive commands with the same id, and an id of -1 turns merging
    // off.
    int id() const override { return m_mergeId ? m_mergeId : -1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *o = static_cast<const QmDesignCommand *>(other);
        // A step merges only when the newer one starts from the selection this one ends with, so
        // one drag of one selection stays a single undo step.
        if (o->m_selBefore != m_selAfter)
            return false;
        m_after = o->m_after;
        m_selAfter = o->m_selAfter;
        // When the merged steps bring the template back to where it started, the step is marked
        // obsolete so QUndoStack can drop it.
        setObsolete(m_after == m_before);
        return true;
    }

private:
    // Not owned; the document must outlive the commands on its own stack.
    QmReportDesignDoc *m_doc;
    QmReportTemplate m_before;
    QmReportTemplate m_after;
    QmDesignSelection m_selBefore;
    QmDesignSelection m_selAfter;
    int m_mergeId;
};

// The undo stack is a child of this QObject and is deleted with it.
QmReportDesignDoc::QmReportDesignDoc(QmReportTemplate report, QmReportData data, QObject *parent)
    : QObject(parent), m_report(std::move(report)), m_data(std::move(data)), m_undo(new QUndoStack(this))
{
}

void QmReportDesignDoc::Select(QmDesignSelection keys)
{
    // Keys that no longer exist and duplicates are dropped, and the signal fires only when the
    // selection actually changes.
    keys = validSelection(m_report, std::move(keys));
    if (keys == m_selection)
        return;
    m_selection = std::move(keys);
    emit selectionChanged();
}

std::optional<QmBandType> QmReportDesignDoc::CurrentBand() const
{
    if (m_selection.empty())
        return std::nullopt;
    // The current band is the band of the first selected key.
    return m_selection.front().band;
}

bool QmReportDesignDoc::IsSelected(const QmDesignKey &key) const
{
    return std::find(m_selection.begin(), m_selection.end(), key) != m_selection.end();
}

bool QmReportDesignDoc::Change(const QString &text, const Mutation &mutate, std::optional<QmDesignSelection> select,
                               int mergeId)
{
    return ChangeSelecting(
        text,
        [&](QmReportTemplate &t, QmDesignSelection &sel) {
            // The mutation runs first; a given select then replaces the selection, while nullopt
            // keeps the current one for ChangeSelecting to prune.
            mutate(t);
            if (select)
                sel = *select;
        },
        mergeId);
}

bool QmReportDesignDoc::ChangeSelecting(const QString &text, const SelectingMutation &mutate, int mergeId)
{
    // The mutation works on copies, so m_report stays untouched until the command is pushed.
    QmReportTemplate after = m_report;
    QmDesignSelection wanted = m_selection;
    mutate(after, wanted);
    const QmDesignSelection sel = validSelection(after, wanted);
    // When the whole template compares equal, nothing is pushed and only the selection is updated.
    if (after == m_report) {
        Select(sel);
        return false;
    }
    // QUndoStack::push calls redo at once, so apply makes the change, or it merges the step with
    // the previous one when the ids match.
    m_undo->push(new QmDesignCommand(this, text, m_report, std::move(after), m_selection, sel, mergeId));
    return true;
}

void QmReportDesignDoc::apply(const QmReportTemplate &report, const QmDesignSelection &selection)
{
    m_report = report;
    m_selection = selection;
    emit changed();
    emit selectionChanged();
}

// A band key needs only its band to exist; item and column keys also need an index in range. Order
// is kept and the first of any duplicates wins.
QmDesignSelection QmReportDesignDoc::validSelection(const QmReportTemplate &t, QmDesignSelection keys) const
{
    QmDesignSelection out;
    for (const QmDesignKey &k : keys) {
        const QmReportBand *b = t.band(k.band);
        bool ok = b != nullptr;
        if (ok && k.part == QmDesignPart::Item)
            ok = k.index >= 0 && k.index < int(b->items.size());
        else if (ok && k.part == QmDesignPart::Column)
            ok = b->table && k.index >= 0 && k.index < int(b->table->columns.size());
        if (ok && std::find(out.begin(), out.end(), k) == out.end())
            out.push_back(k);
    }
    return out;
}

// ------------------------------------------------------------------ geometry

double QmReportDesignDoc::TableHeight(const QmReportTable &table)
{
    // Header, one data row, and a sum row when hasSums: a header of 8 and rows of 6 give 20 with
    // sums.
    return table.headerHeight + table.rowHeight + (table.hasSums() ? table.rowHeight : 0);
}

// Bands stack in template order from the top margin, each a caption of DesignCaptionHeight
// followed by a body. The body is at least as tall as the band's table and never negative.
std::vector<QmBandPlace> QmReportDesignDoc::PlaceBands(const QmReportTemplate &t)
{
    std::vector<QmBandPlace> places;
    const double left = t.page.left;
    const double width = contentWidth(t);
    double y = t.page.top;
    for (const QmReportBand &b : t.bands) {
        QmBandPlace p;
        p.type = b.type;
        p.caption = QRectF(left, y, width, DesignCaptionHeight);
        y += DesignCaptionHeight;
        const double h = b.table ? std::max(b.height, TableHeight(*b.table)) : b.height;
        p.body = QRectF(left, y, width, std::max(0.0, h));
        y += p.body.height();
        places.push_back(p);
    }
    return places;
}

QSizeF QmReportDesignDoc::CanvasSize(const QmReportTemplate &t)
{
    const QSizeF page = t.page.pageSize();
    const std::vector<QmBandPlace> places = PlaceBands(t);
    // The canvas is at least one page tall, and longer when the bands plus the bottom margin go
    // past the page.
    const double bottom = places.empty() ? 0 : places.back().body.bottom() + t.page.bottom;
    return QSizeF(page.width(), std::max(page.height(), bottom));
}

// Item coordinates are relative to the band body and are moved to page coordinates here. A column
// starts at the table's x plus the widths before it: x 5 with widths 20 and 30 puts column 2 at
// body left plus 55.
QRectF QmReportDesignDoc::KeyRect(const QmReportTemplate &t, const QmDesignKey &key)
{
    const QmReportBand *b = t.band(key.band);
    if (!b)
        return {};
    const std::vector<QmBandPlace> places = PlaceBands(t);
    const auto place = std::find_if(places.begin(), places.end(), [&](const QmBandPlace &p) { return p.type == key.band; });
    const QRectF body = place->body;
    switch (key.part) {
    case QmDesignPart::Band:
        return body;
    case QmDesignPart::Item:
        if (key.index < 0 || key.index >= int(b->items.size()))
            return {};
        return itemRect(b->items[key.index]).translated(body.topLeft());
    case QmDesignPart::Column: {
        if (!b->table || key.index < 0 || key.index >= int(b->table->columns.size()))
            return {};
        double x = body.left() + b->table->x;
        for (int i = 0; i < key.index; ++i)
            x += b->table->columns[i].width;
        return QRectF(x, body.top(), b->table->columns[key.index].width, TableHeight(*b->table));
    }
    }
    return {};
}

std::optional<QmDesignKey> QmReportDesignDoc::HitTest(const QmReportTemplate &t, const QPointF &point)
{
    for (const QmBandPlace &p : PlaceBands(t)) {
        // A point belongs to a band on its caption or anywhere in its body's vertical span, even
        // outside the body horizontally.
        if (!p.caption.contains(point) && !(point.y() >= p.body.top() && point.y() < p.body.bottom()))
            continue;
        const QmReportBand *b = t.band(p.type);
        // Columns are tested before items, and items from last to first, so a later item wins
        // where items overlap.
        if (b->table)
            for (int i = 0; i < int(b->table->columns.size()); ++i)
                if (KeyRect(t, QmDesignKey::column(p.type, i)).contains(point))
                    return QmDesignKey::column(p.type, i);
        for (int i = int(b->items.size()) - 1; i >= 0; --i)
            if (pickRect(KeyRect(t, QmDesignKey::item(p.type, i))).contains(point))
                return QmDesignKey::item(p.type, i);
        // A click in a band outside every column and item selects the band itself.
        return QmDesignKey::bandKey(p.type);
    }
    return std::nullopt;
}

std::optional<QmBandType> QmReportDesignDoc::BandAt(const QmReportTemplate &t, double y)
{
    // Covers the caption top down to the body bottom, bottom excluded.
    for (const QmBandPlace &p : PlaceBands(t))
        if (y >= p.caption.top() && y < p.body.bottom())
            return p.type;
    return std::nullopt;
}

QmDesignSelection QmReportDesignDoc::KeysIn(const QmReportTemplate &t, const QRectF &rect)
{
    QmDesignSelection keys;
    // AllKeys lists no band keys, so a rubber band selects only items and columns.
    for (const QmDesignKey &k : AllKeys(t))
        if (pickRect(KeyRect(t, k)).intersects(rect))
            keys.push_back(k);
    return keys;
}

QmDesignSelection QmReportDesignDoc::AllKeys(const QmReportTemplate &t)
{
    QmDesignSelection keys;
    for (const QmReportBand &b : t.bands) {
        for (int i = 0; i < int(b.items.size()); ++i)
            keys.push_back(QmDesignKey::item(b.type, i));
        if (b.table)
            for (int i = 0; i < int(b.table->columns.size()); ++i)
                keys.push_back(QmDesignKey::column(b.type, i));
    }
    return keys;
}

// ------------------------------------------------------------------ data

QString QmReportDesignDoc::BandAlias(QmBandType band) const
{
    const QmReportBand *b = m_report.band(band);
    const QString own = b ? b->dataset.trimmed() : QString();
    // The band's own trimmed dataset alias, or the main alias when it has none.
    return own.isEmpty() ? m_data.mainAlias : own;
}

bool QmReportDesignDoc::LacksField(const QmDesignKey &key) const
{
    const QmReportBand *b = m_report.band(key.band);
    if (!b)
        return false;
    const auto lacks = [this](const QString &alias, const QString &field) {
        const QmReportDataSet *ds = m_data.find(alias);
        // Missing means the dataset is unknown, or a field is named and not found; an empty field
        // only needs the dataset.
        return !ds || (!field.isEmpty() && ds->fieldIndex(field) < 0);
    };
    const QString bandAlias = BandAlias(key.band);
    if (key.part == QmDesignPart::Column) {
        if (!b->table || key.index < 0 || key.index >= int(b->table->columns.size()))
            return false;
        const QString field = b->table->columns[key.index].field.trimmed();
        return !field.isEmpty() && lacks(bandAlias, field);
    }
    if (key.part != QmDesignPart::Item || key.index < 0 || key.index >= int(b->items.size()))
        return false;
    const QmReportItem &item = b->items[key.index];
    if (item.type == QmItemType::Text) {
        // Each field reference in the text is checked; a reference without an alias uses the
        // band's dataset.
        for (const QmFieldRef &ref : FieldRefsOf(item.text))
            if (lacks(ref.alias.isEmpty() ? bandAlias : ref.alias, ref.field))
                return true;
        return false;
    }
    if (item.type == QmItemType::Chart) {
        if (item.labelField.isEmpty() && item.valueField.isEmpty() && item.dataset.isEmpty())
            return false;   // not bound yet
        // A chart uses its own dataset or the main one, never the band's.
        const QString alias = item.dataset.trimmed().isEmpty() ? m_data.mainAlias : item.dataset.trimmed();
        return lacks(alias, item.labelField.trimmed()) || lacks(alias, item.valueField.trimmed());
    }
    return false;
}

QmReportColumn QmReportDesignDoc::ColumnFor(const QString &alias, const QString &field) const
{
    // Field and caption default to the given name. A matching field replaces them with its stored
    // name and label, and number kinds align right.
    QmReportColumn c;
    c.field = field;
    c.caption = field;
    if (const QmReportDataSet *ds = m_data.find(alias)) {
        const int i = ds->fieldIndex(field);
        if (i >= 0) {
            const QmReportField &f = ds->field(i);
            c.field = f.name;
            c.caption = f.label.isEmpty() ? f.name : f.label;
            if (f.kind == TQmFieldKind::Integer || f.kind == TQmFieldKind::Float || f.kind == TQmFieldKind::Currency)
                c.align = Qt::AlignRight;
        }
    }
    return c;
}

// ------------------------------------------------------------------ edits

void QmReportDesignDoc::MoveSelection(double dx, double dy, std::optional<QmBandType> onto, bool snap, int mergeId)
{
    // Only item keys move; columns and bands in the selection stay where they are.
    QmDesignSelection items;
    for (const QmDesignKey &k : m_selection)
        if (k.part == QmDesignPart::Item)
            items.push_back(k);
    if (items.empty())
        return;
    const std::vector<QmBandPlace> places = PlaceBands(m_report);
    const auto bodyOf = [&places](QmBandType type) {
        return std::find_if(places.begin(), places.end(), [type](const QmBandPlace &p) { return p.type == type; })->body;
    };
    // Dropping onto a band that refuses items falls back to moving within the items' own bands.
    if (onto && m_report.band(*onto) && !TakesItems(*m_report.band(*onto))) {
        emit refused(NoItemsBesideTable);
        onto.reset();
    }
    // The band changes only when at least one item is not already in the target band.
    const bool changeBand = onto && m_report.band(*onto)
                            && std::any_of(items.begin(), items.end(), [&](const QmDesignKey &k) { return k.band != *onto; });

    // The first item lands on the grid; the others keep their distance to it.
    const QmDesignKey &anchor = items.front();
    const QmReportItem &a = m_report.band(anchor.band)->items[anchor.index];
    const QPointF anchorPage = QPointF(a.x, a.y) + bodyOf(anchor.band).topLeft();
    QPointF anchorNew = anchorPage + QPointF(dx, dy);
    const QPointF origin = changeBand ? bodyOf(*onto).topLeft() : bodyOf(anchor.band).topLeft();
    // Snapping is relative to the origin body: a band-relative x of 10.3 moved by 4.4 gives 14.7,
    // which rounds to 15, so every item moves by 4.7.
    anchorNew = QPointF(snapped(anchorNew.x() - origin.x(), snap), snapped(anchorNew.y() - origin.y(), snap)) + origin;
    const QPointF delta = anchorNew - anchorPage;

    ChangeSelecting(
        QStringLiteral("移动"),
        [&](QmReportTemplate &t, QmDesignSelection &after) {
            if (!changeBand) {
                for (const QmDesignKey &k : items) {
                    QmReportItem &item = t.band(k.band)->items[k.index];
                    item.x += delta.x();
                    item.y += delta.y();
                }
                return;
            }
            // Onto another band: out of their bands (last index first), into the new one.
            QmDesignSelection byIndex = items;
            // Sorting by band, then by descending index, means erasing from a band never shifts an
            // index still to be erased.
            std::sort(byIndex.begin(), byIndex.end(), [](const QmDesignKey &l, const QmDesignKey &r) {
                return l.band != r.band ? l.band < r.band : l.index > r.index;
            });
            // Keyed by original key so the new band receives the items in selection order, not in
            // erase order.
            std::map<QmDesignKey, QmReportItem> moved;
            for (const QmDesignKey &k : byIndex) {
                QmReportBand *from = t.band(k.band);
                QmReportItem item = from->items[k.index];
                // Each item keeps its page position plus delta, re-expressed relative to the
                // target body.
                const QPointF page = QPointF(item.x, item.y) + bodyOf(k.band).topLeft() + delta;
                item.x = page.x() - origin.x();
                item.y = page.y() - origin.y();
                moved[k] = item;
                from->items.erase(from->items.begin() + k.index);
            }
            QmReportBand *to = t.band(*onto);
            // The new selection is the appended keys at the end of the target band.
            after.clear();
            for (const QmDesignKey &k : items) {
                to->items.push_back(moved[k]);
                after.push_back(QmDesignKey::item(*onto, int(to->items.size()) - 1));
            }
        },
        mergeId);
}

void QmReportDesignDoc::ResizeSelection(double dw, double dh, int mergeId)
{
    Change(
        QStringLiteral("改变大小"),
        [&](QmReportTemplate &t) {
            // Keys come from the live selection and index into the copy, which matches it until
            // the mutation runs.
            for (const QmDesignKey &k : m_selection) {
                QmReportBand *b = t.band(k.band);
                if (k.part == QmDesignPart::Item) {
                    QmReportItem &item = b->items[k.index];
                    const bool line = item.type == QmItemType::Line;
                    // Lines may reach zero or negative size; other items keep at least
                    // MinItemSize.
                    item.width = line ? item.width + dw : std::max(MinItemSize, item.width + dw);
                    item.height = line ? item.height + dh : std::max(MinItemSize, item.height + dh);
                } else if (k.part == QmDesignPart::Column) {
                    QmReportColumn &c = b->table->columns[k.index];
                    c.width = std::max(MinColumnWidth, c.width + dw);
                } else {
                    // A band key changes only the band's height, by dh.
                    b->height = std::max(MinBandHeight, b->height + dh);
                }
            }
        },
        std::nullopt, mergeId);
}

void QmReportDesignDoc::SetItemRect(const QmDesignKey &key, const QRectF &rect)
{
    // No minimum is applied here, and an invalid key leaves the template equal, so no step is
    // pushed.
    Change(QStringLiteral("改变大小"), [&](QmReportTemplate &t) {
        QmReportBand *b = t.band(key.band);
        if (!b || key.part != QmDesignPart::Item || key.index < 0 || key.index >= int(b->items.size()))
            return;
        QmReportItem &item = b->items[key.index];
        item.x = rect.x();
        item.y = rect.y();
        item.width = rect.width();
        item.height = rect.height();
    });
}

void QmReportDesignDoc::SetBandHeight(QmBandType band, double height, int mergeId)
{
    Change(
        QStringLiteral("栏目高度"),
        [&](QmReportTemplate &t) {
            // A missing band is a no-op.
            if (QmReportBand *b = t.band(band))
                b->height = std::max(MinBandHeight, height);
        },
        std::nullopt, mergeId);
}

void QmReportDesignDoc::SetColumnWidth(const QmDesignKey &column, double width)
{
    Change(QStringLiteral("列宽"), [&](QmReportTemplate &t) {
        QmReportBand *b = t.band(column.band);
        if (b && b->table && column.index >= 0 && column.index < int(b->table->columns.size()))
            b->table->columns[column.index].width = std::max(MinColumnWidth, width);
    });
}

void QmReportDesignDoc::MoveColumn(const QmDesignKey &column, int to)
{
    const QmReportBand *b = m_report.band(column.band);
    if (!b || !b->table || column.index < 0 || column.index >= int(b->table->columns.size()))
        return;
    // The target is clamped to the last index: with 3 columns, 7 becomes 2. Erase then insert
    // moves A from 0 to 2 in A,B,C, giving B,C,A.
    to = std::clamp(to, 0, int(b->table->columns.size()) - 1);
    Change(
        QStringLiteral("移动列"),
        [&](QmReportTemplate &t) {
            auto &cols = t.band(column.band)->table->columns;
            const QmReportColumn c = cols[column.index];
            cols.erase(cols.begin() + column.index);
            cols.insert(cols.begin() + to, c);
        },
        QmDesignSelection{QmDesignKey::column(column.band, to)});
}

void QmReportDesignDoc::DeleteSelection()
{
    // Band keys are not deleted here.
    QmDesignSelection keys;
    for (const QmDesignKey &k : m_selection)
        if (k.part != QmDesignPart::Band)
            keys.push_back(k);
    if (keys.empty())
        return;
    // Descending order erases higher indices first, so lower ones stay valid. The key left last is
    // the smallest, and its band is selected afterwards.
    std::sort(keys.begin(), keys.end(), [](const QmDesignKey &l, const QmDesignKey &r) { return r < l; });
    const QmDesignSelection after{QmDesignKey::bandKey(keys.back().band)};
    Change(
        QStringLiteral("删除"),
        [&](QmReportTemplate &t) {
            for (const QmDesignKey &k : keys) {
                QmReportBand *b = t.band(k.band);
                if (k.part == QmDesignPart::Item)
                    b->items.erase(b->items.begin() + k.index);
                else
                    b->table->columns.erase(b->table->columns.begin() + k.index);
            }
        },
        after);
}

void QmReportDesignDoc::AddItem(QmBandType band, const QmReportItem &item, const QString &text)
{
    const QmReportBand *b = m_report.band(band);
    if (!b)
        return;
    if (!TakesItems(*b)) {
        emit refused(NoItemsBesideTable);
        return;
    }
    // The new item's index is the current item count because push_back appends it.
    Change(
        text, [&](QmReportTemplate &t) { t.band(band)->items.push_back(item); },
        QmDesignSelection{QmDesignKey::item(band, int(b->items.size()))});
}

void QmReportDesignDoc::AddTable(QmBandType band, double x)
{
    const QmReportBand *b = m_report.band(band);
    // A band holds at most one table; asking again does nothing.
    if (!b || b->table)
        return;
    Change(
        QStringLiteral("添加表格"),
        [&](QmReportTemplate &t) {
            QmReportTable table;
            table.x = x;
            t.band(band)->table = table;
        },
        QmDesignSelection{QmDesignKey::bandKey(band)});
}

// Scans the band in rows one unit apart, left to right, and jumps x past any blocking rectangle to
// find a free spot. With none, it grows the band: a band 10 high and an item 6 high gives the item
// y 10 and the band height 17.
QPointF QmReportDesignDoc::freePlace(QmReportTemplate &t, QmBandType band, QSizeF size) const
{
    QmReportBand *b = t.band(band);
    std::vector<QRectF> taken;
    for (const QmReportItem &item : b->items)
        taken.push_back(itemRect(item));
    if (b->table)
        taken.emplace_back(b->table->x, 0, std::max(b->table->width(), 20.0), TableHeight(*b->table));
    const double width = contentWidth(t);
    // The 1e-9 slack lets an exact fit count as fitting.
    for (double y = 0; y + size.height() <= b->height + 1e-9; y += 1) {
        double x = 0;
        while (x + size.width() <= width + 1e-9) {
            const QRectF r(QPointF(x, y), size);
            const auto hit = std::find_if(taken.begin(), taken.end(), [&r](const QRectF &o) { return o.intersects(r); });
            if (hit == taken.end())
                return r.topLeft();
            x = std::max(x + 1, hit->right());
        }
    }
    const double y = b->height;
    b->height += size.height() + 1;
    return QPointF(0, y);
}

void QmReportDesignDoc::InsertField(const QString &alias, const QString &field, const QString &token)
{
    std::optional<QmBandType> band = CurrentBand();
    if (!band) {
        // Nothing selected: a field becomes a column of the table, a text goes
        // on the first band that takes items.
        const QmReportBand *detail = m_report.band(QmBandType::Detail);
        // With nothing selected, a field goes into the Detail band when that band has a table;
        // otherwise the first band that TakesItems accepts is used.
        if (!field.isEmpty() && detail && detail->table)
            band = QmBandType::Detail;
        else
            for (const QmReportBand &b : m_report.bands)
                if (TakesItems(b)) {
                    band = b.type;
                    break;
                }
    }
    if (!band)
        return;
    const QmReportBand *b = m_report.band(*band);
    if (!field.isEmpty() && b->table) {
        int at = int(b->table->columns.size());
        // The column goes after the last selected column of this band, or at the end when there is
        // none.
        for (const QmDesignKey &k : m_selection)
            if (k.part == QmDesignPart::Column && k.band == *band)
                at = k.index + 1;
        InsertColumn(*band, at, alias, field);
        return;
    }
    // A field becomes the text [alias.field]; an empty field inserts the token as given.
    InsertText(*band, std::nullopt, field.isEmpty() ? token : u'[' + alias + u'.' + field + u']');
}

void QmReportDesignDoc::InsertColumn(QmBandType band, int at, const QString &alias, const QString &field)
{
    const QmReportBand *b = m_report.band(band);
    if (!b || !b->table)
        return;
    at = std::clamp(at, 0, int(b->table->columns.size()));
    // The first column from another dataset makes the band take that alias. The main alias is
    // stored as empty so the band follows mainAlias.
    const bool adopt = b->table->columns.empty() && BandAlias(band).compare(alias, Qt::CaseInsensitive) != 0;
    const QmReportColumn column = ColumnFor(alias, field);
    Change(
        QStringLiteral("添加列"),
        [&](QmReportTemplate &t) {
            QmReportBand *target = t.band(band);
            target->table->columns.insert(target->table->columns.begin() + at, column);
            if (adopt)
                target->dataset = alias.compare(m_data.mainAlias, Qt::CaseInsensitive) == 0 ? QString() : alias;
        },
        QmDesignSelection{QmDesignKey::column(band, at)});
}

void QmReportDesignDoc::InsertText(QmBandType band, std::optional<QPointF> at, const QString &text)
{
    const QmReportBand *b = m_report.band(band);
    if (!b || text.isEmpty())
        return;
    if (!TakesItems(*b)) {
        emit refused(NoItemsBesideTable);
        return;
    }
    QmReportItem item;
    item.text = text;
    // New text items are 30 by 6.
    item.width = 30;
    item.height = 6;
    const int index = int(b->items.size());
    Change(
        QStringLiteral("添加字段"),
        [&](QmReportTemplate &t) {
            // freePlace runs on the copy inside the mutation, so any band growth is part of the
            // same undo step.
            const QPointF place = at ? *at : freePlace(t, band, QSizeF(item.width, item.height));
            QmReportItem placed = item;
            placed.x = place.x();
            placed.y = place.y();
            t.band(band)->items.push_back(placed);
        },
        QmDesignSelection{QmDesignKey::item(band, index)});
}

void QmReportDesignDoc::AddBand(QmBandType type)
{
    // Each band type appears at most once, and a new band is 10 high.
    if (m_report.band(type))
        return;
    Change(
        QStringLiteral("添加栏目"), [&](QmReportTemplate &t) { t.ensureBand(type).height = 10; },
        QmDesignSelection{QmDesignKey::bandKey(type)});
}

void QmReportDesignDoc::RemoveBand(QmBandType type)
{
    // Removing a band clears the selection; a missing band leaves the template equal and pushes no
    // step.
    Change(QStringLiteral("删除栏目"), [&](QmReportTemplate &t) { t.removeBand(type); }, QmDesignSelection{});
}

void QmReportDesignDoc::AlignSelection(AlignEdge edge)
{
    QmDesignSelection items;
    for (const QmDesignKey &k : m_selection)
        if (k.part == QmDesignPart::Item)
            items.push_back(k);
    if (items.size() < 2)
        return;
    // The first selected item is the reference, copied before the mutation. Right alignment with a
    // reference right edge of 50 and an item right edge of 40 adds 10 to the item's x.
    const QmReportItem ref = m_report.band(items.front().band)->items[items.front().index];
    const QRectF r = itemRect(ref);
    Change(QStringLiteral("对齐"), [&](QmReportTemplate &t) {
        for (std::size_t i = 1; i < items.size(); ++i) {
            QmReportItem &item = t.band(items[i].band)->items[items[i].index];
            const QRectF own = itemRect(item);
            switch (edge) {
            case AlignEdge::Left:
                item.x += r.left() - own.left();
                break;
            case AlignEdge::Right:
                item.x += r.right() - own.right();
                break;
            case AlignEdge::Top:
                item.y += r.top() - own.top();
                break;
            case AlignEdge::Bottom:
                item.y += r.bottom() - own.bottom();
                break;
            case AlignEdge::SameWidth:
                item.width = ref.width;
                break;
            case AlignEdge::SameHeight:
                item.height = ref.height;
                break;
            }
        }
    });
}

void QmReportDesignDoc::SetPage(const QmReportPageSetup &page)
{
    Change(QStringLiteral("页面设置"), [&](QmReportTemplate &t) { t.page = page; });
}

QByteArray QmReportDesignDoc::CopySelection() const
{
    // The clip holds only bands with selected items or columns, and nothing copyable gives an
    // empty array.
    QmReportTemplate clip;
    clip.kind = m_report.kind;
    clip.bands.clear();
    bool any = false;
    for (const QmDesignKey &k : m_selection) {
        const QmReportBand *b = m_report.band(k.band);
        if (k.part == QmDesignPart::Item) {
            clip.ensureBand(k.band).items.push_back(b->items[k.index]);
            any = true;
        } else if (k.part == QmDesignPart::Column) {
            QmReportBand &c = clip.ensureBand(k.band);
            if (!c.table)
                c.table = QmReportTable();
            c.table->columns.push_back(b->table->columns[k.index]);
            any = true;
        }
    }
    return any ? clip.toXml() : QByteArray();
}

bool QmReportDesignDoc::Paste(const QByteArray &bytes)
{
    QmReportTemplate clip;
    // Empty or unparsable bytes change nothing and give false.
    if (bytes.isEmpty() || !QmReportTemplate::parse(bytes, &clip, nullptr))
        return false;
    const std::optional<QmBandType> current = CurrentBand();
    int afterColumn = -1;
    for (const QmDesignKey &k : m_selection)
        if (k.part == QmDesignPart::Column)
            afterColumn = k.index;

    return ChangeSelecting(QStringLiteral("粘贴"), [&](QmReportTemplate &t, QmDesignSelection &pasted) {
        pasted.clear();
        for (const QmReportBand &from : clip.bands) {
            // With a selection, everything pastes into the current band; otherwise each clip band
            // goes to its own band type, which is created if missing.
            const QmBandType type = current ? *current : from.type;
            QmReportBand &to = t.ensureBand(type);
            // A copy over its original would hide it: it goes a little aside.
            const bool over = std::any_of(from.items.begin(), from.items.end(), [&to](const QmReportItem &i) {
                return std::find(to.items.begin(), to.items.end(), i) != to.items.end();
            });
            for (QmReportItem item : from.items) {
                if (over) {
                    item.x += PasteOffset;
                    item.y += PasteOffset;
                }
                to.items.push_back(item);
                pasted.push_back(QmDesignKey::item(type, int(to.items.size()) - 1));
            }
            // Columns paste only into a band that already has a table; otherwise they are dropped.
            if (from.table && to.table) {
                // Columns go after the last selected column, clamped to the column count, or are
                // appended when none is selected; incrementing at keeps their order.
                int at = afterColumn >= 0 && type == (current ? *current : from.type)
                             ? std::min(afterColumn + 1, int(to.table->columns.size()))
                             : int(to.table->columns.size());
                for (const QmReportColumn &c : from.table->columns) {
                    to.table->columns.insert(to.table->columns.begin() + at, c);
                    pasted.push_back(QmDesignKey::column(type, at));
                    ++at;
                }
            }
        }
    });
}
