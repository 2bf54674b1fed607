#pragma once
// The entry window of the loss report.
#include "QmBillEntry.h"

class TFrmQmYpBs : public TFrmQmBillEntry
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpBs;
    explicit TFrmQmYpBs(QWidget *parent = nullptr)
        : TFrmQmBillEntry(KindId, parent)
    {
    }
};
