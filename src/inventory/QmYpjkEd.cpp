/*
 * The product editor dialog. It has one input for each entry of ProductFields(), set out three
 * label/input pairs to a row, and it reads and writes a QmProduct keyed by column. EditProduct
 * sets the mode and the list query and shows the dialog; PrepareShow then sets the title and
 * button text, clears the inputs, and either proposes a code (Add) or loads the list's current
 * row. Typing a name refills EdPy and EdWb. Leaving an input that has a dictionary replaces its
 * text with the dictionary entry. OK checks and writes the product, then carries on as the mode
 * says; in Qry, OK only steps to the next row.
 */
#include "QmYpjkEd.h"

#include "KipEdits.h"
#include "QmCharacterCode.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmFind.h"
#include "QmGuard.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmSaveFailure.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// name is the mode string EditProduct receives, caption is the window title, and button is the
// text of the OK button.
struct ModeText
{
    TFrmQmYpjkEd::Mode mode;
    const char *name;
    const char *caption;
    const char *button;
};
// PrepareShow indexes this table by int(mode), so each entry must sit at the index of its Mode
// value.
constexpr ModeText modeTexts[] = {
    {TFrmQmYpjkEd::Mode::Add, "Add", "添加", "添加(&S)"},
    {TFrmQmYpjkEd::Mode::Mod, "Mod", "修改", "修改(&S)"},
    {TFrmQmYpjkEd::Mode::Qry, "Qry", "查看", "查看(&S)"},
    {TFrmQmYpjkEd::Mode::Copy, "Copy", "复制", "复制(&S)"},
};

const ModeText &modeText(const QString &name)
{
    for (const ModeText &m : modeTexts) {
        if (name == QLatin1String(m.name))
            return m;
    }
    // Any unknown name falls back to entry 2, Qry, so the dialog opens read-only.
    return modeTexts[2];
}

// Three label/input pairs a row, in tab order.
constexpr int PairsPerRow = 3;

const QColor LabelColour(0, 0, 128);   // navy
const QColor HintColour(128, 0, 0);    // maroon

} // namespace

TFrmQmYpjkEd::TFrmQmYpjkEd(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmYpjkEd"));
    setWindowTitle(QStringLiteral("药品档案"));
    buildWidgets();
}

