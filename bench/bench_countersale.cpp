// Counter-sale window benchmark: the real window (offscreen) takes 50 lines
// from a pane of 5,000 products in two batches each (the pane positioned,
// Enter in the pane, vnEditCk off) and saves with 保存不打印 up to the next
// sale's screen, beside the logic alone doing the same database work: the 50
// line inserts with the totals after each, SaveSale, and one load of the
// pane's query. Measured with the database's normal durability (one sync per
// line and per sale) and with syncing off, which shows the window's own cost.
//
// Then the till from a saved sale to the next one over a pane of 100,000
// stock batches, three batches a sale: the time from 保存不打印 in the
// payment dialog until the window shows the next sale (the save, the next
// number, the pane's stock as stored), beside the same sale saved by the
// logic alone. Median of 9 sales each.
//
//   bench_countersale [lines=50] [batches=100000]
#include "BenchSqlite.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmMessages.h"
#include "QmModalProbe.h"
#include "QmSaleSave.h"
#include "QmSaveXs.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmYpLsCk.h"

#include "KipGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Products = 5000;

void fill(sqlite3 *db)
{
    execSql(db, "BEGIN");
    sqlite3_stmt *product = prepare(db, "INSERT INTO QmSpjk(Fspid, Fszm, Fpym, Fspmc, Fspgg, Fspcd, FSplb, Fspdw, Fjx, "
                                        "Fhw) VALUES(?, ?, ?, ?, '10g*20袋', '广州白云山制药总厂', ?, '盒', '颗粒剂', 'A-01')");
    sqlite3_stmt *batch = prepare(db, "INSERT INTO T3_Spk(SPID, PH, Kcsl, Cbj, Lsj) VALUES(?, ?, 500, 8.5, 12.8)");
    for (int p = 1; p <= Products; ++p) {
        const QByteArray code = QByteArray::number(100000 + p);
        const QByteArray name = QStringLiteral("板蓝根颗粒%1").arg(p).toUtf8();
        const QByteArray cls = QStringLiteral("类别%1").arg(p % 20).toUtf8();
        sqlite3_bind_int(product, 1, p);
        sqlite3_bind_text(product, 2, code.constData(), -1, SQLITE_TRANSIENT);
        const QByteArray pym = QByteArray("BLG") + code;
        sqlite3_bind_text(product, 3, pym.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(product, 4, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(product, 5, cls.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(product), db);
        sqlite3_reset(product);
        for (const char *ph : {"A2401", "B2402"}) {
            sqlite3_bind_int(batch, 1, p);
            sqlite3_bind_text(batch, 2, ph, -1, SQLITE_STATIC);
            check(sqlite3_step(batch), db);
            sqlite3_reset(batch);
        }
    }
    execSql(db, "INSERT INTO QmJsfs(FCode, FDesc) VALUES(1, '现金')");
    execSql(db, "INSERT INTO QmUser(FUserCode, FUserName) VALUES('1001', '张明')");
    sqlite3_finalize(product);
    sqlite3_finalize(batch);
    execSql(db, "COMMIT");
}

void setSync(bool sync)
{
    check(sqlite3_exec(FrmQmDmMain->Handle(), sync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF", nullptr,
                       nullptr, nullptr),
          FrmQmDmMain->Handle());
}

// The pane row of line i: spread over the list, both batches.
int paneRow(int i, int rows)
{
    return (i * 197) % rows + 1;
}

class BenchSale : public TFrmQmYpLsCk
{
public:
    using TFrmQmYpLsCk::PrepareShow;
};

double window(QmTestFixture &fx, const QString &templateFile, int lines, bool sync)
{
    useCopy(fx, templateFile);
    setSync(sync);
    BenchSale *w = TFrmQmModal::Create<BenchSale>();
    w->PrepareShow();
    w->resize(1280, 800);
    w->show();
    QApplication::processEvents();
    const QString first = w->BillNo();
    const int rows = w->QryYp->RecordCount();

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < lines; ++i) {
        w->QryYp->SetRecNo(paneRow(i, rows));
        w->SgYp->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->SgYp, &enter);
    }
    OnNextModal([](QDialog *d) { static_cast<TFrmQmSaveXs *>(d)->B1->click(); });
    w->Actsave->trigger();
    QApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;

    const QVariantList saved = [&] {
        QSqlQuery q = QmExec(QStringLiteral("SELECT PenNum FROM T2_YpLsCk WHERE DjID=?"), {first});
        return q.next() ? QVariantList{q.value(0)} : QVariantList{};
    }();
    if (saved.value(0).toInt() != lines || w->BillNo() == first)
        throw std::runtime_error("the window did not save the sale");
    w->close();
    delete w;
    return ms;
}

