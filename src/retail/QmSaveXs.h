#pragma once
// The payment dialog of the counter sale: the amount due in large type, the
// cash received and the change, a hint of the change each usual banknote
// would give, and the save dialog's four buttons (4 保存并打印, 7 保存不打印,
// 1 保存并预览, 2 返回并继续). Nothing typed here is stored.
#include "Currency.h"
#include "QmSave.h"

#include <QFont>
#include <array>

class QLabel;
class QFrame;
class TKipNumEdit;

// The amount due as the counter sale shows it, read by ShowDue.
extern QString SaleDueText;

class TFrmQmSaveXs : public TFrmQmSave
{
    Q_OBJECT
public:
    explicit TFrmQmSaveXs(QWidget *parent = nullptr);

    // Prepares the dialog from SaleDueText (also run when it is shown). A
    // text that is no number raises before anything shows or is saved.
    void ShowDue();
    Currency Due() const { return m_due; }

    QLabel *Lbje;
    QFrame *Panel5;                  // the banknote scale
    std::array<QLabel *, 11> Hints;  // l2, l3, l4, L5 ... L12: under 10, 20 ... 200
    QLabel *l13;                     // "<": the amount is above every note
    QLabel *LbSsJe, *LbZlje;
    TKipNumEdit *SsJe;               // 实收
    TKipNumEdit *Zlje;               // 找零

protected:
    void PrepareShow() override;
    bool FormKeyPress(QKeyEvent *event) override;

private:
    // Enter in SsJe: the cash to cents and the change.
    void SsJeKeyPress();

    Currency m_due;
};

// base made extraPoints larger and bold: the till's figures, read at a glance.
QFont SaleFont(const QFont &base, qreal extraPoints);

// The change hints' banknotes, left to right.
inline constexpr std::array<int, 11> SaleBanknotes{10, 20, 30, 40, 50, 60, 70, 80, 100, 150, 200};
