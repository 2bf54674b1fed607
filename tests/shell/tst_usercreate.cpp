// The user window, its add/modify dialog and the password dialog, driven by
// their controls' names as a user would.
#include "KipFindAll.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLogin.h"
#include "QmMessages.h"
#include "QmModalProbe.h"
#include "QmPWEd.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmUserCreate.h"
#include "QmUserEd.h"
#include "QmUserFixture.h"
#include "QmUsers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// Columns of every user row in code order, password column included, so snapshots taken before and
// after an action can be compared as text to show that a refused or failed action left the table
// as it was.
const char *UserSnapshot = "select FUserCode, FUserName, FPassword, FManager, FMemo from QmUser order by FUserCode";
// Whole log table in insertion order; paired with the user snapshot when a delete must leave both
// tables alone.
const char *LogSnapshot = "select * from QmUserLog order by id";

// Finds a descendant control by object name, as a button unless told otherwise, and returns null
// when it is missing. The warning names the control, so a renamed control shows up in the test log
// before the caller's use of the null pointer.
template <class T = QPushButton>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// Same lookup for a named query, but with no warning on a miss; every caller uses the result
// directly.
TQmQuery *query(QWidget *w, const char *name)
{
    return w->findChild<TQmQuery *>(QString::fromLatin1(name));
}

// Reads one field from every row, in the query's current order; an inactive query gives an empty
// list. The current record is saved as a bookmark and restored afterwards so that reading a column
// does not move the window's selection, which later steps depend on, such as the delete button's
// caption or the row an edit dialog loads.
QStringList column(TQmQuery *q, const QString &field)
{
    QStringList values;
    if (!q->Active())
        return values;
    const TQmBookmark here = q->Bookmark();
    for (q->First(); !q->Eof(); q->Next())
        values << q->FieldByName(field)->AsString();
    // Without a valid bookmark there was no current record to return to, so the query is left past
    // its last row.
    if (here != InvalidBookmark)
        q->GotoBookmark(here);
    return values;
}

// Reads the field of whatever record is current; it does no positioning of its own.
QString current(TQmQuery *q, const QString &field)
{
    return q->FieldByName(field)->AsString();
}

// Opens the user window on page; inspect drives it while it is open.
void runUsers(const QString &page, std::function<void(QDialog *)> inspect)
{
    // The probe is armed before the window is shown, so it is already in place when the window
    // appears; callers read their results only after this returns.
    OnNextModal(inspect);
    ShowUserCreate(page);
}

// A dialog opened from inside another one: drive is set up before the click
// that opens it.
void thenDrive(std::function<void(QDialog *)> drive)
{
    // Only arms the probe. The nested dialog appears on the click that follows, and the callback
    // runs then.
    OnNextModal(drive);
}

// Twenty log rows of three users over two days, oldest first.
void addLogHistory()
{
    // Modules cycle with i % 5 and users with i % 3, so neighbouring rows differ in both. The
    // third user's name carries an apostrophe, which any SQL built by pasting names in would have
    // to quote. Users 1001 and 1002 get seven rows each and 1003 gets six.
    const QStringList modules{"用户登录", "采购入库单", "零售出库", "库存查询", "会员管理"};
    for (int i = 0; i < 20; ++i) {
        const QString code = QStringList{"1001", "1002", "1003"}[i % 3];
        const QString name = QStringList{"管理员", "收银员", "店员'甲"}[i % 3];
        // The first ten rows fall on the earlier day. The time is hour 8 + i / 3 and minute i * 2
        // % 60, both padded to two digits; e.g. i = 7 gives 10:14:00 and i = 19 gives 14:38:00.
        addLogRow(code, name, modules[i % modules.size()], i < 10 ? "2024.05.06" : "2024.05.07",
                  QStringLiteral("%1:%2:00").arg(8 + i / 3, 2, 10, QChar('0')).arg(i * 2 % 60, 2, 10, QChar('0')));
    }
}
} // namespace

