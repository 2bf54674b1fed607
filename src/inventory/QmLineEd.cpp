/*
 * Edits one line of a stock bill in a modal dialog whose inputs, labels, tab order and amount rule
 * all come from the bill kind's QmLineEditorKind. The constructor builds every control, lays them
 * in a grid and then hides whatever the kind does not list. EditLine stores the mode and queries
 * and shows the dialog. PrepareShow fills it from the product row (Add) or the stored line (Mod,
 * and Qry where viewFillsLine is set). Confirming checks RefusesLine and the required input, then
 * writes through WriteBillLine. A bill changed elsewhere travels back through m_billChanged into
 * EditLine's local string and is raised only after the dialog is gone.
 */
#include "QmLineEd.h"

#include "KipDateText.h"
#include "KipEdits.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmLog.h"
#include "QmSaveFailure.h"
#include "QmYpGjls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Captions of the three modes: the window's and BtnOk's.
QString modeText(TFrmQmLineEd::Mode mode)
{
    // Qry, like any value not listed, gets the viewing caption.
    switch (mode) {
    case TFrmQmLineEd::Mode::Add: return QStringLiteral("新增");
    case TFrmQmLineEd::Mode::Mod: return QStringLiteral("修改");
    case TFrmQmLineEd::Mode::Qry: break;
    }
    return QStringLiteral("查看");
}

// Any other text, including an empty one or a different letter case, opens the editor for viewing
// only, and BtnOkClick then writes nothing.
TFrmQmLineEd::Mode parseMode(const QString &mode)
{
    if (mode == QLatin1String("Add"))
        return TFrmQmLineEd::Mode::Add;
    if (mode == QLatin1String("Mod"))
        return TFrmQmLineEd::Mode::Mod;
    return TFrmQmLineEd::Mode::Qry;
}

// Disabled as well as read-only, so these fields never take focus and drop out of the tab chain.
QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
}

// Starts at "0", so Value() reads zero until a fill or the user sets it.
TKipNumEdit *numEdit(QWidget *parent, const char *name, const TKipNumRule &rule, bool readOnly)
{
    auto *e = new TKipNumEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDec(rule.dec);
    e->setMaxLength(rule.maxLength);
    e->setText(QStringLiteral("0"));
    if (readOnly) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    return e;
}

QLineEdit *textEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Two days a leap year has that others lack: 29 February two years on is the 28th.
QString defaultExpiry()
{
    return DateToStr(QmToday().addYears(2));
}

} // namespace

TKipNumRule LineQuantityRule(const QmLineEditorKind &editor)
{
    // The decimal places follow the kind's slDecimals; the second value is the same for every
    // kind.
    return {unsigned(editor.slDecimals), 5};
}

TFrmQmLineEd::TFrmQmLineEd(QmBillKindId kind, QWidget *parent)
    : TFrmQmModal(parent)
    , m_kind(BillKind(kind))
{
    // The object name is editorClass without its first character.
    setObjectName(m_kind.editorClass.mid(1));
    setWindowTitle(Editor().caption);
    SetHelpPage(Editor().helpPage, Editor().helpTitle);
    buildControls();
    layOut();
    applyKind();
}

