/*
 * Builds and drives the totals window: a period bar with two bill dates, the totals list in a
 * vertical splitter, and a chart panel under the list. RefreshData reads the dates, builds the
 * where-clause and statement, lets a subclass adjust m_chart, opens qryBill and redraws the chart
 * from it. m_barBound and m_pieBound decide whether the active series gets any points; CbModeClick
 * and PrepareShow set them together with the panel's visibility. PrepareShow sets the default
 * period, refreshes, then restores modeshow and modetype from the saved layout, which FormClose
 * writes back.
 */
#include "QmTjBase.h"

#include "KipEdits.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmTjChartView.h"
#include "QmText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Only the label column, the two value columns and the title come from the kind; the axis titles
// keep the spec's defaults.
QmTjChartSpec chartSpecOf(const QmTjKind &kind)
{
    QmTjChartSpec chart;
    chart.labelField = QString::fromLatin1(kind.dimension);
    chart.barValue = QString::fromLatin1(kind.barValue);
    chart.pieValue = QString::fromLatin1(kind.pieValue);
    chart.title = QString::fromUtf8(kind.chartTitle);
    return chart;
}

template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

} // namespace

TFrmQmTjBase::TFrmQmTjBase(QmTjKindId kind, QWidget *parent)
    : TFrmQmModal(parent)
    , m_chart(chartSpecOf(QmTjKindOf(kind)))
    , m_kind(&QmTjKindOf(kind))
{
    build(QmTjFrameSpec(*m_kind));
}

// This constructor leaves m_kind null, so Kind() returns nullptr and the window must override
// Statement, whose default dereferences m_kind.
TFrmQmTjBase::TFrmQmTjBase(const QmListFrameSpec &spec, const QmTjChartSpec &chart, QWidget *parent)
    : TFrmQmModal(parent)
    , m_chart(chart)
{
    build(spec);
}

TFrmQmTjBase::~TFrmQmTjBase() = default;

