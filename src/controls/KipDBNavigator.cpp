/*
 * Wires four tool buttons to step a dataset reached through a data source, and keeps their enabled
 * state matched to the dataset's position. A private TQmDataLink subclass hears activation, data,
 * scroll and edit-state changes of the linked dataset and calls UpdateButtons on each; the
 * constructor and setDataSource call it as well. Clicks move the dataset only while one is linked
 * and open.
 */
#include "KipDBNavigator.h"

#include "QmDataSet.h"
#include "QmGuard.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

class TKipDBNavigator::Link : public TQmDataLink
{
public:
    explicit Link(TKipDBNavigator *navigator) : m_navigator(navigator) {}

protected:
    void activeChanged(bool) override { m_navigator->UpdateButtons(); }
    void dataSetChanged() override { m_navigator->UpdateButtons(); }
    void dataSetScrolled(int) override { m_navigator->UpdateButtons(); }
    void editingChanged() override { m_navigator->UpdateButtons(); }

private:
    TKipDBNavigator *m_navigator;
};

namespace {
QToolButton *navButton(QWidget *parent, const char *name, const QString &tip, const char *themeIcon,
                       QStyle::StandardPixmap fallback)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The desktop theme's icon is used where one exists, otherwise the current style's standard
    // pixmap.
    b->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon), parent->style()->standardIcon(fallback)));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // No focus, so clicking a button leaves the keyboard focus in the data control being edited.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(18, 18));
    return b;
}
} // namespace

TKipDBNavigator::TKipDBNavigator(QWidget *parent)
    : QWidget(parent)
    , m_link(std::make_unique<Link>(this))
{
    BtnFirst = navButton(this, "BtnFirst", QStringLiteral("第一条"), "go-first", QStyle::SP_MediaSkipBackward);
    BtnPrior = navButton(this, "BtnPrior", QStringLiteral("上一条"), "go-previous", QStyle::SP_MediaSeekBackward);
    BtnNext = navButton(this, "BtnNext", QStringLiteral("下一条"), "go-next", QStyle::SP_MediaSeekForward);
    BtnLast = navButton(this, "BtnLast", QStringLiteral("最后一条"), "go-last", QStyle::SP_MediaSkipForward);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *b : {BtnFirst, BtnPrior, BtnNext, BtnLast})
        layout->addWidget(b);

    // Moving posts a pending edit of the dataset, which can fail.
    const auto move = [this](void (TQmDataSet::*step)()) {
        // With no dataset, or a closed one, a click does nothing.
        if (TQmDataSet *ds = m_link->DataSet(); ds && ds->Active())
            (ds->*step)();
    };
    QmConnect(BtnFirst, &QToolButton::clicked, this, [move] { move(&TQmDataSet::First); });
    QmConnect(BtnPrior, &QToolButton::clicked, this, [move] { move(&TQmDataSet::Prior); });
    QmConnect(BtnNext, &QToolButton::clicked, this, [move] { move(&TQmDataSet::Next); });
    QmConnect(BtnLast, &QToolButton::clicked, this, [move] { move(&TQmDataSet::Last); });
    // Run once here so the buttons start disabled before any data source is set.
    UpdateButtons();
}

TKipDBNavigator::~TKipDBNavigator() = default;

TQmDataSource *TKipDBNavigator::DataSource() const
{
    return m_link->DataSource();
}

void TKipDBNavigator::setDataSource(TQmDataSource *source)
{
    m_link->SetDataSource(source);
    UpdateButtons();
}

void TKipDBNavigator::UpdateButtons()
{
    // Closed or unlinked counts as no dataset, which disables all four buttons.
    const TQmDataSet *ds = m_link->Active() ? m_link->DataSet() : nullptr;
    const int recNo = ds ? ds->RecNo() : 0;
    const int count = ds ? ds->RecordCount() : 0;
    // RecNo counts from 1: with 5 records at record 1, First and Prior are off and Next and Last
    // on; at record 5 it is the reverse; with a single record all four are off.
    const bool up = count > 0 && recNo > 1;
    const bool down = count > 0 && recNo < count;
    BtnFirst->setEnabled(up);
    BtnPrior->setEnabled(up);
    BtnNext->setEnabled(down);
    BtnLast->setEnabled(down);
}
