// The print service of the program: the system's CUPS through libcups. Each
// call opens its own connection with bounded waits, so a printing system that
// hangs costs the till seconds, never its day.
#include "QmPrintService.h"

#include <cups/cups.h>

#include <cstdlib>
#include <memory>

namespace {

// ConnectMs bounds how long httpConnect2 waits for the scheduler. ReplySeconds bounds each wait
// for a reply on the open connection.
constexpr int ConnectMs = 5000;
constexpr double ReplySeconds = 15.0;

// These deleters free the connection, IPP messages and destinations on every return path,
// including the early error returns below.
struct HttpClose
{
    void operator()(http_t *http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppDelete
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

struct DestFree
{
    // Frees one destination, as returned by cupsGetNamedDest.
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

// A connection to the scheduler that CUPS_SERVER, client.conf or the default
// socket names; nullptr with the server it tried in *why.
Http connectToCups(QString *why)
{
    // The last arguments ask for a blocking connection with a ConnectMs wait and no cancel flag.
    // On failure, only the server name is reported, not a libcups error text.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ConnectMs, nullptr);
    if (!http) {
        *why = QString::fromUtf8(cupsServer());
        return nullptr;
    }
    httpSetTimeout(http, ReplySeconds, nullptr, nullptr);
    return Http(http);
}

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

bool failed(ipp_status_t status)
{
    // IPP success codes run from 0x0000 up to successful-ok-events-complete, so anything above it
    // is an error.
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

bool unreachable(ipp_status_t status)
{
    // Only these two statuses count as "the printing system is not there". printers() and
    // refusalOf rely on this test.
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

QmPrintRefusal refusalOf(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QmPrintRefusal::NotAccepting;
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QmPrintRefusal::NoSuchPrinter;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QmPrintRefusal::Forbidden;
    default:
        // Any other error status, including unknown ones, ends up as Other.
        return unreachable(status) ? QmPrintRefusal::Unreachable : QmPrintRefusal::Other;
    }
}

// "name/instance" as CUPS takes it apart.
struct QueueName
{
    QByteArray name, instance;
    explicit QueueName(const QString &printer)
    {
        // Example: "lab/draft" gives name "lab" and instance "draft". "lab" gives an empty
        // instance, which instanceOrNull turns into nullptr. "a/b/c" keeps "b/c" as the instance.
        name = printer.section(u'/', 0, 0).toUtf8();
        instance = printer.section(u'/', 1).toUtf8();
    }
    const char *instanceOrNull() const { return instance.isEmpty() ? nullptr : instance.constData(); }
};

QString nameOf(const cups_dest_t &dest)
{
    QString name = QString::fromUtf8(dest.name);
    // Builds the same "name/instance" form that QueueName splits, so a listed name can be passed
    // back to submit and status.
    if (dest.instance)
        name += u'/' + QString::fromUtf8(dest.instance);
    return name;
}

QmPrintSubmission refused(ipp_status_t status, const QString &detail)
{
    QmPrintSubmission s;
    // jobId keeps its default, so callers see no job.
    s.refusal = refusalOf(status);
    s.detail = detail;
    return s;
}

QmPrintJobState jobStateOf(int state)
{
    switch (state) {
    case IPP_JSTATE_HELD:
        return QmPrintJobState::Held;
    case IPP_JSTATE_PROCESSING:
        return QmPrintJobState::Processing;
    case IPP_JSTATE_STOPPED:
        return QmPrintJobState::Stopped;
    case IPP_JSTATE_CANCELED:
        return QmPrintJobState::Canceled;
    case IPP_JSTATE_ABORTED:
        return QmPrintJobState::Aborted;
    case IPP_JSTATE_COMPLETED:
        return QmPrintJobState::Completed;
    default:
        // Pending, and any state value not listed above, falls here.
        return QmPrintJobState::Pending;
    }
}

class QmCupsPrintService : public QmPrintService
{
public:
    QmPrinterList printers() override
    {
        QmPrinterList list;
        // When the connection fails, list.unreachable holds the server tried and names stays
        // empty.
        const Http http = connectToCups(&list.unreachable);
        if (!http)
            return list;
        // The default is the user's (lpoptions, PRINTER) or else the server's.
        if (const Dest dest{cupsGetNamedDest(http.get(), nullptr, nullptr)}) {
            list.defaultName = nameOf(*dest);
            list.names << list.defaultName;
            return list;
        }
        // cupsLastError still describes the failed cupsGetNamedDest call, so an unreachable server
        // is told apart from "no default".
        if (unreachable(cupsLastError())) {
            list.unreachable = lastError();
            return list;
        }
        // No default: only then the whole list (which also looks for printers
        // on the network), to tell "none at all" from "none is the default".
        cups_dest_t *dests = nullptr;
        // With no destinations, count is 0 and the loop and the free do nothing.
        const int count = cupsGetDests2(http.get(), &dests);
        for (int i = 0; i < count; ++i)
            list.names << nameOf(dests[i]);
        cupsFreeDests(count, dests);
        return list;
    }

    QmPrintSubmission submit(const QString &printer, const QString &title, const QByteArray &pdf,
                             const QmPrintOptions &options) override
    {
        QString why;
        const Http http = connectToCups(&why);
        if (!http)
            return refused(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, why);
        const QueueName queue(printer);
        const QByteArray docName = title.toUtf8();

        // The job's own options first, then the queue's saved ones
        // (lpoptions), as lp sends them.
        int count = 0;
        cups_option_t *opts = nullptr;
        for (const auto &o : options)
            count = cupsAddOption(o.first.toUtf8().constData(), o.second.toUtf8().constData(), count, &opts);
        if (const Dest dest{cupsGetNamedDest(http.get(), queue.name.constData(), queue.instanceOrNull())}) {
            for (int i = 0; i < dest->num_options; ++i)
                if (!cupsGetOption(dest->options[i].name, count, opts))
                    count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &opts);
        }
        // cupsCreateJob returns 0 on failure. The options are needed only for this request, so
        // they are freed right after it.
        const int job = cupsCreateJob(http.get(), queue.name.constData(), docName.constData(), count, opts);
        cupsFreeOptions(count, opts);
        if (job <= 0)
            return refused(cupsLastError(), lastError());

        // The || chain stops at the first failing step. Starting and writing report success as
        // HTTP_STATUS_CONTINUE, while finishing returns an IPP status.
        if (cupsStartDocument(http.get(), queue.name.constData(), job, docName.constData(), CUPS_FORMAT_PDF, 1)
                != HTTP_STATUS_CONTINUE
            || cupsWriteRequestData(http.get(), pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE
            || failed(cupsFinishDocument(http.get(), queue.name.constData()))) {
            const ipp_status_t status = cupsLastError();
            const QString detail = lastError();
            // cancel opens its own connection and ignores whether the cancel worked.
            cancel(queue, job);   // a job without its document would sit in the queue
            // An HTTP-level failure can leave the IPP status at OK. Mapping it to internal makes
            // refusalOf report Unreachable instead of Other.
            return refused(status == IPP_STATUS_OK ? IPP_STATUS_ERROR_INTERNAL : status, detail);
        }
        QmPrintSubmission s;
        s.jobId = job;
        return s;
    }

    QmPrintJobStatus status(const QString &printer, int jobId) override
    {
        QmPrintJobStatus st;
        QString why;
        const Http http = connectToCups(&why);
        // Without a connection, st is returned just as it was constructed.
        if (!http)
            return st;
        const QueueName queue(printer);
        Ipp request{ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES)};
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        static const char *const wanted[] = {"job-state", "job-printer-state-message"};
        ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
        // cupsDoRequest takes over the request and frees it, hence release(). reply is null when
        // the request fails, and the job fields then stay unset.
        const Ipp reply{cupsDoRequest(http.get(), request.release(), "/")};
        if (reply) {
            if (ipp_attribute_t *a = ippFindAttribute(reply.get(), "job-state", IPP_TAG_ENUM))
                st.job = jobStateOf(ippGetInteger(a, 0));
            if (ipp_attribute_t *a = ippFindAttribute(reply.get(), "job-printer-state-message", IPP_TAG_TEXT))
                st.detail = QString::fromUtf8(ippGetString(a, 0, nullptr));
        }
        if (const Dest dest{cupsGetNamedDest(http.get(), queue.name.constData(), queue.instanceOrNull())}) {
            const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
            // The printer state comes from the destination's option text, turned into a number by
            // atoi. A missing option counts as not stopped.
            st.printerStopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
            const char *message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
            // The job's own message takes precedence; the printer's message fills in only when the
            // job gave none.
            if (st.detail.isEmpty() && message)
                st.detail = QString::fromUtf8(message);
        }
        return st;
    }

private:
    static void cancel(const QueueName &queue, int job)
    {
        QString why;
        if (const Http http = connectToCups(&why))
            cupsCancelJob2(http.get(), queue.name.constData(), job, 1);
    }
};

} // namespace

QmPrintService &CupsPrintService()
{
    // Function-local static: each call returns the same service, created on first use.
    static QmCupsPrintService service;
    return service;
}
