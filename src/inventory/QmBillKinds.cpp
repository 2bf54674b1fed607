/*
 * Describes the seven kinds of stock bill in one static table. Each entry joins the kind's names
 * and tables with descriptors for its line editor, audit list, bill life, bill picker and entry
 * window. Most column lists start from a few shared builders. Copy-and-return helpers then hide,
 * recaption, drop, reorder or widen columns by field name, so the builders' field names and order
 * are the contract everything relies on. The table is built on first use. Callers reach it by id,
 * by table name or by bill-number prefix.
 */
#include "QmBillKinds.h"

#include "QmLog.h"

#include <algorithm>
#include <array>

bool QmLineEditorKind::shows(const QString &input) const
{
    // The match is exact and case-sensitive against each input's name; a kind with no inputs shows
    // nothing.
    return std::any_of(inputs.begin(), inputs.end(), [&](const QmEditorInput &i) { return i.name == input; });
}

namespace {

// ---- line editors ---------------------------------------------------------------

QmEditorInput input(const char *name, const QString &label, bool enabled = true)
{
    // The braces fill QmEditorInput by position: name, label, then whether the input is enabled.
    return {QString::fromLatin1(name), label, enabled};
}

// These labels are shared by the receiving, loss, count, price-change and split editors, so they
// read the same in each.
const QString LbBatch = QStringLiteral("批号：");
const QString LbQuality = QStringLiteral("质量情况：");
const QString LbReport = QStringLiteral("检验报告：");

// The inputs of the kinds that receive goods: quantity, price and amount,
// retail price and amount, batch, expiry, quality and report.
std::vector<QmEditorInput> receivingInputs(const QString &priceLabel, const QString &amountLabel)
{
    // There are nine inputs, in this order. Only the price and amount labels differ between the
    // purchase receipt and the initial stock bill.
    return {input("Sl", QStringLiteral("数量：")), input("Gjj", priceLabel), input("Gje", amountLabel),
            input("Ysj", QStringLiteral("预售价：")), input("Yje", QStringLiteral("预售额：")), input("Ph", LbBatch),
            input("Xqtext", QStringLiteral("有效期：")), input("Zlqk", LbQuality), input("JyBg", LbReport)};
}

// The new prices typed beside the batch's old ones, which Gje and Yje hold.
std::vector<QmEditorInput> newPriceInputs()
{
    // Gjj and Ysj stay editable as the new cost and sale price. Gje and Yje are relabelled so the
    // old values can sit beside them. Callers add the batch and other inputs around these four.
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

// The purchase receipt editor is the only one here with captionIsMode, the quality list, the
// purchase history and f3Confirms. A line is refused without Gjj, and focus then goes back to Gjj.
// Its tab order also reaches Zlqk, after the buttons. Insert and update failures are logged under
// the same module name.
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
    // The initial stock bill uses the same nine receiving inputs with its own price labels. It
    // keeps exact amounts and has none of the purchase receipt's extras.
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
    // The loss editor starts from the catalogue prices. It also copies Ph and XqText from the
    // chosen pane row, so a new loss line carries the batch number and expiry text.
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
    // The disabled batch input, then quality and report, follow the four price inputs in this
    // order.
    inputs.insert(inputs.end(), {input("Ph", LbBatch, false), input("Zlqk", LbQuality), input("JyBg", LbReport)});
    // Refusal focus goes to Gjj, the new cost, while the required input is Sl.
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
    // The split quantity goes in front of the four price inputs. The disabled batch input goes
    // last.
    inputs.insert(inputs.begin(), input("Sl", QStringLiteral("拆零数量：")));
    inputs.push_back(input("Ph", LbBatch, false));
    // viewFillsLine is set only for the split editor.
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
    // Clearing gje and xqText leaves a new sale line with the batch's new cost in gjj. It also
    // gets the new retail price in ysj and yje and the batch number, but no old-cost amount and no
    // expiry text.
    QmLineFill batchForSale = BatchPrices;
    batchForSale.gje.clear();
    batchForSale.xqText.clear();
    QmLineFill saleLine = LineWithAmounts;
    // A modified sale line likewise takes no expiry text from the stored line.
    saleLine.xqText.clear();
    // The counter sale is the only editor with slDecimals set to 1 and writesExpiry off. The
    // ampersands in the labels are Qt mnemonics, giving Alt+F for the quantity and Alt+D for the
    // price. Insert and update failures name different modules.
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
        .tabOrder = {QStringLiteral("Sl"), QStringLiteral("Ysj"), QStringLiteral("BtnOk"), QStringLiteral("BtnCancel")},
        .helpPage = QStringLiteral("110"),
        .helpTitle = QStringLiteral("前台零售明细添加修改"),
        .insertFailureModule = QStringLiteral("前台零售添加模块"),
        .updateFailureModule = QStringLiteral("前台零售编辑模块"),
    };
}

// ---- audit lists ---------------------------------------------------------------

using Columns = std::vector<QmListColumn>;

QmListColumn column(const char *field, const QString &caption, const char *format = "")
{
    // The braces fill QmListColumn by position: field, caption, visible, then the display format.
    // Every column starts visible, and the format is empty unless given.
    return {QString::fromLatin1(field), caption, true, QString::fromLatin1(format)};
}

// The bill grid of the purchase receipt; the other kinds change captions and
// hide sums. Only the purchase receipt formats its money.
Columns masterColumns(const QString &personCaption, bool formatted)
{
    // Only the formatted list gets the two-decimal money format; otherwise both sums keep an empty
    // format.
    const char *money = formatted ? "0.00" : "";
    // The thirteen bill columns come in this order. Later helpers find them by field name, and
    // pickerBills drops Shy and BeiZhu, so renaming a field here breaks those lookups.
    return {column("DjID", QStringLiteral("单据编号")), column("Djrq", QStringLiteral("日期")),
            column("Djfs", QStringLiteral("单据类型")), column("Vender", QStringLiteral("供货商")),
            column("PenNum", QStringLiteral("笔数")), column("SlSum", QStringLiteral("总数量")),
            column("GjeSum", QStringLiteral("购进额"), money), column("LseSum", QStringLiteral("零售额"), money),
            column("CGY", personCaption), column("czy", QStringLiteral("操作员")),
            column("Shy", QStringLiteral("审核员")), column("State", QStringLiteral("单据状态")),
            column("BeiZhu", QStringLiteral("备注"))};
}

