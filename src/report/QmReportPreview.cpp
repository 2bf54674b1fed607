/*
 * A print preview dialog built on QPrintPreviewDialog. On each paintRequested it lays the report
 * template out on the printer's current sheet and paints the pages. It replaces the handler of
 * Qt's print action with its own, which submits the job through PrintReportJob and reports any
 * failure. Added actions export a PDF, export the table as CSV and search the pages; each lays the
 * report out first if no paint has done so yet. Every question to the user goes through a
 * replaceable, program-wide set of prompts that falls back to Qt's dialogs.
 */
#include "QmReportPreview.h"

#include "QmErrors.h"
#include "QmGuard.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPrintService.h"
#include "QmReportPaint.h"
#include "QmUserFiles.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolBar>
#include <algorithm>

namespace {

// Shared storage for the prompts; it starts empty, and ReportPrompts fills in the defaults.
QmReportPrompts &prompts()
{
    static QmReportPrompts p;
    return p;
}

QString defaultSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)
{
    // The export asks before a replace, in the program's words, once.
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString defaultText(QWidget *parent, const QString &caption, const QString &label)
{
    return QInputDialog::getText(parent, caption, label);
}

// True only when the dialog is accepted; the dialog writes the chosen printer and settings into
// printer.
bool defaultPrinterChoice(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The job options the print dialog chose, named as Qt's CUPS engine sends them.
QmPrintOptions dialogOptions(QPrinter &printer)
{
    // Copies and collate are sent only when more than one copy is asked for; DuplexAuto adds no
    // sides option.
    QmPrintOptions options;
    if (printer.copyCount() > 1) {
        options.append({QStringLiteral("copies"), QString::number(printer.copyCount())});
        if (printer.collateCopies())
            options.append({QStringLiteral("Collate"), QStringLiteral("True")});
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.append({QStringLiteral("sides"), QStringLiteral("one-sided")});
        break;
    case QPrinter::DuplexLongSide:
        options.append({QStringLiteral("sides"), QStringLiteral("two-sided-long-edge")});
        break;
    case QPrinter::DuplexShortSide:
        options.append({QStringLiteral("sides"), QStringLiteral("two-sided-short-edge")});
        break;
    case QPrinter::DuplexAuto:
        break;
    }
    // The dialog's further CUPS options (banners, pages per sheet, page set …)
    // stay on the printer's engine, under the key Qt's CUPS support keeps
    // them at, as name, value, name, value …
    constexpr auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    const QStringList cups = printer.printEngine()->property(CupsOptions).toStringList();
    // The list is read in pairs, and an odd last item is ignored: [a, 1, b] gives only a = 1.
    for (qsizetype i = 0; i + 1 < cups.size(); i += 2)
        options.append({cups[i], cups[i + 1]});
    return options;
}

// A number as the report's display formats write one: a sign, digits with or
// without thousands separators, decimals.
bool isNumber(const QString &text)
{
    // The lookahead needs a digit or a point after the sign, so "" and "-" fail; grouped digits
    // must come in threes: "1,234.5" and "-.5" match, "12,34" does not.
    static const QRegularExpression number(QStringLiteral("^[+-]?(?=[.\\d])(\\d{1,3}(,\\d{3})+|\\d*)(\\.\\d+)?$"));
    return number.match(text).hasMatch();
}

QString csvField(const QString &cell)
{
    QString text = cell;
    static const QString formulaStart = QStringLiteral("=+-@");
    // A field starting with =, +, - or @ gets a leading quote unless it is a number: "=SUM(A1)"
    // becomes "'=SUM(A1)", while "-12.5" stays as it is; an empty field stays empty.
    if (!text.isEmpty() && formulaStart.contains(text.front()) && !isNumber(text))
        text.prepend(u'\'');
    // A field without a comma, a quote or a line break is written bare.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    // Quotes are doubled and the whole field is wrapped in quotes: a"b becomes "a""b".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

void SetReportPrompts(QmReportPrompts p)
{
    // Replaces every member at once; members left empty are filled with defaults by ReportPrompts.
    prompts() = std::move(p);
}

const QmReportPrompts &ReportPrompts()
{
    // Empty members are filled on every call, so a test that clears one member gets the real
    // dialog back.
    QmReportPrompts &p = prompts();
    if (!p.saveFileName)
        p.saveFileName = defaultSaveFileName;
    if (!p.text)
        p.text = defaultText;
    if (!p.printer)
        p.printer = defaultPrinterChoice;
    return p;
}

QByteArray ReportTableCsv(const QmReportDocument &document)
{
    QString text;
    // Each row's fields are joined by commas and the row ends with CRLF.
    const auto line = [&text](const QStringList &fields) {
        QStringList out;
        for (const QString &f : fields)
            out << csvField(f);
        text += out.join(u',') + QStringLiteral("\r\n");
    };
    line(document.tableHeader);
    for (const QStringList &row : document.tableRows)
        line(row);
    // The byte-order mark comes before the UTF-8 text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

TFrmQmReportPreview::TFrmQmReportPreview(QmReportTemplate report, QmReportData data, bool tableExport,
                                         const QString &title, QWidget *parent)
    : QPrintPreviewDialog(parent), m_report(std::move(report)), m_data(std::move(data)), m_title(title)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("FrmQmReportPreview"));
    // With a full page, the printer's coordinates start at the corner of the sheet, matching the
    // layout's zero margins.
    QPrinter *p = printer();
    p->setFullPage(true);
    p->setPageLayout(ReportPageLayout(m_report.page));
    p->setDocName(m_title);

    // Qt's print button hands the pages to its CUPS engine, which never tells
    // whether the printing system took the job: ours submits it and tells.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    // The print action is found by its translated text; if no action matches, m_print stays null
    // and Qt's own print handling remains.
    for (QAction *a : findChildren<QAction *>())
        if (a->text() == printText)
            m_print = a;
    if (m_print) {
        m_print->setObjectName(QStringLiteral("ActPrint"));
        // Qt's connections from the action to this dialog are removed first, so only printClicked
        // runs when the action fires.
        disconnect(m_print, &QAction::triggered, this, nullptr);
        QmConnect(m_print, &QAction::triggered, this, &TFrmQmReportPreview::printClicked);
    }

    // The preview widget and the toolbar are Qt's children, found by type. Either may be null:
    // without a toolbar the actions are not shown, and without a view searching only reports
    // whether the text was found.
    m_view = findChild<QPrintPreviewWidget *>();
    QToolBar *bar = findChild<QToolBar *>();
    m_exportPdf = new QAction(QStringLiteral("导出PDF"), this);
    m_exportPdf->setObjectName(QStringLiteral("ActExportPdf"));
    m_find = new QAction(QStringLiteral("查找"), this);
    m_find->setObjectName(QStringLiteral("ActFind"));
    m_find->setShortcut(QKeySequence::Find);
    if (tableExport) {
        m_exportTable = new QAction(QStringLiteral("导出表格"), this);
        m_exportTable->setObjectName(QStringLiteral("ActExportTable"));
    }
    if (bar) {
        bar->addSeparator();
        bar->addAction(m_find);
        bar->addAction(m_exportPdf);
        if (m_exportTable)
            bar->addAction(m_exportTable);
    }
    // Added to the dialog itself, so the Find shortcut works even without the toolbar.
    addAction(m_find);
    QmConnect(this, &QPrintPreviewDialog::paintRequested, this, &TFrmQmReportPreview::paintPages);
    QmConnect(m_exportPdf, &QAction::triggered, this, &TFrmQmReportPreview::exportPdfClicked);
    QmConnect(m_find, &QAction::triggered, this, &TFrmQmReportPreview::findClicked);
    if (m_exportTable)
        QmConnect(m_exportTable, &QAction::triggered, this, &TFrmQmReportPreview::exportTableClicked);
}

TFrmQmReportPreview::~TFrmQmReportPreview() = default;

void TFrmQmReportPreview::layOut(const QPrinter *target)
{
    // The page setup may have changed the sheet: lay out again on it.
    QmReportEnv env = QmReportEnv::current();
    // The full sheet in millimetres, ignoring margins; landscape gives the width and height
    // swapped.
    env.pageSize = target->pageLayout().fullRect(QPageLayout::Millimeter).size();
    // m_laidOut records that m_document now holds a layout, so the exports and the search can use
    // it.
    m_document = LayoutReport(m_report, m_data, env);
    m_laidOut = true;
}

void TFrmQmReportPreview::paintPages(QPrinter *printer)
{
    layOut(printer);
    QPainter painter;
    if (!painter.begin(printer))
        throw EQmError(QStringLiteral("打印预览不能显示"));
    // The printer's resolution is turned into dots per millimetre; every page after the first
    // starts with newPage.
    const double dotsPerMm = printer->resolution() / 25.4;
    for (std::size_t i = 0; i < m_document.pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        PaintReportPage(painter, m_document.pages[i], dotsPerMm);
    }
    painter.end();
}

void TFrmQmReportPreview::ExportPdf(const QString &fileName)
{
    // The last layout is used; the report is laid out here only if none has been made yet.
    if (!m_laidOut)
        layOut(printer());
    WriteReportPdf(m_document, fileName);
}

void TFrmQmReportPreview::ExportTable(const QString &fileName)
{
    if (!m_laidOut)
        layOut(printer());
    WriteUserFile(fileName, ReportTableCsv(m_document));
}

bool TFrmQmReportPreview::FindNext(const QString &text)
{
    if (!m_laidOut)
        layOut(printer());
    // Pages on the view count from 1 and findPage counts from 0, so passing the shown page
    // searches from the next one: while page 2 is shown, the search starts at index 2, the third
    // page.
    const int current = m_view ? m_view->currentPage() : 1;   // counts from 1
    int page = m_document.findPage(text, current);             // the pages after it
    if (page < 0)
        page = m_document.findPage(text, 0);
    if (page < 0)
        return false;
    if (m_view)
        m_view->setCurrentPage(page + 1);
    return true;
}

QString TFrmQmReportPreview::chooseExportFile(const QString &caption, const QString &suggested, const QString &filter)
{
    const QString name =
        ReportPrompts().saveFileName(this, caption, QDir(UserFilesFolder()).filePath(suggested), filter);
    // Empty when the user cancels or when ConfirmUserFile refuses the file.
    return !name.isEmpty() && ConfirmUserFile(name) ? name : QString();
}

void TFrmQmReportPreview::Print(QPrinter &target)
{
    // Laid out again on target, so the printed pages match the sheet chosen in the print dialog.
    layOut(&target);
    QmReportDocument chosen = m_document;
    const int count = int(m_document.pages.size());
    // A page range is used only when its first page lies within 1 to count, and its last page is
    // clamped between the first page and count: from 2 to 9 of 5 pages prints pages 2 to 5.
    // Otherwise the whole document prints.
    if (target.printRange() == QPrinter::PageRange && target.fromPage() > 0 && target.fromPage() <= count) {
        const int last = std::clamp(target.toPage(), target.fromPage(), count);
        chosen.pages.assign(m_document.pages.begin() + (target.fromPage() - 1), m_document.pages.begin() + last);
    }
    if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty()) {   // "print to file"
        // When printing to a file, the pages are painted straight into the QPrinter's PDF output.
        PaintReportDocument(target, chosen);
        return;
    }
    // Without a printer of Qt's own (no printer at all) the service is asked
    // for its default, and tells there is none.
    const QString printer = target.outputFormat() == QPrinter::NativeFormat ? target.printerName() : QString();
    PrintReportJob(chosen, {m_title, target.pageLayout(), dialogOptions(target)}, printer);
}

void TFrmQmReportPreview::printClicked()
{
    QPrinter *target = printer();
    // If the print dialog is cancelled, nothing is printed.
    if (!ReportPrompts().printer(this, target))
        return;
    try {
        Print(*target);
    } catch (const EQmBase &e) {
        // Told and logged as a bill's print is; the preview stays for another
        // try, on this printer or another.
        LogError(windowTitle(), ErrSepPlain, e.message());
        ShowWarning(QStringLiteral("没有打印，原因：\n") + e.message());
        return;
    }
    // The preview closes only after a successful print.
    accept();
}

void TFrmQmReportPreview::exportPdfClicked()
{
    const QString name =
        chooseExportFile(QStringLiteral("导出PDF"), QStringLiteral("报表.pdf"), QStringLiteral("PDF 文件 (*.pdf)"));
    // Exports only when a file name was chosen; errors raised by ExportPdf are not caught here.
    if (!name.isEmpty())
        ExportPdf(name);
}

void TFrmQmReportPreview::exportTableClicked()
{
    const QString name =
        chooseExportFile(QStringLiteral("导出表格"), QStringLiteral("报表.csv"), QStringLiteral("CSV 表格 (*.csv)"));
    if (!name.isEmpty())
        ExportTable(name);
}

void TFrmQmReportPreview::findClicked()
{
    const QString text = ReportPrompts().text(this, QStringLiteral("查找"), QStringLiteral("查找内容："));
    // Empty text, which includes a cancelled prompt, does nothing.
    if (text.isEmpty())
        return;
    if (!FindNext(text))
        ShowInfo(QStringLiteral("没有找到：") + text);
}

void ShowReportPreview(const QmReportTemplate &report, const QmReportData &data, bool tableExport,
                       const QString &title, QWidget *parent)
{
    TFrmQmReportPreview preview(report, data, tableExport, title, parent);
    // The preview is shown maximised, and exec blocks until it closes.
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}
