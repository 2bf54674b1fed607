#pragma once
// The batches whose expiry date is today or earlier.
#include "QmXqList.h"

class TFrmQmSxCx : public TFrmQmXqList
{
    Q_OBJECT
public:
    explicit TFrmQmSxCx(QWidget *parent = nullptr)
        : TFrmQmXqList(QmXqId::Sx, parent)
    {
    }
};

void ShowYpSxCx();
