#pragma once
// The audit and query list of the stock split. Saving it posts the marked
// splits (each line makes a new product); a double click on a line shows it
// in the split's line editor, read-only.
#include "QmBillSH.h"

void ShowYpClSH(const QString &Mode = QString());

class TFrmQmYpClSH : public TFrmQmBillSH
{
    Q_OBJECT
public:
    static constexpr QmBillKindId KindId = QmBillKindId::YpCl;
    explicit TFrmQmYpClSH(const QString &mode, QWidget *parent = nullptr)
        : TFrmQmBillSH(KindId, mode, parent)
    {
    }

protected:
    void LineDoubleClick() override;
};
