// The whole-file check on a copy made in short steps: it still finds damage,
// every writer of another connection gets in while it runs, it waits for a
// writer holding the file, gives up on a file that never stops changing,
// stops when asked, takes a full temporary folder for no damage, and leaves
// no copy behind.
#include "QmDamagedFiles.h"
#include "QmDbCopy.h"
#include "QmFailingDisk.h"
#include "QmSchema.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// A copy that takes about a second on the grown test file whatever the
// machine: few pages a step, a pause after each; restarts without waiting.
QmCopyPace slowPace(int restartsAllowed = 5)
{
    QmCopyPace pace;
    pace.firstPages = 8;
    pace.pauseMs = 4;
    pace.busyPauseMs = 5;
    pace.restartsAllowed = restartsAllowed;
    return pace;
}

// The file grown by about mb megabytes of settings rows, so that its copy
// is more than SQLite keeps in memory and goes to a file.
void growDatabase(const QString &file, int mb)
{
    RunSqlOn(file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO QmSys (FCode, FType, FValue) "
                                  "SELECT 'filler' || i, 'filler', hex(randomblob(500)) FROM n")
                       .arg(mb * 1000)
                       .toUtf8()
                       .constData());
}

// Another workstation: a connection of its own that waits at most busyMs
// for a lock, as a writer that must not be held up.
class Writer
{
public:
    explicit Writer(const QString &file, int busyMs)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, busyMs);
    }
    ~Writer() { sqlite3_close(m_db); }
    // One row written and committed; answers SQLite's result.
    int write(int n)
    {
        const QByteArray sql = QStringLiteral("INSERT INTO QmSys (FCode, FType, FValue) VALUES ('w%1', 'marker', 'w%1')")
                                   .arg(n)
                                   .toUtf8();
        return sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    }
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

// What the check ended with: "checked", "stopped", the fault, or the failure.
struct CheckEnd
{
    QString outcome;
    std::optional<QmDbProblem> problem;
    QString failure;
};

CheckEnd runCheck(const QString &file, const std::atomic<bool> &stop, const QmCopyPace &pace)
{
    CheckEnd end;
    try {
        end.outcome = CheckDatabaseWholeOnCopy(file, stop, pace) ? "checked" : "stopped";
    } catch (const EDatabaseFault &e) {
        end.outcome = "fault";
        end.problem = e.problem();
    } catch (const EQmBase &e) {
        end.outcome = "failure";
        end.failure = e.message();
    }
    return end;
}

bool running(const std::future<CheckEnd> &check)
{
    return check.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
}

// The files that the open descriptors of this process name under folder
// ("(deleted)" after the name of a removed one).
QStringList openFilesUnder(const QString &folder)
{
    QStringList found;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(folder))
            found << target;
    }
    return found;
}

} // namespace

class TestDbCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

