// Compacting the database file and emptying groups of tables, without windows.
#include "QmDbFunc.h"
#include "QmDbMaint.h"
#include "QmDefine.h"
#include "QmDamagedFiles.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmMaintRows.h"
#include "QmScriptedMessages.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QtTest>

namespace {
// Tables that every group leaves alone. The all-groups test expects exactly these tables to still
// hold rows afterwards, so a table listed here must also survive ClearTableGroups.
const QStringList NeverCleared = {"QmSys", "QmUser", "QmHelp", "QmPrintMode"};

// Rows of the tables no clearing touches, to show they survive it.
QString keptRows()
{
    // Each query orders its rows on fixed columns, so two snapshots of unchanged tables compare
    // equal whatever order the file stores them in.
    return snapshot({"select * from QmSys order by FCode, FType", "select * from QmUser order by FUserCode",
                     "select * from QmHelp order by FCode, FType", "select * from QmPrintMode order by id"});
}

QString checkIntegrity(const QString &file)
{
    const QString name = QStringLiteral("integrity");
    QString result;
    {
        // The inner block destroys db and q before removeDatabase is called, because Qt warns
        // about a connection that is still in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA integrity_check"));
        q.next();
        result = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so for a deleted file the damaged-file
    // test compares empty with empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TstDbMaint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a group index with the only tables that group may empty. Group 11 empties
    // nothing, and -1 stands for no group ticked and is passed on as an empty list.
    void eachGroupEmptiesExactlyItsTables_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("emptied");
        QTest::newRow("采购入库单") << 0 << QStringList{"T2_Cgrkd", "T2_CgrkdMx"};
        QTest::newRow("零售出库单") << 1 << QStringList{"T2_YpLsCk", "T2_YpLsCkMx"};
        QTest::newRow("库存初装单") << 2 << QStringList{"T2_Czd", "T2_CzdMx"};
        QTest::newRow("商品调价单") << 3 << QStringList{"T2_YpDj", "T2_YpDjMx"};
        QTest::newRow("商品拆零单") << 4 << QStringList{"T2_YpCl", "T2_YpClMx"};
        QTest::newRow("库存盘点单") << 5 << QStringList{"T2_YpPd", "T2_YpPdMx"};
        QTest::newRow("库存报损单") << 6 << QStringList{"T2_YpBs", "T2_YpBsMx"};
        QTest::newRow("会员档案: members and gift redemptions") << 7 << QStringList{"T2_YphyGl", "T2_YphyDHLP"};
        QTest::newRow("缺药登记") << 8 << QStringList{"T3_YpQyDj"};
        QTest::newRow("商品库存") << 9 << QStringList{"T3_Spk"};
        QTest::newRow("系统日志") << 10 << QStringList{"QmUserLog"};
        QTest::newRow("参数设置: nothing") << 11 << QStringList{};
        QTest::newRow("数据字典: the twelve dictionaries")
            << 12
            << QStringList{"QmYp",  "QmYl",   "Qmhw",   "Qmjx",   "QmJldw", "QmPzWh",
                           "QmGys", "QmSCyw", "QmYpBs", "QmJsfs", "QmLpDh", "Qmzlzk"};
        QTest::newRow("商品资料参考库") << 13 << QStringList{"QmSpjk"};
        QTest::newRow("none ticked") << -1 << QStringList{};
    }
    void eachGroupEmptiesExactlyItsTables()
    {
        QFETCH(int, group);
        QFETCH(QStringList, emptied);
        QmTestFixture fx;
        // Every table gets a row first. The check on before then proves that each table had
        // something to lose, so a count of 0 afterwards can only come from the clearing.
        addRowToEveryTable();
        const QMap<QString, int> before = tableCounts();
        ClearTableGroups(group < 0 ? QList<int>{} : QList<int>{group});
        const QMap<QString, int> after = tableCounts();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QVERIFY2(it.value() > 0, qPrintable(it.key()));
            // Tables outside emptied must keep their exact count. For example, group 0 takes
            // T2_Cgrkd to 0 while T2_YpLsCk keeps its earlier count.
            QCOMPARE(after[it.key()], emptied.contains(it.key()) ? 0 : it.value());
        }
        QVERIFY(!InTransaction());
    }

