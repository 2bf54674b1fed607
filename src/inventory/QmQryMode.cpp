/*
 * A modal mode picker whose grid shows a fixed number column and a column of mode texts.
 * ShowQryMode fills it from ClassModeTexts, where row 0 is the fixed header, and preselects the
 * current mode's row. It reads the selected row back only when the dialog finishes with result 1,
 * which comes from the OK button or a double click. Grid rows double as mode numbers, so valid
 * answers run from 1 to 5.
 */
#include "QmQryMode.h"

#include "KipStringGrid.h"
#include "QmGuard.h"
#include "QmHelp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmQryMode::TfrmQryMode(QWidget *parent)
    : TFrmQmModal(parent)
{
    SetHelpPage(QStringLiteral("103"), QStringLiteral("分类模式"));
    setObjectName(QStringLiteral("frmQryMode"));
    setWindowTitle(QStringLiteral("模式"));

    sg = new TStringGrid(this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->SetColCount(2);
    sg->SetFixedRows(1);
    sg->SetFixedCols(1);

    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(88);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(sg, 1);
    layout->addLayout(buttons);
    resize(290, 172);

    // Result 1 is the value ShowQryMode checks before reading the selected row.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    // A double click on the grid counts as pressing OK.
    connect(sg, &TStringGrid::OnDblClick, btnOK, &QPushButton::click);
}


QStringList ClassModeTexts()
{
    return {QStringLiteral("名称"), QStringLiteral("商品类别"), QStringLiteral("剂型"),
            QStringLiteral("药理类别"), QStringLiteral("计量单位"), QStringLiteral("货位")};
}

int ShowQryMode(int currentMode, QWidget *owner)
{
    auto *picker = TFrmQmModal::Create<TfrmQryMode>(owner);
    TStringGrid *sg = picker->sg;
    const QStringList texts = ClassModeTexts();
    sg->SetRowCount(int(texts.size()));
    sg->SetColWidths(0, 50);
    sg->SetColWidths(1, 220);
    sg->SetDefaultRowHeight(18);
    sg->SetCells(0, 0, QStringLiteral("序号"));
    for (int row = 0; row < texts.size(); ++row) {
        sg->SetCells(1, row, texts[row]);
        // Row 0 is the header row, so it gets the column caption instead of a number.
        if (row > 0)
            sg->SetCells(0, row, QString::number(row));
    }
    // The mode number is the grid row, so mode 3 preselects the third mode's row.
    sg->SetRow(currentMode);
    int chosen = 0;
    QObject::connect(picker, &QDialog::finished, picker, [&chosen, sg](int result) {
        if (result == 1)
            chosen = sg->Row();
    });
    picker->ShowAndFree();
    // Anything outside 1..5, including the header row 0, answers 0, which callers treat as no
    // choice.
    return chosen >= 1 && chosen < texts.size() ? chosen : 0;
}
