/*
 * Builds the modal window that lists the templates of one report id and routes its nine buttons
 * either to the print host or to QmPrintModeList. The constructor creates the query, its data
 * source and the list wrapper, then the grid and the buttons. The list is opened only after the
 * query's signals are connected to updateButtons. Preview and design use the print host that
 * matches the list's kind. Delete, export, use and the system toggle act on the list's current
 * row, while add, modify and import open the row editor.
 */
#include "QmPrintMode.h"

#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmPrintModeEd.h"
#include "QmReportDesigner.h"
#include "QmUserFiles.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Templates are designed from this list: whatever links the list has the
// designer installed in the print host.
const bool DesignerInstalled = [] {
    // This runs when the file's namespace-scope objects are initialized. Its value is never read:
    // only the call matters.
    SetReportDesigner(ShowReportDesigner);
    return true;
}();

// This function-local static is shared by every list window. While it holds an empty function,
// chooseImport falls back to the file dialog.
TFrmQmPrintMode::PathChooser &importChooser()
{
    static TFrmQmPrintMode::PathChooser chooser;
    return chooser;
}

TFrmQmPrintMode::PathChooser &folderChooser()
{
    static TFrmQmPrintMode::PathChooser chooser;
    return chooser;
}

// Raises EQmError when the print host has not been made, instead of dereferencing a null pointer.
TFrmQmPrint *printHost()
{
    if (!FrmQmPrint)
        throw EQmError(QStringLiteral("打印服务不可用"));
    return FrmQmPrint;
}

// Pixel layout: buttons stack from top 8 at x 468, each 36 below the last, so B7 sits at 8 + 7*36
// = 260.
constexpr int ButtonLeft = 468;
constexpr int ButtonWidth = 112;
constexpr int ButtonHeight = 29;
constexpr int ButtonPitch = 36;

} // namespace

