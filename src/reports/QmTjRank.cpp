/*
 * Builds a ranking window on the shared totals base from the rank kind's frame and chart specs,
 * and puts a quantity/amount radio pair into the period bar just before CbMode. The purchase
 * ranking also gets a purchase-history action before Exit. The checked radio gives Sort(), which
 * drives the statement's order, the charted value column and the left axis title, and each click
 * lists anew. The choice is stored as the layout option "modesort", "0" for quantity and "1" for
 * amount, and restored when options are loaded.
 */
#include "QmTjRank.h"

#include "QmDataSet.h"
#include "QmGuard.h"
#include "QmYpGjls.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolBar>

namespace {
const QString ModeSort = QStringLiteral("modesort");
}

TFrmQmTjRank::TFrmQmTjRank(QmTjRankId id, QWidget *parent)
    : TFrmQmTjBase(QmTjRankFrameSpec(QmTjRankKindOf(id)), QmTjRankChartSpec(QmTjRankKindOf(id)), parent)
    , m_rank(&QmTjRankKindOf(id))
{
    auto *sorts = new QWidget(PeriodBar->parentWidget());
    sorts->setObjectName(QStringLiteral("PlSort"));
    Rg1 = new QRadioButton(QStringLiteral("数量"), sorts);
    Rg1->setObjectName(QStringLiteral("Rg1"));
    Rg2 = new QRadioButton(QStringLiteral("金额"), sorts);
    Rg2->setObjectName(QStringLiteral("Rg2"));
    Rg1->setChecked(true);
    auto *row = new QHBoxLayout(sorts);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(Rg1);
    row->addWidget(Rg2);
    // Placed just before the mode box, so the sort choice sits left of it.
    PeriodBar->insertWidget(PeriodBar->indexOf(static_cast<QWidget *>(CbMode)), sorts);
    QmConnect(Rg1, &QRadioButton::clicked, this, [this] { Rg1Click(); });
    QmConnect(Rg2, &QRadioButton::clicked, this, [this] { Rg2Click(); });

    // Only the kind whose history flag is set gets the action; for the other ActYpGjls stays null.
    if (m_rank->history) {
        ActYpGjls = new QAction(QStringLiteral("购进历史"), this);
        ActYpGjls->setObjectName(QStringLiteral("ActYpGjls"));
        Frame->ToolBar->insertAction(Frame->ActExit, ActYpGjls);
        QmConnect(ActYpGjls, &QAction::triggered, this, [this] { ActYpGjlsExecute(); });
    }
}

TFrmQmTjRank::~TFrmQmTjRank() = default;

QmTjRankSort TFrmQmTjRank::Sort() const
{
    return Rg1->isChecked() ? QmTjRankSort::Quantity : QmTjRankSort::Amount;
}

void TFrmQmTjRank::Rg1Click()
{
    RefreshData();
}

void TFrmQmTjRank::Rg2Click()
{
    RefreshData();
}

QString TFrmQmTjRank::Statement(const QString &where) const
{
    return QmTjRankStatement(*m_rank, where, Sort());
}

// The left axis title follows the sort whichever series is drawn.
void TFrmQmTjRank::SeriesChosen(bool pie)
{
    // Only the series about to be drawn follows the sort; the other keeps
    // its column until it is chosen.
    (pie ? m_chart.pieValue : m_chart.barValue) = QmTjRankValue(*m_rank, Sort());
    m_chart.leftTitle = QmTjRankAxisTitle(Sort());
}

// Any stored value but "0" checks Rg2 and lists again so the list and the chart follow the amount
// sort; "0" only checks Rg1.
void TFrmQmTjRank::LoadOptions()
{
    if (Frame->Layout().GetLayoutOption(ModeSort) != QStringLiteral("0")) {
        Rg2->setChecked(true);
        RefreshData();
    } else {
        Rg1->setChecked(true);
    }
}

void TFrmQmTjRank::StoreOptions(TQmListFrame::LayoutOptions &options) const
{
    options.emplace_back(ModeSort, Rg1->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

// Does nothing on a closed or empty query; otherwise it passes the Spid of the current row.
void TFrmQmTjRank::ActYpGjlsExecute()
{
    if (!qryBill->Active() || qryBill->IsEmpty())
        return;
    ShowYpGjls(qryBill->FieldByName(QStringLiteral("Spid"))->AsString());
}
