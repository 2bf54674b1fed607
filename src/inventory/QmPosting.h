#pragma once
// Posting: the only way an audited bill changes the stock (T3_Spk) and the
// catalogue prices (QmSpjk). The audit save posts every marked bill of a list
// in one transaction; each kind applies its lines by its own rule.
#include "Currency.h"
#include "QmBillKinds.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

struct sqlite3;
class QmSqliteStatement;

// One bill line as posting reads it.
struct QmPostLine
{
    qint64 spid = 0;
    QString ph;         // batch
    Currency sl;        // quantity, four decimals
    Currency gjj;       // purchase / cost / new cost price
    Currency lsj;       // retail / new retail price
    Currency gje, lse;  // the line's amounts, for the bill's totals
    QString xqText;     // expiry, used when the batch row is created
    qint64 rowid = 0;   // the line's row, for what posting writes back to it
    QString name;       // Fspmc, as the line names its product
    // The stock split's own columns (0 and empty for the other kinds).
    Currency clxs;      // split units per source unit
    QString cldw;       // split unit
    QString clgg;       // pack size (规格) of the split product
};

// The postings of one audit save. Statements are prepared on first use and
// re-bound for every line; the object must live inside the caller's
// transaction (creating it outside one raises EDatabaseError). Nothing here
// catches: every failure propagates, so the caller rolls the whole save back.
class QmPosting
{
public:
    QmPosting();
    ~QmPosting();

    // Per bill: reads the bill's lines (in the order they were entered) and
    // posts each; a later line sees what an earlier one did to its batch.
    void PostCgrkBill(const QString &billNo);
    void PostCzdBill(const QString &billNo);
    void PostYpBsBill(const QString &billNo);
    void PostYpPdBill(const QString &billNo);
    void PostYpDjBill(const QString &billNo);
    void PostYpClBill(const QString &billNo);

    // Per line, by the kind's rule.
    void PostCgrkLine(const QmPostLine &line);
    void PostCzdLine(const QmPostLine &line);
    void PostYpBsLine(const QmPostLine &line);
    void PostYpPdLine(const QmPostLine &line);
    void PostYpDjLine(const QmPostLine &line);
    // A split line makes a new product out of line.sl of its source batch:
    // a newly drawn product id gets a catalogue row copied from the source
    // product and a stock row of sl x clxs split units; the source batch loses
    // sl and the line's FMemo names the new id. A source batch or product that
    // does not exist fails the posting.
    void PostYpClLine(const QmPostLine &line);

    // The per-bill operation of kind (one of the six audited stock kinds);
    // the bill's master row first takes the totals of its stored lines.
    // Refused (EQmError, naming the bill) when a line names a product no
    // longer in the catalogue, or when the bill is a reversal that would
    // return, with the posted reversals of its source, more than the source
    // received.
    void PostBill(const QmBillKind &kind, const QString &billNo);
    // "待核" -> "登帐" for one bill; false (nothing changed) when the stored
    // bill is not marked, so a bill is never posted twice.
    bool MarkPosted(const QmBillKind &kind, const QString &billNo);
    // The lines of a bill as posting reads them.
    std::vector<QmPostLine> ReadLines(const QmBillKind &kind, const QString &billNo);

    QmPosting(const QmPosting &) = delete;
    QmPosting &operator=(const QmPosting &) = delete;

private:
    struct Batch
    {
        qint64 rowid = 0;
        Currency kcsl;
        Currency cbj;
    };
    enum Slot {
        FindBatch, InsertRksl, InsertQtsl, UpdateRksl, UpdateQtsl, Catalogue,
        LossUpdate, LossToZero, CountUpdate, PriceUpdate,
        ProductExists, SourceProduct, SplitProduct, SplitMemo, SplitSource, SplitStock,
        ReversalLink,                    // + kind index
        LinesOfKind = ReversalLink + 7,  // + kind index
        MarkState = LinesOfKind + 7,       // + kind index
        SlotCount = MarkState + 7
    };
    // The statement of slot, prepared from makeSql() the first time.
    template<typename MakeSql>
    QmSqliteStatement &statement(int slot, MakeSql makeSql);
    bool findBatch(const QmPostLine &line, Batch *batch);
    // Shared by the purchase receipt and the initial stock: the quantity is
    // booked into Rksl (purchase) or Qtsl. Answers the batch's cost after the line.
    Currency receive(const QmPostLine &line, bool purchase);
    void postLines(const QmBillKind &kind, const QString &billNo, void (QmPosting::*postLine)(const QmPostLine &));

    sqlite3 *m_db;
    std::array<std::unique_ptr<QmSqliteStatement>, SlotCount> m_statements;
};

// The weighted cost of a batch after receiving quantity at price, in currency
// arithmetic (four decimals, halves to even). Where the weighted formula means nothing it gives way: a batch at or
// below zero stock that receives goods takes the new price; a result below zero
// keeps the old cost. The caller handles a resulting stock of exactly zero.
Currency WeightedCost(Currency oldStock, Currency oldCost, Currency quantity, Currency price);

// The audit save: posts the bills of kind among billNos that are stored as
// "待核", oldest number first whatever the order given, each set to "登帐"
// together with its stock change, all in one transaction. Answers the numbers
// posted. Any failure rolls everything back and propagates. Products a stock
// split made are announced to the product lists (AnnounceCatalogueChange).
QStringList PostMarkedBills(QmBillKindId kind, const QStringList &billNos);

// The audit list's 保存: PostMarkedBills, and on a failure one error-log line
// under caption (the list window's caption) and the failed-save warning.
// Answers whether it succeeded.
bool AuditSave(QmBillKindId kind, const QStringList &billNos, const QString &caption);
