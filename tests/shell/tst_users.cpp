// The user rules without windows: the first administrator, the login, codes,
// adding, deleting, passwords and the login log.
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFailingDisk.h"
#include "QmPassword.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmUserFixture.h"
#include "QmUsers.h"

#include <QtTest>

namespace {
QString sysValue(const QString &type, const QString &code)
{
    QSqlQuery q = QmExec("select FValue from QmSys where FType=? and FCode=?", {type, code});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

// Walks the query from First to Eof and collects the field as text, leaving the cursor at Eof, so
// callers check the current row before calling it.
QStringList column(TQmQuery &query, const QString &field)
{
    QStringList values;
    for (query.First(); !query.Eof(); query.Next())
        values << query.FieldByName(field)->AsString();
    return values;
}

// The password column is included so that any rewrite of a hash shows up as a snapshot difference.
const char *UserSnapshot = "select FUserCode, FUserName, FPassword, FManager, FMemo from QmUser order by FUserCode";
// Log rows are ordered by id, so snapshots compare rows in insert order, and a deleted and
// re-added row changes the result.
const char *LogSnapshot = "select * from QmUserLog order by id";
} // namespace

class TstUsers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstAdministratorTakesTheSettingsPassword_data()
    {
        QTest::addColumn<QString>("setting");   // empty: not stored yet
        QTest::addColumn<QString>("password");
        QTest::newRow("first start stores the default") << "" << "888";
        QTest::newRow("a changed setting") << "246" << "246";
    }
    void firstAdministratorTakesTheSettingsPassword()
    {
        QFETCH(QString, setting);
        QFETCH(QString, password);
        QmTestFixture fx;
        // An empty setting stores nothing beforehand, so the first row exercises the path where
        // the default password has to be stored.
        if (!setting.isEmpty())
            SetSysStr("QmSys", "Sys", DefaultPasswordKey, setting);
        QVERIFY(EnsureFirstAdministrator());
        // "FMemo is null" reads back as 1, so the administrator row is expected to be created with
        // no memo at all, not an empty one.
        QCOMPARE(row("select FUserCode, FUserName, FManager, FMemo is null from QmUser"),
                 (QVariantList{"1001", "管理员", "T", 1}));
        QCOMPARE(countRows("select count(*) from QmUser"), 1);
        QVERIFY(CheckUserPassword("1001", password));
        QVERIFY(!CheckUserPassword("1001", password + "0"));
        // The stored value must not hold the typed password as plain text, so a readable password
        // in the table fails here.
        QVERIFY(!storedHash("1001").contains(password));
        // The password used is written back to the setting: the default on first start, the
        // changed value otherwise.
        QCOMPARE(sysValue("Sys", DefaultPasswordKey), password);

        // Once there is a user nothing is created again.
        QVERIFY(!EnsureFirstAdministrator());
        QCOMPARE(countRows("select count(*) from QmUser"), 1);
    }

    void settingIsReadOnlyForAnEmptyUserTable()
    {
        QmTestFixture fx;
        addUserRow("1002", "收银员", "1");
        QVERIFY(!EnsureFirstAdministrator());
        QCOMPARE(sysValue("Sys", DefaultPasswordKey), QStringLiteral("<none>"));
        QCOMPARE(countRows("select count(*) from QmUser"), 1);
    }

    // The expected list holds the staff rows plus a code with a blank. Each text is the code, one
    // space and the name, and the code stays whole even with its blank.
    void loginListJoinsCodeAndName()
    {
        QmTestFixture fx;
        addStaff();
        addUserRow("7 x", "乙", "b");
        const QList<QmUserEntry> list = LoginUserList();
        QStringList texts, codes;
        for (const QmUserEntry &e : list) {
            texts << e.text;
            codes << e.code;
        }
        QCOMPARE(texts, (QStringList{"1001 管理员", "1002 收银员", "1003 店员'甲", "7 x 乙"}));
        QCOMPARE(codes, (QStringList{"1001", "1002", "1003", "7 x"}));
    }