void TFrmQmLineEd::buildControls()
{
    EdDjid = readOnlyEdit(this, "EdDjid");
    EdXh = readOnlyEdit(this, "EdXh");
    EdSpid = readOnlyEdit(this, "EdSpid");
    EDSPmc = readOnlyEdit(this, "EDSPmc");
    Edspgg = readOnlyEdit(this, "Edspgg");

    Sl = numEdit(this, "Sl", LineQuantityRule(Editor()), false);
    // A new line starts with a quantity of 1 unless the kind's fill sets another.
    Sl->setText(QStringLiteral("1"));
    Gjj = numEdit(this, "Gjj", LinePriceRule, false);
    // The amounts are outputs: SlChange or fillFrom sets them, never the keyboard.
    Gje = numEdit(this, "Gje", {}, true);
    Ysj = numEdit(this, "Ysj", LinePriceRule, false);
    Yje = numEdit(this, "Yje", {}, true);

    // Sized to the line table's columns, so a typed text always fits.
    Ph = textEdit(this, "Ph", 20);
    Xqtext = new TKipDateEdit(this);
    Xqtext->setObjectName(QStringLiteral("Xqtext"));
    Xqtext->SetMinDate(QStringLiteral("2000.12.31"));
    Xqtext->SetMaxDate(QStringLiteral("2050.12.31"));
    // The kind's qualityList decides whether this is a combo or a plain edit; ZlqkText and
    // SetZlqkText tell the two apart with qobject_cast.
    if (Editor().qualityList) {
        auto *combo = new QComboBox(this);
        combo->setEditable(true);
        // With NoInsert, typed text is never added to the list; the edit text keeps the same
        // 10-character limit as the plain edit.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->setMaxLength(10);
        Zlqk = combo;
    } else {
        Zlqk = textEdit(this, "Zlqk", 10);
    }
    // Named after either branch, because the combo is created without a name; applyKind and
    // control() find it as "Zlqk".
    Zlqk->setObjectName(QStringLiteral("Zlqk"));
    JyBg = textEdit(this, "JyBg", 20);

    BtnOk = new QPushButton(QStringLiteral("新增(&S)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Enter in an input moves on; only a focused button takes it.
    for (QPushButton *b : {BtnOk, BtnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }

    // Left null for kinds without a purchase history, so layOut can test it.
    Image1 = nullptr;
    if (Editor().purchaseHistory) {
        Image1 = new TQmClickImage(this);
        Image1->setObjectName(QStringLiteral("Image1"));
        Image1->setPixmap(QIcon::fromTheme(QStringLiteral("document-open-recent"),
                                           style()->standardIcon(QStyle::SP_FileDialogContentsView))
                              .pixmap(18, 18));
        Image1->setCursor(Qt::PointingHandCursor);
        // Shows the purchase history of the product id displayed at the time of the click.
        QmConnect(Image1, &TQmClickImage::clicked, this, [this] { ShowYpGjls(EdSpid->text()); });
    }

    // Any change to the quantity or to either price recomputes both amounts.
    for (TKipNumEdit *amountInput : {Sl, Gjj, Ysj})
        QmConnect(amountInput, &TKipNumEdit::OnChange, this, &TFrmQmLineEd::SlChange);
    QmConnect(BtnOk, &QPushButton::clicked, this, &TFrmQmLineEd::BtnOkClick);
    // Cancel closes with result 7, the same code confirmWrite uses when the bill changed; a
    // completed write closes with 1.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(7); });
}

void TFrmQmLineEd::layOut()
{
    // Each label has its input as buddy, and LabelOf later finds the label that way.
    const auto label = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_inputs = new QGridLayout;
    m_inputs->setHorizontalSpacing(6);
    m_inputs->setVerticalSpacing(8);
    // Columns 1 and 3 hold inputs and take the extra width; columns 0 and 2 hold labels.
    m_inputs->setColumnStretch(1, 1);
    m_inputs->setColumnStretch(3, 1);
    m_inputs->setColumnMinimumWidth(2, 96);

    const auto pair = [&](int row, int col, const char *labelName, const QString &text, QWidget *input,
                          int span = 1) {
        m_inputs->addWidget(label(labelName, text, input), row, col);
        m_inputs->addWidget(input, row, col + 1, 1, span);
    };
    // What the line is: bill, serial and product, shown, never typed.
    pair(0, 0, "LbDjid", QStringLiteral("单据编号："), EdDjid);
    pair(0, 2, "LbXh", QStringLiteral("序号："), EdXh);
    pair(1, 0, "LbSpid", QStringLiteral("商品ID："), EdSpid);
    pair(1, 2, "LbSpmc", QStringLiteral("品名："), EDSPmc);
    // The specification spans the three columns to its right.
    pair(2, 0, "LbSpgg", QStringLiteral("规格："), Edspgg, 3);

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Bevel1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    m_inputs->addWidget(rule, 3, 0, 1, 4);

    // What is typed; each kind shows the inputs it lists, with its labels.
    pair(4, 0, "LbSl", QString(), Sl);
    // Gjj sits in a wrapper with the optional history icon, so hiding the wrapper also hides the
    // icon.
    auto *price = new QWidget(this);
    auto *priceRow = new QHBoxLayout(price);
    priceRow->setContentsMargins(0, 0, 0, 0);
    priceRow->setSpacing(4);
    priceRow->addWidget(Gjj, 1);
    if (Image1)
        priceRow->addWidget(Image1);
    m_inputs->addWidget(label("LbGjj", QString(), Gjj), 5, 0);
    m_inputs->addWidget(price, 5, 1);
    pair(5, 2, "LbGje", QString(), Gje);
    pair(6, 0, "LbYsj", QString(), Ysj);
    pair(6, 2, "LbYje", QString(), Yje);
    pair(7, 0, "LbPh", QString(), Ph);
    pair(7, 2, "LbXqtext", QString(), Xqtext);
    pair(8, 0, "LbZlqk", QString(), Zlqk);
    pair(8, 2, "LbJyBg", QString(), JyBg);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(16, 14, 16, 14);
    form->setSpacing(14);
    form->addLayout(m_inputs);
    // The stretch keeps the buttons at the bottom when the grid is shorter than the dialog.
    form->addStretch(1);
    form->addLayout(buttons);
}

QLabel *TFrmQmLineEd::LabelOf(QWidget *input) const
{
    // Gives the first child label whose buddy is input, or nullptr if there is none.
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->buddy() == input)
            return l;
    }
    return nullptr;
}

QWidget *TFrmQmLineEd::control(const QString &name) const
{
    // The fixed controls are checked first; any other name, such as a control added by a derived
    // editor, is searched among all descendants, and nullptr comes back when nothing matches.
    for (QWidget *w : {static_cast<QWidget *>(Sl), static_cast<QWidget *>(Gjj), static_cast<QWidget *>(Gje),
                       static_cast<QWidget *>(Ysj), static_cast<QWidget *>(Yje), static_cast<QWidget *>(Ph),
                       static_cast<QWidget *>(Xqtext), Zlqk, static_cast<QWidget *>(JyBg),
                       static_cast<QWidget *>(BtnOk), static_cast<QWidget *>(BtnCancel)}) {
        if (w->objectName() == name)
            return w;
    }
    return findChild<QWidget *>(name);
}

// Shows the kind's inputs with its labels, hides the rest and chains the
// focus in the kind's order.
void TFrmQmLineEd::applyKind()
{
    const QmLineEditorKind &ed = Editor();
    for (QWidget *input : {static_cast<QWidget *>(Sl), static_cast<QWidget *>(Gjj), static_cast<QWidget *>(Gje),
                           static_cast<QWidget *>(Ysj), static_cast<QWidget *>(Yje), static_cast<QWidget *>(Ph),
                           static_cast<QWidget *>(Xqtext), Zlqk, static_cast<QWidget *>(JyBg)}) {
        // Names in the kind's inputs must equal the object names set in buildControls, or the
        // input stays hidden.
        const auto it = std::find_if(ed.inputs.begin(), ed.inputs.end(),
                                     [input](const QmEditorInput &i) { return i.name == input->objectName(); });
        const bool shown = it != ed.inputs.end();
        // For Gjj the wrapper is shown or hidden, which carries the history icon with it.
        QWidget *place = input == Gjj ? Gjj->parentWidget() : input;
        place->setVisible(shown);
        // This only disables. Nothing here enables an input again, so Gje and Yje stay disabled
        // from creation.
        if (shown && !it->enabled)
            input->setEnabled(false);
        if (QLabel *l = LabelOf(input)) {
            l->setVisible(shown);
            if (shown)
                l->setText(it->label);
        }
    }

    // Without an explicit order, the inputs' listed order is used, followed by the two buttons;
    // for inputs Sl and Gjj the chain is Sl, Gjj, BtnOk, BtnCancel.
    QStringList order = ed.tabOrder;
    if (order.isEmpty()) {
        for (const QmEditorInput &i : ed.inputs)
            order << i.name;
        order << QStringLiteral("BtnOk") << QStringLiteral("BtnCancel");
    }
    // Links each name to the next: n names make n-1 links.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(control(order[i - 1]), control(order[i]));

    setMinimumWidth(540);
    // The height is taken from sizeHint after the hiding, so hidden rows take no space.
    resize(540, sizeHint().height());
}

QString TFrmQmLineEd::ZlqkText() const
{
    if (auto *combo = qobject_cast<QComboBox *>(Zlqk))
        return combo->currentText();
    // Otherwise Zlqk is the QLineEdit that buildControls created.
    return static_cast<QLineEdit *>(Zlqk)->text();
}

void TFrmQmLineEd::SetZlqkText(const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(Zlqk))
        combo->setEditText(text);
    else
        static_cast<QLineEdit *>(Zlqk)->setText(text);
}

