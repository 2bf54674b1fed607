#pragma once
// The seven bill kinds of the stock documents as one table of data. Every bill
// window, picker, audit list, print and query reads its tables, texts and ids
// from here instead of carrying its own copy.
#include <QString>
#include <span>

// Bill states, held as text in the master's State column.
inline const QString BillStateDraft = QStringLiteral("草稿");    // saved by the entry window
inline const QString BillStateMarked = QStringLiteral("待核");   // marked for posting
inline const QString BillStatePosted = QStringLiteral("登帐");   // posted: never changed again

enum class QmBillKindId {
    Cgrk,     // purchase receipt 采购入库
    Czd,      // initial stock 初装
    YpBs,     // loss report 报损
    YpPd,     // stock count 盘点
    YpDj,     // price change 调价
    YpCl,     // stock split 拆零
    YpLsCk,   // counter sale 零售出库
};

// How a bill of the kind changes the stock when it is posted.
enum class QmPostRule {
    Purchase,      // adds to Rksl/Kcsl, weighted cost, writes the catalogue prices
    InitialStock,  // adds to Qtsl/Kcsl, weighted cost
    Loss,          // adds to Sysl, takes off Kcsl
    StockCount,    // overwrites Kcsl
    PriceChange,   // overwrites Cbj and Lsj
    Split,         // the stock split's own posting
    CounterSale,   // posted by the sale's own save
};

struct QmBillKind
{
    QmBillKindId id;
    QString name;              // 采购入库
    QString masterTable;       // T2_Cgrkd
    QString lineTable;         // T2_CgrkdMx
    QString prefix;            // two letters before the date in the bill number
    QString billNoTable;       // NewBillNo's table argument; its counter key is this + "_Billno"
    QString billText;          // Djfs of a new bill
    QString reversalText;      // Djfs of a reversal bill; empty when the kind has none
    QString savedState;        // State written when the entry window saves a new bill
    QmPostRule postRule;
    QString reportId;          // print template id
    QString masterAlias;       // report dataset names
    QString detailAlias;
    QString personCaption;     // caption of CGY
    bool writesAmountTotals;   // GjeSum and LseSum are written at save (not by the stock count)
    bool audited;              // goes through the audit list (the counter sale does not)
    // Window classes of the kind (empty where the kind has none).
    QString entryClass;
    QString editorClass;
    QString pickerClass;
    QString auditClass;

    bool hasReversal() const { return !reversalText.isEmpty(); }
    QString billNoCounterKey() const { return billNoTable + QStringLiteral("_Billno"); }
};

// All seven, in the order of QmBillKindId.
std::span<const QmBillKind> BillKinds();
const QmBillKind &BillKind(QmBillKindId id);
// The kind whose master or line table is named (any letter case); nullptr when none.
const QmBillKind *FindBillKindByTable(const QString &table);
// The kind a bill number belongs to, by its two-letter prefix; nullptr when none.
const QmBillKind *FindBillKindByBillNo(const QString &billNo);
