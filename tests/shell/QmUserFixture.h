#pragma once
// Users and log rows for the login and user tests, and a way to act as a user
// without going through the login.
#include "QmDefine.h"
#include "QmPassword.h"
#include "QmSql.h"
#include "QmShellTestKit.h"

#include <QHash>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QSqlQuery>
#include <QWidget>

// A hash takes a noticeable moment on purpose: the tests reuse one per password.
inline QString testHash(const QString &password)
{
    static QHash<QString, QString> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end())
        it = hashes.insert(password, EncodePassword(password));
    return *it;
}

inline void addUserRow(const QString &code, const QString &name, const QString &password,
                       const QString &manager = QString(), const QString &memo = QString())
{
    QmExec(QStringLiteral("insert into QmUser (FUserCode,FUserName,FPassword,FManager,FMemo) values(?,?,?,?,?)"),
           {code, name, testHash(password), TextArg(manager), TextArg(memo)});
}

inline void addLogRow(const QString &code, const QString &name, const QString &module,
                      const QString &date = QStringLiteral("2024.05.06"), const QString &time = QStringLiteral("08:30:00"))
{
    QmExec(QStringLiteral("insert into QmUserLog (FUserCode,FUserName,FModelName,FDate,FTime,FComputer,FIP) "
                          "values(?,?,?,?,?,?,?)"),
           {code, name, module, date, time, QStringLiteral(""), QStringLiteral("192.168.1.20")});
}

inline int countRows(const QString &sql, const QVariantList &args = {})
{
    QSqlQuery q = QmExec(sql, args);
    return q.next() ? q.value(0).toInt() : -1;
}

inline QString storedHash(const QString &code)
{
    QSqlQuery q = QmExec(QStringLiteral("select FPassword from QmUser where FUserCode=?"), {code});
    return q.next() ? q.value(0).toString() : QString();
}

// The state a login as code leaves, without its writes.
inline void actAs(const QString &code, const QString &name)
{
    CurUserCode = code;
    CurUserName = name;
    IsAdminUser = code == QStringLiteral("1001");
    UserLoggedIn = true;
}

// The administrator, a cashier and a clerk whose name holds a quote.
inline void addStaff()
{
    addUserRow(QStringLiteral("1001"), QStringLiteral("管理员"), QStringLiteral("888"), QStringLiteral("T"));
    addUserRow(QStringLiteral("1002"), QStringLiteral("收银员"), QStringLiteral("1234"), QString(),
               QStringLiteral("前台收银"));
    addUserRow(QStringLiteral("1003"), QStringLiteral("店员'甲"), QString(), QString(), QStringLiteral("兼职"));
}

// Types text into widget key by key, Chinese characters included (as an input
// method hands them over: a key event that carries the text).
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
