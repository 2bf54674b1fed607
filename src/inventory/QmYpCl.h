#pragma once
// The entry window of the stock split.
#include "QmBillEntry.h"

class TFrmQmYpCl : public TFrmQmBillEntry
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpCl;
    explicit TFrmQmYpCl(QWidget *parent = nullptr)
        : TFrmQmBillEntry(KindId, parent)
    {
    }
};
