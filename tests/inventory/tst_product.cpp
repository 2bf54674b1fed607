// The catalogue's logic without windows: the code and id a new product gets
// (never a deleted product's),
// the required fields, writing a product through a live list, the delete
// guard, and the classification trees' statements and filters.
#include "QmBillKinds.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmMessages.h"
#include "QmProduct.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTjRankKinds.h"

#include <QFile>
#include <QSqlQuery>
#include <QTreeWidget>
#include <sqlite3.h>
#include <QtTest>

namespace {

// Inserts a bare catalogue row with only id, code, name and split mark set; an empty mark is bound
// as a null QVariant, so the mark column is written as NULL, which stored() then shows as
// "<null>".
void addProduct(qint64 id, const QString &code, const QString &name = "阿莫西林胶囊", const QString &mark = {})
{
    QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, FQmCl) values(?, ?, ?, ?)",
           {id, code, name, mark.isEmpty() ? QVariant() : QVariant(mark)});
}

// Every column listed by ProductFields() is first set to an empty string, so the map holds a key
// for each field. The code, name, spec and unit that CheckProduct requires are then filled, along
// with several optional fields. Tests blank single keys of this product to reach each check.
QmProduct sampleProduct()
{
    QmProduct p;
    for (const QmProductField &f : ProductFields())
        p.insert(f.column, QString());
    p["Fszm"] = "20001";
    p["Fspmc"] = "布洛芬缓释胶囊";
    p["Fsptymc"] = "布洛芬";
    p["Fspgg"] = "0.3g*20粒";
    p["FSplb"] = "西药";
    p["Fspdw"] = "盒";
    p["FLsj"] = "12.5";
    p["Fkcsx"] = "200";
    p["Fkcxx"] = "10";
    p["Fspcd"] = "中美天津史克制药有限公司";
    p["Fpym"] = "BLFHSJN";
    p["Fwbm"] = "DWAXSEB";
    return p;
}

// The live list that WriteProduct, ReadProduct and DeleteUnusedProduct act on through its current
// record; it covers every row of the catalogue table.
void openList(TQmQuery &list)
{
    list.SetSQL("Select * from QmSpjk");
    list.Open();
}

// The stored product as "id|code|name|spec|unit|price|upper|lower|mark", NULLs as "<null>".
QString stored(qint64 id)
{
    // coalesce turns NULL into the text "<null>", so in the joined string a NULL differs from an
    // empty string or 0; insertTakesTheNextId expects "12.5|<null>|0|<null>" for price, upper
    // limit, lower limit and mark.
    const QVariantList r = row("select Fspid, Fszm, Fspmc, Fspgg, Fspdw, coalesce(FLsj, '<null>'), "
                               "coalesce(Fkcsx, '<null>'), coalesce(Fkcxx, '<null>'), coalesce(FQmCl, '<null>') "
                               "from QmSpjk where Fspid=?",
                               {id});
    QStringList texts;
    for (const QVariant &v : r)
        texts << v.toString();
    return texts.join('|');
}

// A copy of the database as an earlier version left it: no reversal links.
void dropNewColumns(const QString &file)
{
    // The copy is changed through sqlite3 directly on the file, not through the test's connection,
    // so the database in use keeps its columns.
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    for (const char *t : {"T2_CgrkdMx", "T2_CzdMx", "T2_YpBsMx"}) {
        // The index goes first because SQLite refuses to drop a column that an index still uses.
        const QByteArray sql = QByteArray("DROP INDEX IX_") + t + "_YDjID; ALTER TABLE " + t + " DROP COLUMN YDjID";
        // Any failure stops the whole run, so a partly altered copy never reaches RestoreDatabase.
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db));
    }
    sqlite3_close(db);
}

} // namespace

