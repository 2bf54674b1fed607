// The start-up sequence as main() runs it: a Config.xml that cannot be written
// ends the process after its message, a cancelled login shows no main window,
// a login shows it until it is closed.
#include "QmApplication.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmMain.h"
#include "QmMessages.h"
#include "QmScriptedMessages.h"
#include "QmStartup.h"
#include "QmTestFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <cstdio>

namespace {
// The child's boxes go to its output, each answered with its default button.
class PrintedMessages : public QmMessageService
{
public:
    int show(QmMsgKind, const QString &, const QString &text, QmMsgButtons, int defaultButton) override
    {
        std::printf("BOX %s\n", text.toUtf8().constData());
        std::fflush(stdout);
        return defaultButton;
    }
};

// The child: the whole program's start-up on the folder it is given.
int runStartupChild(int argc, char **argv)
{
    PrintedMessages boxes;
    SetMessageService(&boxes);
    QmStartupOptions options;
    options.programFolder = QString::fromLocal8Bit(argv[2]);
    const int result = QmRunProgram(argc, argv, options);
    std::printf("END %d\n", result);
    return result;
}

// Sees whether the main window was ever shown.
class MainShownWatch : public QObject
{
public:
    MainShownWatch() { qApp->installEventFilter(this); }
    ~MainShownWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TFrmQmMain *>(watched)) {
            shown = true;
            maximized = static_cast<QWidget *>(watched)->isMaximized();
        }
        return false;
    }
    bool shown = false;
    bool maximized = false;
};
} // namespace

class TstMainStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unwritableConfigEndsTheProcess()
    {
        QmTestFixture fx(false);
        // A folder in the file's place: no user, root included, can write it.
        QFile::remove(fx.appPath() + "Config.xml");
        QVERIFY(QDir().mkdir(fx.appPath() + "Config.xml"));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--startup-child", fx.appPath()});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(out.count("BOX "), 1);
        QVERIFY2(out.startsWith("BOX 配置文件 Config.xml 无法写入，程序不能启动：\n"), qPrintable(out));
        QVERIFY(out.trimmed().endsWith("END 1"));
    }

    void cancelledLoginShowsNoMainWindow()
    {
        QmTestFixture fx(false);
        QmScriptedMessages msgs;
        MainShownWatch watch;
        bool painted = false;
        QmStartupOptions options;
        options.programFolder = fx.appPath();
        options.loginPainted = [&](QWidget *login) {
            painted = true;
            QTimer::singleShot(0, login, [login] { login->findChild<QPushButton *>("btncancel")->click(); });
        };
        QCOMPARE(QmStartup(options), 0);
        QVERIFY(painted);
        QVERIFY(!watch.shown);
        QCOMPARE(FrmQmMain, nullptr);
        QCOMPARE(FrmQmDmMain, nullptr);
        QVERIFY(!UserLoggedIn);
    }

    void loginShowsTheMainWindowUntilItIsClosed()
    {
        QmTestFixture fx(false);
        QmScriptedMessages msgs;
        MainShownWatch watch;
        QmStartupOptions options;
        options.programFolder = fx.appPath();
        options.loginPainted = [](QWidget *login) {
            QTimer::singleShot(0, login, [login] {
                // The first start made the administrator with the default password.
                login->findChild<QLineEdit *>("EdPassWord")->setText("888");
                login->findChild<QPushButton *>("Button1")->click();
            });
        };
        QString database;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (FrmQmMain && FrmQmMain->isVisible()) {
                database = FrmQmMain->BarPanel1->text();
                FrmQmMain->close();
            }
        });
        closer.start(50);
        QCOMPARE(QmStartup(options), 0);
        QVERIFY(watch.shown);
        QVERIFY(watch.maximized);
        QCOMPARE(database, fx.appPath() + "Qmdb.dtd");
        QCOMPARE(CurUserCode, QStringLiteral("1001"));
        QCOMPARE(FrmQmMain, nullptr);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--startup-child") == 0)
        return runStartupChild(argc, argv);
    QmApplication app(argc, argv);
    TstMainStartup t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_mainstartup.moc"
