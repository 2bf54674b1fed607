#pragma once
// The picture library QmPic.rcc beside the program: the splash, banner, login
// and about pictures and the about text. The file is registered for one read
// and released again; a missing file or resource raises EQmError.
#include <QByteArray>
#include <QPixmap>
#include <QString>

QByteArray LoadPicResource(const QString &name);
QPixmap LoadPicBitmap(const QString &name);
