// The number edit and the pieces the three edit controls share.
#include "KipEdits.h"
#include "QmGuard.h"

#include "Currency.h"
#include "KipDateText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <cmath>

// Turns a key press into the character the number filters expect. Ctrl+letter becomes its control
// code (Ctrl+A 0x01, Ctrl+C 0x03, Ctrl+V 0x16, Ctrl+X 0x18), and Enter, Esc, Tab and Backspace get
// fixed codes. Any other Ctrl combination, and any key with no printable text, gives a null QChar,
// which callers hand to QLineEdit unchanged.
QChar KipKeyChar(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A
        && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return u'\r';
    case Qt::Key_Escape: return QChar(0x1b);
    case Qt::Key_Tab: return u'\t';
    case Qt::Key_Backspace: return u'\b';
    default: break;
    }
    if (mods & Qt::ControlModifier)
        return {};
    const QString text = event->text();
    return !text.isEmpty() && text[0].isPrint() ? text[0] : QChar();
}

namespace {

// Clears the key and returns false, so a filter can refuse a key with a single return statement.
bool drop(QChar &key)
{
    key = QChar();
    return false;
}

// A number to the program's four decimals; one beyond what they can hold
// (no quantity or price comes near) stays as it is.
double fourDecimals(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9e14)
        return value;
    return Currency::fromDouble(value).toDouble();
}

QString numberToText(double value)
{
    QString t = FloatToText(fourDecimals(value));
    if (DecimalSeparator != u'.')
        t.replace(u'.', DecimalSeparator);
    return t;
}

// The desktop's auto-select for every line edit of the process (see
// SetAutoSelect). An edit that lost the focus to another window or a popup
// remembers it, so that getting it back is told apart from being entered.
class KipAutoSelect : public QObject
{
public:
    static constexpr const char *OptOut = "kipNoAutoSelect";
    static constexpr const char *Resumes = "kipFocusResumes";

    static void install()
    {
        // The QPointer keeps one filter per application. Parented to the application, the filter
        // dies with it and a later install makes a new one; without an application nothing is
        // installed.
        static QPointer<KipAutoSelect> filter;
        if (!filter && QCoreApplication::instance()) {
            filter = new KipAutoSelect;
            filter->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The filter only watches: it returns false for every event, so the edit still handles
        // each one itself.
        if (type != QEvent::FocusIn && type != QEvent::FocusOut)
            return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit || edit->property(OptOut).toBool())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (type == QEvent::FocusOut) {
            edit->setProperty(Resumes, reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason);
            return false;
        }
        const bool resumes = edit->property(Resumes).toBool();
        edit->setProperty(Resumes, QVariant());
        // A click keeps its caret, and a return from another window or popup keeps the old
        // selection; Tab, a shortcut, or a window activation after a normal focus-out selects
        // everything.
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason
            || (reason == Qt::ActiveWindowFocusReason && resumes))
            return false;
        edit->selectAll();
        return false;
    }
};

void installAutoSelect()
{
    KipAutoSelect::install();
}
// Runs installAutoSelect as the application object is made, so every line edit gets the behaviour
// without any call.
Q_COREAPP_STARTUP_FUNCTION(installAutoSelect)

} // namespace

void SetAutoSelect(QLineEdit *edit, bool on)
{
    // Turning it on removes the property, whose empty value reads as false; edit must not be null.
    edit->setProperty(KipAutoSelect::OptOut, on ? QVariant() : QVariant(true));
}

bool NumberFromText(const QString &text, double *value)
{
    QString t = text.trimmed();
    if (DecimalSeparator != u'.')
        t.replace(DecimalSeparator, u'.');
    QLocale c = QLocale::c();
    // Group separators are refused, so "1,000" fails when ',' is not the decimal mark; infinities
    // and NaN are refused below.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    // Rounded from the decimal text itself, not from its nearest double.
    Currency rounded;
    *value = std::fabs(v) < 9e14 && Currency::tryParse(t, &rounded) ? rounded.toDouble() : v;
    return true;
}

