// The dataset's client-side filter, sort, locate and bookmarks.
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmRowStore.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QTest>

namespace {

// Products 1..6 with names, a price (REAL), a quantity factor (DOUBLE) and a code.
void fillProducts()
{
    // The prices are 12.5, 5, 20, 5, 8.75 and 30, so products 2 and 4 tie at 5. The factor equals
    // the id. Product 3's name holds a quote, and product 6 has no code.
    const struct { int id; const char *name; double price; double factor; const char *code; } rows[] = {
        {1, "阿莫西林胶囊", 12.5, 1, "AMXL"},
        {2, "阿司匹林", 5, 2, "ASPL"},
        {3, "O'Brien 片", 20, 3, "OB"},
        {4, "维生素C", 5, 4, "wss"},
        {5, "感冒灵", 8.75, 5, "GML"},
        {6, "阿莫西林颗粒", 30, 6, nullptr},
    };
    // A missing code is bound as an invalid QVariant, which stores NULL.
    for (const auto &r : rows)
        QmExec(QStringLiteral("INSERT INTO QmSpjk (Fspid, Fspmc, FLsj, FClxs, Fpym) VALUES (?, ?, ?, ?, ?)"),
               {r.id, QString::fromUtf8(r.name), r.price, r.factor,
                r.code ? QVariant(QString::fromLatin1(r.code)) : QVariant()});
}

// Rows are ordered by id, so before any filter or sort record n is product n.
void openProducts(TQmQuery &q)
{
    fillProducts();
    q.SetSQL(QStringLiteral("select Fspid, Fspmc, FLsj, FClxs, Fpym from QmSpjk order by Fspid"));
    q.Open();
}

// Reads ids with ValueAt over records 1..RecordCount. The result follows the current filter and
// sort without moving the current record. An empty dataset gives "".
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

// A dataset of given rows without a database: columns id INTEGER, then the
// named ones with their declared types.
class RowsDataSet : public TQmDataSet
{
public:
    // The dataset opens itself in the constructor, so a test can filter or sort it at once.
    RowsDataSet(const std::vector<std::pair<QString, QString>> &columns, const QList<QVariantList> &rows)
        : m_columns(columns), m_rows(rows)
    {
        Open();
    }

    // A row read after the others, as the next page of a long list.
    void appendRow(const QVariantList &values)
    {
        // The store index is 0-based, and the id column is set to index + 1. The id therefore
        // continues the numbering that InternalOpen gave.
        const int row = Store().addRow();
        Store().setValue(row, 0, row + 1);
        for (int c = 0; c < values.size(); ++c)
            Store().setValue(row, c + 1, values[c]);
        // RowsAppended tells the dataset about the new row, so it joins the kept sort order and
        // the texts used by LocatePrefix.
        RowsAppended(row);
    }

protected:
    void InternalOpen() override
    {
        // The id column comes first, so the named columns start at store column 1, which is why
        // values are written at c + 1.
        std::vector<ColumnInfo> info{{QStringLiteral("id"), QStringLiteral("INTEGER")}};
        for (const auto &[name, type] : m_columns)
            info.push_back({name, type});
        // The column descriptions go to BeginLoad before any row is added, and EndLoad follows the
        // last row. A column declared with an empty type has no declared type.
        BeginLoad(info);
        for (int r = 0; r < m_rows.size(); ++r) {
            const int row = Store().addRow();
            Store().setValue(row, 0, r + 1);
            for (int c = 0; c < m_rows[r].size(); ++c)
                Store().setValue(row, c + 1, m_rows[r][c]);
        }
        EndLoad();
    }

private:
    // The named columns and their declared types, kept so every open rebuilds the same layout.
    std::vector<std::pair<QString, QString>> m_columns;
    // The given rows, reloaded by each InternalOpen.
    QList<QVariantList> m_rows;
};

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
    void textComparesWithoutCase_data();
    void textComparesWithoutCase();
    void sortOrdersEveryKind_data();
    void sortOrdersEveryKind();
    void keptOrderFollowsChanges();
    void locatePrefix_data();
    void locatePrefix();
};

