#pragma once
// The application object. An exception that escapes an event handler ends up
// here: its message is shown by the default error box and the program goes on.
#include <QApplication>
#include <functional>

class QmApplication : public QApplication
{
public:
    QmApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows a failure that no window handled (the application's default error box).
void ShowDefaultError(const QString &message);
// Replaces how the default error box is shown (tests record instead of showing).
void SetDefaultErrorHandler(std::function<void(const QString &)> handler);
// Shows the message of the exception being handled; call inside a catch block.
// A database failure worded in the program's plain words also leaves a line
// in the error log with SQLite's own (LogCurrentDatabaseFailure).
void ShowCurrentException();
// For the database failure being handled whose message is the program's plain
// words: one error-log line ending with SQLite's text. Call inside a catch block.
void LogCurrentDatabaseFailure();
// The message of the exception being handled; call inside a catch block.
QString CurrentExceptionMessage();
