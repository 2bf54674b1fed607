// The dataset's write side: a single-table query writes Edit/Insert/Append/
// Delete to its table at once, by rowid, with bound values.
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmFailingDisk.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QTest>

namespace {

// The rows of T3_Spk as "SPID/PH/Kcsl" texts, in rowid order.
QStringList stockRows()
{
    // Reads T3_Spk straight through QmExec, not through a dataset, so the tests compare against
    // what the table really stores rather than what a dataset buffers.
    QStringList rows;
    QSqlQuery q = QmExec(QStringLiteral("select SPID, PH, Kcsl from T3_Spk order by rowid"));
    while (q.next())
        rows << q.value(0).toString() + u'/' + q.value(1).toString() + u'/' + q.value(2).toString();
    return rows;
}

// The first value of the first row of sql.
QVariant scalar(const QString &sql)
{
    QSqlQuery q = QmExec(sql);
    return q.next() ? q.value(0) : QVariant();
}

// Walks record numbers 1..RecordCount through ValueAt, so the list follows the dataset's own
// record order, which can differ from both rowid and ORDER BY order, as after an insert that has
// not been requeried.
QStringList column(TQmDataSet &ds, const QString &name)
{
    QStringList values;
    TQmField *f = ds.FieldByName(name);
    for (int r = 1; r <= ds.RecordCount(); ++r)
        values << f->ValueAt(r).toString();
    return values;
}

void openStock(TQmQuery &q)
{
    // Three rows with SPID 1..3; Cbj is not given, and Kcsl of rows 1..3 is 10, 20, 30.
    QmExec(QStringLiteral("INSERT INTO T3_Spk (SPID, PH, Kcsl) VALUES (1, 'A', 10), (2, 'B', 20), (3, 'C', 30)"));
    // Cbe is an expression (Cbj*Kcsl), so the query is still single-table and writable, but that
    // column is read-only and is only refreshed by reading the row back.
    q.SetSQL(QStringLiteral("select SPID, PH, Kcsl, Cbj, Cbj*Kcsl as Cbe from T3_Spk order by SPID"));
    q.Open();
}

} // namespace

// QtTest runs the private slots in declaration order; each slot ending in _data supplies rows that
// QFETCH reads in the slot of the same name without the suffix.
class TestDataSetWrite : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void singleTableSelectIsWritable_data();
    void singleTableSelectIsWritable();
    void editPostsAtOnceAndSurvivesRequery();
    void orderByColumnNumberStillHolds();
    void insertStaysAtItsPosition();
    void appendAndDelete();
    void insertIntoEmptyLiveQuery();
    void insertReadsDefaultsBack();
    void failedPostKeepsEditState_data();
    void failedPostKeepsEditState();
    void unmodifiedInsertDisappearsWhenMoving();
    void movingPostsAModifiedRecord();
    void cancelRestoresValues();
    void valuesAreStoredExactly();
    void currencyAssignmentRounds();
    void fieldSetRules();
    void readOnlyDataSetRefusesWrites();
    void hooksFireInOrder();
    void failedWriteShowsWhatIsStored_data();
    void failedWriteShowsWhatIsStored();
};

void TestDataSetWrite::singleTableSelectIsWritable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("writable");
    QTest::newRow("star") << "select * from T3_Spk" << true;
    QTest::newRow("alias") << "Select a.SPID, a.PH from T3_Spk a where a.Kcsl > ?" << true;
    QTest::newRow("alias with as") << "select x.PH from T3_Spk as x order by x.PH" << true;
    QTest::newRow("where with subquery") << "select PH from T3_Spk where SPID in (select Fspid from QmSpjk)" << true;
    // Any second table, whether joined or listed with a comma, makes the query read-only, as do
    // grouping, distinct, union, expression-only columns and a sub-select as source.
    QTest::newRow("join") << "select a.PH from T3_Spk a left join QmSpjk b on a.SPID = b.Fspid" << false;
    QTest::newRow("comma join") << "select a.PH from T3_Spk a, QmSpjk b" << false;
    QTest::newRow("group") << "select SPID, sum(Kcsl) from T3_Spk group by SPID" << false;
    QTest::newRow("distinct") << "select distinct PH from T3_Spk" << false;
    QTest::newRow("union") << "select PH from T3_Spk union all select Fspmc from QmSpjk" << false;
    QTest::newRow("expressions only") << "select 1 as One from T3_Spk" << false;
    QTest::newRow("sub-select source") << "select * from (select * from T3_Spk)" << false;
}

