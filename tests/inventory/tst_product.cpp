// The catalogue's logic without windows: the code and id a new product gets,
// the required fields, writing a product through a live list, the delete
// guard, and the classification trees' statements and filters.
#include "QmBillKinds.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmProduct.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QTreeWidget>
#include <QtTest>

namespace {

void addProduct(qint64 id, const QString &code, const QString &name = "阿莫西林胶囊", const QString &mark = {})
{
    QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, FQmCl) values(?, ?, ?, ?)",
           {id, code, name, mark.isEmpty() ? QVariant() : QVariant(mark)});
}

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

void openList(TQmQuery &list)
{
    list.SetSQL("Select * from QmSpjk");
    list.Open();
}

// The stored product as "id|code|name|spec|unit|price|upper|lower|mark", NULLs as "<null>".
QString stored(qint64 id)
{
    const QVariantList r = row("select Fspid, Fszm, Fspmc, Fspgg, Fspdw, coalesce(FLsj, '<null>'), "
                               "coalesce(Fkcsx, '<null>'), coalesce(Fkcxx, '<null>'), coalesce(FQmCl, '<null>') "
                               "from QmSpjk where Fspid=?",
                               {id});
    QStringList texts;
    for (const QVariant &v : r)
        texts << v.toString();
    return texts.join('|');
}

} // namespace

