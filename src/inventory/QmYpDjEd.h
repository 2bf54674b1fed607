#pragma once
// The line editor of the price change.
#include "QmLineEd.h"

class TFrmqmYpDjEd : public TFrmQmLineEd
{
    Q_OBJECT
public:
    static constexpr QmBillKindId Kind = QmBillKindId::YpDj;
    explicit TFrmqmYpDjEd(QWidget *parent = nullptr)
        : TFrmQmLineEd(Kind, parent)
    {
    }
};
