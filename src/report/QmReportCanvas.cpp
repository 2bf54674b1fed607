/*
 * Shows a report template on a QGraphicsView whose scene unit is the millimetre, scaled by the
 * zoom, and turns mouse, key and drop input into calls on the design document. One
 * QmDesignPageItem paints the shown template, which is the document's template or, during a drag,
 * a preview copy. drawForeground paints the missing-field marks, the selection, the handles, the
 * rubber band and the column drop marker over it. A press picks a Drag kind, each move rebuilds
 * m_preview in dragTo, and the release passes the result to the document once in finishDrag. The
 * rulers repaint on viewChanged and map millimetres through the canvas's transform.
 */
#include "QmReportCanvas.h"

#include "QmGuard.h"
#include "QmReportPaint.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Merge keys handed to MoveSelection and ResizeSelection for arrow-key steps; moving and resizing
// get different keys.
constexpr int MergeKeyMove = 1;
constexpr int MergeKeyResize = 2;
constexpr double KeyStep = 0.5;        // mm an arrow key moves or grows
// Handle size in screen pixels; handles() converts it with pixel(), so handles keep their size at
// every zoom.
constexpr int HandlePixels = 7;
constexpr int EdgePixels = 4;          // how near an edge the mouse grabs it
constexpr int DragThreshold = 4;       // pixels before a press becomes a drag
// Ascending; the wheel steps to the next higher or lower entry.
constexpr int ZoomSteps[] = {50, 75, 100, 125, 150, 200, 250, 300, 400};

const QColor SelectionColor(0x1E, 0x6F, 0xD9);
const QColor MissingColor(0xD9, 0x22, 0x22);
const QColor CaptionColor(0xDD, 0xE5, 0xF0);
const QColor CaptionTextColor(0x33, 0x44, 0x5C);
const QColor BodyColor(0xFB, 0xFC, 0xFE);
const QColor GuideColor(0xB8, 0xC2, 0xD0);

QmReportFont uiFont(double points, bool bold = false)
{
    QmReportFont f;
    f.size = points;
    f.bold = bold;
    return f;
}

// Stand-in points for a chart whose dataset holds no rows yet.
void sampleChart(QmReportElement &e)
{
    // Four labels with four values, so an empty chart still shows its shape.
    e.labels = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")};
    e.values = {3, 5, 2, 4};
}

// Builds one Text element; addTable uses it for every header, field and sum cell.
QmReportElement textElement(const QRectF &rect, const QString &text, const QmReportFont &font, Qt::Alignment align,
                            bool wrap, const QString &frame)
{
    QmReportElement e;
    e.type = QmItemType::Text;
    e.rect = rect;
    e.text = text;
    e.font = font;
    e.align = align;
    e.wrap = wrap;
    e.frame = frame;
    return e;
}

// The first and last whole multiple of step from origin within [from, to].
std::pair<qint64, qint64> stepsWithin(double from, double to, double origin, double step)
{
    // The 1e-9 keeps a bound that falls on a multiple, but for rounding error, inside the range.
    // Example: from 10, to 20, origin 0, step 5 gives (2, 4), that is 10, 15 and 20. When from >
    // to, first exceeds last and callers loop zero times.
    return {qint64(std::ceil((from - origin) / step - 1e-9)), qint64(std::floor((to - origin) / step + 1e-9))};
}

} // namespace

// The step is 1 mm from 8 pixels per mm up, else 5 mm, and there are no dots when they would fall
// under 4 pixels apart. At 3 px/mm the dots are 5 mm and 15 px apart; at 0.7 px/mm, 3.5 px is too
// tight and nothing is drawn. Dots are counted from the body's top-left, so they line up with item
// coordinates, and only the exposed part is filled.
QVector<QPointF> DesignGridPoints(const QRectF &body, const QRectF &exposed, double pxPerMm)
{
    const double step = pxPerMm >= 8 ? 1 : 5;
    const QRectF shown = body.intersected(exposed);
    if (pxPerMm * step < 4 || shown.isEmpty())
        return {};
    const auto [top, bottom] = stepsWithin(shown.top(), shown.bottom(), body.top(), step);
    const auto [left, right] = stepsWithin(shown.left(), shown.right(), body.left(), step);
    QVector<QPointF> points;
    for (qint64 y = top; y <= bottom; ++y)
        for (qint64 x = left; x <= right; ++x)
            points << body.topLeft() + QPointF(x * step, y * step);
    return points;
}

QVector<int> RulerMarks(double length, double from, double to, int minor)
{
    // Clamped to the page length from 0. Example: length 190, from -10, to 60, minor 5 gives marks
    // 0, 5, …, 60.
    const auto [first, last] = stepsWithin(std::max(from, 0.0), std::min(to, length), 0, minor);
    QVector<int> marks;
    for (qint64 i = first; i <= last; ++i)
        marks << int(i * minor);
    return marks;
}

// The page with its bands and items, painted from the template the canvas shows.
class QmDesignPageItem : public QGraphicsItem
{
public:
    explicit QmDesignPageItem(TQmReportCanvas *canvas) : m_canvas(canvas)
    {
        // The exposed rectangle is then the part on screen, which the grid keeps to.
        setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
        // Takes the size of the shown template at once, before the first paint.
        sync();
    }

    void sync()
    {
        // Must come before m_size changes, since boundingRect is built from it.
        prepareGeometryChange();
        m_size = QmReportDesignDoc::CanvasSize(m_canvas->Shown());
        update();
    }

