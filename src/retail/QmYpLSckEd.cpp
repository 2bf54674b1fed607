/*
 * Holds the counter sale's quantity check, the member price arithmetic and the line editor that
 * adds member prices to each line it builds.
 */
#include "QmYpLSckEd.h"

#include "KipEdits.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmSaleSave.h"

QString SaleCustomerKind;

const QString SaleQuantityRefused = QStringLiteral("数量必须是不为0的数字,请重新输入！");

double SaleQuantityFromText(const QString &text)
{
    // Rounded as the editor's quantity is: 0.00001 is 0, and so refused.
    double quantity = 0;
    if (!NumberFromText(text, &quantity) || quantity == 0)
        throw EQmError(SaleQuantityRefused);
    return quantity;
}

Currency MemberPrice(Currency amount, int percent)
{
    // For example, 12.30 at 95 gives 11.685 exactly, with nothing to round.
    return Currency::fromQuotient(__int128(amount.raw()) * percent, 100);
}

Currency MemberAmount(Currency quantity, Currency price, int percent)
{
    // Both raw values carry Currency::Scale, so the product is divided by Scale as well as by 100,
    // in 128 bits; for example, 2 × 10.00 at 95 gives 19.00.
    return Currency::fromQuotient(__int128(quantity.raw()) * price.raw() * percent, __int128(Currency::Scale) * 100);
}

TFrmqmYpLSckEd::TFrmqmYpLSckEd(QWidget *parent)
    : TFrmQmLineEd(Kind, parent)
{
    setObjectName(QStringLiteral("FrmqmYpLSckEd"));
    // The amount follows the quantity and the price; Enter goes past it.
    Yje->setFocusPolicy(Qt::NoFocus);
}

QmBillLine TFrmqmYpLSckEd::LineFromControls()
{
    QmBillLine line = TFrmQmLineEd::LineFromControls();
    const bool member = SaleCustomerKind == CustomerMember;
    // Only a member sale discounts Yhj and Yhe; otherwise they equal the retail price and amount.
    const Currency yhj = member ? MemberPrice(line.lsj, VnHykhBl) : line.lsj;
    const Currency yhe = member ? MemberPrice(line.lse, VnHykhBl) : line.lse;
    line.extra = {{QStringLiteral("Yhj"), yhj.toVariant()}, {QStringLiteral("Yhe"), yhe.toVariant()}};
    return line;
}