void TestDataSetFilter::filterGrammar_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ids");
    // A filter is one or more "field op value" terms joined by "and". In like, * or % is a
    // wildcard, and text compares without regard to case.
    QTest::newRow("contains") << "Fspmc like '*阿莫*'" << "1,6";
    QTest::newRow("starts") << "Fspmc like '阿*'" << "1,2,6";
    QTest::newRow("ends") << "Fspmc like '*颗粒'" << "6";
    QTest::newRow("percent wildcard") << "Fspmc like '%林%'" << "1,2,6";
    // With no wildcard, like means equality, so 'gml' matches GML exactly and nothing longer.
    QTest::newRow("like without wildcard is equality") << "Fpym like 'gml'" << "5";
    // AMXL, OB, GML and product 6's missing code have no s. ASPL and wss do, so products 2 and 4
    // match.
    QTest::newRow("like letters without case") << "Fpym like '*s*'" << "2,4";
    QTest::newRow("equal text without case") << "Fpym = 'WSS'" << "4";
    QTest::newRow("equal number") << "FLsj = 5" << "2,4";
    // A number field compares by value even when the value is quoted.
    QTest::newRow("number quoted") << "FLsj = '8.75'" << "5";
    QTest::newRow("range") << "FLsj >= 5 and FLsj <= 12.5" << "1,2,4,5";
    // The factor equals the id here, so factor >= 3 keeps products 3 to 6.
    QTest::newRow("range on a float") << "FClxs >= 3" << "3,4,5,6";
    QTest::newRow("integer") << "Fspid <= 2" << "1,2";
    QTest::newRow("not equal") << "Fspid <> 1 and Fspid < 4" << "2,3";
    QTest::newRow("and with like") << "Fspmc like '*阿莫*' and FLsj >= 20" << "6";
    // A doubled quote inside a value stands for one quote.
    QTest::newRow("quote inside a value") << "Fspmc like '*O''Brien*'" << "3";
    QTest::newRow("quote, exact") << "Fspmc = 'O''Brien 片'" << "3";
    QTest::newRow("keywords without case") << "fspmc LIKE '*林*' AND flsj >= 10" << "1,6";
    QTest::newRow("bracketed name") << "[Fspid] = 4" << "4";
    // Product 6 has a NULL code, which fails even a pattern that matches any text.
    QTest::newRow("NULL never matches") << "Fpym like '**'" << "1,2,3,4,5";
    QTest::newRow("blank is no filter") << "   " << "1,2,3,4,5,6";
    // Everything between the outer quotes is one literal value, so no product matches.
    QTest::newRow("sql is not evaluated") << "Fspmc = 'x'' or 1=1 --'" << "";
}

