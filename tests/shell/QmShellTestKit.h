#pragma once
// Helpers of the shell's window tests: a program folder whose dialogs open at
// once, a dialog driven while its modal loop runs, its keys, and how a failure
// is reported.
#include "QmDefine.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QDialog>
#include <QtTest>
#include <functional>

// A fresh program folder; the dialogs open without the animation.
struct QmShellFixture : QmTestFixture
{
    QmShellFixture() { vnAnimateForm = false; }
};

// Runs inspect on the dialog that show opens; answers whether inspect ran.
inline bool withDialog(const std::function<void()> &show, const std::function<void(QDialog *)> &inspect)
{
    bool ran = false;
    OnNextModal([&](QDialog *d) {
        ran = true;
        inspect(d);
    });
    show();
    return ran;
}

// Presses F1 in the dialog that show opens, then Esc. Answers the caption of
// the window F1 opened, and whether Esc closed the dialog.
inline std::pair<QString, bool> pressHelpThenEsc(const std::function<void()> &show)
{
    QString opened;
    bool closed = false;
    withDialog(show, [&](QDialog *d) {
        OnNextModal([&](QDialog *help) { opened = help->windowTitle(); });
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
        if (!d->isVisible())
            return;
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        closed = !d->isVisible();
    });
    return {opened, closed};
}

// The one way a failure is reported: the only box is the warning "操作不成功,
// 存在原因：" + line break + message, and the error log holds one line
// "模块：" + module + "  错误原因： " + message (message: how both begin).
inline void verifyFailureReport(const QmScriptedMessages &messages, int box, const QString &module,
                                const QString &message)
{
    QCOMPARE(messages.shown.size(), box + 1);
    QCOMPARE(messages.shown[box].kind, QmMsgKind::Warning);
    const QString warning = messages.shown[box].text;
    QVERIFY2(warning.startsWith(QStringLiteral("操作不成功,存在原因：\n") + message), qPrintable(warning));
    const QStringList log = errorLogLines();
    QCOMPARE(log.size(), 1);
    const QString logged = QStringLiteral("模块：") + module + QStringLiteral("  错误原因： ") + message;
    QVERIFY2(log[0].contains(logged), qPrintable(log[0]));
    QVERIFY2(log[0].endsWith(warning.mid(warning.indexOf(u'\n') + 1)), qPrintable(log[0]));
}
