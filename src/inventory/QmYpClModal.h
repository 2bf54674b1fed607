/*
 * An entry function and a picker window that only fixes the bill kind to the stock split;
 * everything else comes from the shared bill picker.
 */
#pragma once
// The bill picker of the stock split.
#include "QmBillModal.h"

// BillNo is overwritten with whatever the picker returns.
void ShowYpClModal(const QString &Mode, QString &BillNo);

class TFrmYpClModal : public TFrmBillModal
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpCl;
    explicit TFrmYpClModal(const QString &mode, QWidget *parent = nullptr)
        : TFrmBillModal(KindId, mode, parent)
    {
    }
};
