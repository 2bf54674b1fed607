// Editing in the grid, driven by keys, characters and the input method as a
// user would: when the editor opens, what reaches the field, the four edit
// events with the veto after the store, focus changes, inserting and deleting
// from the keyboard, and a counter-sale-shaped line grid over a live query.
#include "KipGridTestEnv.h"
#include "QmApplication.h"
#include "QmErrors.h"
#include "QmScriptedMessages.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

// Each private slot is a Qt Test function, and QTest::qExec runs them in the order they are
// declared. Where a slot has a matching _data function, QTest calls that first and then runs the
// slot once for each row it adds.
class TstKipGridEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void letterOpensEditorWithIt();
    void spaceDoesNotOpenEditor();
    void escUndoesWithoutClosing();
    void enterStoresAndMovesRight();
    void vetoKeepsEditorAfterStore();
    void abortEditStoresNothing();
    void leavingTheCellFinishesTheEdit_data();
    void leavingTheCellFinishesTheEdit();
    void popupKeepsTheEdit();
    void refusedTextKeepsTheValue_data();
    void refusedTextKeepsTheValue();
    void refusalShownOnceByARealBox();
    void ctrlASelectsTheCell();
    void openingCharacterReportedOnce();
    void windowEndingTheEditClosesEditor_data();
    void windowEndingTheEditClosesEditor();
    void emptiedNumberStoresZero_data();
    void emptiedNumberStoresZero();
    void characterRules_data();
    void characterRules();
    void numberInputColumn_data();
    void numberInputColumn();
    void inputMethodTextIsTyped();
    void readOnlyAndRowSelectNeverEdit_data();
    void readOnlyAndRowSelectNeverEdit();
    void insertAndDeleteKeys_data();
    void insertAndDeleteKeys();
    void keysTheEditorDoesNotUse_data();
    void keysTheEditorDoesNotUse();
    void recordKeysWhileEditing_data();
    void recordKeysWhileEditing();
    void deleteQuestion_data();
    void deleteQuestion();
    void onInsertAndOnDeleteReplaceTheGrid();
    void typingIntoEmptyDataSetAppends();
    void emptyWithoutAppendOpensNoEditor();
    void counterSaleLines();
};

namespace {
// Reads the dataset's current-record value of the named field, so it can differ from the table
// until the record is posted. The field must exist, because the FieldByName result is used without
// a check.
QString fieldText(KipGridEnv &env, const char *name)
{
    return env.query.FieldByName(QString::fromLatin1(name))->AsString();
}

QString tableText(const QString &sql, const QVariantList &args = {})
{
    QSqlQuery q = QmExec(sql, args);
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

// One key pressed and released, as the keyboard reports it (QTest would press
// the modifiers as keys of their own first).
void typeKey(QWidget *w, int key, Qt::KeyboardModifiers mods, const QString &text)
{
    // The text is what the key types; it is empty for keys that type nothing. sendEvent delivers
    // the event synchronously, so both press and release have been handled when this returns.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Counts the key presses and releases that reach a window.
class KeyCounter : public QObject
{
public:
    // Counts only the key events delivered to the window object itself. A key handled inside the
    // grid or the editor is counted only if it is passed on to the window.
    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A bool adds 0 or 1. Returning false lets every event go on, so counting never changes
        // what the window does.
        presses += e->type() == QEvent::KeyPress;
        releases += e->type() == QEvent::KeyRelease;
        return false;
    }
};
}

// A letter typed into a closed cell opens the editor holding just that letter, which replaces the
// cell's text. AfterEnterEdit fires once, and the dataset goes into edit.
void TstKipGridEdit::letterOpensEditorWithIt()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    // Column 1 is Fname on the current record, so the letter lands in a text column.
    env.grid->FocusCell(1, env.grid->Row());
    int entered = 0;
    env.grid->AfterEnterEdit = [&](QObject *sender) {
        QCOMPARE(sender, env.grid);
        ++entered;
    };
    QTest::keyClick(env.grid, Qt::Key_X);
    QVERIFY(env.grid->EditMode());
    QCOMPARE(entered, 1);
    QVERIFY(env.grid->Editor()->isVisible());
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("x"));
    // The editor must cover exactly the rectangle that GetCellRect reports for (1, 1), the cell
    // focused above.
    QCOMPARE(env.grid->Editor()->geometry(), env.grid->GetCellRect(1, 1));
    QCOMPARE(env.query.State(), dsEdit);
    // Once the editor is open, keys sent to it append to the text: "x" becomes "xyz".
    QTest::keyClicks(env.grid->Editor(), "yz");
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("xyz"));
    // Nothing reaches the field before edit mode is left.
    QCOMPARE(fieldText(env, "Fname"), QStringLiteral("r1"));
}

void TstKipGridEdit::spaceDoesNotOpenEditor()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->FocusCell(1, env.grid->Row());
    // Space types nothing into a closed cell and does not start an edit.
    QTest::keyClick(env.grid, Qt::Key_Space);
    QVERIFY(!env.grid->EditMode());
    // Backspace does open it, emptied.
    QTest::keyClick(env.grid, Qt::Key_Backspace);
    QVERIFY(env.grid->EditMode());
    // The editor opened by Backspace starts empty: the cell's "r1" is removed, not shown.
    QCOMPARE(env.grid->Editor()->text(), QString());
}

void TstKipGridEdit::escUndoesWithoutClosing()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->FocusCell(1, env.grid->Row());
    // Return opens the editor on the cell's current text, "r1", instead of emptying it the way a
    // typed letter does.
    env.key(Qt::Key_Return);
    QVERIFY(env.grid->EditMode());
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("r1"));
    // The caret is moved to the end so the typed characters append to "r1" instead of being
    // inserted wherever the caret starts.
    env.grid->Editor()->CaretToEnd();
    QTest::keyClicks(env.grid->Editor(), "abc");
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("r1abc"));
    // Escape restores the text the editor opened with. The edit stays open, and the key does not
    // close the window either.
    env.key(Qt::Key_Escape);
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("r1"));
    QVERIFY(env.grid->EditMode());
    QVERIFY(env.window.isVisible());
}