// Judges one key against the text with any selection already removed. It may move caret, returns
// true to let the key through, and clears the key when it refuses it.
bool FilterNumKey(QChar &key, const QString &text, int &caret, unsigned dec)
{
    const qsizetype sep = text.indexOf(DecimalSeparator);
    if (key == u'-') {
        if (text.startsWith(u'-'))
            return drop(key);
        // A minus always goes to the front: "12" with the caret at 2 becomes "-12", and a second
        // minus is refused.
        caret = 0;
        return true;
    }
    if (IsAsciiDigit(key)) {
        if (caret == 0 && text.startsWith(u'-'))
            caret = 1;
        // Digits after the separator are refused once dec decimals exist: "1.25" with dec 2 and
        // caret 4 gives 4-1-1 = 2, so a third decimal is dropped, while digits before the
        // separator still pass.
        if (sep >= 0 && caret > sep && text.size() - sep - 1 >= qsizetype(dec))
            return drop(key);
        return true;
    }
    if (key == DecimalSeparator) {
        if (sep < 0)
            return dec > 0 ? true : drop(key);
        // A second separator is not typed; instead the caret jumps behind the existing one.
        caret = int(sep) + 1;
        return drop(key);
    }
    switch (key.unicode()) {
    case 0x01:   // Ctrl+A
    case 0x03:   // Ctrl+C
    case u'\b':
    case 0x16:   // Ctrl+V
    case 0x18:   // Ctrl+X
        return true;
    default:
        return drop(key);
    }
}

// Keeps only what a number edit may hold: digits, one separator when dec is at least 1, and a
// minus only as the first kept character. With '.' as separator and dec 2, "-1,234.5678" gives
// "-1234.56"; with dec 0, "1.5" gives "15".
QString CleanPastedNumber(const QString &clip, int maxLength, unsigned dec)
{
    QString out;
    bool sepTaken = false;
    unsigned decimals = 0;
    for (QChar c : clip) {
        if (maxLength >= 1 && out.size() >= maxLength)
            break;
        if (IsAsciiDigit(c)) {
            out += c;
            if (sepTaken && ++decimals >= dec)
                break;
        } else if (c == DecimalSeparator) {
            if (!sepTaken && dec >= 1) {
                out += c;
                sepTaken = true;
            }
        } else if (c == u'-' && out.isEmpty()) {
            out += c;
        }
    }
    return out;
}

bool FilterNumInput(QLineEdit *edit, QChar &key, const TKipNumRule &rule)
{
    QString rest = edit->text();
    int caret = edit->cursorPosition();
    int selLength = 0;
    if (edit->hasSelectedText()) {
        caret = edit->selectionStart();
        selLength = int(edit->selectedText().size());
        rest.remove(caret, selLength);
    }
    // Printable keys are refused once the text without the selection already holds maxLength
    // characters; control codes such as Backspace still pass.
    if (key.unicode() >= 32 && rule.maxLength > 0 && rest.size() >= rule.maxLength)
        return drop(key);
    const int before = caret;
    const bool pass = FilterNumKey(key, rest, caret, rule.dec);
    // A caret moved forward lies beyond the still-present selection, so the selection's length is
    // added: "12.5" with "2" selected and '.' typed moves the caret to 3, just past the dot.
    if (caret != before)
        edit->setCursorPosition(caret > before ? caret + selLength : caret);
    return pass;
}

bool FitsNumRule(const QString &text, const TKipNumRule &rule)
{
    const QString t = text.trimmed();
    // A text fits only when cleaning changes nothing, so "1.234" with dec 2 fails because it
    // cleans to "1.23".
    return CleanPastedNumber(t, rule.maxLength, rule.dec) == t;
}

QString NumberInputRefusal(const QString &caption, const TKipNumRule &rule)
{
    QString what = rule.dec > 0 ? QStringLiteral("数字") : QStringLiteral("整数");
    QStringList limits;
    if (rule.maxLength > 0)
        limits << QStringLiteral("最多%1个字符").arg(rule.maxLength);
    if (rule.dec > 0)
        limits << QStringLiteral("最多%1位小数").arg(rule.dec);
    if (!limits.isEmpty())
        what += QStringLiteral("（") + limits.join(QStringLiteral("，")) + QStringLiteral("）");
    return caption + QStringLiteral("只能输入") + what + QStringLiteral(",请重新输入！");
}

TKipNumEdit::TKipNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    SetAlignment(taRightJustify);
    // Digits come as key presses; an input method could only bring text that
    // skips the filter, and dropped text could too.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, &TKipNumEdit::OnChange);
}

double TKipNumEdit::Value() const
{
    double v = 0;
    return NumberFromText(text(), &v) ? v : 0;
}

void TKipNumEdit::SetValue(double value)
{
    // The value is rounded to four decimals; dec and maxLength are not applied here.
    setText(numberToText(value));
}

void TKipNumEdit::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    const Qt::Alignment h = alignment == taLeftJustify ? Qt::AlignLeft
                            : alignment == taCenter    ? Qt::AlignHCenter
                                                       : Qt::AlignRight;
    setAlignment(h | Qt::AlignVCenter);
}

