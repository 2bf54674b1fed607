#include "QmReversal.h"

#include "QmBillLine.h"
#include "QmBillMaster.h"
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmProduct.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace {

// A batch as posting finds its stock row: a missing batch text is the empty
// one, letters compare without case.
QString batchOf(const char *alias)
{
    return QStringLiteral("COALESCE(%1.PH, '') COLLATE NOCASE").arg(QLatin1String(alias));
}

// What the reversals of the bill sourceExpr returned of the batch of the line
// alias b, as a scalar subquery over the reversal bills that have a master
// row (Posted: a posted one). Its parameters in order: the bill left out
// (with except), the posted state (Posted).
QString returnedSql(const QmBillKind &k, const QString &sourceExpr, const char *b, QmReturnsCounted counted,
                    bool except)
{
    // Table names come from the fixed kind table.
    return QStringLiteral("(SELECT COALESCE(SUM(-r.SL), 0) FROM %1 r JOIN %2 rm ON rm.DjID = r.DjID "
                          "WHERE r.DjID IN (SELECT l.DjID FROM %1 l WHERE l.%3 = %4) "
                          "AND r.SPID = %5.SPID AND COALESCE(r.PH, '') = %6%7%8)")
        .arg(k.lineTable, k.masterTable, ReversalSourceColumn, sourceExpr, QLatin1String(b), batchOf(b),
             except ? QStringLiteral(" AND r.DjID <> ?") : QString(),
             counted == QmReturnsCounted::Posted ? QStringLiteral(" AND rm.State = ?") : QString());
}

// Whether returning `returned` of a batch stays within what it `received`,
// measured in the direction of what was received.
bool within(Currency received, Currency returned)
{
    return received < Currency() ? returned >= received : returned <= received;
}

QString quantityText(Currency c)
{
    return c.toString();
}

QSqlQuery sourceMaster(const QmBillKind &k, const QString &billNo)
{
    return QmExec(QStringLiteral("SELECT State, Djfs FROM %1 WHERE DjID=?").arg(k.masterTable), {TextArg(billNo)});
}

// Refuses a source that is not a posted bill of the kind, or is a reversal.
void requireReversible(const QmBillKind &k, const QString &billNo)
{
    QSqlQuery master = sourceMaster(k, billNo);
    if (!master.next() || master.value(0).toString() != BillStatePosted)
        throw EQmError(QStringLiteral("单据%1不是已登帐的%2，不能撤销").arg(billNo, k.billText));
    if (master.value(1).toString() == k.reversalText || !ReversalSource(k, billNo).isEmpty())
        throw EQmError(QStringLiteral("单据%1是%2，不能再撤销").arg(billNo, k.reversalText));
}

// ASCII letters folded as the database's NOCASE folds them.
QString batchKey(qint64 spid, const QString &ph)
{
    QString key = ph;
    for (QChar &c : key) {
        if (c.unicode() < 128)
            c = c.toLower();
    }
    return QString::number(spid) + u'\x1f' + key;
}

// The batches of billNo (a reversal of source, or only the batch given)
// whose lines, with the counted other reversals, return more than source
// received; raises for the first one with prefix before the message.
void checkBatches(const QmBillKind &k, const QString &billNo, const QString &source, QmReturnsCounted counted,
                  const QString &prefix, const qint64 *spid = nullptr, const QString *ph = nullptr)
{
    QString sql = QStringLiteral("SELECT b.SPID, COALESCE(b.PH, ''), MIN(b.Fspmc), SUM(-b.SL), "
                                 "(SELECT COALESCE(SUM(s.SL), 0) FROM %1 s WHERE s.DjID = ? AND s.SPID = b.SPID "
                                 "AND COALESCE(s.PH, '') = %2), %3, MIN(b.SL), MAX(b.SL) FROM %1 b WHERE b.DjID = ?")
                      .arg(k.lineTable, batchOf("b"), returnedSql(k, QStringLiteral("?"), "b", counted, true));
    QVariantList args{TextArg(source), TextArg(source), TextArg(billNo)};
    if (counted == QmReturnsCounted::Posted)
        args << BillStatePosted;
    args << TextArg(billNo);
    if (spid && ph) {
        sql += QStringLiteral(" AND b.SPID = ? AND COALESCE(b.PH, '') = ? COLLATE NOCASE");
        args << *spid << TextArg(*ph);
    }
    sql += QStringLiteral(" GROUP BY b.SPID, %1 ORDER BY MIN(b.rowid)").arg(batchOf("b"));

    QmSqliteStatement q(QmSqliteHandle(), sql);
    q.bindAll(args);
    while (q.step()) {
        const Currency thisBill = q.currency(3), received = q.currency(4), others = q.currency(5);
        // Each line returns: its quantity has the sign opposite to what the
        // source received of the batch (a receipt's return is negative), or
        // it would add what it should take back.
        const Currency wrongWay = received < Currency() ? q.currency(6) : q.currency(7);
        const bool addsToReceived = received < Currency() ? wrongWay < Currency() : wrongWay > Currency();
        if (!addsToReceived && within(received, others + thisBill))
            continue;
        const QString product = QStringLiteral("商品“%1”（商品ID %2）批号“%3”")
                                    .arg(q.text(2).trimmed(), QString::number(q.int64(0)), q.text(1));
        const QString message = prefix
            + (addsToReceived
                   ? QStringLiteral("退回单的数量必须与原单据%1的数量正负相反：%2原单据为 %3，本单有一行为 %4")
                         .arg(source, product, quantityText(received), quantityText(wrongWay))
                   : QStringLiteral("退回数量超出原单据%1：%2还可退回 %3，本单退回 %4")
                         .arg(source, product, quantityText(received - others), quantityText(thisBill)));
        q.reset();
        throw EQmError(message);
    }
}

} // namespace

