/*
 * Edits one line of the stock split bill on top of the common line editor, adding the split
 * factor, split unit, split spec, shown unit and stock inputs, laid out in two groups. Filling
 * from a product reads the factor and unit from QmSpjk and derives per-split-unit prices from the
 * whole-unit amounts, while filling from a stored line keeps every stored value. m_filling makes
 * ClxsChange return at once during a fill, so prices are derived only at the end of a product
 * fill. LineFromControls adds the split fields to the line's extra, and the quantity-against-stock
 * checks go to SplitLineRefusal and CheckSplitLine.
 */
#include "QmYpClEd.h"

#include "KipEdits.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDisplayFormat.h"
#include "QmErrors.h"
#include "QmFind.h"
#include "QmGuard.h"
#include "QmMessages.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString UnitTable = QStringLiteral("QmJldw");

// Starts at "0" with no decimals; read-only inputs are also disabled, and editable ones take at
// most five characters.
TKipNumEdit *wholeNumber(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new TKipNumEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDec(0);
    e->setText(QStringLiteral("0"));
    if (readOnly) {
        e->setReadOnly(true);
        e->setEnabled(false);
    } else {
        e->setMaxLength(5);
    }
    return e;
}

QLineEdit *textInput(QWidget *parent, const char *name, int maxLength, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    if (readOnly) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    return e;
}

// Gje / factor as the price shows it: three decimals at most.
Currency perSplitUnit(double price, double factor)
{
    // With Gje 10 and factor 3, 3.3333 formats to "3.333" and is read back as 3.333, so the
    // derived price is exactly the shown text.
    return Currency::fromString(FormatFloat(QStringLiteral("0.###;;0"), price / factor));
}

} // namespace

TFrmqmYpClEd::TFrmqmYpClEd(QWidget *parent)
    : TFrmQmLineEd(Kind, parent)
{
    Clxs = wholeNumber(this, "Clxs", false);
    Kcsl = wholeNumber(this, "Kcsl", true);
    // Stock is made as a whole-number input but shows three decimals.
    Kcsl->SetDec(3);
    edCldw = textInput(this, "edCldw", 10, false);
    EdClgg = textInput(this, "EdClgg", 16, false);
    Eddw = textInput(this, "Eddw", 10, true);
    Sl->setMaxLength(5);
    layOutSplit();

    QmConnect(Clxs, &TKipNumEdit::OnChange, this, &TFrmqmYpClEd::ClxsChange);
    QmConnect(Clxs, &TKipNumEdit::OnExit, this, &TFrmqmYpClEd::ClxsExit);
    QmConnect(Sl, &TKipNumEdit::OnExit, this, &TFrmqmYpClEd::SlExit);
    // Double-click and leaving edCldw are handled in eventFilter.
    edCldw->installEventFilter(this);

    for (auto [from, to] : {std::pair<QWidget *, QWidget *>{Sl, Clxs}, {Clxs, edCldw}, {edCldw, Gjj}, {Gjj, Ysj},
                            {Ysj, EdClgg}, {EdClgg, BtnOk}, {BtnOk, BtnCancel}})
        setTabOrder(from, to);
}

