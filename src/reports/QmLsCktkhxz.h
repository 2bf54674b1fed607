#pragma once
// Counter-sale totals by customer kind (walk-in or member).
#include "QmTjBase.h"

class TFrmQmLsCktkhxz : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::LsCktkhxz;
    explicit TFrmQmLsCktkhxz(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowLsCktjKhxz();
