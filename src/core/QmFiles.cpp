#include "QmFiles.h"

#include "QmClock.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmMessages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <sqlite3.h>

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

// A copy of source written beside target; target is replaced only by
// commit(), so it is either the old file or the complete copy, never a half
// file. Without commit() the copy is discarded.
class StagedCopy
{
public:
    StagedCopy(const QString &source, const QString &target)
        : m_out(target)
    {
        QFile in(source);
        openSource(in);
        if (!m_out.open(QIODevice::WriteOnly))
            throw EQmError(QStringLiteral("无法创建文件 %1：%2").arg(target, m_out.errorString()));
        copyBytes(in, m_out, target);
    }
    void commit()
    {
        if (!m_out.commit())
            throw EQmError(QStringLiteral("无法写入文件 %1：%2").arg(m_out.fileName(), m_out.errorString()));
    }

private:
    QSaveFile m_out;
};

// A private read-only connection to a database file, closed on every path.
class SqliteFile
{
public:
    explicit SqliteFile(const QString &path)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite hands out a handle even when the open fails; it must be closed.
            const QString why = error();
            sqlite3_close(m_db);
            throw EQmError(QStringLiteral("无法打开数据库 %1：%2").arg(path, why));
        }
        sqlite3_busy_timeout(m_db, 15000);
    }
    ~SqliteFile() { sqlite3_close(m_db); }

    // The first column of the first row (empty without a row); raises on failure.
    QString value(const char *sql, const QString &bound = {})
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw EQmError(error());
        const QByteArray arg = bound.toUtf8();
        if (!bound.isNull())
            sqlite3_bind_text(stmt, 1, arg.constData(), int(arg.size()), SQLITE_TRANSIENT);
        QString result;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw EQmError(error());
        return result;
    }

    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

private:
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("内存不足"); }
    sqlite3 *m_db = nullptr;
};

// VACUUM INTO reads one consistent state of the database, even while the
// program's own connection is open or another program writes.
void snapshotDatabase(const QString &source, const QString &target)
{
    const QString partial = target + QStringLiteral(".tmp");
    QFile::remove(partial);   // VACUUM INTO refuses an existing file
    try {
        SqliteFile(source).value("VACUUM INTO ?", partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw EQmError(QStringLiteral("无法创建文件 %1").arg(target));
    }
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
        snapshotDatabase(databaseFile(), target);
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
        const QString check = db.value("PRAGMA quick_check");
        if (check != QLatin1String("ok"))
            throw EQmError(check);
        const QString tables = db.value("select count(*) from sqlite_master where type='table' "
                                        "and lower(name) in ('qmsys','qmuser')");
        if (tables != QLatin1String("2"))
            throw EQmError(QStringLiteral("缺少数据表 QmSys 或 QmUser"));
    } catch (const EQmBase &e) {
        throw EQmError(QStringLiteral("所选文件不是本系统的有效数据库 %1（%2）").arg(fileName, e.message()));
    }
}

void RestoreDatabase(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    const QString db = databaseFile();
    try {
        CheckDatabaseFile(fileName);
        if (FrmQmDmMain)
            FrmQmDmMain->Disconnect();
        // The chosen copy is read in full before the old database is kept:
        // the chosen file may be that kept copy itself.
        StagedCopy restored(fileName, db);
        if (QFileInfo::exists(db))
            StagedCopy(db, db + QStringLiteral(".bak")).commit();
        restored.commit();
        if (FrmQmDmMain)
            FrmQmDmMain->Connect();
    } catch (const EQmBase &e) {
        reportFailure(QStringLiteral("恢复数据"), e.message());
        try {
            if (FrmQmDmMain)
                FrmQmDmMain->Connect();
        } catch (const EQmBase &) {
            // The next database access reports it where it happens.
        }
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

QmShellKind ShellKindOf(const QString &target)
{
    const QUrl url(target);
    const bool hasScheme = url.isValid() && url.scheme().size() > 1;   // not a drive letter
    if ((hasScheme && url.scheme() != QLatin1String("file")) || target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QmShellKind::Address;
    const QFileInfo file(hasScheme ? url.toLocalFile() : target);
    return file.isFile() && file.isExecutable() ? QmShellKind::Program : QmShellKind::Document;
}

QmShellOpener SetShellOpener(QmShellOpener opener)
{
    QmShellOpener previous = shellOpener();
    shellOpener() = opener ? std::move(opener) : QmShellOpener(desktopOpen);
    return previous;
}

bool OpenWithShell(const QString &target)
{
    const QmShellKind kind = ShellKindOf(target);
    const QUrl url(target);
    const QString path = kind != QmShellKind::Address && url.scheme() == QLatin1String("file") ? url.toLocalFile() : target;
    return shellOpener()(kind, path);
}
