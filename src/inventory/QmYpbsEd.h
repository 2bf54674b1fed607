#pragma once
// The line editor of the loss report.
#include "QmLineEd.h"

class TFrmqmYpbsEd : public TFrmQmLineEd
{
    Q_OBJECT
public:
    static constexpr QmBillKindId Kind = QmBillKindId::YpBs;
    explicit TFrmqmYpbsEd(QWidget *parent = nullptr)
        : TFrmQmLineEd(Kind, parent)
    {
    }
};
