#pragma once
// The program's message boxes. Every box goes through one replaceable service,
// so tests script the answers and see what would have been shown.
#include <QString>

class QWidget;

// Answers of the boxes, as callers compare them (the codes of the classic
// message box: OK 1, Cancel 2, Yes 6, No 7).
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

enum class QmMsgKind { Error, Warning, Info, Question };
enum class QmMsgButtons { Ok, YesNo, OkCancel, YesNoCancel };

// Shows one box and answers the pressed button's code. Closing the box or Esc
// answers IdCancel where the box has a Cancel button.
class QmMessageService
{
public:
    virtual ~QmMessageService() = default;
    virtual int show(QmMsgKind kind, const QString &caption, const QString &text, QmMsgButtons buttons,
                     int defaultButton) = 0;
    // The desktop's warning sound, with a notice the window shows itself.
    virtual void beep();
};

// Replaces the service (not owned); nullptr restores the real message boxes.
// Answers the service that was installed before.
QmMessageService *SetMessageService(QmMessageService *service);
QmMessageService *MessageService();

void ShowError(const QString &msg);     // "错误"
void ShowWarning(const QString &msg);   // "警告"
void ShowInfo(const QString &msg);      // "信息"
bool AskYesNo(const QString &msg);      // "询问", Yes default; true for Yes
bool AskOkCancel(const QString &msg, bool defaultOk = true);
// IdYes (6), IdNo (7) or IdCancel (2, also Esc and the close box).
int AskYesNoCancel(const QString &msg, bool defaultYes = true);

// The warning sound, for a notice a window shows without a box.
void Beep();

// Focuses control when it can take the focus, then raises EQmError(msg): the
// caller's handler or the default error box shows it.
[[noreturn]] void RaiseQmError(const QString &msg, QWidget *control = nullptr);
