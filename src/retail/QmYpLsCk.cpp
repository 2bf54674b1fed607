#include "QmYpLsCk.h"

#include "KipColumns.h"
#include "KipGrid.h"
#include "QmBillPrint.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmHyXz.h"
#include "QmHygl.h"
#include "QmLog.h"
#include "QmLineEd.h"
#include "QmMember.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmSaveFailure.h"
#include "QmSaveXs.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"
#include "QmYpLSCKModal.h"
#include "QmYpLSckEd.h"
#include "QmYpQyDjEd.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStyle>

void ShowYpLsCk()
{
    TFrmQmBillEntry::ShowEntry<TFrmQmYpLsCk>();
}

QString SalePaneSql(bool inStockOnly)
{
    return inStockOnly ? QStringLiteral("Select *,a.Cbj as NewCbj,a.Lsj as NewLsj from (Select * from T3_Spk where "
                                        "KCsl>0) a left join QmSpjk b on a.spid = b.Fspid ")
                       : QStringLiteral("Select *,a.Cbj as NewCbj,a.Lsj as NewLsj from T3_Spk a left join QmSpjk b "
                                        "on a.spid = b.Fspid ");
}

QString SaleUnlistedNotice(const QString &field, const QString &text)
{
    // The find fields that are columns of the catalogue or of the stock row,
    // spelt as the query below names them; none other reaches its text.
    static const QHash<QString, QString> columns{
        {QStringLiteral("fspid"), QStringLiteral("b.FSpid")}, {QStringLiteral("fszm"), QStringLiteral("b.Fszm")},
        {QStringLiteral("fpym"), QStringLiteral("b.Fpym")},   {QStringLiteral("fwbm"), QStringLiteral("b.Fwbm")},
        {QStringLiteral("fspmc"), QStringLiteral("b.Fspmc")}, {QStringLiteral("fspgg"), QStringLiteral("b.Fspgg")},
        {QStringLiteral("fspcd"), QStringLiteral("b.Fspcd")}, {QStringLiteral("fspdw"), QStringLiteral("b.Fspdw")},
        {QStringLiteral("fjx"), QStringLiteral("b.Fjx")},     {QStringLiteral("fhw"), QStringLiteral("b.Fhw")},
        {QStringLiteral("fspnm"), QStringLiteral("b.Fspnm")}, {QStringLiteral("ph"), QStringLiteral("a.PH")},
    };
    const QString column = columns.value(field.toLower());
    if (column.isEmpty() || text.isEmpty())
        return {};
    // As the pane's find filter: the text anywhere in the column.
    QString pattern = text;
    for (const QChar special : {u'!', u'%', u'_'})
        pattern.replace(special, QStringLiteral("!") + special);
    const QString name = GetFieldStr(QStringLiteral("Select b.Fspmc from QmSpjk b left join T3_Spk a on a.spid = b.Fspid "
                                                    "where %1 like ? escape '!' order by b.Fspid")
                                         .arg(column),
                                     {TextArg(u'%' + pattern + u'%')});
    return name.isEmpty() ? QString() : QStringLiteral("商品“%1”没有库存").arg(name);
}

void RefreshSalePane(TQmQuery &pane, const QString &billNo)
{
    QList<QVariantList> batches;
    QmSqliteStatement &q = CachedStatement(QStringLiteral("SELECT DISTINCT SPID, PH FROM T2_YpLsCkMx WHERE DjID=?"));
    q.bind(1, billNo);
    while (q.step())
        batches << QVariantList{q.value(0), q.value(1)};
    // Both pane queries end with their join: narrowed there to one batch.
    pane.RefreshRecords(pane.SQL() + QStringLiteral("where a.SPID=? and a.PH=?"), {QStringLiteral("SPID"),
                        QStringLiteral("Ph")}, batches);
}

