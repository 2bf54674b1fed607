#pragma once
// The window of the totals-by-dimension statistics: a period of bill dates,
// the totals listed by one dimension, and a bar or pie chart of them below the
// list. One class reads a row of QmTjKinds; the named windows only choose the
// row. The rankings build on the same window (their statement, value columns
// and extra options through the protected hooks).
#include "QmListFrame.h"
#include "QmModal.h"
#include "QmTjChartData.h"
#include "QmTjKinds.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSplitter;
class QWidget;
class TKipDateEdit;
class TKipGrid;
class TQmDataSource;
class TQmQuery;
class TQmTjChartView;

class TFrmQmTjBase : public TFrmQmModal
{
    Q_OBJECT
public:
    // A totals window of the table.
    explicit TFrmQmTjBase(QmTjKindId kind, QWidget *parent = nullptr);
    ~TFrmQmTjBase() override;

    TQmListFrame *Frame = nullptr;      // tool bar, title panel, footer, print flow
    QLabel *Ptitle = nullptr;           // the frame's title panel
    TKipDateEdit *Billdatest = nullptr;
    TKipDateEdit *Billdateed = nullptr;
    QLabel *Image1 = nullptr;           // refresh picture
    QCheckBox *CbMode = nullptr;        // "显示分析图"
    QWidget *PLpicType = nullptr;
    QRadioButton *rg3 = nullptr;        // "立方图": bar
    QRadioButton *rg4 = nullptr;        // "圆饼图": pie
    TKipGrid *Sgbill = nullptr;
    TQmQuery *qryBill = nullptr;
    TQmDataSource *DsBill = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *PLPic = nullptr;
    TQmTjChartView *DBC = nullptr;

    // The row of the table; nullptr for a window of another table.
    const QmTjKind *Kind() const { return m_kind; }
    // The chart's settings as they stand (the rankings change the value
    // columns and the left axis's title).
    const QmTjChartSpec &ChartSpec() const { return m_chart; }
    // The period as last refreshed.
    QString FirstDate() const { return m_first; }
    QString LastDate() const { return m_last; }

    // Lists the totals of the two dates' period and redraws the chart.
    void RefreshData();
    // The chart box: flips the chart panel (binding both series when it
    // shows, unbinding them when it hides).
    void CbModeClick();

protected:
    // A window of another table (the rankings): the frame's spec and the
    // chart settings come from the caller, which also gives the statement.
    TFrmQmTjBase(const QmListFrameSpec &spec, const QmTjChartSpec &chart, QWidget *parent = nullptr);

    // The statement around the where-clause over lines "a" and masters "b"
    // (the kind's by default).
    virtual QString Statement(const QString &where) const;
    // Called by RefreshData once the statement is built, before the list is
    // read, with the series about to be drawn: a window may change that
    // series' value column and the axis titles in m_chart.
    virtual void SeriesChosen(bool pie) { (void)pie; }
    // The options read after the layout is loaded and written at closing,
    // besides modeshow and modetype.
    virtual void LoadOptions() {}
    virtual void StoreOptions(TQmListFrame::LayoutOptions &options) const { (void)options; }

    // The period bar, for a window that adds its own controls to it.
    QHBoxLayout *PeriodBar = nullptr;
    QmTjChartSpec m_chart;

    void PrepareShow() override;
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(const QmListFrameSpec &spec);
    bool pieChosen() const;
    void drawChart();
    void setChartPanel(bool shown);

    const QmTjKind *m_kind = nullptr;
    QString m_first;
    QString m_last;
    bool m_barBound = false;
    bool m_pieBound = false;
};
