#pragma once
// Purchase totals by dosage form.
#include "QmTjBase.h"

class TFrmQmCgrktjJx : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::CgrktjJx;
    explicit TFrmQmCgrktjJx(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowCgrktjJx();
