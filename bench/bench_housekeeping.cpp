// The pharmacy never waits for the database's housekeeping: the program as
// the pharmacy runs it on the big database (BenchBigPharmacy.h), its real
// start-up and login, the main window and its timers up, and a second SQLite
// connection standing in for another workstation. Each run starts the
// program on a fresh copy of the big database whose pages were first put out
// of memory, and takes these steps, in this order:
//
//  - the event loop after a cold-cache login: windows opened one after the
//    other through the main window's actions (采购入库单, 前台零售, 商品动态库存)
//    while the whole-file check the start-up began runs, within the first
//    minute; each window's open time printed beside;
//  - another workstation's write while the whole-file check runs: a user-log
//    row in a transaction of its own every 200 ms, its longest wait;
//  - the event loop while another workstation holds the write lock for 20 s
//    and windows and dialogs that write nothing but their user-log row open
//    and close (商品动态库存, 关于);
//  - the purchase receipt's and the till's window, from the action until the
//    window is shown and its event loop has answered a posted event, against
//    stepping its product pane's statement alone in SQLite;
//  - the till, from the payment answer until the next scan can start,
//    against the sale's own save (the step bench_bigpharmacy has);
//  - the event loop during 数据优化, with the main window's reminder timer
//    firing every 200 ms instead of every 30 s.
//
// An event-loop gap is the longest a 20 ms timer waited; gaps and the other
// writer's wait are held against 100 ms. After the runs each step prints the
// medians of its runs as
//   <step>: ratio <r> (target <= <t>)
// and the program exits with 1 when a step misses its target, 2 when a step
// could not be measured.
//
//   bench_housekeeping [runs=3] [only]     only: the steps whose names contain it
#include "BenchBigPharmacy.h"
#include "KipDateText.h"
#include "QmApplication.h"
#include "QmBillKinds.h"
#include "QmDbRescue.h"
#include "QmLogin.h"
#include "QmMain.h"
#include "QmStartup.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

using namespace BigPharmacy;

namespace {

constexpr double AnswerMs = 100;   // what every gap and wait is held against
constexpr int GapTimerMs = 20;

// ---- the machine ---------------------------------------------------------------------

// Puts the file's pages out of memory, and every clean page where the machine
// lets this user drop the page cache. Answers what was done.
QString evictFromMemory(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (drop.open(QIODevice::WriteOnly) && drop.write("1\n") == 2 && drop.flush())
        return QStringLiteral("page cache dropped");
    return QStringLiteral("file evicted (posix_fadvise)");
}

void waitUntil(const std::function<bool()> &done, qint64 ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
}

// ---- another workstation ---------------------------------------------------------------

// A connection of its own to the program's file, as the program at another
// workstation has (the same 15 s busy timeout).
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const QString &file)
    {
        check(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), m_db);
        sqlite3_busy_timeout(m_db, 15000);
        m_insert = prepare(m_db, "INSERT INTO QmUserLog(FUserCode,FUserName,FModelName,FDate,FTime,FComputer,FIP) "
                                 "VALUES(?,?,?,?,?,?,?)");
    }
    ~OtherWorkstation()
    {
        if (m_holding)
            release();
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    // One user-log row in a transaction of its own. Answers false when the
    // busy timeout ran out (the transaction is then rolled back).
    bool writeRow()
    {
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        const bool ok = insert() && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return ok;
    }
    // Takes the write lock with a row written and keeps it until release().
    void holdLock()
    {
        execSql(m_db, "BEGIN IMMEDIATE");
        m_holding = true;
        if (!insert())
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void release()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_holding = false;
    }

private:
    bool insert()
    {
        const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd|hh:mm:ss")).toUtf8();
        const QByteArray date = now.left(10), time = now.mid(11);
        sqlite3_reset(m_insert);
        sqlite3_bind_text(m_insert, 1, "1002", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 2, "收银员", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 3, "前台零售", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 4, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_insert, 5, time.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_insert, 6, "收银台2", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 7, "192.168.1.12", -1, SQLITE_STATIC);
        return sqlite3_step(m_insert) == SQLITE_DONE;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    bool m_holding = false;
};

// The other workstation writing a row every 200 ms on a thread of its own
// (it is another machine: its waits never stop this program's event loop).
class BusyWorkstation
{
public:
    explicit BusyWorkstation(const QString &file)
        : m_thread([this, file] { run(file); })
    {
    }
    ~BusyWorkstation() { finish(); }
    BusyWorkstation(const BusyWorkstation &) = delete;
    BusyWorkstation &operator=(const BusyWorkstation &) = delete;

    // Stops after the write under way; answers each write's wait in ms.
    const std::vector<double> &finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_waits;
    }
    int failures() const { return m_failures; }
    QString error() const { return m_error; }

private:
    void run(const QString &file)
    {
        try {
            OtherWorkstation other(file);
            while (!m_stop) {
                const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                QElapsedTimer t;
                t.start();
                if (!other.writeRow())
                    ++m_failures;
                m_waits.push_back(t.nsecsElapsed() / 1e6);
                std::this_thread::sleep_until(next);
            }
        } catch (const std::exception &e) {
            m_error = QString::fromUtf8(e.what());
        }
    }

    std::atomic<bool> m_stop{false};
    std::vector<double> m_waits;
    int m_failures = 0;
    QString m_error;
    std::thread m_thread;   // last: started once the rest is made
};

