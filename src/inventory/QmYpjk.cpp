/*
 * Implements the product catalogue browser and its standard set-up. A TQmCatalogueSetup chooses
 * the caption, layout file, tool bar, report and help page. It also decides whether the edit and
 * print actions are wired. The window builds a TQmProductPane over "Select * from QmSpjk", takes
 * over the pane's parts and creates its own actions. Add, modify, copy and view all go through
 * EditProduct, which opens the product editor on the list query QryYp. A catalogue write count,
 * read before and after the editor or the whole window, decides whether the class tree is
 * refreshed or the other windows are told that the catalogue changed.
 */
#include "QmYpjk.h"

#include "KipDBNavigator.h"
#include "KipFindAll.h"
#include "KipGrid.h"
#include "KipListToolBar.h"
#include "QmBaseData.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmProduct.h"
#include "QmYpjkEd.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A single tree, created on the first call, that the set-up from YpjkSetup points at for the whole
// run.
TQmClassTree &ypjkClassTree()
{
    static TQmClassTree tree;
    return tree;
}

// The catalogue columns, in the list's order.
std::vector<TQmProductPaneColumn> catalogueColumns()
{
    // One catalogue column: the query field, its caption in the list, and its width.
    struct C
    {
        const char *field;
        const char *caption;
        int width;
    };
    static constexpr C columns[] = {
        {"Fspid", "商品ID", 56},    {"Fszm", "数字吗", 64},      {"Fpym", "拼音码", 90},
        {"Fwbm", "五笔码", 90},     {"Fspmc", "品名", 170},      {"Fsptymc", "通用名", 120},
        {"Fspgg", "规格", 100},     {"Fspcd", "生产企业", 230},  {"Fpzwh", "批准文号", 170},
        {"FSplb", "商品类别", 72},  {"Fspdw", "商品单位", 64},   {"Fspcldw", "拆零单位", 64},
        {"FLsj", "零售价", 60},     {"FClsj", "拆零售价", 64},   {"FClxs", "拆零系数", 64},
        {"Fzhjj", "最后进价", 64},  {"Fjqj", "加权价", 60},      {"Fjx", "剂型", 72},
        {"Fhw", "货位", 56},        {"FYllb", "药理类别", 96},   {"Fkcsx", "库存上限", 64},
        {"Fkcxx", "库存下限", 64},  {"FCflx", "处方类型", 64},   {"Fspnm", "商品条码", 110},
        {"Fycyp", "隐藏", 40},
    };
    std::vector<TQmProductPaneColumn> list;
    for (const C &c : columns)
        list.push_back({QLatin1String(c.field), QString::fromUtf8(c.caption), c.width, true});
    return list;
}

// The class tree and layout file come from the set-up. The query, columns and captions are the
// same for every catalogue browser. The pane opens in locate rather than filter mode, and Enter
// does not take the row.
TQmProductPaneSetup paneSetup(const TQmCatalogueSetup &setup)
{
    TQmProductPaneSetup pane;
    pane.sql = QStringLiteral("Select * from QmSpjk");
    pane.columns = catalogueColumns();
    pane.classTree = setup.classTree;
    pane.layoutKind = &QmColumnsWdith;
    pane.layoutFile = setup.layoutFile;
    pane.filterChecked = false;
    pane.filterCaption = QStringLiteral("过滤模式(&Q)");
    pane.locateCaption = QStringLiteral("定位模式(&Q)");
    pane.findCaption = QStringLiteral("查找字段");
    pane.enterTakesRow = false;
    return pane;
}

} // namespace

const TQmCatalogueSetup &YpjkSetup()
{
    // Built once on the first call and shared by every default window. logCloseFailure keeps its
    // default false, so a layout-save failure at closing reaches the error box.
    static const TQmCatalogueSetup setup{
        .objectName = QStringLiteral("FrmQmypjk"),
        .caption = QStringLiteral("商品档案"),
        .layoutFile = QStringLiteral("QmSpjk.xml"),
        .classTree = &ypjkClassTree(),
        .toolBar = {QStringLiteral("ActAdd"), QStringLiteral("ActMod"), QStringLiteral("Actdel"),
                    QStringLiteral("ActCopy"), QStringLiteral("|"), QStringLiteral("ActRef"),
                    QStringLiteral("ActBaseData"), QStringLiteral("|"), QStringLiteral("PrintMenu"),
                    QStringLiteral("ActPrint"), QStringLiteral("|"), QStringLiteral("ActMode"),
                    QStringLiteral("ActFindAll"), QStringLiteral("|"), QStringLiteral("ActExit")},
        .editing = true,
        .printing = true,
        .printId = QStringLiteral("101"),
        .printAlias = QStringLiteral("商品档案"),
        .helpId = QStringLiteral("108"),
        .helpTitle = QStringLiteral("商品档案"),
    };
    return setup;
}

