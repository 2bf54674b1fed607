#pragma once
// The self-drawn grid control: cell geometry, the current cell, scrolling
// position, the in-place editor and the edit mode. What the cells hold, how
// many there are and how wide, is asked of the derived grid (TKipGrid).
#include "KipGridLayout.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QRect>
#include <functional>

class QPainter;
class TKipGridControl;

// The cell editor: a borderless line edit laid over the current cell. Keys that
// move around the grid are handed to the grid; characters pass the grid's
// character rules before the edit sees them.
class TKipInpEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKipInpEdit(TKipGridControl *grid);

    TKipGridControl *Grid() const { return m_grid; }

    // Hides without moving; gives the focus back to the grid when it had it.
    void HideWindow();
    // An empty rectangle hides the editor; otherwise it is shown there and takes
    // the focus when the grid has it.
    void MoveTo(const QRect &rect, bool redraw);
    void ShowAt(const QRect &rect) { MoveTo(rect, false); }
    void ShowAtRedrawn(const QRect &rect) { MoveTo(rect, true); }
    void CaretToEnd();
    virtual void UpdateTextRect();

    // Time of the grid's last left press; a press on the editor soon after it
    // completes a double click that started on the grid.
    qint64 LastGridClickTime = 0;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    friend class TKipGridControl;
    void editKey(QKeyEvent *e);

    TKipGridControl *m_grid;
    // Set while the grid passes on the character that opened the editor: the
    // grid has already reported its key-down.
    bool m_keyDownReported = false;
    // A key press the edit had no use for: Qt passes it on to the grid, which
    // must then pass it on to the window rather than back here.
    const QEvent *m_unusedKey = nullptr;
};

class TKipGridControl : public QAbstractScrollArea
{
    Q_OBJECT
    friend class TKipInpEdit;

public:
    explicit TKipGridControl(QWidget *parent = nullptr);
    ~TKipGridControl() override;

    // Sender is the grid; clearing Allowed refuses the change of edit mode.
    using TBeforeEditModeChange = std::function<void(TKipGridControl *Sender, bool &Allowed)>;
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;
    using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int X, int Y)>;

    TBeforeEditModeChange BeforeEnterEdit;
    TBeforeEditModeChange BeforeExitEdit;
    TNotifyEvent AfterEnterEdit;
    TNotifyEvent AfterExitEdit;   // Sender is the editor
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnExit;

    // As wide as all its columns with their lines, the frame and a vertical
    // scroll bar: a window opens wide enough to show them where the screen
    // allows. The height is the scroll area's usual one.
    QSize sizeHint() const override;

    TKipInpEdit *Editor() const { return m_editor; }
    bool EditMode() const { return m_editMode; }
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    int LeftCol() const { return m_leftCol; }
    int TopRow() const { return m_topRow; }
    int SizingState() const { return m_sizingState; }
    int SizingIndex() const { return m_sizingIndex; }
    int SizingPos() const { return m_sizingPos; }

    // Enters or leaves edit mode; answers whether the mode is now Value. Leaving
    // stores the text before BeforeExitEdit is asked, so a veto keeps it stored.
    bool SetEditMode(bool Value);
    // True while edit mode is being left (the text stored, the window told).
    bool ExitingEdit() const { return m_exitingEdit; }
    // Leaves edit mode without storing and without asking.
    void AbortEdit();
    void ShowEditor();
    // False when the grid could not take the focus (another control kept it).
    bool AcquireFocus();
    // True when the grid or its editor has the focus.
    bool GridFocused() const;

    TKipGridLayout CalcLayout() const;
    // (-1, -1) parts where the point is on no cell.
    QPoint CellAt(int X, int Y) const;
    QPoint MaxLeftTop(int LastCol, int LastRow) const;
    QRect CellRangeRect(const TKipCellRange &Range, bool IncludeLines) const;
    // The rubber line of a column being resized; painted over the cells.
    void DrawSizingLine(QPainter &Painter, const TKipGridLayout &Layout) const;

protected:
    // The operations the derived grid supplies.
    virtual bool HitTestSizing(int X, int Y, const TKipGridLayout &Layout, int &Offset, int &Pos,
                               int &Index, int &State) = 0;
    virtual TKipInpEdit *CreateEditor();
    virtual bool CanEditCell();
    virtual void LoadEditor() = 0;
    virtual bool CanShowEditor();
    virtual void StoreEditorText() {}
    virtual void InvalidateCells(const TKipCellRange &Range) = 0;
    virtual TKipCellRange GetSelection() const = 0;
    virtual QRect GetCellRect(int ACol, int ARow) const = 0;
    virtual int GetColCount() const = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetColWidth(int Index) const = 0;
    virtual void SetColWidth(int Index, int Width) = 0;
    virtual int GetRowHeight(int Index) const = 0;
    virtual int GetTitleRowCount() const { return 1; }
    virtual int GetFixedCols() const { return 1; }
    virtual void SetFixedCols(int) {}
    virtual void SelectColumn(int) {}

    // Key handling shared by the grid and its editor: OnKeyDown first.
    virtual void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    virtual void KeyUp(int &Key, Qt::KeyboardModifiers Shift);
    // OnKeyPress first; a character set to 0 is dropped.
    virtual void KeyPress(QChar &Key);
    virtual void DblClick();
    // The focus went to a control that is neither the grid nor its editor.
    virtual void FocusLeft();
    // The focus came from outside the grid and its editor.
    virtual void FocusEntered();

    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // The grid scrolls by moving its first cells and the dataset, never by
    // shifting pixels.
    void scrollContentsBy(int, int) override {}

    void setCurrent(int col, int row) { m_col = col; m_row = row; }
    void setLeftTop(int left, int top) { m_leftCol = left; m_topRow = top; }
    void setSizing(int state, int index, int pos, int offset);
    int SizingOffset() const { return m_sizingOffset; }

    bool isOwnWidget(const QWidget *w) const;

private:
    // True while a key delivered to the grid is being handed to the editor.
    bool m_handingKeyToEditor = false;
    // Set when the key handed over came back unused.
    bool m_handedKeyUnused = false;
    // True while the focus is on the grid or its editor, so that focus moving
    // between the two is told apart from focus arriving from outside.
    bool m_focusInside = false;
    // Characters the editor should receive as if typed there.
    void sendToEditor(const QString &text, QKeyEvent *original);

    TKipInpEdit *m_editor = nullptr;
    bool m_editMode = false;
    bool m_exitingEdit = false;
    int m_col = 0;
    int m_row = 1;
    int m_leftCol = 0;
    int m_topRow = 1;
    int m_sizingState = 0;
    int m_sizingIndex = -1;
    int m_sizingPos = 0;
    int m_sizingOffset = 0;
};