private slots:
    void initTestCase()
    {
        // Where SQLite makes its temporary databases (read on each one made).
        sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(m_tmp.path()).constData());
    }

    void damageIsFound_data()
    {
        QTest::addColumn<int>("damage");   // -1: none
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("fault");
        QTest::newRow("sound") << -1 << "checked" << -1;
        QTest::newRow("damaged page") << int(QmDamage::DamagedPage) << "fault" << int(QmDbFault::Damaged);
        QTest::newRow("cut short") << int(QmDamage::Truncated) << "fault" << int(QmDbFault::Damaged);
        QTest::newRow("not a database") << int(QmDamage::NotADatabase) << "fault" << int(QmDbFault::NotDatabase);
        QTest::newRow("deleted") << int(QmDamage::Deleted) << "fault" << int(QmDbFault::Missing);
    }
    // With the program's own pace, as the check after the start runs.
    void damageIsFound()
    {
        QFETCH(int, damage);
        QFETCH(QString, outcome);
        QFETCH(int, fault);
        QmTestFixture fx(false);
        if (damage >= 0)
            DamageDatabase(fx.dbPath(), QmDamage(damage));
        const std::atomic<bool> stop{false};
        const CheckEnd end = runCheck(fx.dbPath(), stop, SharedCopy());
        QCOMPARE(end.outcome, outcome);
        if (fault >= 0) {
            QCOMPARE(int(end.problem->fault), fault);
            QCOMPARE(end.problem->file, fx.dbPath());   // the file, never the copy
        }
        QCOMPARE(QDir(m_tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // Writers that wait at most 200 ms get in while the copy runs (it takes
    // about a second); the check starts its copy again after each and still
    // ends checked.
    void writersGetInWhileTheCopyRuns()
    {
        QmTestFixture fx(false);
        growDatabase(fx.dbPath(), 8);
        const std::atomic<bool> stop{false};
        auto check = std::async(std::launch::async, [&] { return runCheck(fx.dbPath(), stop, slowPace()); });
        Writer other(fx.dbPath(), 200);
        QElapsedTimer clock;
        qint64 longest = 0;
        for (int n = 1; n <= 3; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            clock.start();
            QCOMPARE(other.write(n), SQLITE_OK);
            longest = std::max(longest, clock.elapsed());
            QVERIFY2(running(check), "the write came after the check");
        }
        QVERIFY2(longest < 200, qPrintable(QString::number(longest)));
        const CheckEnd end = check.get();
        QCOMPARE(end.outcome, QString("checked"));
        QCOMPARE(MarkersIn(fx.dbPath()), (QStringList{"w1", "w2", "w3"}));
    }

    // A writer that holds the whole file for 400 ms makes the copy wait, not fail.
    void aWriterHoldingTheFileIsWaitedFor()
    {
        QmTestFixture fx(false);
        growDatabase(fx.dbPath(), 8);
        const std::atomic<bool> stop{false};
        Writer other(fx.dbPath(), 200);
        auto check = std::async(std::launch::async, [&] { return runCheck(fx.dbPath(), stop, slowPace()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QCOMPARE(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        QCOMPARE(other.write(1), SQLITE_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        QVERIFY(running(check));
        QCOMPARE(other.exec("COMMIT"), SQLITE_OK);
        QCOMPARE(check.get().outcome, QString("checked"));
    }

    // A file written more often than the copy can finish gives up after the
    // allowed restarts, as a failure to log, not as damage.
    void aFileThatKeepsChangingGivesUp()
    {
        QmTestFixture fx(false);
        growDatabase(fx.dbPath(), 8);
        const std::atomic<bool> stop{false};
        auto check = std::async(std::launch::async, [&] { return runCheck(fx.dbPath(), stop, slowPace(2)); });
        Writer other(fx.dbPath(), 200);
        QElapsedTimer clock;
        clock.start();
        for (int n = 1; running(check) && clock.elapsed() < 20000; ++n) {
            QCOMPARE(other.write(n), SQLITE_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        QVERIFY(!running(check));
        const CheckEnd end = check.get();
        QCOMPARE(end.outcome, QString("failure"));
        QVERIFY2(end.failure.contains("没有检查完"), qPrintable(end.failure));
    }

    // Asked to stop while copying, the check ends within a step or two.
    void stopEndsItPromptly()
    {
        QmTestFixture fx(false);
        growDatabase(fx.dbPath(), 8);
        std::atomic<bool> stop{false};
        auto check = std::async(std::launch::async, [&] { return runCheck(fx.dbPath(), stop, slowPace()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QVERIFY(running(check));
        QElapsedTimer clock;
        clock.start();
        stop = true;
        QCOMPARE(check.get().outcome, QString("stopped"));
        QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    }

    // No room for the copy in the temporary folder: a failure to log, never
    // damage of the file.
    void noRoomForTheCopyIsNoDamage()
    {
        QmTestFixture fx(false);
        growDatabase(fx.dbPath(), 8);
        QmFailingDisk disk;
        disk.onlyTemporaryDatabases();
        disk.failAll(QmFailingDisk::Error::Enospc);
        const std::atomic<bool> stop{false};
        const CheckEnd end = runCheck(fx.dbPath(), stop, SharedCopy());
        QVERIFY(disk.failures() > 0);
        QCOMPARE(end.outcome, QString("failure"));
        QCOMPARE(end.failure, MsgDiskFull);
        QCOMPARE(QuickCheckOf(fx.dbPath()), QString("ok"));
    }

    // The copy is a file of the temporary folder that no other program can
    // see (removed from the folder as soon as made) and is gone with the check.
    void theCopyIsGoneAfterTheCheck()
    {
        QmTestFixture fx(false);
        growDatabase(fx.dbPath(), 8);
        const std::atomic<bool> stop{false};
        auto check = std::async(std::launch::async, [&] { return runCheck(fx.dbPath(), stop, slowPace()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        QVERIFY(running(check));
        const QStringList during = openFilesUnder(m_tmp.path());
        QCOMPARE(during.size(), 1);
        QVERIFY2(during.first().endsWith(" (deleted)"), qPrintable(during.first()));
        QCOMPARE(QDir(m_tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QCOMPARE(check.get().outcome, QString("checked"));
        QCOMPARE(openFilesUnder(m_tmp.path()), QStringList());
    }
};

QTEST_MAIN(TestDbCheck)
#include "tst_dbcheck.moc"
