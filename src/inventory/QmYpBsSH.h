#pragma once
// The audit and query list of the loss report.
#include "QmBillSH.h"

class TFrmQmYpBsSH : public TFrmQmBillSH
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpBs;
    explicit TFrmQmYpBsSH(const QString &mode, QWidget *parent = nullptr)
        : TFrmQmBillSH(KindId, mode, parent)
    {
    }
};
