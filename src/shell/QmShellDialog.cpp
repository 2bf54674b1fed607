#include "QmShellDialog.h"

#include "QmGuard.h"
#include "QmHelp.h"

#include <QKeyEvent>
#include <QPainter>

TQmBanner::TQmBanner(QWidget *parent, int height)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TQmBanner::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void TQmBanner::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF picture = m_pixmap.deviceIndependentSize();
    const qreal scale = std::max(width() / picture.width(), height() / picture.height());
    const QSizeF shown = picture * scale;
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.drawPixmap(target, m_pixmap, m_pixmap.rect());
}
