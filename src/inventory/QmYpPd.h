#pragma once
// The entry window of the stock count.
#include "QmBillEntry.h"

class TFrmQmYpPd : public TFrmQmBillEntry
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpPd;
    explicit TFrmQmYpPd(QWidget *parent = nullptr)
        : TFrmQmBillEntry(KindId, parent)
    {
    }
};
