// Reading a few records of a read-only list again in place: the rows named
// by their keys take the values as stored, a row the query no longer returns
// leaves, a new one joins the end, and everything else about the list (its
// other rows, order, filter, current record) stays as it was.
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmDbFunc.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QTest>

namespace {

// A list of stock batches joined to their products, as the till shows it:
// read-only, in stock only when inStock.
QString paneSql(bool inStock)
{
    return inStock ? QStringLiteral("select *, a.Kcsl*2 as Twice from (select * from T3_Spk where Kcsl>0) a "
                                    "left join QmSpjk b on a.SPID=b.Fspid ")
                   : QStringLiteral("select *, a.Kcsl*2 as Twice from T3_Spk a left join QmSpjk b on a.SPID=b.Fspid ");
}

// The same narrowed to one batch.
QString oneBatch(const TQmQuery &q)
{
    return q.SQL() + QStringLiteral("where a.SPID=? and a.PH=?");
}

void fill()
{
    QmExec("INSERT INTO QmSpjk (Fspid, Fspmc) VALUES (1, '阿莫西林胶囊'), (2, '板蓝根颗粒'), (3, '维生素C片'), "
           "(4, '感冒灵颗粒')");
    QmExec("INSERT INTO T3_Spk (SPID, PH, Kcsl) VALUES (1, 'A1', 10), (2, 'B1', 20), (3, 'C1', 30), (4, 'D1', 40), "
           "(1, 'A2', 0)");
}

// "name/batch/stock/twice" of the records in the order shown.
QStringList shown(TQmDataSet &q)
{
    QStringList rows;
    for (int r = 1; r <= q.RecordCount(); ++r)
        rows << QStringList{q.FieldByName("Fspmc")->ValueAt(r).toString(), q.FieldByName("PH")->ValueAt(r).toString(),
                            q.FieldByName("Kcsl")->ValueAt(r).toString(), q.FieldByName("Twice")->ValueAt(r).toString()}
                    .join(u'/');
    return rows;
}

QString current(TQmDataSet &q)
{
    return q.FieldByName("PH")->AsString();
}

} // namespace

