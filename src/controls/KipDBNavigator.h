#pragma once
// A record navigator: four buttons that move a data source's dataset to its
// first, prior, next and last record. A button is off where it would not move
// (at the first or last record, on an empty or closed dataset).
#include <QWidget>
#include <memory>

class QToolButton;
class TQmDataSource;

class TKipDBNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit TKipDBNavigator(QWidget *parent = nullptr);
    ~TKipDBNavigator() override;

    TQmDataSource *DataSource() const;
    void setDataSource(TQmDataSource *source);

    QToolButton *BtnFirst;
    QToolButton *BtnPrior;
    QToolButton *BtnNext;
    QToolButton *BtnLast;

    // Enables the buttons by the dataset's place (the data link calls it).
    void UpdateButtons();

private:
    class Link;
    std::unique_ptr<Link> m_link;
};
