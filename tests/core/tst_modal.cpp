// The base dialog: create step, user-log row, Esc, freeing on every path and
// the opening animation, on real widgets under the offscreen platform.
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmModal.h"
#include "QmLog.h"
#include "QmModalProbe.h"
#include "QmSql.h"
#include "QmOtherWorkstation.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSqlQuery>
#include <QtTest>

namespace {
// A minimal dialog that counts its living instances, carries an edit for the focus and Esc tests,
// and can be told to throw from PrepareShow or to keep Esc to itself.
class TFrmProbe : public TFrmQmModal
{
public:
    explicit TFrmProbe(const QString &caption = QStringLiteral("测试窗口"))
    {
        setWindowTitle(caption);
        Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("Edit"));
        // live rises only here and falls only in the destructor, so it equals the number of probes
        // not yet destroyed.
        ++live;
    }
    ~TFrmProbe() override { --live; }
    static inline int live = 0;
    QLineEdit *Edit;
    bool failPreparation = false;
    bool keepOnEsc = false;
    int escSeen = 0;

protected:
    // Throwing here stands for a dialog whose preparation fails;
    // freedAfterAnExceptionInPreparation expects ShowAndFree to pass the EQmError on and still
    // free the dialog.
    void PrepareShow() override
    {
        if (failPreparation)
            throw EQmError("准备失败");
    }
    // escSeen counts Esc before anything else, so it also counts keys the dialog keeps. Returning
    // true keeps the key from the base class, which escCloses shows would otherwise close the
    // dialog.
    bool FormKeyPress(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escSeen;
        if (keepOnEsc && event->key() == Qt::Key_Escape)
            return true;   // a save dialog answers Esc with one of its buttons
        return TFrmQmModal::FormKeyPress(event);
    }
};

QStringList loggedModules()
{
    return GetStringList("select FModelName from QmUserLog order by id");
}
} // namespace

