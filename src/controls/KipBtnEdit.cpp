// TKipBtnEdit: an edit whose button, F2 and Enter in the empty edit act like a
// double click, which the windows answer by opening a picker.
#include "KipEdits.h"
#include "QmGuard.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// The button's own picture when the window gives none: an ellipsis.
const QPixmap &defaultGlyph()
{
    static const QPixmap glyph = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        for (int x : {3, 7, 11})
            p.fillRect(x, 10, 2, 2, Qt::black);
        return pm;
    }();
    return glyph;
}

} // namespace

TBtn::TBtn(TKipBtnEdit *edit, QWidget *parent)
    : QToolButton(parent)
    , m_edit(edit)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void TBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QRect r = rect();
    p.fillRect(r, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::WindowText));   // the window-frame line
    p.drawRect(r.adjusted(0, 0, -1, -1));

    // A raised edge inside the frame, sunk while pressed. Without a border
    // around the edit the top line would touch the edit's edge, so it starts lower.
    const bool down = isDown();
    const int top = r.top() + 1 + (m_edit->hasFrame() ? 0 : 1);
    const int left = r.left() + 1, right = r.right() - 1, bottom = r.bottom() - 1;
    const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
    p.setPen(down ? dark : light);
    p.drawLine(left, top, right, top);
    p.drawLine(left, top, left, bottom);
    p.setPen(down ? light : dark);
    p.drawLine(left, bottom, right, bottom);
    p.drawLine(right, top, right, bottom);

    const int shift = down ? 1 : 0;
    if (Glyph.isNull()) {
        p.drawPixmap((width() - 16) / 2 + 1 + shift, (height() - 16) / 2 + shift, defaultGlyph());
        return;
    }
    // A glyph strip holds the normal picture first and the disabled one second.
    const int count = std::max(NumGlyphs, 1);
    const int w = Glyph.width() / count;
    const int index = !isEnabled() && count > 1 ? 1 : 0;
    p.drawPixmap((width() - w) / 2 + shift, (height() - Glyph.height()) / 2 + shift, Glyph,
                 index * w, 0, w, Glyph.height());
}

TKipBtnEdit::TKipBtnEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_panel(new QWidget(this))
    , m_btn(new TBtn(this, m_panel))
{
    m_panel->setObjectName(QStringLiteral("BtnPanel"));
    m_btn->setObjectName(QStringLiteral("Btn"));
    connect(m_btn, &QToolButton::clicked, this, &TKipBtnEdit::buttonClicked);
    LayoutButton();
}

void TKipBtnEdit::SetBtnSize(int size)
{
    m_btnSize = size;
    LayoutButton();
}

QPixmap TKipBtnEdit::bnGlyph() const
{
    return m_btn->Glyph;
}

void TKipBtnEdit::SetbnGlyph(const QPixmap &glyph)
{
    m_btn->Glyph = glyph;
    m_btn->update();
}

int TKipBtnEdit::bnNumGlyphs() const
{
    return m_btn->NumGlyphs;
}

void TKipBtnEdit::SetbnNumGlyphs(int count)
{
    m_btn->NumGlyphs = count;
    m_btn->update();
}

void TKipBtnEdit::LayoutButton()
{
    const int size = m_btnSize >= 10 && m_btnSize < height() ? m_btnSize : height();
    const int border = hasFrame() ? 2 : 0;
    const int side = std::max(size - 2 * border, 0);
    // The panel sits in the bottom right corner inside the border.
    m_panel->setGeometry(width() - border - side, height() - border - side, side, side);
    m_btn->setGeometry(0, 0, side, side);
    setTextMargins(0, 0, side, 0);
}

void TKipBtnEdit::keyPressEvent(QKeyEvent *event)
{
    QmGuarded([&] {
        int key = event->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && m_hotKeyEnt && text().isEmpty()) {
            // Enter in an empty edit asks for a value instead of confirming nothing.
            Q_EMIT OnDblClick();
            return event->accept();
        }
        if (key == Qt::Key_F2 && m_hotKeyF2)
            Q_EMIT OnDblClick();
        if (OnKeyDown) {
            OnKeyDown(key, event->modifiers());
            if (key == 0)
                return event->accept();
        }
        QLineEdit::keyPressEvent(event);
    });
}

void TKipBtnEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QmGuarded([&] {
        QLineEdit::mouseDoubleClickEvent(event);
        Q_EMIT OnDblClick();
    });
}

void TKipBtnEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    LayoutButton();
}

void TKipBtnEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_btn->update();
}

void TKipBtnEdit::buttonClicked()
{
    QmGuarded([&] {
        // The picker opens for this edit only when it could take the focus.
        setFocus(Qt::MouseFocusReason);
        if (hasFocus())
            Q_EMIT OnDblClick();
    });
}
