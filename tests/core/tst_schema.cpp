// The shipped database against its data contract: every table and column with its
// declared type, keys and defaults, and the three ways SQLite would part from the
// data rules if the declarations slipped: integer arithmetic on integral money
// and quantities, NULL arithmetic on counters without a default, and case-sensitive
// comparison of text keys.
#include "QmDmMain.h"
#include "QmTestFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Column
{
    const char *name;
    const char *type;    // declared type, exactly
    bool notNull;
    const char *dflt;    // default expression, nullptr for none
    bool nocase;         // compares without regard to case
    int pk;              // position in the primary key, 0 when not part of it
};

struct ExpectedColumn
{
    QString table;
    Column column;
};

// Types are compared elsewhere by qstrcmp on content, so these pointers need not be the ones
// stored in a Column.
constexpr const char *Txt = "TEXT";
constexpr const char *Int = "INTEGER";
constexpr const char *Real = "REAL";
constexpr const char *Dbl = "DOUBLE";

// Column families shared by several tables.
const std::vector<Column> SettingsColumns = {
    {"FCode", Txt, false, nullptr, true, 0},
    {"FType", Txt, false, nullptr, true, 0},
    {"FValue", Txt, false, nullptr, false, 0},
};

// Each bill master is keyed by a NOT NULL bill number that compares without case.
const std::vector<Column> MasterColumns = {
    {"DjID", Txt, true, nullptr, true, 1},
    {"Djrq", Txt, false, nullptr, false, 0},
    {"Djfs", Txt, false, nullptr, false, 0},
    {"Vender", Txt, false, nullptr, true, 0},
    {"PenNum", Int, false, "0", false, 0},
    {"SlSum", Real, false, "0", false, 0},
    {"GjeSum", Real, false, "0", false, 0},
    {"LseSum", Real, false, "0", false, 0},
    {"CGY", Txt, false, nullptr, true, 0},
    {"czy", Txt, false, nullptr, true, 0},
    {"State", Txt, false, nullptr, true, 0},
    {"Shy", Txt, false, nullptr, false, 0},
    {"BeiZhu", Txt, false, nullptr, false, 0},
};

// Line columns carry no key and no NOT NULL; DjID compares without case so lines match their bill
// however the number is typed.
const std::vector<Column> LineColumns = {
    {"DjID", Txt, false, nullptr, true, 0},
    {"xh", Int, false, nullptr, false, 0},
    {"SPID", Int, false, nullptr, false, 0},
    {"Fspmc", Txt, false, nullptr, false, 0},
    {"FSpGG", Txt, false, nullptr, false, 0},
    {"SL", Dbl, false, "0", false, 0},
    {"Gjj", Real, false, "0", false, 0},
    {"Gje", Real, false, "0", false, 0},
    {"Lsj", Real, false, "0", false, 0},
    {"Lse", Real, false, "0", false, 0},
    {"PH", Txt, false, nullptr, true, 0},
    {"XqText", Txt, false, nullptr, false, 0},
    {"ZLQK", Txt, false, nullptr, false, 0},
    {"Jybgs", Txt, false, nullptr, false, 0},
};

const std::vector<Column> DictColumns = {
    {"FCode", Int, false, nullptr, false, 0},
    {"FDesc", Txt, false, nullptr, true, 0},
    {"FPY", Txt, false, nullptr, true, 0},
    {"FWB", Txt, false, nullptr, true, 0},
    {"FEC", Txt, false, nullptr, true, 0},
};

// Each master table has a line table named by adding "Mx", built by lineTables().
const QStringList MasterTables = {"T2_Cgrkd", "T2_YpLsCk", "T2_Czd", "T2_YpBs", "T2_YpPd", "T2_YpDj", "T2_YpCl"};
const QStringList DictTables = {"QmYp", "QmYl", "Qmhw", "Qmjx", "QmJldw", "QmPzWh",
                                "QmGys", "QmSCyw", "QmYpBs", "QmJsfs", "QmLpDh", "Qmzlzk"};

QStringList lineTables()
{
    QStringList out;
    for (const QString &m : MasterTables)
        out << QString(m + "Mx");
    return out;
}

