#pragma once
// The pharmacy after three years that bench_bigpharmacy and
// bench_housekeeping both measure: its builder and the one cached file both
// use, and the measuring helpers and steps they share (the event-loop gap,
// the windows shown as the program shows them, the till's sale).
//
// The database: 20,000 products, 107,000 batches, 32,600 purchase receipts
// with 257,000 lines, 400,000 counter sales with 1,500,000 lines, 5,000
// members and 745,000 user-log rows, built through the program's own
// functions: the purchase masters are written by the bill save, marked and
// posted by the audit save, the sales saved by the counter-sale save and the
// user log by its writer. Lines are written as the line editors write them,
// one bound insert per line; products and members are inserted as rows. The
// built file is kept in bigpharmacy/ beside the programs and reused while the
// shipped tables stay the same.
#include "BenchSqlite.h"
#include "QmBillKinds.h"
#include "QmBillMaster.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmModalProbe.h"
#include "QmPosting.h"
#include "QmSaleSave.h"
#include "QmSaveXs.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmUsers.h"
#include "QmYpLsCk.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSqlQuery>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace BigPharmacy {

// ---- the big database ------------------------------------------------------------

constexpr int Products = 20000;
constexpr int UnusedProducts = 100;   // never bought or sold: the delete step's
constexpr int Batches = 107000;
constexpr int Receipts = 32600;
constexpr int ReceiptLines = 257000;
constexpr int Sales = 400000;
constexpr int SaleLines = 1500000;
constexpr int Members = 5000;
constexpr int UserLogRows = 745000;
constexpr int Days = 1096;
const QDate FirstDay(2021, 6, 1);

inline void progress(const char *what, qint64 done, qint64 all)
{
    std::fprintf(stderr, "\r  %s %lld/%lld   ", what, static_cast<long long>(done), static_cast<long long>(all));
    if (done == all)
        std::fprintf(stderr, "\n");
}

inline qint64 productOfBatch(int batch)
{
    return batch % (Products - UnusedProducts) + 1;
}

inline QByteArray batchName(int batch)
{
    return "PH" + QByteArray::number(100000 + batch);
}

// Bill numbers of a kind: prefix, day, four-digit serial within the day.
inline QString billNo(const char *prefix, int index, int count)
{
    static QHash<QString, int> serials;
    const QDate day = FirstDay.addDays(qint64(index) * Days / count);
    const QString stem = QLatin1String(prefix) + day.toString(QStringLiteral("yyyyMMdd"));
    return stem + QStringLiteral("%1").arg(++serials[stem], 4, 10, QLatin1Char('0'));
}

inline QDate dayOf(const QString &billNo)
{
    return QDate::fromString(billNo.mid(2, 8), QStringLiteral("yyyyMMdd"));
}

