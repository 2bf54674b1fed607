// Transactions on the program's connection: the write lock taken at once, no
// nesting, a rollback with none open doing nothing, and the guard that leaves
// the database as it was unless its work is committed.
#include "QmDbFunc.h"
#include "QmFailingDisk.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmSqlTrace.h"
#include "QmTestFixture.h"

#include <QSqlError>
#include <QtTest>

#include <functional>

using Step = std::function<void()>;
// Registering the std::function type lets a Step be stored in a test data column and read back
// with QFETCH.
Q_DECLARE_METATYPE(Step)

namespace {

// A second program's connection to the same file; it does not wait for locks.
class OtherConnection
{
public:
    // The connection is opened under its own name, so it shares nothing with the program's
    // connection. A busy timeout of 0 makes any statement that meets a lock fail at once instead
    // of waiting. qFatal stops the whole test run if the file cannot be opened.
    explicit OtherConnection(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open())
            qFatal("second connection: %s", qPrintable(db.lastError().text()));
    }
    // The connection is closed before it is removed. The handle from database() is a temporary
    // that is gone by the time removeDatabase runs, and Qt warns if a handle is still alive at
    // that point.
    ~OtherConnection()
    {
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    // Returns false when the statement fails, for example when a lock is refused.
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(Name, false));
        return q.exec(sql);
    }
    // Gives the first column of the first row as text, or "<failed>", so a refused read shows up
    // in the compare message.
    QString value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(Name, false));
        return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<failed>");
    }

private:
    // The name ties the constructor, destructor and both methods to the same registered
    // connection.
    static constexpr const char *Name = "OtherProgram";
};

// Everything a failed save could have touched, as text.
QStringList snapshot()
{
    // Each row becomes one sorted text line. coalesce is needed because || with a null gives null,
    // which would hide the row's other columns.
    return GetStringList("Select FCode||'|'||FType||'|'||coalesce(FValue,'<null>') from QmSys order by 1")
           + GetStringList("Select FCode||'|'||FDesc from QmYp order by 1");
}

} // namespace

