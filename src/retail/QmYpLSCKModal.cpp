/*
 * Opens the retail bill picker and hands its chosen number back.
 */
#include "QmYpLSCKModal.h"

QString PickedRetailBillNo;

void ShowYpLsCkModal(const QString &Mode, QString &BillNo)
{
    PickedRetailBillNo.clear();
    PickedRetailBillNo = TFrmBillModal::ShowPicker<TFrmYpLSCKModal>(Mode);
    BillNo = PickedRetailBillNo;
}