    // The 2-unit margin takes in the shadow drawn 0.8 off the page.
    QRectF boundingRect() const override { return QRectF(QPointF(-2, -2), m_size + QSizeF(4, 4)); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        const QmReportTemplate &t = m_canvas->Shown();
        const QRectF page(QPointF(0, 0), m_size);
        painter->fillRect(page.translated(0.8, 0.8), QColor(0, 0, 0, 60));
        painter->fillRect(page, Qt::white);

        const std::vector<QmBandPlace> places = QmReportDesignDoc::PlaceBands(t);
        QPen guide(GuideColor, 0, Qt::DashLine);
        painter->setPen(guide);
        // Dashed outline of the printable area inside the page margins.
        painter->drawRect(QRectF(t.page.left, t.page.top, m_size.width() - t.page.left - t.page.right,
                                 m_size.height() - t.page.top - t.page.bottom));

        // Pixels per millimetre at the current zoom, which decides the grid step in
        // DesignGridPoints.
        const double pxPerMm = painter->worldTransform().m11();
        for (const QmBandPlace &p : places) {
            painter->fillRect(p.caption, CaptionColor);
            painter->fillRect(p.body, BodyColor);
            if (m_canvas->Snap())
                paintGrid(painter, p.body, option->exposedRect, pxPerMm);
            painter->setPen(QPen(GuideColor, 0));
            painter->drawLine(p.body.bottomLeft(), p.body.bottomRight());
            paintCaption(painter, p);
        }

        // The items are laid out as page elements and drawn by PaintReportPage at scale 1, the
        // same drawing a report page gets.
        QmReportPage out;
        out.size = m_size;
        for (const QmBandPlace &p : places)
            addBand(out, *t.band(p.type), p);
        PaintReportPage(*painter, out, 1.0);

        // Where a text or picture sits, also when it shows nothing.
        painter->setPen(QPen(QColor(0xA0, 0xA8, 0xB4), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        for (const QmBandPlace &p : places) {
            const QmReportBand &b = *t.band(p.type);
            for (const QmReportItem &item : b.items)
                if (item.type == QmItemType::Text || item.type == QmItemType::Image)
                    painter->drawRect(QRectF(item.x, item.y, item.width, item.height).normalized().translated(
                        p.body.topLeft()));
            // A table without columns adds no elements, so a dashed placeholder marks where it is.
            if (b.table && b.table->columns.empty())
                paintEmptyTable(painter, *b.table, p);
        }
    }

private:
    void paintGrid(QPainter *painter, const QRectF &body, const QRectF &exposed, double pxPerMm) const
    {
        const QVector<QPointF> points = DesignGridPoints(body, exposed, pxPerMm);
        painter->setPen(QPen(QColor(0xC8, 0xD0, 0xDC), 0));
        painter->drawPoints(points.constData(), int(points.size()));
    }

    void paintCaption(QPainter *painter, const QmBandPlace &p) const
    {
        const QmReportBand *b = m_canvas->Shown().band(p.type);
        QString text = BandCaption(p.type);
        // The caption gains the band's dataset, or for Master and Detail bands without one, the
        // document's alias for the band.
        if (!b->dataset.isEmpty())
            text += QStringLiteral("：") + b->dataset;
        else if (p.type == QmBandType::Master || p.type == QmBandType::Detail)
            text += QStringLiteral("：") + m_canvas->Doc()->BandAlias(p.type);
        painter->save();
        // Text is drawn in report units, ReportUnitsPerMm to the millimetre, so the caption
        // rectangle is multiplied back. It is inset 100 units on the left and made 200 narrower.
        painter->scale(1 / ReportUnitsPerMm, 1 / ReportUnitsPerMm);
        painter->setFont(ReportQFont(uiFont(7.5)));
        painter->setPen(CaptionTextColor);
        const QRectF r(p.caption.x() * ReportUnitsPerMm + 100, p.caption.y() * ReportUnitsPerMm,
                       p.caption.width() * ReportUnitsPerMm - 200, p.caption.height() * ReportUnitsPerMm);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }

    void paintEmptyTable(QPainter *painter, const QmReportTable &table, const QmBandPlace &p) const
    {
        // The placeholder is 80 mm wide at the table's x, and as tall as TableHeight gives for the
        // table.
        const QRectF r(p.body.left() + table.x, p.body.top(), 80, QmReportDesignDoc::TableHeight(table));
        painter->setPen(QPen(QColor(0x8A, 0x96, 0xA8), 0, Qt::DashLine));
        painter->drawRect(r);
        painter->save();
        painter->scale(1 / ReportUnitsPerMm, 1 / ReportUnitsPerMm);
        painter->setFont(ReportQFont(uiFont(8)));
        painter->setPen(QColor(0x6A, 0x76, 0x88));
        painter->drawText(QRectF(r.x() * ReportUnitsPerMm, r.y() * ReportUnitsPerMm, r.width() * ReportUnitsPerMm,
                                 r.height() * ReportUnitsPerMm),
                          Qt::AlignCenter, QStringLiteral("表格：从字段列表拖入列"));
        painter->restore();
    }

    void addBand(QmReportPage &out, const QmReportBand &b, const QmBandPlace &p) const
    {
        const QPointF o = p.body.topLeft();
        for (const QmReportItem &item : b.items) {
            QmReportElement e;
            e.type = item.type;
            // Item coordinates are relative to the band body; here they move to page coordinates.
            e.rect = QRectF(o.x() + item.x, o.y() + item.y, item.width, item.height);
            e.lineWidth = item.lineWidth;
            switch (item.type) {
            case QmItemType::Text:
                e.text = item.text;
                e.font = item.font;
                // Horizontal and vertical alignment are kept apart in the item and combined for
                // painting.
                e.align = item.align | item.valign;
                e.wrap = item.wrap;
                e.frame = item.frame;
                break;
            case QmItemType::Image:
                e.image = item.image;
                break;
            case QmItemType::Chart:
                fillChart(item, e);
                break;
            default:
                break;
            }
            out.elements.push_back(std::move(e));
        }
        if (b.table)
            addTable(out, *b.table, o);
    }

    void fillChart(const QmReportItem &item, QmReportElement &e) const
    {
        e.chartType = item.chartType;
        e.title = item.title;
        const QmReportData &data = m_canvas->Doc()->Data();
        const QmReportDataSet *ds = data.resolve(item.dataset);
        // A missing label field leaves empty labels; a missing dataset, no rows or a missing value
        // field fall back to sample data.
        const int label = ds ? ds->fieldIndex(item.labelField) : -1;
        const int value = ds ? ds->fieldIndex(item.valueField) : -1;
        if (!ds || ds->rowCount() == 0 || value < 0) {
            sampleChart(e);
            return;
        }
        for (int r = 0; r < ds->rowCount(); ++r) {
            e.labels << (label >= 0 ? ds->text(r, label) : QString());
            e.values.push_back(ds->value(r, value).toDouble());
        }
    }

    void addTable(QmReportPage &out, const QmReportTable &table, const QPointF &o) const
    {
        // The header row uses the table's font made bold.
        QmReportFont header = table.font;
        header.bold = true;
        double x = o.x() + table.x;
        // Only the first column without a sum gets the caption in the sums row. Example: columns
        // A, B (summed) and C give A the caption, B "[sum(B)]" and C an empty cell.
        bool labelled = false;
        for (const QmReportColumn &c : table.columns) {
            double y = o.y();
            out.elements.push_back(textElement(QRectF(x, y, c.width, table.headerHeight), c.caption, header,
                                               Qt::AlignHCenter | Qt::AlignVCenter, true, QStringLiteral("LTRB")));
            y += table.headerHeight;
            // The data row shows the field name in brackets, one row high.
            out.elements.push_back(textElement(QRectF(x, y, c.width, table.rowHeight), u'[' + c.field + u']',
                                               table.font, c.align | Qt::AlignVCenter, c.wrap, QStringLiteral("LTRB")));
            y += table.rowHeight;
            if (table.hasSums()) {
                QString sum;
                if (c.sum)
                    sum = QStringLiteral("[sum(%1)]").arg(c.field);
                else if (!labelled) {
                    sum = QStringLiteral("合计");
                    labelled = true;
                }
                out.elements.push_back(textElement(QRectF(x, y, c.width, table.rowHeight), sum, table.font,
                                                   c.align | Qt::AlignVCenter, false, QStringLiteral("LTRB")));
            }
            x += c.width;
        }
    }

    TQmReportCanvas *m_canvas;
    QSizeF m_size;
};

// ------------------------------------------------------------------ canvas

TQmReportCanvas::TQmReportCanvas(QmReportDesignDoc *doc, QWidget *parent)
    : QGraphicsView(parent), m_doc(doc), m_scene(new QGraphicsScene(this))
{
    setObjectName(QStringLiteral("Canvas"));
    setScene(m_scene);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(QColor(0x8C, 0x95, 0xA1));
    // The page is centred horizontally and starts at the top of the view.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The whole viewport is redrawn on each update, so the overlay from drawForeground is redrawn
    // with it.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAcceptDrops(true);
    // Moves without a button pressed reach mouseMoveEvent, which keeps the cursor and pointerMoved
    // current.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Added to the scene, which owns it from then on.
    m_page = new QmDesignPageItem(this);
    m_scene->addItem(m_page);
    connect(m_doc, &QmReportDesignDoc::changed, this, &TQmReportCanvas::docChanged);
    // A selection change only alters the overlay, so a repaint is enough.
    connect(m_doc, &QmReportDesignDoc::selectionChanged, this, [this] { viewport()->update(); });
    // docChanged sets the page and scene rectangle first; SetZoom then sets the transform and
    // emits viewChanged.
    docChanged();
    SetZoom(100);
}

TQmReportCanvas::~TQmReportCanvas() = default;

const QmReportTemplate &TQmReportCanvas::Shown() const
{
    // While a drag runs, m_preview is shown in place of the document's template.
    return m_preview ? *m_preview : m_doc->Report();
}

void TQmReportCanvas::docChanged()
{
    // The editor is closed without committing what was typed.
    if (m_editor)
        closeEditor();
    m_page->sync();
    const QSizeF size = QmReportDesignDoc::CanvasSize(Shown());
    // A margin of 12 mm at the sides and 8 mm above and below the page.
    m_scene->setSceneRect(QRectF(QPointF(-12, -8), size + QSizeF(24, 16)));
    viewport()->update();
    emit viewChanged();
}

void TQmReportCanvas::SetZoom(int percent)
{
    percent = std::clamp(percent, 50, 400);
    // Scale = percent × logical dots per millimetre. At 96 dpi, 100% gives about 3.78 px/mm and
    // 200% about 7.56.
    const double dotsPerMm = logicalDpiX() / 25.4;
    const double s = percent / 100.0 * dotsPerMm;
    setTransform(QTransform::fromScale(s, s));
    const bool changed = percent != m_zoom;
    m_zoom = percent;
    // The editor sits in viewport pixels, so after a zoom it would no longer cover its item.
    if (m_editor)
        closeEditor();
    if (changed)
        emit zoomChanged(percent);
    // Emitted even when the percent is unchanged, so the rulers repaint.
    emit viewChanged();
}

void TQmReportCanvas::SetTool(QmDesignTool tool)
{
    m_tool = tool;
    viewport()->setCursor(tool == QmDesignTool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
}

double TQmReportCanvas::pixel() const
{
    // Millimetres per viewport pixel, taken from the horizontal scale alone.
    return 1.0 / transform().m11();
}

double TQmReportCanvas::snap(double v) const
{
    // With snapping on, a value is rounded to the whole millimetre.
    return m_snap ? std::round(v) : v;
}

std::vector<QRectF> TQmReportCanvas::handles(const QRectF &r) const
{
    const double s = HandlePixels * pixel();
    const QPointF c = r.center();
    // Handle order: 0 is top-left, and the rest go clockwise to 7, the middle of the left side.
    // dragTo's side tests and updateCursor's shapes index by this order.
    const QPointF points[] = {r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(), QPointF(r.right(), c.y()),
                              r.bottomRight(), QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
    std::vector<QRectF> out;
    for (const QPointF &p : points)
        out.emplace_back(p.x() - s / 2, p.y() - s / 2, s, s);
    return out;
}

int TQmReportCanvas::handleAt(const QPointF &p) const
{
    const QmDesignSelection &sel = m_doc->Selection();
    // Handles exist only when exactly one item is selected.
    if (sel.size() != 1 || sel.front().part != QmDesignPart::Item)
        return -1;
    const std::vector<QRectF> hs = handles(QmReportDesignDoc::KeyRect(Shown(), sel.front()));
    // A handle's grab area reaches 2 pixels beyond its drawn square on every side.
    const double grow = 2 * pixel();
    for (int i = 0; i < int(hs.size()); ++i)
        if (hs[std::size_t(i)].adjusted(-grow, -grow, grow, grow).contains(p))
            return i;
    return -1;
}

std::optional<QmBandType> TQmReportCanvas::bandEdgeAt(const QPointF &p) const
{
    const double near = EdgePixels * pixel();
    for (const QmBandPlace &place : QmReportDesignDoc::PlaceBands(Shown()))
        if (std::abs(p.y() - place.body.bottom()) <= near && p.x() >= 0
            && p.x() <= QmReportDesignDoc::CanvasSize(Shown()).width())
            return place.type;
    return std::nullopt;
}

std::optional<QmDesignKey> TQmReportCanvas::columnEdgeAt(const QPointF &p) const
{
    const double near = EdgePixels * pixel();
    for (const QmReportBand &b : Shown().bands) {
        if (!b.table)
            continue;
        for (int i = 0; i < int(b.table->columns.size()); ++i) {
            const QmDesignKey key = QmDesignKey::column(b.type, i);
            const QRectF r = QmReportDesignDoc::KeyRect(Shown(), key);
            // A column's right edge, within EdgePixels and between the column's top and bottom.
            if (std::abs(p.x() - r.right()) <= near && p.y() >= r.top() && p.y() <= r.bottom())
                return key;
        }
    }
    return std::nullopt;
}

int TQmReportCanvas::columnDropIndex(QmBandType band, double x) const
{
    const QmReportBand *b = Shown().band(band);
    if (!b || !b->table)
        return 0;
    int i = 0;
    // The result is the index of the first column whose centre lies right of x, or the column
    // count when none does. Example: centres at 10, 30 and 50 with x = 35 give 2.
    for (; i < int(b->table->columns.size()); ++i)
        if (x < QmReportDesignDoc::KeyRect(Shown(), QmDesignKey::column(band, i)).center().x())
            break;
    return i;
}

void TQmReportCanvas::updateCursor(const QPointF &p)
{
    if (m_tool != QmDesignTool::Select) {
        viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    const int h = handleAt(p);
    if (h >= 0) {
        // Indexed by handle number in the order handles() builds them.
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        viewport()->setCursor(shapes[h]);
    } else if (columnEdgeAt(p)) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else if (bandEdgeAt(p)) {
        viewport()->setCursor(Qt::SplitVCursor);
    } else {
        viewport()->setCursor(Qt::ArrowCursor);
    }
}

// ------------------------------------------------------------------ mouse

void TQmReportCanvas::mousePressEvent(QMouseEvent *event)
{
    QmGuarded([&] {
        // A press first commits an open in-place editor.
        if (m_editor)
            commitEditor();
        setFocus(Qt::MouseFocusReason);
        if (event->button() != Qt::LeftButton)
            return;
        const QPointF p = mapToScene(event->position().toPoint());
        m_press = p;
        m_pressView = event->position().toPoint();
        m_pressMods = event->modifiers();
        // Any preview left from an earlier gesture is dropped.
        m_preview.reset();
        m_dropColumn = -1;

        if (m_tool != QmDesignTool::Select) {
            // A creating tool starts only when the press lies in a band.
            if (QmReportDesignDoc::BandAt(Shown(), p.y())) {
                m_drag = Drag::Create;
                m_rubber = QRectF(p, p);
            }
            return;
        }
        // Precedence: the selected item's handle, then a column edge, then a band edge, then
        // whatever the hit test finds.
        if ((m_handle = handleAt(p)) >= 0) {
            m_drag = Drag::Resize;
            m_dragKey = m_doc->Selection().front();
            return;
        }
        if (const auto column = columnEdgeAt(p)) {
            m_drag = Drag::ColumnWidth;
            m_dragKey = *column;
            m_doc->Select({*column});
            return;
        }
        if (const auto band = bandEdgeAt(p)) {
            m_drag = Drag::BandHeight;
            m_dragKey = QmDesignKey::bandKey(*band);
            return;
        }
        const std::optional<QmDesignKey> hit = QmReportDesignDoc::HitTest(Shown(), p);
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        if (!hit) {
            // A press on empty space clears the selection unless Shift is held, and starts a
            // rubber band.
            if (!shift)
                m_doc->Select({});
            m_drag = Drag::Rubber;
            m_rubber = QRectF(p, p);
            return;
        }
        if (hit->part == QmDesignPart::Band) {
            // A band is selected, yet the gesture still becomes a rubber band over its items.
            if (!shift)
                m_doc->Select({*hit});
            m_drag = Drag::Rubber;
            m_rubber = QRectF(p, p);
            return;
        }
        // Shift toggles the hit key in the selection and starts no drag.
        if (shift) {
            QmDesignSelection sel = m_doc->Selection();
            const auto it = std::find(sel.begin(), sel.end(), *hit);
            if (it != sel.end())
                sel.erase(it);
            else
                sel.push_back(*hit);
            // A band alone in a selection of items means nothing.
            sel.erase(std::remove_if(sel.begin(), sel.end(),
                                     [](const QmDesignKey &k) { return k.part == QmDesignPart::Band; }),
                      sel.end());
            m_doc->Select(sel);
            m_drag = Drag::None;
            return;
        }
        // A press on an item already selected keeps the rest of the selection, so a drag moves
        // them all. Whether it is a drag or a click is decided once the pointer moves far enough.
        if (!m_doc->IsSelected(*hit))
            m_doc->Select({*hit});
        m_dragKey = *hit;
        m_drag = Drag::Pending;
    });
}

void TQmReportCanvas::mouseMoveEvent(QMouseEvent *event)
{
    QmGuarded([&] {
        const QPointF p = mapToScene(event->position().toPoint());
        emit pointerMoved(p);
        if (m_drag == Drag::None) {
            updateCursor(p);
            return;
        }
        if (m_drag == Drag::Pending) {
            // The distance is measured in view pixels from the press, so a small jitter stays a
            // click.
            if ((event->position().toPoint() - m_pressView).manhattanLength() < DragThreshold)
                return;
            // A column being dragged reorders; anything else moves the selection.
            m_drag = m_dragKey.part == QmDesignPart::Column ? Drag::ColumnMove : Drag::Move;
        }
        dragTo(p);
    });
}

void TQmReportCanvas::dragTo(const QPointF &p)
{
    // Each call starts again from the document's template rather than the last preview, so moves
    // do not add up.
    const QmReportTemplate &t = m_doc->Report();
    const std::vector<QmBandPlace> places = QmReportDesignDoc::PlaceBands(t);
    const auto bodyOf = [&places](QmBandType type) {
        return std::find_if(places.begin(), places.end(), [type](const QmBandPlace &b) { return b.type == type; })
            ->body;
    };
    switch (m_drag) {
    case Drag::Move: {
        // Shown in place while dragging; the band it lands on is decided on release.
        QmReportTemplate preview = t;
        // The delta is snapped through the first selected item, which lands on a whole millimetre
        // while the others keep their offsets from it. Example: a.x 10.3 with delta 4.4 snaps to
        // 15, so every item moves by 4.7.
        QPointF delta = p - m_press;
        const QmDesignSelection &sel = m_doc->Selection();
        const auto first = std::find_if(sel.begin(), sel.end(), [](const QmDesignKey &k) { return k.part == QmDesignPart::Item; });
        if (first != sel.end()) {
            const QmReportItem &a = t.band(first->band)->items[first->index];
            delta = QPointF(snap(a.x + delta.x()) - a.x, snap(a.y + delta.y()) - a.y);
        }
        for (const QmDesignKey &k : sel)
            if (k.part == QmDesignPart::Item) {
                QmReportItem &item = preview.band(k.band)->items[k.index];
                item.x += delta.x();
                item.y += delta.y();
            }
        m_preview = std::move(preview);
        break;
    }
    case Drag::Resize: {
        QmReportTemplate preview = t;
        QmReportItem &item = preview.band(m_dragKey.band)->items[m_dragKey.index];
        // The pointer is turned into coordinates of the band body the item lives in.
        const QPointF o = bodyOf(m_dragKey.band).topLeft();
        QRectF r = QRectF(item.x, item.y, item.width, item.height).normalized();
        const double x = snap(p.x() - o.x());
        const double y = snap(p.y() - o.y());
        const int h = m_handle;
        // The left, right, top and bottom sides move by handle number, keeping at least 1 mm. On
        // the right, top and bottom, a line may shrink to 0.
        if (h == 0 || h == 6 || h == 7)
            r.setLeft(std::min(x, r.right() - 1));
        if (h == 2 || h == 3 || h == 4)
            r.setRight(std::max(x, r.left() + (item.type == QmItemType::Line ? 0 : 1)));
        if (h == 0 || h == 1 || h == 2)
            r.setTop(std::min(y, r.bottom() - (item.type == QmItemType::Line ? 0 : 1)));
        if (h == 4 || h == 5 || h == 6)
            r.setBottom(std::max(y, r.top() + (item.type == QmItemType::Line ? 0 : 1)));
        // A line keeps its direction.
        const bool flipX = item.width < 0, flipY = item.height < 0;
        // A negative width or height is kept by writing the far edge as the start. Example: x 50
        // with width -20 spans 30 to 50; after resizing, x becomes r.right() and width becomes
        // -r.width().
        item.x = flipX ? r.right() : r.left();
        item.width = flipX ? -r.width() : r.width();
        item.y = flipY ? r.bottom() : r.top();
        item.height = flipY ? -r.height() : r.height();
        m_preview = std::move(preview);
        break;
    }
    case Drag::BandHeight: {
        QmReportTemplate preview = t;
        // A band keeps at least 1 mm of height, measured from its body top to the pointer.
        preview.band(m_dragKey.band)->height = std::max(1.0, snap(p.y() - bodyOf(m_dragKey.band).top()));
        m_preview = std::move(preview);
        break;
    }
    case Drag::ColumnWidth: {
        QmReportTemplate preview = t;
        const QRectF r = QmReportDesignDoc::KeyRect(t, m_dragKey);
        // A column keeps at least 2 mm of width, measured from its own left edge.
        preview.band(m_dragKey.band)->table->columns[m_dragKey.index].width = std::max(2.0, snap(p.x() - r.left()));
        m_preview = std::move(preview);
        break;
    }
    case Drag::ColumnMove:
        // Only the drop position is recorded; the template stays as it is until release.
        m_dropColumn = columnDropIndex(m_dragKey.band, p.x());
        break;
    case Drag::Rubber:
    case Drag::Create:
        // Left unnormalised so the Line tool keeps its direction from press to pointer.
        m_rubber = QRectF(m_press, p);
        break;
    default:
        break;
    }
    // A band height change alters the page size, so the page item takes it again.
    m_page->sync();
    viewport()->update();
}

void TQmReportCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    QmGuarded([&] {
        if (event->button() != Qt::LeftButton || m_drag == Drag::None)
            return;
        const QPointF p = mapToScene(event->position().toPoint());
        // A Pending release never moved far enough, so it builds no preview.
        if (m_drag != Drag::Pending)
            dragTo(p);
        finishDrag(p, event->modifiers());
    });
}

void TQmReportCanvas::finishDrag(const QPointF &p, Qt::KeyboardModifiers mods)
{
    // All drag state is cleared before the document is changed.
    const Drag drag = std::exchange(m_drag, Drag::None);
    std::optional<QmReportTemplate> preview = std::exchange(m_preview, std::nullopt);
    const int dropColumn = std::exchange(m_dropColumn, -1);
    const QmReportTemplate &t = m_doc->Report();
    // Measured in view pixels from the press point, like the threshold in mouseMoveEvent.
    const bool moved = (QPointF(mapFromScene(p)) - QPointF(m_pressView)).manhattanLength() >= DragThreshold;
    switch (drag) {
    case Drag::Move: {
        const auto pressBand = QmReportDesignDoc::BandAt(t, m_press.y());
        const auto dropBand = QmReportDesignDoc::BandAt(t, p.y());
        const QPointF delta = p - m_press;
        // The raw delta and the snap flag go to the document. A new band is named only when the
        // release lies in another band than the press.
        m_doc->MoveSelection(delta.x(), delta.y(),
                             dropBand && dropBand != pressBand ? dropBand : std::optional<QmBandType>(), m_snap);
        break;
    }
    case Drag::Resize: {
        if (!moved)
            break;   // a click on a handle changes nothing
        // The preview exists, since dragTo ran for this release just above.
        const QmReportItem &item = preview->band(m_dragKey.band)->items[m_dragKey.index];
        m_doc->SetItemRect(m_dragKey, QRectF(item.x, item.y, item.width, item.height));
        break;
    }
    case Drag::BandHeight:
        if (moved)
            m_doc->SetBandHeight(m_dragKey.band, preview->band(m_dragKey.band)->height);
        break;
    case Drag::ColumnWidth:
        if (moved)
            m_doc->SetColumnWidth(m_dragKey, preview->band(m_dragKey.band)->table->columns[m_dragKey.index].width);
        break;
    case Drag::ColumnMove:
        // Dropping after its own place counts the column itself once too many. Example: column 1
        // dropped at index 3 moves to 2.
        if (dropColumn >= 0)
            m_doc->MoveColumn(m_dragKey, dropColumn > m_dragKey.index ? dropColumn - 1 : dropColumn);
        break;
    case Drag::Pending:
        // A click on one of several selected items, without a drag, keeps that one.
        m_doc->Select({m_dragKey});
        break;
    case Drag::Rubber:
        if (moved) {
            QmDesignSelection keys = QmReportDesignDoc::KeysIn(t, m_rubber.normalized());
            // With Shift, the items and columns selected before are kept beside those in the band.
            if (mods & Qt::ShiftModifier)
                for (const QmDesignKey &k : m_doc->Selection())
                    if (k.part != QmDesignPart::Band && std::find(keys.begin(), keys.end(), k) == keys.end())
                        keys.push_back(k);
            m_doc->Select(keys);
        }
        break;
    case Drag::Create: {
        const auto band = QmReportDesignDoc::BandAt(t, m_press.y());
        if (!band)
            break;
        const std::vector<QmBandPlace> places = QmReportDesignDoc::PlaceBands(t);
        const QPointF o = std::find_if(places.begin(), places.end(),
                                       [&](const QmBandPlace &b) { return b.type == *band; })
                              ->body.topLeft();
        // Coordinates are relative to the band body where the press began, with y clamped to the
        // body's top.
        const QPointF a(snap(m_press.x() - o.x()), snap(std::max(0.0, m_press.y() - o.y())));
        const QPointF b(snap(p.x() - o.x()), snap(std::max(0.0, p.y() - o.y())));
        // A click without a drag: the tool's default size, at the click.
        const QRectF r = moved ? QRectF(a, b) : QRectF(a, QSizeF());
        emit createRequested(m_tool, *band, r);
        break;
    }
    default:
        break;
    }
    m_rubber = QRectF();
    m_page->sync();
    viewport()->update();
}

void TQmReportCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    QmGuarded([&] {
        if (event->button() != Qt::LeftButton || m_tool != QmDesignTool::Select)
            return;
        // Ends the Pending drag the double-click's first press started.
        m_drag = Drag::None;
        const auto hit = QmReportDesignDoc::HitTest(Shown(), mapToScene(event->position().toPoint()));
        // Only table columns and text items are edited in place.
        if (hit && (hit->part == QmDesignPart::Column
                    || (hit->part == QmDesignPart::Item
                        && Shown().band(hit->band)->items[hit->index].type == QmItemType::Text)))
            EditInPlace(*hit);
    });
}

void TQmReportCanvas::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl, the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    event->accept();
    const int dy = event->angleDelta().y();
    if (dy == 0)
        return;
    int next = m_zoom;
    // Steps to the next entry of ZoomSteps. Beyond 400 or below 50 nothing changes. A zoom between
    // entries, such as 110, goes to 125 or 100.
    if (dy > 0) {
        for (int z : ZoomSteps)
            if (z > m_zoom) {
                next = z;
                break;
            }
    } else {
        for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it)
            if (*it < m_zoom) {
                next = *it;
                break;
            }
    }
    // Zoom about the pointer: the page point under it stays under it.
    const QPointF anchor = mapToScene(event->position().toPoint());
    SetZoom(next);
    const QPoint after = mapFromScene(anchor);
    const QPoint shift = after - event->position().toPoint();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + shift.y());
}

