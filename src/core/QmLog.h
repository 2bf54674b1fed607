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

// Inserts the row of the current user doing moduleName ("用户登录" or a
// dialog's caption), stamped with today, now and GetLocalIP(). Database
// errors reach the caller.
void WriteUserLog(const QString &moduleName);
// Deletes the rows of userCode, or every row when userCode is empty.
void ClearUserLog(const QString &userCode);
// The first IPv4 address of an interface that is up and not the loopback,
// found once per run; empty when there is none.
QString GetLocalIP();