inline void fillCatalogueAndMembers(sqlite3 *db)
{
    static const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "维生素C片", "感冒灵颗粒", "布洛芬缓释胶囊",
                                        "板蓝根颗粒", "头孢克肟分散片", "藿香正气水"};
    static const char *const units[] = {"盒", "瓶", "袋", "支"};
    execSql(db, "BEGIN");
    sqlite3_stmt *p = prepare(db, "INSERT INTO QmSpjk (Fspid, Fszm, Fpym, Fwbm, Fspnm, Fspmc, Fspgg, FSplb, Fspdw, "
                                  "FLsj, Fjx, Fspcd) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 1; i <= Products; ++i) {
        const QByteArray code = QByteArray::number(10000 + i);
        const QByteArray name = QByteArray(names[i % 8]) + QByteArray::number(i);
        const QByteArray pack = "0." + QByteArray::number(i % 9 + 1) + "g*" + QByteArray::number(i % 48 + 1) + "粒";
        const QByteArray py = "AMXL" + QByteArray::number(i);
        const QByteArray wb = "BAWD" + QByteArray::number(i);
        sqlite3_bind_int(p, 1, i);
        sqlite3_bind_text(p, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, py.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 4, wb.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 5, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 6, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 7, pack.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 8, i % 3 ? "西药" : "中成药", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 9, units[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_double(p, 10, 1.5 + i % 200);
        sqlite3_bind_text(p, 11, i % 2 ? "片剂" : "胶囊剂", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 12, "华北制药", -1, SQLITE_STATIC);
        check(sqlite3_step(p), db);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    p = prepare(db, "INSERT INTO T2_YphyGl (FHybh, Fname, Fpym, FJe, Fjf, Ftel, Fdate) VALUES (?,?,?,0,0,?,?)");
    for (int m = 0; m < Members; ++m) {
        const QByteArray no = QByteArray::number(1001 + m);
        const QByteArray name = "会员" + QByteArray::number(m);
        sqlite3_bind_text(p, 1, no.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, "HY", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 4, "13800000000", -1, SQLITE_STATIC);
        sqlite3_bind_text(p, 5, "2021.06.01 09:00:00", -1, SQLITE_STATIC);
        check(sqlite3_step(p), db);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    execSql(db, "COMMIT");
}

// Receipt r holds lines [first(r), first(r + 1)); line i is on batch i % Batches,
// so the first Batches lines make the batches and the rest add to them.
inline int firstReceiptLine(int r)
{
    return int(qint64(r) * ReceiptLines / Receipts);
}

inline void buildPurchases(sqlite3 *db)
{
    const QmBillKind &kind = BillKind(QmBillKindId::Cgrk);
    sqlite3_stmt *line = prepare(db, "INSERT INTO T2_CgrkdMx (DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, "
                                     "PH, XqText) VALUES (?,?,?,'商品','盒',20,?,?,?,?,?,'2027.05.31')");
    QStringList chunk;
    for (int r = 0; r < Receipts; ++r) {
        const QString no = billNo("RK", r, Receipts);
        const QByteArray noUtf8 = no.toUtf8();
        execSql(db, "BEGIN");
        int xh = 0;
        double amount = 0;
        for (int i = firstReceiptLine(r); i < firstReceiptLine(r + 1); ++i) {
            const int batch = i % Batches;
            const double cost = 1 + batch % 50, retail = cost * 1.3;
            sqlite3_bind_text(line, 1, noUtf8.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 2, ++xh);
            sqlite3_bind_int64(line, 3, productOfBatch(batch));
            sqlite3_bind_double(line, 4, cost);
            sqlite3_bind_double(line, 5, cost * 20);
            sqlite3_bind_double(line, 6, retail);
            sqlite3_bind_double(line, 7, retail * 20);
            const QByteArray ph = batchName(batch);
            sqlite3_bind_text(line, 8, ph.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(line), db);
            sqlite3_reset(line);
            amount += cost * 20;
        }
        execSql(db, "COMMIT");
        QmBillHeader h;
        h.billNo = no;
        h.date = dayOf(no).toString(QStringLiteral("yyyy.MM.dd"));
        h.djfs = kind.billText;
        h.vender = QStringLiteral("九州通医药");
        h.penNum = QString::number(xh);
        h.slSum = QString::number(xh * 20);
        h.gjeSum = QString::number(amount, 'f', 1);
        h.lseSum = QString::number(amount * 1.3, 'f', 1);
        h.cgy = QStringLiteral("采购员");
        h.czy = QStringLiteral("管理员");
        h.state = QStringLiteral("草稿");
        WriteBillMaster(kind, h, QmLinesOf::NewBill);
        chunk << no;
        if (chunk.size() == 500 || r == Receipts - 1) {
            SetBillStates(kind, chunk, QStringLiteral("草稿"), QStringLiteral("待核"));
            PostMarkedBills(QmBillKindId::Cgrk, chunk);
            chunk.clear();
            progress("purchase receipts posted", r + 1, Receipts);
        }
    }
    sqlite3_finalize(line);
}

inline int firstSaleLine(int s)
{
    return int(qint64(s) * SaleLines / Sales);
}

inline void buildSales(sqlite3 *db)
{
    sqlite3_stmt *line = prepare(db, "INSERT INTO T2_YpLsCkMx (DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, "
                                     "PH, XqText, Yhj, Yhe) VALUES (?,?,?,'商品','盒',1,?,?,?,?,?,'2027.05.31',?,?)");
    std::vector<QString> numbers(Sales);
    execSql(db, "BEGIN");
    for (int s = 0; s < Sales; ++s) {
        numbers[std::size_t(s)] = billNo("LS", s, Sales);
        const QByteArray no = numbers[std::size_t(s)].toUtf8();
        int xh = 0;
        for (int i = firstSaleLine(s); i < firstSaleLine(s + 1); ++i) {
            const int batch = int((qint64(i) * 7919) % Batches);
            const double cost = 1 + batch % 50, retail = cost * 1.3;
            sqlite3_bind_text(line, 1, no.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 2, ++xh);
            sqlite3_bind_int64(line, 3, productOfBatch(batch));
            sqlite3_bind_double(line, 4, cost);
            sqlite3_bind_double(line, 5, cost);
            sqlite3_bind_double(line, 6, retail);
            sqlite3_bind_double(line, 7, retail);
            const QByteArray ph = batchName(batch);
            sqlite3_bind_text(line, 8, ph.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 9, retail * 0.95);
            sqlite3_bind_double(line, 10, retail * 0.95);
            check(sqlite3_step(line), db);
            sqlite3_reset(line);
        }
    }
    execSql(db, "COMMIT");
    sqlite3_finalize(line);
    for (int s = 0; s < Sales; ++s) {
        QmSaleInput in;
        in.billNo = numbers[std::size_t(s)];
        in.saleDate = dayOf(in.billNo);
        in.settlement = QStringLiteral("现金");
        in.salesperson = QStringLiteral("收银员");
        in.operatorName = QStringLiteral("管理员");
        const bool member = s % 2 == 1;
        in.customerKind = member ? CustomerMember : CustomerWalkIn;
        in.memberNo = member ? QString::number(1001 + s % Members) : QString();
        WriteSale(in);
        if ((s + 1) % 20000 == 0)
            progress("counter sales saved", s + 1, Sales);
    }
}

inline void buildUserLog()
{
    CurUserCode = QStringLiteral("1001");
    CurUserName = QStringLiteral("管理员");
    for (int i = 0; i < UserLogRows;) {
        QmTransaction t;
        for (int n = 0; n < 10000 && i < UserLogRows; ++n, ++i)
            WriteUserLog(i % 50 ? QStringLiteral("前台零售") : QStringLiteral("用户登录"));
        t.commit();
        progress("user-log rows", i, UserLogRows);
    }
}

inline void buildBigDatabase()
{
    sqlite3 *db = FrmQmDmMain->Handle();
    // Building only: nothing here needs to survive a crash.
    execSql(db, "PRAGMA synchronous=OFF");
    execSql(db, "PRAGMA journal_mode=MEMORY");
    SetQmClock([] { return QDateTime(QDate(2024, 5, 31), QTime(18, 0)); });
    EnsureFirstAdministrator();
    AddUser(QStringLiteral("1002"), QStringLiteral("收银员"), QStringLiteral("前台收银"));
    fillCatalogueAndMembers(db);
    buildPurchases(db);
    buildSales(db);
    buildUserLog();
    execSql(db, "PRAGMA journal_mode=DELETE");
    SetQmClock({});
}

// The cache is valid while the shipped tables are what they were when it was
// built (indexes a later version adds are made by the program at start-up).
inline QString cacheFile()
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(QmTestFixture::shippedAppPath() + QStringLiteral("/Qmdb.dtd")).constData(),
                          &db, SQLITE_OPEN_READONLY, nullptr),
          db);
    sqlite3_stmt *s = prepare(db, "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                                  "WHERE type = 'table' ORDER BY name)");
    sqlite3_step(s);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData("bigpharmacy 1;");
    hash.addData(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/bigpharmacy");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Qmdb-") + QString::fromLatin1(hash.result().toHex().left(12)) + QStringLiteral(".dtd");
}

