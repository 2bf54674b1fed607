// TKipDateEdit: the first or last day of a period, typed and stepped part by part.
#include "KipEdits.h"
#include "QmGuard.h"

#include "KipDateText.h"
#include "QmClock.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

using namespace KipDateText;

namespace {

// Drops trailing blanks only; an all-blank part becomes empty, which reads as unset.
QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

// Whether text is a whole number within lo..hi.
bool isNumberIn(const QString &text, int lo, int hi)
{
    const std::optional<int> v = TextToInt(text);
    return v && InRange(*v, lo, hi);
}

// Character cells of each part in the shown text: "YYYY.MM.DD".
constexpr int PartStart[3] = {0, 5, 8};
// The dots at cells 4 and 7 belong to no part.
constexpr int PartLength[3] = {4, 2, 2};

bool isFieldFocusChange(const QFocusEvent *event)
{
    // Switching to another program or opening a menu is no leaving of the field.
    return event->reason() != Qt::ActiveWindowFocusReason
           && event->reason() != Qt::PopupFocusReason;
}

} // namespace

TKipDateEdit::TKipDateEdit(QWidget *parent)
    : QFrame(parent)
{
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // 25 pixels is the height kept while auto size is off, since AdjustSize then reuses the
    // current height.
    resize(width(), 25);
    SetBorderStyle(bsSingle);
    AdjustSize();
}

void TKipDateEdit::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    if (style == bsSingle) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    update();
}

void TKipDateEdit::SetValueType(TDateValueType type)
{
    // m_partCount is the index of the last editable part: date 2, period 1, year 0. Flags are
    // tested date, then period, then year, so a type with several takes the longest, and one with
    // none edits a full date.
    m_valueType = type;
    if (type & dvtDate)
        m_partCount = 2;
    else if (type & dvtPeriod)
        m_partCount = 1;
    else if (type & dvtYear)
        m_partCount = 0;
    else
        m_partCount = 2;
    // A cursor on a part the new type no longer has moves to its last one.
    m_part = std::min(m_part, m_partCount);
    AdjustSize();
}

QString TKipDateEdit::Value() const
{
    // Cut to the shown length of the current type, so a shorter type returns only its own parts.
    return FormatDateTexts(m_year, m_month, m_day, false).left(shownLength());
}

void TKipDateEdit::SetValue(const QString &value)
{
    m_typed.clear();
    // Reads fixed positions of "YYYY.MM.DD": year 0-3, month 5-6, day 8-9, passing empty any part
    // the type lacks. Clearing m_typed first drops half-typed digits so they cannot overlay the
    // new value.
    setParts(trimRight(value.mid(0, 4)), m_partCount >= 1 ? trimRight(value.mid(5, 2)) : QString(),
             m_partCount == 2 ? trimRight(value.mid(8, 2)) : QString());
}

void TKipDateEdit::SetShortValue(const QString &value)
{
    m_typed.clear();
    // The same with a two-digit year: in "YY.MM.DD" the month starts at 3 and the day at 6.
    setParts(trimRight(value.mid(0, 2)), m_partCount >= 1 ? trimRight(value.mid(3, 2)) : QString(),
             m_partCount == 2 ? trimRight(value.mid(6, 2)) : QString());
}

void TKipDateEdit::setParts(const QString &year, const QString &month, const QString &day)
{
    // Repaints even when nothing changed, because callers have just cleared the typing overlay.
    update();
    if (year == m_year && month == m_month && day == m_day)
        return;
    m_year = year;
    m_month = month;
    m_day = day;
    // The cursor may not sit behind an empty part: no year sends it to the year, no month pulls it
    // off the day.
    if (m_year.isEmpty())
        m_part = 0;
    else if (m_month.isEmpty() && m_part == 2)
        m_part = 1;
    // OnChange fires only for a real change.
    m_modified = true;
    Q_EMIT OnChange();
}

QString TKipDateEdit::clamped(const QString &value) const
{
    return ClampToRange(value, m_minDate, m_maxDate);
}

namespace {

// Whether the first bound lies after the second as far as both go.
bool boundsCross(const QString &lower, const QString &upper)
{
    // Fixed-width digit texts compare as text; only the shared prefix counts, so a year-only bound
    // is checked against the year of a full one.
    const qsizetype k = std::min(lower.size(), upper.size());
    return !lower.isEmpty() && !upper.isEmpty() && lower.left(k) > upper.left(k);
}

} // namespace

void TKipDateEdit::SetMinDate(const QString &bound)
{
    setBound(m_minDate, bound);
}

void TKipDateEdit::SetMaxDate(const QString &bound)
{
    setBound(m_maxDate, bound);
}

