#pragma once
// A printing system for tests: while it lives it is the print service. It
// lists the printers it is given and answers each job as scripted, keeping
// every job it took (printer, title, options and the PDF itself).
#include "QmPrintService.h"

#include <QFile>
#include <QList>

class QmScriptedPrinting : public QmPrintService
{
public:
    struct Job
    {
        QString printer, title;
        QmPrintOptions options;
        QByteArray pdf;
        QString option(const QString &name) const
        {
            for (const auto &o : options)
                if (o.first == name)
                    return o.second;
            return {};
        }
    };

    QmScriptedPrinting() { SetPrintService(this); }
    ~QmScriptedPrinting() override { SetPrintService(nullptr); }

    // The printers listed: one default printer unless a test says otherwise.
    QmPrinterList list{{}, {QStringLiteral("Receipt")}, QStringLiteral("Receipt")};
    // How a job is answered: taken unless refusal says why not, and where a
    // taken job stands right after.
    QmPrintRefusal refusal = QmPrintRefusal::None;
    QString refusalDetail;
    QmPrintJobStatus jobStatus{QmPrintJobState::Completed, false, {}};
    // Where each taken job's PDF is written as well, when set.
    QString pdfFile;

    QList<Job> jobs;     // the jobs taken
    int submitted = 0;   // every job handed over, taken or not

    QmPrinterList printers() override { return list; }
    QmPrintSubmission submit(const QString &printer, const QString &title, const QByteArray &pdf,
                             const QmPrintOptions &options) override
    {
        ++submitted;
        if (refusal != QmPrintRefusal::None)
            return {0, refusal, refusalDetail};
        jobs.append({printer, title, options, pdf});
        if (!pdfFile.isEmpty()) {
            QFile f(pdfFile);
            if (f.open(QIODevice::WriteOnly))
                f.write(pdf);
        }
        return {int(jobs.size()), QmPrintRefusal::None, {}};
    }
    QmPrintJobStatus status(const QString &, int) override { return jobStatus; }

    QmScriptedPrinting(const QmScriptedPrinting &) = delete;
    QmScriptedPrinting &operator=(const QmScriptedPrinting &) = delete;
};