// ---- measuring ---------------------------------------------------------------------

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double msOf(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// The longest time the event loop left a timer of intervalMs waiting while
// work ran (the interval itself included).
inline double longestTimerGap(const std::function<void()> &work, int intervalMs = 10)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0;
    QTimer timer;
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        worst = std::max(worst, clock.elapsed() - last);
        last = clock.elapsed();
    });
    timer.start();
    last = clock.elapsed();
    work();
    worst = std::max(worst, clock.elapsed() - last);
    return double(worst);
}

// Records the boxes instead of showing them; a warning or error is a failed step.
class Boxes : public QmMessageService
{
public:
    QStringList shown;
    int show(QmMsgKind kind, const QString &, const QString &text, QmMsgButtons, int defaultButton) override
    {
        shown << text;
        if (kind == QmMsgKind::Warning || kind == QmMsgKind::Error) {
            std::fprintf(stderr, "unexpected box: %s\n", qPrintable(text));
            std::exit(2);
        }
        return defaultButton;
    }
};

struct Context
{
    int runs = 5;
    QmTestFixture *fx = nullptr;   // the program folder holding the big database
    QString emptyFolder;           // a program folder holding the shipped database with the same users
};

struct Figures
{
    double ours = 0;
    double floor = 0;
    QString unit = QStringLiteral("ms");
    QStringList more{};   // figures printed beside the step's own
};


