#pragma once
// The bill picker of the purchase receipt.
#include "QmBillModal.h"

class TFrmCgrkdModal : public TFrmBillModal
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::Cgrk;
    explicit TFrmCgrkdModal(const QString &mode, QWidget *parent = nullptr)
        : TFrmBillModal(KindId, mode, parent)
    {
    }
};
