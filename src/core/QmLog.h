#pragma once
// The error log (one text line per caught failure, "Log/QmError.log" in the
// program folder) and the user log (a QmUserLog row per login and per opened
// dialog).
#include <QString>

// Separators between the module text and the failure's message; each calling
// site keeps the one it has always written.
inline const QString ErrSepComma = QStringLiteral(",  错误原因： ");
inline const QString ErrSepPlain = QStringLiteral("  错误原因： ");

// "YYYY.MM.DD HH:NN" and three blanks, from the program's clock.
QString LogStamp();
// Appends line (GBK, CRLF) to AppPath + "Log/QmError.log", creating the folder
// and file when missing. The first failure of a run shows the warning
// "写入日志错误"; the caller goes on as if the line had been written.
void WriteErrorLog(const QString &line);
// WriteErrorLog(LogStamp() + "模块：" + module + separator + message). Called
// while a database failure is being handled whose message is the program's
// plain words, SQLite's own text follows the message (WithDetail).
void LogError(const QString &module, const QString &separator, const QString &message);
// message followed by detail in brackets, when detail says more than message.
QString WithDetail(const QString &message, const QString &detail);

// Writes the row of the current user doing moduleName ("用户登录" or a
// dialog's caption), stamped with today, now and GetLocalIP(). The row never
// holds up what the user asked for: while another connection holds the
// database (or the program's own database job runs) it is queued, stamped as
// now, and written in order as soon as the database is free; rows still
// queued when the data module closes are written then, waiting as any
// statement does. Other database errors of a row written at once reach the
// caller; those of a queued row are logged ("记录用户日志失败" and the
// caption) and the row is dropped.
void WriteUserLog(const QString &moduleName);
// Rows waiting to be written.
int PendingUserLogRows();
// For its lifetime rows wait in the queue even when the database is free: a
// background job of the program's that a write would set back (the
// whole-file check copies the file, and any commit starts its copy again)
// keeps them until it ends; they are written then, in one commit.
class QmUserLogPause
{
public:
    QmUserLogPause();
    ~QmUserLogPause();
    QmUserLogPause(const QmUserLogPause &) = delete;
    QmUserLogPause &operator=(const QmUserLogPause &) = delete;
};
// Writes the queued rows now; with wait, statements wait for other
// connections as usual (used when the program ends), else a locked database
// leaves the rest queued.
void FlushUserLog(bool wait);
// Deletes the rows of userCode, or every row when userCode is empty.
void ClearUserLog(const QString &userCode);
// The first IPv4 address of an interface that is up and not the loopback,
// found once per run; empty when there is none.
QString GetLocalIP();
