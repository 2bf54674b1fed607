/*
 * Runs the stock split's bill picker in Mode and passes back its chosen bill number.
 */
#include "QmYpClModal.h"

void ShowYpClModal(const QString &Mode, QString &BillNo)
{
    BillNo = TFrmBillModal::ShowPicker<TFrmYpClModal>(Mode);
}