// ---- the program ------------------------------------------------------------------------

// Records every box and every default error instead of showing them.
class RecordedBoxes : public QmMessageService
{
public:
    QStringList shown;
    int show(QmMsgKind, const QString &, const QString &text, QmMsgButtons, int defaultButton) override
    {
        shown << text;
        return defaultButton;
    }
};

// A window the main window's action opens, known by its class.
struct ActionWindow
{
    const char *action;
    const char *className;
    const char *caption;
};

const ActionWindow Receipt{"ActCgrk", "TFrmQmCgrk", "采购入库单"};
const ActionWindow Till{"ActYpLSCk", "TFrmQmYpLsCk", "前台零售"};
const ActionWindow StockList{"ActQrykc", "TFrmYpQryKc", "商品动态库存"};
const ActionWindow About{"Actabout", "TFrmQmAbout", "关于"};

// Sees the window of a class shown, then answers once its event loop has run
// an event posted after the showing, and closes it.
class OpenProbe : public QObject
{
public:
    explicit OpenProbe(const char *className)
        : m_className(className)
    {
        qApp->installEventFilter(this);
        clock.start();
    }
    ~OpenProbe() override { qApp->removeEventFilter(this); }

    QElapsedTimer clock;
    double shownMs = -1, answeredMs = -1;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || shownMs >= 0 || !watched->isWidgetType()
            || !static_cast<QWidget *>(watched)->isWindow() || !watched->inherits(m_className))
            return false;
        shownMs = clock.nsecsElapsed() / 1e6;
        QPointer<QWidget> window(static_cast<QWidget *>(watched));
        QTimer::singleShot(0, window, [this, window] {
            answeredMs = clock.nsecsElapsed() / 1e6;
            window->close();
            if (auto *dialog = qobject_cast<QDialog *>(window.data()); dialog && dialog->isVisible())
                dialog->reject();
        });
        return false;
    }

private:
    const char *m_className;
};

// Opens w through the main window's action as the user does, and answers the
// ms until it was shown and answering; it is closed again.
double openByAction(const ActionWindow &w)
{
    auto *action = FrmQmMain ? FrmQmMain->findChild<QAction *>(QLatin1String(w.action)) : nullptr;
    if (!action)
        throw std::runtime_error(std::string("the main window has no action ") + w.action);
    OpenProbe probe(w.className);
    action->trigger();   // returns when the dialog's own loop has ended
    if (probe.answeredMs < 0)
        throw std::runtime_error(std::string(w.caption) + " did not open");
    return probe.answeredMs;
}

// One run of the program: the folder, the other workstation's file and the
// start-up's check.
struct Session
{
    QString db;
    QString evicted;               // how the file was put out of memory before the start
    QElapsedTimer sinceShown;      // from the main window's showing
    double loginMs = 0;            // the login's click until the main window shows
    QPointer<TQmIntegrityCheck> startupCheck;
    bool startupCheckDone = false;
    double startupCheckMs = -1;
    RecordedBoxes *boxes = nullptr;
};

struct Step
{
    const char *name;
    double target;
    Figures (*measure)(Session &);
};

// -- the first minute after a cold-cache login.