namespace {

const QString SaleLinesSql = QStringLiteral("Select * from T2_YpLsCkMx where 1=0");

// The only cells the cashier types into.
bool editableLineField(const QString &field)
{
    return field.compare(u"SL", Qt::CaseInsensitive) == 0 || field.compare(u"Lsj", Qt::CaseInsensitive) == 0;
}

QLabel *headerLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

const QString SalespeopleSql = QStringLiteral("Select FUserName From Qmuser Order by FUserCode");
const QString SettlementsSql = QStringLiteral("Select FDesc From Qmjsfs Order by FCode");

bool holds(const QComboBox &combo, const QStringList &items)
{
    if (combo.count() != items.size())
        return false;
    for (int i = 0; i < items.size(); ++i)
        if (combo.itemText(i) != items[i])
            return false;
    return true;
}

// The list with its first item chosen (a typed text replaced). The same list
// again, as from one sale to the next, is kept rather than built anew.
void fillCombo(QComboBox *combo, const QStringList &items)
{
    if (!holds(*combo, items)) {
        combo->clear();
        combo->addItems(items);
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    if (combo->isEditable())
        combo->setEditText(combo->itemText(combo->currentIndex()));
}

} // namespace

TFrmQmYpLsCk::TFrmQmYpLsCk(QWidget *parent)
    : TFrmQmBillEntry(QmBillKindId::YpLsCk, parent)
{
    Pane->SetSql(SalePaneSql(VnYczero));
    buildSaleHeader();

    const auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ActhyXz = action("ActhyXz", QStringLiteral("选择会员"));
    ActYpHyDj = action("ActYpHyDj", QStringLiteral("会员登记"));
    ActYpQyDj = action("ActYpQyDj", QStringLiteral("缺药登记"));
    QmConnect(ActhyXz, &QAction::triggered, this, &TFrmQmYpLsCk::ActhyXzExecute);
    QmConnect(ActYpHyDj, &QAction::triggered, this, [] { ShowHyGl(); });
    QmConnect(ActYpQyDj, &QAction::triggered, this, &TFrmQmYpLsCk::ActYpQyDjExecute);

    // Enter in the find box or the pane and a double click add by vnEditCk;
    // only 添加 always opens the editor.
    disconnect(Pane, &TQmProductPane::RowTaken, this, nullptr);
    QmConnect(Pane, &TQmProductPane::RowTaken, this, [this] {
        const auto next = qScopeGuard([this] { focusFindBox(); });
        addCurrentProduct(vnEditCk);
    });
    // A code the pane does not list may be a product without stock.
    Pane->SetUnlistedNotice(SaleUnlistedNotice);

    // The quantity and the price are typed into the lines themselves, as the
    // line editor takes them.
    SgCgrkMx->setOptions(goTitles | goColResize | goEditing | goAlwaysShowSelection);
    SgCgrkMx->setReadOnly(false);
    TKipColumns *columns = SgCgrkMx->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TKipColumn *column = columns->Items(i);
        column->setReadOnly(!editableLineField(column->FieldName()));
        if (column->FieldName().compare(u"SL", Qt::CaseInsensitive) == 0)
            column->setNumberInput(LineQuantityRule(Kind().lineEditor));
        else if (column->FieldName().compare(u"Lsj", Qt::CaseInsensitive) == 0)
            column->setNumberInput(LinePriceRule);
    }
    SgCgrkMx->AfterExitEdit = [this](QObject *) { QmGuarded([this] { SgCgrkMxAfterExitEdit(); }); };
    // Enter ends a typed quantity or price and goes back to the find box, its
    // code selected: the next scan is a product again, never a cell's value.
    SgCgrkMx->OnKeyPress = [this](QObject *, QChar &key) {
        if (key != u'\r' || !SgCgrkMx->EditMode())
            return;
        if (SgCgrkMx->SetEditMode(false)) {
            key = QChar();
            focusFindBox();
        }
    };

    // 应收额 is what the customer pays: the largest figure of the window.
    Lbzcb->setText(QStringLiteral("应收额"));
    Lblje->setText(QStringLiteral("零售额"));
    for (QLabel *l : {Lbbs, bs, Lbzsl, zsl, Lbzcb, zcb, Lblje, lje})
        l->setFont(SaleFont(l->font(), l == zcb ? 10 : 5));
    QPalette due = zcb->palette();
    due.setColor(QPalette::WindowText, QColor(0xC0, 0x10, 0x10));
    zcb->setPalette(due);
}