class TstProduct : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- codes and ids ------------------------------------------------------------

    void proposedCode_data()
    {
        QTest::addColumn<QStringList>("products");   // "id code", the code may be missing
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<qint64>("nextId");
        QTest::newRow("empty catalogue") << QStringList{} << "10001" << qint64(1);
        QTest::newRow("after 10001") << QStringList{"1 10001"} << "10002" << qint64(2);
        QTest::newRow("9 becomes A") << QStringList{"4 10009"} << "1000A" << qint64(5);
        QTest::newRow("Z carries") << QStringList{"7 1000Z"} << "10010" << qint64(8);
        QTest::newRow("all Z wraps to zeros") << QStringList{"3 ZZZ"} << "000" << qint64(4);
        QTest::newRow("last character neither digit nor capital") << QStringList{"2 10-"} << "10-" << qint64(3);
        // The largest id decides, not the largest code nor the last row.
        QTest::newRow("largest id, not largest code") << QStringList{"90 10005", "12 19999"} << "10006" << qint64(91);
        // A stock split's product has no code: the proposal counts on from the
        // most recent product that has one.
        QTest::newRow("largest id without a code") << QStringList{"1 10001", "3 10004", "5"} << "10005" << qint64(6);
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
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<bool>("modifying");
        QTest::addColumn<QString>("column");   // empty: complete
        QTest::addColumn<QString>("message");
        QTest::newRow("complete") << QStringList{} << false << "" << "";
        QTest::newRow("add: code first") << QStringList{"Fszm", "Fspmc", "Fspgg"} << false << "Fszm" << "商品数字码不能为空！";
        QTest::newRow("add: name") << QStringList{"Fspmc", "Fspdw"} << false << "Fspmc" << "商品名称不能为空！";
        QTest::newRow("add: unit before spec") << QStringList{"Fspgg", "Fspdw"} << false << "Fspdw" << "商品单位不能为空！";
        QTest::newRow("add: spec") << QStringList{"Fspgg"} << false << "Fspgg" << "商品规格未能为空！";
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
        QCOMPARE(stored(42), QStringLiteral("42|20001|布洛芬缓释胶囊|0.3g*20粒|盒|12.5|<null>|0|<null>"));
        QCOMPARE(list.RecordCount(), 2);
        QCOMPARE(list.FieldByName("Fspid")->AsInteger(), 42);
        QCOMPARE(row("select Fspcd, Fpym, Fwbm, FSplb from QmSpjk where Fspid=42"),
                 (QVariantList{"中美天津史克制药有限公司", "BLFHSJN", "DWAXSEB", "西药"}));
        // Emptied, the catalogue still never gives an id twice.
        QmExec("delete from QmSpjk");
        list.Requery();
        WriteProduct(list, p, QmProductWrite::Insert);
        QCOMPARE(row("select Fspid from QmSpjk"), QVariantList{43});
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
        WriteProduct(list, p, QmProductWrite::Update);
        QCOMPARE(stored(7), QStringLiteral("7|20001|布洛芬缓释胶囊|0.3g*20粒|盒|12.5|200|5|拆零"));
        QCOMPARE(row("select Fycyp from QmSpjk where Fspid=7"), QVariantList{"1"});
    }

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
        QCOMPARE(p.size(), 23);
    }

    // A refused write leaves the table and the list as they were, with
    // nothing pending for a later scroll to post.
    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("insert refused") << true << "before insert";
        QTest::newRow("update refused") << false << "before update";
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
        const QString before = snapshot({"select * from QmSpjk order by Fspid"});
        TQmQuery list;
        openList(list);
        QmProduct p = sampleProduct();
        if (trigger.isEmpty())
            p["FLsj"] = "-";
        QVERIFY_THROWS_EXCEPTION(EQmBase, WriteProduct(list, p, inserting ? QmProductWrite::Insert : QmProductWrite::Update));
        QCOMPARE(list.State(), dsBrowse);
        QCOMPARE(list.RecordCount(), 2);
        QVERIFY(!InTransaction());
        list.Last();
        QCOMPARE(snapshot({"select * from QmSpjk order by Fspid"}), before);
    }

    // --- deleting ---------------------------------------------------------------------

    void productInUse_data()
    {
        QTest::addColumn<QString>("table");   // where a row names product 5; empty: nowhere
        QTest::addColumn<bool>("inUse");
        QTest::newRow("nowhere") << "" << false;
        QTest::newRow("stock row of quantity 0") << "T3_Spk" << true;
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
        QVERIFY(list.Locate("Fspid", 5));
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
        QVERIFY(!DeleteUnusedProduct(list));
    }

    // --- classification trees -----------------------------------------------------------

    void treeGroupsNonEmptyValues_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("overStock");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QStringList>("nodes");
        QTest::newRow("1 categories") << 1 << false << "商品类别" << QStringList{"中成药", "西药"};
        QTest::newRow("2 dosage forms") << 2 << false << "剂型" << QStringList{"片剂", "胶囊剂", "颗粒剂"};
        QTest::newRow("3 pharmacological classes") << 3 << false << "药理类别" << QStringList{"抗生素类"};
        QTest::newRow("4 units") << 4 << false << "计量单位" << QStringList{"瓶", "盒"};
        QTest::newRow("5 shelves") << 5 << false << "货位" << QStringList{"A-01"};
        // Only products with a stock row count; each batch once.
        QTest::newRow("2 over stock") << 2 << true << "剂型" << QStringList{"片剂", "胶囊剂"};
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
        const QmClassTreeMode *m = FindClassTreeMode(mode);
        QVERIFY(m);
        QTreeWidget tree;
        FillTreeFromSQL(ClassTreeSql(*m, overStock), {}, m->rootCaption, &tree);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *top = tree.topLevelItem(0);
        QCOMPARE(top->text(0), root);
        QStringList shown;
        for (int i = 0; i < top->childCount(); ++i)
            shown << top->child(i)->text(0);
        shown.sort();
        nodes.sort();
        QCOMPARE(shown, nodes);
    }

    void modesOutsideOneToFive()
    {
        for (int mode : {0, 6, -1})
            QVERIFY(!FindClassTreeMode(mode));
        QCOMPARE(ClassTreeModes().size(), size_t(5));
    }

    // Whatever a category holds filters as typed.
    void treeFilterQuotes_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "西药" << QStringList{"阿莫西林胶囊"};
        QTest::newRow("a quote") << "O'Brien's" << QStringList{"鱼油软胶囊"};
        QTest::newRow("quote and condition") << "x' or '1'='1" << QStringList{};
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
        list.SetFilter(ClassTreeFilter("FSplb", node));
        list.SetFiltered(true);
        QStringList shown;
        for (list.First(); !list.Eof(); list.Next())
            shown << list.FieldByName("Fspmc")->AsString();
        QCOMPARE(shown, names);
    }
};

QTEST_MAIN(TstProduct)
#include "tst_product.moc"