Figures coldLoginStep(Session &s)
{
    Figures f;
    std::vector<double> opens;
    int cycles = 0;
    f.ours = longestTimerGap(
        [&] {
            do {
                for (const ActionWindow &w : {Receipt, Till, StockList}) {
                    const double ms = openByAction(w);
                    if (cycles == 0)
                        f.more << QStringLiteral("%1 opened in %2").arg(QString::fromUtf8(w.caption), BigPharmacy::ms(ms));
                    opens.push_back(ms);
                }
                ++cycles;
            } while (!s.startupCheckDone && s.sinceShown.elapsed() < 60000);
        },
        GapTimerMs);
    f.floor = AnswerMs;
    f.more << QStringLiteral("%1; the login took %2; the whole-file check ended %3 after the main window showed; "
                             "%4 windows opened, the slowest in %5")
                  .arg(s.evicted, BigPharmacy::ms(s.loginMs),
                       s.startupCheckDone ? BigPharmacy::ms(s.startupCheckMs) : QStringLiteral("not within the minute"))
                  .arg(opens.size())
                  .arg(BigPharmacy::ms(*std::max_element(opens.begin(), opens.end())));
    return f;
}

// -- another workstation's writes while the whole-file check runs, started
//    as the start-up starts it, on a file put out of memory first.

Figures writerUnderCheckStep(Session &s)
{
    const QString evicted = evictFromMemory(s.db);
    auto *check = new TQmIntegrityCheck(FrmQmMain);
    bool done = false;
    QObject::connect(check, &TQmIntegrityCheck::Done, check, [&done] { done = true; });
    QElapsedTimer t;
    t.start();
    BusyWorkstation other(s.db);
    QTimer::singleShot(0, check, &TQmIntegrityCheck::Start);
    waitUntil([&] { return done; }, 300000);
    const double checkMs = t.nsecsElapsed() / 1e6;
    const std::vector<double> waits = other.finish();
    check->deleteLater();
    if (!done)
        throw std::runtime_error("the whole-file check did not end within 5 minutes");
    if (!other.error().isEmpty())
        throw std::runtime_error(other.error().toStdString());
    Figures f{*std::max_element(waits.begin(), waits.end()), AnswerMs};
    f.more << QStringLiteral("%1; the check took %2; writes: %3, median wait %4, failed after the busy timeout: %5")
                  .arg(evicted, BigPharmacy::ms(checkMs))
                  .arg(waits.size())
                  .arg(BigPharmacy::ms(median(waits)))
                  .arg(other.failures());
    return f;
}

// -- windows and dialogs opened and closed while another workstation holds
//    the write lock for 20 s. They are the ones that write nothing but their
//    user-log row: a bill window draws its bill number in a transaction of
//    its own, which waits for the lock by design.