Columns lineColumns(bool formatted)
{
    // Returns the given format only when formatted is true, otherwise an empty format.
    const auto fmt = [formatted](const char *f) { return formatted ? f : ""; };
    // There are fourteen line columns. Gjj, Gje, Lsj and Lse follow SL in this order, which
    // oldPricesFirst relies on. Unit prices get three decimals and amounts two.
    Columns c{column("DjID", QStringLiteral("单据编号")), column("xh", QStringLiteral("序号")),
              column("spid", QStringLiteral("商品ID")), column("Fspmc", QStringLiteral("商品名称")),
              column("FSpGG", QStringLiteral("商品规格")), column("SL", QStringLiteral("数量")),
              column("Gjj", QStringLiteral("购价价"), fmt("0.000")), column("Gje", QStringLiteral("购价额"), fmt("0.00")),
              column("Lsj", QStringLiteral("零售价"), fmt("0.000")), column("Lse", QStringLiteral("零售额"), fmt("0.00")),
              column("PH", QStringLiteral("批号")), column("XqText", QStringLiteral("有效期")),
              column("ZLQK", QStringLiteral("质量情况")), column("Jybgs", QStringLiteral("检验报告"))};
    c.front().visible = false;   // every line of the grid belongs to the bill above
    return c;
}

QmListColumn &columnOf(Columns &columns, const char *field)
{
    // This is a linear, case-sensitive search by field name. The field must be in the list,
    // because the found position is dereferenced as is. The returned reference points into the
    // vector, so it holds only until the vector is resized or reallocated.
    return *std::find_if(columns.begin(), columns.end(),
                         [&](const QmListColumn &c) { return c.field == QLatin1StringView(field); });
}

// The list is taken by value and returned changed. Hidden columns stay in the list, so positions
// and later lookups by name are unaffected. Naming a field twice just hides it again.
Columns hiding(Columns columns, std::initializer_list<const char *> fields)
{
    for (const char *f : fields)
        columnOf(columns, f).visible = false;
    return columns;
}

Columns recaptioned(Columns columns, std::initializer_list<std::pair<const char *, QString>> captions)
{
    // Pairs are applied in order, so if one field is named twice, the later caption wins.
    for (const auto &[f, caption] : captions)
        columnOf(columns, f).caption = caption;
    return columns;
}

// The stock count and the price change show the old price before the new
// one: Gje and Lse hold the batch's prices when the line was entered.
Columns oldPricesFirst(Columns columns)
{
    // The position of Gjj is taken before anything moves. The four columns are copied out before
    // std::copy overwrites their slots. Each keeps its own format, width and visibility; only the
    // caption changes.
    const auto at = std::find_if(columns.begin(), columns.end(), [](const QmListColumn &c) { return c.field == u"Gjj"; });
    Columns prices{columnOf(columns, "Gje"), columnOf(columns, "Gjj"), columnOf(columns, "Lse"), columnOf(columns, "Lsj")};
    prices[0].caption = QStringLiteral("原成本");
    prices[1].caption = QStringLiteral("新成本");
    prices[2].caption = QStringLiteral("原零售");
    prices[3].caption = QStringLiteral("新零售");
    // The four columns are written into the four slots from Gjj on. With lineColumns, slots SL,
    // Gjj, Gje, Lsj, Lse become SL, Gje, Gjj, Lse, Lsj. This only works if these four fields fill
    // the four slots from Gjj; otherwise one column would be lost and another shown twice.
    std::copy(prices.begin(), prices.end(), at);
    return columns;
}

// What every list has; without a listOrder the bills come as the database returns them.
QmAuditListKind auditList(const QString &caption, const QString &queryCaption, const char *layout, const char *lineLayout,
                          const char *helpPage, const QString &helpTitle)
{
    // Only the texts and layout files shared by every list are set here. Columns, order, colour
    // and logging are left at their defaults for each kind to fill in.
    QmAuditListKind a;
    a.caption = caption;
    a.queryCaption = queryCaption;
    a.masterLayout = QString::fromLatin1(layout);
    a.lineLayout = QString::fromLatin1(lineLayout);
    a.helpPage = QString::fromLatin1(helpPage);
    a.helpTitle = helpTitle;
    return a;
}

QmAuditListKind cgrkAuditList()
{
    QmAuditListKind a = auditList(QStringLiteral("采购入库单审核"), QStringLiteral("采购入库查询"), "CgrkdSH.xml",
                                  "CgrkdSHMx.xml", "103", QStringLiteral("采购入库单审核"));
    // The purchase receipt is the only list given an order, with the highest bill numbers first.
    a.listOrder = QStringLiteral(" order by djid Desc");
    // This is the only audit list that formats its money columns.
    a.masterColumns = masterColumns(QStringLiteral("采购员"), true);
    a.lineColumns = lineColumns(true);
    a.titleRgb = 0xF6F6F6;
    a.closeSaveLogged = true;
    return a;
}

QmAuditListKind czdAuditList()
{
    QmAuditListKind a = auditList(QStringLiteral("库存初装单审核"), QStringLiteral("库存初装单查询"), "CzdSH.xml",
                                  "CzdSHMx.xml", "118", QStringLiteral("初装审核与查询"));
    // The initial stock bill renames the cost sum and line prices as cost figures and leaves all
    // numbers unformatted.
    a.masterColumns = recaptioned(masterColumns(QStringLiteral("初装员"), false), {{"GjeSum", QStringLiteral("成本额")}});
    a.lineColumns = recaptioned(lineColumns(false), {{"Gjj", QStringLiteral("成本价")}, {"Gje", QStringLiteral("成本额")}});
    return a;
}

QmAuditListKind ypBsAuditList()
{
    QmAuditListKind a = auditList(QStringLiteral("库存报损单审核"), QStringLiteral("库存报损审核与查询"), "YpBsSH.xml",
                                  "YpBsSHMx.xml", "121", QStringLiteral("库存报损审核与查询"));
    // A loss bill shows no money. Both sums and all four price columns are hidden, and so is the
    // expiry.
    a.masterColumns = hiding(masterColumns(QStringLiteral("报损员"), false), {"GjeSum", "LseSum"});
    a.lineColumns = hiding(lineColumns(false), {"Gjj", "Gje", "Lsj", "Lse", "XqText"});
    a.closeSaveLogged = true;
    return a;
}

