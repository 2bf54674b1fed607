// The dataset's client-side filter, sort, locate and bookmarks.
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QTest>

namespace {

// Products 1..6 with names, a price (REAL), a quantity factor (DOUBLE) and a code.
void fillProducts()
{
    const struct { int id; const char *name; double price; double factor; const char *code; } rows[] = {
        {1, "阿莫西林胶囊", 12.5, 1, "AMXL"},
        {2, "阿司匹林", 5, 2, "ASPL"},
        {3, "O'Brien 片", 20, 3, "OB"},
        {4, "维生素C", 5, 4, "wss"},
        {5, "感冒灵", 8.75, 5, "GML"},
        {6, "阿莫西林颗粒", 30, 6, nullptr},
    };
    for (const auto &r : rows)
        QmExec(QStringLiteral("INSERT INTO QmSpjk (Fspid, Fspmc, FLsj, FClxs, Fpym) VALUES (?, ?, ?, ?, ?)"),
               {r.id, QString::fromUtf8(r.name), r.price, r.factor,
                r.code ? QVariant(QString::fromLatin1(r.code)) : QVariant()});
}

void openProducts(TQmQuery &q)
{
    fillProducts();
    q.SetSQL(QStringLiteral("select Fspid, Fspmc, FLsj, FClxs, Fpym from QmSpjk order by Fspid"));
    q.Open();
}

QString ids(TQmDataSet &q)
{
    QStringList out;
    TQmField *f = q.FieldByName(QStringLiteral("Fspid"));
    for (int r = 1; r <= q.RecordCount(); ++r)
        out << f->ValueAt(r).toString();
    return out.join(u',');
}

int currentId(TQmDataSet &q)
{
    return q.FieldByName(QStringLiteral("Fspid"))->AsInteger();
}

} // namespace

class TestDataSetFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filterGrammar_data();
    void filterGrammar();
    void badFilterKeepsTheOldOne_data();
    void badFilterKeepsTheOldOne();
    void failingFilterKeepsEverything_data();
    void failingFilterKeepsEverything();
    void requeryDropsAFilterTheRowsDefeat();
    void filteredSwitch();
    void filterSetBeforeOpen();
    void sortIsStable_data();
    void sortIsStable();
    void sortKeepsCurrentRecord();
    void postedInsertStaysUntilResorted();
    void locate_data();
    void locate();
    void locateWithoutMatchStays();
    void locatePartialKeyOnANumberIsExact();
    void bookmarksSurviveFilterAndSort();
};

void TestDataSetFilter::filterGrammar_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ids");
    QTest::newRow("contains") << "Fspmc like '*阿莫*'" << "1,6";
    QTest::newRow("starts") << "Fspmc like '阿*'" << "1,2,6";
    QTest::newRow("ends") << "Fspmc like '*颗粒'" << "6";
    QTest::newRow("percent wildcard") << "Fspmc like '%林%'" << "1,2,6";
    QTest::newRow("like without wildcard is equality") << "Fpym like 'gml'" << "5";
    QTest::newRow("like letters without case") << "Fpym like '*s*'" << "2,4";
    QTest::newRow("equal text without case") << "Fpym = 'WSS'" << "4";
    QTest::newRow("equal number") << "FLsj = 5" << "2,4";
    QTest::newRow("number quoted") << "FLsj = '8.75'" << "5";
    QTest::newRow("range") << "FLsj >= 5 and FLsj <= 12.5" << "1,2,4,5";
    QTest::newRow("range on a float") << "FClxs >= 3" << "3,4,5,6";
    QTest::newRow("integer") << "Fspid <= 2" << "1,2";
    QTest::newRow("not equal") << "Fspid <> 1 and Fspid < 4" << "2,3";
    QTest::newRow("and with like") << "Fspmc like '*阿莫*' and FLsj >= 20" << "6";
    QTest::newRow("quote inside a value") << "Fspmc like '*O''Brien*'" << "3";
    QTest::newRow("quote, exact") << "Fspmc = 'O''Brien 片'" << "3";
    QTest::newRow("keywords without case") << "fspmc LIKE '*林*' AND flsj >= 10" << "1,6";
    QTest::newRow("bracketed name") << "[Fspid] = 4" << "4";
    QTest::newRow("NULL never matches") << "Fpym like '**'" << "1,2,3,4,5";
    QTest::newRow("blank is no filter") << "   " << "1,2,3,4,5,6";
    QTest::newRow("sql is not evaluated") << "Fspmc = 'x'' or 1=1 --'" << "";
}

