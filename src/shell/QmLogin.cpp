/*
 * Runs the login that begins each run. TFrmQmLogin fills its user list on every showing, checks
 * the chosen user's password and logs in. Database damage met on the way goes to OnDatabaseDamage,
 * and the dialog closes rejected. RunStartupLogin shows a fresh dialog on each pass and takes
 * damage either from that callback or from an exception while the dialog is prepared. It then
 * offers a restore, and after a restore it loops back to a new login. TUserBox moves focus to the
 * password whenever its drop-down closes.
 */
#include "QmLogin.h"

#include "QmDbRescue.h"
#include "QmDefine.h"
#include "QmGuard.h"
#include "QmMain.h"
#include "QmMessages.h"
#include "QmPWEd.h"
#include "QmPicRes.h"
#include "QmSchema.h"
#include "QmShellDialog.h"
#include "QmUsers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace {

QString databaseFile()
{
    return AppPath + QStringLiteral("Qmdb.dtd");
}

// A user list that reports when its drop-down closes, however it was closed.
class TUserBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> OnCloseUp;

    // hidePopup runs for each way the list closes (picking an item, Escape, a click outside), so
    // the password gets focus after all of them.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (OnCloseUp)
            QmGuarded(OnCloseUp);
    }
};

} // namespace

TFrmQmLogin::TFrmQmLogin(QWidget *parent)
    : TFrmQmModal(parent)
{
    SetHelpPage(QStringLiteral("101"), QStringLiteral("用户登录"));
    setObjectName(QStringLiteral("FrmQmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    QFont font(QStringLiteral("新宋体"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(407, 206);

    Image1 = new TQmBanner(this, 104);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 407, 104);

    auto *userLabel = new QLabel(QStringLiteral("用户名"), this);
    userLabel->setGeometry(40, 118, 48, 24);
    auto *passwordLabel = new QLabel(QStringLiteral("密  码"), this);
    passwordLabel->setGeometry(40, 150, 48, 24);

    auto *users = new TUserBox(this);
    CBUser = users;
    CBUser->setObjectName(QStringLiteral("CBUser"));
    CBUser->setEditable(false);
    CBUser->setGeometry(92, 118, 180, 24);
    userLabel->setBuddy(CBUser);

    EdPassWord = new QLineEdit(this);
    EdPassWord->setObjectName(QStringLiteral("EdPassWord"));
    MaskPasswordEdit(EdPassWord);
    EdPassWord->setGeometry(92, 150, 180, 24);
    passwordLabel->setBuddy(EdPassWord);

    Lhint = new QLabel(this);
    Lhint->setObjectName(QStringLiteral("Lhint"));
    Lhint->setGeometry(92, 180, 180, 20);
    Lhint->setStyleSheet(QStringLiteral("color: red;"));

    Button1 = new QPushButton(QStringLiteral("登录"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setGeometry(292, 117, 80, 26);
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->setAutoDefault(false);
    btncancel->setGeometry(292, 149, 80, 26);

    QmConnect(Button1, &QPushButton::clicked, this, &TFrmQmLogin::Button1Click);
    QmConnect(btncancel, &QPushButton::clicked, this, [this] { reject(); });
    QmConnect(EdPassWord, &QLineEdit::textEdited, this, [this] { Lhint->clear(); });
    // Selecting everything lets the newly typed password replace what was there.
    users->OnCloseUp = [this] {
        EdPassWord->selectAll();
        EdPassWord->setFocus();
    };
}

void TFrmQmLogin::FormCreate()
{
    // A login dialog without a title-bar button: only "登录" or "取消" ends it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    try {
        Image1->setPixmap(LoadPicBitmap(QStringLiteral("Login")));
    } catch (...) {
        // The login still opens without its picture.
        ShowCurrentException();
    }
}

void TFrmQmLogin::PrepareShow()
{
    setWindowTitle(QStringLiteral("用户登录"));
    EdPassWord->clear();
    MaskPasswordEdit(EdPassWord);
    CBUser->clear();
    EnsureFirstAdministrator();
    for (const QmUserEntry &entry : LoginUserList())
        CBUser->addItem(entry.text, entry.code);
    if (CBUser->count() > 0) {
        // The last login is matched by exact text. When it is not in the list, the first user is
        // chosen.
        const int last = CBUser->findText(LastLoginEntry(), Qt::MatchExactly);
        CBUser->setCurrentIndex(last >= 0 ? last : 0);
    }
    EdPassWord->setFocus();
}

void TFrmQmLogin::Button1Click()
{
    // The hash takes a moment: the hint is painted before it is checked.
    showHint(QStringLiteral("验证密码..."));
    // With no user chosen, focus goes to the list and the hint stays as it was set above.
    if (CBUser->currentIndex() < 0) {
        CBUser->setFocus();
        return;
    }
    const QString code = CBUser->currentData().toString();
    QString unrecorded;
    try {
        if (!CheckUserPassword(code, EdPassWord->text())) {
            showHint(QStringLiteral("密码错误..."));
            EdPassWord->selectAll();
            EdPassWord->setFocus();
            return;
        }
        // A non-empty answer is the warning shown below, before the dialog accepts.
        unrecorded = LoginUser(code);
    } catch (const EDatabaseError &e) {
        // This handles only an error that ProblemOfFailure judges to be damage of this file, and
        // only when a handler is set. Every other error is rethrown.
        const auto problem = ProblemOfFailure(e, databaseFile());
        if (!problem || !OnDatabaseDamage)
            throw;
        // Nobody can work on a damaged file: the start-up offers a backup.
        Lhint->clear();
        OnDatabaseDamage(*problem);
        // The dialog is rejected after the problem has been handed on. In RunStartupLogin that
        // leaves nobody logged in and the damage recorded, so the restore is offered there.
        reject();
        return;
    }
    if (!unrecorded.isEmpty())
        ShowWarning(unrecorded);
    accept();
}

void TFrmQmLogin::showHint(const QString &text)
{
    Lhint->setText(text);
    // repaint paints the hint at once, before the blocking check that follows.
    Lhint->repaint();
}

QmLoginEnd RunStartupLogin()
{
    QmLoginEnd end = QmLoginEnd::Cancelled;
    for (;;) {
        std::optional<QmDbProblem> damage;
        bool failed = false;
        try {
            auto *login = TFrmQmModal::Create<TFrmQmLogin>();
            // damage is captured by reference and read only after ShowAndFree returns.
            login->OnDatabaseDamage = [&damage](const QmDbProblem &problem) { damage = problem; };
            login->ShowAndFree();
        } catch (const EDatabaseError &e) {
            // Preparing the login read the users and the last login.
            damage = ProblemOfFailure(e, databaseFile());
            if (!damage) {
                ShowCurrentException();
                failed = true;
            }
        } catch (...) {
            ShowCurrentException();
            failed = true;
        }
        // A login takes precedence over anything else that happened in the pass.
        if (UserLoggedIn)
            return QmLoginEnd::LoggedIn;
        if (damage && RescueAtStartUp(*damage))
            continue;   // the login again, on the restored file
        // For example, damage whose restore was refused answers Failed, and a plain cancel answers
        // Cancelled.
        end = damage || failed ? QmLoginEnd::Failed : QmLoginEnd::Cancelled;
        break;
    }
    // This is reached on every ending except a login, so the main window is freed whenever nobody
    // logged in.
    delete FrmQmMain;
    return end;
}