// Two groups: what is split (shown only) and what the split makes of it,
// each input beside the value it is compared with.
void TFrmqmYpClEd::layOutSplit()
{
    // Deleting the frame's layout leaves its widgets alive and parented, so they can be placed
    // again in the two groups.
    delete layout();
    const auto label = [this](QWidget *input, const QString &text) {
        // Reuses the label the frame already gave an input, or else makes a right-aligned buddy
        // label; either way it gets the new text and is made visible.
        QLabel *l = LabelOf(input);
        if (!l) {
            l = new QLabel(this);
            l->setBuddy(input);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        l->setText(text);
        l->setVisible(true);
        return l;
    };
    const auto grid = [](QGroupBox *box) {
        auto *g = new QGridLayout(box);
        g->setContentsMargins(12, 10, 12, 10);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(8);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        g->setColumnMinimumWidth(2, 90);
        return g;
    };
    const auto place = [&](QGridLayout *g, int row, int col, QWidget *input, const QString &text, int span = 1) {
        QLabel *l = label(input, text);
        g->addWidget(l, row, col);
        // Gjj goes into the grid through its parent widget, so whatever shares that parent moves
        // with it.
        g->addWidget(input == Gjj ? Gjj->parentWidget() : input, row, col + 1, 1, span);
    };

    GroupBox1 = new QGroupBox(QStringLiteral("需拆零药品信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QGridLayout *shown = grid(GroupBox1);
    place(shown, 0, 0, EdDjid, QStringLiteral("单据编号："));
    place(shown, 0, 2, EdXh, QStringLiteral("序号："));
    place(shown, 1, 0, EdSpid, QStringLiteral("商品ID："));
    place(shown, 1, 2, EDSPmc, QStringLiteral("品名："));
    place(shown, 2, 0, Ph, QStringLiteral("批号："), 3);

    GroupBox2 = new QGroupBox(QStringLiteral("拆零后对比输入"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    QGridLayout *typed = grid(GroupBox2);
    const QmLineEditorKind &ed = Editor();
    // The labels of Sl, Gjj, Gje, Ysj and Yje come from the editor kind's inputs; a name not found
    // there gets an empty label.
    const auto labelOf = [&ed](const char *name) {
        for (const QmEditorInput &i : ed.inputs) {
            if (i.name == QLatin1String(name))
                return i.label;
        }
        return QString();
    };
    place(typed, 0, 0, Sl, labelOf("Sl"));
    place(typed, 0, 2, Kcsl, QStringLiteral("库存数量："));
    place(typed, 1, 0, Clxs, QStringLiteral("拆零系数："));
    place(typed, 1, 2, Eddw, QStringLiteral("药品单位："));
    place(typed, 2, 0, edCldw, QStringLiteral("拆零单位："));
    place(typed, 2, 2, Edspgg, QStringLiteral("商品规格:"));
    place(typed, 3, 0, Gjj, labelOf("Gjj"));
    place(typed, 3, 2, Gje, labelOf("Gje"));
    place(typed, 4, 0, Ysj, labelOf("Ysj"));
    place(typed, 4, 2, Yje, labelOf("Yje"));
    place(typed, 5, 0, EdClgg, QStringLiteral("拆零规格:"), 3);

    // The frame's inputs the split does not use stay hidden, with their labels.
    for (QWidget *unused : {static_cast<QWidget *>(Xqtext), Zlqk, static_cast<QWidget *>(JyBg)}) {
        unused->hide();
        if (QLabel *l = LabelOf(unused))
            l->hide();
    }
    if (QWidget *rule = findChild<QWidget *>(QStringLiteral("Bevel1")))
        rule->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(14, 12, 14, 12);
    form->setSpacing(10);
    form->addWidget(GroupBox1);
    form->addWidget(GroupBox2);
    form->addStretch(1);
    form->addLayout(buttons);
    setMinimumWidth(560);
    // Height comes from sizeHint once the new layout is in place.
    resize(560, sizeHint().height());
}

void TFrmqmYpClEd::PrepareShow()
{
    TFrmQmLineEd::PrepareShow();
    if (EditMode() != Mode::Qry)
        return;
    // Viewing only: the inputs in the button face, the input group closed.
    for (QWidget *input : {static_cast<QWidget *>(Sl), static_cast<QWidget *>(Clxs), static_cast<QWidget *>(edCldw),
                           static_cast<QWidget *>(Gjj), static_cast<QWidget *>(Ysj), static_cast<QWidget *>(EdClgg)}) {
        QPalette p = input->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
        input->setPalette(p);
    }
    GroupBox2->setEnabled(false);
}

void TFrmqmYpClEd::FillFromProduct(TQmDataSet &product)
{
    // A stock row without its catalogue row names no product: nothing can be split.
    const QString id = product.FieldByName(QStringLiteral("Fspid"))->AsString();
    // A blank or whitespace-only id is refused like an empty one.
    if (id.trimmed().isEmpty())
        throw EQmError(QStringLiteral("该批号的商品不在商品档案中,不能拆零"));
    // Unless VnClzero allows it, a batch with stock of 0 or less is refused before anything is
    // filled.
    if (!VnClzero && product.FieldByName(QStringLiteral("Kcsl"))->AsFloat() <= 0)
        throw EQmError(SplitStockRefusal);
    m_filling = true;
    // The guard clears m_filling if any step throws, so later factor edits still derive prices.
    const auto filled = qScopeGuard([this] { m_filling = false; });
    TFrmQmLineEd::FillFromProduct(product);
    Eddw->setText(product.FieldByName(QStringLiteral("FSpDw"))->AsString());
    Kcsl->SetValue(product.FieldByName(QStringLiteral("Kcsl"))->AsFloat());
    EdClgg->setText(Edspgg->text());
    const QVariantList args{product.FieldByName(QStringLiteral("Fspid"))->AsLargeInt()};
    const int factor = GetFieldInt(QStringLiteral("Select FClxs from QmSpjk where Fspid=?"), args);
    edCldw->setText(GetFieldStr(QStringLiteral("Select Fspcldw from QmSpjk where Fspid=?"), args));
    // A catalogue factor of 0 falls back to VnClCount.
    Clxs->SetValue(factor != 0 ? factor : VnClCount);
    // Cleared before the call so ClxsChange derives the prices exactly once, from the filled
    // amounts.
    m_filling = false;
    ClxsChange();
}

void TFrmqmYpClEd::FillFromLine(TQmDataSet &lines)
{
    // The stored prices stand: the factor is set without deriving them anew.
    m_filling = true;
    const auto filled = qScopeGuard([this] { m_filling = false; });
    // The factor is set before the base fill, while m_filling is set, so the stored Gjj and Ysj
    // are not overwritten.
    Clxs->SetValue(lines.FieldByName(QStringLiteral("FClxs"))->AsFloat());
    TFrmQmLineEd::FillFromLine(lines);
    Eddw->setText(lines.FieldByName(QStringLiteral("FSpDw"))->AsString());
    edCldw->setText(lines.FieldByName(QStringLiteral("FCldw"))->AsString());
    Kcsl->SetValue(lines.FieldByName(QStringLiteral("FKcsl"))->AsFloat());
    EdClgg->setText(lines.FieldByName(QStringLiteral("FClgg"))->AsString());
}

QmBillLine TFrmqmYpClEd::LineFromControls()
{
    QmBillLine line = TFrmQmLineEd::LineFromControls();
    line.extra = {{QStringLiteral("FSpDw"), Eddw->text()},
                  {QStringLiteral("FKcsl"), Kcsl->Value()},
                  {QStringLiteral("FClxs"), Clxs->Value()},
                  {QStringLiteral("FCldw"), edCldw->text()},
                  {QStringLiteral("FClgg"), EdClgg->text()}};
    return line;
}

void TFrmqmYpClEd::ClxsChange()
{
    if (m_filling)
        return;
    const double factor = Clxs->Value();
    // Factor 0 leaves the per-split-unit prices equal to the whole amounts; otherwise Gje 12 with
    // factor 4 gives Gjj 3.
    if (factor == 0) {
        Gjj->SetValue(Gje->Value());
        Ysj->SetValue(Yje->Value());
        return;
    }
    Gjj->SetValue(perSplitUnit(Gje->Value(), factor).toDouble());
    Ysj->SetValue(perSplitUnit(Yje->Value(), factor).toDouble());
}

void TFrmqmYpClEd::ClxsExit()
{
    // A positive factor passes; 0 or a negative one warns, resets to 1 and returns focus.
    if (Clxs->Value() > 0)
        return;
    ShowWarning(QStringLiteral("系数不正确,不能继续"));
    Clxs->SetValue(1);
    Clxs->setFocus();
}

void TFrmqmYpClEd::SlExit()
{
    // Never cut to a stock of 0 or less: that is no quantity to split, and
    // confirming refuses it.
    if (VnClzero || Sl->Value() <= Kcsl->Value() || Kcsl->Value() <= 0)
        return;
    ShowWarning(QStringLiteral("超过库存数量,不能继续"));
    Sl->SetValue(Kcsl->Value());
    Sl->setFocus();
}

bool TFrmqmYpClEd::RefusesLine()
{
    const QString refusal = SplitLineRefusal(Sl->Value(), Kcsl->Value(), VnClzero);
    // An empty refusal text means the line is accepted.
    if (refusal.isEmpty())
        return false;
    ShowWarning(refusal);
    Sl->setFocus();
    return true;
}

void TFrmqmYpClEd::CheckStoredLine(const QmBillLine &line)
{
    CheckSplitLine(line, VnClzero);
}

void TFrmqmYpClEd::edCldwDblClick()
{
    // The picked description from the unit table replaces the text.
    edCldw->setText(PickedDesc(ShowFind(UnitTable, edCldw->text(), QStringLiteral("GetID"))));
}

void TFrmqmYpClEd::edCldwExit()
{
    // Empty text is left as it is; otherwise it becomes the dictionary entry for it.
    if (!edCldw->text().trimmed().isEmpty())
        edCldw->setText(DictEntryOf(UnitTable, edCldw->text()));
}

bool TFrmqmYpClEd::eventFilter(QObject *watched, QEvent *event)
{
    // While edCldw is disabled, as it is when the input group is closed in query mode, neither
    // double-click nor leaving is handled here.
    if (watched == edCldw && edCldw->isEnabled()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            QmGuarded([this] { edCldwDblClick(); });
            // The double-click is consumed so the line edit does not also act on it.
            return true;
        }
        // Only a move to another control of this editor leaves the field.
        if (event->type() == QEvent::FocusOut) {
            QWidget *next = QApplication::focusWidget();
            // Focus moving to another window, such as a message box, does not count as leaving the
            // field.
            if (next && next != edCldw && next->window() == this)
                QmGuarded([this] { edCldwExit(); });
        }
    }
    return TFrmQmLineEd::eventFilter(watched, event);
}
