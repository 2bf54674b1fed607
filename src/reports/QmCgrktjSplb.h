#pragma once
// Purchase totals by product category.
#include "QmTjBase.h"

class TFrmQmCgrktjSplb : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::CgrktjSplb;
    explicit TFrmQmCgrktjSplb(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowCgrktjSplb();
