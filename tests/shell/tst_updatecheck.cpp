// The update check against a local HTTP server: what it announces, when it
// ends, when it asks again, and that one request at a time goes out.
#include "QmDefine.h"
#include "QmMain.h"
#include "QmPrint.h"
#include "QmScriptedMessages.h"
#include "QmTestFixture.h"
#include "QmUpdateCheck.h"
#include "QmXml.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Answers every GET as its mode says and remembers the requests.
class FakeUpdateServer : public QObject
{
public:
    // Answer replies 200 with the given body, NotFound replies 404 with the two-byte body "no",
    // and Silent records the request but never replies, so the client's connection stays open.
    enum Mode { Answer, NotFound, Silent };

    // The server listens on localhost on a port the system picks; tests read that port through
    // port() and put it into the update URL.
    FakeUpdateServer(Mode mode, QByteArray body)
        : m_mode(mode)
        , m_body(std::move(body))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // drains them all, and each socket gets its own readyRead handler.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    QList<QByteArray> requests;

private:
    // Bytes are gathered per socket until the blank line that ends the headers arrives, since a
    // request can come in several reads; the buffer is then cleared so a later request on the same
    // socket starts fresh.
    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_pending[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        requests << buffer;
        buffer.clear();
        // In Silent mode the request is already counted but nothing is written back, which keeps
        // the client waiting.
        if (m_mode == Silent)
            return;
        const QByteArray status = m_mode == NotFound ? "404 Not Found" : "200 OK";
        const QByteArray body = m_mode == NotFound ? QByteArray("no") : m_body;
        // Content-Length comes from the body size, for example 2 for the 404 body "no";
        // disconnectFromHost waits until the pending bytes are written before closing, so the
        // reply is not cut short.
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    Mode m_mode;
    QByteArray m_body;
    QTcpServer m_server;
    // Keyed by socket so bytes from two connections arriving interleaved never mix in one buffer.
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// For example description("version=\"1.4\" count=\"2\"") yields a Qm root holding <head
// version="1.4" count="2"/>.
QByteArray description(const QByteArray &headAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Qm>\n  <head " + headAttributes + "/>\n</Qm>\n";
}

// Reopens Config.xml from AppPath, changes one attribute of node 0 and saves at once, so the main
// window reads the new value on its next tick.
void setConfig(const QString &attr, const QString &value)
{
    QmXmlFunc cfg;
    cfg.SetXmlFile(AppPath + "Config.xml");
    cfg.ReopenXmlFile();
    cfg.SelectXmlNode(0);
    cfg.SetNodeAttr(attr, value);
    cfg.SaveXmlFile();
}

// The check turned on and pointed at a local port.
void pointCheckAt(quint16 port)
{
    // The URL ends in a slash; check() expects the request path to be /QmUpdate/ followed by the
    // download name.
    setConfig("updatePath", QStringLiteral("http://127.0.0.1:%1/QmUpdate/").arg(port));
    vnUpdateVerion = true;
}

// A program folder with the print host and the main window whose timer runs the check.
struct CheckWindow
{
    // Members are built in order fixture, print host, window and destroyed in reverse, so the
    // window goes before the program folder it uses.
    QmTestFixture fx;
    TFrmQmPrint print;
    TFrmQmMain w;
};

quint16 closedPort()
{
    QTcpServer s;
    // Once s is destroyed nothing listens on this port any more, so a connection to it normally
    // fails and the server never sees a request.
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();   // free again once s goes
}
} // namespace

class TstUpdateCheck : public QObject
{
    Q_OBJECT
    // The download folder of this run alone: another run of this test on the
    // same machine (Qt's test mode shares one folder per user) must not put
    // its downloads among this run's.
    QTemporaryDir m_cache;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cache.isValid());
        // The cache variable must be set before DownloadFolder is first used; the check below
        // confirms the folder really lies inside this run's temporary directory.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        QVERIFY(TQmUpdateCheck::DownloadFolder().startsWith(m_cache.path()));
    }
    // init() runs before every test function and before every data row, so each row of check()
    // starts with an empty download folder and its savedAs comparison sees only that row's file.
    void init() { QDir(TQmUpdateCheck::DownloadFolder()).removeRecursively(); }

    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("newer");
        // Versions compare part by part as numbers: "1.10" beats "1.3" because 10 > 3, "1.3.1"
        // beats "1.3" by its extra part, "1.2.9" loses because 2 < 3, and empty or "abc" is never
        // newer.
        QTest::newRow("same") << "1.3" << "1.3" << false;
        QTest::newRow("next") << "1.4" << "1.3" << true;
        QTest::newRow("two digits") << "1.10" << "1.3" << true;
        QTest::newRow("older") << "1.2.9" << "1.3" << false;
        QTest::newRow("longer") << "1.3.1" << "1.3" << true;
        QTest::newRow("major") << "2" << "1.3" << true;
        QTest::newRow("empty") << "" << "1.3" << false;
        QTest::newRow("not a version") << "abc" << "1.3" << false;
    }
    void versionsCompareAsNumbers()
    {
        QFETCH(QString, remote);
        QFETCH(QString, local);
        QFETCH(bool, newer);
        QCOMPARE(IsNewerVersion(remote, local), newer);
    }

    void check_data()
    {
        QTest::addColumn<int>("mode");             // FakeUpdateServer::Mode, -1 a closed port
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("checkOn");         // vnUpdateVerion
        QTest::addColumn<QString>("downName");     // UpdateDownXml in Config.xml
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("pending");         // UpdateCheckPending afterwards
        QTest::addColumn<QString>("savedAs");      // the file kept in the download folder, "" none

        const int answer = FakeUpdateServer::Answer;
        // In rows that announce, the expected box text is the version followed by three spaces and
        // must match exactly.
        QTest::newRow("same version") << answer << description("version=\"1.3\" count=\"2\"") << true << "Update.xml"
                                      << 2 << 1 << QStringList{} << false << "Update.xml";
        QTest::newRow("newer version") << answer << description("version=\"1.4\" count=\"2\"") << true
                                       << "Update.xml" << 2 << 1 << QStringList{"发现新版本: 1.4   "} << false
                                       << "Update.xml";
        QTest::newRow("1.10 is newer than 1.3") << answer << description("version=\"1.10\" count=\"0\"") << true
                                                << "Update.xml" << 1 << 1 << QStringList{"发现新版本: 1.10   "}
                                                << false << "Update.xml";
        QTest::newRow("not found") << int(FakeUpdateServer::NotFound) << QByteArray() << true << "Update.xml" << 2
                                   << 1 << QStringList{} << false << "";
        QTest::newRow("closed port") << -1 << QByteArray() << true << "Update.xml" << 2 << 0 << QStringList{} << false
                                     << "";
        // Without a count the answer is saved but the check stays pending, so the second tick
        // sends a second request.
        QTest::newRow("no count: asked again") << answer << description("version=\"1.4\"") << true << "Update.xml"
                                               << 2 << 2 << QStringList{} << true << "Update.xml";
        QTest::newRow("count not a number") << answer << description("version=\"1.4\" count=\"x\"") << true
                                            << "Update.xml" << 1 << 1 << QStringList{} << true << "Update.xml";
        // A version that is not a short version number makes a bad description.
        QTest::newRow("version followed by 100 KB")
            << answer << description("version=\"9." + QByteArray(100 * 1024, 'x') + "\" count=\"1\"") << true
            << "Update.xml" << 1 << 1 << QStringList{} << true << "Update.xml";
        QTest::newRow("version with words") << answer << description("version=\"1.4 重要更新\" count=\"1\"") << true
                                            << "Update.xml" << 1 << 1 << QStringList{} << true << "Update.xml";
        QTest::newRow("version not a number") << answer << description("version=\"abc\" count=\"1\"") << true
                                              << "Update.xml" << 1 << 1 << QStringList{} << true << "Update.xml";
        QTest::newRow("four-part version") << answer << description("version=\"1.3.0.12\" count=\"1\"") << true
                                           << "Update.xml" << 1 << 1 << QStringList{"发现新版本: 1.3.0.12   "}
                                           << false << "Update.xml";
        QTest::newRow("not xml") << answer << QByteArray("<html>") << true << "Update.xml" << 1 << 1
                                 << QStringList{} << true << "Update.xml";
        // The padding alone is 1048576 bytes, so the whole answer passes a mebibyte; nothing is
        // kept in the download folder and the check is no longer pending.
        QTest::newRow("over a mebibyte") << answer
                                         << description("version=\"1.4\" count=\"1\" pad=\"" +
                                                        QByteArray(1024 * 1024, 'x') + "\"")
                                         << true << "Update.xml" << 2 << 1 << QStringList{} << false << "";
        // With the check off no request goes out and the check stays pending.
        QTest::newRow("check off") << answer << description("version=\"1.4\" count=\"2\"") << false << "Update.xml"
                                   << 2 << 0 << QStringList{} << true << "";
        // The name climbs out of the folder, yet only its last part, Evil.xml, ends up inside the
        // download folder.
        QTest::newRow("name with folders") << answer << description("version=\"1.3\" count=\"2\"") << true
                                           << "../../Evil.xml" << 1 << 1 << QStringList{} << false << "Evil.xml";
    }
    void check()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, body);
        QFETCH(bool, checkOn);
        QFETCH(QString, downName);
        QFETCH(int, ticks);
        QFETCH(int, requests);
        QFETCH(QStringList, boxes);
        QFETCH(bool, pending);
        QFETCH(QString, savedAs);

        // The scripted message host records every box instead of showing it, so the texts can be
        // compared below.
        QmScriptedMessages msgs;
        CheckWindow cw;
        TFrmQmMain &w = cw.w;
        std::unique_ptr<FakeUpdateServer> server;
        quint16 port = 0;
        if (mode < 0) {
            port = closedPort();
        } else {
            server = std::make_unique<FakeUpdateServer>(FakeUpdateServer::Mode(mode), body);
            port = server->port();
        }
        pointCheckAt(port);
        setConfig("UpdateDownXml", downName);
        // pointCheckAt always turns the check on; this line then applies the row's own setting,
        // which is how "check off" turns it off again.
        vnUpdateVerion = checkOn;
        // Every row must start with a check still pending, or its expected pending value
        // afterwards would prove nothing.
        QVERIFY(UpdateCheckPending);
        QSignalSpy ended(w.UpdateCheck(), &TQmUpdateCheck::Finished);
        for (int t = 0; t < ticks; ++t) {
            const int before = ended.count();
            w.Timer2Timer();
            // Only a tick that started a transfer is waited on, for Finished to fire once more,
            // before the next tick.
            if (w.UpdateCheck()->InFlight())
                QTRY_COMPARE_WITH_TIMEOUT(ended.count(), before + 1, 15000);
        }
        // With no server, as for the closed port, the count of requests is taken as 0.
        QCOMPARE(server ? int(server->requests.size()) : 0, requests);
        QCOMPARE(msgs.texts(QmMsgKind::Info), boxes);
        // The total count of boxes must equal the info texts, so no box of another kind appeared.
        QCOMPARE(msgs.shown.size(), boxes.size());
        QCOMPARE(UpdateCheckPending, pending);
        QCOMPARE(cw.fx.errors, QStringList());
        const QStringList saved = QDir(TQmUpdateCheck::DownloadFolder()).entryList(QDir::Files);
        QCOMPARE(saved, savedAs.isEmpty() ? QStringList() : QStringList{savedAs});
        if (server && requests) {
            const QByteArray request = server->requests.first();
            // For a name with a '/' the request path is not checked; only the headers below are.
            if (!downName.contains(u'/'))
                QVERIFY(request.startsWith(QByteArray("GET /QmUpdate/" + downName.toUtf8() + " HTTP/1.1\r\n")));
            // Each header is matched with its CRLF, so it must appear exactly as a whole line.
            QVERIFY(request.contains("Accept: text/html, */*\r\n"));
            QVERIFY(request.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
        }
    }

    void slowServerGetsOneRequestAtATime()
    {
        QmScriptedMessages msgs;
        CheckWindow cw;
        TFrmQmMain &w = cw.w;
        FakeUpdateServer server(FakeUpdateServer::Silent, {});
        pointCheckAt(server.port());
        w.Timer2Timer();
        // The server reads inside the event loop, so the first request is awaited rather than
        // expected at once.
        QTRY_COMPARE(server.requests.size(), 1);
        for (int t = 0; t < 3; ++t) {
            w.Timer2Timer();
            QTest::qWait(100);
        }
        // Three more ticks about 100 ms apart must add no request while the first transfer is
        // still open.
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(w.UpdateCheck()->InFlight());
        QVERIFY(UpdateCheckPending);
        // The transfer timeout is pinned at 20000 ms, far beyond the few hundred milliseconds this
        // test waits, so the open transfer cannot have timed out yet.
        QCOMPARE(TQmUpdateCheck::TransferTimeoutMs, 20000);
    }

    // The announcement is a modal box; the timer goes on under it and must
    // neither ask again nor announce twice.
    void tickUnderTheAnnouncementAsksNoMore()
    {
        struct TickingMessages : QmScriptedMessages
        {
            std::function<void()> onShow;
            int show(QmMsgKind kind, const QString &caption, const QString &text, QmMsgButtons buttons,
                     int defaultButton) override
            {
                // std::exchange empties onShow before the call, so the extra tick runs only on the
                // first box and a box raised inside it cannot trigger it again.
                if (auto tick = std::exchange(onShow, {}))
                    tick();
                return QmScriptedMessages::show(kind, caption, text, buttons, defaultButton);
            }
        };
        TickingMessages msgs;
        CheckWindow cw;
        TFrmQmMain &w = cw.w;
        FakeUpdateServer server(FakeUpdateServer::Answer, description("version=\"1.4\" count=\"1\""));
        pointCheckAt(server.port());
        msgs.onShow = [&] {
            w.Timer2Timer();
            // Waiting 300 ms under the box lets the event loop run, so a second request or a
            // second box would have time to show up.
            QTest::qWait(300);
        };
        QSignalSpy ended(w.UpdateCheck(), &TQmUpdateCheck::Finished);
        w.Timer2Timer();
        QVERIFY(ended.wait(15000));
        QCOMPARE(server.requests.size(), 1);
        // Exactly one request and one announcement, despite the tick made while the box was open.
        QCOMPARE(msgs.texts(), QStringList{"发现新版本: 1.4   "});
    }

    void unreadableConfigEndsTheCheck()
    {
        QmScriptedMessages msgs;
        CheckWindow cw;
        TFrmQmMain &w = cw.w;
        // Without Config.xml the tick must end the check at once: no transfer in flight, nothing
        // pending and no box.
        QFile::remove(AppPath + "Config.xml");
        vnUpdateVerion = true;
        w.Timer2Timer();
        QVERIFY(!w.UpdateCheck()->InFlight());
        QVERIFY(!UpdateCheckPending);
        QVERIFY(msgs.shown.isEmpty());
    }

    // A window of the layout instance holds its document open in xmlfunc; the
    // check reads its files with its own helper and leaves that document alone.
    void checkLeavesTheLayoutHelperAlone()
    {
        QmScriptedMessages msgs;
        CheckWindow cw;
        TFrmQmMain &w = cw.w;
        FakeUpdateServer server(FakeUpdateServer::Answer, description("version=\"1.3\" count=\"1\""));
        pointCheckAt(server.port());
        const QString layout = AppPath + "Qmxml/Layout.xml";
        QFile::copy(AppPath + "Defxml", layout);
        // The shared xmlfunc holds the layout document open and selected, as a window of the
        // layout instance would, before the check runs.
        xmlfunc.SetXmlFile(layout);
        xmlfunc.OpenXmlFile();
        xmlfunc.SelectXmlNode(0);
        QSignalSpy ended(w.UpdateCheck(), &TQmUpdateCheck::Finished);
        w.Timer2Timer();
        QVERIFY(ended.wait(15000));
        QVERIFY(xmlfunc.IsOpen());
        // After the check the same file must still be open in xmlfunc; it is closed here so the
        // shared helper does not stay open after this test.
        QCOMPARE(xmlfunc.XmlFile(), layout);
        xmlfunc.CloseXmlFile();
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstUpdateCheck)
#include "tst_updatecheck.moc"