QmAuditListKind ypPdAuditList()
{
    QmAuditListKind a = auditList(QStringLiteral("库存盘点单审核"), QStringLiteral("库存盘点单查询"), "YppdSH.xml",
                                  "YpPdSHMx.xml", "123", QStringLiteral("库存盘点单审核与查询"));
    a.masterColumns = hiding(masterColumns(QStringLiteral("盘点员"), false), {"SlSum", "GjeSum", "LseSum"});
    // The price columns are reordered and then all four are hidden. The line grid therefore shows
    // the counted quantity without prices, quality or report.
    a.lineColumns = hiding(recaptioned(oldPricesFirst(lineColumns(false)), {{"SL", QStringLiteral("盘点数量")}}),
                           {"Gje", "Gjj", "Lse", "Lsj", "XqText", "ZLQK", "Jybgs"});
    return a;
}

QmAuditListKind ypDjAuditList()
{
    QmAuditListKind a = auditList(QStringLiteral("库存调价单审核"), QStringLiteral("库存调价单查询"), "YpDjSH.xml",
                                  "YpDjSHMx.xml", "125", QStringLiteral("药品调价单审核与查询"));
    a.masterColumns = hiding(masterColumns(QStringLiteral("调价员"), false), {"SlSum", "GjeSum", "LseSum"});
    // Unlike the count, the price change keeps its four price columns visible, with the old value
    // before the new one.
    a.lineColumns = hiding(oldPricesFirst(lineColumns(false)), {"XqText", "ZLQK", "Jybgs"});
    return a;
}

// The split's lines: the prices after and before the split, the source unit
// and what the split makes of it.
Columns splitLines(Columns columns)
{
    // The split keeps the Gjj, Gje, Lsj, Lse order and only recaptions them, so Gjj is the cost
    // after the split and Gje the cost before it.
    columns = recaptioned(std::move(columns), {{"Gjj", QStringLiteral("拆零后成本价")}, {"Lsj", QStringLiteral("拆零后零售价")},
                                               {"Gje", QStringLiteral("拆零前成本价")}, {"Lse", QStringLiteral("拆零前零售价")}});
    columns = hiding(std::move(columns), {"XqText", "ZLQK", "Jybgs"});
    // The unit and factor columns are appended after all fourteen base columns, so they follow the
    // hidden quality and report columns.
    columns.insert(columns.end(), {column("FSpDw", QStringLiteral("原单位")), column("FCldw", QStringLiteral("拆零单位")),
                                   column("FClgg", QStringLiteral("拆零规格")), column("FClxs", QStringLiteral("拆零系数"))});
    // The widths are set after the columns are appended. Every field named here is one of the base
    // line columns.
    for (const auto &[field, width] : std::initializer_list<std::pair<const char *, int>>{
             {"Fspmc", 120}, {"Gjj", 86}, {"Gje", 86}, {"Lsj", 86}, {"Lse", 86}})
        columnOf(columns, field).width = width;
    return columns;
}

QmAuditListKind ypClAuditList()
{
    QmAuditListKind a = auditList(QStringLiteral("库存拆零单审核"), QStringLiteral("库存拆零单查询"), "YpClSH.xml",
                                  "YpClSHMx.xml", "127", QStringLiteral("库存拆零单审核与查询"));
    // The split list hides only the cost sum; the quantity and retail sums stay.
    a.masterColumns = hiding(masterColumns(QStringLiteral("拆零员"), false), {"GjeSum"});
    a.lineColumns = splitLines(lineColumns(false));
    // The memo goes after the split's own columns and is given a width because the line grid would
    // otherwise use its default.
    a.lineColumns.push_back(column("FMemo", QStringLiteral("拆零备注")));
    columnOf(a.lineColumns, "FMemo").width = 184;
    return a;
}

// ---- the bill's life in the entry window -------------------------------------------

QmBillLifeKind withReversal(int saveChoice, const QString &separator, const QString &hint, const QString &refusal)
{
    // Every kind with a reversal requires a supplier. The caller gives the save choice, separator,
    // hint and refusal text: the purchase receipt passes 0 with a comma separator, and the initial
    // stock and loss bills pass 1.
    return {.saveChoice = saveChoice, .supplierRequired = true, .failureSeparator = separator, .reversalHint = hint,
            .reversalRefusal = refusal};
}

// The kinds without supplier and reversal.
const QmBillLifeKind PlainLife{.failureSeparator = ErrSepPlain};

// ---- bill pickers ---------------------------------------------------------------

Columns without(Columns columns, std::initializer_list<const char *> fields)
{
    // Unlike hiding, the columns are removed, so later columns move up. Each named field must be
    // present, because find_if's result is passed straight to erase.
    for (const char *f : fields)
        columns.erase(std::find_if(columns.begin(), columns.end(),
                                   [f](const QmListColumn &c) { return c.field == QLatin1StringView(f); }));
    return columns;
}

// A picker shows the audit list's columns but the auditor and the note, and
// names the retail amounts as expected ones (预售).
Columns pickerBills(const QString &personCaption, bool formatted)
{
    // Eleven bill columns remain after dropping the auditor and the note. The retail sum gets the
    // picker's own caption, which the initial stock and split pickers rename again.
    return recaptioned(without(masterColumns(personCaption, formatted), {"Shy", "BeiZhu"}),
                       {{"LseSum", QStringLiteral("预售额")}});
}

// The purchase receipt's picker shows its lines without quality and report.
Columns pickerLines(bool purchase)
{
    // One flag decides two things. The purchase picker gets formatted money and loses its quality
    // and report columns; the other pickers keep both, unformatted.
    Columns c = recaptioned(lineColumns(purchase), {{"Gjj", QStringLiteral("购进价")},
                                                    {"Lsj", QStringLiteral("预售价")},
                                                    {"Lse", QStringLiteral("预售额")}});
    // Removing the two columns leaves every field that the width loop below names.
    if (purchase)
        c = without(std::move(c), {"ZLQK", "Jybgs"});
    // The line grid keeps no layout file: these widths are what it shows.
    for (const auto &[field, width] : std::initializer_list<std::pair<const char *, int>>{
             {"xh", 44}, {"spid", 64}, {"Fspmc", 160}, {"FSpGG", 100}, {"PH", 90}, {"XqText", 86}})
        columnOf(c, field).width = width;
    return c;
}

