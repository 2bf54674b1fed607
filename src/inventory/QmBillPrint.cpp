#include "QmBillPrint.h"

#include "QmDefine.h"
#include "QmFiles.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmSql.h"

void PrintBill(const QmBillKind &kind, const QString &billNo, const QString &file, bool preview,
               const QString &linesSql)
{
    const QVariantList bill{TextArg(billNo)};
    FrmQmPrint->SetGridReportData(0, kind.masterAlias, nullptr,
                                  QStringLiteral("Select * from %1 where Djid=?").arg(kind.masterTable), bill);
    FrmQmPrint->SetGridReportData(
        1, kind.detailAlias, nullptr,
        linesSql.isEmpty() ? QStringLiteral("Select * from %1 where Djid=?").arg(kind.lineTable) : linesSql, bill);
    HideLoading();
    const QString path = XmlPath + u'/' + file;
    if (preview)
        FrmQmPrint->PreviewGridReport(path);
    else
        FrmQmPrint->PrintGridReport(path);
}

void ReprintBill(const QmBillKind &kind, const QString &billNo, const QString &linesSql)
{
    QmLoadingGuard loading;
    const QString file = GetPrintFile(kind.reportId);
    if (file.isEmpty()) {
        loading.hide();
        ShowInfo(NoDefaultPrintMessage);
        return;
    }
    PrintBill(kind, billNo, file, true, linesSql);
}