// The one table of expected columns, in table order.
const std::vector<ExpectedColumn> &expectedColumns()
{
    // Built once on first use; the order of the add calls fixes the table order seen by
    // expectedTables() and the test rows. A table can appear in several add calls, as T2_YpLsCk
    // and QmLpDh do, so consumers filter by table name rather than relying on adjacent entries.
    static const std::vector<ExpectedColumn> all = [] {
        std::vector<ExpectedColumn> out;
        auto add = [&out](const QString &table, const std::vector<Column> &cols) {
            for (const Column &c : cols)
                out.push_back({table, c});
        };
        add("QmSys", SettingsColumns);
        add("QmHelp", SettingsColumns);
        add("QmUser", {
            {"FUserCode", Txt, true, nullptr, true, 1},
            {"FUserName", Txt, false, nullptr, false, 0},
            {"FPassword", Txt, false, nullptr, false, 0},
            {"FManager", Txt, false, nullptr, false, 0},
            {"FMemo", Txt, false, nullptr, false, 0},
        });
        add("QmUserLog", {
            {"id", Int, false, nullptr, false, 1},
            {"FUserCode", Txt, false, nullptr, true, 0},
            {"FUserName", Txt, false, nullptr, false, 0},
            {"FModelName", Txt, false, nullptr, false, 0},
            {"FDate", Txt, false, nullptr, false, 0},
            {"FTime", Txt, false, nullptr, false, 0},
            {"FComputer", Txt, false, nullptr, false, 0},
            {"FIP", Txt, false, nullptr, false, 0},
        });
        add("QmPrintMode", {
            {"id", Int, false, nullptr, false, 1},
            {"PrintID", Txt, false, nullptr, true, 0},
            {"PrintName", Txt, false, nullptr, false, 0},
            {"FileName", Txt, false, nullptr, false, 0},
            {"Memo", Txt, false, nullptr, false, 0},
            {"IsSys", Txt, false, nullptr, false, 0},
            {"Flag", Txt, false, nullptr, true, 0},
        });
        add("QmSpjk", {
            {"Fspid", Int, false, nullptr, false, 1},
            {"Fszm", Txt, false, nullptr, true, 0},
            {"Fpym", Txt, false, nullptr, true, 0},
            {"Fwbm", Txt, false, nullptr, true, 0},
            {"Fspmc", Txt, false, nullptr, false, 0},
            {"Fsptymc", Txt, false, nullptr, false, 0},
            {"Fspgg", Txt, false, nullptr, false, 0},
            {"Fspcd", Txt, false, nullptr, false, 0},
            {"Fpzwh", Txt, false, nullptr, false, 0},
            {"FSplb", Txt, false, nullptr, true, 0},
            {"Fspdw", Txt, false, nullptr, true, 0},
            {"Fspcldw", Txt, false, nullptr, false, 0},
            {"FLsj", Real, false, "0", false, 0},
            {"FClsj", Real, false, "0", false, 0},
            {"FClxs", Dbl, false, "0", false, 0},
            {"Fzhjj", Real, false, "0", false, 0},
            {"Fjqj", Real, false, "0", false, 0},
            {"Fjx", Txt, false, nullptr, true, 0},
            {"Fhw", Txt, false, nullptr, true, 0},
            {"FYllb", Txt, false, nullptr, true, 0},
            {"Fkcsx", Dbl, false, "0", false, 0},
            {"Fkcxx", Dbl, false, "0", false, 0},
            {"FCflx", Txt, false, nullptr, false, 0},
            {"Fspnm", Txt, false, nullptr, true, 0},
            {"FQmCl", Txt, false, nullptr, false, 0},
            {"Fycyp", Txt, false, nullptr, false, 0},
        });
        add("T3_Spk", {
            {"SPID", Int, false, nullptr, false, 0},
            {"PH", Txt, false, nullptr, true, 0},
            {"Cbj", Real, true, "0", false, 0},
            {"Lsj", Real, false, "0", false, 0},
            {"Kcsl", Dbl, true, "0", false, 0},
            {"Rksl", Dbl, false, "0", false, 0},
            {"Cksl", Dbl, false, "0", false, 0},
            {"Qtsl", Dbl, false, "0", false, 0},
            {"Sysl", Dbl, false, "0", false, 0},
            {"Jzsl", Dbl, false, "0", false, 0},
            {"XqText", Txt, false, nullptr, false, 0},
        });
        add("T3_YpQyDj", {
            {"FSpid", Int, false, nullptr, false, 0},
            {"FSL", Dbl, false, "0", false, 0},
        });
        for (const QString &m : MasterTables)
            add(m, MasterColumns);
        // Columns only the retail checkout bill has, on top of the shared master columns.
        add("T2_YpLsCk", {
            {"KhXz", Txt, false, nullptr, true, 0},
            {"DjTime", Txt, false, nullptr, false, 0},
        });
        for (const QString &l : lineTables())
            add(l, LineColumns);
        // The bill a reversal line reverses, on the kinds that have a reversal.
        for (const char *l : {"T2_CgrkdMx", "T2_CzdMx", "T2_YpBsMx"})
            add(l, {{"YDjID", Txt, false, nullptr, true, 0}});
        add("T2_YpLsCkMx", {
            {"Yhj", Real, false, "0", false, 0},
            {"Yhe", Real, false, "0", false, 0},
        });
        add("T2_YpClMx", {
            {"FSpDw", Txt, false, nullptr, false, 0},
            {"FCldw", Txt, false, nullptr, false, 0},
            {"FKcsl", Dbl, false, "0", false, 0},
            {"FClxs", Dbl, false, "0", false, 0},
            {"FClgg", Txt, false, nullptr, false, 0},
            {"FMemo", Txt, false, nullptr, false, 0},
        });
        add("T2_YphyGl", {
            {"FHybh", Txt, false, nullptr, true, 0},
            {"Fname", Txt, false, nullptr, true, 0},
            {"Fpym", Txt, false, nullptr, true, 0},
            {"Fwbm", Txt, false, nullptr, true, 0},
            {"FJe", Real, false, "0", false, 0},
            {"Fjf", Dbl, false, "0", false, 0},
            {"Ftel", Txt, false, nullptr, false, 0},
            {"Fadd", Txt, false, nullptr, false, 0},
            {"FBz", Txt, false, nullptr, false, 0},
            {"FHytm", Txt, false, nullptr, true, 0},
            {"FBx", Txt, false, nullptr, false, 0},
            {"FOper", Txt, false, nullptr, false, 0},
            {"Fdate", Txt, false, nullptr, false, 0},
        });
        add("T2_YphyDHLP", {
            {"FDate", Txt, false, nullptr, false, 0},
            {"FHybh", Txt, false, nullptr, true, 0},
            {"Fname", Txt, false, nullptr, false, 0},
            {"FBx", Txt, false, nullptr, false, 0},
            {"FKjjf", Dbl, false, "0", false, 0},
            {"FSyJf", Dbl, false, "0", false, 0},
            {"FDhlp", Txt, false, nullptr, false, 0},
            {"FOper", Txt, false, nullptr, false, 0},
        });
        for (const QString &d : DictTables)
            add(d, DictColumns);
        // QmLpDh gets the shared dictionary columns plus its own key column.
        add("QmLpDh", {{"ID", Int, false, nullptr, false, 1}});
        return out;
    }();
    return all;
}

