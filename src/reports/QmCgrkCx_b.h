#pragma once
// The purchase receipts of a period, with their total, narrowed by conditions.
#include "QmBillCx.h"
#include "QmCgrkCx_a.h"

class TFrmQmcgrkCx_b : public TFrmQmBillCx
{
    Q_OBJECT
public:
    static constexpr QmBillCxId KindId = QmBillCxId::Cgrk;
    explicit TFrmQmcgrkCx_b(QWidget *parent = nullptr)
        : TFrmQmBillCx(KindId, [] { return TFrmQmModal::Create<TFrmQmCgrkCx_a>(); }, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowCgrkCx();