void TestDataSetFilter::filterGrammar()
{
    QFETCH(QString, filter);
    QFETCH(QString, ids);
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    // Filtering is switched on first, so SetFilter applies at once. The current record then
    // becomes the first one, or 0 when nothing matches.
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
    // Only this row is a conversion error: the text cannot become a number for a price. Every
    // other row is a parse or name error.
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
    // The filtered rows are 5 and 6, so record 2 is product 6. It must still be current after the
    // failed SetFilter.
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
    // The limit is too large for money.
    QTest::newRow("limit out of range") << "FLsj > 99999999999999999999999" << false;
    // The 1e300 price of product 7 is too large for money when it is compared.
    QTest::newRow("stored price out of range") << "FLsj > 100" << false;
    // The filter text is set while filtering is off, and the failure appears only when filtering
    // is switched on.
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
    // In the switch-on case the dataset starts unfiltered, so record 2 is product 2. Otherwise
    // "Fspid >= 5" keeps products 5, 6 and 7, so record 2 is product 6.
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

    // After the failure, editing and posting still work: the name change lands on the current
    // product's row in the table, and the row list does not change.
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
    // Prices above 10 are 12.5, 20 and 30, which are products 1, 3 and 6.
    QCOMPARE(ids(q), QStringLiteral("1,3,6"));
    QmExec(QStringLiteral("UPDATE QmSpjk SET FLsj = 1e300 WHERE Fspid = 2"));
    q.Requery();
    QCOMPARE(q.Filter(), QString());
    QCOMPARE(q.RecordCount(), 6);
    // Editing the last record still works after the filter has been dropped.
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
    // The filter text alone changes nothing, and record 4 stays current. Switching filtering on
    // keeps the two products priced 5 and moves to record 1.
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
    // A filter, the filtered flag and a sort set before any SQL are applied at Open: ids 4 and up,
    // descending, give 6,5,4.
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
    // The prices 5, 5, 8.75, 12.5, 20, 30 give 2,4,5,1,3,6. Products 2 and 4 tie at 5 and keep 2
    // before 4 in both directions.
    QTest::newRow("number ascending, ties in query order") << "FLsj" << "2,4,5,1,3,6";
    QTest::newRow("number descending, ties in query order") << "FLsj DESC" << "6,3,1,5,2,4";
    QTest::newRow("explicit ascending") << "flsj asc" << "2,4,5,1,3,6";
    // The NULL code comes first, then AMXL, ASPL, GML, OB and wss. Compared without case, wss
    // sorts after OB.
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
    // A sort is set first so each row's sort replaces an earlier one. An empty sort goes back to
    // the query's order, and Sort() returns the text exactly as it was given.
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
    // Product 3 stays current. In price order descending (30, 20, ...) it becomes record 2.
    q.SetSort(QStringLiteral("FLsj DESC"));
    QCOMPARE(currentId(q), 3);
    QCOMPARE(q.RecNo(), 2);
    // An unknown field or an unknown direction throws and keeps the previous sort.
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
    // In price order, record 2 is product 4. The new row is inserted there and stays there after
    // Post, even though its price of 99 is the highest.
    q.Insert();
    q.FieldByName(QStringLiteral("Fspid"))->SetAsInteger(7);
    q.FieldByName(QStringLiteral("FLsj"))->SetAsFloat(99);
    q.Post();
    QCOMPARE(ids(q), QStringLiteral("2,7,4,5,1,3,6"));
    // Setting the sort again moves product 7 to the end, and it stays the current record.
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
    // On a number field a partial key must still equal the whole value, so "12" does not find
    // 12.5.
    QTest::newRow("number, partial key is still the whole number") << "FLsj" << QVariantList{QStringLiteral("12")} << int(loPartialKey) << 0;
    QTest::newRow("number, partial key, exact value") << "FLsj" << QVariantList{QStringLiteral("12.5")} << int(loPartialKey) << 1;
    // Blanks around a number given as text are ignored.
    QTest::newRow("number as text with blanks") << "Fspid" << QVariantList{QStringLiteral(" 3 ")} << int(loPartialKey) << 3;
    // Field names are separated by ';' and the values follow in the same order.
    QTest::newRow("two fields") << "FLsj;Fpym" << QVariantList{5, QStringLiteral("wss")} << 0 << 4;
    // A NULL value finds the product with no code.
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
    // Starting from the last record shows that the search begins at the first record. When nothing
    // is found, product 6 stays current.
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
    // The filter keeps only products 3 and up, so product 1 cannot be found, and record 2 (product
    // 4) stays current.
    QVERIFY(!q.Locate(QStringLiteral("Fspid"), 1));   // filtered out
    QCOMPARE(currentId(q), 4);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Locate(QStringLiteral("Fxx"), 1));
    // Two field names with only one value throws.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Locate(QStringLiteral("Fspid;Fspmc"), QVariantList{1}));
}

