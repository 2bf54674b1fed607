#pragma once
// The resource files beside the program (.rcc): QmPic.rcc holds the splash,
// banner, login and about pictures and the about text; QmCharacterCode.rcc the
// input-code table. A file is registered for one read and released again; a
// missing file or resource raises EQmError.
#include <QByteArray>
#include <QPixmap>
#include <QString>

// The entry path ("QmPic/about", "txt/QmCharacterCode") of AppPath + rccName.
QByteArray ReadRccResource(const QString &rccName, const QString &path);

QByteArray LoadPicResource(const QString &name);
QPixmap LoadPicBitmap(const QString &name);
