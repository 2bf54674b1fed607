#pragma once
// The list "药品缺药一览表": every product of the shortage register with the
// quantity asked for and its catalogue data, by product id, to print for
// purchasing.
#include "QmListFrame.h"
#include "QmModal.h"

class QAction;
class QLabel;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

// Opens the list (maximised when cnFormMax) and returns when it has closed.
void ShowYpQyCx();

class TFrmQmLYpQyCx : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmLYpQyCx(QWidget *parent = nullptr);
    ~TFrmQmLYpQyCx() override;

    TQmListFrame *Frame = nullptr;   // tool bar, title, footer, print flow
    QLabel *lbhospname = nullptr;
    TKipGrid *Sgbill = nullptr;
    TQmQuery *qryBill = nullptr;
    TQmDataSource *DsBill = nullptr;
    QAction *ActFindAll = nullptr;   // "过滤"

    // Reads the register with its products into qryBill.
    void OpenShortageList();

protected:
    void PrepareShow() override;
    void FormClose() override;
};