void TFrmQmLineEd::EditLine(const QString &mode, TQmQuery *linesQuery, int lineCount, const QString &billNo,
                            TQmDataSet *productQuery)
{
    m_mode = parseMode(mode);
    m_lines = linesQuery;
    m_product = productQuery;
    m_billNo = billNo;
    // The serial shown for a new line: a lineCount of 3 shows "4".
    m_serial = QString::number(lineCount + 1);
    // This local outlives the dialog; confirmWrite fills it through m_billChanged.
    QString billChanged;
    m_billChanged = &billChanged;
    // From here on only locals are read: no member of this editor is touched.
    ShowAndFree();
    // The editor is gone by now: the window may leave the bill it wrote into.
    if (!billChanged.isEmpty())
        throw EQmBillChanged(billChanged);
}

void TFrmQmLineEd::PrepareShow()
{
    const QmLineEditorKind &ed = Editor();
    // As tall as the edits beside it, in the font the dialog ends up with.
    Xqtext->SetAutoSize(false);
    Xqtext->AdjustSize();
    Xqtext->setFixedSize(Xqtext->width() + 6, Ph->sizeHint().height());
    // The two-year default applies only to kinds that show the expiry; a later FillFromLine
    // replaces it.
    if (ed.showsExpiry())
        Xqtext->SetValue(defaultExpiry());
    if (auto *combo = qobject_cast<QComboBox *>(Zlqk)) {
        // The list is rebuilt on each show from Qmzlzk in FCode order, and the first entry is
        // selected when there is one; in Mod, FillFromLine then sets the stored text.
        combo->clear();
        combo->addItems(GetStringList(QStringLiteral("Select FDesc From Qmzlzk Order by FCode")));
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }

    const QString text = modeText(m_mode);
    // Either the mode text alone or the kind's caption followed by "-" and the mode text.
    setWindowTitle(ed.captionIsMode ? text : ed.caption + u'-' + text);
    BtnOk->setText(text + QStringLiteral("(&S)"));

    // Add without a product query shows only the defaults; Qry fills the line only where the kind
    // sets viewFillsLine.
    if (m_mode == Mode::Add && m_product)
        FillFromProduct(*m_product);
    else if ((m_mode == Mode::Mod || (m_mode == Mode::Qry && ed.viewFillsLine)) && m_lines)
        FillFromLine(*m_lines);
}

