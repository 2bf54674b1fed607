#pragma once
// Counter-sale totals by product category.
#include "QmTjBase.h"

class TFrmQmLsCktjSplb : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::LsCktjSplb;
    explicit TFrmQmLsCktjSplb(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowLsCktjSplb();
