#pragma once
// Printing through the system's printing service (CUPS). A report is drawn
// into a PDF and handed to the service as one job, and the service's answer
// decides what the user is told: a job refused, or no default printer, is
// an error with its reason; a job a stopped queue took waits, and the user
// is told so; a job taken prints. Qt's own printer output cannot tell these
// apart: its CUPS engine drops the submission's result, so a refused job
// looked printed.
//
// QmPrintService is the service as the program sees it: CUPS in the program
// (QmCupsPrintService.cpp), a scripted one in tests (SetPrintService).
#include "QmReportLayout.h"

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPair>
#include <QString>
#include <QStringList>

// The printers the service knows: at least the default one, all of them
// when none is the default.
struct QmPrinterList
{
    QString unreachable;   // why the service could not be asked; empty when it answered
    QStringList names;
    QString defaultName;   // empty: no default printer
};

// Why the service did not take a job.
enum class QmPrintRefusal { None, NotAccepting, NoSuchPrinter, Forbidden, Unreachable, Other };

struct QmPrintSubmission
{
    int jobId = 0;   // the job the service took; 0 when refused
    QmPrintRefusal refusal = QmPrintRefusal::None;
    QString detail;  // the service's own words
};

enum class QmPrintJobState { Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };

// Where a job stands just after it was taken.
struct QmPrintJobStatus
{
    QmPrintJobState job = QmPrintJobState::Pending;
    bool printerStopped = false;
    QString detail;  // the printer's or the job's state message
};

// Job options by their CUPS names ("media", "copies", "sides" …).
using QmPrintOptions = QList<QPair<QString, QString>>;

class QmPrintService
{
public:
    virtual ~QmPrintService() = default;
    virtual QmPrinterList printers() = 0;
    // One job of a PDF document on printer ("name" or "name/instance").
    virtual QmPrintSubmission submit(const QString &printer, const QString &title, const QByteArray &pdf,
                                     const QmPrintOptions &options) = 0;
    virtual QmPrintJobStatus status(const QString &printer, int jobId) = 0;
};

// The service printing goes through: CUPS unless a test installed another.
QmPrintService &PrintService();
// Installs service (not owned) in place of CUPS; nullptr restores CUPS.
void SetPrintService(QmPrintService *service);
// The system's CUPS.
QmPrintService &CupsPrintService();

// One report to print: the job's title (the report's template name, which the
// queue lists), the sheet the pages were laid out on, further job options.
struct QmPrintJob
{
    QString title;
    QPageLayout layout;
    QmPrintOptions options;
};

// Prints document on printer, or on the system's default printer when printer
// is empty: never on another printer unasked. Raises EQmError with the reason
// when nothing will print (no default printer, the service out of reach, the
// job refused or cancelled at once). A job the service keeps waiting (a
// stopped queue, a held job) prints later: the user is told so here.
void PrintReportJob(const QmReportDocument &document, const QmPrintJob &job, const QString &printer = {});

