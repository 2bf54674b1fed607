/*
 * Every message box of the program goes through MessageService(), which answers an installed
 * replacement or else a function-local QmBoxMessageService. The show helpers below only choose the
 * kind, caption, buttons and default code. The box service maps the kind and buttons onto a
 * QMessageBox, renames its buttons from kButtons and runs it modally. It then maps the pressed
 * button back to the same table's codes; without a QApplication it prints the text and answers the
 * default instead.
 */
#include "QmMessages.h"

#include "QmErrors.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Each entry pairs a box button with the code callers compare and its caption, so one table serves
// both renaming and answering.
struct ButtonInfo
{
    QMessageBox::StandardButton button;
    int code;
    const char *text;
};

// The buttons' captions: those a Chinese desktop gives its own message boxes.
constexpr ButtonInfo kButtons[] = {
    {QMessageBox::Ok, IdOk, "确定"},
    {QMessageBox::Cancel, IdCancel, "取消"},
    {QMessageBox::Yes, IdYes, "是(&Y)"},
    {QMessageBox::No, IdNo, "否(&N)"},
};

QMessageBox::StandardButtons standardButtons(QmMsgButtons buttons)
{
    switch (buttons) {
    case QmMsgButtons::Ok:
        return QMessageBox::Ok;
    case QmMsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case QmMsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case QmMsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // Reached only for a value outside the enumeration; such a box gets a single OK.
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(QmMsgKind kind)
{
    switch (kind) {
    case QmMsgKind::Error:
        return QMessageBox::Critical;
    case QmMsgKind::Warning:
        return QMessageBox::Warning;
    case QmMsgKind::Info:
        return QMessageBox::Information;
    case QmMsgKind::Question:
        return QMessageBox::Question;
    }
    // Likewise an unknown kind gets no icon.
    return QMessageBox::NoIcon;
}

// The real boxes: application-modal, owned by the window in front, text shown as is.
class QmBoxMessageService : public QmMessageService
{
public:
    int show(QmMsgKind kind, const QString &caption, const QString &text, QmMsgButtons buttons,
             int defaultButton) override
    {
        // A plain QCoreApplication, or none at all, has no windows. The text goes to qWarning and
        // the caller gets its default answer as if it had been pressed.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            // No window system (a console tool): the text still reaches someone.
            qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
            return defaultButton;
        }
        // A box owned by the modal dialog in front stays above it. With no window active the owner
        // is null and the box stands alone.
        QWidget *owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        QMessageBox box(boxIcon(kind), caption, text, standardButtons(buttons), owner);
        // Plain text, so a message containing "<" shows as written rather than as markup.
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        for (const ButtonInfo &b : kButtons) {
            if (QAbstractButton *button = box.button(b.button)) {
                button->setText(QString::fromUtf8(b.text));
                // The default is set only when its code names a button the box has. For example,
                // AskYesNoCancel(msg, false) passes IdNo, 7, and No becomes the default.
                if (b.code == defaultButton)
                    box.setDefaultButton(b.button);
            }
        }
        // Esc and the close box answer Cancel where there is one; without it
        // QMessageBox picks No or the single OK.
        if (box.button(QMessageBox::Cancel))
            box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
        // With no button clicked, the standard button is NoButton, which matches no table entry
        // and falls through to the end.
        const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
        for (const ButtonInfo &b : kButtons) {
            if (b.button == pressed)
                return b.code;
        }
        // In that case a box with Cancel answers IdCancel and any other box answers the default
        // code.
        return box.button(QMessageBox::Cancel) ? IdCancel : defaultButton;
    }
};

} // namespace

void QmMessageService::beep()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

namespace {

QmMessageService *&currentService()
{
    // The pointer is not owned: whoever installs a service must restore the previous one before
    // that service is destroyed.
    static QmMessageService *service = nullptr;
    return service;
}

int showBox(QmMsgKind kind, const char *caption, const QString &msg, QmMsgButtons buttons, int defaultButton)
{
    // Captions are passed as UTF-8 literals and converted here.
    return MessageService()->show(kind, QString::fromUtf8(caption), msg, buttons, defaultButton);
}
} // namespace

QmMessageService *SetMessageService(QmMessageService *service)
{
    QmMessageService *previous = currentService();
    currentService() = service;
    return previous;
}

QmMessageService *MessageService()
{
    // The real boxes are built on first use and serve whenever no replacement is installed.
    static QmBoxMessageService boxes;
    return currentService() ? currentService() : &boxes;
}

void Beep()
{
    MessageService()->beep();
}

void ShowError(const QString &msg)
{
    showBox(QmMsgKind::Error, "错误", msg, QmMsgButtons::Ok, IdOk);
}

void ShowWarning(const QString &msg)
{
    showBox(QmMsgKind::Warning, "警告", msg, QmMsgButtons::Ok, IdOk);
}

void ShowInfo(const QString &msg)
{
    showBox(QmMsgKind::Info, "信息", msg, QmMsgButtons::Ok, IdOk);
}

bool AskYesNo(const QString &msg)
{
    return showBox(QmMsgKind::Question, "询问", msg, QmMsgButtons::YesNo, IdYes) == IdYes;
}

bool AskOkCancel(const QString &msg, bool defaultOk)
{
    return showBox(QmMsgKind::Question, "询问", msg, QmMsgButtons::OkCancel, defaultOk ? IdOk : IdCancel) == IdOk;
}

int AskYesNoCancel(const QString &msg, bool defaultYes)
{
    return showBox(QmMsgKind::Question, "询问", msg, QmMsgButtons::YesNoCancel, defaultYes ? IdYes : IdNo);
}

void RaiseQmError(const QString &msg, QWidget *control)
{
    // "Can take the focus": shown on screen, enabled, and accepting focus.
    if (control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
    // The throw happens whether or not the focus moved, so the function never returns.
    throw EQmError(msg);
}