QmBillPickerKind picker(const char *layout, Columns bills, Columns lines)
{
    // Only the layout and the two column lists are set; help, logging and report query stay at
    // their defaults unless a kind sets them.
    QmBillPickerKind p;
    p.layout = QString::fromLatin1(layout);
    p.billColumns = std::move(bills);
    p.lineColumns = std::move(lines);
    return p;
}

// The bills of a kind that has a reversal, last how far each was returned.
Columns withReturnMark(Columns bills)
{
    // The return mark is appended after every other bill column. The three pickers that use it
    // belong to the three kinds built withReversal.
    QmListColumn mark = column("Thzt", QStringLiteral("退回情况"));
    mark.width = 86;
    bills.push_back(mark);
    return bills;
}

QmBillPickerKind cgrkPicker()
{
    // The purchase receipt picker is the only one with formatted money and no quality or report
    // columns in its lines.
    QmBillPickerKind p =
        picker("CgrkModal.xml", withReturnMark(pickerBills(QStringLiteral("采购员"), true)), pickerLines(true));
    p.helpPage = QStringLiteral("103");
    p.helpTitle = QStringLiteral("修改,撤销,重打采购入库单");
    p.closeSaveLogged = true;
    return p;
}

QmBillPickerKind czdPicker()
{
    // The picker's captions are replaced with cost and retail ones, in both the bill sums and the
    // line prices. Its person column keeps the purchase caption.
    return picker("CzdModal.xml",
                  withReturnMark(recaptioned(pickerBills(QStringLiteral("采购员"), false),
                                             {{"GjeSum", QStringLiteral("成本额")}, {"LseSum", QStringLiteral("零售额")}})),
                  recaptioned(pickerLines(false), {{"Gjj", QStringLiteral("成本价")}, {"Gje", QStringLiteral("成本额")},
                                                   {"Lsj", QStringLiteral("零售价")}, {"Lse", QStringLiteral("零售额")}}));
}

QmBillPickerKind ypBsPicker()
{
    // The quantity sum is recaptioned before the money sums are hidden. The return mark still goes
    // last, after the hidden columns.
    return picker("YpBsModal.xml",
                  withReturnMark(hiding(recaptioned(pickerBills(QStringLiteral("报损员"), false),
                                                    {{"SlSum", QStringLiteral("报损数量")}}),
                                        {"GjeSum", "LseSum"})),
                  hiding(recaptioned(pickerLines(false), {{"SL", QStringLiteral("报损数量")}}),
                         {"Gjj", "Gje", "Lsj", "Lse", "XqText"}));
}

QmBillPickerKind ypPdPicker()
{
    // The count picker has no return mark. Its lines are reordered old before new and then every
    // price is hidden, as in its audit list.
    return picker("YpPdModal.xml", hiding(pickerBills(QStringLiteral("盘点员"), false), {"SlSum", "GjeSum", "LseSum"}),
                  hiding(recaptioned(oldPricesFirst(pickerLines(false)), {{"SL", QStringLiteral("盘点数量")}}),
                         {"Gje", "Gjj", "Lse", "Lsj", "XqText", "ZLQK", "Jybgs"}));
}

QmBillPickerKind ypDjPicker()
{
    // The price-change picker keeps the reordered prices visible and hides quality, report and
    // expiry.
    return picker("YpDjModal.xml", hiding(pickerBills(QStringLiteral("调价员"), false), {"SlSum", "GjeSum", "LseSum"}),
                  hiding(oldPricesFirst(pickerLines(false)), {"XqText", "ZLQK", "Jybgs"}));
}

// The counter sale's reprint picker: its settlement method sits in the
// supplier column; the lines carry no cost, quality or report.
QmBillPickerKind ypLsCkPicker()
{
    // The counter sale's bills are listed here without pickerBills. The cost sum follows the
    // retail sum under its own caption, and there is no auditor, note or return mark.
    const Columns bills{column("DjID", QStringLiteral("单据编号")),   column("Djrq", QStringLiteral("日期")),
                        column("Djfs", QStringLiteral("单据类型")),   column("Vender", QStringLiteral("供货商")),
                        column("PenNum", QStringLiteral("笔数")),     column("SlSum", QStringLiteral("销售数量")),
                        column("LseSum", QStringLiteral("零售额")),   column("GjeSum", QStringLiteral("应收额")),
                        column("CGY", QStringLiteral("销售员")),      column("czy", QStringLiteral("操作员")),
                        column("State", QStringLiteral("单据状态"))};
    // The state column is listed and then hidden; hiding works on a copy of the const list.
    QmBillPickerKind p = picker("YpLSCKModal.xml", hiding(bills, {"State"}),
                                hiding(pickerLines(false), {"Gjj", "Gje", "XqText", "ZLQK", "Jybgs"}));
    // These captions replace the expected-price captions that pickerLines gave the retail columns.
    columnOf(p.lineColumns, "Lsj").caption = QStringLiteral("零售价");
    columnOf(p.lineColumns, "Lse").caption = QStringLiteral("零售额");
    p.helpPage = QStringLiteral("110");
    p.helpTitle = QStringLiteral("前台零售单据重打");
    p.closeSaveLogged = true;
    // The one placeholder takes the bill number. The left join keeps every line of the bill, and
    // lines without a catalogue row get null maker, approval and unit fields.
    p.reportLinesSql = QStringLiteral("Select a.*,b.Fspcd,b.Fpzwh,b.Fspdw from (Select * from T2_YpLSCKMx where Djid=?) a "
                                      "left join QmSpjk b on a.Spid=b.FSpid");
    return p;
}

QmBillPickerKind ypClPicker()
{
    // Hiding the cost sum and then recaptioning the retail sum undoes pickerBills' expected-amount
    // caption. The lines get the split's captions, columns and widths.
    return picker("YpCLModal.xml",
                  recaptioned(hiding(pickerBills(QStringLiteral("拆零员"), false), {"GjeSum"}),
                              {{"LseSum", QStringLiteral("零售额")}}),
                  splitLines(pickerLines(false)));
}

// ---- entry windows -------------------------------------------------------------

QmListColumn paneColumn(const char *field, const char *caption, int width, bool visible = true)
{
    // Unlike column, the caption here is UTF-8 text and the width is set. The braces fill field,
    // caption, visible, format and width by position.
    return {QString::fromLatin1(field), QString::fromUtf8(caption), visible, QString(), width};
}

