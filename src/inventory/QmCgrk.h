#pragma once
// The entry window of the purchase receipt.
#include "QmBillEntry.h"

class TFrmQmCgrk : public TFrmQmBillEntry
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::Cgrk;
    explicit TFrmQmCgrk(QWidget *parent = nullptr)
        : TFrmQmBillEntry(KindId, parent)
    {
    }
};