void TestDataSetFilter::locatePartialKeyOnANumberIsExact()
{
    // A bill's lines where product 120 comes before product 12: moving to the
    // line of product 12 must not stop at 120.
    QmTestFixture fx;
    // Each line's xh equals its product id. Ordering by rowid keeps the insert order, so product
    // 120 comes before product 12.
    for (int spid : {120, 12, 1})
        QmExec(QStringLiteral("INSERT INTO T2_CgrkdMx (DjID, xh, SPID) VALUES (?, ?, ?)"), {QStringLiteral("RK1"), spid, spid});
    TQmQuery q;
    q.SetSQL(QStringLiteral("select xh, SPID from T2_CgrkdMx order by rowid"));
    q.Open();
    q.Last();
    // A number field is matched by value, so the key "12" lands on record 2 (product 12), not on
    // 120, which begins with "12".
    QVERIFY(q.Locate(QStringLiteral("Spid"), QStringLiteral("12"), loPartialKey));
    QCOMPARE(q.FieldByName(QStringLiteral("SPID"))->AsInteger(), 12);
    QVERIFY(!q.Locate(QStringLiteral("Spid"), QStringLiteral("2"), loPartialKey));
    QCOMPARE(q.RecNo(), 2);
    // A key that is no number for a number field is an error, and nothing moves.
    QVERIFY_THROWS_EXCEPTION(EConvertError, q.Locate(QStringLiteral("Spid"), QStringLiteral("1x"), loPartialKey));
    QCOMPARE(q.RecNo(), 2);
}

// A bookmark names a row, not a position. After sorting, GotoBookmark finds product 5 again, and
// RecNoOf gives its new record number.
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

    // Product 5 costs 8.75, so the filter hides it: its bookmark becomes invalid and GotoBookmark
    // throws. Product 1, at 12.5, stays reachable.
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

    // Deleting product 5 leaves its bookmark invalid for good, and other bookmarks still work.
    q.Delete();
    QVERIFY(!q.BookmarkValid(five));
    q.GotoBookmark(one);
    QCOMPARE(currentId(q), 1);
}

// like, = and <> on text compare as Qt's case-insensitive comparison does,
// beyond ASCII too; a number by its text; NULL matches nothing.
void TestDataSetFilter::textComparesWithoutCase_data()
{
    QTest::addColumn<QString>("column");   // t TEXT, n INTEGER, f REAL
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("kept");
    const auto text = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
    QTest::newRow("small letters find capitals") << "t" << text("GMLKL") << "like '*gm*'" << true;
    QTest::newRow("capitals find small letters") << "t" << text("wss") << "like '*WS*'" << true;
    QTest::newRow("Chinese inside") << "t" << text("阿莫西林胶囊") << "like '*西林*'" << true;
    QTest::newRow("start anchored") << "t" << text("阿莫西林胶囊") << "like '西林*'" << false;
    QTest::newRow("end anchored") << "t" << text("阿莫西林胶囊") << "like '*胶囊'" << true;
    QTest::newRow("parts in order") << "t" << text("阿莫西林胶囊") << "like '*莫*胶*'" << true;
    QTest::newRow("parts out of order") << "t" << text("阿莫西林胶囊") << "like '*胶*莫*'" << false;
    // Both anchors would have to use the middle "b" of "aba", so it does not match. "ABBA" has
    // room for both.
    QTest::newRow("anchors may not overlap") << "t" << text("aba") << "like 'ab*ba'" << false;
    QTest::newRow("both anchors") << "t" << text("ABBA") << "like 'ab*ba'" << true;
    QTest::newRow("whole text") << "t" << text("Gml") << "like 'gML'" << true;
    QTest::newRow("% as *") << "t" << text("感冒灵颗粒") << "like '%冒灵%'" << true;
    QTest::newRow("full-width with full-width") << "t" << text("维生素Ｃ片") << "like '*ｃ*'" << true;
    // A full-width Ｃ is not folded to the ASCII c.
    QTest::newRow("full-width is not ASCII") << "t" << text("维生素Ｃ片") << "like '*c*'" << false;
    QTest::newRow("accented letters") << "t" << text("Éclair") << "like '*éC*'" << true;
    QTest::newRow("final sigma") << "t" << text("ΟΔΟΣ") << "like '*οδος'" << true;
    QTest::newRow("Kelvin sign is a k") << "t" << text("5 \u212A") << "like '*k'" << true;
    QTest::newRow("NULL") << "t" << QVariant() << "like '*'" << false;
    QTest::newRow("empty text, empty pattern") << "t" << text("") << "like ''" << true;
    // An integer is matched by its digits, so 1001 contains "00".
    QTest::newRow("integer's digits") << "n" << QVariant(1001) << "like '*00*'" << true;
    QTest::newRow("negative integer") << "n" << QVariant(-12) << "like '-1*'" << true;
    QTest::newRow("money's text") << "f" << QVariant(12.5) << "like '12.5'" << true;
    QTest::newRow("= without case") << "t" << text("Gml") << "= 'gML'" << true;
    QTest::newRow("<> without case") << "t" << text("Gml") << "<> 'GML'" << false;
    QTest::newRow("= Chinese") << "t" << text("西药") << "= '西药'" << true;
    QTest::newRow("= is whole") << "t" << text("西药") << "= '西'" << false;
    // A NULL fails <> as well as =.
    QTest::newRow("= on NULL") << "t" << QVariant() << "<> 'x'" << false;
}

