// The line editors of the five audited kinds, driven through the real dialogs
// over a fixture product and the kind's live lines query.
#include "KipEdits.h"
#include "QmBillKinds.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmLineEd.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Registers the kind enum with Qt's meta-type system, so QTest::addColumn and QFETCH can carry it
// as a data column.
Q_DECLARE_METATYPE(QmBillKindId)

namespace {

// Short names for the five audited kinds used in the data tables; the expected bill numbers show
// each kind's prefix, for example RK for the purchase row.
const QmBillKindId Cgrk = QmBillKindId::Cgrk;
const QmBillKindId Czd = QmBillKindId::Czd;
const QmBillKindId YpBs = QmBillKindId::YpBs;
const QmBillKindId YpPd = QmBillKindId::YpPd;
const QmBillKindId YpDj = QmBillKindId::YpDj;

// Pins the program clock to 10:00 on the given day, so default expiries are fixed. 2024-05-20
// gives 2026.05.20 in addDefaults, and 2024-02-29 gives 2026.02.28 in leapDayExpiry.
void fixClock(int year, int month, int day)
{
    SetQmClock([=] { return QDateTime(QDate(year, month, day), QTime(10, 0)); });
}

// One product with one batch, the quality states out of their code order, and
// two lines already in the bill.
struct Bill
{
    // Seeds product 1001 with every proposal source: Fjqj 1.2346 and FLsj 2.5 in the catalogue,
    // and cost 1.1, retail 2.3, stock 7 and expiry 2026.03.01 in the batch row. kind is declared
    // before billNo, so it is initialised first and billNo can read kind.prefix.
    explicit Bill(QmBillKindId id)
        : kind(BillKind(id))
        , billNo(kind.prefix + QStringLiteral("202405200001"))
    {
        QmExec("INSERT INTO QmSpjk(Fspid, Fspmc, Fspgg, Fjqj, FLsj) VALUES(1001, '阿莫西林胶囊', '0.25g*24粒', 1.2346, 2.5)");
        QmExec("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl, XqText) VALUES(1001, 'B20240301', 1.1, 2.3, 7, '2026.03.01')");
        // Codes go in as 2, 1, 3. addDefaults still expects the purchase editor to propose 良好, the
        // text of code 1, not the first row inserted.
        QmExec("INSERT INTO Qmzlzk(FCode, FDesc) VALUES(2, '合格'), (1, '良好'), (3, '不合格')");
        // Two lines of other products take xh 1 and 2, so a new line is expected as xh 3. stored()
        // filters on SPID 1001, so these lines never appear in it.
        for (int xh = 1; xh <= 2; ++xh) {
            QmExec(QString("INSERT INTO %1(DjID, xh, SPID, Fspmc, SL) VALUES(?, ?, ?, '其他药品', 1)").arg(kind.lineTable),
                   {billNo, xh, 2000 + xh});
        }
        // The left join gives each batch row its catalogue columns in one record. NewCbj and
        // NewLsj alias the batch cost and retail price.
        product.SetSQL("Select *, a.Cbj as NewCbj, a.Lsj as NewLsj from T3_Spk a left join QmSpjk b on a.spid = b.Fspid");
        product.Open();
        // Lines of this bill ordered by xh, so Last() after a requery lands on the
        // highest-numbered line.
        lines.SetSQL(QString("select * from %1 where DjID=? order by xh").arg(kind.lineTable), {billNo});
        lines.Open();
    }

    // A stored line of the product, made the current one of the lines query.
    void addLine(const QString &xqText = "2025.12.31", double sl = 4)
    {
        // The stored Gje 5.5 and Lse 11 differ from 4 × 1.5 = 6 and 4 × 3 = 12. This lets
        // modShowsAndUpdatesTheLine tell recomputed amounts from kept ones.
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText, ZLQK, Jybgs) "
                       "VALUES(?, 3, 1001, '阿莫西林胶囊', '0.25g*24粒', ?, 1.5, 5.5, 3, 11, 'P1', ?, '合格', 'JY-01')")
                   .arg(kind.lineTable),
               {billNo, sl, xqText});
        // Requery then Last makes the new line the current record of the lines query handed to the
        // editor.
        lines.Requery();
        lines.Last();
    }

    // The product's line as "SL|Gjj|Gje|Lsj|Lse|PH|XqText|ZLQK|Jybgs|xh|DjID|SPID|Fspmc|FSpGG"; empty when none.
    QString stored() const
    {
        QStringList texts;
        // Fields are joined in select order, so callers index them with section: 0 is SL, 2 is
        // Gje, 6 is XqText and 8 is Jybgs.
        for (const QVariant &v : row(QString("select SL, Gjj, Gje, Lsj, Lse, PH, XqText, ZLQK, Jybgs, xh, DjID, SPID, "
                                             "Fspmc, FSpGG from %1 where SPID=1001")
                                         .arg(kind.lineTable)))
            texts << v.toString();
        return texts.join('|');
    }
    int storedCount() const
    {
        // Counts every line in the table, including the two seeded ones. A fresh bill gives 2, and
        // one written line makes 3.
        return row(QString("select count(*) from %1").arg(kind.lineTable))[0].toInt();
    }

    // Runs the kind's editor; act runs while it is up (a dialog still open
    // afterwards is closed by the probe).
    void edit(const QString &mode, const std::function<void(TFrmQmLineEd *)> &act)
    {
        // The editor is created without a parent and is not deleted here; storedExpiryThatIsNoDate
        // expects it to be gone once EditLine returns.
        TFrmQmLineEd *ed = CreateLineEditor(kind.id, nullptr);
        QVERIFY(ed);
        // The probe is registered before EditLine because the dialog is shown modally from inside
        // that call. A failing QVERIFY in the lambda returns from the lambda only.
        OnNextModal([act](QDialog *d) {
            QVERIFY(ActivateWindow(d));
            act(static_cast<TFrmQmLineEd *>(d));
        });
        ed->EditLine(mode, &lines, lines.RecordCount(), billNo, &product);
    }

    // Kind description; its prefix, lineTable, id and lineEditor settings are read throughout the
    // tests.
    const QmBillKind &kind;
    QString billNo;
    TQmQuery product;
    TQmQuery lines;
};

