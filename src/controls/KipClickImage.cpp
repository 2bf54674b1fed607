/*
 * Emits clicked whenever a mouse button is released inside it.
 */
#include "KipClickImage.h"

#include <QMouseEvent>

void TQmClickImage::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
