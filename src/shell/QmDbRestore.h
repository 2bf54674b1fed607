#pragma once
// Restoring the database from a copy the user picks: the maintenance dialog's
// "数据恢复" and the main window's restore action run this one sequence.
#include <QString>
#include <functional>

class QWidget;

// Asks for a database copy (starting in the program folder, showing "*.dtd"
// files). A chosen name with "dtd" in it, confirmed with OK, closes the
// connection and restores from it; anything else leaves everything as it was.
void RestoreChosenDatabase(QWidget *parent = nullptr);
// The copy the user chose (the file dialog as above); empty when cancelled or
// when the name lacks "dtd".
QString ChooseRestoreFile(QWidget *parent = nullptr);

// How the copy is chosen: answers the chosen path, or an empty text when the
// user cancelled. Tests answer without a dialog; an empty function restores
// the file-open dialog. Answers the chooser installed before.
using QmRestoreFileChooser = std::function<QString(QWidget *parent, const QString &folder, const QString &filter)>;
QmRestoreFileChooser SetRestoreFileChooser(QmRestoreFileChooser chooser);
