#pragma once
// The audit and query list of the stock count.
#include "QmBillSH.h"

class TFrmQmYpPdSH : public TFrmQmBillSH
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpPd;
    explicit TFrmQmYpPdSH(const QString &mode, QWidget *parent = nullptr)
        : TFrmQmBillSH(KindId, mode, parent)
    {
    }
};
