#include "QmBillKinds.h"

#include <array>

namespace {

const std::array<QmBillKind, 7> &kindTable()
{
    static const std::array<QmBillKind, 7> kinds{{
        {QmBillKindId::Cgrk, QStringLiteral("采购入库"), QStringLiteral("T2_Cgrkd"), QStringLiteral("T2_CgrkdMx"),
         QStringLiteral("RK"), QStringLiteral("T2_CGRKD"), QStringLiteral("采购入库单"), QStringLiteral("采购退回单"),
         BillStateDraft, QmPostRule::Purchase, QStringLiteral("901"), QStringLiteral("采购入库单主表"),
         QStringLiteral("采购入库单从表"), QStringLiteral("采购员"), true, true, QStringLiteral("TFrmQmCgrk"),
         QStringLiteral("TFrmqmCgrkEd"), QStringLiteral("TFrmCgrkdModal"), QStringLiteral("TFrmQmCgrkSH")},
        {QmBillKindId::Czd, QStringLiteral("初装"), QStringLiteral("T2_Czd"), QStringLiteral("T2_CzdMx"),
         QStringLiteral("CZ"), QStringLiteral("T2_CzD"), QStringLiteral("初装库存单"), QStringLiteral("初装撤销单"),
         BillStateDraft, QmPostRule::InitialStock, QStringLiteral("301"), QStringLiteral("库存初装单主表"),
         QStringLiteral("库存初装单从表"), QStringLiteral("初装员"), true, true, QStringLiteral("TFrmQmCzd"),
         QStringLiteral("TFrmqmCzdEd"), QStringLiteral("TFrmCzdModal"), QStringLiteral("TFrmQmCzdSH")},
        {QmBillKindId::YpBs, QStringLiteral("报损"), QStringLiteral("T2_YpBs"), QStringLiteral("T2_YpBsMx"),
         QStringLiteral("BS"), QStringLiteral("T2_Ypbs"), QStringLiteral("库存报损单"), QStringLiteral("报损退回单"),
         BillStateDraft, QmPostRule::Loss, QStringLiteral("401"), QStringLiteral("库存报损单主表"),
         QStringLiteral("库存报损单从表"), QStringLiteral("报损员"), true, true, QStringLiteral("TFrmQmYpBs"),
         QStringLiteral("TFrmqmYpbsEd"), QStringLiteral("TFrmYpbsModal"), QStringLiteral("TFrmQmYpBsSH")},
        {QmBillKindId::YpPd, QStringLiteral("盘点"), QStringLiteral("T2_YpPd"), QStringLiteral("T2_YpPdMx"),
         QStringLiteral("PD"), QStringLiteral("T2_YpPd"), QStringLiteral("库存盘点单"), QString(),
         BillStateDraft, QmPostRule::StockCount, QStringLiteral("601"), QStringLiteral("库存盘点单主表"),
         QStringLiteral("库存盘点单从表"), QStringLiteral("盘点员"), false, true, QStringLiteral("TFrmQmYpPd"),
         QStringLiteral("TFrmqmYpPdEd"), QStringLiteral("TFrmYppdModal"), QStringLiteral("TFrmQmYpPdSH")},
        {QmBillKindId::YpDj, QStringLiteral("调价"), QStringLiteral("T2_YpDj"), QStringLiteral("T2_YpDjMx"),
         QStringLiteral("DJ"), QStringLiteral("T2_Ypdj"), QStringLiteral("库存调价单"), QString(),
         BillStateDraft, QmPostRule::PriceChange, QStringLiteral("501"), QStringLiteral("库存调价单主表"),
         QStringLiteral("库存调价单从表"), QStringLiteral("调价员"), true, true, QStringLiteral("TFrmQmYpdj"),
         QStringLiteral("TFrmqmYpDjEd"), QStringLiteral("TFrmYpDjModal"), QStringLiteral("TFrmQmYpDjSH")},
        {QmBillKindId::YpCl, QStringLiteral("拆零"), QStringLiteral("T2_YpCl"), QStringLiteral("T2_YpClMx"),
         QStringLiteral("Cl"), QStringLiteral("T2_YpCl"), QStringLiteral("库存拆零单"), QString(),
         BillStateDraft, QmPostRule::Split, QStringLiteral("701"), QStringLiteral("库存拆零单主表"),
         QStringLiteral("库存拆零单从表"), QStringLiteral("拆零员"), true, true, QStringLiteral("TFrmQmYpCl"),
         QStringLiteral("TFrmqmYpClEd"), QStringLiteral("TFrmYpClModal"), QStringLiteral("TFrmQmYpClSH")},
        {QmBillKindId::YpLsCk, QStringLiteral("零售出库"), QStringLiteral("T2_YpLsCk"), QStringLiteral("T2_YpLsCkMx"),
         QStringLiteral("LS"), QStringLiteral("T2_YpLsCk"), QStringLiteral("零售出库单"), QString(),
         BillStatePosted, QmPostRule::CounterSale, QStringLiteral("801"), QStringLiteral("零售出库单主表"),
         QStringLiteral("零售出库单从表"), QStringLiteral("销售员"), true, false, QStringLiteral("TFrmQmYpLsCk"),
         QStringLiteral("TFrmqmYpLSckEd"), QStringLiteral("TFrmYpLSCKModal"), QString()},
    }};
    return kinds;
}

} // namespace

std::span<const QmBillKind> BillKinds()
{
    return kindTable();
}

const QmBillKind &BillKind(QmBillKindId id)
{
    return kindTable()[static_cast<std::size_t>(id)];
}

const QmBillKind *FindBillKindByTable(const QString &table)
{
    for (const QmBillKind &k : kindTable()) {
        if (table.compare(k.masterTable, Qt::CaseInsensitive) == 0
            || table.compare(k.lineTable, Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

const QmBillKind *FindBillKindByBillNo(const QString &billNo)
{
    for (const QmBillKind &k : kindTable()) {
        if (billNo.startsWith(k.prefix, Qt::CaseInsensitive))
            return &k;
    }
    return nullptr;
}