void TFrmQmYpLsCk::buildSaleHeader()
{
    // The sale names a settlement method instead of a supplier, and shows its
    // customer kind where the stock bills show their state.
    QGridLayout *header = HeaderLayout();
    for (QWidget *w : {static_cast<QWidget *>(LbGhs), static_cast<QWidget *>(EdGhs), static_cast<QWidget *>(LbState),
                       static_cast<QWidget *>(EdState)}) {
        header->removeWidget(w);
        w->hide();
    }
    Lbhint->clear();

    EdGhS = new QComboBox(this);
    EdGhS->setObjectName(QStringLiteral("EdGhS"));
    edKhXz = new QComboBox(this);
    edKhXz->setObjectName(QStringLiteral("edKhXz"));
    edKhXz->addItems({CustomerWalkIn, CustomerMember});
    EdHyBh = new QLineEdit(this);
    EdHyBh->setObjectName(QStringLiteral("EdHyBh"));
    EdHyBh->setMaxLength(20);
    Img = new TQmClickImage(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(18, 18));
    Img->setCursor(Qt::PointingHandCursor);
    Img->setToolTip(QStringLiteral("选择会员"));
    Lbhint1 = new QLabel(this);
    Lbhint1->setObjectName(QStringLiteral("Lbhint1"));
    Lbhint1->setMinimumWidth(90);

    LbGhS = headerLabel(this, "LbGhS", QStringLiteral("结算方式"));
    LbKhXz = headerLabel(this, "LbKhXz", QStringLiteral("客户性质"));
    LbHyBh = headerLabel(this, "LbHyBh", QStringLiteral("会员编号"));
    LbGhS->setBuddy(EdGhS);
    LbKhXz->setBuddy(edKhXz);
    LbHyBh->setBuddy(EdHyBh);

    auto *member = new QWidget(this);
    member->setObjectName(QStringLiteral("PnlHy"));
    auto *memberRow = new QHBoxLayout(member);
    memberRow->setContentsMargins(0, 0, 0, 0);
    memberRow->setSpacing(4);
    memberRow->addWidget(EdHyBh, 1);
    memberRow->addWidget(Img);
    memberRow->addWidget(Lbhint1, 1);

    header->addWidget(LbGhS, 0, 0);
    header->addWidget(EdGhS, 0, 1);
    header->addWidget(LbKhXz, 1, 2);
    header->addWidget(edKhXz, 1, 3);
    header->addWidget(LbHyBh, 0, 6);
    header->addWidget(member, 0, 7);
    header->setColumnStretch(7, 2);

    setTabOrder(EdGhS, BillDate);
    setTabOrder(BillDate, CbUser);
    setTabOrder(CbUser, edKhXz);
    setTabOrder(edKhXz, EdHyBh);
    setTabOrder(EdHyBh, CbField);
    setTabOrder(CbField, EdFindText);

    QmConnect(edKhXz, &QComboBox::currentIndexChanged, this, &TFrmQmYpLsCk::edKhXzChange);
    QmConnect(EdHyBh, &QLineEdit::textChanged, this, &TFrmQmYpLsCk::EdHyBhChange);
    QmConnect(Img, &TQmClickImage::clicked, this, &TFrmQmYpLsCk::ActhyXzExecute);
    for (QWidget *w : {static_cast<QWidget *>(LbHyBh), static_cast<QWidget *>(member)})
        w->setVisible(false);
    m_memberPanel = member;
}

// ---- the sale -------------------------------------------------------------------

QString TFrmQmYpLsCk::CustomerKind() const
{
    return edKhXz->currentText();
}

bool TFrmQmYpLsCk::IsMemberSale() const
{
    return edKhXz->currentIndex() == 1;
}

void TFrmQmYpLsCk::NewSale()
{
    newSale(nullptr);
}

void TFrmQmYpLsCk::newSale(const NextSale *prepared)
{
    EdHyBh->clear();
    Edoper->setText(CurUserName);
    EdbillNo->clear();
    EdState->setText(Kind().savedState);
    fillCombo(CbUser, prepared ? prepared->salespeople : GetStringList(SalespeopleSql));
    fillCombo(EdGhS, prepared ? prepared->settlements : GetStringList(SettlementsSql));
    BillDate->setDate(QmToday());
    ClearTotals();
    EdDjfs->setText(Kind().billText);
}

