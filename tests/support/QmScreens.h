#pragma once
// Screens of given sizes for window tests: Qt's offscreen platform reads them
// from a configuration file. Call UseOffscreenScreens before the application
// object exists (a test's own main); the screens stand side by side, the
// first is the primary one. Under another platform (xcb under Xvfb) nothing
// changes: the screen is the display's.
#include "QmModalProbe.h"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QScreen>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

inline void UseOffscreenScreens(const QList<QSize> &sizes)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    QStringList screens;
    int x = 0;
    for (const QSize &s : sizes) {
        screens << QStringLiteral(R"({"name": "Screen%1x%2", "x": %3, "y": 0, "width": %1, "height": %2,)"
                                  R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                       .arg(s.width())
                       .arg(s.height())
                       .arg(x);
        x += s.width();
    }
    const QString path = QDir::temp().filePath(QStringLiteral("qm-screens-%1.json").arg(QString::number(qint64(
        QCoreApplication::applicationPid()))));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [%1]})")
                   .arg(screens.join(u','))
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

// "1366x768" as a size; an invalid size for anything else.
inline QSize ScreenSizeOf(const QString &text)
{
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2)
        return {};
    return {parts[0].toInt(), parts[1].toInt()};
}

// Shows w maximised on screen as the window the user works in: active, with
// the mouse over it. False when it did not come up or stay active.
inline bool WorkOnScreen(QWidget *w, QScreen *screen)
{
    w->setScreen(screen);
    w->setGeometry(screen->availableGeometry());
    w->showMaximized();
    if (!QTest::qWaitForWindowExposed(w) || !ActivateWindow(w))
        return false;
    QCursor::setPos(screen->availableGeometry().center());
    return true;
}

// A test's main: the offscreen screens of sizes, then the test object's run.
template <class Test>
int RunOnScreens(const QList<QSize> &sizes, int argc, char **argv)
{
    UseOffscreenScreens(sizes);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
