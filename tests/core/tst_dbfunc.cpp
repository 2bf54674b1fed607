// The shared SQL helpers: their answers on rows, on no rows and on failures,
// values bound rather than joined into SQL, the dictionary look-ups and the
// checked table names.
#include "QmDbFunc.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmSqlTrace.h"
#include "QmTables.h"
#include "QmTestFixture.h"

#include <QTreeWidget>
#include <QtTest>

namespace {

// Inserts one dictionary row through RunSQL with all five values bound as parameters, so a
// description holding a quote or "--" is stored exactly as written. Only the table name is joined
// into the statement text, so callers pass fixed names.
void addDict(const QString &table, const QVariant &code, const QString &desc, const QString &py,
             const QString &wb, const QString &ec)
{
    RunSQL("Insert into " + table + " (FCode,FDesc,FPY,FWB,FEC) values (?,?,?,?,?)", {code, desc, py, wb, ec});
}

// A dictionary whose rows tell the look-up columns apart: "12" is the number of
// 板蓝根 and the pinyin code of another row, so only the order of the tests
// decides which answers.
void fillDictionary()
{
    // QmYp gets four rows here. clearTablesRefusesUnknownNamesBeforeDeleting compares against that
    // count of 4, so adding a QmYp row means changing it there too.
    addDict("QmYp", 5, "阿莫西林", "amxl", "bwsr", "a1");
    addDict("QmYp", 12, "板蓝根", "blg", "sah", "b2");
    // 感冒灵 has the pinyin "12" and the wubi "ab". In findDictKind, "12" answers kind 2 (板蓝根's
    // number) because Fcode is tried before FPy, and "ab" answers kind 4 because FWb is tried
    // after FPy finds nothing.
    addDict("QmYp", 30, "感冒灵", "12", "ab", "gml");
    addDict("QmYp", 40, "O'Neil -- x", "on'--", "x", "y");
    // Qmjx holds one row whose description is empty, so an empty or null text finds kind 1 there.
    // In QmYp, where every description has text, the same text finds nothing.
    addDict("Qmjx", 1, "", "kong", "", "");
}

int count(const QString &table)
{
    // The table name is concatenated, not bound, because SQLite cannot bind identifiers.
    return GetFieldInt("Select count(*) from " + table);
}

// Statements still stepping keep a read lock on the file.
int busyStatements()
{
    int busy = 0;
    // Walks every prepared statement of the main connection with sqlite3_next_stmt and counts
    // those that sqlite3_stmt_busy reports as mid-step. A result of 0 after a helper means it
    // reset or finalized its cursor after reading, even when it stopped at the first row.
    sqlite3 *db = FrmQmDmMain->Handle();
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        busy += sqlite3_stmt_busy(s) ? 1 : 0;
    return busy;
}

} // namespace

