// The edit controls driven as a user drives them: keys, mouse, clipboard and
// input-method commits on real widgets.
#include "KipDateText.h"
#include "KipEdits.h"
#include "QmClock.h"

#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "QmShot.h"

namespace {

// A shown, active window holding the control and a second field to move to.
struct Host
{
    // The layout puts every widget added to it under this dialog. The dialog is held by value, so
    // it deletes the control when the Host goes out of scope. That is why tests hand over controls
    // made with new and never delete them.
    QDialog window;
    // A plain field for the focus to leave to. Tests check that Tab lands here, or set the focus
    // here before clicking back into the control.
    QLineEdit *other = nullptr;
    // The dialog's default button. Its clicked signal shows whether an Enter press was left to the
    // dialog or taken by the control.
    QPushButton *ok = nullptr;

    // Steps run in this order: build, show, activate, then focus. The control gets the focus only
    // once the window is active, so tests that check hasFocus see the control focused.
    explicit Host(QWidget *control)
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(control);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        ok = new QPushButton(QStringLiteral("OK"), &window);
        // A default button in a QDialog is clicked by Enter when the focused widget does not
        // consume the key.
        ok->setDefault(true);
        layout->addWidget(ok);
        window.show();
        QApplication::setActiveWindow(&window);
        // If activation times out, this only warns and the test goes on; a later focus check then
        // fails instead.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        control->setFocus();
    }
};

// Plays a key script on a widget: plain characters are typed, <Name> is a key.
void play(QWidget *w, const QString &script)
{
    // Maps the names written between angle brackets in a script to Qt keys, e.g. "<End><Up>"
    // clicks End, then Up.
    static const QHash<QString, Qt::Key> keys = {
        {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down}, {"Left", Qt::Key_Left},
        {"Right", Qt::Key_Right}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End},
        {"Del", Qt::Key_Delete},  {"BS", Qt::Key_Backspace}, {"Tab", Qt::Key_Tab},
        {"Enter", Qt::Key_Return}, {"F2", Qt::Key_F2},
    };
    // Walks the script one character at a time. "20<Right>" types '2' and '0' into the widget,
    // then clicks Right on whichever widget has the focus.
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] == u'<') {
            const qsizetype end = script.indexOf(u'>', i);
            // Named keys go to the focused widget because keys like Tab or Left may have moved the
            // focus. Plain characters always go to the widget passed in.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                            keys.value(script.mid(i + 1, end - i - 1)));
            // Jumps to the closing bracket; the loop's increment then steps past it.
            i = end;
        } else {
            QTest::keyClicks(w, QString(script[i]));
        }
    }
}

// Sends an input method event that carries only a commit string, as an input method does when it
// finishes a composition. Tests use it to check whether a control takes such text at all.
void commitText(QWidget *w, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

} // namespace

