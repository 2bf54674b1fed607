#pragma once
// The batches expiring from today up to today plus a number of days.
#include "QmXqList.h"

class TFrmQmQmQCb : public TFrmQmXqList
{
    Q_OBJECT
public:
    explicit TFrmQmQmQCb(QWidget *parent = nullptr)
        : TFrmQmXqList(QmXqId::Jx, parent)
    {
    }
};

// The main window passes VnJxDays.
void ShowJxYpCxb(int days);
