/*
 * Lets one member redeem points for a gift in a modal window. ShowHyDhlp stores the member number
 * in GiftMemberNo, and LoadMemberAndGifts reads it to fill three things: the member card from
 * QryTmp, the gift names into CBLP, and the member's past redemptions into QryDhlp, shown through
 * DsDhlp in the grid SgDhLP. The points read there, kept in m_points, cap what Edkjjf accepts and
 * are checked again by RedemptionRefusal when OK is pressed. After RedeemGift the window reloads
 * instead of closing. fitHeight folds and unfolds the history grid, and the grid's column layout
 * is saved on close only if PrepareShow opened it.
 */
#include "QmHyDhlp.h"

#include "KipEdits.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmGuard.h"
#include "QmMember.h"
#include "QmMessages.h"
#include "QmSql.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The history button shows ShowHistory while folded and HideHistory while unfolded, as fitHeight
// sets it.
const QString ShowHistory = QStringLiteral("兑换历史>>");
const QString HideHistory = QStringLiteral("兑换历史<<");

struct HistoryColumn
{
    const char *field;
    const char *caption;
    int width;
};
// The columns of the redemption grid in display order, each with field name, caption and starting
// width.
constexpr HistoryColumn historyColumns[] = {
    {"FDate", "登记时间", 150}, {"FKjjf", "扣减金额", 80}, {"FSyJf", "剩余积分", 80},
    {"FDhlp", "礼品名称", 150}, {"FOper", "操作员", 110},
};

// Member figures are only shown in this window, so each edit is created disabled.
QLineEdit *shownEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEnabled(false);
    return edit;
}

} // namespace

// GiftMemberNo must be set before the window is created and shown, since PrepareShow loads that
// member.
void ShowHyDhlp(const QString &MemberNo)
{
    GiftMemberNo = MemberNo;
    TFrmQmModal::Create<TFrmQmHyDhlp>()->ShowAndFree();
}

