/*
 * Builds a bill list window and keeps it in step with its conditions. The constructor wires
 * qryBill to DsBill and adds the calculated field Yhe, then lays a bar with the user and the
 * period above the grid inside the list frame. PrepareShow sets the opening conditions of the
 * kind, lists them through RefreshData, then opens the saved layout. Each "过滤" makes a new dialog.
 * ShowQueryConditions fills it, shows it and, on acceptance, stores the answer and either warns or
 * calls RefreshData again.
 */
#include "QmBillCx.h"

#include "KipGrid.h"
#include "QmBillCxCond.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmMessages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>
#include <optional>

TFrmQmBillCx::TFrmQmBillCx(QmBillCxId id, DialogMaker makeDialog, QWidget *parent)
    : TFrmQmModal(parent)
    , m_kind(&QmBillCxKindOf(id))
    , m_makeDialog(std::move(makeDialog))
{
    qryBill = new TQmQuery(this);
    qryBill->setObjectName(QStringLiteral("qryBill"));
    DsBill = new TQmDataSource(this);
    DsBill->setObjectName(QStringLiteral("DsBill"));
    DsBill->SetDataSet(qryBill);
    // The total row's difference too: LseSum - GjeSum in money arithmetic.
    qryBill->AddCalcField(QStringLiteral("Yhe"), TQmFieldKind::Currency);
    // The handler reads LseSum and GjeSum of the current record, so the statement of every kind
    // must return both fields.
    qryBill->OnCalcFields = [](TQmDataSet *list) {
        list->FieldByName(QStringLiteral("Yhe"))
            ->SetAsCurrency(list->FieldByName(QStringLiteral("LseSum"))->AsCurrency()
                            - list->FieldByName(QStringLiteral("GjeSum"))->AsCurrency());
    };

    Frame = new TQmListFrame(this, QmBillCxFrameSpec(*m_kind));
    pltitle = Frame->TitlePanel;
    ActFilter = new QAction(QStringLiteral("过滤"), this);
    ActFilter->setObjectName(QStringLiteral("ActFilter"));
    // Inserting before ActExit puts the filter button ahead of the exit button on the tool bar.
    Frame->ToolBar->insertAction(Frame->ActExit, ActFilter);
    QmConnect(ActFilter, &QAction::triggered, this, [this] { ActFilterExecute(); });

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("PlBody"));
    auto *bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("PlHosp"));
    lbhospname = new QLabel(bar);
    lbhospname->setObjectName(QStringLiteral("lbhospname"));
    lbDatest_ed = new QLabel(bar);
    lbDatest_ed->setObjectName(QStringLiteral("lbDatest_ed"));
    lbDatest_ed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 5, 12, 5);
    barLayout->addWidget(lbhospname);
    barLayout->addStretch(1);
    barLayout->addWidget(lbDatest_ed);

    Sgbill = new TKipGrid(body);
    Sgbill->setObjectName(QStringLiteral("Sgbill"));
    Frame->SetupList(Sgbill, qryBill);
    // Index i of the kind's columns is taken as grid column i, so SetupList must leave the columns
    // in the same order and number as m_kind->columns.
    for (std::size_t i = 0; i < m_kind->columns.size(); ++i)
        Sgbill->Columns()->Items(int(i))->setBodyAlign(m_kind->columns[i].align);
    Sgbill->setDataSource(DsBill);

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(Sgbill, 1);
    Frame->Assemble(body);
}

TFrmQmBillCx::~TFrmQmBillCx() = default;

void TFrmQmBillCx::RefreshData()
{
    // The statement is built from the kind and the current Conditions, so Conditions must be set
    // before this runs.
    const QmTjWhere statement = QmBillCxStatement(*m_kind, QmBillCxWhere(*m_kind, Conditions));
    OpenQuery(statement.sql, statement.params, qryBill, false);
    // The period follows every new condition: a printed list never carries
    // an earlier one.
    lbDatest_ed->setText(QStringLiteral("查询期间：") + Conditions.first + QStringLiteral(" 至 ") + Conditions.last);
}

void TFrmQmBillCx::PrepareShow()
{
    QmLoadingGuard loading;
    Frame->FillFooter();
    lbhospname->setText(CurUserCode + u' ' + CurUserName);
    // The opening conditions are set before RefreshData, which builds its statement from them.
    Conditions = QmBillCxOpening(*m_kind);
    RefreshData();
    Frame->OpenLayout();
}

void TFrmQmBillCx::FormClose()
{
    // The layout is saved with default options.
    Frame->SaveLayout([] { return TQmListFrame::LayoutOptions{}; });
}

void TFrmQmBillCx::ActFilterExecute()
{
    // Each click gets a new dialog from m_makeDialog, and ShowQueryConditions takes ownership of
    // it.
    ShowQueryConditions(m_makeDialog(), this);
}

void ShowQueryConditions(TFrmQmBillCxCond *dialog, TFrmQmBillCx *list)
{
    // The dialog is the caller's until it is shown, which frees it.
    std::unique_ptr<TFrmQmBillCxCond> owned(dialog);
    dialog->Fill(list->Conditions);
    std::optional<QmBillCxConditions> answer;
    // The answer is captured only if accepted fires before ShowAndFree returns. Using the dialog
    // as the context ends the connection when the dialog is freed.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&answer, dialog] { answer = dialog->Answer(); });
    // Ownership is released just before the hand-over, so a throw in Fill still deletes the
    // dialog, and ShowAndFree alone frees it afterwards.
    owned.release()->ShowAndFree();
    if (!answer)
        return;
    // Kept even when it is rejected below: the next dialog starts from it.
    list->Conditions = *answer;
    // A non-empty text from QmBillCxCheck rejects the answer: the old rows stay on screen and
    // RefreshData is not called.
    const QString warning = QmBillCxCheck(list->Kind(), *answer);
    if (!warning.isEmpty()) {
        ShowWarning(warning);
        return;
    }
    list->RefreshData();
}
