// Backup and restore of the database file, the waiting panel and the shell
// opener, in a temporary program folder with a fixed clock.
#include "QmApplication.h"
#include "QmClock.h"
#include "QmDamagedFiles.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmFailingDisk.h"
#include "QmFiles.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <string>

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

// A copy of the database holding the marker "saved" at chosen.dtd, while the
// database itself goes on to hold "later" too; answers the copy's path.
QString savedCopyThenLater(const QString &appPath)
{
    putMarker("saved");
    const QString chosen = appPath + "chosen.dtd";
    QmExec(QStringLiteral("VACUUM INTO ?"), {chosen});
    putMarker("later");
    return chosen;
}

// The same through the day's backup (1 April 2009); answers the backup's path.
QString savedBackupThenLater(const QString &appPath)
{
    fixDay(1);
    putMarker("saved");
    BackupDatabase();
    putMarker("later");
    return appPath + "20090401/20090401Qmdb.dtd";
}

QStringList liveMarkers()
{
    return GetStringList("select FValue from QmSys where FType='marker' order by FValue");
}

// The safety copies a restore keeps beside the database, oldest first.
QStringList safetyCopies()
{
    return QDir(AppPath).entryList({"Qmdb.dtd.bak-*"}, QDir::Files, QDir::Name);
}

QString errorLog()
{
    return FromGbk(readAll(AppPath + "Log/QmError.log"));
}

// Another running copy of the program: this test executable started again with
// "--hold <program folder>". It connects, reads once, says "ready", then for
// each input line "read" prints its markers joined by ",", for "write X"
// stores the marker X and prints "ok" or the error, for "hold" opens a read
// transaction (a report being read) and prints "held", and for "release"
// ends it and prints "released".
int holdAsSecondProgram(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SetAppPath(QString::fromLocal8Bit(argv[2]));
    QString failure;
    SetDefaultErrorHandler([&](const QString &m) { failure = m; });
    TFrmQmDmMain dm;
    if (!dm.Connected())
        return 2;
    const auto answer = [](const QString &text) {
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
    };
    liveMarkers();
    answer("ready");
    std::string command;
    while (std::cin >> command) {
        try {
            if (command == "read") {
                answer(liveMarkers().join(u','));
            } else if (command == "hold") {
                QmExec("BEGIN");
                liveMarkers();
                answer("held");
            } else if (command == "release") {
                QmExec("COMMIT");
                answer("released");
            } else {
                std::string value;
                std::cin >> value;
                putMarker(QString::fromStdString(value));
                answer("ok");
            }
        } catch (const EQmBase &e) {
            answer(e.message());
        }
    }
    return 0;
}

class SecondProgram
{
public:
    explicit SecondProgram(const QString &appPath)
    {
        m_process.start(QCoreApplication::applicationFilePath(), {"--hold", appPath});
    }
    ~SecondProgram()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    QString ask(const QByteArray &command)
    {
        if (!command.isEmpty()) {
            m_process.write(command + '\n');
            m_process.waitForBytesWritten();
        }
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return QString::fromLocal8Bit(m_process.readAllStandardError());
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

// Puts a crashed writer's state in place of the database: pages written by a
// transaction that never committed, with its journal beside them. The next
// connection to read the file rolls it back.
void leaveCrashedWrite(const QString &dbPath)
{
    FrmQmDmMain->Disconnect();
    const QByteArray path = QFile::encodeName(dbPath);
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.constData(), &db), SQLITE_OK);
    // A cache of a few pages spills changed pages into the file before the commit.
    QCOMPARE(sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE QmSys SET FValue = FValue || ' 未提交'",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(QFile::exists(dbPath + "-journal"));
    QVERIFY(QFile::copy(dbPath, dbPath + ".crashed"));
    QVERIFY(QFile::copy(dbPath + "-journal", dbPath + ".crashed-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QVERIFY(QFile::remove(dbPath));
    QVERIFY(QFile::rename(dbPath + ".crashed", dbPath));
    QVERIFY(QFile::rename(dbPath + ".crashed-journal", dbPath + "-journal"));
}

} // namespace

// Stands in for the desktop's file associations.
class DesktopProbe : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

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
        QCOMPARE(MarkersIn(copy), QStringList{"first"});
        const QByteArray firstCopy = readAll(copy);

        putMarker("second");
        BackupDatabase();
        QCOMPARE(msgs.texts().last(), QStringLiteral("今天可能备份过了，一天内不可重复备份"));
        QCOMPARE(msgs.shown.last().kind, QmMsgKind::Warning);
        QCOMPARE(readAll(copy), firstCopy);

        fixDay(2);
        BackupDatabase();
        QCOMPARE(MarkersIn(fx.appPath() + "20090402/20090402Qmdb.dtd"), (QStringList{"first", "second"}));
        QCOMPARE(QDir(fx.appPath() + "20090401").entryList(QDir::Files), QStringList{"20090401Qmdb.dtd"});
    }