void TFrmQmTjBase::build(const QmListFrameSpec &spec)
{
    // The query and its source come first because SetupList below binds the grid to qryBill.
    qryBill = named(new TQmQuery(this), "qryBill");
    DsBill = named(new TQmDataSource(this), "DsBill");
    DsBill->SetDataSet(qryBill);

    Frame = new TQmListFrame(this, spec);
    Ptitle = Frame->TitlePanel;

    auto *body = named(new QWidget(this), "PlBody");
    auto *period = named(new QWidget(body), "PlPeriod");
    PeriodBar = new QHBoxLayout(period);
    PeriodBar->setContentsMargins(10, 6, 10, 6);
    PeriodBar->setSpacing(6);
    Billdatest = named(new TKipDateEdit(period), "Billdatest");
    Billdateed = named(new TKipDateEdit(period), "Billdateed");
    for (TKipDateEdit *date : {Billdatest, Billdateed})
        date->SetValueType(dvtDate);
    Image1 = named(new QLabel(period), "Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(20, 20));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("刷新"));
    // The picture acts as the refresh button: eventFilter catches its left-button release.
    Image1->installEventFilter(this);
    CbMode = named(new QCheckBox(QStringLiteral("显示分析图"), period), "CbMode");
    PLpicType = named(new QWidget(period), "PLpicType");
    rg3 = named(new QRadioButton(QStringLiteral("立方图"), PLpicType), "rg3");
    rg4 = named(new QRadioButton(QStringLiteral("圆饼图"), PLpicType), "rg4");
    // The bar is chosen until PrepareShow reads modetype from the layout.
    rg3->setChecked(true);
    auto *types = new QHBoxLayout(PLpicType);
    types->setContentsMargins(8, 0, 0, 0);
    types->addWidget(rg3);
    types->addWidget(rg4);
    PeriodBar->addWidget(new QLabel(QStringLiteral("起日期:"), period));
    PeriodBar->addWidget(Billdatest);
    PeriodBar->addWidget(new QLabel(QStringLiteral("至"), period));
    PeriodBar->addWidget(Billdateed);
    PeriodBar->addWidget(Image1);
    PeriodBar->addSpacing(16);
    PeriodBar->addWidget(CbMode);
    PeriodBar->addWidget(PLpicType);
    PeriodBar->addStretch(1);

    Splitter1 = named(new QSplitter(Qt::Vertical, body), "Splitter1");
    // Neither the list nor the chart panel can be dragged to zero height.
    Splitter1->setChildrenCollapsible(false);
    Sgbill = named(new TKipGrid(Splitter1), "Sgbill");
    Frame->SetupList(Sgbill, qryBill);
    Sgbill->setDataSource(DsBill);
    PLPic = named(new QWidget(Splitter1), "PLPic");
    DBC = new TQmTjChartView(PLPic);
    auto *pic = new QVBoxLayout(PLPic);
    pic->setContentsMargins(0, 0, 0, 0);
    pic->addWidget(DBC);
    Splitter1->addWidget(Sgbill);
    Splitter1->addWidget(PLPic);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(period);
    layout->addWidget(Splitter1, 1);
    Frame->Assemble(body);

    // Both series are bound to the list until the window says otherwise.
    m_barBound = m_pieBound = true;
    // A radio click runs a full refresh, not only drawChart, so that SeriesChosen can switch the
    // value column before the list is read again.
    QmConnect(CbMode, &QCheckBox::clicked, this, [this] { CbModeClick(); });
    QmConnect(rg3, &QRadioButton::clicked, this, [this] { RefreshData(); });
    QmConnect(rg4, &QRadioButton::clicked, this, [this] { RefreshData(); });
}

QString TFrmQmTjBase::Statement(const QString &where) const
{
    return QmTjStatement(*m_kind, where);
}

void TFrmQmTjBase::RefreshData()
{
    m_first = Billdatest->Value();
    m_last = Billdateed->Value();
    const QmTjWhere where = QmTjPeriodWhere(m_first, m_last);
    const QString statement = Statement(where.sql);
    // Called before OpenQuery and drawChart, so the subclass's changes to m_chart are in place
    // when the chart reads them.
    SeriesChosen(pieChosen());
    OpenQuery(statement, where.params, qryBill, false);
    drawChart();
    Frame->ShowPeriod(m_first, m_last);
}

bool TFrmQmTjBase::pieChosen() const
{
    // rg3 chooses the bar, otherwise rg4 the pie.
    return !rg3->isChecked() && rg4->isChecked();
}

void TFrmQmTjBase::drawChart()
{
    const bool pie = pieChosen();
    // An unbound series yields data with series None, so the view draws no points.
    DBC->Draw(MakeTjChartData(m_chart, pie, pie ? m_pieBound : m_barBound, qryBill));
}

void TFrmQmTjBase::setChartPanel(bool shown)
{
    PLPic->setVisible(shown);
    PLpicType->setVisible(shown);
    if (shown) {
        // A splitter 600 px high gets 330 for the list and 270 for the chart; one under 400 px is
        // treated as 400, giving 220 and 180.
        const int height = std::max(Splitter1->height(), 400);
        Splitter1->setSizes({height * 11 / 20, height * 9 / 20});
    }
}

void TFrmQmTjBase::CbModeClick()
{
    // The new state is taken from the panel's visibility, not from the check box, and both series
    // are bound or unbound with it.
    const bool shown = PLPic->isHidden();
    m_barBound = m_pieBound = shown;
    setChartPanel(shown);
    drawChart();
}

void TFrmQmTjBase::PrepareShow()
{
    QmLoadingGuard loading;
    // The first day of the current month through today.
    const QString first = ThisMonthStr() + QStringLiteral(".01");
    const QString last = TodayStr();
    m_first = first;
    m_last = last;
    Billdatest->SetValue(first);
    Billdateed->SetValue(last);
    Frame->FillFooter();
    RefreshData();
    Frame->OpenLayout();

    TQmColumnsWdith &layout = Frame->Layout();
    // Any saved value but "0" shows the chart panel.
    if (layout.GetLayoutOption(QStringLiteral("modeshow")) != QStringLiteral("0")) {
        CbMode->setChecked(true);
        m_barBound = m_pieBound = true;
        setChartPanel(true);
    } else {
        CbMode->setChecked(false);
        // The pie keeps its binding while the panel is hidden.
        m_barBound = false;
        setChartPanel(false);
    }
    if (layout.GetLayoutOption(QStringLiteral("modetype")) != QStringLiteral("0")) {
        rg4->setChecked(true);
        // A second refresh, because SeriesChosen may give the pie its own value column.
        RefreshData();
    } else {
        rg3->setChecked(true);
    }
    // The last draw uses the bindings restored above; the draw inside RefreshData ran before they
    // were set.
    LoadOptions();
    drawChart();
}

void TFrmQmTjBase::FormClose()
{
    Frame->SaveLayout([this] {
        // The values match how PrepareShow reads them: modeshow "1" shown, modetype "0" bar and
        // "1" pie; StoreOptions adds a subclass's own entries before the list is saved.
        TQmListFrame::LayoutOptions options{
            {QStringLiteral("modeshow"), CbMode->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("modetype"), rg3->isChecked() ? QStringLiteral("0") : QStringLiteral("1")}};
        StoreOptions(options);
        return options;
    });
}

bool TFrmQmTjBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QmGuarded([this] { RefreshData(); });
        // Returning true consumes the release so it goes no further.
        return true;
    }
    return TFrmQmModal::eventFilter(watched, event);
}
