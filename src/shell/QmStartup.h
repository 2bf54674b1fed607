#pragma once
// The program's start-up, from the first instruction to the message loop:
// date formats, the application, the splash while the main window, the print
// host and the data module are made, the login, then the main window until
// it is closed.
#include <QString>
#include <functional>

class QWidget;

struct QmStartupOptions
{
    // The program folder; empty for the executable's own folder (tests and
    // the start-up benchmark run the real start-up on a folder of their own).
    QString programFolder;
    // Runs once, when the login dialog is first painted.
    std::function<void(QWidget *login)> loginPainted;
};

// The whole run: the process-wide date formats, the application object, then
// QmStartup. Answers the process's exit code.
int QmRunProgram(int &argc, char **argv, const QmStartupOptions &options = {});

// Everything once the application object exists. Answers the exit code: 1
// when Config.xml could not be written (after its error box) or the database
// could not serve the start or the login (after its one message, or the offer
// to restore a backup was declined), 0 when the login was cancelled (no
// window is shown and no loop runs), else the loop's code.
int QmStartup(const QmStartupOptions &options = {});
