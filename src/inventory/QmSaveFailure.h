#pragma once
// How a failed save is reported: one error-log line and the warning box. The
// transaction has already been rolled back by its guard when this runs.
#include <QString>

// "操作不成功,存在原因：" + line break + message.
QString SaveFailedText(const QString &message);
// LogError(module, separator, message), then ShowWarning(SaveFailedText(message)).
void ReportSaveFailure(const QString &module, const QString &separator, const QString &message);
