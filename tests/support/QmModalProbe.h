#pragma once
// Drives a modal dialog from a test: inspect runs once the next modal dialog
// is up; a dialog still open afterwards is rejected so the test never hangs.
// A probe given a context stops looking when the context goes, so a dialog
// that never opened cannot leave it to catch a later test's dialog.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

inline void OnNextModal(QObject *context, std::function<void(QDialog *)> inspect, int attempts = 200)
{
    QTimer::singleShot(attempts == 200 ? 0 : 10, context, [context, inspect, attempts] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attempts > 0)
                OnNextModal(context, inspect, attempts - 1);
            return;
        }
        QPointer<QDialog> guard(dialog);
        inspect(dialog);
        if (guard && guard->isVisible())
            guard->reject();
    });
}

inline void OnNextModal(std::function<void(QDialog *)> inspect, int attempts = 200)
{
    OnNextModal(qApp, std::move(inspect), attempts);
}

// Makes w the active window (shortcuts and clicks reach the active window
// only) and waits until activations still on their way (a modal window's own,
// requested when it was shown) have passed. False when it did not stay active.
inline bool ActivateWindow(QWidget *w)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        w->activateWindow();
        if (QTest::qWaitForWindowActive(w)) {
            QTest::qWait(60);
            if (w->isActiveWindow())
                return true;
        }
    }
    return false;
}
