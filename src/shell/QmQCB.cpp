/*
 * A modal dialog that empties chosen groups of business tables. The constructor makes one check
 * box per entry of ClearGroups, and PrepareShow fills in the banner picture and the three warning
 * texts. BtnOkClick asks for confirmation and hands the indices of the ticked boxes to
 * ClearTableGroups. Failures in either step go to ReportSaveFailure, and the dialog stays open
 * after a clearing.
 */
#include "QmQCB.h"

#include "QmDbMaint.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPicRes.h"
#include "QmSaveFailure.h"
#include "QmShellDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int BoxRows = 5;   // three columns of check boxes, filled top to bottom
}

TFrmQmQCB::TFrmQmQCB(QWidget *parent)
    : TFrmQmModal(parent)
{
    SetHelpPage(QStringLiteral("128"), QStringLiteral("清除数据"));
    setObjectName(QStringLiteral("FrmQmQCB"));
    setWindowTitle(QStringLiteral("清除数据"));

    Image1 = new TQmBanner(this, 72);   // lower than usual: fourteen boxes share the height
    Image1->setObjectName(QStringLiteral("Image1"));

    LbHint1 = new QLabel(this);
    LbHint1->setObjectName(QStringLiteral("LbHint1"));
    LbHint2 = new QLabel(this);
    LbHint2->setObjectName(QStringLiteral("LbHint2"));
    LbHint2->setStyleSheet(QStringLiteral("color: #c00000;"));
    LbHint3 = new QLabel(this);
    LbHint3->setObjectName(QStringLiteral("LbHint3"));

    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(12);
    boxes->setVerticalSpacing(2);
    const QList<QmClearGroup> &groups = ClearGroups();
    for (int i = 0; i < groups.size(); ++i) {
        auto *box = new QCheckBox(groups[i].caption, this);
        box->setObjectName(groups[i].box);
        // A group with no tables gets a box that cannot be ticked.
        box->setEnabled(!groups[i].tables.isEmpty());
        // Boxes fill a column before moving right: box i lands at row i % 5, column i / 5, so box
        // 7 sits in row 2 of the second column.
        boxes->addWidget(box, i % BoxRows, i / BoxRows);
        // CheckBoxes keeps the order of ClearGroups, so a box's index in BtnOkClick is its group's
        // index.
        CheckBoxes << box;
    }

    BtnOk = new QPushButton(QStringLiteral("确认"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setAutoDefault(false);
    for (QPushButton *button : {BtnOk, BtnExit})
        button->setMinimumSize(80, 28);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 8);
    body->setSpacing(2);
    body->addWidget(LbHint1);
    body->addWidget(LbHint2);
    body->addSpacing(4);
    body->addLayout(boxes);
    body->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LbHint3, 1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnExit);
    body->addLayout(bottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image1);
    layout->addLayout(body, 1);
    resize(498, 310);

    QmConnect(BtnOk, &QPushButton::clicked, this, &TFrmQmQCB::BtnOkClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmQmQCB::PrepareShow()
{
    // The texts are set after the picture inside one try, so a picture that fails to load also
    // leaves the three hints empty.
    try {
        Image1->setPixmap(LoadPicBitmap(QStringLiteral("about")));
        LbHint1->setText(QStringLiteral("说明：清除前请做备份。"));
        LbHint2->setText(QStringLiteral("请谨慎操作，操作后删除表，使产生的业务数据丢失。"));
        LbHint3->setText(QStringLiteral("正式使用后，建议不使用该功能。"));
    } catch (const EQmBase &e) {
        ReportSaveFailure(windowTitle(), ErrSepPlain, e.message());
    }
}

void TFrmQmQCB::BtnOkClick()
{
    if (!AskOkCancel(QStringLiteral("你真的要这样做，确认吗? "), false))
        return;
    // Only the indices of ticked boxes are passed on, in ascending order.
    QList<int> ticked;
    for (int i = 0; i < CheckBoxes.size(); ++i) {
        if (CheckBoxes[i]->isChecked())
            ticked << i;
    }
    try {
        ClearTableGroups(ticked);
    } catch (const EQmBase &e) {
        ReportSaveFailure(windowTitle(), ErrSepPlain, e.message());
        // A failure returns before the success box and leaves the boxes ticked as they were.
        return;
    }
    // Only after the commit: a failing commit must not follow a success box.
    ShowInfo(QStringLiteral("操作成功 "));
}


void ShowQmQCB(QWidget *owner)
{
    TFrmQmModal::Create<TFrmQmQCB>(owner)->ShowAndFree();
}
