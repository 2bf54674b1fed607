// The error log file and the user log table.
#include "QmDefine.h"
#include "QmDbFunc.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmClock.h"
#include "QmLog.h"
#include "QmOtherWorkstation.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

namespace {
void fixClock(QDate date, QTime time)
{
    SetQmClock([=] { return QDateTime(date, time); });
}

QByteArray readLog()
{
    QFile f(AppPath + "Log/QmError.log");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList userLogCodes()
{
    QStringList codes;
    QSqlQuery q = QmExec("select FUserCode from QmUserLog order by id");
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}
} // namespace

class TstLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void logStampFromTheClock_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("morning") << QDateTime(QDate(2009, 4, 1), QTime(9, 5, 59)) << "2009.04.01 09:05   ";
        QTest::newRow("evening") << QDateTime(QDate(2010, 12, 31), QTime(23, 59, 0)) << "2010.12.31 23:59   ";
    }
    void logStampFromTheClock()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, stamp);
        SetQmClock([=] { return now; });
        QCOMPARE(LogStamp(), stamp);
        SetQmClock({});
    }

    // The line as the file holds it: GBK bytes, CRLF, one per call, appended.
    void errorLogLines_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list opener, comma") << "获取数据集失败" << ErrSepComma
                                            << "2009.04.01 09:05   模块：获取数据集失败,  错误原因： no such table";
        QTest::newRow("backup, plain") << "数据备份" << ErrSepPlain
                                       << "2009.04.01 09:05   模块：数据备份  错误原因： no such table";
    }
    void errorLogLines()
    {
        QFETCH(QString, module);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        QmTestFixture fx(false);
        QmScriptedMessages msgs;
        fixClock(QDate(2009, 4, 1), QTime(9, 5, 30));
        QVERIFY(!QDir(AppPath + "Log").exists());

        LogError(module, separator, "no such table");
        QVERIFY(QFile::exists(AppPath + "Log/QmError.log"));
        const QByteArray line = ToGbk(expected) + "\r\n";
        QCOMPARE(readLog(), line);

        LogError(module, separator, "no such table");
        QCOMPARE(readLog(), line + line);
        QVERIFY(msgs.shown.isEmpty());
    }

    void errorLogIsGbk()
    {
        QmTestFixture fx(false);
        WriteErrorLog("模块");
        QCOMPARE(readLog(), QByteArray("\xc4\xa3\xbf\xe9\r\n"));
    }

    // Neither the folder nor the file can be made: the warning once for the
    // run, however many lines fail after it, and the caller goes on.
    void unwritableLogWarnsAndGoesOn_data()
    {
        QTest::addColumn<QString>("blocker");   // what takes the log's place
        QTest::newRow("Log is a file") << "Log";
        QTest::newRow("QmError.log is a folder") << "Log/QmError.log";
    }
    void unwritableLogWarnsAndGoesOn()
    {
        QFETCH(QString, blocker);
        QmTestFixture fx(false);
        QmScriptedMessages msgs;
        if (blocker == "Log") {
            QFile f(AppPath + blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(AppPath + blocker));
        }
        for (int i = 0; i < 3; ++i)
            LogError("数据优化", ErrSepComma, "disk full");
        QCOMPARE(msgs.texts(QmMsgKind::Warning), QStringList({"写入日志错误"}));
        QCOMPARE(msgs.shown.size(), 1);
    }

    void userLogRow()
    {
        QmTestFixture fx;
        fixClock(QDate(2009, 4, 1), QTime(9, 5, 7));
        CurUserCode = "o'b";
        CurUserName = "O'Brien 王";
        WriteUserLog("用户登录");
        WriteUserLog("采购入库单");

        QSqlQuery q = QmExec("select FUserCode,FUserName,FModelName,FDate,FTime,FComputer,FIP from QmUserLog "
                             "order by id desc");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("o'b"));
        QCOMPARE(q.value(1).toString(), QString("O'Brien 王"));
        QCOMPARE(q.value(2).toString(), QString("采购入库单"));
        QCOMPARE(q.value(3).toString(), QString("2009.04.01"));
        QCOMPARE(q.value(4).toString(), QString("09:05:07"));
        QVERIFY(!q.value(5).isNull());
        QCOMPARE(q.value(5).toString(), QString());
        QVERIFY(!q.value(6).isNull());
        QCOMPARE(q.value(6).toString(), GetLocalIP());
        QVERIFY(q.next());
        QCOMPARE(q.value(2).toString(), QString("用户登录"));
        QVERIFY(!q.next());
    }

    // Unset texts are stored as empty texts, as the row always held them.
    void userLogRowWithUnsetTexts()
    {
        QmTestFixture fx;
        CurUserCode = QString();
        CurUserName = QString();
        WriteUserLog(QString());
        QSqlQuery q = QmExec("select count(*) from QmUserLog where FUserCode='' and FUserName='' and FModelName=''");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // Rows asked for while another workstation holds the database wait in
    // order, with the stamps of the moment they were asked for, and are
    // written as soon as it lets go; what follows them waits behind them.
    void rowsWaitForAnotherWorkstationInOrder()
    {
        QmTestFixture fx;
        CurUserCode = "1001";
        CurUserName = "管理员";
        QmOtherWorkstation other(fx.dbPath());
        other.holdLock();
        other.exec("insert into QmUserLog(FUserCode, FModelName, FTime) values('2002', '前台零售', '09:05:00')");
        fixClock(QDate(2009, 4, 1), QTime(9, 5, 7));
        WriteUserLog("采购入库单");
        fixClock(QDate(2009, 4, 1), QTime(9, 5, 8));
        WriteUserLog("库存查询");
        QCOMPARE(PendingUserLogRows(), 2);
        other.commit();
        fixClock(QDate(2009, 4, 1), QTime(9, 6, 0));
        WriteUserLog("前台零售");   // behind the waiting rows, not before them
        QCOMPARE(PendingUserLogRows(), 3);
        QTRY_COMPARE(PendingUserLogRows(), 0);
        QCOMPARE(GetStringList("select FModelName || ' ' || FTime from QmUserLog order by id"),
                 (QStringList{"前台零售 09:05:00", "采购入库单 09:05:07", "库存查询 09:05:08", "前台零售 09:06:00"}));
        QCOMPARE(fx.errors, QStringList());
    }

    // A waiting row that then fails for another reason is logged and dropped;
    // the rows behind it are still written.
    void aWaitingRowThatFailsIsLoggedAndTheRestWritten()
    {
        QmTestFixture fx;
        CurUserCode = "1001";
        QmOtherWorkstation other(fx.dbPath());
        other.holdLock();
        WriteUserLog("采购入库单");
        QCOMPARE(PendingUserLogRows(), 1);
        other.exec("create trigger no_purchase before insert on QmUserLog when new.FModelName='采购入库单' "
                   "begin select raise(abort, 'refused'); end");
        other.commit();
        WriteUserLog("库存查询");
        QTRY_COMPARE(PendingUserLogRows(), 0);
        QCOMPARE(GetStringList("select FModelName from QmUserLog"), QStringList{"库存查询"});
        const QStringList lines = ::errorLogLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains("模块：记录用户日志失败采购入库单,  错误原因： "), qPrintable(lines[0]));
    }

    // While the program's own job has the database file, the GUI thread keeps
    // off it: the connection is not opened again (which would wait for the
    // job's lock) and a user-log row waits for the job's end.
    void aDatabaseJobKeepsTheConnectionOffTheFile()
    {
        QmTestFixture fx;
        CloseConnection();
        {
            const QmDatabaseJob job;
            QVERIFY(DatabaseJobRunning());
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, QmDb());
            WriteUserLog("库存查询");
            QCOMPARE(PendingUserLogRows(), 1);
            QTest::qWait(700);   // a retry while the job runs keeps waiting
            QCOMPARE(PendingUserLogRows(), 1);
            QVERIFY(!FrmQmDmMain->Connected());
        }
        QVERIFY(!DatabaseJobRunning());
        QTRY_COMPARE(PendingUserLogRows(), 0);
        QCOMPARE(GetStringList("select FModelName from QmUserLog"), QStringList{"库存查询"});
    }

    // While a job of the program's asks the log to wait (the whole-file
    // check, which each commit would set back), rows wait with the database
    // free, and are written in order when it ends.
    void rowsWaitForAPause()
    {
        QmTestFixture fx;
        {
            const QmUserLogPause pause;
            WriteUserLog("采购入库单");
            WriteUserLog("前台零售");
            QTest::qWait(700);
            QCOMPARE(PendingUserLogRows(), 2);
            QCOMPARE(GetStringList("select FModelName from QmUserLog"), QStringList());
        }
        QTRY_COMPARE(PendingUserLogRows(), 0);
        QCOMPARE(GetStringList("select FModelName from QmUserLog order by id"), (QStringList{"采购入库单", "前台零售"}));
    }

    // Rows still waiting when the data module closes are written then.
    void waitingRowsAreWrittenWhenTheDataModuleCloses()
    {
        QmTestFixture fx(false);
        {
            TFrmQmDmMain dm;
            QmOtherWorkstation other(fx.dbPath());
            other.holdLock();
            WriteUserLog("库存查询");
            QCOMPARE(PendingUserLogRows(), 1);
        }
        QCOMPARE(PendingUserLogRows(), 0);
        TFrmQmDmMain dm;
        QCOMPARE(GetStringList("select FModelName from QmUserLog"), QStringList{"库存查询"});
    }

    void clearUserLog_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("one user") << "A01" << QStringList({"o'b", "B02", "o'b"});
        QTest::newRow("codes ignore case") << "a01" << QStringList({"o'b", "B02", "o'b"});
        QTest::newRow("quote in the code") << "o'b" << QStringList({"A01", "B02", "A01"});
        QTest::newRow("every row") << "" << QStringList();
        QTest::newRow("unknown user") << "Z9" << QStringList({"A01", "o'b", "B02", "A01", "o'b"});
    }
    void clearUserLog()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, left);
        QmTestFixture fx;
        for (const char *user : {"A01", "o'b", "B02", "A01", "o'b"}) {
            CurUserCode = user;
            WriteUserLog("用户登录");
        }
        ClearUserLog(code);
        QCOMPARE(userLogCodes(), left);
    }

    void localIpIsAnIPv4AddressOrEmpty()
    {
        const QString ip = GetLocalIP();
        QCOMPARE(GetLocalIP(), ip);
        QVERIFY(!ip.isNull());
        if (!ip.isEmpty()) {
            QVERIFY2(QRegularExpression(R"(^\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}$)").match(ip).hasMatch(), qPrintable(ip));
            QVERIFY(!ip.startsWith("127."));
        }
    }
};

QTEST_GUILESS_MAIN(TstLog)
#include "tst_log.moc"
