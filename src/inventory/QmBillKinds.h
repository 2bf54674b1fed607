#pragma once
// The seven bill kinds of the stock documents as one table of data. Every bill
// window, picker, audit list, print and query reads its tables, texts and ids
// from here instead of carrying its own copy.
#include "KipListColumns.h"

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

// Bill states, held as text in the master's State column.
inline const QString BillStateDraft = QStringLiteral("草稿");    // saved by the entry window
inline const QString BillStateMarked = QStringLiteral("待核");   // marked for posting
inline const QString BillStatePosted = QStringLiteral("登帐");   // posted: never changed again

// The line column through which a reversal's lines name the posted bill they
// reverse (on the line tables of the kinds that have a reversal).
inline const QString ReversalSourceColumn = QStringLiteral("YDjID");
// The pickers of those kinds list, when choosing a bill to reverse, how far
// each one has been returned in a column of this name.
inline const QString ReturnMarkField = QStringLiteral("Thzt");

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

// ---- line editor -----------------------------------------------------------
// Names below are the objectNames of the editor's controls (Sl, Gjj, Gje, Ysj,
// Yje, Ph, Xqtext, Zlqk, JyBg, BtnOk, BtnCancel) or columns of the row the
// editor reads.

// How the amounts Gje (Sl x Gjj) and Yje (Sl x Ysj) follow a change of the
// quantity or a price.
enum class QmLineAmounts {
    Fixed,           // not recomputed: typed or filled
    Exact,           // to four decimals, as a currency column keeps them
    ThreeDecimals,   // rounded to three decimals, halves away from zero
};

// An input the editor shows, with its label; inputs a kind does not list are
// hidden (their values are still written).
struct QmEditorInput
{
    QString name{};
    QString label{};
    bool enabled = true;
};

// Where the inputs come from when the editor opens: columns of the source row
// (the product pane's row for a new line, the line itself when modified). An
// empty name leaves the input at its initial value (quantity 1, prices and
// amounts 0, texts empty, the expiry today + 2 years).
struct QmLineFill
{
    QString sl{}, gjj{}, gje{}, ysj{}, yje{};
    QString ph{};
    QString xqText{};   // read as a date where the expiry is shown, kept as text where hidden
};

struct QmLineEditorKind
{
    QString caption{};                  // the design caption, also the user-log text
    bool captionIsMode = false;         // the caption becomes "新增"/"修改"/"查看" (else "-新增"... is appended)
    std::vector<QmEditorInput> inputs{};
    int slDecimals = 0;                 // decimals the quantity takes
    bool qualityList = false;           // Zlqk offers the quality states of Qmzlzk (else a plain edit)
    bool purchaseHistory = false;       // Image1 beside the price opens the product's purchase history
    QmLineFill addFill{};
    QmLineFill modFill{};
    bool viewFillsLine = false;         // "Qry" shows the current line (else nothing is filled)
    bool writesExpiry = true;           // XqText is written with the line
    QmLineAmounts amounts = QmLineAmounts::Fixed;
    QString requiredInput{};            // confirming needs it non-zero ...
    QString refusalFocus{};             // ... else the focus goes here and nothing is written
    QStringList tabOrder{};             // empty: the inputs in their order, then BtnOk and BtnCancel
    QString helpPage{}, helpTitle{};    // F1; empty: no help
    bool f3Confirms = false;
    // A failed write is logged under these modules, warned and the editor
    // closes; with none it is logged under the editor's caption, warned the
    // same way and the editor stays open.
    QString insertFailureModule{}, updateFailureModule{};

    bool shows(const QString &input) const;
    bool showsExpiry() const { return shows(QStringLiteral("Xqtext")); }
};

// ---- audit list --------------------------------------------------------------

// The audit list of a kind, which doubles as its query list ("QryMode").
struct QmAuditListKind
{
    QString caption{};          // audit mode
    QString queryCaption{};     // query mode
    QString listOrder{};        // appended to every list query (" order by djid Desc"); empty: as stored
    QString masterLayout{};     // layout files of the bill grid and of the line grid
    QString lineLayout{};
    QString helpPage{}, helpTitle{};
    std::vector<QmListColumn> masterColumns{};
    std::vector<QmListColumn> lineColumns{};
    unsigned titleRgb = 0xFFFFFF;   // title row of both grids, 0xRRGGBB
    // A layout that cannot be saved when the list closes is written to the
    // error log; otherwise the default error box shows it.
    bool closeSaveLogged = false;

    bool exists() const { return !caption.isEmpty(); }
};