void TKipDateEdit::setBound(QString &bound, const QString &text)
{
    // An empty normalized text clears this bound and leaves the value as it is.
    const QString b = NormalizeBound(text);
    if (b.isEmpty()) {
        bound.clear();
        return;
    }
    if (b == bound)
        return;
    bound = b;
    // The other bound follows the new one rather than leave an empty range.
    if (boundsCross(m_minDate, m_maxDate))
        (&bound == &m_minDate ? m_maxDate : m_minDate) = b;
    // The current value is pulled into the new range at once, which may fire OnChange.
    SetValue(clamped(Value()));
}

void TKipDateEdit::SetAutoSize(bool on)
{
    m_autoSize = on;
    AdjustSize();
}

QColor TKipDateEdit::Color() const
{
    return palette().color(QPalette::Base);
}

void TKipDateEdit::SetColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
    update();
}

QString TKipDateEdit::ShownText() const
{
    // Each part is right-aligned in its cells with blanks, so a one-digit month shows as " 3".
    QString shown = PadLeft(m_year, 4, u' ') + u'.' + PadLeft(m_month, 2, u' ') + u'.'
                    + PadLeft(m_day, 2, u' ');
    // While typing with focus, the digits typed so far fill the current part's cells,
    // right-aligned, before any value is committed.
    if (isEnabled() && hasFocus() && !m_typed.isEmpty())
        shown.replace(PartStart[m_part], PartLength[m_part],
                      PadLeft(m_typed, PartLength[m_part], u' '));
    return shown.left(shownLength());
}

void TKipDateEdit::GoToPart(int part)
{
    // Pending digits are committed before moving, so typing then pressing Right keeps them.
    CommitTyping();
    part = Clamp(part, 0, m_partCount);
    // No part past an empty one can be reached.
    if (m_year.isEmpty())
        part = 0;
    else if (m_month.isEmpty())
        part = std::min(part, 1);
    m_part = part;
    update();
}

void TKipDateEdit::CommitTyping()
{
    if (m_typed.isEmpty())
        return;
    QString year = m_year, month = m_month, day = m_day;
    switch (m_part) {
    case 0: year = m_typed; break;
    // Typed month is clamped to 1..12: "0" becomes 1 and "15" becomes 12; year and day go to
    // NormalizeDate as typed.
    case 1: month = QString::number(Clamp(StrToIntDef(m_typed, 0), 1, 12)); break;
    default: day = m_typed;
    }
    // Goes through SetValue, which also clears the typed digits.
    SetValue(clamped(NormalizeDate(year, month, day)));
}

void TKipDateEdit::CompleteValue()
{
    // A field left half filled takes the missing parts from today, unless the
    // value type allows the field to end there.
    const QDate today = QmToday();
    QString year = m_year, month = m_month, day = m_day;
    if (year.isEmpty()) {
        // dvtEmpty lets an untouched field stay empty instead of taking today.
        if (m_valueType & dvtEmpty)
            return SetValue(QString());
        year = IntToStrZero(today.year(), 4);
    }
    if (month.isEmpty()) {
        if (m_valueType & dvtYear)
            return SetValue(clamped(year));
        month = IntToStrZero(today.month(), 2);
    }
    if (day.isEmpty()) {
        if (m_valueType & dvtPeriod)
            return SetValue(clamped(FormatYearMonthText(year, month)));
        day = IntToStrZero(today.day(), 2);
    }
    SetValue(clamped(NormalizeDate(year, month, day)));
}