// Tables in order of first appearance in expectedColumns(), each listed once.
QStringList expectedTables()
{
    QStringList out;
    for (const ExpectedColumn &e : expectedColumns())
        if (!out.contains(e.table))
            out << e.table;
    return out;
}

// A failed prepare or exec only logs a warning and still returns the query, so callers see no rows
// rather than a test failure at this point.
QSqlQuery run(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(QmDb());
    if (!q.prepare(sql))
        qWarning().noquote() << sql << q.lastError().text();
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qWarning().noquote() << sql << q.lastError().text();
    return q;
}

// First column of the first row, or a null QVariant when there is no row; toInt() on that gives 0.
QVariant scalar(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = run(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

struct ColumnInfo
{
    QString name, type, dflt;
    bool notNull = false;
    int pk = 0;
};

// Table names below always come from the fixed lists of this file.
QList<ColumnInfo> tableInfo(const QString &table)
{
    QList<ColumnInfo> out;
    QSqlQuery q = run("PRAGMA table_info(" + table + ")");
    while (q.next())
        out << ColumnInfo{q.value("name").toString(), q.value("type").toString(),
                          q.value("dflt_value").toString(), q.value("notnull").toInt() != 0,
                          q.value("pk").toInt()};
    return out;
}

struct IndexInfo
{
    QString name;
    bool unique = false;
    QString origin;       // "c" created, "u" UNIQUE constraint, "pk" primary key
    QStringList columns;  // lower case, in key order
};

// Lists the table's indexes first, then asks index_info for each one's columns; automatic indexes
// from PRIMARY KEY or UNIQUE constraints appear here too.
QList<IndexInfo> indexes(const QString &table)
{
    QList<IndexInfo> out;
    QSqlQuery list = run("PRAGMA index_list(" + table + ")");
    while (list.next())
        out << IndexInfo{list.value("name").toString(), list.value("unique").toInt() != 0,
                         list.value("origin").toString(), {}};
    for (IndexInfo &ix : out) {
        // The index name is double-quoted so names with unusual characters still parse.
        QSqlQuery cols = run("PRAGMA index_info(\"" + ix.name + "\")");
        while (cols.next())
            ix.columns << cols.value("name").toString().toLower();
    }
    return out;
}

QStringList lowered(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << n.toLower();
    return out;
}

// The definition text of one column in the table's CREATE statement.
QString columnDefinition(const QString &table, const QString &column)
{
    const QString sql = scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                               {table}).toString();
    const QString body = sql.mid(sql.indexOf(u'(') + 1, sql.lastIndexOf(u')') - sql.indexOf(u'(') - 1);
    int depth = 0;
    QString piece;
    QStringList pieces;
    for (const QChar ch : body) {
        if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        if (ch == u',' && depth == 0) {
            pieces << piece;
            piece.clear();
        } else {
            piece += ch;
        }
    }
    pieces << piece;
    for (const QString &p : pieces) {
        const QString def = p.simplified();
        if (def.section(u' ', 0, 0).remove(u'"').compare(column, Qt::CaseInsensitive) == 0)
            return def;
    }
    return {};
}

// QVariantMap keeps keys sorted, and values() comes in the same key order, so the placeholders
// line up with the column list.
QString insertSql(const QString &table, const QVariantMap &row)
{
    return "INSERT INTO " + table + " (" + row.keys().join(u',') + ") VALUES ("
        + QStringList(row.size(), QStringLiteral("?")).join(u',') + ")";
}

// Inserts one row setting the given columns, plus a value for every column that
// may be neither NULL nor left to a default; answers the row's rowid.
qint64 insertRow(const QString &table, const QVariantMap &values)
{
    QVariantMap all = values;
    for (const ExpectedColumn &e : expectedColumns()) {
        const QString name = QString::fromLatin1(e.column.name);
        if (e.table == table && e.column.notNull && !e.column.dflt && !all.contains(name))
            all.insert(name, qstrcmp(e.column.type, Txt) == 0 ? QVariant(QStringLiteral("K1")) : QVariant(1));
    }
    QSqlQuery q = run(all.isEmpty() ? QString("INSERT INTO " + table + " DEFAULT VALUES") : insertSql(table, all),
                      all.values());
    return q.lastInsertId().toLongLong();
}

// Unlike run(), stays silent on failure and reports it as the result, for statements expected to
// be refused; a failed prepare makes exec fail too.
bool execOk(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(QmDb());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

class TstSchema : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmTestFixture> m_fx;

private Q_SLOTS:
    // One fixture, and so one database, serves every case; the per-case transactions below keep
    // the cases apart.
    void initTestCase()
    {
        m_fx = std::make_unique<QmTestFixture>();
        QVERIFY(QmDb().isOpen());
    }
    void cleanupTestCase() { m_fx.reset(); }

    // Every case works inside a transaction that is rolled back, so cases never see
    // each other's rows.
    void init() { QVERIFY(QmDb().transaction()); }
    void cleanup() { QmDb().rollback(); }

    // One row per table, listing its expected column names in lower case.
    void tableHoldsExactlyTheContractColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        for (const QString &t : expectedTables()) {
            QStringList cols;
            for (const ExpectedColumn &e : expectedColumns())
                if (e.table == t)
                    cols << QString::fromLatin1(e.column.name).toLower();
            QTest::newRow(qPrintable(t)) << t << cols;
        }
    }
    void tableHoldsExactlyTheContractColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QStringList actual;
        for (const ColumnInfo &c : tableInfo(table))
            actual << c.name.toLower();
        actual.sort();
        // Both lists are sorted so column order is ignored, while any extra or missing column
        // fails the comparison.
        columns.sort();
        QCOMPARE(actual, columns);
    }

    void column_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("notNull");
        QTest::addColumn<QString>("dflt");
        QTest::addColumn<bool>("nocase");
        QTest::addColumn<int>("pk");
        for (const ExpectedColumn &e : expectedColumns()) {
            const Column &c = e.column;
            QTest::addRow("%s.%s", qPrintable(e.table), c.name)
                << e.table << QString::fromLatin1(c.name) << QString::fromLatin1(c.type) << c.notNull
                << QString::fromLatin1(c.dflt ? c.dflt : "") << c.nocase << c.pk;
        }
    }
    void column()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(bool, notNull);
        QFETCH(QString, dflt);
        QFETCH(bool, nocase);
        QFETCH(int, pk);

        const QList<ColumnInfo> info = tableInfo(table);
        auto it = std::find_if(info.begin(), info.end(), [&](const ColumnInfo &c) {
            return c.name.compare(column, Qt::CaseInsensitive) == 0;
        });
        QVERIFY2(it != info.end(), "column missing");
        QCOMPARE(it->type, type);
        QCOMPARE(it->notNull, notNull);
        QCOMPARE(it->dflt, dflt);
        QCOMPARE(it->pk, pk);

        // Collation only matters for text columns, so other types stop after the declaration
        // checks.
        if (type != QLatin1String(Txt))
            return;
        // Collation shows in a comparison on a stored row.
        const qint64 row = insertRow(table, {{column, QStringLiteral("Ab1")}});
        const int hits = scalar("SELECT count(*) FROM " + table + " WHERE rowid = ? AND " + column + " = ?",
                                {row, QStringLiteral("aB1")}).toInt();
        QCOMPARE(hits, nocase ? 1 : 0);
    }

    // Three kinds: "unique" is a unique index over exactly those columns, "primary" a declared
    // primary key, "autoincrement" a primary key whose definition also says AUTOINCREMENT.
    void keys_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("QmSys") << "QmSys" << "unique" << QStringList{"FCode", "FType"};
        QTest::newRow("QmHelp") << "QmHelp" << "unique" << QStringList{"FCode", "FType"};
        QTest::newRow("T3_Spk") << "T3_Spk" << "unique" << QStringList{"SPID", "PH"};
        for (const QString &m : MasterTables)
            QTest::addRow("%s", qPrintable(m)) << m << "primary" << QStringList{"DjID"};
        QTest::newRow("QmSpjk") << "QmSpjk" << "primary" << QStringList{"Fspid"};
        QTest::newRow("QmUser") << "QmUser" << "primary" << QStringList{"FUserCode"};
        QTest::newRow("QmUserLog") << "QmUserLog" << "autoincrement" << QStringList{"id"};
        QTest::newRow("QmPrintMode") << "QmPrintMode" << "autoincrement" << QStringList{"id"};
        QTest::newRow("QmLpDh") << "QmLpDh" << "autoincrement" << QStringList{"ID"};
    }
    void keys()
    {
        QFETCH(QString, table);
        QFETCH(QString, kind);
        QFETCH(QStringList, columns);

        if (kind == QLatin1String("unique")) {
            const QList<IndexInfo> ix = indexes(table);
            const bool found = std::any_of(ix.begin(), ix.end(), [&](const IndexInfo &i) {
                // The index columns must match in order as well as in content.
                return i.unique && i.columns == lowered(columns);
            });
            QVERIFY2(found, "unique key missing");
            return;
        }
        QStringList pkColumns;
        // Primary key columns come out in table_info order, which suffices for the one-column keys
        // listed here.
        for (const ColumnInfo &c : tableInfo(table))
            if (c.pk > 0)
                pkColumns << c.name.toLower();
        QCOMPARE(pkColumns, lowered(columns));
        if (kind == QLatin1String("autoincrement"))
            QVERIFY(columnDefinition(table, columns.first()).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive));
    }

    void keysIgnoreCase_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("first");
        QTest::addColumn<QVariantMap>("second");
        // Each pair differs only in letter case; T3_Spk keeps SPID equal so only PH's case
        // differs.
        QTest::newRow("setting key") << "QmSys" << QVariantMap{{"FCode", "cnBgColor"}, {"FType", "set"}}
                                     << QVariantMap{{"FCode", "CNBGCOLOR"}, {"FType", "SET"}};
        QTest::newRow("help page") << "QmHelp" << QVariantMap{{"FCode", "102"}, {"FType", "Main"}}
                                   << QVariantMap{{"FCode", "102"}, {"FType", "MAIN"}};
        QTest::newRow("stock batch") << "T3_Spk" << QVariantMap{{"SPID", 10001}, {"PH", "a1"}}
                                     << QVariantMap{{"SPID", 10001}, {"PH", "A1"}};
        QTest::newRow("bill number") << "T2_Cgrkd" << QVariantMap{{"DjID", "RK200904010001"}}
                                     << QVariantMap{{"DjID", "rk200904010001"}};
        QTest::newRow("user code") << "QmUser" << QVariantMap{{"FUserCode", "A01"}}
                                   << QVariantMap{{"FUserCode", "a01"}};
    }
    // A second row that differs from a key only in letter case is the same key.
    void keysIgnoreCase()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, first);
        QFETCH(QVariantMap, second);
        // insertSql is used directly, with no fillers added, so every NOT NULL column without a
        // default must be in the row, as the key columns here are.
        QVERIFY(execOk(insertSql(table, first), first.values()));
        QVERIFY(!execOk(insertSql(table, second), second.values()));
    }

    void billNumberLookupIgnoresCase()
    {
        insertRow("T2_Cgrkd", {{"DjID", "RK200904010001"}});
        insertRow("T2_CgrkdMx", {{"DjID", "RK200904010001"}, {"xh", 1}});
        // The lowercase literal finds the uppercase row through DjID's NOCASE collation, and the
        // bound parameter does the same in the line table.
        QCOMPARE(scalar("SELECT count(*) FROM T2_Cgrkd WHERE DjID = 'rk200904010001'").toInt(), 1);
        QCOMPARE(scalar("SELECT count(*) FROM T2_CgrkdMx WHERE DjID = ?", {"rk200904010001"}).toInt(), 1);
        // The join on DjID and the LIKE prefix on the master must together match the single line.
        QCOMPARE(scalar("SELECT count(*) FROM T2_CgrkdMx a JOIN T2_Cgrkd b ON a.DjID = b.DjID "
                        "WHERE b.DjID LIKE 'rk20090401%'").toInt(), 1);
    }

    void lineTableHasNoKey_data()
    {
        QTest::addColumn<QString>("table");
        for (const QString &l : lineTables())
            QTest::addRow("%s", qPrintable(l)) << l;
    }
    // A reversal copies lines with their serial numbers, and lines exist before their
    // bill: nothing may refuse a repeated line, but lines are found by bill quickly.
    void lineTableHasNoKey()
    {
        QFETCH(QString, table);
        // No column may be part of a primary key.
        for (const ColumnInfo &c : tableInfo(table))
            QCOMPARE(c.pk, 0);
        const QList<IndexInfo> ix = indexes(table);
        // A unique index, from a constraint or created, would refuse repeated lines.
        QVERIFY(std::none_of(ix.begin(), ix.end(), [](const IndexInfo &i) { return i.unique; }));
        QVERIFY(std::any_of(ix.begin(), ix.end(), [](const IndexInfo &i) {
            return !i.columns.isEmpty() && i.columns.first() == QLatin1String("djid");
        }));

        const QVariantMap line{{"DjID", "RK200904010001"}, {"xh", 1}, {"SPID", 10001}, {"PH", "A1"}};
        // The same line inserted twice must give two rows.
        insertRow(table, line);
        insertRow(table, line);
        QCOMPARE(scalar("SELECT count(*) FROM " + table + " WHERE DjID = ? AND xh = 1", {"RK200904010001"}).toInt(), 2);
    }

    void lookupIndex_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const QString &m : MasterTables) {
            QTest::addRow("%s.Djrq", qPrintable(m)) << m << "Djrq";
            QTest::addRow("%s.State", qPrintable(m)) << m << "State";
        }
        QTest::newRow("stock by product") << "T3_Spk" << "SPID";
        // The product delete asks every line table whether a line names the product.
        for (const QString &l : lineTables())
            QTest::addRow("%s.SPID", qPrintable(l)) << l << "SPID";
        QTest::newRow("user log by user") << "QmUserLog" << "FUserCode";
        QTest::newRow("templates by report") << "QmPrintMode" << "PrintID";
        QTest::newRow("members by number") << "T2_YphyGl" << "FHybh";
        QTest::newRow("redemptions by member") << "T2_YphyDHLP" << "FHybh";
        QTest::newRow("shortage by product") << "T3_YpQyDj" << "FSpid";
        for (const char *l : {"T2_CgrkdMx", "T2_CzdMx", "T2_YpBsMx"})
            QTest::addRow("reversals of a %s bill", l) << l << "YDjID";
    }
    // A composite index counts as long as it leads with the column, since such an index serves
    // lookups on that column alone.
    void lookupIndex()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        const QList<IndexInfo> ix = indexes(table);
        QVERIFY2(std::any_of(ix.begin(), ix.end(), [&](const IndexInfo &i) {
                     return !i.columns.isEmpty() && i.columns.first() == column.toLower();
                 }),
                 "no index leads with the column");
    }

    // One row per REAL or DOUBLE column in the contract.
    void floatingColumnKeepsFractions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const ExpectedColumn &e : expectedColumns())
            if (qstrcmp(e.column.type, Real) == 0 || qstrcmp(e.column.type, Dbl) == 0)
                QTest::addRow("%s.%s", qPrintable(e.table), e.column.name) << e.table << QString::fromLatin1(e.column.name);
    }
    // An integral value stored in a money or quantity column must not turn later
    // arithmetic into integer arithmetic.
    void floatingColumnKeepsFractions()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        // Floating affinity stores the integer 10 as 10.0, so dividing by 4 gives 2.5 and typeof
        // says "real"; with INTEGER or NUMERIC affinity the value would stay integral and 10 / 4
        // would give 2.
        const qint64 row = insertRow(table, {{column, 10}});
        QSqlQuery q = run("SELECT " + column + " / 4, typeof(" + column + ") FROM " + table + " WHERE rowid = ?", {row});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 2.5);
        QCOMPARE(q.value(1).toString(), QStringLiteral("real"));
    }

    // Stock 10 at cost 2 plus 10 at cost 3 averages to 2.5, both across two batches
    // and in the weighted update that posting runs on one batch.
    void weightedStockCostIsFractional()
    {
        insertRow("T3_Spk", {{"SPID", 10001}, {"PH", "A1"}, {"Kcsl", 10}, {"Cbj", 2}});
        insertRow("T3_Spk", {{"SPID", 10001}, {"PH", "B1"}, {"Kcsl", 10}, {"Cbj", 3}});
        // Mixing the two batches: (2*10 + 3*10) / (10 + 10) = 50 / 20 = 2.5.
        const QVariant mixed = scalar("SELECT (a.Cbj*a.Kcsl+b.Cbj*b.Kcsl)/(a.Kcsl+b.Kcsl) FROM T3_Spk a, T3_Spk b "
                                      "WHERE a.SPID = ? AND a.PH = ? AND b.SPID = ? AND b.PH = ?",
                                      {10001, "A1", 10001, "B1"});
        QCOMPARE(mixed.toDouble(), 2.5);

        // SQLite evaluates every SET expression against the row as it was before the update, so
        // Cbj uses the old Kcsl of 10: (2*10 + 3*10) / (10 + 10) = 2.5, while Kcsl becomes 20 and
        // Rksl 0 + 10 = 10.
        run("UPDATE T3_Spk SET Rksl=Rksl+(10),Kcsl=Kcsl+(10),Cbj=(Cbj*KcSl+(3)*(10))/(KcSl+(10)),Lsj=(5) "
            "WHERE (SPID = ?) AND (PH = ?)", {10001, "A1"});
        QSqlQuery q = run("SELECT Cbj, Kcsl, Rksl FROM T3_Spk WHERE SPID = ? AND PH = ?", {10001, "A1"});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 2.5);
        QCOMPARE(q.value(1).toDouble(), 20.0);
        QCOMPARE(q.value(2).toDouble(), 10.0);
    }

    void counterStartsAtZero_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // One row per column with a default; every default in the contract is "0".
        for (const ExpectedColumn &e : expectedColumns())
            if (e.column.dflt)
                QTest::addRow("%s.%s", qPrintable(e.table), e.column.name) << e.table << QString::fromLatin1(e.column.name);
    }
    // A row inserted without the column reads 0, and adding to it gives the amount
    // added, not NULL.
    void counterStartsAtZero()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        // No values are given, so the column takes its default and only NOT NULL columns without a
        // default are filled.
        const qint64 row = insertRow(table, {});
        QCOMPARE(scalar("SELECT " + column + " FROM " + table + " WHERE rowid = ?", {row}).toDouble(), 0.0);
        // Without a default the column would hold NULL, and NULL + 5 stays NULL.
        run("UPDATE " + table + " SET " + column + " = " + column + " + 5 WHERE rowid = ?", {row});
        const QVariant v = scalar("SELECT " + column + " FROM " + table + " WHERE rowid = ?", {row});
        QVERIFY(!v.isNull());
        QCOMPARE(v.toDouble(), 5.0);
    }

    void stockRowWithoutQuantityTakesAnAddition()
    {
        // Kcsl is omitted, so its NOT NULL default of 0 applies; the read back with "a1" also
        // relies on PH comparing without case.
        run("INSERT INTO T3_Spk (SPID, PH) VALUES (?, ?)", {10001, "A1"});
        run("UPDATE T3_Spk SET Kcsl = Kcsl + 5 WHERE SPID = ? AND PH = ?", {10001, "A1"});
        QCOMPARE(scalar("SELECT Kcsl FROM T3_Spk WHERE SPID = ? AND PH = ?", {10001, "a1"}).toDouble(), 5.0);
        // an explicit NULL is refused rather than stored
        QVERIFY(!execOk("INSERT INTO T3_Spk (SPID, PH, Kcsl) VALUES (?, ?, NULL)", {10001, "C1"}));
    }

    void shippedDefaultTemplate_data()
    {
        QTest::addColumn<QString>("printId");
        // The report ids that must each ship with a default template.
        for (const char *id : {"101", "201", "301", "401", "501", "601", "701", "801", "802", "8021", "8022", "8023",
                               "8024", "8025", "8026", "8027", "8028", "8029", "8030", "901", "902", "9021", "9022",
                               "9023", "9024", "9025", "9026", "9027"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }
    // Every report prints out of the box: exactly one shipped default template per id.
    void shippedDefaultTemplate()
    {
        QFETCH(QString, printId);
        // Flag 'Y' marks the default; exactly one such row may exist per id, since Flag compares
        // without case and 'y' would count as well.
        QCOMPARE(scalar("SELECT count(*) FROM QmPrintMode WHERE PrintID = ? AND Flag = 'Y'", {printId}).toInt(), 1);
        QSqlQuery q = run("SELECT FileName, IsSys FROM QmPrintMode WHERE PrintID = ? AND Flag = 'Y'", {printId});
        QVERIFY(q.next());
        // The default must name a template file and be marked as a system entry.
        QVERIFY(q.value(0).toString().endsWith(QLatin1String(".rmf")));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Y"));
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