void TFrmQmYpLsCk::OpenSaleLines()
{
    // From one sale to the next the list is only emptied: the query returns
    // no rows, and the fields keep their formats and rules.
    if (QryCgrkMx->Active() && QryCgrkMx->SQL() == SaleLinesSql && QryCgrkMx->State() == dsBrowse) {
        QryCgrkMx->EmptyRecords();
        return;
    }
    OpenQuery(SaleLinesSql, {}, QryCgrkMx);
    ApplyListFormats(QryCgrkMx, Entry().lineColumns);
    // The quantity cell takes what the line editor takes (the field keeps
    // the rule over reopenings).
    if (TQmField *sl = QryCgrkMx->FindField(QStringLiteral("SL")); sl && !sl->OnSetText)
        sl->OnSetText = [](TQmField *field, const QString &text) { field->SetAsFloat(SaleQuantityFromText(text)); };
}

void TFrmQmYpLsCk::StartNextSale()
{
    startNextSale(nullptr);
}

void TFrmQmYpLsCk::startNextSale(const NextSale *prepared)
{
    // The saved sale's lines and number leave the screen first: should the
    // rest fail, nothing of it stays to be added to or deleted from.
    OpenSaleLines();
    newSale(prepared);
    if (prepared)
        EdbillNo->setText(prepared->billNo);
    else
        DrawBillNo();
}

void TFrmQmYpLsCk::UpdateTotals()
{
    QmSaleTotals t;
    try {
        t = ::UpdateTotals(BillNo(), CustomerKind(), VnHykhBl);
    } catch (const EDatabaseError &) {
        // The table cannot be read just now (a disk that keeps failing, whose
        // failure was told): the lines shown are what it last held.
        t = ShownSaleTotals(*QryCgrkMx, CustomerKind(), VnHykhBl);
    }
    bs->setText(t.bs);
    zsl->setText(t.zsl);
    lje->setText(t.lje);
    zcb->setText(t.zcb);
}

QmSaleInput TFrmQmYpLsCk::SaleInput() const
{
    QmSaleInput in;
    in.billNo = BillNo();
    in.saleDate = BillDate->date();
    in.settlement = EdGhS->currentText();
    in.salesperson = CbUser->currentText();
    in.operatorName = Edoper->text();
    in.customerKind = CustomerKind();
    in.memberNo = EdHyBh->text();
    in.discountPercent = VnHykhBl;
    return in;
}

// ---- lines ---------------------------------------------------------------------------

TFrmQmLineEd *TFrmQmYpLsCk::CreateEditor()
{
    return TFrmQmModal::Create<TFrmqmYpLSckEd>(this);
}

bool TFrmQmYpLsCk::refusesSameBatch()
{
    if (VnQmYc)
        return false;
    const qint64 spid = QryYp->FieldByName(QStringLiteral("SPID"))->AsLargeInt();
    const QString ph = QryYp->FieldByName(QStringLiteral("Ph"))->AsString();
    if (!RecordExists(QStringLiteral("Select 1 from T2_YpLsCkMx Where DjID=? and SPID=? and ph=?"),
                      {TextArg(BillNo()), spid, TextArg(ph)}))
        return false;
    if (QryCgrkMx->Active())
        QryCgrkMx->Locate(QStringLiteral("Spid"), spid, loPartialKey);
    // Told in the window: a box would take the keys of the scan that follows.
    Pane->ShowNotice(SameBatchRefusal);
    return true;
}

void TFrmQmYpLsCk::addCurrentProduct(bool withEditor)
{
    finishLineEdit(nullptr);
    if (!Pane->HasRows() || !Life().EnsureBill() || refusesSameBatch())
        return;
    if (!withEditor) {
        AddProductLine();
        return;
    }
    SaleCustomerKind = CustomerKind();
    int lastXh = 0;
    if (HasLines()) {
        QryCgrkMx->Last();
        lastXh = QryCgrkMx->FieldByName(QStringLiteral("xh"))->AsInteger();
    }
    Life().WriteLines([&] { CreateEditor()->EditLine(QStringLiteral("Add"), QryCgrkMx, lastXh, BillNo(), QryYp); });
    UpdateTotals();
}

void TFrmQmYpLsCk::ActAddExecute()
{
    const auto next = qScopeGuard([this] { focusFindBox(); });
    addCurrentProduct(true);
}

