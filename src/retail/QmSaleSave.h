#pragma once
// The counter sale's effect on the data: its four totals and the save that, in
// one transaction, writes the bill as posted, credits the member and takes the
// quantities off stock. Plain logic over the bill number and the sale's
// inputs; the counter-sale window supplies them and shows the results.
#include "Currency.h"

#include <QDate>
#include <QString>

#include <functional>

class TQmDataSet;

// Customer kinds of a counter sale (KhXz).
inline const QString CustomerWalkIn = QStringLiteral("零散客户");
inline const QString CustomerMember = QStringLiteral("会员客户");

// The four totals: numbers and the label texts they are shown as. All carry
// at most one decimal ("0.#;;0"); the amount due is what the customer pays.
struct QmSaleTotals
{
    int count = 0;          // bs 笔数
    Currency quantity;      // zsl 总数量
    Currency retail;        // lje 零售额
    Currency due;           // zcb 应收额
    QString bs = QStringLiteral("0");
    QString zsl = QStringLiteral("0");
    QString lje = QStringLiteral("0");
    QString zcb = QStringLiteral("0");
};

// A sale without lines: all four "0".
QmSaleTotals ClearTotals();
// The totals of the sale's lines in T2_YpLsCkMx. A member pays
// discountPercent/100 of the retail amount, rounded once to one decimal.
QmSaleTotals UpdateTotals(const QString &billNo, const QString &customerKind, int discountPercent);
// The same totals of the lines a window shows (its lines query on
// T2_YpLsCkMx): what the table held when they were last read.
QmSaleTotals ShownSaleTotals(const TQmDataSet &lines, const QString &customerKind, int discountPercent);
// retail × percent / 100 rounded to one decimal, halves away from zero.
Currency MemberAmountDue(Currency retail, int discountPercent);

struct QmSaleInput
{
    QString billNo;
    QDate saleDate;
    QString settlement;       // EdGhS: Vender
    QString salesperson;      // CbUser: CGY
    QString operatorName;     // Edoper: czy
    QString customerKind;     // edKhXz: KhXz
    QString memberNo;         // EdHyBh; credited only for a member sale
    int discountPercent = 95; // VnHykhBl
};

struct QmSaleOutcome
{
    bool ok = false;
    QString message;          // why it failed
    QmSaleTotals totals;      // as written, when it succeeded
};

// The save transaction; raises on any failure after rolling back. A member
// sale naming a member number that no member has, and a sale without lines,
// are refused (EQmError) with nothing changed.
QmSaleTotals WriteSale(const QmSaleInput &input);
// WriteSale, with what the next sale needs of the database (prepareNext: its
// number drawn, its lists read) in the sale's own transaction, so that the
// sale and the next number reach the disk in one commit. prepareNext runs
// under a savepoint: when it fails, only what it wrote is undone and the sale
// is saved all the same. *nextPrepared tells whether prepareNext's part was
// kept (when not, the caller prepares the next sale as after any save and
// reports what fails there).
QmSaleTotals WriteSale(const QmSaleInput &input, const std::function<void()> &prepareNext, bool *nextPrepared);
// The module text of a failed sale save's error-log line.
inline const QString SaleSaveModule = QStringLiteral("零售单据保存");

// WriteSale, and on a failure one error-log line (module SaleSaveModule) and
// the failed-save warning. The sale's lines stay under its number either way.
QmSaleOutcome SaveSale(const QmSaleInput &input);