void TstKipGridEdit::enterStoresAndMovesRight()
{
    KipGridEnv env(3);
    env.addColumns({"Fname", "Fqty", "Fprice"});
    env.show();
    env.grid->FocusCell(0, env.grid->Row());
    // The first character opens the editor on column 0, and the rest are typed into it.
    QTest::keyClicks(env.grid, "new");
    // Return stores "new" into the field, closes the editor and moves one column right, to Fqty.
    env.key(Qt::Key_Return);
    QVERIFY(!env.grid->EditMode());
    QCOMPARE(fieldText(env, "Fname"), QStringLiteral("new"));
    QCOMPARE(env.grid->Col(), 1);
    // The grid never posts: the record is still being edited...
    QCOMPARE(env.query.State(), dsEdit);
    QCOMPARE(tableText("SELECT Fname FROM GridT WHERE Fid = 1"), QStringLiteral("r1"));
    // ...until the grid moves to another record.
    env.key(Qt::Key_Down);
    // Moving to the next record posts the edited one, and only then does the table hold "new".
    QCOMPARE(env.query.State(), dsBrowse);
    QCOMPARE(tableText("SELECT Fname FROM GridT WHERE Fid = 1"), QStringLiteral("new"));
}

void TstKipGridEdit::vetoKeepsEditorAfterStore()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->FocusCell(1, env.grid->Row());
    int asked = 0;
    // The hook gets the permission as a reference; setting it to false refuses to end the edit.
    env.grid->BeforeExitEdit = [&](TKipGridControl *, bool &allowed) {
        ++asked;
        allowed = false;
    };
    QTest::keyClicks(env.grid, "kept");
    env.key(Qt::Key_Return);
    // Return asks the hook exactly once.
    QCOMPARE(asked, 1);
    QVERIFY(env.grid->EditMode());
    QVERIFY(env.grid->Editor()->isVisible());
    QCOMPARE(env.grid->Col(), 1);
    // The field already holds "kept" although the exit was refused. The text is stored before the
    // hook is asked, so a veto only keeps the editor open.
    QCOMPARE(fieldText(env, "Fname"), QStringLiteral("kept"));
    // A move is refused as well.
    env.key(Qt::Key_Down);
    // Down is refused while the veto holds, so the dataset stays on the record it was on.
    QCOMPARE(env.query.RecNo(), 1);
}

void TstKipGridEdit::abortEditStoresNothing()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->FocusCell(1, env.grid->Row());
    bool asked = false;
    QObject *exitSender = nullptr;
    // Both exit hooks are set so the test can tell which of them AbortEdit runs.
    env.grid->BeforeExitEdit = [&](TKipGridControl *, bool &) { asked = true; };
    env.grid->AfterExitEdit = [&](QObject *sender) { exitSender = sender; };
    QTest::keyClicks(env.grid, "zz");
    env.grid->AbortEdit();
    QVERIFY(!env.grid->EditMode());
    QVERIFY(!env.grid->Editor()->isVisible());
    // AbortEdit skips BeforeExitEdit, so it cannot be vetoed. AfterExitEdit still fires, with the
    // editor as sender, and the typed "zz" never reaches the field.
    QVERIFY(!asked);
    QCOMPARE(exitSender, env.grid->Editor());
    QCOMPARE(fieldText(env, "Fname"), QStringLiteral("r1"));
}

// Whatever takes the focus from a cell being typed into, the text is stored
// and the window's after-edit rule has run before the focus arrives anywhere
// else; the cell is no longer edited when the grid gets the focus back.
void TstKipGridEdit::leavingTheCellFinishesTheEdit_data()
{
    // exitEvent tells whether the grid's OnExit and a focus arrival inside this window are
    // expected. Switching to another window produces neither.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("exitEvent");
    QTest::newRow("click on another control") << "click" << true;
    QTest::newRow("Tab") << "Tab" << true;
    QTest::newRow("another window") << "window" << false;
}

void TstKipGridEdit::leavingTheCellFinishesTheEdit()
{
    QFETCH(QString, way);
    QFETCH(bool, exitEvent);
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fqty"});
    // A second control at y 280 inside the same window, the target of the click and of Tab.
    QLineEdit other(&env.window);
    other.setGeometry(0, 280, 50, 20);
    env.show();
    env.grid->FocusCell(1, env.grid->Row());
    QStringList seen;
    // The window's rule posts the record from AfterExitEdit. The entry it adds to seen shows the
    // field value at that moment.
    env.grid->AfterExitEdit = [&](QObject *sender) {
        QCOMPARE(sender, env.grid->Editor());
        // The rule of the window: the record is posted with what was typed.
        seen << QStringLiteral("after-edit ") + fieldText(env, "Fqty");
        env.query.Post();
    };
    env.grid->OnExit = [&](QObject *) { seen << QStringLiteral("exit ") + fieldText(env, "Fqty"); };
    QWidget otherWindow;
    otherWindow.resize(100, 30);
    // What the focus finds where it arrives.
    struct Arrival : QObject
    {
        QStringList *seen;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::FocusIn)
                *seen << QStringLiteral("arrived ") + tableText("SELECT Fqty FROM GridT WHERE Fid = 1");
            return false;
        }
    } arrival;
    arrival.seen = &seen;
    // "7" opens the editor on Fqty and types the digit.
    QTest::keyClicks(env.grid, "7");
    QVERIFY(env.grid->Editor()->hasFocus());
    if (way == "click") {
        other.installEventFilter(&arrival);
        QTest::mouseClick(&other, Qt::LeftButton);
    } else if (way == "Tab") {
        other.installEventFilter(&arrival);
        QTest::keyClick(env.grid->Editor(), Qt::Key_Tab);
    } else {
        // Activating another top-level window removes focus from this one without any of its
        // controls getting a FocusIn.
        otherWindow.show();
        otherWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
    }
    // Flushes the queued focus and activation events before the order is checked.
    QApplication::processEvents();
    // Another window takes over without a control of this one being entered.
    QStringList expected{"after-edit 7"};
    if (exitEvent)
        expected << "exit 7" << "arrived 7";
    // For the click and Tab rows the expected order is ["after-edit 7", "exit 7", "arrived 7"].
    // For the window row it is only ["after-edit 7"].
    QCOMPARE(seen, expected);
    QCOMPARE(tableText("SELECT Fqty FROM GridT WHERE Fid = 1"), QStringLiteral("7"));
    QVERIFY(!env.grid->EditMode());
    QVERIFY(!env.grid->Editor()->isVisible());
    QCOMPARE(env.query.State(), dsBrowse);
    // Back in the grid, the cell is shown, not edited.
    env.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&env.window));
    env.grid->setFocus();
    QApplication::processEvents();
    QVERIFY(!env.grid->EditMode());
    QVERIFY(!env.grid->Editor()->isVisible());
    QCOMPARE(fieldText(env, "Fqty"), QStringLiteral("7"));
}

