#pragma once
// Window pictures for looking at a layout: written only when QM_SHOT_DIR names
// a folder (run the test under Xvfb with QT_QPA_PLATFORM=xcb for real fonts).
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

inline void SaveShot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("QM_SHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(dir);
    // A grid widens a column to its text while it paints and paints again
    // after: the picture is taken once that has settled.
    for (int i = 0; i < 8; ++i) {
        window->grab();
        QApplication::processEvents();
    }
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}