// ------------------------------------------------------------------ keys

void TQmReportCanvas::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -KeyStep;
        break;
    case Qt::Key_Right:
        dx = KeyStep;
        break;
    case Qt::Key_Up:
        dy = -KeyStep;
        break;
    case Qt::Key_Down:
        dy = KeyStep;
        break;
    case Qt::Key_Delete:
        // Delete removes the selection.
        QmGuarded([this] { m_doc->DeleteSelection(); });
        return;
    default:
        // Other keys keep the view's own handling.
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
    QmGuarded([&] {
        const QmDesignSelection &sel = m_doc->Selection();
        const bool columnsOnly = !sel.empty() && std::all_of(sel.begin(), sel.end(), [](const QmDesignKey &k) {
            return k.part == QmDesignPart::Column;
        });
        // Shift resizes the selection. Left or right with a single column selected moves that
        // column one place. Anything else moves the selection by KeyStep without snapping.
        if (shift)
            m_doc->ResizeSelection(dx, dy, MergeKeyResize);
        else if (columnsOnly && sel.size() == 1 && dx != 0)
            m_doc->MoveColumn(sel.front(), sel.front().index + (dx > 0 ? 1 : -1));
        else
            m_doc->MoveSelection(dx, dy, std::nullopt, false, MergeKeyMove);
    });
}

