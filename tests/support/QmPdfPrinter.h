#pragma once
// While it lives, the print host prints on a default printer whose jobs land
// in a PDF file, so a test can check that a report was printed and read it.
#include "QmScriptedPrinting.h"

class QmPdfPrinter : public QmScriptedPrinting
{
public:
    explicit QmPdfPrinter(const QString &pdf) { pdfFile = pdf; }
};
