#pragma once
// Counter-sale totals by cashier.
#include "QmTjBase.h"

class TFrmQmLsCktjXsy : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::LsCktjXsy;
    explicit TFrmQmLsCktjXsy(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowLsCktjXsy();