void TFrmQmYpLsCk::AddProductLine()
{
    const TQmDataSet &p = *QryYp;
    const Currency cost = p.FieldByName(QStringLiteral("NewCbj"))->AsCurrency();
    const Currency price = p.FieldByName(QStringLiteral("NewLsj"))->AsCurrency();
    const Currency memberPrice = IsMemberSale() ? MemberPrice(price, VnHykhBl) : price;
    TQmQuery &lines = *QryCgrkMx;
    // A failure is told as the line editor tells it; the lines show what is stored.
    Life().SaveWrite([&] { PostBillLine(Kind(), BillNo(), QmLinesOf::NewBill, lines, QmLineWrite::Insert, [&] {
        const auto set = [&lines](const char *field, const QVariant &value) {
            lines.FieldByName(QString::fromLatin1(field))->SetAsVariant(value);
        };
        set("spid", p.FieldByName(QStringLiteral("SPID"))->AsVariant());
        set("Fspmc", TextArg(p.FieldByName(QStringLiteral("Fspmc"))->AsString()));
        set("FSpGG", TextArg(p.FieldByName(QStringLiteral("Fspgg"))->AsString()));
        set("SL", 1.0);
        lines.FieldByName(QStringLiteral("Gjj"))->SetAsCurrency(cost);
        lines.FieldByName(QStringLiteral("Gje"))->SetAsCurrency(cost);
        lines.FieldByName(QStringLiteral("Lsj"))->SetAsCurrency(price);
        lines.FieldByName(QStringLiteral("Lse"))->SetAsCurrency(price);
        lines.FieldByName(QStringLiteral("Yhj"))->SetAsCurrency(memberPrice);
        lines.FieldByName(QStringLiteral("Yhe"))->SetAsCurrency(memberPrice);
        set("PH", TextArg(p.FieldByName(QStringLiteral("Ph"))->AsString()));
    }); }, Kind().lineEditor.insertFailureModule);
    UpdateTotals();
}

void TFrmQmYpLsCk::SgCgrkMxAfterExitEdit()
{
    TQmQuery &lines = *QryCgrkMx;
    if (!lines.Active() || lines.State() != dsEdit)
        return;
    // A cell left as it was (or whose text was refused) changes no amount.
    if (!lines.Modified()) {
        lines.Cancel();
        return;
    }
    const auto write = [&] {
        const Currency quantity = Currency::fromDouble(lines.FieldByName(QStringLiteral("SL"))->AsFloat());
        const Currency price = lines.FieldByName(QStringLiteral("Lsj"))->AsCurrency();
        const Currency cost = lines.FieldByName(QStringLiteral("Gjj"))->AsCurrency();
        const Currency amount = price * quantity;
        lines.FieldByName(QStringLiteral("Lse"))->SetAsCurrency(amount);
        lines.FieldByName(QStringLiteral("Gje"))->SetAsCurrency(cost * quantity);
        const bool member = IsMemberSale();
        lines.FieldByName(QStringLiteral("Yhj"))->SetAsCurrency(member ? MemberPrice(price, VnHykhBl) : price);
        lines.FieldByName(QStringLiteral("Yhe"))->SetAsCurrency(member ? MemberPrice(amount, VnHykhBl) : amount);
    };
    // A failure is told as the line editor tells it. The line then shows what
    // is stored, not what was typed: trying again means typing it again.
    try {
        Life().WriteLines(
            [&] { PostBillLine(Kind(), BillNo(), QmLinesOf::NewBill, lines, QmLineWrite::Update, write); });
    } catch (const EQmBase &e) {
        ReportSaveFailure(Kind().lineEditor.updateFailureModule, ErrSepPlain, e.message());
    }
    UpdateTotals();
}

void TFrmQmYpLsCk::RepriceLines()
{
    if (!HasLines())
        return;
    Life().WriteLines([this] { repriceStoredLines(); });
}

