/*
 * Builds the tool bar of a list window from an ordered list of names. Actions are made as named
 * children of the window, and the print actions are gathered under one drop-down button.
 * FillListToolBar looks each name up among the given owners and places the action, a separator or
 * that button. When vnBoolPic is set, it gives every named action the picture that ListActionIcon
 * finds for its name. The same name always gets the same picture.
 */
#include "KipListToolBar.h"

#include "QmDefine.h"
#include "QmErrors.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

QAction *NewListAction(QWidget *window, const char *name, const QString &caption)
{
    // The window owns the action. The object name set next is what FillListToolBar and
    // ListActionIcon look it up by.
    auto *action = new QAction(caption, window);
    action->setObjectName(QLatin1String(name));
    // Tool buttons show the caption without its accelerator: the key is the action's.
    action->setShortcut(QKeySequence::mnemonic(caption));
    // Added to the window so that the shortcut fires while any widget of the window has focus,
    // even when no tool bar shows the action.
    window->addAction(action);
    return action;
}

QToolButton *NewPrintMenuButton(QWidget *parent, QAction *design, QAction *preview, QAction *print)
{
    // The menu and the button are both children of parent and go with it.
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopPrint"));
    menu->addAction(design);
    menu->addAction(preview);
    menu->addAction(print);
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("BtnPrintMenu"));
    button->setText(QStringLiteral("打印功能"));
    button->setMenu(menu);
    // InstantPopup opens the menu on any click; the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

void FillListToolBar(QToolBar *bar, const QStringList &names, const QList<QObject *> &owners, QToolButton *printMenu)
{
    // Cleared first so that filling the same bar again does not append a second set.
    bar->clear();
    for (const QString &name : names) {
        if (name == QLatin1String("|")) {
            bar->addSeparator();
            continue;
        }
        if (name == QLatin1String("PrintMenu")) {
            bar->addWidget(printMenu);
            continue;
        }
        QAction *action = nullptr;
        // Owners are searched in the order given and the first match wins, so an action of an
        // earlier owner hides one of the same name further on. Grandchildren are not searched.
        for (QObject *owner : owners) {
            if ((action = owner->findChild<QAction *>(name, Qt::FindDirectChildrenOnly)))
                break;
        }
        if (!action)
            throw EQmError(QStringLiteral("工具栏没有动作 %1").arg(name));
        bar->addAction(action);
    }
    // vnBoolPic decides both the button look and whether pictures are set at all. The print button
    // is a widget, not an action, so it needs the style set on it too.
    const Qt::ToolButtonStyle look = vnBoolPic ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly;
    bar->setToolButtonStyle(look);
    if (printMenu)
        printMenu->setToolButtonStyle(look);
    // Text-only bars skip the icon pass; a text-only style does not draw icons anyway.
    if (!vnBoolPic)
        return;
    for (QAction *action : bar->actions()) {
        // Only actions with an object name get a picture, since the name is the lookup key.
        if (!action->isSeparator() && !action->objectName().isEmpty())
            action->setIcon(ListActionIcon(action->objectName(), bar->style()));
    }
    if (printMenu)
        printMenu->setIcon(ListActionIcon(QStringLiteral("PrintMenu"), bar->style()));
}

QIcon ListActionIcon(const QString &name, const QStyle *style)
{
    // One row per action name: the desktop theme's icon name, and the style's standard pixmap used
    // when the theme has none.
    struct Picture
    {
        const char *action;
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    // The comparison is exact and case-sensitive, so differently cased names such as ActExit and
    // Actexit each need their own row.
    static constexpr Picture pictures[] = {
        {"ActAdd", "list-add", QStyle::SP_FileIcon},
        {"ActMod", "document-properties", QStyle::SP_FileDialogStart},
        {"Actdel", "edit-delete", QStyle::SP_TrashIcon},
        {"ActCopy", "edit-copy", QStyle::SP_FileLinkIcon},
        {"ActShow", "document-open", QStyle::SP_DialogOpenButton},
        {"ActRef", "view-refresh", QStyle::SP_BrowserReload},
        {"ActBaseData", "accessories-dictionary", QStyle::SP_FileDialogInfoView},
        {"PrintMenu", "document-print-preview", QStyle::SP_FileDialogDetailedView},
        {"ActPrint", "document-print", QStyle::SP_FileDialogListView},
        {"ActMode", "view-list-tree", QStyle::SP_DirIcon},
        {"ActFindAll", "edit-find", QStyle::SP_FileDialogContentsView},
        {"Acthydhlp", "emblem-favorite", QStyle::SP_DialogApplyButton},
        {"ActExit", "application-exit", QStyle::SP_DialogCloseButton},
        {"ActYpQyDj", "mail-mark-important", QStyle::SP_MessageBoxWarning},
        {"Actexit", "application-exit", QStyle::SP_DialogCloseButton},
        // The bill entry windows.
        {"ActSpjkRef", "view-refresh", QStyle::SP_BrowserReload},
        {"ActPrintDesign", "document-page-setup", QStyle::SP_FileDialogDetailedView},
        {"ActPrintHis", "document-print", QStyle::SP_FileDialogListView},
        {"Actspjk", "x-office-address-book", QStyle::SP_FileDialogContentsView},
        {"ActGys", "system-users", QStyle::SP_DirHomeIcon},
        {"ActYpqycx", "dialog-warning", QStyle::SP_MessageBoxWarning},
        {"ActModeCg", "document-edit", QStyle::SP_DialogOpenButton},
        {"ActNewDj", "document-new", QStyle::SP_FileIcon},
        {"ActCgrkCx", "edit-undo", QStyle::SP_ArrowBack},
        {"Actsave", "document-save", QStyle::SP_DialogSaveButton},
        {"ActQry", "document-preview", QStyle::SP_FileDialogInfoView},
    };
    // A linear scan that takes the first row whose name matches. An unknown name gets the generic
    // right arrow, so it still shows a picture.
    for (const Picture &p : pictures) {
        if (name == QLatin1String(p.action))
            return QIcon::fromTheme(QLatin1String(p.theme), style->standardIcon(p.fallback));
    }
    return style->standardIcon(QStyle::SP_ArrowRight);
}
