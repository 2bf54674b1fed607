// A pharmacy after three years (the database BenchBigPharmacy.h builds and
// keeps in bigpharmacy/ beside this program).
//
// Each step times the program's work against its floor, the least work of
// the same kind, measured in the same run (median of the runs), and prints
//   <step>: ratio <r> (target <= <t>)
// The program exits with 1 when a step misses its target. Steps live in one
// table (steps() below): a step is a name, a target and a function that
// answers the two medians. A step may print figures of the same kind beside
// its own (the till's and the current stock's find boxes beside the purchase
// receipt's), which have no target.
//
//   bench_bigpharmacy [runs=5] [only]     only: the steps whose names contain it
#include "BenchBigPharmacy.h"
#include "BenchFindBox.h"
#include "KipFindBox.h"
#include "QmCgrk.h"
#include "QmDbMaint.h"
#include "QmFiles.h"
#include "QmProduct.h"
#include "QmStartup.h"
#include "QmYpQryKc.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

using namespace BigPharmacy;

namespace {

// -- start-up to login: the program's real start-up in a child process, on the
//    big database against the shipped one.

const char *PaintedLine = "PAINTED";

int runProgramChild(int argc, char **argv)
{
    QmStartupOptions options;
    options.programFolder = QString::fromLocal8Bit(argv[2]);
    options.loginPainted = [](QWidget *) {
        std::printf("%s\n", PaintedLine);
        std::fflush(stdout);
        std::_Exit(0);
    };
    return QmRunProgram(argc, argv, options);
}

double timeStart(const QString &folder)
{
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), folder});
    QByteArray out;
    while (!out.contains(PaintedLine)) {
        if (!child.waitForReadyRead(60000)) {
            std::fprintf(stderr, "the program on %s showed no login: %s\n", qPrintable(folder), out.constData());
            std::exit(2);
        }
        out += child.readAllStandardOutput();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    return ms;
}

Figures startupStep(Context &c)
{
    FrmQmDmMain->Disconnect();
    timeStart(c.emptyFolder);   // warms the file cache for both
    timeStart(c.fx->appPath());
    std::vector<double> big, empty;
    for (int i = 0; i < c.runs; ++i) {
        big.push_back(timeStart(c.fx->appPath()));
        empty.push_back(timeStart(c.emptyFolder));
    }
    return {median(big), median(empty)};
}

// -- backup: the backup action against SQLite's backup API copying the same file.

double backupApiAlone(const QString &source, const QString &target)
{
    QFile::remove(target);
    return msOf([&] {
        sqlite3 *from = nullptr, *to = nullptr;
        check(sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr), from);
        check(sqlite3_open(QFile::encodeName(target).constData(), &to), to);
        sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errstr(rc));
        sqlite3_close(to);
        sqlite3_close(from);
    });
}

// The backup action once, on a day of its own; answers the longest timer gap
// when gaps is set, else the time it took.
double backupOnce(Context &c, int day, bool gaps)
{
    const QDate date = QDate(2024, 6, 1).addDays(day);
    SetQmClock([date] { return QDateTime(date, QTime(20, 0)); });
    const QString folder = c.fx->appPath() + date.toString(QStringLiteral("yyyyMMdd"));
    Boxes boxes;
    QmMessageService *previous = SetMessageService(&boxes);
    const auto backup = [] { CloseAndBackupDatabase(); };
    const double figure = gaps ? longestTimerGap(backup) : msOf(backup);
    SetMessageService(previous);
    if (boxes.shown.isEmpty() || !boxes.shown.last().startsWith(QStringLiteral("备份成功"))) {
        std::fprintf(stderr, "the backup did not succeed\n");
        std::exit(2);
    }
    QDir(folder).removeRecursively();
    SetQmClock({});
    return figure;
}

