#pragma once
// The bill query lists: the bill masters of a period with a total row on
// top, narrowed through the condition dialog ("过滤") and printed through the
// grid report. One class reads a row of QmBillCxKinds; TFrmQmcgrkCx_b and
// TFrmQmLSCkCx_b only choose it and their dialog.
#include "QmBillCxKinds.h"
#include "QmModal.h"

#include <functional>

class QAction;
class QLabel;
class TFrmQmBillCxCond;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

class TFrmQmBillCx : public TFrmQmModal
{
    Q_OBJECT
public:
    // makeDialog makes a new condition dialog for each "过滤".
    using DialogMaker = std::function<TFrmQmBillCxCond *()>;
    TFrmQmBillCx(QmBillCxId id, DialogMaker makeDialog, QWidget *parent = nullptr);
    ~TFrmQmBillCx() override;

    TQmListFrame *Frame = nullptr;   // tool bar, title panel, footer, print flow
    QLabel *pltitle = nullptr;
    QLabel *lbhospname = nullptr;
    QLabel *lbDatest_ed = nullptr;
    TKipGrid *Sgbill = nullptr;
    TQmQuery *qryBill = nullptr;
    TQmDataSource *DsBill = nullptr;
    QAction *ActFilter = nullptr;    // "过滤"

    const QmBillCxKind &Kind() const { return *m_kind; }
    // What the list shows and the next dialog starts from.
    QmBillCxConditions Conditions;

    // Lists the bills of the conditions, total row first, and writes the
    // period above the list.
    void RefreshData();
    // A new condition dialog; its answer is kept and, when sound, listed.
    void ActFilterExecute();

protected:
    void PrepareShow() override;
    void FormClose() override;

private:
    const QmBillCxKind *m_kind;
    DialogMaker m_makeDialog;
};

// Fills dialog from list's conditions and shows it; an answer confirmed is
// stored in list whatever it holds, then either warned about (the list stays)
// or listed. Cancelling changes nothing.
void ShowQueryConditions(TFrmQmBillCxCond *dialog, TFrmQmBillCx *list);
