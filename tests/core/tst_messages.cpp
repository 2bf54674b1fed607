// The message boxes: captions, icons, buttons, default buttons and answers,
// once through the real boxes and otherwise through the scripted service.
#include "QmApplication.h"
#include "QmErrors.h"
#include "QmMessages.h"
#include "QmScriptedMessages.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
using Call = std::function<int()>;

// Each box as a call answering an int, so one table covers all six.
const QHash<QString, Call> &calls()
{
    // Built once on first use and shared by every test; each key is also the data-row name the
    // tests fetch as "call". The show calls answer 0, the two-way questions turn their bool back
    // into the Id constant of the chosen button, and the three-way questions pass their int
    // straight through, so a single int comparison covers all eight entries.
    static const QHash<QString, Call> map = {
        {"ShowError", [] { ShowError("e"); return 0; }},
        {"ShowWarning", [] { ShowWarning("w"); return 0; }},
        {"ShowInfo", [] { ShowInfo("i"); return 0; }},
        {"AskYesNo", [] { return AskYesNo("q") ? IdYes : IdNo; }},
        {"AskOkCancel", [] { return AskOkCancel("q") ? IdOk : IdCancel; }},
        {"AskOkCancel(false)", [] { return AskOkCancel("q", false) ? IdOk : IdCancel; }},
        {"AskYesNoCancel", [] { return AskYesNoCancel("q"); }},
        {"AskYesNoCancel(false)", [] { return AskYesNoCancel("q", false); }},
    };
    return map;
}

// Runs action on the message box once it is up.
void whenBoxShows(std::function<void(QMessageBox *)> action)
{
    // The timer has no parent and is deleted only through deleteLater once a box is found. It
    // ticks every 10 ms because the box call blocks in its own event loop, and the timer's timeout
    // still fires inside that loop.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Between ticks activeModalWidget can be null or not a message box; qobject_cast then
        // yields null and the timer simply ticks again. Stopping before action runs keeps a later
        // tick from running action a second time while its own click or key is closing the box.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start(10);
}
} // namespace