void TKipDateEdit::AdjustSize()
{
    const int n = shownLength();
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(QString(n, u'8'));
    const int border = 1;
    // Cell width is the rounded-up average width of an "8": text 73 pixels wide over 10 cells
    // gives (73+9)/10 = 8.
    m_cellWidth = std::max((textWidth + n - 1) / n, 1);
    m_textHeight = fm.height();
    // From the cells as painted: each is a whole pixel wider than a glyph of
    // fractional width, so the measured text would cut off the last one.
    const int w = 4 * border + n * m_cellWidth + 2;
    // With 10 cells of 8 pixels the width is 4+80+2 = 86. Without auto size the height stays as
    // laid out and may follow the layout vertically.
    const int h = m_autoSize ? 4 * border + m_textHeight + 2 : height();
    resize(w, h);
    setSizePolicy(QSizePolicy::Fixed, m_autoSize ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    updateGeometry();
    update();
}

QSize TKipDateEdit::sizeHint() const
{
    // Layouts receive the size AdjustSize set rather than computing one.
    return size();
}

void TKipDateEdit::copyToClipboard() const
{
    QGuiApplication::clipboard()->setText(Value());
}

void TKipDateEdit::cutToClipboard()
{
    copyToClipboard();
    // A read-only field still copies; only the clearing is skipped.
    if (!m_readOnly)
        SetValue(QString());
}

void TKipDateEdit::pasteFromClipboard()
{
    if (m_readOnly)
        return;
    const int n = shownLength();
    // Text beyond the shown length is ignored, and shorter text is refused below.
    const QString t = QGuiApplication::clipboard()->text().left(n);
    // Taken only when it is a whole value for this field; year 0 is no year.
    if (t.size() != n || !isNumberIn(t.left(4), MinYear, MaxYear))
        return;
    // Month and day are checked only where the type shows them; a full date must also pass
    // IsDateText.
    if (m_partCount >= 1 && !isNumberIn(t.mid(5, 2), 0, 12))
        return;
    if (m_partCount == 2 && !(isNumberIn(t.mid(8, 2), 0, 31) && IsDateText(t)))
        return;
    SetValue(t);
}

QRect TKipDateEdit::cellRect(int index) const
{
    const QRect cr = contentsRect();
    // Cells are centred vertically in the frame and start one pixel in from its left edge.
    const int top = cr.top() + (cr.height() - m_textHeight) / 2;
    return QRect(cr.left() + 1 + index * m_cellWidth, top, m_cellWidth, m_textHeight);
}

void TKipDateEdit::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(contentsRect(), Color());
    const bool active = isEnabled() && hasFocus();
    // The highlight turns red on a dark-blue background so the current part stays visible.
    const QColor mark = Color() == QColor(Qt::darkBlue) ? QColor(Qt::red) : QColor(Qt::darkBlue);
    const QString shown = ShownText();
    p.setFont(font());
    for (int i = 0; i < shown.size(); ++i) {
        const QRect cell = cellRect(i);
        const bool inPart = active && i >= PartStart[m_part]
                            && i < PartStart[m_part] + PartLength[m_part];
        if (inPart)
            p.fillRect(cell, mark);
        p.setPen(inPart ? QColor(Qt::white) : palette().color(QPalette::Text));
        p.drawText(cell, Qt::AlignCenter, QString(shown[i]));
    }
    // This painter is ended before QFrame draws the border, since a paint device takes only one
    // active painter at a time.
    p.end();
    QFrame::paintEvent(event);   // the border
}

bool TKipDateEdit::handleKey(QKeyEvent *event, int key)
{
    // Copy, cut and paste follow the platform's key bindings and are checked before the keys
    // below.
    if (event->matches(QKeySequence::Copy))
        copyToClipboard();
    else if (event->matches(QKeySequence::Cut))
        cutToClipboard();
    else if (event->matches(QKeySequence::Paste))
        pasteFromClipboard();
    else {
        switch (key) {
        case Qt::Key_Left: if (m_part != 0) GoToPart(m_part - 1); break;
        case Qt::Key_Home: if (m_part != 0) GoToPart(0); break;
        // Right and End may ask for part 2 on a shorter type; GoToPart clamps to the last part.
        case Qt::Key_Right: if (m_part != 2) GoToPart(m_part + 1); break;
        case Qt::Key_End: if (m_part != 2) GoToPart(2); break;
        case Qt::Key_Up: step(1); break;
        case Qt::Key_Down: step(-1); break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete: deletePart(); break;
        case Qt::Key_F2: Q_EMIT OnDblClick(); break;
        // Unhandled keys go on to character handling in keyPressEvent.
        default: return false;
        }
    }
    return true;
}

void TKipDateEdit::keyPressEvent(QKeyEvent *event)
{
    QmGuarded([&] {
        int key = event->key();
        if (OnKeyDown) {
            // The handler gets the key and may change it; setting it to 0 consumes the key before
            // any handling here.
            OnKeyDown(key, event->modifiers());
            if (key == 0)
                return event->accept();
        }
        if (handleKey(event, key))
            return event->accept();
        const QChar ch = KipKeyChar(event);
        if (!ch.isNull() && handleChar(ch))
            return event->accept();
        event->ignore();   // Enter, Esc and the rest are the window's
    });
}

bool TKipDateEdit::handleChar(QChar key)
{
    // The handler may null the character to swallow it.
    if (OnKeyPress) {
        OnKeyPress(key);
        if (key.isNull())
            return true;
    }
    // Non-digits return false so the window gets the event; digits are consumed even when
    // read-only, though nothing is typed.
    if (key < u'0' || key > u'9')
        return false;
    if (!m_readOnly)
        typeDigit(key);
    return true;
}

void TKipDateEdit::typeDigit(QChar digit)
{
    m_typed += digit;
    // Typing "1" in the month waits for a second digit, since 10 to 12 are possible; a following
    // "2" moves to the day and commits 12 on the way.
    const bool one = m_typed.size() == 1;
    switch (m_part) {
    case 0:
        if (m_typed.size() >= 4)
            GoToPart(1);
        break;
    case 1:   // 2 to 9 cannot start a two-digit month
        if (!one || digit > u'1')
            GoToPart(2);
        break;
    default:   // 4 to 9 cannot start a two-digit day
        // On the day GoToPart(2) stays put but commits the digits, so a typed day is applied at
        // once.
        if (!one || digit > u'3')
            GoToPart(2);
    }
    update();
}