void TKipNumEdit::SetTextChecked(const QString &text)
{
    double v = 0;
    // Text that is no number, such as a lone "-", empties the edit.
    if (NumberFromText(text, &v))
        SetValue(v);
    else
        clear();
}

void TKipNumEdit::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    // The whole text is replaced by the cleaned clipboard instead of being inserted at the caret.
    // An unchanged text leaves the modified flag alone, and the caret goes to the start either
    // way.
    const QString cleaned = CleanPastedNumber(QGuiApplication::clipboard()->text(mode),
                                              maxLength(), m_dec);
    if (cleaned != text()) {
        SetTextChecked(cleaned);
        setModified(true);
    }
    setCursorPosition(0);
}

QMenu *TKipNumEdit::createContextMenu()
{
    // Our own menu rather than the standard one, whose paste would insert
    // the clipboard unchecked.
    auto *menu = new QMenu(this);
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    auto add = [&](const QString &caption, bool enabled, auto slot) {
        QAction *a = menu->addAction(caption, this, slot);
        a->setEnabled(enabled);
        return a;
    };
    add(tr("撤销(&U)"), editable && isUndoAvailable(), &QLineEdit::undo);
    add(tr("重做(&R)"), editable && isRedoAvailable(), &QLineEdit::redo);
    menu->addSeparator();
    add(tr("剪切(&T)"), editable && selected, &QLineEdit::cut);
    add(tr("复制(&C)"), selected, &QLineEdit::copy);
    add(tr("粘贴(&P)"), editable && !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { pasteFrom(); })
        ->setObjectName(QStringLiteral("edit-paste"));
    add(tr("删除(&D)"), editable && selected, [this] { del(); });
    menu->addSeparator();
    add(tr("全选(&A)"), !text().isEmpty(), &QLineEdit::selectAll);
    return menu;
}

void TKipNumEdit::keyPressEvent(QKeyEvent *event)
{
    QmGuarded([&] {
        QChar key = KipKeyChar(event);
        // A null key means no typed character: arrows and other editing keys go to QLineEdit,
        // except the platform paste sequence such as Shift+Ins, which goes through the cleaning
        // paste.
        if (key.isNull()) {
            if (event->matches(QKeySequence::Paste))   // Shift+Ins
                pasteFrom();
            else
                QLineEdit::keyPressEvent(event);
            return;
        }
        // OnKeyPress may change the key or clear it; a cleared key is consumed here.
        if (OnKeyPress) {
            OnKeyPress(key);
            if (key.isNull())
                return event->accept();
        }
        switch (key.unicode()) {
        case u'\r':
        case 0x1b:
        case u'\t':
            // Enter and Esc keep their meaning for the dialog around the edit.
            return QLineEdit::keyPressEvent(event);
        default:
            typeChar(key, event);
        }
    });
}

void TKipNumEdit::typeChar(QChar key, QKeyEvent *event)
{
    event->accept();
    // The control codes act only after the filter has passed them. Cut, backspace and typing are
    // skipped on a read-only edit, and pasteFrom checks that itself.
    if (!FilterNumInput(this, key, {m_dec, m_maxLength}))
        return;
    switch (key.unicode()) {
    case 0x01: selectAll(); break;
    case 0x03: copy(); break;
    case 0x18: if (!isReadOnly()) cut(); break;
    case 0x16: pasteFrom(); break;
    case u'\b': if (!isReadOnly()) backspace(); break;
    default: if (!isReadOnly()) insert(QString(key));
    }
}

void TKipNumEdit::inputMethodEvent(QInputMethodEvent *event)
{
    event->accept();   // the number edit takes no composed text
}

void TKipNumEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TKipNumEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QmGuarded([&] {
        if (event->button() == Qt::MiddleButton) {
            // The X11 selection paste goes through the same cleaning.
            if (QGuiApplication::clipboard()->supportsSelection())
                pasteFrom(QClipboard::Selection);
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    });
}

void TKipNumEdit::focusOutEvent(QFocusEvent *event)
{
    QmGuarded([&] {
        QLineEdit::focusOutEvent(event);
        // OnExit fires only when focus moves inside the window, not when another window or a
        // popup, such as this edit's context menu, takes it.
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            Q_EMIT OnExit();
    });
}

void TKipNumEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // QLineEdit turns input methods back on when it becomes editable.
    if (event->type() == QEvent::ReadOnlyChange)
        setAttribute(Qt::WA_InputMethodEnabled, false);
}
