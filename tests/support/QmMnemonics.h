#pragma once
// The Alt+letter keys a shown window offers: the underlined letters of its
// buttons, check boxes, labels with a buddy, group boxes and tab pages, and
// the shortcuts of the actions it shows (tool bars, menus, the window). One
// letter held by two controls of a window is a clash: the key then only moves
// the focus between them.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace qm_mnemonics {

inline QString keyOf(const QString &text)
{
    return QKeySequence::mnemonic(text).toString(QKeySequence::PortableText);
}

// Whether the action is there for the user: shown by a widget of window, or
// added to the window itself.
inline bool shownIn(const QAction *action, const QWidget *window)
{
    for (const QObject *o : action->associatedObjects()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (w && w->window() == window && w->isVisible())
            return true;
    }
    return false;
}

} // namespace qm_mnemonics

// Each Alt key of window with the controls that hold it, by their captions
// ("Alt+X" -> {"退出(&X)"}); an action shown in several places is one control.
inline QMap<QString, QStringList> WindowMnemonics(QWidget *window)
{
    using namespace qm_mnemonics;
    QMap<QString, QList<const QObject *>> holders;
    QMap<QString, QStringList> keys;
    const auto add = [&](const QString &key, const QObject *holder, const QString &caption) {
        if (!key.startsWith(QStringLiteral("Alt+")) || holders[key].contains(holder))
            return;
        holders[key] << holder;
        keys[key] << caption;
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (auto *tool = qobject_cast<QToolButton *>(w); tool && tool->defaultAction())
            continue;   // its action counts
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(keyOf(b->text()), b, b->text());
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            add(keyOf(l->text()), l, l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(keyOf(g->title()), g, g->title());
        else if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i))
                    add(keyOf(tabs->tabText(i)), tabs, tabs->tabText(i));
    }
    for (QAction *a : window->findChildren<QAction *>()) {
        if (!a->isEnabled() || !shownIn(a, window))
            continue;
        for (const QKeySequence &k : a->shortcuts())
            add(k.toString(QKeySequence::PortableText), a, a->text());
    }
    return keys;
}

// The keys of window held by more than one control, as "Alt+U: 弃核(&U), 全弃(&U)".
inline QStringList MnemonicClashes(QWidget *window)
{
    QStringList clashes;
    const QMap<QString, QStringList> keys = WindowMnemonics(window);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (it.value().size() > 1)
            clashes << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    return clashes;
}