void TFrmQmYpLsCk::repriceStoredLines()
{
    TQmQuery &lines = *QryCgrkMx;
    const int current = lines.RecNo();
    const bool member = CustomerKind() != CustomerWalkIn;
    lines.DisableControls();
    const auto enable = qScopeGuard([&lines] { lines.EnableControls(); });
    try {
        WriteShownLines(Kind(), BillNo(), lines, [&] {
            // Every line or none: a sale never holds lines priced for both kinds.
            QmTransaction tx;
            CheckLinesWritable(Kind(), BillNo(), QmLinesOf::NewBill);
            for (lines.First(); !lines.Eof(); lines.Next()) {
                const Currency quantity = Currency::fromDouble(lines.FieldByName(QStringLiteral("SL"))->AsFloat());
                const Currency price = lines.FieldByName(QStringLiteral("Lsj"))->AsCurrency();
                lines.Edit();
                lines.FieldByName(QStringLiteral("Yhj"))->SetAsCurrency(member ? MemberPrice(price, VnHykhBl) : price);
                lines.FieldByName(QStringLiteral("Yhe"))->SetAsCurrency(member ? MemberAmount(quantity, price, VnHykhBl)
                                                                                : price * quantity);
                lines.Post();
            }
            tx.commit();
        });
    } catch (...) {
        QmGuarded([this] { UpdateTotals(); });
        throw;
    }
    lines.SetRecNo(current);
    UpdateTotals();
}

void TFrmQmYpLsCk::focusFindBox()
{
    Pane->FocusFindBox();
}

void TFrmQmYpLsCk::finishLineEdit(QWidget *focusTo)
{
    if (focusTo && focusTo->isVisible() && focusTo->isEnabled())
        focusTo->setFocus();
    if (SgCgrkMx->EditMode())
        SgCgrkMx->SetEditMode(false);
    if (QryCgrkMx->Active() && QryCgrkMx->State() == dsEdit)
        SgCgrkMxAfterExitEdit();
}

void TFrmQmYpLsCk::ActModExecute()
{
    finishLineEdit(BtnDel);
    if (!HasLines())
        return;
    SaleCustomerKind = CustomerKind();
    Life().WriteLines([this] { CreateEditor()->EditLine(QStringLiteral("Mod"), QryCgrkMx, 0, BillNo(), QryYp); });
    UpdateTotals();
}

void TFrmQmYpLsCk::ActdelExecute()
{
    finishLineEdit(nullptr);
    if (!HasLines())
        return;
    try {
        Life().WriteLines([this] { DeleteBillLine(Kind(), BillNo(), QmLinesOf::NewBill, *QryCgrkMx); });
    } catch (...) {
        QmGuarded([this] { UpdateTotals(); });
        throw;
    }
    UpdateTotals();
}

// ---- customer and member ---------------------------------------------------------

void TFrmQmYpLsCk::edKhXzChange()
{
    finishLineEdit(nullptr);
    const bool member = IsMemberSale();
    LbHyBh->setVisible(member);
    m_memberPanel->setVisible(member);
    if (!member)
        Lbhint1->clear();
    UpdateTotals();
    RepriceLines();
}

void TFrmQmYpLsCk::EdHyBhChange()
{
    const QString number = EdHyBh->text();
    if (number.size() != 4) {
        Lbhint1->clear();
        return;
    }
    const QString name = GetFieldStr(QStringLiteral("Select Fname from T2_YphyGl where FHybh=?"), {TextArg(number)});
    Lbhint1->setText(u'(' + name + u')');
}

void TFrmQmYpLsCk::ActhyXzExecute()
{
    // A cancelled pick leaves the number as it was.
    if (IsMemberSale())
        PickedMemberNo = EdHyBh->text();
    ShowHyXz();
    EdHyBh->setText(PickedMemberNo);
}

void TFrmQmYpLsCk::ActYpQyDjExecute()
{
    // The shortage is the product's, whichever batch the pane shows.
    if (Pane->HasRows())
        ShowYpQyDjEd(QryYp->FieldByName(QStringLiteral("FSPID"))->AsString());
}

// ---- saving, abandoning, closing -------------------------------------------------

void TFrmQmYpLsCk::ActsaveExecute()
{
    const auto next = qScopeGuard([this] { focusFindBox(); });
    finishLineEdit(BtnSave);
    if (!HasLines())
        return;
    if (IsMemberSale() && EdHyBh->text().trimmed().isEmpty()
        && AskYesNo(QStringLiteral("您选择了会员销售，没有指定会员姓名，是否指定会员?")))
        ActhyXzExecute();
    SaleDueText = zcb->text();
    const int choice = TFrmQmModal::Create<TFrmQmSaveXs>(this)->ShowAndFree();
    if (choice == SaveAndPrint || choice == SaveNoPrint || choice == SaveAndPreview)
        saveAndPrint(choice);
}