// What every product pane shows of the catalogue: codes, name, pack size (规格),
// maker, unit, dosage form, shelf and internal code.
Columns catalogueColumns()
{
    // The ten columns come in this order. ypLsCkEntry picks the shelf and internal code by index 8
    // and 9, and ypPdEntry takes the last one, so inserting or moving a column here changes what
    // those windows show.
    return {paneColumn("Fszm", "数字码", 64),    paneColumn("Fpym", "拼音码", 70),     paneColumn("Fwbm", "五笔码", 70),
            paneColumn("Fspmc", "品名", 150),    paneColumn("Fspgg", "规格", 100),     paneColumn("Fspcd", "生产企业", 170),
            paneColumn("Fspdw", "商品单位", 64), paneColumn("Fjx", "剂型", 60),        paneColumn("Fhw", "货位", 56),
            paneColumn("Fspnm", "商品内码", 110)};
}

Columns withProductId(Columns columns)
{
    // The product id always goes first.
    columns.insert(columns.begin(), paneColumn("FSpid", "商品ID", 56));
    return columns;
}

// A batch's stock and number after the catalogue's columns.
Columns withBatch(Columns columns)
{
    // The stock and batch columns are appended after whatever the list already holds.
    columns.insert(columns.end(), {paneColumn("Kcsl", "库存数量", 70), paneColumn("Ph", "批号", 84)});
    return columns;
}

// The panes that list stock batches.
const QString BatchPaneSql = QStringLiteral("Select * from T3_Spk a left join QmSpjk b on a.spid = b.Fspid ");
// Cbj and Lsj are aliased as NewCbj and NewLsj, the names the BatchPrices fill and the price pane
// columns read.
const QString BatchPricePaneSql =
    QStringLiteral("Select *,a.Cbj as NewCbj,a.Lsj as NewLsj from T3_Spk a left join QmSpjk b on a.spid = b.Fspid ");

// A pane of stock batches with their prices.
Columns batchPriceColumns()
{
    // This gives fifteen columns: the id, the ten catalogue columns, stock, batch, cost and retail
    // price.
    Columns pane = withBatch(withProductId(catalogueColumns()));
    pane.insert(pane.end(), {paneColumn("NewCbj", "成本价", 64), paneColumn("NewLsj", "零售价", 64)});
    return pane;
}

// The purchase receipt and the counter sale append ActNewDj to these.
const QStringList SideButtons{QStringLiteral("Actsave"), QStringLiteral("ActMod"), QStringLiteral("Actdel"),
                              QStringLiteral("ActAdd")};

// What the five audited kinds share; each kind names its own texts and files.
QmEntryWindowKind entryWindow(const char *caption, const char *header, const char *file, const char *helpPage,
                              const char *helpTitle)
{
    // Each kind overrides what differs after this call. The defaults are supplierLabel, the
    // grouped totals, and the two mode captions without mnemonics.
    QmEntryWindowKind e;
    e.caption = QString::fromUtf8(caption);
    // The header caption is indented by two spaces.
    e.headerCaption = QStringLiteral("  ") + QString::fromUtf8(header);
    e.supplierLabel = QStringLiteral("供 应 商");
    e.totalsFormat = TotalsGrouped;
    e.helpPage = QString::fromLatin1(helpPage);
    e.helpTitle = QString::fromUtf8(helpTitle);
    // Both layout names come from the file stem, so "Cgrk" gives "CgrkSpjk.xml" for the pane and
    // "Cgrk.xml" for the lines.
    e.paneLayout = QString::fromLatin1(file) + QStringLiteral("Spjk.xml");
    e.lineLayout = QString::fromLatin1(file) + QStringLiteral(".xml");
    e.sideButtons = SideButtons;
    e.filterCaption = QStringLiteral("过滤模式");
    e.modeShowCaption = QStringLiteral("模式窗口");
    return e;
}

QStringList toolBar(std::initializer_list<const char *> names)
{
    QStringList list;
    // Names are kept in the given order, including each "|" entry, as Latin-1 strings.
    for (const char *n : names)
        list << QString::fromLatin1(n);
    return list;
}

// The kinds that take a supplier and have a reversal, and the two that have neither.
QStringList reversibleToolBar()
{
    // Compared with plainToolBar, this adds ActGys and ActCgrkCx. The initial stock and loss bills
    // use it; the purchase receipt builds its own.
    return toolBar({"ActMode", "Actspjk", "|", "ActGys", "ActPrintDesign", "|", "ActNewDj", "ActModeCg", "|",
                    "ActPrintHis", "|", "ActCgrkCx", "Actexit"});
}
QStringList plainToolBar()
{
    return toolBar({"ActMode", "Actspjk", "|", "ActPrintDesign", "|", "ActNewDj", "ActModeCg", "|", "ActPrintHis", "|",
                    "Actexit"});
}

QmEntryWindowKind cgrkEntry()
{
    // The purchase receipt replaces many of entryWindow's defaults below, including the totals
    // format and every caption with a mnemonic.
    QmEntryWindowKind e = entryWindow("采购入库单", "采购信息", "Cgrk", "103", "采购入库单");
    e.supplierLabel = QStringLiteral("供 货 商");
    e.dateLabel = QStringLiteral("入库时间");
    e.personLabel = QStringLiteral("采 购 员");
    e.supplier = QmSupplierEntry::Typed;
    e.personIsOperator = true;
    e.hintBold = false;
    // Every product once per stock batch; a product without stock once, with an empty stock.
    e.paneSql = QStringLiteral("Select *,b.KcSl as Kcsl  from QmSpjk a left join T3_Spk b on a.Fspid = b.spid order by FSzm");
    Columns pane = withProductId(catalogueColumns());
    // The pane holds the id and ten catalogue columns, so end() - 2 puts the stock before the
    // shelf and internal code, at index 9 of 12. The split flag is then appended as the thirteenth
    // column.
    pane.insert(pane.end() - 2, paneColumn("Kcsl", "库存", 60));
    pane.push_back(paneColumn("FQmCl", "是否拆零", 64));
    e.paneColumns = pane;
    // ProductOnce matches a pane that lists each product once per batch.
    e.addRule = QmAddRule::ProductOnce;
    e.lineColumns = lineColumns(false);
    e.totalsFormat = TotalsOneDecimal;
    e.costTotal = true;
    // This toolbar has ActYpqycx and no ActNewDj, which is added to the side buttons instead.
    e.toolBar = toolBar({"ActMode", "Actspjk", "|", "ActGys", "ActPrintDesign", "ActYpqycx", "|", "ActModeCg", "|",
                         "ActPrintHis", "|", "ActCgrkCx", "Actexit"});
    e.sideButtons << QStringLiteral("ActNewDj");
    // enterMovesOn is set only for the purchase receipt.
    e.enterMovesOn = true;
    e.filterCaption = QStringLiteral("过滤模式(&Q)");
    e.modeShowCaption = QStringLiteral("模式窗口(&W)");
    e.reversalCaption = QStringLiteral("采购撤销(&K)");
    e.closeSaveLogged = true;
    return e;
}