TFrmQmPrintMode::TFrmQmPrintMode(const QString &printId, bool isGrid, QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmPrintMode"));
    setWindowTitle(QStringLiteral("打印方案"));
    SetHelpPage(QStringLiteral("105"), QStringLiteral("打印方案"));

    QryTmp = new TQmQuery(this);
    QryTmp->setObjectName(QStringLiteral("QryTmp"));
    DsTmp = new TQmDataSource(this);
    DsTmp->setObjectName(QStringLiteral("DsTmp"));
    DsTmp->SetDataSet(QryTmp);
    // The list works on QryTmp; the grid is bound to DsTmp only after the list has opened the
    // query.
    m_list = std::make_unique<QmPrintModeList>(QryTmp, printId, isGrid);

    SgPriint = new TKipGrid(this);
    SgPriint->setObjectName(QStringLiteral("SgPriint"));
    SgPriint->setOptions(goTitles | goColResize | goRowSelect | goAlwaysShowSelection);
    SgPriint->setReadOnly(true);
    const struct
    {
        const char *field;
        const char *caption;
        int width;
        TAlignment align;
    } columns[] = {
        {"PrintName", "模块名称", 103, taLeftJustify},
        {"FileName", "文件名称", 115, taLeftJustify},
        {"Flag", "打印", 43, taCenter},
        {"Memo", "备注", 157, taLeftJustify},
    };
    for (const auto &c : columns) {
        TKipColumn *column = SgPriint->Columns()->Add();
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setBodyAlign(c.align);
        column->setAutoExtend(false);
    }
    // The width 468 - 16 = 452 and the height 303 - 16 = 287 leave an 8-pixel margin around the
    // grid.
    SgPriint->setGeometry(8, 8, ButtonLeft - 16, 303 - 16);

    const struct
    {
        QPushButton **button;
        const char *name;
        const char *caption;
        void (TFrmQmPrintMode::*click)();
    } buttons[] = {
        {&B0, "B0", "预 览(&S)", &TFrmQmPrintMode::B0Click}, {&B1, "B1", "设 计(&P)", &TFrmQmPrintMode::B1Click},
        {&B2, "B2", "删 除(&D)", &TFrmQmPrintMode::B2Click}, {&B3, "B3", "导 入(&I)", &TFrmQmPrintMode::B3Click},
        {&B4, "B4", "导 出(&O)", &TFrmQmPrintMode::B4Click}, {&B5, "B5", "新 增(&A)", &TFrmQmPrintMode::B5Click},
        {&B6, "B6", "修 改(&M)", &TFrmQmPrintMode::B6Click}, {&B7, "B7", "使 用(&U)", &TFrmQmPrintMode::B7Click},
        {&B8, "B8", "系统(&8)", &TFrmQmPrintMode::B8Click},
    };
    int top = 8;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Without this, Enter in the window would press whichever button has focus.
        button->setAutoDefault(false);
        button->setGeometry(ButtonLeft, top, ButtonWidth, ButtonHeight);
        top += ButtonPitch;
        *b.button = button;
        QmConnect(button, &QPushButton::clicked, this, b.click);
    }
    // Beyond the right edge of the fixed client area: only its accelerator reaches it.
    B8->setGeometry(600, 8, ButtonWidth, ButtonHeight);
    setFixedSize(587, 303);

    OpenD = new QFileDialog(this);
    OpenD->setObjectName(QStringLiteral("OpenD"));
    OpenD->setFileMode(QFileDialog::ExistingFile);
    OpenD->setNameFilter(QStringLiteral("报表文件 (*.rmf)"));
    // The dialog accepts only an existing .rmf file and starts in the user files folder.
    OpenD->setDirectory(UserFilesFolder());

    SgPriint->OnDblClick = [this](QObject *) {
        QmGuarded([this] {
            // An empty list has no row to use (editing it would insert one).
            if (!m_list->IsEmpty())
                B7Click();
        });
    };
    // The enabled state follows the query through these signals, so rows that appear or vanish
    // after an add, a delete or a requery are reflected without any click handler calling
    // updateButtons.
    connect(QryTmp, &TQmDataSet::dataChanged, this, &TFrmQmPrintMode::updateButtons);
    connect(QryTmp, &TQmDataSet::stateChanged, this, &TFrmQmPrintMode::updateButtons);

    // Opening after the connections also lets the signals fire. The explicit call below covers the
    // initial state either way.
    m_list->Open();
    SgPriint->setDataSource(DsTmp);
    updateButtons();
}

TFrmQmPrintMode::~TFrmQmPrintMode()
{
    // The grid and the buttons stop following the query before it goes.
    QryTmp->disconnect(this);
    SgPriint->setDataSource(nullptr);
}

void TFrmQmPrintMode::FormCreate()
{
    TFrmQmModal::FormCreate();
    // Called after the base FormCreate, so these window flags are the last ones set.
    SetSystemMenuOnly(this);
}

void TFrmQmPrintMode::updateButtons()
{
    // B3, B5 and B8 stay enabled on an empty list because import and add need no row, and
    // ToggleSystem returns on empty by itself.
    const bool rows = !m_list->IsEmpty();
    for (QPushButton *b : {B0, B1, B2, B4, B6, B7})
        b->setEnabled(rows);
}


// Hands back the old chooser so a caller can put it back.
TFrmQmPrintMode::PathChooser TFrmQmPrintMode::SetImportChooser(PathChooser chooser)
{
    PathChooser previous = importChooser();
    importChooser() = std::move(chooser);
    return previous;
}

TFrmQmPrintMode::PathChooser TFrmQmPrintMode::SetFolderChooser(PathChooser chooser)
{
    PathChooser previous = folderChooser();
    folderChooser() = std::move(chooser);
    return previous;
}

QString TFrmQmPrintMode::chooseImport()
{
    if (importChooser())
        return importChooser()(this);
    // Only the first selected file is taken. Cancel gives an empty string, which B3Click treats as
    // no import.
    return OpenD->exec() == QDialog::Accepted ? OpenD->selectedFiles().value(0) : QString();
}

