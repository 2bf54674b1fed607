#pragma once
// Purchase totals by buyer.
#include "QmTjBase.h"

class TFrmQmCgrktjXsy : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::CgrktjXsy;
    explicit TFrmQmCgrktjXsy(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowCgrktjXsy();
