#pragma once
// The in-house edit controls: a number edit with a fixed count of decimals, an
// edit with a button at its right edge, and a date field edited part by part.
#include <QClipboard>
#include <QFlags>
#include <QFrame>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>
#include <functional>

class QMenu;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBorderStyle { bsNone, bsSingle };

// Key hooks run before a control's own handling; clearing the key (a null
// character, key code 0) swallows it.
using TKeyPressEvent = std::function<void(QChar &key)>;
using TKeyEvent = std::function<void(int &key, Qt::KeyboardModifiers shift)>;

// The character a key press types as the key-press hooks see it: a control
// character for Ctrl+letter, Enter, Esc, Tab and Backspace, the typed character
// otherwise, a null character for keys that type nothing (arrows, F-keys).
QChar KipKeyChar(const QKeyEvent *event);

// Decides a character typed into a number edit with `dec` decimals. Answers
// false (and clears key) when the character is dropped; may move the caret
// either way: a minus sign goes to the front, a digit behind a leading minus,
// a second decimal separator jumps behind the first.
bool FilterNumKey(QChar &key, const QString &text, int &caret, unsigned dec);
// The number that pasted text leaves once everything that does not belong in
// a number edit with `dec` decimals and `maxLength` characters is dropped.
QString CleanPastedNumber(const QString &clip, int maxLength, unsigned dec);

// What a number input takes from the keyboard: `dec` decimals and at most
// `maxLength` characters (0: no limit). The number edit and a grid cell that
// takes numbers (TKipColumn::setNumberInput) share it.
struct TKipNumRule
{
    unsigned dec = 0;
    int maxLength = 0;
};
// Judges a character typed into edit under rule as the number edit does:
// typing replaces the selection, so the text is judged without it; the caret
// may move (FilterNumKey). Answers false (and clears key) when the character
// is dropped.
bool FilterNumInput(QLineEdit *edit, QChar &key, const TKipNumRule &rule);
// True for a text that typing under rule can leave (blanks around it aside).
bool FitsNumRule(const QString &text, const TKipNumRule &rule);
// What the user is told of a text that does not fit rule in the input named
// caption.
QString NumberInputRefusal(const QString &caption, const TKipNumRule &rule);

// The number a typed text holds, under the process's decimal separator,
// rounded once to the program's four decimals, halves to even, as a currency
// column keeps them: the quantity or price shown is the one stored,
// multiplied and posted. False for a text that is no number.
bool NumberFromText(const QString &text, double *value);

// Every line edit of the program selects its whole text when it is entered
// from the keyboard (Tab, Shift+Tab, a mnemonic), when the program gives it
// the focus, or as the first input of a window that opens, so that what is
// typed replaces a proposed value; a mouse click places the cursor, and
// coming back from another window or a popup leaves the text as it was. An
// edit that keeps a selection of its own (the grid's cell editor) opts out.
void SetAutoSelect(QLineEdit *edit, bool on);

class TKipNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKipNumEdit(QWidget *parent = nullptr);

    unsigned Dec() const { return m_dec; }
    void SetDec(unsigned dec) { m_dec = dec; }
    // The text as a number (NumberFromText: to four decimals); 0 when it is not one.
    double Value() const;
    // Written to the program's four decimals (not rounded to Dec): the edit
    // shows what the window set, as Value gives it back.
    void SetValue(double value);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    // A number is written back in its plain form, anything else empties the edit.
    void SetTextChecked(const QString &text);
    // The most characters typing and pasting may leave (0: no limit). Unlike
    // QLineEdit's own limit it never cuts what the program writes: a stock of
    // 123456 proposed in a five-character quantity shows whole. (QLineEdit's
    // limit is not used: it would cut SetValue's text.)
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = std::max(length, 0); }

    // Every paste path ends here: keyboard, context menu and the X11 selection.
    void pasteFrom(QClipboard::Mode mode = QClipboard::Clipboard);
    QMenu *createContextMenu();

    TKeyPressEvent OnKeyPress;

Q_SIGNALS:
    void OnChange();
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void typeChar(QChar key, QKeyEvent *event);

    unsigned m_dec = 0;
    int m_maxLength = 0;
    TAlignment m_alignment = taRightJustify;
};

class TKipBtnEdit;

