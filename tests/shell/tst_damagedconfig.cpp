// The start-up over a Config.xml that cannot serve: the damaged file is kept
// aside, Config.xml is made again from Defxml, the error log names both, and
// the login comes up. A Defxml that cannot serve is said once and the start
// goes on, leaving Config.xml as it found it.
#include "QmApplication.h"
#include "QmClock.h"
#include "QmDefine.h"
#include "QmMain.h"
#include "QmScriptedMessages.h"
#include "QmStartup.h"
#include "QmTestFiles.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmXml.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

namespace {
// The aside name is built from this moment: 2024-05-20 09:30:15 gives the suffix
// .bad-20240520-093015.
const QDateTime Now(QDate(2024, 5, 20), QTime(9, 30, 15));

// The real start-up on the fixture's folder up to the login, which is
// cancelled once painted. Answers whether the login came up.
bool startToTheLogin(const QString &folder)
{
    bool painted = false;
    QmStartupOptions options;
    options.programFolder = folder;
    // loginPainted runs while the login is being shown. The cancel click is queued with a zero
    // timer, so it happens once control is back in the event loop, not inside the callback.
    options.loginPainted = [&](QWidget *login) {
        painted = true;
        QTimer::singleShot(0, login, [login] { login->findChild<QPushButton *>("btncancel")->click(); });
    };
    const int result = QmStartup(options);
    // Both conditions are needed: a start that returns 0 but never painted the login counts as a
    // failure.
    return result == 0 && painted;
}

QString configAttr(const QString &name)
{
    // Reads Config.xml anew on each call, so it sees what the start-up wrote; the attribute comes
    // from the first node.
    QmXmlFunc cfg;
    cfg.SetXmlFile(AppPath + "Config.xml");
    cfg.ReopenXmlFile();
    cfg.SelectXmlNode(0);
    return cfg.NodeAttr(name);
}
} // namespace

class TstDamagedConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedConfigIsMadeAgain_data()
    {
        // Five ways Config.xml cannot serve: unparseable, empty, cut off mid-attribute, lacking
        // its head, and nested 20,000 elements deep.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("garbage\n");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Qm>\n  <head version=\"1.3\" updateServer=\"upd");
        QTest::newRow("without its head") << QByteArray("<Qm/>");
        QTest::newRow("20,000 levels") << "<Qm><head>" + NestedElements(20000) + "</head></Qm>";
    }
    void damagedConfigIsMadeAgain()
    {
        QFETCH(QByteArray, content);
        QmTestFixture fx(false);
        QmScriptedMessages msgs;
        // The clock is fixed before the start so the aside name is known in advance.
        SetQmClock([] { return Now; });
        const QString config = fx.appPath() + "Config.xml";
        const QString aside = config + ".bad-20240520-093015";
        WriteFileBytes(config, content);

        QVERIFY(startToTheLogin(fx.appPath()));
        QCOMPARE(msgs.texts(), QStringList());
        QVERIFY(QFile::exists(aside));
        // The damaged bytes are kept exactly, the empty file included.
        QCOMPARE(FileBytes(aside), content);
        QCOMPARE(configAttr("version"), QStringLiteral("1.3"));
        QCOMPARE(configAttr("UpdateDownXml"), QStringLiteral("Update.xml"));
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), 1);
        // The one log line names both the remade file and where the old one went.
        QVERIFY2(log[0].contains(config) && log[0].contains(aside), qPrintable(log[0]));

        // The next start finds it sound and keeps it.
        const QByteArray remade = FileBytes(config);
        // A second start over the remade file must change nothing and log nothing more.
        QVERIFY(startToTheLogin(fx.appPath()));
        QCOMPARE(FileBytes(config), remade);
        QCOMPARE(errorLogLines().size(), 1);
    }

    void defxmlThatCannotServeIsSaidOnce_data()
    {
        QTest::addColumn<QByteArray>("defxml");   // empty: missing
        QTest::addColumn<QByteArray>("config");   // empty: missing
        QTest::addColumn<bool>("configWritten");
        const QByteArray sound = "<Qm><head version=\"1.2\"/></Qm>";
        QTest::newRow("garbage Defxml, Config.xml damaged") << QByteArray("garbage") << QByteArray("garbage") << false;
        QTest::newRow("nested Defxml, Config.xml missing") << NestedElements(20000) << QByteArray() << false;
        QTest::newRow("Defxml missing, Config.xml missing") << QByteArray() << QByteArray() << false;
        // Only this row, a sound Config.xml at version 1.2, expects the file to end up at version
        // 1.3; in every other row Config.xml must stay as it was found.
        QTest::newRow("Defxml without head, Config.xml sound") << QByteArray("<Qm/>") << sound << true;
    }
    void defxmlThatCannotServeIsSaidOnce()
    {
        QFETCH(QByteArray, defxml);
        QFETCH(QByteArray, config);
        QFETCH(bool, configWritten);
        QmTestFixture fx(false);
        QmScriptedMessages msgs;
        const QString templ = fx.appPath() + "Defxml";
        const QString configFile = fx.appPath() + "Config.xml";
        // An empty defxml means the fixture's Defxml is removed, and the QVERIFY requires that it
        // was there to remove.
        if (defxml.isEmpty())
            QVERIFY(QFile::remove(templ));
        else
            WriteFileBytes(templ, defxml);
        // Config.xml is removed first, so the rows where it is missing really start without one.
        QFile::remove(configFile);
        if (!config.isEmpty())
            WriteFileBytes(configFile, config);

        QVERIFY(startToTheLogin(fx.appPath()));
        const QStringList warnings = msgs.texts(QmMsgKind::Warning);
        // Exactly one box in all, and it is the warning that names the Defxml path and asks for
        // 重新安装.
        QCOMPARE(msgs.texts().size(), 1);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains(templ) && warnings[0].contains(QStringLiteral("重新安装")), qPrintable(warnings[0]));
        QVERIFY(errorLogLines().join('\n').contains(templ));
        if (configWritten) {
            QCOMPARE(configAttr("version"), QStringLiteral("1.3"));
        } else {
            QCOMPARE(QFile::exists(configFile), !config.isEmpty());
            // Config.xml is unchanged byte for byte, and stays absent where it was missing.
            QCOMPARE(FileBytes(configFile), config);
        }
        // No damaged Config.xml is set aside when Defxml cannot serve, the garbage one included.
        QCOMPARE(QDir(fx.appPath()).entryList({"Config.xml.bad-*"}), QStringList());
    }
};

// A main of its own, so the program's QmApplication is the application object while the tests run.
int main(int argc, char **argv)
{
    QmApplication app(argc, argv);
    TstDamagedConfig t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_damagedconfig.moc"