void ShowYpjk()
{
    // The count taken before the window opens. Any add, change or delete made while it is open
    // makes the count differ afterwards.
    const quint64 writes = CatalogueWriteCount();
    auto *form = TFrmQmModal::Create<TFrmQmypjk>();
    form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
    // The product lists of the windows below read what was added, changed or
    // deleted; after only looking they stay as they are.
    if (CatalogueWriteCount() != writes)
        AnnounceCatalogueChange();
}

TFrmQmypjk::TFrmQmypjk(const TQmCatalogueSetup &setup, QWidget *parent)
    : TFrmQmModal(parent)
    , m_setup(setup)
{
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.caption);
    if (!m_setup.helpId.isEmpty())
        SetHelpPage(m_setup.helpId, m_setup.helpTitle);

    Pane = new TQmProductPane(paneSetup(m_setup), this);
    // Fills the inherited part pointers (QryYp, SgYp, EdFindText, ActMode, ActModeShow and the
    // like) from the pane. Everything below that uses them depends on this call coming first.
    TakePartsOf(*Pane);
    // The pane's mode actions become actions of this window too.
    addAction(ActMode);
    addAction(ActModeShow);

    // Every action exists whatever the set-up. Only the connections below depend on editing and
    // printing, so an action that is not wired does nothing when triggered.
    ActAdd = AddAction("ActAdd", QStringLiteral("增加(&A)"));
    ActMod = AddAction("ActMod", QStringLiteral("修改(&M)"));
    ActCopy = AddAction("ActCopy", QStringLiteral("复制(&C)"));
    ActShow = AddAction("ActShow", QStringLiteral("查看(&S)"));
    Actdel = AddAction("Actdel", QStringLiteral("删除(&D)"));
    ActRef = AddAction("ActRef", QStringLiteral("刷新(&R)"));
    ActBaseData = AddAction("ActBaseData", QStringLiteral("数据字典"));
    ActBaseData->setIconText(QStringLiteral("字典"));
    ActPrintDesign = AddAction("ActPrintDesign", QStringLiteral("打印设计"));
    ActShowPrint = AddAction("ActShowPrint", QStringLiteral("打印预览"));
    ActPrint = AddAction("ActPrint", QStringLiteral("打印"));
    ActFindAll = AddAction("ActFindAll", QStringLiteral("过滤(&F)"));
    ActExit = AddAction("ActExit", QStringLiteral("退出(&X)"));

    if (m_setup.editing) {
        QmConnect(ActAdd, &QAction::triggered, this, &TFrmQmypjk::ActAddExecute);
        QmConnect(ActMod, &QAction::triggered, this, &TFrmQmypjk::ActModExecute);
        QmConnect(ActCopy, &QAction::triggered, this, &TFrmQmypjk::ActCopyExecute);
        QmConnect(ActShow, &QAction::triggered, this, &TFrmQmypjk::ActShowExecute);
        QmConnect(Actdel, &QAction::triggered, this, &TFrmQmypjk::ActdelExecute);
        // With editing on, a row taken in the pane (the double click) acts as View.
        QmConnect(Pane, &TQmProductPane::RowTaken, this, [this] { ActShow->trigger(); });
    }
    if (m_setup.printing) {
        QmConnect(ActPrintDesign, &QAction::triggered, this, &TFrmQmypjk::ActPrintDesignExecute);
        QmConnect(ActShowPrint, &QAction::triggered, this, &TFrmQmypjk::ActShowPrintExecute);
        QmConnect(ActPrint, &QAction::triggered, this, &TFrmQmypjk::ActPrintExecute);
    }
    QmConnect(ActRef, &QAction::triggered, this, &TFrmQmypjk::ActRefExecute);
    QmConnect(ActBaseData, &QAction::triggered, this, &TFrmQmypjk::ActBaseDataExecute);
    QmConnect(ActFindAll, &QAction::triggered, this, &TFrmQmypjk::ActFindAllExecute);
    connect(ActExit, &QAction::triggered, this, &QWidget::close);

    // Products a stock split made are told apart in blue.
    SgYp->OnDrawRow = [this](TKipColumns *, int, int row, QColor &textColor, QColor &) {
        const TQmField *mark = QryYp->FindField(QStringLiteral("FQmCl"));
        const int recNo = SgYp->RecNoAtRow(row);
        if (mark && recNo > 0 && mark->ValueAt(recNo).toString() == QStringLiteral("拆零"))
            textColor = Qt::blue;
    };
    // Modify, delete and copy follow whether the list has rows, and are checked again on each data
    // or state change.
    connect(QryYp, &TQmDataSet::dataChanged, this, [this] { updateActions(); });
    connect(QryYp, &TQmDataSet::stateChanged, this, [this] { updateActions(); });

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    // Kept hidden until FormShow, after PrepareShow has filled it from the set-up.
    ToolBar1->hide();
    BtnPrintMenu = NewPrintMenuButton(this, ActPrintDesign, ActShowPrint, ActPrint);
    DBNavigator = new TKipDBNavigator(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->setDataSource(Pane->DsYp);
    Pane->AddToFindBar(DBNavigator);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Pane, 1);
    // The default size; ShowYpjk maximises the window anyway.
    resize(1100, 680);
    updateActions();
}

