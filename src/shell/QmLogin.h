#pragma once
// The login that starts every run: the user picks his name and types his
// password. A login sets the current user for the run; a start-up login that
// ends without one frees the main window, which ends the program.
#include "QmModal.h"

#include <functional>

class QComboBox;
struct QmDbProblem;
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

    // When set, damage of the database that the login meets (in the user
    // list, the password, the login's own rows) closes the dialog and is
    // handed over here instead of reaching the default error box.
    std::function<void(const QmDbProblem &)> OnDatabaseDamage;

    // Checks the password and logs in. A login whose own record (the last
    // user, the log row) the disk refuses goes on after one warning that
    // nothing new can be saved.
    void Button1Click();

protected:
    void PrepareShow() override;
    void FormCreate() override;   // the picture only
    void FormShow() override {}   // no opening animation

private:
    void showHint(const QString &text);
};

// How the start-up's login ended.
enum class QmLoginEnd {
    LoggedIn,
    Cancelled,   // the user closed the login
    Failed,      // the database could not serve the login and was not restored
};

// Start-up: shows the login. Damage of the database found before anyone has
// logged in is logged and offered for restore (the newest day backup,
// another file, or quitting); after a restore the login shows again. Any
// other failure to prepare the login is shown once. Unless someone logged in,
// the main window is freed.
QmLoginEnd RunStartupLogin();
