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

#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Lets the file permissions apply to this process for its lifetime, also when
// it runs as root (whose right to override them is set aside meanwhile).
class FileRightsApply
{
public:
    FileRightsApply()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~FileRightsApply()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
} // namespace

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
    // at the first read ("no such table: QmSys").
    void unusableDatabaseIsReportedAtStartUp_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("zero bytes") << "zero bytes" << "不是本系统的数据库";
        QTest::newRow("empty database") << "empty database" << "不是本系统的数据库";
        QTest::newRow("a zeroed page") << "zeroed page" << "已损坏";
        QTest::newRow("not a database") << "text" << "已损坏或不是数据库";
        QTest::newRow("read-only file") << "read-only" << "只读";
    }
    void unusableDatabaseIsReportedAtStartUp()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        QmTestFixture fx(false);
        QFile file(fx.dbPath());
        if (damage == "read-only") {
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        } else if (damage == "zeroed page") {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(4096 * 2));   // the third page: a table's own
            file.write(QByteArray(4096, '\0'));
            file.close();
        } else {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == "text")
                file.write(QByteArray("这不是数据库").repeated(1000));
            file.close();
            if (damage == "empty database") {
                sqlite3 *db = nullptr;
                sqlite3_open(QFile::encodeName(fx.dbPath()).constData(), &db);
                sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);   // a header, no tables
                sqlite3_close(db);
            }
        }
        {
            FileRightsApply rights;   // root would write a read-only file all the same
            TFrmQmDmMain dm;
            QVERIFY(!dm.Connected());
            QCOMPARE(fx.errors.size(), 1);
            QVERIFY2(fx.errors.first().contains(fx.dbPath()), qPrintable(fx.errors.first()));
            QVERIFY2(fx.errors.first().contains(said), qPrintable(fx.errors.first()));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, QmExec("select 1"));
        }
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
