// The about box: what it shows, how it copes without the picture library, and
// its own create step.
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmLog.h"
#include "QmPicRes.h"
#include "QmScriptedMessages.h"
#include "QmShellTestKit.h"
#include "Qmabout.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBlock>

namespace {
// What the about box showed, read while its modal loop runs, because the dialog is closed by the
// time showAbout returns.
struct Shown
{
    QString hint1, hint2, group, memo, exitText, exitTip, font;
    bool readOnly = false;
    QSize picture;
    bool closedByExit = false;
};

// Opens the box through ShowAbout, saves a screenshot, reads its texts, checks its layout, then
// presses 退出. A failed check inside the lambda returns only from the lambda, so fields not yet
// read keep their defaults.
Shown showAbout()
{
    Shown s;
    withDialog(ShowAbout, [&](QDialog *d) {
        SaveShot(d, "TFrmQmAbout");
        QCOMPARE(d->windowTitle(), QString("关于"));
        s.hint1 = d->findChild<QLabel *>("lbhint1")->text();
        s.hint2 = d->findChild<QLabel *>("lbhint2")->text();
        s.group = d->findChild<QGroupBox *>("GroupBox1")->title();
        auto *memo = d->findChild<QPlainTextEdit *>("Memo");
        s.memo = memo->toPlainText();
        s.readOnly = memo->isReadOnly();
        auto *image = d->findChild<QLabel *>("Image");
        QVERIFY(image->parentWidget() == d->findChild<QWidget *>("Panel2"));
        QVERIFY(d->findChild<QWidget *>("Panel1")->isAncestorOf(d->findChild<QLabel *>("lbhint1")));
        s.picture = image->pixmap().size();
        auto *exit = d->findChild<QPushButton *>("Btnexit");
        s.exitText = exit->text();
        s.exitTip = exit->toolTip();
        s.font = d->font().family();
        // A label narrower than its size hint would clip its text.
        for (QLabel *label : d->findChildren<QLabel *>())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        exit->click();
        // Being hidden right after the click means 退出 closed the box.
        s.closedByExit = !d->isVisible();
    });
    return s;
}
} // namespace

class TstAbout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsVersionDatePictureAndIntroduction()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        const Shown s = showAbout();
        QCOMPARE(s.hint1, QString("当前版本： 1.3"));
        QCOMPARE(s.hint2, QString("完成时间： 2009.04.15"));
        QCOMPARE(s.group, QString("简介"));
        QCOMPARE(s.picture, QSize(420, 90));
        QCOMPARE(s.exitText, QString("退出"));
        QCOMPARE(s.exitTip, QString("退出当前窗口"));
        QVERIFY(s.readOnly);
        QVERIFY(s.closedByExit);
        // The introduction is GBK text, shown line by line.
        QStringDecoder gbk("GB18030");
        const QStringList lines = QString(gbk.decode(LoadPicResource("txt"))).split("\r\n");
        // The resource's lines end in CRLF, so a trailing CRLF leaves an empty last element, which
        // is dropped here: "a\r\nb\r\n" splits to a, b and an empty string, and mid(0, 2) keeps a
        // and b.
        QCOMPARE(s.memo.split('\n'), lines.mid(0, lines.size() - (lines.last().isEmpty() ? 1 : 0)));
        QVERIFY(s.memo.contains("面向零售药店的日常管理程序"));
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(errorLogLines().isEmpty());
    }

    void withoutThePictureLibraryTheBoxOpensEmptyAfterOneWarning()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        // Removing the picture library from the program folder makes the box load no resources.
        QVERIFY(QFile::remove(fx.appPath() + "QmPic.rcc"));
        const Shown s = showAbout();
        QCOMPARE(s.memo, QString());
        QCOMPARE(s.picture, QSize(0, 0));
        QCOMPARE(s.hint1, QString("当前版本： 1.3"));
        QCOMPARE(s.hint2, QString("完成时间： 2009.04.15"));
        QCOMPARE(s.exitTip, QString("退出当前窗口"));
        // The labels and tooltip still show, and the failure comes as one warning and one log line
        // under module 关于.
        verifyFailureReport(messages, 0, "关于", "无法加载资源文件");
    }

    void ownCreateStepWritesNoUserLogAndKeepsItsFont()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        CurUserCode = "01";
        CurUserName = "张药师";
        UserLoggedIn = true;
        cnBoolFont = true;
        cnFontName = "文泉驿正黑";
        const int before = GetFieldInt("select count(*) from QmUserLog");
        const Shown s = showAbout();
        // Cleared before the checks, so a failing check cannot leave the user logged in for the
        // next test.
        UserLoggedIn = false;
        QCOMPARE(GetFieldInt("select count(*) from QmUserLog"), before);
        // The configured font is not applied to this box.
        QVERIFY(s.font != "文泉驿正黑");
    }

    void f1OpensItsHelpPageAndEscCloses()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        const auto [opened, closed] = pressHelpThenEsc(ShowAbout);
        QCOMPARE(opened, QString("帮助"));
        QVERIFY(closed);
        // Exactly one help row of type 关于 exists, with code 115.
        QCOMPARE(GetStringList("select FCode from QmHelp where FType = '关于'"), QStringList{"115"});
    }
};

QTEST_MAIN(TstAbout)
#include "tst_about.moc"
