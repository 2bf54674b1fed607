/*
 * Prints or previews one stored bill. PrintBill binds the master row as dataset 0 and the lines
 * (the plain line table or the caller's SQL) as dataset 1, both by bill number, then runs the
 * template found under XmlPath. PrintSavedBill turns an EQmBase failure into a log line and a
 * warning, and ReprintBill looks up the default template first.
 */
#include "QmBillPrint.h"

#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmSql.h"

void PrintBill(const QmBillKind &kind, const QString &billNo, const QString &file, bool preview,
               const QString &linesSql)
{
    // One argument list serves both queries, so linesSql must bind the number through a single ?.
    const QVariantList bill{TextArg(billNo)};
    FrmQmPrint->SetGridReportData(0, kind.masterAlias, nullptr,
                                  QStringLiteral("Select * from %1 where Djid=?").arg(kind.masterTable), bill);
    FrmQmPrint->SetGridReportData(
        1, kind.detailAlias, nullptr,
        linesSql.isEmpty() ? QStringLiteral("Select * from %1 where Djid=?").arg(kind.lineTable) : linesSql, bill);
    // The panel is hidden before the report runs, whether it opens a preview or prints.
    HideLoading();
    const QString path = XmlPath + u'/' + file;
    if (preview)
        FrmQmPrint->PreviewGridReport(path);
    else
        FrmQmPrint->PrintGridReport(path);
}

QString SavedNotPrintedText(bool preview, const QString &reason)
{
    return (preview ? QStringLiteral("单据已保存，但没有预览，原因：") : QStringLiteral("单据已保存，但没有打印，原因："))
           + u'\n' + reason;
}

void PrintSavedBill(const QString &module, const QmBillKind &kind, const QString &billNo, const QString &file,
                    bool preview, const QString &linesSql)
{
    try {
        PrintBill(kind, billNo, file, preview, linesSql);
    } catch (const EQmBase &e) {
        HideLoading();
        LogError(module, ErrSepPlain, e.message());
        ShowWarning(SavedNotPrintedText(preview, e.message()));
    }
}

void ReprintBill(const QmBillKind &kind, const QString &billNo, const QString &linesSql)
{
    // The guard keeps the panel up during the lookup; the empty-template path hides it here, and
    // on the normal path PrintBill hides it.
    QmLoadingGuard loading;
    const QString file = GetPrintFile(kind.reportId);
    if (file.isEmpty()) {
        loading.hide();
        ShowInfo(NoDefaultPrintMessage);
        return;
    }
    PrintBill(kind, billNo, file, true, linesSql);
}