    void passwordCheck_data()
    {
        // The "hash:" prefix means the rest of the value is encoded before it is stored. Any other
        // value is stored raw, to show that a raw match is never accepted.
        QTest::addColumn<QString>("stored");   // "hash:x" stores EncodePassword(x)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "hash:Ab1" << "Ab1" << true;
        QTest::newRow("case counts") << "hash:Ab1" << "ab1" << false;
        QTest::newRow("empty password") << "hash:" << "" << true;
        QTest::newRow("empty is not any") << "hash:" << "x" << false;
        QTest::newRow("plain text stored") << "888" << "888" << false;
        // An empty stored value refuses even an empty typed password; only an encoded empty
        // password accepts one.
        QTest::newRow("empty text stored") << "" << "" << false;
        QTest::newRow("scrambled hex stored") << "a1b2c3d4e5f60718" << "" << false;
    }
    void passwordCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QmTestFixture fx;
        // For example, "hash:Ab1" gives EncodePassword("Ab1") through mid(5), and "hash:" gives
        // EncodePassword("").
        const QString text = stored.startsWith("hash:") ? EncodePassword(stored.mid(5)) : stored;
        QmExec("insert into QmUser (FUserCode,FUserName,FPassword) values('1002','收银员',?)", {text});
        QCOMPARE(CheckUserPassword("1002", typed), accepted);
        // An unknown code is refused for every typed value, including the empty one that row
        // "empty password" accepts for a real user.
        QVERIFY(!CheckUserPassword("1009", typed));   // no such user
    }

    void loginSetsTheRunsUser_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << "1001" << "管理员" << true;
        QTest::newRow("cashier") << "1002" << "收银员" << false;
        QTest::newRow("quote in the name") << "1003" << "店员'甲" << false;
    }
    void loginSetsTheRunsUser()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, admin);
        QmTestFixture fx;
        addStaff();
        LoginUser(code);
        QCOMPARE(CurUserCode, code);
        QCOMPARE(CurUserName, name);
        QCOMPARE(IsAdminUser, admin);
        QVERIFY(UserLoggedIn);
        // The last user setting is the code, one space and the name, so the quote in "店员'甲" must
        // survive the write unchanged.
        QCOMPARE(sysValue("set", "cnLastUserName"), code + " " + name);
        // Exactly one log row is written per login, with the login module name.
        QCOMPARE(row("select count(*), FUserCode, FUserName, FModelName from QmUserLog"),
                 (QVariantList{1, code, name, "用户登录"}));
    }

    void failedLoginWriteLeavesEverythingAsItWas()
    {
        QmTestFixture fx;
        addStaff();
        // The trigger makes every log insert fail, so the only failing step is the login's record.
        QmExec("create trigger NoLog before insert on QmUserLog begin select raise(abort, '日志已满'); end");
        const QString before = snapshot({UserSnapshot, "select * from QmSys"});
        // The failure propagates as EDatabaseError, and the run's user globals stay empty. The
        // QmSys snapshot also proves the last-user setting write is undone together with the
        // failed log insert.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, LoginUser("1002"));
        QCOMPARE(CurUserCode, QString());
        QCOMPARE(CurUserName, QString());
        QVERIFY(!IsAdminUser);
        QVERIFY(!UserLoggedIn);
        QCOMPARE(snapshot({UserSnapshot, "select * from QmSys"}), before);
    }

    // The disk refusing any write point of the login's record, once or from
    // then on: the login holds unrecorded with the warning for the user, one
    // error-log line, and the database reads as it was, for this connection
    // and for the next start.
    void loginTheDiskRefusesToRecordGoesOn_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("warning");   // how it begins when a write of data fails
        QTest::newRow("disk full") << int(QmFailingDisk::Error::Enospc) << "磁盘空间已满，本次登录没有记录。\n在腾出磁盘空间之前";
        QTest::newRow("failing disk") << int(QmFailingDisk::Error::Eio) << "数据库文件现在不能写入（";
    }
    void loginTheDiskRefusesToRecordGoesOn()
    {
        QFETCH(int, error);
        QFETCH(QString, warning);
        QmFailingDisk disk;
        QmTestFixture fx;
        addStaff();
        SetSysStr("QmSys", "set", "cnLastUserName", "1001 管理员");
        // This state is taken before the counting login below. Each round later restores the log
        // and the last-user setting, so this state is what every failed attempt must leave.
        const QString before = snapshot({UserSnapshot, LogSnapshot, "select * from QmSys order by FCode"});
        disk.reset();
        // With the disk healthy, the login returns an empty string, and the disk counts the write
        // points this login passes through.
        QCOMPARE(LoginUser("1002"), QString());
        const int points = disk.points();
        const QStringList pointNames = disk.pointNames();
        // The point names are printed on failure, so a change in the number of writes can be seen.
        QVERIFY2(points >= 4, qPrintable(pointNames.join(", ")));
        // persist false fails only the chosen point once; true keeps failing every write from that
        // point on.
        for (const bool persist : {false, true}) {
            for (int point = 1; point <= points; ++point) {
                const QString what = QStringLiteral("point %1 %2").arg(point).arg(persist ? "on" : "once");
                // Each round starts from the same state: reset globals, no error log file, an
                // empty log table and the previous last user.
                ResetQmDefine();
                QFile::remove(AppPath + "Log/QmError.log");
                RunSQL("Delete From QmUserLog");
                SetSysStr("QmSys", "set", "cnLastUserName", "1001 管理员");
                // The counter is reset before failAt, so point numbers match the counting run
                // above.
                disk.reset();
                disk.failAt(point, QmFailingDisk::Error(error), persist);
                // The login still succeeds but returns a warning text instead of the empty string.
                const QString said = LoginUser("1002");
                // A sync, truncate or journal delete fails as an I/O error, whatever the cause.
                const QString expected = pointNames[point - 1].startsWith("write") ? warning : "数据库文件现在不能写入（";
                QVERIFY2(said.startsWith(expected), qPrintable(what + " " + pointNames[point - 1] + ": " + said));
                QVERIFY2(said.endsWith("程序不能保存任何新的数据（单据、销售、设置），但可以照常查询库存、打印报表和复制数据。"),
                         qPrintable(said));
                QVERIFY2(UserLoggedIn && CurUserCode == "1002" && CurUserName == "收银员" && !IsAdminUser, qPrintable(what));
                // No transaction may stay open after the refused write; an open one would hold
                // later writes of the program.
                QVERIFY(!InTransaction());
                // The disk is healed before reading the error log and the database, so those reads
                // test the state left behind, not the failure itself.
                disk.reset();
                const QStringList log = errorLogLines();
                // Exactly one error-log line, naming the login module, whether the failure
                // happened once or kept going.
                QVERIFY2(log.size() == 1 && log[0].contains("模块：用户登录  错误原因： "), qPrintable(what + ": " + log.join('\n')));
                QVERIFY2(snapshot({UserSnapshot, LogSnapshot, "select * from QmSys order by FCode"}) == before, qPrintable(what));
                // The state is checked again after the connection is closed, so nothing
                // half-written in the file shows up on reopening.
                CloseConnection();
                QVERIFY2(snapshot({UserSnapshot, LogSnapshot, "select * from QmSys order by FCode"}) == before, qPrintable(what));
            }
        }
    }

    void administratorRightsFollowTheCodeOnly()
    {
        QmTestFixture fx;
        // The administrator right follows code 1001 only: the row without "T" keeps the rights,
        // and a "T" on another code gives none.
        addUserRow("1001", "管理员", "", "");       // lost its "T": still the administrator
        addUserRow("1005", "店长", "", "T");        // "T" alone gives no rights
        LoginUser("1001");
        QVERIFY(IsAdminUser);
        LoginUser("1005");
        QVERIFY(!IsAdminUser);
    }

    void nextCodeIsTheGreatestNumberPlusOne_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("next");
        QTest::newRow("one user") << QStringList{"1001"} << "1002";
        // Compared as texts, "999" would be the greatest; as numbers 1001 is, so the next code is
        // 1002.
        QTest::newRow("numbers, not texts") << QStringList{"1001", "999", "1000"} << "1002";
        QTest::newRow("a code that is no number") << QStringList{"1001", "abc"} << "1002";
        // Codes with letters or a blank inside are skipped, not read up to their first non-digit,
        // so "2000a" does not give 2001.
        QTest::newRow("mixed digits and letters") << QStringList{"1001", "2000a", "12 3"} << "1002";
        // Leading zeros are read as a number and dropped in the result: "00042" is 42, which gives
        // "43".
        QTest::newRow("leading zeros") << QStringList{"00042", "7"} << "43";
        // With no numeric code at all, the count starts from zero and the next code is "1".
        QTest::newRow("no number at all") << QStringList{"abc"} << "1";
    }
    void nextCodeIsTheGreatestNumberPlusOne()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, next);
        QmTestFixture fx;
        for (const QString &c : codes)
            addUserRow(c, "某人", "");
        QCOMPARE(NextUserCode(), next);
    }

    void addedUserHasTheEmptyPassword()
    {
        QmTestFixture fx;
        addStaff();
        // Code and name are trimmed before storing, and the memo is kept as given. The new user
        // has an empty manager flag and an encoded empty password in pbkdf2-sha256 form.
        AddUser(" 1004 ", " 药师 ", "夜班");
        QCOMPARE(row("select FUserCode, FUserName, FManager, FMemo from QmUser where FUserCode='1004'"),
                 (QVariantList{"1004", "药师", "", "夜班"}));
        QVERIFY(CheckUserPassword("1004", ""));
        QVERIFY(storedHash("1004").startsWith("pbkdf2-sha256$"));
    }

    void takenCodeIsRefusedAndNothingWritten_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("same code") << "1002";
        QTest::newRow("with blanks") << " 1002";
        // A taken code is found after trimming and without regard to case, so " 1002" and "ABC"
        // clash with "1002" and "abc".
        QTest::newRow("letters in another case") << "ABC";
    }
    void takenCodeIsRefusedAndNothingWritten()
    {
        QFETCH(QString, code);
        QmTestFixture fx;
        addStaff();
        addUserRow("abc", "实习生", "");
        const QString before = snapshot({UserSnapshot});
        // The refusal is an EQmError with the user message, and the snapshot shows no row was
        // added or changed.
        try {
            AddUser(code, "新人", "");
            QFAIL("a taken code was added");
        } catch (const EQmError &e) {
            QCOMPARE(e.message(), QStringLiteral("用户代码已存在，请重新输入"));
        }
        QCOMPARE(snapshot({UserSnapshot}), before);
    }

    void deleteRemovesTheUserAndHisLogTogether()
    {
        QmTestFixture fx;
        addStaff();
        addLogRow("1002", "收银员", "用户登录");
        addLogRow("1002", "收银员", "零售出库");
        addLogRow("1003", "店员'甲", "用户登录");
        // Deleting a user also removes that user's log rows; other users' rows stay.
        DeleteUser("1002");
        QCOMPARE(countRows("select count(*) from QmUser where FUserCode='1002'"), 0);
        QCOMPARE(countRows("select count(*) from QmUserLog where FUserCode='1002'"), 0);
        QCOMPARE(countRows("select count(*) from QmUserLog"), 1);
        QCOMPARE(countRows("select count(*) from QmUser"), 2);
    }

    void userWithoutCodeTakesOnlyHisOwnLogRows()
    {
        QmTestFixture fx;
        addStaff();
        // A user with an empty code removes only log rows with that empty code, not rows of every
        // user.
        addUserRow("", "无代码", "");
        addLogRow("", "无代码", "用户登录");
        addLogRow("1002", "收银员", "用户登录");
        DeleteUser("");
        QCOMPARE(row("select count(*), max(FUserCode) from QmUserLog"), (QVariantList{1, "1002"}));
        // Acting as that user, clearing "all" and clearing "own" both leave the other user's row,
        // because a non-administrator only clears his own rows.
        actAs("", "无代码");
        ClearLoginLog(true);
        ClearLoginLog(false);
        QCOMPARE(row("select count(*) from QmUserLog"), QVariantList{1});
    }

    void failedDeleteKeepsTheLogRows()
    {
        QmTestFixture fx;
        addStaff();
        addLogRow("1002", "收银员", "用户登录");
        // The trigger makes the user delete fail after the log delete could have run. The
        // unchanged snapshot shows both deletes are undone together.
        QmExec("create trigger KeepUser before delete on QmUser begin select raise(abort, '不能删除'); end");
        const QString before = snapshot({UserSnapshot, LogSnapshot});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, DeleteUser("1002"));
        QCOMPARE(snapshot({UserSnapshot, LogSnapshot}), before);
        QVERIFY(!InTransaction());
    }

    void administratorRowIsNotDeleted()
    {
        QmTestFixture fx;
        addStaff();
        addLogRow("1001", "管理员", "用户登录");
        const QString before = snapshot({UserSnapshot, LogSnapshot});
        try {
            // The administrator delete is refused with its own message, and neither the user nor
            // the log rows change.
            DeleteUser("1001");
            QFAIL("the administrator was deleted");
        } catch (const EQmError &e) {
            QCOMPARE(e.message(), QStringLiteral("不允许删除管理员！"));
        }
        QCOMPARE(snapshot({UserSnapshot, LogSnapshot}), before);
    }

    void clearedPasswordIsTheEmptyOne()
    {
        QmTestFixture fx;
        addStaff();
        const QString other = storedHash("1001");
        // The cleared password is the empty one. The administrator's hash stays as it was, so only
        // the named user is touched.
        ClearUserPassword("1002");
        QVERIFY(CheckUserPassword("1002", ""));
        QVERIFY(!CheckUserPassword("1002", "1234"));
        QCOMPARE(storedHash("1001"), other);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("outcome");
        // The staff cashier's current password is "1234". This row gives a wrong one with a
        // matching confirmation, so only the current check can refuse it.
        QTest::newRow("wrong current") << "123" << "abc" << "abc" << int(QmPasswordChange::WrongCurrent);
        QTest::newRow("mismatch") << "1234" << "abc" << "abd" << int(QmPasswordChange::Mismatch);
        QTest::newRow("changed") << "1234" << "abc" << "abc" << int(QmPasswordChange::Changed);
        QTest::newRow("to the empty password") << "1234" << "" << "" << int(QmPasswordChange::Changed);
    }
    void changePassword()
    {
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(int, outcome);
        QmTestFixture fx;
        addStaff();
        // The other users' hashes are compared as a block, so a change that touches more than the
        // named row fails.
        const QString others = snapshot({"select FPassword from QmUser where FUserCode<>'1002' order by FUserCode"});
        const QString before = storedHash("1002");
        QCOMPARE(int(ChangeUserPassword("1002", current, newPassword, confirmation)), outcome);
        const bool changed = outcome == int(QmPasswordChange::Changed);
        // The hash changes only for Changed, and then the new password is accepted and "1234" is
        // refused. On any refusal the old password still works.
        QCOMPARE(storedHash("1002") != before, changed);
        QCOMPARE(CheckUserPassword("1002", newPassword), changed);
        QCOMPARE(CheckUserPassword("1002", "1234"), !changed);
        QCOMPARE(snapshot({"select FPassword from QmUser where FUserCode<>'1002' order by FUserCode"}), others);
    }

    void userRowsAndLogFollowTheRights_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("logUsers");
        // Log rows come newest first by date and time, for example 2024.05.07 11:30:45 before
        // 10:00:00.
        QTest::newRow("administrator sees all")
            << "1001" << QStringList{"1001", "1002", "1003"}
            << QStringList{"1003 店员'甲", "1002 收银员", "1001 管理员", "1002 收银员"};
        QTest::newRow("anybody else his own") << "1002" << QStringList{"1002"}
                                               << QStringList{"1002 收银员", "1002 收银员"};
    }
    void userRowsAndLogFollowTheRights()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, users);
        QFETCH(QStringList, logUsers);
        QmTestFixture fx;
        addStaff();
        addLogRow("1002", "收银员", "用户登录", "2024.05.06", "08:00:01");
        addLogRow("1001", "管理员", "用户管理", "2024.05.06", "09:15:00");
        addLogRow("1002", "收银员", "零售出库", "2024.05.07", "10:00:00");
        addLogRow("1003", "店员'甲", "用户登录", "2024.05.07", "11:30:45");
        actAs(code, code == "1001" ? "管理员" : "收银员");
        TQmQuery users_;
        OpenUserRows(&users_);
        QCOMPARE(column(users_, "FUserCode"), users);
        // The user rows handed out never include the password column, in any case of its name.
        QVERIFY(!users_.FieldNames().contains("FPassword", Qt::CaseInsensitive));
        TQmUserLogQuery log;
        log.OpenLog();
        QCOMPARE(column(log, "FUserCode"), logUsers);
        log.First();
        // FDate joins the stored date and time with one space, and the first row is the newest one
        // the acting user may see.
        QCOMPARE(log.FieldByName("FDate")->AsString(), code == "1001" ? "2024.05.07 11:30:45" : "2024.05.07 10:00:00");
        QCOMPARE(log.FieldByName("FModelName")->AsString(), code == "1001" ? "用户登录" : "零售出库");
        QCOMPARE(log.FieldByName("FIP")->AsString(), QStringLiteral("192.168.1.20"));
    }

    // The log's pages: a cashier's pages hold his own rows only; a page read
    // while the list is filtered or sorted joins the filter and the order,
    // and the current row stays the row it was.
    void logPagesFollowRightsFilterAndSort_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("modules");   // after every page is read
        QTest::newRow("administrator") << "1001" << "" << "" << QStringList{"m7", "m6", "m5", "m4", "m3", "m2", "m1"};
        QTest::newRow("cashier") << "1002" << "" << "" << QStringList{"m6", "m4", "m2"};
        QTest::newRow("filtered") << "1001" << "FUserCode like '1001*'" << ""
                                  << QStringList{"m7", "m5", "m3", "m1"};
        QTest::newRow("sorted") << "1001" << "" << "FModelName" << QStringList{"m1", "m2", "m3", "m4", "m5", "m6", "m7"};
    }
    void logPagesFollowRightsFilterAndSort()
    {
        QFETCH(QString, code);
        QFETCH(QString, filter);
        QFETCH(QString, sort);
        QFETCH(QStringList, modules);
        QmTestFixture fx;
        addStaff();
        // Odd i is written by 1001 and even i by 1002, so 1001 owns m1, m3, m5 and m7, and 1002
        // owns m2, m4 and m6.
        for (int i = 1; i <= 7; ++i)
            addLogRow(i % 2 ? "1001" : "1002", "某人", QStringLiteral("m%1").arg(i));
        actAs(code, "某人");
        TQmUserLogQuery log;
        // With pages of two rows, the first read holds two rows, and the rest come through
        // FetchMore and FetchAll.
        log.SetPageRows(2);
        log.OpenLog();
        QCOMPARE(log.RecordCount(), 2);
        // The filter uses a * wildcard, and its rows and the sort order must also hold for pages
        // read later.
        log.SetFilter(filter);
        log.SetFiltered(!filter.isEmpty());
        log.SetSort(sort);
        // The last loaded row is remembered by id and must stay current after FetchMore and
        // FetchAll add rows.
        log.Last();
        const QString here = log.FieldByName("id")->AsString();
        log.FetchMore();
        QCOMPARE(log.FieldByName("id")->AsString(), here);
        log.FetchAll();
        QVERIFY(!log.CanFetchMore());
        QCOMPARE(log.FieldByName("id")->AsString(), here);
        // column() moves the cursor, so it runs only after the current-row checks.
        QCOMPARE(column(log, "FModelName"), modules);
    }

    void clearLog_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("administrator's own") << "1001" << false << QStringList{"1002", "1003"};
        QTest::newRow("administrator's all") << "1001" << true << QStringList{};
        QTest::newRow("cashier's own") << "1002" << false << QStringList{"1001", "1003"};
        // A cashier's "all" clears only his own rows, the same as "own"; only the administrator's
        // "all" empties the log.
        QTest::newRow("cashier's all is his own") << "1002" << true << QStringList{"1001", "1003"};
    }
    void clearLog()
    {
        QFETCH(QString, code);
        QFETCH(bool, all);
        QFETCH(QStringList, left);
        QmTestFixture fx;
        addStaff();
        for (const char *c : {"1001", "1002", "1003"})
            addLogRow(c, "某人", "用户登录");
        actAs(code, "某人");
        ClearLoginLog(all);
        QStringList codes;
        QSqlQuery q = QmExec("select FUserCode from QmUserLog order by FUserCode");
        while (q.next())
            codes << q.value(0).toString();
        QCOMPARE(codes, left);
    }
};

QTEST_GUILESS_MAIN(TstUsers)
#include "tst_users.moc"
