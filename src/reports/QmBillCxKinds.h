#pragma once
// The two bill query lists as data: the purchase receipts (T2_CgRkd) or the
// counter sales (T2_YpLsCk) of a period, narrowed by bill numbers, person,
// operator, state or customer kind and an amount range, with a total row on
// top. The conditions, the where-clause they make and the checks of a new
// answer live here, without any widget; the list window TFrmQmBillCx and the
// condition dialog TFrmQmBillCxCond read a row.
#include "KipEdits.h"   // TAlignment
#include "QmListFrame.h"
#include "QmTjKinds.h"  // QmTjWhere

#include <QStringList>
#include <array>
#include <span>

enum class QmBillCxId {
    Cgrk,   // purchase receipts
    LsCk,   // counter sales
};

struct QmBillCxColumn
{
    const char *field;
    const char *caption;
    TAlignment align;
};

struct QmBillCxKind
{
    QmBillCxId id;
    const char *objectName;         // the list window's
    const char *dialogName;         // the condition dialog's
    const char *caption;
    const char *title;              // title panel
    const char *table;
    const char *kindColumn;         // "State" or "Khxz", as the list names it
    std::array<const char *, 4> kindItems;   // nullptr ends a shorter list
    const char *kindAtOpening;      // "登帐": the purchase list opens on posted receipts
    const char *kindInDialog;       // what the kind list selects before the window's value is sought
    std::array<QmBillCxColumn, 13> columns;
    // The dialog's labels: period, bill numbers, person, amount, kind.
    const char *dateLabel;
    const char *billLabel;
    const char *personLabel;
    const char *amountLabel;
    const char *kindLabel;
    const char *dateWarning;
    const char *amountWarning;
    const char *reportId;
    const char *alias;
    const char *helpId;
    const char *helpTitle;
    const char *layoutFile;
};

std::span<const QmBillCxKind> QmBillCxKinds();
const QmBillCxKind &QmBillCxKindOf(QmBillCxId id);

// "全部": the person, operator or kind that sets no condition.
inline const QString QmBillCxAll = QStringLiteral("全部");

// The conditions a list window holds: they outlive each dialog and are the
// next dialog's starting values. An amount of 0 and an empty bill number set
// no bound.
struct QmBillCxConditions
{
    QString first;              // "YYYY.MM.DD"
    QString last;
    double lowest = 0;
    double highest = 0;
    QString firstBill;
    QString lastBill;
    QString person = QmBillCxAll;     // buyer or cashier (CGY)
    QString operatorName = QmBillCxAll;   // czy
    QString kind = QmBillCxAll;       // state or customer kind

    bool operator==(const QmBillCxConditions &) const = default;
};

// This month up to today, every person and operator, the kind's opening
// state ("登帐" for purchases, "全部" for sales).
QmBillCxConditions QmBillCxOpening(const QmBillCxKind &kind);

// The where-clause over the master table, every value bound: the period (one
// date when both are equal), the bill-number bounds compared as text, the
// person, operator and state or kind unless "全部", and the amount bounds on
// GjeSum unless 0.
QmTjWhere QmBillCxWhere(const QmBillCxKind &kind, const QmBillCxConditions &c);

// The total row ("合 计:", the number of bills in the date column, the sums)
// and the bills of the where-clause, by bill number descending; the values
// bound once for each of the two uses of the clause.
QmTjWhere QmBillCxStatement(const QmBillCxKind &kind, const QmTjWhere &where);

// What is wrong with an answer, as the warning says it, or empty: a first
// date after the last; a lowest amount above a highest one that is not 0.
QString QmBillCxCheck(const QmBillCxKind &kind, const QmBillCxConditions &c);

// The kind list of the dialog ("全部" first).
QStringList QmBillCxKindItems(const QmBillCxKind &kind);

std::vector<QmListColumn> QmBillCxColumns(const QmBillCxKind &kind);
// The frame's description: tool bar without the design button, title panel
// "pltitle", no period in the footer (it stands above the list), the grid
// report, a failed layout save logged.
QmListFrameSpec QmBillCxFrameSpec(const QmBillCxKind &kind);
