// A long list read in slices: the first page at once, the rest while the
// event loop runs, in the order a whole read gives; whatever needs every row
// reads the rest at once; closing, reading again or disconnecting while rows
// are still to come leaves no statement holding the file.
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"
#include "QmOtherWorkstation.h"
#include "QmTestFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <sqlite3.h>

#include <functional>

namespace {

constexpr int Rows = 2000;
constexpr int Page = 100;

// Products whose codes run against their ids: the query (by code) lists them
// from the highest id down, so a list sorted by id takes every later row
// above the ones it holds.
struct Fixture : QmTestFixture
{
    Fixture()
    {
        QmExec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO QmSpjk (Fspid, Fszm, Fspmc) "
                              "SELECT i, substr('0000' || (%1 + 1 - i), -4), '商品' || i FROM n")
                   .arg(Rows));
    }
};

const QString ListSql = QStringLiteral("select Fspid, Fszm, Fspmc from QmSpjk order by Fszm");

void openSliced(TQmQuery &q, const QString &sort = {})
{
    q.SetFirstPageRows(Page);
    if (!sort.isEmpty())
        q.SetSort(sort);
    OpenQuery(ListSql, {}, &q);
}

QList<qint64> ids(const TQmDataSet &q)
{
    QList<qint64> out;
    for (int r = 1; r <= q.RecordCount(); ++r)
        out << q.FieldByName(QStringLiteral("Fspid"))->ValueAt(r).toLongLong();
    return out;
}


} // namespace

