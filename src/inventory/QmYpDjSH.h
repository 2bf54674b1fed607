#pragma once
// The audit and query list of the price change.
#include "QmBillSH.h"

class TFrmQmYpDjSH : public TFrmQmBillSH
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpDj;
    explicit TFrmQmYpDjSH(const QString &mode, QWidget *parent = nullptr)
        : TFrmQmBillSH(KindId, mode, parent)
    {
    }
};
