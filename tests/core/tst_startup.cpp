// Start-up pieces: program paths, the data module's connection, the picture library.
#include "QmApplication.h"
#include "QmDamagedFiles.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmFileRights.h"
#include "QmPicRes.h"
#include "QmSchema.h"
#include "QmShowWait.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QtTest>

#include <sqlite3.h>

class TstStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initAppPathsIsIdempotentAndMakesQmxml()
    {
        QmTestFixture fx(false);
        QDir(XmlPath).removeRecursively();
        SetAppPath(fx.appPath());
        const QString first = AppPath, firstXml = XmlPath;
        SetAppPath(fx.appPath());
        QCOMPARE(AppPath, first);
        QCOMPARE(XmlPath, firstXml);
        QVERIFY(AppPath.endsWith(u'/'));
        QCOMPARE(XmlPath, AppPath + "Qmxml");
        QVERIFY(QDir(XmlPath).exists());

        InitAppPaths();   // the executable's own folder
        QCOMPARE(AppPath, QCoreApplication::applicationDirPath() + "/");
        QVERIFY(QDir(XmlPath).exists());
    }

    void settingsStartAtTheirDefaults()
    {
        QmTestFixture fx(false);
        vnAnimateForm = false;
        cnFontName = "x";
        ResetQmDefine();
        QCOMPARE(vnAnimateForm, true);
        QCOMPARE(cnFontName, QStringLiteral("新宋体"));
        QCOMPARE(VnHykhBl, 95);
        QCOMPARE(VnJxDays, 180);
        QCOMPARE(DictTableNames.size(), 12);
        QCOMPARE(DictTableNames.first(), QStringLiteral("QmYp"));
        QCOMPARE(DictTableNames.last(), QStringLiteral("Qmzlzk"));
    }

    void connectsToTheProgramFolderDatabase()
    {
        QmTestFixture fx;
        QVERIFY(FrmQmDmMain && FrmQmDmMain->Connected());
        QSqlQuery q = QmExec("PRAGMA journal_mode");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString().toLower(), QStringLiteral("delete"));
        q = QmExec("PRAGMA busy_timeout");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 15000);
        QCOMPARE(QmDb().databaseName().contains(fx.appPath().mid(1)), true);
    }

    void missingDatabaseIsReportedAndNeverCreated()
    {
        QmTestFixture fx(false);
        QFile::remove(fx.dbPath());
        {
            TFrmQmDmMain dm;   // start-up goes on after the report
            QVERIFY(!dm.Connected());
            QCOMPARE(fx.errors.size(), 1);
            QVERIFY(fx.errors.first().contains("Qmdb.dtd"));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, QmExec("select 1"));
        }
        QVERIFY(!QFile::exists(fx.dbPath()));
    }

    // A file that is not a usable database of this program is reported at
    // start-up with its path, as a missing one is, instead of failing later
    // at the first read ("no such table: QmSys"); the file's own faults are
    // kept for the start-up's offer to restore.
    void unusableDatabaseIsReportedAtStartUp_data()
    {
        QTest::addColumn<int>("damage");   // a QmDamage, or -1 read-only, -2 a database without tables
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("fault");    // -1: not a fault of the file
        QTest::newRow("zero bytes") << int(QmDamage::ZeroBytes) << "是空的" << int(QmDbFault::Empty);
        QTest::newRow("empty database") << -2 << "不是本系统的数据库" << int(QmDbFault::WrongSchema);
        QTest::newRow("cut short") << int(QmDamage::Truncated) << "已损坏" << int(QmDbFault::Damaged);
        QTest::newRow("not a database") << int(QmDamage::NotADatabase) << "不是数据库" << int(QmDbFault::NotDatabase);
        QTest::newRow("another program's database") << int(QmDamage::Foreign) << "不是本系统的数据库"
                                                    << int(QmDbFault::WrongSchema);
        // Sold silently below zero before: a quantity compared as text.
        QTest::newRow("stock quantity declared as text") << int(QmDamage::WrongType) << "T3_Spk.Kcsl TEXT"
                                                         << int(QmDbFault::WrongSchema);
        // Code that would run inside the program: a trigger rewrites rows behind its back.
        QTest::newRow("a planted trigger") << int(QmDamage::PlantedTrigger) << "触发器 QmUser_keep"
                                           << int(QmDbFault::ForeignCode);
        QTest::newRow("a planted view") << int(QmDamage::PlantedView) << "视图 V_Sales" << int(QmDbFault::ForeignCode);
        QTest::newRow("a planted index") << int(QmDamage::PlantedIndex) << "索引 IX_QmUser_FPassword"
                                         << int(QmDbFault::ForeignCode);
        QTest::newRow("read-only file") << -1 << "只读" << -1;
    }
    void unusableDatabaseIsReportedAtStartUp()
    {
        QFETCH(int, damage);
        QFETCH(QString, said);
        QFETCH(int, fault);
        QmTestFixture fx(false);
        if (damage == -1) {
            QVERIFY(QFile(fx.dbPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        } else if (damage == -2) {
            DamageDatabase(fx.dbPath(), QmDamage::ZeroBytes);
            RunSqlOn(fx.dbPath(), "PRAGMA user_version=1");   // a header, no tables
        } else {
            DamageDatabase(fx.dbPath(), QmDamage(damage));
        }
        QFile file(fx.dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        {
            FileRightsApply rights;   // root would write a read-only file all the same
            TFrmQmDmMain dm;
            QVERIFY(!dm.Connected());
            QCOMPARE(fx.errors.size(), 1);
            QVERIFY2(fx.errors.first().contains(fx.dbPath()), qPrintable(fx.errors.first()));
            QVERIFY2(fx.errors.first().contains(said), qPrintable(fx.errors.first()));
            QVERIFY(dm.ConnectFailure());
            QCOMPARE(dm.ConnectFailure()->problem ? int(dm.ConnectFailure()->problem->fault) : -1, fault);
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, QmExec("select 1"));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);   // nothing was written into it
    }

    // The connect reads the schema, not the data: a damaged page of a table
    // does not hold up the start (the whole-file check finds it later).
    void aDamagedDataPageDoesNotHoldUpTheConnect()
    {
        QmTestFixture fx(false);
        DamageDatabase(fx.dbPath(), QmDamage::DamagedPage);
        TFrmQmDmMain dm;
        QVERIFY(dm.Connected());
        QVERIFY(fx.errors.isEmpty());
        QCOMPARE(GetFieldInt("select count(*) from QmUser where 1=0"), 0);
        std::optional<QmDbProblem> problem = ProblemOfDatabaseFile(fx.dbPath(), true);
        QVERIFY(problem);
        QCOMPARE(int(problem->fault), int(QmDbFault::Damaged));
        QVERIFY2(problem->detail.contains("Page"), qPrintable(problem->detail));
        QVERIFY(!ProblemOfDatabaseFile(fx.dbPath(), false));
    }

    // A file of an earlier version lacks indexes the program now ships: the
    // connect makes them, and the product delete's question uses them.
    void anEarlierVersionsFileGetsTheShippedIndexes()
    {
        QmTestFixture fx(false);
        RunSqlOn(fx.dbPath(), "DROP INDEX IX_T2_YpLsCkMx_SPID; DROP INDEX IX_T2_YpPdMx_SPID; DROP INDEX IX_QmSpjk_Fszm");
        TFrmQmDmMain dm;
        QVERIFY(dm.Connected());
        QCOMPARE(GetStringList("select name from sqlite_master where type='index' and name in "
                               "('IX_T2_YpLsCkMx_SPID','IX_T2_YpPdMx_SPID','IX_QmSpjk_Fszm') order by name"),
                 (QStringList{"IX_QmSpjk_Fszm", "IX_T2_YpLsCkMx_SPID", "IX_T2_YpPdMx_SPID"}));
        QSqlQuery plan = QmExec("EXPLAIN QUERY PLAN Select 1 from T2_YpLsCkMx where SPID=?", {7});
        QVERIFY(plan.next());
        QVERIFY2(plan.value(3).toString().contains("IX_T2_YpLsCkMx_SPID"), qPrintable(plan.value(3).toString()));
        QCOMPARE(CreateMissingIndexes(FrmQmDmMain->Handle()), QStringList{});   // nothing more to make
    }

    void closedConnectionOpensAgainOnUse()
    {
        QmTestFixture fx;
        FrmQmDmMain->Disconnect();
        QSqlQuery q = QmExec("select count(*) from QmSys");
        QVERIFY(q.next());
    }

    void pictureLibraryIsReadAndReleased()
    {
        QmTestFixture fx(false);
        for (const char *name : {"UseWaitForm", "MainBanner", "Login", "about"})
            QVERIFY2(!LoadPicBitmap(name).isNull(), name);
        // The about text is GBK, read from its start as lines.
        QStringDecoder gbk("GB18030");
        const QString about = gbk.decode(LoadPicResource("txt"));
        QVERIFY(!gbk.hasError());
        QVERIFY(about.startsWith(QString::fromUtf8(QmDefine::AppTitle)));
        // Released after each read: the file can be replaced while the program runs.
        QVERIFY(!QFile::exists(":/QmPicLib/QmPic/about"));
        QVERIFY_THROWS_EXCEPTION(EQmError, LoadPicResource("NoSuchPicture"));
    }

    void missingPictureLibraryLeavesTheSplashEmpty()
    {
        QmTestFixture fx(false);
        QFile::remove(fx.appPath() + "QmPic.rcc");
        QVERIFY_THROWS_EXCEPTION(EQmError, LoadPicBitmap("UseWaitForm"));
        TFrmQmShowWait splash;
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY(splash.Image1->pixmap().isNull());
        QCOMPARE(splash.size(), QSize(404, 159));
    }

    void escapedExceptionReachesTheDefaultErrorBox()
    {
        QmTestFixture fx(false);
        struct Thrower : QObject {
            bool event(QEvent *e) override
            {
                if (e->type() == QEvent::User)
                    throw EQmError("坏了");
                return QObject::event(e);
            }
        } target;
        QEvent ev(QEvent::User);
        QCoreApplication::sendEvent(&target, &ev);
        QCOMPARE(fx.errors, QStringList{"坏了"});
    }
};

int main(int argc, char **argv)
{
    QmApplication app(argc, argv);
    TstStartup t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_startup.moc"