// Each test builds its own shell fixture, seeds the staff, sets the acting user, then drives the
// windows through the modal probe. Most values are collected inside the callbacks and asserted
// once the windows are closed.
class TstUserCreate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void viewFollowsTheRights_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<bool>("managing");   // 增加, 修改, 删除, 类增 enabled
        QTest::addColumn<QString>("clearCaption");
        // Log rows the page loads for the acting user, the window's own row included; the user
        // page expects 0.
        QTest::addColumn<int>("logRows");
        QTest::newRow("administrator, users") << "1001" << "User" << "用户管理" << QStringList{"1001", "1002", "1003"}
                                              << true << "消密" << 0;
        QTest::newRow("cashier, users") << "1002" << "User" << "用户管理" << QStringList{"1002"} << false << "改密"
                                        << 0;
        // The log holds the window's own row too: it is written when the window is made.
        QTest::newRow("administrator, log") << "1001" << "Logs" << "登录日志" << QStringList{"1001", "1002", "1003"}
                                            << true << "消密" << 21;
        // The cashier's 8 are his seven history rows (i = 1, 4, … 19) plus the row logged for him
        // when the window was made; the administrator's 21 are all 20 plus his own.
        QTest::newRow("cashier, log") << "1002" << "Logs" << "登录日志" << QStringList{"1002"} << false << "改密" << 8;
    }
    // Opens the window as each user on each page and checks that only that page's tab is present,
    // that a non-administrator sees only his own user row, and that the managing buttons and the
    // password button's caption follow the user.
    void viewFollowsTheRights()
    {
        QFETCH(QString, code);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        QFETCH(QStringList, users);
        QFETCH(bool, managing);
        QFETCH(QString, clearCaption);
        QFETCH(int, logRows);
        QmShellFixture fx;
        addStaff();
        addLogHistory();
        actAs(code, code == "1001" ? "管理员" : "收银员");
        QString shownCaption, tab;
        int pages = 0;
        // On failure, QCOMPARE inside the lambda returns only from the lambda, so values that
        // decide the result are also captured into locals and compared after the window closes.
        runUsers(page, [&](QDialog *d) {
            shownCaption = d->windowTitle();
            auto *tabs = child<QTabWidget>(d, "Page");
            pages = tabs->count();
            tab = tabs->currentWidget()->objectName();
            QCOMPARE(column(query(d, "qrytmp"), "FUserCode"), users);
            for (const char *name : {"BtnAdd", "BtnMod", "BtnDel", "BtnAddAll"})
                QVERIFY2(child(d, name)->isEnabled() == managing, name);
            // The in-button may be enabled only for a managing user, and it stays hidden for every
            // row of the data.
            QVERIFY(!child(d, "BtnAddIn")->isEnabled() || managing);
            QVERIFY(child(d, "BtnAddIn")->isHidden());
            QVERIFY(child(d, "BtnClearPw")->isEnabled());
            QCOMPARE(child(d, "BtnClearPw")->text(), clearCaption);
            TQmQuery *log = query(d, "QryLog");
            // An inactive log query counts as zero rows, so the user page passes whether its log
            // is left closed or opened empty.
            QCOMPARE(log->Active() ? log->RecordCount() : 0, logRows);
            // Screenshots are saved only of the administrator's two views.
            if (page == "Logs" && code == "1001")
                SaveShot(d, "users-log");
            if (page == "User" && code == "1001")
                SaveShot(d, "users");
        });
        QCOMPARE(shownCaption, caption);
        QCOMPARE(pages, 1);
        // Each page is identified by its tab's object name, not by the tab's index.
        QCOMPARE(tab, page == "User" ? QStringLiteral("TabSheet1") : QStringLiteral("TabSheet4"));
        // Made under its design caption: that is what the log says was opened.
        QCOMPARE(row("select FUserCode, FModelName from QmUserLog order by id desc"),
                 (QVariantList{code, "用户设置"}));
    }

    // The administrator's row is drawn red and, while it is current, the delete button reads 改密
    // instead of 删除.
    void administratorRowsAreRedAndCannotBeDeleted()
    {
        QmShellFixture fx;
        addStaff();
        actAs("1001", "管理员");
        QList<QColor> colours;
        QStringList delCaptions;
        runUsers("User", [&](QDialog *d) {
            auto *grid = child<TKipGrid>(d, "KipGrid1");
            // Rows 1 to 3 are drawn; the expected colours make row 1 the administrator's, the
            // first user by code. The text and back colours are passed by reference and come back
            // set by the draw handler.
            for (int row = 1; row <= 3; ++row) {
                QColor text = Qt::black, back = Qt::white;
                grid->OnDrawRow(grid->Columns(), 0, row, text, back);
                colours << text;
            }
            delCaptions << child(d, "BtnDel")->text();
            grid->setFocus();
            // Each key click moves the current record, and the button's caption is read after
            // every move; moving back up must restore the first caption.
            QTest::keyClick(grid, Qt::Key_Down);
            delCaptions << child(d, "BtnDel")->text();
            QTest::keyClick(grid, Qt::Key_Up);
            delCaptions << child(d, "BtnDel")->text();
        });
        QCOMPARE(colours, (QList<QColor>{Qt::red, Qt::black, Qt::black}));
        QCOMPARE(delCaptions, (QStringList{"改密", "删除", "改密"}));
    }

    // Add proposes the code after the highest existing one (1003 gives 1004), puts the focus on
    // the name field and keeps confirm disabled until a name is typed. The saved user has an empty
    // password and becomes the window's current row, and no message is shown.
    void addProposesTheNextCode()
    {
        QmShellFixture fx;
        QmScriptedMessages msgs;
        addStaff();
        actAs("1001", "管理员");
        QString caption, okText, proposed, focused, currentAfter;
        bool okAtStart = true;
        runUsers("User", [&](QDialog *d) {
            // This callback runs during the BtnAdd click below and closes the add dialog with its
            // own confirm, so by the time the click returns the window has reloaded its list.
            thenDrive([&](QDialog *ed) {
                caption = ed->windowTitle();
                okText = child(ed, "BtnAdd")->text();
                proposed = child<QLineEdit>(ed, "EdUserCode")->text();
                focused = ed->focusWidget() ? ed->focusWidget()->objectName() : QString();
                // Read before anything is typed: the proposed code alone does not enable confirm.
                okAtStart = child(ed, "BtnAdd")->isEnabled();
                typeText(child<QLineEdit>(ed, "EdUsername"), "药师");
                typeText(child<QPlainTextEdit>(ed, "EdUserMemo"), "夜班");
                SaveShot(ed, "user-add");
                child(ed, "BtnAdd")->click();
            });
            child(d, "BtnAdd")->click();
            currentAfter = current(query(d, "qrytmp"), "FUserCode");
        });
        QCOMPARE(caption, QStringLiteral("增加用户"));
        QCOMPARE(okText, QStringLiteral("确认"));
        QCOMPARE(proposed, QStringLiteral("1004"));
        QCOMPARE(focused, QStringLiteral("EdUsername"));
        QVERIFY(!okAtStart);
        QCOMPARE(currentAfter, QStringLiteral("1004"));
        // A new user is stored with an empty manager field.
        QCOMPARE(row("select FUserName, FManager, FMemo from QmUser where FUserCode='1004'"),
                 (QVariantList{"药师", "", "夜班"}));
        QVERIFY(CheckUserPassword("1004", ""));
        QVERIFY(msgs.shown.isEmpty());
    }

    // A code already in use is refused with one warning. The add dialog stays open with the typed
    // name kept and the focus on the code field, and the user table is unchanged.
    void takenCodeIsRefusedAndTheDialogStays()
    {
        QmShellFixture fx;
        QmScriptedMessages msgs;
        addStaff();
        actAs("1001", "管理员");
        const QString before = snapshot({UserSnapshot});
        bool stillOpen = false;
        QString keptName;
        runUsers("User", [&](QDialog *d) {
            thenDrive([&](QDialog *ed) {
                auto *code = child<QLineEdit>(ed, "EdUserCode");
                code->setText("1002");
                typeText(child<QLineEdit>(ed, "EdUsername"), "重复者");
                child(ed, "BtnAdd")->click();
                // Read straight after the click, inside the callback, while the dialog should
                // still be up.
                stillOpen = ed->isVisible();
                keptName = child<QLineEdit>(ed, "EdUsername")->text();
                QCOMPARE(ed->focusWidget(), code);
            });
            child(d, "BtnAdd")->click();
        });
        QVERIFY(stillOpen);
        QCOMPARE(keptName, QStringLiteral("重复者"));
        QCOMPARE(msgs.texts(QmMsgKind::Warning), QStringList{"用户代码已存在，请重新输入"});
        QCOMPARE(snapshot({UserSnapshot}), before);
    }

    // Whitespace-only input counts as empty, so both blank rows must leave confirm disabled.
    void okNeedsCodeAndName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "1004" << "药师" << true;
        QTest::newRow("no code") << "" << "药师" << false;
        QTest::newRow("no name") << "1004" << "" << false;
        QTest::newRow("blank code") << "   " << "药师" << false;
        QTest::newRow("blank name") << "1004" << "  " << false;
    }
    // The edit dialog is made directly in Add mode, without the user window. The code field is
    // cleared first because Add mode starts with a proposed code, which would otherwise be
    // prefixed to the typed one.
    void okNeedsCodeAndName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QmShellFixture fx;
        std::unique_ptr<TFrmQmUserEd> ed(TFrmQmModal::Create<TFrmQmUserEd>(QStringLiteral("Add"), QStringLiteral("1")));
        ed->EdUserCode->clear();
        typeText(ed->EdUserCode, code);
        typeText(ed->EdUsername, name);
        QCOMPARE(ed->BtnAdd->isEnabled(), enabled);
    }

    // The code field keeps 5 characters, the name 10 and the memo 30. CJK characters count one
    // each, so 8 typed digits keep 5 and 11 typed characters keep 10.
    void editsKeepTheirLengths()
    {
        QmShellFixture fx;
        std::unique_ptr<TFrmQmUserEd> ed(TFrmQmModal::Create<TFrmQmUserEd>(QStringLiteral("Add"), QStringLiteral("1")));
        ed->EdUserCode->clear();
        typeText(ed->EdUserCode, "12345678");
        typeText(ed->EdUsername, "一二三四五六七八九十零");
        const QString memo = QString("备注").repeated(15);   // thirty characters
        typeText(ed->EdUserMemo, memo);
        // The extra character is typed at the start, so the test covers insertion as well as
        // appending once the memo is full.
        QTest::keyClick(ed->EdUserMemo, Qt::Key_Home);
        typeText(ed->EdUserMemo, "多");          // full: what is typed is refused
        QCOMPARE(ed->EdUserCode->text(), QStringLiteral("12345"));
        QCOMPARE(ed->EdUsername->text(), QStringLiteral("一二三四五六七八九十"));
        QCOMPARE(ed->EdUserMemo->toPlainText(), memo);
    }

    // Modify loads the current row into the dialog with the code read-only. Confirming saves the
    // new name and remark, and the window's current record shows the new name.
    void modifyChangesNameAndRemark()
    {
        QmShellFixture fx;
        addStaff();
        actAs("1001", "管理员");
        QString caption, okText, code, name, memo, currentAfter;
        bool codeReadOnly = false;
        runUsers("User", [&](QDialog *d) {
            TQmQuery *users = query(d, "qrytmp");
            // Positioned before the click, because the modify dialog loads whichever record is
            // current when it opens.
            users->Locate("FUserCode", "1002");
            thenDrive([&](QDialog *ed) {
                caption = ed->windowTitle();
                okText = child(ed, "BtnAdd")->text();
                code = child<QLineEdit>(ed, "EdUserCode")->text();
                codeReadOnly = child<QLineEdit>(ed, "EdUserCode")->isReadOnly();
                name = child<QLineEdit>(ed, "EdUsername")->text();
                memo = child<QPlainTextEdit>(ed, "EdUserMemo")->toPlainText();
                child<QLineEdit>(ed, "EdUsername")->setText("收银组长");
                child<QPlainTextEdit>(ed, "EdUserMemo")->setPlainText("白班");
                child(ed, "BtnAdd")->click();
            });
            child(d, "BtnMod")->click();
            currentAfter = current(users, "FUserName");
        });
        QCOMPARE(caption, QStringLiteral("修改用户"));
        QCOMPARE(okText, QStringLiteral("修改"));
        QCOMPARE(code, QStringLiteral("1002"));
        QVERIFY(codeReadOnly);
        QCOMPARE(name, QStringLiteral("收银员"));
        QCOMPARE(memo, QStringLiteral("前台收银"));
        QCOMPARE(currentAfter, QStringLiteral("收银组长"));
        QCOMPARE(row("select FUserName, FMemo from QmUser where FUserCode='1002'"), (QVariantList{"收银组长", "白班"}));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << IdNo;
        QTest::newRow("Yes") << IdYes;
    }
    // A scripted No leaves all three users. Yes removes user 1002 together with his log rows, and
    // only his: the row logged for 1003 stays.
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QmShellFixture fx;
        QmScriptedMessages msgs;
        addStaff();
        addLogRow("1002", "收银员", "用户登录");
        addLogRow("1003", "店员'甲", "用户登录");
        actAs("1001", "管理员");
        const QString before = snapshot({UserSnapshot, LogSnapshot});
        QStringList usersAfter;
        // Set before the window opens, because the confirmation is asked during the click inside
        // the callback.
        msgs.answer(answer);
        runUsers("User", [&](QDialog *d) {
            query(d, "qrytmp")->Locate("FUserCode", "1002");
            child(d, "BtnDel")->click();
            usersAfter = column(query(d, "qrytmp"), "FUserCode");
        });
        QCOMPARE(msgs.texts(), QStringList{"确认要删除吗？"});
        if (answer == IdNo) {
            QCOMPARE(usersAfter, (QStringList{"1001", "1002", "1003"}));
            QCOMPARE(row("select count(*) from QmUser"), QVariantList{3});
        } else {
            QCOMPARE(usersAfter, (QStringList{"1001", "1003"}));
            QCOMPARE(row("select count(*) from QmUserLog where FUserCode='1002'"), QVariantList{0});
            QCOMPARE(row("select count(*) from QmUserLog where FUserCode='1003'"), QVariantList{1});
        }
    }

    // A trigger makes every delete on the user table fail with its own message. The error is
    // reported once, the list still holds all three users, and 1002's log row survives, so a
    // failing user delete must not leave his log rows removed either.
    void failingDeleteKeepsEverything()
    {
        QmShellFixture fx;
        QmScriptedMessages msgs;
        addStaff();
        addLogRow("1002", "收银员", "用户登录");
        actAs("1001", "管理员");
        // SQLite's raise(abort, …) aborts the delete statement and carries the message text as its
        // error.
        QmExec("create trigger KeepUser before delete on QmUser begin select raise(abort, '不能删除'); end");
        const QString before = snapshot({UserSnapshot, LogSnapshot});
        msgs.answer(IdYes);
        QStringList usersAfter;
        runUsers("User", [&](QDialog *d) {
            query(d, "qrytmp")->Locate("FUserCode", "1002");
            child(d, "BtnDel")->click();
            usersAfter = column(query(d, "qrytmp"), "FUserCode");
        });
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY(fx.errors.first().contains("不能删除"));
        QCOMPARE(usersAfter, (QStringList{"1001", "1002", "1003"}));
        // The window's own log row came before the delete was tried.
        QCOMPARE(snapshot({UserSnapshot, "select * from QmUserLog where FModelName<>'用户设置' order by id"}), before);
    }

    // With the administrator's row current, which it is on opening since it is first by code, the
    // delete button opens the password dialog and deletes nothing.
    void administratorRowOpensThePasswordDialog()
    {
        QmShellFixture fx;
        addStaff();
        actAs("1001", "管理员");
        QString opened;
        runUsers("User", [&](QDialog *d) {
            thenDrive([&](QDialog *pw) { opened = pw->objectName() + " " + pw->windowTitle(); });
            child(d, "BtnDel")->click();
        });
        QCOMPARE(opened, QStringLiteral("FrmQmPWEd 修密"));
        QCOMPARE(row("select count(*) from QmUser"), QVariantList{3});
    }

    void clearedPasswordLogsInEmpty_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << IdOk;
        QTest::newRow("Cancel") << IdCancel;
    }
    // Clearing 1002's password asks once, with Cancel as the default button, and never touches the
    // administrator's hash. A fresh login then shows whether 1002's password was really cleared:
    // only OK lets him in with an empty password.
    void clearedPasswordLogsInEmpty()
    {
        QFETCH(int, answer);
        QmShellFixture fx;
        QmScriptedMessages msgs;
        addStaff();
        actAs("1001", "管理员");
        const QString adminHash = storedHash("1001");
        msgs.answer(answer);
        runUsers("User", [&](QDialog *d) {
            query(d, "qrytmp")->Locate("FUserCode", "1002");
            child(d, "BtnClearPw")->click();
        });
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].text, QStringLiteral("确定清除该用户密码"));
        QCOMPARE(msgs.shown[0].defaultButton, IdCancel);
        QCOMPARE(storedHash("1001"), adminHash);

        // The next run's login, as the cashier with the empty password.
        ResetQmDefine();
        // Set after ResetQmDefine, so the reset cannot override it.
        vnAnimateForm = false;
        QString hint;
        OnNextModal([&](QDialog *d) {
            auto *users = child<QComboBox>(d, "CBUser");
            users->setCurrentIndex(users->findText("1002 收银员"));
            // The password field is left untouched, so the login is tried with an empty password.
            child(d, "Button1")->click();
            hint = child<QLabel>(d, "Lhint")->text();
        });
        // The login is shown modally and the probe armed above drives it; ShowAndFree leaves the
        // result in UserLoggedIn.
        TFrmQmModal::Create<TFrmQmLogin>()->ShowAndFree();
        QCOMPARE(UserLoggedIn, answer == IdOk);
        QCOMPARE(hint, answer == IdOk ? QString("验证密码...") : QString("密码错误..."));
    }

    void passwordDialogChangesOnlyTheLoggedInUser_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        // By these rows the administrator's current password is 888 and the cashier's is 1234.
        QTest::newRow("wrong current") << "1001" << "999" << "abc" << "abc" << "当前密码不正确！";
        QTest::newRow("mismatch") << "1001" << "888" << "abc" << "abd" << "新的密码和确认密码不一致！";
        QTest::newRow("changed") << "1001" << "888" << "abc" << "abc" << "修改密码成功！";
        QTest::newRow("cashier changes his own") << "1002" << "1234" << "4321" << "4321" << "修改密码成功！";
    }
    // The password dialog opens focused on the current-password field and changes only the
    // logged-in user's hash, and only when the current password matches and the confirmation
    // equals the new one. It closes only on success, and every other user's row is left as it was.
    void passwordDialogChangesOnlyTheLoggedInUser()
    {
        QFETCH(QString, code);
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QmShellFixture fx;
        QmScriptedMessages msgs;
        addStaff();
        actAs(code, code == "1001" ? "管理员" : "收银员");
        // Kept as a QByteArray so the pointer from constData stays valid for both snapshot calls;
        // a temporary's pointer would dangle after the statement ending here.
        const QByteArray othersSql =
            QString("select FUserCode, FPassword from QmUser where FUserCode<>'%1' order by FUserCode").arg(code).toUtf8();
        const QString others = snapshot({othersSql.constData()});
        const QString before = storedHash(code);
        bool closedAfter = false;
        QString focused;
        runUsers("User", [&](QDialog *d) {
            // Another user's row is current: the dialog still changes the logged-in user.
            query(d, "qrytmp")->Locate("FUserCode", code == "1001" ? "1003" : "1002");
            thenDrive([&](QDialog *pw) {
                focused = pw->focusWidget() ? pw->focusWidget()->objectName() : QString();
                typeText(child<QLineEdit>(pw, "EdPW1"), current);
                typeText(child<QLineEdit>(pw, "EdPW2"), newPassword);
                typeText(child<QLineEdit>(pw, "EdPW3"), confirmation);
                SaveShot(pw, "password");
                child(pw, "BtnMod")->click();
                closedAfter = !pw->isVisible();
            });
            // The administrator's password button clears another user's password, so his dialog is
            // opened directly through ShowPasswordEdit.
            if (code == "1001")
                ShowPasswordEdit(d);
            else
                child(d, "BtnClearPw")->click();   // reads "改密" for anybody but the administrator
        });
        const bool changed = message == "修改密码成功！";
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(focused, QStringLiteral("EdPW1"));
        QCOMPARE(closedAfter, changed);
        // The stored hash must differ exactly when the change succeeded, and the new password must
        // then check against it.
        QCOMPARE(storedHash(code) != before, changed);
        QCOMPARE(CheckUserPassword(code, newPassword), changed);
        QCOMPARE(snapshot({othersSql.constData()}), others);
    }

    // The log page lists rows newest first. The window's own row, made at opening with the current
    // time, comes first, so only its time's shape is checked; the seeded rows' times and IPs are
    // compared exactly. The user column shows code and name joined by a space.
    void logPageShowsNewestFirst()
    {
        QmShellFixture fx;
        addStaff();
        addLogRow("1002", "收银员", "用户登录", "2024.05.06", "08:00:01");
        addLogRow("1003", "店员'甲", "零售出库", "2024.05.07", "09:10:11");
        actAs("1001", "管理员");
        QStringList users, modules, times, ips;
        runUsers("Logs", [&](QDialog *d) {
            TQmQuery *log = query(d, "QryLog");
            users = column(log, "FUserCode");
            modules = column(log, "FModelName");
            times = column(log, "FDate");
            ips = column(log, "FIP");
            // The grid must show this very query, so what the test reads is what is on screen.
            QCOMPARE(child<TKipGrid>(d, "SgLog")->DataSet(), log);
        });
        QCOMPARE(users, (QStringList{"1001 管理员", "1003 店员'甲", "1002 收银员"}));
        QCOMPARE(modules, (QStringList{"用户设置", "零售出库", "用户登录"}));
        QCOMPARE(times.mid(1), (QStringList{"2024.05.07 09:10:11", "2024.05.06 08:00:01"}));
        QVERIFY(QRegularExpression("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(times[0]).hasMatch());
        QCOMPARE(ips.mid(1), (QStringList{"192.168.1.20", "192.168.1.20"}));
    }

    void clearingTheLog_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("left");   // users of the rows left, by code
        // The window's own row is logged for the acting user, so it is cleared along with his
        // seeded row.
        QTest::newRow("administrator clears his own") << "1001" << "btnClr" << IdYes << "清除当前用户日志?"
                                                      << QStringList{"1002", "1003"};
        QTest::newRow("administrator clears all") << "1001" << "btnClrAll" << IdYes << "清除当前所有日志?"
                                                  << QStringList{};
        // Answering No leaves all four rows: the three seeded ones plus the administrator's row
        // from opening the window.
        QTest::newRow("answered No") << "1001" << "btnClrAll" << IdNo << "清除当前所有日志?"
                                     << QStringList{"1001", "1001", "1002", "1003"};
        QTest::newRow("cashier clears his own") << "1002" << "btnClr" << IdYes << "清除当前用户日志?"
                                                << QStringList{"1001", "1003"};
        // For a non-administrator, clear-all removes only his own rows: his seeded one and the
        // window's.
        QTest::newRow("cashier's all is his own") << "1002" << "btnClrAll" << IdYes << "清除当前所有日志?"
                                                  << QStringList{"1001", "1003"};
    }
    void clearingTheLog()
    {
        QFETCH(QString, code);
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, left);
        QmShellFixture fx;
        QmScriptedMessages msgs;
        addStaff();
        for (const char *c : {"1001", "1002", "1003"})
            addLogRow(c, "某人", "用户登录");
        actAs(code, "某人");
        msgs.answer(answer);
        int shownAfter = -1;
        runUsers("Logs", [&](QDialog *d) {
            // The button is named by the data row, so one body covers both clear buttons.
            child(d, button.toLatin1())->click();
            shownAfter = query(d, "QryLog")->RecordCount();
        });
        QCOMPARE(msgs.texts(), QStringList{question});
        QStringList codes;
        QSqlQuery q = QmExec("select FUserCode from QmUserLog order by FUserCode");
        while (q.next())
            codes << q.value(0).toString();
        QCOMPARE(codes, left);
        // The page shows what is left of what this user may see.
        QCOMPARE(shownAfter, code == "1001" ? int(left.size()) : int(left.count(code)));
    }

    // A long log is read in pages, newest first: the first page at opening,
    // the next ones as the list comes near their end (Ctrl+End), each row
    // once and in order also when rows are logged meanwhile; the filter reads
    // the rest first, so that it looks through the whole log.
    void longLogIsReadAsItIsScrolled()
    {
        QmShellFixture fx;
        addStaff();
        {
            QmTransaction t;
            // Inside one transaction so the 1200 inserts commit together. The five oldest rows
            // carry a different module, so the oldest row loaded can be told apart. The month
            // field is 1 + i / 110, zero padded, so i = 1199 gives 11.
            for (int i = 0; i < 1200; ++i)
                addLogRow(i % 2 ? "1002" : "1001", i % 2 ? "收银员" : "管理员", i < 5 ? "库存盘点单" : "前台零售",
                          QStringLiteral("2024.%1.01").arg(1 + i / 110, 2, 10, QChar('0')));
            t.commit();
        }
        actAs("1001", "管理员");
        // One more than the stored rows for the row the window logs on opening; the row added
        // while the window is open is not counted.
        const int rows = countRows("select count(*) from QmUserLog") + 1;   // and the window's own
        const int page = TQmUserLogQuery::DefaultPageRows;
        QList<int> counts, afterFilter;
        QStringList ids, oldest;
        runUsers("Logs", [&](QDialog *d) {
            TQmQuery *log = query(d, "QryLog");
            auto *grid = child<TKipGrid>(d, "SgLog");
            counts << log->RecordCount();
            // Logged after the first page was read: it must not appear in the pages read later,
            // nor shift or repeat any row.
            addLogRow("1002", "收银员", "零售出库");   // another window logs meanwhile
            grid->setFocus();
            for (int n = 0; n < 3; ++n) {
                QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
                // Lets pending events run before the count is read, so a page read started by the
                // key press has finished.
                QTest::qWait(20);
                counts << log->RecordCount();
            }
            ids = column(log, "id");
            log->Last();
            oldest << current(log, "FModelName");
            // An empty drive for the filter dialog; only its effect, reading the rest of the log,
            // is checked.
            thenDrive([](QDialog *) {});
            child(d, "BtnFinall")->click();
            afterFilter << log->RecordCount();
        });
        // The first Ctrl+End loads a second page, the next one brings in the rest, and the third
        // finds nothing more to load.
        QCOMPARE(counts, (QList<int>{page, 2 * page, rows, rows}));
        QStringList stored;
        // Up to the window's own row: the rows logged after it (another
        // window's, the filter dialog's) came after the list was opened.
        QSqlQuery q = QmExec("select id from QmUserLog where id<=? order by id desc", {ids.value(0)});
        while (q.next())
            stored << q.value(0).toString();
        QCOMPARE(ids, stored);
        QCOMPARE(oldest, QStringList{"库存盘点单"});
        QCOMPARE(afterFilter, QList<int>{rows});
    }

    // With the log read only in part, the filter still sees every row.
    void filterSeesTheRowsNotReadYet()
    {
        QmShellFixture fx;
        addStaff();
        {
            QmTransaction t;
            for (int i = 0; i < 1200; ++i)
                addLogRow("1001", "管理员", "前台零售");
            t.commit();
        }
        actAs("1001", "管理员");
        int shown = 0, filtered = 0;
        runUsers("Logs", [&](QDialog *d) {
            TQmQuery *log = query(d, "QryLog");
            shown = log->RecordCount();
            thenDrive([](QDialog *) {});
            child(d, "BtnFinall")->click();
            filtered = log->RecordCount();
        });
        QCOMPARE(shown, TQmUserLogQuery::DefaultPageRows);
        QCOMPARE(filtered, 1201);
    }

    // The filter button opens the shared filter dialog, and the fields it offers are the log
    // grid's columns, by caption and in column order.
    void filterOpensOverTheLog()
    {
        QmShellFixture fx;
        addStaff();
        addLogHistory();
        actAs("1001", "管理员");
        QString opened;
        QStringList offered;
        runUsers("Logs", [&](QDialog *d) {
            thenDrive([&](QDialog *filter) { opened = filter->objectName() + " " + filter->windowTitle(); });
            child(d, "BtnFinall")->click();
            for (const TQmFindField &f : FindAllFields(child<TKipGrid>(d, "SgLog")))
                offered << f.Caption;
        });
        QCOMPARE(opened, QStringLiteral("frmFindAll 筛选对话框"));
        QCOMPARE(offered, (QStringList{"用户代码", "模块", "时间", "计算机", "登录IP"}));
    }

    // F1 on the user window opens the help window, and Esc closes it. The help table holds exactly
    // one entry for this code and topic.
    void f1OpensTheUserHelp()
    {
        QmShellFixture fx;
        addStaff();
        actAs("1001", "管理员");
        const auto [opened, closed] = pressHelpThenEsc([] { ShowUserCreate("User"); });
        QCOMPARE(opened, QStringLiteral("帮助"));
        QVERIFY(closed);
        QCOMPARE(row("select count(*) from QmHelp where FCode='113' and FType='用户管理与系统日志'"), QVariantList{1});
    }
};

// QTEST_MAIN supplies main, which runs every private slot in turn; the moc include that follows is
// needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstUserCreate)
#include "tst_usercreate.moc"
