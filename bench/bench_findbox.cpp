// The purchase receipt's product pane over a pharmacy after three years
// (20,000 products, 107,000 stock batches): a key typed into its find box on
// the pinyin and on the numeric-code field, in filter and in locate mode,
// against the floor of the same filter over the rows sorted once (median of 5
// rounds); also the choice of the find field. Target: a key, until the list
// and its count are ready, at most 5 times the floor (the painting of the new
// screen is printed beside it: one screen of the grid, whatever the list
// holds). Exits non-zero when the target is missed.
// Run a Release build: build/bench/bench_findbox
#include "BenchFindBox.h"
#include "BenchSqlite.h"
#include "QmBillKinds.h"
#include "QmDmMain.h"
#include "QmTestFixture.h"

#include <cstdio>

namespace {

constexpr int Products = 20000;
constexpr int Batches = 107000;

struct Base
{
    const char *name;
    const char *pinyin;
};
constexpr Base bases[] = {
    {"阿莫西林胶囊", "AMXLJN"},   {"复方甘草片", "FFGCP"},     {"维生素C片", "WSSCP"},
    {"感冒灵颗粒", "GMLKL"},      {"布洛芬缓释胶囊", "BLFHSJN"}, {"板蓝根颗粒", "BLGKL"},
    {"头孢克肟分散片", "TBKWFSP"}, {"藿香正气水", "HXZQS"},     {"连花清瘟胶囊", "LHQWJN"},
    {"蒲地蓝消炎片", "PDLXYP"},   {"健胃消食片", "JWXSP"},     {"六味地黄丸", "LWDHW"},
    {"云南白药气雾剂", "YNBYQWJ"}, {"复方丹参片", "FFDSP"},     {"氯雷他定片", "LLTDP"},
    {"奥美拉唑肠溶胶囊", "AMLZCRJN"}, {"小儿感冒颗粒", "XEGMKL"}, {"双黄连口服液", "SHLKFY"},
    {"京都念慈菴蜜炼川贝枇杷膏", "JDNCAMLCBPPG"}, {"红霉素软膏", "HMSRG"}, {"创可贴", "CKT"},
    {"医用口罩", "YYKZ"},         {"碘伏消毒液", "DFXDY"},     {"葡萄糖酸钙口服溶液", "PTTSGKFRY"},
};
constexpr int BaseCount = int(sizeof bases / sizeof bases[0]);

void fill(sqlite3 *db)
{
    static const char *const units[] = {"盒", "瓶", "袋", "支"};
    static const char *const categories[] = {"西药", "中成药", "医疗器械", "保健食品"};
    execSql(db, "BEGIN");
    sqlite3_stmt *p = prepare(db,
                              "INSERT INTO QmSpjk (Fspid, Fszm, Fpym, Fwbm, Fspmc, Fspgg, FSplb, Fspdw, FLsj, Fspcd) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?)");
    for (int i = 1; i <= Products; ++i) {
        const Base &b = bases[i % BaseCount];
        const QByteArray variant = QByteArray::number(i / BaseCount % 400);
        const QByteArray code = QByteArray::number(10000 + i);
        const QByteArray name = QByteArray(b.name) + variant;
        const QByteArray pinyin = QByteArray(b.pinyin) + variant;
        const QByteArray pack = "0." + QByteArray::number(i % 9 + 1) + "g*" + QByteArray::number(i % 48 + 1) + "粒";
        const QByteArray maker = "制药厂" + QByteArray::number(i % 300);
        sqlite3_bind_int(p, 1, i);
        sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, pinyin.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 4, "WBM", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 5, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 6, pack.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 7, categories[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 8, units[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_double(p, 9, 1.5 + i % 200);
        sqlite3_bind_text(p, 10, maker.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(p), db);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    p = prepare(db, "INSERT INTO T3_Spk (SPID, PH, Cbj, Lsj, Kcsl, XqText) VALUES (?,?,?,?,?,?)");
    for (int i = 0; i < Batches; ++i) {
        const QByteArray batch = "B" + QByteArray::number(20240000 + i);
        sqlite3_bind_int(p, 1, i % Products + 1);
        sqlite3_bind_text(p, 2, batch.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p, 3, 0.25 * (i % 400));
        sqlite3_bind_double(p, 4, 0.3 * (i % 400));
        sqlite3_bind_double(p, 5, i % 120);
        sqlite3_bind_text(p, 6, "2026.05.31", -1, SQLITE_STATIC);
        check(sqlite3_step(p), db);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    execSql(db, "COMMIT");
}

// The purchase receipt's pane as its window sets it up.
TQmProductPaneSetup purchasePane(TQmClassTree *tree)
{
    const QmEntryWindowKind &entry = BillKind(QmBillKindId::Cgrk).entryWindow;
    TQmProductPaneSetup pane;
    pane.sql = entry.paneSql;
    for (const QmListColumn &c : entry.paneColumns)
        pane.columns.push_back({c.field, c.caption, c.width > 0 ? c.width : 80, c.visible});
    pane.treeOverStock = entry.treeOverStock;
    pane.classTree = tree;
    pane.layoutKind = &QmColumnsWdith_c;
    pane.layoutFile = QStringLiteral("BenchFindBox.xml");
    pane.filterChecked = true;
    return pane;
}

void report(const char *what, const QmFindBoxFigures &f, const char *typed)
{
    std::printf("%s, typing \"%s\" over %d rows (%d left):\n", what, typed, f.rows, f.lastRows);
    std::printf("  field chosen, first time:  %8.2f ms\n", f.firstFieldMs);
    std::printf("  field chosen again:        %8.2f ms\n", f.fieldMs);
    std::printf("  key, filter mode:          %8.2f ms (painted %.2f ms)\n", f.filterKeyMs, f.filterPaintedMs);
    std::printf("  key, locate mode:          %8.2f ms (painted %.2f ms)\n", f.locateKeyMs, f.locatePaintedMs);
    std::printf("  filter key, list's work:   %8.2f ms\n", f.filterWorkMs);
    std::printf("  floor (sorted once):       %8.2f ms\n", f.floorMs);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QmTestFixture fx;
    fill(FrmQmDmMain->Handle());

    TQmClassTree tree;
    TQmProductPane pane(purchasePane(&tree));
    pane.resize(1280, 700);
    pane.show();
    pane.Prepare();
    QApplication::processEvents();

    const QmFindBoxFigures py = MeasureFindBox(pane, FindFieldIndex(pane, "Fpym"), QStringLiteral("gmlkl"));
    report("pinyin field", py, "gmlkl");
    const QmFindBoxFigures code = MeasureFindBox(pane, FindFieldIndex(pane, "Fszm"), QStringLiteral("1234"));
    report("numeric code field", code, "1234");

    const double ratio = py.filterKeyMs / py.floorMs;
    const double locateRatio = py.locateKeyMs / py.floorMs;
    std::printf("find-box key: ratio %.2f (target <= 5)\n", ratio);
    std::printf("find-box locate key: ratio %.2f (target <= 5)\n", locateRatio);
    return ratio <= 5 && locateRatio <= 5 ? 0 : 1;
}