QAction *TFrmQmypjk::AddAction(const char *name, const QString &caption)
{
    return NewListAction(this, name, caption);
}

void TFrmQmypjk::buildToolBar()
{
    // The tool bar list can name actions of both this window and the pane. "|" becomes a separator
    // and "PrintMenu" becomes BtnPrintMenu.
    FillListToolBar(ToolBar1, m_setup.toolBar, {this, Pane}, BtnPrintMenu);
}

void TFrmQmypjk::updateActions()
{
    const bool rows = Pane->HasRows();
    // View, add and the other actions stay enabled on an empty list.
    for (QAction *action : {ActMod, Actdel, ActCopy})
        action->setEnabled(rows);
}

void TFrmQmypjk::PrepareShow()
{
    // The tool bar is built before the data is read, so it stays usable whatever Prepare does.
    buildToolBar();
    QmLoadingGuard loading({}, 300);
    Pane->Prepare();
    // The loading indicator is closed once the pane has read its rows, before the pictures are
    // set.
    loading.hide();
    Pane->SetPictures(vnBoolPic);
    updateActions();
}

void TFrmQmypjk::FormShow()
{
    TFrmQmModal::FormShow();
    ToolBar1->show();
    // The window opens with the cursor in the find box.
    EdFindText->setFocus();
}

void TFrmQmypjk::FormClose()
{
    // The layout kind of the catalogue logs its own failures; what gets past it
    // goes as the set-up says.
    QmGuarded([this] {
        try {
            Pane->SaveLayout();
        } catch (const EQmBase &e) {
            if (!m_setup.logCloseFailure)
                throw;
            LogError(QStringLiteral("记录窗口元素失败") + windowTitle(), ErrSepComma, e.message());
        }
    });
}

void TFrmQmypjk::EditProduct(const QString &mode)
{
    // Only a write made while the editor is open refreshes the tree; viewing or cancelling leaves
    // the tree as it was.
    const quint64 writes = CatalogueWriteCount();
    auto *editor = TFrmQmModal::Create<TFrmQmYpjkEd>(this);
    editor->EditProduct(mode, QryYp);
    // Added and changed products may bring categories, forms or shelves.
    if (CatalogueWriteCount() != writes)
        Pane->RefreshClassTree();
}

void TFrmQmypjk::ActAddExecute()
{
    // These mode names must match the names in the editor's own mode table; an unknown name would
    // open the editor as "Qry".
    EditProduct(QStringLiteral("Add"));
}

void TFrmQmypjk::ActModExecute()
{
    // Modify and copy need a current row to start from; Add does not.
    if (Pane->HasRows())
        EditProduct(QStringLiteral("Mod"));
}

void TFrmQmypjk::ActCopyExecute()
{
    if (Pane->HasRows())
        EditProduct(QStringLiteral("Copy"));
}

void TFrmQmypjk::ActShowExecute()
{
    // Not checked against an empty list: the editor loads nothing then and shows empty inputs.
    EditProduct(QStringLiteral("Qry"));
}

void TFrmQmypjk::ActdelExecute()
{
    if (!Pane->HasRows())
        return;
    // The id of the current row, checked before asking, so a product already in use is refused
    // without a question.
    const qint64 id = QryYp->FieldByName(QStringLiteral("Fspid"))->AsLargeInt();
    if (ProductInUse(id)) {
        ShowWarning(ProductInUseMessage);
        return;
    }
    if (!AskYesNo(QStringLiteral("确认删除?")))
        return;
    // A stock row or a line may have come from another workstation meanwhile.
    if (!DeleteUnusedProduct(*QryYp)) {
        ShowWarning(ProductInUseMessage);
        return;
    }
    // Only the class tree is refreshed here, since a deleted product can leave a category empty.
    Pane->RefreshClassTree();
}

void TFrmQmypjk::ActRefExecute()
{
    // Both the list and the tree are read again, so changes from elsewhere show up.
    Pane->Requery();
    Pane->RefreshClassTree();
}

void TFrmQmypjk::ActBaseDataExecute()
{
    TFrmQmModal::Create<TFrmQmBaseData>(this)->ShowAndFree();
}

void TFrmQmypjk::ActPrintDesignExecute()
{
    // The list is handed to the print module under the set-up's alias before the designer opens
    // for report printId.
    FrmQmPrint->SetGridReportData(2, m_setup.printAlias, QryYp, QString());
    ShowPrintMode(m_setup.printId, true);
}

void TFrmQmypjk::ActShowPrintExecute()
{
    // true opens a preview; ActPrintExecute passes false to print directly.
    PrintListReport(QryYp, m_setup.printId, m_setup.printAlias, true);
}

void TFrmQmypjk::ActPrintExecute()
{
    PrintListReport(QryYp, m_setup.printId, m_setup.printAlias, false);
}

void TFrmQmypjk::ActFindAllExecute()
{
    // The full filter dialog starts on the first field of the list.
    Pane->SelectFirstField();
    ShowFindAll(SgYp);
}