    void failedBackupDoesNotBlockTheNext()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        fixDay(1);
        FrmQmDmMain->Disconnect();
        QVERIFY(QFile::rename(fx.dbPath(), fx.dbPath() + ".away"));

        // A missing database is answered for the caller's offer to restore.
        const std::optional<QmDbProblem> problem = BackupDatabase();
        QVERIFY(problem);
        QCOMPARE(int(problem->fault), int(QmDbFault::Missing));
        QVERIFY(msgs.shown.isEmpty());
        QVERIFY2(errorLog().startsWith("2009.04.01 09:05   模块：数据备份  错误原因： 找不到数据库文件 " + fx.dbPath()),
                 qPrintable(errorLog()));
        QVERIFY(QDir(fx.appPath() + "20090401").entryList(QDir::Files).isEmpty());   // no partial file
        QVERIFY(QFile::rename(fx.dbPath() + ".away", fx.dbPath()));

        // Any other failure is shown.
        QDir(fx.appPath() + "20090401").removeRecursively();
        QFile blocker(fx.appPath() + "20090401");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!BackupDatabase());
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].kind, QmMsgKind::Warning);
        QVERIFY(msgs.shown[0].text.startsWith("操作不成功,存在原因：\n"));
        QVERIFY(blocker.remove());

        QVERIFY(!BackupDatabase());
        QVERIFY(msgs.texts().last().startsWith("备份成功: "));
        QCOMPARE(MarkersIn(fx.appPath() + "20090401/20090401Qmdb.dtd"), QStringList{});
    }

    // A backup whose copy fails at any write point leaves nothing in the
    // day's folder: neither the partial copy nor its journal.
    void failedBackupLeavesNoJournal()
    {
        QmFailingDisk disk;
        QmTestFixture fx;
        QmScriptedMessages msgs;
        fixDay(1);
        const QString day = fx.appPath() + "20090401";
        disk.onlyFiles(".part-");
        BackupDatabase();
        const int points = disk.points();
        QVERIFY(points > 2);
        for (int point = 1; point <= points; ++point) {
            QDir(day).removeRecursively();
            msgs.shown.clear();
            disk.reset();
            disk.failAt(point, QmFailingDisk::Error::Eio, true);
            BackupDatabase();
            const QStringList failedAt = disk.pointNames();
            disk.reset();
            QCOMPARE(msgs.shown.size(), 1);
            QVERIFY2(msgs.shown[0].text.startsWith("操作不成功,存在原因："),
                     qPrintable(failedAt.value(point - 1) + ": " + msgs.shown[0].text));
            QVERIFY2(QDir(day).entryList(QDir::Files | QDir::Hidden).isEmpty(),
                     qPrintable(failedAt.value(point - 1) + ": " + QDir(day).entryList(QDir::Files).join(' ')));
        }
    }

    // Damage the whole-file check finds beside the copy leaves no copy.
    void backupOfADamagedDatabaseMakesNoCopy()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        fixDay(1);
        FrmQmDmMain->Disconnect();
        DamageDatabase(fx.dbPath(), QmDamage::DamagedPage);
        const std::optional<QmDbProblem> problem = BackupDatabase();
        QVERIFY(problem);
        QCOMPARE(int(problem->fault), int(QmDbFault::Damaged));
        QVERIFY(msgs.shown.isEmpty());
        QVERIFY(QDir(fx.appPath() + "20090401").entryList(QDir::Files).isEmpty());
        QVERIFY(errorLog().contains("模块：数据备份  错误原因： 数据库文件 " + fx.dbPath() + " 已损坏。"));
    }

    void restoreRefusesWhatIsNotOurDatabase_data()
    {
        QTest::addColumn<QString>("made");          // missing, bytes, copy (of ours, then sql), new (sql on an empty file)
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        QTest::newRow("missing file") << "missing" << QByteArray() << "" << false;
        QTest::newRow("not a database") << "bytes" << QByteArray("这不是数据库").repeated(400) << "" << true;
        QTest::newRow("empty file") << "bytes" << QByteArray() << "" << true;
        QTest::newRow("database of another program") << "copy" << QByteArray() << "drop table QmUser" << true;
        // A copy of ours that lacks what the business windows read.
        QTest::newRow("without the stock table") << "copy" << QByteArray() << "drop table T3_Spk" << true;
        QTest::newRow("stock table without its quantity")
            << "copy" << QByteArray() << "alter table T3_Spk drop column Kcsl" << true;
        QTest::newRow("only tables named like ours") << "new" << QByteArray()
                                                     << "create table qmsys(a); create table qmuser(b)" << true;
        // Ours, but with code of its own that would run inside the program.
        QTest::newRow("a trigger on the users")
            << "copy" << QByteArray()
            << "create trigger keep_hash after update on QmUser begin update QmUser set FPassword='x'; end" << true;
        QTest::newRow("a trigger on the sale lines")
            << "copy" << QByteArray()
            << "create trigger sale_lines after insert on T2_YpLsCkMx begin update T2_YpLsCkMx set Lsj=0; end" << true;
        QTest::newRow("a view") << "copy" << QByteArray() << "create view sales_view as select * from T2_YpLsCk" << true;
        QTest::newRow("an index of its own")
            << "copy" << QByteArray() << "create index ix_own on T2_YpLsCk (Djrq, State)" << true;
        QTest::newRow("a shipped index made again another way")
            << "copy" << QByteArray()
            << "drop index IX_T2_YpLsCk_Djrq; create unique index IX_T2_YpLsCk_Djrq on T2_YpLsCk (Djrq)" << true;
        QTest::newRow("without a shipped index (an earlier version)")
            << "copy" << QByteArray() << "drop index IX_T2_YpLsCk_Djrq" << false;
        QTest::newRow("our own copy") << "copy" << QByteArray() << "" << false;
    }
    void restoreRefusesWhatIsNotOurDatabase()
    {
        QFETCH(QString, made);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        putMarker("current");
        const QString chosen = fx.appPath() + "chosen.dtd";
        if (made == "copy")
            QmExec(QStringLiteral("VACUUM INTO ?"), {chosen});
        FrmQmDmMain->Disconnect();
        const QByteArray before = readAll(fx.dbPath());
        if (made == "bytes") {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (!sql.isEmpty()) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(chosen).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }

        RestoreDatabase(chosen);
        if (made == "copy" && !refused) {
            QCOMPARE(msgs.texts(), QStringList{"成功恢复数据: " + chosen});
            QCOMPARE(liveMarkers(), QStringList{"current"});
            return;
        }
        if (refused) {
            QCOMPARE(msgs.shown.size(), 1);
            QCOMPARE(msgs.shown[0].kind, QmMsgKind::Warning);
            QVERIFY(msgs.shown[0].text.contains(chosen));
            // What it holds of its own is named.
            for (const char *name : {"keep_hash", "sale_lines", "sales_view", "ix_own", "IX_T2_YpLsCk_Djrq"})
                if (sql.contains(QLatin1String(name)))
                    QVERIFY2(msgs.shown[0].text.contains(QLatin1String(name)), qPrintable(msgs.shown[0].text));
            QVERIFY(errorLog().contains("模块：恢复数据  错误原因： "));
        } else {
            QVERIFY(msgs.shown.isEmpty());
        }
        QCOMPARE(readAll(fx.dbPath()), before);
        QVERIFY(!QFile::exists(fx.dbPath() + ".bak"));
        QCOMPARE(safetyCopies(), QStringList());
        QCOMPARE(liveMarkers(), QStringList{"current"});   // still readable
    }

    void restoreReplacesAndKeepsTheOldDatabase()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QString copy = savedBackupThenLater(fx.appPath());

        QVERIFY(RestoreDatabase(copy));
        QCOMPARE(msgs.texts().last(), "成功恢复数据: " + copy);
        QCOMPARE(liveMarkers(), QStringList{"saved"});
        const QString first = fx.appPath() + "Qmdb.dtd.bak-20090401-090500";
        QCOMPARE(MarkersIn(first), (QStringList{"later", "saved"}));
        QCOMPARE(QDir(fx.appPath()).entryList({"Qmdb.dtd*"}, QDir::Files),
                 (QStringList{"Qmdb.dtd", "Qmdb.dtd.bak-20090401-090500"}));   // no temporary left

        // The kept copy brings the later state back, and the second restore
        // keeps a copy of its own in the same second: the first stays.
        RestoreDatabase(first);
        QCOMPARE(liveMarkers(), (QStringList{"later", "saved"}));
        QCOMPARE(safetyCopies(), (QStringList{"Qmdb.dtd.bak-20090401-090500", "Qmdb.dtd.bak-20090401-090500-2"}));
        QCOMPARE(MarkersIn(first), (QStringList{"later", "saved"}));
        QCOMPARE(MarkersIn(fx.appPath() + "Qmdb.dtd.bak-20090401-090500-2"), QStringList{"saved"});
    }

    // Every restore keeps the database as it was under a name of its own;
    // the newest five stay, and a copy of an earlier version is left alone.
    void theNewestFiveSafetyCopiesAreKept()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QString chosen = savedCopyThenLater(fx.appPath());
        QFile older(fx.dbPath() + ".bak");
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("an earlier version's kept copy");
        older.close();
        QStringList made;
        for (int minute = 0; minute < 7; ++minute) {
            SetQmClock([minute] { return QDateTime(QDate(2009, 4, 2), QTime(10, minute, 30)); });
            putMarker(QStringLiteral("第%1次").arg(minute));
            QVERIFY(RestoreDatabase(chosen));
            made << QStringLiteral("Qmdb.dtd.bak-20090402-10%1").arg(minute, 2, 10, QChar(u'0')) + "30";
        }
        QCOMPARE(safetyCopies(), made.mid(2));
        for (int minute = 2; minute < 7; ++minute)
            QVERIFY(MarkersIn(fx.appPath() + made[minute]).contains(QStringLiteral("第%1次").arg(minute)));
        QCOMPARE(readAll(fx.dbPath() + ".bak"), QByteArray("an earlier version's kept copy"));
        SetQmClock({});
    }

    // Another running copy of the program keeps its connection: after the
    // restore it reads the restored rows and goes on writing.
    void restoreUnderARunningCopy()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QString chosen = savedCopyThenLater(fx.appPath());
        SecondProgram other(fx.appPath());
        QCOMPARE(other.ask({}), QStringLiteral("ready"));
        QCOMPARE(other.ask("read"), QStringLiteral("later,saved"));

        RestoreDatabase(chosen);
        QCOMPARE(msgs.texts(), QStringList{"成功恢复数据: " + chosen});
        QCOMPARE(liveMarkers(), QStringList{"saved"});
        QCOMPARE(other.ask("read"), QStringLiteral("saved"));
        QCOMPARE(other.ask("write theirs"), QStringLiteral("ok"));
        putMarker("mine");
        QCOMPARE(other.ask("read"), QStringLiteral("mine,saved,theirs"));
        QCOMPARE(liveMarkers(), (QStringList{"mine", "saved", "theirs"}));
    }

    // A journal left by a writer that crashed belongs to the old content: it is
    // rolled back there and never played onto the restored content.
    void crashedWritersJournalIsNotPlayedOntoTheRestore()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        {
            QmTransaction t;
            for (int i = 0; i < 3000; ++i)
                putMarker(QStringLiteral("旧%1").arg(i, 4, 10, QChar(u'0')));
            t.commit();
        }
        const QString chosen = fx.appPath() + "chosen.dtd";
        QmExec("DELETE FROM QmSys WHERE FType='marker'");
        putMarker("chosen");
        QmExec(QStringLiteral("VACUUM INTO ?"), {chosen});
        QmExec("DELETE FROM QmSys WHERE FType='marker' AND FValue='chosen'");
        {
            QmTransaction t;
            for (int i = 0; i < 3000; ++i)
                putMarker(QStringLiteral("旧%1").arg(i, 4, 10, QChar(u'0')));
            t.commit();
        }
        leaveCrashedWrite(fx.dbPath());

        RestoreDatabase(chosen);
        QCOMPARE(msgs.texts(), QStringList{"成功恢复数据: " + chosen});
        QCOMPARE(liveMarkers(), QStringList{"chosen"});
        FrmQmDmMain->Disconnect();
        QVERIFY(!QFile::exists(fx.dbPath() + "-journal"));
        QCOMPARE(QuickCheckOf(fx.dbPath()), QStringLiteral("ok"));
        QCOMPARE(MarkersIn(fx.dbPath()), QStringList{"chosen"});
        // The kept copy is the old content as it was before the crashed write.
        QCOMPARE(safetyCopies().size(), 1);
        const QString kept = fx.appPath() + safetyCopies().value(0);
        QCOMPARE(MarkersIn(kept).size(), 3000);
        QVERIFY(!MarkersIn(kept).join(' ').contains("未提交"));
    }

    // Whatever state the live file is in, a restore brings the backup back;
    // the file it replaces is kept aside, never deleted.
    void restoreOverAnUnusableDatabase_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("cut short") << int(QmDamage::Truncated);
        QTest::newRow("zero bytes") << int(QmDamage::ZeroBytes);
        QTest::newRow("deleted") << int(QmDamage::Deleted);
        QTest::newRow("another program's database") << int(QmDamage::Foreign);
        QTest::newRow("not a database") << int(QmDamage::NotADatabase);
        QTest::newRow("stock quantity declared as text") << int(QmDamage::WrongType);
        QTest::newRow("a damaged page") << int(QmDamage::DamagedPage);
    }
    void restoreOverAnUnusableDatabase()
    {
        QFETCH(int, damage);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QString copy = savedBackupThenLater(fx.appPath());
        // The program is running: its connection is open when the file goes bad.
        DamageDatabase(fx.dbPath(), QmDamage(damage));
        const bool existed = QFile::exists(fx.dbPath());
        const QByteArray damaged = readAll(fx.dbPath());

        QVERIFY(RestoreDatabase(copy));
        const QString kept = "Qmdb.dtd.damaged-20090401-090500";
        QCOMPARE(msgs.texts().last(),
                 "成功恢复数据: " + copy + (existed ? "\n原来的数据库文件已改名保存为 " + kept : QString()));
        QCOMPARE(liveMarkers(), QStringList{"saved"});
        const QStringList files = existed ? QStringList{"Qmdb.dtd", kept} : QStringList{"Qmdb.dtd"};
        QCOMPARE(QDir(fx.appPath()).entryList({"Qmdb.dtd*"}, QDir::Files), files);
        if (existed)
            QCOMPARE(readAll(fx.appPath() + kept), damaged);
        FrmQmDmMain->Disconnect();
        QCOMPARE(QuickCheckOf(fx.dbPath()), QStringLiteral("ok"));
    }

    // A journal left beside a database that is gone belongs to the old file:
    // it goes aside and is never played onto the restored one.
    void journalOfADamagedFileGoesAsideWithIt()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        fixDay(1);
        putMarker("chosen");
        const QString chosen = fx.appPath() + "chosen.dtd";
        QmExec(QStringLiteral("VACUUM INTO ?"), {chosen});
        {
            QmTransaction t;
            for (int i = 0; i < 3000; ++i)
                putMarker(QStringLiteral("旧%1").arg(i, 4, 10, QChar(u'0')));
            t.commit();
        }
        leaveCrashedWrite(fx.dbPath());
        const QByteArray journal = readAll(fx.dbPath() + "-journal");
        DamageDatabase(fx.dbPath(), QmDamage::Deleted);

        QVERIFY(RestoreDatabase(chosen));
        QVERIFY(!QFile::exists(fx.dbPath() + "-journal"));
        QCOMPARE(readAll(fx.dbPath() + ".damaged-20090401-090500-journal"), journal);
        QCOMPARE(liveMarkers(), QStringList{"chosen"});
        FrmQmDmMain->Disconnect();
        QCOMPARE(QuickCheckOf(fx.dbPath()), QStringLiteral("ok"));
    }

    // Another program in the middle of reading: the restore waits the same
    // 15 s as every other write, then gives up with nothing changed.
    void restoreGivesUpWhileAnotherProgramHoldsTheFile()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QString chosen = savedCopyThenLater(fx.appPath());
        FrmQmDmMain->Disconnect();
        const QByteArray before = readAll(fx.dbPath());
        SecondProgram other(fx.appPath());
        QCOMPARE(other.ask({}), QStringLiteral("ready"));
        QCOMPARE(other.ask("hold"), QStringLiteral("held"));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!RestoreDatabase(chosen));
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 14000 && waited < 30000, qPrintable(QString::number(waited)));
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].kind, QmMsgKind::Warning);
        QVERIFY2(msgs.shown[0].text.contains("另一台电脑或另一个程序正在使用数据库，数据没有恢复"),
                 qPrintable(msgs.shown[0].text));
        QCOMPARE(readAll(fx.dbPath()), before);
        QCOMPARE(QDir(fx.appPath()).entryList({"Qmdb.dtd*"}, QDir::Files), QStringList{"Qmdb.dtd"});
        QVERIFY(errorLog().contains("模块：恢复数据  错误原因： "));
        QCOMPARE(other.ask("release"), QStringLiteral("released"));
        QCOMPARE(other.ask("read"), QStringLiteral("later,saved"));
    }

    // A file SQLite cannot open still gets a connection handle that must be
    // closed; every refused backup or restore would otherwise leak one.
    void unopenableFileReleasesItsConnection()
    {
        QmTestFixture fx(false);
        QmScriptedMessages msgs;
        const QString unreadable = fx.appPath() + "none/Qmdb.dtd";
        QDir().mkpath(unreadable);   // a folder where the file should be
        QVERIFY_THROWS_EXCEPTION(EQmError, CheckDatabaseFile(unreadable));   // SQLite's own first-use setup
        const qint64 before = sqlite3_memory_used();
        QVERIFY_THROWS_EXCEPTION(EQmError, CheckDatabaseFile(unreadable));
        QCOMPARE(sqlite3_memory_used(), before);
        QVERIFY(QFile::rename(fx.dbPath(), fx.dbPath() + ".away"));
        QVERIFY(BackupDatabase());
        QCOMPARE(sqlite3_memory_used(), before);
    }

    // A backup or restore killed half way leaves its partial file; the next
    // start removes what no running program on this machine is writing.
    void leftoversOfAKilledBackupOrRestoreAreRemoved()
    {
        QmTestFixture fx(false);
        QProcess gone;
        gone.start("true");
        QVERIFY(gone.waitForStarted());
        const QString deadPid = QString::number(gone.processId());
        QVERIFY(gone.waitForFinished());
        const QString host = QSysInfo::machineHostName();
        const QString mine = QString::number(QCoreApplication::applicationPid());
        const QStringList removed = {
            "Qmdb.dtd.part-" + deadPid + "@" + host,
            "Qmdb.dtd.bak.part-" + deadPid + "@" + host,
            "20090401/20090401Qmdb.dtd.part-" + deadPid + "@" + host,
            // Their journals, left by a write that failed half way.
            "20090401/20090401Qmdb.dtd.part-" + deadPid + "@" + host + "-journal",
            "Qmdb.dtd.bak-20090401-090500.part-" + deadPid + "@" + host + "-journal",
            "Qmdb.dtd.part-" + deadPid + "@" + host + "-wal",
            "Qmdb.dtd.bak.tmp",                 // earlier versions' names
            "20090401/20090401Qmdb.dtd.tmp",
        };
        const QStringList kept = {
            "Qmdb.dtd",
            "Qmdb.dtd.part-" + mine + "@" + host,              // being written now
            "Qmdb.dtd.part-" + deadPid + "@another-" + host,   // another machine's
            "Qmdb.dtd.part-" + deadPid + "@another-" + host + "-journal",
            "Qmdb.dtd.part-" + mine + "@" + host + "-journal",
            "Qmdb.dtd.bak",
            "Qmdb.dtd.damaged-20090401-090500",
            "20090401/20090401Qmdb.dtd",
            "20090401/notes.tmp",
        };
        QDir().mkpath(fx.appPath() + "20090401");
        for (const QString &name : removed + kept) {
            QFile f(fx.appPath() + name);
            QVERIFY(f.open(QIODevice::Append));
        }
        QStringList expected;
        for (const QString &name : removed)
            expected << fx.appPath() + name;
        QStringList got = RemoveLeftoverPartialFiles();
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(fx.appPath() + name), qPrintable(name));
    }

    void newestDayBackupIsTheLatestDayWithItsCopy()
    {
        QmTestFixture fx(false);
        QVERIFY(!NewestDayBackup());
        for (const char *day : {"20240101", "20240315", "20240401", "20241301", "2024x"})
            QDir().mkpath(fx.appPath() + day);
        for (const char *copy : {"20240101/20240101Qmdb.dtd", "20240315/20240315Qmdb.dtd", "20241301/20241301Qmdb.dtd"}) {
            QFile f(fx.appPath() + copy);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const std::optional<QmDayBackup> newest = NewestDayBackup();   // 20240401 holds no copy, 20241301 is no date
        QVERIFY(newest);
        QCOMPARE(newest->file, fx.appPath() + "20240315/20240315Qmdb.dtd");
        QCOMPARE(newest->date, QDate(2024, 3, 15));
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

        const quint64 firstShowing = LoadingShowing();
        QVERIFY(firstShowing != 0);
        ShowLoading("正在保存数据,请稍候...", 200);   // the earlier showing does not linger
        const auto panelsOnScreen = [] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += w->objectName() == QLatin1String("FrmQmLoading") && w->isVisible();
            return n;
        };
        QCOMPARE(panelsOnScreen(), 1);
        QCOMPARE(LoadingPanel()->findChild<QLabel *>("Panel1")->text(), QStringLiteral("正在保存数据,请稍候..."));
        QCOMPARE(LoadingPanel()->findChild<QLabel *>("Panel1")->size(), QSize(200, 40));
        QCOMPARE(LoadingPanel()->size(), QSize(200, 40));
        // Whoever showed the first may not hide this one: it is another showing.
        QVERIFY(LoadingShowing() != firstShowing && LoadingShowing() != 0);
        HideLoading();
        QVERIFY(!LoadingPanel());
        QCOMPARE(LoadingShowing(), quint64(0));
        QCOMPARE(panelsOnScreen(), 0);
        // Shown again after a hide: the default text, not the last one.
        ShowLoading();
        QCOMPARE(LoadingPanel()->findChild<QLabel *>("Panel1")->text(), QStringLiteral("正在加载页面,请稍候..."));
        HideLoading();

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
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind");
        const int open = int(QmShellMode::Open), start = int(QmShellMode::StartProgram);
        QTest::newRow("web address") << "http://www.example.com/" << open << int(QmShellKind::Address);
        QTest::newRow("address without scheme") << "www.example.com" << open << int(QmShellKind::Address);
        QTest::newRow("mail") << "mailto:info@example.com" << open << int(QmShellKind::Address);
        QTest::newRow("program the updater starts") << "Update.exe" << start << int(QmShellKind::Program);
        QTest::newRow("document") << "Excel/GSP标准汇总表.xls" << open << int(QmShellKind::Document);
        // On vfat, ntfs and smb mounts every file carries the execute bit.
        QTest::newRow("document with the execute bit") << "Excel/质量制度.doc" << open << int(QmShellKind::Document);
        QTest::newRow("program opened, not started") << "Update.exe" << open << int(QmShellKind::Document);
    }
    void shellOpenerSortsTargets()
    {
        QFETCH(QString, target);
        QFETCH(int, mode);
        QFETCH(int, kind);
        QmTestFixture fx(false);
        QDir().mkpath(fx.appPath() + "Excel");
        for (const char *name : {"Update.exe", "Excel/GSP标准汇总表.xls", "Excel/质量制度.doc"}) {
            QFile f(fx.appPath() + QString::fromUtf8(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        for (const char *name : {"Update.exe", "Excel/质量制度.doc"}) {
            const QString path = fx.appPath() + QString::fromUtf8(name);
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        }
        const QString full = target.contains(':') || target.startsWith("www.") ? target : fx.appPath() + target;

        QList<std::pair<QmShellKind, QString>> opened;
        QmShellOpener previous = SetShellOpener([&](QmShellKind k, const QString &t) {
            opened.append({k, t});
            return true;
        });
        QVERIFY(OpenWithShell(full, QmShellMode(mode)));
        SetShellOpener(previous);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(int(opened[0].first), kind);
        QCOMPARE(opened[0].second, full);
    }

    // Through the desktop opener itself: a document that carries the execute
    // bit is handed to the desktop's file associations and never run.
    void executableDocumentGoesToTheDesktop()
    {
        QmTestFixture fx(false);
        const QString doc = fx.appPath() + "质量制度.doc";
        const QString ran = fx.appPath() + "ran";
        {
            QFile f(doc);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(ran).toUtf8());
        }
        QFile::setPermissions(doc, QFile::permissions(doc) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        DesktopProbe desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        const bool accepted = OpenWithShell(doc);
        QDesktopServices::unsetUrlHandler("file");
        QVERIFY(accepted);
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(doc)});
        QTest::qWait(200);
        QVERIFY(!QFile::exists(ran));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdAsSecondProgram(argc, argv);
    QApplication app(argc, argv);
    TstFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_files.moc"
