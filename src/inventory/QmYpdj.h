#pragma once
// The entry window of the price change.
#include "QmBillEntry.h"

class TFrmQmYpdj : public TFrmQmBillEntry
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpDj;
    explicit TFrmQmYpdj(QWidget *parent = nullptr)
        : TFrmQmBillEntry(KindId, parent)
    {
    }
};
