#pragma once
// The product rankings: the totals window with the list ordered by quantity
// (Rg1) or by amount (Rg2), largest first, and the chart showing what the
// list is ordered by. The purchase ranking also opens the purchase history of
// the product at the list's row.
#include "QmTjBase.h"
#include "QmTjRankKinds.h"

class QAction;
class QRadioButton;

class TFrmQmTjRank : public TFrmQmTjBase
{
    Q_OBJECT
public:
    explicit TFrmQmTjRank(QmTjRankId id, QWidget *parent = nullptr);
    ~TFrmQmTjRank() override;

    QRadioButton *Rg1 = nullptr;    // "数量", checked at design
    QRadioButton *Rg2 = nullptr;    // "金额"
    QAction *ActYpGjls = nullptr;   // "购进历史"; purchase ranking only

    const QmTjRankKind &RankKind() const { return *m_rank; }
    QmTjRankSort Sort() const;

    // Every sort and chart button lists anew.
    void Rg1Click();
    void Rg2Click();
    // The purchase history of the product at the list's row (nothing on an
    // empty list).
    void ActYpGjlsExecute();

protected:
    QString Statement(const QString &where) const override;
    void SeriesChosen(bool pie) override;
    void LoadOptions() override;
    void StoreOptions(TQmListFrame::LayoutOptions &options) const override;

private:
    const QmTjRankKind *m_rank;
};
