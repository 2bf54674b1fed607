#include "QmReportPreview.h"

#include "QmErrors.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmReportPaint.h"
#include "QmUserFiles.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolBar>

namespace {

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

// A number as the report's display formats write one: a sign, digits with or
// without thousands separators, decimals.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(?=[.\\d])(\\d{1,3}(,\\d{3})+|\\d*)(\\.\\d+)?$"));
    return number.match(text).hasMatch();
}

QString csvField(const QString &cell)
{
    QString text = cell;
    static const QString formulaStart = QStringLiteral("=+-@");
    if (!text.isEmpty() && formulaStart.contains(text.front()) && !isNumber(text))
        text.prepend(u'\'');
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

void SetReportPrompts(QmReportPrompts p)
{
    prompts() = std::move(p);
}

const QmReportPrompts &ReportPrompts()
{
    QmReportPrompts &p = prompts();
    if (!p.saveFileName)
        p.saveFileName = defaultSaveFileName;
    if (!p.text)
        p.text = defaultText;
    return p;
}

QByteArray ReportTableCsv(const QmReportDocument &document)
{
    QString text;
    const auto line = [&text](const QStringList &fields) {
        QStringList out;
        for (const QString &f : fields)
            out << csvField(f);
        text += out.join(u',') + QStringLiteral("\r\n");
    };
    line(document.tableHeader);
    for (const QStringList &row : document.tableRows)
        line(row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

TFrmQmReportPreview::TFrmQmReportPreview(QmReportTemplate report, QmReportData data, bool tableExport,
                                         QWidget *parent)
    : QPrintPreviewDialog(parent), m_report(std::move(report)), m_data(std::move(data))
{
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("FrmQmReportPreview"));
    QPrinter *p = printer();
    p->setFullPage(true);
    p->setPageLayout(ReportPageLayout(m_report.page));
    p->setDocName(QStringLiteral("报表"));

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
    env.pageSize = target->pageLayout().fullRect(QPageLayout::Millimeter).size();
    m_document = LayoutReport(m_report, m_data, env);
    m_laidOut = true;
}

void TFrmQmReportPreview::paintPages(QPrinter *printer)
{
    layOut(printer);
    QPainter painter;
    if (!painter.begin(printer))
        throw EQmError(QStringLiteral("打印预览不能显示"));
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
    return !name.isEmpty() && ConfirmUserFile(name) ? name : QString();
}

void TFrmQmReportPreview::exportPdfClicked()
{
    const QString name =
        chooseExportFile(QStringLiteral("导出PDF"), QStringLiteral("报表.pdf"), QStringLiteral("PDF 文件 (*.pdf)"));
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
    if (text.isEmpty())
        return;
    if (!FindNext(text))
        ShowInfo(QStringLiteral("没有找到：") + text);
}

void ShowReportPreview(const QmReportTemplate &report, const QmReportData &data, bool tableExport, QWidget *parent)
{
    TFrmQmReportPreview preview(report, data, tableExport, parent);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}
