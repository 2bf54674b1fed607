#pragma once
// Files of the test's Qmxml folder, for the template list's tests.
#include "QmDefine.h"

#include <QFile>
#include <QTest>

inline QString xmlFile(const QString &name)
{
    return XmlPath + u'/' + name;
}

// The bytes of a file, "<missing>" when it cannot be read.
inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