void TestDataSetFilter::filterGrammar()
{
    QFETCH(QString, filter);
    QFETCH(QString, ids);
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetFiltered(true);
    q.SetFilter(filter);
    QCOMPARE(::ids(q), ids);
    QCOMPARE(q.RecNo(), q.IsEmpty() ? 0 : 1);
}

void TestDataSetFilter::badFilterKeepsTheOldOne_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("conversion");
    QTest::newRow("no value") << "Fspmc like" << false;
    QTest::newRow("no operator") << "Fspmc '阿'" << false;
    QTest::newRow("unclosed quote") << "Fspmc = 'abc" << false;
    QTest::newRow("trailing and") << "Fspid = 1 and" << false;
    QTest::newRow("or is not supported") << "Fspid = 1 or Fspid = 2" << false;
    QTest::newRow("bare word value") << "Fspmc = abc" << false;
    QTest::newRow("unknown field") << "Fxx = 1" << false;
    QTest::newRow("a quote inside an unescaped value") << "Fspmc like '*O'Brien*'" << false;
    QTest::newRow("number field, text value") << "FLsj >= 'abc'" << true;
}

void TestDataSetFilter::badFilterKeepsTheOldOne()
{
    QFETCH(QString, filter);
    QFETCH(bool, conversion);
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetFilter(QStringLiteral("Fspid >= 5"));
    q.SetFiltered(true);
    q.SetRecNo(2);
    try {
        q.SetFilter(filter);
        QFAIL("no error");
    } catch (const EConvertError &) {
        QVERIFY(conversion);
    } catch (const EQmError &) {
        QVERIFY(!conversion);
    }
    QCOMPARE(q.Filter(), QStringLiteral("Fspid >= 5"));
    QCOMPARE(ids(q), QStringLiteral("5,6"));
    QCOMPARE(q.RecNo(), 2);
}

// A filter that fails while it is applied (a limit or a stored value beyond
// what money can hold) is applied not at all: the previous filter, its rows
// and the current record stay, and the dataset goes on working.
void TestDataSetFilter::failingFilterKeepsEverything_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("switchOn");   // set while off, then switched on
    QTest::newRow("limit out of range") << "FLsj > 99999999999999999999999" << false;
    QTest::newRow("stored price out of range") << "FLsj > 100" << false;
    QTest::newRow("switched on over a stored price out of range") << "FLsj > 100" << true;
}

void TestDataSetFilter::failingFilterKeepsEverything()
{
    QFETCH(QString, filter);
    QFETCH(bool, switchOn);
    QmTestFixture fx;
    TQmQuery q;
    fillProducts();
    QmExec(QStringLiteral("INSERT INTO QmSpjk (Fspid, Fspmc, FLsj) VALUES (7, '坏价格', 1e300)"));
    q.SetSQL(QStringLiteral("select Fspid, Fspmc, FLsj from QmSpjk order by Fspid"));
    q.Open();
    const QString before = switchOn ? QString() : QStringLiteral("Fspid >= 5");
    q.SetFilter(before);
    q.SetFiltered(!switchOn);
    q.SetRecNo(2);
    const QString rows = ids(q);
    if (switchOn) {
        q.SetFilter(filter);
        QVERIFY_THROWS_EXCEPTION(EConvertError, q.SetFiltered(true));
        QVERIFY(!q.Filtered());
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, q.SetFilter(filter));
        QCOMPARE(q.Filter(), before);
        QVERIFY(q.Filtered());
    }
    QCOMPARE(ids(q), rows);
    QCOMPARE(q.RecNo(), 2);
    QCOMPARE(currentId(q), switchOn ? 2 : 6);

    q.Edit();
    q.FieldByName(QStringLiteral("Fspmc"))->SetAsString(QStringLiteral("改名"));
    q.Post();
    QCOMPARE(GetFieldStr(QStringLiteral("select Fspmc from QmSpjk where Fspid=?"), {currentId(q)}),
             QStringLiteral("改名"));
    QCOMPARE(ids(q), rows);
}

// Reopening over rows the kept filter cannot compare drops the filter, as
// it drops one naming a field the columns no longer have.
void TestDataSetFilter::requeryDropsAFilterTheRowsDefeat()
{
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetFilter(QStringLiteral("FLsj > 10"));
    q.SetFiltered(true);
    QCOMPARE(ids(q), QStringLiteral("1,3,6"));
    QmExec(QStringLiteral("UPDATE QmSpjk SET FLsj = 1e300 WHERE Fspid = 2"));
    q.Requery();
    QCOMPARE(q.Filter(), QString());
    QCOMPARE(q.RecordCount(), 6);
    q.SetRecNo(6);
    q.Edit();
    q.FieldByName(QStringLiteral("Fspmc"))->SetAsString(QStringLiteral("末尾"));
    q.Post();
    QCOMPARE(currentId(q), 6);
}

