#pragma once
// Drives a modal dialog from a test: inspect runs once the next modal dialog
// is up; a dialog still open afterwards is rejected so the test never hangs.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

inline void OnNextModal(std::function<void(QDialog *)> inspect, int attempts = 200)
{
    QTimer::singleShot(attempts == 200 ? 0 : 10, [inspect, attempts] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attempts > 0)
                OnNextModal(inspect, attempts - 1);
            return;
        }
        QPointer<QDialog> guard(dialog);
        inspect(dialog);
        if (guard && guard->isVisible())
            guard->reject();
    });
}