void TFrmQmLineEd::FillFromProduct(TQmDataSet &product)
{
    // For a new line, the bill number is the caller's and the serial is the one EditLine computed.
    EdSpid->setText(product.FieldByName(QStringLiteral("Fspid"))->AsString());
    EdDjid->setText(m_billNo);
    Edspgg->setText(product.FieldByName(QStringLiteral("Fspgg"))->AsString());
    EdXh->setText(m_serial);
    EDSPmc->setText(product.FieldByName(QStringLiteral("Fspmc"))->AsString());
    fillFrom(product, Editor().addFill);
}

void TFrmQmLineEd::FillFromLine(TQmDataSet &lines)
{
    EdXh->setText(lines.FieldByName(QStringLiteral("Xh"))->AsString());
    EdSpid->setText(lines.FieldByName(QStringLiteral("spid"))->AsString());
    EdDjid->setText(m_billNo);
    EDSPmc->setText(lines.FieldByName(QStringLiteral("Fspmc"))->AsString());
    Edspgg->setText(lines.FieldByName(QStringLiteral("Fspgg"))->AsString());
    // The quality and report texts are set before fillFrom, which covers the numbers, the batch
    // and the expiry.
    SetZlqkText(lines.FieldByName(QStringLiteral("ZLQK"))->AsString());
    JyBg->setText(lines.FieldByName(QStringLiteral("Jybgs"))->AsString());
    fillFrom(lines, Editor().modFill);
}

// The quantity and the prices first, so a stated amount is the last word over
// the one the amount rule derives from them.
void TFrmQmLineEd::fillFrom(TQmDataSet &row, const QmLineFill &fill)
{
    // An empty column name in the fill leaves that input as it is.
    const auto number = [&row](TKipNumEdit *edit, const QString &column) {
        if (!column.isEmpty())
            edit->SetValue(row.FieldByName(column)->AsFloat());
    };
    number(Sl, fill.sl);
    number(Gjj, fill.gjj);
    number(Ysj, fill.ysj);
    number(Gje, fill.gje);
    number(Yje, fill.yje);
    if (!fill.ph.isEmpty())
        Ph->setText(row.FieldByName(fill.ph)->AsString());
    if (fill.xqText.isEmpty())
        return;
    // FindField is used rather than FieldByName, so a line table without the column gives an empty
    // expiry.
    if (!Editor().showsExpiry()) {
        // Kept as it is stored: nothing here reads it as a date.
        const TQmField *f = row.FindField(fill.xqText);
        m_hiddenExpiry = f ? f->AsString() : QString();
        return;
    }
    const QString stored = row.FieldByName(fill.xqText)->AsString();
    QDate date;
    // The raise leaves PrepareShow, so the line is never shown with an expiry it could not read.
    if (!TryStrToDate(stored, &date))
        throw EConvertError(QStringLiteral("'%1' 不是有效的日期").arg(stored));
    Xqtext->SetValue(DateToStr(date));
}

