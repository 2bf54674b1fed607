#pragma once
// The quantity dialog "缺药登记": how many of one product a customer asked for
// that the pharmacy could not serve. The counter sale opens it for the product
// of its current batch, the shortage register's product browser for its
// current product.
#include "QmModal.h"

class QLabel;
class QPushButton;
class TKipNumEdit;

// The product the dialog registers, set by ShowYpQyDjEd before it opens.
extern QString ShortageProductId;

// Registers a shortage of the product (its Fspid as text): asks for the
// quantity and returns when the dialog has closed.
void ShowYpQyDjEd(const QString &ProductId);

class TFrmQmYpQyDjEd : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmYpQyDjEd(QWidget *parent = nullptr);

    QLabel *Label1;        // "缺药数量："
    TKipNumEdit *EdSL;
    QPushButton *BtnOk;    // "确认(&S)", pressed by Enter

    // Registers the quantity for ShortageProductId; closes on success, stays
    // open after a failure for another try.
    void BtnOkClick();

protected:
    void FormShow() override;
};
