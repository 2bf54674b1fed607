#pragma once
// The line editor of the initial stock.
#include "QmLineEd.h"

class TFrmqmCzdEd : public TFrmQmLineEd
{
    Q_OBJECT
public:
    static constexpr QmBillKindId Kind = QmBillKindId::Czd;
    explicit TFrmqmCzdEd(QWidget *parent = nullptr)
        : TFrmQmLineEd(Kind, parent)
    {
    }
};
