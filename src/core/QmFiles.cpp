#include "QmFiles.h"

#include "QmClock.h"
#include "QmDbCopy.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmProductId.h"
#include "QmSchema.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {
const QString DatabaseName = QStringLiteral("Qmdb.dtd");
const QString PartialMark = QStringLiteral(".part-");
// What SQLite writes beside a database file while it changes it.
const QStringList SqliteSidecars = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
// The copies a restore keeps of the database it replaces: "Qmdb.dtd.bak-"
// and the time, the newest of them kept.
const QString SafetyMark = QStringLiteral(".bak-");
constexpr int SafetyCopiesKept = 5;

QString databaseFile()
{
    return AppPath + DatabaseName;
}

// detail: SQLite's own words, when message is the program's plain ones.
void reportFailure(const QString &module, const QString &message, const QString &detail = {})
{
    LogError(module, ErrSepPlain, WithDetail(message, detail));
    ShowWarning(QStringLiteral("操作不成功,存在原因：\n") + message);
}

void copyBytes(QFile &in, QIODevice &out, const QString &target)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            throw EQmError(QStringLiteral("无法读取文件 %1：%2").arg(in.fileName(), in.errorString()));
        if (n == 0)
            return;
        if (out.write(buffer, n) != n)
            throw EQmError(QStringLiteral("无法写入文件 %1：%2").arg(target, out.errorString()));
    }
}

void openSource(QFile &in)
{
    if (!in.open(QIODevice::ReadOnly))
        throw EQmError(QStringLiteral("无法打开文件 %1：%2").arg(in.fileName(), in.errorString()));
}

// Copies the whole of source into target through SQLite's backup API, at
// full speed. The target's connection waits its busy timeout for another
// program's lock and then gives up: the copy is refused as busy and the
// target is as it was. The last step commits the target, which syncs it.
void copyDatabase(sqlite3 *source, sqlite3 *target, std::atomic<int> *progress = nullptr)
{
    CopyDatabasePages(source, target, FullSpeedCopy(), progress);
}

void execOn(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqliteFailure(db);
}

// The database at source copied into the new file target as one state of
// it: the read transaction keeps other programs' commits out until the copy
// is whole (they wait, as for any writer).
void snapshotInto(const QString &source, const QString &target, std::atomic<int> *progress = nullptr)
{
    QmSqliteConnection from(source, QmSqliteConnection::ReadWrite);
    QmSqliteConnection to(target, QmSqliteConnection::Create);
    execOn(from.handle(), "BEGIN");
    execOn(from.handle(), "SELECT count(*) FROM sqlite_master");
    copyDatabase(from.handle(), to.handle(), progress);
    execOn(from.handle(), "COMMIT");
}

// A rename is durable only once the folder holding it is synced.
void syncFolderOf(const QString &file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EQmError(QStringLiteral("无法把文件 %1 改名为 %2").arg(from, to));
    syncFolderOf(to);
}

// A partial file removed on every path unless it was given its final name.
class Partial
{
public:
    explicit Partial(const QString &finalName) : m_final(finalName), m_path(PartialFileName(finalName))
    {
        QFile::remove(m_path);
    }
    ~Partial()
    {
        if (m_done)
            return;
        QFile::remove(m_path);
        // A write that failed half way may leave the partial file's journal.
        for (const QString &sidecar : SqliteSidecars)
            QFile::remove(m_path + sidecar);
    }
    const QString &path() const { return m_path; }
    void finish()
    {
        renameOver(m_path, m_final);
        m_done = true;
    }

    Partial(const Partial &) = delete;
    Partial &operator=(const Partial &) = delete;

private:
    QString m_final, m_path;
    bool m_done = false;
};

// What a job on another thread ended with: nothing, damage found in the
// database, or a failure (its message, and SQLite's text for the log).
struct JobOutcome
{
    std::optional<QmDbProblem> problem;
    QString failure;
    QString detail;
    QString note;   // said after the success message
};

template<typename Work>
void runCaught(JobOutcome &out, Work work) noexcept
{
    try {
        work();
    } catch (const EDatabaseFault &e) {
        out.problem = e.problem();
    } catch (const EDatabaseError &e) {
        out.failure = e.message();
        out.detail = e.detail();
    } catch (const EQmBase &e) {
        out.failure = e.message();
    } catch (const std::exception &e) {
        out.failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        out.failure = QStringLiteral("未知错误");
    }
}