// ------------------------------------------------------------------ in-place editor

void TQmReportCanvas::EditInPlace(const QmDesignKey &key)
{
    const QmReportBand *b = m_doc->Report().band(key.band);
    if (!b)
        return;
    QString text;
    // Only an item or column whose index is in range is edited; otherwise nothing happens.
    if (key.part == QmDesignPart::Item && key.index >= 0 && key.index < int(b->items.size()))
        text = b->items[key.index].text;
    else if (key.part == QmDesignPart::Column && b->table && key.index >= 0 && key.index < int(b->table->columns.size()))
        text = b->table->columns[key.index].caption;
    else
        return;
    if (m_editor)
        closeEditor();
    m_doc->Select({key});
    m_editorKey = key;
    // A child of the viewport, placed in its pixels over the key's rectangle, at least 120 pixels
    // wide and as tall as its size hint.
    m_editor = new QLineEdit(viewport());
    m_editor->setObjectName(QStringLiteral("EdInPlace"));
    m_editor->setText(text);
    QRect r = mapFromScene(QmReportDesignDoc::KeyRect(m_doc->Report(), key)).boundingRect();
    r.setHeight(std::max(r.height(), m_editor->sizeHint().height()));
    r.setWidth(std::max(r.width(), 120));
    m_editor->setGeometry(r);
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    // Enter can emit both signals; commitEditor closes and disconnects the editor first, so only
    // one change is made.
    QmConnect(m_editor.data(), &QLineEdit::returnPressed, this, [this] { commitEditor(); });
    QmConnect(m_editor.data(), &QLineEdit::editingFinished, this, [this] { commitEditor(); });
}

