#pragma once
// Counter-sale totals by settlement method.
#include "QmTjBase.h"

class TFrmQmLsCktjJsfs : public TFrmQmTjBase
{
    Q_OBJECT
public:
    static constexpr QmTjKindId KindId = QmTjKindId::LsCktjJsfs;
    explicit TFrmQmLsCktjJsfs(QWidget *parent = nullptr)
        : TFrmQmTjBase(KindId, parent)
    {
    }
};

// Opens a new window, maximised when cnFormMax, and shows it modally.
void ShowLsCktjJsfs();