// -- the windows, shown as the program shows them (offscreen unless a display
//    is there) and closed again.

template <class W>
class Shown : public W
{
public:
    using W::PrepareShow;
};

template <class W>
inline W *openWindow()
{
    W *w = TFrmQmModal::Create<W>();
    w->PrepareShow();
    w->resize(1280, 800);
    w->show();
    QApplication::processEvents();
    return w;
}

inline void closeWindow(QWidget *w)
{
    QPointer<QWidget> alive(w);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete alive.data();
}

inline QString ms(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral(" ms");
}


// -- a sale at the till, from the cashier's answer in the payment dialog
//    (保存不打印) until the find box is ready for the next scan, against the
//    sale's own save transaction alone (its lines written as the window
//    writes them). The cashier scans a product's numeric code into the find
//    box and presses Enter, clicks 保存, and answers the dialog once it has
//    opened and settled, as a person does after typing the cash.

struct Batch
{
    qint64 spid = 0;
    QString ph, name, pack;
    double cost = 0, price = 0;
};

// The first stock batch in stock of the product with numeric code code.
inline Batch batchOf(const QString &code)
{
    QSqlQuery q = QmExec(QStringLiteral("SELECT a.SPID, a.PH, b.Fspmc, b.Fspgg, a.Cbj, a.Lsj FROM T3_Spk a "
                                        "JOIN QmSpjk b ON a.SPID=b.Fspid WHERE b.Fszm=? AND a.Kcsl>0 ORDER BY a.rowid"),
                         {code});
    if (!q.next())
        throw std::runtime_error("no batch in stock for the till");
    return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toDouble(), q.value(5).toDouble()};
}

inline QmSaleInput walkInSale(const QString &billNo)
{
    QmSaleInput in;
    in.billNo = billNo;
    in.saleDate = QmToday();
    in.settlement = QStringLiteral("现金");
    in.salesperson = QStringLiteral("管理员");
    in.operatorName = CurUserName;
    in.customerKind = CustomerWalkIn;
    return in;
}