// The editor's own menu comes and goes over the cell: the edit goes on.
void TstKipGridEdit::popupKeepsTheEdit()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->FocusCell(1, env.grid->Row());
    int exits = 0;
    env.grid->AfterExitEdit = [&](QObject *) { ++exits; };
    QTest::keyClicks(env.grid, "ab");
    // A popup takes focus away from the editor while it is up, which would otherwise look like
    // leaving the cell.
    QMenu popup;
    popup.addAction(QStringLiteral("复制"));
    popup.popup(env.grid->Editor()->mapToGlobal(QPoint(2, 2)));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    popup.close();
    QApplication::processEvents();
    // No AfterExitEdit fired while the popup was open or after it closed, and the typed "ab" is
    // still in the open editor.
    QCOMPARE(exits, 0);
    QVERIFY(env.grid->EditMode());
    QVERIFY(env.grid->Editor()->isVisible());
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("ab"));
}

// A text the field cannot take, or that the window's rule refuses, leaves
// the cell with its value, told in a warning; the edit ends as with any text.
void TstKipGridEdit::refusedTextKeepsTheValue_data()
{
    // Each row gives the text typed, the way of leaving the cell, and the expected warning. An
    // empty message means the text is accepted and stored.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("message");
    // The first message is expected when the field cannot convert the text. The second is the text
    // the rule below throws.
    const QString noNumber = QStringLiteral("'1.2.3' 不是有效的浮点数值");
    const QString rule = QStringLiteral("数量不能为0");
    QTest::newRow("no number, Enter") << "1.2.3" << "Enter" << noNumber;
    QTest::newRow("no number, click away") << "1.2.3" << "click" << noNumber;
    QTest::newRow("the window's rule, Enter") << "0" << "Enter" << rule;
    QTest::newRow("the window's rule, Down") << "0" << "Down" << rule;
    QTest::newRow("the window's rule, click away") << "0" << "click" << rule;
    QTest::newRow("taken") << "2" << "Enter" << QString();
}

void TstKipGridEdit::refusedTextKeepsTheValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, way);
    QFETCH(QString, message);
    KipGridEnv env(3);
    env.addColumns({"Fqty"});
    QLineEdit other(&env.window);
    other.setGeometry(0, 280, 50, 20);
    env.show();
    // Collects the messages shown while it lives; they are read back with texts().
    QmScriptedMessages messages;
    TQmField *qty = env.query.FieldByName(QStringLiteral("Fqty"));
    // This hook is how the window's rule refuses a value: a trimmed "0" throws EQmError, and any
    // other text is stored with SetAsString. " 0 " is refused as well.
    qty->OnSetText = [](TQmField *field, const QString &text) {
        if (text.trimmed() == QLatin1String("0"))
            throw EQmError(QStringLiteral("数量不能为0"));
        field->SetAsString(text);
    };
    QStringList afterExit;
    env.grid->AfterExitEdit = [&](QObject *) { afterExit << fieldText(env, "Fqty"); };
    QTest::keyClicks(env.grid, typed);
    // A click on the other control, Enter or Down ends the edit; each row uses one of them.
    if (way == "click")
        QTest::mouseClick(&other, Qt::LeftButton);
    else
        env.key(way == "Enter" ? Qt::Key_Return : Qt::Key_Down);
    // After a refusal the value stays at 1.5, the value the first record starts with. An accepted
    // "2" is kept as typed.
    const QString kept = message.isEmpty() ? typed : QStringLiteral("1.5");
    // Exactly one warning for a refusal, and none when the text is taken.
    QCOMPARE(messages.texts(QmMsgKind::Warning), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(!env.grid->EditMode());
    // AfterExitEdit runs once whether the text was refused or not, and it sees the value that was
    // kept.
    QCOMPARE(afterExit, QStringList{kept});
    QCOMPARE(env.query.FieldByName(QStringLiteral("Fqty"))->ValueAt(1).toString(), kept);
    // The refusal must be handled as a warning and must not reach the application's default error
    // box, whose messages the fixture records.
    QVERIFY(env.fx.errors.isEmpty());
}

// The warning is a real box that takes the focus from the editor: it is
// shown once, and its coming up stores nothing.
void TstKipGridEdit::refusalShownOnceByARealBox()
{
    KipGridEnv env(3);
    env.addColumns({"Fqty"});
    env.show();
    // Records each message through the base class, then runs a real modal dialog owned by the
    // window. The dialog takes focus from the editor while the warning is up.
    struct BoxMessages : QmScriptedMessages
    {
        QWidget *owner = nullptr;
        int show(QmMsgKind kind, const QString &caption, const QString &text, QmMsgButtons buttons,
                 int defaultButton) override
        {
            const int answer = QmScriptedMessages::show(kind, caption, text, buttons, defaultButton);
            QDialog box(owner);
            // The timer uses the box as its context, so its accept ends exec() after 20 ms and the
            // test does not block.
            QTimer::singleShot(20, &box, &QDialog::accept);
            box.exec();
            return answer;
        }
    } messages;
    messages.owner = &env.window;
    int exits = 0;
    env.grid->AfterExitEdit = [&](QObject *) { ++exits; };
    QTest::keyClicks(env.grid, "1.2.3");
    env.key(Qt::Key_Return);
    // The focus loss caused by the box neither stores the text again nor raises a second warning.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("'1.2.3' 不是有效的浮点数值")});
    // The edit ended once: the box's focus change did not add a second AfterExitEdit.
    QCOMPARE(exits, 1);
    QVERIFY(!env.grid->EditMode());
    // The refused "1.2.3" leaves the field at its original 1.5.
    QCOMPARE(fieldText(env, "Fqty"), QStringLiteral("1.5"));
    QVERIFY(env.fx.errors.isEmpty());
}

