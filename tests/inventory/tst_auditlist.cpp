// The audit lists of the five audited kinds, driven through their widgets on a
// database of realistic bills: what each lists and offers by the current
// bill's state, marking one or every shown bill, deleting, saving (posting),
// the query mode, the find box, the layouts written at close, and pictures.
#include "KipDBNavigator.h"
#include "KipFindBox.h"
#include "KipGrid.h"
#include "QmBillSH.h"
#include "QmCgrkSH.h"
#include "QmCzdSH.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmLog.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmXml.h"
#include "QmYpBsSH.h"
#include "QmYpDjSH.h"
#include "QmYpPdSH.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

namespace {

// The list window with its preparation and layout saving open to the tests.
class TestList : public TFrmQmBillSH
{
public:
    // Passes the kind and the mode straight to the list window; an empty mode gives the audit list
    // and "QryMode" gives the query list, as opening_data expects.
    TestList(QmBillKindId kind, const QString &mode) : TFrmQmBillSH(kind, mode) {}
    using TFrmQmBillSH::PrepareShow;
    // SaveLayouts raises this message when it is set.
    QString layoutFailure;

protected:
    // Throws before the base saving runs, so with layoutFailure set neither layout file is written
    // and the close path sees the error. With an empty message it behaves exactly as the base
    // class.
    void SaveLayouts() override
    {
        if (!layoutFailure.isEmpty())
            throw EQmError(layoutFailure);
        // Reached only when no failure is asked for.
        TFrmQmBillSH::SaveLayouts();
    }
};

// Prepared and shown as its Show function does, but not modally, so a test
// can go on driving it; closed and freed at the end of the scope.
struct OpenList
{
    // Owned by this holder, which deletes it in the destructor. Tests use w.w where a plain
    // pointer is needed and -> for members.
    TestList *w = nullptr;
    // Window animation is switched off before creation so that the resize below is the final size.
    // PrepareShow must run before show, as the Show functions do, or the grids and buttons are not
    // set up.
    OpenList(QmBillKindId kind, const QString &mode = {}, QSize size = QSize(1280, 800))
    {
        vnAnimateForm = false;   // the size is the test's, not an animation's
        w = TFrmQmModal::Create<TestList>(kind, mode);
        w->PrepareShow();
        w->resize(size);
        w->show();
        // Laid out, so the grids hold as many rows as they show.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("the list window was not shown");
        // Handles the events queued by showing, so grids, buttons and focus reflect the first
        // record before the test reads them.
        QCoreApplication::processEvents();
    }
    ~OpenList()
    {
        // Closed before deletion so the close handling, including SaveLayouts, runs;
        // layoutSaveAtClose relies on this happening at the end of its inner scopes.
        w->close();
        delete w;
    }
    TestList *operator->() const { return w; }
};

// A catalogue product: id is used both as the line's SPID and as the catalogue's Fspid; cost and
// retail are unit prices.
struct Product
{
    qint64 id;
    const char *name;
    const char *spec;
    double cost;
    double retail;
};
// Seven products; addBill picks from them modulo 7, so every bill number and line index maps to
// one of them.
const Product Products[] = {
    {10001, "阿莫西林胶囊", "0.25g*24粒", 8.5, 12.8},     {10002, "复方甘草片", "100片", 3.2, 5.5},
    {10003, "板蓝根颗粒", "10g*20袋", 11.6, 16.9},        {10004, "头孢克肟分散片", "0.1g*6片", 15.75, 24.0},
    {10005, "维生素C片", "0.1g*100片", 2.1, 3.5},          {10006, "感冒灵颗粒", "10g*9袋", 9.8, 14.5},
    {10007, "布洛芬缓释胶囊", "0.3g*20粒", 12.4, 19.8},
};

// A bill number is a two-letter prefix, then "202405", the day and a four-digit serial. addBill
// reads the day from characters 8 and 9 and the serial's last digit to vary products and buyer.
struct Bill
{
    QString no;
    QString vender;
    QString state;
    int lines;
    QString batch = QString();   // the batch of every line; empty: one per product
};

// A bill of kind as its entry window writes it, with lines of the products above.
void addBill(const QmBillKind &k, const Bill &b)
{
    // Indexed by the last digit of the bill number modulo 3, e.g. ...0002 takes the third entry.
    static const QStringList people{"张明", "李芳", "王强"};
    // Running totals (quantity, cost amount, retail amount) written to the master row after the
    // lines.
    double sl = 0, gje = 0, lse = 0;
    for (int i = 0; i < b.lines; ++i) {
        const Product &p = Products[(i + b.no.right(1).toInt()) % 7];
        const double qty = 10.0 * (i + 1);
        sl += qty;
        gje += qty * p.cost;
        lse += qty * p.retail;
        // Posting takes only products of the catalogue.
        QmExec("INSERT INTO QmSpjk(Fspid, Fspmc, Fspgg) SELECT ?, ?, ? WHERE NOT EXISTS "
               "(SELECT 1 FROM QmSpjk WHERE Fspid=?)",
               {p.id, QString::fromUtf8(p.name), QString::fromUtf8(p.spec), p.id});
        // Each line gets its own row in the kind's line table with the fixed expiry, quality and
        // report texts. Without a batch the batch is "2405" plus the product id's last two digits,
        // e.g. 10003 gives 240503, so the same product shares one batch across bills.
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText, ZLQK, Jybgs) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2026.04.30', '合格', '有')")
                   .arg(k.lineTable),
               {b.no, i + 1, p.id, QString::fromUtf8(p.name), QString::fromUtf8(p.spec), qty, p.cost, qty * p.cost,
                p.retail, qty * p.retail, b.batch.isEmpty() ? QString("2405%1").arg(p.id % 100, 2, 10, QChar('0')) : b.batch});
    }
    // The master row takes the totals computed above; its date is built from the day in the
    // number, e.g. RK202405060002 gives 2024.05.06.
    QmExec(QString("INSERT INTO %1(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, '系统管理员', ?)")
               .arg(k.masterTable),
           {b.no, QString("2024.05." + b.no.mid(8, 2)), k.billText, b.vender, b.lines, sl, gje, lse,
            people[b.no.right(1).toInt() % 3], b.state});
}