void TKipDateEdit::step(int delta)
{
    if (m_readOnly)
        return;
    CommitTyping();
    QString value;
    switch (m_part) {
    case 0: {
        // An empty year steps from 2000; a partly typed year is padded on the right with zeros
        // first.
        const int year = m_year.isEmpty() ? 2000 : StrToIntDef(PadRight(m_year, 4, u'0'), 0);
        // Built as four digits, so stepping past 9999 cannot read back as 1000.
        value = NormalizeDate(IntToStrZero(Clamp(year + delta, MinYear, MaxYear), 4), m_month, m_day);
        break;
    }
    case 1: {
        // Month and day may step to 0 or past their end; NormalizeDate receives the raw number.
        const int month = m_month.isEmpty() ? 1 : StrToIntDef(m_month, 0);
        value = NormalizeDate(m_year, QString::number(month + delta), m_day);
        break;
    }
    default: {
        const int day = m_day.isEmpty() ? 1 : StrToIntDef(m_day, 0);
        value = NormalizeDate(m_year, m_month, QString::number(day + delta), true);
    }
    }
    SetValue(clamped(value));
}

void TKipDateEdit::deletePart()
{
    if (m_readOnly)
        return;
    switch (m_part) {
    // Deleting a part clears every part after it too: on the year the whole value goes, on the
    // month only the year is kept.
    case 0: SetValue(QString()); break;
    case 1: SetValue(clamped(m_year)); break;
    default: SetValue(clamped(FormatYearMonthText(m_year, m_month)));
    }
}

void TKipDateEdit::inputMethodEvent(QInputMethodEvent *event)
{
    QmGuarded([&] {
        // Digits committed by an input method count as typed ones.
        for (QChar c : event->commitString())
            handleChar(c);
        event->accept();
    });
}

QVariant TKipDateEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return true;
    // The input method's candidate window is placed at the current part's first cell, and only
    // digits are asked for.
    case Qt::ImCursorRectangle: return cellRect(PartStart[m_part]);
    case Qt::ImHints: return int(Qt::ImhDigitsOnly);
    default: return QFrame::inputMethodQuery(query);
    }
}

void TKipDateEdit::wheelEvent(QWheelEvent *event)
{
    QmGuarded([&] {
        // Only the field being edited steps; an unfocused one lets the window scroll.
        const int dy = event->angleDelta().y();
        if (!hasFocus() || dy == 0)
            return event->ignore();
        step(dy > 0 ? 1 : -1);
        event->accept();
    });
}

void TKipDateEdit::mousePressEvent(QMouseEvent *event)
{
    QmGuarded([&] {
        // Without click focus, or when disabled, the click goes to QFrame unchanged.
        if (!(focusPolicy() & Qt::ClickFocus) || !isEnabled())
            return QFrame::mousePressEvent(event);
        setFocus(Qt::MouseFocusReason);
        // Cells 0-4 (year and its dot) pick the year, 5-7 the month, 8 onward the day; with
        // 8-pixel cells a click at x = 45 is cell 5, the month. GoToPart still refuses a part
        // behind an empty one.
        const int x = int(event->position().x()) - contentsRect().left();
        const int cell = (x - 1) / m_cellWidth;
        GoToPart(cell < 5 ? 0 : cell < 8 ? 1 : 2);
        event->accept();
    });
}

void TKipDateEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QmGuarded([&] {
        Q_EMIT OnDblClick();
        event->accept();
    });
}

void TKipDateEdit::focusInEvent(QFocusEvent *event)
{
    QmGuarded([&] {
        QFrame::focusInEvent(event);
        // Real entry starts at the year part and fires OnEnter; a window switch or popup keeps the
        // current part.
        if (isFieldFocusChange(event)) {
            GoToPart(0);
            Q_EMIT OnEnter();
        }
        update();
    });
}

void TKipDateEdit::focusOutEvent(QFocusEvent *event)
{
    QmGuarded([&] {
        QFrame::focusOutEvent(event);
        if (isFieldFocusChange(event)) {
            // Uncommitted digits are applied before missing parts are filled in, so OnExit sees
            // the final value.
            CommitTyping();
            if (!m_readOnly)
                CompleteValue();
            update();
            Q_EMIT OnExit();
        }
        update();
    });
}

void TKipDateEdit::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // A new font changes cell and text sizes, so the field is measured again.
    if (event->type() == QEvent::FontChange)
        AdjustSize();
}