QmEntryWindowKind czdEntry()
{
    // The initial stock pane lists the catalogue alone, without id or stock, and the supplier is
    // picked rather than typed.
    QmEntryWindowKind e = entryWindow("库存初装单", "初装信息", "Czd", "119", "初装入库单");
    e.supplierLabel = QStringLiteral("供 货 商");
    e.dateLabel = QStringLiteral("初装时间");
    e.personLabel = QStringLiteral("初 装 员");
    e.supplier = QmSupplierEntry::Picked;
    e.paneSql = QStringLiteral("Select * from QmSpjk order by FSzm");
    e.paneColumns = catalogueColumns();
    e.lineColumns = recaptioned(lineColumns(false), {{"Gjj", QStringLiteral("成本价")}, {"Gje", QStringLiteral("成本额")}});
    e.costTotal = true;
    e.toolBar = reversibleToolBar();
    e.reversalCaption = QStringLiteral("初装撤销(&K)");
    return e;
}

QmEntryWindowKind ypBsEntry()
{
    QmEntryWindowKind e = entryWindow("库存报损单", "报损信息", "Ypbs", "120", "库存报损单");
    e.dateLabel = QStringLiteral("报损时间");
    e.personLabel = QStringLiteral("报 损 员");
    e.supplier = QmSupplierEntry::Picked;
    // The loss pane uses the batch query without price aliases. Its columns are the catalogue's
    // plus stock and batch, with no product id.
    e.paneSql = BatchPaneSql;
    e.treeOverStock = true;
    e.paneColumns = withBatch(catalogueColumns());
    // StockInHand is the add rule for the loss bill, whose pane lists stock batches.
    e.addRule = QmAddRule::StockInHand;
    e.lineColumns = hiding(recaptioned(lineColumns(false), {{"SL", QStringLiteral("报损数量")}}),
                           {"Gjj", "Gje", "Lsj", "Lse", "XqText"});
    // Only two totals are shown; the price change and split show one.
    e.totalsShown = 2;
    e.toolBar = reversibleToolBar();
    e.reversalCaption = QStringLiteral("报损撤销(&K)");
    return e;
}

QmEntryWindowKind ypPdEntry()
{
    QmEntryWindowKind e = entryWindow("库存盘点单", "盘点信息", "YpPd", "122", "库存盘点单");
    e.dateLabel = QStringLiteral("盘点时间");
    e.personLabel = QStringLiteral("盘 点 员");
    // The count sets no supplier mode, so the descriptor's default applies; the price change and
    // split do the same.
    e.paneSql = BatchPricePaneSql;
    e.treeOverStock = true;
    Columns pane = catalogueColumns();
    // The internal code is copied out and removed so it can go last, after the batch and hidden
    // prices. The order becomes id, nine catalogue columns, stock, batch, cost, retail, internal
    // code.
    const QmListColumn internalCode = pane.back();
    pane.pop_back();
    pane = withBatch(withProductId(pane));
    // The two price columns are present but hidden. The count's pane rows still carry the batch
    // prices without showing them.
    pane.insert(pane.end(), {paneColumn("NewCbj", "成本价", 64, false), paneColumn("NewLsj", "零售价", 64, false),
                             internalCode});
    e.paneColumns = pane;
    e.lineColumns = hiding(recaptioned(oldPricesFirst(lineColumns(false)), {{"SL", QStringLiteral("盘点数量")}}),
                           {"Gje", "Gjj", "Lse", "Lsj", "XqText", "ZLQK", "Jybgs"});
    e.totalsShown = 2;
    e.toolBar = plainToolBar();
    return e;
}

QmEntryWindowKind ypDjEntry()
{
    QmEntryWindowKind e = entryWindow("库存调价单", "调价信息", "YpDj", "124", "药品调价单");
    e.dateLabel = QStringLiteral("调价时间");
    e.personLabel = QStringLiteral("调 价 员");
    e.paneSql = BatchPricePaneSql;
    e.treeOverStock = true;
    e.paneColumns = batchPriceColumns();
    // The reordered price columns get their captions a second time, replacing those set by
    // oldPricesFirst. The quantity is hidden, since a price change has no typed quantity.
    e.lineColumns = hiding(recaptioned(oldPricesFirst(lineColumns(false)),
                                       {{"Gje", QStringLiteral("原成本价")}, {"Gjj", QStringLiteral("新成本价")},
                                        {"Lse", QStringLiteral("原零售价")}, {"Lsj", QStringLiteral("新零售价")}}),
                           {"SL", "XqText", "ZLQK", "Jybgs"});
    e.totalsShown = 1;
    e.toolBar = plainToolBar();
    return e;
}

