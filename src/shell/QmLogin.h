#pragma once
// The login that starts every run: the user picks his name and types his
// password. A login sets the current user for the run; closing the dialog
// without one frees the main window, which ends the program.
#include "QmModal.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TQmBanner;

class TFrmQmLogin : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmLogin(QWidget *parent = nullptr);

    TQmBanner *Image1;
    QLabel *Lhint;
    QComboBox *CBUser;
    QLineEdit *EdPassWord;
    QPushButton *Button1;     // "登录"
    QPushButton *btncancel;   // "取消"

    void Button1Click();

protected:
    void PrepareShow() override;
    void FormCreate() override;   // the picture only
    void FormShow() override {}   // no opening animation
    void FormClose() override;

private:
    void showHint(const QString &text);
    bool m_loggedIn = false;
};

// Start-up: shows the login; when it ends without a login (cancelled, or the
// database could not be read) the main window is freed. Answers whether the
// main window is still there to be shown.
bool RunStartupLogin();
