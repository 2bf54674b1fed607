#pragma once
// Counter-sale totals by bill date.
#include "QmTjBase.h"

class TFrmQmLsCktjDjrq : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::LsCktjDjrq;
    explicit TFrmQmLsCktjDjrq(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowLsCktjDjrq();