    void everyGroupKeepsSettingsUsersHelpTemplatesAndBillCounters()
    {
        QmTestFixture fx;
        // On a fresh fixture the first number ends in 0001. It is then stored as a posted bill, so
        // clearing has a real bill to remove.
        const QString first = NewBillNo("T2_Cgrkd", "DjID", "CG");
        QVERIFY(first.endsWith("0001"));
        QmExec("insert into T2_Cgrkd (DjID, State) values (?, '登帐')", {first});
        addRowToEveryTable();
        const QString kept = keptRows();
        QList<int> all;
        // Ticks every group index from 0 up to ClearGroups().size() - 1.
        for (int i = 0; i < ClearGroups().size(); ++i)
            all << i;
        ClearTableGroups(all);

        const QMap<QString, int> counts = tableCounts();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QCOMPARE(it.value() > 0, NeverCleared.contains(it.key()));
        QCOMPARE(keptRows(), kept);
        // The counter is stored apart from the bills: numbering goes on.
        const QString next = NewBillNo("T2_Cgrkd", "DjID", "CG");
        // The same prefix carries on with 0002 even though T2_Cgrkd is now empty. For example,
        // prefix+"0001" is followed by prefix+"0002".
        QCOMPARE(next, first.left(first.size() - 4) + "0002");
    }