// QtTest runs each private slot as a test. A slot named with _data fills the rows its namesake
// fetches, and init and cleanup run around every test function.
class TstKipEdits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pins the program clock to 2009-06-15 10:00, so "today" in the date tests is known. cleanup
    // hands SetQmClock an empty function after each test.
    void init() { SetQmClock([] { return QDateTime(QDate(2009, 6, 15), QTime(10, 0)); }); }
    void cleanup() { SetQmClock({}); }

    // ---- TKipNumEdit ----------------------------------------------------

    void filterNumKey_data()
    {
        // Columns: the allowed number of decimals, the text, the caret before and after the call,
        // one key, and whether it is let through. The caret column is checked after the call
        // because FilterNumKey takes the caret by reference and may move it.
        QTest::addColumn<uint>("dec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("digit before the separator") << 2u << "3.14" << 0 << "5" << true << 0;
        QTest::newRow("third decimal") << 2u << "3.14" << 4 << "5" << false << 4;
        QTest::newRow("decimal with room") << 2u << "3.1" << 3 << "5" << true << 3;
        QTest::newRow("three decimals allowed") << 3u << "1.25" << 4 << "7" << true << 4;
        QTest::newRow("written 1.5 with no decimals") << 0u << "1.5" << 3 << "7" << false << 3;
        // With "-12" and the caret at 0, a digit is accepted but the caret moves to 1, so the
        // digit lands behind the minus sign.
        QTest::newRow("digit goes behind the minus") << 0u << "-12" << 0 << "5" << true << 1;
        // A minus typed anywhere is accepted with the caret moved to 0, so it lands at the front.
        QTest::newRow("minus goes to the front") << 0u << "12" << 1 << "-" << true << 0;
        QTest::newRow("second minus") << 0u << "-12" << 3 << "-" << false << 3;
        QTest::newRow("separator without decimals") << 0u << "12" << 2 << "." << false << 2;
        QTest::newRow("separator with one decimal") << 1u << "12" << 2 << "." << true << 2;
        // The key is refused, yet the caret still moves from 0 to 2, just past the separator
        // already in "1.5".
        QTest::newRow("second separator jumps") << 3u << "1.5" << 0 << "." << false << 2;
        QTest::newRow("letter") << 2u << "1" << 1 << "a" << false << 1;
        QTest::newRow("blank") << 2u << "1" << 1 << " " << false << 1;
        // Control characters for copy, paste, cut, Backspace and select-all pass the filter;
        // Ctrl+Z is the one refused.
        QTest::newRow("Ctrl+C") << 0u << "1" << 1 << "\x03" << true << 1;
        QTest::newRow("Ctrl+V") << 0u << "1" << 1 << "\x16" << true << 1;
        QTest::newRow("Ctrl+X") << 0u << "1" << 1 << "\x18" << true << 1;
        QTest::newRow("Backspace") << 0u << "1" << 1 << "\b" << true << 1;
        QTest::newRow("Ctrl+Z") << 0u << "1" << 1 << "\x1a" << false << 1;
        QTest::newRow("Ctrl+A") << 0u << "1" << 1 << "\x01" << true << 1;
    }
    void filterNumKey()
    {
        QFETCH(uint, dec);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, key);
        QFETCH(bool, passes);
        QFETCH(int, caretAfter);
        // The key is passed by reference: a refused key comes back as a null QChar, and that is
        // checked next.
        QChar k = key[0];
        QCOMPARE(FilterNumKey(k, text, caret, dec), passes);
        QCOMPARE(k.isNull(), !passes);
        QCOMPARE(caret, caretAfter);
    }

    void numTyping_data()
    {
        QTest::addColumn<uint>("dec");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("start");
        // Columns: decimals, length limit, starting text, caret position, the characters typed
        // (with \b for Backspace) and the text expected.
        QTest::addColumn<int>("caret");   // -1 selects all
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("third decimal dropped") << 2u << 10 << "3.14" << 4 << "5" << "3.14";
        QTest::newRow("digit before the separator") << 2u << 10 << "3.14" << 0 << "5" << "53.14";
        QTest::newRow("minus in the middle") << 0u << 10 << "12" << 1 << "-" << "-12";
        QTest::newRow("digit in front of the minus") << 0u << 10 << "-12" << 0 << "5" << "-512";
        // With no decimals the separator is dropped, so "1.5" typed gives "15".
        QTest::newRow("no separator without decimals") << 0u << 10 << "" << 0 << "1.5" << "15";
        // One decimal: "1.25" gives "1.2", since the second decimal is refused.
        QTest::newRow("one decimal") << 1u << 10 << "" << 0 << "1.25" << "1.2";
        // Typing "." at position 0 of "1.5" moves the caret past the separator, so the following
        // "7" lands at the end: "1.75".
        QTest::newRow("separator again jumps behind it") << 2u << 10 << "1.5" << 0 << ".7" << "1.75";
        QTest::newRow("letters dropped") << 3u << 10 << "" << 0 << "12ab.3x45" << "12.345";
        QTest::newRow("max length") << 0u << 5 << "" << 0 << "1234567" << "12345";
        QTest::newRow("typing over a selection") << 2u << 10 << "3.14" << -1 << "7.25" << "7.25";
        QTest::newRow("typing over a selection at max length") << 0u << 5 << "12345" << -1 << "678" << "678";
        // The minus counts toward the limit of 5, so "-123456" stops at "-1234".
        QTest::newRow("max length after a minus") << 0u << 5 << "" << 0 << "-123456" << "-1234";
        QTest::newRow("one minus only") << 2u << 10 << "" << 0 << "--1" << "-1";
        QTest::newRow("backspace") << 2u << 10 << "3.14" << 4 << "\b\b9" << "3.9";
    }
    void numTyping()
    {
        QFETCH(uint, dec);
        QFETCH(int, maxLength);
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        // Made with new because the Host's dialog takes it over and deletes it.
        auto *edit = new TKipNumEdit;
        Host host(edit);
        // Decimals and length are set before the text, so the text is checked under the row's
        // settings.
        edit->SetDec(dec);
        edit->setMaxLength(maxLength);
        edit->setText(start);
        // The caret is put where the row says with the keys a person uses.
        if (caret < 0) {
            // Ctrl+A selects all, so the typed characters replace the whole text.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        } else {
            QTest::keyClick(edit, Qt::Key_Home);
            for (int i = 0; i < caret; ++i)
                QTest::keyClick(edit, Qt::Key_Right);
        }
        // Each character is sent as its own key press, and \b becomes a Backspace key. For "3.14"
        // with the caret at 4, "\b\b9" removes "4" and "1", then types 9: "3.9".
        for (QChar c : typed) {
            if (c == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(c));
        }
        QCOMPARE(edit->text(), result);
    }

    void numKeyPressHook()
    {
        auto *edit = new TKipNumEdit;
        Host host(edit);
        edit->SetDec(1);
        // The hook sees each typed character by reference before the number filter does. Typing
        // "19,59" with one decimal: 1 is kept, 9 is nulled, the comma becomes ".", 5 is kept and
        // the last 9 is nulled, giving "1.5".
        edit->OnKeyPress = [](QChar &key) {
            if (key == u',')
                key = u'.';       // the window takes a comma as the decimal mark
            else if (key == u'9')
                key = QChar();    // and swallows nines
        };
        QTest::keyClicks(edit, "19,59");
        QCOMPARE(edit->text(), QStringLiteral("1.5"));
    }

    void numValue()
    {
        TKipNumEdit edit;
        // A new edit allows no decimals and is right-justified, both in its own Alignment and in
        // QLineEdit's alignment flags.
        QCOMPARE(edit.Dec(), 0u);
        QCOMPARE(edit.Alignment(), taRightJustify);
        QVERIFY(edit.alignment() & Qt::AlignRight);
        edit.SetValue(1.5);   // not rounded to the decimals
        QCOMPARE(edit.text(), QStringLiteral("1.5"));
        // The sum in binary floating point is not exactly 0.3, yet the text shows 0.3. The number
        // is written out, not its raw binary digits.
        edit.SetValue(0.1 + 0.2);
        QCOMPARE(edit.text(), QStringLiteral("0.3"));
        // Value reads past surrounding blanks. Text that is not a number, or a lone minus, reads
        // as 0.
        edit.setText(QStringLiteral(" 2.5 "));
        QCOMPARE(edit.Value(), 2.5);
        edit.setText(QStringLiteral("abc"));
        QCOMPARE(edit.Value(), 0.0);
        edit.setText(QStringLiteral("-"));
        QCOMPARE(edit.Value(), 0.0);
        // SetTextChecked writes the text back as its number ("12.50" becomes "12.5") and clears
        // text that is not one, such as "1,000" with a thousands comma.
        edit.SetTextChecked(QStringLiteral("12.50"));
        QCOMPARE(edit.text(), QStringLiteral("12.5"));
        edit.SetTextChecked(QStringLiteral("1,000"));
        QCOMPARE(edit.text(), QString());
        edit.SetAlignment(taCenter);
        QVERIFY(edit.alignment() & Qt::AlignHCenter);
    }

    // A quantity or price is shown, read and so stored, multiplied and posted
    // as one number, to the program's four decimals: rounded once, from the
    // decimal text itself, halves to even.
    void numFourDecimals_data()
    {
        // "value" rows go through SetValue, which rounds what is shown. "text" rows set the text,
        // which is shown as written but read rounded to four decimals.
        QTest::addColumn<QString>("how");   // "value": SetValue; "text": the text as typed or written
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::newRow("value 0.1234567") << "value" << "0.1234567" << "0.1235" << 0.1235;
        QTest::newRow("value 0.00001") << "value" << "0.00001" << "0" << 0.0;
        QTest::newRow("value 1e-308") << "value" << "1e-308" << "0" << 0.0;
        QTest::newRow("value 1234.5678") << "value" << "1234.5678" << "1234.5678" << 1234.5678;
        QTest::newRow("value -2.00004") << "value" << "-2.00004" << "-2" << -2.0;
        QTest::newRow("text 0.1234567") << "text" << "0.1234567" << "0.1234567" << 0.1235;
        QTest::newRow("text 0.00001") << "text" << "0.00001" << "0.00001" << 0.0;
        // 0.12345 sits exactly half-way at the fifth decimal and rounds to the even fourth digit:
        // 0.1234. 0.12355 rounds up to 0.1236 for the same reason.
        QTest::newRow("text 0.12345") << "text" << "0.12345" << "0.12345" << 0.1234;
        QTest::newRow("text 0.12355") << "text" << "0.12355" << "0.12355" << 0.1236;
        // 1e-308 written as text is kept as shown but reads as 0, being below the fourth decimal.
        QTest::newRow("text 1e-308") << "text" << "1e-308" << "1e-308" << 0.0;
    }
    void numFourDecimals()
    {
        QFETCH(QString, how);
        QFETCH(QString, given);
        TKipNumEdit edit;
        if (how == "value")
            edit.SetValue(given.toDouble());
        else
            edit.setText(given);
        QTEST(edit.text(), "shown");
        QTEST(edit.Value(), "value");
        // Starts at -1, so a NumberFromText call that wrote nothing would fail the next
        // comparison.
        double read = -1;
        QVERIFY(NumberFromText(given, &read));
        QTEST(read, "value");
        // Written back as its number, the text is the four-decimal one.
        edit.SetTextChecked(given);
        QCOMPARE(edit.Value(), read);
        QCOMPARE(edit.text(), QString::number(read, 'g', 15));
    }

    // What the program writes is shown whole; the length limits only what is typed.
    void numSetValueIgnoresTypingLength_data()
    {
        QTest::addColumn<uint>("dec");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // Each value here is longer than the typing limit, e.g. "123456" is six characters against
        // a limit of 5.
        QTest::newRow("six-digit stock") << 0u << 5 << 123456.0 << "123456";
        QTest::newRow("stock with a half") << 0u << 5 << 1234.5 << "1234.5";
        QTest::newRow("stock below zero") << 0u << 5 << -12345.0 << "-12345";
        QTest::newRow("weighted price") << 3u << 8 << 1234.5678 << "1234.5678";
        QTest::newRow("five-digit price") << 3u << 8 << 12345.6789 << "12345.6789";
    }
    void numSetValueIgnoresTypingLength()
    {
        QFETCH(uint, dec);
        QFETCH(int, maxLength);
        QFETCH(double, value);
        QFETCH(QString, shown);
        auto *edit = new TKipNumEdit;
        Host host(edit);
        edit->SetDec(dec);
        edit->setMaxLength(maxLength);
        edit->SetValue(value);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->Value(), value);
        // A digit more does not fit; typed over, the limit holds.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "7");
        QCOMPARE(edit->text(), shown);
        // After select-all, ten typed nines are cut to the limit: five for the stock rows, eight
        // for the price rows.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "9999999999");
        QCOMPARE(edit->text(), QString(maxLength, u'9'));
        // SetTextChecked, like SetValue, writes the whole text past the limit.
        edit->SetTextChecked(shown);
        QCOMPARE(edit->text(), shown);
    }

    // Entered from the keyboard, by the program or as the first input of a
    // window that opens, an edit selects its text: typing replaces a proposed
    // value. A click places the cursor; coming back from another window
    // leaves the text as the user left it.
    void autoSelect_data()
    {
        // The expected text after typing "38": "38" means the old "40" was selected and replaced,
        // "4038" means the caret stayed after it, and "click" is checked on its own without
        // typing.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("result");
        // Every way of entering is run on both custom edits and on a plain QLineEdit.
        for (const char *control : {"number", "button", "line"}) {
            QTest::addRow("%s, Tab", control) << control << "Tab" << "38";
            QTest::addRow("%s, Shift+Tab", control) << control << "Backtab" << "38";
            QTest::addRow("%s, mnemonic", control) << control << "mnemonic" << "38";
            QTest::addRow("%s, the program", control) << control << "program" << "38";
            QTest::addRow("%s, a window opening", control) << control << "opening" << "38";
            QTest::addRow("%s, a click", control) << control << "click" << "click";
            QTest::addRow("%s, back from another window", control) << control << "back" << "4038";
        }
    }
    void autoSelect()
    {
        QFETCH(QString, control);
        QFETCH(QString, way);
        QFETCH(QString, result);
        QDialog window;
        auto *layout = new QHBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        // The &L gives the label the mnemonic Alt+L; as the edit's buddy, the label passes the
        // focus to the edit when Alt+L is pressed.
        auto *label = new QLabel(QStringLiteral("数量(&L)"), &window);
        QLineEdit *edit = control == "number" ? new TKipNumEdit(&window)
                          : control == "button" ? new TKipBtnEdit(&window)
                                                : new QLineEdit(&window);
        auto *after = new QLineEdit(&window);
        label->setBuddy(edit);
        // Layout order differs from focus order on purpose: the tab chain set next makes the edit
        // first, and wraps from after back to the edit.
        for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(edit), static_cast<QWidget *>(before),
                           static_cast<QWidget *>(after)})
            layout->addWidget(w);
        // Tab from after and Backtab from before both land on the edit.
        window.setTabOrder(edit, before);
        window.setTabOrder(before, after);
        window.setTabOrder(after, edit);
        // Set before the window is shown, so the "opening" row sees the text already there.
        edit->setText(QStringLiteral("40"));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The edit is first in the tab chain, so showing the dialog gives it the focus with no
        // further step.
        if (way == "opening") {
            QCOMPARE(QApplication::focusWidget(), edit);   // the first input
        } else if (way == "Tab" || way == "Backtab") {
            (way == "Tab" ? after : before)->setFocus();
            QTest::keyClick(QApplication::focusWidget(), way == "Tab" ? Qt::Key_Tab : Qt::Key_Backtab);
        } else if (way == "mnemonic") {
            before->setFocus();
            QTest::keyClick(before, Qt::Key_L, Qt::AltModifier);
        } else if (way == "program") {
            before->setFocus();
            edit->setFocus();
        } else if (way == "click") {
            before->setFocus();
            // Clicks 4 pixels in from the left edge, at mid-height.
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        } else if (way == "back") {
            // End leaves the caret after "40" with nothing selected. Switching to another
            // top-level window and back must keep that, so "38" is appended.
            QTest::keyClick(edit, Qt::Key_End);
            QWidget other;
            other.show();
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QApplication::setActiveWindow(&window);
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        QCOMPARE(QApplication::focusWidget(), edit);
        // A click must leave nothing selected and the caret where the click hit, so no typing is
        // checked for it.
        if (way == "click") {
            QVERIFY(!edit->hasSelectedText());
            QCOMPARE(edit->cursorPosition(), edit->cursorPositionAt(QPoint(4, edit->height() / 2)));
            return;
        }
        QTest::keyClicks(edit, "38");
        QCOMPARE(edit->text(), result);
    }

    void ctrlASelectsAll_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("number") << "number";
        QTest::newRow("button") << "button";
    }
    void ctrlASelectsAll()
    {
        QFETCH(QString, control);
        // Only the two custom edits are checked here.
        QLineEdit *edit = control == "number" ? static_cast<QLineEdit *>(new TKipNumEdit) : new TKipBtnEdit;
        Host host(edit);
        QTest::keyClicks(edit, "125");
        // After Ctrl+A, typing "7" replaces the whole selection, so "125" becomes "7".
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("125"));
        QTest::keyClicks(edit, "7");
        QCOMPARE(edit->text(), QStringLiteral("7"));
    }

    void cleanPastedNumber_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<uint>("dec");
        QTest::addColumn<QString>("result");
        // Columns: clipboard text, length limit, decimals, and the cleaned result. For "a1b2.345c"
        // with 2 decimals, the letters drop, 1 and 2 are kept, then the separator, 3 and 4; the
        // third decimal 5 is dropped: "12.34".
        QTest::newRow("letters around") << "a1b2.345c" << 0 << 2u << "12.34";
        QTest::newRow("no decimals skips the separator") << "1.5" << 0 << 0u << "15";
        QTest::newRow("later separators skipped") << "1.2.3" << 0 << 2u << "1.23";
        QTest::newRow("three decimals") << "12.3456" << 0 << 3u << "12.345";
        // A minus is kept only where it can lead the result: "-12-3" gives "-123", and "x-5" gives
        // "-5" because the skipped x leaves the minus first.
        QTest::newRow("minus only in front") << "-12-3" << 0 << 0u << "-123";
        QTest::newRow("minus after skipped text") << "x-5" << 0 << 0u << "-5";
        // A limit of 0 cuts nothing in these rows, while 4 cuts "123456" to "1234".
        QTest::newRow("max length") << "123456" << 4 << 0u << "1234";
        // Currency signs, the thousands comma and trailing characters are dropped, and both
        // decimals are kept: "1234.50".
        QTest::newRow("money text") << "¥1,234.50元" << 0 << 2u << "1234.50";
        QTest::newRow("nothing numeric") << "abc" << 0 << 2u << "";
    }
    void cleanPastedNumber()
    {
        QFETCH(QString, clip);
        QFETCH(int, maxLength);
        QFETCH(uint, dec);
        QFETCH(QString, result);
        QCOMPARE(CleanPastedNumber(clip, maxLength, dec), result);
    }

    void numPastePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("dec");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("result");
        // Each of the four paste paths gets the same four clipboard texts.
        for (const char *path : {"Ctrl+V", "Shift+Ins", "context menu", "middle click"}) {
            QTest::addRow("%s, 2 decimals", path) << path << 2u << "a1b2.345c" << "12.34";
            QTest::addRow("%s, no decimals", path) << path << 0u << "x-7.5" << "-75";
            QTest::addRow("%s, 3 decimals", path) << path << 3u << "0.12345" << "0.123";
            QTest::addRow("%s, no number", path) << path << 2u << "abc" << "";
        }
    }
    void numPastePaths()
    {
        QFETCH(QString, path);
        QFETCH(uint, dec);
        QFETCH(QString, clip);
        QFETCH(QString, result);
        QClipboard *cb = QGuiApplication::clipboard();
        // A middle click pastes from the selection clipboard, which only some platforms have.
        if (path == "middle click" && !cb->supportsSelection())
            QSKIP("no selection clipboard on this platform");
        auto *edit = new TKipNumEdit;
        Host host(edit);
        edit->SetDec(dec);
        // Starts from "9" with the caret after it and the modified flag cleared. The results do
        // not contain the 9, so a paste replaces the whole text, leaves the caret at 0 and sets
        // modified.
        edit->setText(QStringLiteral("9"));
        edit->setModified(false);
        edit->setCursorPosition(1);
        // Middle-click rows fill the selection clipboard; the others fill the normal one.
        cb->setText(clip, path == "middle click" ? QClipboard::Selection : QClipboard::Clipboard);

        if (path == "Ctrl+V") {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (path == "Shift+Ins") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (path == "context menu") {
            // The caller owns the menu that createContextMenu returns; the unique_ptr deletes it.
            std::unique_ptr<QMenu> menu(edit->createContextMenu());
            // Finds QLineEdit's standard Paste action by its object name and triggers it as a menu
            // click would.
            auto *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
            QVERIFY(paste && paste->isEnabled());
            paste->trigger();
        } else {
            QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(5, 5));
        }
        QCOMPARE(edit->text(), result);
        QVERIFY(edit->isModified());
        QCOMPARE(edit->cursorPosition(), 0);
    }

    // A read-only edit ignores Ctrl+V and offers the Paste action only disabled.
    void numPasteIgnoredWhenReadOnly()
    {
        auto *edit = new TKipNumEdit;
        Host host(edit);
        edit->setText(QStringLiteral("9"));
        edit->setReadOnly(true);
        QGuiApplication::clipboard()->setText(QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("9"));
        std::unique_ptr<QMenu> menu(edit->createContextMenu());
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("edit-paste"))->isEnabled());
    }

    void numTakesNoInputMethodText()
    {
        auto *edit = new TKipNumEdit;
        Host host(edit);
        edit->setText(QStringLiteral("1"));
        // The edit must have input method support off, and still off after a read-only round trip
        // through QLineEdit's setReadOnly.
        QVERIFY(!edit->testAttribute(Qt::WA_InputMethodEnabled));
        edit->setReadOnly(true);
        edit->setReadOnly(false);
        QVERIFY(!edit->testAttribute(Qt::WA_InputMethodEnabled));
        // A full-width digit, a Chinese character and a digit committed together change nothing:
        // the text stays "1". Drops are refused too.
        commitText(edit, QStringLiteral("２中3"));
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QVERIFY(!edit->acceptDrops());
    }

    // ---- Enter belongs to the dialog unless a control claims it ----------

    void enterReachesDefaultButton_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pressed");
        // Enter goes to the dialog's default button for each control except an empty button edit,
        // which keeps the key (see btnKeys).
        QTest::newRow("number edit") << "num" << "1" << true;
        QTest::newRow("date edit") << "date" << "" << true;
        QTest::newRow("button edit with text") << "btn" << "abc" << true;
        QTest::newRow("empty button edit") << "btn" << "" << false;
    }
    void enterReachesDefaultButton()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(bool, pressed);
        QWidget *w = nullptr;
        if (control == "num")
            w = new TKipNumEdit;
        else if (control == "date")
            w = new TKipDateEdit;
        else
            w = new TKipBtnEdit;
        // Only QLineEdit controls get the row's text; the date row has none to give.
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->setText(text);
        Host host(w);
        QSignalSpy clicked(host.ok, &QPushButton::clicked);
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(clicked.count(), pressed ? 1 : 0);
    }

    // ---- TKipBtnEdit ------------------------------------------------------

    void btnKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("hotF2");
        QTest::addColumn<bool>("hotEnt");
        QTest::addColumn<int>("dblClicks");
        QTest::addColumn<bool>("keyDownSeen");
        // Columns: text, key, the F2 and Enter hot-key switches, OnDblClick emissions, and whether
        // OnKeyDown was handed that key.
        QTest::newRow("Enter in the empty edit") << "" << int(Qt::Key_Return) << true << true << 1 << false;
        // In an empty edit, Enter or keypad Enter with the Enter hot key on emits OnDblClick, and
        // OnKeyDown is not handed the key.
        QTest::newRow("keypad Enter") << "" << int(Qt::Key_Enter) << true << true << 1 << false;
        // With text, or with the hot key off, Enter emits nothing and is handed to OnKeyDown.
        QTest::newRow("Enter with text") << "abc" << int(Qt::Key_Return) << true << true << 0 << true;
        QTest::newRow("Enter hot key off") << "" << int(Qt::Key_Return) << true << false << 0 << true;
        // F2 emits OnDblClick even with text, and is still handed to OnKeyDown. With the F2 hot
        // key off it only reaches OnKeyDown.
        QTest::newRow("F2") << "abc" << int(Qt::Key_F2) << true << true << 1 << true;
        QTest::newRow("F2 hot key off") << "" << int(Qt::Key_F2) << false << true << 0 << true;
        QTest::newRow("other key") << "" << int(Qt::Key_Down) << true << true << 0 << true;
    }
    void btnKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(bool, hotF2);
        QFETCH(bool, hotEnt);
        QFETCH(int, dblClicks);
        QFETCH(bool, keyDownSeen);
        auto *edit = new TKipBtnEdit;
        Host host(edit);
        edit->setText(text);
        edit->SetHotKey_F2(hotF2);
        edit->SetHotKey_Ent(hotEnt);
        QSignalSpy dbl(edit, &TKipBtnEdit::OnDblClick);
        bool seen = false;
        // Captures seen by reference; it records whether the last key handed to the hook was the
        // row's key.
        edit->OnKeyDown = [&](int &k, Qt::KeyboardModifiers) { seen = k == key; };
        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(dbl.count(), dblClicks);
        QCOMPARE(seen, keyDownSeen);
        // No key here may change the text.
        QCOMPARE(edit->text(), text);
    }

    // With nothing connected to OnDblClick, Enter in the empty edit still emits no returnPressed,
    // leaves the text empty and keeps the focus.
    void btnEnterWithoutHandlerDoesNothing()
    {
        auto *edit = new TKipBtnEdit;
        Host host(edit);
        QSignalSpy returned(edit, &QLineEdit::returnPressed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(returned.count(), 0);
        QCOMPARE(edit->text(), QString());
        QVERIFY(edit->hasFocus());
    }

    void btnKeyDownSwallows()
    {
        auto *edit = new TKipBtnEdit;
        Host host(edit);
        // Setting the key to 0 swallows it: of "abc" only "bc" arrives.
        edit->OnKeyDown = [](int &k, Qt::KeyboardModifiers) {
            if (k == Qt::Key_A)
                k = 0;
        };
        QTest::keyClicks(edit, "abc");
        QCOMPARE(edit->text(), QStringLiteral("bc"));
    }

    void btnClick_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("dblClicks");
        QTest::newRow("focuses and asks") << true << 1;
        QTest::newRow("disabled edit") << false << 0;
    }
    // Clicking the button on an enabled edit moves the focus from the other field to the edit and
    // emits OnDblClick once. On a disabled edit, whose child button is disabled with it, neither
    // happens.
    void btnClick()
    {
        QFETCH(bool, enabled);
        QFETCH(int, dblClicks);
        auto *edit = new TKipBtnEdit;
        Host host(edit);
        edit->setEnabled(enabled);
        host.other->setFocus();
        QVERIFY(host.other->hasFocus());
        QSignalSpy dbl(edit, &TKipBtnEdit::OnDblClick);
        QTest::mouseClick(edit->Button(), Qt::LeftButton);
        QCOMPARE(edit->hasFocus(), enabled);
        QCOMPARE(dbl.count(), dblClicks);
    }

    void btnDoubleClick()
    {
        auto *edit = new TKipBtnEdit;
        Host host(edit);
        QSignalSpy dbl(edit, &TKipBtnEdit::OnDblClick);
        // A double click on the text area, away from the button, also emits OnDblClick once.
        QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dbl.count(), 1);
    }

    void btnLayout_data()
    {
        QTest::addColumn<int>("btnSize");
        QTest::addColumn<int>("side");
        // Columns: the size asked for and the expected side of the square button. Size 0 uses the
        // edit height less 4, i.e. 20 for a 24-pixel edit. 16 gives 12. Sizes below 10, or not
        // below the height, fall back to 20.
        QTest::newRow("edit height") << 0 << 20;
        QTest::newRow("own size") << 16 << 12;
        QTest::newRow("below 10 ignored") << 9 << 20;
        QTest::newRow("not below the height ignored") << 24 << 20;
    }
    void btnLayout()
    {
        QFETCH(int, btnSize);
        QFETCH(int, side);
        TKipBtnEdit edit;
        edit.resize(120, 24);
        edit.show();
        edit.SetBtnSize(btnSize);
        // The panel sits 2 pixels in from the bottom-right corner: for side 12 it is at x 106, y
        // 10. The button fills the panel, and the right text margin equals the side so text stops
        // before it.
        QCOMPARE(edit.ButtonPanel()->geometry(), QRect(120 - 2 - side, 24 - 2 - side, side, side));
        QCOMPARE(edit.Button()->geometry(), QRect(0, 0, side, side));
        QCOMPARE(edit.textMargins().right(), side);
        // After widening to 150 the panel moves to x 128 for side 20.
        edit.resize(150, 24);   // follows every resize
        QCOMPARE(edit.ButtonPanel()->x(), 150 - 2 - side);
        // The button shows an arrow cursor and takes no focus, so clicking it leaves the focus
        // with the edit.
        QCOMPARE(edit.Button()->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(edit.Button()->focusPolicy(), Qt::NoFocus);
    }

    void btnTakesInputMethodText()
    {
        auto *edit = new TKipBtnEdit;
        Host host(edit);
        // Unlike the number edit, the button edit takes committed input method text and appends it
        // to what is there.
        edit->setText(QStringLiteral("阿"));
        commitText(edit, QStringLiteral("莫西林"));
        QCOMPARE(edit->text(), QStringLiteral("阿莫西林"));
    }

    // ---- TKipDateEdit -----------------------------------------------------

    void dateTyping_data()
    {
        // Columns: value type, starting value, lower and upper bound, read-only, key script,
        // expected value, current part (0 year, 1 month, 2 day) and the digits still pending.
        QTest::addColumn<int>("valueType");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("minDate");
        QTest::addColumn<QString>("maxDate");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("typed");
        // The value types are held as int for the data column and converted back in the test.
        const int date = dvtDate, period = dvtPeriod, year = dvtYear;
        // Builds a row with no bounds and not read-only; typed defaults to no pending digits.
        auto row = [&](const char *name, int type, const char *start, const char *script,
                       const char *value, int part, const char *typed = "") {
            QTest::newRow(name) << type << start << "" << "" << false << script << value << part
                                << typed;
        };
        // typing, part by part
        row("a whole date typed", date, "", "2009531", "2009.05.31", 2);
        row("month 2 jumps to the day at once", date, "", "20092", "2009.02", 2);
        // A 1 may begin 10, 11 or 12, so it stays pending in the month part. Likewise a day digit
        // 3 waits, while 4 is taken at once.
        row("month 1 waits for a second digit", date, "", "20091", "2009", 1, "1");
        row("month 1 then 2", date, "", "200912", "2009.12", 2);
        row("day 4 is taken at once", date, "", "2009054", "2009.05.04", 2);
        row("day 3 waits", date, "", "2009053", "2009.05", 2, "3");
        // Day 39 in April is held to 30; month 13 becomes 12 and 00 becomes 01.
        row("day beyond the month clamps", date, "", "20090439", "2009.04.30", 2);
        row("month 13 is December", date, "", "200913", "2009.12", 2);
        row("month 00 is January", date, "", "200900", "2009.01", 2);
        // Typing a new year over a full date keeps its month and day and moves on to the month
        // part.
        row("a new year over a date", date, "2009.05.31", "2010", "2010.05.31", 1);
        // Right commits the pending "20" as the year 2000.
        row("short year taken by Right", date, "", "20<Right>", "2000", 1);
        row("typed year 0 is year 1", date, "", "0000", "0001", 1);
        row("period field stops at the month", period, "", "20095", "2009.05", 1);
        row("year field stops at the year", year, "", "2009", "2009", 0);
        // moving between parts
        row("Left commits and goes back", date, "", "20095<Left>", "2009.05", 1);
        row("Home from the day", date, "2009.05.31", "<End><Home>", "2009.05.31", 0);
        row("End to the day", date, "2009.05.31", "<End>", "2009.05.31", 2);
        // End stops at the month while there is no month, and in a period field, which has no day
        // part.
        row("no day part without a month", date, "2009", "<End>", "2009", 1);
        row("period field has no day part", period, "2009.05", "<End>", "2009.05", 1);
        // stepping
        row("Up on 31 January", date, "2009.01.31", "<End><Up>", "2009.02.01", 2);
        row("Down on 1 March", date, "2009.03.01", "<End><Down>", "2009.02.28", 2);
        row("Up on December", date, "2009.12.15", "<Right><Up>", "2010.01.15", 1);
        row("Down on January", date, "2009.01.15", "<Right><Down>", "2008.12.15", 1);
        // Stepping the month holds the day inside the new month: 31 January plus one month is 28
        // February.
        row("Up on the month keeps the day inside", date, "2009.01.31", "<Right><Up>", "2009.02.28", 1);
        row("Up on the year", date, "2009.05.31", "<Up>", "2010.05.31", 0);
        row("Up on an empty year", date, "", "<Up>", "2001", 0);
        // The four typed digits finish the year and move to the month. Up on the empty month gives
        // 02.
        row("Up commits typing first", date, "", "2009<Up>", "2009.02", 1);
        // Years stay within 1 to 9999. At the lowest month of year 1, Down gives 0001.01.01 and
        // stops there.
        row("Up on the year 9999", date, "9999.05.31", "<Up>", "9999.05.31", 0);
        row("Down on the year 1", date, "0001.05.31", "<Down>", "0001.05.31", 0);
        row("Down on January of year 1", date, "0001.01.15", "<Right><Down>", "0001.01.01", 1);
        row("Up on the last day", date, "9999.12.31", "<End><Up>", "9999.12.31", 2);
        // deleting
        row("Delete in the year empties", date, "2009.05.31", "<Del>", "", 0);
        row("Backspace in the month", date, "2009.05.31", "<Right><BS>", "2009", 1);
        row("Delete in the day", date, "2009.05.31", "<End><Del>", "2009.05", 2);
        // bounds
        QTest::newRow("above a full upper bound")
            << date << "2009.05.31" << "" << "2009.04.15" << false << "2010" << "2009.04.15" << 1 << "";
        QTest::newRow("above a year bound")
            << date << "2009.05.31" << "" << "2009" << false << "2010" << "2009.05.31" << 1 << "";
        // Typing 2008 with the lower bound 2009.01.01 gives that bound.
        QTest::newRow("below the lower bound")
            << date << "2009.05.31" << "2009.01.01" << "" << false << "2008" << "2009.01.01" << 1 << "";
        QTest::newRow("Up stops at the upper bound")
            << date << "2009.04.15" << "" << "2009.04.15" << false << "<End><Up>" << "2009.04.15" << 2 << "";
        // read-only
        QTest::newRow("read-only takes no digits")
            << date << "2009.05.31" << "" << "" << true << "2010" << "2009.05.31" << 0 << "";
        QTest::newRow("read-only neither steps nor deletes")
            << date << "2009.05.31" << "" << "" << true << "<Up><Right><Del>" << "2009.05.31" << 1 << "";
    }
    void dateTyping()
    {
        QFETCH(int, valueType);
        QFETCH(QString, start);
        QFETCH(QString, minDate);
        QFETCH(QString, maxDate);
        QFETCH(bool, readOnly);
        QFETCH(QString, script);
        QFETCH(QString, value);
        QFETCH(int, part);
        QFETCH(QString, typed);
        auto *edit = new TKipDateEdit;
        // Type and bounds are set before the value, and all before Host, so entering the field
        // happens on the final setup.
        edit->SetValueType(TDateValueType(valueType));
        edit->SetMaxDate(maxDate);
        edit->SetMinDate(minDate);
        edit->SetValue(start);   // a window's value is not held by the bounds
        edit->SetReadOnly(readOnly);
        Host host(edit);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->CurrentPart(), 0);   // entering selects the year
        play(edit, script);
        QCOMPARE(edit->Value(), value);
        QCOMPARE(edit->CurrentPart(), part);
        // Digits typed but not yet taken into a part.
        QCOMPARE(edit->TypedText(), typed);
    }

    void dateShowsTypedDigits()
    {
        auto *edit = new TKipDateEdit;
        Host host(edit);
        // Ten cells in the form yyyy.mm.dd. Pending digits sit at the right of their part: "20"
        // shows as "  20", and the waiting month 1 as " 1".
        QCOMPARE(edit->ShownText(), QStringLiteral("    .  .  "));
        QTest::keyClicks(edit, "20");
        QCOMPARE(edit->ShownText(), QStringLiteral("  20.  .  "));
        QTest::keyClicks(edit, "091");
        QCOMPARE(edit->ShownText(), QStringLiteral("2009. 1.  "));
        edit->SetValueType(dvtPeriod);
        // A period field shows seven cells and no day.
        QCOMPARE(edit->ShownText(), QStringLiteral("2009. 1"));
    }

    void dateLeaving_data()
    {
        QTest::addColumn<int>("valueType");
        QTest::addColumn<QString>("maxDate");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        // today is 2009.06.15
        QTest::newRow("empty date field shows today") << int(dvtDate) << "" << "" << "2009.06.15";
        // The empty flag added to a date field lets it be left empty.
        QTest::newRow("empty allowed") << int(dvtDate | dvtEmpty) << "" << "" << "";
        QTest::newRow("year only") << int(dvtDate) << "" << "2008" << "2008.06.15";
        QTest::newRow("year and month") << int(dvtDate) << "" << "20085" << "2008.05.15";
        QTest::newRow("pending day committed") << int(dvtDate) << "" << "2008053" << "2008.05.03";
        QTest::newRow("pending year committed") << int(dvtDate) << "" << "20" << "2000.06.15";
        // Combining the date and period flags lets a date field end at the month.
        QTest::newRow("period may end at the month") << int(dvtDate | dvtPeriod) << "" << "20085" << "2008.05";
        QTest::newRow("empty period field") << int(dvtPeriod) << "" << "" << "2009.06";
        QTest::newRow("empty year field") << int(dvtYear) << "" << "" << "2009";
        // Today is held to the upper bound 2009.01.31.
        QTest::newRow("today held by the upper bound") << int(dvtDate) << "2009.01.31" << "" << "2009.01.31";
    }
    void dateLeaving()
    {
        QFETCH(int, valueType);
        QFETCH(QString, maxDate);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        auto *edit = new TKipDateEdit;
        edit->SetValueType(TDateValueType(valueType));
        edit->SetMaxDate(maxDate);
        Host host(edit);
        // OnExit must be emitted once for the Tab out.
        QSignalSpy exits(edit, &TKipDateEdit::OnExit);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(host.other->hasFocus());
        QCOMPARE(edit->Value(), value);
        QCOMPARE(edit->TypedText(), QString());
        QCOMPARE(exits.count(), 1);
    }

    void dateReadOnlyIsNotCompleted()
    {
        auto *edit = new TKipDateEdit;
        // A read-only field left by Tab is not filled with today.
        edit->SetReadOnly(true);
        Host host(edit);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->Value(), QString());
    }

    void dateSwitchingWindowsKeepsTyping()
    {
        auto *edit = new TKipDateEdit;
        Host host(edit);
        QTest::keyClicks(edit, "20");
        // The focus-out that switching windows sends: pending "20" stays pending, and no value is
        // made.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit, &out);
        QCOMPARE(edit->TypedText(), QStringLiteral("20"));
        QCOMPARE(edit->Value(), QString());
    }

    void datePaste_data()
    {
        QTest::addColumn<int>("valueType");
        QTest::addColumn<QString>("maxDate");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("value");
        // A paste must be in the full form yyyy.mm.dd: "2009.4.1", a 30 February, year 0000 and
        // letters are ignored. Longer text is cut to the date, and bounds are not applied.
        QTest::newRow("a date") << int(dvtDate) << "" << "2009.04.01" << "2009.04.01";
        QTest::newRow("30 February ignored") << int(dvtDate) << "" << "2009.02.30" << "";
        QTest::newRow("longer text cut") << int(dvtDate) << "" << "2009.04.01 12:00" << "2009.04.01";
        QTest::newRow("short form ignored") << int(dvtDate) << "" << "2009.4.1" << "";
        QTest::newRow("year 0 ignored") << int(dvtDate) << "" << "0000.01.01" << "";
        QTest::newRow("no number ignored") << int(dvtDate) << "" << "abcd.01.01" << "";
        QTest::newRow("bounds not applied") << int(dvtDate) << "2009" << "2010.01.01" << "2010.01.01";
        // A year field takes the year of a pasted date; a period field takes yyyy.mm but refuses
        // month 13.
        QTest::newRow("year field") << int(dvtYear) << "" << "2010.05.06" << "2010";
        QTest::newRow("year field, year 0") << int(dvtYear) << "" << "0000" << "";
        QTest::newRow("period field") << int(dvtPeriod) << "" << "2010.05" << "2010.05";
        QTest::newRow("period field, month 13") << int(dvtPeriod) << "" << "2010.13" << "";
    }
    void datePaste()
    {
        QFETCH(int, valueType);
        QFETCH(QString, maxDate);
        QFETCH(QString, clip);
        QFETCH(QString, value);
        // Runs once with Ctrl+V and once with Shift+Insert. Each pass builds its own edit and
        // Host, which are gone at the end of the pass.
        for (bool shiftIns : {false, true}) {
            auto *edit = new TKipDateEdit;
            edit->SetValueType(TDateValueType(valueType));
            edit->SetMaxDate(maxDate);
            Host host(edit);
            QGuiApplication::clipboard()->setText(clip);
            if (shiftIns)
                QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
            else
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->Value(), value);
        }
    }

    void dateCopyCut()
    {
        auto *edit = new TKipDateEdit;
        edit->SetValue(QStringLiteral("2009.05.31"));
        Host host(edit);
        QClipboard *cb = QGuiApplication::clipboard();
        // Ctrl+C copies the value. A read-only Ctrl+X copies but keeps the value, and a read-only
        // Ctrl+V is ignored. A writable Ctrl+X copies and empties the field.
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(cb->text(), QStringLiteral("2009.05.31"));
        cb->clear();
        edit->SetReadOnly(true);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(cb->text(), QStringLiteral("2009.05.31"));
        QCOMPARE(edit->Value(), QStringLiteral("2009.05.31"));
        QGuiApplication::clipboard()->setText(QStringLiteral("2001.01.01"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->Value(), QStringLiteral("2009.05.31"));
        edit->SetReadOnly(false);
        cb->clear();
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(cb->text(), QStringLiteral("2009.05.31"));
        QCOMPARE(edit->Value(), QString());
    }

    void dateBounds()
    {
        TKipDateEdit edit;
        edit.SetValue(QStringLiteral("2009.05.31"));
        // The bound is written in full form and held inside its month, 2009.2.30 becoming
        // 2009.02.28. The value is pulled down to it.
        edit.SetMaxDate(QStringLiteral("2009.2.30"));
        QCOMPARE(edit.MaxDate(), QStringLiteral("2009.02.28"));
        QCOMPARE(edit.Value(), QStringLiteral("2009.02.28"));
        // A lower bound past the upper one takes the upper one along.
        edit.SetMinDate(QStringLiteral("2010"));
        QCOMPARE(edit.MinDate(), QStringLiteral("2010"));
        QCOMPARE(edit.MaxDate(), QStringLiteral("2010"));
        QCOMPARE(edit.Value(), QStringLiteral("2010.02.28"));
        // Here it goes the other way: an upper bound below the lower one takes the lower one
        // along, and the value moves to December, keeping day 28.
        edit.SetMaxDate(QStringLiteral("2009.12"));
        QCOMPARE(edit.MinDate(), QStringLiteral("2009.12"));
        QCOMPARE(edit.Value(), QStringLiteral("2009.12.28"));
        // An empty bound removes it.
        edit.SetMaxDate(QString());
        QCOMPARE(edit.MaxDate(), QString());
        // Writing the value from a window is not held by the bounds.
        edit.SetValue(QString());
        QCOMPARE(edit.Value(), QString());
        // Setting a bound does apply to the current value: the empty value becomes 2008.01.01.
        edit.SetMinDate(QStringLiteral("2008.1.1"));
        QCOMPARE(edit.Value(), QStringLiteral("2008.01.01"));
    }

    void dateValueAndChange()
    {
        TKipDateEdit edit;
        QCOMPARE(edit.ValueType(), TDateValueType(dvtDate));
        // PartCount is the index of the last part, 2 for a full date.
        QCOMPARE(edit.PartCount(), 2);
        // OnChange is emitted only when the value really changes, which also sets Modified;
        // setting the same date again emits nothing.
        QSignalSpy changes(&edit, &TKipDateEdit::OnChange);
        edit.SetValue(QStringLiteral("2009.05.31"));
        QCOMPARE(changes.count(), 1);
        QVERIFY(edit.Modified());
        edit.SetValue(QStringLiteral("2009.05.31"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(edit.YearText(), QStringLiteral("2009"));
        QCOMPARE(edit.MonthText(), QStringLiteral("05"));
        QCOMPARE(edit.DayText(), QStringLiteral("31"));
        edit.SetValue(QStringLiteral("20  .5 .  "));   // parts lose trailing blanks only
        // "20" becomes the year 2000, "5 " the month 05, and the blank day is dropped.
        QCOMPARE(edit.Value(), QStringLiteral("2000.05"));
        edit.SetShortValue(QString());
        QCOMPARE(edit.Value(), QString());
        // A short value keeps the two-digit year as its text "09", which a period field then shows
        // as 0900.05.
        edit.SetShortValue(QStringLiteral("09.05.31"));
        QCOMPARE(edit.YearText(), QStringLiteral("09"));
        QCOMPARE(edit.DayText(), QStringLiteral("31"));
        edit.SetValueType(dvtPeriod);
        QCOMPARE(edit.Value(), QStringLiteral("0900.05"));
        edit.SetValue(QStringLiteral("2009.05.31"));
        QCOMPARE(edit.DayText(), QString());   // a period field keeps no day
    }

    void dateMouseSelectsPart_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("part");
        // Cells of "2009.05.31": 0 to 3 year, 4 separator, 5 and 6 month, 7 separator, 8 and 9
        // day. A separator cell selects the part before it.
        QTest::newRow("year") << 2 << 0;
        QTest::newRow("separator after the year") << 4 << 0;
        QTest::newRow("month") << 6 << 1;
        QTest::newRow("separator after the month") << 7 << 1;
        QTest::newRow("day") << 9 << 2;
    }
    void dateMouseSelectsPart()
    {
        QFETCH(int, cell);
        QFETCH(int, part);
        auto *edit = new TKipDateEdit;
        edit->SetValue(QStringLiteral("2009.05.31"));
        Host host(edit);
        host.other->setFocus();
        // The middle of a cell, measured from the content's left edge plus one pixel, as the cells
        // are painted.
        const int x = edit->contentsRect().left() + 1 + cell * edit->CellWidth() + edit->CellWidth() / 2;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->CurrentPart(), part);
    }

    void dateWheelSteps()
    {
        auto *edit = new TKipDateEdit;
        edit->SetValue(QStringLiteral("2009.05.31"));
        Host host(edit);
        auto wheel = [&](int dy) {
            // Angle delta 120, one notch in Qt's eighths of a degree, is sent straight to the
            // edit; the pixel delta is left empty.
            QWheelEvent e(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(edit, &e);
        };
        // The focused field is in the year part, so each notch steps the year by one.
        wheel(120);
        QCOMPARE(edit->Value(), QStringLiteral("2010.05.31"));
        wheel(-120);
        wheel(-120);
        QCOMPARE(edit->Value(), QStringLiteral("2008.05.31"));
        host.other->setFocus();
        edit->SetValue(QStringLiteral("2009.05.31"));
        wheel(120);   // an unfocused field does not step
        QCOMPARE(edit->Value(), QStringLiteral("2009.05.31"));
    }

    void dateDoubleClickEvents()
    {
        auto *edit = new TKipDateEdit;
        Host host(edit);
        QSignalSpy dbl(edit, &TKipDateEdit::OnDblClick);
        // F2 and a double click each emit OnDblClick once.
        QTest::keyClick(edit, Qt::Key_F2);
        QCOMPARE(dbl.count(), 1);
        QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dbl.count(), 2);
    }

    void dateKeyHooks()
    {
        auto *edit = new TKipDateEdit;
        edit->SetValue(QStringLiteral("2009.05.31"));
        Host host(edit);
        // OnKeyDown setting Up to 0 stops the step. OnKeyPress turning x into 1 makes "x998" the
        // year 1998, with month and day kept.
        edit->OnKeyDown = [](int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Up)
                key = 0;
        };
        edit->OnKeyPress = [](QChar &key) {
            if (key == u'x')
                key = u'1';   // a window may turn a key into a digit
        };
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->Value(), QStringLiteral("2009.05.31"));
        QTest::keyClicks(edit, "x998");
        QCOMPARE(edit->Value(), QStringLiteral("1998.05.31"));
    }

    void dateInputMethodDigits()
    {
        auto *edit = new TKipDateEdit;
        Host host(edit);
        // Unlike the number edit, the date edit takes input method text. Digits are typed, "中" is
        // ignored, and "05" fills the month, leaving the day current.
        QVERIFY(edit->testAttribute(Qt::WA_InputMethodEnabled));
        commitText(edit, QStringLiteral("2009"));
        commitText(edit, QStringLiteral("中"));
        commitText(edit, QStringLiteral("05"));
        QCOMPARE(edit->Value(), QStringLiteral("2009.05"));
        QCOMPARE(edit->CurrentPart(), 2);
    }

    void datePaintsCurrentPart()
    {
        auto *edit = new TKipDateEdit;
        edit->SetValue(QStringLiteral("2009.05.31"));
        Host host(edit);
        // Month is the current part, so its first cell, 5, should show the mark colour.
        edit->GoToPart(1);
        auto cellCorner = [&](int cell) {
            const QImage img = edit->grab().toImage();
            const qreal dpr = img.devicePixelRatio();
            // The cell's first pixel column and text row hold no glyph.
            const QRect cr = edit->contentsRect();
            const QPoint p(cr.left() + 1 + cell * edit->CellWidth(),
                           cr.top() + (cr.height() - edit->TextHeight()) / 2);
            // The grabbed image is in device pixels, so the logical point is scaled by its pixel
            // ratio.
            return img.pixelColor(p * dpr);
        };
        // The focused current part is marked dark blue, and the year cell shows the field colour.
        // On a dark-blue field the mark turns red.
        QCOMPARE(cellCorner(5), QColor(Qt::darkBlue));
        QCOMPARE(cellCorner(0), edit->Color());
        edit->SetColor(Qt::darkBlue);   // the mark stays visible on a navy field
        QCOMPARE(cellCorner(5), QColor(Qt::red));
        host.other->setFocus();
        QCOMPARE(cellCorner(5), QColor(Qt::darkBlue));   // no mark without the focus
        QCOMPARE(cellCorner(0), QColor(Qt::darkBlue));
    }

    void dateSize()
    {
        TKipDateEdit edit;
        const QFontMetrics fm(edit.font());
        const int tw = fm.horizontalAdvance(QStringLiteral("8888888888"));
        // The cell width is the width of ten eights divided by ten, rounded up: 75 pixels gives 8.
        QCOMPARE(edit.CellWidth(), (tw + 9) / 10);
        // Width is 4 pixels before the cells and 2 after, and height likewise around one text
        // line. A year field is four cells wide.
        QCOMPARE(edit.width(), 4 + 10 * edit.CellWidth() + 2);   // the cells as painted
        QCOMPARE(edit.height(), 4 + fm.height() + 2);
        edit.SetValueType(dvtYear);
        QCOMPARE(edit.width(), 4 + 4 * edit.CellWidth() + 2);
        // With auto size off, the height set by hand survives a change of value type.
        edit.SetAutoSize(false);
        edit.resize(edit.width(), 40);
        edit.SetValueType(dvtDate);
        QCOMPARE(edit.height(), 40);
        QCOMPARE(edit.cursor().shape(), Qt::IBeamCursor);
    }

    // Glyphs of fractional width make every painted cell wider than its
    // share of the measured text: the last cell must still end inside.
    void dateLastCellInside_data()
    {
        QTest::addColumn<qreal>("points");
        // Half-point sizes give glyph widths with fractions.
        for (qreal pt : {9.0, 9.5, 10.0, 10.5, 11.0, 12.0, 14.0})
            QTest::newRow(qPrintable(QString::number(pt) + " pt")) << pt;
    }
    void dateLastCellInside()
    {
        QFETCH(qreal, points);
        TKipDateEdit edit;
        // Each of two families is run through all three value types.
        for (const QString &family : {QStringLiteral("新宋体"), QStringLiteral("Sans Serif")}) {
            QFont font(family);
            font.setPointSizeF(points);
            edit.setFont(font);
            for (TDateValueType type : {TDateValueType(dvtDate), TDateValueType(dvtPeriod), TDateValueType(dvtYear)}) {
                edit.SetValueType(type);
                const int n = edit.ShownText().size();
                const QRect cr = edit.contentsRect();
                // The last cell ends at left plus one plus n cells. QRect's right() is one short
                // of the edge, hence right() + 1.
                const int lastCellEnd = cr.left() + 1 + n * edit.CellWidth();
                QVERIFY2(lastCellEnd <= cr.right() + 1,
                         qPrintable(QStringLiteral("%1, %2 cells: ends at %3, field at %4")
                                        .arg(family).arg(n).arg(lastCellEnd).arg(cr.right() + 1)));
            }
            edit.SetValueType(dvtDate);
            edit.SetValue(QStringLiteral("2024.05.31"));
            // Passes the edit to SaveShot with a name built from family and size.
            SaveShot(&edit, QStringLiteral("dateedit-%1-%2pt").arg(family).arg(points));
        }
    }
};

// QTEST_MAIN makes the application and runs the test object. The moc include supplies the
// meta-object code for a Q_OBJECT class defined in a source file.
QTEST_MAIN(TstKipEdits)
#include "tst_kipedits.moc"