JobOutcome backupTo(const QString &target, std::atomic<int> &progress)
{
    JobOutcome out;
    const QString source = databaseFile();
    runCaught(out, [&] {
        if (auto problem = ProblemOfFileOnDisk(source))
            throw EDatabaseFault(*problem);
        // The whole-file check reads the file beside the copy, on a
        // connection of its own: the copy costs little more than its pages.
        JobOutcome check;
        std::thread checker([&] {
            runCaught(check, [&] {
                if (auto problem = ProblemOfDatabaseFile(source, true, QmSqliteConnection::ReadWrite))
                    throw EDatabaseFault(*problem);
            });
        });
        Partial partial(target);
        JobOutcome copy;
        runCaught(copy, [&] { snapshotInto(source, partial.path(), &progress); });
        checker.join();
        for (const JobOutcome *part : {&check, &copy}) {
            if (part->problem)
                throw EDatabaseFault(*part->problem);
        }
        for (const JobOutcome *part : {&check, &copy}) {
            if (!part->failure.isEmpty())
                throw EDatabaseError(part->failure, part->detail, 0);
        }
        // What was written reads back as a database of this program.
        if (auto problem = ProblemOfDatabaseFile(partial.path(), false))
            throw EQmError(QStringLiteral("备份文件写入后无法读回：") + problem->text());
        partial.finish();
    });
    return out;
}

const QString RestoreBusyText = QStringLiteral("另一台电脑或另一个程序正在使用数据库，数据没有恢复，数据库保持原样。"
                                               "请稍后再试。");

// stem + "-" + the time, with a number after it when that name, or that
// name with one of suffixes, is taken: a file kept under it never replaces
// one kept before.
QString freeStampedName(const QString &stem, const QStringList &suffixes = {})
{
    const QString stamped = stem + QmNow().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto taken = [&suffixes](const QString &name) {
        for (const QString &suffix : QStringList{QString()} + suffixes) {
            const QFileInfo info(name + suffix);
            if (info.exists() || info.isSymLink())
                return true;
        }
        return false;
    };
    QString name = stamped;
    for (int n = 2; taken(name); ++n)
        name = stamped + u'-' + QString::number(n);
    return name;
}

// The restore into a sound database: its content goes to a safety copy of
// its own, then the chosen content into it through the backup API, in place.
void restoreInPlace(const QString &chosen, std::atomic<int> &progress)
{
    const QString live = databaseFile();
    Partial kept(freeStampedName(live + SafetyMark));
    snapshotInto(live, kept.path());
    {
        QmSqliteConnection from(chosen, QmSqliteConnection::ReadOnly);
        QmSqliteConnection to(live, QmSqliteConnection::ReadWrite);
        try {
            copyDatabase(from.handle(), to.handle(), &progress);
        } catch (const EDatabaseError &e) {
            if (e.message() == MsgDbBusy)
                throw EDatabaseError(RestoreBusyText, e.detail(), e.code());
            throw;
        }
    }
    kept.finish();
}

// The restore over a file that is missing, damaged or not ours: the copy is
// written beside it, the file kept aside, and the copy put in its place.
// Answers the name the file is kept under (empty when there was none).
QString restoreByReplacing(const QString &chosen, std::atomic<int> &progress)
{
    const QString live = databaseFile();
    Partial copy(live);
    {
        QmSqliteConnection from(chosen, QmSqliteConnection::ReadOnly);
        QmSqliteConnection to(copy.path(), QmSqliteConnection::Create);
        copyDatabase(from.handle(), to.handle(), &progress);
    }
    // Kept under a name of its own, whatever was kept before.
    const QString base = freeStampedName(live + QStringLiteral(".damaged-"), {QStringLiteral("-journal")});
    QString keptAs;
    if (QFileInfo::exists(live)) {
        keptAs = base;
        renameOver(live, keptAs);
    }
    // A journal left beside the old file belongs to it: played onto the copy
    // it would write the old pages into the restored database.
    const QString journal = live + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        renameOver(journal, base + QStringLiteral("-journal"));
    copy.finish();
    return keptAs;
}

