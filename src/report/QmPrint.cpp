/*
 * Gathers report data and runs report templates. A TFrmQmPrint host, also reachable through the
 * global FrmQmPrint, owns a grid report and a banded report, four data slots and the queries that
 * fill them. Callers first set data, which refreshes a one-row base data set from the system
 * settings and fills one slot. They then preview, print or design a template. Each of these
 * resolves the file inside XmlPath, loads it for the report's kind and passes the visible slots to
 * the preview, the print job or the designer. PrintListReport runs this for a list and puts the
 * list back on its row afterwards.
 */
#include "QmPrint.h"

#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmLog.h"
#include "QmPrintService.h"
#include "QmReportPaint.h"
#include "QmReportPreview.h"
#include "QmRowStore.h"
#include "QmSettings.h"
#include "QmSql.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

// Set by the constructor. PrintListReport uses it without a null check, so a host must exist
// before any list is printed.
TFrmQmPrint *FrmQmPrint = nullptr;

namespace {

const QString BaseAlias = QStringLiteral("基础数据");

// The one-row base data, held in memory: values never pass through SQL text.
class TQmBaseDataSet : public TQmDataSet
{
public:
    using TQmDataSet::TQmDataSet;

    // Closing first makes the next Open rebuild the row from the new names and values.
    void SetRow(const QStringList &names, const QStringList &values)
    {
        Close();
        m_names = names;
        m_values = values;
    }

protected:
    // Every column is TEXT and there is exactly one row. Values are placed by position, so names
    // and values must have matching lengths.
    void InternalOpen() override
    {
        std::vector<ColumnInfo> columns;
        for (const QString &name : m_names) {
            ColumnInfo c;
            c.name = name;
            c.declType = QStringLiteral("TEXT");
            columns.push_back(c);
        }
        BeginLoad(columns);
        QmRowStore &store = Store();
        const int row = store.addRow();
        for (int c = 0; c < m_values.size(); ++c)
            store.setValue(row, c, m_values[c]);
        EndLoad();
    }

private:
    QStringList m_names;
    QStringList m_values;
};

QmReportDesigner &designer()
{
    // Empty until SetReportDesigner stores one. design() checks it before use.
    static QmReportDesigner d;
    return d;
}

// A job and a preview are titled after the template, as the queue lists them.
QString reportTitle(const QString &path)
{
    // Example: "bill.v2.rmf" gives "bill.v2", since only the last suffix is dropped.
    return QFileInfo(path).completeBaseName();
}

// Opens a kind-0/1 SELECT. A failure is logged as the list opener logs it and
// then raised: a bill printed without its rows would look like a blank bill.
void openHandedQuery(TQmQuery *query, const QString &sql, const QVariantList &args)
{
    try {
        // Closing first resets a query still open from an earlier bill. Closing again in the catch
        // leaves nothing half-open before the error is passed on.
        query->Close();
        query->SetSQL(sql, args);
        query->Open();
    } catch (const EQmBase &e) {
        query->Close();
        LogError(QStringLiteral("获取数据集失败"), ErrSepComma, e.message());
        throw;
    }
}

} // namespace

// ------------------------------------------------------------- datasets