// Supplier names; filters later match them by a substring, so each must contain its filter text
// and no other's.
const QString Gk = QStringLiteral("国药控股湖北有限公司");
const QString Jzt = QStringLiteral("九州通医药集团股份有限公司");
const QString Hr = QStringLiteral("华润医药商业集团有限公司");

// A day's bills of every state, written in an order that is not the numbers'.
QList<Bill> mixedBills(const QmBillKind &k)
{
    // Two 草稿, two 待核 and one 登帐 bill; the 登帐 one is the only bill of day 05, and a list showing
    // only unposted bills holds the other four.
    const QString p = k.prefix + "202405";
    return {{p + "060002", Jzt, "待核", 3}, {p + "060001", Gk, "草稿", 4}, {p + "050001", Hr, "登帐", 2},
            {p + "060003", Gk, "草稿", 2},  {p + "070001", Jzt, "待核", 5}};
}

// Writes in the given order, which for mixedBills is not number order, so a list that keeps
// insertion order differs from one that sorts.
void addBills(const QmBillKind &k, const QList<Bill> &bills)
{
    for (const Bill &b : bills)
        addBill(k, b);
}

// Reads the state from the master table itself, not through the window's dataset, so it shows what
// an action actually stored.
QString storedState(const QmBillKind &k, const QString &billNo)
{
    return row(QString("SELECT State FROM %1 WHERE DjID=?").arg(k.masterTable), {billNo}).value(0).toString();
}

// The bills a list shows, in its order, as "number state".
QStringList listed(const TFrmQmBillSH *w)
{
    // Records are numbered from 1 to RecordCount. When the dataset has no DjID field the loop
    // never runs and the result is empty.
    QStringList rows;
    const TQmField *no = w->QryCgrkd->FindField("DjID");
    const TQmField *state = w->QryCgrkd->FindField("State");
    for (int r = 1; no && r <= w->QryCgrkd->RecordCount(); ++r)
        rows << no->ValueAt(r).toString() + u' ' + state->ValueAt(r).toString();
    return rows;
}

// "1" for each enabled action button B0..B6.
QString enabledActions(const TFrmQmBillSH *w)
{
    // Character n stands for button Bn, e.g. "1100011" means B0, B1, B5 and B6 are enabled.
    QString s;
    for (const QPushButton *b : {w->B0, w->B1, w->B2, w->B3, w->B4, w->B5, w->B6})
        s += b->isEnabled() ? u'1' : u'0';
    return s;
}

// The controls that stay usable whatever the current bill.
bool alwaysUsable(const TFrmQmBillSH *w)
{
    // Returns false at the first disabled control; the find controls and B7 must stay enabled in
    // every state tested.
    for (const QWidget *c : std::initializer_list<const QWidget *>{w->B7, w->BtnFindAll, w->RB0, w->RB1, w->RB2,
                                                                   w->CbField, w->EdFindText, w->CBPH})
        if (!c->isEnabled())
            return false;
    return true;
}

// Hidden columns are skipped and the rest are joined with commas in column order, the form
// columns_data writes.
QString visibleCaptions(const TKipGrid *grid)
{
    QStringList captions;
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if (grid->Columns()->Items(i)->Visible())
            captions << grid->Columns()->Items(i)->Caption();
    return captions.join(u',');
}

// setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
// window's reaction to a user choice. QVERIFY here leaves only this helper when the caption is
// missing.
void chooseFindField(TFrmQmBillSH *w, const QString &caption)
{
    const int index = w->CbField->findText(caption);
    QVERIFY(index >= 0);
    w->CbField->setCurrentIndex(index);
    Q_EMIT w->CbField->activated(index);
}

// The field is chosen and filter mode switched on before the text is set, so the text change
// filters instead of locating.
void filterBy(TFrmQmBillSH *w, const QString &caption, const QString &text)
{
    chooseFindField(w, caption);
    w->CBPH->setChecked(true);
    w->EdFindText->setText(text);
}

// Each log line starts with a stamp as long as LogStamp(); cutting that many characters leaves the
// module and reason text for exact comparison.
QStringList loggedModules()
{
    QStringList lines;
    for (const QString &l : errorLogLines())
        lines << l.mid(LogStamp().size());
    return lines;
}

// Counts help rows matching both page code and title; help() expects exactly one.
int helpRows(const QString &pageId, const QString &title)
{
    return row("SELECT count(*) FROM QmHelp WHERE FCode=? AND FType=?", {pageId, title}).value(0).toInt();
}

// Only kinds that have an audit list get a row, named after their audit class.
void addKindRows()
{
    QTest::addColumn<QmBillKindId>("kind");
    for (const QmBillKind &k : BillKinds())
        if (k.auditList.exists())
            QTest::addRow("%s", qPrintable(k.auditClass)) << k.id;
}

} // namespace

// Needed so QmBillKindId can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(QmBillKindId)

