// The maintenance dialog, the clearing dialog and the restore sequence, driven
// through their real widgets with scripted message boxes.
#include "QmClock.h"
#include "QmDbFunc.h"
#include "QmDbRestore.h"
#include "QmDbYh.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmLog.h"
#include "QmMaintRows.h"
#include "QmQCB.h"
#include "QmScriptedMessages.h"
#include "QmShellDialog.h"
#include "QmShellTestKit.h"
#include "QmSql.h"
#include "QmTestRows.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Also notes whether a transaction was open while each box was up.
class TransactionWatch : public QmScriptedMessages
{
public:
    // One entry per message box, in the order the boxes were shown: true when InTransaction()
    // reported an open transaction while that box was up.
    QList<bool> inTransaction;
    int show(QmMsgKind kind, const QString &caption, const QString &text, QmMsgButtons buttons,
             int defaultButton) override
    {
        // The state is read before the box is handed on, so it reflects the moment the box appears
        // rather than what the caller does after the scripted answer comes back.
        inTransaction << InTransaction();
        // The answer itself still comes from the scripted queue of the base class, so answer()
        // works as with plain QmScriptedMessages.
        return QmScriptedMessages::show(kind, caption, text, buttons, defaultButton);
    }
};

// Finds a button by objectName and clicks it. A missing button fails the test through QVERIFY2,
// which returns only from this helper, so the caller goes on and must check
// QTest::currentTestFailed() itself if that matters.
void click(QDialog *d, const char *button)
{
    auto *b = d->findChild<QPushButton *>(button);
    QVERIFY2(b, button);
    b->click();
}

// Counts every row of QmUserLog, whoever wrote it.
int userLogRows()
{
    return GetFieldInt("select count(*) from QmUserLog");
}

// The two dialogs, by the number a data row gives.
const std::function<void()> ShowDialog[] = {ShowDbYh, [] { ShowQmQCB(); }};

// The button objectNames of the maintenance dialog, top to bottom, with their captions.
const QList<QPair<QString, QString>> MaintButtons = {
    {"BtnCompact", "压缩与修复"}, {"BtnBackup", "数据备份"},        {"BtnRestore", "数据恢复"},
    {"BtnClearLog", "清除所有日志"}, {"BtnClearTables", "数据表清空"}, {"BtnExit", "退出"},
};
} // namespace