// Ctrl+A in the cell selects its text, so what is typed next replaces it.
void TstKipGridEdit::ctrlASelectsTheCell()
{
    KipGridEnv env(3);
    env.addColumns({"Fqty", "Fname"});
    env.show();
    // Return opens the editor on column 0, Fqty, holding "1.5".
    env.key(Qt::Key_Return);
    QVERIFY(env.grid->EditMode());
    // End puts the caret after the text, so "5" turns "1.5" into "1.55".
    env.key(Qt::Key_End);
    QTest::keyClicks(env.grid->Editor(), "5");
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("1.55"));
    // Ctrl+A selects the whole text of the editor; it does not select grid cells.
    QTest::keyClick(env.grid->Editor(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(env.grid->Editor()->selectedText(), QStringLiteral("1.55"));
    // "8" replaces the selection, so Return stores "8" and not "1.558".
    QTest::keyClicks(env.grid->Editor(), "8");
    env.key(Qt::Key_Return);
    QCOMPARE(fieldText(env, "Fqty"), QStringLiteral("8"));
}

void TstKipGridEdit::openingCharacterReportedOnce()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->FocusCell(1, env.grid->Row());
    QList<int> downs;
    QString pressed;
    // OnKeyDown gets the key code by reference and OnKeyPress gets the character; both lists
    // record what each one was told.
    env.grid->OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers) { downs << key; };
    env.grid->OnKeyPress = [&](QObject *, QChar &key) { pressed += key; };
    QTest::keyClick(env.grid, Qt::Key_X);
    QVERIFY(env.grid->EditMode());
    // The letter that opens the editor is both a grid key and the editor's first character, yet
    // each hook hears of it exactly once.
    QCOMPARE(downs, QList<int>{Qt::Key_X});
    QCOMPARE(pressed, QStringLiteral("x"));
    // Later keys go to the editor and still reach the same grid hooks, one report per key.
    QTest::keyClick(env.grid->Editor(), Qt::Key_Y);
    QCOMPARE(downs, (QList<int>{Qt::Key_X, Qt::Key_Y}));
    QCOMPARE(pressed, QStringLiteral("xy"));
}

void TstKipGridEdit::windowEndingTheEditClosesEditor_data()
{
    QTest::addColumn<bool>("post");
    QTest::newRow("window posts") << true;
    QTest::newRow("window cancels") << false;
}

void TstKipGridEdit::windowEndingTheEditClosesEditor()
{
    QFETCH(bool, post);
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->FocusCell(1, env.grid->Row());
    QTest::keyClicks(env.grid, "typed");
    QCOMPARE(env.query.State(), dsEdit);
    // The record is posted or cancelled from outside the grid while the editor still holds
    // "typed".
    if (post)
        env.query.Post();
    else
        env.query.Cancel();
    // An editor left open over a browsed record would store nothing more.
    QVERIFY(!env.grid->EditMode());
    QVERIFY(!env.grid->Editor()->isVisible());
    // "typed" never left the editor, so both the field and the table keep "r1", even when the
    // record was posted.
    QCOMPARE(fieldText(env, "Fname"), QStringLiteral("r1"));
    QCOMPARE(tableText("SELECT Fname FROM GridT WHERE Fid = 1"), QStringLiteral("r1"));
    // The next letter starts a new edit of the record.
    QTest::keyClick(env.grid, Qt::Key_Z);
    QVERIFY(env.grid->EditMode());
    QCOMPARE(env.query.State(), dsEdit);
    env.key(Qt::Key_Return);
    QCOMPARE(fieldText(env, "Fname"), QStringLiteral("z"));
}

void TstKipGridEdit::emptiedNumberStoresZero_data()
{
    // Emptying a numeric cell stores "0", as a value and not null. A text cell stores the empty
    // string.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");

    QTest::newRow("float") << "Fqty" << "0";
    QTest::newRow("currency") << "Fprice" << "0";
    QTest::newRow("integer") << "Fid" << "0";
    QTest::newRow("text stays empty") << "Fname" << "";
}

void TstKipGridEdit::emptiedNumberStoresZero()
{
    QFETCH(QString, field);
    KipGridEnv env(3);
    env.addColumns({field});
    env.show();
    // Return opens the editor on the single column, and Backspace then clears its text.
    env.key(Qt::Key_Return);
    QVERIFY(env.grid->EditMode());
    env.key(Qt::Key_Backspace);
    QCOMPARE(env.grid->Editor()->text(), QString());
    env.key(Qt::Key_Return);
    QVERIFY(!env.grid->EditMode());
    QTEST(env.query.FieldByName(field)->AsString(), "stored");
    // Numeric fields must not be null after being emptied. Fname is exempt, so its empty text may
    // be stored either way.
    QVERIFY(!env.query.FieldByName(field)->IsNull() || field == "Fname");
}

void TstKipGridEdit::characterRules_data()
{
    // charCase holds a TEditCharCase value as an int, because the test data needs a type the
    // meta-type system knows.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("charCase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("upper case") << "Fname" << int(ecUpperCase) << "aBc1" << "ABC1";
    QTest::newRow("lower case") << "Fname" << int(ecLowerCase) << "aBc1" << "abc1";
    QTest::newRow("normal") << "Fname" << int(ecNormal) << "aBc" << "aBc";
    // A numeric cell drops every character that cannot belong to a number: "1a2.5x" shows "12.5".
    QTest::newRow("number drops letters") << "Fqty" << int(ecNormal) << "1a2.5x" << "12.5";
    // An input method's full-width or Arabic-Indic digits would fail the conversion.
    QTest::newRow("number drops other digits") << "Fqty" << int(ecNormal) << "1２3٤.5" << "13.5";
}

void TstKipGridEdit::characterRules()
{
    QFETCH(QString, field);
    QFETCH(int, charCase);
    QFETCH(QString, typed);
    KipGridEnv env(3);
    env.addColumns({field});
    // The case rule is set on the only column before the grid is shown.
    env.grid->Columns()->Items(0)->setCharCase(TEditCharCase(charCase));
    env.show();
    // The whole string is typed into the grid: its first character opens the editor, and the rest
    // go into it.
    TypeText(env.grid, typed);
    QTEST(env.grid->Editor()->text(), "shown");
}