void TestDataSetWrite::singleTableSelectIsWritable()
{
    QFETCH(QString, sql);
    QFETCH(bool, writable);
    QmTestFixture fx;
    TQmQuery q;
    // Only the "alias" row has a "?" placeholder, so it alone gets one bound value (0); every
    // other row opens with no parameters.
    q.SetSQL(sql, sql.contains(u'?') ? QVariantList{0} : QVariantList{});
    q.Open();
    // CanModify and UpdateTable must agree: the update table is empty exactly when the query is
    // not writable.
    QCOMPARE(q.CanModify(), writable);
    QCOMPARE(q.UpdateTable().isEmpty(), !writable);
}

void TestDataSetWrite::editPostsAtOnceAndSurvivesRequery()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    q.SetRecNo(2);
    q.Edit();
    QCOMPARE(q.State(), dsEdit);
    // Kcsl is set as a number and Cbj as text, so both setter paths are covered.
    q.FieldByName(QStringLiteral("Kcsl"))->SetAsFloat(25.5);
    q.FieldByName(QStringLiteral("Cbj"))->SetAsString(QStringLiteral("2"));
    q.Post();
    QCOMPARE(q.State(), dsBrowse);
    QCOMPARE(stockRows(), QStringList({"1/A/10", "2/B/25.5", "3/C/30"}));
    // Cbe = Cbj * Kcsl = 2 * 25.5 = 51, which holds only if Post reads the row back after writing
    // it.
    QCOMPARE(q.FieldByName(QStringLiteral("Cbe"))->AsFloat(), 51.0);   // read back from the table
    // After Requery the current record is still number 2, holding the posted value.
    q.Requery();
    QCOMPARE(q.RecNo(), 2);
    QCOMPARE(q.FieldByName(QStringLiteral("Kcsl"))->AsFloat(), 25.5);
}

void TestDataSetWrite::orderByColumnNumberStillHolds()
{
    // The rowid the query reads for writing must not shift column numbers.
    QmTestFixture fx;
    QmExec(QStringLiteral("INSERT INTO T3_Spk (SPID, PH) VALUES (1, 'B'), (2, 'A'), (3, 'C')"));
    TQmQuery q;
    // "order by 2" sorts by PH; had the rowid read for writing been put first among the columns, 2
    // would mean SPID and the order would change.
    q.SetSQL(QStringLiteral("select SPID, PH from T3_Spk order by 2 desc"));
    q.Open();
    QVERIFY(q.CanModify());
    QCOMPARE(q.FieldNames(), QStringList({"SPID", "PH"}));
    QCOMPARE(column(q, QStringLiteral("PH")), QStringList({"C", "B", "A"}));
    q.Edit();
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("Z"));
    // The current record is the first in PH descending order (C, SPID 3), so row 3 becomes
    // "3/Z/0"; Kcsl, never inserted, reads 0.
    q.Post();
    QCOMPARE(stockRows(), QStringList({"1/B/0", "2/A/0", "3/Z/0"}));
}

void TestDataSetWrite::insertStaysAtItsPosition()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    q.SetRecNo(2);
    // Insert puts the new record at the current position: it becomes record 2, the count becomes
    // 4, and B moves to record 3.
    q.Insert();
    QCOMPARE(q.State(), dsInsert);
    QCOMPARE(q.RecNo(), 2);
    QCOMPARE(q.RecordCount(), 4);
    q.FieldByName(QStringLiteral("SPID"))->SetAsInteger(9);
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("Z"));
    q.Post();
    // Where it was inserted, not where the ORDER BY would put it.
    QCOMPARE(column(q, QStringLiteral("SPID")), QStringList({"1", "9", "2", "3"}));
    QCOMPARE(q.RecNo(), 2);
    // The new row has the largest rowid, so it comes last in rowid order.
    QCOMPARE(stockRows().last(), QStringLiteral("9/Z/0"));
    q.Requery();
    // Only a Requery applies ORDER BY SPID to the new row.
    QCOMPARE(column(q, QStringLiteral("SPID")), QStringList({"1", "2", "3", "9"}));
}

