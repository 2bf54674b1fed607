/*
 * Builds the dictionary entry dialog and its Execute round trip: SetMode sets caption and button
 * text from entryModes, SetEntry fills the edits, the dialog runs, and on accept Entry() is read
 * from the edits before the dialog frees itself. Typing a name recomputes the hidden pinyin and
 * wubi edits through GetCharacterCode. Every change of code or name re-checks the confirm button,
 * which is enabled only while both hold more than spaces.
 */
#include "QmBaseDataEd.h"

#include "QmCharacterCode.h"
#include "QmGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
// A mode name as Execute receives it, with the window caption and confirm-button text that SetMode
// gives it.
struct EntryMode
{
    const char *mode;
    const char *caption;
    const char *button;
};
// A mode not listed here keeps the caption 数据字典 and the button text 确认 set in the constructor.
constexpr EntryMode entryModes[] = {
    {"Add", "数据字典-增加", "确认"},
    {"Mod", "数据字典-修改", "修改"},
};

// maxLength 0: no limit of its own.
QLineEdit *makeEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Right aligned and centred vertically, so each caption sits against its edit in the grid's first
// column.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

TFrmQmBaseDataEd::TFrmQmBaseDataEd(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmBaseDataEd"));
    setWindowTitle(QStringLiteral("数据字典"));

    LbCode = makeLabel(this, "LbCode", QStringLiteral("代码："));
    LbDesc = makeLabel(this, "LbDesc", QStringLiteral("名称："));
    LbEC = makeLabel(this, "LbEC", QStringLiteral("易记码："));
    LbPy = makeLabel(this, "LbPy", QStringLiteral("拼音码："));
    LbWB = makeLabel(this, "LbWB", QStringLiteral("五笔码："));
    // Limits of 5, 30 and 15 characters; QLineEdit holds text given through setText to the same
    // limit as typed text, so SetEntry cuts longer stored values.
    EdCode = makeEdit(this, "EdCode", 5);
    EdDesc = makeEdit(this, "EdDesc", 30);
    EdEC = makeEdit(this, "EdEC", 15);
    // The name's codes are kept whole, as the product editor keeps them: a
    // length here would cut the codes of a name longer than 15 characters.
    EdPy = makeEdit(this, "EdPy", 0);
    EdWB = makeEdit(this, "EdWB", 0);
    // Digits only, typed or pasted; Backspace and Delete still remove them.
    EdCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdCode));
    // The hidden edits still take part in SetEntry and Entry(); only descChanged and SetEntry
    // change them.
    LbPy->hide();
    LbWB->hide();
    EdPy->hide();
    EdWB->hide();

    BtnAdd = new QPushButton(QStringLiteral("确认"), this);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    BtnAdd->setDefault(true);
    BtnAdd->setMinimumWidth(88);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    QLabel *labels[] = {LbCode, LbDesc, LbEC, LbPy, LbWB};
    QLineEdit *edits[] = {EdCode, EdDesc, EdEC, EdPy, EdWB};
    // labels[row] and edits[row] share a grid row, so the two arrays must list their widgets in
    // the same order.
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(labels[row], row, 0);
        grid->addWidget(edits[row], row, 1);
    }
    grid->setColumnStretch(1, 1);
    EdCode->setMaximumWidth(96);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnAdd);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    resize(360, 190);

    connect(EdCode, &QLineEdit::textChanged, this, [this] { updateButton(); });
    // Each change of the name, typed or set by SetEntry, recomputes the hidden codes.
    connect(EdDesc, &QLineEdit::textChanged, this, [this](const QString &text) {
        QmGuarded([&] { descChanged(text); });
    });
    connect(BtnAdd, &QPushButton::clicked, this, &QDialog::accept);
    // Both edits start empty, so the button starts disabled until SetEntry or typing fills them.
    updateButton();
}

std::optional<TQmDictEntry> TFrmQmBaseDataEd::Execute(const QString &mode, const TQmDictEntry &entry, QWidget *parent)
{
    auto *dialog = TFrmQmModal::Create<TFrmQmBaseDataEd>(parent);
    dialog->SetMode(mode);
    dialog->SetEntry(entry);
    // The dialog frees itself when it closes: its edits are read while it still exists.
    std::optional<TQmDictEntry> result;
    // result stays empty unless the dialog closes through accept; that is how a cancel reaches the
    // caller as no entry.
    connect(dialog, &QDialog::accepted, dialog, [&result, dialog] { result = dialog->Entry(); });
    dialog->ShowAndFree();
    return result;
}

void TFrmQmBaseDataEd::SetMode(const QString &mode)
{
    for (const EntryMode &m : entryModes) {
        // The comparison is exact and case-sensitive: "add" matches no mode and leaves the
        // defaults.
        if (mode == QLatin1String(m.mode)) {
            setWindowTitle(QString::fromUtf8(m.caption));
            BtnAdd->setText(QString::fromUtf8(m.button));
            return;
        }
    }
}

void TFrmQmBaseDataEd::SetEntry(const TQmDictEntry &entry)
{
    EdCode->setText(entry.code);
    // Setting the name fires descChanged, which computes fresh codes; the stored codes set on the
    // next lines then overwrite them, so this order must stay.
    EdDesc->setText(entry.desc);
    // The stored codes stand as they were until the name is changed.
    EdPy->setText(entry.py);
    EdWB->setText(entry.wb);
    EdEC->setText(entry.ec);
}

TQmDictEntry TFrmQmBaseDataEd::Entry() const
{
    // The values go in the order code, name, pinyin, wubi, easy code, which must be the order
    // TQmDictEntry takes them.
    return {EdCode->text(), EdDesc->text(), EdPy->text(), EdWB->text(), EdEC->text()};
}

void TFrmQmBaseDataEd::PrepareShow()
{
    // The focus goes to the name: on Add the caller has already filled in the code.
    EdDesc->setFocus();
}

void TFrmQmBaseDataEd::updateButton()
{
    // Trimmed, so a name of spaces only does not enable the button.
    BtnAdd->setEnabled(!EdCode->text().trimmed().isEmpty() && !EdDesc->text().trimmed().isEmpty());
}

void TFrmQmBaseDataEd::descChanged(const QString &text)
{
    // A blank name clears the codes instead of computing codes of spaces.
    if (text.trimmed().isEmpty()) {
        EdPy->clear();
        EdWB->clear();
    } else {
        EdPy->setText(GetCharacterCode(text, 3));
        EdWB->setText(GetCharacterCode(text, 4));
    }
    // The name counts toward enabling the button too, so the check follows each name change.
    updateButton();
}
