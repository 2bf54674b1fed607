// Backup and restore of the database file, the waiting panel and the shell
// opener, in a temporary program folder with a fixed clock.
#include "QmClock.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmText.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void fixDay(int day)
{
    SetQmClock([day] { return QDateTime(QDate(2009, 4, day), QTime(9, 5)); });
}

void putMarker(const QString &value)
{
    QmExec("insert into QmSys(FCode,FType,FValue) values(?,'marker',?)", {value, value});
}

// The markers in the database file at path, read on a private connection.
QStringList markersIn(const QString &path)
{
    QStringList found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q("select FValue from QmSys where FType='marker' order by FValue", db);
            while (q.next())
                found << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("probe");
    return found;
}

QStringList liveMarkers()
{
    return GetStringList("select FValue from QmSys where FType='marker' order by FValue");
}

QString errorLog()
{
    return FromGbk(readAll(AppPath + "Log/QmError.log"));
}
} // namespace

class TstFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backupOncePerDay()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        fixDay(1);
        putMarker("first");
        const QString copy = fx.appPath() + "20090401/20090401Qmdb.dtd";

        BackupDatabase();   // the connection stays open: the copy is a snapshot
        QCOMPARE(msgs.texts(), QStringList{"备份成功: " + copy});
        QCOMPARE(markersIn(copy), QStringList{"first"});
        const QByteArray firstCopy = readAll(copy);

        putMarker("second");
        BackupDatabase();
        QCOMPARE(msgs.texts().last(), QStringLiteral("今天可能备份过了，一天内不可重复备份"));
        QCOMPARE(msgs.shown.last().kind, QmMsgKind::Warning);
        QCOMPARE(readAll(copy), firstCopy);

        fixDay(2);
        BackupDatabase();
        QCOMPARE(markersIn(fx.appPath() + "20090402/20090402Qmdb.dtd"), (QStringList{"first", "second"}));
        QCOMPARE(QDir(fx.appPath() + "20090401").entryList(QDir::Files), QStringList{"20090401Qmdb.dtd"});
    }

    void failedBackupDoesNotBlockTheNext()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        fixDay(1);
        FrmQmDmMain->Disconnect();
        QVERIFY(QFile::rename(fx.dbPath(), fx.dbPath() + ".away"));

        BackupDatabase();
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].kind, QmMsgKind::Warning);
        QVERIFY(msgs.shown[0].text.startsWith("操作不成功,存在原因：\n"));
        QVERIFY(errorLog().startsWith("2009.04.01 09:05   模块：数据备份  错误原因： "));
        QVERIFY(QDir(fx.appPath() + "20090401").entryList(QDir::Files).isEmpty());   // no partial file

        QVERIFY(QFile::rename(fx.dbPath() + ".away", fx.dbPath()));
        BackupDatabase();
        QVERIFY(msgs.texts().last().startsWith("备份成功: "));
        QVERIFY(QFile::exists(fx.appPath() + "20090401/20090401Qmdb.dtd"));
    }

    void restoreRefusesWhatIsNotOurDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: the chosen file vanished
        QTest::addColumn<bool>("refused");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not a database") << QByteArray("这不是数据库").repeated(400) << true;
        QTest::newRow("database of another program") << QByteArray("other") << true;
    }
    void restoreRefusesWhatIsNotOurDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, refused);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        putMarker("current");
        FrmQmDmMain->Disconnect();
        const QByteArray before = readAll(fx.dbPath());
        const QString chosen = fx.appPath() + "chosen.dtd";
        if (content == "other") {
            QSqlQuery(QmDb()).exec(QString("VACUUM INTO '%1'").arg(chosen));
            FrmQmDmMain->Disconnect();
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(chosen);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("drop table QmUser"));
            db.close();
            db = {};
            QSqlDatabase::removeDatabase("other");
        } else if (!content.isEmpty()) {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }

        RestoreDatabase(chosen);
        if (refused) {
            QCOMPARE(msgs.shown.size(), 1);
            QCOMPARE(msgs.shown[0].kind, QmMsgKind::Warning);
            QVERIFY(msgs.shown[0].text.contains(chosen));
            QVERIFY(errorLog().contains("模块：恢复数据  错误原因： "));
        } else {
            QVERIFY(msgs.shown.isEmpty());
        }
        QCOMPARE(readAll(fx.dbPath()), before);
        QVERIFY(!QFile::exists(fx.dbPath() + ".bak"));
        QCOMPARE(liveMarkers(), QStringList{"current"});   // still readable
    }

    void restoreReplacesAndKeepsTheOldDatabase()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        fixDay(1);
        putMarker("saved");
        BackupDatabase();
        const QString copy = fx.appPath() + "20090401/20090401Qmdb.dtd";
        putMarker("later");

        RestoreDatabase(copy);
        QCOMPARE(msgs.texts().last(), "成功恢复数据: " + copy);
        QVERIFY(FrmQmDmMain->Connected());
        QCOMPARE(liveMarkers(), QStringList{"saved"});
        QCOMPARE(markersIn(fx.dbPath() + ".bak"), (QStringList{"later", "saved"}));
        QCOMPARE(QDir(fx.appPath()).entryList({"Qmdb.dtd*"}, QDir::Files),
                 (QStringList{"Qmdb.dtd", "Qmdb.dtd.bak"}));   // no temporary left

        RestoreDatabase(fx.dbPath() + ".bak");   // the kept copy brings the later state back
        QCOMPARE(liveMarkers(), (QStringList{"later", "saved"}));
        QCOMPARE(markersIn(fx.dbPath() + ".bak"), QStringList{"saved"});
    }

    // A file SQLite cannot open still gets a connection handle that must be
    // closed; every refused backup or restore would otherwise leak one.
    void unopenableFileReleasesItsConnection()
    {
        QmTestFixture fx(false);
        QmScriptedMessages msgs;
        const QString missing = fx.appPath() + "none/Qmdb.dtd";
        QVERIFY_THROWS_EXCEPTION(EQmError, CheckDatabaseFile(missing));   // SQLite's own first-use setup
        const qint64 before = sqlite3_memory_used();
        QVERIFY_THROWS_EXCEPTION(EQmError, CheckDatabaseFile(missing));
        QCOMPARE(sqlite3_memory_used(), before);
        QVERIFY(QFile::rename(fx.dbPath(), fx.dbPath() + ".away"));
        BackupDatabase();
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(sqlite3_memory_used(), before);
    }

    void copyFileDataOverwritesAndReportsFailures()
    {
        QmTestFixture fx(false);
        const QString src = fx.appPath() + "a.bin", dst = fx.appPath() + "b.bin";
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(200000, 'x'));
        f.close();
        QFile g(dst);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(300000, 'y'));
        g.close();
        CopyFileData(src, dst);
        QCOMPARE(readAll(dst), readAll(src));
        QVERIFY_THROWS_EXCEPTION(EQmError, CopyFileData(fx.appPath() + "none", dst));
        QVERIFY_THROWS_EXCEPTION(EQmError, CopyFileData(src, fx.appPath() + "no/such/folder/x"));
    }

    void loadingPanel()
    {
        QmTestFixture fx(false);
        HideLoading();   // nothing shown: nothing happens
        QVERIFY(!LoadingPanel());

        ShowLoading(QString(), 300);
        QPointer<QWidget> first = LoadingPanel();
        QVERIFY(first && first->isVisible());
        auto *label = first->findChild<QLabel *>("Panel1");
        QCOMPARE(label->text(), QStringLiteral("正在加载页面,请稍候..."));
        QCOMPARE(label->size(), QSize(300, 40));

        ShowLoading("正在保存数据,请稍候...", 200);   // the earlier panel does not linger
        QVERIFY(!first);
        QCOMPARE(LoadingPanel()->findChild<QLabel *>("Panel1")->text(), QStringLiteral("正在保存数据,请稍候..."));
        HideLoading();
        QVERIFY(!LoadingPanel());

        try {
            QmLoadingGuard guard("正在打开外部程序,请稍等...");
            QVERIFY(LoadingPanel());
            throw EQmError("失败");
        } catch (const EQmError &) {
        }
        QVERIFY(!LoadingPanel());
    }

    void shellOpenerSortsTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::newRow("web address") << "http://www.example.com/" << int(QmShellKind::Address);
        QTest::newRow("address without scheme") << "www.example.com" << int(QmShellKind::Address);
        QTest::newRow("mail") << "mailto:info@example.com" << int(QmShellKind::Address);
        QTest::newRow("program") << "Update.exe" << int(QmShellKind::Program);
        QTest::newRow("document") << "Excel/GSP标准汇总表.xls" << int(QmShellKind::Document);
    }
    void shellOpenerSortsTargets()
    {
        QFETCH(QString, target);
        QFETCH(int, kind);
        QmTestFixture fx(false);
        QDir().mkpath(fx.appPath() + "Excel");
        for (const char *name : {"Update.exe", "Excel/GSP标准汇总表.xls"}) {
            QFile f(fx.appPath() + QString::fromUtf8(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile::setPermissions(fx.appPath() + "Update.exe", QFile::permissions(fx.appPath() + "Update.exe") | QFile::ExeOwner);
        const QString full = target.contains(':') || target.startsWith("www.") ? target : fx.appPath() + target;

        QList<std::pair<QmShellKind, QString>> opened;
        QmShellOpener previous = SetShellOpener([&](QmShellKind k, const QString &t) {
            opened.append({k, t});
            return true;
        });
        QVERIFY(OpenWithShell(full));
        SetShellOpener(previous);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(int(opened[0].first), kind);
        QCOMPARE(opened[0].second, full);
    }
};

QTEST_MAIN(TstFiles)
#include "tst_files.moc"
