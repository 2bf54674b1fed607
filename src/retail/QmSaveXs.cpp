/*
 * Builds the counter sale's payment dialog and fills it from the amount due text. The constructor
 * lays out a large amount label, a banknote scale with one hidden red hint per note plus a
 * trailing "<", and the cash and change edits. PrepareShow runs ShowDue, which parses SaleDueText
 * into m_due, fills the figures and chooses the one hint to show. Enter in the cash edit is caught
 * by FormKeyPress and turns the typed cash into cents and the change; every other key goes to the
 * base save dialog.
 */
#include "QmSaveXs.h"

#include "KipEdits.h"
#include "QmDisplayFormat.h"
#include "QmErrors.h"

#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shared with the counter sale, which writes it just before it creates this dialog.
QString SaleDueText;

QFont SaleFont(const QFont &base, qreal extraPoints)
{
    // A font given in pixels has no point size of its own.
    const qreal points = base.pointSizeF() > 0 ? base.pointSizeF() : QFontInfo(base).pointSizeF();
    QFont f = base;
    f.setPointSizeF(points + extraPoints);
    f.setBold(true);
    return f;
}

namespace {

// The two-decimal mask used for every figure the dialog shows, so the amount, cash, change and
// hints all round alike.
const QString Cents = QStringLiteral("0.00");

// A value as it shows to cents (display rounding), read back.
Currency toCents(Currency value)
{
    // Rounding goes through the display formatter and Currency's parser, so the result is exactly
    // the digits the edits show.
    return Currency::fromString(FormatCurr(Cents, value));
}

// Red, bold and one point larger, created hidden; ShowDue alone decides which hint becomes
// visible.
QLabel *redHint(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(SaleFont(l->font(), 1));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0xD0, 0x10, 0x10));
    l->setPalette(p);
    // The scale keeps its place when a hint hides.
    QSizePolicy sp = l->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    l->setSizePolicy(sp);
    l->hide();
    return l;
}

// Both cash and change use it, so they line up: two decimals, at most 10 characters, 8 points
// larger, at least 200 pixels wide.
TKipNumEdit *moneyEdit(QWidget *parent, const char *name)
{
    auto *e = new TKipNumEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDec(2);
    e->setMaxLength(10);
    e->setFont(SaleFont(e->font(), 8));
    e->setMinimumWidth(200);
    return e;
}

} // namespace

