/*
 * Shows an exception that escapes an event handler instead of letting it end the program. notify
 * catches it and calls ShowCurrentException, which logs a database failure's SQLite detail and
 * then shows the message. The message goes to a replaceable handler, or to the message service's
 * error box when no handler is set. The rethrow-based helpers work only while an exception is
 * being handled.
 */
#include "QmApplication.h"

#include "QmDefine.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmMessages.h"

namespace {
// A function-local static, so the handler exists on first use, whatever order static objects start
// in.
std::function<void(const QString &)> &errorHandler()
{
    static std::function<void(const QString &)> fn;
    return fn;
}
} // namespace

void SetDefaultErrorHandler(std::function<void(const QString &)> handler)
{
    errorHandler() = std::move(handler);
}

void ShowDefaultError(const QString &message)
{
    if (errorHandler()) {
        errorHandler()(message);
        return;
    }
    MessageService()->show(QmMsgKind::Error, QString::fromUtf8(QmDefine::AppTitle), message, QmMsgButtons::Ok, IdOk);
}

QString CurrentExceptionMessage()
{
    try {
        // Rethrows the exception in flight so its type can be matched; with no exception active,
        // this calls std::terminate.
        throw;
    } catch (const EQmBase &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void LogCurrentDatabaseFailure()
{
    try {
        throw;
    } catch (const EDatabaseError &e) {
        if (!e.detail().isEmpty() && e.detail() != e.message())
            LogError(QStringLiteral("数据库"), ErrSepComma, e.message());
    } catch (...) {
    }
}

void ShowCurrentException()
{
    LogCurrentDatabaseFailure();
    ShowDefaultError(CurrentExceptionMessage());
}

QmApplication::QmApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool QmApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}
