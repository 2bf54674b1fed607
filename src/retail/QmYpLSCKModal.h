#pragma once
// The counter sale's bill picker: the sales of a period with the lines of the
// current one; 单据重打 previews the chosen sale and the picker stays open.
#include "QmBillModal.h"

// The number the picker returns; emptied when it opens (a reprint returns none).
extern QString PickedRetailBillNo;

// Opens the picker in Mode ("2": reprint) and answers PickedRetailBillNo in BillNo.
void ShowYpLsCkModal(const QString &Mode, QString &BillNo);

class TFrmYpLSCKModal : public TFrmBillModal
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpLsCk;
    explicit TFrmYpLSCKModal(const QString &mode, QWidget *parent = nullptr)
        : TFrmBillModal(KindId, mode, parent)
    {
    }
};
