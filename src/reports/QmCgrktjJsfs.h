#pragma once
// Purchase totals by supplier.
#include "QmTjBase.h"

class TFrmQmCgrktjJsfs : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::CgrktjJsfs;
    explicit TFrmQmCgrktjJsfs(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowCgrktjJsfs();
