/*
 * The shortage list window is built around a TQmListFrame made from shortageListSpec, which
 * supplies the tool bar, title, footer, layout handling and printing. The window itself adds a
 * filter action, a label showing the current user, and the grid over qryBill. PrepareShow fills
 * the label and footer, opens the query that joins the shortage register to the product catalogue,
 * then opens the grid layout, and fixes the window's size unless it is maximised. FormClose saves
 * the layout with default options.
 */
#include "QmLYpQyCx.h"

#include "KipFindAll.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmText.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Columns are listed in grid order. FSL is the register's quantity under the query's alias, and
// the other fields come from the catalogue's b.*.
QmListFrameSpec shortageListSpec()
{
    QmListFrameSpec spec;
    spec.objectName = QStringLiteral("FrmQmLYpQyCx");
    spec.caption = QStringLiteral("药品缺药一览表");
    spec.title = QStringLiteral(" 零售缺药情况一栏表");
    spec.helpId = QStringLiteral("106");
    spec.helpTitle = QStringLiteral("药品缺药一览表");
    spec.print = {QStringLiteral("8028"), QStringLiteral("零售情缺药一览表"), true};
    spec.layoutFile = QStringLiteral("QmLSCkYpQyCx.xml");
    spec.designButton = false;
    struct C
    {
        const char *field;
        const char *caption;
    };
    static constexpr C columns[] = {
        {"Fspid", "商品ID"},   {"Fspmc", "品名"},       {"FSL", "缺药数量"},   {"Fsptymc", "通用名"},
        {"Fspgg", "规格"},     {"Fspcd", "生产企业"},   {"Fpzwh", "批准文号"}, {"FSplb", "商品类别"},
        {"Fspdw", "商品单位"}, {"Fjx", "剂型"},         {"Fhw", "货位"},       {"FYllb", "药理类别"},
        {"Fspnm", "商品条码"}, {"Fycyp", "隐藏"},       {"Fszm", "数字吗"},    {"Fpym", "拼音码"},
        {"Fwbm", "五笔码"},
    };
    // Field names are taken as Latin-1 and captions as UTF-8, because the table holds the Chinese
    // captions as UTF-8 literals.
    for (const C &c : columns)
        spec.columns.push_back({QLatin1StringView(c.field), QString::fromUtf8(c.caption)});
    return spec;
}

} // namespace

void ShowYpQyCx()
{
    auto *form = TFrmQmModal::Create<TFrmQmLYpQyCx>();
    if (cnFormMax)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    form->ShowAndFree();
}

TFrmQmLYpQyCx::TFrmQmLYpQyCx(QWidget *parent)
    : TFrmQmModal(parent)
{
    qryBill = new TQmQuery(this);
    qryBill->setObjectName(QStringLiteral("qryBill"));
    DsBill = new TQmDataSource(this);
    DsBill->setObjectName(QStringLiteral("DsBill"));
    DsBill->SetDataSet(qryBill);

    Frame = new TQmListFrame(this, shortageListSpec());
    ActFindAll = new QAction(QStringLiteral("过滤"), this);
    ActFindAll->setObjectName(QStringLiteral("ActFindAll"));
    // Inserted before the frame's exit action so that exit stays last on the bar.
    Frame->ToolBar->insertAction(Frame->ActExit, ActFindAll);
    // Opens the filter dialog over this list's grid.
    QmConnect(ActFindAll, &QAction::triggered, this, [this] { ShowFindAll(Sgbill); });

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("PlBody"));
    lbhospname = new QLabel(body);
    lbhospname->setObjectName(QStringLiteral("lbhospname"));
    Sgbill = new TKipGrid(body);
    Sgbill->setObjectName(QStringLiteral("Sgbill"));
    Frame->SetupList(Sgbill, qryBill);
    Sgbill->setDataSource(DsBill);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lbhospname->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(lbhospname);
    layout->addWidget(Sgbill, 1);
    // The body goes into the frame only once its label and grid are built and bound.
    Frame->Assemble(body);
}

TFrmQmLYpQyCx::~TFrmQmLYpQyCx() = default;

void TFrmQmLYpQyCx::OpenShortageList()
{
    // The register's own id, so that a product deleted from the catalogue is
    // still listed under its id.
    OpenQuery(QStringLiteral("Select a.FSpid as FSPid,a.FSl as FSL,b.* from T3_YpQyDj a left join QmSPJK b on "
                             "a.FSPid=b.FSpid order by a.FSpid"),
              {}, qryBill);
}

void TFrmQmLYpQyCx::PrepareShow()
{
    QmLoadingGuard loading({}, 300);
    const QString user = CurUserCode + u' ' + CurUserName;
    lbhospname->setText(user);
    Frame->FillFooter();
    // The list has no date range, so the footer states that none applies.
    Frame->lbDatest_ed->setText(QStringLiteral("查询期间：无时间段"));
    OpenShortageList();
    // The layout is opened after the query, once the grid has its data.
    Frame->OpenLayout();
    // The list keeps the size it opens at, fitted to its columns and the
    // screen, unless every window opens maximised.
    if (!isMaximized()) {
        FitToScreen(this);
        setFixedSize(size());
    }
}

void TFrmQmLYpQyCx::FormClose()
{
    // The callback supplies default options, so only the layout itself is saved.
    Frame->SaveLayout([] { return TQmListFrame::LayoutOptions{}; });
}