// A line of one at 12.80 as the window writes it.
void addSaleLine(const QString &bill, int xh, const QVariant &spid, const QVariant &name, const QVariant &batch)
{
    QmExec(QStringLiteral("INSERT INTO T2_YpLsCkMx(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, Yhj, Yhe, PH) "
                          "VALUES(?, ?, ?, ?, '10g*20袋', 1, 8.5, 8.5, 12.8, 12.8, 12.8, 12.8, ?)"),
           {bill, xh, spid, name, batch});
}

QmSaleInput walkInSale(const QString &bill)
{
    QmSaleInput in;
    in.billNo = bill;
    in.saleDate = QDate(2024, 5, 20);
    in.settlement = QStringLiteral("现金");
    in.salesperson = QStringLiteral("张明");
    in.operatorName = QStringLiteral("王强");
    in.customerKind = CustomerWalkIn;
    return in;
}

double logic(QmTestFixture &fx, const QString &templateFile, int lines, bool sync)
{
    useCopy(fx, templateFile);
    setSync(sync);
    const QString bill = QStringLiteral("LS202405200001");
    const QString paneSql = QStringLiteral(
        "Select *,a.Cbj as NewCbj,a.Lsj as NewLsj from (Select * from T3_Spk where KCsl>0) a left join QmSpjk b on "
        "a.spid = b.Fspid ");
    const int rows = 2 * Products;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < lines; ++i) {
        const int r = paneRow(i, rows) - 1;
        addSaleLine(bill, i + 1, r / 2 + 1, QStringLiteral("板蓝根颗粒%1").arg(r / 2 + 1),
                    r % 2 ? QStringLiteral("B2402") : QStringLiteral("A2401"));
        UpdateTotals(bill, CustomerWalkIn, 95);
    }
    const QmSaleInput in = walkInSale(bill);
    if (!SaveSale(in).ok)
        throw std::runtime_error("SaveSale failed");
    TQmQuery pane;
    OpenQuery(paneSql, {}, &pane);
    if (pane.RecordCount() != rows)
        throw std::runtime_error("the pane's query did not load");
    return t.nsecsElapsed() / 1e6;
}

// ---- from a saved sale to the next one ------------------------------------

constexpr int Sales = 9;
constexpr int LinesPerSale = 3;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The pane row of line i of sale s, spread over the list.
int paneRow(int s, int i, int rows)
{
    return (s * 7919 + i * 31337) % rows + 1;
}

// One sale through the window: three batches added with Enter in the pane,
// then 保存不打印; answers the time from the button to the next sale.
double windowSale(BenchSale *w, int s)
{
    const int rows = w->QryYp->RecordCount();
    for (int i = 0; i < LinesPerSale; ++i) {
        w->QryYp->SetRecNo(paneRow(s, i, rows));
        w->SgYp->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w->SgYp, &enter);
    }
    const QString bill = w->BillNo();
    QElapsedTimer t;
    OnNextModal([&t](QDialog *d) {
        t.start();
        static_cast<TFrmQmSaveXs *>(d)->B1->click();
    });
    w->Actsave->trigger();
    const double ms = t.nsecsElapsed() / 1e6;
    if (w->BillNo() == bill || w->HasLines()
        || GetFieldInt(QStringLiteral("SELECT PenNum FROM T2_YpLsCk WHERE DjID=?"), {bill}) != LinesPerSale)
        throw std::runtime_error("the window did not save the sale and start the next one");
    return ms;
}