void TestDataSetWrite::appendAndDelete()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    q.First();
    // Append always goes to the end, whatever the current record: record 4 after First.
    q.Append();
    QCOMPARE(q.RecNo(), 4);
    q.FieldByName(QStringLiteral("SPID"))->SetAsInteger(4);
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("D"));
    q.FieldByName(QStringLiteral("Kcsl"))->SetAsFloat(40);
    q.Post();
    QCOMPARE(stockRows().size(), 4);

    q.SetRecNo(2);
    q.Delete();
    QCOMPARE(q.RecordCount(), 3);
    QCOMPARE(q.RecNo(), 2);   // the next record becomes current
    QCOMPARE(q.FieldByName(QStringLiteral("PH"))->AsString(), QStringLiteral("C"));
    QCOMPARE(stockRows(), QStringList({"1/A/10", "3/C/30", "4/D/40"}));
    // Deleting the last record (D, number 3) leaves the previous record current, so RecNo becomes
    // 2 (C).
    q.Last();
    q.Delete();
    QCOMPARE(q.RecNo(), 2);
    q.Requery();
    QCOMPARE(column(q, QStringLiteral("PH")), QStringList({"A", "C"}));
}

void TestDataSetWrite::insertIntoEmptyLiveQuery()
{
    // The counter sale's lines: opened empty, every line posted at once.
    QmTestFixture fx;
    TQmQuery q;
    // "where 1=0" gives no rows, but the query is still single-table and so writable.
    q.SetSQL(QStringLiteral("Select * from T2_YpLsCkMx where 1=0"));
    q.Open();
    QVERIFY(q.CanModify());
    q.Edit();   // an empty dataset inserts
    QCOMPARE(q.State(), dsInsert);
    q.FieldByName(QStringLiteral("DjID"))->SetAsString(QStringLiteral("LS001"));
    q.FieldByName(QStringLiteral("xh"))->SetAsInteger(1);
    q.FieldByName(QStringLiteral("Lse"))->SetAsCurrency(Currency::fromString(QStringLiteral("12.5")));
    q.Post();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldByName(QStringLiteral("DjID"))->AsString(), QStringLiteral("LS001"));
    QCOMPARE(scalar(QStringLiteral("select Lse from T2_YpLsCkMx where DjID = 'LS001'")).toDouble(), 12.5);
    // The second Post updates the same stored row, found by its rowid, so the table still holds a
    // single row and scalar reads its xh of 2.
    q.Edit();
    q.FieldByName(QStringLiteral("xh"))->SetAsInteger(2);
    q.Post();
    QCOMPARE(scalar(QStringLiteral("select xh from T2_YpLsCkMx")).toInt(), 2);
}

void TestDataSetWrite::insertReadsDefaultsBack()
{
    QmTestFixture fx;
    TQmQuery q;
    q.SetSQL(QStringLiteral("select SPID, PH, Cbj, Kcsl, Rksl from T3_Spk"));
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("SPID"))->SetAsInteger(5);
    q.Post();
    // Only SPID is set; after Post the row is read back, so Rksl shows the table's default while
    // PH stays NULL.
    QVERIFY(!q.FieldByName(QStringLiteral("Rksl"))->IsNull());   // DEFAULT 0 of the table
    QCOMPARE(q.FieldByName(QStringLiteral("Rksl"))->AsFloat(), 0.0);
    QVERIFY(q.FieldByName(QStringLiteral("PH"))->IsNull());
}

void TestDataSetWrite::failedPostKeepsEditState_data()
{
    // Both rows produce a duplicate of the existing (1, 'A'): one by appending, one by editing
    // record 2.
    QTest::addColumn<bool>("inserting");
    QTest::newRow("insert") << true;
    QTest::newRow("edit") << false;
}

