#pragma once
// A display of a test's own: Xvfb with one screen of the size asked for and,
// when asked, openbox managing its windows, for window tests that must see
// what a window manager does (title bars, frames, placement). Made before the
// application object exists (the test's own main), it points DISPLAY at
// itself and the Qt platform at xcb; both programs end when it goes. Where
// they cannot start, reason() says why and nothing is changed.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class QmXServer
{
public:
    QmXServer(QSize screen, bool windowManager)
    {
        if (!startXvfb(screen))
            return;
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_display);
        if (windowManager && !startOpenbox()) {
            stop(m_xvfb);
            qputenv("DISPLAY", display);
            return;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_reason.clear();
    }
    ~QmXServer()
    {
        stop(m_openbox);
        stop(m_xvfb);
    }
    QmXServer(const QmXServer &) = delete;
    QmXServer &operator=(const QmXServer &) = delete;

    bool running() const { return m_reason.isEmpty(); }
    // Why the display is not there (empty while it runs).
    QString reason() const { return m_reason; }

private:
    // Starts a program with its output to out (or nowhere); it ends with the
    // test, also when the test is killed.
    static pid_t spawn(const std::vector<std::string> &args, int out = -1)
    {
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        const int nowhere = open("/dev/null", O_RDWR);
        dup2(nowhere, STDIN_FILENO);
        dup2(out >= 0 ? out : nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    static void stop(pid_t &pid)
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    // Reads what fd gives until it closes or waitMs pass.
    static QByteArray readAll(int fd, int waitMs)
    {
        QByteArray text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     end - std::chrono::steady_clock::now()).count());
            if (poll(&p, 1, std::max(1, left)) <= 0)
                break;
            char buf[256];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            text.append(buf, n);
            if (text.contains('\n'))
                break;
        }
        return text;
    }

    bool startXvfb(QSize screen)
    {
        // Xvfb chooses a free display and writes its number to the pipe once
        // it takes connections.
        int pipe[2];
        if (::pipe(pipe) != 0) {
            m_reason = QStringLiteral("no pipe for Xvfb");
            return false;
        }
        const std::string geometry = std::to_string(screen.width()) + 'x' + std::to_string(screen.height()) + "x24";
        m_xvfb = spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0", geometry, "-nolisten", "tcp",
                        "-noreset"});
        ::close(pipe[1]);
        const QByteArray number = m_xvfb > 0 ? readAll(pipe[0], 10000).trimmed() : QByteArray();
        ::close(pipe[0]);
        if (number.isEmpty()) {
            stop(m_xvfb);
            m_reason = QStringLiteral("Xvfb did not start (scripts/setup.sh installs the package xvfb)");
            return false;
        }
        m_display = ':' + number;
        return true;
    }

    // Whether a window manager has taken the display's root window.
    bool managed() const
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return false;
        const pid_t pid = spawn({"xprop", "-display", m_display.toStdString(), "-root", "_NET_SUPPORTING_WM_CHECK"},
                                pipe[1]);
        ::close(pipe[1]);
        const QByteArray out = pid > 0 ? readAll(pipe[0], 2000) : QByteArray();
        ::close(pipe[0]);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        return out.contains("window id");
    }

    bool startOpenbox()
    {
        m_openbox = spawn({"openbox", "--sm-disable"});
        for (int i = 0; m_openbox > 0 && i < 200; ++i) {
            if (managed())
                return true;
            if (waitpid(m_openbox, nullptr, WNOHANG) == m_openbox) {
                m_openbox = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        stop(m_openbox);
        m_reason = QStringLiteral("openbox did not start (scripts/setup.sh installs the packages openbox and x11-utils)");
        return false;
    }

    pid_t m_xvfb = -1;
    pid_t m_openbox = -1;
    QByteArray m_display;
    QString m_reason = QStringLiteral("not started");
};