// Tabs to edit as a person does, which selects its text, and types over it.
void retype(QLineEdit *edit, const QString &text)
{
    QWidget *window = edit->window();
    // Tabs from whatever has the focus, or from the window when nothing has, for at most 20
    // presses. Tab into a QLineEdit selects its text, so keyClicks replaces the old value instead
    // of appending.
    for (int i = 0; i < 20 && QApplication::focusWidget() != edit; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
    // Fails with the input's name when 20 Tabs never reach it, for example when that input is
    // hidden for the kind.
    QVERIFY2(edit->hasFocus(), qPrintable(edit->objectName()));
    QTest::keyClicks(edit, text);
}

// OK clicked with the mouse.
void clickOk(TFrmQmLineEd *ed)
{
    QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
}

QString shownInputs(TFrmQmLineEd *ed)
{
    QStringList names;
    // The casts give the braced list one element type; Zlqk needs none. The order matches the all
    // string in addDefaults_data.
    for (QWidget *w : {static_cast<QWidget *>(ed->Sl), static_cast<QWidget *>(ed->Gjj),
                       static_cast<QWidget *>(ed->Gje), static_cast<QWidget *>(ed->Ysj),
                       static_cast<QWidget *>(ed->Yje), static_cast<QWidget *>(ed->Ph),
                       static_cast<QWidget *>(ed->Xqtext), ed->Zlqk, static_cast<QWidget *>(ed->JyBg)}) {
        // Visibility decides, and the names joined with spaces are compared against the inputs
        // column.
        if (w->isVisible())
            names << w->objectName();
    }
    return names.join(' ');
}

QString labelOf(TFrmQmLineEd *ed, QWidget *input)
{
    // The first label buddied to input decides. A hidden label counts as none, so kinds with no
    // visible price caption yield an empty string, as in the loss-report and stock-count rows.
    for (QLabel *l : ed->findChildren<QLabel *>()) {
        if (l->buddy() == input)
            return l->isVisible() ? l->text() : QString();
    }
    return QString();
}

QString focusName(QWidget *dialog)
{
    // Empty name when nothing in the dialog has the focus.
    return dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
}

} // namespace

