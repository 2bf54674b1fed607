/*
 * Builds the small modal editor for one template row and sends its fields to QmPrintModeList.
 * Setup must run after construction and before the window is shown: it sets the caption and the OK
 * text from the mode and fills the fields, taking them from the current row for Mod. Typing a
 * print name rewrites the file name. BtnOK requires a print name, calls Modify for Mod or Add
 * otherwise, and closes as accepted only on Done.
 */
#include "QmPrintModeEd.h"

#include "QmDataSet.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmPrintModeList.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct ModeText
{
    const char *mode;
    const char *caption;
    const char *button;
};
// Setup compares its mode against these keys. An unknown mode keeps the design caption and leaves
// BtnOK without text.
constexpr ModeText Modes[] = {
    {"Add", "新增报表", "新增"},
    {"Mod", "修改报表", "修改"},
    {"Copy", "导入", "导入"},
};

} // namespace

void SetSystemMenuOnly(QWidget *window)
{
    // CustomizeWindowHint drops the default title-bar buttons, so only the listed ones stay: no
    // minimize or maximize.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
}

TFrmQmPrintModeEd::TFrmQmPrintModeEd(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmPrintModeEd"));
    // The design caption: the user log records this one; Setup shows the mode's.
    setWindowTitle(QStringLiteral("打印方案编辑"));

    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    EdID = edit("EdID");
    // The print id is never typed: it comes from the list, or from the row in Mod.
    EdID->setEnabled(false);
    EdPrintName = edit("EdPrintName");
    EdFileName = edit("EdFileName");
    EdMemo = edit("EdMemo");

    BtnOK = new QPushButton(this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // Enter presses OK from any field.
    BtnOK->setDefault(true);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(4);
    fields->setVerticalSpacing(8);
    const QList<std::pair<QString, QLineEdit *>> rows = {{QStringLiteral("打印编号："), EdID},
                                                         {QStringLiteral("打印名称："), EdPrintName},
                                                         {QStringLiteral("文件名称："), EdFileName},
                                                         {QStringLiteral("备    注："), EdMemo}};
    for (int r = 0; r < rows.size(); ++r) {
        auto *label = new QLabel(rows[r].first, this);
        label->setBuddy(rows[r].second);
        fields->addWidget(label, r, 0);
        fields->addWidget(rows[r].second, r, 1);
    }
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(14);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    setFixedSize(404, 134);

    QmConnect(BtnOK, &QPushButton::clicked, this, &TFrmQmPrintModeEd::BtnOKClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
    // textEdited fires only on typing, not on setText, so Setup filling a Mod row keeps the row's
    // stored file name.
    connect(EdPrintName, &QLineEdit::textEdited, this, &TFrmQmPrintModeEd::printNameEdited);
}

void TFrmQmPrintModeEd::Setup(const QString &mode, QmPrintModeList *list, const QString &importSource)
{
    m_mode = mode;
    m_list = list;
    m_importSource = importSource;
    for (const ModeText &m : Modes) {
        if (mode == QLatin1String(m.mode)) {
            setWindowTitle(QString::fromUtf8(m.caption));
            BtnOK->setText(QString::fromUtf8(m.button));
        }
    }
    // The list's print id comes first; Mod then overwrites it with the row's own PrintID.
    EdID->setText(list->PrintID());
    if (mode == u"Mod") {
        EdID->setText(list->CurrentText(QStringLiteral("PrintID")));
        EdPrintName->setText(list->CurrentText(QStringLiteral("PrintName")));
        EdFileName->setText(list->CurrentText(QStringLiteral("FileName")));
        EdMemo->setText(list->CurrentText(QStringLiteral("Memo")));
    }
    EdPrintName->setFocus();
}

void TFrmQmPrintModeEd::FormCreate()
{
    TFrmQmModal::FormCreate();
    SetSystemMenuOnly(this);
}

void TFrmQmPrintModeEd::printNameEdited(const QString &text)
{
    // Typing 采购单 gives 采购单.rmf, and a blank name clears the file name. The untrimmed text is used,
    // so surrounding spaces stay in the file name.
    EdFileName->setText(text.trimmed().isEmpty() ? QString() : text + QStringLiteral(".rmf"));
}

void TFrmQmPrintModeEd::BtnOKClick()
{
    // A blank print name only moves focus back, with no message.
    if (EdPrintName->text().trimmed().isEmpty()) {
        EdPrintName->setFocus();
        return;
    }
    const QmPrintModeFields fields{EdID->text(), EdPrintName->text(), EdFileName->text(), EdMemo->text()};
    QmPrintModeOutcome outcome = QmPrintModeOutcome::Done;
    if (m_mode == u"Mod")
        outcome = m_list->Modify(fields);
    else
        outcome = m_list->Add(fields, m_mode == u"Copy" ? m_importSource : QString());
    // A refused outcome keeps the editor open for correction.
    if (outcome != QmPrintModeOutcome::Done) {
        ShowWarning(PrintModeMessage(outcome));
        return;
    }
    // This is the only accepted close; Exit closes rejected, so ShowPrintModeEd answers false.
    done(QDialog::Accepted);
}

bool ShowPrintModeEd(const QString &Mode, QmPrintModeList &list, const QString &importSource)
{
    auto *editor = TFrmQmModal::Create<TFrmQmPrintModeEd>();
    editor->Setup(Mode, &list, importSource);
    return editor->ShowAndFree() == QDialog::Accepted;
}