void TestDataSetFilter::textComparesWithoutCase()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, condition);
    const QStringList names{"t", "n", "f"};
    // Only the column under test gets a value, and the other two stay NULL. The one-row dataset
    // keeps its row only if the condition holds.
    QVariantList row{QVariant(), QVariant(), QVariant()};
    row[names.indexOf(column)] = value;
    RowsDataSet q({{"t", "TEXT"}, {"n", "INTEGER"}, {"f", "REAL"}}, {row});
    q.SetFilter(column + u' ' + condition);
    q.SetFiltered(true);
    QTEST(q.RecordCount() == 1, "kept");
}

// NULL first, numbers by value (integers exactly), texts without case, a
// shorter text before a longer one it begins; equal values keep the query's
// order both ways.
void TestDataSetFilter::sortOrdersEveryKind_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("ids");
    // By id, the values are: 5 NULL; 9 -1.5; 8 0 and 10 0.0 tied in query order; 7 2^53 before 6,
    // which is one more (a double cannot tell these two apart, so integers compare exactly). The
    // texts follow without regard to case: 12 "a", 3, then 4 which 3 begins, 2 ("…Q1"), 1 ("…q2"),
    // 11 "B", and the Chinese texts 14 and 13.
    QTest::newRow("ascending") << "v" << "5,9,8,10,7,6,12,3,4,2,1,11,14,13";
    // Descending reverses the order, but the tied 0 and 0.0 still keep 8 before 10.
    QTest::newRow("descending") << "v DESC" << "13,14,11,1,2,4,3,12,6,7,8,10,9,5";
}

void TestDataSetFilter::sortOrdersEveryKind()
{
    const QVariantList values{
        QStringLiteral("abcdefghijklmnopq2"), QStringLiteral("ABCDEFGHIJKLMNOPQ1"), QStringLiteral("abcdefghijklmnop"),
        QStringLiteral("abcdefghijklmnopq"), QVariant(), qint64(9007199254740993), qint64(9007199254740992),
        qint64(0), -1.5, 0.0, QStringLiteral("B"), QStringLiteral("a"),
        QStringLiteral("阿莫西林胶囊颗粒剂1"), QStringLiteral("阿莫西林胶囊颗粒剂0")};
    QList<QVariantList> rows;
    for (const QVariant &v : values)
        rows << QVariantList{v};
    // The column is declared with an empty type, so each value is compared by its own kind.
    RowsDataSet q({{"v", ""}}, rows);
    QFETCH(QString, sort);
    q.SetSort(sort);
    QStringList ids;
    for (int r = 1; r <= q.RecordCount(); ++r)
        ids << q.FieldByName(QStringLiteral("id"))->ValueAt(r).toString();
    QTEST(ids.join(u','), "ids");
}

