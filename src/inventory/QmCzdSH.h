#pragma once
// The audit and query list of the initial stock.
#include "QmBillSH.h"

class TFrmQmCzdSH : public TFrmQmBillSH
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::Czd;
    explicit TFrmQmCzdSH(const QString &mode, QWidget *parent = nullptr)
        : TFrmQmBillSH(KindId, mode, parent)
    {
    }
};
