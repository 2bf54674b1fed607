#pragma once
// The bill picker of the stock count.
#include "QmBillModal.h"

class TFrmYppdModal : public TFrmBillModal
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpPd;
    explicit TFrmYppdModal(const QString &mode, QWidget *parent = nullptr)
        : TFrmBillModal(KindId, mode, parent)
    {
    }
};