// The flat button at the right edge of a TKipBtnEdit.
class TBtn : public QToolButton
{
    Q_OBJECT
public:
    explicit TBtn(TKipBtnEdit *edit, QWidget *parent);
    QPixmap Glyph;
    int NumGlyphs = 1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TKipBtnEdit *m_edit;
};

class TKipBtnEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TKipBtnEdit(QWidget *parent = nullptr);

    bool HotKey_F2() const { return m_hotKeyF2; }
    void SetHotKey_F2(bool on) { m_hotKeyF2 = on; }
    bool HotKey_Ent() const { return m_hotKeyEnt; }
    void SetHotKey_Ent(bool on) { m_hotKeyEnt = on; }
    int BtnSize() const { return m_btnSize; }
    void SetBtnSize(int size);
    QPixmap bnGlyph() const;
    void SetbnGlyph(const QPixmap &glyph);
    int bnNumGlyphs() const;
    void SetbnNumGlyphs(int count);
    // Kept for the windows that set it; the edit stays single-line (no window
    // of the program uses a multi-line button edit).
    bool MultiLine() const { return m_multiLine; }
    void SetMultiLine(bool on) { m_multiLine = on; }

    TBtn *Button() const { return m_btn; }
    QWidget *ButtonPanel() const { return m_panel; }
    virtual void LayoutButton();

    TKeyEvent OnKeyDown;

Q_SIGNALS:
    void OnDblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void buttonClicked();

    bool m_hotKeyF2 = true;
    bool m_hotKeyEnt = true;
    int m_btnSize = 0;
    bool m_multiLine = false;
    QWidget *m_panel;
    TBtn *m_btn;
};

enum TDateValueTypeFlag { dvtEmpty = 0x1, dvtDate = 0x2, dvtPeriod = 0x4, dvtYear = 0x8 };
Q_DECLARE_FLAGS(TDateValueType, TDateValueTypeFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDateValueType)

// A date field drawn as "YYYY.MM.DD" character by character and edited part by
// part from the keyboard: year, month, day.
class TKipDateEdit : public QFrame
{
    Q_OBJECT
public:
    explicit TKipDateEdit(QWidget *parent = nullptr);

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    TDateValueType ValueType() const { return m_valueType; }
    void SetValueType(TDateValueType type);
    QString Value() const;
    void SetValue(const QString &value);
    // For a short text with a two-character year ("YY.MM.DD").
    void SetShortValue(const QString &value);
    QString MaxDate() const { return m_maxDate; }
    void SetMaxDate(const QString &bound);
    QString MinDate() const { return m_minDate; }
    void SetMinDate(const QString &bound);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    QColor Color() const;
    void SetColor(const QColor &color);
    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }

    // The editing state, for the windows' tests and the painting.
    QString YearText() const { return m_year; }
    QString MonthText() const { return m_month; }
    QString DayText() const { return m_day; }
    QString TypedText() const { return m_typed; }
    int CurrentPart() const { return m_part; }
    int PartCount() const { return m_partCount; }
    int CellWidth() const { return m_cellWidth; }
    int TextHeight() const { return m_textHeight; }
    // The characters as drawn, typed digits in place of their part while focused.
    QString ShownText() const;

    void GoToPart(int part);
    void CommitTyping();
    void CompleteValue();
    void AdjustSize();

    void copyToClipboard() const;
    void cutToClipboard();
    void pasteFromClipboard();

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

Q_SIGNALS:
    void OnChange();
    void OnDblClick();
    void OnEnter();
    void OnExit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int shownLength() const { return 4 + 3 * m_partCount; }
    QRect cellRect(int index) const;
    bool handleKey(QKeyEvent *event, int key);
    bool handleChar(QChar key);
    void typeDigit(QChar digit);
    void step(int delta);
    void deletePart();
    void setBound(QString &bound, const QString &text);
    void setParts(const QString &year, const QString &month, const QString &day);
    QString clamped(const QString &value) const;

    TBorderStyle m_borderStyle = bsSingle;
    TDateValueType m_valueType = dvtDate;
    QString m_year, m_month, m_day;
    QString m_typed;
    QString m_minDate, m_maxDate;
    int m_part = 0;
    int m_partCount = 2;
    int m_cellWidth = 8;
    int m_textHeight = 14;
    bool m_readOnly = false;
    bool m_autoSize = true;
    bool m_modified = false;
};
