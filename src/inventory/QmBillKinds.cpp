#include "QmBillKinds.h"

#include <algorithm>
#include <array>

bool QmLineEditorKind::shows(const QString &input) const
{
    return std::any_of(inputs.begin(), inputs.end(), [&](const QmEditorInput &i) { return i.name == input; });
}

namespace {

// ---- line editors ---------------------------------------------------------------

QmEditorInput input(const char *name, const QString &label, bool enabled = true)
{
    return {QString::fromLatin1(name), label, enabled};
}

const QString LbBatch = QStringLiteral("批号：");
const QString LbQuality = QStringLiteral("质量情况：");
const QString LbReport = QStringLiteral("检验报告：");

// The inputs of the kinds that receive goods: quantity, price and amount,
// retail price and amount, batch, expiry, quality and report.
std::vector<QmEditorInput> receivingInputs(const QString &priceLabel, const QString &amountLabel)
{
    return {input("Sl", QStringLiteral("数量：")), input("Gjj", priceLabel), input("Gje", amountLabel),
            input("Ysj", QStringLiteral("预售价：")), input("Yje", QStringLiteral("预售额：")), input("Ph", LbBatch),
            input("Xqtext", QStringLiteral("有效期：")), input("Zlqk", LbQuality), input("JyBg", LbReport)};
}

// The new prices typed beside the batch's old ones, which Gje and Yje hold.
std::vector<QmEditorInput> newPriceInputs()
{
    return {input("Gjj", QStringLiteral("新成本：")), input("Gje", QStringLiteral("原成本：")),
            input("Ysj", QStringLiteral("新售价：")), input("Yje", QStringLiteral("原售价："))};
}

// A new line of the catalogue's prices.
const QmLineFill CataloguePrices{.gjj = QStringLiteral("Fjqj"), .ysj = QStringLiteral("FLsj")};
// A new line of a stock batch: its prices as the new ones and the old ones.
const QmLineFill BatchPrices{.gjj = QStringLiteral("NewCbj"), .gje = QStringLiteral("NewCbj"),
                             .ysj = QStringLiteral("NewLsj"), .yje = QStringLiteral("NewLsj"),
                             .ph = QStringLiteral("Ph"), .xqText = QStringLiteral("XqText")};
// A modified line shows what it holds; its amounts follow from the prices ...
const QmLineFill LineAsStored{.sl = QStringLiteral("SL"), .gjj = QStringLiteral("Gjj"), .ysj = QStringLiteral("Lsj"),
                              .ph = QStringLiteral("PH"), .xqText = QStringLiteral("XqText")};
// ... or are shown as stored.
const QmLineFill LineWithAmounts{.sl = QStringLiteral("SL"), .gjj = QStringLiteral("Gjj"), .gje = QStringLiteral("Gje"),
                                 .ysj = QStringLiteral("Lsj"), .yje = QStringLiteral("Lse"), .ph = QStringLiteral("PH"),
                                 .xqText = QStringLiteral("XqText")};

QmLineEditorKind cgrkEditor()
{
    return {
        .caption = QStringLiteral("采购入库单"),
        .captionIsMode = true,
        .inputs = receivingInputs(QStringLiteral("购进价："), QStringLiteral("购价额：")),
        .qualityList = true,
        .purchaseHistory = true,
        .addFill = CataloguePrices,
        .modFill = LineAsStored,
        .amounts = QmLineAmounts::ThreeDecimals,
        .requiredInput = QStringLiteral("Gjj"),
        .refusalFocus = QStringLiteral("Gjj"),
        .tabOrder = {QStringLiteral("Sl"), QStringLiteral("Gjj"), QStringLiteral("Ysj"), QStringLiteral("Ph"),
                     QStringLiteral("Xqtext"), QStringLiteral("JyBg"), QStringLiteral("BtnOk"),
                     QStringLiteral("BtnCancel"), QStringLiteral("Zlqk")},
        .helpPage = QStringLiteral("103"),
        .helpTitle = QStringLiteral("采购入库单明细添加修改"),
        .f3Confirms = true,
        .insertFailureModule = QStringLiteral("采购入库单明细修改"),
        .updateFailureModule = QStringLiteral("采购入库单明细修改"),
    };
}

QmLineEditorKind czdEditor()
{
    return {
        .caption = QStringLiteral("库存初装单"),
        .inputs = receivingInputs(QStringLiteral("初装价："), QStringLiteral("初装额：")),
        .addFill = CataloguePrices,
        .modFill = LineAsStored,
        .amounts = QmLineAmounts::Exact,
        .requiredInput = QStringLiteral("Gjj"),
        .refusalFocus = QStringLiteral("Gjj"),
    };
}

QmLineEditorKind ypBsEditor()
{
    QmLineFill batchAtCataloguePrices = CataloguePrices;
    batchAtCataloguePrices.ph = QStringLiteral("Ph");
    batchAtCataloguePrices.xqText = QStringLiteral("XqText");
    return {
        .caption = QStringLiteral("库存报损单"),
        .inputs = {input("Sl", QStringLiteral("报损数量：")), input("Ph", LbBatch), input("Zlqk", LbQuality),
                   input("JyBg", LbReport)},
        .addFill = batchAtCataloguePrices,
        .modFill = LineAsStored,
        .amounts = QmLineAmounts::Exact,
        .requiredInput = QStringLiteral("Sl"),
        .refusalFocus = QStringLiteral("Sl"),
    };
}

QmLineEditorKind ypPdEditor()
{
    // The book stock is the starting count; a count line carries no prices.
    return {
        .caption = QStringLiteral("库存盘点单"),
        .inputs = {input("Sl", QStringLiteral("盘点数量：")), input("Ph", LbBatch, false), input("Zlqk", LbQuality),
                   input("JyBg", LbReport)},
        .addFill = {.sl = QStringLiteral("Kcsl"), .ph = QStringLiteral("Ph"), .xqText = QStringLiteral("XqText")},
        .modFill = {.sl = QStringLiteral("SL"), .ph = QStringLiteral("PH"), .xqText = QStringLiteral("XqText")},
        .requiredInput = QStringLiteral("Sl"),
        .refusalFocus = QStringLiteral("Sl"),
    };
}

QmLineEditorKind ypDjEditor()
{
    // The hidden quantity is 1.
    std::vector<QmEditorInput> inputs = newPriceInputs();
    inputs.insert(inputs.end(), {input("Ph", LbBatch, false), input("Zlqk", LbQuality), input("JyBg", LbReport)});
    return {
        .caption = QStringLiteral("库存调价单"),
        .inputs = inputs,
        .addFill = BatchPrices,
        .modFill = LineWithAmounts,
        .requiredInput = QStringLiteral("Sl"),
        .refusalFocus = QStringLiteral("Gjj"),
    };
}

QmLineEditorKind ypClEditor()
{
    // The split editor adds its factor, units and stock to this frame; its
    // prices per split unit come from the factor, not from the amounts.
    std::vector<QmEditorInput> inputs = newPriceInputs();
    inputs.insert(inputs.begin(), input("Sl", QStringLiteral("拆零数量：")));
    inputs.push_back(input("Ph", LbBatch, false));
    return {
        .caption = QStringLiteral("库存拆零单"),
        .inputs = inputs,
        .addFill = BatchPrices,
        .modFill = LineWithAmounts,
        .viewFillsLine = true,
        .requiredInput = QStringLiteral("Sl"),
        .refusalFocus = QStringLiteral("Gjj"),
    };
}

QmLineEditorKind ypLsCkEditor()
{
    QmLineFill batchForSale = BatchPrices;
    batchForSale.gje.clear();
    batchForSale.xqText.clear();
    QmLineFill saleLine = LineWithAmounts;
    saleLine.xqText.clear();
    return {
        .caption = QStringLiteral("零售出库单"),
        .inputs = {input("Sl", QStringLiteral("数量/付数(&F)")), input("Ysj", QStringLiteral("单价(&D)")),
                   input("Yje", QStringLiteral("零售额"))},
        .slDecimals = 1,
        .addFill = batchForSale,
        .modFill = saleLine,
        .writesExpiry = false,
        .amounts = QmLineAmounts::ThreeDecimals,
        .requiredInput = QStringLiteral("Sl"),
        .refusalFocus = QStringLiteral("Sl"),
        .helpPage = QStringLiteral("110"),
        .helpTitle = QStringLiteral("前台零售明细添加修改"),
        .insertFailureModule = QStringLiteral("前台零售添加模块"),
        .updateFailureModule = QStringLiteral("前台零售编辑模块"),
    };
}

// ---- the table ------------------------------------------------------------------

const std::array<QmBillKind, 7> &kindTable()
{
    static const std::array<QmBillKind, 7> kinds{{
        {QmBillKindId::Cgrk, QStringLiteral("采购入库"), QStringLiteral("T2_Cgrkd"), QStringLiteral("T2_CgrkdMx"),
         QStringLiteral("RK"), QStringLiteral("T2_CGRKD"), QStringLiteral("采购入库单"), QStringLiteral("采购退回单"),
         BillStateDraft, QmPostRule::Purchase, QStringLiteral("901"), QStringLiteral("采购入库单主表"),
         QStringLiteral("采购入库单从表"), QStringLiteral("采购员"), true, true, QStringLiteral("TFrmQmCgrk"),
         QStringLiteral("TFrmqmCgrkEd"), QStringLiteral("TFrmCgrkdModal"), QStringLiteral("TFrmQmCgrkSH"),
         cgrkEditor()},
        {QmBillKindId::Czd, QStringLiteral("初装"), QStringLiteral("T2_Czd"), QStringLiteral("T2_CzdMx"),
         QStringLiteral("CZ"), QStringLiteral("T2_CzD"), QStringLiteral("初装库存单"), QStringLiteral("初装撤销单"),
         BillStateDraft, QmPostRule::InitialStock, QStringLiteral("301"), QStringLiteral("库存初装单主表"),
         QStringLiteral("库存初装单从表"), QStringLiteral("初装员"), true, true, QStringLiteral("TFrmQmCzd"),
         QStringLiteral("TFrmqmCzdEd"), QStringLiteral("TFrmCzdModal"), QStringLiteral("TFrmQmCzdSH"),
         czdEditor()},
        {QmBillKindId::YpBs, QStringLiteral("报损"), QStringLiteral("T2_YpBs"), QStringLiteral("T2_YpBsMx"),
         QStringLiteral("BS"), QStringLiteral("T2_Ypbs"), QStringLiteral("库存报损单"), QStringLiteral("报损退回单"),
         BillStateDraft, QmPostRule::Loss, QStringLiteral("401"), QStringLiteral("库存报损单主表"),
         QStringLiteral("库存报损单从表"), QStringLiteral("报损员"), true, true, QStringLiteral("TFrmQmYpBs"),
         QStringLiteral("TFrmqmYpbsEd"), QStringLiteral("TFrmYpbsModal"), QStringLiteral("TFrmQmYpBsSH"),
         ypBsEditor()},
        {QmBillKindId::YpPd, QStringLiteral("盘点"), QStringLiteral("T2_YpPd"), QStringLiteral("T2_YpPdMx"),
         QStringLiteral("PD"), QStringLiteral("T2_YpPd"), QStringLiteral("库存盘点单"), QString(),
         BillStateDraft, QmPostRule::StockCount, QStringLiteral("601"), QStringLiteral("库存盘点单主表"),
         QStringLiteral("库存盘点单从表"), QStringLiteral("盘点员"), false, true, QStringLiteral("TFrmQmYpPd"),
         QStringLiteral("TFrmqmYpPdEd"), QStringLiteral("TFrmYppdModal"), QStringLiteral("TFrmQmYpPdSH"),
         ypPdEditor()},
        {QmBillKindId::YpDj, QStringLiteral("调价"), QStringLiteral("T2_YpDj"), QStringLiteral("T2_YpDjMx"),
         QStringLiteral("DJ"), QStringLiteral("T2_Ypdj"), QStringLiteral("库存调价单"), QString(),
         BillStateDraft, QmPostRule::PriceChange, QStringLiteral("501"), QStringLiteral("库存调价单主表"),
         QStringLiteral("库存调价单从表"), QStringLiteral("调价员"), true, true, QStringLiteral("TFrmQmYpdj"),
         QStringLiteral("TFrmqmYpDjEd"), QStringLiteral("TFrmYpDjModal"), QStringLiteral("TFrmQmYpDjSH"),
         ypDjEditor()},
        {QmBillKindId::YpCl, QStringLiteral("拆零"), QStringLiteral("T2_YpCl"), QStringLiteral("T2_YpClMx"),
         QStringLiteral("Cl"), QStringLiteral("T2_YpCl"), QStringLiteral("库存拆零单"), QString(),
         BillStateDraft, QmPostRule::Split, QStringLiteral("701"), QStringLiteral("库存拆零单主表"),
         QStringLiteral("库存拆零单从表"), QStringLiteral("拆零员"), true, true, QStringLiteral("TFrmQmYpCl"),
         QStringLiteral("TFrmqmYpClEd"), QStringLiteral("TFrmYpClModal"), QStringLiteral("TFrmQmYpClSH"),
         ypClEditor()},
        {QmBillKindId::YpLsCk, QStringLiteral("零售出库"), QStringLiteral("T2_YpLsCk"), QStringLiteral("T2_YpLsCkMx"),
         QStringLiteral("LS"), QStringLiteral("T2_YpLsCk"), QStringLiteral("零售出库单"), QString(),
         BillStatePosted, QmPostRule::CounterSale, QStringLiteral("801"), QStringLiteral("零售出库单主表"),
         QStringLiteral("零售出库单从表"), QStringLiteral("销售员"), true, false, QStringLiteral("TFrmQmYpLsCk"),
         QStringLiteral("TFrmqmYpLSckEd"), QStringLiteral("TFrmYpLSCKModal"), QString(),
         ypLsCkEditor()},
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
