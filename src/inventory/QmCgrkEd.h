#pragma once
// The line editor of the purchase receipt.
#include "QmLineEd.h"

class TFrmqmCgrkEd : public TFrmQmLineEd
{
    Q_OBJECT
public:
    static constexpr QmBillKindId Kind = QmBillKindId::Cgrk;
    explicit TFrmqmCgrkEd(QWidget *parent = nullptr)
        : TFrmQmLineEd(Kind, parent)
    {
    }
};