void TestDataSetWrite::failedPostKeepsEditState()
{
    QFETCH(bool, inserting);
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    TQmDataSource ds;
    ds.SetDataSet(&q);
    if (inserting) {
        q.Append();
        q.FieldByName(QStringLiteral("SPID"))->SetAsInteger(1);
    } else {
        q.SetRecNo(2);
        q.Edit();
        q.FieldByName(QStringLiteral("SPID"))->SetAsInteger(1);
    }
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("A"));   // (SPID, PH) is unique
    int afterPost = 0;
    // Counts AfterPost calls, to show that a failed post never reaches it.
    q.AfterPost = [&afterPost](TQmDataSet *) { ++afterPost; };
    // The unique key rejects the write: the state, the typed values and Modified all stay, and the
    // table keeps its three rows unchanged.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Post());
    QCOMPARE(q.State(), inserting ? dsInsert : dsEdit);
    QCOMPARE(q.FieldByName(QStringLiteral("PH"))->AsString(), QStringLiteral("A"));
    QVERIFY(q.Modified());
    QCOMPARE(afterPost, 0);
    QCOMPARE(stockRows(), QStringList({"1/A/10", "2/B/20", "3/C/30"}));
    // A move would post: it fails the same way and the record stays.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.First());
    QCOMPARE(q.State(), inserting ? dsInsert : dsEdit);

    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("X"));
    q.Post();
    QCOMPARE(afterPost, 1);
    // The appended row has Kcsl unset (0); the edited row keeps record 2's Kcsl of 20.
    QCOMPARE(stockRows().contains(QStringLiteral("1/X/") + (inserting ? "0" : "20")), true);
}

void TestDataSetWrite::unmodifiedInsertDisappearsWhenMoving()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    q.Last();
    q.Append();
    QCOMPARE(q.RecordCount(), 4);
    // The unmodified insert is dropped first (count back to 3), and Prior then moves from the last
    // record, 3, to 2.
    q.Prior();
    QCOMPARE(q.State(), dsBrowse);
    QCOMPARE(q.RecordCount(), 3);
    QCOMPARE(q.RecNo(), 2);   // the insert went away, then Prior from the last record
    QCOMPARE(stockRows().size(), 3);

    // Defaults set by OnNewRecord do not make it a change.
    q.OnNewRecord = [](TQmDataSet *ds) { ds->FieldByName(QStringLiteral("Kcsl"))->SetAsFloat(1); };
    q.SetRecNo(2);
    q.Insert();
    QCOMPARE(q.FieldByName(QStringLiteral("Kcsl"))->AsFloat(), 1.0);
    // Values set in OnNewRecord do not count as a change, so Next drops this insert as well.
    QVERIFY(!q.Modified());
    q.Next();
    QCOMPARE(q.RecordCount(), 3);
    QCOMPARE(stockRows().size(), 3);
}

void TestDataSetWrite::movingPostsAModifiedRecord()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    q.Edit();
    q.FieldByName(QStringLiteral("Kcsl"))->SetAsFloat(11);
    // Next posts the pending edit of record 1 before moving.
    q.Next();
    QCOMPARE(q.State(), dsBrowse);
    QCOMPARE(stockRows().first(), QStringLiteral("1/A/11"));

    q.Append();
    q.FieldByName(QStringLiteral("SPID"))->SetAsInteger(7);
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("G"));
    // Even an empty filter posts the pending append before it applies.
    q.SetFilter(QString());   // filtering, sorting and requerying post too
    QCOMPARE(q.State(), dsBrowse);
    QCOMPARE(stockRows().size(), 4);
}

void TestDataSetWrite::cancelRestoresValues()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    q.SetRecNo(3);
    q.Edit();
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("Q"));
    q.Cancel();
    QCOMPARE(q.FieldByName(QStringLiteral("PH"))->AsString(), QStringLiteral("C"));
    QCOMPARE(q.RecNo(), 3);
    q.SetRecNo(2);
    q.Insert();
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("Q"));
    q.Cancel();
    QCOMPARE(q.RecordCount(), 3);
    // A cancelled Insert removes its record and leaves record 2 (B) current again.
    QCOMPARE(q.FieldByName(QStringLiteral("PH"))->AsString(), QStringLiteral("B"));   // back where it was
    q.Last();
    q.Append();
    q.Delete();   // deleting an insert cancels it
    QCOMPARE(q.RecordCount(), 3);
    QCOMPARE(stockRows().size(), 3);
}

