#pragma once
// The tool bar of the list windows (the catalogue, the member list...): the
// window's actions in the order the window names them, with separators and
// the drop-down "打印功能"; pictures above the captions while vnBoolPic is on,
// the captions alone otherwise. The same action draws the same picture in
// every list window.
#include <QList>
#include <QStringList>

class QAction;
class QIcon;
class QObject;
class QStyle;
class QToolBar;
class QToolButton;
class QWidget;

// An action of window named name; the underlined letter of its caption works
// as Alt+letter anywhere in the window, as on a button.
QAction *NewListAction(QWidget *window, const char *name, const QString &caption);
// The drop-down "打印功能" (BtnPrintMenu, its menu PopPrint): design, preview, print.
QToolButton *NewPrintMenuButton(QWidget *parent, QAction *design, QAction *preview, QAction *print);
// Fills bar from names, left to right: "|" a separator, "PrintMenu" the
// printMenu button, any other name an action that is a direct child of one
// of owners (searched in order); a name none of them has raises EQmError.
void FillListToolBar(QToolBar *bar, const QStringList &names, const QList<QObject *> &owners,
                     QToolButton *printMenu);
// The picture of a list window's action (or of "PrintMenu"): the desktop
// theme's, else the style's.
QIcon ListActionIcon(const QString &name, const QStyle *style);