// The floor: a one-line walk-in sale saved by the logic alone.
inline double saveAlone(int sale)
{
    const QString billNo = QStringLiteral("LS29991231%1").arg(sale, 4, 10, QLatin1Char('0'));
    const Batch b = batchOf(QString::number(13000 + sale));
    QmExec(QStringLiteral("INSERT INTO T2_YpLsCkMx(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, Yhj, Yhe, PH) "
                          "VALUES(?, 1, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
           {billNo, b.spid, b.name, b.pack, b.cost, b.cost, b.price, b.price, b.price, b.price, b.ph});
    return msOf([&] {
        if (!SaveSale(walkInSale(billNo)).ok)
            throw std::runtime_error("the sale was not saved");
    });
}

struct TillTimes
{
    double ready = 0, painted = 0;
    double firstKey = 0;     // the scan's first key, the list ready
    double dialogUp = 0;     // 保存 until the payment dialog is up
};

// One sale at the till: product code typed into the find box, Enter, 保存
// clicked, the payment dialog answered with 保存不打印.
inline TillTimes tillSale(TFrmQmYpLsCk *w, int sale)
{
    if (!ActivateWindow(w) || QApplication::focusWidget() != w->EdFindText
        || w->EdFindText->selectedText() != w->EdFindText->text())
        throw std::runtime_error("the find box does not wait for the scan");
    TillTimes t;
    const QString code = QString::number(12000 + sale);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(w->EdFindText, code.at(0).toLatin1());
    t.firstKey = clock.nsecsElapsed() / 1e6;
    QTest::keyClicks(w->EdFindText, code.mid(1));
    QTest::keyClick(w->EdFindText, Qt::Key_Return);
    const QString billNo = w->BillNo();
    if (w->QryCgrkMx->RecordCount() != 1)
        throw std::runtime_error("the scanned product was not added");

    bool answered = false;
    OnNextModal([&](QDialog *d) {
        auto *pay = qobject_cast<TFrmQmSaveXs *>(d);
        if (!pay)
            return;
        t.dialogUp = clock.nsecsElapsed() / 1e6;
        // The cashier reads the amount and types the cash: the dialog is up
        // and drawn, its opening animation over.
        if (!QTest::qWaitForWindowExposed(pay))
            return;
        for (int i = 0; i < 100 && pay->findChild<QObject *>(QStringLiteral("AnimateShowForm")); ++i)
            QTest::qWait(10);
        // The button answers when it is released.
        QTest::mousePress(pay->B1, Qt::LeftButton);
        QApplication::processEvents();
        clock.start();
        QTest::mouseRelease(pay->B1, Qt::LeftButton);
        answered = true;
    });
    clock.start();
    QTest::mouseClick(w->BtnSave, Qt::LeftButton);
    t.ready = clock.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    t.painted = clock.nsecsElapsed() / 1e6;

    if (!answered || w->BillNo() == billNo || w->BillNo().isEmpty() || w->HasLines()
        || w->focusWidget() != w->EdFindText
        || GetFieldInt(QStringLiteral("SELECT count(*) FROM T2_YpLsCk WHERE DjID=?"), {billNo}) != 1)
        throw std::runtime_error("the till did not save the sale and wait for the next");
    return t;
}

inline Figures tillStep(Context &c)
{
    Boxes boxes;
    QmMessageService *previous = SetMessageService(&boxes);
    // The cashier is logged in: every dialog writes its user-log row. A
    // program that logged in for real stays so afterwards.
    const bool wasLoggedIn = UserLoggedIn;
    CurUserCode = QStringLiteral("1001");
    CurUserName = QStringLiteral("管理员");
    UserLoggedIn = true;
    auto *w = openWindow<Shown<TFrmQmYpLsCk>>();
    if (!ActivateWindow(w))
        throw std::runtime_error("the till does not take the keyboard");
    // The numeric code as the find field: Shift+Tab to the field, Down, Tab back.
    QTest::keyClick(w->EdFindText, Qt::Key_Backtab);
    QTest::keyClick(w->CbField, Qt::Key_Down);
    QTest::keyClick(w->CbField, Qt::Key_Tab);
    if (w->CbField->currentText() != QStringLiteral("数字码"))
        throw std::runtime_error("the till's find box has no numeric-code field");

    tillSale(w, 0);
    saveAlone(0);
    std::vector<double> ready, painted, firstKey, dialogUp, floor;
    for (int i = 1; i <= c.runs; ++i) {
        const TillTimes t = tillSale(w, i);
        ready.push_back(t.ready);
        painted.push_back(t.painted);
        firstKey.push_back(t.firstKey);
        dialogUp.push_back(t.dialogUp);
        floor.push_back(saveAlone(i));
    }
    closeWindow(w);
    UserLoggedIn = wasLoggedIn;
    SetMessageService(previous);
    Figures f{median(ready), median(floor)};
    f.more << QStringLiteral("the next sale painted as well: %1").arg(ms(median(painted)))
           << QStringLiteral("保存 until the payment dialog is up: %1").arg(ms(median(dialogUp)))
           << QStringLiteral("the first key of the next scan, the list ready: %1").arg(ms(median(firstKey)));
    return f;
}


// The cached big database, built on fx's database first when there is none
// (fx's data module connected; it is left disconnected after a build).
// Answers the cached file's path, or an empty text when it cannot be kept.
inline QString EnsureBigPharmacy(QmTestFixture &fx)
{
    const QString cache = cacheFile();
    if (QFile::exists(cache))
        return cache;
    std::fprintf(stderr, "building the big database (kept as %s)\n", qPrintable(cache));
    QElapsedTimer t;
    t.start();
    buildBigDatabase();
    FrmQmDmMain->Disconnect();
    QFile::remove(cache + QStringLiteral(".part"));
    if (!QFile::copy(fx.dbPath(), cache + QStringLiteral(".part"))
        || !QFile::rename(cache + QStringLiteral(".part"), cache)) {
        std::fprintf(stderr, "cannot keep the big database in %s\n", qPrintable(cache));
        return {};
    }
    std::fprintf(stderr, "built in %.0f s\n", t.nsecsElapsed() / 1e9);
    return cache;
}

} // namespace BigPharmacy
