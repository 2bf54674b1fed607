#pragma once
// The counter sale's line editor 零售出库单: the quantity and the price of one
// line, its retail amount to three decimals, and the member prices written
// with it by the customer kind of the sale.
#include "Currency.h"
#include "QmLineEd.h"

// The customer kind of the sale being entered, set by the counter sale before
// it opens the editor.
extern QString SaleCustomerKind;

// A sale line's quantity is a number other than 0 (a return line's is
// negative): the editor keeps itself open on 0, the lines grid refuses 0, an
// empty cell and text that is no number with this message.
extern const QString SaleQuantityRefused;
// The quantity a typed text gives, to the program's four decimals
// (NumberFromText); raises EQmError (SaleQuantityRefused) for anything that is
// no number or rounds to 0.
double SaleQuantityFromText(const QString &text);

// amount × percent / 100, rounded once to four decimals, halves to even: what
// a member pays for a price or an amount.
Currency MemberPrice(Currency amount, int percent);
// quantity × price × percent / 100, rounded once the same way.
Currency MemberAmount(Currency quantity, Currency price, int percent);

class TFrmqmYpLSckEd : public TFrmQmLineEd
{
    Q_OBJECT
public:
    static constexpr QmBillKindId Kind = QmBillKindId::YpLsCk;
    explicit TFrmqmYpLSckEd(QWidget *parent = nullptr);

protected:
    QmBillLine LineFromControls() override;
};