void TQmReportCanvas::FinishInPlace(bool commit)
{
    if (commit)
        commitEditor();
    else
        closeEditor();
}

void TQmReportCanvas::commitEditor()
{
    if (!m_editor)
        return;
    const QString text = m_editor->text();
    // Copied first, because closeEditor clears the editor and the key.
    const QmDesignKey key = m_editorKey;
    closeEditor();
    m_doc->Change(QStringLiteral("编辑文本"), [&](QmReportTemplate &t) {
        QmReportBand *b = t.band(key.band);
        if (!b)
            return;
        // The index is checked again against the template being changed; one out of range changes
        // nothing.
        if (key.part == QmDesignPart::Item && key.index < int(b->items.size()))
            b->items[key.index].text = text;
        else if (key.part == QmDesignPart::Column && b->table && key.index < int(b->table->columns.size()))
            b->table->columns[key.index].caption = text;
    });
}

void TQmReportCanvas::closeEditor()
{
    QLineEdit *editor = m_editor;
    // Cleared before hiding, so a signal the hiding emits finds no editor. It is deleted later
    // because this may run from the editor's own signal.
    m_editor = nullptr;
    if (!editor)
        return;
    editor->disconnect(this);
    editor->hide();
    editor->deleteLater();
    // Focus returns to the canvas, so arrow keys and Delete reach it again.
    setFocus();
}

