#pragma once
// The bill picker of the price change.
#include "QmBillModal.h"

class TFrmYpDjModal : public TFrmBillModal
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpDj;
    explicit TFrmYpDjModal(const QString &mode, QWidget *parent = nullptr)
        : TFrmBillModal(KindId, mode, parent)
    {
    }
};