class TstModal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A row is written only once UserLoggedIn is set, under the caption given to Create rather
    // than a title set afterwards, and with the user code and name from the globals.
    void userLogRowOnlyAfterLogin()
    {
        QmTestFixture fx;
        // Emptied first, so the check after the startup dialog sees only what that dialog might
        // have added.
        QmExec("delete from QmUserLog");
        delete TFrmQmModal::Create<TFrmProbe>(QStringLiteral("启动时的窗口"));
        QCOMPARE(loggedModules(), QStringList());

        CurUserCode = "1001";
        CurUserName = "管理员";
        UserLoggedIn = true;
        auto *form = TFrmQmModal::Create<TFrmProbe>(QStringLiteral("用户设置"));
        form->setWindowTitle("修密");   // a later caption is not logged
        delete form;
        QCOMPARE(loggedModules(), QStringList{"用户设置"});
        QSqlQuery q = QmExec("select FUserCode, FUserName from QmUserLog");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("1001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("管理员"));
    }

    // With cnBoolFont on, the create step applies the configured family and point size; with it
    // off the dialog keeps a 14-pixel font and a 584 by 385 size. In both cases the title bar gets
    // maximise and system-menu buttons but no minimise.
    void createStepAppliesFontAndTitleButtons()
    {
        QmTestFixture fx(false);
        cnBoolFont = true;
        cnFontName = "文泉驿正黑";
        cnFontSize = 12;
        std::unique_ptr<TFrmProbe> form(TFrmQmModal::Create<TFrmProbe>());
        QCOMPARE(form->font().family(), QStringLiteral("文泉驿正黑"));
        QCOMPARE(form->font().pointSize(), 12);
        QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(form->windowFlags() & Qt::WindowSystemMenuHint);
        QVERIFY(!(form->windowFlags() & Qt::WindowMinimizeButtonHint));

        cnBoolFont = false;
        std::unique_ptr<TFrmProbe> plain(TFrmQmModal::Create<TFrmProbe>());
        QCOMPARE(plain->font().pixelSize(), 14);
        QCOMPARE(plain->size(), QSize(584, 385));
    }

    void escCloses_data()
    {
        QTest::addColumn<bool>("keepOnEsc");
        QTest::addColumn<bool>("fromEdit");
        QTest::newRow("Esc in a control") << false << true;
        QTest::newRow("Esc on the dialog") << false << false;
        QTest::newRow("a dialog that keeps Esc") << true << true;
    }
    // OnNextModal runs the callback once the dialog is up inside ShowAndFree, so the key press and
    // the checks happen while it is modal. ShowAndFree returns only after the dialog closes, and
    // the QPointer then shows whether it was freed.
    void escCloses()
    {
        QFETCH(bool, keepOnEsc);
        QFETCH(bool, fromEdit);
        QmTestFixture fx(false);
        vnAnimateForm = false;
        auto *form = TFrmQmModal::Create<TFrmProbe>();
        form->keepOnEsc = keepOnEsc;
        QPointer<TFrmProbe> alive(form);
        bool stillOpen = false;
        int seen = 0;
        OnNextModal([&](QDialog *) {
            if (fromEdit)
                form->Edit->setFocus();
            else
                form->Edit->clearFocus();
            // With focus cleared, the key goes to the form itself; either way the form must see it
            // exactly once, so no control can swallow Esc before the dialog does.
            QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_Escape);
            stillOpen = form->isVisible();
            seen = form->escSeen;
        });
        form->ShowAndFree();
        QVERIFY(!alive);   // freed once closed
        QCOMPARE(seen, 1);   // the dialog saw the key once, before the control
        QCOMPARE(stillOpen, keepOnEsc);
    }

    // However it was shown and closed, a dialog frees itself.
    void freedWhenClosedAnyWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("shown, then closed") << "close";
        QTest::newRow("shown, then Esc") << "esc";
        QTest::newRow("run modally without ShowAndFree") << "exec";
    }
    // Each of three ways of showing and closing must delete the dialog and bring live back to its
    // earlier count. QTRY_VERIFY lets the deletion land on a later turn of the event loop.
    void freedWhenClosedAnyWay()
    {
        QFETCH(QString, way);
        QmTestFixture fx(false);
        vnAnimateForm = false;
        const int before = TFrmProbe::live;
        QPointer<TFrmProbe> form(TFrmQmModal::Create<TFrmProbe>());
        if (way == "exec") {
            // exec blocks, so the reject has to be scheduled before it.
            OnNextModal([](QDialog *d) { d->reject(); });
            form->exec();
        } else {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            if (way == "esc")
                QTest::keyClick(form->Edit, Qt::Key_Escape);
            else
                form->close();
        }
        QTRY_VERIFY(!form);
        QCOMPARE(TFrmProbe::live, before);
    }

    // Without the animation a dialog still opens in the middle of the
    // desktop, not over the window that opened it.
    void centredOnTheDesktopWithoutAnimation()
    {
        QmTestFixture fx(false);
        vnAnimateForm = false;
        QWidget owner;
        owner.setGeometry(0, 0, 200, 100);
        owner.show();
        QPointer<TFrmProbe> form(TFrmQmModal::Create<TFrmProbe>());
        // Passing the form's own flags keeps it a top-level window while giving it an owner at the
        // screen's top-left corner, so centring on the owner would put it far from the screen's
        // middle.
        form->setParent(&owner, form->windowFlags());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QRect screen = form->screen()->geometry();
        const QRect outer = form->frameGeometry();
        // A pixel of slack allows for halving odd sizes.
        QVERIFY2(qAbs(outer.center().x() - screen.center().x()) <= 1, qPrintable(QString::number(outer.x())));
        QVERIFY2(qAbs(outer.center().y() - screen.center().y()) <= 1, qPrintable(QString::number(outer.y())));
        form->close();
    }

    // A dialog's open query goes with the dialog's children, after the dialog's
    // own part: closing it then must call none of the dialog's slots.
    void querySignalsNothingWhileTheDialogGoes()
    {
        // heard points to a local so the count survives the dialog and can be read after the
        // delete.
        struct TFrmWithQuery : TFrmProbe
        {
            TQmQuery *Qry = new TQmQuery(this);
            int *heard = nullptr;
            void hear() { ++*heard; }
        };
        QmTestFixture fx;
        int heard = 0;
        auto *form = TFrmQmModal::Create<TFrmWithQuery>();
        form->heard = &heard;
        connect(form->Qry, &TQmDataSet::dataChanged, form, &TFrmWithQuery::hear);
        connect(form->Qry, &TQmDataSet::stateChanged, form, &TFrmWithQuery::hear);
        form->Qry->SetSQL("select FCode from QmSys");
        form->Qry->Open();
        // Opening must emit at least one of the two signals, or the zero after the delete would
        // prove nothing.
        QVERIFY(heard > 0);
        heard = 0;
        delete form;
        QCOMPARE(heard, 0);
    }

    void freedAfterAnExceptionInPreparation()
    {
        QmTestFixture fx(false);
        auto *form = TFrmQmModal::Create<TFrmProbe>();
        form->failPreparation = true;
        QPointer<TFrmProbe> alive(form);
        // ShowAndFree passes the exception on, yet the QPointer shows the dialog was deleted
        // anyway.
        QVERIFY_THROWS_EXCEPTION(EQmError, form->ShowAndFree());
        QVERIFY(!alive);
    }

    // A user-log row never keeps a dialog from opening. Under another
    // workstation's write lock the dialog opens at once (nothing waits for
    // the lock) and its row follows when the lock is gone; a row that cannot
    // be written at all (the user log is gone) goes to the error log in plain
    // words, and the dialog opens and closes as ever.
    void userLogThatCannotBeWrittenNow_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("another workstation holds the database") << true;
        QTest::newRow("the user log is gone") << false;
    }
    void userLogThatCannotBeWrittenNow()
    {
        QFETCH(bool, locked);
        QmTestFixture fx;
        CurUserCode = "1001";
        CurUserName = "管理员";
        UserLoggedIn = true;
        // In the locked case the other workstation's uncommitted insert holds the write lock; in
        // the other case the user-log table is dropped, so the insert can never succeed.
        QmOtherWorkstation other(fx.dbPath());
        if (locked) {
            other.holdLock();
            other.exec("insert into QmUserLog(FUserCode, FModelName) values('2002', '前台零售')");
        } else {
            QmExec("drop table QmUserLog");
        }
        // Times only Create, where the user-log row is asked for.
        QElapsedTimer clock;
        clock.start();
        QPointer<TFrmProbe> form(TFrmQmModal::Create<TFrmProbe>(QStringLiteral("保存对话框")));
        QVERIFY(form);
        // Far below the 15 s the connection waits for a lock.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Under the lock nothing is logged and the row waits in the queue. With the table gone the
        // failure is logged once, its module text being the fixed prefix followed by the dialog's
        // caption and its reason MsgDbDamaged, and nothing waits.
        const QStringList lines = errorLogLines();
        if (locked) {
            QCOMPARE(lines, QStringList());
            QCOMPARE(PendingUserLogRows(), 1);
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].contains(QStringLiteral("模块：记录用户日志失败保存对话框,  错误原因： ") + MsgDbDamaged),
                     qPrintable(lines[0]));
            QCOMPARE(PendingUserLogRows(), 0);
        }
        bool shown = false;
        // Given the form, OnNextModal records whether the dialog that ran modally was really this
        // one.
        OnNextModal(form, [&](QDialog *d) {
            shown = d == form;
            QTest::keyClick(static_cast<TFrmProbe *>(d)->Edit, Qt::Key_Escape);
        });
        form->ShowAndFree();
        QVERIFY(shown);
        QVERIFY(!form);
        if (locked) {
            // Committing releases the lock, and the queued row can then be written after the other
            // workstation's row.
            other.commit();
            // In order after the other workstation's row, stamped when the dialog opened.
            QTRY_COMPARE(loggedModules(), (QStringList{"前台零售", "保存对话框"}));
            QCOMPARE(errorLogLines(), QStringList());
        }
    }

    // The row is inserted inside a transaction that is never committed, so the query finding it
    // proves the dialog's dataset reads through the program's own connection.
    void datasetsOfADialogReadThroughTheOneConnection()
    {
        QmTestFixture fx;
        std::unique_ptr<TFrmProbe> form(TFrmQmModal::Create<TFrmProbe>());
        auto *qry = new TQmQuery(form.get());
        qry->SetSQL("select FValue from QmSys where FCode=? and FType='set'", {"probe"});
        QmTransaction transaction;   // uncommitted: only the program's own connection sees the row
        QmExec("insert into QmSys(FCode,FType,FValue) values('probe','set','seen')");
        qry->Open();
        QCOMPARE(qry->RecordCount(), 1);
        QCOMPARE(qry->Fields(0)->AsString(), QStringLiteral("seen"));
    }

    // The rows fit 300 ms times form width over screen height, rounded to nearest: 600 × 300 / 800
    // = 225, 584 × 300 / 1080 = 162.2 gives 162, and 802 × 300 / 1080 = 222.8 gives 223.
    void animationDuration_data()
    {
        QTest::addColumn<int>("formWidth");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("ms");
        QTest::newRow("600 on 800") << 600 << 800 << 225;
        QTest::newRow("as wide as the screen is high") << 768 << 768 << 300;
        QTest::newRow("wider than high") << 1024 << 768 << 400;
        QTest::newRow("rounded down") << 584 << 1080 << 162;   // 162.2
        QTest::newRow("rounded up") << 802 << 1080 << 223;     // 222.8
    }
    void animationDuration()
    {
        QFETCH(int, formWidth);
        QFETCH(int, screenHeight);
        QFETCH(int, ms);
        QCOMPARE(AnimateDuration(formWidth, screenHeight), ms);
    }

    // show makes a child animation named AnimateShowForm only when vnAnimateForm is on. It ends on
    // the form's own size centred on the screen, and its duration is taken from the outer width,
    // frame included, against the screen height.
    void animationOnlyWhenSwitchedOn()
    {
        QmTestFixture fx(false);
        for (bool animate : {false, true}) {
            vnAnimateForm = animate;
            std::unique_ptr<TFrmProbe> form(TFrmQmModal::Create<TFrmProbe>());
            form->show();
            auto *grow = form->findChild<QPropertyAnimation *>("AnimateShowForm");
            QCOMPARE(grow != nullptr, animate);
            if (grow) {
                const QRect end = grow->endValue().toRect();
                const QRect screen = form->screen()->geometry();
                QCOMPARE(end.size(), QSize(584, 385));   // grows to the form's own size
                QVERIFY(qAbs(end.center().x() - screen.center().x()) <= 1);
                QVERIFY(qAbs(end.center().y() - screen.center().y()) <= 1);
                // Adding the frame's extra width to the client width of 584 gives the width the
                // duration is computed from.
                const int outerWidth = 584 + form->frameGeometry().width() - form->geometry().width();
                QCOMPARE(grow->duration(), AnimateDuration(outerWidth, screen.height()));
            }
        }
        // vnAnimateForm is still on from the loop's last pass, so the missing animation here comes
        // from the maximised show alone.
        std::unique_ptr<TFrmProbe> maximised(TFrmQmModal::Create<TFrmProbe>());
        maximised->showMaximized();
        QVERIFY(!maximised->findChild<QPropertyAnimation *>("AnimateShowForm"));
    }
};

QTEST_MAIN(TstModal)
#include "tst_modal.moc"
