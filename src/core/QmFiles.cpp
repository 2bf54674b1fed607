#include "QmFiles.h"

#include "QmClock.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmSchema.h"
#include "QmSqliteStatement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>

namespace {
const QString DatabaseName = QStringLiteral("Qmdb.dtd");

QString databaseFile()
{
    return AppPath + DatabaseName;
}

void reportFailure(const QString &module, const QString &message)
{
    LogError(module, ErrSepPlain, message);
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

// A private read-only connection to a database file, closed on every path.
class SqliteFile
{
public:
    explicit SqliteFile(const QString &path)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite hands out a handle even when the open fails; it must be closed.
            const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("内存不足");
            sqlite3_close(m_db);
            throw EQmError(QStringLiteral("无法打开数据库 %1：%2").arg(path, why));
        }
        sqlite3_busy_timeout(m_db, 15000);
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    sqlite3 *handle() const { return m_db; }

    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

private:
    sqlite3 *m_db = nullptr;
};

// VACUUM INTO reads one consistent state of the program's database, even
// while another program writes; through the program's own connection, which
// first rolls back what a crashed writer left in a journal.
void snapshotDatabase(const QString &target)
{
    const QString partial = target + QStringLiteral(".tmp");
    QFile::remove(partial);   // VACUUM INTO refuses an existing file
    try {
        QmSqliteStatement(QmSqliteHandle(), QStringLiteral("VACUUM INTO ?")).bind(1, partial).exec();
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // Over a kept copy at once: there is always a whole copy under the name.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        throw EQmError(QStringLiteral("无法创建文件 %1").arg(target));
    }
}

// Copies the whole of source into target through SQLite's backup API, which
// takes target's locks: other connections to target wait, then read the new
// content. Raises with SQLite's words.
void copyDatabase(sqlite3 *source, sqlite3 *target)
{
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw EQmError(QString::fromUtf8(sqlite3_errmsg(target)));
    int rc = SQLITE_OK;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
        sqlite3_sleep(50);   // another program is in the middle of a write
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw EQmError(QString::fromUtf8(sqlite3_errstr(rc)));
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

void BackupDatabase()
{
    const QString today = QmToday().toString(QStringLiteral("yyyyMMdd"));
    const QString folder = AppPath + today;
    const QString target = folder + u'/' + today + DatabaseName;
    // Only a finished copy counts: a failed attempt leaves no file and so
    // never blocks the day's backup.
    if (QFileInfo::exists(target)) {
        ShowWarning(QStringLiteral("今天可能备份过了，一天内不可重复备份"));
        return;
    }
    try {
        if (!QDir().mkpath(folder))
            throw EQmError(QStringLiteral("无法创建文件夹 %1").arg(folder));
        snapshotDatabase(target);
    } catch (const EQmBase &e) {
        reportFailure(QStringLiteral("数据备份"), e.message());
        return;
    }
    ShowInfo(QStringLiteral("备份成功: ") + target);
}

void CheckDatabaseFile(const QString &fileName)
{
    try {
        SqliteFile db(fileName);
        CheckSoundDatabase(db.handle());
        const QStringList missing = MissingShippedSchema(db.handle());
        if (!missing.isEmpty()) {
            const qsizetype shown = 5;
            throw EQmError(QStringLiteral("缺少 %1%2").arg(QStringList(missing.mid(0, shown)).join(QStringLiteral("、")),
                                                         missing.size() > shown ? QStringLiteral(" 等") : QString()));
        }
    } catch (const EQmBase &e) {
        throw EQmError(QStringLiteral("所选文件不是本系统的有效数据库 %1（%2）").arg(fileName, e.message()));
    }
}

void RestoreDatabase(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    try {
        CheckDatabaseFile(fileName);
        // The chosen copy is read in full before the current database is
        // kept: the chosen file may be that kept copy itself.
        sqlite3 *staged = nullptr;
        sqlite3_open(":memory:", &staged);
        const auto closeStaged = qScopeGuard([staged] { sqlite3_close(staged); });
        {
            SqliteFile chosen(fileName);
            copyDatabase(chosen.handle(), staged);
        }
        snapshotDatabase(databaseFile() + QStringLiteral(".bak"));
        // Into the open database, never a new file over it: another running
        // copy of the program keeps its connection and sees the new content.
        copyDatabase(staged, QmSqliteHandle());
    } catch (const EQmBase &e) {
        reportFailure(QStringLiteral("恢复数据"), e.message());
        return;
    }
    ShowInfo(QStringLiteral("成功恢复数据: ") + fileName);
}

// ---- waiting panel -------------------------------------------------------

namespace {
QPointer<QWidget> &loadingPanel()
{
    static QPointer<QWidget> panel;
    return panel;
}
} // namespace

void ShowLoading(const QString &text, int width)
{
    HideLoading();
    auto *panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("FrmQmLoading"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setStyleSheet(QStringLiteral("background-color: white;"));
    auto *label = new QLabel(text.isEmpty() ? QStringLiteral("正在加载页面,请稍候...") : text, panel);
    label->setObjectName(QStringLiteral("Panel1"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(width, 40);
    QFont font(QStringLiteral("新宋体"));
    font.setPointSize(9);
    label->setFont(font);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    panel->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = panel->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        panel->move(r.topLeft());
    }
    loadingPanel() = panel;
    panel->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HideLoading()
{
    delete loadingPanel().data();
    loadingPanel().clear();
}

QWidget *LoadingPanel()
{
    return loadingPanel().data();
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