// The counter sale: the pane lists stock batches with their prices (only those
// in stock under VnYczero, chosen when the window opens), the lines carry the
// member prices, and only the quantity and the price are typed in the grid.
QmEntryWindowKind ypLsCkEntry()
{
    QmEntryWindowKind e = entryWindow("前台零售", "零售信息", "YpLSCK", "110", "前台零售");
    // This overrides the "YpLSCK.xml" that entryWindow built from the file stem.
    e.lineLayout = QStringLiteral("YpLsck.xml");
    e.supplierLabel = QStringLiteral("结算方式");
    e.dateLabel = QStringLiteral("销售日期");
    e.personLabel = QStringLiteral("销 售 员");
    e.paneSql = BatchPricePaneSql;
    e.treeOverStock = true;
    Columns pane = catalogueColumns();
    // Indices 8 and 9 are the shelf and internal code in catalogueColumns' order. They are copied
    // before resize drops them and then appended after the batch.
    const QmListColumn shelf = pane[8], internalCode = pane[9];
    pane.resize(8);
    pane = withProductId(pane);
    pane.insert(pane.end(), {paneColumn("Kcsl", "库存数量", 70), paneColumn("NewCbj", "成本价", 64),
                             paneColumn("NewLsj", "零售价", 64), paneColumn("Ph", "批号", 84), shelf, internalCode});
    e.paneColumns = pane;
    // Every money column of the sale grid uses this one format; the cost columns, which are
    // hidden, get none.
    const char *money = "0.###;;0";
    // The sixteen sale columns are listed here rather than built from lineColumns, so they add the
    // member price and amount (Yhj, Yhe) after the retail ones.
    e.lineColumns = {column("xh", QStringLiteral("序号")),       column("spid", QStringLiteral("商品ID")),
                     column("Fspmc", QStringLiteral("商品名称")), column("FSpGG", QStringLiteral("商品规格")),
                     column("SL", QStringLiteral("数量")),        column("Lsj", QStringLiteral("零售价"), money),
                     column("Lse", QStringLiteral("零售额"), money), column("Yhj", QStringLiteral("优惠价"), money),
                     column("Yhe", QStringLiteral("优惠额"), money), column("PH", QStringLiteral("批号")),
                     column("DjID", QStringLiteral("单据编号")),  column("Gje", QStringLiteral("成本额")),
                     column("Gjj", QStringLiteral("成本价")),     column("XqText", QStringLiteral("有效期")),
                     column("ZLQK", QStringLiteral("质量情况")),  column("Jybgs", QStringLiteral("检验报告"))};
    // The bill number, cost, expiry, quality and report stay in the list but are hidden.
    e.lineColumns = hiding(e.lineColumns, {"DjID", "Gje", "Gjj", "XqText", "ZLQK", "Jybgs"});
    for (const auto &[field, width] : std::initializer_list<std::pair<const char *, int>>{
             {"xh", 44}, {"spid", 64}, {"Fspmc", 170}, {"FSpGG", 110}, {"PH", 90}})
        columnOf(e.lineColumns, field).width = width;
    e.totalsFormat = TotalsOneDecimal;
    // The toolbar carries the member actions and no ActNewDj, which is added to the side buttons
    // instead.
    e.toolBar = toolBar({"ActMode", "Actspjk", "|", "ActPrintDesign", "|", "ActPrintHis", "|", "ActhyXz",
                         "ActYpHyDj", "ActYpQyDj", "|", "Actexit"});
    e.sideButtons << QStringLiteral("ActNewDj");
    e.filterCaption = QStringLiteral("过滤模式(&Q)");
    // No reversal caption is set, matching the PlainLife the table gives this kind.
    e.closeSaveLogged = true;
    return e;
}

QmEntryWindowKind ypClEntry()
{
    QmEntryWindowKind e = entryWindow("库存拆零单", "拆零信息", "YpCl", "126", "库存拆零单");
    e.dateLabel = QStringLiteral("拆零时间");
    e.personLabel = QStringLiteral("拆 零 员");
    e.paneSql = BatchPricePaneSql;
    e.treeOverStock = true;
    e.paneColumns = batchPriceColumns();
    // A pack's unit and size beside the split's, then the prices
    // after and before the split under two-line titles.
    const auto line = [](const char *field, const char *caption, int width, const char *group = "") {
        QmListColumn c = paneColumn(field, caption, width);
        c.group = QString::fromUtf8(group);
        return c;
    };
    // These fourteen columns are built directly rather than from lineColumns. Captions such as 成本价
    // repeat and are told apart only by their group.
    e.lineColumns = {line("xh", "序号", 40),           line("spid", "商品 ID", 60),
                     line("Fspmc", "名称", 136),       line("FSpGG", "规格", 92),
                     line("FClDw", "单位", 52, "拆零"), line("FClgg", "规格", 80, "拆零"),
                     line("SL", "数量", 56),           line("FClxs", "系数", 48),
                     line("Gjj", "成本价", 64, "拆零后"), line("Lsj", "零售价", 64, "拆零后"),
                     line("Gje", "成本价", 64, "拆零前"), line("Lse", "零售价", 64, "拆零前"),
                     line("PH", "批号", 84),           line("FSpDw", "原单位", 56)};
    // doubleClickViews is set only for the split window.
    e.doubleClickViews = true;
    e.totalsShown = 1;
    e.toolBar = toolBar({"ActMode", "Actspjk", "|", "ActPrintDesign", "|", "ActNewDj", "ActModeCg", "|", "ActPrintHis",
                         "ActQry", "|", "Actexit"});
    return e;
}

// ---- the table ------------------------------------------------------------------