TFrmQmHyDhlp::TFrmQmHyDhlp(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmHyDhlp"));
    setWindowTitle(QStringLiteral("兑换礼品"));

    QryTmp = new TQmQuery(this);
    QryTmp->setObjectName(QStringLiteral("QryTmp"));
    QryDhlp = new TQmQuery(this);
    QryDhlp->setObjectName(QStringLiteral("QryDhlp"));
    DsDhlp = new TQmDataSource(this);
    DsDhlp->setObjectName(QStringLiteral("DsDhlp"));
    DsDhlp->SetDataSet(QryDhlp);

    EdFHybh = shownEdit(this, "EdFHybh");
    EdFname = shownEdit(this, "EdFname");
    // Creates Rb1 and Rb2, which the next lines use, so this call must come first. They are
    // disabled because the sex is only shown here.
    MakeSexButtons(this);
    Rb1->setEnabled(false);
    Rb2->setEnabled(false);
    EdPy = shownEdit(this, "EdPy");
    EdWb = shownEdit(this, "EdWb");
    EdHytm = shownEdit(this, "EdHytm");
    EdFJe = shownEdit(this, "EdFJe");
    EdFjf = shownEdit(this, "EdFjf");
    for (QLineEdit *e : {EdFJe, EdFjf})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    CBLP = new QComboBox(this);
    CBLP->setObjectName(QStringLiteral("CBLP"));
    CBLP->setEditable(true);
    // A gift can be picked or typed, but typed text is never added to the list as a new entry.
    CBLP->setInsertPolicy(QComboBox::NoInsert);
    CBLP->setMinimumWidth(170);
    Edkjjf = new TKipNumEdit(this);
    Edkjjf->setObjectName(QStringLiteral("Edkjjf"));
    Edkjjf->SetDec(2);
    Lbhint = new QLabel(this);
    Lbhint->setObjectName(QStringLiteral("Lbhint"));

    btnHis = new QPushButton(ShowHistory, this);
    btnHis->setObjectName(QStringLiteral("btnHis"));
    btnHis->setAutoDefault(false);
    btnHis->setMinimumWidth(92);
    BtnOk = new QPushButton(QStringLiteral("确认(&S)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnOk->setMinimumWidth(92);
    BtnCancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    BtnCancel->setMinimumWidth(92);

    SgDhLP = new TKipGrid(this);
    SgDhLP->setObjectName(QStringLiteral("SgDhLP"));
    SgDhLP->setOptions(goTitles | goColResize | goRowSelect | goAlwaysShowSelection);
    SgDhLP->setReadOnly(true);
    TKipColumns *columns = SgDhLP->Columns();
    columns->BeginUpdate();
    for (const HistoryColumn &c : historyColumns) {
        TKipColumn *column = columns->Add();
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
    }
    columns->EndUpdate();
    SgDhLP->setDataSource(DsDhlp);
    // The window opens folded, with the history hidden.
    SgDhLP->hide();

    auto *sex = new QHBoxLayout;
    sex->setSpacing(12);
    sex->addWidget(Rb1);
    sex->addWidget(Rb2);
    sex->addStretch(1);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(MemberLabel(this, QStringLiteral("会员编号")), 0, 0);
    grid->addWidget(EdFHybh, 0, 1);
    grid->addWidget(MemberLabel(this, QStringLiteral("姓    名")), 0, 2);
    grid->addWidget(EdFname, 0, 3);
    grid->addLayout(sex, 0, 5);
    grid->addWidget(MemberLabel(this, QStringLiteral("拼 音 码")), 1, 0);
    grid->addWidget(EdPy, 1, 1);
    grid->addWidget(MemberLabel(this, QStringLiteral("五 笔 码")), 1, 2);
    grid->addWidget(EdWb, 1, 3);
    grid->addWidget(MemberLabel(this, QStringLiteral("会员条码")), 1, 4);
    grid->addWidget(EdHytm, 1, 5);
    grid->addWidget(MemberLabel(this, QStringLiteral("累计金额")), 2, 0);
    grid->addWidget(EdFJe, 2, 1);
    grid->addWidget(MemberLabel(this, QStringLiteral("累计积分")), 2, 2);
    grid->addWidget(EdFjf, 2, 3);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 3, 0, 1, 6);
    grid->addWidget(MemberLabel(this, QStringLiteral("礼品种类")), 4, 0);
    grid->addWidget(CBLP, 4, 1);
    grid->addWidget(MemberLabel(this, QStringLiteral("扣减积分")), 4, 2);
    grid->addWidget(Edkjjf, 4, 3);
    grid->addWidget(Lbhint, 4, 4, 1, 2);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);

    // The buttons stand beside the figures, so the folded window needs no more height.
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addStretch(1);
    buttons->addWidget(btnHis);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addLayout(grid, 1);
    top->addWidget(divider);
    top->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(SgDhLP, 1);
    // Takes the height the folded window has to spare.
    layout->addStretch(0);
    // Starts at the folded height. PrepareShow folds again through fitHeight, which also sets the
    // button caption.
    resize(720, FoldedHeight);

    QmConnect(Edkjjf, &TKipNumEdit::OnChange, this, &TFrmQmHyDhlp::deductionChanged);
    QmConnect(BtnOk, &QPushButton::clicked, this, &TFrmQmHyDhlp::BtnOkClick);
    QmConnect(btnHis, &QPushButton::clicked, this, &TFrmQmHyDhlp::btnHisClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
}

// Tests isHidden rather than isVisible. isVisible is false for every child while the window itself
// is not shown, whereas isHidden reflects only whether the grid itself was hidden.
bool TFrmQmHyDhlp::HistoryShown() const
{
    return !SgDhLP->isHidden();
}

void TFrmQmHyDhlp::fitHeight(int height)
{
    // Any height other than UnfoldedHeight folds: fitHeight(206) hides the grid and shows 兑换历史>>,
    // while fitHeight(424) shows the grid and 兑换历史<<.
    SgDhLP->setVisible(height == UnfoldedHeight);
    btnHis->setText(height == UnfoldedHeight ? HideHistory : ShowHistory);
    // The fold changes only the height: the window keeps its width and top
    // edge. The layout first lets go of the grid's height, or the window
    // could not fold back.
    layout()->activate();
    resize(width(), height);
}

void TFrmQmHyDhlp::btnHisClick()
{
    fitHeight(HistoryShown() ? FoldedHeight : UnfoldedHeight);
}

void TFrmQmHyDhlp::PrepareShow()
{
    // The order matters. Fold first, then read the member so m_points is known, then reset the
    // deduction label that shows m_points, and only then load the saved column widths.
    fitHeight(FoldedHeight);
    LoadMemberAndGifts();
    ResetDeduction();
    m_layout.OpenGridLayout(SgDhLP, QStringLiteral("QmHyDHlp.xml"));
    // Marks the layout as opened, so FormClose saves it only for a window that got this far.
    m_layoutOpen = true;
    m_layout.LoadGridLayout(SgDhLP);
    CBLP->setFocus();
}

void TFrmQmHyDhlp::FormClose()
{
    // Widths are saved only when the layout was opened and SaveGridLayouts allows it. The flag is
    // then cleared, so a later close does not save again.
    if (m_layoutOpen && SaveGridLayouts)
        QmGuarded([this] { m_layout.SaveGridLayout(SgDhLP); });
    m_layoutOpen = false;
}

void TFrmQmHyDhlp::LoadMemberAndGifts()
{
    const QVariantList member{TextArg(GiftMemberNo)};
    OpenQuery(QStringLiteral("Select * from T2_YphyGl Where FHYBH=?"), member, QryTmp);
    m_sex = Load(QryTmp);
    // With no member row, or a query that did not open, the points are zero, which caps every
    // deduction at zero.
    m_points = QryTmp->Active() && !QryTmp->IsEmpty() ? QryTmp->FieldByName(QStringLiteral("Fjf"))->AsCurrency()
                                                      : Currency();

    CBLP->clear();
    CBLP->addItems(GetStringList(QStringLiteral("Select FDesc from QmLpDh Order by ID")));
    // No gift is preselected; the user picks or types one.
    CBLP->setCurrentIndex(-1);
    CBLP->clearEditText();

    OpenQuery(QStringLiteral("Select * from T2_YphyDHLP Where FHYBH=?"), member, QryDhlp);
    // The two point fields are shown with at most two decimals, and this is set only when the
    // history query opened.
    if (QryDhlp->Active()) {
        for (const char *field : {"FKjjf", "FSyJf"})
            QryDhlp->FieldByName(QString::fromLatin1(field))->SetDisplayFormat(QStringLiteral("0.##"));
    }
}

void TFrmQmHyDhlp::ResetDeduction()
{
    SetTextColour(Lbhint, Qt::red);
    Edkjjf->SetValue(0);
    // The label is written after the value, so it ends with this wording even if setting the value
    // raised OnChange and deductionChanged wrote its own text.
    Lbhint->setText(QStringLiteral("剩余可用积分: ") + m_points.toString());
}

void TFrmQmHyDhlp::deductionChanged()
{
    const Currency deduction = Currency::fromDouble(Edkjjf->Value());
    // A deduction over the balance is set back to the balance: with 120 points, typing 150 sets
    // 120, and the call that follows shows 可用积分: 0.
    if (deduction > m_points) {
        // Setting the text comes back here with the capped figure.
        Edkjjf->SetValue(m_points.toDouble());
        return;
    }
    // Within the balance the label shows what remains: 120 points less a deduction of 30 shows 90.
    Lbhint->setText(QStringLiteral("可用积分: ") + (m_points - deduction).toString());
}

void TFrmQmHyDhlp::BtnOkClick()
{
    const QString gift = CBLP->currentText();
    const Currency deduction = Currency::fromDouble(Edkjjf->Value());
    // An empty refusal means the redemption may go ahead. Otherwise its text is shown and nothing
    // is written.
    const QString refusal = RedemptionRefusal(m_points, gift, deduction);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    // The name comes from the card's edit, and the sex is the value Load returned.
    RedeemGift({GiftMemberNo, EdFname->text(), m_sex, gift, deduction});
    // Re-reads the member and the history so the new balance and the new redemption show, then
    // zeroes the deduction against the new balance.
    LoadMemberAndGifts();
    ResetDeduction();
}
