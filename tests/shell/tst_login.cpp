// The login dialog driven as a user would, and the start-up around it.
#include "QmDefine.h"
#include "QmLogin.h"
#include "QmMain.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmUserFixture.h"
#include "QmUsers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

namespace {
// The rows are ordered by FUserCode, so two snapshots of the same users compare equal whatever
// order the rows were written in. closingWithoutLoginFreesTheMainWindow compares one taken before
// the login with one taken after it.
const char *UserSnapshot = "select FUserCode, FUserName, FPassword, FManager, FMemo from QmUser order by FUserCode";

// The login dialog's widgets, found by object name. They are only valid while the dialog is open,
// because the dialog is freed when it closes.
struct LoginParts
{
    QDialog *dialog;
    QComboBox *users;
    QLineEdit *password;
    QLabel *hint;
    QPushButton *login;
};

// findChild gives nullptr for a name that no child has. A renamed widget therefore shows up as a
// null member and a crash where it is used, not as a failed comparison.
LoginParts parts(QDialog *d)
{
    return {d, d->findChild<QComboBox *>("CBUser"), d->findChild<QLineEdit *>("EdPassWord"),
            d->findChild<QLabel *>("Lhint"), d->findChild<QPushButton *>("Button1")};
}

// Shows the login; inspect drives it while it is open. Answers the dialog's result.
int runLogin(std::function<void(const LoginParts &)> inspect)
{
    // The inspector is registered before the dialog is shown because ShowAndFree blocks in the
    // dialog's loop. It runs while the dialog is open and may close it by clicking.
    OnNextModal([inspect](QDialog *d) { inspect(parts(d)); });
    return TFrmQmModal::Create<TFrmQmLogin>()->ShowAndFree();
}

// A failing QVERIFY2 returns only from this helper. The caller goes on, and the test is already
// marked failed by the failure recorded here.
void choose(const LoginParts &p, const QString &entry)
{
    const int index = p.users->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    p.users->setCurrentIndex(index);
}

// Clearing first makes each call replace the text: typing "888" and then "12345" leaves "12345",
// not "88812345".
void typePassword(const LoginParts &p, const QString &password)
{
    p.password->clear();
    typeText(p.password, password);
}

// The main window as start-up makes it; its creation points the paths at the
// executable's folder, the test's program folder is set again.
TFrmQmMain *newMainWindow()
{
    // Read before the constructor runs, because the constructor repoints the paths. Restoring it
    // afterwards keeps the test's program folder for the rest of the test.
    const QString programFolder = AppPath;
    auto *w = new TFrmQmMain;
    SetAppPath(programFolder);
    return w;
}

// Records the hint's text each time it is painted.
class PaintWatch : public QObject
{
public:
    // One entry is added per Paint event on the watched label. A text that was set and replaced
    // within one attempt is recorded only if it was painted in between.
    QStringList painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << static_cast<QLabel *>(watched)->text();
        // Returning false lets the label paint as usual; the filter only watches. The cast assumes
        // the filter is installed on QLabels only.
        return false;
    }
};
} // namespace

class TstLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With QmTestFixture and no addStaff, the list holds only the administrator that the first
    // start makes, and his password here is "888".
    void firstStartCreatesAndPreselectsTheAdministrator()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        QStringList entries;
        QString selected, caption;
        QString focused;   // the name: the dialog and its widgets are freed when it closes
        const int result = runLogin([&](const LoginParts &p) {
            caption = p.dialog->windowTitle();
            for (int i = 0; i < p.users->count(); ++i)
                entries << p.users->itemText(i);
            selected = p.users->currentText();
            // focusWidget can be null, so the name is read behind a guard.
            focused = p.dialog->focusWidget() ? p.dialog->focusWidget()->objectName() : QString();
            QCOMPARE(p.password->echoMode(), QLineEdit::Password);
            QVERIFY(!p.users->isEditable());
            QCOMPARE(p.dialog->size(), QSize(407, 206));
            QVERIFY(!(p.dialog->windowFlags() & Qt::WindowCloseButtonHint));
            typePassword(p, "888");
            // The picture is taken with the password typed, before the click closes the dialog.
            SaveShot(p.dialog, "login");
            p.login->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(caption, QStringLiteral("用户登录"));
        QCOMPARE(entries, QStringList{"1001 管理员"});
        QCOMPARE(selected, QStringLiteral("1001 管理员"));
        QCOMPARE(focused, QStringLiteral("EdPassWord"));
        QCOMPARE(CurUserCode, QStringLiteral("1001"));
        QCOMPARE(CurUserName, QStringLiteral("管理员"));
        QVERIFY(IsAdminUser);
        QVERIFY(UserLoggedIn);
        QCOMPARE(GetSysStr("QmSys", "set", "cnLastUserName"), QStringLiteral("1001 管理员"));
        // Exactly one log row is written, and its FModelName is the dialog's caption.
        QCOMPARE(row("select count(*), max(FModelName) from QmUserLog"), (QVariantList{1, "用户登录"}));
        QCOMPARE(row("select FManager from QmUser where FUserCode='1001'"), QVariantList{"T"});
        QVERIFY(fx.errors.isEmpty());
        // A successful first login shows no message box.
        QVERIFY(msgs.shown.isEmpty());
    }

    void lastUserIsPreselected_data()
    {
        QTest::addColumn<QString>("stored");   // "<none>": never stored
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("last login") << "1002 收银员" << "1002 收银员" << "1002 收银员";
        QTest::newRow("quote in the name") << "1003 店员'甲" << "1003 店员'甲" << "1003 店员'甲";
        // The stored name is not among the users, so the first entry is selected, yet the stored
        // value is left as it was.
        QTest::newRow("stale entry gives the first") << "1009 离职者" << "1001 管理员" << "1009 离职者";
        // Without a stored value the first entry is selected, and a single blank is written as the
        // stored value.
        QTest::newRow("never logged in: a blank is stored") << "<none>" << "1001 管理员" << " ";
    }
    void lastUserIsPreselected()
    {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        QFETCH(QString, storedAfter);
        QmShellFixture fx;
        addStaff();
        if (stored != "<none>")
            SetSysStr("QmSys", "set", "cnLastUserName", stored);
        QString shown;
        // The inspector presses no button, and the dialog's result is expected to be Rejected, so
        // no row logs anyone in.
        const int result = runLogin([&](const LoginParts &p) { shown = p.users->currentText(); });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(shown, selected);
        // The raw QmSys row is read instead of GetSysStr, so the stored single blank is compared
        // exactly as it is.
        QCOMPARE(row("select FValue from QmSys where FType='set' and FCode='cnLastUserName'"),
                 QVariantList{storedAfter});
    }

    void wrongPasswordKeepsTheDialogForAnotherTry()
    {
        QmTestFixture fx;
        addStaff();
        QStringList hints;
        PaintWatch watch;
        bool openAfterFailure = false, passwordSelected = false;
        const int result = runLogin([&](const LoginParts &p) {
            // Without waiting for the dialog to be exposed no paint events would arrive, and
            // PaintWatch could not see the hint.
            QVERIFY(QTest::qWaitForWindowExposed(p.dialog));
            p.hint->installEventFilter(&watch);
            choose(p, "1002 收银员");
            // "888" is the default administrator password and "12345" an unrelated one. Neither is
            // the cashier's, so both attempts fail and the dialog has to stay open.
            for (const char *wrong : {"888", "12345"}) {
                typePassword(p, wrong);
                p.login->click();
                hints << p.hint->text();
            }
            SaveShot(p.dialog, "login-wrong");
            openAfterFailure = p.dialog->isVisible();
            // After a failure the whole password is selected, so the next typing replaces it.
            passwordSelected = p.password->selectedText() == p.password->text();
            QVERIFY(!UserLoggedIn);
            QTest::keyClick(p.password, Qt::Key_Backspace);   // editing clears the hint
            hints << p.hint->text();
            typePassword(p, "1234");
            p.login->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Both failures leave the same hint, and the backspace clears it to empty.
        QCOMPARE(hints, (QStringList{"密码错误...", "密码错误...", ""}));
        QVERIFY(openAfterFailure);
        QVERIFY(passwordSelected);
        // The hint was on screen while the password was checked.
        QVERIFY2(watch.painted.contains("验证密码..."), qPrintable(watch.painted.join('|')));
        QCOMPARE(CurUserCode, QStringLiteral("1002"));
        // The two failed attempts add no log row; only the successful login adds one.
        QCOMPARE(row("select count(*) from QmUserLog"), QVariantList{1});
    }

    void eachUserLogsInWithHisOwnPassword_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("wrong");   // the password of another user
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // User 1003 has an empty password, so the cashier's "1234" is wrong for him and an empty
        // text is right.
        QTest::newRow("without password") << "1003 店员'甲" << "1234" << "" << "1003" << "店员'甲";
        // Users "7 甲" and "7 x 乙" both exist. The entry "7 x 乙" must give code "7 x" and name "乙",
        // not user 7's code, and user 7's password "a" is refused.
        QTest::newRow("code with a blank") << "7 x 乙" << "a" << "b" << "7 x" << "乙";
    }
    void eachUserLogsInWithHisOwnPassword()
    {
        QFETCH(QString, entry);
        QFETCH(QString, wrong);
        QFETCH(QString, right);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QmTestFixture fx;
        addStaff();
        addUserRow("7", "甲", "a");
        addUserRow("7 x", "乙", "b");
        QString afterWrong;
        const int result = runLogin([&](const LoginParts &p) {
            choose(p, entry);
            typePassword(p, wrong);
            p.login->click();
            afterWrong = p.hint->text();
            typePassword(p, right);
            p.login->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(afterWrong, QStringLiteral("密码错误..."));
        QCOMPARE(CurUserCode, code);
        QCOMPARE(CurUserName, name);
        QVERIFY(!IsAdminUser);
        // The stored last user is the code and the name joined by one blank.
        QCOMPARE(GetSysStr("QmSys", "set", "cnLastUserName"), code + " " + name);
    }

    void closingWithoutLoginFreesTheMainWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("close box") << "close" << false;
        // On the first run no staff is added, so the login list holds only the administrator made
        // at start.
        QTest::newRow("cancel on the first run") << "cancel" << true;
    }
    void closingWithoutLoginFreesTheMainWindow()
    {
        QFETCH(QString, how);
        QFETCH(bool, firstRun);
        QmTestFixture fx;
        if (!firstRun) {
            addStaff();
            SetSysStr("QmSys", "set", "cnLastUserName", "1002 收银员");
        }
        // Taken before the main window is made, so anything written by its creation or by the
        // cancelled login would show up as a difference.
        const QString before = snapshot({UserSnapshot, "select * from QmUserLog", "select * from QmSys order by FCode"});
        // The QPointer turns null when the window is deleted, which is how the freeing is seen
        // after RunStartupLogin returns.
        QPointer<TFrmQmMain> mainWindow = newMainWindow();
        bool mainShown = false;
        OnNextModal([&](QDialog *d) {
            const LoginParts p = parts(d);
            typePassword(p, "1234");
            // Records whether the main window was already visible while the login was open; the
            // test requires that it was not.
            mainShown = mainWindow && mainWindow->isVisible();
            if (how == "cancel")
                d->findChild<QPushButton *>("btncancel")->click();
            else if (how == "esc")
                QTest::keyClick(p.password, Qt::Key_Escape);
            else
                d->close();
        });
        QCOMPARE(RunStartupLogin(), QmLoginEnd::Cancelled);
        QVERIFY(mainWindow.isNull());
        QCOMPARE(FrmQmMain, nullptr);
        QVERIFY(!mainShown);
        QVERIFY(fx.errors.isEmpty());
        QVERIFY(!UserLoggedIn);
        QCOMPARE(CurUserCode, QString());
        QCOMPARE(row("select count(*) from QmUserLog"), QVariantList{0});
        if (firstRun) {
            // Only the first-run rows: the administrator and the two settings he needed.
            QCOMPARE(row("select count(*), max(FUserCode) from QmUser"), (QVariantList{1, "1001"}));
            // Each field is followed by '|' and each row by a newline. The blank is the value
            // stored for a last user name that was never used.
            QCOMPARE(snapshot({"select FCode, FType, FValue from QmSys order by FCode"}),
                     QStringLiteral("cnDefaultPassword|Sys|888|\ncnLastUserName|set| |\n"));
        } else {
            // Apart from the first run, cancelling leaves users, log and settings exactly as they
            // were.
            QCOMPARE(snapshot({UserSnapshot, "select * from QmUserLog", "select * from QmSys order by FCode"}),
                     before);
        }
    }

    void startupGoesOnToTheMainWindowAfterALogin()
    {
        QmTestFixture fx;
        addStaff();
        QPointer<TFrmQmMain> mainWindow = newMainWindow();
        OnNextModal([&](QDialog *d) {
            const LoginParts p = parts(d);
            choose(p, "1002 收银员");
            typePassword(p, "1234");
            p.login->click();
        });
        QCOMPARE(RunStartupLogin(), QmLoginEnd::LoggedIn);
        QVERIFY(!mainWindow.isNull());
        // The global main-window pointer is left on the window made here.
        QCOMPARE(FrmQmMain, mainWindow.data());
        QVERIFY(UserLoggedIn);
        // The closed login leaves nothing that would end the main loop before it starts.
        mainWindow->show();
        bool shownInLoop = false;
        // The timer can fire only once the event loop runs. If the login had left a pending quit,
        // exec would return first and shownInLoop would stay false.
        QTimer::singleShot(50, [&] {
            shownInLoop = mainWindow && mainWindow->isVisible();
            mainWindow->close();
        });
        // Closing the only visible window ends the loop with 0, since QApplication quits by
        // default when its last window closes.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(shownInLoop);
        // Deleted here because it was made with new; the QPointer converts to the raw pointer.
        delete mainWindow;
    }

    void unreadableDatabaseEndsTheStartup()
    {
        QmTestFixture fx(false);   // no connection: the user list cannot be read
        QPointer<TFrmQmMain> mainWindow = newMainWindow();
        // The result is Failed rather than Cancelled: the window is freed, exactly one error is
        // reported and no modal dialog is left open.
        QCOMPARE(RunStartupLogin(), QmLoginEnd::Failed);
        QVERIFY(mainWindow.isNull());
        QVERIFY2(fx.errors.size() == 1, qPrintable(fx.errors.join('|')));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void f1OpensTheLoginHelpAndEscCloses()
    {
        QmShellFixture fx;
        addStaff();
        // The first value is the caption of the dialog that F1 opened; the second is whether Esc
        // closed it.
        const auto [opened, closed] = pressHelpThenEsc([] { TFrmQmModal::Create<TFrmQmLogin>()->ShowAndFree(); });
        QCOMPARE(opened, QStringLiteral("帮助"));
        QVERIFY(closed);
        // Opening help writes a QmHelp row keyed by the login's caption.
        QCOMPARE(row("select count(*) from QmHelp where FCode='101' and FType='用户登录'"), QVariantList{1});
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
