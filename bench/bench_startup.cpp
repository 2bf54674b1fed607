// Start-up benchmark: the time from starting the process to the first paint
// of the login dialog, through the program's real start-up (splash, main
// window, print host, data module, login), beside a bare Qt program that
// paints one dialog with a Chinese caption and label in the same font. Runs
// alternate so both see the same machine; both use the platform of the
// environment (QT_QPA_PLATFORM). Target: the program's median at most twice
// the bare one. Then the first start (no user yet, the administrator is
// created), without a target.
//
//   bench_startup [runs=20]
#include "QmDmMain.h"
#include "QmSql.h"
#include "QmStartup.h"
#include "QmTestFixture.h"
#include "QmUsers.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
const char *PaintedLine = "PAINTED";

void reportPainted()
{
    std::printf("%s\n", PaintedLine);
    std::fflush(stdout);
    std::_Exit(0);
}

// Child: the program's start-up on a program folder.
int runProgram(int argc, char **argv)
{
    QmStartupOptions options;
    options.programFolder = QString::fromLocal8Bit(argv[2]);
    options.loginPainted = [](QWidget *) { reportPainted(); };
    return QmRunProgram(argc, argv, options);
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            reportPainted();
        return false;
    }
};

// Child: a bare Qt program with one dialog like the login's.
int runBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("用户登录"));
    QFont font(QStringLiteral("新宋体"));
    font.setPixelSize(14);
    dialog.setFont(font);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("请选择用户名并输入密码后登录"), &dialog));
    dialog.resize(407, 206);
    FirstPaint probe;
    dialog.installEventFilter(&probe);
    dialog.show();
    return app.exec();
}

// Milliseconds from QProcess::start to the child's painted line.
double timeRun(const QStringList &args)
{
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    QByteArray out;
    while (!out.contains(PaintedLine)) {
        if (!child.waitForReadyRead(30000)) {
            std::fprintf(stderr, "child %s gave no paint: %s\n", qPrintable(args.join(' ')), out.constData());
            std::exit(2);
        }
        out += child.readAllStandardOutput();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);

    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    QmTestFixture fx;
    EnsureFirstAdministrator();
    AddUser(QStringLiteral("1002"), QStringLiteral("收银员"), QStringLiteral("前台收银"));
    AddUser(QStringLiteral("1003"), QStringLiteral("店员"), QString());
    FrmQmDmMain->Disconnect();
    const QString folder = fx.appPath();

    std::printf("platform: %s, %d runs each, alternating\n", qPrintable(QGuiApplication::platformName()), runs);
    timeRun({"--bare"});   // warm the file cache for both
    timeRun({"--program", folder});
    std::vector<double> program, bare;
    for (int i = 0; i < runs; ++i) {
        program.push_back(timeRun({"--program", folder}));
        bare.push_back(timeRun({"--bare"}));
    }
    const double p = median(program), b = median(bare);
    std::printf("login dialog painted, program: median %.1f ms (min %.1f, max %.1f)\n", p,
                *std::min_element(program.begin(), program.end()), *std::max_element(program.begin(), program.end()));
    std::printf("dialog painted, bare Qt:       median %.1f ms (min %.1f, max %.1f)\n", b,
                *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()));
    std::printf("ratio %.2f (target <= 2.00): %s\n", p / b, p <= 2 * b ? "met" : "NOT met");

    std::vector<double> first;
    for (int i = 0; i < runs; ++i) {
        QmExec(QStringLiteral("delete from QmUser"));
        FrmQmDmMain->Disconnect();
        first.push_back(timeRun({"--program", folder}));
    }
    std::printf("first start (administrator created): median %.1f ms\n", median(first));
    return 0;
}