QString TFrmQmPrintMode::chooseFolder()
{
    if (folderChooser())
        return folderChooser()(this);
    return QFileDialog::getExistingDirectory(this, QStringLiteral("选择路径:"), UserFilesFolder());
}

// The empty check repeats the disabled-button rule, because an accelerator or a direct call can
// still arrive. The list's kind picks the grid or the banded preview of XmlPath/FileName.
void TFrmQmPrintMode::B0Click()
{
    if (m_list->IsEmpty())
        return;
    if (m_list->IsGrid())
        printHost()->PreviewGridReport(m_list->CurrentPath());
    else
        printHost()->PreviewReport(m_list->CurrentPath());
}

void TFrmQmPrintMode::B1Click()
{
    if (m_list->IsEmpty())
        return;
    if (m_list->IsGrid())
        printHost()->DesignGridReport(m_list->CurrentPath());
    else
        printHost()->DesignReport(m_list->CurrentPath());
}

void TFrmQmPrintMode::B2Click()
{
    if (m_list->IsEmpty())
        return;
    // A system template is refused before the user is asked, so no confirmation is requested for a
    // delete that would be refused anyway.
    if (m_list->CurrentText(QStringLiteral("IsSys")) == u"Y") {
        ShowInfo(PrintModeMessage(QmPrintModeOutcome::SystemTemplate));
        return;
    }
    if (!AskOkCancel(QStringLiteral("确认删除报表方案与对应的报表设计文件吗？"), false))
        return;
    // Delete checks IsSys again; any outcome other than Done is shown, while file and database
    // errors are raised instead.
    const QmPrintModeOutcome outcome = m_list->Delete();
    if (outcome != QmPrintModeOutcome::Done)
        ShowInfo(PrintModeMessage(outcome));
}

void TFrmQmPrintMode::B3Click()
{
    // Only an existing regular file is imported; the editor in Copy mode copies it under the typed
    // file name.
    const QString source = chooseImport();
    if (!source.isEmpty() && QFileInfo(source).isFile())
        ShowPrintModeEd(QStringLiteral("Copy"), *m_list, source);
}

void TFrmQmPrintMode::B4Click()
{
    if (m_list->IsEmpty())
        return;
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    // The check gets the full target, the folder joined with the row's FileName, before anything
    // is written; declining stops the export.
    if (!ConfirmUserFile(m_list->ExportTarget(folder)))
        return;
    // Export answers false for a missing row file, a folder that is not a directory, a
    // program-file target or a read or write error; write errors are also logged.
    if (m_list->Export(folder))
        ShowInfo(QStringLiteral("导出成功!"));
    else
        ShowWarning(QStringLiteral("导出失败!"));
}

void TFrmQmPrintMode::B5Click()
{
    // Add needs no current row, so it runs even on an empty list.
    ShowPrintModeEd(QStringLiteral("Add"), *m_list);
}

void TFrmQmPrintMode::B6Click()
{
    // Mod needs a row to fill the fields from.
    if (!m_list->IsEmpty())
        ShowPrintModeEd(QStringLiteral("Mod"), *m_list);
}

void TFrmQmPrintMode::B7Click()
{
    // Use clears Flag on every row of the id, sets it on the current row in one transaction, then
    // requeries back to that row.
    m_list->Use();
}

void TFrmQmPrintMode::B8Click()
{
    // Only Alt+8 reaches this, because B8 lies outside the window. ToggleSystem rereads the row
    // first, so it flips the stored IsSys rather than a stale one.
    m_list->ToggleSystem();
}

void ShowPrintMode(const QString &PrintID, bool IsGrid)
{
    // The window is shown modally and freed when it closes.
    TFrmQmModal::Create<TFrmQmPrintMode>(PrintID, IsGrid)->ShowAndFree();
}