Figures backupStep(Context &c)
{
    const QString target = c.fx->appPath() + QStringLiteral("floor.dtd");
    backupOnce(c, 0, false);
    backupApiAlone(c.fx->dbPath(), target);
    std::vector<double> ours, floor;
    for (int i = 0; i < c.runs; ++i) {
        ours.push_back(backupOnce(c, i + 1, false));
        floor.push_back(backupApiAlone(c.fx->dbPath(), target));
    }
    QFile::remove(target);
    return {median(ours), median(floor)};
}

// -- the window's event loop: the longest gap a 10 ms timer sees while the
//    action runs, against the 100 ms it must answer within.

Figures backupLoopStep(Context &c)
{
    std::vector<double> gaps;
    for (int i = 0; i < c.runs; ++i)
        gaps.push_back(backupOnce(c, 100 + i, true));
    return {median(gaps), 100.0};
}

Figures compactionLoopStep(Context &c)
{
    std::vector<double> gaps;
    for (int i = 0; i < c.runs; ++i) {
        Boxes boxes;
        QmMessageService *previous = SetMessageService(&boxes);
        gaps.push_back(longestTimerGap([] { CompactAndRepair(); }));
        SetMessageService(previous);
        if (boxes.shown != QStringList{QStringLiteral("修复压缩成功 ")}) {
            std::fprintf(stderr, "the compaction did not succeed\n");
            std::exit(2);
        }
    }
    return {median(gaps), 100.0};
}

// -- a key in a find box over every stock batch: the purchase receipt's
//    product pane as its window builds it, pinyin codes typed in filter and in
//    locate mode, against the same filter over the field's texts sorted once
//    (BenchFindBox.h); the step's figure is the slower mode. Beside it the
//    counter sale's pane and the current stock's find box (locate), with the
//    same text.

const QString Typed = QStringLiteral("amxl123");

Figures findBoxStep(Context &c)
{
    Figures f;
    auto *receipt = openWindow<Shown<TFrmQmCgrk>>();
    const QmFindBoxFigures r = MeasureFindBox(*receipt->Pane, FindFieldIndex(*receipt->Pane, "Fpym"), Typed, c.runs);
    closeWindow(receipt);
    f.ours = std::max(r.filterKeyMs, r.locateKeyMs);
    f.floor = r.floorMs;
    f.more << QStringLiteral("purchase receipt, %1 rows: filter key %2 (painted %3), locate key %4 (painted %5)")
                  .arg(r.rows).arg(ms(r.filterKeyMs), ms(r.filterPaintedMs), ms(r.locateKeyMs), ms(r.locatePaintedMs))
           << QStringLiteral("purchase receipt: find field chosen %1, the first time %2")
                  .arg(ms(r.fieldMs), ms(r.firstFieldMs));

    auto *till = openWindow<Shown<TFrmQmYpLsCk>>();
    const QmFindBoxFigures t = MeasureFindBox(*till->Pane, FindFieldIndex(*till->Pane, "Fpym"), Typed, c.runs);
    closeWindow(till);
    f.more << QStringLiteral("counter sale, %1 rows: filter key %2, locate key %3, find field chosen %4 (floor %5)")
                  .arg(t.rows).arg(ms(t.filterKeyMs), ms(t.locateKeyMs), ms(t.fieldMs), ms(t.floorMs));

    auto *stock = openWindow<Shown<TFrmYpQryKc>>();
    const int field = stock->CbField->findText(QStringLiteral("拼音码"));
    stock->CbField->setCurrentIndex(field);
    Q_EMIT stock->CbField->activated(field);
    const auto [locate, painted] = MeasureKeys(stock->EdFindText, Typed, c.runs);
    QmFindBoxBench::typeKeys(stock->EdFindText, Typed);
    if (!stock->QryYpKc->FieldByName(QStringLiteral("Fpym"))->AsString().startsWith(Typed, Qt::CaseInsensitive))
        throw std::runtime_error("the current stock's find box located no row");
    closeWindow(stock);
    f.more << QStringLiteral("current stock: locate key %1 (painted %2)").arg(ms(locate), ms(painted));
    return f;
}

// -- deleting a product nothing refers to (every line table is asked), against
//    deleting its catalogue row alone in the same transaction.

