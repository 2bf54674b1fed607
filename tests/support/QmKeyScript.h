#pragma once
// Keys as a barcode scanner and a cashier send them. A scanner types a code
// and Enter in about 70 ms and the next scan follows at once, whatever the
// program did with the last one: each key of a script goes to the focused
// widget of the window in front as soon as the event loop runs again (also
// inside a modal loop that a key opened, so that a box shown by one key takes
// the keys that follow, as on a desktop), never waiting for the program. Only
// the steps a person takes with a look at the screen (a dialog being up)
// wait for what they look for.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

class QmKeyScript : public QObject
{
public:
    // home: the window whose focused widget takes the keys while no window
    // is active (the offscreen platform does not hand the activation back
    // when a dialog closes).
    explicit QmKeyScript(QWidget *home) : m_home(home) {}

    void type(const QString &text)
    {
        for (const QChar c : text)
            m_steps.enqueue({[this, c] { QTest::keyClick(target(), c.toLatin1()); }});
    }
    void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        m_steps.enqueue({[this, key, mods] { QTest::keyClick(target(), key, mods); }});
    }
    void scan(const QString &code)
    {
        type(code);
        key(Qt::Key_Return);
    }
    // A mouse action or the like: the script goes on at once, also while a
    // dialog it opened is up.
    void act(std::function<void()> action) { m_steps.enqueue({std::move(action)}); }
    // A step that runs to its end before the next (a look, a wait for a
    // window to become active).
    void then(std::function<void()> step) { m_steps.enqueue({std::move(step), {}, true}); }
    // Holds the script until ready answers true.
    void waitFor(std::function<bool()> ready) { m_steps.enqueue({{}, std::move(ready)}); }

    // Runs the script; false when it did not end within ms (what was left is
    // dropped). Dialogs still up when it ends are closed and named in
    // leftOpen, so that a test never hangs on one.
    bool run(int ms)
    {
        m_deadline.setRemainingTime(ms);
        m_done = false;
        QTimer::singleShot(0, this, [this] { tick(); });
        while (!m_done)
            QTest::qWait(5);
        return !m_expired;
    }

    QStringList leftOpen;

private:
    struct Step
    {
        std::function<void()> action;
        std::function<bool()> ready = {};
        bool whole = false;
    };

    QWidget *target() const
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal->focusWidget() ? modal->focusWidget() : modal;
        if (QWidget *focused = QApplication::focusWidget())
            return focused;
        return m_home && m_home->focusWidget() ? m_home->focusWidget() : m_home.data();
    }

    void next(int ms = 0)
    {
        QTimer::singleShot(ms, this, [this] { tick(); });
    }

    void tick()
    {
        if (m_deadline.hasExpired() && !m_steps.isEmpty()) {
            m_expired = true;
            m_steps.clear();
        }
        if (m_steps.isEmpty()) {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                leftOpen << modal->windowTitle();
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
                next();
                return;
            }
            m_done = true;
            return;
        }
        if (const Step &head = m_steps.head(); head.ready) {
            if (!head.ready()) {
                next(5);
                return;
            }
            m_steps.dequeue();
            next();
            return;
        }
        const Step step = m_steps.dequeue();
        if (step.whole) {
            step.action();
            next();
            return;
        }
        // Before the key: should it open a modal loop, the script goes on inside.
        next();
        step.action();
    }

    QPointer<QWidget> m_home;
    QQueue<Step> m_steps;
    QDeadlineTimer m_deadline;
    bool m_done = false;
    bool m_expired = false;
};