class TestDataSetSlices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The first page before OpenQuery returns, the rest in several slices;
    // the list sorted by another column than the query's ends in the order a
    // whole sort gives. The current record stays the one it was, as after a
    // whole read (the query's first), or the one the user went to.
    void theRestArrivesWhileEventsRun_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<int>("goTo");          // 0: nobody moves; 1: First; n: record n
        QTest::addColumn<qint64>("current");
        QTest::newRow("query order") << QString() << 0 << qint64(Rows);
        QTest::newRow("sorted against it") << QStringLiteral("Fspid") << 0 << qint64(1);
        QTest::newRow("sorted, descending") << QStringLiteral("Fspid desc") << 0 << qint64(Rows);
        QTest::newRow("sorted, the top chosen") << QStringLiteral("Fspid") << 1 << qint64(1);
        QTest::newRow("sorted, a row chosen") << QStringLiteral("Fspid") << 5 << qint64(Rows - Page + 5);
    }
    void theRestArrivesWhileEventsRun()
    {
        QFETCH(QString, sort);
        QFETCH(int, goTo);
        QFETCH(qint64, current);
        Fixture fx;
        TQmQuery q;
        QSignalSpy changes(&q, &TQmDataSet::dataChanged);
        openSliced(q, sort);
        QVERIFY(q.Loading());
        QCOMPARE(q.RecordCount(), Page);
        QVERIFY(!FileFreeForOthers());   // the statement goes on reading
        if (goTo == 1)
            q.First();
        else if (goTo)
            q.SetRecNo(goTo);
        changes.clear();
        QTRY_VERIFY(!q.Loading());
        QVERIFY(changes.count() >= 1);
        QCOMPARE(q.RecordCount(), Rows);

        TQmQuery whole;
        if (!sort.isEmpty())
            whole.SetSort(sort);
        OpenQuery(ListSql, {}, &whole);
        QVERIFY(!whole.Loading());
        QCOMPARE(ids(q), ids(whole));
        QCOMPARE(q.FieldByName("Fspid")->AsLargeInt(), current);
        if (goTo <= 1)
            QCOMPARE(q.RecNo(), whole.RecNo());
        QVERIFY(FileFreeForOthers());
    }

    // Each of these needs the whole list and reads the rest before it
    // answers, without waiting for the event loop.
    void whatNeedsEveryRowReadsTheRest_data()
    {
        QTest::addColumn<std::function<void(TQmQuery &)>>("act");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("current");   // the record current after act
        using Act = std::function<void(TQmQuery &)>;
        QTest::newRow("locate") << Act([](TQmQuery &q) { QVERIFY(q.Locate("Fspid", 7)); }) << Rows << qint64(7);
        QTest::newRow("find-box prefix") << Act([](TQmQuery &q) { QVERIFY(q.LocatePrefix("Fspmc", "商品3")); })
                                         << Rows << qint64(399);
        QTest::newRow("filter") << Act([](TQmQuery &q) {
            q.SetFilter("Fspmc like '*商品12*'");
            q.SetFiltered(true);
        }) << 111 << qint64(1299);
        QTest::newRow("last") << Act([](TQmQuery &q) { q.Last(); }) << Rows << qint64(1);
        QTest::newRow("next past the page") << Act([](TQmQuery &q) {
            q.SetRecNo(Page);
            q.Next();
            QVERIFY(!q.Eof());
        }) << Rows << qint64(Rows - Page);
        QTest::newRow("edit") << Act([](TQmQuery &q) { q.Edit(); q.Cancel(); }) << Rows << qint64(Rows);
        QTest::newRow("copy of the records") << Act([](TQmQuery &q) { q.RestoreRecords(*q.CopyRecords()); })
                                             << Rows << qint64(Rows);
        QTest::newRow("asked") << Act([](TQmQuery &q) { q.FinishLoading(); }) << Rows << qint64(Rows);
    }
    void whatNeedsEveryRowReadsTheRest()
    {
        QFETCH(std::function<void(TQmQuery &)>, act);
        QFETCH(int, count);
        QFETCH(qint64, current);
        Fixture fx;
        TQmQuery q;
        openSliced(q);
        QVERIFY(q.Loading());
        act(q);
        QVERIFY(!q.Loading());
        QCOMPARE(q.RecordCount(), count);
        QCOMPARE(q.FieldByName("Fspid")->AsLargeInt(), current);
        QVERIFY(FileFreeForOthers());
        // Nothing more arrives later: no row twice.
        QTest::qWait(20);
        QCOMPARE(q.RecordCount(), count);
    }

    // A filter that is on, or a read inside a write's transaction, reads the
    // whole list at once: what follows goes on from every row.
    void readAtOnceWhereTheCallerGoesOn()
    {
        Fixture fx;
        {
            TQmQuery q;
            q.SetFilter("Fspmc like '*商品1*'");
            q.SetFiltered(true);
            openSliced(q);
            QVERIFY(!q.Loading());
            QCOMPARE(q.RecordCount(), 1111);
        }
        TQmQuery q;
        QmTransaction tx;
        openSliced(q);
        QVERIFY(!q.Loading());
        QCOMPARE(q.RecordCount(), Rows);
    }

    // Closed, read again, freed or its connection closed while rows are
    // still to come: the statement is gone at once and no slice runs on.
    void endedWhileLoading_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("count");   // -1: the query is gone
        QTest::newRow("closed") << "close" << 0;
        QTest::newRow("read again") << "requery" << Rows;
        QTest::newRow("freed") << "delete" << -1;
        QTest::newRow("connection closed") << "disconnect" << Rows;
    }
    void endedWhileLoading()
    {
        QFETCH(QString, how);
        QFETCH(int, count);
        Fixture fx;
        auto *q = new TQmQuery;
        openSliced(*q, QStringLiteral("Fspid"));
        QVERIFY(q->Loading());
        if (how == "close") {
            q->Close();
        } else if (how == "requery") {
            q->Requery();
            QVERIFY(q->Loading());   // read from the start again
            QCOMPARE(q->RecordCount(), Page);
            q->Close();
            q->Open();
        } else if (how == "delete") {
            delete q;
            q = nullptr;
        } else {
            FrmQmDmMain->Disconnect();
            QVERIFY(!FrmQmDmMain->Connected());
            QVERIFY(!q->Loading());
            QCOMPARE(q->RecordCount(), Rows);
        }
        if (how != "requery")
            QVERIFY(FileFreeForOthers());
        QTest::qWait(50);
        if (q) {
            QVERIFY(!q->Loading() || how == "requery");
            QTRY_VERIFY(!q->Loading());
            QCOMPARE(q->RecordCount(), count);
            if (count)
                QCOMPARE(ids(*q).first(), 1);
        }
        delete q;
        QVERIFY(FileFreeForOthers());
    }
};

QTEST_GUILESS_MAIN(TestDataSetSlices)
#include "tst_dataset_slices.moc"