Figures productDeleteStep(Context &c)
{
    TQmQuery list;
    OpenQuery(QStringLiteral("Select * from QmSpjk"), {}, &list);
    qint64 next = Products;   // the unused products are the last ones
    const auto at = [&](qint64 id) {
        if (!list.Locate(QStringLiteral("Fspid"), id))
            throw std::runtime_error("product not found");
    };
    const auto guarded = [&] {
        at(next--);
        return msOf([&] {
            if (!DeleteUnusedProduct(list))
                throw std::runtime_error("the unused product was not deleted");
        });
    };
    const auto alone = [&] {
        at(next--);
        return msOf([&] {
            QmTransaction t;
            list.Delete();
            t.commit();
        });
    };
    guarded();
    alone();
    std::vector<double> ours, floor;
    for (int i = 0; i < c.runs; ++i) {
        ours.push_back(guarded());
        floor.push_back(alone());
    }
    return {median(ours), median(floor)};
}

struct Step
{
    const char *name;
    double target;
    Figures (*measure)(Context &);
};

// One row per step; a new step is a row and its function.
const std::vector<Step> &steps()
{
    static const std::vector<Step> all = {
        {"start-up to login", 1.5, startupStep},
        {"find-box key", 5.0, findBoxStep},
        {"sale save to next sale ready", 2.0, tillStep},
        {"backup", 1.5, backupStep},
        {"event loop during backup", 1.0, backupLoopStep},
        {"event loop during compaction", 1.0, compactionLoopStep},
        {"product delete", 2.0, productDeleteStep},
    };
    return all;
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + u'/' + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
        } else {
            QDir().mkpath(QFileInfo(dst).path());
            QFile::copy(src, dst);
            QFile(dst).setPermissions(QFile(dst).permissions() | QFileDevice::WriteOwner);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--program") == 0)
        return runProgramChild(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Context c;
    c.runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QmTestFixture fx;
    c.fx = &fx;
    SaveGridLayouts = false;   // the windows leave the program folder's layouts as shipped
    const QString cache = EnsureBigPharmacy(fx);
    if (cache.isEmpty())
        return 2;
    useCopy(fx, cache);   // connecting brings an older file up to the program's schema
    std::printf("big database: %.0f MB, %d sale lines\n", QFileInfo(fx.dbPath()).size() / 1e6,
                GetFieldInt(QStringLiteral("select count(*) from T2_YpLsCkMx")));

    // The shipped database with the same users, for the start-up's floor.
    QTemporaryDir empty;
    copyTree(QmTestFixture::shippedAppPath(), empty.path());
    c.emptyFolder = empty.path() + u'/';
    {
        sqlite3 *db = nullptr;
        check(sqlite3_open(QFile::encodeName(c.emptyFolder + QStringLiteral("Qmdb.dtd")).constData(), &db), db);
        sqlite3_stmt *a = prepare(db, "ATTACH ? AS big");
        const QByteArray big = QFile::encodeName(fx.dbPath());
        sqlite3_bind_text(a, 1, big.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(a), db);
        sqlite3_finalize(a);
        execSql(db, "INSERT INTO QmUser SELECT * FROM big.QmUser");
        execSql(db, "DETACH big");
        sqlite3_close(db);
    }

    bool allMet = true;
    for (const Step &step : steps()) {
        if (!QString::fromLatin1(step.name).contains(only))
            continue;
        Figures f;
        try {
            f = step.measure(c);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s failed: %s\n", step.name, e.what());
            return 2;
        }
        const double ratio = f.ours / f.floor;
        const bool met = ratio <= step.target;
        allMet = allMet && met;
        std::printf("  %s: %.2f %s against %.2f %s\n", step.name, f.ours, qPrintable(f.unit), f.floor, qPrintable(f.unit));
        for (const QString &line : f.more)
            std::printf("    %s\n", qPrintable(line));
        std::printf("%s: ratio %.2f (target <= %.1f)%s\n", step.name, ratio, step.target, met ? "" : "  MISSED");
        std::fflush(stdout);
    }
    return allMet ? 0 : 1;
}