// Each test checks the message functions either through a scripted service, which records what
// would be shown and answers from a queue, or through real boxes closed by a timer.
class TstMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row names a calls() key and what the scripted service must record for it; kind and
    // buttons are stored as int so the enum classes compare through QFETCH. The two (false) rows
    // show the flag moving the default from the first button to the second: Cancel for ok/cancel,
    // No for the three-way box.
    void scriptedBoxes_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        // The row name is the call key itself, so a failing row shows which box it was.
        const auto row = [](const char *call, QmMsgKind kind, const char *caption, QmMsgButtons buttons, int def) {
            QTest::newRow(call) << QString(call) << int(kind) << QString::fromUtf8(caption) << int(buttons) << def;
        };
        row("ShowError", QmMsgKind::Error, "错误", QmMsgButtons::Ok, IdOk);
        row("ShowWarning", QmMsgKind::Warning, "警告", QmMsgButtons::Ok, IdOk);
        row("ShowInfo", QmMsgKind::Info, "信息", QmMsgButtons::Ok, IdOk);
        row("AskYesNo", QmMsgKind::Question, "询问", QmMsgButtons::YesNo, IdYes);
        row("AskOkCancel", QmMsgKind::Question, "询问", QmMsgButtons::OkCancel, IdOk);
        row("AskOkCancel(false)", QmMsgKind::Question, "询问", QmMsgButtons::OkCancel, IdCancel);
        row("AskYesNoCancel", QmMsgKind::Question, "询问", QmMsgButtons::YesNoCancel, IdYes);
        row("AskYesNoCancel(false)", QmMsgKind::Question, "询问", QmMsgButtons::YesNoCancel, IdNo);
    }
    // Exactly one box must be recorded per call, and the call returns without any user because the
    // scripted service answers for it.
    void scriptedBoxes()
    {
        QFETCH(QString, call);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        // While this object lives, the message functions report to it instead of showing real
        // boxes.
        QmScriptedMessages msgs;
        calls()[call]();
        QCOMPARE(msgs.shown.size(), 1);
        const QmScriptedMessages::Shown &s = msgs.shown.first();
        QCOMPARE(int(s.kind), kind);
        QCOMPARE(s.caption, caption);
        QCOMPARE(int(s.buttons), buttons);
        QCOMPARE(s.defaultButton, defaultButton);
    }

    // One queued answer per row must come back as the call's result. For the three-way question
    // the expected results are the plain ints 6, 7 and 2 for yes, no and cancel.
    void answersMapToResults_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("yes/no yes") << "AskYesNo" << IdYes << IdYes;
        QTest::newRow("yes/no no") << "AskYesNo" << IdNo << IdNo;
        QTest::newRow("ok/cancel ok") << "AskOkCancel" << IdOk << IdOk;
        QTest::newRow("ok/cancel cancel") << "AskOkCancel" << IdCancel << IdCancel;
        QTest::newRow("3-way yes") << "AskYesNoCancel" << IdYes << 6;
        QTest::newRow("3-way no") << "AskYesNoCancel" << IdNo << 7;
        QTest::newRow("3-way cancel") << "AskYesNoCancel" << IdCancel << 2;
    }
    void answersMapToResults()
    {
        QFETCH(QString, call);
        QFETCH(int, answer);
        QFETCH(int, result);
        QmScriptedMessages msgs;
        msgs.answer(answer);
        QCOMPARE(calls()[call](), result);
        // The queue being empty proves the call used the queued answer rather than falling back to
        // a default.
        QCOMPARE(msgs.pendingAnswers(), 0);
    }

    // Services nest: the inner one records only what was shown while it lived, and once it is
    // destroyed the outer one receives again.
    void scriptedServiceIsRestoredWhenItGoes()
    {
        QmScriptedMessages outer;
        {
            QmScriptedMessages inner;
            ShowInfo("inner");
            QCOMPARE(inner.texts(), QStringList{"inner"});
        }
        ShowInfo("outer");
        QCOMPARE(outer.texts(), QStringList{"outer"});
    }

    // The real boxes, offscreen: what the user sees and how each way of
    // leaving the box answers.
    void realBoxes_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("action");   // "esc", "close", "enter"
        QTest::addColumn<int>("result");
        const auto row = [](const char *name, const char *call, const char *caption, QMessageBox::Icon icon,
                            QMessageBox::StandardButton def, const char *action, int result) {
            QTest::newRow(name) << QString(call) << QString::fromUtf8(caption) << int(icon) << int(def)
                                << QString(action) << result;
        };
        // On the three-way box Esc and the close button both give 2, the same result as a cancel
        // answer; enter clicks whichever button is the default.
        row("3-way esc", "AskYesNoCancel", "询问", QMessageBox::Question, QMessageBox::Yes, "esc", 2);
        row("3-way close box", "AskYesNoCancel", "询问", QMessageBox::Question, QMessageBox::Yes, "close", 2);
        row("3-way enter", "AskYesNoCancel", "询问", QMessageBox::Question, QMessageBox::Yes, "enter", 6);
        row("3-way no default", "AskYesNoCancel(false)", "询问", QMessageBox::Question, QMessageBox::No, "enter", 7);
        row("ok/cancel esc", "AskOkCancel", "询问", QMessageBox::Question, QMessageBox::Ok, "esc", IdCancel);
        row("ok/cancel default", "AskOkCancel(false)", "询问", QMessageBox::Question, QMessageBox::Cancel, "enter",
            IdCancel);
        row("yes/no enter", "AskYesNo", "询问", QMessageBox::Question, QMessageBox::Yes, "enter", IdYes);
        row("error", "ShowError", "错误", QMessageBox::Critical, QMessageBox::Ok, "enter", 0);
        row("warning", "ShowWarning", "警告", QMessageBox::Warning, QMessageBox::Ok, "esc", 0);
        row("info", "ShowInfo", "信息", QMessageBox::Information, QMessageBox::Ok, "enter", 0);
    }
    void realBoxes()
    {
        QFETCH(QString, call);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(int, defaultButton);
        QFETCH(QString, action);
        QFETCH(int, result);
        QString seenCaption;
        // Start values no real box gives, so a box that never appeared fails every comparison
        // rather than passing by chance.
        int seenIcon = -1, seenDefault = -1;
        Qt::WindowModality seenModality = Qt::NonModal;
        whenBoxShows([&](QMessageBox *box) {
            seenCaption = box->windowTitle();
            seenIcon = box->icon();
            // A box without a default button records 0, which no row expects.
            seenDefault = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
            seenModality = box->windowModality();
            if (action == "esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == "close")
                box->close();
            else
                box->defaultButton()->click();
        });
        // The call blocks until the timer's action closes the box; only then are the values it saw
        // compared.
        QCOMPARE(calls()[call](), result);
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenIcon, icon);
        QCOMPARE(seenDefault, defaultButton);
        QCOMPARE(seenModality, Qt::ApplicationModal);
    }

    // Markup, an ampersand and a less-than sign must reach the box as typed, and the box must
    // treat its text as plain.
    void realBoxShowsTheTextUnchanged()
    {
        const QString text = "库存不足 <b>x</b> & 1 < 2";
        QString seen;
        Qt::TextFormat format = Qt::AutoText;
        whenBoxShows([&](QMessageBox *box) {
            seen = box->text();
            format = box->textFormat();
            box->defaultButton()->click();
        });
        ShowInfo(text);
        QCOMPARE(seen, text);
        QCOMPARE(format, Qt::PlainText);
    }

    void raiseQmErrorFocusesAControlThatCanTakeIt_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("focused");
        QTest::newRow("enabled") << true << true;
        QTest::newRow("disabled") << false << false;
    }
    // RaiseQmError throws EQmError carrying the message and moves focus to the given control only
    // when that control can take it; a disabled control leaves focus on the other edit.
    void raiseQmErrorFocusesAControlThatCanTakeIt()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, focused);
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *target = new QLineEdit(&window);
        target->move(0, 30);
        target->setEnabled(enabled);
        window.show();
        // Focus only settles in an active window, so the test waits for activation before giving
        // focus to the other edit.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        // Catching by hand rather than with QVERIFY_THROWS_EXCEPTION lets the exception's message
        // be checked.
        try {
            RaiseQmError("数量不能为空", target);
            QFAIL("no exception");
        } catch (const EQmError &e) {
            QCOMPARE(e.message(), QString("数量不能为空"));
        }
        QCOMPARE(target->hasFocus(), focused);
    }

    void raiseQmErrorWithoutControl()
    {
        QVERIFY_THROWS_EXCEPTION(EQmError, RaiseQmError("x"));
    }

    // With no handler set, the default error reaches the service as an error box under the
    // program's own caption; once a handler is set, it alone receives the message and the service
    // records nothing more.
    void defaultErrorBoxGoesThroughTheService()
    {
        QmScriptedMessages msgs;
        ShowDefaultError("磁盘已满");
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(int(msgs.shown[0].kind), int(QmMsgKind::Error));
        QCOMPARE(msgs.shown[0].caption, QString::fromUtf8("恒屿药品管理系统"));
        QCOMPARE(msgs.shown[0].text, QString("磁盘已满"));

        QStringList handled;
        SetDefaultErrorHandler([&](const QString &m) { handled << m; });
        ShowDefaultError("y");
        SetDefaultErrorHandler({});
        QCOMPARE(handled, QStringList{"y"});
        QCOMPARE(msgs.shown.size(), 1);
    }
};

// The full GUI main, since realBoxes and the focus test need real widgets and an active window.
QTEST_MAIN(TstMessages)
#include "tst_messages.moc"
