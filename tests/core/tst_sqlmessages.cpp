// What the user reads when SQLite fails: the common causes in the program's
// own words, SQLite's text kept in the error log line of the failure, through
// both ways a statement reaches the database (Qt's query and the prepared
// statement) and both ways a failure is reported (a site's log line and
// warning, and the default error box).
#include "QmApplication.h"
#include "QmDamagedFiles.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmFailingDisk.h"
#include "QmFileRights.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QScopeGuard>
#include <QtTest>

#include <sqlite3.h>


namespace {
enum Path { ThroughQuery, ThroughStatement };

// Runs sql the one way or the other; answers the failure it raised, after
// reporting it as a saving site does (one log line) and then as the default
// error box does.
std::optional<EDatabaseError> failureOf(Path path, const QString &sql)
{
    try {
        if (path == ThroughQuery)
            QmExec(sql);
        else
            QmSqliteStatement(QmSqliteHandle(), sql).exec();
    } catch (const EDatabaseError &e) {
        LogError(QStringLiteral("保存"), ErrSepPlain, e.message());
        ShowCurrentException();
        return e;
    }
    return std::nullopt;
}

// Another program's connection to the same file.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &file) { sqlite3_open(QFile::encodeName(file).constData(), &m_db); }
    ~OtherProgram() { sqlite3_close(m_db); }
    void exec(const char *sql) { QCOMPARE(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK); }

private:
    sqlite3 *m_db = nullptr;
};
} // namespace

class TstSqlMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commonCausesAreSaidInPlainWords_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("message");   // empty: SQLite's own text is the message
        QTest::addColumn<QString>("raw");       // part of SQLite's text
        for (const int path : {ThroughQuery, ThroughStatement}) {
            const char *way = path == ThroughQuery ? "query" : "statement";
            QTest::addRow("another program writes, %s", way) << "busy" << path << MsgDbBusy << "locked";
            QTest::addRow("disk full, %s", way) << "full" << path << MsgDiskFull << "full";
            QTest::addRow("damaged page, %s", way) << "damaged" << path << MsgDbDamaged << "malformed";
            QTest::addRow("replaced by another file, %s", way) << "notadb" << path << MsgDbDamaged << "not a database";
            QTest::addRow("table missing, %s", way) << "table" << path << MsgDbDamaged << "no such table";
            QTest::addRow("column missing, %s", way) << "column" << path << MsgDbDamaged << "no such column";
            QTest::addRow("duplicate key, %s", way) << "duplicate" << path << MsgDuplicateKey << "UNIQUE";
            QTest::addRow("disk fails to write, %s", way) << "io" << path << MsgDiskIo << "disk I/O error";
            QTest::addRow("folder only to be read, %s", way) << "readonly" << path << MsgDbReadOnly << "readonly";
            QTest::addRow("a rule of the database, %s", way) << "trigger" << path << QString() << "只读的用户表";
        }
    }
    void commonCausesAreSaidInPlainWords()
    {
        QFETCH(QString, cause);
        QFETCH(int, path);
        QFETCH(QString, message);
        QFETCH(QString, raw);
        std::optional<QmFailingDisk> disk;
        if (cause == "io")
            disk.emplace();   // before the fixture connects
        QmTestFixture fx;
        QString sql = "insert into QmUser (FUserCode, FUserName) values ('2001', '张药师')";
        std::optional<OtherProgram> other;
        std::optional<FileRightsApply> rights;
        const QFile::Permissions folderRights = QFile::permissions(fx.appPath());
        const auto restoreFolder = qScopeGuard([&] { QFile::setPermissions(fx.appPath(), folderRights); });
        if (cause == "busy") {
            QmExec("PRAGMA busy_timeout=100");   // the test need not wait 15 s
            other.emplace(fx.dbPath());
            other->exec("BEGIN EXCLUSIVE");
        } else if (cause == "full") {
            QSqlQuery pages = QmExec("PRAGMA page_count");
            QVERIFY(pages.next());
            QmExec("PRAGMA max_page_count=" + pages.value(0).toString());
            sql = "insert into QmUser (FUserCode, FMemo) values ('2001', '" + QString(20000, u'满') + "')";
        } else if (cause == "damaged") {
            FrmQmDmMain->Disconnect();
            DamageDatabase(fx.dbPath(), QmDamage::DamagedPage);
            sql = "select * from T2_YpPdMx";
        } else if (cause == "notadb") {
            QmExec("select count(*) from QmUser");   // the program has been reading
            DamageDatabase(fx.dbPath(), QmDamage::NotADatabase);
            sql = "select count(*) from QmUser";
        } else if (cause == "table") {
            QmExec("drop table T3_YpQyDj");
            sql = "select * from T3_YpQyDj";
        } else if (cause == "column") {
            QmExec("alter table T3_YpQyDj drop column FSL");
            sql = "select FSL from T3_YpQyDj";
        } else if (cause == "duplicate") {
            QmExec("insert into QmUser (FUserCode, FUserName) values ('2001', '李药师')");
        } else if (cause == "io") {
            disk->failAll(QmFailingDisk::Error::Eio);
        } else if (cause == "readonly") {
            // The file may be written, its folder not: no journal can be made.
            QVERIFY(QDir().mkpath(fx.appPath() + "Log"));   // the error log's folder stays writable
            rights.emplace();
            QVERIFY(QFile::setPermissions(fx.appPath(), QFile::ReadOwner | QFile::ExeOwner));
        } else if (cause == "trigger") {
            QmExec("create trigger KeepUsers before insert on QmUser begin select raise(abort, '只读的用户表'); end");
        }

        const std::optional<EDatabaseError> e = failureOf(Path(path), sql);
        if (disk)
            disk->reset();
        rights.reset();
        QVERIFY(e);
        QVERIFY2(e->detail().contains(raw), qPrintable(e->detail()));
        QCOMPARE(fx.errors, QStringList{e->message()});
        const QStringList log = errorLogLines();
        if (message.isEmpty()) {
            QCOMPARE(e->message(), e->detail());
            QCOMPARE(log.size(), 1);
            QVERIFY2(log[0].endsWith("模块：保存  错误原因： " + e->detail()), qPrintable(log[0]));
        } else {
            QCOMPARE(e->message(), message);
            QVERIFY2(!e->message().contains(QRegularExpression("[A-Za-z]")), qPrintable(e->message()));
            // The site's line and the default box's line each end with SQLite's words.
            QCOMPARE(log.size(), 2);
            QVERIFY2(log[0].endsWith("模块：保存  错误原因： " + message + "（" + e->detail() + "）"), qPrintable(log[0]));
            QVERIFY2(log[1].endsWith("模块：数据库,  错误原因： " + message + "（" + e->detail() + "）"), qPrintable(log[1]));
        }
    }

    // A database file that does not open, for the program's connection and
    // for a connection of its own (backup, restore, compaction): the message
    // names the file and says why in plain words; SQLite's text is the detail.
    void aFileThatDoesNotOpenIsSaidInPlainWords_data()
    {
        QTest::addColumn<bool>("ownConnection");
        QTest::newRow("the program's connection") << false;
        QTest::newRow("a connection of its own") << true;
    }
    void aFileThatDoesNotOpenIsSaidInPlainWords()
    {
        QFETCH(bool, ownConnection);
        QmTestFixture fx;
        FrmQmDmMain->Disconnect();
        FileRightsApply rights;
        const QFile::Permissions before = QFile::permissions(fx.dbPath());
        QVERIFY(QFile::setPermissions(fx.dbPath(), {}));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(fx.dbPath(), before); });
        std::optional<EDatabaseError> failure;
        try {
            if (ownConnection)
                QmSqliteConnection db(fx.dbPath(), QmSqliteConnection::ReadWrite);
            else
                QmExec("select count(*) from QmUser");
        } catch (const EDatabaseError &e) {
            failure = e;
        }
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("无法打开数据库 %1：%2").arg(fx.dbPath(), MsgDbCantOpen));
        QVERIFY2(failure->detail().contains("unable to open"), qPrintable(failure->detail()));
    }
};
int main(int argc, char **argv)
{
    QmApplication app(argc, argv);
    TstSqlMessages t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_sqlmessages.moc"
