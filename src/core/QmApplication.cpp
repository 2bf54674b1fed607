#include "QmApplication.h"

#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMessages.h"

namespace {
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

void ShowCurrentException()
{
    try {
        throw;
    } catch (const EQmBase &e) {
        ShowDefaultError(e.message());
    } catch (const std::exception &e) {
        ShowDefaultError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowDefaultError(QStringLiteral("未知错误"));
    }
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
