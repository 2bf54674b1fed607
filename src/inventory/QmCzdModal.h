#pragma once
// The bill picker of the initial stock.
#include "QmBillModal.h"

class TFrmCzdModal : public TFrmBillModal
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::Czd;
    explicit TFrmCzdModal(const QString &mode, QWidget *parent = nullptr)
        : TFrmBillModal(KindId, mode, parent)
    {
    }
};