void TestDataSetFilter::filteredSwitch()
{
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetRecNo(4);
    q.SetFilter(QStringLiteral("FLsj = 5"));
    QCOMPARE(ids(q), QStringLiteral("1,2,3,4,5,6"));   // not applied until Filtered
    QCOMPARE(q.RecNo(), 4);
    q.SetFiltered(true);
    QCOMPARE(ids(q), QStringLiteral("2,4"));
    QCOMPARE(q.RecNo(), 1);
    q.Requery();   // stays applied
    QCOMPARE(ids(q), QStringLiteral("2,4"));
    q.SetFiltered(false);
    QCOMPARE(q.RecordCount(), 6);
}

void TestDataSetFilter::filterSetBeforeOpen()
{
    QmTestFixture fx;
    fillProducts();
    TQmQuery q;
    q.SetFilter(QStringLiteral("Fspid >= 4"));
    q.SetFiltered(true);
    q.SetSort(QStringLiteral("Fspid DESC"));
    q.SetSQL(QStringLiteral("select Fspid from QmSpjk"));
    q.Open();
    QCOMPARE(ids(q), QStringLiteral("6,5,4"));
    // Reopened with other columns: a filter and sort naming missing fields go.
    q.SetSQL(QStringLiteral("select Fspmc as Name from QmSpjk"));
    q.Open();
    QCOMPARE(q.RecordCount(), 6);
    QCOMPARE(q.Filter(), QString());
    QCOMPARE(q.Sort(), QString());
}

void TestDataSetFilter::sortIsStable_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("ids");
    QTest::newRow("number ascending, ties in query order") << "FLsj" << "2,4,5,1,3,6";
    QTest::newRow("number descending, ties in query order") << "FLsj DESC" << "6,3,1,5,2,4";
    QTest::newRow("explicit ascending") << "flsj asc" << "2,4,5,1,3,6";
    QTest::newRow("text without case, NULL first") << "Fpym" << "6,1,2,5,3,4";
    QTest::newRow("text descending") << "Fpym DESC" << "4,3,5,2,1,6";
    QTest::newRow("no sort: the query's order") << "" << "1,2,3,4,5,6";
}

void TestDataSetFilter::sortIsStable()
{
    QFETCH(QString, sort);
    QFETCH(QString, ids);
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetSort(QStringLiteral("Fspmc"));
    q.SetSort(sort);
    QCOMPARE(::ids(q), ids);
    QCOMPARE(q.Sort(), sort);
}

void TestDataSetFilter::sortKeepsCurrentRecord()
{
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetRecNo(3);
    q.SetSort(QStringLiteral("FLsj DESC"));
    QCOMPARE(currentId(q), 3);
    QCOMPARE(q.RecNo(), 2);
    QVERIFY_THROWS_EXCEPTION(EQmError, q.SetSort(QStringLiteral("Fxx")));
    QVERIFY_THROWS_EXCEPTION(EQmError, q.SetSort(QStringLiteral("FLsj sideways")));
    QCOMPARE(q.Sort(), QStringLiteral("FLsj DESC"));
}

void TestDataSetFilter::postedInsertStaysUntilResorted()
{
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetSort(QStringLiteral("FLsj"));
    q.First();
    q.Next();
    q.Insert();
    q.FieldByName(QStringLiteral("Fspid"))->SetAsInteger(7);
    q.FieldByName(QStringLiteral("FLsj"))->SetAsFloat(99);
    q.Post();
    QCOMPARE(ids(q), QStringLiteral("2,7,4,5,1,3,6"));
    q.SetSort(QStringLiteral("FLsj"));
    QCOMPARE(ids(q), QStringLiteral("2,4,5,1,3,6,7"));
    QCOMPARE(currentId(q), 7);
}