void TFrmQmYpjkEd::buildWidgets()
{
    PnlFields = new QWidget(this);
    PnlFields->setObjectName(QStringLiteral("PnlFields"));
    auto *grid = new QGridLayout(PnlFields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(9);

    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::WindowText, LabelColour);
    QWidget *previous = nullptr;
    int index = 0;
    // Each input is created in field order, and that order is also the tab order.
    for (const QmProductField &f : ProductFields()) {
        QLineEdit *edit = nullptr;
        if (f.kind == QmProductFieldKind::Text) {
            edit = new QLineEdit(PnlFields);
        } else {
            auto *number = new TKipNumEdit(PnlFields);
            // Any field kind other than Text gets a number edit with the field's number of
            // decimals.
            number->SetDec(unsigned(f.decimals));
            edit = number;
        }
        edit->setObjectName(f.edit);
        edit->setMinimumWidth(150);
        // Keyed by column; a repeated column would replace the earlier input in the map.
        m_inputs.insert(f.column, edit);
        if (!f.dictTable.isEmpty()) {
            m_dictTables.insert(edit, f.dictTable);
            // Only inputs backed by a dictionary are watched by eventFilter.
            edit->installEventFilter(this);
        }
        auto *label = new QLabel(f.label, PnlFields);
        // The label's name is "Lb" followed by the edit's name without its first two characters,
        // e.g. "Edxyz" gives "Lbxyz".
        label->setObjectName(QStringLiteral("Lb") + f.edit.mid(2));
        label->setPalette(labelPalette);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(edit);
        // Index 4 gives row 1 and col 2: the label goes in grid column 2 and the input in grid
        // column 3.
        const int row = index / PairsPerRow;
        const int col = (index % PairsPerRow) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(edit, row, col + 1);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
        ++index;
    }
    // The input columns 1, 3 and 5 share the spare width. Label columns 2 and 4 get a minimum
    // width of 78, which keeps the pairs apart; column 0 has none.
    for (int c = 0; c < PairsPerRow; ++c) {
        grid->setColumnStretch(c * 2 + 1, 1);
        if (c > 0)
            grid->setColumnMinimumWidth(c * 2, 78);
    }

    // The four inputs that other methods use by name, looked up by column once the loop has
    // created them.
    EdYpname = Input(QStringLiteral("Fspmc"));
    EdPy = Input(QStringLiteral("Fpym"));
    EdWb = Input(QStringLiteral("Fwbm"));
    EdFszm = Input(QStringLiteral("Fszm"));

    LbHint = new QLabel(QStringLiteral("必须填写药品数字码·名称·单位·规格."), this);
    LbHint->setObjectName(QStringLiteral("LbHint"));
    QPalette hintPalette = palette();
    hintPalette.setColor(QPalette::WindowText, HintColour);
    LbHint->setPalette(hintPalette);

    BtnOk = new QPushButton(QStringLiteral("添加(&S)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOk, BtnCancel})
        b->setMinimumWidth(96);
    setTabOrder(previous, BtnOk);
    setTabOrder(BtnOk, BtnCancel);

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Bevel1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LbHint);
    bottom->addStretch(1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(12);
    layout->addWidget(PnlFields);
    layout->addWidget(rule);
    layout->addLayout(bottom);
    // The width is fixed at 860; the height is whatever the grid of fields needs.
    resize(860, sizeHint().height());

    connect(EdYpname, &QLineEdit::textChanged, this, [this](const QString &text) {
        // An error while filling the codes is reported by QmGuarded and does not leave the slot.
        QmGuarded([&] { nameChanged(text); });
    });
    QmConnect(BtnOk, &QPushButton::clicked, this, &TFrmQmYpjkEd::BtnOkClick);
    // Cancel closes the dialog with IdNo and writes nothing.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(IdNo); });
}

QLineEdit *TFrmQmYpjkEd::Input(const QString &column) const
{
    // The column goes through ProductField first, so the key matches the one used when m_inputs
    // was filled.
    return m_inputs.value(ProductField(column).column);
}

QmProduct TFrmQmYpjkEd::Product() const
{
    QmProduct product;
    // Every input's raw text, untrimmed, under its column; numbers are passed as text too.
    for (auto it = m_inputs.cbegin(); it != m_inputs.cend(); ++it)
        product.insert(it.key(), it.value()->text());
    return product;
}

void TFrmQmYpjkEd::EditProduct(const QString &mode, TQmDataSet *query)
{
    // An unknown mode string becomes Qry.
    m_mode = modeText(mode).mode;
    m_list = query;
    ShowAndFree();
}

void TFrmQmYpjkEd::PrepareShow()
{
    // The title and button text come from the mode's entry; see the note on the table.
    const ModeText &text = modeTexts[int(m_mode)];
    setWindowTitle(QString::fromUtf8(text.caption));
    BtnOk->setText(QString::fromUtf8(text.button));
    clearInputs();
    if (m_mode == Mode::Qry) {
        for (QLineEdit *edit : std::as_const(m_inputs)) {
            edit->setReadOnly(true);
            QPalette p = edit->palette();
            // Read-only inputs take the button colour as their background, which marks them as not
            // editable.
            p.setColor(QPalette::Base, p.color(QPalette::Button));
            // Shown for reading: the disabled panel must not grey the values out.
            p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Button));
            p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
            edit->setPalette(p);
        }
        // The disabled panel stops any input from being edited or focused; the palettes above keep
        // the values readable.
        PnlFields->setEnabled(false);
    }
    // Mod, Copy and Qry start from the list's current row; only Add starts empty, with a proposed
    // code.
    if (m_mode == Mode::Add)
        proposeCode();
    else
        loadCurrent();
    if (m_mode == Mode::Qry)
        BtnOk->setFocus();
    else
        EdYpname->setFocus();
}

void TFrmQmYpjkEd::clearInputs()
{
    for (QLineEdit *edit : std::as_const(m_inputs))
        edit->clear();
}

void TFrmQmYpjkEd::loadCurrent()
{
    // With no usable list, the inputs stay empty.
    if (!m_list || !m_list->Active() || m_list->IsEmpty())
        return;
    const QmProduct product = ReadProduct(*m_list);
    // The name last: outside "Qry" its codes replace the stored ones.
    for (auto it = product.cbegin(); it != product.cend(); ++it) {
        // Setting the name fires nameChanged, which outside Qry overwrites EdPy and EdWb; that is
        // why the name is set last.
        if (QLineEdit *edit = m_inputs.value(it.key()); edit && edit != EdYpname)
            edit->setText(it.value());
    }
    // A row without Fspmc leaves the name empty.
    EdYpname->setText(product.value(QStringLiteral("Fspmc")));
}