class TstTransactions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // BeginTrans takes the write lock as soon as it is called, not at the first write. That is why
    // the other connection's BEGIN IMMEDIATE is refused before any row has been written.
    void beginTakesTheWriteLockAtOnce()
    {
        QmTestFixture fx;
        OtherConnection other(fx.dbPath());
        BeginTrans();
        QVERIFY(InTransaction());
        // Another program cannot start writing, but can still read.
        QVERIFY(!other.exec("BEGIN IMMEDIATE"));
        // Getting a count back, rather than "<failed>", shows that the held write lock does not
        // block readers.
        QCOMPARE(other.value("Select count(*) from QmSys"), QStringLiteral("0"));
        RollbackTrans();
        QVERIFY(!InTransaction());
        // After the rollback the lock is free again. The ROLLBACK on the next line releases the
        // other connection's own lock before the fixture ends.
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        QVERIFY(other.exec("ROLLBACK"));
    }

    // A second BeginTrans and a default QmTransaction both raise while a transaction is open,
    // rather than nesting or committing early.
    void beginInsideAnOpenTransactionRaises()
    {
        QmTestFixture fx;
        BeginTrans();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, BeginTrans());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, QmTransaction());
        // The open transaction is untouched and still commits its work.
        QVERIFY(InTransaction());
        RunSQL("Insert into QmYp (FCode,FDesc) values (1,'a')");
        CommitTrans();
        QVERIFY(!InTransaction());
        QCOMPARE(GetFieldInt("Select count(*) from QmYp"), 1);
    }

    void rollbackWithNoneOpenDoesNothing()
    {
        QmTestFixture fx;
        {
            // QmSqlTrace collects the statements sent while it exists. An empty list shows that
            // RollbackTrans sent nothing, not even a ROLLBACK.
            QmSqlTrace trace;
            RollbackTrans();
            QCOMPARE(trace.statements, QStringList{});
        }
        CloseConnection();
        RollbackTrans();   // nor does it open a closed connection
        QVERIFY(!FrmQmDmMain->Connected());
    }

    void commitWithNoneOpenRaises()
    {
        QmTestFixture fx;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CommitTrans());
    }

    // The value holds a quote and a comment marker. It is bound as a parameter and must come back
    // exactly as written.
    void committedWorkIsSeenByAnotherProgram()
    {
        QmTestFixture fx;
        OtherConnection other(fx.dbPath());
        {
            QmTransaction transaction;
            RunSQL("Insert into QmYp (FCode,FDesc) values (?,?)", {1, "a'--"});
            // Before the commit, the other connection still counts no rows, because uncommitted
            // work is not visible to it.
            QCOMPARE(other.value("Select count(*) from QmYp"), QStringLiteral("0"));
            transaction.commit();
        }
        QVERIFY(!InTransaction());
        QCOMPARE(other.value("Select FDesc from QmYp"), QStringLiteral("a'--"));
    }

    // Each Step fails a different way: unknown table, a duplicate key, text read as an integer,
    // misspelled SQL in a currency read, or a plain program error. The "key taken" row relies on
    // the cnFontSize row that the test sets up first.
    void failureInsideTheGuardLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<Step>("fail");
        QTest::newRow("bad SQL") << Step([] { RunSQL("Insert into NoSuchTable values (1)"); });
        QTest::newRow("key taken") << Step([] {
            RunSQL("Insert into QmSys (FCode,FType,FValue) values ('cnFontSize','set','12')");
        });
        QTest::newRow("conversion") << Step([] { GetFieldInt("Select 'abc'"); });
        QTest::newRow("currency read") << Step([] { GetFieldCurr("Selec 1"); });
        QTest::newRow("rule refused") << Step([] { throw EQmError("拒绝"); });
    }
    void failureInsideTheGuardLeavesTheDatabaseAsItWas()
    {
        QFETCH(Step, fail);
        QmTestFixture fx;
        // Sets the row that the "key taken" Step collides with, and gives the later update inside
        // the guard a value to change.
        SetSysStr("QmSys", "set", "cnFontSize", "9");
        RunSQL("Insert into QmYp (FCode,FDesc) values (1,'before')");
        const QStringList before = snapshot();
        bool raised = false;
        try {
            QmTransaction transaction;
            RunSQL("Insert into QmYp (FCode,FDesc) values (2,'during')");
            RunSQL("Delete From QmYp where FCode=1");
            SetSysStr("QmSys", "set", "cnFontSize", "it's -- 10");
            SetSysStr("QmSys", "Sys", "CNCOMPNAME", "new");
            // When fail() raises, commit is never reached, and the guard is destroyed while the
            // exception leaves the try block. All four writes above it must then be undone.
            fail();
            transaction.commit();
        } catch (const EQmBase &) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(!InTransaction());
        QCOMPARE(snapshot(), before);
    }

    // Every write, sync, truncate and journal delete of a committed
    // transaction failing, once or from then on: the guard raises, and both
    // this connection and the next start read the database as it was.
    void aWriteTheDiskRefusesLeavesTheDatabaseAsItWas()
    {
        // The disk is set up before the fixture, so it is in place when the fixture opens the
        // database.
        QmFailingDisk disk;
        QmTestFixture fx;
        RunSQL("Insert into QmYp (FCode,FDesc) values (1,'before')");
        const QStringList before = snapshot();
        const auto write = [] {
            QmTransaction transaction;
            RunSQL("Insert into QmYp (FCode,FDesc) values (2,'during')");
            SetSysStr("QmSys", "Sys", "CNCOMPNAME", "new");
            transaction.commit();
        };
        // A clean run first counts the failure points the write passes through. The write is then
        // undone by hand, so every injected run starts from the same snapshot.
        disk.reset();
        write();
        const int points = disk.points();
        QVERIFY2(points >= 4, qPrintable(disk.pointNames().join(", ")));
        RunSQL("Delete From QmYp where FCode=2");
        RunSQL("Delete From QmSys where FCode='CNCOMPNAME'");
        QCOMPARE(snapshot(), before);
        // With persist false only the chosen point fails, once. With true that point and every
        // later one fail. Each point is tried both ways.
        for (const bool persist : {false, true}) {
            for (int point = 1; point <= points; ++point) {
                disk.reset();
                disk.failAt(point, QmFailingDisk::Error::Eio, persist);
                const QString what = QStringLiteral("%1 %2").arg(point).arg(persist ? "on" : "once");
                QVERIFY_THROWS_EXCEPTION(EQmBase, write());
                QVERIFY2(!InTransaction(), qPrintable(what));
                // The disk is reset before the checks, so the reads themselves meet no injected
                // faults.
                disk.reset();
                QVERIFY2(snapshot() == before, qPrintable(what));
                // After closing, the next read opens the file afresh, as a new start of the
                // program would. The check must then still match the snapshot.
                CloseConnection();
                QVERIFY2(snapshot() == before, qPrintable(what));
            }
        }
    }

    // A JoinOpen guard inside an open transaction neither ends it on commit nor rolls it back when
    // dropped uncommitted. Both inserts stay pending until the caller's RollbackTrans removes
    // them.
    void joinedGuardLeavesTheCallersTransactionOpen()
    {
        QmTestFixture fx;
        BeginTrans();
        {
            QmTransaction inner(QmTransaction::JoinOpen);
            RunSQL("Insert into QmYp (FCode,FDesc) values (1,'a')");
            inner.commit();
        }
        QVERIFY(InTransaction());
        {
            QmTransaction inner(QmTransaction::JoinOpen);   // not committed: the caller decides
            RunSQL("Insert into QmYp (FCode,FDesc) values (2,'b')");
        }
        QVERIFY(InTransaction());
        QCOMPARE(GetFieldInt("Select count(*) from QmYp"), 2);
        RollbackTrans();
        QCOMPARE(GetFieldInt("Select count(*) from QmYp"), 0);
    }

    // With no transaction open, a JoinOpen guard begins its own. Dropped uncommitted, it undoes
    // its insert; committed, it keeps it.
    void joiningGuardBeginsItsOwnWhenNoneIsOpen()
    {
        QmTestFixture fx;
        {
            QmTransaction own(QmTransaction::JoinOpen);
            QVERIFY(InTransaction());
            RunSQL("Insert into QmYp (FCode,FDesc) values (1,'a')");
        }
        QVERIFY(!InTransaction());
        QCOMPARE(GetFieldInt("Select count(*) from QmYp"), 0);
        {
            QmTransaction own(QmTransaction::JoinOpen);
            RunSQL("Insert into QmYp (FCode,FDesc) values (1,'a')");
            own.commit();
        }
        QVERIFY(!InTransaction());
        QCOMPARE(GetFieldInt("Select count(*) from QmYp"), 1);
    }

    // A guard constructed on a closed connection opens it again before beginning.
    void guardOpensAClosedConnection()
    {
        QmTestFixture fx;
        CloseConnection();
        QmTransaction transaction;
        QVERIFY(InTransaction());
        RunSQL("Insert into QmYp (FCode,FDesc) values (1,'a')");
        transaction.commit();
        QCOMPARE(GetFieldInt("Select count(*) from QmYp"), 1);
    }

    // The temporary trigger lives only on this connection and aborts any delete from QmGys. That
    // delete runs after QmYp has already been emptied, so the unchanged counts show that
    // ClearTables undid the first delete as well.
    void clearTablesEmptiesAllOrNothing()
    {
        QmTestFixture fx;
        RunSQL("Insert into QmYp (FCode,FDesc) values (1,'a')");
        RunSQL("Insert into QmGys (FCode,FDesc) values (1,'b')");
        // A trigger makes the second delete fail, after the first has run.
        RunSQL("Create Temp Trigger NoDelete Before Delete On QmGys Begin Select Raise(Abort, 'kept'); End");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ClearTables({"QmYp", "QmGys"}));
        QVERIFY(!InTransaction());
        QCOMPARE(GetFieldInt("Select count(*) from QmYp"), 1);
        QCOMPARE(GetFieldInt("Select count(*) from QmGys"), 1);
    }
};

// The guiless main is enough here, since these tests use only the database and need no widgets.
QTEST_GUILESS_MAIN(TstTransactions)
#include "tst_transactions.moc"
