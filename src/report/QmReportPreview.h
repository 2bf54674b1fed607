#pragma once
// The print preview: Qt's preview dialog (zoom, pages, page setup, print)
// with the program's own actions "导出PDF", "查找" and, for grid reports,
// "导出表格". Changing the page setup lays the report out again on the new
// sheet. Its print button asks for the printer and prints as the print host
// does: a job the printing system refuses is told and logged, and the
// preview stays open.
#include "QmReportLayout.h"

#include <QPrintPreviewDialog>
#include <functional>

class QAction;
class QPrinter;
class QPrintPreviewWidget;

// What the preview asks the user. Tests replace them; an empty answer means
// cancelled.
struct QmReportPrompts
{
    // A file name to write (caption, the suggested file: a full path in the
    // user's documents folder, filter such as "PDF 文件 (*.pdf)"). The real
    // dialog leaves the question before a replace to the export.
    std::function<QString(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)>
        saveFileName;
    // A line of text (caption, label).
    std::function<QString(QWidget *parent, const QString &caption, const QString &label)> text;
    // The print dialog: the printer and its settings chosen into printer.
    std::function<bool(QWidget *parent, QPrinter *printer)> printer;
};
// Replaces the prompts; a member left empty restores the real dialog.
void SetReportPrompts(QmReportPrompts prompts);
const QmReportPrompts &ReportPrompts();

class TFrmQmReportPreview : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    // tableExport: offer "导出表格" (the grid report); title: the print job's.
    TFrmQmReportPreview(QmReportTemplate report, QmReportData data, bool tableExport, const QString &title,
                        QWidget *parent = nullptr);
    ~TFrmQmReportPreview() override;

    // The document as laid out for the current page setup.
    const QmReportDocument &Document() const { return m_document; }
    QPrintPreviewWidget *PreviewWidget() const { return m_view; }
    QAction *ExportPdfAction() const { return m_exportPdf; }
    QAction *FindAction() const { return m_find; }
    QAction *ExportTableAction() const { return m_exportTable; }   // nullptr for banded reports
    QAction *PrintAction() const { return m_print; }

    // The actions' work, also for tests: each raises EQmError on a failed
    // write and on a file of the program folder (asking before a replace is
    // the actions').
    void ExportPdf(const QString &fileName);
    void ExportTable(const QString &fileName);
    // Shows the next page after the current one holding text (from the first
    // page again when none follows); false when no page holds it.
    bool FindNext(const QString &text);
    // Prints the pages chosen on target (a printer the print dialog set up)
    // as one job titled after the report; raises EQmError when nothing will
    // print (PrintReportJob).
    void Print(QPrinter &target);

private:
    void layOut(const QPrinter *target);
    void paintPages(QPrinter *printer);
    // The file the user chose for an export, once it may be written; empty otherwise.
    QString chooseExportFile(const QString &caption, const QString &suggested, const QString &filter);
    void exportPdfClicked();
    void exportTableClicked();
    void findClicked();
    void printClicked();

    QmReportTemplate m_report;
    QmReportData m_data;
    QmReportDocument m_document;
    QPrintPreviewWidget *m_view = nullptr;
    QAction *m_exportPdf = nullptr;
    QAction *m_find = nullptr;
    QAction *m_exportTable = nullptr;
    QAction *m_print = nullptr;
    QString m_title;
    bool m_laidOut = false;
};

// Shows the preview modally, maximised, and returns when it closes.
void ShowReportPreview(const QmReportTemplate &report, const QmReportData &data, bool tableExport,
                       const QString &title, QWidget *parent = nullptr);
// The table of a laid-out document as CSV text (UTF-8 with its byte-order
// mark, so spreadsheet programs read the Chinese right), fields quoted where
// needed. A cell a spreadsheet would take for a formula (beginning with "=",
// "+", "-" or "@" and not a number) gets a leading "'", so that it shows as text.
QByteArray ReportTableCsv(const QmReportDocument &document);
