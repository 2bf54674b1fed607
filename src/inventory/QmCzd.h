#pragma once
// The entry window of the initial stock.
#include "QmBillEntry.h"

class TFrmQmCzd : public TFrmQmBillEntry
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::Czd;
    explicit TFrmQmCzd(QWidget *parent = nullptr)
        : TFrmQmBillEntry(KindId, parent)
    {
    }
};