// A column that takes numbers as a number edit does: what is typed is cut to
// its decimals and length, as there; a text typing could not leave (pasted) is
// refused with what the cell takes; the number kept is the four-decimal one.
void TstKipGridEdit::numberInputColumn_data()
{
    // dec and maxLength are the NumberInput settings given to the column. pasted is empty for rows
    // that only type.
    QTest::addColumn<QString>("field");
    QTest::addColumn<uint>("dec");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");   // over the typed text with Ctrl+A, Ctrl+V
    QTest::addColumn<QString>("shown");    // in the editor before Enter
    QTest::addColumn<QString>("stored");   // empty: refused, the value stays
    // With 1 decimal, "0.1234567" keeps "0.1", and the digits past the decimal limit are dropped
    // as they are typed.
    QTest::newRow("quantity, digits past its decimal dropped") << "Fqty" << 1u << 5 << "0.1234567" << QString()
                                                               << "0.1" << "0.1";
    // A length of 5 keeps the first five digits of "1234567": "12345".
    QTest::newRow("quantity, past its length dropped") << "Fqty" << 1u << 5 << "1234567" << QString() << "12345"
                                                       << "12345";
    // "e" is not accepted, so "2e5" types as "25" and no exponent is read.
    QTest::newRow("quantity, an exponent dropped") << "Fqty" << 1u << 5 << "2e5" << QString() << "25" << "25";
    QTest::newRow("quantity, emptied") << "Fqty" << 1u << 5 << "<Backspace>" << QString() << "" << "0";
    // A 13-digit scan into a price with a length of 8 keeps its first 8 digits, "69200001".
    QTest::newRow("price, a 13-digit scan") << "Fprice" << 3u << 8 << "6920000120041" << QString() << "69200001"
                                            << "69200001";
    QTest::newRow("price, five decimals") << "Fprice" << 3u << 8 << "0.55555" << QString() << "0.555" << "0.555";
    // Six decimals are allowed in the editor, but the stored value is rounded to four: 0.123456
    // becomes 0.1235.
    QTest::newRow("six decimals taken, four kept") << "Fqty" << 6u << 10 << "0.123456" << QString() << "0.123456"
                                                   << "0.1235";
    // A pasted text bypasses the typing filter and is shown as pasted. Because it breaks the
    // column's limits, it is refused on Enter, and the field keeps its earlier value.
    QTest::newRow("price, a 13-digit code pasted") << "Fprice" << 3u << 8 << "5" << "6920000120041"
                                                   << "6920000120041" << QString();
    QTest::newRow("quantity, 0.00001 pasted") << "Fqty" << 1u << 5 << "5" << "0.00001" << "0.00001" << QString();
    QTest::newRow("quantity, letters pasted") << "Fqty" << 1u << 5 << "5" << "三盒" << "三盒" << QString();
    // "2.5" fits 1 decimal and 5 characters, so the paste is stored as it is.
    QTest::newRow("quantity, a fitting number pasted") << "Fqty" << 1u << 5 << "5" << "2.5" << "2.5" << "2.5";
}

void TstKipGridEdit::numberInputColumn()
{
    QFETCH(QString, field);
    QFETCH(uint, dec);
    QFETCH(int, maxLength);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    KipGridEnv env(3);
    env.addColumns({field});
    TKipColumn *column = env.grid->Columns()->Items(0);
    // The caption is the column name used in the refusal message built by NumberInputRefusal.
    column->setCaption(QStringLiteral("数值"));
    // The braced pair is the decimal count followed by the maximum length.
    column->setNumberInput({dec, maxLength});
    env.show();
    QmScriptedMessages messages;
    // Saved so refused rows can check that the field still holds it after Enter.
    const QString before = fieldText(env, field.toLatin1());
    if (typed == "<Backspace>")
        QTest::keyClick(env.grid, Qt::Key_Backspace);
    else
        QTest::keyClicks(env.grid, typed);
    QVERIFY(env.grid->EditMode());
    if (!pasted.isEmpty()) {
        // Ctrl+A followed by Ctrl+V replaces the whole typed text with the clipboard contents.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(env.grid->Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(env.grid->Editor(), Qt::Key_V, Qt::ControlModifier);
    }
    QTEST(env.grid->Editor()->text(), "shown");
    env.key(Qt::Key_Return);
    QVERIFY(!env.grid->EditMode());
    // An empty stored value means a refusal: the field keeps its earlier value and exactly one
    // refusal message is shown.
    QCOMPARE(fieldText(env, field.toLatin1()), stored.isEmpty() ? before : stored);
    QCOMPARE(messages.texts(), stored.isEmpty()
                                   ? QStringList{NumberInputRefusal(QStringLiteral("数值"), {dec, maxLength})}
                                   : QStringList());
    QVERIFY(env.fx.errors.isEmpty());
}

void TstKipGridEdit::inputMethodTextIsTyped()
{
    KipGridEnv env(3);
    env.addColumns({"Fname", "Fqty"});
    env.show();
    // An event carrying only a commit string is how an input method hands over finished text. Sent
    // to the closed grid, it opens the editor with that text.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("阿莫西林"));
    QApplication::sendEvent(env.grid, &commit);
    QVERIFY(env.grid->EditMode());
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("阿莫西林"));
    QInputMethodEvent more;
    more.setCommitString(QStringLiteral("胶囊"));
    // A second commit sent to the open editor appends to its text, and Return stores the combined
    // string.
    QApplication::sendEvent(env.grid->Editor(), &more);
    env.key(Qt::Key_Return);
    QCOMPARE(fieldText(env, "Fname"), QStringLiteral("阿莫西林胶囊"));
    // A number cell lets no Chinese text through.
    env.grid->FocusCell(1, env.grid->Row());
    // Return opens the number cell on "1.5". The committed Chinese character is then dropped, and
    // the text stays "1.5".
    env.key(Qt::Key_Return);
    QInputMethodEvent chinese;
    chinese.setCommitString(QStringLiteral("五"));
    QApplication::sendEvent(env.grid->Editor(), &chinese);
    QCOMPARE(env.grid->Editor()->text(), QStringLiteral("1.5"));
}

void TstKipGridEdit::readOnlyAndRowSelectNeverEdit_data()
{
    // Each row is one reason a cell must never edit; each one is checked with a letter, with
    // Return and with Insert.
    QTest::addColumn<QString>("what");
    QTest::newRow("read-only grid") << "grid";
    QTest::newRow("read-only column") << "column";
    QTest::newRow("no goEditing") << "editing";
    QTest::newRow("goRowSelect") << "rowselect";
    QTest::newRow("column without field") << "nofield";
    QTest::newRow("expression field") << "expression";
}

