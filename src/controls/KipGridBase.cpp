#include "KipGridBase.h"

#include "KipEdits.h"
#include "QmGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>

namespace {
bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Keys the grid acts on itself; the window never sees them.
bool isGridKey(int key)
{
    switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Insert: case Qt::Key_Delete: case Qt::Key_F4: case Qt::Key_F5:
        return true;
    default:
        return false;
    }
}
}

// ---------------------------------------------------------------------------
// TKipInpEdit

TKipInpEdit::TKipInpEdit(TKipGridControl *grid) : QLineEdit(grid->viewport()), m_grid(grid)
{
    setObjectName(QStringLiteral("TKipInpEdit"));
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);   // not a tab stop
    // The editor selects its text when it opens, not when the focus comes back.
    SetAutoSelect(this, false);
    hide();
}

void TKipInpEdit::HideWindow()
{
    if (!isVisible())
        return;
    update();
    // Give the focus back before hiding, so Qt does not pass it on to the
    // next control of the window.
    if (hasFocus())
        m_grid->setFocus(Qt::OtherFocusReason);
    hide();
}

void TKipInpEdit::MoveTo(const QRect &rect, bool redraw)
{
    if (rect.isEmpty()) {
        HideWindow();
        return;
    }
    const bool wasHidden = isHidden();
    setGeometry(rect);
    show();
    UpdateTextRect();
    if (redraw || wasHidden)
        update();
    if (m_grid->GridFocused() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void TKipInpEdit::CaretToEnd()
{
    deselect();
    setCursorPosition(text().size());
}

void TKipInpEdit::UpdateTextRect()
{
    // Two pixels either side like the cell text; the line edit centres it vertically.
    setTextMargins(2, 0, 2, 0);
}

bool TKipInpEdit::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
            && !(ke->modifiers() & Qt::AltModifier)) {
            int key = ke->key();
            QmGuarded([&] { m_grid->KeyDown(key, ke->modifiers()); });
        }
    }
    return QLineEdit::event(e);
}

void TKipInpEdit::keyPressEvent(QKeyEvent *e)
{
    m_unusedKey = nullptr;
    // A key whose handling failed has been answered by the error box.
    if (!QmGuarded([&] { editKey(e); }))
        e->accept();
    else if (!e->isAccepted())
        m_unusedKey = e;
}

