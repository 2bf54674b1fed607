/*
 * Shows the current stock as a read-only list, with cost, retail and profit totals below it. The
 * constructor builds the list query, a list frame that holds the tool bar, print flow and layout
 * file, a find band that is hidden until the first paint, and the totals panel. PrepareShow loads
 * the data, opens the saved layout and sorts by product id. LoadData reads the stock through the
 * frame's logged loader and marks the totals as due. showTotalsOfWholeList fills the labels once
 * the query has stopped loading, either at once or on a later dataChanged signal.
 */
#include "QmYpQryKc.h"

#include "KipDBNavigator.h"
#include "KipFindBox.h"
#include "KipGrid.h"
#include "QmBillGrids.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmListFrame.h"
#include "QmStockList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("动态库存查询");
// A fixed frame description: it has no design button, title panel or footer, and its columns come
// from the shared stock list definition.
QmListFrameSpec frameSpec()
{
    QmListFrameSpec spec;
    spec.objectName = QStringLiteral("FrmYpQryKc");
    spec.caption = Caption;
    spec.helpId = QStringLiteral("109");
    spec.helpTitle = Caption;
    spec.print = {QStringLiteral("201"), QStringLiteral("商品动态库存"), true};
    spec.layoutFile = QStringLiteral("QmYpQryKc.xml");
    spec.designButton = false;
    spec.titlePanel = false;
    spec.footer = false;
    spec.columns = StockListColumns();
    return spec;
}

// Each caption and value label gets an object name, so the three totals can be told apart by name.
QLabel *totalLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1StringView(name));
    return label;
}

} // namespace

TFrmYpQryKc::TFrmYpQryKc(QWidget *parent)
    : TFrmQmModal(parent)
{
    setSizeGripEnabled(true);
    QryYpKc = NewListQuery(this, "QryYpKc", "DSYpKc", DSYpKc);
    // The first rows show at once, the rest follow while the window answers;
    // the totals wait for the whole list.
    QryYpKc->SetFirstPageRows(TQmQuery::ListFirstPageRows);
    // dataChanged can fire many times while later pages stream in. showTotalsOfWholeList ignores
    // these signals until loading is over and a fresh read is pending.
    QmConnect(QryYpKc, &TQmDataSet::dataChanged, this, [this] { showTotalsOfWholeList(); });

    Frame = new TQmListFrame(this, frameSpec());
    SgYpKc = new TKipGrid(this);
    SgYpKc->setObjectName(QStringLiteral("SgYpKc"));
    Frame->SetupList(SgYpKc, QryYpKc);
    SgYpKc->setDataSource(DSYpKc);

    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    FindBox = new TKipFindBox(CoolBar1);
    // The find box works on the frame's column layout, the grid and the query together.
    FindBox->Bind(&Frame->Layout(), SgYpKc, QryYpKc);
    // The stock list is only ever searched, never narrowed.
    FindBox->CBPH->setChecked(false);
    FindBox->CBPH->hide();
    CbField = FindBox->CbField;
    EdFindText = FindBox->EdFindText;
    DBNext = new TKipDBNavigator(CoolBar1);
    DBNext->setObjectName(QStringLiteral("DBNext"));
    DBNext->setDataSource(DSYpKc);
    auto *band = new QHBoxLayout(CoolBar1);
    band->setContentsMargins(0, 0, 8, 0);
    band->setSpacing(12);
    band->addWidget(Frame->ToolBar);
    band->addWidget(FindBox, 1);
    band->addWidget(DBNext);
    // paintEvent shows the band on the first paint.
    CoolBar1->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CoolBar1);
    layout->addWidget(SgYpKc, 1);
    // The grid takes all spare height; the totals stay at their natural height below it.
    layout->addWidget(buildTotals());
}

TFrmYpQryKc::~TFrmYpQryKc() = default;

QWidget *TFrmYpQryKc::buildTotals()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PlTotal"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    // Builds one total: a bold caption, then a grey value label that starts as "0", is at least
    // 120 wide and is followed by a 24 gap. The value label is returned so its text can be set
    // later.
    const auto pair = [&](const char *captionName, const QString &caption, const char *valueName) {
        QLabel *title = totalLabel(panel, captionName, caption);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        QLabel *value = totalLabel(panel, valueName, QStringLiteral("0"));
        value->setPalette(grey);
        value->setMinimumWidth(120);
        row->addWidget(title);
        row->addWidget(value);
        row->addSpacing(24);
        return value;
    };
    zcb = pair("Label1", QStringLiteral("成本额"), "zcb");
    lje = pair("Label2", QStringLiteral("零售额"), "lje");
    lre = pair("Label3", QStringLiteral("利润额"), "lre");
    row->addStretch(1);
    return panel;
}

void TFrmYpQryKc::LoadData()
{
    Frame->LoadLogged([this] {
        // Cleared while the query opens, so dataChanged signals raised by the read itself cannot
        // sum a partial list.
        m_totalsDue = false;
        OpenQuery(StockListSql(), {}, QryYpKc, false);
        m_totalsDue = true;
        // If the whole list was read during the open, the totals show now. Otherwise this returns
        // at once and the dataChanged after the last page shows them.
        showTotalsOfWholeList();
    });
}

void TFrmYpQryKc::showTotalsOfWholeList()
{
    if (!m_totalsDue || QryYpKc->Loading())
        return;
    // Cleared before summing, so later dataChanged signals leave the labels alone until the next
    // LoadData.
    m_totalsDue = false;
    // Summed from the rows read: one pass over the stock instead of two more
    // SUM statements over the same join.
    const QmStockTotals totals = StockTotalsOf(QryYpKc);
    zcb->setText(totals.cost);
    lje->setText(totals.retail);
    lre->setText(totals.profit);
}

void TFrmYpQryKc::PrepareShow()
{
    // The loading indicator covers the whole preparation: the read, the layout and the sort.
    QmLoadingGuard loading(QString(), 300);
    LoadData();
    Frame->OpenLayout();
    Frame->Layout().FillFieldCombo(SgYpKc, CbField);
    QryYpKc->SetSort(QStringLiteral("Fspid"));
    // Sorting keeps the current row; the list opens on its first.
    QryYpKc->First();
}

void TFrmYpQryKc::FormClose()
{
    // The column layout is saved with default options.
    Frame->SaveLayout([] { return TQmListFrame::LayoutOptions{}; });
}

void TFrmYpQryKc::paintEvent(QPaintEvent *event)
{
    TFrmQmModal::paintEvent(event);
    // The band is shown on the first paint; later paints find it visible and do nothing.
    if (CoolBar1->isHidden())
        CoolBar1->show();
}

void ShowYpQryKc()
{
    auto *form = TFrmQmModal::Create<TFrmYpQryKc>();
    if (cnFormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    // Returns only after the window has closed; see the declaration.
    form->ShowAndFree();
}
