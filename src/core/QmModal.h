#pragma once
// The base of every dialog of the program. It gives each one the same rules:
// shown modally and freed when it closes, Esc closes it, the user's font
// choice, a user-log row for every dialog opened after the login (a row that
// cannot be written goes to the error log instead, and the dialog opens), and
// the opening animation.
//
// A dialog is made by TFrmQmModal::Create<T>(...), which runs the create step
// once T has built its widgets and caption (a base constructor cannot see
// them), and shown by ShowAndFree(), which runs PrepareShow() first and frees
// the dialog on every path. Shown any other way, it frees itself when it
// closes (Qt::WA_DeleteOnClose): hold it by QPointer, never on the stack. Every dataset a dialog owns reads through the
// program's one connection (TQmQuery has no other), so nothing here wires it.
#include <QDialog>
#include <QString>
#include <utility>

class QKeyEvent;
class QScreen;

class TFrmQmModal : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmQmModal(QWidget *parent = nullptr);
    ~TFrmQmModal() override;

    // Constructs T and runs its create step. A failing create step frees the
    // dialog and reaches the caller.
    template <class T, class... Args>
    static T *Create(Args &&...args)
    {
        T *form = new T(std::forward<Args>(args)...);
        static_cast<TFrmQmModal *>(form)->runCreate();
        return form;
    }

    // PrepareShow, then the modal loop; the dialog is freed when the loop ends
    // and also when the preparation raises (the error then reaches the caller).
    // Answers the dialog's result (Accepted or Rejected).
    int ShowAndFree();

    // Names the help page that F1 opens in this dialog; a dialog without one
    // has no F1 help.
    void SetHelpPage(const QString &pageId, const QString &title);

protected:
    // The dialog's own preparation before it is shown.
    virtual void PrepareShow() {}
    // Runs once after construction: the font choice (cnBoolFont), title-bar
    // buttons (system menu and maximise, no minimise), and the user-log row
    // with the caption once a user is logged in; a row that cannot be written
    // is logged in the error log and the dialog goes on.
    virtual void FormCreate();
    // Runs when the dialog is shown: the opening animation (vnAnimateForm),
    // else centred on the desktop.
    virtual void FormShow();
    // Sees every key press in the dialog before the focused control does;
    // answer true when the key is used up. Esc closes the dialog; F1 opens
    // the help page when the dialog has one (a failure there goes to the
    // default error box).
    virtual bool FormKeyPress(QKeyEvent *event);
    // Runs whenever the dialog closes (button, Esc or close box).
    virtual void FormClose() {}

    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    friend class QmKeyPreview;
    void runCreate();

    QString m_helpPage, m_helpTitle;
};

// The opening animation's length in milliseconds: 300 for a form as wide as
// the screen is high, in proportion otherwise.
int AnimateDuration(int formWidth, int screenHeight);
// The screen a window opens on: its parent's, else the one under the mouse
// cursor (where the user works), else the window's own.
QScreen *OpeningScreen(const QWidget *form);
// The size a window opens at: its own size grown to what its layout asks for
// (a list as wide as its columns), no larger than the available area less the
// window frame.
QSize FittedSize(QSize size, QSize wanted, QSize available, QSize frame);
// Every window opens fitting the screen it opens on (OpeningScreen): sized by
// FittedSize there, its frame moved inside the available area where it lies
// partly outside; a maximised window takes the available area (where no
// window manager maximises it), a full-screen one is left. Done before and
// after each dialog's show step; a window shown another way calls it itself.
void FitToScreen(QWidget *form);
// Centres form (frame included) in the available area of its opening screen,
// at the size FitToScreen gives it; false, leaving it, for a maximised form.
// Windows are placed by their frame: before a window is decorated, the frame
// is that of the program's other windows.
bool CentreOnScreen(QWidget *form);
// Fits form again (FitToScreen) once the window system has decorated it, when
// its real frame reaches past the available area. Done for every dialog when
// it shows; a window shown another way calls it itself.
void KeepFrameOnScreen(QWidget *form);
// Centres form on its screen and grows it from its centre (a geometry
// animation, the child "AnimateShowForm" of the form while it runs); a
// maximised form is left as it is.
void AnimateShowForm(QWidget *form);
