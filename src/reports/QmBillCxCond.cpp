/*
 * Builds the condition dialog of one bill kind: a date range, a bill range, the person and the
 * operator, an amount range and a kind. The labels and the kind list come from the kind's row.
 * Fill must run before the dialog is shown: it reloads the user names into both user boxes, lists
 * the kind's entries, then sets every field from the given conditions. Answer reads the fields
 * back into a new conditions value, trimming the bill numbers.
 */
#include "QmBillCxCond.h"

#include "KipEdits.h"
#include "QmDbFunc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same widget, so each field is made and named in one
// expression.
template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

// The entry equal to value, when the list still holds it; else the list
// stays where it is.
void selectEqual(QComboBox *box, const QString &value)
{
    // The match is exact and case-sensitive. For example, a stored person who is no longer a user
    // gives -1, and the box keeps the entry Fill selected before, such as QmBillCxAll at index 0.
    const int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

TFrmQmBillCxCond::TFrmQmBillCxCond(QmBillCxId id, QWidget *parent)
    : TFrmQmModal(parent)
    , m_kind(&QmBillCxKindOf(id))
{
    setObjectName(QString::fromLatin1(m_kind->dialogName));
    setWindowTitle(QStringLiteral("查询条件"));

    eddatest = named(new TKipDateEdit(this), "eddatest");
    eddateed = named(new TKipDateEdit(this), "eddateed");
    for (TKipDateEdit *date : {eddatest, eddateed})
        date->SetValueType(dvtDate);
    edhospcode_a = named(new QLineEdit(this), "edhospcode_a");
    edhospcode_b = named(new QLineEdit(this), "edhospcode_b");
    CbCgy = named(new QComboBox(this), "CbCgy");
    edfndpayst = named(new TKipNumEdit(this), "edfndpayst");
    edfndpayed = named(new TKipNumEdit(this), "edfndpayed");
    for (TKipNumEdit *amount : {edfndpayst, edfndpayed})
        amount->SetDec(0);
    cbCzy = named(new QComboBox(this), "cbCzy");
    CBKhxz = named(new QComboBox(this), "CBKhxz");
    for (QComboBox *box : {CbCgy, cbCzy, CBKhxz})
        box->setMaxVisibleItems(16);

    // Labels are right-aligned so each one sits against its field in column 1.
    const auto label = [this](const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // "a 至 b" on one line, left-aligned under the other fields.
    const auto pair = [this](QWidget *first, QWidget *last) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(first);
        row->addWidget(new QLabel(QStringLiteral("至"), this));
        row->addWidget(last);
        row->addStretch(1);
        return row;
    };
    for (TKipNumEdit *amount : {edfndpayst, edfndpayed})
        amount->setFixedWidth(110);
    for (QComboBox *box : {CbCgy, cbCzy, CBKhxz})
        box->setMinimumWidth(160);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(label(m_kind->dateLabel), 0, 0);
    grid->addLayout(pair(eddatest, eddateed), 0, 1);
    grid->addWidget(label(m_kind->billLabel), 1, 0);
    grid->addWidget(edhospcode_a, 1, 1);
    // The bill range spans two rows with a lone "至" label, unlike the dates and amounts, which
    // share one row through pair.
    grid->addWidget(label("至"), 2, 0);
    grid->addWidget(edhospcode_b, 2, 1);
    grid->addWidget(label(m_kind->personLabel), 3, 0);
    // With AlignLeft the combo box keeps its own width of at least 160 instead of stretching
    // across the cell.
    grid->addWidget(CbCgy, 3, 1, Qt::AlignLeft);
    grid->addWidget(label(m_kind->amountLabel), 4, 0);
    grid->addLayout(pair(edfndpayst, edfndpayed), 4, 1);
    grid->addWidget(label("操作员:"), 5, 0);
    grid->addWidget(cbCzy, 5, 1, Qt::AlignLeft);
    grid->addWidget(label(m_kind->kindLabel), 6, 0);
    grid->addWidget(CBKhxz, 6, 1, Qt::AlignLeft);

    BtnOk = named(new QPushButton(QStringLiteral("确认"), this), "BtnOk");
    BtnCancel = named(new QPushButton(QStringLiteral("取消"), this), "BtnCancel");
    BtnOk->setDefault(true);
    for (QPushButton *button : {BtnOk, BtnCancel})
        button->setMinimumWidth(88);
    // accept emits accepted, the signal ShowQueryConditions waits for to take Answer; reject
    // leaves the conditions untouched.
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(16);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The size is fixed once here from the layout's hint, widened to at least 400 pixels. Items
    // added later by Fill do not resize the dialog.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

TFrmQmBillCxCond::~TFrmQmBillCxCond() = default;

void TFrmQmBillCxCond::Fill(const QmBillCxConditions &c)
{
    setWindowTitle(QStringLiteral("查询条件"));
    // Users are queried on every Fill, ordered by FUserCode, and the same list goes into both the
    // person box and the operator box after QmBillCxAll.
    const QStringList users = GetStringList(QStringLiteral("Select FUserName From Qmuser Order by FUserCode"));
    for (QComboBox *box : {CbCgy, cbCzy}) {
        box->clear();
        box->addItem(QmBillCxAll);
        box->addItems(users);
        box->setCurrentIndex(0);
    }
    CBKhxz->clear();
    CBKhxz->addItems(QmBillCxKindItems(*m_kind));
    // If kindInDialog is not among the kind's items, findText gives -1 and the box shows no entry
    // until selectEqual below finds c.kind.
    CBKhxz->setCurrentIndex(CBKhxz->findText(QString::fromUtf8(m_kind->kindInDialog)));

    eddatest->SetValue(c.first);
    eddateed->SetValue(c.last);
    edfndpayst->SetValue(c.lowest);
    edfndpayed->SetValue(c.highest);
    edhospcode_a->setText(c.firstBill);
    edhospcode_b->setText(c.lastBill);
    // The boxes are filled before these calls because selectEqual searches the entries already
    // present.
    selectEqual(CbCgy, c.person);
    selectEqual(cbCzy, c.operatorName);
    selectEqual(CBKhxz, c.kind);
}

QmBillCxConditions TFrmQmBillCxCond::Answer() const
{
    QmBillCxConditions c;
    c.first = eddatest->Value();
    c.last = eddateed->Value();
    c.lowest = edfndpayst->Value();
    c.highest = edfndpayed->Value();
    // Trimming keeps spaces typed around a bill number out of the bill range.
    c.firstBill = edhospcode_a->text().trimmed();
    c.lastBill = edhospcode_b->text().trimmed();
    c.person = CbCgy->currentText();
    c.operatorName = cbCzy->currentText();
    c.kind = CBKhxz->currentText();
    return c;
}
