#include "QmLog.h"

#include "QmClock.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMessages.h"
#include "QmSql.h"
#include "QmText.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>

#include <exception>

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

void WriteUserLog(const QString &moduleName)
{
    QmExec(QStringLiteral("Insert into QmUserLog(FUserCode,FUserName,FModelName,FDate,FTime,FComputer,FIP) "
                          "Values(?,?,?,?,?,?,?)"),
           {TextArg(CurUserCode), TextArg(CurUserName), TextArg(moduleName), TodayStr(), NowTimeStr(), QStringLiteral(""), GetLocalIP()});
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
