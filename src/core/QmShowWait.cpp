/*
 * Builds the fixed 404 × 159 splash window, centred on the primary screen, whose one label covers
 * the whole window and shows the picture loaded from the picture library.
 */
#include "QmShowWait.h"

#include "QmApplication.h"
#include "QmPicRes.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TFrmQmShowWait::TFrmQmShowWait(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmQmShowWait"));
    setFixedSize(404, 159);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    // Scaled contents stretch a picture of any size to the window's fixed size.
    Image1->setScaledContents(true);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    try {
        Image1->setPixmap(LoadPicBitmap(QStringLiteral("UseWaitForm")));
    } catch (...) {
        // Without the picture library the program still starts.
        ShowCurrentException();
    }
}
