#pragma once
// The line editor of the stock split: the line frame with the split's own
// inputs, the split factor (Clxs), the split unit (edCldw) and the split
// product's pack size (EdClgg), beside the batch's stock and unit. The
// new prices per split unit follow the old ones divided by the factor. A
// batch holding 0 or less opens no new line unless VnClzero allows it.
#include "QmLineEd.h"

class QGroupBox;

class TFrmqmYpClEd : public TFrmQmLineEd
{
    Q_OBJECT
public:
    static constexpr QmBillKindId Kind = QmBillKindId::YpCl;
    explicit TFrmqmYpClEd(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;   // 需拆零药品信息
    QGroupBox *GroupBox2;   // 拆零后对比输入
    TKipNumEdit *Clxs;
    QLineEdit *edCldw;
    QLineEdit *EdClgg;
    TKipNumEdit *Kcsl;
    QLineEdit *Eddw;

    // The factor changed: the new prices are the old ones per split unit.
    void ClxsChange();
    // Leaving the factor: one of 0 or less is refused and becomes 1.
    void ClxsExit();
    // Leaving the quantity: more than the batch holds is cut to its stock,
    // unless splitting below zero stock is allowed (VnClzero).
    void SlExit();
    // The unit picker; a cancel empties the field.
    void edCldwDblClick();
    // A typed unit becomes the unit it names, or the one picked for it.
    void edCldwExit();

protected:
    void FillFromProduct(TQmDataSet &product) override;
    void FillFromLine(TQmDataSet &lines) override;
    QmBillLine LineFromControls() override;
    // A quantity of 0 or less, or (unless VnClzero) a batch holding 0 or
    // less: warned, and the quantity takes the focus. Asked before the
    // frame's own test of the quantity.
    bool RefusesLine() override;
    // The same against the batch's stock as stored when the line is written.
    void CheckStoredLine(const QmBillLine &line) override;
    void PrepareShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOutSplit();
    bool m_filling = false;
};