QString ReversalSource(const QmBillKind &kind, const QString &billNo)
{
    if (!kind.hasReversal())
        return {};
    QSqlQuery q = QmExec(QStringLiteral("SELECT MIN(%2) FROM %1 WHERE DjID=? AND %2 IS NOT NULL")
                             .arg(kind.lineTable, ReversalSourceColumn),
                         {TextArg(billNo)});
    return q.next() ? q.value(0).toString() : QString();
}

std::vector<QmReturnable> ReturnableOf(const QmBillKind &kind, const QString &source, const QString &exceptBill)
{
    QmSqliteStatement q(QmSqliteHandle(),
                        QStringLiteral("SELECT s.SPID, COALESCE(s.PH, ''), MIN(s.Fspmc), SUM(s.SL), %2 FROM %1 s "
                                       "WHERE s.DjID = ? GROUP BY s.SPID, %3 ORDER BY MIN(s.rowid)")
                            .arg(kind.lineTable,
                                 returnedSql(kind, QStringLiteral("?"), "s", QmReturnsCounted::Saved, true),
                                 batchOf("s")));
    q.bindAll({TextArg(source), TextArg(exceptBill), TextArg(source)});
    std::vector<QmReturnable> batches;
    while (q.step())
        batches.push_back({q.int64(0), q.text(1), q.text(2).trimmed(), q.currency(3), q.currency(4)});
    return batches;
}

bool HasReturnableLeft(const QmBillKind &kind, const QString &billNo)
{
    for (const QmReturnable &b : ReturnableOf(kind, billNo)) {
        // Something is left in the direction the bill received.
        if (b.received < Currency() ? b.left() < Currency() : b.left() > Currency())
            return true;
    }
    return false;
}

QmSqlExpr ReturnMark(const QmBillKind &kind)
{
    const QString returned = returnedSql(kind, QStringLiteral("m.DjID"), "s", QmReturnsCounted::Saved, false);
    return {QStringLiteral("CASE WHEN NOT EXISTS (SELECT 1 FROM %1 r JOIN %2 rm ON rm.DjID = r.DjID "
                           "WHERE r.%3 = m.DjID) THEN ? "
                           "WHEN EXISTS (SELECT 1 FROM %1 s WHERE s.DjID = m.DjID GROUP BY s.SPID, %4 "
                           "HAVING ROUND(CASE WHEN SUM(s.SL) < 0 THEN %5 - SUM(s.SL) ELSE SUM(s.SL) - %5 END, 4) > 0) "
                           "THEN ? ELSE ? END")
                .arg(kind.lineTable, kind.masterTable, ReversalSourceColumn, batchOf("s"), returned),
            {QString(), PartlyReturnedMark, FullyReturnedMark}};
}

