#include "QmBillTotals.h"

#include "QmDataSet.h"
#include "QmDisplayFormat.h"
#include "QmSql.h"

#include <QSqlQuery>

QmBillSums ReadBillSums(const QmBillKind &kind, const QString &billNo)
{
    // Summed here rather than by the database, so a long bill adds up exactly.
    QSqlQuery q = QmExec(QStringLiteral("Select SL, Gje, Lse from %1 where DjID=?").arg(kind.lineTable), {TextArg(billNo)});
    QmBillSums sums;
    while (q.next()) {
        ++sums.lines;
        sums.sl += Currency::fromVariant(q.value(0));
        sums.gje += Currency::fromVariant(q.value(1));
        sums.lse += Currency::fromVariant(q.value(2));
    }
    return sums;
}

QmBillSums SumShownLines(const TQmDataSet &lines)
{
    QmBillSums sums;
    if (!lines.Active())
        return sums;
    const TQmField *sl = lines.FieldByName(QStringLiteral("SL"));
    const TQmField *gje = lines.FieldByName(QStringLiteral("Gje"));
    const TQmField *lse = lines.FieldByName(QStringLiteral("Lse"));
    for (int r = 1; r <= lines.RecordCount(); ++r) {
        ++sums.lines;
        sums.sl += Currency::fromVariant(sl->ValueAt(r));
        sums.gje += Currency::fromVariant(gje->ValueAt(r));
        sums.lse += Currency::fromVariant(lse->ValueAt(r));
    }
    return sums;
}

QmBillTotalTexts FormatBillTotals(const QmEntryWindowKind &window, const QmBillSums &sums)
{
    QmBillTotalTexts texts;
    texts.bs = QString::number(sums.lines);
    texts.zsl = FormatCurr(window.totalsFormat, sums.sl);
    if (window.costTotal)
        texts.zcb = FormatCurr(window.totalsFormat, sums.gje);
    texts.lje = FormatCurr(window.totalsFormat, sums.lse);
    return texts;
}
