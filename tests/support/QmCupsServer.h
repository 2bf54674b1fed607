#pragma once
// A printing system of the test's own: cupsd started with its own folders
// and a socket in a temporary folder (no port, no file outside it: the
// machine's own cupsd and its files are left alone), and queues that print into PDF files there through the
// generic PDF driver, so what a queue printed is read back.
//
// The test process and the CUPS commands it runs reach this server through
// CUPS_SERVER, which libcups reads once: make one server before anything
// prints and keep it for the whole test program. It needs root (cupsd runs
// its filters as the user lp) and the CUPS packages of scripts/setup.sh;
// where either is missing, skipReason() says why.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

class QmCupsServer
{
public:
    QmCupsServer()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
        if (::geteuid() != 0)
            m_skip = QStringLiteral("cupsd runs its filters as lp: the printing test runs as root only");
        else if (cupsd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")}).isEmpty())
            m_skip = QStringLiteral("cupsd or lpadmin missing: run scripts/setup.sh");
        else if (!QFile::exists(Ppd))
            m_skip = QStringLiteral("the generic PDF driver (cups-filters) is missing: run scripts/setup.sh");
        if (!m_skip.isEmpty())
            return;
        const QString root = m_dir.path();
        ::chmod(root.toLocal8Bit().constData(), 0755);   // lp reaches the spool and temp folders
        for (const char *sub : {"conf", "spool", "cache", "state", "log", "tmp", "out"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        ::chmod((root + QStringLiteral("/tmp")).toLocal8Bit().constData(), 01777);
        write(QStringLiteral("conf/cups-files.conf"),
              QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                             "PageLog %1/log/page_log\nPrintcap %1/state/printcap\nServerKeychain %1/ssl\n"
                             "CreateSelfSignedCerts No\nFileDevice Yes\n")
                  .arg(root));
        write(QStringLiteral("conf/cupsd.conf"),
              QStringLiteral("Listen %1/cups.sock\nLogLevel info\nBrowsing No\nWebInterface No\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                  .arg(root));
        m_socket = root + QStringLiteral("/cups.sock");
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        m_cupsd.setProgram(cupsd);
        m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/conf/cupsd.conf"),
                              QStringLiteral("-s"), root + QStringLiteral("/conf/cups-files.conf")});
        m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_cupsd.start();
        if (!m_cupsd.waitForStarted(10000)) {
            m_skip = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
            return;
        }
        QElapsedTimer t;
        t.start();
        QString state;
        while ((!run({QStringLiteral("lpstat"), QStringLiteral("-r")}, &state) || state.contains(u"not running"))
               && t.elapsed() < 10000)
            QThread::msleep(50);
        if (t.elapsed() >= 10000)
            m_skip = QStringLiteral("cupsd did not answer on ") + m_socket;
    }
    ~QmCupsServer()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }

    QString skipReason() const { return m_skip; }
    QString errorLog() const { return read(QStringLiteral("log/error_log")); }

    // Runs a CUPS command (lpadmin, cupsreject, lpstat …) against this server;
    // its output in *out. False when it failed.
    bool run(const QStringList &command, QString *out = nullptr) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStandardPaths::findExecutable(command.first(), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}),
                command.mid(1));
        const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out)
            *out = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    // A queue printing into out/<name>.pdf, enabled and accepting jobs;
    // the system's default printer when asked. What went wrong, empty when
    // nothing did.
    QString addQueue(const QString &name, bool makeDefault)
    {
        QFile::remove(outputFile(name));
        QString out;
        if (!run({QStringLiteral("lpadmin"), QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("file://") + outputFile(name), QStringLiteral("-P"), Ppd},
                 &out)
            || (makeDefault && !run({QStringLiteral("lpadmin"), QStringLiteral("-d"), name}, &out)))
            return QStringLiteral("lpadmin: ") + out;
        return {};
    }
    // Deletes every queue and every job, so each test starts with none.
    void clear()
    {
        QString names;
        run({QStringLiteral("lpstat"), QStringLiteral("-e")}, &names);
        for (const QString &name : names.split(u'\n', Qt::SkipEmptyParts)) {
            run({QStringLiteral("cancel"), QStringLiteral("-a"), QStringLiteral("-x"), name.trimmed()});
            run({QStringLiteral("lpadmin"), QStringLiteral("-x"), name.trimmed()});
        }
    }

    QString outputFile(const QString &queue) const { return m_dir.filePath(QStringLiteral("out/") + queue + QStringLiteral(".pdf")); }
    // The jobs of a queue that are done, or those still to print (none for
    // a queue that is no more).
    QStringList jobs(const QString &queue, bool completed) const
    {
        QString out;
        if (!run({QStringLiteral("lpstat"), QStringLiteral("-W"), completed ? QStringLiteral("completed") : QStringLiteral("not-completed"),
                  QStringLiteral("-o"), queue},
                 &out))
            return {};
        return out.split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits until the queue has no job left to print; false on timeout.
    bool waitUntilDone(const QString &queue, int ms = 15000) const
    {
        QElapsedTimer t;
        t.start();
        while (!jobs(queue, false).isEmpty()) {
            if (t.elapsed() > ms)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    static inline const QString Ppd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

private:
    void write(const QString &rel, const QString &text) const
    {
        QFile f(m_dir.filePath(rel));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    QString read(const QString &rel) const
    {
        QFile f(m_dir.filePath(rel));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_socket;
    QString m_skip;
};
