#pragma once
// The current stock: every batch of T3_Spk with its product, quantity, cost
// and retail price and amount, expiry and make-up, the cost, retail and profit
// totals below the list, printed as report 201. Read-only; each opening reads
// the stock once (no refresh).
#include "QmModal.h"

#include <QString>

class QLabel;
class QWidget;
class TKipDBNavigator;
class TKipFindBox;
class QComboBox;
class QLineEdit;
class TKipGrid;
class TQmDataSource;
class TQmListFrame;
class TQmQuery;

class TFrmYpQryKc : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmYpQryKc(QWidget *parent = nullptr);
    ~TFrmYpQryKc() override;

    TQmListFrame *Frame = nullptr;   // tool bar, print flow, layout file
    QWidget *CoolBar1 = nullptr;     // tool band: hidden until the first paint
    TKipFindBox *FindBox = nullptr;
    QComboBox *CbField = nullptr;
    QLineEdit *EdFindText = nullptr;
    TKipDBNavigator *DBNext = nullptr;
    TKipGrid *SgYpKc = nullptr;
    TQmQuery *QryYpKc = nullptr;
    TQmDataSource *DSYpKc = nullptr;
    QLabel *zcb = nullptr;
    QLabel *lje = nullptr;
    QLabel *lre = nullptr;

    // Reads the list and the totals; a failure is logged, never shown, and
    // leaves the labels as they were. The totals show once the whole list is
    // read (its first rows show before the rest).
    void LoadData();

protected:
    void PrepareShow() override;
    void FormClose() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTotals();
    void showTotalsOfWholeList();

    bool m_totalsDue = false;   // the list was read again; its totals are not shown yet
};

// Opens a new window (maximised when cnFormMax) and returns when it has closed.
void ShowYpQryKc();
