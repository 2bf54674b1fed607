#pragma once
// The conditions of the purchase-receipt query list.
#include "QmBillCxCond.h"

class TFrmQmCgrkCx_a : public TFrmQmBillCxCond
{
    Q_OBJECT
public:
    explicit TFrmQmCgrkCx_a(QWidget *parent = nullptr)
        : TFrmQmBillCxCond(QmBillCxId::Cgrk, parent)
    {
    }
};