TQmReportDBDataSet::TQmReportDBDataSet(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

void TQmReportDBDataSet::Assign(const QString &alias, const TQmDataSet *dataSet)
{
    m_data = QmReportDataSet::copyOf(alias, dataSet);
}

TQmReport::TQmReport(const QString &name, QmReportKind kind, QObject *parent) : QObject(parent), m_kind(kind)
{
    setObjectName(name);
}

void SetReportDesigner(QmReportDesigner d)
{
    designer() = std::move(d);
}

// ------------------------------------------------------------- the host

TFrmQmPrint::TFrmQmPrint(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FrmQmPrint"));
    RMRepTmp = new TQmReport(QStringLiteral("RMRepTmp"), QmReportKind::Grid, this);
    RMReptmpNoGrid = new TQmReport(QStringLiteral("RMReptmpNoGrid"), QmReportKind::Banded, this);
    RMDSBase = new TQmReportDBDataSet(QStringLiteral("RMDSBase"), this);
    RMDStmp1 = new TQmReportDBDataSet(QStringLiteral("RMDStmp1"), this);
    RMDStmp2 = new TQmReportDBDataSet(QStringLiteral("RMDStmp2"), this);
    RMDStmp = new TQmReportDBDataSet(QStringLiteral("RMDStmp"), this);
    ADOBase = new TQmBaseDataSet(this);
    ADOBase->setObjectName(QStringLiteral("ADOBase"));
    ADOTmp1 = new TQmQuery(this);
    ADOTmp1->setObjectName(QStringLiteral("ADOTmp1"));
    ADOTmp2 = new TQmQuery(this);
    ADOTmp2->setObjectName(QStringLiteral("ADOTmp2"));
    // The base slot is visible from the start. The other slots become visible only through
    // setData.
    RMDSBase->SetVisible(true);
    RMRepTmp->SetMainDataSet(RMDStmp);
    // Both reports start with RMDStmp as their main data set. setData kinds 0 and 2 change this.
    RMReptmpNoGrid->SetMainDataSet(RMDStmp);
    FrmQmPrint = this;
}

TFrmQmPrint::~TFrmQmPrint()
{
    // Clears the global only if it still points here, so destroying an older host leaves a newer
    // one reachable.
    if (FrmQmPrint == this)
        FrmQmPrint = nullptr;
}

void TFrmQmPrint::PrepareBaseData()
{
    const QString sys = QStringLiteral("Sys");
    const QString table = QStringLiteral("QmSys");
    auto *base = static_cast<TQmBaseDataSet *>(ADOBase);
    // Column names and values pair by position. The user field joins code and name with a space.
    base->SetRow({QStringLiteral("用户名"), QStringLiteral("单位名称"), QStringLiteral("单位电话"),
                  QStringLiteral("单位地址")},
                 {CurUserCode + u' ' + CurUserName, GetSysStr(table, sys, QStringLiteral("CNCOMPNAME")),
                  GetSysStr(table, sys, QStringLiteral("CNCOMPTEL")),
                  GetSysStr(table, sys, QStringLiteral("CNCOMPADDRESS"))});
    base->Open();
    RMDSBase->Assign(BaseAlias, ADOBase);
    RMDSBase->SetVisible(true);
}

void TFrmQmPrint::SetGridReportData(int kind, const QString &alias, TQmDataSet *dataSet, const QString &sql,
                                    const QVariantList &args)
{
    setData(RMRepTmp, kind, alias, dataSet, sql, args);
}

void TFrmQmPrint::SetReportData(int kind, const QString &alias, TQmDataSet *dataSet, const QString &sql,
                                const QVariantList &args)
{
    setData(RMReptmpNoGrid, kind, alias, dataSet, sql, args);
}

void TFrmQmPrint::setData(TQmReport *report, int kind, const QString &alias, TQmDataSet *dataSet, const QString &sql,
                          const QVariantList &args)
{
    // The base row is rebuilt on every call, so its settings are current for each report.
    PrepareBaseData();
    switch (kind) {
    // Kind 0 runs sql into ADOTmp1, makes that slot the report's main data set and hides the
    // caller-list slot. Slot 2 is left as it was, so a kind 1 call before it stays visible.
    case 0:
        RMDStmp1->Assign(alias, nullptr);   // a failed SELECT leaves no earlier bill behind
        openHandedQuery(ADOTmp1, sql, args);
        RMDStmp1->Assign(alias, ADOTmp1);
        RMDStmp1->SetVisible(true);
        report->SetMainDataSet(RMDStmp1);
        RMDStmp->SetVisible(false);
        break;
    // Kind 1 fills the second detail slot and hides the list slot, but leaves the report's main
    // data set unchanged.
    case 1:
        RMDStmp2->Assign(alias, nullptr);
        openHandedQuery(ADOTmp2, sql, args);
        RMDStmp2->Assign(alias, ADOTmp2);
        RMDStmp2->SetVisible(true);
        RMDStmp->SetVisible(false);
        break;
    // Kind 2 shows the caller's dataSet, ignores sql and args, and hides both query slots. Any
    // other kind refreshes only the base data.
    case 2:
        RMDStmp1->SetVisible(false);
        RMDStmp2->SetVisible(false);
        RMDStmp->Assign(alias, dataSet);
        RMDStmp->SetVisible(true);
        report->SetMainDataSet(RMDStmp);
        break;
    default:
        break;
    }
}

QmReportData TFrmQmPrint::dataOf(const TQmReport *report) const
{
    QmReportData data;
    // Slots are gathered in a fixed order: base, first query, second query, list. mainAlias stays
    // empty when the main slot is hidden.
    for (const TQmReportDBDataSet *ds : {RMDSBase, RMDStmp1, RMDStmp2, RMDStmp})
        if (ds->Visible())
            data.dataSets.push_back(ds->Data());
    const TQmReportDBDataSet *main = report->MainDataSet();
    if (main && main->Visible())
        data.mainAlias = main->Alias();
    return data;
}

QmReportData TFrmQmPrint::GridReportData() const
{
    return dataOf(RMRepTmp);
}

QmReportData TFrmQmPrint::ReportData() const
{
    return dataOf(RMReptmpNoGrid);
}

QString TFrmQmPrint::ResolveTemplatePath(const QString &file)
{
    // Callers join folder and name with either separator.
    QString path = file;
    // Example: "rep\bill" becomes "rep/bill", then "rep/bill.rmf", then an absolute path under
    // XmlPath. An absolute input stays absolute and is then checked like any other.
    path.replace(u'\\', u'/');
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rmf");
    path = QDir(XmlPath).absoluteFilePath(path);

    // canonicalFilePath is empty for a missing folder, so a missing XmlPath refuses every file.
    const QString root = QFileInfo(XmlPath).canonicalFilePath();
    const QFileInfo info(path);
    QString resolved;
    // For an existing file, canonicalFilePath resolves links and "..". For a new file, only its
    // folder is made canonical, and a missing folder leaves resolved empty. A dangling link fails
    // exists() but is a symlink, so it is left unresolved.
    if (info.exists()) {
        resolved = info.canonicalFilePath();
    } else if (!info.isSymLink()) {
        const QString folder = QFileInfo(info.path()).canonicalFilePath();
        if (!folder.isEmpty())
            resolved = folder + u'/' + info.fileName();
    }
    // A link that leads nowhere is refused too: writing through it would
    // create a file wherever it points.
    if (root.isEmpty() || resolved.isEmpty() || !resolved.startsWith(root + u'/'))
        throw EQmError(QStringLiteral("报表文件不在报表文件夹内：") + file);
    return resolved;
}

QmReportTemplate TFrmQmPrint::loadTemplate(const TQmReport *report, const QString &path) const
{
    return QmReportTemplate::load(path, report->Kind());
}

void TFrmQmPrint::preview(TQmReport *report, const QString &file)
{
    const QString path = ResolveTemplatePath(file);
    const QmReportTemplate t = loadTemplate(report, path);
    ShowReportPreview(t, dataOf(report), report->Kind() == QmReportKind::Grid, reportTitle(path),
                      QApplication::activeWindow());
}

void TFrmQmPrint::print(TQmReport *report, const QString &file)
{
    const QString path = ResolveTemplatePath(file);
    const QmReportTemplate t = loadTemplate(report, path);
    QmReportEnv env = QmReportEnv::current();
    // The template's page size replaces the environment's before layout, so pages break as the
    // template was designed.
    env.pageSize = t.page.pageSize();
    PrintReportJob(LayoutReport(t, dataOf(report), env), {reportTitle(path), ReportPageLayout(t.page), {}});
}

void TFrmQmPrint::design(TQmReport *report, const QString &file)
{
    const QString path = ResolveTemplatePath(file);
    // Checked after the path so that an outside path is refused first, even with no designer set.
    if (!designer())
        throw EQmError(QStringLiteral("报表设计器不可用"));
    QmReportDesignRequest request;
    request.file = path;
    request.kind = report->Kind();
    request.report = loadTemplate(report, path);
    request.data = dataOf(report);
    designer()(request);
}

void TFrmQmPrint::PreviewGridReport(const QString &file)
{
    preview(RMRepTmp, file);
}

void TFrmQmPrint::PrintGridReport(const QString &file)
{
    print(RMRepTmp, file);
}

void TFrmQmPrint::DesignGridReport(const QString &file)
{
    design(RMRepTmp, file);
}

void TFrmQmPrint::PreviewReport(const QString &file)
{
    preview(RMReptmpNoGrid, file);
}

void TFrmQmPrint::PrintReport(const QString &file)
{
    print(RMReptmpNoGrid, file);
}

void TFrmQmPrint::DesignReport(const QString &file)
{
    design(RMReptmpNoGrid, file);
}

QString GetPrintFile(const QString &printId)
{
    return GetFieldStr(QStringLiteral("Select FileName from QmPrintMode where Flag='Y' and PrintID=? order by id"),
                       {TextArg(printId)});
}

void PrintListReport(TQmDataSet *list, const QString &printId, const QString &alias, bool preview, bool isGrid)
{
    list->DisableControls();
    // A position is remembered only if the list is open.
    const TQmBookmark row = list->Active() ? list->Bookmark() : InvalidBookmark;
    // Runs on every exit, including the early return and a throwing print. The list returns to its
    // row only if the row still exists, and controls are always re-enabled.
    const auto restore = qScopeGuard([list, row] {
        QmGuarded([&] {
            if (row != InvalidBookmark && list->Active() && list->BookmarkValid(row))
                list->GotoBookmark(row);
        });
        list->EnableControls();
    });
    const QString file = GetPrintFile(printId);
    if (file.isEmpty()) {
        ShowInfo(NoDefaultPrintMessage);
        return;
    }
    // This plain join is safe to pass on, since ResolveTemplatePath later normalises it and keeps
    // it inside XmlPath.
    const QString path = XmlPath + u'/' + file;
    if (isGrid) {
        // Kind 2 hands over the list itself, so no SQL is needed.
        FrmQmPrint->SetGridReportData(2, alias, list, QString());
        preview ? FrmQmPrint->PreviewGridReport(path) : FrmQmPrint->PrintGridReport(path);
    } else {
        FrmQmPrint->SetReportData(2, alias, list, QString());
        preview ? FrmQmPrint->PreviewReport(path) : FrmQmPrint->PrintReport(path);
    }
}