int CopyReversalLines(const QmBillKind &kind, const QString &from, const QString &to)
{
    QmTransaction tx;
    CheckLinesWritable(kind, to, QmLinesOf::NewBill);
    requireReversible(kind, from);
    // What earlier reversals returned is taken off the batch's first lines first.
    QHash<QString, Currency> owed;
    for (const QmReturnable &b : ReturnableOf(kind, from, to))
        owed.insert(batchKey(b.spid, b.ph), b.returned);

    QmSqliteStatement source(QmSqliteHandle(),
                             QStringLiteral("SELECT SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText, ZLQK, Jybgs "
                                            "FROM %1 WHERE DjID=? ORDER BY rowid")
                                 .arg(kind.lineTable));
    source.bind(1, TextArg(from));
    QmSqliteStatement insert(QmSqliteHandle(),
                             QStringLiteral("INSERT INTO %1(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, "
                                            "XqText, ZLQK, Jybgs, %2) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                 .arg(kind.lineTable, ReversalSourceColumn));
    // Read in full first: the inserts go into the table being read.
    struct Copy
    {
        QVariantList values;
    };
    std::vector<Copy> copies;
    while (source.step()) {
        const Currency quantity = source.currency(3);
        Currency &batchOwed = owed[batchKey(source.int64(0), source.text(8))];
        Currency taken;
        if (quantity > Currency() && batchOwed > Currency())
            taken = std::min(quantity, batchOwed);
        else if (quantity < Currency() && batchOwed < Currency())
            taken = std::max(quantity, batchOwed);
        batchOwed -= taken;
        const Currency left = quantity - taken;
        if (left == Currency())
            continue;
        // A reversal line carries negated quantities and amounts; a line
        // returned in part has its amounts at its prices, as its editor would.
        const bool whole = taken == Currency();
        const Currency gjj = source.currency(4), lsj = source.currency(6);
        const QVariant sl = whole ? QVariant(-source.real(3)) : QVariant(-left.toDouble());
        const QVariant gje = whole ? QVariant(-source.real(5))
                                   : LineAmount((-left).toDouble(), gjj, kind.lineEditor.amounts).toVariant();
        const QVariant lse = whole ? QVariant(-source.real(7))
                                   : LineAmount((-left).toDouble(), lsj, kind.lineEditor.amounts).toVariant();
        copies.push_back({{TextArg(to), qint64(copies.size() + 1), source.value(0), source.value(1), source.value(2),
                           sl, source.value(4), gje, source.value(6), lse, source.value(8), source.value(9),
                           source.value(10), source.value(11), TextArg(from)}});
    }
    if (copies.empty())
        throw EQmError(QStringLiteral("单据%1已全部退回，不能再撤销").arg(from));
    for (const Copy &c : copies)
        insert.bindAll(c.values).exec();
    tx.commit();
    return int(copies.size());
}

void CheckReversalBatch(const QmBillKind &kind, const QString &billNo, qint64 spid, const QString &ph)
{
    const QString source = ReversalSource(kind, billNo);
    if (!source.isEmpty())
        checkBatches(kind, billNo, source, QmReturnsCounted::Saved, QString(), &spid, &ph);
}

void CheckReversalBill(const QmBillKind &kind, const QString &billNo, const QString &source)
{
    checkBatches(kind, billNo, source, QmReturnsCounted::Posted, QStringLiteral("单据%1：").arg(billNo));
}

void CheckWrittenLine(const QmBillKind &kind, const QString &billNo, const TQmDataSet &lines)
{
    const auto field = [&lines](const char *name) { return lines.FieldByName(QString::fromLatin1(name)); };
    const qint64 spid = field("SPID")->AsLargeInt();
    RequireProduct(spid, field("Fspmc")->AsString());
    if (kind.hasReversal())
        CheckReversalBatch(kind, billNo, spid, field("PH")->AsString());
}
