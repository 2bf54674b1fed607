/*
 * Keeps the master rows of bills: reads and writes them, keeps their totals in step with their
 * lines, decides whether a window may still write a bill, and deletes bills or moves them between
 * states. Totals flow from ReadBillSums through BillMasterTotals to totalColumns, whose column and
 * value lists feed both the UPDATE of StoreBillTotals and the INSERT of WriteBillMaster. Writes
 * call CheckLinesWritable inside their transaction, before anything changes. RemoveAbandonedLines
 * works on a raw sqlite handle in its own transaction and clears lines that never got a master
 * row.
 */
#include "QmBillMaster.h"

#include "QmBillTotals.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <QSqlQuery>
#include <utility>
#include <sqlite3.h>

QmBillMasterTotals StoredBillTotals(const QmBillKind &kind, const QString &billNo)
{
    return BillMasterTotals(kind, ReadBillSums(kind, billNo));
}

QmBillMasterTotals BillMasterTotals(const QmBillKind &kind, const QmBillSums &sums)
{
    // Count and quantity are always set; amount totals only for kinds that write them, and the
    // cost total only when the entry window has one, otherwise it keeps its default.
    QmBillMasterTotals t;
    t.penNum = sums.lines;
    t.slSum = sums.sl;
    if (kind.writesAmountTotals) {
        t.lseSum = sums.lse;
        if (kind.entryWindow.costTotal)
            t.gjeSum = sums.gje;
    }
    return t;
}

namespace {
// The total columns of kind's master row, and their values in that order.
std::pair<QStringList, QVariantList> totalColumns(const QmBillKind &kind, const QmBillMasterTotals &t)
{
    QStringList columns{QStringLiteral("PenNum"), QStringLiteral("SlSum")};
    QVariantList values{t.penNum, t.slSum.toVariant()};
    // GjeSum is written whenever amount totals are, even when BillMasterTotals left gjeSum at its
    // default.
    if (kind.writesAmountTotals) {
        columns << QStringLiteral("GjeSum") << QStringLiteral("LseSum");
        values << t.gjeSum.toVariant() << t.lseSum.toVariant();
    }
    return {columns, values};
}
} // namespace

void StoreBillTotals(const QmBillKind &kind, const QString &billNo)
{
    // An unaudited kind stores no totals, so its sums are not even read.
    if (kind.audited)
        StoreBillTotals(kind, billNo, ReadBillSums(kind, billNo));
}

void StoreBillTotals(const QmBillKind &kind, const QString &billNo, const QmBillSums &sums)
{
    if (!kind.audited)
        return;
    const auto [columns, values] = totalColumns(kind, BillMasterTotals(kind, sums));
    // Kept prepared: every line write and every bill posted runs it. A bill
    // not saved yet has no row, and nothing changes.
    QmSqliteStatement &update = CachedStatement(
        QStringLiteral("UPDATE %1 SET %2=? WHERE DjID=?").arg(kind.masterTable, columns.join(QStringLiteral("=?, "))));
    // Values first, then the bill number, matching the order of the placeholders.
    update.bindAll(values + QVariantList{TextArg(billNo)}).exec();
}

void WriteBillMaster(const QmBillKind &kind, const QmBillHeader &h, const QmLinesOf &whose)
{
    QmTransaction tx;
    // The check comes first in the transaction, so a refused bill writes nothing.
    CheckLinesWritable(kind, h.billNo, whose);
    // The totals are those of the stored lines, not the ones the header shows.
    const auto [totals, totalValues] = totalColumns(kind, StoredBillTotals(kind, h.billNo));
    const QStringList columns = QStringList{QStringLiteral("DjID"), QStringLiteral("Djrq"), QStringLiteral("Djfs"),
                                            QStringLiteral("Vender")}
                                + totals
                                + QStringList{QStringLiteral("CGY"), QStringLiteral("czy"), QStringLiteral("State")};
    const QVariantList values = QVariantList{TextArg(h.billNo), TextArg(h.date), TextArg(h.djfs), TextArg(h.vender)}
                                + totalValues + QVariantList{TextArg(h.cgy), TextArg(h.czy), TextArg(h.state)};
    // Gives one placeholder per value: 4 leading columns, 2 or 4 totals and 3 trailing ones make 9
    // or 11.
    const QString marks = QStringLiteral("?,").repeated(values.size() - 1) + u'?';
    // A loaded bill's row is replaced by deleting and inserting. A new bill is only inserted,
    // because the check has already refused one stored meanwhile.
    if (whose.whose == QmLinesOf::LoadedBill)
        QmExec(QStringLiteral("DELETE FROM %1 WHERE DjID=?").arg(kind.masterTable), {TextArg(h.billNo)});
    QmExec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(kind.masterTable, columns.join(u','), marks), values);
    tx.commit();
}

std::optional<QmBillHeader> ReadBillHeader(const QmBillKind &kind, const QString &billNo)
{
    QSqlQuery q = QmExec(QStringLiteral("SELECT DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State "
                                        "FROM %1 WHERE DjID=?")
                             .arg(kind.masterTable),
                         {TextArg(billNo)});
    if (!q.next())
        return std::nullopt;
    // Every column is read as text, whatever its stored type, and passed in the order of the
    // SELECT.
    const auto text = [&q](int column) { return VariantToText(q.value(column)); };
    return QmBillHeader{text(0), text(1), text(2), text(3), text(4), text(5),
                        text(6), text(7), text(8), text(9), text(10)};
}

