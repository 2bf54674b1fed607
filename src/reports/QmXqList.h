#pragma once
// The expiry lists: the batches of a kind's expiry window listed once, when
// the window opens (no refresh control), soonest expiry first, with the
// title panel, the footer and the print flow of the report windows.
// TFrmQmSxCx and TFrmQmQmQCb only choose the row of QmXqKinds.
#include "QmModal.h"
#include "QmXqKinds.h"

class TKipGrid;
class TQmDataSource;
class TQmQuery;

class TFrmQmXqList : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmXqList(QmXqId id, QWidget *parent = nullptr);
    ~TFrmQmXqList() override;

    TQmListFrame *Frame = nullptr;   // tool bar, Ptitle, footer, print flow
    TKipGrid *SgyP = nullptr;
    TQmQuery *qryYp = nullptr;
    TQmDataSource *DsYp = nullptr;
    // The near-expiry window in days (set before the window is prepared).
    int Days = 0;

    const QmXqKind &Kind() const { return *m_kind; }
    // Lists the kind's batches; a failure is logged, never shown, and the
    // window opens with whatever the list holds.
    void RefreshData();

protected:
    void PrepareShow() override;
    void FormClose() override;

private:
    const QmXqKind *m_kind;
};
