/*
 * The constructor wires query, list frame, grid and data source in that order, then assembles the
 * frame around the grid. PrepareShow, under a loading guard, fills the footer, lists once and only
 * then applies the saved layout. Days must be set before PrepareShow, which ShowXqList does right
 * after Create.
 */
#include "QmXqList.h"

#include "KipGrid.h"
#include "QmBillGrids.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmFiles.h"
#include "QmQmQCb.h"
#include "QmSxCx.h"

namespace {
// Opens a new window of T (maximised when cnFormMax) over the batches of its
// kind; days is the near-expiry window.
template <class T>
void ShowXqList(int days)
{
    T *form = TFrmQmModal::Create<T>();
    // Set before showing, because RefreshData reads Days while the window is prepared.
    form->Days = days;
    if (cnFormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
}
} // namespace

TFrmQmXqList::TFrmQmXqList(QmXqId id, QWidget *parent)
    : TFrmQmModal(parent)
    , m_kind(&QmXqKindOf(id))
{
    setSizeGripEnabled(true);
    qryYp = NewListQuery(this, "qryYp", "DsYp", DsYp);

    Frame = new TQmListFrame(this, QmXqFrameSpec(*m_kind));
    SgyP = new TKipGrid(this);
    SgyP->setObjectName(QStringLiteral("SgyP"));
    Frame->SetupList(SgyP, qryYp);
    SgyP->setDataSource(DsYp);
    Frame->Assemble(SgyP);
}

TFrmQmXqList::~TFrmQmXqList() = default;

void TFrmQmXqList::RefreshData()
{
    // After opening, the rows are sorted locally by Xqtext and the cursor goes to the first row.
    Frame->LoadLogged([this] {
        const QmTjWhere statement = QmXqStatement(*m_kind, Days);
        OpenQuery(statement.sql, statement.params, qryYp, false);
        qryYp->SetSort(QStringLiteral("Xqtext"));
        qryYp->First();
    });
}

void TFrmQmXqList::PrepareShow()
{
    QmLoadingGuard loading;
    Frame->FillFooter();
    RefreshData();
    Frame->OpenLayout();
}

void TFrmQmXqList::FormClose()
{
    // Saves the layout with no extra options.
    Frame->SaveLayout([] { return TQmListFrame::LayoutOptions{}; });
}

void ShowYpSxCx()
{
    // The expired list ignores days, so 0 is passed.
    ShowXqList<TFrmQmSxCx>(0);
}

void ShowJxYpCxb(int days)
{
    ShowXqList<TFrmQmQmQCb>(days);
}
