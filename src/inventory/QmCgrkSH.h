#pragma once
// The audit and query list of the purchase receipt.
#include "QmBillSH.h"

class TFrmQmCgrkSH : public TFrmQmBillSH
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::Cgrk;
    explicit TFrmQmCgrkSH(const QString &mode, QWidget *parent = nullptr)
        : TFrmQmBillSH(KindId, mode, parent)
    {
    }
};
