/*
 * Sends one report to a printer through whichever print service is installed: a test's service
 * when SetPrintService set one, else CUPS. PrintReportJob first settles the destination, which may
 * query printers(). It then submits the report rendered as a PDF, and asks status() only when the
 * service returned a job id. A refusal, a missing default printer, an unreachable service or an
 * immediate cancel raises EQmError. A held or stopped job only shows a warning, and the call
 * returns normally.
 */
#include "QmPrintService.h"

#include "QmErrors.h"
#include "QmMessages.h"
#include "QmReportPaint.h"

#include <algorithm>

namespace {

// Null means CUPS is used; the pointer is not owned, so whoever installs a service keeps it alive.
QmPrintService *installedService = nullptr;

// Quotes a printer's name for the messages built below.
QString printerName(const QString &printer)
{
    return QStringLiteral("打印机“") + printer + QStringLiteral("”");
}

// The detail goes in brackets only when there is one, so an empty service message adds nothing to
// the text.
QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QStringLiteral("（") + detail + QStringLiteral("）");
}

// The printer a job goes to: the one asked for, else the default one. With
// no default, nothing prints: the first printer listed may well be the
// office's, not the counter's.
QString destination(QmPrintService &service, const QString &printer)
{
    // An explicit printer is taken as given, without asking the service; a wrong name comes back
    // later as a refusal from submit.
    if (!printer.isEmpty())
        return printer;
    const QmPrinterList list = service.printers();
    // Checked before the default and the name list, so a service out of reach is not reported as
    // having no printers.
    if (!list.unreachable.isEmpty())
        throw EQmError(withDetail(QStringLiteral("连不上打印服务（CUPS）"), list.unreachable));
    if (!list.defaultName.isEmpty())
        return list.defaultName;
    // Both remaining cases raise: none at all, or printers but no default; the first listed is
    // never chosen.
    if (list.names.isEmpty())
        throw EQmError(QStringLiteral("没有可用的打印机"));
    throw EQmError(QStringLiteral("没有默认打印机（不会改用其它打印机），请设定默认打印机"));
}

QString refusedText(const QString &printer, const QmPrintSubmission &s)
{
    QString text;
    // Forbidden, Unreachable, None and Other break out to have the service's detail appended.
    switch (s.refusal) {
    // The service's words add nothing to these two.
    case QmPrintRefusal::NotAccepting:
        return printerName(printer) + QStringLiteral("拒绝接收打印任务");
    case QmPrintRefusal::NoSuchPrinter:
        return printerName(printer) + QStringLiteral("不存在");
    case QmPrintRefusal::Forbidden:
        text = QStringLiteral("没有使用") + printerName(printer) + QStringLiteral("的权限");
        break;
    case QmPrintRefusal::Unreachable:
        text = QStringLiteral("连不上打印服务（CUPS）");
        break;
    case QmPrintRefusal::None:
    case QmPrintRefusal::Other:
        text = printerName(printer) + QStringLiteral("没有接受打印任务");
        break;
    }
    return withDetail(text, s.detail);
}

} // namespace

QmPrintService &PrintService()
{
    return installedService ? *installedService : CupsPrintService();
}

void SetPrintService(QmPrintService *service)
{
    installedService = service;
}

void PrintReportJob(const QmReportDocument &document, const QmPrintJob &job, const QString &printer)
{
    QmPrintService &service = PrintService();
    const QString target = destination(service, printer);
    // A copy, so the caller's job keeps its options.
    QmPrintOptions options = job.options;
    // The sheet the report was laid out on, as Qt's own printing asked for it.
    const bool hasMedia = std::any_of(options.begin(), options.end(), [](const auto &o) { return o.first == u"media"; });
    if (!hasMedia)
        options.prepend({QStringLiteral("media"), job.layout.pageSize().key()});
    const QmPrintSubmission submission =
        service.submit(target, job.title, ReportPdf(document, job.layout, job.title), options);
    // A job id of zero or below is a refusal, whatever the refusal field says.
    if (submission.jobId <= 0)
        throw EQmError(refusedText(target, submission));

    // Asked once, right after the submission; a job that fails later on is not seen here.
    const QmPrintJobStatus status = service.status(target, submission.jobId);
    const auto waits = [&](const QString &until) {
        ShowWarning(withDetail(QStringLiteral("打印任务已交给") + printerName(target) + until, status.detail));
    };
    switch (status.job) {
    case QmPrintJobState::Canceled:
    case QmPrintJobState::Aborted:
        throw EQmError(withDetail(QStringLiteral("打印任务被打印服务取消"), status.detail));
    case QmPrintJobState::Held:
        waits(QStringLiteral("，但被挂起，在打印机设置中放行后才会打印"));
        break;
    case QmPrintJobState::Stopped:
    case QmPrintJobState::Pending:
        // Stopped always warns; Pending warns only when the printer itself is stopped, and
        // otherwise says nothing.
        if (status.job == QmPrintJobState::Stopped || status.printerStopped)
            waits(QStringLiteral("，但这台打印机已暂停，恢复后才会打印"));
        break;
    case QmPrintJobState::Processing:
    case QmPrintJobState::Completed:
        break;
    }
}
