#pragma once
// The products ranked by what was sold over the counter in a period.
#include "QmTjRank.h"

class TFrmQmLsCktj : public TFrmQmTjRank
{
    Q_OBJECT
public:
    static constexpr QmTjRankId KindId = QmTjRankId::LsCktj;
    explicit TFrmQmLsCktj(QWidget *parent = nullptr)
        : TFrmQmTjRank(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowLsCktj();