class TstProduct : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- codes and ids ------------------------------------------------------------

    void proposedCode_data()
    {
        // Each entry is split on a space; an entry that is a lone id, such as "5", leaves the code
        // empty.
        QTest::addColumn<QStringList>("products");   // "id code", the code may be missing
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<qint64>("nextId");
        QTest::newRow("empty catalogue") << QStringList{} << "10001" << qint64(1);
        QTest::newRow("after 10001") << QStringList{"1 10001"} << "10002" << qint64(2);
        // A final '9' steps to 'A', so codes count through 0-9 and then A-Z.
        QTest::newRow("9 becomes A") << QStringList{"4 10009"} << "1000A" << qint64(5);
        // A final 'Z' rolls back to '0' and carries one into the character before it: "1000Z"
        // becomes "10010".
        QTest::newRow("Z carries") << QStringList{"7 1000Z"} << "10010" << qint64(8);
        // When the carry runs off the front, no character is added, so "ZZZ" becomes "000" and the
        // length stays 3.
        QTest::newRow("all Z wraps to zeros") << QStringList{"3 ZZZ"} << "000" << qint64(4);
        // A last character outside 0-9 and A-Z is returned unchanged rather than stepped.
        QTest::newRow("last character neither digit nor capital") << QStringList{"2 10-"} << "10-" << qint64(3);
        // The largest id decides, not the largest code nor the last row.
        QTest::newRow("largest id, not largest code") << QStringList{"90 10005", "12 19999"} << "10006" << qint64(91);
        // A stock split's product has no code: the proposal counts on from the
        // most recent product that has one.
        QTest::newRow("largest id without a code") << QStringList{"1 10001", "3 10004", "5"} << "10005" << qint64(6);
        // With no coded product, the proposal falls back to 10001 as for an empty catalogue, while
        // the next id still counts on from the largest id, 5.
        QTest::newRow("no product with a code") << QStringList{"5"} << "10001" << qint64(6);
    }
    void proposedCode()
    {
        QFETCH(QStringList, products);
        QFETCH(QString, proposal);
        QFETCH(qint64, nextId);
        QmTestFixture fx;
        for (const QString &p : products)
            addProduct(p.section(' ', 0, 0).toLongLong(), p.section(' ', 1, 1));
        QCOMPARE(ProposeProductCode(), proposal);
        QCOMPARE(NextProductId(), nextId);
    }

    // --- checks -----------------------------------------------------------------------

    void requiredFields_data()
    {
        // Columns to blank. An entry that is itself only blanks is written into the name instead,
        // so whitespace-only text is tested as empty.
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<bool>("modifying");
        QTest::addColumn<QString>("column");   // empty: complete
        QTest::addColumn<QString>("message");
        QTest::newRow("complete") << QStringList{} << false << "" << "";
        // The checks run in the order code, name, unit, spec, and only the first gap is reported:
        // with code, name and spec empty, the code is named.
        QTest::newRow("add: code first") << QStringList{"Fszm", "Fspmc", "Fspgg"} << false << "Fszm" << "商品数字码不能为空！";
        QTest::newRow("add: name") << QStringList{"Fspmc", "Fspdw"} << false << "Fspmc" << "商品名称不能为空！";
        QTest::newRow("add: unit before spec") << QStringList{"Fspgg", "Fspdw"} << false << "Fspdw" << "商品单位不能为空！";
        QTest::newRow("add: spec") << QStringList{"Fspgg"} << false << "Fspgg" << "商品规格未能为空！";
        // Modifying reports different message text than adding (an ASCII "!" or no mark at all),
        // so each mode's text is compared exactly.
        QTest::newRow("mod: code") << QStringList{"Fszm"} << true << "Fszm" << "商品数字码不能为空!";
        QTest::newRow("mod: name") << QStringList{"Fspmc"} << true << "Fspmc" << "商品名称不能为空";
        QTest::newRow("mod: unit") << QStringList{"Fspdw"} << true << "Fspdw" << "商品单位不能为空";
        QTest::newRow("mod: spec") << QStringList{"Fspgg"} << true << "Fspgg" << "商品规格未能为空";
        QTest::newRow("blanks are empty") << QStringList{"  "} << false << "Fspmc" << "商品名称不能为空！";
        QTest::newRow("other fields are not required") << QStringList{"Fsptymc", "FLsj", "FSplb"} << true << "" << "";
    }
    void requiredFields()
    {
        QFETCH(QStringList, emptied);
        QFETCH(bool, modifying);
        QFETCH(QString, column);
        QFETCH(QString, message);
        QmProduct p = sampleProduct();
        for (const QString &c : emptied) {
            if (c.trimmed().isEmpty())
                p["Fspmc"] = c;
            else
                p[c] = QString();
        }
        // An empty result means the product passes. Otherwise it carries the first failing column
        // and the message to show.
        const auto gap = CheckProduct(p, modifying);
        QCOMPARE(gap.has_value(), !column.isEmpty());
        if (gap) {
            QCOMPARE(gap->column, column);
            QCOMPARE(gap->message, message);
        }
    }

    // --- writing ----------------------------------------------------------------------

    void insertTakesTheNextId()
    {
        QmTestFixture fx;
        addProduct(41, "10041", "维生素C片", "拆零");
        TQmQuery list;
        openList(list);
        QmProduct p = sampleProduct();
        p["Fkcsx"] = "";   // an empty number stores NULL ...
        p["Fkcxx"] = "";   // ... except the lower limit, written as a number
        WriteProduct(list, p, QmProductWrite::Insert);
        // Id 42 is the largest id, 41, plus one. The empty upper limit is stored as NULL and the
        // empty lower limit as 0. The split mark of the existing row is not carried over, so it
        // stays NULL.
        QCOMPARE(stored(42), QStringLiteral("42|20001|布洛芬缓释胶囊|0.3g*20粒|盒|12.5|<null>|0|<null>"));
        // The written product joins the list beside the existing row, and becomes its current
        // record with the assigned id.
        QCOMPARE(list.RecordCount(), 2);
        QCOMPARE(list.FieldByName("Fspid")->AsInteger(), 42);
        QCOMPARE(row("select Fspcd, Fpym, Fwbm, FSplb from QmSpjk where Fspid=42"),
                 (QVariantList{"中美天津史克制药有限公司", "BLFHSJN", "DWAXSEB", "西药"}));
        // Emptied, the catalogue still never gives an id twice.
        QmExec("delete from QmSpjk");
        // The list is requeried so it no longer holds the deleted row before the next write.
        list.Requery();
        WriteProduct(list, p, QmProductWrite::Insert);
        // 43, not 1: emptying the table does not bring ids back down, because the next id is not
        // worked out from the rows that remain.
        QCOMPARE(row("select Fspid from QmSpjk"), QVariantList{43});
    }

    // The newest product deleted, a new one never takes its id, so nothing
    // the deleted one left (a stock row and its prices, a shortage
    // registration, receipts in the statistics) passes to the new one: not
    // when the deleted one left nothing, not in a database of an earlier
    // version (no counter), not after an older copy is restored.
    void idsAreNeverGivenAgain_data()
    {
        QTest::addColumn<QString>("left");       // what product 3 left behind
        QTest::addColumn<QString>("database");   // "", "earlier" or "restored"
        QTest::addColumn<qint64>("newId");
        QTest::newRow("nothing left behind") << "" << "" << qint64(4);
        QTest::newRow("a stock row at its prices") << "stock" << "" << qint64(4);
        QTest::newRow("a shortage registration") << "shortage" << "" << qint64(4);
        QTest::newRow("a posted receipt") << "receipt" << "" << qint64(4);
        // The counter row is removed and a stock row names id 7. The expected 8 shows that,
        // without the counter, the next id also goes past the largest id a stock row names.
        QTest::newRow("an earlier database, a stock row of 7") << "stock 7" << "earlier" << qint64(8);
        // The copy was taken when ids 1 and 2 were the newest. Restoring it still yields 4, so the
        // restore does not bring back the copy's lower count.
        QTest::newRow("an older copy restored") << "" << "restored" << qint64(4);
        QTest::newRow("an older copy of an earlier version restored") << "" << "restored earlier" << qint64(4);
    }
    void idsAreNeverGivenAgain()
    {
        QFETCH(QString, left);
        QFETCH(QString, database);
        QFETCH(qint64, newId);
        QmTestFixture fx;
        // Captures the messages shown, so the restore can be checked to raise no warning.
        QmScriptedMessages messages;
        TQmQuery list;
        openList(list);
        QmProduct p = sampleProduct();
        // Two inserts through the list take ids 1 and 2.
        for (const char *name : {"阿莫西林胶囊", "复方甘草片"}) {
            p["Fspmc"] = QString::fromUtf8(name);
            WriteProduct(list, p, QmProductWrite::Insert);
        }
        const QString older = fx.appPath() + "older.dtd";
        // The copy is taken before product 3 exists, so the rows it holds name only ids 1 and 2.
        if (database.startsWith("restored")) {
            // SQLite's VACUUM INTO writes a complete copy of the open database to the named file.
            QmExec("VACUUM INTO ?", {older});
            if (database.endsWith("earlier"))
                dropNewColumns(older);
        }
        p["Fspmc"] = "西洋参";
        WriteProduct(list, p, QmProductWrite::Insert);
        QCOMPARE(list.FieldByName("Fspid")->AsInteger(), 3);
        // WriteProduct left product 3 as the current record. Nothing names it yet, so the delete
        // goes through and returns true.
        QVERIFY(DeleteUnusedProduct(list));   // the current record is the new one
        QCOMPARE(row("select count(*) from QmSpjk where Fspid=3"), QVariantList{0});
        // What a list read before the delete could still write for it.
        const qint64 oldId = left == "stock 7" ? 7 : 3;
        if (left.startsWith("stock"))
            QmExec("insert into T3_Spk(SPID, PH, Kcsl, Cbj, Lsj) values(?, 'X2405', 30, 45, 60)", {oldId});
        else if (left == "shortage")
            QmExec("insert into T3_YpQyDj(FSpid, FSL) values(3, 5)");
        else if (left == "receipt") {
            QmExec("insert into T2_Cgrkd(DjID, Djrq, State) values('RK202405200001', '2024.05.20', '登帐')");
            QmExec("insert into T2_CgrkdMx(DjID, xh, SPID, Fspmc, SL, Gje, Lse) "
                   "values('RK202405200001', 1, 3, '西洋参', 30, 1350, 1800)");
        }
        // Removing the QmSys row keyed 'QmSpjk_Fspid' makes the database look like one without the
        // id counter.
        if (database == "earlier")
            QmExec("delete from QmSys where FCode='QmSpjk_Fspid'");
        else if (database.startsWith("restored")) {
            // No warning may appear, and the reversal-link column must exist afterwards even when
            // the copy was made without it.
            RestoreDatabase(older);
            QCOMPARE(messages.texts(QmMsgKind::Warning), QStringList());
            QCOMPARE(row("select count(*) from pragma_table_info('T2_CgrkdMx') where name='YDjID'"), QVariantList{1});
            // The table's rows were replaced by the restore, so the list is read again before
            // writing.
            list.Requery();
        }

        // Checked before the write as well as by the id the write then assigns.
        QCOMPARE(NextProductId(), newId);
        p["Fspmc"] = "布洛芬缓释胶囊";
        WriteProduct(list, p, QmProductWrite::Insert);
        QCOMPARE(list.FieldByName("Fspid")->AsLargeInt(), newId);
        QCOMPARE(row("select Fspmc from QmSpjk where Fspid=?", {newId}), QVariantList{"布洛芬缓释胶囊"});
        // The new product has nothing of the old one's.
        QCOMPARE(row("select count(*) from T3_Spk where SPID=?", {newId}), QVariantList{0});
        QCOMPARE(row("select count(*) from T3_YpQyDj where FSpid=?", {newId}), QVariantList{0});
        // Rows left under the old id stay there: they are neither moved to the new product nor
        // removed.
        QCOMPARE(row("select count(*) from T3_Spk where SPID=?", {oldId}), QVariantList{left.startsWith("stock") ? 1 : 0});
        QCOMPARE(row("select count(*) from T3_YpQyDj where FSpid=3"), QVariantList{left == "shortage" ? 1 : 0});
        // The purchase ranking names no product for the old id's receipt.
        const QmTjWhere where = QmTjPeriodWhere("2024.05.01", "2024.05.31");
        QSqlQuery ranking =
            QmExec(QmTjRankStatement(QmTjRankKindOf(QmTjRankId::Cgrktj), where.sql, QmTjRankSort::Quantity), where.params);
        QStringList ranked;
        while (ranking.next())
            ranked << ranking.value("SPid").toString() + u':' + ranking.value("Fspmc").toString();
        // The receipt ranks as "3:", the old id with an empty name, because no catalogue row has
        // id 3 any more.
        QCOMPARE(ranked, left == "receipt" ? QStringList{"3:"} : QStringList());
    }

    // A modified product keeps its id and its split mark.
    void updateKeepsIdAndMark()
    {
        QmTestFixture fx;
        addProduct(7, "10007", "维生素C片", "拆零");
        QmExec("update QmSpjk set Fycyp='1' where Fspid=7");
        TQmQuery list;
        openList(list);
        QmProduct p = sampleProduct();
        p["Fkcxx"] = "5";
        // The update lands on the list's current record, the only row, id 7. The sample's code
        // 20001 replaces 10007, but the id and the mark 拆零 stay.
        WriteProduct(list, p, QmProductWrite::Update);
        QCOMPARE(stored(7), QStringLiteral("7|20001|布洛芬缓释胶囊|0.3g*20粒|盒|12.5|200|5|拆零"));
        // Fycyp, set outside the product map, still holds '1' after the update.
        QCOMPARE(row("select Fycyp from QmSpjk where Fspid=7"), QVariantList{"1"});
    }

    // ReadProduct trims names, spec and maker but not the code or category. Stored numbers read as
    // text without needless decimals, so 4.0 becomes "4".
    void readTrimsAndWholeNumbers()
    {
        QmTestFixture fx;
        QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, Fspgg, Fspcd, FSplb, FLsj, Fkcxx, Fkcsx) "
               "values(3, ' 10003 ', '  阿司匹林肠溶片 ', ' 100mg*30片', ' 拜耳医药 ', ' 西药 ', 15.8, 4.0, 120)");
        TQmQuery list;
        openList(list);
        const QmProduct p = ReadProduct(list);
        QCOMPARE(p["Fspmc"], QStringLiteral("阿司匹林肠溶片"));
        QCOMPARE(p["Fspgg"], QStringLiteral("100mg*30片"));
        QCOMPARE(p["Fspcd"], QStringLiteral("拜耳医药"));
        // Codes and categories as they stand.
        QCOMPARE(p["Fszm"], QStringLiteral(" 10003 "));
        QCOMPARE(p["FSplb"], QStringLiteral(" 西药 "));
        QCOMPARE(p["FLsj"], QStringLiteral("15.8"));
        QCOMPARE(p["Fkcxx"], QStringLiteral("4"));
        QCOMPARE(p["Fkcsx"], QStringLiteral("120"));
        // The exact entry count catches a field added to or dropped from what ReadProduct returns.
        QCOMPARE(p.size(), 23);
    }

    // A refused write leaves the table and the list as they were, with
    // nothing pending for a later scroll to post.
    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("trigger");
        // A trigger raises an abort before the insert or update, so the database itself refuses
        // the write.
        QTest::newRow("insert refused") << true << "before insert";
        QTest::newRow("update refused") << false << "before update";
        // With no trigger, a price of "-" makes the write throw before the database refuses
        // anything.
        QTest::newRow("not a number") << true << "";
    }
    void failedWriteLeavesNothing()
    {
        QFETCH(bool, inserting);
        QFETCH(QString, trigger);
        QmTestFixture fx;
        addProduct(1, "10001");
        addProduct(2, "10002", "板蓝根颗粒");
        if (!trigger.isEmpty())
            QmExec(QString("create trigger Locked %1 on QmSpjk begin select raise(abort, '商品档案已锁定'); end").arg(trigger));
        // Every column of every row, in id order, for comparison after the failed write.
        const QString before = snapshot({"select * from QmSpjk order by Fspid"});
        TQmQuery list;
        openList(list);
        QmProduct p = sampleProduct();
        if (trigger.isEmpty())
            p["FLsj"] = "-";
        QVERIFY_THROWS_EXCEPTION(EQmBase, WriteProduct(list, p, inserting ? QmProductWrite::Insert : QmProductWrite::Update));
        // The list is back in browse state, not left in insert or edit mode.
        QCOMPARE(list.State(), dsBrowse);
        QCOMPARE(list.RecordCount(), 2);
        QVERIFY(!InTransaction());
        // Scrolling would post any edit still pending, so the snapshot taken after it shows
        // nothing was posted.
        list.Last();
        QCOMPARE(snapshot({"select * from QmSpjk order by Fspid"}), before);
    }

    // --- deleting ---------------------------------------------------------------------

    void productInUse_data()
    {
        QTest::addColumn<QString>("table");   // where a row names product 5; empty: nowhere
        QTest::addColumn<bool>("inUse");
        QTest::newRow("nowhere") << "" << false;
        // Any stock row counts as use, even one at quantity 0.
        QTest::newRow("stock row of quantity 0") << "T3_Spk" << true;
        // One row per bill kind: a line in any bill kind's line table that names the product
        // counts as use.
        for (const QmBillKind &kind : BillKinds())
            QTest::addRow("line of %s", qPrintable(kind.lineTable)) << kind.lineTable << true;
        // The register only asks for it; it holds no stock and no bill.
        QTest::newRow("shortage register") << "T3_YpQyDj" << false;
    }
    void productInUse()
    {
        QFETCH(QString, table);
        QFETCH(bool, inUse);
        QmTestFixture fx;
        addProduct(4, "10004", "甘草片");
        addProduct(5, "10005", "复方甘草片");
        addProduct(6, "10006", "甘草合剂");
        // Other products' rows everywhere.
        QmExec("insert into T3_Spk(SPID, PH, Kcsl) values(4, 'A1', 3), (6, 'A1', 0)");
        QmExec("insert into T2_CgrkdMx(DjID, xh, SPID) values('RK202405200001', 1, 6)");
        if (table == "T3_Spk")
            QmExec("insert into T3_Spk(SPID, PH, Kcsl) values(5, 'B20240301', 0)");
        else if (table == "T3_YpQyDj")
            QmExec("insert into T3_YpQyDj(FSpid, FSL) values(5, 2)");
        else if (!table.isEmpty())
            QmExec(QString("insert into %1(DjID, xh, SPID) values('XX202405200001', 1, 5)").arg(table));
        QCOMPARE(ProductInUse(5), inUse);

        TQmQuery list;
        openList(list);
        // Makes product 5 the current record, which DeleteUnusedProduct acts on.
        QVERIFY(list.Locate("Fspid", 5));
        // A product in use is refused, returning false and leaving both the table row and the list
        // record in place.
        QCOMPARE(DeleteUnusedProduct(list), !inUse);
        QCOMPARE(row("select count(*) from QmSpjk where Fspid=5"), QVariantList{inUse ? 1 : 0});
        QCOMPARE(list.RecordCount(), inUse ? 3 : 2);
        QVERIFY(!InTransaction());
    }

    void deleteOnEmptyListDoesNothing()
    {
        QmTestFixture fx;
        TQmQuery list;
        openList(list);
        // An empty list has no current record, so nothing is deleted and false is returned.
        QVERIFY(!DeleteUnusedProduct(list));
    }

    // --- classification trees -----------------------------------------------------------

    void treeGroupsNonEmptyValues_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("overStock");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QStringList>("nodes");
        // Products 1 and 2 are 西药 and product 3 is 中成药. Product 4's empty category gives no node,
        // and a value shared by two products gives one node.
        QTest::newRow("1 categories") << 1 << false << "商品类别" << QStringList{"中成药", "西药"};
        QTest::newRow("2 dosage forms") << 2 << false << "剂型" << QStringList{"片剂", "胶囊剂", "颗粒剂"};
        // The '' of product 2 and the NULLs of products 3 and 4 are left out, leaving one class.
        QTest::newRow("3 pharmacological classes") << 3 << false << "药理类别" << QStringList{"抗生素类"};
        QTest::newRow("4 units") << 4 << false << "计量单位" << QStringList{"瓶", "盒"};
        QTest::newRow("5 shelves") << 5 << false << "货位" << QStringList{"A-01"};
        // Only products with a stock row count; each batch once.
        QTest::newRow("2 over stock") << 2 << true << "剂型" << QStringList{"片剂", "胶囊剂"};
        // Both products with stock are 西药, so only one node remains.
        QTest::newRow("1 over stock") << 1 << true << "商品类别" << QStringList{"西药"};
    }
    void treeGroupsNonEmptyValues()
    {
        QFETCH(int, mode);
        QFETCH(bool, overStock);
        QFETCH(QString, root);
        QFETCH(QStringList, nodes);
        QmTestFixture fx;
        QmExec("insert into QmSpjk(Fspid, Fspmc, FSplb, Fjx, FYllb, Fspdw, Fhw) values"
               "(1, '阿莫西林胶囊', '西药', '胶囊剂', '抗生素类', '盒', 'A-01'),"
               "(2, '阿司匹林肠溶片', '西药', '片剂', '', '盒', NULL),"
               "(3, '板蓝根颗粒', '中成药', '颗粒剂', NULL, '盒', ''),"
               "(4, '复方甘草口服溶液', '', NULL, NULL, '瓶', NULL)");
        QmExec("insert into T3_Spk(SPID, PH, Kcsl) values(1, 'A', 5), (1, 'B', 0), (2, 'C', 3)");
        // Returns null for a mode it does not know, which modesOutsideOneToFive checks.
        const QmClassTreeMode *m = FindClassTreeMode(mode);
        QVERIFY(m);
        QTreeWidget tree;
        // The mode's statement fills one top item, captioned with the mode's root caption, holding
        // one child per value.
        FillTreeFromSQL(ClassTreeSql(*m, overStock), {}, m->rootCaption, &tree);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *top = tree.topLevelItem(0);
        QCOMPARE(top->text(0), root);
        QStringList shown;
        for (int i = 0; i < top->childCount(); ++i)
            shown << top->child(i)->text(0);
        // Both lists are sorted, so only which nodes appear is compared, not their order.
        shown.sort();
        nodes.sort();
        QCOMPARE(shown, nodes);
    }

    void modesOutsideOneToFive()
    {
        for (int mode : {0, 6, -1})
            QVERIFY(!FindClassTreeMode(mode));
        // Exactly five modes exist, numbered 1 to 5.
        QCOMPARE(ClassTreeModes().size(), size_t(5));
    }

    // Whatever a category holds filters as typed.
    void treeFilterQuotes_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "西药" << QStringList{"阿莫西林胶囊"};
        // The quotes in the value must match row 2's stored text exactly.
        QTest::newRow("a quote") << "O'Brien's" << QStringList{"鱼油软胶囊"};
        // Text holding quotes and an or clause is matched as one literal value, so it shows no row
        // rather than all three.
        QTest::newRow("quote and condition") << "x' or '1'='1" << QStringList{};
        // '*' is taken as an ordinary character, so it matches neither 中成药 nor any other row.
        QTest::newRow("a wildcard is a character") << "中*" << QStringList{};
    }
    void treeFilterQuotes()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, names);
        QmTestFixture fx;
        QmExec("insert into QmSpjk(Fspid, Fspmc, FSplb) values(1, '阿莫西林胶囊', '西药'), "
               "(2, '鱼油软胶囊', 'O''Brien''s'), (3, '板蓝根颗粒', '中成药')");
        TQmQuery list;
        openList(list);
        // ClassTreeFilter builds the list filter for the column and value given.
        list.SetFilter(ClassTreeFilter("FSplb", node));
        list.SetFiltered(true);
        QStringList shown;
        for (list.First(); !list.Eof(); list.Next())
            shown << list.FieldByName("Fspmc")->AsString();
        QCOMPARE(shown, names);
    }
};

// QTEST_MAIN runs each private slot as a test, with each _data slot's rows fed through QFETCH. The
// moc include is needed because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TstProduct)
#include "tst_product.moc"