void TFrmQmYpLsCk::saveAndPrint(int choice)
{
    const QString billNo = BillNo();
    const bool printing = choice != SaveNoPrint;
    const QString file = printing ? GetPrintFile(Kind().reportId) : QString();
    QmLoadingGuard loading(printing ? QStringLiteral("正在加载页面,请稍候...") : QStringLiteral("正在保存数据,请稍候..."),
                           300);
    // The next sale's number and lists are read in the sale's own
    // transaction: one commit for both. Should that part fail, the sale is
    // saved all the same and the next sale is prepared as after any save.
    const QmSaleInput sale = SaleInput();
    NextSale next;
    bool nextPrepared = false;
    const auto prepareNext = [&] {
        next.salespeople = GetStringList(SalespeopleSql);
        next.settlements = GetStringList(SettlementsSql);
        next.billNo = NewBillNo(Kind().billNoTable, QStringLiteral("DJLS"), Kind().prefix);
    };
    // A failed save has been reported (another workstation holding the
    // database: offered again); the sale stays on screen to be saved again
    // or abandoned, and nothing prints.
    if (!Life().SaveWrite([&] { WriteSale(sale, prepareNext, &nextPrepared); }, SaleSaveModule))
        return;
    startNextSale(nextPrepared ? &next : nullptr);
    // The stock the sale took shows at once: only its batches are read
    // again, the pane stays where the cashier left it. The sale is saved
    // whatever happens here, and is printed.
    QmGuarded([&] { RefreshSalePane(*QryYp, billNo); });
    ShowRecordCount();
    if (!printing)
        return;
    if (file.isEmpty()) {
        loading.hide();
        ShowInfo(NoDefaultPrintMessage);
        return;
    }
    PrintSavedBill(windowTitle(), Kind(), billNo, file, choice == SaveAndPreview, Kind().picker.reportLinesSql);
}

void TFrmQmYpLsCk::ActNewDjExecute()
{
    const auto next = qScopeGuard([this] { focusFindBox(); });
    // Without a sale there is nothing to give up: a number is drawn.
    if (BillNo().isEmpty()) {
        DrawBillNo();
        return;
    }
    if (!AskYesNo(QStringLiteral("你要放弃当前单据吗？")))
        return;
    // Not deleted, the sale stays on screen as it is stored.
    if (!Life().SaveWrite([this] { DeleteBillLines(Kind(), BillNo()); }, windowTitle()))
        return;
    StartNextSale();
}

void TFrmQmYpLsCk::ActPrintHisExecute()
{
    QString billNo;
    ShowYpLsCkModal(QStringLiteral("2"), billNo);
}

bool TFrmQmYpLsCk::FormCloseQuery()
{
    if (!HasLines())
        return true;
    switch (AskYesNoCancel(QStringLiteral("数据已修改，是否保存？"), true)) {
    case IdYes:
        ActsaveExecute();
        return false;
    case IdNo:
        return Life().CloseWrite([this] { DeleteBillLines(Kind(), BillNo()); }, windowTitle());
    default:
        return false;
    }
}

// ---- showing and keys --------------------------------------------------------------

void TFrmQmYpLsCk::PrepareShow()
{
    TFrmQmBillEntry::PrepareShow();
    const int cost = SgYp->IndexOfFieldName(QStringLiteral("NewCbj"));
    if (cost >= 0)
        SgYp->Columns()->Items(cost)->setVisible(VnShowCbj);
    Lbhint->clear();
}

bool TFrmQmYpLsCk::FormKeyPress(QKeyEvent *event)
{
    const bool used = TFrmQmBillEntry::FormKeyPress(event);
    // "(" moves the pane on from wherever the cashier types, and is typed too.
    if (!used && event->text() == QLatin1String("(")) {
        QmGuarded([this] {
            if (Pane->HasRows() && QryYp->RecNo() < QryYp->RecordCount())
                QryYp->Next();
        });
    }
    return used;
}
