#pragma once
// Typing as a person does: Latin letters and digits key by key, Chinese
// through the input method, which hands over the chosen characters at once.
#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

inline void TypeByKeys(QWidget *w, const QString &text)
{
    QString keys;
    const auto flush = [&] {
        if (!keys.isEmpty())
            QTest::keyClicks(w, keys);
        keys.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            keys += c;
            continue;
        }
        flush();
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(w, &commit);
    }
    flush();
}

// Keys into whatever has the focus, as the keyboard sends them.
inline QWidget *Focused()
{
    return QApplication::focusWidget();
}

inline void PressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(Focused(), key, mods);
}

inline void TypeIntoFocus(const QString &text)
{
    if (!text.isEmpty())
        QTest::keyClicks(Focused(), text);
}

// A button's mnemonic (Alt and its letter): the button clicks after its short
// press animation, which a loaded machine may stretch well past its 100 ms;
// waits until no button is held down any more (the click has happened).
inline void PressAlt(Qt::Key key)
{
    PressKey(key, Qt::AltModifier);
    QTest::qWait(150);
    const bool released = QTest::qWaitFor(
        [] {
            const QWidgetList widgets = QApplication::allWidgets();
            return std::none_of(widgets.cbegin(), widgets.cend(), [](QWidget *w) {
                auto *button = qobject_cast<QAbstractButton *>(w);
                return button && button->isDown();
            });
        },
        10000);
    if (!released)
        qWarning("PressAlt: a button is still held down");
}

// Tab (or Shift+Tab) until target has the focus; false when it never gets it.
inline bool TabTo(QWidget *target, bool back = false)
{
    for (int i = 0; i < 25 && Focused() != target; ++i)
        PressKey(back ? Qt::Key_Backtab : Qt::Key_Tab);
    return Focused() == target;
}
