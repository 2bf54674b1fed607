// Start-up pieces: program paths, the data module's connection, the picture library.
#include "QmApplication.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmPicRes.h"
#include "QmShowWait.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QtTest>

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
