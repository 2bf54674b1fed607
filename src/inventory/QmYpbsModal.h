#pragma once
// The bill picker of the loss report.
#include "QmBillModal.h"

class TFrmYpbsModal : public TFrmBillModal
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpBs;
    explicit TFrmYpbsModal(const QString &mode, QWidget *parent = nullptr)
        : TFrmBillModal(KindId, mode, parent)
    {
    }
};