// ---- the bill's life in its entry window ---------------------------------------

// What saving, abandoning, editing a draft and reversing differ in by kind.
struct QmBillLifeKind
{
    int saveChoice = 1;              // the save dialog's default button: 0 保存并打印, 1 保存不打印
    bool supplierRequired = false;   // a blank supplier is refused at save
    QString failureSeparator{};      // between caption and message in the log line of a failed save
    QString reversalHint{};          // the mode hint of a reversal bill
    QString reversalRefusal{};       // 修改草稿 or a reversal asked while a reversal bill is open
};

// ---- bill picker ----------------------------------------------------------------

// The picker through which an entry window chooses a bill of its kind (a
// draft to edit, a bill to reprint, a posted bill to reverse).
struct QmBillPickerKind
{
    QString layout{};                       // layout file of the bill grid (the line grid keeps none)
    QString helpPage{}, helpTitle{};        // F1; empty: no help
    std::vector<QmListColumn> billColumns{};
    std::vector<QmListColumn> lineColumns{};
    // A layout that cannot be saved when the picker closes is written to the
    // error log; otherwise the default error box shows it.
    bool closeSaveLogged = false;
    // The report's lines of one bill, its number bound to "?"; empty: the
    // rows of the kind's line table.
    QString reportLinesSql{};

    bool exists() const { return !layout.isEmpty(); }
};

// ---- entry window -----------------------------------------------------------

// How the bill's supplier is entered in the header.
enum class QmSupplierEntry {
    Typed,    // typed or picked (also a double click on the field); empty for a new bill
    Picked,   // "无" for a new bill; the field is disabled and 供应商 picks another
    Fixed,    // "无", disabled; the window has no supplier action
};

// What adding a line checks on the product pane's current row first.
enum class QmAddRule {
    Any,
    ProductOnce,   // a product the bill's lines already hold is refused, unless VnCgYc
    StockInHand,   // a batch whose stock KcSL is not above 0 is refused
};

// The display formats of bill totals.
inline const QString TotalsOneDecimal = QStringLiteral("0.#;;0");
inline const QString TotalsGrouped = QStringLiteral("#,###.###");

// The entry window of a kind: its header, product pane, lines, totals, tool
// bar and layout files.
struct QmEntryWindowKind
{
    QString caption{};
    QString headerCaption{};                     // the panel caption above header and lines
    QString supplierLabel{}, dateLabel{}, personLabel{};
    QmSupplierEntry supplier = QmSupplierEntry::Fixed;
    bool personIsOperator = false;               // a new bill names the logged-in user (else the list's first name)
    bool hintBold = true;                        // the mode hint top right
    // The product pane: its query, run as it stands, and its columns. The
    // tree groups the stock rows where the pane lists one row per batch.
    QString paneSql{};
    bool treeOverStock = false;
    std::vector<QmListColumn> paneColumns{};
    QmAddRule addRule = QmAddRule::Any;
    std::vector<QmListColumn> lineColumns{};
    bool doubleClickViews = false;               // a double click on a line views it (else modifies it)
    // Totals under the lines: 笔数, 总数量, 成本额, 零售额.
    QString totalsFormat{};
    bool costTotal = false;                      // 成本额 is summed (else it stays "0")
    int totalsShown = 4;                         // how many of the four show, from the left
    QString helpPage{}, helpTitle{};
    QString paneLayout{}, lineLayout{};          // layout files of the product pane and the lines
    QStringList toolBar{};                       // action objectNames left to right, "|" a separator
    QStringList sideButtons{};                   // actions of the buttons beside the lines, top down
    bool enterMovesOn = false;                   // Enter in supplier, date and person goes to the next control
    // CBPH and CBMode as the window designs them, before the stored options apply.
    QString filterCaption{}, modeShowCaption{};
    QString reversalCaption{};                   // ActCgrkCx; empty where the kind has no reversal
    // A layout that cannot be saved when the window closes is written to the
    // error log; otherwise the default error box shows it.
    bool closeSaveLogged = false;

    bool exists() const { return !caption.isEmpty(); }
};

// ---- the kind -----------------------------------------------------------------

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
    QmLineEditorKind lineEditor;
    QmAuditListKind auditList;     // empty where the kind has no audit list
    QmBillLifeKind life;
    QmBillPickerKind picker;       // empty where the kind has no picker
    QmEntryWindowKind entryWindow; // empty where the kind has no entry window
    // The line table's split factor, split unit and split pack size (规格), as
    // posting reads them; empty where the lines have no such columns.
    QString splitColumns{};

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
