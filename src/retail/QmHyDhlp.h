#pragma once
// The gift window "兑换礼品": one member's figures, the gift and the points
// to spend on it, and the member's earlier redemptions below a fold. Each
// redemption is written at once and the window stays open with the new
// figures.
#include "Currency.h"
#include "QmColumnsWdith.h"
#include "QmMemberCard.h"
#include "QmModal.h"

class QComboBox;
class QLabel;
class QPushButton;
class TKipGrid;
class TKipNumEdit;
class TQmDataSource;
class TQmQuery;

// Opens the gift window on member MemberNo (GiftMemberNo := MemberNo) at its
// own size and returns when it has closed.
void ShowHyDhlp(const QString &MemberNo);

class TFrmQmHyDhlp : public TFrmQmModal, public TQmMemberCard
{
    Q_OBJECT
public:
    // The window's height without and with the redemptions shown.
    static constexpr int FoldedHeight = 206;
    static constexpr int UnfoldedHeight = 424;

    explicit TFrmQmHyDhlp(QWidget *parent = nullptr);

    TQmQuery *QryTmp;      // the member
    TQmQuery *QryDhlp;     // his redemptions
    TQmDataSource *DsDhlp;
    // The member card's edits and sex buttons, all disabled, and:
    QComboBox *CBLP;       // 礼品种类
    TKipNumEdit *Edkjjf;   // 扣减积分
    QLabel *Lbhint;
    QPushButton *btnHis;   // 兑换历史>> / 兑换历史<<
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    TKipGrid *SgDhLP;

    // The member's points as the window read them.
    Currency Points() const { return m_points; }
    bool HistoryShown() const;

    void LoadMemberAndGifts();
    void ResetDeduction();
    void BtnOkClick();
    void btnHisClick();

protected:
    void PrepareShow() override;
    void FormClose() override;

private:
    void deductionChanged();
    void fitHeight(int height);

    Currency m_points;
    QString m_sex;
    TQmColumnsWdith m_layout{QmColumnsWdith_b};
    bool m_layoutOpen = false;
};
