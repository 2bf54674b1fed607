#include "QmLog.h"

#include "QmClock.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmGuard.h"
#include "QmErrors.h"
#include "QmMessages.h"
#include "QmSql.h"
#include "QmText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QPointer>
#include <QTimer>

#include <sqlite3.h>

#include <exception>
#include <optional>

QString LogStamp()
{
    return QmNow().toString(QStringLiteral("yyyy.MM.dd HH:mm")) + QStringLiteral("   ");
}

void WriteErrorLog(const QString &line)
{
    const QString folder = AppPath + QStringLiteral("Log");
    QDir().mkdir(folder);   // a failure here shows up as the open failing
    QFile file(folder + QStringLiteral("/QmError.log"));
    const QByteArray bytes = ToGbk(line) + "\r\n";
    // Opened and closed per line: two program copies interleave whole lines.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() && file.flush())
        return;
    // A log that cannot take one line (a full disk, a read-only folder) takes
    // none after it: said once per run, not before every message the
    // failures themselves bring.
    static QString warnedFor;
    if (warnedFor == file.fileName())
        return;
    warnedFor = file.fileName();
    ShowWarning(QStringLiteral("写入日志错误"));
}

namespace {
// SQLite's text of the database failure being handled, if one is.
QString handledDetail()
{
    const std::exception_ptr handled = std::current_exception();
    if (!handled)
        return {};
    try {
        std::rethrow_exception(handled);
    } catch (const EDatabaseError &e) {
        return e.detail();
    } catch (...) {
    }
    return {};
}
} // namespace

QString WithDetail(const QString &message, const QString &detail)
{
    if (detail.isEmpty() || message.contains(detail))
        return message;
    return message + QStringLiteral("（") + detail + QStringLiteral("）");
}

void LogError(const QString &module, const QString &separator, const QString &message)
{
    WriteErrorLog(LogStamp() + QStringLiteral("模块：") + module + separator + WithDetail(message, handledDetail()));
}

namespace {
struct UserLogRow
{
    QString code, name, module, date, time;
};

// Rows not yet written, oldest first, and the timer that tries again.
QList<UserLogRow> &pendingRows()
{
    static QList<UserLogRow> rows;
    return rows;
}

constexpr int RetryMs = 500;
int pauses = 0;   // QmUserLogPause objects alive

void scheduleRetry()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        if (!QCoreApplication::instance())
            return;   // written when the data module closes
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(RetryMs);
        QmConnect(timer.data(), &QTimer::timeout, timer.data(), [] { FlushUserLog(false); });
    }
    if (!timer->isActive())
        timer->start();
}

void insertRow(const UserLogRow &row)
{
    QmExec(QStringLiteral("Insert into QmUserLog(FUserCode,FUserName,FModelName,FDate,FTime,FComputer,FIP) "
                          "Values(?,?,?,?,?,?,?)"),
           {TextArg(row.code), TextArg(row.name), TextArg(row.module), row.date, row.time, QStringLiteral(""), GetLocalIP()});
}

bool isBusy(const EDatabaseError &e)
{
    const int primary = e.code() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Writes the first count waiting rows in one transaction, so that the rows a
// long lock held back cost one commit to the disk; false when the database is
// taken and they stay queued. Another failure reaches the caller; a single
// row that failed so is dropped.
bool writeWaiting(bool wait, qsizetype count)
{
    if (!wait && (DatabaseJobRunning() || pauses > 0))
        return false;
    QList<UserLogRow> &rows = pendingRows();
    try {
        std::optional<QmNoWait> noWait;
        if (!wait)
            noWait.emplace();
        QmTransaction transaction(QmTransaction::JoinOpen);
        for (qsizetype i = 0; i < count; ++i)
            insertRow(rows.at(i));
        transaction.commit();
    } catch (const EDatabaseError &e) {
        if (!wait && isBusy(e))
            return false;
        if (count == 1)
            rows.removeFirst();
        throw;
    } catch (...) {
        if (count == 1)
            rows.removeFirst();
        throw;
    }
    rows.remove(0, count);
    return true;
}
} // namespace

void WriteUserLog(const QString &moduleName)
{
    QList<UserLogRow> &rows = pendingRows();
    rows.append({CurUserCode, CurUserName, moduleName, TodayStr(), NowTimeStr()});
    // Behind rows that wait, this one waits too: the log keeps its order.
    if (rows.size() > 1 || !writeWaiting(false, 1))
        scheduleRetry();
}

QmUserLogPause::QmUserLogPause()
{
    ++pauses;
}

QmUserLogPause::~QmUserLogPause()
{
    if (--pauses == 0 && !pendingRows().isEmpty())
        scheduleRetry();
}

int PendingUserLogRows()
{
    return int(pendingRows().size());
}

void FlushUserLog(bool wait)
{
    QList<UserLogRow> &rows = pendingRows();
    if (rows.isEmpty())
        return;
    try {
        if (!writeWaiting(wait, rows.size()))
            scheduleRetry();
        return;
    } catch (const EQmBase &) {
        // One of them cannot be written: each on its own, the failing ones logged.
    }
    while (!rows.isEmpty()) {
        const QString module = rows.first().module;
        try {
            if (!writeWaiting(wait, 1)) {
                scheduleRetry();
                return;
            }
        } catch (const EQmBase &e) {
            LogError(QStringLiteral("记录用户日志失败") + module, ErrSepComma, e.message());
        }
    }
}

void ClearUserLog(const QString &userCode)
{
    if (userCode.isEmpty())
        QmExec(QStringLiteral("Delete From QmUserLog"));
    else
        QmExec(QStringLiteral("Delete From QmUserLog where FUserCode=?"), {userCode});
}

QString GetLocalIP()
{
    // Read from the interfaces, not by resolving the host name: no name
    // service is asked, and a machine without a network name still answers.
    static const QString address = [] {
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
            const auto flags = iface.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
                continue;
            for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
                if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                    return entry.ip().toString();
            }
        }
        return QStringLiteral("");   // stored as an empty text, not NULL
    }();
    return address;
}