void TestDataSetWrite::valuesAreStoredExactly()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    // The quotes, semicolon and comment marker reach the table as plain text and the other rows
    // remain, because values are bound rather than written into the SQL.
    const QString tricky = QStringLiteral("O'Brien'); delete from T3_Spk; --");
    q.Edit();
    q.FieldByName(QStringLiteral("PH"))->SetAsString(tricky);
    q.Post();
    QCOMPARE(stockRows(), QStringList({"1/" + tricky + "/10", "2/B/20", "3/C/30"}));
}

void TestDataSetWrite::currencyAssignmentRounds()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    q.Edit();
    TQmField *cost = q.FieldByName(QStringLiteral("Cbj"));
    cost->SetAsFloat(1.23456);
    // Cbj holds four decimals: 1.23456 rounds to 1.2346.
    QCOMPARE(cost->AsString(), QStringLiteral("1.2346"));
    cost->SetAsString(QStringLiteral("3.14159"));
    q.Post();
    // Text is rounded the same way: "3.14159" is stored as 3.1416.
    QCOMPARE(scalar(QStringLiteral("select Cbj from T3_Spk where SPID = 1")).toDouble(), 3.1416);
}

void TestDataSetWrite::fieldSetRules()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    TQmField *qty = q.FieldByName(QStringLiteral("Kcsl"));
    // Setting a value in browse state raises EDatabaseError; Edit must come first.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, qty->SetAsFloat(1));   // browse state
    q.Edit();
    QVERIFY_THROWS_EXCEPTION(EConvertError, qty->SetAsString(QStringLiteral("abc")));
    // The integer field SPID refuses "2.5" rather than truncating it.
    QVERIFY_THROWS_EXCEPTION(EConvertError, q.FieldByName(QStringLiteral("SPID"))->SetAsString(QStringLiteral("2.5")));
    qty->SetAsString(QString());
    QVERIFY(qty->IsNull());   // empty text in a number field is NULL
    QVERIFY(q.FieldByName(QStringLiteral("Cbe"))->ReadOnly());   // an expression
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.FieldByName(QStringLiteral("Cbe"))->SetAsFloat(1));
    // IsValidChar lets a number field accept digits and the decimal point, while a text field
    // takes any letter.
    QVERIFY(qty->IsValidChar(u'5') && qty->IsValidChar(u'.') && !qty->IsValidChar(u'x'));
    QVERIFY(q.FieldByName(QStringLiteral("PH"))->IsValidChar(u'x'));
}

void TestDataSetWrite::readOnlyDataSetRefusesWrites()
{
    QmTestFixture fx;
    QmExec(QStringLiteral("INSERT INTO T3_Spk (SPID, PH) VALUES (1, 'A')"));
    TQmQuery q;
    q.SetSQL(QStringLiteral("select a.PH from T3_Spk a left join QmSpjk b on a.SPID = b.Fspid"));
    q.Open();
    // The join is not writable, so each write call throws and the dataset stays in browse state.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Edit());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Delete());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Append());
    QCOMPARE(q.State(), dsBrowse);

    TQmQuery single;
    single.SetSQL(QStringLiteral("select * from T3_Spk"));
    // SetReadOnly before Open makes even a single-table query refuse writes.
    single.SetReadOnly(true);
    single.Open();
    QVERIFY(!single.CanModify());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, single.Edit());
}

void TestDataSetWrite::hooksFireInOrder()
{
    QmTestFixture fx;
    TQmQuery q;
    openStock(q);
    QStringList log;
    q.BeforeInsert = [&](TQmDataSet *) { log << "BeforeInsert"; };
    q.OnNewRecord = [&](TQmDataSet *) { log << "OnNewRecord"; };
    q.AfterInsert = [&](TQmDataSet *) { log << "AfterInsert"; };
    q.BeforePost = [&](TQmDataSet *) { log << "BeforePost"; };
    q.AfterPost = [&](TQmDataSet *ds) { log << "AfterPost " + ds->FieldByName(QStringLiteral("PH"))->AsString(); };
    q.BeforeDelete = [&](TQmDataSet *) { log << "BeforeDelete"; };
    q.AfterDelete = [&](TQmDataSet *) { log << "AfterDelete"; };
    q.AfterScroll = [&](TQmDataSet *) { log << "AfterScroll"; };
    // Append logs BeforeInsert, OnNewRecord, AfterInsert and then AfterScroll; AfterPost already
    // sees the posted value "H".
    q.Append();
    q.FieldByName(QStringLiteral("SPID"))->SetAsInteger(8);
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("H"));
    q.Post();
    // Deleting the posted record logs BeforeDelete, AfterDelete and AfterScroll for the record
    // that becomes current.
    q.Delete();
    QCOMPARE(log, QStringList({"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost",
                               "AfterPost H", "BeforeDelete", "AfterDelete", "AfterScroll"}));
    // A BeforePost that raises stops the post.
    q.BeforePost = [](TQmDataSet *) { throw EQmError(QStringLiteral("不能保存")); };
    q.Edit();
    q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("Y"));
    // The exception from BeforePost propagates out of Post, and nothing is written.
    QVERIFY_THROWS_EXCEPTION(EQmError, q.Post());
    QCOMPARE(q.State(), dsEdit);
    QVERIFY(!stockRows().join(u' ').contains(u'Y'));
}

