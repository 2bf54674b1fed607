#pragma once
// The line editor of the stock count.
#include "QmLineEd.h"

class TFrmqmYpPdEd : public TFrmQmLineEd
{
    Q_OBJECT
public:
    static constexpr QmBillKindId Kind = QmBillKindId::YpPd;
    explicit TFrmqmYpPdEd(QWidget *parent = nullptr)
        : TFrmQmLineEd(Kind, parent)
    {
    }
};
