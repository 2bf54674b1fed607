#pragma once
// The products ranked by what was bought in a period.
#include "QmTjRank.h"

class TFrmQmCgrktj : public TFrmQmTjRank
{
    Q_OBJECT
public:
    static constexpr QmTjRankId KindId = QmTjRankId::Cgrktj;
    explicit TFrmQmCgrktj(QWidget *parent = nullptr)
        : TFrmQmTjRank(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowCgrktj();
