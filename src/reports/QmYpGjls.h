#pragma once
// The purchase history of one product: every purchase-receipt line of the
// product, whatever its bill's state (drafts and reversal lines included),
// under a total row that sums quantities, amounts and unit prices. Previewed
// as report 9027.
#include "QmModal.h"
#include "QmTjKinds.h"   // QmTjWhere

class QLabel;
class QLineEdit;
class QPushButton;
class TKipGrid;
class TQmClickImage;
class TQmDataSource;
class TQmListFrame;
class TQmQuery;

// The product id as last listed, untrimmed (kept for the rest of the run).
extern QString YpGjlsSpid;

// The history statement for a product id; an empty or blank id gives the
// statement that lists the lone total row. The id is bound: trimmed of
// blanks it must be a whole number, else EQmError before any query.
QmTjWhere YpGjlsStatement(const QString &spidText);

class TFrmQmYpGjls : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmYpGjls(QWidget *parent = nullptr);
    ~TFrmQmYpGjls() override;

    TQmListFrame *Frame = nullptr;   // pltitle, print flow, layout file
    QLabel *pltitle = nullptr;
    QLineEdit *EdSpid = nullptr;
    TQmClickImage *Image1 = nullptr;
    QLabel *lbhint = nullptr;
    QPushButton *btnDesign = nullptr;   // "打印设计"
    QPushButton *btnPre = nullptr;      // "预览"
    QPushButton *Btnexit = nullptr;     // "退出"
    TKipGrid *SgCgrkMx = nullptr;
    TQmQuery *QryCgrkdMx = nullptr;
    TQmDataSource *DsCgrkdMx = nullptr;

    // Lists the lines of the product in EdSpid with their total row and
    // counts them; a blank id lists the lone total row and leaves the count.
    // An id that is no whole number raises (the list stays as it was).
    void RefreshData();

protected:
    void PrepareShow() override;
    void FormClose() override;
};

// Opens the history of the product spidText (may be empty) and returns when
// the window has closed. A failure while preparing (an id that is no number)
// frees the window and reaches the caller.
void ShowYpGjls(const QString &spidText);
