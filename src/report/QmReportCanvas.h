#pragma once
// The designer's canvas: the page at its true size in millimetres, the bands
// stacked in print order under their captions, the items painted by the
// report painter, and the mouse and keys that select, move, resize and
// create. Every change goes to the design document as one undoable step; a
// drag shows its result while it runs and commits it when the button goes up.
#include "QmReportDesignDoc.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <optional>

class QGraphicsScene;
class QLineEdit;
class QMimeData;
class QmDesignPageItem;

// What a press on the canvas does: select and move, or draw a new item.
enum class QmDesignTool { Select, Text, Field, Line, Rect, Image, Table, Chart };

// The data a field dragged from the field list carries: alias, field and the
// text it puts on a band, one per line.
inline const QString QmFieldMime = QStringLiteral("application/x-qmreport-field");

class TQmReportCanvas : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TQmReportCanvas(QmReportDesignDoc *doc, QWidget *parent = nullptr);
    ~TQmReportCanvas() override;

    QmReportDesignDoc *Doc() const { return m_doc; }
    // The template as painted now: the document's, or a drag's result while it runs.
    const QmReportTemplate &Shown() const;

    int Zoom() const { return m_zoom; }
    // 50..400 percent of the true size.
    void SetZoom(int percent);
    bool Snap() const { return m_snap; }
    void SetSnap(bool snap) { m_snap = snap; }
    QmDesignTool Tool() const { return m_tool; }
    void SetTool(QmDesignTool tool);

    // Page millimetres to viewport pixels and back (tests, rulers).
    QPoint ToView(const QPointF &mm) const { return mapFromScene(mm); }
    QPointF ToPage(const QPoint &view) const { return mapToScene(view); }
    // The text editor open on a text or a column caption, nullptr when none.
    QLineEdit *InPlaceEditor() const { return m_editor; }
    // Opens the in-place editor on a text item or a column's caption, and
    // closes it keeping (commit) or dropping what was typed.
    void EditInPlace(const QmDesignKey &key);
    void FinishInPlace(bool commit);

Q_SIGNALS:
    void zoomChanged(int percent);
    // The mouse is over this page point (mm).
    void pointerMoved(QPointF mm);
    // A new item's rectangle was drawn with a tool on band (band coordinates).
    void createRequested(QmDesignTool tool, QmBandType band, QRectF rect);
    // The view scrolled or zoomed: the rulers follow.
    void viewChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Drag { None, Pending, Move, Resize, BandHeight, ColumnWidth, ColumnMove, Rubber, Create };

    void docChanged();
    double pixel() const;   // one viewport pixel in mm
    double snap(double v) const;
    // The handle (0..7 clockwise from the top left corner) of the single
    // selected item under a view point, -1 when none.
    int handleAt(const QPointF &p) const;
    std::vector<QRectF> handles(const QRectF &r) const;
    std::optional<QmBandType> bandEdgeAt(const QPointF &p) const;
    std::optional<QmDesignKey> columnEdgeAt(const QPointF &p) const;
    int columnDropIndex(QmBandType band, double x) const;
    void updateCursor(const QPointF &p);
    void dragTo(const QPointF &p);
    void finishDrag(const QPointF &p, Qt::KeyboardModifiers mods);
    void commitEditor();
    void closeEditor();
    void dropField(const QMimeData *mime, const QPointF &p);

    QmReportDesignDoc *m_doc;
    QGraphicsScene *m_scene;
    QmDesignPageItem *m_page;
    int m_zoom = 100;
    bool m_snap = true;
    QmDesignTool m_tool = QmDesignTool::Select;

    Drag m_drag = Drag::None;
    QPointF m_press;
    QPoint m_pressView;
    Qt::KeyboardModifiers m_pressMods;
    QmDesignKey m_dragKey;
    int m_handle = -1;
    QRectF m_rubber;
    int m_dropColumn = -1;   // where a dragged column would go
    std::optional<QmReportTemplate> m_preview;

    QPointer<QLineEdit> m_editor;
    QmDesignKey m_editorKey;
};

// The canvas's grid dots of a band body (mm) that lie in the exposed part:
// every 1 mm from the body's corner at 8 or more pixels per mm, else every
// 5 mm, none when 5 mm is under 4 pixels. Their number follows what is on
// screen, however long the band.
QVector<QPointF> DesignGridPoints(const QRectF &body, const QRectF &exposed, double pxPerMm);
// A ruler's marks (mm, multiples of minor) along [0, length] that lie within
// [from, to].
QVector<int> RulerMarks(double length, double from, double to, int minor);

// The millimetre rulers beside the canvas: the horizontal one counts from the
// left margin, the vertical one from the top of each band (the positions items
// have).
class TQmReportRuler : public QWidget
{
    Q_OBJECT
public:
    TQmReportRuler(Qt::Orientation orientation, TQmReportCanvas *canvas, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    TQmReportCanvas *m_canvas;
};
