/*
 * Shows every purchase-receipt line of one product, with a total row, in a modal list window.
 * YpGjlsStatement turns the typed id into a two-part union statement with bound parameters.
 * RefreshData runs it on QryCgrkdMx, whose data source DsCgrkdMx feeds the grid SgCgrkMx; the
 * TQmListFrame built from frameSpec sets up, prints and lays out that grid. PrepareShow refreshes
 * before it opens the saved layout, and FormClose saves the layout again. ShowYpGjls fills EdSpid
 * before showing, so the first refresh already uses the caller's id.
 */
#include "QmYpGjls.h"

#include "KipClickImage.h"
#include "KipGrid.h"
#include "QmBillGrids.h"
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmListFrame.h"
#include "QmText.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Written only by RefreshData, and only for a non-blank id. It is set before the statement is
// built, so it also keeps text that then fails to parse.
QString YpGjlsSpid;

namespace {

const QString Caption = QStringLiteral("购进历史");
const QString Report = QStringLiteral("单个商品采购历史");

// Describes the list for TQmListFrame: window names, help and print entries, the layout file, and
// the eleven columns with their captions. The price columns get the pattern 0.000 and the amount
// columns 0.00.
QmListFrameSpec frameSpec()
{
    QmListFrameSpec spec;
    spec.objectName = QStringLiteral("FrmQmYpGjls");
    spec.caption = Caption;
    spec.title = QStringLiteral("  单品种商品购进历史");
    spec.titlePanelName = QStringLiteral("pltitle");
    spec.helpId = QStringLiteral("103");
    spec.helpTitle = Report;
    spec.print = {QStringLiteral("9027"), Report, true};
    spec.layoutFile = QStringLiteral("QmYpGjls.xml");
    // The frame has no tool bar or footer here, because the window's own bar, built in the
    // constructor, carries the refresh, print-design, preview and exit controls.
    spec.toolBar = false;
    spec.footer = false;
    const QString price = QStringLiteral("0.000");
    const QString amount = QStringLiteral("0.00");
    // clang-format off
    spec.columns = {
        {"DjID", "单据编号", true, {}, 0, {}, taCenter}, {"Fspmc", "商品名称"},
        {"FSpGG", "商品规格"}, {"SL", "数量", true, {}, 0, {}, taRightJustify},
        {"Gjj", "购进价", true, price}, {"Gje", "购价额", true, amount},
        {"Lsj", "预售价", true, price}, {"Lse", "预售额", true, amount},
        {"PH", "批号"}, {"XqText", "有效期"}, {"Zlqk", "质量状况"},
    };
    // clang-format on
    // The total row's sums have no declared type of their own.
    spec.fieldKinds = {{QStringLiteral("SL"), TQmFieldKind::Float},
                       {QStringLiteral("Gjj"), TQmFieldKind::Currency},
                       {QStringLiteral("Gje"), TQmFieldKind::Currency},
                       {QStringLiteral("Lsj"), TQmFieldKind::Currency},
                       {QStringLiteral("Lse"), TQmFieldKind::Currency}};
    return spec;
}

// Makes one button of the window's bar, parented to it and given an object name so it can be found
// by name.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1StringView(name));
    // Enter in the id box refreshes; no button takes it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QmTjWhere YpGjlsStatement(const QString &spidText)
{
    // The total row first in the union, then the lines; it heads the list
    // whenever the prices are positive (its Gjj is their sum).
    const auto statement = [](const QString &where) {
        // The ORDER BY applies to the whole union. With 1=0 neither part matches a line, yet the
        // aggregate part still gives its single row, so the list shows the lone total row with
        // empty sums.
        return QStringLiteral("Select '总计：' as DjID,' ' as Fspmc,' ' as Fspgg,sum(Sl) as SL,sum(Gjj) as Gjj,"
                              "sum(Gje) as Gje,sum(Lsj) as Lsj,sum(Lse) as Lse,  ' ' as PH,' ' as XqText,' ' as Zlqk "
                              "From T2_CgRkdmx where %1 Union all Select DjID,Fspmc,Fspgg,SL,Gjj,Gje,Lsj,Lse,PH,"
                              "XqText,Zlqk from   T2_CgRkdmx where %1 order by Gjj Desc")
            .arg(where);
    };
    // A blank id needs no parameters, since the 1=0 filter has no placeholders.
    if (spidText.trimmed().isEmpty())
        return {statement(QStringLiteral("1=0")), {}};
    // The where clause appears in both parts of the union, so the parsed id is bound twice, once
    // for each placeholder: the id 42 gives the parameters 42, 42.
    const std::optional<qint64> spid = TextToInt64(spidText);
    if (!spid)
        throw EQmError(QStringLiteral("'%1' 不是有效的商品ID").arg(spidText));
    // Lines of saved receipts, whatever their state; never the lines of a
    // bill that was never saved (no master row).
    return {statement(QStringLiteral("SpID=? and DjID in (select DjID from T2_CgRkd)")), {*spid, *spid}};
}

TFrmQmYpGjls::TFrmQmYpGjls(QWidget *parent)
    : TFrmQmModal(parent)
{
    setSizeGripEnabled(true);
    // Creates the query and its data source. DsCgrkdMx is what the grid is given further down, so
    // this must run before the grid is set up.
    QryCgrkdMx = NewListQuery(this, "QryCgrkdMx", "DsCgrkdMx", DsCgrkdMx);

    Frame = new TQmListFrame(this, frameSpec());
    // pltitle is the frame's own title panel, kept under its form name, not a separate label.
    pltitle = Frame->TitlePanel;
    pltitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("PlBody"));
    auto *bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("Panel1"));
    auto *idLabel = new QLabel(QStringLiteral("商品ID："), bar);
    idLabel->setObjectName(QStringLiteral("Label1"));
    EdSpid = new QLineEdit(bar);
    EdSpid->setObjectName(QStringLiteral("EdSpid"));
    EdSpid->setMaximumWidth(140);
    idLabel->setBuddy(EdSpid);
    Image1 = new TQmClickImage(bar);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(
        QIcon::fromTheme(QStringLiteral("view-refresh"), style()->standardIcon(QStyle::SP_BrowserReload)).pixmap(20, 20));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("刷新"));
    lbhint = new QLabel(QStringLiteral("找到记录数："), bar);
    lbhint->setObjectName(QStringLiteral("lbhint"));
    btnDesign = button(bar, "btnDesign", QStringLiteral("打印设计"));
    btnPre = button(bar, "btnPre", QStringLiteral("预览"));
    Btnexit = button(bar, "Btnexit", QStringLiteral("退出"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 6, 12, 6);
    barLayout->setSpacing(6);
    barLayout->addWidget(idLabel);
    barLayout->addWidget(EdSpid);
    barLayout->addWidget(Image1);
    barLayout->addSpacing(24);
    barLayout->addWidget(lbhint);
    barLayout->addStretch(1);
    barLayout->addWidget(btnDesign);
    barLayout->addWidget(btnPre);
    barLayout->addWidget(Btnexit);

    SgCgrkMx = new TKipGrid(body);
    SgCgrkMx->setObjectName(QStringLiteral("SgCgrkMx"));
    // The frame learns the grid and the query before the data source is attached and before
    // Assemble places the body.
    Frame->SetupList(SgCgrkMx, QryCgrkdMx);
    SgCgrkMx->setDataSource(DsCgrkdMx);

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(SgCgrkMx, 1);
    Frame->Assemble(body);
    resize(960, 600);

    // Enter in the id box and a click on the refresh image run the same refresh.
    QmConnect(EdSpid, &QLineEdit::returnPressed, this, [this] { RefreshData(); });
    QmConnect(Image1, &TQmClickImage::clicked, this, [this] { RefreshData(); });
    QmConnect(btnDesign, &QPushButton::clicked, this, [this] { Frame->DesignList(); });
    QmConnect(btnPre, &QPushButton::clicked, this, [this] { Frame->PrintList(true); });
    connect(Btnexit, &QPushButton::clicked, this, &QWidget::close);
}