// The other workstation holding the write lock, with a row written, for
// 20 s on a thread of its own; it lets go on its own clock, whatever this
// program does meanwhile.
class LockingWorkstation
{
public:
    explicit LockingWorkstation(const QString &file)
        : m_thread([this, file] { run(file); })
    {
        while (!m_holding && !m_released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LockingWorkstation() { m_thread.join(); }
    LockingWorkstation(const LockingWorkstation &) = delete;
    LockingWorkstation &operator=(const LockingWorkstation &) = delete;

    bool released() const { return m_released; }
    QString error() const { return m_released ? m_error : QString(); }

private:
    void run(const QString &file)
    {
        try {
            OtherWorkstation other(file);
            other.holdLock();
            m_holding = true;
            std::this_thread::sleep_for(std::chrono::seconds(20));
            other.release();
        } catch (const std::exception &e) {
            m_error = QString::fromUtf8(e.what());
        }
        m_released = true;
    }

    std::atomic<bool> m_holding{false}, m_released{false};
    QString m_error;
    std::thread m_thread;   // last: started once the rest is made
};

Figures writeLockStep(Session &s)
{
    const int boxesBefore = int(s.boxes->shown.size());
    std::vector<double> opens;
    QString error;
    Figures f;
    f.ours = longestTimerGap(
        [&] {
            LockingWorkstation other(s.db);
            while (!other.released())
                for (const ActionWindow &w : {StockList, About})
                    if (!other.released())
                        opens.push_back(openByAction(w));
            error = other.error();
        },
        GapTimerMs);
    if (!error.isEmpty())
        throw std::runtime_error("the other workstation could not hold the lock: " + error.toStdString());
    f.floor = AnswerMs;
    f.more << QStringLiteral("%1 windows and dialogs opened under the lock, the slowest in %2")
                  .arg(opens.size())
                  .arg(BigPharmacy::ms(*std::max_element(opens.begin(), opens.end())));
    for (const QString &box : s.boxes->shown.mid(boxesBefore))
        f.more << QStringLiteral("box shown: %1").arg(box.simplified());
    return f;
}

// -- a bill window's opening against stepping its pane's statement alone.

double stepAlone(sqlite3 *db, const QString &sql, int *rows)
{
    const QByteArray text = sql.toUtf8();
    return msOf([&] {
        sqlite3_stmt *s = prepare(db, text.constData());
        *rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            ++*rows;
        sqlite3_finalize(s);
    });
}

Figures windowOpen(Session &s, const ActionWindow &w, const QString &paneSql)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(s.db).constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    int rows = 0;
    openByAction(w);
    stepAlone(db, paneSql, &rows);
    std::vector<double> ours, floor;
    for (int i = 0; i < 3; ++i) {
        ours.push_back(openByAction(w));
        floor.push_back(stepAlone(db, paneSql, &rows));
    }
    sqlite3_close(db);
    Figures f{median(ours), median(floor)};
    f.more << QStringLiteral("the pane's statement: %1 rows").arg(rows);
    return f;
}

Figures receiptOpenStep(Session &s)
{
    return windowOpen(s, Receipt, BillKind(QmBillKindId::Cgrk).entryWindow.paneSql);
}

Figures tillOpenStep(Session &s)
{
    return windowOpen(s, Till, SalePaneSql(VnYczero));
}

// -- the till's sale, as bench_bigpharmacy times it.

Figures tillSaleStep(Session &)
{
    Context c;
    c.runs = 5;   // sales, each beside a save alone: the disk's commits vary
    return tillStep(c);
}

// -- 数据优化 with the reminder timer firing fast.

Figures compactionStep(Session &s)
{
    auto *reminders = FrmQmMain->findChild<QTimer *>(QStringLiteral("Timer2"));
    auto *action = FrmQmMain->findChild<QAction *>(QStringLiteral("ActDataYh"));
    if (!reminders || !action)
        throw std::runtime_error("the main window has no reminder timer or no 数据优化");
    const int interval = reminders->interval();
    reminders->setInterval(200);
    const int boxesBefore = int(s.boxes->shown.size());
    QElapsedTimer t;
    t.start();
    Figures f{longestTimerGap([action] { action->trigger(); }, GapTimerMs), AnswerMs};
    const double compactionMs = t.nsecsElapsed() / 1e6;
    reminders->setInterval(interval);
    const QStringList boxes = s.boxes->shown.mid(boxesBefore);
    if (boxes.isEmpty() || !boxes.last().startsWith(QStringLiteral("修复压缩成功")))
        throw std::runtime_error("the compaction did not succeed: " + boxes.join(u'|').toStdString());
    f.more << QStringLiteral("the compaction took %1").arg(BigPharmacy::ms(compactionMs));
    return f;
}

// One row per step, in the order a run takes them; the compaction last, as it
// rewrites the file.
const std::vector<Step> &steps()
{
    static const std::vector<Step> all = {
        {"event loop after a cold-cache login", 1.0, coldLoginStep},
        {"other workstation's write during the whole-file check", 1.0, writerUnderCheckStep},
        {"event loop while another workstation holds the write lock", 1.0, writeLockStep},
        {"purchase receipt window open", 1.5, receiptOpenStep},
        {"till window open", 1.5, tillOpenStep},
        {"till payment answer to next scan", 3.0, tillSaleStep},
        {"event loop during compaction", 1.0, compactionStep},
    };
    return all;
}

// ---- a run ------------------------------------------------------------------------------

using Results = std::map<std::string, std::vector<Figures>>;

// The steps of one run, once the main window shows; then it is closed. No
// failure leaves this function (it runs from the event loop).
void runSteps(Session &s, const QString &only, Results &results, QString &failure)
{
    try {
        if (CurUserCode != QStringLiteral("1001") || !UserLoggedIn)
            throw std::runtime_error("the login did not log the administrator in");
        s.startupCheck = FrmQmMain->findChild<TQmIntegrityCheck *>();
        if (!s.startupCheck)
            throw std::runtime_error("the start-up began no whole-file check");
        QObject::connect(s.startupCheck, &TQmIntegrityCheck::Done, [&s] {
            s.startupCheckDone = true;
            s.startupCheckMs = s.sinceShown.nsecsElapsed() / 1e6;
        });
        for (const Step &step : steps()) {
            // The other steps are not measured under the start-up's check.
            if (step.measure != coldLoginStep)
                waitUntil([&s] { return s.startupCheckDone; }, 300000);
            if (!QString::fromLatin1(step.name).contains(only))
                continue;
            std::printf("  %s ...\n", step.name);
            std::fflush(stdout);
            const Figures f = step.measure(s);
            results[step.name].push_back(f);
            std::printf("    %.2f %s against %.2f %s\n", f.ours, qPrintable(f.unit), f.floor, qPrintable(f.unit));
            for (const QString &line : f.more)
                std::printf("    %s\n", qPrintable(line));
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("an unknown failure");
    }
    if (FrmQmMain)
        FrmQmMain->close();
}

// Sees the main window shown once.
class MainShown : public QObject
{
public:
    explicit MainShown(std::function<void()> then)
        : m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }
    ~MainShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TFrmQmMain *>(watched)) {
            qApp->removeEventFilter(this);   // nothing of the run passes through it
            std::exchange(m_then, {})();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// The program started on a fresh copy of the big database put out of memory,
// the administrator logged in with the keyboard, the steps run. Answers the
// failure, empty when the run went through.
QString runProgram(const QString &cache, const QString &only, Results &results)
{
    QmTestFixture fx(false);
    QFile::remove(fx.dbPath());
    if (!QFile::copy(cache, fx.dbPath()))
        return QStringLiteral("cannot copy the big database");
    QFile(fx.dbPath()).setPermissions(QFile(fx.dbPath()).permissions() | QFileDevice::WriteOwner);

    Session s;
    s.db = fx.dbPath();
    RecordedBoxes boxes;
    s.boxes = &boxes;
    QmMessageService *previous = SetMessageService(&boxes);
    SetDefaultErrorHandler([&boxes](const QString &text) { boxes.shown << text; });
    s.evicted = evictFromMemory(s.db);

    QElapsedTimer login;
    QString failure;
    MainShown shown([&] {
        s.loginMs = login.nsecsElapsed() / 1e6;
        s.sinceShown.start();
        QTimer::singleShot(0, qApp, [&] { runSteps(s, only, results, failure); });
    });
    QmStartupOptions options;
    options.programFolder = fx.appPath();
    options.loginPainted = [&login](QWidget *dialog) {
        QTimer::singleShot(0, dialog, [&login, dialog] {
            auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("EdPassWord"));
            auto *button = dialog->findChild<QPushButton *>(QStringLiteral("Button1"));
            if (!password || !button)
                return;
            QTest::keyClicks(password, DefaultPasswordValue);
            login.start();
            QTest::mouseClick(button, Qt::LeftButton);
        });
    };
    const int rc = QmStartup(options);
    SetMessageService(previous);
    SetDefaultErrorHandler({});
    if (failure.isEmpty() && !s.sinceShown.isValid())
        failure = QStringLiteral("the program ended (%1) without showing the main window: %2")
                      .arg(rc)
                      .arg(boxes.shown.join(u'|'));
    return failure;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InitDateTextFormats();
    QmApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    SaveGridLayouts = false;   // the windows leave the program folder's layouts as shipped

    QString cache;
    {
        QmTestFixture fx;
        cache = EnsureBigPharmacy(fx);
    }
    if (cache.isEmpty())
        return 2;
    std::printf("big database: %.0f MB\n", QFileInfo(cache).size() / 1e6);

    Results results;
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        std::fflush(stdout);
        const QString failure = runProgram(cache, only, results);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "run %d failed: %s\n", run, qPrintable(failure));
            return 2;
        }
    }

    bool allMet = true;
    for (const Step &step : steps()) {
        const auto it = results.find(step.name);
        if (it == results.end())
            continue;
        std::vector<double> ours, floor;
        for (const Figures &f : it->second) {
            ours.push_back(f.ours);
            floor.push_back(f.floor);
        }
        const double ratio = median(ours) / median(floor);
        const bool met = ratio <= step.target;
        allMet = allMet && met;
        std::printf("  %s: %.2f ms against %.2f ms (median of %zu runs)\n", step.name, median(ours), median(floor),
                    ours.size());
        std::printf("%s: ratio %.2f (target <= %.1f)%s\n", step.name, ratio, step.target, met ? "" : "  MISSED");
    }
    std::fflush(stdout);
    return allMet ? 0 : 1;
}