// A list written through the transaction helpers on a disk that fails at
// each write point, once or from then on: the list always shows what the
// table holds, also while the disk cannot even be read (it never closes and
// shows nothing), and the table is as it was.
void TestDataSetWrite::failedWriteShowsWhatIsStored_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("persist");
    // Six rows in all: each operation fails at a point either once or at every point from then on.
    for (const char *op : {"insert", "edit", "delete"}) {
        QTest::addRow("%s once", op) << QString::fromLatin1(op) << false;
        QTest::addRow("%s from then on", op) << QString::fromLatin1(op) << true;
    }
}

void TestDataSetWrite::failedWriteShowsWhatIsStored()
{
    QFETCH(QString, op);
    QFETCH(bool, persist);
    QmFailingDisk disk;
    // Each run performs the same single write through the transaction helpers: an insert of SPID
    // 4, an edit of record 2's Kcsl, or a delete of record 2.
    const auto write = [&](TQmQuery &q) {
        if (op == u"insert") {
            PostInTransaction(q, true, [&] {
                q.FieldByName(QStringLiteral("SPID"))->SetAsInteger(4);
                q.FieldByName(QStringLiteral("PH"))->SetAsString(QStringLiteral("D"));
                q.FieldByName(QStringLiteral("Kcsl"))->SetAsFloat(40);
            });
        } else if (op == u"edit") {
            q.SetRecNo(2);
            PostInTransaction(q, false, [&] { q.FieldByName(QStringLiteral("Kcsl"))->SetAsFloat(99); });
        } else {
            q.SetRecNo(2);
            // An empty callback, so only the delete itself runs in the transaction.
            DeleteInTransaction(q, [] {});
        }
    };
    int points = 0;
    {
        QmTestFixture fx;
        TQmQuery q;
        openStock(q);
        disk.reset();
        write(q);
        points = disk.points();
    }
    // With no points the loop below would pass without testing anything.
    QVERIFY(points > 0);
    for (int point = 1; point <= points; ++point) {
        QmTestFixture fx;
        TQmQuery q;
        openStock(q);
        const QStringList before = column(q, QStringLiteral("Kcsl"));
        disk.reset();
        // Only the chosen point fails; with persist set, every later disk operation fails as well.
        disk.failAt(point, QmFailingDisk::Error::Eio, persist);
        QVERIFY_THROWS_EXCEPTION(EQmBase, write(q));
        // Labels each assertion with the point number and its name; pointNames is 0-based, and
        // value() yields an empty text if there is no name.
        const QString at = QStringLiteral("point %1: %2").arg(point).arg(disk.pointNames().value(point - 1));
        QVERIFY2(q.Active(), qPrintable(at));
        QVERIFY2(q.State() == dsBrowse, qPrintable(at));
        // The dataset must show exactly the Kcsl values it showed before the write.
        QVERIFY2(column(q, QStringLiteral("Kcsl")) == before, qPrintable(at));
        // The failure is cleared before reading the table, so that stockRows can read what was
        // stored.
        disk.reset();
        QVERIFY2(stockRows() == QStringList({"1/A/10", "2/B/20", "3/C/30"}), qPrintable(at));
    }
}

// Creates a QCoreApplication without a GUI; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDataSetWrite)
#include "tst_dataset_write.moc"