namespace {
// What became of a loaded bill stored now in state, in the words the user is told.
QString changedState(const QString &billNo, const QString &state)
{
    if (state == BillStatePosted)
        return QStringLiteral("单据%1已在另一个窗口或另一台电脑上登帐。").arg(billNo);
    if (state == BillStateMarked)
        return QStringLiteral("单据%1已在审核中标记为待核，正等待登帐。").arg(billNo);
    if (state == BillStateDraft)
        return QStringLiteral("单据%1已被弃核，退回为草稿。").arg(billNo);
    // Any other state is told with its stored text.
    return QStringLiteral("单据%1的状态已变为“%2”。").arg(billNo, state);
}
} // namespace

void CheckLinesWritable(const QmBillKind &kind, const QString &billNo, const QmLinesOf &whose)
{
    // A blank number, spaces included, raises EQmError and not EQmBillChanged.
    if (billNo.trimmed().isEmpty())
        throw EQmError(NoBillNoText);
    QSqlQuery q = QmExec(QStringLiteral("SELECT State FROM %1 WHERE DjID=?").arg(kind.masterTable), {TextArg(billNo)});
    const bool stored = q.next();
    if (whose.whose == QmLinesOf::NewBill) {
        // For a new bill, any stored master row means another window or workstation saved it.
        if (stored)
            throw EQmBillChanged(QStringLiteral("单据%1已由另一个窗口或另一台电脑保存。").arg(billNo));
        return;
    }
    if (!stored)
        throw EQmBillChanged(QStringLiteral("单据%1已被另一个窗口或另一台电脑删除。").arg(billNo));
    // A posted bill is never changed again, whatever state it was loaded in.
    const QString state = VariantToText(q.value(0));
    if (state != whose.loadedState || state == BillStatePosted)
        throw EQmBillChanged(changedState(billNo, state));
}

void DeleteBillLines(const QmBillKind &kind, const QString &billNo)
{
    QmTransaction tx;
    // Lines go only while no master row exists, so a bill saved meanwhile keeps its lines. The
    // number is bound twice, once for each placeholder.
    QmExec(QStringLiteral("DELETE FROM %1 WHERE DjID=? AND NOT EXISTS (SELECT 1 FROM %2 WHERE DjID=?)")
               .arg(kind.lineTable, kind.masterTable),
           {TextArg(billNo), TextArg(billNo)});
    tx.commit();
}

int RemoveAbandonedLines(sqlite3 *db, const QDate &today)
{
    const QDate before = today.addDays(-1);
    int removed = 0;
    // IMMEDIATE takes the write lock at the start, so a single transaction covers every kind's
    // sweep.
    QmSqliteStatement(db, QStringLiteral("BEGIN IMMEDIATE")).exec();
    try {
        for (const QmBillKind &kind : BillKinds()) {
            // Table names come from the fixed kind table.
            const QString orphan = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 m WHERE m.DjID = l.DjID)")
                                       .arg(kind.masterTable);
            QStringList abandoned;
            QmSqliteStatement numbers(
                db, QStringLiteral("SELECT DISTINCT l.DjID FROM %1 l WHERE %2").arg(kind.lineTable, orphan));
            while (numbers.step()) {
                // Two letters of the kind, then the day the number was drawn.
                const QString billNo = numbers.text(0);
                const QDate begun = QDate::fromString(billNo.mid(2, 8), QStringLiteral("yyyyMMdd"));
                // Only numbers drawn before the day before today are removed; yesterday's and
                // today's stay, as do numbers whose date cannot be parsed.
                if (begun.isValid() && begun < before)
                    abandoned << billNo;
            }
            // The master row is checked again for each number at deletion; exec's count of deleted
            // rows is added to the total.
            QmSqliteStatement remove(db, QStringLiteral("DELETE FROM %1 WHERE DjID = ? AND NOT EXISTS "
                                                        "(SELECT 1 FROM %2 m WHERE m.DjID = %1.DjID)")
                                             .arg(kind.lineTable, kind.masterTable));
            for (const QString &billNo : abandoned)
                removed += remove.bind(1, billNo).exec();
        }
        QmSqliteStatement(db, QStringLiteral("COMMIT")).exec();
    } catch (...) {
        // The result of ROLLBACK is ignored; the original failure is rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return removed;
}

void DeleteBill(const QmBillKind &kind, const QString &billNo)
{
    QmTransaction tx(QmTransaction::JoinOpen);
    // Only a posted bill is refused; a bill in any other state, or with no master row, is deleted,
    // lines first.
    if (RecordExists(QStringLiteral("SELECT 1 FROM %1 WHERE DjID=? AND State=?").arg(kind.masterTable),
                     {TextArg(billNo), BillStatePosted}))
        throw EQmError(QStringLiteral("单据%1已登帐，不能删除").arg(billNo));
    QmExec(QStringLiteral("DELETE FROM %1 WHERE DjID=?").arg(kind.lineTable), {TextArg(billNo)});
    QmExec(QStringLiteral("DELETE FROM %1 WHERE DjID=?").arg(kind.masterTable), {TextArg(billNo)});
    tx.commit();
}

QStringList SetBillStates(const QmBillKind &kind, const QStringList &billNos, const QString &from, const QString &to)
{
    QStringList changed;
    const QString sql = QStringLiteral("UPDATE %1 SET State=? WHERE DjID=? AND State=?").arg(kind.masterTable);
    QmTransaction tx;
    for (const QString &no : billNos) {
        // A number whose stored state is no longer from is skipped and left out of the answer; a
        // number listed twice is counted once unless from equals to.
        if (QmExec(sql, {to, TextArg(no), from}).numRowsAffected() > 0)
            changed << no;
    }
    tx.commit();
    return changed;
}
