// A morning with the disk full: the database takes no write, and the layout
// and log folders take no file. The pharmacist still logs in (told once that
// nothing new can be saved), and the stock count, the catalogue and the till
// open with their layouts from memory; the error log that cannot be written
// is reported once for the whole run, not before every message.
#include "KipGrid.h"
#include "QmBillEntry.h"
#include "QmDefine.h"
#include "QmFailingDisk.h"
#include "QmFileRights.h"
#include "QmLogin.h"
#include "QmSettings.h"
#include "QmUserFixture.h"
#include "QmYpLsCk.h"
#include "QmYpjk.h"

#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QtTest>

namespace {
// What a window showed of its grids: each grid's column widths and, for the
// product list, the number of fields its find box offers.
struct Shown
{
    QString caption;
    QList<QList<int>> widths;
    int fields = -1;
};

Shown showWindow(const std::function<void()> &show)
{
    Shown seen;
    OnNextModal([&](QDialog *d) {
        seen.caption = d->windowTitle();
        SaveShot(d, QStringLiteral("fulldisk-") + seen.caption);
        for (const char *name : {"SgYp", "SgCgrkMx"}) {
            if (auto *grid = d->findChild<TKipGrid *>(QLatin1String(name))) {
                QList<int> widths;
                for (int i = 0; i < grid->Columns()->Count(); ++i)
                    widths << grid->Columns()->Items(i)->Width();
                seen.widths << widths;
            }
        }
        if (auto *fields = d->findChild<QComboBox *>(QStringLiteral("CbField")))
            seen.fields = fields->count();
    });
    show();
    return seen;
}

void setWritable(const QString &folder, bool writable)
{
    QFile::Permissions rights = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    if (writable)
        rights |= QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(folder, rights));
}
} // namespace

class TstFullDisk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theDayGoesOnReadOnly()
    {
        QmFailingDisk disk;
        QmShellFixture fx;
        QmScriptedMessages messages;
        addStaff();
        SetSysStr("QmSys", "set", "cnLastUserName", "1002 收银员");
        // These windows have never been opened here: their layouts are still to be made.
        const QStringList layouts{"YpPdSpjk.xml", "YpPd.xml", "QmSpjk.xml", "YpLSCKSpjk.xml", "YpLsck.xml"};
        for (const QString &file : layouts)
            QVERIFY(QFile::remove(XmlPath + u'/' + file));
        QVERIFY(QDir().mkpath(AppPath + "Log"));
        const QStringList before = QDir(XmlPath).entryList(QDir::Files);
        setWritable(XmlPath, false);
        setWritable(AppPath + "Log", false);
        const auto unlock = qScopeGuard([] {
            setWritable(XmlPath, true);
            setWritable(AppPath + "Log", true);
        });
        FileRightsApply rights;
        disk.failAll(QmFailingDisk::Error::Enospc);

        OnNextModal([](QDialog *login) {
            QWidget *password = login->focusWidget();
            QCOMPARE(password->objectName(), QStringLiteral("EdPassWord"));
            QTest::keyClicks(password, "1234");
            QTest::keyClick(password, Qt::Key_Return);
        });
        QCOMPARE(RunStartupLogin(), QmLoginEnd::LoggedIn);
        QCOMPARE(CurUserCode, QStringLiteral("1002"));
        QCOMPARE(messages.shown.size(), 2);
        QCOMPARE(messages.shown[0].text, QStringLiteral("写入日志错误"));
        QCOMPARE(messages.shown[1].kind, QmMsgKind::Warning);
        QVERIFY2(messages.shown[1].text.startsWith("磁盘空间已满，本次登录没有记录。\n在腾出磁盘空间之前，程序不能保存任何新的数据"),
                 qPrintable(messages.shown[1].text));

        // No number can be drawn for a new bill: the windows open without one.
        int noNumber = 0;
        messages.onShow = [&](const QString &text) {
            if (text.startsWith("取新单据编号不成功")) {
                ++noNumber;
                messages.answer(IdNo);
            }
        };
        const Shown count = showWindow(ShowYpPd);
        const Shown catalogue = showWindow(ShowYpjk);
        const Shown till = showWindow(ShowYpLsCk);
        QCOMPARE(noNumber, 2);
        for (const Shown &window : {count, catalogue, till}) {
            QVERIFY2(!window.caption.isEmpty(), "a window did not open");
            QVERIFY(!window.widths.isEmpty());
            for (const QList<int> &widths : window.widths)   // a first opening's layout, from memory
                QCOMPARE(widths, QList<int>(widths.size(), 66));
            QCOMPARE(window.fields, window.widths[0].size());
        }
        QCOMPARE(count.widths.size(), 2);
        QCOMPARE(till.widths.size(), 2);
        QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
        QCOMPARE(messages.texts().count("写入日志错误"), 1);
        for (const QString &text : messages.texts())
            QVERIFY2(text == "写入日志错误" || text.startsWith("磁盘空间已满") || text.startsWith("取新单据编号不成功"),
                     qPrintable(text));
        QCOMPARE(QDir(XmlPath).entryList(QDir::Files), before);
    }
};

QTEST_MAIN(TstFullDisk)
#include "tst_fulldisk.moc"
