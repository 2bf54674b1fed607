#pragma once
// What a widget draws as text, read from its painting: each run of text with
// the box it takes (left edge at its start, as wide as its advance), in the
// widget's coordinates. A text clipped by its cell is drawn whole and runs
// past the cell: its box shows it.
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

struct QmDrawnText
{
    QString text;
    QRectF box;
};

namespace qm_drawn {

class Engine : public QPaintEngine
{
public:
    Engine() : QPaintEngine(AllFeatures) {}
    std::vector<QmDrawnText> texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QFontMetricsF fm(item.font());
        const QPointF at = painter()->deviceTransform().map(p);
        texts.push_back({item.text(), QRectF(at.x(), at.y() - fm.ascent(), item.width(), fm.height())});
    }
    Type type() const override { return User; }
};

class Device : public QPaintDevice
{
public:
    explicit Device(QSize size) : m_size(size) {}
    Engine engine;
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
};

} // namespace qm_drawn

// The texts w draws, runs of one line joined where one continues the other
// (a fallback font draws "…" as a run of its own).
inline std::vector<QmDrawnText> DrawnTexts(QWidget *w)
{
    qm_drawn::Device device(w->size());
    w->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    std::vector<QmDrawnText> joined;
    for (const QmDrawnText &t : device.engine.texts) {
        if (!joined.empty()) {
            QmDrawnText &last = joined.back();
            if (qAbs(last.box.top() + last.box.height() / 2 - (t.box.top() + t.box.height() / 2)) < 3
                && qAbs(last.box.right() - t.box.left()) < 0.5) {
                last.text += t.text;
                last.box = last.box.united(t.box);
                continue;
            }
        }
        joined.push_back(t);
    }
    return joined;
}
