#pragma once
// The conditions of the counter-sale query list.
#include "QmBillCxCond.h"

class TFrmQmLSCkCx_a : public TFrmQmBillCxCond
{
    Q_OBJECT
public:
    explicit TFrmQmLSCkCx_a(QWidget *parent = nullptr)
        : TFrmQmBillCxCond(QmBillCxId::LsCk, parent)
    {
    }
};
