// A database file that is missing, damaged or not the program's: the offer to
// restore a backup before the login, after the start (the whole-file check),
// from the compaction and the backup, and the restore itself whatever state
// the file is in, driven through the real start-up and dialogs.
#include "QmClock.h"
#include "QmDamagedFiles.h"
#include "QmDbFunc.h"
#include "QmDbMaint.h"
#include "QmDbRescue.h"
#include "QmDbRestore.h"
#include "QmDbYh.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmFileRights.h"
#include "QmMain.h"
#include "QmPassword.h"
#include "QmShellTestKit.h"
#include "QmSql.h"
#include "QmStartup.h"
#include "QmTestFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

namespace {
// A copy of the program folder's sound database holding marker, at the
// program folder's path rel; the program's connection must be closed.
void makeCopy(const QString &appPath, const QString &rel, const QString &marker)
{
    QDir().mkpath(QFileInfo(appPath + rel).path());
    QVERIFY(QFile::copy(appPath + "Qmdb.dtd", appPath + rel));
    RunSqlOn(appPath + rel, QStringLiteral("insert into QmSys (FCode, FType, FValue) values ('%1', 'marker', '%1')")
                                .arg(marker).toUtf8().constData());
}

// Runs inspect on the offer once it is the active modal dialog (it may come
// after other windows, or from another thread's result); answers whether it came.
bool onOffer(QObject *context, std::function<void(TFrmQmDbRescue *)> inspect, int waitMs = 15000)
{
    auto seen = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void(int)>>();
    // The pending timer holds the poll; the poll itself only knows of it.
    *poll = [seen, inspect, context, weak = std::weak_ptr(poll)](int left) {
        if (auto *offer = qobject_cast<TFrmQmDbRescue *>(QApplication::activeModalWidget())) {
            *seen = true;
            QPointer<TFrmQmDbRescue> guard(offer);
            inspect(offer);
            if (guard && guard->isVisible())
                guard->reject();
            return;
        }
        if (left > 0)
            QTimer::singleShot(20, context, [poll = weak.lock(), left] { (*poll)(left - 20); });
    };
    QTimer::singleShot(0, context, [poll, waitMs] { (*poll)(waitMs); });
    return true;
}

void click(QWidget *dialog, const char *button)
{
    auto *b = dialog->findChild<QPushButton *>(button);
    QVERIFY2(b && b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The start-up on the fixture's folder. login is "cancel" or "888" (typed
// into the focused password box and Enter); answers QmStartup's exit code.
int startProgram(QmTestFixture &fx, const QString &login, bool *loginShown = nullptr)
{
    QmStartupOptions options;
    options.programFolder = fx.appPath();
    options.loginPainted = [login, loginShown](QWidget *dialog) {
        if (loginShown)
            *loginShown = true;
        QTimer::singleShot(0, dialog, [dialog, login] {
            if (login == "cancel") {
                QTest::mouseClick(dialog->findChild<QPushButton *>("btncancel"), Qt::LeftButton);
                return;
            }
            QPointer<QWidget> focus = dialog->focusWidget();
            QTest::keyClicks(focus, login);
            QTest::keyClick(focus, Qt::Key_Return);
            // A login still open after Enter has refused it: ended, so that
            // the test fails instead of waiting.
            if (focus && dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QPushButton *>("btncancel"), Qt::LeftButton);
        });
    };
    return QmStartup(options);
}

// Closes the main window once it is up and done is true.
class MainCloser : public QObject
{
public:
    explicit MainCloser(std::function<bool()> done)
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this, done] {
            if (FrmQmMain && FrmQmMain->isVisible() && !QApplication::activeModalWidget() && done())
                FrmQmMain->close();
        });
        m_timer.start(50);
    }

private:
    QTimer m_timer;
};
} // namespace

class TstDbRescue : public QObject
{
    Q_OBJECT
    // Waits for an offer live only as long as the test that set them: one
    // still waiting when its test ends would inspect the next test's offer.
    std::unique_ptr<QObject> m_offerWaits;
    QObject *offerWaits() const { return m_offerWaits.get(); }

private Q_SLOTS:
    void init() { m_offerWaits = std::make_unique<QObject>(); }
    void cleanup() { m_offerWaits.reset(); }

    // ---- before the login --------------------------------------------------------