// ------------------------------------------------------------------ drops from the field list

void TQmReportCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags from the field list are taken.
    if (event->mimeData()->hasFormat(QmFieldMime))
        event->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(event);
}

void TQmReportCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QmFieldMime))
        event->acceptProposedAction();
    else
        QGraphicsView::dragMoveEvent(event);
}

void TQmReportCanvas::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QmFieldMime)) {
        QGraphicsView::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    QmGuarded([&] { dropField(event->mimeData(), mapToScene(event->position().toPoint())); });
}

void TQmReportCanvas::dropField(const QMimeData *mime, const QPointF &p)
{
    // The payload is alias, field and token on three lines; with fewer, the drop is ignored.
    const QStringList parts = QString::fromUtf8(mime->data(QmFieldMime)).split(u'\n');
    if (parts.size() < 3)
        return;
    const QString &alias = parts[0], &field = parts[1], &token = parts[2];
    const QmReportTemplate &t = m_doc->Report();
    const auto band = QmReportDesignDoc::BandAt(t, p.y());
    if (!band)
        return;
    const QmReportBand *b = t.band(*band);
    const std::vector<QmBandPlace> places = QmReportDesignDoc::PlaceBands(t);
    const QRectF body =
        std::find_if(places.begin(), places.end(), [&](const QmBandPlace &pl) { return pl.type == *band; })->body;
    // The drop area of a table reaches 20 mm past its last column and is at least 80 mm wide, so a
    // drop at its end or into an empty table adds a column. Outside it, the field's token becomes
    // a text item at the drop point.
    if (b->table && !field.isEmpty()) {
        const QRectF table(body.left() + b->table->x, body.top(), std::max(80.0, b->table->width() + 20),
                           QmReportDesignDoc::TableHeight(*b->table));
        if (table.contains(p)) {
            m_doc->InsertColumn(*band, columnDropIndex(*band, p.x()), alias, field);
            return;
        }
    }
    m_doc->InsertText(*band, QPointF(snap(p.x() - body.left()), snap(std::max(0.0, p.y() - body.top()))), token);
}

