#pragma once
// While it lives, the print host prints into a PDF file instead of on the
// default printer, so a test can check that a report was printed and read it.
#include "QmPrint.h"

#include <QPrinter>
#include <QString>
#include <memory>

class QmPdfPrinter
{
public:
    explicit QmPdfPrinter(const QString &pdf)
    {
        TFrmQmPrint::SetPrinterLookup([pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
    }
    ~QmPdfPrinter() { TFrmQmPrint::SetPrinterLookup({}); }

    QmPdfPrinter(const QmPdfPrinter &) = delete;
    QmPdfPrinter &operator=(const QmPdfPrinter &) = delete;
};