    void anUnusableFileGetsTheOfferBeforeTheLogin_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("deleted") << int(QmDamage::Deleted) << "找不到数据库文件";
        QTest::newRow("zero bytes") << int(QmDamage::ZeroBytes) << "是空的（0 字节）";
        QTest::newRow("cut short") << int(QmDamage::Truncated) << "已损坏";
        QTest::newRow("another program's database") << int(QmDamage::Foreign) << "不是本系统的数据库";
        QTest::newRow("not a database") << int(QmDamage::NotADatabase) << "不是数据库";
        QTest::newRow("stock quantity declared as text") << int(QmDamage::WrongType) << "T3_Spk.Kcsl TEXT";
        QTest::newRow("a planted trigger") << int(QmDamage::PlantedTrigger) << "触发器 QmUser_keep";
    }
    // Quitting changes nothing, and the offer is the only thing shown.
    void anUnusableFileGetsTheOfferBeforeTheLogin()
    {
        QFETCH(int, damage);
        QFETCH(QString, said);
        QmTestFixture fx(false);
        vnAnimateForm = false;
        QmScriptedMessages messages;
        DamageDatabase(fx.dbPath(), QmDamage(damage));
        const QByteArray before = FileBytes(fx.dbPath());
        bool offered = false, loginShown = false;
        onOffer(offerWaits(), [&](TFrmQmDbRescue *offer) {
            offered = true;
            SaveShot(offer, "TFrmQmDbRescue");
            QCOMPARE(offer->windowTitle(), QString("数据库文件有问题"));
            const QString problem = offer->findChild<QLabel *>("LbProblem")->text();
            QVERIFY2(problem.contains(fx.dbPath()) && problem.contains(said), qPrintable(problem));
            auto *newest = offer->findChild<QPushButton *>("BtnRestoreNewest");
            QCOMPARE(newest->text(), QString("没有找到按日备份"));
            QVERIFY(!newest->isEnabled());
            QCOMPARE(offer->findChild<QPushButton *>("BtnRestoreOther")->text(), QString("选择其他备份文件..."));
            QCOMPARE(offer->findChild<QPushButton *>("BtnQuit")->text(), QString("退出程序"));
            click(offer, "BtnQuit");
        });
        QCOMPARE(startProgram(fx, "cancel", &loginShown), 1);
        QVERIFY(offered);
        QVERIFY(!loginShown);
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(fx.errors.isEmpty());
        QCOMPARE(QFile::exists(fx.dbPath()), damage != int(QmDamage::Deleted));
        QCOMPARE(FileBytes(fx.dbPath()), before);
        QVERIFY2(errorLogLines().join('\n').contains("模块：数据库检查,  错误原因： "), qPrintable(errorLogLines().join('\n')));
    }

    void restoreFromTheOfferLeadsToTheLogin_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("the newest day backup") << "BtnRestoreNewest";
        QTest::newRow("another backup file") << "BtnRestoreOther";
    }
    void restoreFromTheOfferLeadsToTheLogin()
    {
        QFETCH(QString, choice);
        QmTestFixture fx(false);
        vnAnimateForm = false;
        QmScriptedMessages messages;
        SetQmClock([] { return QDateTime(QDate(2024, 6, 1), QTime(8, 30)); });
        CloseConnection();
        makeCopy(fx.appPath(), "20240530/20240530Qmdb.dtd", "older");
        makeCopy(fx.appPath(), "20240531/20240531Qmdb.dtd", "newest");
        makeCopy(fx.appPath(), "U盘/其他.dtd", "other");
        DamageDatabase(fx.dbPath(), QmDamage::Truncated);
        const QByteArray damaged = FileBytes(fx.dbPath());
        QStringList chooserAsked;
        const auto previous = SetRestoreFileChooser([&](QWidget *, const QString &folder, const QString &filter) -> QString {
            chooserAsked << folder << filter;
            return fx.appPath() + "U盘/其他.dtd";
        });
        onOffer(offerWaits(), [&](TFrmQmDbRescue *offer) {
            QCOMPARE(offer->findChild<QPushButton *>("BtnRestoreNewest")->text(), QString("恢复最近的备份（2024.05.31）"));
            click(offer, qPrintable(choice));
            QVERIFY(!offer->isVisible());
        });
        bool loginShown = false;
        QCOMPARE(startProgram(fx, "cancel", &loginShown), 0);
        SetRestoreFileChooser(previous);
        QVERIFY(loginShown);
        const bool other = choice == "BtnRestoreOther";
        const QStringList asked = other ? QStringList{fx.appPath(), "恒屿数据(*.dtd)"} : QStringList{};
        QCOMPARE(chooserAsked, asked);
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.shown[0].text.startsWith("成功恢复数据: "), qPrintable(messages.shown[0].text));
        QCOMPARE(MarkersIn(fx.dbPath()), QStringList{other ? "other" : "newest"});
        QCOMPARE(FileBytes(fx.appPath() + "Qmdb.dtd.damaged-20240601-083000"), damaged);
        SetQmClock({});
    }

    // A failure that is not the file's own (here a read-only file) is shown
    // once, and the program ends without a login it could not serve.
    void anotherFailureIsShownOnce()
    {
        QmTestFixture fx(false);
        vnAnimateForm = false;
        QmScriptedMessages messages;
        CloseConnection();
        QVERIFY(QFile(fx.dbPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        bool offered = false, loginShown = false;
        onOffer(offerWaits(), [&](TFrmQmDbRescue *) { offered = true; }, 2000);
        int result = 0;
        {
            FileRightsApply rights;
            result = startProgram(fx, "cancel", &loginShown);
        }
        QCOMPARE(result, 1);
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY2(fx.errors[0].contains("只读"), qPrintable(fx.errors[0]));
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(!offered);
        QVERIFY(!loginShown);
        QFile(fx.dbPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Damage the start's check of the schema does not see: the login finds it,
    // in the user list as it is prepared or in the login's own rows when the
    // password is given. Either way the login gives way to the offer; quitting
    // ends the program with an error status and changes nothing, a restore
    // leads to the login again.
    void damageTheLoginFindsGetsTheOffer_data()
    {
        QTest::addColumn<QString>("table");    // whose page is zeroed
        QTest::addColumn<QString>("login");    // what the login gets, if it shows: "cancel" or a password
        QTest::addColumn<QString>("choice");   // the offer's button
        QTest::addColumn<bool>("loginFirst");  // the login shows before the offer
        QTest::addColumn<int>("exitCode");
        QTest::newRow("user list, quit") << "QmUser" << "cancel" << "BtnQuit" << false << 1;
        QTest::newRow("user list, restore") << "QmUser" << "cancel" << "BtnRestoreNewest" << false << 0;
        QTest::newRow("settings, quit") << "QmSys" << "cancel" << "BtnQuit" << false << 1;
        QTest::newRow("login log at the login, quit") << "QmUserLog" << "888" << "BtnQuit" << true << 1;
    }
    void damageTheLoginFindsGetsTheOffer()
    {
        QFETCH(QString, table);
        QFETCH(QString, login);
        QFETCH(QString, choice);
        QFETCH(bool, loginFirst);
        QFETCH(int, exitCode);
        QmTestFixture fx(false);
        vnAnimateForm = false;
        QmScriptedMessages messages;
        SetQmClock([] { return QDateTime(QDate(2024, 6, 1), QTime(8, 30)); });
        CloseConnection();
        // A pharmacy that has run: its administrator and the settings the login reads are there.
        RunSqlOn(fx.dbPath(), QStringLiteral("insert into QmUser (FUserCode, FUserName, FPassword, FManager) "
                                             "values ('1001', '管理员', '%1', 'T'); "
                                             "insert into QmSys (FCode, FType, FValue) values "
                                             "('cnDefaultPassword', 'Sys', '888'), ('cnLastUserName', 'set', '1001 管理员')")
                                  .arg(EncodePassword("888")).toUtf8().constData());
        makeCopy(fx.appPath(), "20240531/20240531Qmdb.dtd", "newest");
        ZeroRootPageOf(fx.dbPath(), qPrintable(table));
        const QByteArray damaged = FileBytes(fx.dbPath());
        bool offered = false, loginShown = false, loginBeforeOffer = false;
        QString problem;
        onOffer(offerWaits(), [&](TFrmQmDbRescue *offer) {
            offered = true;
            loginBeforeOffer = loginShown;
            problem = offer->findChild<QLabel *>("LbProblem")->text();
            QCOMPARE(offer->findChild<QPushButton *>("BtnQuit")->text(), QString("退出程序"));
            click(offer, qPrintable(choice));
        });
        const int result = startProgram(fx, login, &loginShown);
        QVERIFY(offered);
        QCOMPARE(loginBeforeOffer, loginFirst);
        QVERIFY2(problem.contains(fx.dbPath()) && problem.contains("已损坏"), qPrintable(problem));
        QCOMPARE(result, exitCode);
        QCOMPARE(FrmQmMain, nullptr);
        QVERIFY(!UserLoggedIn);
        // The offer said it all: no default error box before or after it.
        QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
        QVERIFY2(errorLogLines().join('\n').contains("模块：数据库检查,  错误原因： 数据库文件 " + fx.dbPath() + " 已损坏。"),
                 qPrintable(errorLogLines().join('\n')));
        if (choice == "BtnQuit") {
            QCOMPARE(loginShown, loginFirst);
            QCOMPARE(FileBytes(fx.dbPath()), damaged);
            QVERIFY(messages.shown.isEmpty());
        } else {
            QVERIFY(loginShown);   // after the restore
            QCOMPARE(MarkersIn(fx.dbPath()), QStringList{"newest"});
            QCOMPARE(QuickCheckOf(fx.dbPath()), QString("ok"));
            QCOMPARE(FileBytes(fx.appPath() + "Qmdb.dtd.damaged-20240601-083000"), damaged);
        }
        SetQmClock({});
    }

    void leftoversOfAKilledBackupAreRemovedAtStart()
    {
        QmTestFixture fx(false);
        vnAnimateForm = false;
        QmScriptedMessages messages;
        const QString leftover = fx.appPath() + "Qmdb.dtd.part-999999999@" + QSysInfo::machineHostName();
        QFile f(leftover);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'x'));
        f.close();
        QCOMPARE(startProgram(fx, "cancel"), 0);
        QVERIFY(!QFile::exists(leftover));
    }

    // ---- after the start: the whole-file check -----------------------------------------

    void damageFoundAfterTheStartIsOfferedAtOnce_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restored") << true;
        QTest::newRow("not now") << false;
    }
    void damageFoundAfterTheStartIsOfferedAtOnce()
    {
        QFETCH(bool, restore);
        QmTestFixture fx(false);
        vnAnimateForm = false;
        QmScriptedMessages messages;
        SetQmClock([] { return QDateTime(QDate(2024, 6, 1), QTime(8, 30)); });
        CloseConnection();
        makeCopy(fx.appPath(), "20240531/20240531Qmdb.dtd", "newest");
        DamageDatabase(fx.dbPath(), QmDamage::DamagedPage);   // the connect does not read that page
        bool offered = false, mainWasUp = false;
        onOffer(offerWaits(), [&](TFrmQmDbRescue *offer) {
            offered = true;
            mainWasUp = FrmQmMain && FrmQmMain->isVisible();
            QVERIFY(offer->findChild<QLabel *>("LbProblem")->text().contains("已损坏"));
            QCOMPARE(offer->findChild<QPushButton *>("BtnQuit")->text(), QString("暂不恢复"));
            click(offer, restore ? "BtnRestoreNewest" : "BtnQuit");
        });
        MainCloser closer([&] { return offered; });
        QCOMPARE(startProgram(fx, "888"), 0);
        QVERIFY(offered);
        QVERIFY(mainWasUp);
        QVERIFY(errorLogLines().join('\n').contains("模块：数据库检查,  错误原因： 数据库文件 " + fx.dbPath() + " 已损坏。"));
        if (restore) {
            QCOMPARE(MarkersIn(fx.dbPath()), QStringList{"newest"});
            QCOMPARE(QuickCheckOf(fx.dbPath()), QString("ok"));
            QVERIFY(QFile::exists(fx.appPath() + "Qmdb.dtd.damaged-20240601-083000"));
        } else {
            QVERIFY(QuickCheckOf(fx.dbPath()) != "ok");
            QVERIFY(!QFile::exists(fx.appPath() + "Qmdb.dtd.damaged-20240601-083000"));
        }
        SetQmClock({});
    }

    // ---- during a run: maintenance --------------------------------------------------

    void maintenanceOnAnUnusableFileOffersTheRestore_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("damage");
        QTest::newRow("compaction, damaged page") << "BtnCompact" << int(QmDamage::DamagedPage);
        QTest::newRow("compaction, file deleted") << "BtnCompact" << int(QmDamage::Deleted);
        QTest::newRow("backup, damaged page") << "BtnBackup" << int(QmDamage::DamagedPage);
        QTest::newRow("backup, another program's database") << "BtnBackup" << int(QmDamage::Foreign);
    }
    void maintenanceOnAnUnusableFileOffersTheRestore()
    {
        QFETCH(QString, button);
        QFETCH(int, damage);
        QmShellFixture fx;
        QmScriptedMessages messages;
        SetQmClock([] { return QDateTime(QDate(2024, 6, 1), QTime(8, 30)); });
        CloseConnection();
        makeCopy(fx.appPath(), "20240531/20240531Qmdb.dtd", "newest");
        QmExec("select count(*) from QmUser");   // the program is running
        DamageDatabase(fx.dbPath(), QmDamage(damage));
        QString quitText;
        withDialog(ShowDbYh, [&](QDialog *d) {
            onOffer(d, [&](TFrmQmDbRescue *offer) {
                quitText = offer->findChild<QPushButton *>("BtnQuit")->text();
                click(offer, "BtnRestoreNewest");
            });
            click(d, qPrintable(button));
        });
        QCOMPARE(quitText, QString("暂不恢复"));
        // Never a success of the compaction or the backup: only the restore's.
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts()[0].startsWith("成功恢复数据: "), qPrintable(messages.texts().join('\n')));
        QCOMPARE(GetStringList("select FValue from QmSys where FType='marker'"), QStringList{"newest"});
        QVERIFY(!QFile::exists(fx.appPath() + "20240601/20240601Qmdb.dtd"));
        SetQmClock({});
    }

    // 数据恢复 of a copy that holds a trigger, a view or an index of its own:
    // refused with a message naming it, and the database stays as it was.
    void restoreOfACopyWithCodeOfItsOwnIsRefused_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("named");
        QTest::newRow("trigger") << int(QmDamage::PlantedTrigger) << "触发器 QmUser_keep";
        QTest::newRow("view") << int(QmDamage::PlantedView) << "视图 V_Sales";
        QTest::newRow("index") << int(QmDamage::PlantedIndex) << "索引 IX_QmUser_FPassword";
    }
    void restoreOfACopyWithCodeOfItsOwnIsRefused()
    {
        QFETCH(int, damage);
        QFETCH(QString, named);
        QmShellFixture fx;
        QmScriptedMessages messages;
        CloseConnection();
        makeCopy(fx.appPath(), "U盘/Qmdb.dtd", "copied");
        DamageDatabase(fx.appPath() + "U盘/Qmdb.dtd", QmDamage(damage));
        RunSqlOn(fx.dbPath(), "insert into QmSys (FCode, FType, FValue) values ('live', 'marker', 'live')");
        const QByteArray before = FileBytes(fx.dbPath());
        const auto previous = SetRestoreFileChooser([&](QWidget *, const QString &, const QString &) -> QString {
            return fx.appPath() + "U盘/Qmdb.dtd";
        });
        messages.answer(IdOk);
        withDialog(ShowDbYh, [&](QDialog *d) { click(d, "BtnRestore"); });
        SetRestoreFileChooser(previous);
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(messages.texts()[0], QString("真的要恢复数据库，确定吗?"));
        QCOMPARE(messages.shown[1].kind, QmMsgKind::Warning);
        QVERIFY2(messages.texts()[1].contains(named) && messages.texts()[1].contains(fx.appPath() + "U盘/Qmdb.dtd"),
                 qPrintable(messages.texts()[1]));
        CloseConnection();
        QCOMPARE(FileBytes(fx.dbPath()), before);
        QCOMPARE(MarkersIn(fx.dbPath()), QStringList{"live"});
        QVERIFY(QDir(fx.appPath()).entryList({"Qmdb.dtd.*"}).isEmpty());   // no safety copy, nothing aside
    }

    // 数据恢复 with the file gone while the program runs.
    void restoreButtonBringsBackADeletedFile()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        CloseConnection();
        makeCopy(fx.appPath(), "copy/Qmdb.dtd", "copied");
        QmExec("select count(*) from QmUser");
        DamageDatabase(fx.dbPath(), QmDamage::Deleted);
        const auto previous = SetRestoreFileChooser([&](QWidget *, const QString &, const QString &) -> QString {
            return fx.appPath() + "copy/Qmdb.dtd";
        });
        messages.answer(IdOk);
        withDialog(ShowDbYh, [&](QDialog *d) { click(d, "BtnRestore"); });
        SetRestoreFileChooser(previous);
        QCOMPARE(messages.texts(), (QStringList{"真的要恢复数据库，确定吗?", "成功恢复数据: " + fx.appPath() + "copy/Qmdb.dtd"}));
        QCOMPARE(GetStringList("select FValue from QmSys where FType='marker'"), QStringList{"copied"});
    }
};

QTEST_MAIN(TstDbRescue)
#include "tst_dbrescue.moc"
