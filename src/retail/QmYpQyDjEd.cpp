/*
 * Registers a shortage of one product: ShowYpQyDjEd stores the product in ShortageProductId, then
 * shows the modal dialog and returns once it has closed. The quantity starts at 1, focused and
 * selected, and Enter presses 确认, which passes product and quantity to RegisterShortage.
 */
#include "QmYpQyDjEd.h"

#include "KipEdits.h"
#include "QmGuard.h"
#include "QmShortage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

QString ShortageProductId;

void ShowYpQyDjEd(const QString &ProductId)
{
    // Set before the dialog is created, since BtnOkClick reads the product here rather than from
    // the dialog.
    ShortageProductId = ProductId;
    TFrmQmModal::Create<TFrmQmYpQyDjEd>()->ShowAndFree();
}

TFrmQmYpQyDjEd::TFrmQmYpQyDjEd(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmYpQyDjEd"));
    setWindowTitle(ShortageModule);
    SetHelpPage(QStringLiteral("106"), QStringLiteral("缺药登记"));

    Label1 = new QLabel(QStringLiteral("缺药数量："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EdSL = new TKipNumEdit(this);
    EdSL->setObjectName(QStringLiteral("EdSL"));
    // No decimals: only whole quantities are entered.
    EdSL->SetDec(0);
    EdSL->setText(QStringLiteral("1"));
    EdSL->setMinimumWidth(140);
    Label1->setBuddy(EdSL);

    BtnOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("确认(&S)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnOk->setMinimumSize(96, 30);
    QmConnect(BtnOk, &QPushButton::clicked, this, &TFrmQmYpQyDjEd::BtnOkClick);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(Label1);
    row->addWidget(EdSL, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // At least 300 pixels wide, the layout's own height, and not resizable.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

void TFrmQmYpQyDjEd::FormShow()
{
    TFrmQmModal::FormShow();
    EdSL->setFocus();
    EdSL->selectAll();
}

void TFrmQmYpQyDjEd::BtnOkClick()
{
    // On failure accept is skipped, so the dialog stays open with the typed quantity.
    if (RegisterShortage(ShortageProductId, EdSL->Value()))
        accept();
}