TFrmQmSaveXs::TFrmQmSaveXs(QWidget *parent)
    : TFrmQmSave(parent)
{
    setObjectName(QStringLiteral("FrmQmSaveXs"));
    SetHelpPage(QStringLiteral("110"), QStringLiteral("前台零售保存对话框"));

    Lbje = new QLabel(this);
    Lbje->setObjectName(QStringLiteral("Lbje"));
    Lbje->setFont(SaleFont(Lbje->font(), 16));

    // The scale: one note a column, its change hint under it, "<" after 200.
    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto *scale = new QGridLayout(Panel5);
    scale->setContentsMargins(6, 4, 6, 4);
    scale->setHorizontalSpacing(4);
    scale->setVerticalSpacing(2);
    // i indexes both this array and Hints, so its 11 names must stay in step with SaleBanknotes'
    // size.
    static const char *const hintNames[] = {"l2", "l3", "l4", "L5", "L6", "L7", "L8", "L9", "l10", "L11", "L12"};
    for (std::size_t i = 0; i < SaleBanknotes.size(); ++i) {
        auto *note = new QLabel(QString::number(SaleBanknotes[i]), Panel5);
        note->setFont(SaleFont(note->font(), 1));
        note->setAlignment(Qt::AlignCenter);
        // Wide enough for "000.00", so a column does not widen when its hint appears.
        note->setMinimumWidth(note->fontMetrics().horizontalAdvance(QStringLiteral("000.00")) + 4);
        scale->addWidget(note, 0, int(i));
        Hints[i] = redHint(Panel5, QString::fromLatin1(hintNames[i]));
        scale->addWidget(Hints[i], 1, int(i));
    }
    l13 = redHint(Panel5, QStringLiteral("l13"));
    l13->setText(QStringLiteral("<"));
    // The "<" sits in the hint row, one column past the last note.
    scale->addWidget(l13, 1, int(SaleBanknotes.size()));

    LbSsJe = new QLabel(QStringLiteral("实收："), this);
    LbSsJe->setObjectName(QStringLiteral("LbSsJe"));
    LbZlje = new QLabel(QStringLiteral("找零："), this);
    LbZlje->setObjectName(QStringLiteral("LbZlje"));
    for (QLabel *l : {LbSsJe, LbZlje})
        l->setFont(SaleFont(l->font(), 8));
    SsJe = moneyEdit(this, "SsJe");
    Zlje = moneyEdit(this, "Zlje");
    // The change is worked out, never typed: read-only and out of the tab chain.
    Zlje->setReadOnly(true);
    Zlje->setFocusPolicy(Qt::NoFocus);
    QPalette zp = Zlje->palette();
    // Set in every colour group so the dark field holds whether the window is active, inactive or
    // the edit disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        zp.setColor(g, QPalette::Base, QColor(0x40, 0x40, 0x40));
        zp.setColor(g, QPalette::Text, Qt::white);
    }
    Zlje->setPalette(zp);
    Zlje->setAutoFillBackground(true);
    LbSsJe->setBuddy(SsJe);

    auto *cash = new QGridLayout;
    cash->setHorizontalSpacing(8);
    cash->addWidget(LbSsJe, 0, 0);
    cash->addWidget(SsJe, 0, 1);
    cash->addWidget(LbZlje, 1, 0);
    cash->addWidget(Zlje, 1, 1);
    cash->setColumnStretch(2, 1);

    ContentLayout()->setSpacing(10);
    ContentLayout()->addWidget(Lbje);
    ContentLayout()->addWidget(Panel5);
    ContentLayout()->addLayout(cash);
    ContentLayout()->addStretch(1);

    // Tab goes from the cash edit through the four buttons B0 to B3.
    setTabOrder(SsJe, B0);
    setTabOrder(B0, B1);
    setTabOrder(B1, B2);
    setTabOrder(B2, B3);
    resize(760, 230);
}

void TFrmQmSaveXs::PrepareShow()
{
    TFrmQmSave::PrepareShow();
    ShowDue();
}

void TFrmQmSaveXs::ShowDue()
{
    if (!Currency::tryParse(SaleDueText, &m_due))
        throw EQmError(QStringLiteral("产生异常，需要强行关闭"));
    Lbje->setText(QStringLiteral(" 金额：") + FormatCurr(Cents, m_due) + QStringLiteral(" 元"));
    // The cash starts at the amount due to cents, so an exact payment needs only Enter; the change
    // starts at 0.00.
    SsJe->setText(FormatCurr(Cents, toCents(m_due)));
    Zlje->setText(FormatCurr(Cents, Currency()));
    // The smallest note that covers the amount shows its change; above the
    // largest only "<" shows.
    bool covered = false;
    // A due of 35.50 skips 10, 20 and 30; 40 is the first note that covers it, its hint shows 4.50
    // and every other hint hides. A due of 250 is covered by no note, so only l13 shows.
    for (std::size_t i = 0; i < SaleBanknotes.size(); ++i) {
        const Currency note = Currency::fromInt(SaleBanknotes[i]);
        // Once covered is set, larger notes that also cover the amount stay hidden.
        const bool chosen = !covered && m_due <= note;
        Hints[i]->setVisible(chosen);
        if (chosen) {
            Hints[i]->setText(FormatCurr(Cents, note - m_due));
            covered = true;
        }
    }
    l13->setVisible(!covered);
    // selectAll lets the first typed digit replace the prefilled amount.
    if (SsJe->isEnabled()) {
        SsJe->setFocus();
        SsJe->selectAll();
    }
}

void TFrmQmSaveXs::SsJeKeyPress()
{
    // Typing 50 against a due of 35.50 shows 50.00 and a change of 14.50; cash below the due gives
    // a negative change, shown as it is.
    const Currency cash = toCents(Currency::fromDouble(SsJe->Value()));
    SsJe->setText(FormatCurr(Cents, cash));
    Zlje->setText(FormatCurr(Cents, cash - m_due));
}

bool TFrmQmSaveXs::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Returning true keeps this Enter from the base dialog's handler.
    if (enter && focusWidget() == SsJe) {
        SsJeKeyPress();
        return true;
    }
    return TFrmQmSave::FormKeyPress(event);
}
