#pragma once
// Counter-sale totals by dosage form.
#include "QmTjBase.h"

class TFrmQmLsCktjJx : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::LsCktjJx;
    explicit TFrmQmLsCktjJx(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowLsCktjJx();