void TestDataSetFilter::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("id");
    QTest::newRow("exact text") << "Fspmc" << QVariantList{QStringLiteral("阿司匹林")} << 0 << 2;
    QTest::newRow("exact needs the whole text") << "Fspmc" << QVariantList{QStringLiteral("阿司")} << 0 << 0;
    QTest::newRow("partial: first that begins with") << "Fspmc" << QVariantList{QStringLiteral("阿莫")} << int(loPartialKey) << 1;
    QTest::newRow("partial is not contains") << "Fspmc" << QVariantList{QStringLiteral("西林")} << int(loPartialKey) << 0;
    QTest::newRow("case matters without the option") << "Fpym" << QVariantList{QStringLiteral("WS")} << int(loPartialKey) << 0;
    QTest::newRow("case-insensitive") << "Fpym" << QVariantList{QStringLiteral("WS")} << int(loPartialKey | loCaseInsensitive) << 4;
    QTest::newRow("number") << "FLsj" << QVariantList{8.75} << 0 << 5;
    QTest::newRow("number as text") << "Fspid" << QVariantList{QStringLiteral("6")} << 0 << 6;
    QTest::newRow("number, partial key is still the whole number") << "FLsj" << QVariantList{QStringLiteral("12")} << int(loPartialKey) << 0;
    QTest::newRow("number, partial key, exact value") << "FLsj" << QVariantList{QStringLiteral("12.5")} << int(loPartialKey) << 1;
    QTest::newRow("number as text with blanks") << "Fspid" << QVariantList{QStringLiteral(" 3 ")} << int(loPartialKey) << 3;
    QTest::newRow("two fields") << "FLsj;Fpym" << QVariantList{5, QStringLiteral("wss")} << 0 << 4;
    QTest::newRow("NULL") << "Fpym" << QVariantList{QVariant()} << 0 << 6;
}

void TestDataSetFilter::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(int, id);
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.Last();   // searching starts from the first record whatever the current one
    const bool found = q.Locate(fields, values, options);
    QCOMPARE(found, id != 0);
    QCOMPARE(currentId(q), id ? id : 6);
}

void TestDataSetFilter::locateWithoutMatchStays()
{
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetFilter(QStringLiteral("Fspid >= 3"));
    q.SetFiltered(true);
    q.SetRecNo(2);
    QVERIFY(!q.Locate(QStringLiteral("Fspid"), 1));   // filtered out
    QCOMPARE(currentId(q), 4);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Locate(QStringLiteral("Fxx"), 1));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Locate(QStringLiteral("Fspid;Fspmc"), QVariantList{1}));
}

void TestDataSetFilter::locatePartialKeyOnANumberIsExact()
{
    // A bill's lines where product 120 comes before product 12: moving to the
    // line of product 12 must not stop at 120.
    QmTestFixture fx;
    for (int spid : {120, 12, 1})
        QmExec(QStringLiteral("INSERT INTO T2_CgrkdMx (DjID, xh, SPID) VALUES (?, ?, ?)"), {QStringLiteral("RK1"), spid, spid});
    TQmQuery q;
    q.SetSQL(QStringLiteral("select xh, SPID from T2_CgrkdMx order by rowid"));
    q.Open();
    q.Last();
    QVERIFY(q.Locate(QStringLiteral("Spid"), QStringLiteral("12"), loPartialKey));
    QCOMPARE(q.FieldByName(QStringLiteral("SPID"))->AsInteger(), 12);
    QVERIFY(!q.Locate(QStringLiteral("Spid"), QStringLiteral("2"), loPartialKey));
    QCOMPARE(q.RecNo(), 2);
    // A key that is no number for a number field is an error, and nothing moves.
    QVERIFY_THROWS_EXCEPTION(EConvertError, q.Locate(QStringLiteral("Spid"), QStringLiteral("1x"), loPartialKey));
    QCOMPARE(q.RecNo(), 2);
}

void TestDataSetFilter::bookmarksSurviveFilterAndSort()
{
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetRecNo(5);
    const TQmBookmark five = q.Bookmark();
    q.SetRecNo(1);
    const TQmBookmark one = q.Bookmark();
    QVERIFY(TQmDataSet::CompareBookmarks(one, five) != 0);

    q.SetSort(QStringLiteral("FLsj DESC"));
    q.GotoBookmark(five);
    QCOMPARE(currentId(q), 5);
    QCOMPARE(q.RecNoOf(five), q.RecNo());

    q.SetFilter(QStringLiteral("FLsj >= 10"));
    q.SetFiltered(true);
    QVERIFY(!q.BookmarkValid(five));   // hidden by the filter
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.GotoBookmark(five));
    q.GotoBookmark(one);
    QCOMPARE(currentId(q), 1);

    q.SetFiltered(false);
    QVERIFY(q.BookmarkValid(five));
    q.GotoBookmark(five);
    QCOMPARE(currentId(q), 5);

    q.Delete();
    QVERIFY(!q.BookmarkValid(five));
    q.GotoBookmark(one);
    QCOMPARE(currentId(q), 1);
}

QTEST_GUILESS_MAIN(TestDataSetFilter)
#include "tst_dataset_filter.moc"