// The same sale by the logic alone: its lines as the window writes them,
// then the save transaction.
double logicSale(int s, int rows, const TQmQuery &pane)
{
    const QString bill = QStringLiteral("LS20240520%1").arg(9000 + s);
    for (int i = 0; i < LinesPerSale; ++i) {
        const int r = paneRow(s, i, rows);
        addSaleLine(bill, i + 1, pane.FieldByName(QStringLiteral("SPID"))->ValueAt(r),
                    pane.FieldByName(QStringLiteral("Fspmc"))->ValueAt(r), pane.FieldByName(QStringLiteral("Ph"))->ValueAt(r));
    }
    const QmSaleInput in = walkInSale(bill);
    QElapsedTimer t;
    t.start();
    if (!SaveSale(in).ok)
        throw std::runtime_error("SaveSale failed");
    return t.nsecsElapsed() / 1e6;
}

// The till over the pane of templateFile's stock rows: sales through the
// window against the same sales through the logic; prints both medians.
void nextSale(QmTestFixture &fx, const QString &templateFile, bool sync)
{
    useCopy(fx, templateFile);
    setSync(sync);
    VnYczero = false;   // every batch in the pane
    BenchSale *w = TFrmQmModal::Create<BenchSale>();
    w->PrepareShow();
    w->resize(1280, 800);
    w->show();
    QApplication::processEvents();
    const int rows = w->QryYp->RecordCount();
    std::vector<double> window, logic, refresh;
    for (int s = 0; s < Sales; ++s) {
        window.push_back(windowSale(w, s));
        logic.push_back(logicSale(s, rows, *w->QryYp));
        QElapsedTimer t;
        t.start();
        RefreshSalePane(*w->QryYp, QStringLiteral("LS20240520%1").arg(9000 + s));
        refresh.push_back(t.nsecsElapsed() / 1e6);
    }
    w->close();
    delete w;
    VnYczero = true;

    const double ours = median(window), base = median(logic);
    std::printf("  %s\n", sync ? "normal durability (synchronous=FULL):" : "syncing off:");
    std::printf("    save to next sale ready (the window) %8.2f ms\n", ours);
    std::printf("    the save alone                       %8.2f ms   ratio %.2f\n", base, ours / base);
    std::printf("    of which the pane's refresh          %8.2f ms\n", median(refresh));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 50;
    const int batches = argc > 2 ? std::atoi(argv[2]) : 100000;
    NoBoxes boxes;
    SetMessageService(&boxes);
    try {
        QmTestFixture fx;
        vnAnimateForm = false;
        vnEditCk = false;
        VnYczero = true;
        SaveGridLayouts = false;
        CurUserName = QStringLiteral("王强");
        QTemporaryDir dir;
        const QString templateFile = dir.filePath(QStringLiteral("template.db"));
        makeTemplate(templateFile, fill);
        std::printf("a counter sale of %d lines over %d products x 2 batches, added with Enter and saved "
                    "(保存不打印) up to the next sale, best of 3:\n",
                    lines, Products);
        for (bool sync : {true, false}) {
            // The best of three: the machine's other work only ever adds time.
            double ours = 1e300, base = 1e300;
            for (int r = 0; r < 3; ++r) {
                ours = std::min(ours, window(fx, templateFile, lines, sync));
                base = std::min(base, logic(fx, templateFile, lines, sync));
            }
            std::printf("  %s\n", sync ? "normal durability (synchronous=FULL):" : "syncing off:");
            std::printf("    the window                      %8.1f ms\n", ours);
            std::printf("    the logic alone                 %8.1f ms   ratio %.2f%s\n", base, ours / base,
                        sync ? " (target <= 1.5)" : "");
        }

        const QString big = dir.filePath(QStringLiteral("big.db"));
        makeTemplate(big, [batches](sqlite3 *db) {
            FillStockList(db, batches / 5, batches);
            execSql(db, "INSERT INTO QmJsfs(FCode, FDesc) VALUES(1, '现金')");
            execSql(db, "INSERT INTO QmUser(FUserCode, FUserName) VALUES('1001', '张明')");
        });
        std::printf("a sale of %d batches at the till over a pane of %d batches, saved (保存不打印) up to the next "
                    "sale, median of %d:\n",
                    LinesPerSale, batches, Sales);
        for (bool sync : {true, false})
            nextSale(fx, big, sync);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