void TstKipGridEdit::readOnlyAndRowSelectNeverEdit()
{
    QFETCH(QString, what);
    // Dbl is computed in the query, so its column has no table field that an edit could store
    // into.
    KipGridEnv env(3, "SELECT Fid, Fname, Fqty * 2 AS Dbl FROM GridT ORDER BY Fid");
    // Picks the column to show: "Nosuch" names no field, "Dbl" is the computed one, and every
    // other row uses Fname.
    env.addColumns({what == "nofield" ? "Nosuch" : what == "expression" ? "Dbl" : "Fname"});
    if (what == "grid")
        env.grid->setReadOnly(true);
    else if (what == "column")
        env.grid->Columns()->Items(0)->setReadOnly(true);
    else if (what == "editing")
        env.grid->setOptions(env.grid->Options() & ~TKipGridOptions(goEditing));
    else if (what == "rowselect")
        env.grid->setOptions(env.grid->Options() | goRowSelect);
    env.show();
    // A letter, Return and Insert are all tried. None of them may open the editor or take the
    // dataset out of browse.
    QTest::keyClick(env.grid, Qt::Key_A);
    env.key(Qt::Key_Return);
    env.key(Qt::Key_Insert);
    QVERIFY(!env.grid->EditMode());
    QCOMPARE(env.query.State(), dsBrowse);
}

void TstKipGridEdit::insertAndDeleteKeys_data()
{
    // F4 and F5 act only when goAppend is set and the grid is not read-only.
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("works");

    QTest::newRow("goAppend") << true << false << true;
    QTest::newRow("without goAppend") << false << false << false;
    QTest::newRow("read-only") << true << true << false;
}

void TstKipGridEdit::insertAndDeleteKeys()
{
    QFETCH(bool, append);
    QFETCH(bool, readOnly);
    QFETCH(bool, works);
    KipGridEnv env(3);
    env.addColumns({"Fname", "Fqty"});
    env.grid->setOptions(append ? env.grid->Options() | goAppend : env.grid->Options() & ~TKipGridOptions(goAppend));
    env.grid->setReadOnly(readOnly);
    env.show();
    QmScriptedMessages messages;
    // From the second record, F4 inserts a new record in its place. That gives RecNo 2 and a count
    // that goes from 3 to 4.
    env.query.SetRecNo(2);
    env.grid->FocusCell(1, env.grid->Row());
    env.key(Qt::Key_F4);
    QCOMPARE(env.query.State() == dsInsert, works);
    if (works) {
        // A new record before the current one, column 0 focused.
        QCOMPARE(env.query.RecNo(), 2);
        QCOMPARE(env.query.RecordCount(), 4);
        QCOMPARE(env.grid->Col(), 0);
        QTest::keyClicks(env.grid, "ins");
        // Down posts the inserted record, so exactly one row named "ins" is in the table.
        env.key(Qt::Key_Down);
        QCOMPARE(tableText("SELECT COUNT(*) FROM GridT WHERE Fname = 'ins'"), QStringLiteral("1"));
        // The test moves back to the first record, so that F5 deletes the record with Fid 1.
        env.query.SetRecNo(1);
    }
    // The delete question is answered with OK ahead of time.
    messages.answer(IdOk);
    env.key(Qt::Key_F5);
    QCOMPARE(messages.shown.size(), works ? 1 : 0);
    // Both cases expect 3: when the keys work, the count goes 3 → 4 after the insert and back to 3
    // after the delete; when they don't, it stays 3.
    QCOMPARE(tableText("SELECT COUNT(*) FROM GridT"), works ? QStringLiteral("3") : QStringLiteral("3"));
    // Only when F5 works is the record with Fid 1 gone from the table.
    QCOMPARE(tableText("SELECT COUNT(*) FROM GridT WHERE Fid = 1"), works ? QStringLiteral("0") : QStringLiteral("1"));
}

// Keys an open editor has no use for go on to the window once, whether they
// were typed into the editor or delivered to the grid; they change nothing
// in the cell. Shift with a letter types the capital.
void TstKipGridEdit::keysTheEditorDoesNotUse_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("text");    // what the keyboard reports the key types
    QTest::addColumn<QString>("typed");   // the editor's text after the key
    QTest::addColumn<int>("windowSees");
    // Each of these keys types nothing, leaves the editor's "x" as it is, and reaches the window
    // as one press.
    const auto row = [](const char *name, int key, int mods = Qt::NoModifier) {
        QTest::newRow(name) << key << mods << QString() << QStringLiteral("x") << 1;
    };
    row("Shift", Qt::Key_Shift, Qt::ShiftModifier);
    row("Ctrl", Qt::Key_Control, Qt::ControlModifier);
    row("Alt", Qt::Key_Alt, Qt::AltModifier);
    row("Meta", Qt::Key_Meta, Qt::MetaModifier);
    row("AltGr", Qt::Key_AltGr);
    row("CapsLock", Qt::Key_CapsLock);
    row("NumLock", Qt::Key_NumLock);
    row("ScrollLock", Qt::Key_ScrollLock);
    row("Insert", Qt::Key_Insert);
    row("Pause", Qt::Key_Pause);
    row("Menu", Qt::Key_Menu);
    row("Print", Qt::Key_Print);
    // F4 and F5 insert and delete records, so they are tested separately in
    // recordKeysWhileEditing.
    for (int f = 1; f <= 12; ++f)
        if (f != 4 && f != 5)
            row(qPrintable(QStringLiteral("F%1").arg(f)), Qt::Key_F1 + f - 1);
    row("Shift+F2", Qt::Key_F2, Qt::ShiftModifier);
    row("Ctrl+F6", Qt::Key_F6, Qt::ControlModifier);
    // Shift with a letter is not passed to the window; the editor types the capital, "xA".
    QTest::newRow("Shift+A types the capital") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << "xA" << 0;
}

