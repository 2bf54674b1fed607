/*
 * Provides the pieces the shell's dialogs share: a fixed-height banner that paints its picture
 * scaled to cover the whole widget, a builder for the right-aligned row of the confirm button and
 * a second button, and a wrapper that runs a store, turns an EQmBase failure into the save-failure
 * report and answers whether the store succeeded.
 */
#include "QmShellDialog.h"

#include "QmErrors.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmLog.h"
#include "QmSaveFailure.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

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
    // The larger of the two ratios makes the picture cover both width and height, and the centred
    // rectangle cuts the overflow equally from both sides. For example, a 200×100 picture in a
    // 400×90 banner gives ratios 2 and 0.9, so the scale is 2, the picture is shown at 400×200,
    // and the target starts at y = (90 − 200) / 2 = −55, cutting 55 from the top and 55 from the
    // bottom.
    const qreal scale = std::max(width() / picture.width(), height() / picture.height());
    const QSizeF shown = picture * scale;
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.drawPixmap(target, m_pixmap, m_pixmap.rect());
}

QHBoxLayout *AddConfirmButtons(QDialog *dialog, QPushButton *&confirm, QPushButton *&second,
                               const char *secondName, const QString &secondCaption)
{
    confirm = new QPushButton(QStringLiteral("确认"), dialog);
    confirm->setObjectName(QStringLiteral("Button1"));
    confirm->setDefault(true);
    second = new QPushButton(secondCaption, dialog);
    second->setObjectName(QString::fromLatin1(secondName));
    // Not auto-default, so giving this button focus does not take the Enter key away from the
    // confirm button.
    second->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(confirm);
    row->addWidget(second);
    return row;
}

bool StoreOrReport(const QString &module, const std::function<void()> &store)
{
    try {
        store();
        return true;
    } catch (const EQmBase &e) {
        ReportSaveFailure(module, ErrSepPlain, e.message());
        return false;
    }
}