const std::array<QmBillKind, 7> &kindTable()
{
    // The table is a function-local static, so every descriptor builder above runs once, on the
    // first call. Each entry fills QmBillKind by position, and the split entry alone gives a
    // trailing field with its extra line columns. The three kinds without a reversal bill name
    // pass an empty string and PlainLife. The counter sale starts posted rather than as a draft,
    // and has no audit form name and an empty audit list.
    static const std::array<QmBillKind, 7> kinds{{
        {QmBillKindId::Cgrk, QStringLiteral("采购入库"), QStringLiteral("T2_Cgrkd"), QStringLiteral("T2_CgrkdMx"),
         QStringLiteral("RK"), QStringLiteral("T2_CGRKD"), QStringLiteral("采购入库单"), QStringLiteral("采购退回单"),
         BillStateDraft, QmPostRule::Purchase, QStringLiteral("901"), QStringLiteral("采购入库单主表"),
         QStringLiteral("采购入库单从表"), QStringLiteral("采购员"), true, true, QStringLiteral("TFrmQmCgrk"),
         QStringLiteral("TFrmqmCgrkEd"), QStringLiteral("TFrmCgrkdModal"), QStringLiteral("TFrmQmCgrkSH"),
         cgrkEditor(), cgrkAuditList(),
         withReversal(0, ErrSepComma, QStringLiteral("[采购退回]"), QStringLiteral("存在采购退回单据处理事件,不可切换！")),
         cgrkPicker(), cgrkEntry()},
        {QmBillKindId::Czd, QStringLiteral("初装"), QStringLiteral("T2_Czd"), QStringLiteral("T2_CzdMx"),
         QStringLiteral("CZ"), QStringLiteral("T2_CzD"), QStringLiteral("初装库存单"), QStringLiteral("初装撤销单"),
         BillStateDraft, QmPostRule::InitialStock, QStringLiteral("301"), QStringLiteral("库存初装单主表"),
         QStringLiteral("库存初装单从表"), QStringLiteral("初装员"), true, true, QStringLiteral("TFrmQmCzd"),
         QStringLiteral("TFrmqmCzdEd"), QStringLiteral("TFrmCzdModal"), QStringLiteral("TFrmQmCzdSH"),
         czdEditor(), czdAuditList(),
         withReversal(1, ErrSepPlain, QStringLiteral("[初装撤销]"), QStringLiteral("存在初装撤销单据处理事件,不可切换！")),
         czdPicker(), czdEntry()},
        {QmBillKindId::YpBs, QStringLiteral("报损"), QStringLiteral("T2_YpBs"), QStringLiteral("T2_YpBsMx"),
         QStringLiteral("BS"), QStringLiteral("T2_Ypbs"), QStringLiteral("库存报损单"), QStringLiteral("报损退回单"),
         BillStateDraft, QmPostRule::Loss, QStringLiteral("401"), QStringLiteral("库存报损单主表"),
         QStringLiteral("库存报损单从表"), QStringLiteral("报损员"), true, true, QStringLiteral("TFrmQmYpBs"),
         QStringLiteral("TFrmqmYpbsEd"), QStringLiteral("TFrmYpbsModal"), QStringLiteral("TFrmQmYpBsSH"),
         ypBsEditor(), ypBsAuditList(),
         withReversal(1, ErrSepPlain, QStringLiteral("[报损退回]"), QStringLiteral("存在报损退回单据处理事件,不可切换！")),
         ypBsPicker(), ypBsEntry()},
        {QmBillKindId::YpPd, QStringLiteral("盘点"), QStringLiteral("T2_YpPd"), QStringLiteral("T2_YpPdMx"),
         QStringLiteral("PD"), QStringLiteral("T2_YpPd"), QStringLiteral("库存盘点单"), QString(),
         BillStateDraft, QmPostRule::StockCount, QStringLiteral("601"), QStringLiteral("库存盘点单主表"),
         QStringLiteral("库存盘点单从表"), QStringLiteral("盘点员"), false, true, QStringLiteral("TFrmQmYpPd"),
         QStringLiteral("TFrmqmYpPdEd"), QStringLiteral("TFrmYppdModal"), QStringLiteral("TFrmQmYpPdSH"),
         ypPdEditor(), ypPdAuditList(), PlainLife, ypPdPicker(), ypPdEntry()},
        {QmBillKindId::YpDj, QStringLiteral("调价"), QStringLiteral("T2_YpDj"), QStringLiteral("T2_YpDjMx"),
         QStringLiteral("DJ"), QStringLiteral("T2_Ypdj"), QStringLiteral("库存调价单"), QString(),
         BillStateDraft, QmPostRule::PriceChange, QStringLiteral("501"), QStringLiteral("库存调价单主表"),
         QStringLiteral("库存调价单从表"), QStringLiteral("调价员"), true, true, QStringLiteral("TFrmQmYpdj"),
         QStringLiteral("TFrmqmYpDjEd"), QStringLiteral("TFrmYpDjModal"), QStringLiteral("TFrmQmYpDjSH"),
         ypDjEditor(), ypDjAuditList(), PlainLife, ypDjPicker(), ypDjEntry()},
        {QmBillKindId::YpCl, QStringLiteral("拆零"), QStringLiteral("T2_YpCl"), QStringLiteral("T2_YpClMx"),
         QStringLiteral("Cl"), QStringLiteral("T2_YpCl"), QStringLiteral("库存拆零单"), QString(),
         BillStateDraft, QmPostRule::Split, QStringLiteral("701"), QStringLiteral("库存拆零单主表"),
         QStringLiteral("库存拆零单从表"), QStringLiteral("拆零员"), true, true, QStringLiteral("TFrmQmYpCl"),
         QStringLiteral("TFrmqmYpClEd"), QStringLiteral("TFrmYpClModal"), QStringLiteral("TFrmQmYpClSH"),
         ypClEditor(), ypClAuditList(), PlainLife, ypClPicker(), ypClEntry(), QStringLiteral("FClxs, FCldw, FClgg")},
        {QmBillKindId::YpLsCk, QStringLiteral("零售出库"), QStringLiteral("T2_YpLsCk"), QStringLiteral("T2_YpLsCkMx"),
         QStringLiteral("LS"), QStringLiteral("T2_YpLsCk"), QStringLiteral("零售出库单"), QString(),
         BillStatePosted, QmPostRule::CounterSale, QStringLiteral("801"), QStringLiteral("零售出库单主表"),
         QStringLiteral("零售出库单从表"), QStringLiteral("销售员"), true, false, QStringLiteral("TFrmQmYpLsCk"),
         QStringLiteral("TFrmqmYpLSckEd"), QStringLiteral("TFrmYpLSCKModal"), QString(),
         ypLsCkEditor(), {}, PlainLife, ypLsCkPicker(), ypLsCkEntry()},
    }};
    // The reference stays valid for the whole run, because the table is static.
    return kinds;
}

} // namespace

std::span<const QmBillKind> BillKinds()
{
    // The span covers all seven kinds in table order.
    return kindTable();
}

const QmBillKind &BillKind(QmBillKindId id)
{
    // The id's numeric value is used as the index. The table's entry order must therefore match
    // the ids' values, and the id must be one of the seven.
    return kindTable()[static_cast<std::size_t>(id)];
}

const QmBillKind *FindBillKindByTable(const QString &table)
{
    // Kinds are checked in table order, against both the bill table and its line table, ignoring
    // case; the first match wins.
    for (const QmBillKind &k : kindTable()) {
        if (table.compare(k.masterTable, Qt::CaseInsensitive) == 0
            || table.compare(k.lineTable, Qt::CaseInsensitive) == 0)
            return &k;
    }
    // A name that matches no kind's tables gives nullptr, so callers must check the result.
    return nullptr;
}

const QmBillKind *FindBillKindByBillNo(const QString &billNo)
{
    for (const QmBillKind &k : kindTable()) {
        // The first kind in table order whose prefix begins the bill number, ignoring case, is
        // returned; a number that starts with none of them gives nullptr.
        if (billNo.startsWith(k.prefix, Qt::CaseInsensitive))
            return &k;
    }
    return nullptr;
}
