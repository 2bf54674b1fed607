/*
 * Reads one entry of an .rcc file beside the program: the file is mapped under a fixed root for
 * that read only and released again, and pictures come from QmPic.rcc, decoded into a pixmap.
 */
#include "QmPicRes.h"

#include "QmDefine.h"
#include "QmErrors.h"

#include <QFile>
#include <QResource>

namespace {
const QString mapRoot = QStringLiteral("/QmRccLib");
}

QByteArray ReadRccResource(const QString &rccName, const QString &path)
{
    const QString file = AppPath + rccName;
    if (!QResource::registerResource(file, mapRoot))
        throw EQmError(QStringLiteral("无法加载资源文件 %1").arg(file));
    QFile res(QStringLiteral(":") + mapRoot + u'/' + path);
    const bool ok = res.open(QIODevice::ReadOnly);
    // The bytes are copied out before the file is unregistered, so they stay valid after the
    // release.
    const QByteArray data = ok ? res.readAll() : QByteArray();
    res.close();
    QResource::unregisterResource(file, mapRoot);
    // The missing-entry error is raised only after unregistering, so a failed read leaves no file
    // mapped.
    if (!ok)
        throw EQmError(QStringLiteral("资源文件中没有“%1”").arg(path.section(u'/', -1)));
    return data;
}

QByteArray LoadPicResource(const QString &name)
{
    return ReadRccResource(QStringLiteral("QmPic.rcc"), QStringLiteral("QmPic/") + name);
}

QPixmap LoadPicBitmap(const QString &name)
{
    QPixmap pic;
    if (!pic.loadFromData(LoadPicResource(name)))
        throw EQmError(QStringLiteral("资源“%1”不是图片").arg(name));
    return pic;
}