void TFrmQmLineEd::SlChange()
{
    const QmLineAmounts rule = Editor().amounts;
    // Fixed kinds keep the amounts as typed or filled.
    if (rule == QmLineAmounts::Fixed)
        return;
    // Each amount comes from the quantity and its own price: Gjj gives Gje, and Ysj gives Yje.
    const double quantity = Sl->Value();
    Gje->SetValue(LineAmount(quantity, Currency::fromDouble(Gjj->Value()), rule).toDouble());
    Yje->SetValue(LineAmount(quantity, Currency::fromDouble(Ysj->Value()), rule).toDouble());
}

QmBillLine TFrmQmLineEd::LineFromControls()
{
    QmBillLine line;
    line.spid = EdSpid->text();
    line.spmc = EDSPmc->text();
    line.spgg = Edspgg->text();
    line.sl = Sl->Value();
    line.gjj = Currency::fromDouble(Gjj->Value());
    line.gje = Currency::fromDouble(Gje->Value());
    line.lsj = Currency::fromDouble(Ysj->Value());
    line.lse = Currency::fromDouble(Yje->Value());
    line.ph = Ph->text();
    // Kinds that do not write an expiry leave xqText at its default.
    if (Editor().writesExpiry) {
        if (Editor().showsExpiry()) {
            // Pending typing is committed and the value completed before reading, so a half-typed
            // date still counts.
            Xqtext->CommitTyping();
            Xqtext->CompleteValue();
            line.xqText = Xqtext->Value();
        } else {
            // The stored text read by fillFrom; it stays empty for a new line.
            line.xqText = m_hiddenExpiry;
        }
    }
    line.zlqk = ZlqkText();
    line.jybgs = JyBg->text();
    return line;
}

void TFrmQmLineEd::BtnOkClick()
{
    // Viewing, or having no lines query, makes confirming do nothing.
    if (m_mode == Mode::Qry || !m_lines)
        return;
    if (RefusesLine())
        return;
    const QmLineEditorKind &ed = Editor();
    // The kind names an input that must not be zero; a zero moves focus to the kind's refusal
    // control and writes nothing. A name that does not resolve to a TKipNumEdit skips the check.
    if (auto *required = qobject_cast<TKipNumEdit *>(control(ed.requiredInput)); required && required->Value() == 0) {
        if (QWidget *focus = control(ed.refusalFocus))
            focus->setFocus();
        return;
    }
    confirmWrite();
}

void TFrmQmLineEd::confirmWrite()
{
    const QmLineEditorKind &ed = Editor();
    const bool inserting = m_mode == Mode::Add;
    const QString module = inserting ? ed.insertFailureModule : ed.updateFailureModule;
    const QmBillLine line = LineFromControls();
    try {
        // The kind's CheckStoredLine goes to WriteBillLine as its check on the stored rows.
        WriteBillLine(m_kind, m_billNo, m_linesOf, *m_lines, line,
                      inserting ? QmLineWrite::Insert : QmLineWrite::Update, [&] { CheckStoredLine(line); });
    } catch (const EQmBillChanged &e) {
        // Nothing was written and nothing typed here can be: the window says
        // what happened once the editor has closed.
        if (m_billChanged)
            *m_billChanged = e.message();
        done(7);
        return;
    } catch (const EQmBase &e) {
        // Told as any failed save is. A kind without a module of its own
        // keeps the editor open with what was typed, to be confirmed again.
        ReportSaveFailure(module.isEmpty() ? windowTitle() : module, ErrSepPlain, e.message());
        if (module.isEmpty())
            return;
    }
    done(1);
}

bool TFrmQmLineEd::FormKeyPress(QKeyEvent *event)
{
    const QmLineEditorKind &ed = Editor();
    // Enter clicks a focused button or moves to the next input. F3 confirms only where the kind
    // sets f3Confirms, and otherwise reports the key as not handled.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button is pressed (its own Enter needs autoDefault, which
        // the buttons leave off so Enter in an input never confirms).
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget())) {
            button->click();
            return true;
        }
        focusNextChild();
        return true;
    case Qt::Key_F3:
        if (!ed.f3Confirms)
            return false;
        BtnOk->click();
        return true;
    default:
        return TFrmQmModal::FormKeyPress(event);
    }
}