// ------------------------------------------------------------------ overlay

void TQmReportCanvas::drawForeground(QPainter *painter, const QRectF &)
{
    const QmReportTemplate &t = Shown();
    painter->setBrush(Qt::NoBrush);
    // Items that name what the handed data lacks.
    QPen missing(MissingColor, 2);
    // Cosmetic pens keep their width in pixels at every zoom.
    missing.setCosmetic(true);
    painter->setPen(missing);
    // Keys come from the document's template, while rectangles come from the shown one, so the
    // marks follow a preview.
    for (const QmDesignKey &k : QmReportDesignDoc::AllKeys(m_doc->Report()))
        if (m_doc->LacksField(k))
            painter->drawRect(QmReportDesignDoc::KeyRect(t, k));

    QPen sel(SelectionColor, 2);
    sel.setCosmetic(true);
    QPen bandPen(SelectionColor, 1, Qt::DashLine);
    bandPen.setCosmetic(true);
    for (const QmDesignKey &k : m_doc->Selection()) {
        const QRectF r = QmReportDesignDoc::KeyRect(t, k);
        if (k.part == QmDesignPart::Band) {
            painter->setPen(bandPen);
            painter->drawRect(r);
            continue;
        }
        painter->setPen(sel);
        if (k.part == QmDesignPart::Column)
            painter->fillRect(r, QColor(0x1E, 0x6F, 0xD9, 40));
        painter->drawRect(r);
    }
    const QmDesignSelection &selection = m_doc->Selection();
    // No handles while items are being moved.
    if (selection.size() == 1 && selection.front().part == QmDesignPart::Item && m_drag != Drag::Move) {
        QPen hp(SelectionColor, 1);
        hp.setCosmetic(true);
        painter->setPen(hp);
        painter->setBrush(Qt::white);
        for (const QRectF &h : handles(QmReportDesignDoc::KeyRect(t, selection.front())))
            painter->drawRect(h);
        painter->setBrush(Qt::NoBrush);
    }
    if (m_drag == Drag::Rubber || m_drag == Drag::Create) {
        QPen rp(SelectionColor, 1, Qt::DashLine);
        rp.setCosmetic(true);
        painter->setPen(rp);
        painter->setBrush(QColor(0x1E, 0x6F, 0xD9, 25));
        // With the Line tool, the rubber band is the line from the press to the pointer.
        if (m_tool == QmDesignTool::Line)
            painter->drawLine(m_rubber.topLeft(), m_rubber.bottomRight());
        else
            painter->drawRect(m_rubber.normalized());
        painter->setBrush(Qt::NoBrush);
    }
    if (m_drag == Drag::ColumnMove && m_dropColumn >= 0) {
        const QmReportBand *b = t.band(m_dragKey.band);
        const int n = int(b->table->columns.size());
        // The marker is at the left edge of the target column, or at the right edge of the last
        // column when dropping at the end.
        const QRectF r = m_dropColumn < n ? QmReportDesignDoc::KeyRect(t, QmDesignKey::column(m_dragKey.band, m_dropColumn))
                                          : QmReportDesignDoc::KeyRect(t, QmDesignKey::column(m_dragKey.band, n - 1));
        const double x = m_dropColumn < n ? r.left() : r.right();
        QPen dp(SelectionColor, 3);
        dp.setCosmetic(true);
        painter->setPen(dp);
        painter->drawLine(QPointF(x, r.top() - 1), QPointF(x, r.bottom() + 1));
    }
}

