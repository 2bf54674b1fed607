#include "QmBillTotals.h"

#include "QmDataSet.h"
#include "QmDisplayFormat.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"


QmBillSums ReadBillSums(const QmBillKind &kind, const QString &billNo)
{
    // Summed here rather than by the database, so a long bill adds up
    // exactly. Kept prepared: every line write and every bill posted reads it.
    QmSqliteStatement &q =
        CachedStatement(QStringLiteral("SELECT SL, Gje, Lse FROM %1 WHERE DjID=?").arg(kind.lineTable));
    q.bind(1, billNo);
    QmBillSums sums;
    try {
        while (q.step()) {
            ++sums.lines;
            sums.sl += q.currency(0);
            sums.gje += q.currency(1);
            sums.lse += q.currency(2);
        }
    } catch (...) {
        q.reset();   // a read left half way would hold the file's read lock
        throw;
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