// The product ids the database file gave, which a restored copy must not
// give again. A damaged file, the usual reason for a restore, may not tell:
// the restored copy then keeps its own.
qint64 productIdsUsedIn(const QString &file)
{
    try {
        QmSqliteConnection db(file, QmSqliteConnection::ReadOnly);
        return HighestProductId(db.handle());
    } catch (const EQmBase &) {
        return 0;
    }
}

// The restored file's product-id counter raised to used. The data is
// restored by then: a failure here is said after the success, not as one.
void keepProductIdsAbove(const QString &file, qint64 used, JobOutcome &out)
{
    try {
        QmSqliteConnection db(file, QmSqliteConnection::ReadWrite);
        KeepProductIdsAbove(db.handle(), used);
    } catch (const EQmBase &e) {
        out.note += QStringLiteral("\n商品ID计数未能更新：%1").arg(e.message());
    }
}

JobOutcome restoreFrom(const QString &chosen, std::atomic<int> &progress)
{
    JobOutcome out;
    runCaught(out, [&] {
        CheckDatabaseFile(chosen);
        const QString live = databaseFile();
        if (QFileInfo::exists(live) && QFileInfo(chosen).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
            throw EQmError(QStringLiteral("所选文件 %1 就是正在使用的数据库文件，不需要恢复").arg(chosen));
        // A writable connection rolls back what a crashed writer left in a
        // journal before the file is judged.
        const bool sound = !ProblemOfDatabaseFile(live, true, QmSqliteConnection::ReadWrite);
        // An older copy never gives a product id the replaced file gave.
        const qint64 usedIds = productIdsUsedIn(live);
        if (sound) {
            restoreInPlace(chosen, progress);
        } else {
            const QString keptAs = restoreByReplacing(chosen, progress);
            if (!keptAs.isEmpty())
                out.note = QStringLiteral("\n原来的数据库文件已改名保存为 %1").arg(QFileInfo(keptAs).fileName());
        }
        keepProductIdsAbove(live, usedIds, out);
    });
    return out;
}

bool processRunning(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Removes the oldest safety copies beyond the newest SafetyCopiesKept (by
// the time in their names); answers the ones that could not be removed.
QStringList pruneSafetyCopies()
{
    static const QRegularExpression copy(QStringLiteral("^Qmdb\\.dtd\\.bak-(\\d{8}-\\d{6})(?:-(\\d+))?$"));
    struct Copy
    {
        QString stamp;
        int n;
        QString name;
    };
    std::vector<Copy> copies;
    for (const QString &name : QDir(AppPath).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = copy.match(name);
        if (m.hasMatch())
            copies.push_back({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), name});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.n > b.n;
    });
    QStringList kept;
    for (std::size_t i = SafetyCopiesKept; i < copies.size(); ++i)
        if (!QFile::remove(AppPath + copies[i].name))
            kept << AppPath + copies[i].name;
    return kept;
}

} // namespace

void CopyFileData(const QString &source, const QString &target)
{
    QFile in(source);
    openSource(in);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EQmError(QStringLiteral("无法创建文件 %1：%2").arg(target, out.errorString()));
    copyBytes(in, out, target);
}

QString PartialFileName(const QString &finalName)
{
    return finalName + PartialMark + QString::number(QCoreApplication::applicationPid()) + u'@'
        + QSysInfo::machineHostName();
}

QStringList RemoveLeftoverPartialFiles()
{
    QStringList folders{AppPath};
    const QRegularExpression day(QStringLiteral("^\\d{8}$"));
    for (const QString &name : QDir(AppPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (day.match(name).hasMatch())
            folders << AppPath + name + u'/';
    // Earlier versions wrote their partial copies under these names.
    const QRegularExpression earlier(QStringLiteral("^(\\d{8})?Qmdb\\.dtd(\\.bak)?\\.tmp$"));
    QStringList removed;
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            if (!name.contains(DatabaseName))
                continue;
            bool leftover = earlier.match(name).hasMatch();
            const qsizetype mark = name.lastIndexOf(PartialMark);
            if (mark >= 0) {
                // "<pid>@<host>", or that with the journal SQLite left beside it.
                const QString owner = name.mid(mark + PartialMark.size());
                const QString host = owner.section(u'@', 1);
                const QString ours = QSysInfo::machineHostName();
                const bool onThisMachine = host == ours || std::any_of(SqliteSidecars.begin(), SqliteSidecars.end(),
                                                                       [&](const QString &s) { return host == ours + s; });
                bool isPid = false;
                const qint64 pid = owner.section(u'@', 0, 0).toLongLong(&isPid);
                leftover = isPid && onThisMachine && !processRunning(pid);
            }
            if (leftover && QFile::remove(folder + name))
                removed << folder + name;
        }
    }
    return removed;
}