TFrmQmYpGjls::~TFrmQmYpGjls() = default;

// A blank id still runs its statement, which clears the list down to the total row, and then
// returns before the count label is touched. An id that does not parse raises inside
// YpGjlsStatement before OpenQuery is called, so the previous rows stay.
void TFrmQmYpGjls::RefreshData()
{
    const QString spid = EdSpid->text();
    const bool blank = spid.trimmed().isEmpty();
    if (!blank)
        YpGjlsSpid = spid;
    const QmTjWhere statement = YpGjlsStatement(spid);
    OpenQuery(statement.sql, statement.params, QryCgrkdMx, false);
    if (blank)
        return;
    // OpenQuery has logged a failing statement; the caller hears of it too.
    if (!QryCgrkdMx->Active())
        throw EQmError(QStringLiteral("读取购进历史失败"));
    // RecordCount includes the total row, so one is taken off: three receipt lines give four rows,
    // and the label shows 3.
    lbhint->setText(QStringLiteral("找到记录数：") + QString::number(QryCgrkdMx->RecordCount() - 1));
}

void TFrmQmYpGjls::PrepareShow()
{
    // The refresh comes first, so an id that does not parse raises here, before the saved layout
    // is opened.
    RefreshData();
    Frame->OpenLayout();
}

void TFrmQmYpGjls::FormClose()
{
    // The layout is saved with default options.
    Frame->SaveLayout([] { return TQmListFrame::LayoutOptions{}; });
}

void ShowYpGjls(const QString &spidText)
{
    auto *form = TFrmQmModal::Create<TFrmQmYpGjls>();
    // The id must be in EdSpid before ShowAndFree, because PrepareShow's refresh reads it from
    // there.
    form->EdSpid->setText(spidText);
    form->ShowAndFree();
}
