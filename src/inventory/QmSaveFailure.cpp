/*
 * Reports a failed save as one error-log entry, then a warning box whose text is the fixed failure
 * heading, a line break and the reason.
 */
#include "QmSaveFailure.h"

#include "QmLog.h"
#include "QmMessages.h"

QString SaveFailedText(const QString &message)
{
    return QStringLiteral("操作不成功,存在原因：") + u'\n' + message;
}

void ReportSaveFailure(const QString &module, const QString &separator, const QString &message)
{
    LogError(module, separator, message);
    ShowWarning(SaveFailedText(message));
}