class TstAuditList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- opening and listing ----------------------------------------------------------

    void opening_data()
    {
        // One row per kind and mode; bills lists only the serial part, cut from each listed number
        // after the prefix and "202405".
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("bills");   // suffixes of the numbers, in the list's order
        QTest::addColumn<QStringList>("shown");   // objectNames of the buttons shown
        // The audit list shows all action buttons; the query list only the filter button, B5 and
        // B7.
        const QStringList audit{"BtnFindAll", "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7"};
        const QStringList query{"BtnFindAll", "B5", "B7"};
        // The purchase list orders by number, newest first.
        QTest::newRow("purchase") << QmBillKindId::Cgrk << "" << "采购入库单审核"
                                  << QStringList{"070001", "060003", "060002", "060001"} << audit;
        // Query mode also lists the 登帐 bill of day 05, so it holds five bills against the audit
        // list's four.
        QTest::newRow("purchase query") << QmBillKindId::Cgrk << "QryMode" << "采购入库查询"
                                        << QStringList{"070001", "060003", "060002", "060001", "050001"} << query;
        // Kinds without a list order are compared sorted, so the order of these lists matters only
        // for the purchase kind.
        const QStringList asStored{"060001", "060002", "060003", "070001"};
        const QStringList allAsStored{"050001", "060001", "060002", "060003", "070001"};
        QTest::newRow("initial stock") << QmBillKindId::Czd << "" << "库存初装单审核" << asStored << audit;
        QTest::newRow("initial stock query") << QmBillKindId::Czd << "QryMode" << "库存初装单查询" << allAsStored << query;
        QTest::newRow("loss") << QmBillKindId::YpBs << "" << "库存报损单审核" << asStored << audit;
        QTest::newRow("loss query") << QmBillKindId::YpBs << "QryMode" << "库存报损审核与查询" << allAsStored << query;
        QTest::newRow("count") << QmBillKindId::YpPd << "" << "库存盘点单审核" << asStored << audit;
        QTest::newRow("count query") << QmBillKindId::YpPd << "QryMode" << "库存盘点单查询" << allAsStored << query;
        QTest::newRow("price change") << QmBillKindId::YpDj << "" << "库存调价单审核" << asStored << audit;
        QTest::newRow("price change query") << QmBillKindId::YpDj << "QryMode" << "库存调价单查询" << allAsStored
                                            << query;
    }
    // Checks title, list mode (1 audit, 2 query), the matching radio button, the bills listed, the
    // visible buttons and the initial focus on the find text.
    void opening()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, mode);
        QFETCH(QString, caption);
        QFETCH(QStringList, bills);
        QFETCH(QStringList, shown);
        QmTestFixture fx;
        const QmBillKind &k = BillKind(kind);
        addBills(k, mixedBills(k));
        OpenList w(kind, mode);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->ListMode(), mode.isEmpty() ? 1 : 2);
        QVERIFY((mode.isEmpty() ? w->RB1 : w->RB2)->isChecked());
        QStringList numbers;
        // E.g. "RK202405060002 待核" gives "060002": six characters starting after the prefix and
        // the six date digits.
        for (const QString &r : listed(w.w))
            numbers << r.mid(k.prefix.size() + 6, 6);
        // Without an order the database's order is no promise.
        if (k.auditList.listOrder.isEmpty()) {
            numbers.sort();
            bills.sort();
        }
        QCOMPARE(numbers, bills);
        QStringList visible;
        for (QPushButton *b : {w->BtnFindAll, w->B0, w->B1, w->B2, w->B3, w->B4, w->B5, w->B6, w->B7})
            if (!b->isHidden())
                visible << b->objectName();
        QCOMPARE(visible, shown);
        // The find text must have focus after showing, so typing searches at once.
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->EdFindText));
        QVERIFY(alwaysUsable(w.w));
    }

    // The radio buttons choose what is listed, also from an empty list.
    void radioButtons()
    {
        // The window opens on an empty database and bills are added afterwards, so the counts
        // below show each radio click reads the database again.
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::YpBs);
        OpenList w(k.id);
        QVERIFY(listed(w.w).isEmpty());
        addBills(k, mixedBills(k));
        w->RB0->click();
        // RB0 lists only the posted bill.
        QCOMPARE(listed(w.w), QStringList{"BS202405050001 登帐"});
        // 已审 leaves only 刷新.
        QCOMPARE(enabledActions(w.w), QString("0000010"));
        // RB2 lists every bill and RB1 the four not yet posted.
        w->RB2->click();
        QCOMPARE(listed(w.w).size(), 5);
        w->RB1->click();
        QCOMPARE(listed(w.w).size(), 4);
    }

    // The actions follow the state of the current bill.
    void buttonsByState_data()
    {
        // Five rows per kind with an audit list; enabled is the B0..B6 string of enabledActions.
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("state");      // of the one bill listed; empty: no bill
        QTest::addColumn<QString>("enabled");    // B0..B6
        for (const QmBillKind &k : BillKinds()) {
            if (!k.auditList.exists())
                continue;
            const QByteArray name = k.auditClass.toLatin1();   // alive for the rows below
            const char *c = name.constData();
            QTest::addRow("%s draft", c) << k.id << "草稿" << "1100011";
            QTest::addRow("%s marked", c) << k.id << "待核" << "0011111";
            QTest::addRow("%s posted", c) << k.id << "登帐" << "0000010";
            // A state text outside the three known ones enables no action, as does an empty list.
            QTest::addRow("%s other text", c) << k.id << "作废" << "0000000";
            QTest::addRow("%s empty list", c) << k.id << "" << "0000000";
        }
    }
    // One bill with two lines is written, RB2 lists it whatever its state, and the lines grid must
    // then hold its two lines, or none for an empty list.
    void buttonsByState()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, state);
        QFETCH(QString, enabled);
        QmTestFixture fx;
        const QmBillKind &k = BillKind(kind);
        if (!state.isEmpty())
            addBill(k, {k.prefix + "202405060001", Gk, state, 2});
        OpenList w(kind);
        w->RB2->click();
        QCOMPARE(enabledActions(w.w), enabled);
        QVERIFY(alwaysUsable(w.w));
        QCOMPARE(w->QryCgrkdMx->RecordCount(), state.isEmpty() ? 0 : 2);
    }

    // Query mode keeps its hidden buttons hidden whatever the bill.
    void queryModeOffersNoAudit()
    {
        // Every bill is made current in turn with SetRecNo, so the state-driven button update runs
        // once per bill, including the 登帐 one.
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addBills(k, mixedBills(k));
        OpenList w(k.id, "QryMode");
        for (int r = 1; r <= w->QryCgrkd->RecordCount(); ++r) {
            w->QryCgrkd->SetRecNo(r);
            for (QPushButton *b : {w->B0, w->B1, w->B2, w->B3, w->B4, w->B6})
                QVERIFY2(b->isHidden(), qPrintable(b->objectName()));
            // B5 stays enabled on every bill in query mode.
            QCOMPARE(w->B5->isEnabled(), true);
        }
    }

    // The lines grid shows the lines of the current bill, formatted as the kind says.
    void linesFollowTheBill_data()
    {
        // Only the purchase kind formats money: three decimals for the price and two for amounts;
        // the initial stock list shows stored values unformatted.
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("sum");      // GjeSum of the first bill as shown
        QTest::addColumn<QString>("price");    // Gjj of its first line as shown
        QTest::addColumn<QString>("amount");   // Gje of its first line as shown
        QTest::newRow("purchase: money formatted") << QmBillKindId::Cgrk << "3000.00" << "15.750" << "157.50";
        QTest::newRow("initial stock: as stored") << QmBillKindId::Czd << "3000" << "15.75" << "157.5";
    }
    void linesFollowTheBill()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, sum);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        // The two bills are written serial 3 first, and GjeSum is forced to 3000 so the sum's
        // display text is predictable.
        QmTestFixture fx;
        const QmBillKind &k = BillKind(kind);
        addBill(k, {k.prefix + "202405060003", Gk, "草稿", 2});
        addBill(k, {k.prefix + "202405060001", Jzt, "草稿", 3});
        QmExec(QString("UPDATE %1 SET GjeSum=3000").arg(k.masterTable));
        OpenList w(kind);
        // The first bill shown is 060003 with two lines; its first line is product 10004 at 15.75,
        // 10 units, 157.5.
        QCOMPARE(w->QryCgrkdMx->RecordCount(), 2);
        QCOMPARE(w->QryCgrkd->FieldByName("GjeSum")->DisplayText(), sum);
        QCOMPARE(w->QryCgrkdMx->FieldByName("Fspmc")->AsString(), QString("头孢克肟分散片"));
        QCOMPARE(w->QryCgrkdMx->FieldByName("Gjj")->DisplayText(), price);
        QCOMPARE(w->QryCgrkdMx->FieldByName("Gje")->DisplayText(), amount);
        // The navigator's next button moves to 060001, and the lines grid follows with its three
        // lines.
        w->DBNext->BtnNext->click();
        QCOMPARE(w->QryCgrkdMx->RecordCount(), 3);
        QCOMPARE(w->QryCgrkdMx->FieldByName("DjID")->AsString(), k.prefix + "202405060001");
    }

    // Captions and hidden columns per kind, and the shipped layout files
    // matching the grids item by item (widths are applied by position).
    void columns_data()
    {
        // Expected visible captions per grid and the title colour of both grids.
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("bills");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QColor>("title");
        // Every kind shares the leading and trailing master captions; only the middle differs.
        const QString start = "单据编号,日期,单据类型,供货商,笔数,";
        const QString end = ",操作员,审核员,单据状态,备注";
        const QString line = "序号,商品ID,商品名称,商品规格,";
        // The purchase grids use a light grey title colour; the other kinds use white.
        const QColor grey(246, 246, 246);
        QTest::newRow("purchase") << QmBillKindId::Cgrk << start + "总数量,购进额,零售额,采购员" + end
                                  << line + "数量,购价价,购价额,零售价,零售额,批号,有效期,质量情况,检验报告" << grey;
        QTest::newRow("initial stock") << QmBillKindId::Czd << start + "总数量,成本额,零售额,初装员" + end
                                       << line + "数量,成本价,成本额,零售价,零售额,批号,有效期,质量情况,检验报告"
                                       << QColor(Qt::white);
        QTest::newRow("loss") << QmBillKindId::YpBs << start + "总数量,报损员" + end
                              << line + "数量,批号,质量情况,检验报告" << QColor(Qt::white);
        QTest::newRow("count") << QmBillKindId::YpPd << start + "盘点员" + end << line + "盘点数量,批号"
                               << QColor(Qt::white);
        QTest::newRow("price change") << QmBillKindId::YpDj << start + "调价员" + end
                                      << line + "数量,原成本,新成本,原零售,新零售,批号" << QColor(Qt::white);
    }
    void columns()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, bills);
        QFETCH(QString, lines);
        QFETCH(QColor, title);
        // No bills are needed: columns and captions come from the window's setup, not from data.
        QmTestFixture fx;
        OpenList w(kind);
        QCOMPARE(visibleCaptions(w->SgCgrkd), bills);
        QCOMPARE(visibleCaptions(w->SgCgrkMx), lines);
        QCOMPARE(w->SgCgrkd->TitleColor(), title);
        QCOMPARE(w->SgCgrkMx->TitleColor(), title);
        const QmAuditListKind &list = BillKind(kind).auditList;
        // The CGY column is captioned with the kind's own person caption.
        QCOMPARE(w->SgCgrkd->ColumnByFieldName("CGY")->Caption(), BillKind(kind).personCaption);
        // The shipped layout's first element under the root holds a count and one item per grid
        // column; field name, caption and width must agree item by item in column order.
        for (const auto &[file, grid] : {std::pair{list.masterLayout, w->SgCgrkd}, std::pair{list.lineLayout, w->SgCgrkMx}}) {
            QFile f(QmTestFixture::shippedAppPath() + "/Qmxml/" + file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file + " is not shipped"));
            QDomDocument doc;
            QVERIFY(doc.setContent(&f));
            const QDomElement head = doc.documentElement().firstChildElement();
            QCOMPARE(head.attribute("count").toInt(), grid->Columns()->Count());
            int i = 0;
            for (QDomElement item = head.firstChildElement(); !item.isNull(); item = item.nextSiblingElement(), ++i) {
                QCOMPARE(item.attribute("fieldeng"), grid->Columns()->Items(i)->FieldName());
                QCOMPARE(item.attribute("fieldchina"), grid->Columns()->Items(i)->Caption());
                QCOMPARE(grid->Columns()->Items(i)->Width(), item.attribute("width").toInt());
            }
            // Also fails when the file has fewer items than the grid has columns.
            QCOMPARE(i, grid->Columns()->Count());
        }
    }

    // Marked bills are drawn in red.
    void markedRowsRed()
    {
        // All five bills are listed through RB2 so that both 待核 bills are present.
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::YpDj);
        addBills(k, mixedBills(k));
        OpenList w(k.id);
        w->RB2->click();
        QStringList red;
        // Rows are drawn directly with black on white as the starting colours, so only a colour
        // the grid's handler sets counts as red.
        for (int r = 1; r <= w->QryCgrkd->RecordCount(); ++r) {
            QColor text = Qt::black, back = Qt::white;
            w->SgCgrkd->OnDrawRow(w->SgCgrkd->Columns(), 0, r, text, back);
            // RecNoAtRow maps the grid row to a 1-based record number, while listed is 0-based,
            // hence the -1.
            if (text == QColor(Qt::red))
                red << listed(w.w).value(w->SgCgrkd->RecNoAtRow(r) - 1);
        }
        QCOMPARE(red, (QStringList{"DJ202405060002 待核", "DJ202405070001 待核"}));
    }

    // ---- marking -------------------------------------------------------------------------

    void markOne()
    {
        // 060003 is a draft, so B0 (mark) and B1 are enabled before the click.
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addBills(k, mixedBills(k));
        OpenList w(k.id);
        w->QryCgrkd->Locate("DjID", "RK202405060003");
        QCOMPARE(enabledActions(w.w), QString("1100011"));
        // Marking stores 待核 and B2 then sets it back to 草稿; both states belong to the unposted
        // list, so it keeps four bills throughout.
        w->B0->click();
        QCOMPARE(storedState(k, "RK202405060003"), QString("待核"));
        // Still listed, still current, and the buttons switched at once.
        QCOMPARE(w->QryCgrkd->FieldByName("DjID")->AsString(), QString("RK202405060003"));
        QCOMPARE(w->QryCgrkd->FieldByName("State")->AsString(), QString("待核"));
        QCOMPARE(enabledActions(w.w), QString("0011111"));
        w->B2->click();
        QCOMPARE(storedState(k, "RK202405060003"), QString("草稿"));
        QCOMPARE(enabledActions(w.w), QString("1100011"));
        QCOMPARE(listed(w.w).size(), 4);
    }

    // A bill posted from another workstation after the list was read is not
    // marked again, and the list read again no longer holds it.
    void markStaleBill()
    {
        // The list is read first, then the state is changed straight in T2_Czd behind the window's
        // back.
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Czd);
        addBills(k, mixedBills(k));
        OpenList w(k.id);
        w->QryCgrkd->Locate("DjID", "CZ202405060001");
        QmExec("UPDATE T2_Czd SET State='登帐' WHERE DjID='CZ202405060001'");
        // The click must leave the stored 登帐 untouched; the list read again drops the bill,
        // leaving three.
        w->B0->click();
        QCOMPARE(storedState(k, "CZ202405060001"), QString("登帐"));
        QCOMPARE(listed(w.w).size(), 3);
        QVERIFY(!listed(w.w).contains("CZ202405060001 草稿"));
    }

    // 全核, 全弃 and 保存 act on the bills the find box lets through, then the
    // list stands on its first row.
    void actOnShownBills_data()
    {
        // button is the objectName of the action clicked; after holds the stored states of the
        // four mixedBills bills of days 06 and 07.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("after");   // stored states of 060001, 060002, 060003, 070001
        // Stored before: 060001 草稿 国药, 060002 待核 九州通, 060003 草稿 国药, 070001 待核 九州通;
        // the filter shows 国药 (全核) or 九州通 (全弃, 保存).
        QTest::newRow("全核") << "B1" << QStringList{"待核", "待核", "待核", "待核"};
        QTest::newRow("全弃") << "B3" << QStringList{"草稿", "草稿", "草稿", "草稿"};
        QTest::newRow("保存") << "B4" << QStringList{"草稿", "登帐", "草稿", "登帐"};
    }
    void actOnShownBills()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, after);
        // Scripted messages record any box shown; none may appear.
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        QList<Bill> bills = mixedBills(k);
        // One more bill of each state for the other supplier, which the filter hides.
        bills << Bill{"RK202405080001", Hr, "草稿", 1} << Bill{"RK202405080002", Hr, "待核", 1};
        addBills(k, bills);
        // The filter leaves exactly two bills; the cursor is moved to the last one so the check
        // below shows the list goes back to its first row.
        OpenList w(k.id);
        filterBy(w.w, "供货商", button == "B1" ? "国药" : "九州通");
        QCOMPARE(w->CBPH->text(), QString("过滤模式"));
        QCOMPARE(listed(w.w).size(), 2);
        w->QryCgrkd->Last();
        w->findChild<QPushButton *>(button)->click();
        QStringList now;
        for (const char *no : {"060001", "060002", "060003", "070001"})
            now << storedState(k, "RK202405" + QString(no));
        QCOMPARE(now, after);
        // The two extra bills are hidden by the filter and keep their states, so only shown bills
        // are acted on.
        QCOMPARE(storedState(k, "RK202405080001"), QString("草稿"));
        QCOMPARE(storedState(k, "RK202405080002"), QString("待核"));
        // Posted bills leave the 未审 list; the others stay, from the first row.
        QCOMPARE(w->QryCgrkd->RecNo(), button == "B4" ? 0 : 1);
        QVERIFY(msgs.shown.isEmpty());
    }

    // ---- saving ----------------------------------------------------------------------------

    void saveMarkedBills()
    {
        // No filter is set, so B4 posts both 待核 bills.
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addBills(k, mixedBills(k));
        OpenList w(k.id);
        w->B4->click();
        QCOMPARE(storedState(k, "RK202405060002"), QString("登帐"));
        QCOMPARE(storedState(k, "RK202405070001"), QString("登帐"));
        // 3 + 5 lines of five batches went into stock, the older bill first.
        QCOMPARE(row("SELECT count(*) FROM T3_Spk").value(0).toInt(), 5);
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=10003").value(0).toDouble(), 30.0);
        // Read again: the 未审 list holds the two drafts.
        QCOMPARE(listed(w.w), (QStringList{"RK202405060003 草稿", "RK202405060001 草稿"}));
        QVERIFY(msgs.shown.isEmpty());
        QVERIFY(errorLogLines().isEmpty());
    }

    void saveFailureChangesNothing()
    {
        // The first bill posts normally but every line of the second carries the batch LOCKED,
        // which the trigger refuses on insertion into the stock table.
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addBill(k, {"RK202405060001", Gk, "待核", 2});
        addBill(k, {"RK202405060002", Jzt, "待核", 3, "LOCKED"});
        QmExec("CREATE TRIGGER locked BEFORE INSERT ON T3_Spk WHEN NEW.PH='LOCKED' "
               "BEGIN SELECT RAISE(ABORT, '批号已被锁定'); END");
        // Taken before the window opens: the whole stock table and the catalogue's price columns,
        // compared after the failed save.
        const QString before = snapshot({"SELECT * FROM T3_Spk", "SELECT Fspid, Fzhjj, FLsj, Fjqj FROM QmSpjk"});
        OpenList w(k.id);
        w->B4->click();
        // Both bills stay 待核 and the stock and catalogue are unchanged, so the first bill's
        // posting did not stay either.
        QCOMPARE(listed(w.w), (QStringList{"RK202405060002 待核", "RK202405060001 待核"}));
        QCOMPARE(storedState(k, "RK202405060001"), QString("待核"));
        QCOMPARE(snapshot({"SELECT * FROM T3_Spk", "SELECT Fspid, Fzhjj, FLsj, Fjqj FROM QmSpjk"}), before);
        // One warning box and one log line naming the module and the trigger's reason are
        // expected, and no transaction may remain open.
        QCOMPARE(msgs.texts(QmMsgKind::Warning).size(), 1);
        QVERIFY(msgs.texts(QmMsgKind::Warning).constFirst().startsWith("操作不成功,存在原因：\n"));
        const QStringList log = loggedModules();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.constFirst().startsWith("模块：采购入库单审核  错误原因： ") && log.constFirst().contains("批号已被锁定"),
                 qPrintable(log.constFirst()));
        QVERIFY(!InTransaction());
    }

    // ---- deleting --------------------------------------------------------------------------

    void deleteBill_data()
    {
        // answer is the reply scripted for the confirmation; stored is "master rows/lines" of
        // PD202405060001 afterwards.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("refuse");     // the database refuses to delete the master row
        QTest::addColumn<QString>("stored");  // master rows / lines of the bill afterwards
        QTest::addColumn<int>("listedAfter");
        QTest::newRow("no") << IdNo << false << "1/4" << 4;
        // Deleting removes the master row and its four lines and leaves three bills listed.
        QTest::newRow("yes") << IdYes << false << "0/0" << 3;
        // When the database refuses, the lines stay too and one error reaches the fixture.
        QTest::newRow("yes, refused by the database") << IdYes << true << "1/4" << 4;
    }
    void deleteBill()
    {
        QFETCH(int, answer);
        QFETCH(bool, refuse);
        QFETCH(QString, stored);
        QFETCH(int, listedAfter);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        const QmBillKind &k = BillKind(QmBillKindId::YpPd);
        addBills(k, mixedBills(k));
        if (refuse)
            QmExec("CREATE TRIGGER keep BEFORE DELETE ON T2_YpPd BEGIN SELECT RAISE(ABORT, '单据正在使用'); END");
        OpenList w(k.id);
        w->QryCgrkd->Locate("DjID", "PD202405060001");
        // The reply is set before the click because the question box is modal.
        msgs.answer(answer);
        w->B6->click();
        QCOMPARE(msgs.texts(QmMsgKind::Question), QStringList{"确认要删除吗？"});
        const QString left =
            row("SELECT count(*) FROM T2_YpPd WHERE DjID='PD202405060001'").value(0).toString() + u'/'
            + row("SELECT count(*) FROM T2_YpPdMx WHERE DjID='PD202405060001'").value(0).toString();
        QCOMPARE(left, stored);
        QCOMPARE(listed(w.w).size(), listedAfter);
        QCOMPARE(fx.errors.size(), refuse ? 1 : 0);
        if (refuse)
            QVERIFY(fx.errors.constFirst().contains("单据正在使用"));
        // mixedBills writes 3+4+2+2+5 = 16 lines in all; only a completed delete removes the four
        // lines of 060001.
        QCOMPARE(row("SELECT count(*) FROM T2_YpPdMx").value(0).toInt(), 3 + 4 + 2 + 2 + 5 - (stored == "0/0" ? 4 : 0));
    }

    // ---- the find box and the filter dialog -----------------------------------------

    void findBox()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addBills(k, mixedBills(k));
        // Query mode lists all five bills so locating has every bill to choose from.
        OpenList w(k.id, "QryMode");
        QCOMPARE(w->CBPH->text(), QString("定位模式(&Q)"));
        // The find field offers one entry per bill grid column.
        QCOMPARE(w->CbField->count(), w->SgCgrkd->Columns()->Count());
        // Locate: the first bill (in the chosen field's order) beginning with the text.
        chooseFindField(w.w, "单据编号");
        // The prefix matches 060001, 060002 and 060003, and the first in number order becomes
        // current; locating filters nothing, so five bills stay listed.
        w->EdFindText->setText("RK2024050600");
        QCOMPARE(w->QryCgrkd->FieldByName("DjID")->AsString(), QString("RK202405060001"));
        QCOMPARE(listed(w.w).size(), 5);
        // The mode box caption carries an accelerator only before it is first toggled.
        w->CBPH->setChecked(true);
        QCOMPARE(w->CBPH->text(), QString("过滤模式"));
        w->CBPH->setChecked(false);
        QCOMPARE(w->CBPH->text(), QString("定位模式"));

        // The filter dialog opens over the bill grid with the columns in their own order.
        chooseFindField(w.w, "供货商");
        QCOMPARE(w->SgCgrkd->Columns()->Items(0)->FieldName(), QString("Vender"));
        QString dialog;
        // The callback handed to OnNextModal sees the next modal dialog and records its title.
        OnNextModal([&](QDialog *d) { dialog = d->windowTitle(); });
        w->BtnFindAll->click();
        QCOMPARE(dialog, QString("筛选对话框"));
        // After the filter dialog the find field goes back to the first entry and the number
        // column returns to the front.
        QCOMPARE(w->CbField->currentIndex(), 0);
        QCOMPARE(w->SgCgrkd->Columns()->Items(0)->FieldName(), QString("DjID"));
    }

    // ---- help, closing and the Show functions ---------------------------------------

    void help_data()
    {
        // page is the help code and title the help title the kind must have exactly one row for.
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("purchase") << QmBillKindId::Cgrk << "103" << "采购入库单审核";
        QTest::newRow("initial stock") << QmBillKindId::Czd << "118" << "初装审核与查询";
        QTest::newRow("loss") << QmBillKindId::YpBs << "121" << "库存报损审核与查询";
        QTest::newRow("count") << QmBillKindId::YpPd << "123" << "库存盘点单审核与查询";
        QTest::newRow("price change") << QmBillKindId::YpDj << "125" << "药品调价单审核与查询";
    }
    void help()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, page);
        QFETCH(QString, title);
        QmTestFixture fx;
        OpenList w(kind);
        bool helpShown = false;
        // F1 pressed in the find text must open a modal window; the list stays visible after it.
        OnNextModal([&](QDialog *) { helpShown = true; });
        QTest::keyClick(w->EdFindText, Qt::Key_F1);
        QVERIFY(helpShown);
        QCOMPARE(helpRows(page, title), 1);
        QVERIFY(w->isVisible());
    }

    // At close both layouts are written; a failure is logged by the purchase
    // and loss lists and shown by the default error box by the others, and
    // the list closes either way.
    void layoutSaveAtClose_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<bool>("logged");
        QTest::newRow("purchase") << QmBillKindId::Cgrk << true;
        QTest::newRow("initial stock") << QmBillKindId::Czd << false;
        QTest::newRow("loss") << QmBillKindId::YpBs << true;
        QTest::newRow("count") << QmBillKindId::YpPd << false;
        QTest::newRow("price change") << QmBillKindId::YpDj << false;
    }
    void layoutSaveAtClose()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(bool, logged);
        QmTestFixture fx;
        // The first window changes one width in each grid and is closed at the end of its scope,
        // which writes both layouts.
        const QmAuditListKind &list = BillKind(kind).auditList;
        {
            OpenList w(kind);
            w->SgCgrkd->Columns()->Items(1)->setWidth(131);
            w->SgCgrkMx->Columns()->Items(3)->setWidth(177);
        }
        QmXmlFunc bills;
        // The layout files are read back with the application's XML helper; item 1 and item 3 are
        // the columns changed above.
        bills.SetXmlFile(XmlPath + u'/' + list.masterLayout);
        bills.OpenXmlFile();
        bills.SelectItemNode(1);
        QCOMPARE(bills.NodeAttr("width"), QString("131"));
        QmXmlFunc lines;
        lines.SetXmlFile(XmlPath + u'/' + list.lineLayout);
        lines.OpenXmlFile();
        lines.SelectItemNode(3);
        QCOMPARE(lines.NodeAttr("width"), QString("177"));

        {
            OpenList w(kind);
            // The failure is raised from SaveLayouts; the window must still close.
            w->layoutFailure = "磁盘空间不足";
            w->close();
            QVERIFY(!w->isVisible());
        }
        // Logged kinds write one line naming the list's caption and the reason; the others put the
        // reason into the fixture's error list, and nothing goes to the other channel.
        const QStringList expected{"模块：记录窗口元素失败" + list.caption + ",  错误原因： 磁盘空间不足"};
        QCOMPARE(loggedModules(), logged ? expected : QStringList());
        QCOMPARE(fx.errors, logged ? QStringList() : QStringList{"磁盘空间不足"});
    }

    void noLayoutSavedWhenSwitchedOff()
    {
        QmTestFixture fx;
        // With layout saving off, the failure text set below would show up in fx.errors for this
        // kind, as layoutSaveAtClose shows; an empty list means SaveLayouts raised nothing.
        SaveGridLayouts = false;
        {
            OpenList w(QmBillKindId::Czd);
            w->SgCgrkd->Columns()->Items(1)->setWidth(131);
            w->layoutFailure = "不应保存";
        }
        QCOMPARE(fx.errors, QStringList());
        QmXmlFunc bills;
        bills.SetXmlFile(XmlPath + "/CzdSH.xml");
        bills.OpenXmlFile();
        bills.SelectItemNode(1);
        // The width written before in the file must not be the one set in this window.
        QVERIFY(bills.NodeAttr("width") != "131");
    }

    // Each Show function opens a fresh window of its class, modally, maximised under cnFormMax.
    void showFunctions_data()
    {
        // which indexes the array of Show functions below, in the same order as the rows.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ShowCgrkSH") << 0 << "TFrmQmCgrkSH" << "QryMode" << "采购入库查询";
        QTest::newRow("ShowCzdSH") << 1 << "TFrmQmCzdSH" << "" << "库存初装单审核";
        QTest::newRow("ShowYpBsSH") << 2 << "TFrmQmYpBsSH" << "QryMode" << "库存报损审核与查询";
        QTest::newRow("ShowYpPdSH") << 3 << "TFrmQmYpPdSH" << "" << "库存盘点单审核";
        QTest::newRow("ShowYpDjSH") << 4 << "TFrmQmYpDjSH" << "QryMode" << "库存调价单查询";
    }
    void showFunctions()
    {
        QFETCH(int, which);
        QFETCH(QString, className);
        QFETCH(QString, mode);
        QFETCH(QString, caption);
        QmTestFixture fx;
        // Maximising is switched on and animation off before the Show function runs.
        cnFormMax = true;
        vnAnimateForm = false;
        // Each function takes the mode text and runs the window modally, so the checks are made
        // from inside the modal callback.
        void (*const show[])(const QString &) = {ShowCgrkSH, ShowCzdSH, ShowYpBsSH, ShowYpPdSH, ShowYpDjSH};
        QString seen;
        bool maximised = false, loadingGone = false;
        // Records class name and title, whether the dialog is maximised, and whether the loading
        // panel is already gone when the dialog is running.
        OnNextModal([&](QDialog *d) {
            seen = QString::fromLatin1(d->metaObject()->className()) + u' ' + d->windowTitle();
            maximised = d->isMaximized();
            loadingGone = LoadingPanel() == nullptr;
        });
        show[which](mode);
        QCOMPARE(seen, className + u' ' + caption);
        QVERIFY(maximised);
        QVERIFY(loadingGone);
    }

    // ---- pictures ------------------------------------------------------------------------------

    void pictures_data()
    {
        addKindRows();
    }
    void pictures()
    {
        QFETCH(QmBillKindId, kind);
        // Skipped unless a picture directory is given, so normal runs take no pictures.
        if (qEnvironmentVariable("QM_SHOT_DIR").isEmpty())
            QSKIP("pictures are taken with QM_SHOT_DIR set");
        QmTestFixture fx;
        const QmBillKind &k = BillKind(kind);
        QList<Bill> bills = mixedBills(k);
        // Twenty more bills for days 10 to 29; e.g. d = 12 gives serial 0001 of day 12, supplier
        // Hr (12 % 3 is 0), state 待核 (12 % 4 is 0) and 4 lines.
        for (int d = 10; d < 30; ++d)
            bills << Bill{k.prefix + QString("202405%1%2").arg(d).arg(d % 3 + 1, 4, 10, QChar('0')), d % 3 ? Gk : Hr,
                          d % 4 ? "草稿" : "待核", 2 + d % 5};
        addBills(k, bills);
        // The stock count and the price change have no supplier.
        if (!k.hasReversal())
            QmExec(QString("UPDATE %1 SET Vender='无'").arg(k.masterTable));
        // One picture per mode: the audit list (empty mode) and the query list, the mode text
        // ending the file name.
        for (const QString &mode : {QString(), QryModeText}) {
            OpenList w(kind, mode);
            // The same bill is made current in both modes so the pictures show it and its lines;
            // the short wait lets painting finish.
            w->QryCgrkd->Locate("DjID", QString(k.prefix + "202405070001"));
            QTest::qWait(50);
            SaveShot(w.w, "auditlist_" + k.auditClass + mode);
        }
    }
};

// Creates the application and runs every private slot of TstAuditList, each once per data row.
QTEST_MAIN(TstAuditList)
#include "tst_auditlist.moc"
