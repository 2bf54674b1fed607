/*
 * Lets a user pick one entry of a dictionary table, either through a modal list with a find box or
 * straight from typed text. ShowFind creates the form and reads its Answer from the accepted
 * signal, before ShowAndFree disposes of it. DictEntryOf opens the picker only when FindDictKind
 * reports no kind from 1 to 5 for the trimmed text. PrepareShow loads the whole table into
 * QryData, opens the grid layout and fills the field combo. Each keystroke in the find box then
 * filters or locates through m_layout, and FormClose saves the grid layout only if PrepareShow
 * opened it.
 */
#include "QmFind.h"

#include "KipGrid.h"
#include "QmBaseData.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmDictionary.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmDbFunc.h"
#include "QmText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Joins FCode and FDesc in an answer given with a non-empty Mode; PickedDesc splits answers on
// this same text.
const QString idSeparator = QStringLiteral("&*&");
}

QString ShowFind(const QString &Table, const QString &Current, const QString &Mode)
{
    // The table name goes through CheckDictTableName before the form is created.
    auto *form = TFrmQmModal::Create<TFrmQmFind>(CheckDictTableName(Table));
    // The picker frees itself when it closes: the answer is read while it still exists.
    QString answer = Current;
    // The form is the connection's context, so the lambda cannot run after the form is gone;
    // Current and Mode are copied into it.
    QObject::connect(form, &QDialog::accepted, form,
                     [&answer, form, Current, Mode] { answer = form->Answer(Current, Mode); });
    form->ShowAndFree();
    return answer;
}

QString DictEntryOf(const QString &Table, const QString &Text)
{
    const QString typed = Text.trimmed();
    // Only a kind from 1 to 5 counts as found; any other value opens the picker.
    if (const int kind = FindDictKind(Table, typed); kind >= 1 && kind <= 5)
        return GetDictDesc(Table, typed, kind);
    // The untrimmed text is passed as Current, so a cancel gives back "  abc " exactly as typed,
    // spaces included. The empty Mode makes the answer the bare FDesc.
    return ShowFind(Table, Text, QString());
}

QString PickedDesc(const QString &Answer)
{
    return SplitAt(Answer, idSeparator, true);
}

TFrmQmFind::TFrmQmFind(const QString &table, QWidget *parent)
    : TFrmQmModal(parent)
    , m_table(table)
{
    SetHelpPage(QStringLiteral("104"), QStringLiteral("查找基础资料"));
    setObjectName(QStringLiteral("FrmQmFind"));
    setWindowTitle(QStringLiteral("查找"));

    QryData = new TQmQuery(this);
    QryData->setObjectName(QStringLiteral("QryData"));
    DsData = new TQmDataSource(this);
    DsData->setObjectName(QStringLiteral("DsData"));
    DsData->SetDataSet(QryData);

    LbField = new QLabel(QStringLiteral("查找字段"), this);
    LbField->setObjectName(QStringLiteral("LbField"));
    Cbfield = new QComboBox(this);
    Cbfield->setObjectName(QStringLiteral("Cbfield"));
    Cbfield->setMinimumWidth(110);
    edfindtext = new QLineEdit(this);
    edfindtext->setObjectName(QStringLiteral("edfindtext"));
    CBPH = new QCheckBox(QStringLiteral("定位模式"), this);
    CBPH->setObjectName(QStringLiteral("CBPH"));

    SGData = new TKipGrid(this);
    SGData->setObjectName(QStringLiteral("SGData"));
    SetupDictGrid(SGData);
    SGData->setDataSource(DsData);

    BtnOk = new QPushButton(QStringLiteral("确认"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnOk->setMinimumWidth(88);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    BtnCancel->setMinimumWidth(88);

    auto *find = new QHBoxLayout;
    find->setSpacing(8);
    find->addWidget(LbField);
    find->addWidget(Cbfield);
    find->addWidget(edfindtext, 1);
    find->addWidget(CBPH);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(find);
    layout->addWidget(SGData, 1);
    layout->addLayout(buttons);
    resize(760, 470);

    // Choosing a field hands its index to m_layout, which decides the column the find text is
    // matched against.
    QmConnect(Cbfield, &QComboBox::activated, this, [this](int index) {
        m_layout.SelectFilterField(index, SGData, edfindtext, QryData);
    });
    QmConnect(edfindtext, &QLineEdit::textChanged, this, &TFrmQmFind::findTextChanged);
    // Only the caption changes here; findTextChanged reads the box's state at each keystroke, so
    // toggling does not rerun the text already typed.
    connect(CBPH, &QCheckBox::toggled, this,
            [this](bool on) { CBPH->setText(on ? QStringLiteral("过滤模式") : QStringLiteral("定位模式")); });
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click goes through BtnOk, so it accepts exactly as the button does.
    SGData->OnDblClick = [this](QObject *) { BtnOk->click(); };
}

QString TFrmQmFind::Answer(const QString &current, const QString &mode) const
{
    // A query that was never opened, or has no rows, leaves the caller's value unchanged.
    if (!QryData->Active() || QryData->IsEmpty())
        return current;
    const QString desc = QryData->FieldByName(QStringLiteral("FDesc"))->AsString();
    if (mode.isEmpty())
        return desc;
    // With Mode "GetID", code "C01" and description "Box", the answer is "C01&*&Box".
    return QryData->FieldByName(QStringLiteral("FCode"))->AsString() + idSeparator + desc;
}

void TFrmQmFind::PrepareShow()
{
    // Every column is loaded; Answer later reads FDesc and FCode from the current row.
    OpenQuery(QStringLiteral("Select * from ") + m_table, {}, QryData);
    m_layout.OpenGridLayout(SGData, QStringLiteral("BaseData.xml"));
    // Set only after OpenGridLayout returns, so FormClose never saves a layout that failed to
    // open.
    m_layoutOpen = true;
    m_layout.LoadGridLayout(SGData);
    m_layout.FillFieldCombo(SGData, Cbfield);
    SGData->setFocus();
}

void TFrmQmFind::FormClose()
{
    if (m_layoutOpen && SaveGridLayouts)
        QmGuarded([this] { m_layout.SaveGridLayout(SGData); });
    m_layoutOpen = false;
}


void TFrmQmFind::findTextChanged(const QString &text)
{
    try {
        // The combo's current index picks the column, and the checkbox chooses between filtering
        // and locating.
        m_layout.FilterOrLocate(Cbfield->currentIndex(), text, QryData, CBPH->isChecked());
    } catch (const EConvertError &) {
        // Letters typed while looking for a number find no entry: the list
        // stays where it is instead of showing an error at every key.
    }
}