void TstKipGridEdit::keysTheEditorDoesNotUse()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(int, windowSees);
    // Each row runs four times: once per column, text and number, and once per target, the editor
    // and the grid.
    for (const char *column : {"Fname", "Fqty"}) {
        for (bool toGrid : {false, true}) {
            const QString where = QStringLiteral("%1, sent to the %2").arg(column, toGrid ? "grid" : "editor");
            KipGridEnv env(3);
            env.addColumns({"Fname", "Fqty"});
            env.show();
            const bool number = qstrcmp(column, "Fqty") == 0;
            env.grid->FocusCell(number ? 1 : 0, env.grid->Row());
            int keyDowns = 0;
            env.grid->OnKeyDown = [&](QObject *, int &, Qt::KeyboardModifiers) { ++keyDowns; };
            // A number cell takes no letter: its edit starts from a digit.
            QTest::keyClick(env.grid, number ? Qt::Key_7 : Qt::Key_X);
            QVERIFY2(env.grid->EditMode(), qPrintable(where));
            // The opening key is not counted, so only the key under test is.
            keyDowns = 0;
            KeyCounter counter;
            // The filter is installed after the editor has opened, so it counts only the key under
            // test.
            env.window.installEventFilter(&counter);

            typeKey(toGrid ? static_cast<QWidget *>(env.grid) : env.grid->Editor(), key,
                    Qt::KeyboardModifiers(mods), text);

            QVERIFY2(env.grid->EditMode() && env.grid->Editor()->isVisible(), qPrintable(where));
            // A number cell ignores the letter of the Shift+A row, so it still shows "7" whatever
            // the key.
            QCOMPARE(env.grid->Editor()->text(), number ? QStringLiteral("7") : typed);   // a number takes no letter
            // Each key reaches OnKeyDown once, whether it was sent to the grid or to the editor.
            QCOMPARE(keyDowns, 1);
            QCOMPARE(counter.presses, windowSees);
            QCOMPARE(counter.releases, 0);   // the grid takes the key-up
            // Insert adds no record while a cell is being edited.
            QCOMPARE(env.query.RecordCount(), 3);
        }
    }
}

// F4 and F5 keep their meaning while a cell is edited: the typed text reaches
// the field first.
void TstKipGridEdit::recordKeysWhileEditing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("records");   // in the table afterwards
    QTest::addColumn<bool>("inserting");
    // When F5 is answered with OK, the table goes from 3 records to 2. A zero answer means no
    // question is expected.
    QTest::newRow("F4 inserts") << int(Qt::Key_F4) << true << 0 << 3 << true;
    QTest::newRow("F4 without goAppend") << int(Qt::Key_F4) << false << 0 << 3 << false;
    QTest::newRow("F5 deletes on OK") << int(Qt::Key_F5) << true << int(IdOk) << 2 << false;
    QTest::newRow("F5 cancelled") << int(Qt::Key_F5) << true << int(IdCancel) << 3 << false;
    QTest::newRow("F5 without goAppend") << int(Qt::Key_F5) << false << 0 << 3 << false;
}

void TstKipGridEdit::recordKeysWhileEditing()
{
    QFETCH(int, key);
    QFETCH(bool, append);
    QFETCH(int, answer);
    QFETCH(int, records);
    QFETCH(bool, inserting);
    KipGridEnv env(3);
    env.addColumns({"Fname", "Fqty"});
    env.grid->setOptions(append ? env.grid->Options() | goAppend : env.grid->Options() & ~TKipGridOptions(goAppend));
    env.show();
    QmScriptedMessages messages;
    if (answer)
        messages.answer(answer);
    // Editing starts on the second record, in the Fname column.
    env.query.SetRecNo(2);
    env.grid->FocusCell(0, env.grid->Row());
    QTest::keyClicks(env.grid, "typed");
    // The key goes to the open editor, as if it had been pressed while typing.
    QTest::keyClick(env.grid->Editor(), Qt::Key(key));
    // A question is shown only in the F5 rows that set an answer.
    QCOMPARE(messages.shown.size(), answer ? 1 : 0);
    QCOMPARE(env.query.State() == dsInsert, inserting);
    if (inserting) {
        QVERIFY(!env.grid->EditMode());
        QCOMPARE(env.query.RecNo(), 2);
        QCOMPARE(env.grid->Col(), 0);
        // F4 first stores "typed" into the record with Fid 2 and posts it. It then inserts, and
        // the new record takes RecNo 2.
        QCOMPARE(tableText("SELECT Fname FROM GridT WHERE Fid = 2"), QStringLiteral("typed"));
    }
    QCOMPARE(tableText("SELECT COUNT(*) FROM GridT"), QString::number(records));
    if (answer == IdOk)
        QCOMPARE(tableText("SELECT COUNT(*) FROM GridT WHERE Fid = 2"), QStringLiteral("0"));
}

void TstKipGridEdit::deleteQuestion_data()
{
    // selected is how many rows are selected by clicking: 0 means only the current record. The
    // question text changes when several rows are selected.
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("left");

    // left counts the records remaining out of 5 after F5.
    QTest::newRow("current, OK") << 0 << IdOk << "删除当前记录吗？" << 4;
    QTest::newRow("current, Cancel") << 0 << IdCancel << "删除当前记录吗？" << 5;
    QTest::newRow("one selected, OK") << 1 << IdOk << "删除当前记录吗？" << 4;
    QTest::newRow("three selected, OK") << 3 << IdOk << "删除所有选取的记录吗？" << 2;
    QTest::newRow("three selected, Cancel") << 3 << IdCancel << "删除所有选取的记录吗？" << 5;
}

void TstKipGridEdit::deleteQuestion()
{
    QFETCH(int, selected);
    QFETCH(int, answer);
    KipGridEnv env(5);
    env.addColumns({"Fid", "Fname"});
    env.grid->setOptions(env.grid->Options() | goMultiSelect);
    env.show();
    if (selected > 0) {
        // A click at cellCentre(0, 2) selects one row. A Shift-click at cellCentre(0, 1 +
        // selected) extends the selection: for 3 rows that is cellCentre(0, 4).
        env.click(env.cellCentre(0, 2));
        if (selected > 1)
            env.click(env.cellCentre(0, 1 + selected), Qt::ShiftModifier);
    }
    QCOMPARE(env.grid->SelectedRows()->Count(), selected);
    QmScriptedMessages messages;
    messages.answer(answer);
    env.key(Qt::Key_F5);
    // Each case must show exactly one question, with this caption, kind and buttons.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.at(0).caption, QStringLiteral("确认"));
    QCOMPARE(messages.shown.at(0).kind, QmMsgKind::Question);
    QCOMPARE(messages.shown.at(0).buttons, QmMsgButtons::OkCancel);
    QTEST(messages.shown.at(0).text, "question");
    QTEST(tableText("SELECT COUNT(*) FROM GridT").toInt(), "left");
    // The dataset must match the table: the deleted rows leave the open query as well.
    QTEST(env.query.RecordCount(), "left");
    if (answer == IdOk && selected > 0)
        QCOMPARE(env.grid->SelectedRows()->Count(), 0);
}