class TstDbYh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- maintenance dialog --------------------------------------------------

    void maintenanceDialogShowsBannerAndButtonsTopToBottom()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        // withDialog reports whether the callback ran, so a dialog that never opened fails at
        // QVERIFY(ran) instead of passing with no checks made.
        const bool ran = withDialog(ShowDbYh, [&](QDialog *d) {
            QCOMPARE(d->metaObject()->className(), "TFrmQmDbYh");
            QCOMPARE(d->windowTitle(), QString("操作对话框"));
            QCOMPARE(d->size(), QSize(526, 314));
            SaveShot(d, "TFrmQmDbYh");
            QVERIFY(!d->findChild<TQmBanner *>("Image1")->pixmap().isNull());
            // Bottom edge of the button above; the buttons must be stacked in MaintButtons order
            // without overlapping, each one starting at or below the previous bottom and ending
            // inside the dialog's height.
            int lastBottom = 0;
            for (const auto &[name, caption] : MaintButtons) {
                auto *b = d->findChild<QPushButton *>(name);
                QVERIFY2(b, qPrintable(name));
                QCOMPARE(b->text(), caption);
                QVERIFY(b->isVisible());
                QVERIFY2(b->geometry().top() >= lastBottom, qPrintable(name));
                QVERIFY2(b->geometry().bottom() < d->height(), qPrintable(name));
                lastBottom = b->geometry().bottom();
            }
            click(d, "BtnExit");
            QVERIFY(!d->isVisible());
        });
        QVERIFY(ran);
        QVERIFY(messages.shown.isEmpty());
    }

    // The dialog column indexes ShowDialog: 0 opens the maintenance dialog and 1 opens the
    // clearing dialog.
    void withoutThePictureLibraryTheDialogsOpenAfterOneWarning_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::newRow("maintenance") << 0;
        QTest::newRow("clearing") << 1;
    }
    void withoutThePictureLibraryTheDialogsOpenAfterOneWarning()
    {
        QFETCH(int, dialog);
        QmShellFixture fx;
        QmScriptedMessages messages;
        // The fixture's program folder must hold the resource file, otherwise QFile::remove
        // returns false and the row fails here rather than later.
        QVERIFY(QFile::remove(fx.appPath() + "QmPic.rcc"));
        // Captured inside the dialog so the warning's caption can be compared with the window
        // title after the dialog has closed.
        QString caption;
        const bool ran = withDialog(ShowDialog[dialog], [&](QDialog *d) {
            caption = d->windowTitle();
            QVERIFY(d->findChild<TQmBanner *>("Image1")->pixmap().isNull());
            // The clearing dialog's hints come after its picture.
            for (QLabel *hint : d->findChildren<QLabel *>(QRegularExpression("^LbHint")))
                QCOMPARE(hint->text(), QString());
        });
        QVERIFY(ran);
        // The warning is box 0, so it comes before anything else; the dialog still opens
        // afterwards, only with an empty banner.
        verifyFailureReport(messages, 0, caption, "无法加载资源文件");
    }

    void compactButtonCompactsAndTheProgramGoesOn()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        // A 5000-character value fills pages that the delete on the next line turns into free
        // pages, so a freelist_count of 0 afterwards shows that the compaction really ran.
        QmExec("insert into QmUserLog (FUserCode, FModelName) values ('01', ?)", {QString(5000, u'压')});
        QmExec("delete from QmUserLog");
        withDialog(ShowDbYh, [&](QDialog *d) { click(d, "BtnCompact"); });
        QCOMPARE(messages.texts(), QStringList{"修复压缩成功 "});
        QCOMPARE(GetFieldInt("select count(*) from QmUserLog"), 0);
        QCOMPARE(GetFieldStr("PRAGMA freelist_count"), QString("0"));
    }

    // 压缩与修复 removes the lines that no bill names, of every kind, when
    // their bill was begun before yesterday, and says how many; a bill begun
    // yesterday or today may still be entered at a workstation, and a saved
    // bill's lines, whatever its state, stay. Said once more, nothing is left.
    void compactRemovesTheLinesOfBillsNeverSaved()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        SetQmClock([] { return QDateTime(QDate(2024, 6, 20), QTime(8, 0)); });
        // The scope guard resets the clock when the test leaves by any path, including a failed
        // QCOMPARE, so later tests do not run at the fixed time.
        const auto clock = qScopeGuard([] { SetQmClock({}); });
        struct Kind
        {
            const char *prefix, *master, *lines;
        };
        // Seven bill kinds, each given as a bill-number prefix, a master table and a lines table;
        // every kind gets the same set of bills.
        const Kind kinds[] = {{"RK", "T2_Cgrkd", "T2_CgrkdMx"}, {"CZ", "T2_Czd", "T2_CzdMx"},
                              {"BS", "T2_YpBs", "T2_YpBsMx"},   {"PD", "T2_YpPd", "T2_YpPdMx"},
                              {"DJ", "T2_YpDj", "T2_YpDjMx"},   {"Cl", "T2_YpCl", "T2_YpClMx"},
                              {"LS", "T2_YpLsCk", "T2_YpLsCkMx"}};
        // Inserts lines numbered xh 1 to the given count for one bill number into the kind's lines
        // table.
        const auto lineOf = [](const Kind &k, const QString &billNo, int lines) {
            for (int xh = 1; xh <= lines; ++xh)
                QmExec(QString("insert into %1 (DjID, xh, SPID, SL) values (?, ?, 1, 2)").arg(k.lines), {billNo, xh});
        };
        for (const Kind &k : kinds) {
            const QString prefix = QString::fromLatin1(k.prefix);
            // Per kind, the removable lines are 2 here plus 1 on the next line, which makes 3; 3
            // lines × 7 kinds gives the 21 in the expected message.
            lineOf(k, prefix + "202406170001", 2);   // never saved, three days ago
            lineOf(k, prefix + "202405310009", 1);   // never saved, last month
            // Only this bill gets a master row, and its draft state must not matter: saved lines
            // stay whatever their state.
            lineOf(k, prefix + "202406180001", 1);   // saved (a draft), two days ago
            QmExec(QString("insert into %1 (DjID, Djrq, State) values (?, '2024.06.18', '草稿')").arg(k.master),
                   {QString(prefix + "202406180001")});
            lineOf(k, prefix + "202406190001", 1);   // begun yesterday
            lineOf(k, prefix + "202406200001", 1);   // begun today
            // A bill number with no date is never treated as old, so its line stays.
            lineOf(k, prefix + "X", 1);              // a number without a date
        }
        withDialog(ShowDbYh, [&](QDialog *d) { click(d, "BtnCompact"); });
        QCOMPARE(messages.texts(),
                 QStringList{"修复压缩成功 \n已清除未保存单据遗留的明细 21 行（这些单据开始于前天或更早）。"});
        for (const Kind &k : kinds) {
            const QString prefix = QString::fromLatin1(k.prefix);
            QStringList left;
            QSqlQuery q = QmExec(QString("select DjID from %1 order by DjID").arg(k.lines));
            while (q.next())
                left << q.value(0).toString().mid(prefix.size());
            // Left after the compaction: the saved draft, yesterday's bill, today's bill and the
            // undated number, with the prefix stripped.
            QCOMPARE(left, (QStringList{"202406180001", "202406190001", "202406200001", "X"}));
        }
        // With nothing left to remove, the second run shows only the success text, without the
        // count sentence.
        withDialog(ShowDbYh, [&](QDialog *d) { click(d, "BtnCompact"); });
        QCOMPARE(messages.texts().last(), QStringLiteral("修复压缩成功 "));
    }

    void backupButtonMakesOneCopyADay()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        // The fixed date picks the backup folder and file name, both built from 20240531.
        SetQmClock([] { return QDateTime(QDate(2024, 5, 31), QTime(18, 30)); });
        const QString copy = fx.appPath() + "20240531/20240531Qmdb.dtd";
        withDialog(ShowDbYh, [&](QDialog *d) {
            click(d, "BtnBackup");
            // The second click on the same day is refused with the one-backup-a-day message, and
            // no second copy is made.
            click(d, "BtnBackup");
        });
        QVERIFY(QFile::exists(copy));
        QCOMPARE(messages.texts(), (QStringList{"备份成功: " + copy, "今天可能备份过了，一天内不可重复备份"}));
        QCOMPARE(GetFieldInt("select count(*) from QmUser where 1=0"), 0);   // connection opens again
    }

    void clearLogButtonEmptiesTheUserLog()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        // Session globals that WriteUserLog uses; the login row plus the row the dialog writes
        // give the count of 2 checked inside.
        CurUserCode = "01";
        CurUserName = "张药师";
        UserLoggedIn = true;
        WriteUserLog("用户登录");
        withDialog(ShowDbYh, [&](QDialog *d) {
            QCOMPARE(userLogRows(), 2);   // the login and the dialog itself
            click(d, "BtnClearLog");
        });
        UserLoggedIn = false;
        QCOMPARE(userLogRows(), 0);
        QCOMPARE(messages.texts(), QStringList{"系统日志,清除成功 "});
    }

    void clearTablesButtonOpensTheClearingDialogOverTheMaintenanceDialog()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        QString owner;
        QString shown;
        withDialog(ShowDbYh, [&](QDialog *d) {
            // Registered before the click so it is in place when the clearing dialog opens; it
            // records the class name and the parent's objectName.
            OnNextModal([&](QDialog *clear) {
                shown = clear->metaObject()->className();
                owner = clear->parentWidget() ? clear->parentWidget()->objectName() : QString();
            });
            click(d, "BtnClearTables");
        });
        QCOMPARE(shown, QString("TFrmQmQCB"));
        QCOMPARE(owner, QString("FrmQmDbYh"));
    }

    // ---- restore ---------------------------------------------------------------

    void restoreAsksForADtdFileAndConfirmation_data()
    {
        // The four rows cover a cancelled chooser, a file without the .dtd name, a cancelled
        // confirmation and a confirmed restore; only the last one restores.
        QTest::addColumn<QString>("chosen");   // relative to the program folder; empty: cancelled
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("restored");
        QTest::newRow("chooser cancelled") << "" << 0 << false << false;
        QTest::newRow("name without dtd ignored") << "copy/Qmdb.bak" << 0 << false << false;
        QTest::newRow("confirmation cancelled") << "copy/Qmdb.dtd" << IdCancel << true << false;
        QTest::newRow("confirmed") << "copy/Qmdb.dtd" << IdOk << true << true;
    }
    void restoreAsksForADtdFileAndConfirmation()
    {
        QFETCH(QString, chosen);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, restored);
        QmShellFixture fx;
        QmScriptedMessages messages;
        // The copy holds a row the live database has lost, and lacks one it gained.
        QmExec("insert into QmUserLog (FUserCode) values ('in copy')");
        CloseConnection();
        QDir().mkpath(fx.appPath() + "copy");
        QVERIFY(QFile::copy(fx.dbPath(), fx.appPath() + "copy/Qmdb.dtd"));
        QVERIFY(QFile::copy(fx.dbPath(), fx.appPath() + "copy/Qmdb.bak"));
        // The live database then loses 'in copy' and gains 'after copy', so the final group_concat
        // tells which database is live.
        QmExec("delete from QmUserLog");
        QmExec("insert into QmUserLog (FUserCode) values ('after copy')");

        QStringList asks;
        const auto previous = SetRestoreFileChooser([&](QWidget *parent, const QString &folder, const QString &filter) {
            asks << folder << filter << (parent ? parent->objectName() : QString());
            return chosen.isEmpty() ? QString() : fx.appPath() + chosen;
        });
        // An answer of 0 queues nothing, for the rows where no confirmation box is expected.
        if (answer)
            messages.answer(answer);
        withDialog(ShowDbYh, [&](QDialog *d) { click(d, "BtnRestore"); });
        SetRestoreFileChooser(previous);

        // The chooser is asked exactly once in every row, even in the rows where the restore stops
        // later.
        QCOMPARE(asks, (QStringList{fx.appPath(), "恒屿数据(*.dtd)", "FrmQmDbYh"}));
        QCOMPARE(messages.shown.size() > 0, asked);
        if (asked) {
            QCOMPARE(messages.shown[0].text, QString("真的要恢复数据库，确定吗?"));
            QCOMPARE(messages.shown[0].buttons, QmMsgButtons::OkCancel);
            QCOMPARE(messages.shown[0].defaultButton, IdCancel);
        }
        if (!restored) {
            // Nothing touched the connection: it was never closed.
            QVERIFY(FrmQmDmMain->Connected());
            // Without a restore, the question is the only box when it is asked at all.
            QCOMPARE(messages.shown.size(), asked ? 1 : 0);
        }
        QCOMPARE(GetFieldStr("select group_concat(FUserCode) from QmUserLog"),
                 QString(restored ? "in copy" : "after copy"));
    }

    // ---- clearing dialog ---------------------------------------------------------

    void clearingDialogStartsWithNothingTicked()
    {
        QmShellFixture fx;
        QmScriptedMessages messages;
        const bool ran = withDialog([] { ShowQmQCB(); }, [&](QDialog *d) {
            SaveShot(d, "TFrmQmQCB");
            QCOMPARE(d->windowTitle(), QString("清除数据"));
            QCOMPARE(d->size(), QSize(498, 310));
            QCOMPARE(d->findChild<QLabel *>("LbHint1")->text(), QString("说明：清除前请做备份。"));
            QCOMPARE(d->findChild<QLabel *>("LbHint2")->text(),
                     QString("请谨慎操作，操作后删除表，使产生的业务数据丢失。"));
            QCOMPARE(d->findChild<QLabel *>("LbHint3")->text(), QString("正式使用后，建议不使用该功能。"));
            QVERIFY(!d->findChild<TQmBanner *>("Image1")->pixmap().isNull());
            // Fourteen boxes, all unticked; only CheckBox12 is disabled, and each one lies inside
            // the dialog and is at least as wide as its text needs.
            for (int i = 1; i <= 14; ++i) {
                auto *box = d->findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(i));
                QVERIFY(box);
                QVERIFY(!box->isChecked());
                QCOMPARE(box->isEnabled(), i != 12);
                QVERIFY2(d->rect().contains(box->geometry()), qPrintable(box->objectName()));
                QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
            }
            QCOMPARE(d->findChild<QCheckBox *>("CheckBox8")->text(), QString("会员档案相关数据"));
            QCOMPARE(d->findChild<QCheckBox *>("CheckBox12")->text(), QString("参数设置相关数据"));
            QVERIFY(d->findChild<QPushButton *>("BtnOk")->isDefault());
            QCOMPARE(d->findChild<QPushButton *>("BtnOk")->text(), QString("确认"));
            QCOMPARE(d->findChild<QPushButton *>("BtnExit")->text(), QString("退出"));
        });
        QVERIFY(ran);
        QVERIFY(messages.shown.isEmpty());
    }

    void confirmClearsTheTickedGroups_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QStringList>("shown");
        // The trailing space is part of the text the dialog shows, and the comparison is exact.
        const QString ask = "你真的要这样做，确认吗? ";
        QTest::newRow("cancelled") << QStringList{"CheckBox1", "CheckBox8"} << IdCancel << QStringList{}
                                   << QStringList{ask};
        // Even with nothing ticked, OK asks the question and then reports success.
        QTest::newRow("nothing ticked") << QStringList{} << IdOk << QStringList{} << QStringList{ask, "操作成功 "};
        QTest::newRow("members") << QStringList{"CheckBox8"} << IdOk << QStringList{"T2_YphyGl", "T2_YphyDHLP"}
                                 << QStringList{ask, "操作成功 "};
        // Two boxes empty three tables: one box covers the retail bill and its lines, the other
        // covers T3_Spk.
        QTest::newRow("sales and stock") << QStringList{"CheckBox10", "CheckBox2"} << IdOk
                                         << QStringList{"T2_YpLsCk", "T2_YpLsCkMx", "T3_Spk"}
                                         << QStringList{ask, "操作成功 "};
    }
    void confirmClearsTheTickedGroups()
    {
        QFETCH(QStringList, ticked);
        QFETCH(int, answer);
        QFETCH(QStringList, emptied);
        QFETCH(QStringList, shown);
        QmShellFixture fx;
        TransactionWatch messages;
        // Every table gets a row, so an emptied table shows up as a count of 0 and an untouched
        // one keeps its count.
        addRowToEveryTable();
        const QMap<QString, int> before = tableCounts();
        // Queued before the dialog opens, so the confirmation box takes this answer.
        messages.answer(answer);
        bool stayedOpen = false;
        withDialog([] { ShowQmQCB(); }, [&](QDialog *d) {
            for (const QString &name : ticked)
                d->findChild<QCheckBox *>(name)->setChecked(true);
            click(d, "BtnOk");
            stayedOpen = d->isVisible();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(messages.texts(), shown);
        // No box may be up while a transaction is open: the question comes before the deletes and
        // the result comes after they end.
        QCOMPARE(messages.inTransaction, QList<bool>(shown.size(), false));
        const QMap<QString, int> after = tableCounts();
        // Tables outside the ticked groups keep their count; ticked ones drop to 0.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(after[it.key()], emptied.contains(it.key()) ? 0 : it.value());
        QVERIFY(errorLogLines().isEmpty());
    }

    void aRefusedDeleteRollsBackEveryGroupAndSaysSo()
    {
        QmShellFixture fx;
        TransactionWatch messages;
        addRowToEveryTable();
        // The trigger aborts any delete from T2_Czd with its own message; the failure report on
        // the last line carries that message, so one of the ticked groups deletes from that table.
        QmExec("create trigger KeepCzd before delete on T2_Czd begin select raise(abort, '初装单不许删除'); end");
        const QMap<QString, int> before = tableCounts();
        messages.answer(IdOk);
        bool stayedOpen = false;
        withDialog([] { ShowQmQCB(); }, [&](QDialog *d) {
            for (const char *name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox13"})
                d->findChild<QCheckBox *>(name)->setChecked(true);
            click(d, "BtnOk");
            stayedOpen = d->isVisible();
        });
        QVERIFY(stayedOpen);
        // All counts are unchanged, including the groups deleted before the refused one, because
        // the whole clearing was rolled back.
        QCOMPARE(tableCounts(), before);
        QVERIFY(!InTransaction());
        QCOMPARE(messages.shown[0].text, QString("你真的要这样做，确认吗? "));
        // The question, then the warning; no success box.
        verifyFailureReport(messages, 1, "清除数据", "初装单不许删除");
    }

    // ---- keys --------------------------------------------------------------------

    void f1OpensTheHelpPageAndEscCloses_data()
    {
        // Each dialog has its own help page id and title; the dialog column indexes ShowDialog as
        // in the data above.
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("title");
        QTest::newRow("maintenance") << 0 << "112" << "数据库维护";
        QTest::newRow("clearing") << 1 << "128" << "清除数据";
    }
    void f1OpensTheHelpPageAndEscCloses()
    {
        QFETCH(int, dialog);
        QFETCH(QString, pageId);
        QFETCH(QString, title);
        QmShellFixture fx;
        QmScriptedMessages messages;
        // Opens the dialog, presses F1 and then Esc; it returns the title of the window F1 opened
        // and whether Esc closed the dialog.
        const auto [opened, closed] = pressHelpThenEsc(ShowDialog[dialog]);
        QCOMPARE(opened, QString("帮助"));
        QVERIFY(closed);
        // The page seen for the first time is stored under its id and title.
        QCOMPARE(GetStringList("select FCode from QmHelp where FType = ?", {title}), QStringList{pageId});
        QVERIFY(messages.shown.isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs every private slot of TstDbYh, data slots
// included.
QTEST_MAIN(TstDbYh)
#include "tst_dbyh.moc"
