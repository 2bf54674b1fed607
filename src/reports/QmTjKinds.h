#pragma once
// The ten totals-by-dimension statistics as one table of data: four over
// purchase-receipt lines (by dosage form, product category, supplier, buyer)
// and six over counter-sale lines (by bill date, dosage form, product
// category, customer kind, settlement method, cashier). The window
// TFrmQmTjBase reads a row; nothing else differs between them.
#include "QmListFrame.h"

#include <QString>
#include <QVariantList>
#include <span>

enum class QmTjKindId {
    CgrktjJx,     // purchase by dosage form
    CgrktjSplb,   // purchase by product category
    CgrktjJsfs,   // purchase by supplier
    CgrktjXsy,    // purchase by buyer
    LsCktjDjrq,   // retail by bill date
    LsCktjJx,     // retail by dosage form
    LsCktjSplb,   // retail by product category
    LsCktkhxz,    // retail by customer kind
    LsCktjJsfs,   // retail by settlement method
    LsCktjXsy,    // retail by cashier
};

// Whose lines are totalled.
enum class QmTjFamily { Purchase, Retail };

// How the statement reaches the dimension: a column of the product catalogue
// (lines summed per product first, then per attribute), or a column of the
// bill master.
enum class QmTjShape { ProductAttribute, BillColumn };

// Row order of the list. Attribute totals have none of their own (the
// database's grouping order).
enum class QmTjOrder { Database, Ascending, Descending };

struct QmTjKind
{
    QmTjKindId id;
    const char *objectName;     // the window's ("FrmQmCgrktjJx")
    QmTjFamily family;
    QmTjShape shape;
    const char *dimension;      // the column totalled by, as the list names it
    const char *dimensionCaption;
    QmTjOrder order;
    const char *barValue;       // chart values: bar and pie
    const char *pieValue;
    const char *title;          // title panel
    const char *chartTitle;
    const char *helpTitle;      // with the family's help id
    const char *reportId;
    const char *alias;          // the list's name in the report templates
    const char *layoutFile;
};

std::span<const QmTjKind> QmTjKinds();
const QmTjKind &QmTjKindOf(QmTjKindId id);

// The family's window caption ("采购统计", "零售统计").
QString QmTjCaption(const QmTjKind &kind);

// What every window over one family's lines shares: the caption, the help id,
// the line and master tables, the amount columns and the closing rule (the
// rankings read it too).
struct QmTjFamilyData
{
    const char *caption;
    const char *helpId;
    const char *lines;     // line table
    const char *masters;   // master table
    std::vector<QmListColumn> amounts;
    QmCloseFailure closeFailure;
};
const QmTjFamilyData &QmTjFamilyOf(QmTjFamily family);
// The display format of the amounts (a zero shows empty).
inline constexpr const char *QmTjAmountFormat = "0.00;;#.##";

// The period condition on the master's bill date (text "YYYY.MM.DD"), with
// the dates bound: one date when first and last are equal, else both bounds.
// The condition is on the master's date, so a line whose bill was never saved
// (no master row) never counts. A first date after the last selects nothing.
struct QmTjWhere
{
    QString sql;
    QVariantList params;
};
QmTjWhere QmTjPeriodWhere(const QString &first, const QString &last);

// The statement of a kind around a where-clause over the lines "a" and their
// master "b". Lines without a master fail every date test; a product missing
// from the catalogue and an empty attribute total as one unnamed row.
QString QmTjStatement(const QmTjKind &kind, const QString &where);

// The list's columns: the dimension and the family's amounts (currency, zero
// shown empty). The attribute totals also read the quantity `sl`, which no
// column shows.
std::vector<QmListColumn> QmTjColumns(const QmTjKind &kind);

// Everything the shared list frame needs: captions, ids, columns, the banded
// report, the family's closing rule.
QmListFrameSpec QmTjFrameSpec(const QmTjKind &kind);

// The frame of any window over a family's lines (a row of this table or of
// the rankings' table): the family's caption, help id and closing rule, the
// row's texts, ids and layout file, and columns whose amounts read as money
// whatever their values.
template <class Kind>
QmListFrameSpec QmTjFamilyFrameSpec(const Kind &kind, std::vector<QmListColumn> columns, bool gridReport)
{
    const QmTjFamilyData &f = QmTjFamilyOf(kind.family);
    QmListFrameSpec spec;
    spec.objectName = QString::fromLatin1(kind.objectName);
    spec.caption = QString::fromUtf8(f.caption);
    spec.title = QString::fromUtf8(kind.title);
    spec.helpId = QString::fromLatin1(f.helpId);
    spec.helpTitle = QString::fromUtf8(kind.helpTitle);
    spec.print = {QString::fromLatin1(kind.reportId), QString::fromUtf8(kind.alias), gridReport};
    spec.layoutFile = QString::fromLatin1(kind.layoutFile);
    spec.closeFailure = f.closeFailure;
    spec.columns = std::move(columns);
    for (const QmListColumn &c : spec.columns)
        if (c.format == QLatin1StringView(QmTjAmountFormat))
            spec.fieldKinds.emplace_back(c.field, TQmFieldKind::Currency);
    return spec;
}