void TFrmQmYpjkEd::proposeCode()
{
    EdFszm->setText(ProposeProductCode());
}

void TFrmQmYpjkEd::nameChanged(const QString &text)
{
    // In Qry the stored codes are shown as they are.
    if (m_mode == Mode::Qry)
        return;
    // A blank name clears both codes instead of leaving ones that no longer match.
    if (text.trimmed().isEmpty()) {
        EdPy->clear();
        EdWb->clear();
        return;
    }
    EdPy->setText(GetCharacterCode(text.trimmed(), 3));
    EdWb->setText(GetCharacterCode(text.trimmed(), 4));
}

void TFrmQmYpjkEd::lookUp(QLineEdit *edit, const QString &table)
{
    // An empty input is left alone; any other text is replaced by the dictionary entry that
    // DictEntryOf returns for it.
    if (!edit->text().trimmed().isEmpty())
        edit->setText(DictEntryOf(table, edit->text()));
}

bool TFrmQmYpjkEd::checked()
{
    // CheckProduct is told whether this is a modify. It returns nothing when the product passes,
    // or a gap that gives a column and a message.
    const auto gap = CheckProduct(Product(), m_mode == Mode::Mod);
    if (!gap)
        return true;
    QLineEdit *edit = m_inputs.value(gap->column);
    // The focus only moves to the faulty input when it can take it; the message shows either way.
    if (edit && edit->isEnabled() && edit->isVisible())
        edit->setFocus();
    ShowInfo(gap->message);
    return false;
}

void TFrmQmYpjkEd::stepToNext()
{
    // At the last row the list does not move, so the same row is loaded again.
    if (m_list && m_list->Active() && m_list->RecNo() < m_list->RecordCount())
        m_list->Next();
    clearInputs();
    loadCurrent();
}

void TFrmQmYpjkEd::BtnOkClick()
{
    // Without a list there is nothing to step through or write to.
    if (!m_list)
        return;
    if (m_mode == Mode::Qry) {
        stepToNext();
        return;
    }
    if (!checked())
        return;
    try {
        // Mod updates the current row; Add and Copy both insert a new product.
        WriteProduct(*m_list, Product(), m_mode == Mode::Mod ? QmProductWrite::Update : QmProductWrite::Insert);
    } catch (const EQmBase &e) {
        // Told as a failed bill save is; what was typed stays to be saved again.
        ReportSaveFailure(windowTitle(), ErrSepPlain, e.message());
        return;
    }
    // After a write, Mod moves on to the next row, Add clears the inputs for another product with
    // a fresh code, and Copy closes with Accepted.
    switch (m_mode) {
    case Mode::Mod:
        stepToNext();
        return;
    case Mode::Add:
        clearInputs();
        proposeCode();
        EdYpname->setFocus();
        return;
    default:
        done(Accepted);
        return;
    }
}

bool TFrmQmYpjkEd::FormKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter on a button lets the button act; anywhere else it moves the focus on, like Tab.
        if (qobject_cast<QAbstractButton *>(focusWidget()))
            return false;
        focusNextChild();
        return true;
    }
    return TFrmQmModal::FormKeyPress(event);
}

void TFrmQmYpjkEd::FormClose()
{
    // From here on, focus leaving an input while the dialog closes no longer starts a dictionary
    // lookup.
    m_closing = true;
}

bool TFrmQmYpjkEd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_closing && m_mode != Mode::Qry) {
        // Leaving the input for another control of this dialog; the focus
        // going to another window (a message box, the picker) is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A focus loss for any other reason (Tab, a click, Enter moving the focus) counts as
        // leaving the input.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const QString table = m_dictTables.value(watched);
            if (!table.isEmpty())
                QmGuarded([&] { lookUp(static_cast<QLineEdit *>(watched), table); });
        }
    }
    // Every event still goes on to the base filter, including a FocusOut that started a lookup.
    return TFrmQmModal::eventFilter(watched, event);
}