void TKipInpEdit::editKey(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F4:
    case Qt::Key_F5: {
        // Moving keys and the record keys belong to the grid; Enter then
        // arrives as its character.
        int k = key;
        m_grid->KeyDown(k, mods);
        if (isEnterKey(key)) {
            QChar ch(u'\r');
            m_grid->KeyPress(ch);
        }
        e->accept();
        return;
    }
    case Qt::Key_Escape:
        undo();
        e->accept();
        return;
    default:
        break;
    }

    int k = key;
    if (m_grid->OnKeyDown && !m_keyDownReported)
        m_grid->OnKeyDown(m_grid, k, mods);
    if (k == 0) {
        e->accept();
        return;
    }
    const QString text = e->text();
    // Ctrl with a letter is a command of the edit (Ctrl+A selects all), never
    // a character, whatever text the key event carries.
    const bool command = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    if (!command && !text.isEmpty() && (text.at(0) == u'\b' || text.at(0).unicode() >= 32)) {
        QString passed;
        for (QChar ch : text) {
            m_grid->KeyPress(ch);
            if (!ch.isNull())
                passed += ch;
        }
        if (passed.isEmpty()) {
            e->accept();
            return;
        }
        if (passed != text) {
            QKeyEvent changed(e->type(), key, mods, passed, e->isAutoRepeat());
            QLineEdit::keyPressEvent(&changed);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TKipInpEdit::keyReleaseEvent(QKeyEvent *e)
{
    QmGuarded([&] {
        int key = e->key();
        m_grid->KeyUp(key, e->modifiers());
        QLineEdit::keyReleaseEvent(e);
        // Reported to the grid once: it must not come up to it a second time.
        e->accept();
    });
}

void TKipInpEdit::inputMethodEvent(QInputMethodEvent *e)
{
    QmGuarded([&] {
        // Chinese text arrives here rather than as key presses; it passes the same
        // character rules as typed characters.
        const QString commit = e->commitString();
        if (commit.isEmpty()) {
            QLineEdit::inputMethodEvent(e);
            return;
        }
        QString passed;
        for (QChar ch : commit) {
            m_grid->KeyPress(ch);
            if (!ch.isNull())
                passed += ch;
        }
        QInputMethodEvent filtered(e->preeditString(), e->attributes());
        filtered.setCommitString(passed, e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
    });
}

void TKipInpEdit::mousePressEvent(QMouseEvent *e)
{
    QmGuarded([&] {
        // The first click of a double click landed on the grid and opened this editor.
        const qint64 since = qint64(e->timestamp()) - LastGridClickTime;
        const bool completesDouble = e->button() == Qt::LeftButton && LastGridClickTime != 0
                                     && since >= 0 && since < QApplication::doubleClickInterval();
        LastGridClickTime = 0;
        if (completesDouble) {
            m_grid->DblClick();
            return;
        }
        QLineEdit::mousePressEvent(e);
    });
}

void TKipInpEdit::mouseDoubleClickEvent(QMouseEvent *)
{
    QmGuarded([&] { m_grid->DblClick(); });
}

void TKipInpEdit::focusInEvent(QFocusEvent *e)
{
    QmGuarded([&] {
        if (!m_grid->m_focusInside) {
            m_grid->m_focusInside = true;
            m_grid->FocusEntered();
        }
        QLineEdit::focusInEvent(e);
    });
}

void TKipInpEdit::focusOutEvent(QFocusEvent *e)
{
    QmGuarded([&] {
        QLineEdit::focusOutEvent(e);
        // A popup (the edit's own menu) comes and goes over the cell being edited.
        if (e->reason() == Qt::PopupFocusReason)
            return;
        if (!m_grid->isOwnWidget(QApplication::focusWidget()) && m_grid->m_focusInside) {
            m_grid->m_focusInside = false;
            m_grid->FocusLeft();
        }
    });
}

// ---------------------------------------------------------------------------
// TKipGridControl

TKipGridControl::TKipGridControl(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_editor = CreateEditor();
}

TKipGridControl::~TKipGridControl() = default;

TKipInpEdit *TKipGridControl::CreateEditor()
{
    return new TKipInpEdit(this);
}

QSize TKipGridControl::sizeHint() const
{
    int width = 2 * frameWidth();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < GetColCount(); ++c) {
        if (const int w = GetColWidth(c); w > 0)
            width += w + 1;
    }
    return {width, QAbstractScrollArea::sizeHint().height()};
}

bool TKipGridControl::CanEditCell()
{
    return true;
}

bool TKipGridControl::CanShowEditor()
{
    return m_editMode;
}

bool TKipGridControl::isOwnWidget(const QWidget *w) const
{
    return w && (w == this || w == viewport() || w == m_editor);
}

bool TKipGridControl::GridFocused() const
{
    return hasFocus() || (m_editor && m_editor->hasFocus());
}

bool TKipGridControl::SetEditMode(bool Value)
{
    if (Value == m_editMode)
        return true;
    bool allowed = true;
    if (Value) {
        if (BeforeEnterEdit)
            BeforeEnterEdit(this, allowed);
        if (allowed && CanEditCell()) {
            m_editMode = true;
            ShowEditor();
            if (AfterEnterEdit)
                AfterEnterEdit(this);
        }
    } else {
        m_exitingEdit = true;
        const auto done = qScopeGuard([this] { m_exitingEdit = false; });
        // The text is stored before the veto is asked: a refused exit keeps
        // the stored text and the open editor.
        StoreEditorText();
        // A message about the text lets other events through, one of which
        // may have ended the edit already.
        if (!m_editMode)
            return true;
        if (BeforeExitEdit)
            BeforeExitEdit(this, allowed);
        if (allowed) {
            m_editMode = false;
            m_editor->HideWindow();
            if (AfterExitEdit)
                AfterExitEdit(m_editor);
        }
    }
    return m_editMode == Value;
}

void TKipGridControl::AbortEdit()
{
    if (!m_editMode)
        return;
    m_editMode = false;
    m_editor->HideWindow();
    if (AfterExitEdit)
        AfterExitEdit(m_editor);
}

void TKipGridControl::ShowEditor()
{
    if (!CanShowEditor())
        return;
    LoadEditor();
    m_editor->selectAll();
}

bool TKipGridControl::AcquireFocus()
{
    const bool canFocus = isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus
                          && window()->isActiveWindow();
    if (!canFocus || GridFocused())
        return true;
    setFocus(Qt::MouseFocusReason);
    return GridFocused();
}

TKipGridLayout TKipGridControl::CalcLayout() const
{
    TKipGridLayout layout;
    layout.Cols = CalcAxisLayout(GetColCount(), GetFixedCols(), m_leftCol, viewport()->width(),
                                 [this](int i) { return GetColWidth(i); });
    layout.Rows = CalcAxisLayout(GetRowCount(), GetTitleRowCount(), m_topRow, viewport()->height(),
                                 [this](int i) { return GetRowHeight(i); });
    return layout;
}

QPoint TKipGridControl::CellAt(int X, int Y) const
{
    const TKipGridLayout layout = CalcLayout();
    return {layout.Cols.cellAt(X), layout.Rows.cellAt(Y)};
}

QPoint TKipGridControl::MaxLeftTop(int LastCol, int LastRow) const
{
    const TKipGridLayout layout = CalcLayout();
    return {layout.Cols.maxFirst(LastCol), layout.Rows.maxFirst(LastRow)};
}

QRect TKipGridControl::CellRangeRect(const TKipCellRange &Range, bool IncludeLines) const
{
    const TKipGridLayout layout = CalcLayout();
    int x0, x1, y0, y1;
    if (!layout.Cols.span(Range.Left, Range.Right, IncludeLines, x0, x1)
        || !layout.Rows.span(Range.Top, Range.Bottom, IncludeLines, y0, y1))
        return {};
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void TKipGridControl::DrawSizingLine(QPainter &Painter, const TKipGridLayout &Layout) const
{
    if (m_sizingState != 2 && m_sizingState != 3)
        return;
    Painter.save();
    Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    if (m_sizingState == 3)
        Painter.drawLine(m_sizingPos, 0, m_sizingPos, Layout.Rows.GridBoundary);
    else
        Painter.drawLine(0, m_sizingPos, Layout.Cols.GridBoundary, m_sizingPos);
    Painter.restore();
}

void TKipGridControl::setSizing(int state, int index, int pos, int offset)
{
    m_sizingState = state;
    m_sizingIndex = index;
    m_sizingPos = pos;
    m_sizingOffset = offset;
}

void TKipGridControl::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TKipGridControl::KeyUp(int &Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TKipGridControl::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TKipGridControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TKipGridControl::FocusEntered()
{
    if (CanShowEditor())
        m_editor->ShowAtRedrawn(GetCellRect(m_col, m_row));
    InvalidateCells(GetSelection());
}

void TKipGridControl::FocusLeft()
{
    m_editor->HideWindow();
    InvalidateCells(GetSelection());
}

void TKipGridControl::keyPressEvent(QKeyEvent *e)
{
    // A key whose handling failed has been answered by the error box.
    const bool handled = QmGuarded([&] {
        // While a cell is edited its keys belong to the editor, also when they were
        // delivered to the grid itself. A key the editor had no use for comes up
        // to the grid from it and goes on to the window, never back.
        if (m_editMode && m_editor->isVisible()) {
            if (m_editor->m_unusedKey == e) {
                m_editor->m_unusedKey = nullptr;
                if (m_handingKeyToEditor) {
                    // The outer delivery to the grid carries it on to the window.
                    m_handedKeyUnused = true;
                    e->accept();
                } else {
                    e->ignore();
                }
                return;
            }
            m_handingKeyToEditor = true;
            m_handedKeyUnused = false;
            const auto done = qScopeGuard([this] { m_handingKeyToEditor = false; });
            QCoreApplication::sendEvent(m_editor, e);
            m_editor->m_unusedKey = nullptr;
            if (m_handedKeyUnused)
                e->ignore();
            return;
        }
        int key = e->key();
        if (isEnterKey(key) && !m_editMode && !CanEditCell()) {
            // Enter the grid cannot use is left to the window's default button.
            if (OnKeyDown)
                OnKeyDown(this, key, e->modifiers());
            QChar ch(u'\r');
            if (key != 0)
                KeyPress(ch);
            if (key == 0 || ch.isNull())
                e->accept();
            else
                e->ignore();
            return;
        }
        KeyDown(key, e->modifiers());
        const QString text = e->text();
        if (key == 0 || isGridKey(key)) {
            e->accept();
            return;
        }
        // Esc, shortcuts and other keys without a character go on to the window.
        if (text.isEmpty() || key == Qt::Key_Escape
            || (text.at(0).unicode() < 32 && text.at(0) != u'\b' && !isEnterKey(key))) {
            e->ignore();
            return;
        }
        const QChar first = text.at(0);
        if (!m_editMode && (first == u'\b' || first.unicode() > 32) && SetEditMode(true)) {
            sendToEditor(text, e);
            return;
        }
        for (QChar ch : text)
            KeyPress(ch);
        e->accept();
    });
    if (!handled)
        e->accept();
}

void TKipGridControl::sendToEditor(const QString &text, QKeyEvent *original)
{
    QKeyEvent ev(QEvent::KeyPress, original ? original->key() : 0,
                 original ? original->modifiers() : Qt::NoModifier, text);
    m_editor->m_keyDownReported = true;
    try {
        QCoreApplication::sendEvent(m_editor, &ev);
    } catch (...) {
        m_editor->m_keyDownReported = false;
        throw;
    }
    m_editor->m_keyDownReported = false;
}

void TKipGridControl::keyReleaseEvent(QKeyEvent *e)
{
    QmGuarded([&] {
        int key = e->key();
        KeyUp(key, e->modifiers());
    });
}

void TKipGridControl::inputMethodEvent(QInputMethodEvent *e)
{
    QmGuarded([&] {
        const QString commit = e->commitString();
        if (commit.isEmpty())
            return;
        if (m_editMode || SetEditMode(true)) {
            if (m_editor->isVisible()) {
                QInputMethodEvent copy(QString(), {});
                copy.setCommitString(commit);
                QCoreApplication::sendEvent(m_editor, &copy);
                return;
            }
        }
        for (QChar ch : commit)
            KeyPress(ch);
    });
}

void TKipGridControl::focusInEvent(QFocusEvent *e)
{
    QmGuarded([&] {
        QAbstractScrollArea::focusInEvent(e);
        if (!m_focusInside) {
            m_focusInside = true;
            FocusEntered();
        } else if (m_editMode && CanShowEditor()) {
            // A click on the grid while editing: the edit goes on in the editor.
            m_editor->ShowAtRedrawn(GetCellRect(m_col, m_row));
        }
    });
}

void TKipGridControl::focusOutEvent(QFocusEvent *e)
{
    QmGuarded([&] {
        QAbstractScrollArea::focusOutEvent(e);
        if (!isOwnWidget(QApplication::focusWidget()) && m_focusInside) {
            m_focusInside = false;
            FocusLeft();
        }
    });
}