// Each slot builds its own QmTestFixture, so no test sees another's rows. Data-driven slots pair a
// *_data table with a body that fills the dictionary where needed, then checks the results, open
// statements, or the statements that QmSqlTrace recorded.
class TstDbFunc : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One query is read three ways: as text, as int and as currency. No row, NULL and empty text
    // all give "", 0 and "0", while a blank text keeps its spaces but counts as 0. Halves go to
    // the even neighbour for the int: 2.5 gives 2 and 3.5 gives 4. The field name is matched
    // regardless of case, so "bX" picks Bx and yields 8.
    void firstValue_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("str");
        QTest::addColumn<int>("integer");
        QTest::addColumn<QString>("curr");
        QTest::newRow("no row") << "Select FDesc from QmYp where FDesc=?" << QVariantList{"无此项"} << "" << ""
                                << 0 << "0";
        QTest::newRow("null") << "Select NULL as v" << QVariantList{} << "" << "" << 0 << "0";
        QTest::newRow("empty text") << "Select '' as v" << QVariantList{} << "" << "" << 0 << "0";
        QTest::newRow("blank text") << "Select '  ' as v" << QVariantList{} << "" << "  " << 0 << "0";
        QTest::newRow("integer") << "Select 42" << QVariantList{} << "" << "42" << 42 << "42";
        QTest::newRow("real, no exponent") << "Select 1000000.0" << QVariantList{} << "" << "1000000" << 1000000
                                           << "1000000";
        QTest::newRow("real sum") << "Select 0.1+0.2" << QVariantList{} << "" << "0.3" << 0 << "0.3";
        QTest::newRow("real half to even") << "Select 2.5" << QVariantList{} << "" << "2.5" << 2 << "2.5";
        QTest::newRow("real half up to even") << "Select 3.5" << QVariantList{} << "" << "3.5" << 4 << "3.5";
        QTest::newRow("number as text") << "Select ' 17'" << QVariantList{} << "" << " 17" << 17 << "17";
        QTest::newRow("first row only") << "Select FCode from QmYp order by FCode" << QVariantList{} << "" << "5"
                                        << 5 << "5";
        QTest::newRow("first field when unnamed") << "Select 7 as a, 8 as b" << QVariantList{} << "" << "7" << 7
                                                  << "7";
        QTest::newRow("named field, any case") << "Select 7 as a, 8 as Bx" << QVariantList{} << "bX" << "8" << 8
                                               << "8";
        QTest::newRow("bound value with quote and comment")
            << "Select FCode from QmYp where FDesc=?" << QVariantList{"O'Neil -- x"} << "" << "40" << 40 << "40";
    }
    // The dictionary is filled fresh for each row, so the "first row only" case reliably sees
    // FCode 5 first.
    void firstValue()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        QFETCH(QString, field);
        QFETCH(QString, str);
        QFETCH(int, integer);
        QFETCH(QString, curr);
        QmTestFixture fx;
        fillDictionary();
        QCOMPARE(GetFieldStr(sql, args, field), str);
        QCOMPARE(GetFieldInt(sql, args, field), integer);
        QCOMPARE(GetFieldCurr(sql, args, field).toString(), curr);
        QCOMPARE(busyStatements(), 0);
    }

    // Bad syntax, a missing table and a missing result field must all surface as EDatabaseError
    // rather than as an empty answer.
    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::newRow("bad SQL") << "Selec 1" << "";
        QTest::newRow("missing table") << "Select 1 from NoSuchTable" << "";
        QTest::newRow("missing field") << "Select 1 as a" << "b";
    }
    void failuresReachTheCaller()
    {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QmTestFixture fx;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetFieldStr(sql, {}, field));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetFieldInt(sql, {}, field));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetStringList(sql, {}, field));
        // RecordExists and RunSQL take no field name, so the missing-field row, whose SQL is
        // itself valid, cannot fail for them and is skipped.
        if (field.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, RecordExists(sql));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, RunSQL(sql));
        }
        // Outside a transaction the currency reader swallows the failure.
        QCOMPARE(GetFieldCurr(sql, {}, field).raw(), 0);
    }

    // GetFieldInt raises EConvertError for text that is not a number, for the fraction 1.5, and
    // for the real 1e12, a whole value beyond the range of int. The currency reader reads the same
    // text as 0.
    void getFieldIntRaisesOnTextThatIsNoWholeNumber()
    {
        QmTestFixture fx;
        QVERIFY_THROWS_EXCEPTION(EConvertError, GetFieldInt("Select 'abc'"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, GetFieldInt("Select '1.5'"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, GetFieldInt("Select 1e12"));
        QCOMPARE(GetFieldCurr("Select 'abc'").raw(), 0);
    }

    void getFieldCurrRaisesInsideATransaction_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("bad SQL") << "Selec 1";
        QTest::newRow("not a number") << "Select 'abc'";
    }
    // Inside a QmTransaction the currency reader raises instead of returning 0, and it does not
    // end the transaction itself. Leaving the guard's scope ends it. The same SQL afterwards again
    // yields 0, so the behaviour depends only on whether a transaction is open.
    void getFieldCurrRaisesInsideATransaction()
    {
        QFETCH(QString, sql);
        QmTestFixture fx;
        {
            QmTransaction transaction;
            QVERIFY_THROWS_EXCEPTION(EQmBase, GetFieldCurr(sql));
            QVERIFY(InTransaction());   // left to the caller's guard
        }
        QVERIFY(!InTransaction());
        QCOMPARE(GetFieldCurr(sql).raw(), 0);
    }

    // Values come from the first column unless a field is named, and numbers come back as text
    // ("5", "12", "30"). FCode<31 leaves out row 40, and a NULL entry becomes "" while keeping its
    // place.
    void getStringList_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        const QString byCode = "Select FDesc, FCode from QmYp where FCode<? order by FCode";
        QTest::newRow("first column") << byCode << QVariantList{31} << "" << QStringList{"阿莫西林", "板蓝根", "感冒灵"};
        QTest::newRow("named column") << byCode << QVariantList{31} << "fcode" << QStringList{"5", "12", "30"};
        QTest::newRow("no rows") << byCode << QVariantList{0} << "" << QStringList{};
        QTest::newRow("null entry") << "Select NULL union all Select 'x'" << QVariantList{} << ""
                                    << QStringList{"", "x"};
    }
    void getStringList()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        QmTestFixture fx;
        fillDictionary();
        QCOMPARE(GetStringList(sql, args, field), expected);
        QCOMPARE(busyStatements(), 0);
    }

    // The comparison is equality on a bound value. So the partial "板蓝" finds nothing, and the
    // injection text is compared as one literal description that no row has.
    void recordExists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exists");
        QTest::newRow("row") << "板蓝根" << true;
        QTest::newRow("no row") << "板蓝" << false;
        QTest::newRow("quote and comment") << "O'Neil -- x" << true;
        QTest::newRow("injection attempt") << "x' or '1'='1" << false;
    }
    void recordExists()
    {
        QFETCH(QString, text);
        QFETCH(bool, exists);
        QmTestFixture fx;
        fillDictionary();
        QCOMPARE(RecordExists("Select FCode from QmYp where FDesc=?", {text}), exists);
        QCOMPARE(busyStatements(), 0);
    }

    // The stored text contains a quote, "--", ";" and a whole Delete statement. The row count
    // growing by exactly one shows it went in as a single value and no second statement ran. It is
    // then used as a bound key in both a Select and an Update.
    void runSqlStoresQuotesAndCommentsExactly()
    {
        QmTestFixture fx;
        fillDictionary();
        const int before = count("QmYp");
        const QString nasty = "it's -- not; a comment'); Delete From QmYp; --";
        RunSQL("Insert into QmYp (FCode,FDesc) values (?,?)", {99, nasty});
        QCOMPARE(count("QmYp"), before + 1);
        QCOMPARE(GetFieldStr("Select FDesc from QmYp where FCode=?", {99}), nasty);
        QCOMPARE(GetFieldInt("Select FCode from QmYp where FDesc=?", {nasty}), 99);
        RunSQL("Update QmYp set FPY=? where FDesc=?", {"a'b", nasty});
        QCOMPARE(GetFieldStr("Select FPY from QmYp where FCode=?", {99}), QStringLiteral("a'b"));
        QCOMPARE(GetFieldInt("Select count(*) from QmYp where FPY=?", {"a'b"}), 1);
    }

    // The tree gets a single root with the given caption, image role 1, selected role 1, and
    // expanded. Each row's first column becomes a child with image 0, in query order. Zero rows
    // leave the root alone.
    void fillTreeFromSql_data()
    {
        QTest::addColumn<int>("below");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("rows in order") << 31 << QStringList{"阿莫西林", "板蓝根", "感冒灵"};
        QTest::newRow("empty result: root alone") << 0 << QStringList{};
    }
    void fillTreeFromSql()
    {
        QFETCH(int, below);
        QFETCH(QStringList, children);
        QmTestFixture fx;
        fillDictionary();
        QTreeWidget tree;
        // This pre-existing item must be gone afterwards, so the check of exactly one top-level
        // item proves the tree was cleared first.
        new QTreeWidgetItem(&tree, {"old"});
        FillTreeFromSQL("Select FDesc, FCode from QmYp where FCode<? order by FCode", {below}, "全部类别", &tree);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree.topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("全部类别"));
        QCOMPARE(root->data(0, TreeImageIndexRole).toInt(), 1);
        QCOMPARE(root->data(0, TreeSelectedIndexRole).toInt(), 1);
        QCOMPARE(root->isExpanded(), true);
        QStringList got;
        for (int i = 0; i < root->childCount(); ++i) {
            got << root->child(i)->text(0);
            QCOMPARE(root->child(i)->data(0, TreeImageIndexRole).toInt(), 0);
        }
        QCOMPARE(got, children);
    }

    // The failing query raises before the tree is touched, so the "old" item is still the first
    // top-level item.
    void fillTreeFromSqlKeepsTheTreeOnFailure()
    {
        QmTestFixture fx;
        QTreeWidget tree;
        new QTreeWidgetItem(&tree, {"old"});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FillTreeFromSQL("Selec 1", {}, "全部", &tree));
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("old"));
    }

    // Names are matched regardless of case ("qmgys" empties QmGys). Only the listed tables are
    // emptied, so Qmjx keeps its one row.
    void clearTables()
    {
        QmTestFixture fx;
        fillDictionary();
        RunSQL("Insert into QmGys (FCode,FDesc) values (1,'x')");
        ClearTables({"QmYp", "qmgys"});
        QCOMPARE(count("QmYp"), 0);
        QCOMPARE(count("QmGys"), 0);
        QCOMPARE(count("Qmjx"), 1);
    }

    // An empty list must not issue any statement at all, not even a transaction around nothing.
    void clearTablesWithAnEmptyListRunsNothing()
    {
        QmTestFixture fx;
        QmSqlTrace trace;
        ClearTables({});
        QCOMPARE(trace.statements, QStringList{});
    }

    void clearTablesRefusesUnknownNamesBeforeDeleting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown table") << "NoSuchTable";
        QTest::newRow("SQL in the name") << "QmYp; Delete From QmSys";
        QTest::newRow("condition in the name") << "QmYp where 1=0 or 1";
        QTest::newRow("empty") << "";
    }
    // A bad name anywhere in the list stops the whole call before any Delete runs: QmYp, though
    // listed first and valid, still has its four rows.
    void clearTablesRefusesUnknownNamesBeforeDeleting()
    {
        QFETCH(QString, name);
        QmTestFixture fx;
        fillDictionary();
        QVERIFY_THROWS_EXCEPTION(EQmError, ClearTables({"QmYp", name}));
        QCOMPARE(count("QmYp"), 4);
    }

    // Closing twice is harmless, and the next read reconnects by itself, so callers need no
    // explicit reopen after CloseConnection.
    void closedConnectionOpensOnNextUse()
    {
        QmTestFixture fx;
        CloseConnection();
        QVERIFY(!FrmQmDmMain->Connected());
        CloseConnection();   // already closed: nothing to do
        QCOMPARE(GetFieldInt("Select 3"), 3);
        QVERIFY(FrmQmDmMain->Connected());
    }

    // Kinds are 1 description, 2 number, 3 pinyin, 4 wubi, 5 easy code, and 0 for no match.
    // Columns are tried in the order shown, stopping at the first hit. Fcode is tried only for
    // all-digit text ("012" included). For example, "amxl" tries FDesc, then FPy, and stops with
    // 3.
    void findDictKind_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("tested");   // columns in the order they were tried
        const QStringList all = {"FDesc", "Fcode", "FPy", "FWb", "FEc"};
        const QStringList noCode = {"FDesc", "FPy", "FWb", "FEc"};
        QTest::newRow("description") << "QmYp" << "阿莫西林" << 1 << all.mid(0, 1);
        QTest::newRow("digits: number before pinyin") << "QmYp" << "12" << 2 << all.mid(0, 2);
        QTest::newRow("digits with leading zero") << "QmYp" << "012" << 2 << all.mid(0, 2);
        QTest::newRow("digits matching nothing") << "QmYp" << "99" << 0 << all;
        QTest::newRow("letters never try the number") << "QmYp" << "amxl" << 3 << noCode.mid(0, 2);
        QTest::newRow("ab: wubi after pinyin") << "QmYp" << "ab" << 4 << noCode.mid(0, 3);
        QTest::newRow("easy code") << "QmYp" << "a1" << 5 << noCode;
        QTest::newRow("letter case ignored") << "QmYp" << "AMXL" << 3 << noCode.mid(0, 2);
        QTest::newRow("empty text matches nothing") << "QmYp" << "" << 0 << noCode;
        QTest::newRow("empty text checks the description first") << "Qmjx" << "" << 1 << noCode.mid(0, 1);
        // An unset text (a NULL read back, a cleared variable) is the empty text too.
        QTest::newRow("null text checks the description first")
            << "Qmjx" << QString() << 1 << noCode.mid(0, 1);
        QTest::newRow("quote and comment") << "QmYp" << "O'Neil -- x" << 1 << noCode.mid(0, 1);
        QTest::newRow("quote in a code") << "QmYp" << "on'--" << 3 << noCode.mid(0, 2);
        QTest::newRow("injection attempt") << "QmYp" << "' or 1=1 --" << 0 << noCode;
        QTest::newRow("table name any case") << "qmyp" << "板蓝根" << 1 << all.mid(0, 1);
    }
    // The trace must hold one statement per column tried, so the columns tried are both the exact
    // prefix expected and the only queries run.
    void findDictKind()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QStringList, tested);
        QmTestFixture fx;
        fillDictionary();
        QmSqlTrace trace;
        QCOMPARE(FindDictKind(table, text), kind);
        QCOMPARE(trace.testedColumns(), tested);
        QCOMPARE(trace.statements.size(), tested.size());
    }

    // The kind picks the single column to search. Kind 2 with letters or empty text runs nothing,
    // and kinds 0 and 6 run nothing and give "". Every other row runs exactly one statement, even
    // when it matches nothing.
    void getDictDesc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<int>("statements");
        QTest::newRow("by description") << "阿莫西林" << 1 << "阿莫西林" << 1;
        QTest::newRow("by number") << "12" << 2 << "板蓝根" << 1;
        QTest::newRow("number kind with letters runs nothing") << "ab" << 2 << "" << 0;
        QTest::newRow("number kind with empty text runs nothing") << "" << 2 << "" << 0;
        QTest::newRow("by pinyin") << "12" << 3 << "感冒灵" << 1;
        QTest::newRow("by wubi") << "sah" << 4 << "板蓝根" << 1;
        QTest::newRow("by easy code") << "a1" << 5 << "阿莫西林" << 1;
        QTest::newRow("no match") << "zz" << 3 << "" << 1;
        QTest::newRow("quote in a code") << "on'--" << 3 << "O'Neil -- x" << 1;
        QTest::newRow("kind 0") << "阿莫西林" << 0 << "" << 0;
        QTest::newRow("kind 6") << "阿莫西林" << 6 << "" << 0;
    }
    void getDictDesc()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, desc);
        QFETCH(int, statements);
        QmTestFixture fx;
        fillDictionary();
        QmSqlTrace trace;
        QCOMPARE(GetDictDesc("QmYp", text, kind), desc);
        QCOMPARE(trace.statements.size(), statements);
    }

    void dictionaryLookUpsRefuseUnknownTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("unknown") << "QmNoDict";
        QTest::newRow("condition in the name") << "QmYp where 1=1 --";
        QTest::newRow("empty") << "";
    }
    // An unknown name raises EQmError before any statement runs, even when paired with kind 9, so
    // the table check comes before the kind is considered.
    void dictionaryLookUpsRefuseUnknownTables()
    {
        QFETCH(QString, table);
        QmTestFixture fx;
        QmSqlTrace trace;
        QVERIFY_THROWS_EXCEPTION(EQmError, FindDictKind(table, "x"));
        QVERIFY_THROWS_EXCEPTION(EQmError, GetDictDesc(table, "x", 1));
        QVERIFY_THROWS_EXCEPTION(EQmError, GetDictDesc(table, "x", 9));
        QCOMPARE(trace.statements, QStringList{});
    }

    // SchemaTableNames must equal the shipped database's own tables, in creation (rowid) order and
    // without SQLite's internal ones. CheckTableName returns its argument unchanged for any letter
    // case.
    void checkedTableNamesAreTheShippedDatabasesTables()
    {
        QmTestFixture fx;
        const QStringList shipped =
            GetStringList("Select name from sqlite_master where type='table' and name not like 'sqlite%' "
                          "order by rowid");
        QCOMPARE(SchemaTableNames(), shipped);
        for (const QString &t : shipped) {
            QCOMPARE(CheckTableName(t), t);
            QCOMPARE(CheckTableName(t.toUpper()), t.toUpper());   // the caller's spelling is kept
        }
    }
};

// QTEST_MAIN supplies the application object that the QTreeWidget in the tree tests needs.
QTEST_MAIN(TstDbFunc)
#include "tst_dbfunc.moc"