class TstLineEditors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // init runs before every test function; each test also sets the flag again after building its
    // QmTestFixture.
    void init() { vnAnimateForm = false; }

    void addDefaults_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("controls");   // Sl|Gjj|Gje|Ysj|Yje|Ph|Xqtext|Zlqk
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("priceLabel");
        QTest::addColumn<QString>("stored");    // after OK at once
        const QString all = "Sl Gjj Gje Ysj Yje Ph Xqtext Zlqk JyBg";
        const QString tail = "|3|%1|1001|阿莫西林胶囊|0.25g*24粒";
        // Purchase proposes quantity 1 at Fjqj 1.2346, Gje 1 × 1.2346 rounded to three decimals
        // (1.235), and retail 2.5 from FLsj. It also proposes an expiry two years after the clock
        // and the code-1 quality text.
        QTest::newRow("purchase") << Cgrk << "1|1.2346|1.235|2.5|2.5||2026.05.20|良好" << all << "购进价："
                                  << "1|1.2346|1.235|2.5|2.5||2026.05.20|良好|" + tail.arg("RK202405200001");
        // Initial stock keeps the amount unrounded at 1.2346 and leaves the quality empty.
        QTest::newRow("initial stock") << Czd << "1|1.2346|1.2346|2.5|2.5||2026.05.20|" << all << "初装价："
                                       << "1|1.2346|1.2346|2.5|2.5||2026.05.20||" + tail.arg("CZ202405200001");
        // The loss report shows only Sl, Ph, Zlqk and JyBg. The batch PH and expiry 2026.03.01
        // come from the T3_Spk row and reach the stored line even though Xqtext is hidden.
        QTest::newRow("loss report") << YpBs << "1|1.2346|1.2346|2.5|2.5|B20240301||" << "Sl Ph Zlqk JyBg" << ""
                                     << "1|1.2346|1.2346|2.5|2.5|B20240301|2026.03.01||" + tail.arg("BS202405200001");
        // Stock count proposes the book stock 7 with every price and amount 0.
        QTest::newRow("stock count") << YpPd << "7|0|0|0|0|B20240301||" << "Sl Ph Zlqk JyBg" << ""
                                     << "7|0|0|0|0|B20240301|2026.03.01||" + tail.arg("PD202405200001");
        // Price change proposes the batch cost 1.1 and retail 2.3, not the catalogue prices, and
        // captions the price input differently.
        QTest::newRow("price change") << YpDj << "1|1.1|1.1|2.3|2.3|B20240301||" << "Gjj Gje Ysj Yje Ph Zlqk JyBg"
                                      << "新成本："
                                      << "1|1.1|1.1|2.3|2.3|B20240301|2026.03.01||" + tail.arg("DJ202405200001");
    }
    void addDefaults()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, controls);
        QFETCH(QString, inputs);
        QFETCH(QString, priceLabel);
        QFETCH(QString, stored);
        QmTestFixture fx;
        vnAnimateForm = false;
        fixClock(2024, 5, 20);
        Bill bill(kind);
        QStringList shown;
        QString header, shownList, gjjLabel;
        bool closed = false, hasHistory = false;
        bill.edit("Add", [&](TFrmQmLineEd *ed) {
            // Xqtext is read only when visible, so kinds that hide it contribute an empty field to
            // the controls string.
            shown << ed->Sl->text() << ed->Gjj->text() << ed->Gje->text() << ed->Ysj->text() << ed->Yje->text()
                  << ed->Ph->text() << (ed->Xqtext->isVisible() ? ed->Xqtext->Value() : QString()) << ed->ZlqkText();
            header = QStringList{ed->EdDjid->text(), ed->EdXh->text(), ed->EdSpid->text(), ed->EDSPmc->text(),
                                 ed->Edspgg->text()}
                         .join('|');
            shownList = shownInputs(ed);
            gjjLabel = labelOf(ed, ed->Gjj);
            // A child named Image1 is expected only in the purchase editor.
            hasHistory = ed->findChild<QLabel *>("Image1") != nullptr;
            SaveShot(ed, ed->Kind().editorClass + "_Add");
            clickOk(ed);
            // OK on untouched proposals must close the editor for every kind.
            closed = !ed->isVisible();
        });
        QCOMPARE(shown.join('|'), controls);
        QCOMPARE(header, bill.billNo + "|3|1001|阿莫西林胶囊|0.25g*24粒");
        QCOMPARE(shownList, inputs);
        QCOMPARE(gjjLabel, priceLabel);
        QCOMPARE(hasHistory, kind == Cgrk);
        QVERIFY(closed);
        QCOMPARE(bill.stored(), stored);
        // The lines query now holds the two seeded lines plus the new one.
        QCOMPARE(bill.lines.RecordCount(), 3);
    }

    void amountsFollowTheQuantity_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("gje");
        // Quantity 3 gives 3 × 1.2346 = 3.7038. Purchase rounds it to 3.704, initial stock and
        // loss keep it whole, and stock count shows 0 because its prices are 0.
        QTest::newRow("purchase, three decimals") << Cgrk << "3.704";
        QTest::newRow("initial stock, unrounded") << Czd << "3.7038";
        QTest::newRow("loss report, unrounded") << YpBs << "3.7038";
        QTest::newRow("stock count, none") << YpPd << "0";
    }
    void amountsFollowTheQuantity()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, gje);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(kind);
        QString shown;
        bill.edit("Add", [&](TFrmQmLineEd *ed) {
            retype(ed->Sl, "3");
            shown = ed->Gje->text();
            clickOk(ed);
        });
        QCOMPARE(shown, gje);
        // Field 2 of stored() is Gje, so the written amount must equal the one shown.
        QCOMPARE(bill.stored().section('|', 2, 2), gje);
    }

    // The editor opens with its first input's proposal selected: what is
    // typed replaces it, and Enter moves on to the next input, selected too.
    void typedOverTheProposal_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<double>("bookStock");
        QTest::addColumn<QStringList>("typed");   // into the focused input, each followed by Enter
        QTest::addColumn<QString>("stored");      // SL|Gjj|Gje|Lsj|Lse
        // Stock count opens with the book stock selected, so QString::number(40.0) gives "40" as
        // the first expected selection; the other kinds propose 1.
        QTest::newRow("stock count 40, counted 38") << YpPd << 40.0 << QStringList{"38"} << "38|0|0|0|0";
        QTest::newRow("stock count 123456, counted 99") << YpPd << 123456.0 << QStringList{"99"} << "99|0|0|0|0";
        // 20 × 1.2346 = 24.692 and 20 × 2.5 = 50.
        QTest::newRow("initial stock 1, typed 20") << Czd << 7.0 << QStringList{"20"} << "20|1.2346|24.692|2.5|50";
        // Enter after 12 moves to Gjj and after 12345.6 to Ysj. 12 × 12345.6 = 148147.2 and 12 ×
        // 15000 = 180000.
        QTest::newRow("purchase, quantity and prices") << Cgrk << 7.0 << QStringList{"12", "12345.6", "15000"}
                                                       << "12|12345.6|148147.2|15000|180000";
        QTest::newRow("loss report") << YpBs << 7.0 << QStringList{"3"} << "3|1.2346|3.7038|2.5|7.5";
    }
    void typedOverTheProposal()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(double, bookStock);
        QFETCH(QStringList, typed);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(kind);
        // The book stock changes before the editor opens, and the product query is requeried so
        // the proposal reads the new value.
        QmExec("UPDATE T3_Spk SET Kcsl=? WHERE SPID=1001", {bookStock});
        bill.product.Requery();
        QStringList selected;
        bill.edit("Add", [&](TFrmQmLineEd *ed) {
            for (const QString &text : typed) {
                // Reads whatever holds the focus after each Enter, which checks Enter's move as
                // well as the selection.
                auto *input = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                QVERIFY(input);
                selected << input->selectedText();
                QTest::keyClicks(input, text);
                QTest::keyClick(input, Qt::Key_Return);
            }
            clickOk(ed);
        });
        QCOMPARE(selected.first(), kind == YpPd ? QString::number(bookStock) : QStringLiteral("1"));
        // An empty selection would mean the focused input's text was not selected, so typing would
        // append to the proposal.
        QVERIFY(!selected.contains(QString()));
        QTEST(bill.stored().section('|', 0, 4), "stored");
    }

    // What the editor proposes reaches the line whole, however long it is
    // against the length that typing is limited to.
    void proposalsStoredWhole_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("update");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("stored");   // SL|Gjj|Gje
        // Proposals such as the six-digit 123456 or -12345 are written into the input, not typed,
        // so they are expected to be stored in full.
        QTest::newRow("six-digit book stock") << YpPd << "UPDATE T3_Spk SET Kcsl=?" << 123456.0 << "123456|0|0";
        QTest::newRow("book stock 1234.5") << YpPd << "UPDATE T3_Spk SET Kcsl=?" << 1234.5 << "1234.5|0|0";
        QTest::newRow("book stock -12345") << YpPd << "UPDATE T3_Spk SET Kcsl=?" << -12345.0 << "-12345|0|0";
        QTest::newRow("weighted cost 1234.5678") << YpDj << "UPDATE T3_Spk SET Cbj=?" << 1234.5678
                                                 << "1|1234.5678|1234.5678";
        QTest::newRow("weighted cost 12345.6789") << YpDj << "UPDATE T3_Spk SET Cbj=?" << 12345.6789
                                                  << "1|12345.6789|12345.6789";
        // Purchase stores Gjj 12345.6789 whole. Gje is 1 × 12345.6789 rounded to three decimals,
        // giving 12345.679.
        QTest::newRow("purchase at the weighted price") << Cgrk << "UPDATE QmSpjk SET Fjqj=?" << 12345.6789
                                                        << "1|12345.6789|12345.679";
    }
    void proposalsStoredWhole()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, update);
        QFETCH(double, value);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(kind);
        QmExec(update, {value});
        bill.product.Requery();
        // OK with nothing typed, so only proposals reach the line.
        bill.edit("Add", [&](TFrmQmLineEd *ed) { clickOk(ed); });
        QTEST(bill.stored().section('|', 0, 2), "stored");
    }

    // What an editor shows is what it stores: a typed quantity or price
    // keeps the input's decimals, a number proposed from the stock row or the
    // stored line shows and is stored to the program's four decimals, and the
    // amounts are those of that number; one that comes to 0 is refused as 0 is.
    void numbersAsShown_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("update");   // sets the proposal's source to value (empty: none)
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("input");    // typed over, or only looked at
        QTest::addColumn<QString>("typed");    // empty: the proposal confirmed
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");   // SL|Gjj|Gje; empty: refused, the focus on input
        const QString stock = QStringLiteral("UPDATE T3_Spk SET Kcsl=?");
        // 0.1234567 is shown and stored to four decimals as 0.1235.
        QTest::newRow("count, book stock 0.1234567") << YpPd << stock << 0.1234567 << "Sl" << "" << "0.1235"
                                                     << "0.1235|0|0";
        // 0.00001 rounds to 0 at four decimals, so the line is refused as a typed 0 would be.
        QTest::newRow("count, book stock 0.00001") << YpPd << stock << 0.00001 << "Sl" << "" << "0" << "";
        QTest::newRow("price change, cost 0.1234567") << YpDj << "UPDATE T3_Spk SET Cbj=?" << 0.1234567 << "Gjj"
                                                      << "" << "0.1235" << "1|0.1235|0.1235";
        // The "line" rows edit a stored purchase line in Mod mode. 0.1235 × 1.5 = 0.18525, stored
        // at three decimals as 0.185.
        QTest::newRow("purchase, a stored quantity 0.1234567") << Cgrk << "line" << 0.1234567 << "Sl" << ""
                                                               << "0.1235" << "0.1235|1.5|0.185";
        // The quantity shows 0, but purchase accepts quantity 0, so the stored price 1.5 is kept
        // and the amount is 0.
        QTest::newRow("purchase, a stored quantity 0.00001, price kept") << Cgrk << "line" << 0.00001 << "Sl" << ""
                                                                         << "0" << "0|1.5|0";
        // The loss quantity input shows "00000" after 0.00001 is typed, without the point, so it
        // reads as 0 and is refused. In the next row "01234" stores 1234, and 1234 × 1.2346 =
        // 1523.4964.
        QTest::newRow("loss, 0.00001 typed") << YpBs << "" << 0.0 << "Sl" << "0.00001" << "00000" << "";
        QTest::newRow("loss, 0.1234567 typed") << YpBs << "" << 0.0 << "Sl" << "0.1234567" << "01234"
                                               << "1234|1.2346|1523.4964";
        // The purchase price input keeps three decimals: 0.1234567 shows 0.123, and 0.00001 shows
        // 0.000 and is refused as price 0.
        QTest::newRow("purchase, price 0.1234567 typed") << Cgrk << "" << 0.0 << "Gjj" << "0.1234567" << "0.123"
                                                         << "1|0.123|0.123";
        QTest::newRow("purchase, price 0.00001 typed") << Cgrk << "" << 0.0 << "Gjj" << "0.00001" << "0.000" << "";
    }
    void numbersAsShown()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, update);
        QFETCH(double, value);
        QFETCH(QString, input);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(kind);
        // "line" means a Mod edit over a stored line holding value; an empty update leaves every
        // proposal as seeded.
        const bool modify = update == "line";
        if (modify) {
            bill.addLine("2025.12.31", value);
        } else if (!update.isEmpty()) {
            QmExec(update, {value});
            bill.product.Requery();
        }
        const int before = bill.storedCount();
        QString shown, focused;
        bool open = false;
        bill.edit(modify ? "Mod" : "Add", [&](TFrmQmLineEd *ed) {
            // The input column is an object name, looked up among the editor's numeric edits.
            auto *edit = ed->findChild<TKipNumEdit *>(input);
            QVERIFY(edit);
            if (!typed.isEmpty())
                retype(edit, typed);
            shown = edit->text();
            clickOk(ed);
            open = ed->isVisible();
            focused = focusName(ed);
        });
        QTEST(shown, "shown");
        if (stored.isEmpty()) {
            QVERIFY(open);
            // Where the refused editor puts the focus is a per-kind setting of the kind's line
            // editor.
            QCOMPARE(focused, BillKind(kind).lineEditor.refusalFocus);
            QCOMPARE(bill.storedCount(), before);
            return;
        }
        QVERIFY(!open);
        QCOMPARE(bill.stored().section('|', 0, 2), stored);
    }

    void refusedValues_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("zeroed");
        QTest::addColumn<QString>("focus");   // empty: accepted
        // An empty focus means accepted: purchase quantity 0 and a price change's new price 0 both
        // write a line.
        QTest::newRow("purchase price 0") << Cgrk << "Gjj" << "Gjj";
        QTest::newRow("purchase quantity 0 is accepted") << Cgrk << "Sl" << "";
        QTest::newRow("initial-stock price 0") << Czd << "Gjj" << "Gjj";
        QTest::newRow("loss quantity 0") << YpBs << "Sl" << "Sl";
        QTest::newRow("count quantity 0") << YpPd << "Sl" << "Sl";
        // A quantity nobody can type: a stored line of the price change that holds 0.
        QTest::newRow("price change, hidden quantity 0") << YpDj << "Sl" << "Gjj";
        QTest::newRow("price change, new price 0 is accepted") << YpDj << "Gjj" << "";
    }
    void refusedValues()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, zeroed);
        QFETCH(QString, focus);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(kind);
        const auto &inputs = BillKind(kind).lineEditor.inputs;
        // A zeroed name missing from the kind's editor inputs means nobody can type it, as with
        // the price change quantity.
        const bool hidden = std::none_of(inputs.begin(), inputs.end(),
                                         [&](const QmEditorInput &i) { return i.name == zeroed; });
        if (hidden)
            bill.addLine("2025.12.31", 0);
        const int before = bill.storedCount();
        QString focused;
        bool open = false;
        bill.edit(hidden ? "Mod" : "Add", [&](TFrmQmLineEd *ed) {
            if (!hidden)
                retype(ed->findChild<TKipNumEdit *>(zeroed), "0");
            clickOk(ed);
            open = ed->isVisible();
            focused = focusName(ed);
        });
        if (focus.isEmpty()) {
            QVERIFY(!open);
            QCOMPARE(bill.storedCount(), before + 1);
        } else {
            QVERIFY(open);
            QCOMPARE(focused, focus);
            QCOMPARE(bill.storedCount(), before);
            // The lines query must hold no pending row either, so its count equals the table count
            // taken before.
            QCOMPARE(bill.lines.RecordCount(), before);
        }
    }

    void modShowsAndUpdatesTheLine_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("controls");   // Sl|Gjj|Gje|Ysj|Yje|Ph|Xqtext|Zlqk|JyBg|EdXh
        QTest::addColumn<QString>("stored");
        const QString tail = "|3|%1|1001|阿莫西林胶囊|0.25g*24粒";
        // Purchase, initial stock and loss show and store Gje 6 and Yje 12, recomputed from 4 ×
        // 1.5 and 4 × 3 over the stored 5.5 and 11. Loss hides Xqtext yet still stores 2025.12.31.
        QTest::newRow("purchase") << Cgrk << "4|1.5|6|3|12|P1|2025.12.31|合格|JY-01|3"
                                  << "4|1.5|6|3|12|P1|2025.12.31|合格|JY-02" + tail.arg("RK202405200001");
        QTest::newRow("initial stock") << Czd << "4|1.5|6|3|12|P1|2025.12.31|合格|JY-01|3"
                                       << "4|1.5|6|3|12|P1|2025.12.31|合格|JY-02" + tail.arg("CZ202405200001");
        QTest::newRow("loss report") << YpBs << "4|1.5|6|3|12|P1||合格|JY-01|3"
                                     << "4|1.5|6|3|12|P1|2025.12.31|合格|JY-02" + tail.arg("BS202405200001");
        QTest::newRow("stock count zeroes the prices") << YpPd << "4|0|0|0|0|P1||合格|JY-01|3"
                                                       << "4|0|0|0|0|P1|2025.12.31|合格|JY-02" + tail.arg("PD202405200001");
        // Price change shows and stores the old amounts 5.5 and 11 without recomputing them.
        QTest::newRow("price change keeps the old prices") << YpDj << "4|1.5|5.5|3|11|P1||合格|JY-01|3"
                                                           << "4|1.5|5.5|3|11|P1|2025.12.31|合格|JY-02"
                                                                  + tail.arg("DJ202405200001");
    }
    void modShowsAndUpdatesTheLine()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, controls);
        QFETCH(QString, stored);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(kind);
        bill.addLine();
        QStringList shown;
        bill.edit("Mod", [&](TFrmQmLineEd *ed) {
            shown << ed->Sl->text() << ed->Gjj->text() << ed->Gje->text() << ed->Ysj->text() << ed->Yje->text()
                  << ed->Ph->text() << (ed->Xqtext->isVisible() ? ed->Xqtext->Value() : QString()) << ed->ZlqkText()
                  << ed->JyBg->text() << ed->EdXh->text();
            // JyBg is the only input changed; the expected stored line differs from the seeded one
            // only in JY-02.
            retype(ed->JyBg, "JY-02");
            // What names the line is never rewritten.
            ed->EDSPmc->setText("别的药");
            // The header fields are overwritten in the dialog, yet the stored SPID and name stay
            // 1001 and the seeded text.
            ed->EdSpid->setText("9999");
            clickOk(ed);
        });
        QCOMPARE(shown.join('|'), controls);
        QCOMPARE(bill.stored(), stored);
        QCOMPARE(bill.storedCount(), 3);
    }

    // Where the expiry is hidden its stored text travels unread; where it is
    // shown, a text that is no date stops the editor before it opens.
    void storedExpiryThatIsNoDate_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("purchase") << Cgrk << false;
        QTest::newRow("initial stock") << Czd << false;
        QTest::newRow("loss report") << YpBs << true;
        QTest::newRow("stock count") << YpPd << true;
        QTest::newRow("price change") << YpDj << true;
    }
    void storedExpiryThatIsNoDate()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(bool, opens);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(kind);
        // "长期" is stored as the expiry, a text that parses as no date.
        bill.addLine("长期");
        TFrmQmLineEd *ed = CreateLineEditor(kind, nullptr);
        // QPointer becomes null when the editor is deleted; the test checks that the editor is
        // gone whether it opened or not.
        QPointer<TFrmQmLineEd> alive(ed);
        bool shown = false;
        QObject probeScope;   // the probe of an editor that never opened ends with the test
        OnNextModal(&probeScope, [&](QDialog *d) {
            shown = true;
            // When the editor does open, OK confirms the Mod edit at once; the expiry field must
            // still hold the stored text afterwards.
            static_cast<TFrmQmLineEd *>(d)->BtnOk->click();
        });
        bool raised = false;
        // Purchase and initial stock, which show Xqtext, are expected to throw EConvertError from
        // EditLine before any dialog appears. The three kinds that hide it open normally.
        try {
            ed->EditLine("Mod", &bill.lines, bill.lines.RecordCount(), bill.billNo, &bill.product);
        } catch (const EConvertError &) {
            raised = true;
        }
        QCOMPARE(shown, opens);
        QCOMPARE(raised, !opens);
        QVERIFY(!alive);
        QCOMPARE(bill.stored().section('|', 6, 6), QStringLiteral("长期"));
    }

    void captions_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        // Purchase captions are the mode word alone, and the other kinds prefix their name with a
        // hyphen. The &S in the button text makes Alt+S its shortcut.
        QTest::newRow("purchase Add") << Cgrk << "Add" << "新增" << "新增(&S)";
        QTest::newRow("purchase Mod") << Cgrk << "Mod" << "修改" << "修改(&S)";
        QTest::newRow("purchase Qry") << Cgrk << "Qry" << "查看" << "查看(&S)";
        QTest::newRow("initial stock Mod") << Czd << "Mod" << "库存初装单-修改" << "修改(&S)";
        QTest::newRow("loss report Add") << YpBs << "Add" << "库存报损单-新增" << "新增(&S)";
        QTest::newRow("stock count Qry") << YpPd << "Qry" << "库存盘点单-查看" << "查看(&S)";
        QTest::newRow("price change Add") << YpDj << "Add" << "库存调价单-新增" << "新增(&S)";
    }
    void captions()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, mode);
        QFETCH(QString, caption);
        QFETCH(QString, button);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(kind);
        bill.addLine();
        QString title, buttonText, spid;
        bool openAfterOk = false;
        bill.edit(mode, [&](TFrmQmLineEd *ed) {
            title = ed->windowTitle();
            buttonText = ed->BtnOk->text();
            spid = ed->EdSpid->text();
            clickOk(ed);
            openAfterOk = ed->isVisible();
        });
        QCOMPARE(title, caption);
        QCOMPARE(buttonText, button);
        // Qry leaves EdSpid empty and OK does not close the dialog, so the probe closes it.
        if (mode == "Qry") {
            QCOMPARE(spid, QString());   // viewing fills nothing
            QVERIFY(openAfterOk);        // and its OK does nothing
        }
        // Add writes a fourth line after the two seeded ones and addLine; Mod and Qry leave three.
        QCOMPARE(bill.storedCount(), mode == "Add" ? 4 : 3);
    }

    // The design caption is what the user log records when an editor opens.
    void userLogNamesTheKind()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        // Session globals make the open write a user log row; UserLoggedIn is reset before the
        // check.
        UserLoggedIn = true;
        CurUserCode = "1001";
        CurUserName = "张药师";
        Bill bill(YpBs);
        // The empty action leaves the editor open, so the probe closes it as described on edit.
        bill.edit("Add", [](TFrmQmLineEd *) {});
        UserLoggedIn = false;
        // The newest log row is taken by rowid descending; it holds the kind's name without any
        // mode suffix.
        QCOMPARE(row("select FModelName from QmUserLog order by rowid desc")[0].toString(), QStringLiteral("库存报损单"));
    }

    void closingWritesNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("action");
        // Six rows: each of the two modes with Cancel, Esc and the close box.
        for (const char *mode : {"Add", "Mod"}) {
            QTest::addRow("%s, Cancel", mode) << mode << "BtnCancel";
            QTest::addRow("%s, Esc", mode) << mode << "Esc";
            QTest::addRow("%s, close box", mode) << mode << "close";
        }
    }
    void closingWritesNothing()
    {
        QFETCH(QString, mode);
        QFETCH(QString, action);
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(Cgrk);
        bill.addLine();
        const QString before = bill.stored();
        bool closed = false;
        bill.edit(mode, [&](TFrmQmLineEd *ed) {
            // Changes are typed before closing, so any write of them would show in stored().
            retype(ed->Sl, "9");
            retype(ed->JyBg, "JY-99");
            if (action == "Esc")
                QTest::keyClick(ed->JyBg, Qt::Key_Escape);
            else if (action == "close")
                ed->close();
            else
                ed->BtnCancel->click();
            closed = !ed->isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(bill.stored(), before);
        QCOMPARE(bill.storedCount(), 3);
        // dsBrowse means no insert or edit is left pending in the lines query.
        QCOMPARE(bill.lines.State(), dsBrowse);
    }

    // 29 February has no date two years on: the default expiry is the 28th.
    void leapDayExpiry()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        fixClock(2024, 2, 29);
        Bill bill(Czd);
        QString shown;
        bill.edit("Add", [&](TFrmQmLineEd *ed) {
            shown = ed->Xqtext->Value();
            clickOk(ed);
        });
        // 2024-02-29 plus two years has no 29th, so the proposal is 2026.02.28.
        QCOMPARE(shown, QStringLiteral("2026.02.28"));
        QCOMPARE(bill.stored().section('|', 6, 6), QStringLiteral("2026.02.28"));
    }

    // A rejected write is logged and warned as a failed save: the purchase
    // editor under its module, and closes; the others under their caption,
    // and stay open with what was typed, and a second OK writes once. Either
    // way nothing of the line stays pending in the query.
    void failedWrite_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("mode");
        QTest::newRow("purchase Add") << Cgrk << "Add";
        QTest::newRow("purchase Mod") << Cgrk << "Mod";
        QTest::newRow("loss report Add") << YpBs << "Add";
        QTest::newRow("loss report Mod") << YpBs << "Mod";
    }
    void failedWrite()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, mode);
        QmTestFixture fx;
        vnAnimateForm = false;
        QmScriptedMessages messages;
        Bill bill(kind);
        if (mode == "Mod")
            bill.addLine();
        const QString before = bill.stored();
        const int rows = bill.storedCount();
        // The trigger makes every INSERT (Add) or UPDATE (Mod) on the kind's line table abort with
        // the given message.
        QmExec(QString("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, '明细被拒绝'); END")
                   .arg(mode == "Add" ? "INSERT" : "UPDATE", bill.kind.lineTable));
        const bool purchase = kind == Cgrk;
        bool openAfterFailure = false, openAfterRetry = true;
        // The starting values of -1 and dsInactive differ from the expected ones, so a probe that
        // never ran fails the checks.
        int pendingRows = -1;
        TDataSetState pendingState = dsInactive;
        QString typed;
        bill.edit(mode, [&](TFrmQmLineEd *ed) {
            retype(ed->JyBg, "JY-77");
            clickOk(ed);
            openAfterFailure = ed->isVisible();
            pendingRows = bill.lines.RecordCount();
            pendingState = bill.lines.State();
            typed = ed->JyBg->text();
            // Purchase closes on failure, so the retry runs only for kinds that stay open.
            if (!openAfterFailure)
                return;
            // With the trigger dropped, the second OK can write.
            QmExec("DROP TRIGGER refuse");
            clickOk(ed);
            openAfterRetry = ed->isVisible();
        });
        QCOMPARE(pendingState, dsBrowse);
        QCOMPARE(pendingRows, rows);
        QCOMPARE(messages.texts(QmMsgKind::Warning), QStringList{"操作不成功,存在原因：\n明细被拒绝"});
        // The failure is reported through the warning and the error log, never as a fixture error.
        QVERIFY(fx.errors.isEmpty());
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), 1);
        // Purchase logs under one module name for both modes; loss reports log under their caption
        // plus the mode word.
        const QString module = purchase ? QStringLiteral("采购入库单明细修改")
                                        : QStringLiteral("库存报损单-") + (mode == "Add" ? "新增" : "修改");
        QVERIFY2(log[0].endsWith("模块：" + module + "  错误原因： 明细被拒绝"), qPrintable(log[0]));
        if (purchase) {
            QVERIFY(!openAfterFailure);
            QCOMPARE(bill.stored(), before);
            QCOMPARE(bill.storedCount(), rows);
        } else {
            QVERIFY(openAfterFailure);
            QCOMPARE(typed, QStringLiteral("JY-77"));
            QVERIFY(!openAfterRetry);
            // After the retry, Add has one more line and Mod changes the line in place; field 8
            // holds JY-77.
            QCOMPARE(bill.storedCount(), mode == "Add" ? rows + 1 : rows);
            QCOMPARE(bill.stored().section('|', 8, 8), QStringLiteral("JY-77"));
        }
    }

    void purchaseKeys()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(Cgrk);
        QStringList walk;
        bool helpShown = false, openAfterHelp = false;
        bill.edit("Add", [&](TFrmQmLineEd *ed) {
            walk << focusName(ed);   // the first input has the focus as the editor opens
            for (int i = 0; i < 6; ++i) {
                // Six Enters from Sl record where each move lands.
                QTest::keyClick(ed->focusWidget(), Qt::Key_Return);
                walk << focusName(ed);
            }
            QTest::keyClick(ed->focusWidget(), Qt::Key_Tab);
            QTest::keyClick(ed->focusWidget(), Qt::Key_Tab);
            walk << focusName(ed);
            // F1 opens a modal help dialog, so the probe is registered before the key; the editor
            // stays open afterwards.
            OnNextModal([&](QDialog *) { helpShown = true; });
            QTest::keyClick(ed->focusWidget(), Qt::Key_F1);
            openAfterHelp = ed->isVisible();
            QTest::keyClick(ed->focusWidget(), Qt::Key_F3);
        });
        // Enter walks Sl, Gjj, Ysj, Ph, Xqtext, JyBg, BtnOk and skips Gje and Yje; two Tabs from
        // BtnOk reach Zlqk.
        QCOMPARE(walk, (QStringList{"Sl", "Gjj", "Ysj", "Ph", "Xqtext", "JyBg", "BtnOk", "Zlqk"}));
        QVERIFY(helpShown);
        QVERIFY(openAfterHelp);
        // Exactly one help row exists under code 103 for the purchase editor.
        QCOMPARE(row("select count(*) from QmHelp where FCode='103' and FType='采购入库单明细添加修改'")[0].toInt(), 1);
        // Two seeded lines plus the one F3 wrote make 3.
        QCOMPARE(bill.storedCount(), 3);   // F3 confirmed
    }

    // Only the purchase editor takes F3; Enter still moves on everywhere.
    void otherKindsIgnoreF3()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        Bill bill(YpBs);
        QString afterEnter;
        bool open = false;
        bill.edit("Add", [&](TFrmQmLineEd *ed) {
            QTest::keyClick(ed->Sl, Qt::Key_Return);
            afterEnter = focusName(ed);
            QTest::keyClick(ed->focusWidget(), Qt::Key_F3);
            open = ed->isVisible();
        });
        // Enter on Sl in a loss report lands on Ph, the next input shown.
        QCOMPARE(afterEnter, QStringLiteral("Ph"));
        QVERIFY(open);
        // The count stays at the two seeded lines, because F3 wrote nothing and the editor stayed
        // open.
        QCOMPARE(bill.storedCount(), 2);
    }
};

QTEST_MAIN(TstLineEditors)
#include "tst_lineeditors.moc"