    void aFailingGroupPutsEveryGroupBack()
    {
        QmTestFixture fx;
        addRowToEveryTable();
        // The trigger aborts any delete from T2_Czd, the table of group 2. Groups 0 and 1 come
        // before it in the list, and the test checks that their tables come back too.
        QmExec("create trigger KeepCzd before delete on T2_Czd begin select raise(abort, '初装单不许删除'); end");
        const QMap<QString, int> before = tableCounts();
        try {
            ClearTableGroups({0, 1, 2, 3});
            QFAIL("the refused delete did not raise");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains("初装单不许删除"), qPrintable(e.message()));
        }
        // Equal counts mean that the deletes made by the earlier groups were undone along with the
        // failing one.
        QCOMPARE(tableCounts(), before);
        QVERIFY(!InTransaction());
    }

    // ---- compaction --------------------------------------------------------

    void compactionShrinksTheFileAndKeepsEveryRow()
    {
        QmTestFixture fx;
        QmScriptedMessages messages;
        {
            QmTransaction t;
            // 4000 rows of 200 characters each, written in one transaction, grow the file.
            // Deleting almost all of them afterwards leaves free space for compaction to reclaim.
            for (int i = 0; i < 4000; ++i)
                QmExec("insert into QmUserLog (FUserCode, FModelName) values (?, ?)",
                       {QString::number(i), QString(200, u'删')});
            t.commit();
        }
        addRowToEveryTable();
        // Keeps only the QmUserLog rows whose FUserCode is '清除测试1', so the snapshot taken next has
        // a known small log.
        QmExec("delete from QmUserLog where FUserCode <> '清除测试1'");
        const QMap<QString, int> counts = tableCounts();
        const QString rows = snapshot({"select * from QmSys order by FCode, FType", "select * from T2_YphyGl",
                                       "select * from QmUserLog"});

        // The second round compacts a file that is already compact. It must still succeed and keep
        // every row, but no shrink is required.
        for (int round = 1; round <= 2; ++round) {
            // The program's connection is closed before the size is read and the file is
            // compacted.
            CloseConnection();
            const qint64 size = QFileInfo(fx.dbPath()).size();
            QVERIFY2(CompactDatabase(fx.dbPath()) == QmCompaction::Compacted, qPrintable(messages.texts().join('\n')));
            if (round == 1)
                QVERIFY2(QFileInfo(fx.dbPath()).size() < size / 2, qPrintable(QString::number(size)));
            QCOMPARE(checkIntegrity(fx.dbPath()), QString("ok"));
            // The program's own connection opens again on its next query.
            QCOMPARE(tableCounts(), counts);
            QCOMPARE(snapshot({"select * from QmSys order by FCode, FType", "select * from T2_YphyGl",
                               "select * from QmUserLog"}),
                     rows);
        }
        QVERIFY(messages.shown.isEmpty());
        // No temporary copy named QmTmpDb.mdb may remain in the program folder.
        QVERIFY(!QFile::exists(fx.appPath() + "QmTmpDb.mdb"));
        QVERIFY(errorLogLines().isEmpty());
    }

    void anotherProgramsWriteAfterCompactionLandsInTheFile()
    {
        QmTestFixture fx;
        QmScriptedMessages messages;
        QmExec("insert into QmUserLog (FUserCode) values ('x')");
        QmExec("delete from QmUserLog");
        const QString other = QStringLiteral("other program");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            db.setDatabaseName(fx.dbPath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("select count(*) from QmUser"));
            // finish ends the select, so this connection holds no open statement while the file is
            // compacted.
            q.finish();

            CloseConnection();
            QVERIFY(CompactDatabase(fx.dbPath()) == QmCompaction::Compacted);

            // The connection opened before compaction writes afterwards. The program's own read
            // must then find that row, which shows the write landed in the file at that path.
            QVERIFY2(q.exec("insert into QmUserLog (FUserCode, FModelName) values ('other', '另一台电脑')"),
                     qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(other);
        QCOMPARE(GetFieldStr("select FModelName from QmUserLog where FUserCode = 'other'"), QString("另一台电脑"));
        QCOMPARE(checkIntegrity(fx.dbPath()), QString("ok"));
    }

    // Compacting cannot mend a damaged file: it is left exactly as it was and
    // answered as damaged, for the caller to offer a restore.
    void aDamagedFileIsLeftAsItWas_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<int>("fault");
        // Each kind of damage maps to the fault that compaction must report. A file cut short and
        // a damaged page both report Damaged.
        QTest::newRow("not a database") << int(QmDamage::NotADatabase) << int(QmDbFault::NotDatabase);
        QTest::newRow("zero bytes") << int(QmDamage::ZeroBytes) << int(QmDbFault::Empty);
        QTest::newRow("missing") << int(QmDamage::Deleted) << int(QmDbFault::Missing);
        QTest::newRow("cut short") << int(QmDamage::Truncated) << int(QmDbFault::Damaged);
        QTest::newRow("a damaged page") << int(QmDamage::DamagedPage) << int(QmDbFault::Damaged);
    }
    void aDamagedFileIsLeftAsItWas()
    {
        QFETCH(int, damage);
        QFETCH(int, fault);
        QmTestFixture fx;
        QmScriptedMessages messages;
        CloseConnection();
        DamageDatabase(fx.dbPath(), QmDamage(damage));
        // Recorded before compacting: a deleted file must stay missing, and any other file must
        // keep exactly these bytes.
        const bool exists = QFile::exists(fx.dbPath());
        const QByteArray content = fileBytes(fx.dbPath());

        std::optional<QmDbProblem> problem;
        QVERIFY(CompactDatabase(fx.dbPath(), &problem) == QmCompaction::Damaged);
        QVERIFY(problem);
        QCOMPARE(int(problem->fault), fault);
        QCOMPARE(problem->file, fx.dbPath());
        QVERIFY(messages.shown.isEmpty());
        const QStringList log = errorLogLines();
        QVERIFY(!log.isEmpty());
        // The problem goes to the error log, under the module name and with the problem's own
        // text, and no message box is shown.
        QVERIFY2(log.last().contains("模块：数据优化,  错误原因： " + problem->text()), qPrintable(log.last()));
        QCOMPARE(QFile::exists(fx.dbPath()), exists);
        QCOMPARE(fileBytes(fx.dbPath()), content);
        // No rollback journal may be left beside the file.
        QVERIFY(!QFile::exists(fx.dbPath() + "-journal"));
    }
};

// Builds a QCoreApplication main, so nothing these tests call may need widgets.
QTEST_GUILESS_MAIN(TstDbMaint)
#include "tst_dbmaint.moc"