std::optional<QmDayBackup> NewestDayBackup()
{
    const QRegularExpression day(QStringLiteral("^\\d{8}$"));
    QStringList names = QDir(AppPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &name : std::as_const(names)) {
        const QDate date = QDate::fromString(name, QStringLiteral("yyyyMMdd"));
        const QString file = AppPath + name + u'/' + name + DatabaseName;
        if (day.match(name).hasMatch() && date.isValid() && QFileInfo(file).isFile())
            return QmDayBackup{file, date};
    }
    return std::nullopt;
}

void RunInBackground(const QString &text, const std::function<void(std::atomic<int> &progress)> &work)
{
    // Every job run here works on the database file: the GUI thread keeps off it.
    const QmDatabaseJob job;
    std::atomic<int> progress{-1};
    QEventLoop loop;
    QThread *thread = QThread::create([&] { work(progress); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    std::optional<QmLoadingGuard> panel;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        panel.emplace(text);
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(100);
    QmConnect(&tick, &QTimer::timeout, &tick, [&] {
        const int done = progress;
        SetLoadingText(done >= 0 ? QStringLiteral("%1 %2%").arg(text).arg(done)
                                 : QStringLiteral("%1 %2 秒").arg(text).arg(clock.elapsed() / 1000));
    });
    thread->start();
    tick.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
}

std::optional<QmDbProblem> BackupDatabase()
{
    const QString today = QmToday().toString(QStringLiteral("yyyyMMdd"));
    const QString folder = AppPath + today;
    const QString target = folder + u'/' + today + DatabaseName;
    // Only a finished copy counts: a failed attempt leaves no file and so
    // never blocks the day's backup.
    if (QFileInfo::exists(target)) {
        ShowWarning(QStringLiteral("今天可能备份过了，一天内不可重复备份"));
        return std::nullopt;
    }
    const QString module = QStringLiteral("数据备份");
    if (!QDir().mkpath(folder)) {
        reportFailure(module, QStringLiteral("无法创建文件夹 %1").arg(folder));
        return std::nullopt;
    }
    JobOutcome out;
    RunInBackground(QStringLiteral("正在备份数据,请稍候..."), [&](std::atomic<int> &progress) { out = backupTo(target, progress); });
    if (out.problem) {
        // Said by the caller, who offers the restore.
        LogError(module, ErrSepPlain, WithDetail(out.problem->text(), out.problem->detail));
        return out.problem;
    }
    if (!out.failure.isEmpty()) {
        reportFailure(module, out.failure, out.detail);
        return std::nullopt;
    }
    ShowInfo(QStringLiteral("备份成功: ") + target);
    return std::nullopt;
}

void CheckDatabaseFile(const QString &fileName)
{
    std::optional<QmDbProblem> problem;
    try {
        problem = ProblemOfDatabaseFile(fileName, true);
    } catch (const EQmBase &e) {
        throw EQmError(QStringLiteral("所选文件不是本系统的有效数据库 %1（%2）").arg(fileName, e.message()));
    }
    if (problem)
        throw EQmError(QStringLiteral("所选文件不是本系统的有效数据库：") + problem->text());
}

bool RestoreDatabase(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    CloseConnection();
    JobOutcome out;
    RunInBackground(QStringLiteral("正在恢复数据,请稍候..."), [&](std::atomic<int> &progress) { out = restoreFrom(fileName, progress); });
    // A timer's query may have opened the connection again meanwhile, on the
    // file the restore has since put aside.
    CloseConnection();
    const QString module = QStringLiteral("恢复数据");
    if (out.problem) {
        // The live file went bad while it was being judged or copied.
        out.failure = out.problem->text();
        out.detail = out.problem->detail;
    }
    if (!out.failure.isEmpty()) {
        reportFailure(module, out.failure, out.detail);
        return false;
    }
    for (const QString &copy : pruneSafetyCopies())
        LogError(module, ErrSepPlain, QStringLiteral("旧的安全副本不能删除：") + copy);
    ShowInfo(QStringLiteral("成功恢复数据: ") + fileName + out.note);
    return true;
}

// ---- waiting panel -------------------------------------------------------

namespace {
// The panel on screen; none while hidden.
QPointer<QWidget> &loadingPanel()
{
    static QPointer<QWidget> panel;
    return panel;
}

quint64 &loadingShowings()
{
    static quint64 showings = 0;
    return showings;
}

// Made at the first showing and kept hidden between showings: the till shows
// it around every sale, and making a window costs more than showing it.
QWidget *madeLoadingPanel()
{
    static QPointer<QWidget> made;
    if (made)
        return made;
    auto *panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("FrmQmLoading"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    // A palette, not a style sheet: a style sheet's styling is most of what
    // making the panel costs.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    panel->setAutoFillBackground(true);
    auto *label = new QLabel(panel);
    label->setObjectName(QStringLiteral("Panel1"));
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("新宋体"));
    font.setPointSize(9);
    label->setFont(font);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // Freed with the application, not left to the window system.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel, &QObject::deleteLater);
    made = panel;
    return panel;
}
} // namespace

void ShowLoading(const QString &text, int width)
{
    HideLoading();
    QWidget *panel = madeLoadingPanel();
    auto *label = panel->findChild<QLabel *>(QStringLiteral("Panel1"));
    label->setText(text.isEmpty() ? QStringLiteral("正在加载页面,请稍候...") : text);
    label->setFixedSize(width, 40);
    panel->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = panel->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        panel->move(r.topLeft());
    }
    loadingPanel() = panel;
    ++loadingShowings();
    panel->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HideLoading()
{
    if (QWidget *panel = loadingPanel())
        panel->hide();
    loadingPanel().clear();
}

void SetLoadingText(const QString &text)
{
    if (QWidget *panel = LoadingPanel()) {
        if (auto *label = panel->findChild<QLabel *>(QStringLiteral("Panel1")))
            label->setText(text);
    }
}

QWidget *LoadingPanel()
{
    return loadingPanel().data();
}

quint64 LoadingShowing()
{
    return LoadingPanel() ? loadingShowings() : 0;
}

QmLoadingGuard::QmLoadingGuard(const QString &text, int width)
{
    ShowLoading(text, width);
}

QmLoadingGuard::~QmLoadingGuard()
{
    hide();
}

void QmLoadingGuard::hide()
{
    if (m_shown)
        HideLoading();
    m_shown = false;
}

// ---- shell -----------------------------------------------------------------

namespace {
bool desktopOpen(QmShellKind kind, const QString &target)
{
    switch (kind) {
    case QmShellKind::Address:
        return QDesktopServices::openUrl(QUrl::fromUserInput(target));
    case QmShellKind::Program:
        return QProcess::startDetached(target, {}, QFileInfo(target).absolutePath());
    case QmShellKind::Document:
        return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    }
    return false;
}

QmShellOpener &shellOpener()
{
    static QmShellOpener opener = desktopOpen;
    return opener;
}
} // namespace

QmShellKind ShellKindOf(const QString &target, QmShellMode mode)
{
    if (mode == QmShellMode::StartProgram)
        return QmShellKind::Program;
    const QUrl url(target);
    const bool hasScheme = url.isValid() && url.scheme().size() > 1;   // not a drive letter
    if ((hasScheme && url.scheme() != QLatin1String("file")) || target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QmShellKind::Address;
    return QmShellKind::Document;
}

QmShellOpener SetShellOpener(QmShellOpener opener)
{
    QmShellOpener previous = shellOpener();
    shellOpener() = opener ? std::move(opener) : QmShellOpener(desktopOpen);
    return previous;
}

bool OpenWithShell(const QString &target, QmShellMode mode)
{
    const QmShellKind kind = ShellKindOf(target, mode);
    const QUrl url(target);
    const QString path = kind != QmShellKind::Address && url.scheme() == QLatin1String("file") ? url.toLocalFile() : target;
    return shellOpener()(kind, path);
}