class TestDataSetRefresh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The batches named take their stock as stored where they stand, under
    // the list's sort and filter; a batch not named keeps what it showed
    // (nothing else is read again); the current record stays.
    void namedRowsTakeTheirValuesInPlace()
    {
        QmTestFixture fx;
        fill();
        TQmQuery q;
        q.SetSQL(paneSql(false));
        q.Open();
        q.SetSort("Fspmc DESC");
        q.SetFilter("Kcsl >= 15");
        q.SetFiltered(true);
        QVERIFY(q.Locate("PH", "C1"));
        int scrolls = 0;
        q.AfterScroll = [&scrolls](TQmDataSet *) { ++scrolls; };
        QmExec("UPDATE T3_Spk SET Kcsl = Kcsl - 12 WHERE PH IN ('B1', 'C1', 'D1')");
        // Keys as the sale's lines hold them: the batch in other letter case.
        q.RefreshRecords(oneBatch(q), {"SPID", "PH"}, {{qint64(2), "b1"}, {qint64(4), "D1"}});
        QCOMPARE(shown(q), (QStringList{"维生素C片/C1/30/60", "板蓝根颗粒/B1/8/16", "感冒灵颗粒/D1/28/56"}));
        QCOMPARE(current(q), QStringLiteral("C1"));
        QCOMPARE(scrolls, 0);
        QCOMPARE(q.Filter(), QStringLiteral("Kcsl >= 15"));
        QCOMPARE(q.Sort(), QStringLiteral("Fspmc DESC"));
        // Filtered again, the list shows what the values now say.
        q.SetFiltered(false);
        q.SetFiltered(true);
        QCOMPARE(shown(q), (QStringList{"维生素C片/C1/30/60", "感冒灵颗粒/D1/28/56"}));
    }

    // A list of batches in stock: a batch sold out leaves it (the current
    // record goes to the one at its place), one back in stock joins its end.
    void rowsLeaveAndJoin()
    {
        QmTestFixture fx;
        fill();
        TQmQuery q;
        q.SetSQL(paneSql(true));
        q.Open();
        QVERIFY(q.Locate("PH", "B1"));
        int scrolls = 0;
        q.AfterScroll = [&scrolls](TQmDataSet *) { ++scrolls; };
        QmExec("UPDATE T3_Spk SET Kcsl = 0 WHERE PH = 'B1'");
        QmExec("UPDATE T3_Spk SET Kcsl = 3 WHERE PH = 'A2'");
        q.RefreshRecords(oneBatch(q), {"SPID", "PH"}, {{qint64(2), "B1"}, {qint64(1), "A2"}});
        QCOMPARE(shown(q), (QStringList{"阿莫西林胶囊/A1/10/20", "维生素C片/C1/30/60", "感冒灵颗粒/D1/40/80",
                                        "阿莫西林胶囊/A2/3/6"}));
        QCOMPARE(current(q), QStringLiteral("C1"));
        QCOMPARE(scrolls, 1);
        // The records stay whole: bookmarks and locating work over them.
        QVERIFY(q.Locate("PH", "A2"));
        QCOMPARE(q.RecNo(), 4);
    }

    // Sorting and filtering after a reading in place go by the values read:
    // a column the reading changed is ordered and compared anew (the stock,
    // a product renamed meanwhile), one it left as it was keeps its order.
    void ordersFollowTheValuesRead()
    {
        QmTestFixture fx;
        fill();
        TQmQuery q;
        q.SetSQL(paneSql(false));
        q.Open();
        // Each order and each filter once, as a find box does, before the reading.
        for (const QString &sort : QStringList{"Kcsl", "Fspmc", "Twice DESC"})
            q.SetSort(sort);
        q.SetFilter("Fspmc like '*颗粒*'");
        q.SetFiltered(true);
        q.SetFiltered(false);
        QmExec("UPDATE T3_Spk SET Kcsl = 5 WHERE PH = 'D1'");
        QmExec("UPDATE QmSpjk SET Fspmc = '阿胶片' WHERE Fspid = 2");
        q.RefreshRecords(oneBatch(q), {"SPID", "PH"}, {{qint64(4), "D1"}, {qint64(2), "B1"}});
        q.SetSort("Kcsl");
        QCOMPARE(shown(q), (QStringList{"阿莫西林胶囊/A2/0/0", "感冒灵颗粒/D1/5/10", "阿莫西林胶囊/A1/10/20",
                                        "阿胶片/B1/20/40", "维生素C片/C1/30/60"}));
        q.SetSort("Twice DESC");
        QCOMPARE(shown(q).first(), QStringLiteral("维生素C片/C1/30/60"));
        QCOMPARE(shown(q).last(), QStringLiteral("阿莫西林胶囊/A2/0/0"));
        q.SetSort("PH DESC");
        QCOMPARE(shown(q).first(), QStringLiteral("感冒灵颗粒/D1/5/10"));
        q.SetFiltered(true);
        QCOMPARE(shown(q), (QStringList{"感冒灵颗粒/D1/5/10"}));
        q.SetFiltered(false);
        q.SetSort("Fspmc");
        QCOMPARE(shown(q), (QStringList{"感冒灵颗粒/D1/5/10", "维生素C片/C1/30/60", "阿胶片/B1/20/40",
                                        "阿莫西林胶囊/A1/10/20", "阿莫西林胶囊/A2/0/0"}));
    }

    // Rows a long list read later (its next page) are found as well: read
    // again in place, not a second time at the end.
    void rowsOfALaterPageAreFound()
    {
        struct PagedQuery : TQmQuery
        {
            using TQmQuery::AppendRows;
        };
        QmTestFixture fx;
        fill();
        PagedQuery q;
        q.SetSQL(paneSql(false) + "where a.SPID <= 2");
        q.Open();
        QmExec("UPDATE T3_Spk SET Kcsl = 11 WHERE PH = 'A1'");
        q.RefreshRecords(oneBatch(q).replace("where a.SPID <= 2", ""), {"SPID", "PH"}, {{qint64(1), "A1"}});
        q.AppendRows(paneSql(false) + "where a.SPID > 2", {});
        QmExec("UPDATE T3_Spk SET Kcsl = 33 WHERE PH = 'C1'");
        q.RefreshRecords(oneBatch(q).replace("where a.SPID <= 2", ""), {"SPID", "PH"}, {{qint64(3), "C1"}});
        QCOMPARE(shown(q), (QStringList{"阿莫西林胶囊/A1/11/22", "阿莫西林胶囊/A2/0/0", "板蓝根颗粒/B1/20/40",
                                        "维生素C片/C1/33/66", "感冒灵颗粒/D1/40/80"}));
    }

    // A list emptied without running its query again (the lines of the next
    // sale) is as a fresh opening shows it: no records, its fields with
    // their formats, records added to it written to its table; a record in
    // edit is not thrown away.
    void emptiedListTakesNewRecords()
    {
        QmTestFixture fx;
        fill();
        TQmQuery q;
        q.SetSQL("select * from T3_Spk where 1=0");
        q.Open();
        q.FieldByName("Kcsl")->SetDisplayFormat("0.00");
        q.Append();
        q.FieldByName("SPID")->SetAsVariant(qint64(9));
        q.FieldByName("PH")->SetAsVariant("Z9");
        q.FieldByName("Kcsl")->SetAsVariant(7);
        q.Post();
        q.Edit();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.EmptyRecords());
        QCOMPARE(q.RecordCount(), 1);
        q.Cancel();

        q.EmptyRecords();
        QCOMPARE(q.RecordCount(), 0);
        QVERIFY(q.Eof() && q.Bof());
        QVERIFY(!q.Locate("PH", "Z9"));
        q.Append();
        q.FieldByName("SPID")->SetAsVariant(qint64(9));
        q.FieldByName("PH")->SetAsVariant("Z8");
        q.FieldByName("Kcsl")->SetAsVariant(3);
        q.Post();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName("Kcsl")->DisplayText(), QStringLiteral("3.00"));
        QCOMPARE(GetFieldInt("select count(*) from T3_Spk where SPID=9"), 2);
        // Written through its own key: an edit after the emptying reaches its row.
        q.Edit();
        q.FieldByName("Kcsl")->SetAsVariant(4);
        q.Post();
        QCOMPARE(GetFieldInt("select Kcsl from T3_Spk where PH='Z8'"), 4);
        QCOMPARE(GetFieldInt("select Kcsl from T3_Spk where PH='Z9'"), 7);
    }

    // Nothing changes when the reading cannot be done: a statement whose
    // columns are not the list's, a list that writes to its table.
    void refusedReadingsChangeNothing()
    {
        QmTestFixture fx;
        fill();
        TQmQuery q;
        q.SetSQL(paneSql(false));
        q.Open();
        const QStringList before = shown(q);
        QmExec("UPDATE T3_Spk SET Kcsl = 1");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.RefreshRecords("select * from T3_Spk where SPID=? and PH=?",
                                                                  {"SPID", "PH"}, {{qint64(2), "B1"}}));
        QCOMPARE(shown(q), before);
        TQmQuery writable;
        writable.SetSQL("select * from T3_Spk");
        writable.Open();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, writable.RefreshRecords("select * from T3_Spk where SPID=? and PH=?",
                                                                         {"SPID", "PH"}, {{qint64(2), "B1"}}));
    }
};

QTEST_GUILESS_MAIN(TestDataSetRefresh)
#include "tst_dataset_refresh.moc"