// An order and texts kept for the find box follow every post, insert,
// delete and requery.
void TestDataSetFilter::keptOrderFollowsChanges()
{
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetSort(QStringLiteral("Fpym"));
    const auto filterA = [&q] {
        q.SetFilter(QStringLiteral("Fpym like '*a*'"));
        q.SetFiltered(true);
        return ids(q);
    };
    // Sorted by code, the codes containing "a" are AMXL and ASPL, so products 1 and 2.
    QCOMPARE(filterA(), QStringLiteral("1,2"));
    QVERIFY(q.Locate(QStringLiteral("Fspid"), 1));
    q.Edit();
    q.FieldByName(QStringLiteral("Fpym"))->SetAsString(QStringLiteral("ZA"));
    q.Post();
    // Product 1's code becomes ZA, so after Post it sorts after ASPL.
    QCOMPARE(filterA(), QStringLiteral("2,1"));
    q.Append();
    q.FieldByName(QStringLiteral("Fspid"))->SetAsInteger(7);
    q.FieldByName(QStringLiteral("Fpym"))->SetAsString(QStringLiteral("AB"));
    q.Post();
    // The appended code AB sorts before ASPL.
    QCOMPARE(filterA(), QStringLiteral("7,2,1"));
    QVERIFY(q.LocatePrefix(QStringLiteral("Fpym"), QStringLiteral("ab")));
    QCOMPARE(currentId(q), 7);
    q.Delete();
    QCOMPARE(filterA(), QStringLiteral("2,1"));
    QmExec(QStringLiteral("UPDATE QmSpjk SET Fpym = 'GAML' WHERE Fspid = 5"));
    q.Requery();
    // The filter survives Requery. GAML now contains "a" and sorts between ASPL and ZA.
    QCOMPARE(ids(q), QStringLiteral("2,5,1"));

    // Rows read after the others join the kept order and texts.
    RowsDataSet pages({{"v", "TEXT"}}, {{QStringLiteral("b1")}, {QStringLiteral("a2")}});
    pages.SetSort(QStringLiteral("v"));
    QVERIFY(pages.LocatePrefix(QStringLiteral("v"), QStringLiteral("B")));
    // The appended A1 gets id 3 and sorts before a2, since a1 comes before a2 without regard to
    // case. LocatePrefix then finds it at record 1.
    pages.appendRow({QStringLiteral("A1")});
    QStringList order;
    for (int r = 1; r <= pages.RecordCount(); ++r)
        order << pages.FieldByName(QStringLiteral("v"))->ValueAt(r).toString();
    QCOMPARE(order, (QStringList{"A1", "a2", "b1"}));
    QVERIFY(pages.LocatePrefix(QStringLiteral("v"), QStringLiteral("a1")));
    QCOMPARE(pages.RecNo(), 1);
}

void TestDataSetFilter::locatePrefix_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("id");   // 0: nothing found, the current record stays
    QTest::newRow("small letters find capitals") << "" << "Fpym" << "gm" << 5;
    QTest::newRow("capitals find small letters") << "" << "Fpym" << "WS" << 4;
    QTest::newRow("Chinese") << "" << "Fspmc" << "阿莫" << 1;
    QTest::newRow("a prefix, not inside") << "" << "Fspmc" << "西林" << 0;
    QTest::newRow("id by its digits") << "" << "Fspid" << "3" << 3;
    // Unlike Locate, a prefix matches a number's text, so "12" finds 12.5.
    QTest::newRow("money by its text") << "" << "FLsj" << "12" << 1;
    QTest::newRow("money's decimals") << "" << "FLsj" << "8.7" << 5;
    QTest::newRow("letters in a number") << "" << "FLsj" << "x" << 0;
    // Prices descending are 30, 20, 12.5, 8.75, 5, 5. The first price starting with "5" in that
    // order is product 2.
    QTest::newRow("first in the current order") << "FLsj DESC" << "FLsj" << "5" << 2;
    // Codes descending are wss, OB, GML, ASPL, AMXL, then NULL. The first name starting with 阿 in
    // that order is product 2's.
    QTest::newRow("first in the sorted order") << "Fpym DESC" << "Fspmc" << "阿" << 2;
}

void TestDataSetFilter::locatePrefix()
{
    QFETCH(QString, sort);
    QFETCH(QString, field);
    QFETCH(QString, prefix);
    QFETCH(int, id);
    QmTestFixture fx;
    TQmQuery q;
    openProducts(q);
    q.SetSort(sort);
    // The current record is chosen after sorting, so "before" depends on the sort of each row.
    // With no match, that product stays current.
    q.SetRecNo(3);
    const int before = currentId(q);
    QCOMPARE(q.LocatePrefix(field, prefix), id != 0);
    QCOMPARE(currentId(q), id ? id : before);
}

QTEST_GUILESS_MAIN(TestDataSetFilter)
#include "tst_dataset_filter.moc"