void TstKipGridEdit::onInsertAndOnDeleteReplaceTheGrid()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname"});
    env.show();
    QmScriptedMessages messages;
    int inserts = 0, deletes = 0;
    // With these hooks set, F4 and F5 call only the hooks: no question is shown, no record is
    // added or removed, and the dataset stays in browse.
    env.grid->OnInsert = [&](QObject *) { ++inserts; };
    env.grid->OnDelete = [&](QObject *) { ++deletes; };
    env.key(Qt::Key_F4);
    env.key(Qt::Key_F5);
    QCOMPARE(inserts, 1);
    QCOMPARE(deletes, 1);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(env.query.RecordCount(), 3);
    QCOMPARE(env.query.State(), dsBrowse);
}

void TstKipGridEdit::typingIntoEmptyDataSetAppends()
{
    // No records, yet the grid reports two rows, so there is a row to type into.
    KipGridEnv env(0);
    env.addColumns({"Fname", "Fqty"});
    env.show();
    QCOMPARE(env.grid->GetRowCount(), 2);
    // Typing into the empty dataset starts an insert instead of an edit.
    QTest::keyClicks(env.grid, "first");
    QVERIFY(env.grid->EditMode());
    QCOMPARE(env.query.State(), dsInsert);
    // The editor sits over the rectangle that GetCellRect reports for (0, 1).
    QCOMPARE(env.grid->Editor()->geometry(), env.grid->GetCellRect(0, 1));
    env.key(Qt::Key_Return);
    QCOMPARE(fieldText(env, "Fname"), QStringLiteral("first"));
    env.key(Qt::Key_Down);   // posts, then appends the next record
    QCOMPARE(tableText("SELECT COUNT(*) FROM GridT WHERE Fname = 'first'"), QStringLiteral("1"));
    QCOMPARE(env.query.State(), dsInsert);
    // After the post, the count is 2: the posted record and the new appended one.
    QCOMPARE(env.query.RecordCount(), 2);
}

void TstKipGridEdit::emptyWithoutAppendOpensNoEditor()
{
    KipGridEnv env(0);
    env.addColumns({"Fname"});
    env.grid->setOptions(env.grid->Options() & ~TKipGridOptions(goAppend));
    env.show();
    // Without goAppend there is no record to edit, so a letter does nothing.
    QTest::keyClicks(env.grid, "x");
    QVERIFY(!env.grid->EditMode());
    QCOMPARE(env.query.State(), dsBrowse);
}

void TstKipGridEdit::counterSaleLines()
{
    // The fixture starts with no records and no SQL, so the query can be pointed at another table.
    KipGridEnv env(0, QString());
    // Seeds three lines of document LS1, with xh 1 to 3 and SPID 101 to 103.
    for (int i = 1; i <= 3; ++i)
        QmExec(QStringLiteral("INSERT INTO T2_YpLsCkMx (DjID, xh, SPID, Fspmc, FSpGG, SL, Lsj, Lse, Yhj, Yhe, PH) "
                              "VALUES ('LS1', ?, ?, ?, '10粒', 1, 2.5, 2.5, 2.5, 2.5, 'P1')"),
               {i, 100 + i, QStringLiteral("药品%1").arg(i)});
    // The query is closed before SetSQL changes its statement and parameter, then reopened on the
    // seeded rows.
    env.query.Close();
    env.query.SetSQL(QStringLiteral("SELECT * FROM T2_YpLsCkMx WHERE DjID = ? ORDER BY xh"), {QStringLiteral("LS1")});
    env.query.Open();
    env.grid->setObjectName(QStringLiteral("SgCgrkMx"));
    // Options are set outright, so goAppend is off for this grid.
    env.grid->setOptions(TKipGridOptions(goTitles | goColResize | goEditing | goAlwaysShowSelection));
    const QStringList shown{"xh", "SPID", "Fspmc", "FSpGG", "SL", "Lsj", "Lse", "Yhj", "Yhe", "PH"};
    env.addColumns(shown + QStringList{"DjID", "Gje", "Gjj", "XqText", "ZLQK", "Jybgs"}, 40);
    for (int i = 0; i < env.grid->Columns()->Count(); ++i) {
        TKipColumn *c = env.grid->Columns()->Items(i);
        // Only the first ten columns are visible, and only SL and Lsj can be edited. Every other
        // column, hidden or visible, is read-only.
        c->setVisible(i < shown.size());
        c->setReadOnly(c->FieldName() != "SL" && c->FieldName() != "Lsj");
    }
    env.show();

    // The names are looked up in lower case against SL and Fspmc, so the test relies on the lookup
    // ignoring case.
    const int sl = env.grid->IndexOfFieldName("sl");
    const int name = env.grid->IndexOfFieldName("fspmc");
    env.grid->FocusCell(name, env.grid->Row());
    // Fspmc is read-only, so a letter typed there opens no editor.
    QTest::keyClicks(env.grid, "x");
    QVERIFY(!env.grid->EditMode());

    env.grid->FocusCell(sl, env.grid->Row());
    QTest::keyClicks(env.grid, "5");
    env.key(Qt::Key_Return);
    // Return stores 5 and moves to the next column, Lsj, which follows SL among the shown columns.
    QCOMPARE(env.grid->Col(), sl + 1);   // on to the price
    QTest::keyClicks(env.grid, "3.2");
    env.key(Qt::Key_Return);
    // Nothing is in the table before the record is left...
    QCOMPARE(tableText("SELECT SL FROM T2_YpLsCkMx WHERE xh = 1"), QStringLiteral("1"));
    env.key(Qt::Key_Down);
    // ...and the whole row is there after it.
    QCOMPARE(tableText("SELECT SL FROM T2_YpLsCkMx WHERE xh = 1"), QStringLiteral("5"));
    QCOMPARE(tableText("SELECT Lsj FROM T2_YpLsCkMx WHERE xh = 1"), QStringLiteral("3.2"));
    // Down posted the first line, so SL 5 and Lsj 3.2 are in the table, and the dataset is on the
    // second line.
    QCOMPARE(env.query.RecNo(), 2);
    // Without goAppend, Down on the last line adds no line.
    env.key(Qt::Key_Down);
    env.key(Qt::Key_Down);
    QCOMPARE(env.query.RecordCount(), 3);
    QCOMPARE(env.query.State(), dsBrowse);
}

int main(int argc, char **argv)
{
    // The program's application object: a failure in an event handler reaches
    // the default error box (recorded by the fixture) and the program goes on.
    QmApplication app(argc, argv);
    // The test object must exist before qExec, which runs each of its test slots.
    TstKipGridEdit test;
    // Records the source file's location so QFINDTESTDATA can find files relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kipgridedit.moc"