void TQmReportCanvas::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // The editor stays in viewport pixels, so a scroll commits it rather than leaving it off its
    // item.
    if (m_editor)
        commitEditor();
    emit viewChanged();
}

// ------------------------------------------------------------------ rulers

TQmReportRuler::TQmReportRuler(Qt::Orientation orientation, TQmReportCanvas *canvas, QWidget *parent)
    : QWidget(parent), m_orientation(orientation), m_canvas(canvas)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("RulerH") : QStringLiteral("RulerV"));
    // Repaints whenever the canvas's view changes.
    connect(canvas, &TQmReportCanvas::viewChanged, this, qOverload<>(&QWidget::update));
    if (orientation == Qt::Horizontal)
        setFixedHeight(22);
    else
        setFixedWidth(26);
}

QSize TQmReportRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(200, 22) : QSize(26, 200);
}

void TQmReportRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF3, 0xF5, 0xF8));
    const QmReportTemplate &t = m_canvas->Shown();
    QWidget *vp = m_canvas->viewport();
    // Maps a page point in millimetres through the canvas, its viewport and the window into ruler
    // pixels.
    const auto toRuler = [&](const QPointF &mm) { return mapFrom(window(), vp->mapTo(window(), m_canvas->ToView(mm))); };
    const double pxPerMm = m_canvas->transform().m11();
    // Minor tick step: 1 mm from 4 px/mm, 5 mm from 1.5 px/mm, else 10 mm. At 100% and about 3.78
    // px/mm this gives 5 mm.
    const int minor = pxPerMm >= 4 ? 1 : (pxPerMm >= 1.5 ? 5 : 10);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    const QColor ink(0x4A, 0x55, 0x66);
    const QColor shade(0xD8, 0xDE, 0xE6);

    // The page's millimetres in sight: the ruler draws only those.
    const QRectF seen = m_canvas->mapToScene(vp->rect()).boundingRect();
    // Ticks from 0 to length along a start point: every minor step, longer at 5 and 10 with numbers.
    const auto ticks = [&](const QPointF &origin, double length) {
        const bool across = m_orientation == Qt::Horizontal;
        // Ten millimetres beyond the visible part on each side, so ticks at the edges are not cut
        // off.
        const double from = (across ? seen.left() - origin.x() : seen.top() - origin.y()) - 10;
        const double to = (across ? seen.right() - origin.x() : seen.bottom() - origin.y()) + 10;
        for (const int mm : RulerMarks(length, from, to, minor)) {
            const QPointF at = across ? origin + QPointF(mm, 0) : origin + QPointF(0, mm);
            const QPoint r = toRuler(at);
            const int size = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
            p.setPen(ink);
            if (across) {
                p.drawLine(r.x(), height() - size, r.x(), height() - 1);
                // Numbers every 10 mm when 10 mm spans at least 22 pixels, otherwise only every 50
                // mm.
                if (mm % 10 == 0 && (pxPerMm * 10 >= 22 || mm % 50 == 0))
                    p.drawText(r.x() + 2, 10, QString::number(mm));
            } else {
                p.drawLine(width() - size, r.y(), width() - 1, r.y());
                // The vertical ruler leaves out 0 and numbers only when 10 mm spans at least 14
                // pixels.
                if (mm % 10 == 0 && mm > 0 && pxPerMm * 10 >= 14)
                    p.drawText(QRect(0, r.y() - 6, width() - 8, 12), Qt::AlignRight | Qt::AlignVCenter,
                               QString::number(mm));
            }
        }
    };

    if (m_orientation == Qt::Horizontal) {
        const double width = t.page.pageSize().width();
        const QPoint left = toRuler(QPointF(0, 0)), contentLeft = toRuler(QPointF(t.page.left, 0));
        const QPoint contentRight = toRuler(QPointF(width - t.page.right, 0)), right = toRuler(QPointF(width, 0));
        p.fillRect(QRect(left.x(), 0, contentLeft.x() - left.x(), height()), shade);
        p.fillRect(QRect(contentRight.x(), 0, right.x() - contentRight.x(), height()), shade);
        // Counts from the left margin, with the margins on both sides shaded.
        ticks(QPointF(t.page.left, 0), width - t.page.left);
    } else {
        // The vertical ruler starts again at 0 at each band's body top; band captions are shaded.
        for (const QmBandPlace &place : QmReportDesignDoc::PlaceBands(t)) {
            const QPoint a = toRuler(place.caption.topLeft()), b = toRuler(place.caption.bottomLeft());
            p.fillRect(QRect(0, a.y(), width(), b.y() - a.y()), shade);
            ticks(place.body.topLeft(), place.body.height());
        }
    }
    p.setPen(QColor(0xB0, 0xB8, 0xC4));
    if (m_orientation == Qt::Horizontal)
        p.drawLine(0, height() - 1, width(), height() - 1);
    else
        p.drawLine(width() - 1, 0, width() - 1, height());
}
