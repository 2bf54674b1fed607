#pragma once
// The counter sales of a period, with their total, narrowed by conditions.
#include "QmBillCx.h"
#include "QmLSCkCx_a.h"

class TFrmQmLSCkCx_b : public TFrmQmBillCx
{
    Q_OBJECT
public:
    static constexpr QmBillCxId KindId = QmBillCxId::LsCk;
    explicit TFrmQmLSCkCx_b(QWidget *parent = nullptr)
        : TFrmQmBillCx(KindId, [] { return TFrmQmModal::Create<TFrmQmLSCkCx_a>(); }, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowLsCkCx();
