// The counter sale driven through its widgets over a small pharmacy: what the
// pane offers, adding lines (at once, through the editor, twice the same
// batch), the money of a line typed in the grid, the customer kind and the
// member, the payment dialog and every answer of it, abandoning and closing,
// failures that keep the sale, a whole sale with keys only, the shortage
// registration, the reprint picker and the main window's two actions.
#include "KipColumns.h"
#include "KipEdits.h"
#include "KipGrid.h"
#include "QmClock.h"
#include "QmCommitCount.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFailingDisk.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmHyXz.h"
#include "QmKeyScript.h"
#include "QmLog.h"
#include "QmLineEd.h"
#include "QmModalProbe.h"
#include "QmOtherWorkstation.h"
#include "QmPdfPrinter.h"
#include "QmPrint.h"
#include "QmProductPane.h"
#include "QmReportPreview.h"
#include "QmSaveXs.h"
#include "QmScriptedMessages.h"
#include "QmScriptedPrinting.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTyping.h"
#include "QmYpLSCKModal.h"
#include "QmYpLSckEd.h"
#include "QmYpLsCk.h"
#include "QmYpQyDjEd.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QDate Today(2024, 5, 20);

// A small pharmacy: six products in seven batches (one empty, one below
// zero, one whose batch number reads like SQL), three settlement methods,
// three users and two members.
struct Fixture : QmTestFixture
{
    Fixture()
    {
        vnAnimateForm = false;
        SetQmClock([] { return QDateTime(Today, QTime(9, 30)); });
        CurUserName = QStringLiteral("王强");
        VnHykhBl = 95;
        vnEditCk = false;
        VnQmYc = false;
        VnYczero = true;
        VnShowCbj = true;
        QmExec("INSERT INTO QmSpjk(Fspid, Fszm, Fpym, Fwbm, Fspmc, Fspgg, Fspcd, FSplb, Fspdw, Fjx, Fhw, FYllb, Fspnm) VALUES"
               "(1, '10001', 'AMXLJN', 'BAIT', '阿莫西林胶囊', '0.25g*24粒', '珠海联邦制药股份有限公司', '西药', '盒', "
               "'胶囊剂', 'A-01', '抗生素', '6901234500011'),"
               "(2, '10002', 'FFGCP', 'TYAT', '复方甘草片', '100片', '北京同仁堂股份有限公司', '西药', '瓶', '片剂', "
               "'A-02', '镇咳药', '6901234500028'),"
               "(3, '10003', 'BLGKL', 'SAST', '板蓝根颗粒', '10g*20袋', '广州白云山制药总厂', '中成药', '袋', '颗粒剂', "
               "'B-01', '清热解毒', '6901234500035'),"
               "(4, '10004', 'WSSCP', 'XWTC', '维生素C片', '0.1g*100片', '华中药业股份有限公司', '保健品', '瓶', '片剂', "
               "'C-01', '维生素', '6901234500042'),"
               "(5, '10005', 'GMLKL', 'DMVK', '感冒灵颗粒', '10g*9袋', '华润三九医药股份有限公司', '中成药', '盒', "
               "'颗粒剂', 'B-02', '解表药', '6901234500059'),"
               "(6, '10006', 'MSJ', 'IYS', '医用棉签', '10cm*50支', '稳健医疗用品股份有限公司', '器械', '包', '其他', "
               "'D-01', '卫生用品', '6901234500066')");
        QmExec("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl) VALUES"
               "(1, 'B240301', 8.5, 12.8, 120), (1, 'B240415', 8.6, 12.8, 0), (2, 'G2405', 3.2, 5.5, -1),"
               "(3, 'K2311', 11.6, 16.9, 45), (4, 'V2402', 2.1, 3.5, 5), (5, 'x'') or (''1''=''1', 9.8, 14.5, 30),"
               "(6, 'M2401', 0.2, 0.333, 200)");
        QmExec("INSERT INTO QmJsfs(FCode, FDesc) VALUES(1, '现金'), (2, '医保卡'), (3, '银行卡')");
        QmExec("INSERT INTO QmUser(FUserCode, FUserName) VALUES('1002', '李芳'), ('1001', '张明'), ('1003', '王强')");
        QmExec("INSERT INTO T2_YphyGl(FHybh, Fname, FJe, Fjf) VALUES('0001', '张三', 100, 100), ('0002', '李四', 0, 0)");
    }
    ~Fixture() { SetQmClock({}); }

    TFrmQmPrint print;         // the print host the sale hands its report to
    QmScriptedMessages boxes;  // no box of a test that expects none may block it
};

QString billNo(int serial = 1)
{
    return QStringLiteral("LS") + Today.toString("yyyyMMdd") + QString("%1").arg(serial, 4, 10, QChar('0'));
}

class TestSale : public TFrmQmYpLsCk
{
public:
    using TFrmQmYpLsCk::PrepareShow;
    QString layoutFailure;   // SaveLayouts raises it when set

protected:
    void SaveLayouts() override
    {
        if (!layoutFailure.isEmpty())
            throw EQmError(layoutFailure);
        TFrmQmYpLsCk::SaveLayouts();
    }
};

class TestPicker : public TFrmYpLSCKModal
{
public:
    TestPicker() : TFrmYpLSCKModal(QStringLiteral("2")) {}
    using TFrmYpLSCKModal::PrepareShow;
};

// Prepared and shown as ShowYpLsCk does, but not modally; its lines are
// abandoned and it is closed and freed at the end of the scope.
struct OpenSale
{
    // The window frees itself once closed (the tests that close it see that).
    QPointer<TestSale> w;
    OpenSale()
    {
        w = TFrmQmModal::Create<TestSale>();
        w->PrepareShow();
        w->resize(1280, 800);
        w->show();
        if (!ActivateWindow(w))
            qWarning("the counter sale did not become active");
    }
    ~OpenSale()
    {
        if (!w)
            return;
        QmGuarded([this] { w->OpenSaleLines(); });
        w->close();
        delete w.data();
    }
    TestSale *operator->() const { return w; }
};

bool gotoBatch(TFrmQmYpLsCk *w, const QString &name, const QString &batch = {})
{
    TQmDataSet *q = w->QryYp;
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        if (q->FieldByName("Fspmc")->AsString() == name && (batch.isEmpty() || q->FieldByName("Ph")->AsString() == batch))
            return true;
    }
    return false;
}

// Adds the batch at once (Enter in the find box, vnEditCk off).
bool addBatch(TFrmQmYpLsCk *w, const QString &name, const QString &batch = {})
{
    if (!gotoBatch(w, name, batch))
        return false;
    w->EdFindText->setFocus();
    QTest::keyClick(w->EdFindText, Qt::Key_Return);
    return true;
}

// "name SL Lsj Lse Yhj Yhe" of the sale's stored lines.
QStringList storedLines(const QString &bill = billNo())
{
    QStringList out;
    QSqlQuery q = QmExec("SELECT Fspmc, SL, Lsj, Lse, Yhj, Yhe FROM T2_YpLsCkMx WHERE DjID=? ORDER BY xh", {bill});
    while (q.next()) {
        QStringList l;
        for (int i = 0; i < 6; ++i)
            l << q.value(i).toString();
        out << l.join(' ');
    }
    return out;
}

QStringList totals(TFrmQmYpLsCk *w)
{
    return {w->bs->text(), w->zsl->text(), w->lje->text(), w->zcb->text()};
}

// Answers the next payment dialog: cash typed and Enter when given, then the
// button of result; what it showed is kept.
struct PaymentAnswer
{
    QObject context;
    bool shown = false;
    QString lbje, ssje, zlje;
    QStringList hints;   // "objectName=text" of the visible hints
    std::function<void()> then;   // runs once the button is pressed
    PaymentAnswer(int result, const QString &cash = {})
    {
        OnNextModal(&context, [this, result, cash](QDialog *d) {
            auto *p = qobject_cast<TFrmQmSaveXs *>(d);
            if (!p)
                return;
            shown = true;
            lbje = p->Lbje->text();
            for (QLabel *l : p->Hints)
                if (l->isVisibleTo(p))
                    hints << l->objectName() + '=' + l->text();
            if (p->l13->isVisibleTo(p))
                hints << QStringLiteral("l13=<");
            if (!cash.isEmpty()) {
                // Typed over the amount the dialog proposes, selected.
                QTest::keyClicks(p->SsJe, cash);
                QTest::keyClick(p->SsJe, Qt::Key_Return);
            }
            ssje = p->SsJe->text();
            zlje = p->Zlje->text();
            switch (result) {
            case SaveAndPrint: p->B0->click(); break;
            case SaveNoPrint: p->B1->click(); break;
            case SaveAndPreview: p->B2->click(); break;
            case SaveBack: QTest::keyClick(p->SsJe, Qt::Key_Escape); break;
            default: p->close(); break;   // the close box
            }
            if (then)
                then();
        });
    }
};

// Clicks the cell of field on the sale's line recNo (the current line when 0).
void clickCell(TFrmQmYpLsCk *w, const char *field, int recNo = 0)
{
    TKipGrid *g = w->SgCgrkMx;
    if (recNo == 0)
        recNo = w->QryCgrkMx->RecNo();
    int row = -1;
    for (int r = 0; r <= g->VisibleDataRows() && row < 0; ++r)
        row = g->RecNoAtRow(r) == recNo ? r : -1;
    QVERIFY(row >= 0);
    const int col = g->IndexOfFieldName(QString::fromLatin1(field));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRangeRect({col, row, col, row}, false).center());
}

// Types value over the cell of field on line recNo without leaving it: the
// first character typed on the grid opens the cell's editor with it; an
// empty value is Backspace, which opens it emptied.
void typeOverCell(TFrmQmYpLsCk *w, const char *field, const QString &value, int recNo = 0)
{
    clickCell(w, field, recNo);
    if (value.isEmpty())
        QTest::keyClick(w->SgCgrkMx, Qt::Key_Backspace);
    else
        QTest::keyClicks(w->SgCgrkMx, value);
}

// Enter where the lines grid has it: in the cell's editor while one is open.
void enterInLines(TFrmQmYpLsCk *w)
{
    TKipGrid *g = w->SgCgrkMx;
    QTest::keyClick(g->EditMode() ? static_cast<QWidget *>(g->Editor()) : g, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Types value into the cell of field on line recNo and leaves it with Enter.
void typeIntoLine(TFrmQmYpLsCk *w, const char *field, const QString &value, int recNo = 0)
{
    typeOverCell(w, field, value, recNo);
    enterInLines(w);
}

int count(const char *sql, const QVariantList &args = {})
{
    return row(QString::fromUtf8(sql), args).value(0).toInt();
}

// The till driven by keys alone, into whatever has the focus.
struct Till
{
    TFrmQmYpLsCk *w;

    void backInTheWindow() const
    {
        QVERIFY(ActivateWindow(w));   // the offscreen platform does not hand it back by itself
    }

    // A code over what the find box holds, selected, and Enter.
    void scan(const QString &code) const
    {
        QCOMPARE(Focused(), w->EdFindText);
        QCOMPARE(w->EdFindText->selectedText(), w->EdFindText->text());
        TypeIntoFocus(code);
        PressKey(Qt::Key_Return);
    }
    // Tab to the lines, Home and Right to 数量 on the current line, the
    // quantity typed over it and Enter; Shift+Tab back to the find box.
    void quantityInCell(const QString &quantity) const
    {
        QVERIFY(TabTo(w->SgCgrkMx));
        PressKey(Qt::Key_Home);
        for (int i = 0; i < 4; ++i)
            PressKey(Qt::Key_Right);
        TypeIntoFocus(quantity);
        PressKey(Qt::Key_Return);
        QVERIFY(TabTo(w->EdFindText, true));
    }
    // 修改 (Alt+M): the quantity typed over in the line editor, Enter to the
    // price, Enter to 修改(&S), Enter. Answers whether the editor closed (a
    // refused quantity keeps it open with the focus on 数量, and the probe
    // closes it); proposed: the quantity it opened on, selected; typed: what
    // 数量 shows once typed.
    bool typeInEditor(const QString &quantity, QString *proposed, QString *typed) const
    {
        bool done = false;
        QObject scope;
        OnNextModal(&scope, [&](QDialog *d) {
            auto *ed = qobject_cast<TFrmqmYpLSckEd *>(d);
            QVERIFY(ed);
            QVERIFY(ActivateWindow(ed));
            QCOMPARE(Focused(), ed->Sl);
            *proposed = ed->Sl->selectedText();
            TypeIntoFocus(quantity);
            if (typed)
                *typed = ed->Sl->text();
            PressKey(Qt::Key_Return);
            PressKey(Qt::Key_Return);
            QCOMPARE(Focused(), ed->BtnOk);
            PressKey(Qt::Key_Return);
            done = !ed->isVisible();
            if (!done)
                QCOMPARE(Focused(), ed->Sl);
        });
        PressAlt(Qt::Key_M);
        return done;
    }
    void quantityInEditor(const QString &quantity, const QString &shown) const
    {
        QString proposed;
        QVERIFY(typeInEditor(quantity, &proposed, nullptr));
        QCOMPARE(proposed, shown);
        backInTheWindow();
        QVERIFY(TabTo(w->EdFindText, true));
    }
    // The customer kind chosen with the arrow keys (and the member number
    // typed), back to the find box with Tab.
    void customer(bool member, const QString &memberNo = {}) const
    {
        QVERIFY(TabTo(w->edKhXz, true));
        if (w->edKhXz->currentIndex() != (member ? 1 : 0))
            PressKey(member ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(w->edKhXz->currentIndex(), member ? 1 : 0);
        PressKey(Qt::Key_Tab);
        if (member) {
            QCOMPARE(Focused(), w->EdHyBh);
            TypeIntoFocus(memberNo);
        }
        QVERIFY(TabTo(w->EdFindText));
    }
    // 保存 (Alt+S); the cash typed over the amount due the payment dialog
    // proposes (none: taken as proposed), Enter; Tab to 保存不打印, Enter.
    // Answers the change shown.
    QString pay(const QString &cash) const
    {
        QString change;
        QObject scope;
        OnNextModal(&scope, [&](QDialog *d) {
            auto *p = qobject_cast<TFrmQmSaveXs *>(d);
            QVERIFY(p);
            QVERIFY(ActivateWindow(p));
            QCOMPARE(Focused(), p->SsJe);
            QCOMPARE(p->SsJe->selectedText(), p->SsJe->text());
            TypeIntoFocus(cash);
            PressKey(Qt::Key_Return);
            change = p->Zlje->text();
            QVERIFY(TabTo(p->B1));
            PressKey(Qt::Key_Return);
        });
        PressAlt(Qt::Key_S);
        backInTheWindow();
        return change;
    }
};

// The program's real boxes, each one recorded: a box up takes the keys typed
// while it is there, as on a desktop.
struct RealBoxes : QmMessageService
{
    RealBoxes()
        : previous(SetMessageService(nullptr))
        , real(MessageService())
    {
        SetMessageService(this);
    }
    ~RealBoxes() override { SetMessageService(previous); }
    int show(QmMsgKind kind, const QString &caption, const QString &text, QmMsgButtons buttons,
             int defaultButton) override
    {
        texts << text;
        return real->show(kind, caption, text, buttons, defaultButton);
    }
    void beep() override { ++beeps; }

    QmMessageService *previous;
    QmMessageService *real;
    QStringList texts;
    int beeps = 0;
};

// Money in ten-thousandths, as the tables keep it.
qint64 tenThousandths(const QString &decimal)
{
    return qRound64(decimal.toDouble() * 10000);
}
double money(qint64 v)
{
    return double(v) / 10000;
}
// v × percent / 100 to ten-thousandths, halves to even.
qint64 percentOf(qint64 v, int percent)
{
    const qint64 n = v * percent;
    qint64 q = n / 100;
    const qint64 r = n % 100;
    if (std::abs(r) * 2 > 100 || (std::abs(r) * 2 == 100 && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}
// To one decimal, halves away from zero, as the totals show.
qint64 oneDecimal(qint64 v)
{
    const qint64 step = 1000;
    const qint64 m = (std::abs(v) + step / 2) / step * step;
    return v < 0 ? -m : m;
}

} // namespace

class TstCounterSale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- the window as it opens ---------------------------------------------------

    void opensOnANewSale()
    {
        Fixture f;
        OpenSale w;
        QCOMPARE(w->windowTitle(), QStringLiteral("前台零售"));
        QCOMPARE(w->EdbillNo->text(), billNo());
        QVERIFY(!w->EdbillNo->isEnabled());
        QCOMPARE(w->Edoper->text(), QStringLiteral("王强"));
        QCOMPARE(w->EdState->text(), QStringLiteral("登帐"));
        QCOMPARE(w->EdDjfs->text(), QStringLiteral("零售出库单"));
        QCOMPARE(w->EdGhS->currentText(), QStringLiteral("现金"));
        QCOMPARE(w->EdGhS->count(), 3);
        QCOMPARE(w->CbUser->currentText(), QStringLiteral("张明"));
        QCOMPARE(w->BillDate->date(), Today);
        QCOMPARE(w->edKhXz->currentText(), QStringLiteral("零散客户"));
        QVERIFY(!w->EdHyBh->isVisible());
        QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(w->CBPH->text(), QStringLiteral("过滤模式(&Q)"));
        QVERIFY(w->CBPH->isChecked());
        QCOMPARE(w->focusWidget(), w->EdFindText);
        // The cost price shows under VnShowCbj only.
        QVERIFY(w->SgYp->Columns()->Items(w->SgYp->IndexOfFieldName("NewCbj"))->Visible());
        VnShowCbj = false;
        OpenSale hidden;
        QVERIFY(!hidden->SgYp->Columns()->Items(hidden->SgYp->IndexOfFieldName("NewCbj"))->Visible());
        QVERIFY(f.errors.isEmpty());
    }

    void paneFollowsVnYczero_data()
    {
        QTest::addColumn<bool>("yczero");
        QTest::addColumn<QStringList>("batches");
        QTest::newRow("in stock only") << true << QStringList{"B240301", "K2311", "V2402", "x') or ('1'='1", "M2401"};
        QTest::newRow("every batch") << false
                                     << QStringList{"B240301", "B240415", "G2405", "K2311", "V2402", "x') or ('1'='1",
                                                    "M2401"};
    }
    void paneFollowsVnYczero()
    {
        QFETCH(bool, yczero);
        QFETCH(QStringList, batches);
        Fixture f;
        VnYczero = yczero;
        OpenSale w;
        QStringList shown;
        for (int r = 1; r <= w->QryYp->RecordCount(); ++r)
            shown << w->QryYp->FieldByName("Ph")->ValueAt(r).toString();
        QCOMPARE(shown, batches);
        QCOMPARE(w->LbCount->text(), QStringLiteral("记录条数: %1").arg(batches.size()));
        // The tree counts every stock row whatever the pane shows (filled once shown).
        QTest::mouseClick(w->CBMode, Qt::LeftButton);
        QTreeWidgetItem *root = w->TreeYp->topLevelItem(0);
        QVERIFY(root);
        int classes = 0;
        for (int i = 0; i < root->childCount(); ++i)
            classes += root->child(i)->text(0).isEmpty() ? 0 : 1;
        QCOMPARE(classes, 4);   // 西药, 中成药, 保健品, 器械
    }

    // ---- adding lines ---------------------------------------------------------------

    void enterAddsTheBatchAtOnce()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QCOMPARE(storedLines(), (QStringList{"阿莫西林胶囊 1 12.8 12.8 12.8 12.8", "板蓝根颗粒 1 16.9 16.9 16.9 16.9"}));
        QCOMPARE(row("SELECT xh, SPID, FSpGG, Gjj, Gje, PH FROM T2_YpLsCkMx WHERE Fspmc='板蓝根颗粒'"),
                 (QVariantList{2, 3, "10g*20袋", 11.6, 11.6, "K2311"}));
        QCOMPARE(totals(w.w), (QStringList{"2", "2", "29.7", "29.7"}));
        QCOMPARE(w->QryCgrkMx->RecordCount(), 2);
        QVERIFY(messages.shown.isEmpty());
        // A double click on the pane adds too.
        QVERIFY(gotoBatch(w.w, "维生素C片"));
        const int row = w->QryYp->RecNo() - w->SgYp->TopRow() + 1;
        QTest::mouseDClick(w->SgYp->viewport(), Qt::LeftButton, {},
                           QPoint(40, w->SgYp->TitleHeight() + (row - 1) * w->SgYp->DataRowHeight() + 8));
        QCOMPARE(storedLines().size(), 3);
    }

    // A batch already among the lines is refused with a notice under the
    // find box and a beep, never a box: the next scan must reach the find box.
    void sameBatchTwice_data()
    {
        QTest::addColumn<bool>("qmYc");
        QTest::addColumn<QString>("secondBatch");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("notice");
        QTest::newRow("same batch refused") << false << "B240301" << 2 << SameBatchRefusal;
        QTest::newRow("other batch accepted") << false << "B240415" << 3 << QString();
        QTest::newRow("VnQmYc on accepts") << true << "B240301" << 3 << QString();
    }
    void sameBatchTwice()
    {
        QFETCH(bool, qmYc);
        QFETCH(QString, secondBatch);
        QFETCH(int, lines);
        QFETCH(QString, notice);
        Fixture f;
        VnYczero = false;
        VnQmYc = qmYc;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊", "B240301"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QVERIFY(addBatch(w.w, "阿莫西林胶囊", secondBatch));
        QCOMPARE(storedLines().size(), lines);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w->Pane->LbNotice->text(), notice);
        QCOMPARE(messages.beeps, notice.isEmpty() ? 0 : 1);
        QCOMPARE(Focused(), w->EdFindText);
        QCOMPARE(w->EdFindText->selectedText(), w->EdFindText->text());
        if (!notice.isEmpty()) {
            // The grid shows the line already there; the next batch added clears the notice.
            QCOMPARE(w->QryCgrkMx->FieldByName("Fspmc")->AsString(), QStringLiteral("阿莫西林胶囊"));
            QVERIFY(addBatch(w.w, "维生素C片"));
            QCOMPARE(w->Pane->LbNotice->text(), QString());
            QCOMPARE(storedLines().size(), lines + 1);
        }
    }

    // A batch number that reads like SQL is only ever a value.
    void batchNumberIsBound()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "感冒灵颗粒"));
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "感冒灵颗粒"));
        QCOMPARE(w->Pane->LbNotice->text(), SameBatchRefusal);
        QCOMPARE(storedLines().size(), 2);
        w->QryCgrkMx->First();
        w->Actdel->trigger();
        QCOMPARE(storedLines(), QStringList{"阿莫西林胶囊 1 12.8 12.8 12.8 12.8"});
        QCOMPARE(totals(w.w), (QStringList{"1", "1", "12.8", "12.8"}));
    }

    void editorAddsAndModifies()
    {
        Fixture f;
        vnEditCk = true;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(gotoBatch(w.w, "医用棉签"));
        QString caption, okText, shownAmount;
        OnNextModal([&](QDialog *d) {
            auto *ed = qobject_cast<TFrmqmYpLSckEd *>(d);
            QVERIFY(ed);
            QVERIFY(ActivateWindow(ed));
            caption = ed->windowTitle();
            okText = ed->BtnOk->text();
            QCOMPARE(ed->focusWidget(), ed->Sl);   // its proposal selected, typed over
            QTest::keyClicks(ed->Sl, "0.7");
            // Enter goes from the quantity to the price.
            QTest::keyClick(ed->Sl, Qt::Key_Return);
            QCOMPARE(ed->focusWidget(), ed->Ysj);
            QTest::keyClick(ed->Ysj, Qt::Key_Return);
            QCOMPARE(ed->focusWidget(), ed->BtnOk);
            shownAmount = ed->Yje->text();
            QTest::keyClick(ed->BtnOk, Qt::Key_Return);
        });
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        QCOMPARE(caption, QStringLiteral("零售出库单-新增"));
        QCOMPARE(okText, QStringLiteral("新增(&S)"));
        QCOMPARE(shownAmount, QStringLiteral("0.233"));   // 0.2331 to three decimals
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(storedLines(), QStringList{"医用棉签 0.7 0.333 0.233 0.333 0.233"});

        // As a member's: the editor writes the member prices, once rounded.
        w->edKhXz->setCurrentIndex(1);
        OnNextModal([&](QDialog *d) {
            auto *ed = qobject_cast<TFrmqmYpLSckEd *>(d);
            QVERIFY(ed);
            QVERIFY(ActivateWindow(ed));
            caption = ed->windowTitle();
            QTest::keyClicks(ed->Sl, "2");
            QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
        });
        w->ActMod->trigger();
        QCOMPARE(caption, QStringLiteral("零售出库单-修改"));
        QCOMPARE(storedLines(), QStringList{"医用棉签 2 0.333 0.666 0.3164 0.6327"});

        // Quantity 0 is refused with the editor left open on the quantity.
        bool stayed = false;
        OnNextModal([&](QDialog *d) {
            auto *ed = qobject_cast<TFrmqmYpLSckEd *>(d);
            QVERIFY(ActivateWindow(ed));
            QTest::keyClicks(ed->Sl, "0");
            QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
            stayed = ed->isVisible() && ed->focusWidget() == ed->Sl;
            ed->BtnCancel->click();
        });
        w->ActMod->trigger();
        QVERIFY(stayed);
        QCOMPARE(storedLines(), QStringList{"医用棉签 2 0.333 0.666 0.3164 0.6327"});
        QVERIFY(messages.shown.isEmpty());
    }

    // ---- money of a line -------------------------------------------------------------

    void gridEditRecomputesInCurrency_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cost");
        QTest::newRow("walk-in quantity") << 0 << "SL" << "2" << "医用棉签 2 0.333 0.666 0.333 0.666" << "0.4";
        QTest::newRow("member quantity") << 1 << "SL" << "2" << "医用棉签 2 0.333 0.666 0.3164 0.6327" << "0.4";
        QTest::newRow("member price") << 1 << "Lsj" << "0.556" << "医用棉签 1 0.556 0.556 0.5282 0.5282" << "0.2";
        // The price takes three decimals, as in the line editor: the fourth and fifth are dropped.
        QTest::newRow("member price, five decimals typed") << 1 << "Lsj" << "0.55555"
                                                           << "医用棉签 1 0.555 0.555 0.5272 0.5272" << "0.2";
        // A scan that lands in the price cell cannot make a 13-digit price:
        // the cell takes the editor's eight characters.
        QTest::newRow("13 digits typed into the price") << 0 << "Lsj" << "6920000120041"
                                                        << "医用棉签 1 69200001 69200001 69200001 69200001" << "0.2";
        QTest::newRow("quantity with one decimal") << 0 << "SL" << "2.5" << "医用棉签 2.5 0.333 0.8325 0.333 0.8325"
                                                   << "0.5";
        QTest::newRow("quantity, digits past one decimal dropped")
            << 0 << "SL" << "0.1234567" << "医用棉签 0.1 0.333 0.0333 0.333 0.0333" << "0.02";
        // 3 × 0.33335 = 1.00005: four decimals, halves to even.
        QTest::newRow("halves to even") << 0 << "SL" << "3" << "医用棉签 3 0.3334 1.0002 0.3334 1.0002" << "0.6";
    }
    void gridEditRecomputesInCurrency()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QString, cost);
        Fixture f;
        if (line.contains("0.3334"))
            QmExec("UPDATE T3_Spk SET Lsj=0.3334 WHERE SPID=6");
        OpenSale w;
        w->edKhXz->setCurrentIndex(kind);
        QVERIFY(addBatch(w.w, "医用棉签"));
        typeIntoLine(w.w, field.toLatin1(), typed);
        QCOMPARE(w->QryCgrkMx->State(), dsBrowse);
        QCOMPARE(storedLines(), QStringList{line});
        QCOMPARE(row("SELECT Gje FROM T2_YpLsCkMx").value(0).toString(), cost);
        QVERIFY(f.errors.isEmpty());
    }

    // ---- a quantity typed in a line ------------------------------------------------

    // However the cashier goes on from a quantity typed in a line, the line is
    // stored with its amounts for that quantity before anything else happens
    // to it: the next product added by the find box, a double click on the
    // pane, 添加 or Alt+A, a tool button's dialog, another window, 保存.
    void typedQuantityLeavesEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("kind");
        for (const char *way : {"click into the find box", "Tab", "double click on the pane", "添加 clicked", "Alt+A",
                                "tool button 选择会员", "another window", "保存 (Alt+S)"})
            QTest::addRow("%s", way) << way << 0;
        QTest::newRow("member sale, click into the find box") << "click into the find box" << 1;
        QTest::newRow("member sale, 保存 (Alt+S)") << "保存 (Alt+S)" << 1;
    }
    void typedQuantityLeavesEveryWay()
    {
        QFETCH(QString, way);
        QFETCH(int, kind);
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QWidget *win = w.w;
        QVERIFY(ActivateWindow(win));
        Till{w.w}.customer(kind == 1, "0001");
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QVERIFY(gotoBatch(w.w, "阿莫西林胶囊"));   // the next product the pane offers
        QVERIFY(ActivateWindow(win));
        typeOverCell(w.w, "SL", "3");
        QVERIFY(w->SgCgrkMx->EditMode());
        const auto enterInFindBox = [&] {
            QVERIFY(ActivateWindow(win));
            QTest::mouseClick(w->EdFindText, Qt::LeftButton);
            QTest::keyClick(w->EdFindText, Qt::Key_Return);
        };
        // The line editor of 添加, answered with its proposal.
        QObject scope;
        const auto editorOk = [&] {
            OnNextModal(&scope, [](QDialog *d) {
                auto *ed = qobject_cast<TFrmqmYpLSckEd *>(d);
                QVERIFY(ed);
                QVERIFY(ActivateWindow(ed));
                QTest::keyClick(ed->Sl, Qt::Key_F3);
                QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
            });
        };
        bool adds = true;
        if (way == "click into the find box") {
            enterInFindBox();
        } else if (way == "Tab") {
            QTest::keyClick(w->SgCgrkMx->Editor(), Qt::Key_Tab);
            enterInFindBox();
        } else if (way == "double click on the pane") {
            const QRect cell = w->SgYp->CellRangeRect({2, 1, 2, 1}, false);
            const int row = w->QryYp->RecNo() - w->SgYp->RecNoAtRow(1) + 1;
            QTest::mouseDClick(w->SgYp->viewport(), Qt::LeftButton, {},
                               cell.center() + QPoint(0, (row - 1) * (w->SgYp->DataRowHeight() + 1)));
        } else if (way == "添加 clicked") {
            editorOk();
            QTest::mouseClick(w->BtnAdd, Qt::LeftButton);
        } else if (way == "Alt+A") {
            editorOk();
            PressAlt(Qt::Key_A);
        } else if (way == "tool button 选择会员") {
            OnNextModal(&scope, [](QDialog *d) { d->reject(); });
            QTest::mouseClick(w->ToolBar1->widgetForAction(w->ActhyXz), Qt::LeftButton);
            enterInFindBox();
        } else if (way == "another window") {
            QWidget other;
            other.show();
            QVERIFY(ActivateWindow(&other));
            enterInFindBox();
        } else {
            adds = false;
        }
        QCoreApplication::processEvents();
        const bool member = kind == 1;
        QStringList expected{member ? "板蓝根颗粒 3 16.9 50.7 16.055 48.165" : "板蓝根颗粒 3 16.9 50.7 16.9 50.7"};
        if (adds)
            expected << (member ? "阿莫西林胶囊 1 12.8 12.8 12.16 12.16" : "阿莫西林胶囊 1 12.8 12.8 12.8 12.8");
        if (adds)
            QCOMPARE(storedLines(), expected);
        PaymentAnswer answer(SaveNoPrint);
        if (adds)
            w->Actsave->trigger();
        else
            PressAlt(Qt::Key_S);
        QVERIFY(answer.shown);
        QCOMPARE(storedLines(), expected);
        const double lse = adds ? 63.5 : 50.7;
        const double due = member ? (adds ? 60.3 : 48.2) : lse;
        QCOMPARE(row("SELECT SlSum, LseSum, GjeSum FROM T2_YpLsCk WHERE DjID=?", {billNo()}),
                 (QVariantList{adds ? 4.0 : 3.0, lse, due}));
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE PH='K2311'"), QVariantList{42.0});
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(f.errors.isEmpty());
    }

    // The quantity cell takes no 0, no empty text and nothing that is no
    // number: the warning, and the line keeps its quantity and amounts.
    void quantityCellRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");   // over the typed text with Ctrl+A, Ctrl+V
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("message");  // empty: nothing refused
        const QString notAQuantity = NumberInputRefusal(QStringLiteral("数量"), LineQuantityRule(BillKind(
                                                                                    QmBillKindId::YpLsCk).lineEditor));
        for (const char *way : {"Enter", "click into the find box"}) {
            QTest::addRow("0, %s", way) << "0" << QString() << way << SaleQuantityRefused;
            QTest::addRow("emptied, %s", way) << "" << QString() << way << SaleQuantityRefused;
            // The digits past the one decimal the line editor takes are dropped: 0.0 is left.
            QTest::addRow("0.00001, %s", way) << "0.00001" << QString() << way << SaleQuantityRefused;
        }
        QTest::newRow("a minus alone") << "-" << QString() << "Enter" << SaleQuantityRefused;
        QTest::newRow("0.0") << "0.0" << QString() << "Enter" << SaleQuantityRefused;
        QTest::newRow("letters pasted") << "5" << "三盒" << "Enter" << notAQuantity;
        QTest::newRow("0.00001 pasted") << "5" << "0.00001" << "Enter" << notAQuantity;
        QTest::newRow("a 13-digit code pasted") << "5" << "6920000120041" << "Enter" << notAQuantity;
        QTest::newRow("letters typed are dropped") << "abc" << QString() << "Enter" << QString();
        QTest::newRow("an exponent typed is dropped") << "1e" << QString() << "Enter" << QString();
    }
    void quantityCellRefuses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, way);
        QFETCH(QString, message);
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QVERIFY(ActivateWindow(w.w));
        typeOverCell(w.w, "SL", typed);
        if (!pasted.isNull()) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(w->SgCgrkMx->Editor(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w->SgCgrkMx->Editor(), Qt::Key_V, Qt::ControlModifier);
        }
        if (way == "Enter")
            enterInLines(w.w);
        else
            QTest::mouseClick(w->EdFindText, Qt::LeftButton);
        QCOMPARE(messages.texts(QmMsgKind::Warning), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(!w->SgCgrkMx->EditMode());
        QCOMPARE(w->QryCgrkMx->State(), dsBrowse);
        QCOMPARE(w->QryCgrkMx->FieldByName("SL")->AsString(), QStringLiteral("1"));
        QCOMPARE(storedLines(), QStringList{"板蓝根颗粒 1 16.9 16.9 16.9 16.9"});
        QCOMPARE(totals(w.w), (QStringList{"1", "1", "16.9", "16.9"}));
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(row("SELECT SlSum, LseSum FROM T2_YpLsCk"), (QVariantList{1.0, 16.9}));
        QVERIFY(f.errors.isEmpty());
    }

    // A quantity typed in the 数量 cell or in the line editor is the quantity
    // shown, stored, multiplied and taken off stock: the editor's one
    // decimal, to the program's four; one that comes to 0 is refused.
    void typedQuantityIsStoredAsShown_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("tenths");   // the quantity stored, in tenths
        for (const char *way : {"cell", "editor"}) {
            QTest::addRow("%s, 0.1234567", way) << way << "0.1234567" << "0.1" << 1;
            QTest::addRow("%s, 0.00001", way) << way << "0.00001" << "0.0" << 10;
            QTest::addRow("%s, 2.55", way) << way << "2.55" << "2.5" << 25;
        }
    }
    void typedQuantityIsStoredAsShown()
    {
        QFETCH(QString, way);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, tenths);
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));   // 16.9, cost 11.6, stock 45
        QVERIFY(ActivateWindow(w.w));
        const bool refused = tenths == 10;
        if (way == "cell") {
            typeOverCell(w.w, "SL", typed);
            QCOMPARE(w->SgCgrkMx->Editor()->text(), shown);
            enterInLines(w.w);
            QCOMPARE(messages.texts(), refused ? QStringList{SaleQuantityRefused} : QStringList());
        } else {
            QString proposed, inEditor;
            QCOMPARE(!Till{w.w}.typeInEditor(typed, &proposed, &inEditor), refused);
            QCOMPARE(proposed, QStringLiteral("1"));
            QCOMPARE(inEditor, shown);
            QVERIFY(messages.texts().isEmpty());
        }
        const double quantity = tenths / 10.0;
        const qint64 amount = tenths * tenThousandths("16.9") / 10;
        QCOMPARE(row("SELECT SL, Lse, Gje FROM T2_YpLsCkMx WHERE DjID=?", {billNo()}),
                 (QVariantList{quantity, money(amount), money(tenths * tenThousandths("11.6") / 10)}));
        QCOMPARE(w->QryCgrkMx->FieldByName("SL")->AsFloat(), quantity);
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QVERIFY(answer.shown);
        QCOMPARE(row("SELECT SlSum, LseSum FROM T2_YpLsCk WHERE DjID=?", {billNo()}),
                 (QVariantList{quantity, money(oneDecimal(amount))}));
        QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE PH='K2311'"), (QVariantList{45 - quantity, quantity}));
        QVERIFY(f.errors.isEmpty());
    }

    // After each way a sale ends or a line is added, the find box has the
    // focus with its text selected: the next scan or code replaces it.
    void findBoxTakesTheNextScan_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("lines");   // lines of the sale on screen after it
        QTest::newRow("保存并打印") << "print" << 0;
        QTest::newRow("保存不打印") << "no print" << 0;
        QTest::newRow("保存并预览") << "preview" << 0;
        QTest::newRow("返回并继续") << "back" << 1;
        QTest::newRow("新单据, 是") << "new yes" << 0;
        QTest::newRow("新单据, 否") << "new no" << 1;
        QTest::newRow("Enter adds") << "enter" << 2;
        QTest::newRow("添加 with the editor") << "add" << 2;
    }
    void findBoxTakesTheNextScan()
    {
        QFETCH(QString, way);
        QFETCH(int, lines);
        Fixture f;
        QmScriptedMessages messages;
        QTemporaryDir dir;
        QmPdfPrinter printer(dir.filePath("sale.pdf"));
        OpenSale w;
        QWidget *win = w.w;
        QCOMPARE(QApplication::focusWidget(), w->EdFindText);
        QTest::keyClicks(w->EdFindText, "3");   // 板蓝根颗粒 by its id
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        QCOMPARE(storedLines().size(), 1);
        QObject scope;
        if (way == "print" || way == "no print" || way == "preview" || way == "back") {
            const int result = way == "print" ? SaveAndPrint : way == "preview" ? SaveAndPreview
                               : way == "back" ? SaveBack : SaveNoPrint;
            PaymentAnswer answer(result);
            if (way == "preview")
                answer.then = [&] { OnNextModal(&scope, [](QDialog *d) { d->reject(); }); };
            PressAlt(Qt::Key_S);
            QVERIFY(answer.shown);
        } else if (way.startsWith("new")) {
            messages.answer(way == "new yes" ? IdYes : IdNo);
            PressAlt(Qt::Key_N);
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("你要放弃当前单据吗？")});
        } else if (way == "enter") {
            QTest::keyClick(w->EdFindText, Qt::Key_Return);   // the same batch is refused, so a new code
            QCOMPARE(w->Pane->LbNotice->text(), SameBatchRefusal);
            QVERIFY(ActivateWindow(win));
            QCOMPARE(QApplication::focusWidget(), w->EdFindText);
            QCOMPARE(w->EdFindText->selectedText(), QStringLiteral("3"));
            QTest::keyClicks(w->EdFindText, "4");
            QTest::keyClick(w->EdFindText, Qt::Key_Return);
        } else {
            QTest::keyClicks(w->EdFindText, "4");   // 维生素C片 over the code selected
            OnNextModal(&scope, [](QDialog *d) {
                QVERIFY(ActivateWindow(d));
                QTest::keyClick(d->focusWidget(), Qt::Key_F3);
                QTest::mouseClick(static_cast<TFrmqmYpLSckEd *>(d)->BtnOk, Qt::LeftButton);
            });
            QTest::mouseClick(w->BtnAdd, Qt::LeftButton);
        }
        QCOMPARE(w->QryCgrkMx->RecordCount(), lines);
        QVERIFY(ActivateWindow(win));
        QCOMPARE(QApplication::focusWidget(), w->EdFindText);
        QCOMPARE(w->EdFindText->selectedText(), w->EdFindText->text());
        QVERIFY(!w->EdFindText->text().isEmpty());
        // The next code replaces what the box held, and Enter adds its batch.
        QTest::keyClicks(w->EdFindText, "1");
        QCOMPARE(w->EdFindText->text(), QStringLiteral("1"));
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        QCOMPARE(w->QryCgrkMx->RecordCount(), lines + 1);
        QCOMPARE(w->QryCgrkMx->FieldByName("Fspmc")->AsString(), QStringLiteral("阿莫西林胶囊"));
        QVERIFY(f.errors.isEmpty());
    }

    void onlyQuantityAndPriceAreTyped()
    {
        Fixture f;
        OpenSale w;
        QVERIFY(addBatch(w.w, "医用棉签"));
        QStringList editable;
        TKipColumns *columns = w->SgCgrkMx->Columns();
        for (int i = 0; i < columns->Count(); ++i)
            if (!columns->Items(i)->ReadOnly())
                editable << columns->Items(i)->FieldName();
        QCOMPARE(editable, (QStringList{"SL", "Lsj"}));
        QStringList shown;
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->Items(i)->Visible())
                shown << columns->Items(i)->FieldName();
        QCOMPARE(shown, (QStringList{"xh", "spid", "Fspmc", "FSpGG", "SL", "Lsj", "Lse", "Yhj", "Yhe", "PH"}));
    }

    // ---- customer kind and member -----------------------------------------------------

    void kindSwitchReprices()
    {
        Fixture f;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QVERIFY(addBatch(w.w, "维生素C片"));
        QVERIFY(addBatch(w.w, "医用棉签"));
        typeIntoLine(w.w, "SL", "10", 4);   // 3.33: the retail amount is 12.8+16.9+3.5+3.33 = 36.53
        QCOMPARE(totals(w.w), (QStringList{"4", "13", "36.5", "36.5"}));
        clickCell(w.w, "Fspmc", 2);
        w->edKhXz->setCurrentIndex(1);
        QVERIFY(w->EdHyBh->isVisible());
        QVERIFY(w->Img->isVisible());
        QCOMPARE(totals(w.w), (QStringList{"4", "13", "36.5", "34.7"}));
        QCOMPARE(storedLines(), (QStringList{"阿莫西林胶囊 1 12.8 12.8 12.16 12.16", "板蓝根颗粒 1 16.9 16.9 16.055 16.055",
                                             "维生素C片 1 3.5 3.5 3.325 3.325", "医用棉签 10 0.333 3.33 0.3164 3.1635"}));
        QCOMPARE(w->QryCgrkMx->RecNo(), 2);   // the current line stays
        w->EdHyBh->setText("0001");
        w->edKhXz->setCurrentIndex(0);
        QVERIFY(!w->EdHyBh->isVisible());
        QCOMPARE(w->Lbhint1->text(), QString());
        QCOMPARE(w->EdHyBh->text(), QStringLiteral("0001"));
        QCOMPARE(totals(w.w), (QStringList{"4", "13", "36.5", "36.5"}));
        QCOMPARE(storedLines(), (QStringList{"阿莫西林胶囊 1 12.8 12.8 12.8 12.8", "板蓝根颗粒 1 16.9 16.9 16.9 16.9",
                                             "维生素C片 1 3.5 3.5 3.5 3.5", "医用棉签 10 0.333 3.33 0.333 3.33"}));
    }

    void kindSwitch42_5()
    {
        Fixture f;
        QmExec("UPDATE T3_Spk SET Lsj=25.6 WHERE SPID=1 AND PH='B240301'");
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QCOMPARE(w->zcb->text(), QStringLiteral("42.5"));
        w->edKhXz->setCurrentIndex(1);
        QCOMPARE(w->zcb->text(), QStringLiteral("40.4"));
        w->edKhXz->setCurrentIndex(0);
        QCOMPARE(w->zcb->text(), QStringLiteral("42.5"));
    }

    // The member prices of a sale change for every line or for none.
    void failedRepriceChangesNoLine()
    {
        Fixture f;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QmExec("CREATE TRIGGER t BEFORE UPDATE ON T2_YpLsCkMx WHEN NEW.Fspmc='板蓝根颗粒' "
               "BEGIN SELECT RAISE(ABORT, '明细被锁定'); END");
        w->edKhXz->setCurrentIndex(1);
        QCOMPARE(f.errors, QStringList{QStringLiteral("明细被锁定")});
        QCOMPARE(storedLines(), (QStringList{"阿莫西林胶囊 1 12.8 12.8 12.8 12.8", "板蓝根颗粒 1 16.9 16.9 16.9 16.9"}));
        QCOMPARE(w->QryCgrkMx->RecordCount(), 2);
        QCOMPARE(w->QryCgrkMx->State(), dsBrowse);
        QCOMPARE(w->QryCgrkMx->FieldByName("Yhe")->ValueAt(1).toDouble(), 12.8);
        QmExec("DROP TRIGGER t");
    }

    void memberNameHint_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("known") << "0001" << "(张三)";
        QTest::newRow("unknown four") << "0009" << "()";
        QTest::newRow("five") << "00011" << "";
        QTest::newRow("three") << "000" << "";
        QTest::newRow("quote") << "0'01" << "()";
    }
    void memberNameHint()
    {
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        Fixture f;
        OpenSale w;
        w->edKhXz->setCurrentIndex(1);
        w->EdHyBh->setFocus();
        QTest::keyClicks(w->EdHyBh, typed);
        QCOMPARE(w->Lbhint1->text(), hint);
    }

    void memberPicked()
    {
        Fixture f;
        OpenSale w;
        w->edKhXz->setCurrentIndex(1);
        OnNextModal([](QDialog *d) {
            auto *picker = qobject_cast<TFrmHyXz *>(d);
            QVERIFY(picker);
            picker->QryYp->Locate("FHybh", "0002");
            picker->btnOk->click();
        });
        w->ActhyXz->trigger();
        QCOMPARE(w->EdHyBh->text(), QStringLiteral("0002"));
        QCOMPARE(w->Lbhint1->text(), QStringLiteral("(李四)"));
        // Cancelled, the pick keeps the number typed; the picture beside the
        // number picks too.
        w->EdHyBh->setText("0001");
        bool shown = false;
        OnNextModal([&shown](QDialog *d) {
            shown = qobject_cast<TFrmHyXz *>(d);
            d->reject();
        });
        QTest::mouseClick(w->Img, Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(w->EdHyBh->text(), QStringLiteral("0001"));
    }

    // ---- the payment dialog ----------------------------------------------------------

    void paymentDialogShowsDue_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("lbje");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QStringList>("hints");
        QTest::newRow("23.8") << "23.8" << " 金额：23.80 元" << "23.80" << QStringList{"l4=6.20"};
        QTest::newRow("10") << "10" << " 金额：10.00 元" << "10.00" << QStringList{"l2=0.00"};
        QTest::newRow("200") << "200" << " 金额：200.00 元" << "200.00" << QStringList{"L12=0.00"};
        QTest::newRow("200.5") << "200.5" << " 金额：200.50 元" << "200.50" << QStringList{"l13=<"};
        QTest::newRow("0.005") << "0.005" << " 金额：0.01 元" << "0.01" << QStringList{"l2=10.00"};
    }
    void paymentDialogShowsDue()
    {
        QFETCH(QString, due);
        QFETCH(QString, lbje);
        QFETCH(QString, cash);
        QFETCH(QStringList, hints);
        Fixture f;
        SaleDueText = due;
        PaymentAnswer answer(SaveBack);
        const int result = TFrmQmModal::Create<TFrmQmSaveXs>()->ShowAndFree();
        QVERIFY(answer.shown);
        QCOMPARE(result, SaveBack);
        QCOMPARE(answer.lbje, lbje);
        QCOMPARE(answer.ssje, cash);
        QCOMPARE(answer.zlje, QStringLiteral("0.00"));
        QCOMPARE(answer.hints, hints);
    }

    void paymentDialogChange_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("shownCash");
        QTest::addColumn<QString>("change");
        QTest::newRow("50") << "50" << "50.00" << "26.20";
        QTest::newRow("20 short") << "20" << "20.00" << "-3.80";
        QTest::newRow("two decimals typed") << "30.005" << "30.00" << "6.20";
    }
    void paymentDialogChange()
    {
        QFETCH(QString, cash);
        QFETCH(QString, shownCash);
        QFETCH(QString, change);
        Fixture f;
        SaleDueText = "23.8";
        PaymentAnswer answer(SaveNoPrint, cash);
        QCOMPARE(TFrmQmModal::Create<TFrmQmSaveXs>()->ShowAndFree(), SaveNoPrint);
        QCOMPARE(answer.ssje, shownCash);
        QCOMPARE(answer.zlje, change);
    }

    void paymentDialogKeys()
    {
        Fixture f;
        SaleDueText = "23.8";
        QStringList seen;
        OnNextModal([&](QDialog *d) {
            auto *p = static_cast<TFrmQmSaveXs *>(d);
            seen << p->focusWidget()->objectName();
            QTest::keyClick(p->focusWidget(), Qt::Key_Tab);
            seen << p->focusWidget()->objectName();
            QTest::keyClick(p->focusWidget(), Qt::Key_Tab);
            seen << p->focusWidget()->objectName();
            // Enter presses the focused button.
            QTest::keyClick(p->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(TFrmQmModal::Create<TFrmQmSaveXs>()->ShowAndFree(), SaveNoPrint);
        QCOMPARE(seen, (QStringList{"SsJe", "B0", "B1"}));
    }

    // F1 in the payment dialog and in the line editor opens their own help pages.
    void dialogHelpPages()
    {
        Fixture f;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        const auto pressF1 = [](QDialog *d) {
            bool helpShown = false;
            OnNextModal([&helpShown](QDialog *) { helpShown = true; });
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
            QVERIFY(helpShown);
        };
        OnNextModal([&](QDialog *d) {
            pressF1(d);
            d->reject();
        });
        w->ActMod->trigger();
        OnNextModal([&](QDialog *d) {
            pressF1(d);
            static_cast<TFrmQmSaveXs *>(d)->B3->click();
        });
        w->Actsave->trigger();
        QCOMPARE(count("SELECT count(*) FROM QmHelp WHERE FCode='110' AND FType IN "
                       "('前台零售明细添加修改', '前台零售保存对话框')"),
                 2);
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk"), 0);
    }

    // ---- saving ------------------------------------------------------------------------

    void saveResults_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("shown");   // what came up after the payment dialog
        QTest::newRow("1 preview") << SaveAndPreview << true << "preview";
        QTest::newRow("4 print") << SaveAndPrint << true << "pdf";
        QTest::newRow("7 no print") << SaveNoPrint << true << "";
        QTest::newRow("2 back") << SaveBack << false << "";
        QTest::newRow("close box") << 0 << false << "";
    }
    void saveResults()
    {
        QFETCH(int, result);
        QFETCH(bool, saved);
        QFETCH(QString, shown);
        Fixture f;
        QmScriptedMessages messages;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("sale.pdf");
        QmPdfPrinter printer(pdf);
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        const QString stockBefore = snapshot({"SELECT SPID, PH, Kcsl, Cksl FROM T3_Spk ORDER BY SPID, PH"});
        QString previewed;
        PaymentAnswer answer(result);
        answer.then = [&previewed, &answer] {
            // The preview comes up once the sale is saved.
            OnNextModal(&answer.context, [&previewed](QDialog *d) {
                previewed = qobject_cast<TFrmQmReportPreview *>(d) ? QStringLiteral("preview") : d->objectName();
                const QmReportData data = FrmQmPrint->GridReportData();
                const QmReportDataSet *lines = data.find(QStringLiteral("零售出库单从表"));
                if (!lines || lines->rowCount() != 2 || lines->fieldIndex("Fspcd") < 0)
                    previewed += QStringLiteral(" with wrong lines");
            });
        };
        w->Actsave->trigger();
        QCoreApplication::processEvents();
        QVERIFY(answer.shown);
        QCOMPARE(answer.lbje, QStringLiteral(" 金额：29.70 元"));
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk"), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(row("SELECT DjID, Djrq, Djfs, Vender, PenNum, SlSum, LseSum, GjeSum, CGY, czy, State, KhXz FROM T2_YpLsCk"),
                     (QVariantList{billNo(), "2024.05.20", "零售出库单", "现金", 2, 2.0, 29.7, 29.7, "张明", "王强", "登帐",
                                   "零散客户"}));
            QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE SPID=3"), (QVariantList{44.0, 1.0}));
            // The next sale is on screen, the pane shows the stock the sale took.
            QCOMPARE(w->EdbillNo->text(), billNo(2));
            QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
            QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
            QVERIFY(gotoBatch(w.w, "板蓝根颗粒"));
            QCOMPARE(w->QryYp->FieldByName("Kcsl")->AsFloat(), 44.0);
        } else {
            QCOMPARE(snapshot({"SELECT SPID, PH, Kcsl, Cksl FROM T3_Spk ORDER BY SPID, PH"}), stockBefore);
            QCOMPARE(w->EdbillNo->text(), billNo());
            QCOMPARE(w->QryCgrkMx->RecordCount(), 2);
            QCOMPARE(w->zcb->text(), QStringLiteral("29.7"));
        }
        QCOMPARE(previewed, shown == "preview" ? QStringLiteral("preview") : QString());
        QCOMPARE(QFile::exists(pdf), shown == "pdf");
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(!LoadingPanel());
        QVERIFY(f.errors.isEmpty());
    }

    void saveWithoutTemplateInformsAfterSaving()
    {
        Fixture f;
        QmExec("UPDATE QmPrintMode SET Flag='N' WHERE PrintID='801'");
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        PaymentAnswer answer(SaveAndPreview);
        w->Actsave->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有默认的打印样式，不可预览")});
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk WHERE DjID=?", {billNo()}), 1);
        QCOMPARE(w->EdbillNo->text(), billNo(2));
        QVERIFY(!LoadingPanel());
    }

    void cashAndChangeDoNotChangeTheSale()
    {
        Fixture f;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "维生素C片"));
        QVERIFY(gotoBatch(w.w, "医用棉签"));
        // 12.8 + 3.5 + 7.5 = 23.8
        QmExec("UPDATE T3_Spk SET Lsj=7.5 WHERE SPID=6");
        w->ActSpjkRef->trigger();
        QVERIFY(addBatch(w.w, "医用棉签"));
        QCOMPARE(w->zcb->text(), QStringLiteral("23.8"));
        PaymentAnswer answer(SaveNoPrint, "20");
        w->Actsave->trigger();
        QCOMPARE(answer.hints, QStringList{"l4=6.20"});
        QCOMPARE(answer.zlje, QStringLiteral("-3.80"));
        QCOMPARE(row("SELECT GjeSum, LseSum FROM T2_YpLsCk"), (QVariantList{23.8, 23.8}));
    }

    void dueThatIsNoNumberSavesNothing()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        w->zcb->setText("abc");
        bool dialogShown = false;
        QObject probe;
        OnNextModal(&probe, [&](QDialog *) { dialogShown = true; }, 20);
        w->Actsave->trigger();
        QCOMPARE(f.errors, QStringList{QStringLiteral("产生异常，需要强行关闭")});
        QVERIFY(!dialogShown);
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk"), 0);
        QCOMPARE(storedLines().size(), 1);
    }

    void memberSaleWithoutMember()
    {
        Fixture f;
        QmScriptedMessages messages;
        messages.answer(IdNo);
        OpenSale w;
        w->edKhXz->setCurrentIndex(1);
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        const QString members = snapshot({"SELECT FHybh, FJe, Fjf FROM T2_YphyGl ORDER BY FHybh"});
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("您选择了会员销售，没有指定会员姓名，是否指定会员?")});
        QCOMPARE(row("SELECT KhXz, LseSum, GjeSum FROM T2_YpLsCk"), (QVariantList{"会员客户", 16.9, 16.1}));
        QCOMPARE(answer.lbje, QStringLiteral(" 金额：16.10 元"));
        QCOMPARE(snapshot({"SELECT FHybh, FJe, Fjf FROM T2_YphyGl ORDER BY FHybh"}), members);
        // The kind stays for the next sale, the member number does not.
        QCOMPARE(w->edKhXz->currentIndex(), 1);
        QCOMPARE(w->EdHyBh->text(), QString());
    }

    void memberSaleCreditsTheMember()
    {
        Fixture f;
        QmExec("UPDATE T3_Spk SET PH='GM2403' WHERE SPID=5");
        QmScriptedMessages messages;
        OpenSale w;
        w->edKhXz->setCurrentIndex(1);
        w->EdHyBh->setText("0001");
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        PaymentAnswer answer(SaveNoPrint, "50");
        w->Actsave->trigger();
        QCOMPARE(answer.zlje, QStringLiteral("21.80"));   // 29.7 × 95% = 28.2
        QCOMPARE(row("SELECT FJe, Fjf FROM T2_YphyGl WHERE FHybh='0001'"), (QVariantList{128.2, 128.2}));
        QVERIFY(messages.shown.isEmpty());
    }

    // ---- failures keep the sale --------------------------------------------------------

    void failedSaveKeepsTheSale_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("unknown member") << "0009" << "";
        QTest::newRow("stock update fails")
            << "" << "CREATE TRIGGER t BEFORE UPDATE ON T3_Spk BEGIN SELECT RAISE(ABORT, '库存被锁定'); END";
    }
    void failedSaveKeepsTheSale()
    {
        QFETCH(QString, member);
        QFETCH(QString, trigger);
        Fixture f;
        QmScriptedMessages messages;
        QTemporaryDir dir;
        QmPdfPrinter printer(dir.filePath("sale.pdf"));
        OpenSale w;
        if (!member.isEmpty()) {
            w->edKhXz->setCurrentIndex(1);
            w->EdHyBh->setText(member);
        }
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        if (!trigger.isEmpty())
            QmExec(trigger);
        const QString before = snapshot({"SELECT * FROM T3_Spk ORDER BY SPID, PH", "SELECT * FROM T2_YphyGl ORDER BY FHybh",
                                         "SELECT * FROM T2_YpLsCk"});
        const QStringList shownTotals = totals(w.w);
        PaymentAnswer answer(SaveAndPrint);
        w->Actsave->trigger();
        QVERIFY(answer.shown);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().kind, QmMsgKind::Warning);
        QVERIFY(messages.shown.first().text.startsWith(QStringLiteral("操作不成功,存在原因：")));
        QCOMPARE(snapshot({"SELECT * FROM T3_Spk ORDER BY SPID, PH", "SELECT * FROM T2_YphyGl ORDER BY FHybh",
                           "SELECT * FROM T2_YpLsCk"}),
                 before);
        QCOMPARE(w->EdbillNo->text(), billNo());
        QCOMPARE(w->QryCgrkMx->RecordCount(), 2);
        QCOMPARE(totals(w.w), shownTotals);
        QCOMPARE(w->EdHyBh->text(), member);
        QVERIFY(!QFile::exists(dir.filePath("sale.pdf")));
        // Put right, the same sale saves.
        QmExec("DROP TRIGGER IF EXISTS t");
        w->edKhXz->setCurrentIndex(0);
        PaymentAnswer again(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk WHERE DjID=?", {billNo()}), 1);
        QCOMPARE(w->EdbillNo->text(), billNo(2));
    }

    // 保存并打印 where the receipt does not come out: the sale is saved and the
    // till goes on with the next one; the one warning says the sale is saved
    // and why it was not printed (the error log has it too), or that the
    // receipt waits in a stopped queue. Nothing goes to another printer.
    void saveAndPrintWithoutPrinter_data()
    {
        QTest::addColumn<QStringList>("printers");   // the default first; "" when there is none
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("logged");
        const QString notPrinted = QStringLiteral("单据已保存，但没有打印，原因：\n");
        QTest::newRow("no printer") << QStringList{""} << 0 << false << notPrinted + QStringLiteral("没有可用的打印机")
                                    << true;
        QTest::newRow("no default printer") << QStringList{"", "Office"} << 0 << false
                                            << notPrinted
                                                   + QStringLiteral("没有默认打印机（不会改用其它打印机），请设定默认打印机")
                                            << true;
        QTest::newRow("queue rejects jobs") << QStringList{"Receipt", "Office"} << int(QmPrintRefusal::NotAccepting)
                                            << false << notPrinted + QStringLiteral("打印机“Receipt”拒绝接收打印任务") << true;
        QTest::newRow("stopped queue") << QStringList{"Receipt", "Office"} << 0 << true
                                       << QStringLiteral("打印任务已交给打印机“Receipt”，但这台打印机已暂停，恢复后才会打印")
                                       << false;
    }
    void saveAndPrintWithoutPrinter()
    {
        QFETCH(QStringList, printers);
        QFETCH(int, refusal);
        QFETCH(bool, stopped);
        QFETCH(QString, warning);
        QFETCH(bool, logged);
        Fixture f;
        QmScriptedMessages messages;
        QmScriptedPrinting printing;
        printing.list = {{}, printers.mid(1), printers.first()};
        if (!printers.first().isEmpty())
            printing.list.names.prepend(printers.first());
        printing.refusal = QmPrintRefusal(refusal);
        printing.jobStatus = {QmPrintJobState::Pending, stopped, {}};
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        const int logBefore = errorLogLines().size();
        PaymentAnswer answer(SaveAndPrint);
        w->Actsave->trigger();
        QVERIFY(answer.shown);
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk WHERE DjID=?", {billNo()}), 1);
        QCOMPARE(w->EdbillNo->text(), billNo(2));
        QCOMPARE(messages.texts(), QStringList{warning});
        QCOMPARE(messages.shown.first().kind, QmMsgKind::Warning);
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), logBefore + (logged ? 1 : 0));
        if (logged)
            QVERIFY2(log.last().contains(warning.section(u'\n', 1)), qPrintable(log.last()));
        for (const QmScriptedPrinting::Job &job : printing.jobs)
            QCOMPARE(job.printer, QStringLiteral("Receipt"));
        QVERIFY(f.errors.isEmpty());
    }

    // Saved, and the next number cannot be drawn (another program holds the
    // database): the sale leaves the screen as saved, the till holds no sale
    // and takes no line, asking each time whether to try again, until a
    // number comes; then the next sale goes under it.
    void nextNumberCannotBeDrawnAfterASale()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QmExec("CREATE TRIGGER held BEFORE UPDATE ON QmSys WHEN NEW.FCode='T2_YpLsCk_Billno' "
               "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
        messages.answer(IdYes);   // try again: still held
        messages.answer(IdNo);
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(row("SELECT PenNum, LseSum FROM T2_YpLsCk WHERE DjID=?", {billNo()}), (QVariantList{1, 16.9}));
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=3"), QVariantList{44.0});
        const QStringList asked = messages.texts();
        QCOMPARE(asked.size(), 2);
        for (const QString &q : asked)
            QVERIFY2(q.startsWith(QStringLiteral("取新单据编号不成功,存在原因：")) && q.contains("database is locked"),
                     qPrintable(q));
        QCOMPARE(errorLogLines().size(), 2);
        QCOMPARE(w->EdbillNo->text(), QString());
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        QVERIFY(!LoadingPanel());
        SaveShot(w.w, QStringLiteral("countersale-without-number"));

        // Enter on a batch: the question again, no line anywhere.
        messages.answer(IdNo);
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QCOMPARE(messages.texts().size(), 3);
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCkMx"), 1);

        // 新单据 gives nothing up here: no question, a number once it can be had.
        QmExec("DROP TRIGGER held");
        w->ActNewDj->trigger();
        QCOMPARE(messages.texts().size(), 3);
        QCOMPARE(w->EdbillNo->text(), billNo(2));
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QCOMPARE(storedLines(billNo(2)), QStringList{"阿莫西林胶囊 1 12.8 12.8 12.8 12.8"});
        QCOMPARE(storedLines(billNo()), QStringList{"板蓝根颗粒 1 16.9 16.9 16.9 16.9"});
        QVERIFY(f.errors.isEmpty());
    }

    // A failure while the next sale is prepared (here its settlement methods
    // cannot be read) leaves no sale on screen either: the saved one's lines
    // are gone from the grid, and the next line draws a number of its own.
    void failureWhilePreparingTheNextSaleLeavesNoSale()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QmExec("ALTER TABLE QmJsfs RENAME TO QmJsfsGone");
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(f.errors.size(), 1);
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk WHERE DjID=?", {billNo()}), 1);
        QCOMPARE(w->EdbillNo->text(), QString());
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QCOMPARE(w->EdbillNo->text(), billNo(2));
        QCOMPARE(storedLines(billNo(2)), QStringList{"阿莫西林胶囊 1 12.8 12.8 12.8 12.8"});
        QCOMPARE(storedLines(), QStringList{"板蓝根颗粒 1 16.9 16.9 16.9 16.9"});
        QmExec("ALTER TABLE QmJsfsGone RENAME TO QmJsfs");
    }

    // A number another program saved a sale under meanwhile (drawn again
    // after a restore) takes no more lines from this till: the first line
    // written to it (added, its quantity typed, deleted) writes nothing, the
    // cashier is told, and the till goes on to the next sale; 新单据 and
    // closing leave that sale's lines as they are.
    void aSavedNumberTakesNoMoreLines_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a line added") << "add";
        QTest::newRow("a quantity typed") << "quantity";
        QTest::newRow("a line deleted") << "delete";
        QTest::newRow("新单据") << "新单据";
        QTest::newRow("close 否") << "close";
    }
    void aSavedNumberTakesNoMoreLines()
    {
        QFETCH(QString, way);
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QmExec("INSERT INTO T2_YpLsCk(DjID, Djrq, Djfs, State) VALUES(?, '2024.05.20', '零售出库单', '登帐')", {billNo()});
        const QStringList saved{"板蓝根颗粒 1 16.9 16.9 16.9 16.9"};

        if (way == u"close") {
            messages.answer(IdNo);
            w->close();
            QVERIFY(!w.w || !w->isVisible());
            QCOMPARE(messages.texts(), QStringList{"数据已修改，是否保存？"});
        } else if (way == u"新单据") {
            messages.answer(IdYes);
            QTest::mouseClick(w->BtnNewDj, Qt::LeftButton);
            QCOMPARE(messages.texts(), QStringList{"你要放弃当前单据吗？"});
        } else {
            if (way == u"add")
                QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
            else if (way == u"quantity")
                typeIntoLine(w.w, "SL", "3");
            else
                QTest::mouseClick(w->BtnDel, Qt::LeftButton);
            QCOMPARE(messages.texts(QmMsgKind::Warning),
                     QStringList{QStringLiteral("单据%1已由另一个窗口或另一台电脑保存。\n本窗口的这次修改没有保存，已转到新单据。")
                                     .arg(billNo())});
            QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
            QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        }
        if (way != u"close")
            QCOMPARE(w->EdbillNo->text(), billNo(2));
        QCOMPARE(storedLines(), saved);
        QCOMPARE(storedLines(billNo(2)), QStringList());
        QCOMPARE(f.errors, QStringList());
    }

    // Another workstation holds the database at the till: the payment dialog
    // opens all the same, the save says in plain words that another computer
    // is using the database and offers to try again. Given up, the sale stays
    // on screen, and closing offers to close without dropping its lines;
    // tried again once the lock has gone, the sale is saved and the next
    // one starts.
    void lockHeldElsewhere_data()
    {
        QTest::addColumn<bool>("letGo");   // the other workstation lets go while the question shows
        QTest::newRow("given up, closed") << false;
        QTest::newRow("tried again") << true;
    }
    void lockHeldElsewhere()
    {
        QFETCH(bool, letGo);
        Fixture f;
        QmScriptedMessages messages;
        CurUserCode = QStringLiteral("1001");
        UserLoggedIn = true;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QmOtherWorkstation other(f.dbPath());
        other.holdUntilTold(messages, letGo);
        messages.answer(letGo ? IdYes : IdNo);
        PaymentAnswer answer(SaveNoPrint);
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        QVERIFY(answer.shown);
        QCOMPARE(messages.texts(), QStringList{MsgDbBusy + QStringLiteral("\n\n单据还没有保存。是否重试？")});
        QVERIFY(errorLogLines().join(u'\n').contains(QStringLiteral("模块：零售单据保存  错误原因： ") + MsgDbBusy));
        if (letGo) {
            QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk WHERE DjID=?", {billNo()}), 1);
            QCOMPARE(w->EdbillNo->text(), billNo(2));
            return;
        }
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk"), 0);
        QCOMPARE(w->EdbillNo->text(), billNo());
        QCOMPARE(w->QryCgrkMx->RecordCount(), 1);

        messages.answer(IdNo);   // 数据已修改，是否保存？
        messages.answer(IdNo);   // close without dropping the lines
        QVERIFY(ActivateWindow(w.w));
        QTest::keyClick(Focused(), Qt::Key_Escape);
        QVERIFY(!w.w || !w->isVisible());
        QCOMPARE(messages.texts().last(),
                 MsgDbBusy + QStringLiteral("\n\n单据还没有保存。\n“是”：重试\n“否”：不保存，关闭窗口\n“取消”：回到窗口"));
        other.release();
        QCOMPARE(storedLines().size(), 1);
    }

    // After a sale only its batches are read again: their stock shows at
    // once and a batch sold out leaves the pane of batches in stock, while
    // the pane keeps its order and the row the cashier left it on, and shows
    // the other batches as it did (another till's sale shows at 刷新档案).
    // From the payment dialog's answer to the next sale waiting for its scan
    // the disk is waited for once: the sale and the next number share one
    // commit.
    void saleAndNextNumberShareOneCommit()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        // A salesperson typed over the list's first, and another settlement chosen.
        QVERIFY(TabTo(w->CbUser, true));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeByKeys(Focused(), QStringLiteral("赵六"));
        QVERIFY(TabTo(w->EdGhS, true));
        PressKey(Qt::Key_Down);
        QCOMPARE(w->EdGhS->currentText(), QStringLiteral("医保卡"));
        QmCommitCount commits;
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QVERIFY(answer.shown);
        QCOMPARE(commits.commits, 1);
        QCOMPARE(row("SELECT PenNum, LseSum, CGY, Vender FROM T2_YpLsCk WHERE DjID=?", {billNo()}),
                 (QVariantList{1, 16.9, "赵六", "医保卡"}));
        QCOMPARE(w->EdbillNo->text(), billNo(2));
        QCOMPARE(row("SELECT FValue FROM QmSys WHERE FCode='T2_YpLsCk_Billno'"), QVariantList{billNo(2)});
        // The next sale starts on the lists' first entries.
        QCOMPARE(w->EdGhS->currentText(), QStringLiteral("现金"));
        QCOMPARE(w->CbUser->currentText(), QStringLiteral("张明"));
        QCOMPARE(w->CbUser->count(), 3);
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(f.errors.isEmpty());
    }

    void saleRefreshesOnlyItsBatches()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QVERIFY(addBatch(w.w, "维生素C片"));
        typeIntoLine(w.w, "SL", "5");   // the whole batch
        QVERIFY(gotoBatch(w.w, "医用棉签"));
        QmExec("UPDATE T3_Spk SET Kcsl=99 WHERE SPID=1 AND PH='B240301'");
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(row("SELECT PenNum, SlSum FROM T2_YpLsCk WHERE DjID=?", {billNo()}), (QVariantList{2, 6.0}));
        const auto pane = [&w] {
            QStringList rows;
            for (int r = 1; r <= w->QryYp->RecordCount(); ++r)
                rows << w->QryYp->FieldByName("Ph")->ValueAt(r).toString() + '/'
                            + w->QryYp->FieldByName("Kcsl")->ValueAt(r).toString();
            return rows;
        };
        QCOMPARE(pane(), (QStringList{"B240301/120", "K2311/44", "x') or ('1'='1/30", "M2401/200"}));
        QCOMPARE(w->QryYp->FieldByName("Ph")->AsString(), QStringLiteral("M2401"));
        QCOMPARE(w->LbCount->text(), QStringLiteral("记录条数: 4"));
        w->ActSpjkRef->trigger();
        QCOMPARE(pane().first(), QStringLiteral("B240301/99"));
        QVERIFY(messages.shown.isEmpty());
    }

    void failedLineInsertShowsOnlyStoredLines()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QmExec("CREATE TRIGGER t BEFORE INSERT ON T2_YpLsCkMx BEGIN SELECT RAISE(ABORT, '明细被锁定'); END");
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        QCOMPARE(messages.texts(QmMsgKind::Warning), QStringList{"操作不成功,存在原因：\n明细被锁定"});
        QCOMPARE(f.errors, QStringList());
        QCOMPARE(w->QryCgrkMx->RecordCount(), 1);
        QCOMPARE(w->QryCgrkMx->State(), dsBrowse);
        QCOMPARE(totals(w.w), (QStringList{"1", "1", "12.8", "12.8"}));
        QmExec("DROP TRIGGER t");
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(row("SELECT PenNum, LseSum FROM T2_YpLsCk"), (QVariantList{1, 12.8}));
    }

    // Every write point of a batch scanned, of a sale saved (with the next
    // number drawn in its transaction) and of a sale abandoned fails once,
    // and from that point on, as an I/O error and as a full disk; each
    // failure is told. Once the disk works again the till shows exactly the
    // lines stored under its number, with their totals; the next save
    // stores exactly those lines and charges their amount; every sale's
    // totals are its lines'.
    void aFailingDiskNeverHidesLines_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("a batch scanned") << "scan";
        QTest::newRow("a sale saved") << "save";
        QTest::newRow("a sale abandoned") << "abandon";
    }
    void aFailingDiskNeverHidesLines()
    {
        QFETCH(QString, operation);
        QmFailingDisk disk;   // before the fixture connects
        Fixture f;
        QmExec("UPDATE T3_Spk SET Kcsl=100000 WHERE Kcsl>0");   // hundreds of sales
        QmScriptedMessages messages;
        // The disk may go on failing: a question whether to try again is answered no.
        messages.onShow = [&messages](const QString &text) {
            if (text.contains(QStringLiteral("是否重试")))
                messages.answer(IdNo);
        };
        OpenSale w;
        // Keys and clicks straight into the widgets, so that some four
        // hundred rounds take seconds: a batch's product id into the find box
        // and Enter (added at once), 保存 with 保存不打印, 新单据 answered yes.
        const auto scan = [&](const char *id) {
            QTest::keyClicks(w->EdFindText, QString::fromLatin1(id));
            QTest::keyClick(w->EdFindText, Qt::Key_Return);
        };
        const auto save = [&] {
            PaymentAnswer answer(SaveNoPrint);
            QTest::mouseClick(w->BtnSave, Qt::LeftButton);
            QVERIFY(answer.shown);
        };
        // A sale of one batch (two to be saved or abandoned); whole tenths.
        const auto prepare = [&] {
            if (w->HasLines())
                return;
            scan("1");
            if (operation != u"scan")
                scan("3");
        };
        const auto act = [&] {
            if (operation == u"scan")
                scan("4");
            else if (operation == u"save")
                save();
            else
                QTest::mouseClick(w->BtnNewDj, Qt::LeftButton);
        };
        const auto shown = [&w] {
            QStringList lines;
            for (int r = 1; r <= w->QryCgrkMx->RecordCount(); ++r)
                lines << w->QryCgrkMx->FieldByName("Fspmc")->ValueAt(r).toString() + ' '
                             + w->QryCgrkMx->FieldByName("SL")->ValueAt(r).toString();
            return lines;
        };
        const auto stored = [](const QString &bill) {
            QStringList lines;
            QSqlQuery q = QmExec("SELECT Fspmc, SL FROM T2_YpLsCkMx WHERE DjID=? ORDER BY rowid", {bill});
            while (q.next())
                lines << q.value(0).toString() + ' ' + q.value(1).toString();
            return lines;
        };
        qsizetype told = 0;
        const auto check = [&](const QString &what, bool failed) {
            QVERIFY2(!failed || messages.shown.size() > told, qPrintable(what));
            told = messages.shown.size();
            QVERIFY2(f.errors.isEmpty(), qPrintable(what + ": " + f.errors.join('\n')));
            // What the till shows is what is stored under its number.
            const QString bill = w->BillNo();
            QVERIFY2(shown() == stored(bill),
                     qPrintable(what + ": " + shown().join(", ") + " / " + stored(bill).join(", ")));
            QVERIFY2(w->QryCgrkMx->State() == dsBrowse, qPrintable(what));
            const QVariantList sums =
                row("SELECT count(*), total(SL), total(Lse) FROM T2_YpLsCkMx WHERE DjID=?", {bill});
            const QStringList shownTotals = totals(w.w);
            for (int i = 0; i < 3; ++i)
                QVERIFY2(std::abs(shownTotals[i].toDouble() - sums[i].toDouble()) < 0.001,
                         qPrintable(what + ": " + shownTotals.join(' ')));
            // The next save stores exactly the lines shown, and charges them.
            if (w->HasLines()) {
                const QStringList lines = shown();
                const QString due = w->zcb->text();
                save();
                QCOMPARE(stored(bill), lines);
                QCOMPARE(row("SELECT PenNum, GjeSum FROM T2_YpLsCk WHERE DjID=?", {bill}),
                         (QVariantList{lines.size(), due.toDouble()}));
            }
        };
        const QmFailingDisk::Rounds rounds = disk.failEachPoint(prepare, act, check);
        qInfo("%s: %d write points, %d failures tried", qPrintable(operation), rounds.points, rounds.failed);
        QVERIFY(rounds.points > 10);
        QVERIFY(rounds.failed >= 4 * rounds.points - 4);
        // Every sale's totals are its lines', and its stock went off the batches.
        QCOMPARE(snapshot({"SELECT DjID, PenNum, SlSum, LseSum, GjeSum FROM T2_YpLsCk ORDER BY DjID"}),
                 snapshot({"SELECT m.DjID, count(l.DjID), total(l.SL), total(l.Lse), total(l.Lse) FROM T2_YpLsCk m "
                           "LEFT JOIN T2_YpLsCkMx l ON l.DjID = m.DjID GROUP BY m.DjID ORDER BY m.DjID"}));
        QCOMPARE(row("SELECT sum(Cksl) FROM T3_Spk").value(0).toDouble(),
                 row("SELECT total(SL) FROM T2_YpLsCkMx l JOIN T2_YpLsCk m ON m.DjID = l.DjID").value(0).toDouble());
    }

    // A line of quantity −2 is a return: it puts 2 back on its own batch.
    void negativeQuantityReturnsStock()
    {
        Fixture f;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        typeIntoLine(w.w, "SL", "-2");
        QCOMPARE(storedLines(), QStringList{"板蓝根颗粒 -2 16.9 -33.8 16.9 -33.8"});
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE SPID=3"), (QVariantList{47.0, -2.0}));
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=1 AND PH='B240301'"), QVariantList{120.0});
    }

    // ---- abandoning and closing ------------------------------------------------------

    void newBillAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("linesLeft");
        QTest::addColumn<QString>("number");
        QTest::newRow("yes abandons") << IdYes << 0 << billNo(2);
        QTest::newRow("no keeps") << IdNo << 2 << billNo();
    }
    void newBillAnswers()
    {
        QFETCH(int, answer);
        QFETCH(int, linesLeft);
        QFETCH(QString, number);
        Fixture f;
        QmScriptedMessages messages;
        messages.answer(answer);
        OpenSale w;
        w->edKhXz->setCurrentIndex(1);
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        w->ActNewDj->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("你要放弃当前单据吗？")});
        QCOMPARE(storedLines().size(), linesLeft);
        QCOMPARE(w->QryCgrkMx->RecordCount(), linesLeft);
        QCOMPARE(w->EdbillNo->text(), number);
        QCOMPARE(w->edKhXz->currentIndex(), 1);
    }

    void everyWayOutAsks_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("linesLeft");
        QTest::addColumn<bool>("paymentShown");
        for (const char *way : {"退出", "Esc", "close box"}) {
            QTest::addRow("%s yes", way) << way << IdYes << false << 1 << true;
            QTest::addRow("%s no", way) << way << IdNo << true << 0 << false;
            QTest::addRow("%s cancel", way) << way << IdCancel << false << 1 << false;
        }
    }
    void everyWayOutAsks()
    {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, linesLeft);
        QFETCH(bool, paymentShown);
        Fixture f;
        QmScriptedMessages messages;
        messages.answer(answer);
        OpenSale w;
        QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
        PaymentAnswer payment(SaveBack);
        if (way == "退出")
            w->Actexit->trigger();
        else if (way == "Esc")
            QTest::keyClick(w->EdFindText, Qt::Key_Escape);
        else
            w->close();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("数据已修改，是否保存？")});
        QCOMPARE(messages.shown.first().defaultButton, IdYes);
        QCOMPARE(w.w && w->isVisible(), !closed);
        QCOMPARE(storedLines().size(), linesLeft);
        QCOMPARE(payment.shown, paymentShown);
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk"), 0);
        // Without lines the window closes without a question.
        if (!closed) {
            QVERIFY(w->QryCgrkMx->RecordCount() > 0);
            w->Actdel->trigger();
            w->close();
            QVERIFY(!w.w || !w->isVisible());
            QCOMPARE(messages.shown.size(), 1);
        }
    }

    // ---- keys -------------------------------------------------------------------------

    // One whole sale with the keyboard alone: find, move, add, change the
    // quantity, the customer kind and a member, save with cash and change.
    void wholeSaleWithKeysOnly()
    {
        Fixture f;
        QmScriptedMessages messages;
        OpenSale w;
        QWidget *win = w.w;
        QCOMPARE(QApplication::focusWidget(), w->EdFindText);
        // Filter the pane by pinyin code, move with the arrows, add with Enter.
        QTest::keyClick(w->EdFindText, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w->CbField);
        QTest::keyClick(w->CbField, Qt::Key_Down);
        QTest::keyClick(w->CbField, Qt::Key_Down);
        QCOMPARE(w->CbField->currentText(), QStringLiteral("拼音码"));
        w->EdFindText->setFocus();   // choosing a field puts the cursor in the find box
        QTest::keyClicks(w->EdFindText, "B");
        QCOMPARE(w->QryYp->FieldByName("Fspmc")->AsString(), QStringLiteral("板蓝根颗粒"));
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        for (int i = 0; i < 1; ++i)
            QTest::keyClick(w->EdFindText, Qt::Key_Backspace);
        QTest::keyClicks(w->EdFindText, "A");
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        // "(" moves the pane on from wherever it is typed (here the pane and
        // the member number, where it is typed as well).
        QTest::keyClick(w->EdFindText, Qt::Key_Backspace);
        const int before = w->QryYp->RecNo();
        w->SgYp->setFocus();
        QTest::keyClick(w->SgYp, '(');
        QCOMPARE(w->QryYp->RecNo(), before + 1);
        w->QryYp->SetRecNo(before);
        w->edKhXz->setCurrentIndex(1);
        w->EdHyBh->setFocus();
        QTest::keyClick(w->EdHyBh, '(');
        QCOMPARE(w->QryYp->RecNo(), before + 1);
        QCOMPARE(w->EdHyBh->text(), QStringLiteral("("));
        w->EdHyBh->clear();
        w->edKhXz->setCurrentIndex(0);
        w->EdFindText->setFocus();
        QTest::keyClick(w->EdFindText, Qt::Key_Down);
        QTest::keyClick(w->EdFindText, Qt::Key_Up);
        QCOMPARE(w->QryYp->RecNo(), before + 1);
        QCOMPARE(storedLines().size(), 2);

        // 修改 (Alt+M) opens the editor on the current line.
        OnNextModal([](QDialog *d) {
            auto *ed = qobject_cast<TFrmqmYpLSckEd *>(d);
            QVERIFY(ed);
            QVERIFY(ActivateWindow(ed));
            // The quantity 1 it opens on is selected: 3 replaces it.
            QCOMPARE(ed->focusWidget(), ed->Sl);
            QCOMPARE(ed->Sl->selectedText(), QStringLiteral("1"));
            QTest::keyClicks(ed->Sl, "3");
            QTest::keyClick(ed->Sl, Qt::Key_Return);
            QTest::keyClick(ed->Ysj, Qt::Key_Return);
            QTest::keyClick(ed->BtnOk, Qt::Key_Return);
        });
        PressAlt(Qt::Key_M);
        QCOMPARE(storedLines(), (QStringList{"板蓝根颗粒 1 16.9 16.9 16.9 16.9", "阿莫西林胶囊 3 12.8 38.4 12.8 38.4"}));

        // The customer kind and the member number from the keyboard.
        QVERIFY(ActivateWindow(win));   // the offscreen platform does not hand it back by itself
        w->edKhXz->setFocus();
        QTest::keyClick(w->edKhXz, Qt::Key_Down);
        QCOMPARE(w->edKhXz->currentIndex(), 1);
        QTest::keyClick(w->edKhXz, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->EdHyBh);
        QTest::keyClicks(w->EdHyBh, "0001");
        QCOMPARE(w->Lbhint1->text(), QStringLiteral("(张三)"));
        QCOMPARE(w->zcb->text(), QStringLiteral("52.5"));   // 55.3 × 95% = 52.535

        // 保存 (Alt+S), cash typed, Enter for the change, Tab to 保存不打印, Enter.
        QString change;
        OnNextModal([&](QDialog *d) {
            auto *p = qobject_cast<TFrmQmSaveXs *>(d);
            QVERIFY(p);
            QCOMPARE(p->focusWidget(), p->SsJe);
            QTest::keyClicks(p->SsJe, "100");   // replaces the amount shown selected
            QTest::keyClick(p->SsJe, Qt::Key_Return);
            change = p->Zlje->text();
            QTest::keyClick(p->SsJe, Qt::Key_Tab);
            QTest::keyClick(p->focusWidget(), Qt::Key_Tab);
            QCOMPARE(p->focusWidget(), p->B1);
            QTest::keyClick(p->B1, Qt::Key_Return);
        });
        PressAlt(Qt::Key_S);
        QCOMPARE(change, QStringLiteral("47.50"));
        QCOMPARE(row("SELECT PenNum, SlSum, LseSum, GjeSum, KhXz FROM T2_YpLsCk WHERE DjID=?", {billNo()}),
                 (QVariantList{2, 4.0, 55.3, 52.5, "会员客户"}));
        QCOMPARE(row("SELECT FJe FROM T2_YphyGl WHERE FHybh='0001'"), QVariantList{152.5});
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=1 AND PH='B240301'"), QVariantList{117.0});
        QCOMPARE(w->EdbillNo->text(), billNo(2));
        QVERIFY(messages.shown.isEmpty());

        // Alt+X leaves (no lines: no question).
        QVERIFY(ActivateWindow(win));
        PressAlt(Qt::Key_X);
        QVERIFY(!w.w || !w->isVisible());
        QVERIFY(f.errors.isEmpty());
    }

    // Thirty sales typed at the till by keys alone: codes into the find box
    // and Enter, quantities typed over in the 数量 cell and in the line
    // editor, a batch scanned twice, member sales, a return line, the cash
    // in the payment dialog. Every stored line, every bill, the members'
    // totals and the stock rows are then what was typed.
    void thirtySalesByKeys()
    {
        Fixture f;
        QmScriptedMessages messages;
        QmExec("UPDATE T3_Spk SET Kcsl=1000 WHERE Kcsl>0");
        OpenSale w;
        Till till{w.w};
        struct Batch
        {
            int id;
            const char *name;
            const char *ph;
            const char *price;
            const char *cost;
        };
        const QList<Batch> batches{{1, "阿莫西林胶囊", "B240301", "12.8", "8.5"},
                                   {3, "板蓝根颗粒", "K2311", "16.9", "11.6"},
                                   {4, "维生素C片", "V2402", "3.5", "2.1"},
                                   {5, "感冒灵颗粒", "x') or ('1'='1", "14.5", "9.8"},
                                   {6, "医用棉签", "M2401", "0.333", "0.2"}};
        struct Line
        {
            Batch batch;
            int quantity = 1;
        };
        QMap<QString, int> soldOf;          // batch -> quantity sold
        QMap<QString, qint64> creditOf;     // member -> amount credited
        for (int i = 0; i < 30; ++i) {
            const QString bill = billNo(i + 1);
            QCOMPARE(w->EdbillNo->text(), bill);
            const bool member = i >= 10 && i <= 12;
            const QString memberNo = i == 11 ? "0002" : "0001";
            if (i == 10 || i == 13)
                till.customer(member, memberNo);
            else if (member)
                till.customer(true, memberNo);
            QList<Line> lines;
            const int count = 1 + i % 3;
            for (int k = 0; k < count; ++k) {
                Line line{batches[(i + 2 * k) % 5]};
                till.scan(QString::number(line.batch.id));
                const QString shown = QString::number(line.quantity);
                switch ((i + k) % 4) {
                case 1: line.quantity = 2 + (i + k) % 5; till.quantityInCell(QString::number(line.quantity)); break;
                case 2: line.quantity = 3 + i % 3; till.quantityInEditor(QString::number(line.quantity), shown); break;
                case 3: line.quantity = 10; till.quantityInCell("10"); break;
                default: break;
                }
                lines << line;
            }
            if (i == 5) {
                // The first batch scanned again: refused, its line shown, and
                // its quantity typed in the cell instead.
                till.scan(QString::number(lines[0].batch.id));
                QCOMPARE(w->Pane->LbNotice->text(), SameBatchRefusal);
                lines[0].quantity = 4;
                till.quantityInCell("4");
            }
            if (i == 7) {
                // A return: the last line's quantity typed negative.
                lines.last().quantity = -1;
                till.quantityInCell("-1");
            }

            // What the sale comes to, from what was typed.
            qint64 retail = 0, quantity = 0;
            for (const Line &l : lines) {
                retail += l.quantity * tenThousandths(l.batch.price);
                quantity += l.quantity;
            }
            const qint64 due = oneDecimal(member ? percentOf(retail, 95) : retail);
            QCOMPARE(w->zcb->text(), QString::number(money(due)));
            // Cash: as proposed on even sales, the next ten above on odd ones.
            const qint64 cash = i % 2 == 0 ? due : (due / 100000 + 1) * 100000;
            const QString change = till.pay(i % 2 == 0 ? QString() : QString::number(money(cash)));
            QCOMPARE(change, QString::number(money(cash - due), 'f', 2));

            QCOMPARE(row("SELECT PenNum, SlSum, LseSum, GjeSum, KhXz FROM T2_YpLsCk WHERE DjID=?", {bill}),
                     (QVariantList{int(lines.size()), double(quantity), money(oneDecimal(retail)), money(due),
                                   member ? CustomerMember : CustomerWalkIn}));
            QSqlQuery q = QmExec("SELECT Fspmc, PH, SL, Lsj, Lse, Yhj, Yhe, Gjj, Gje FROM T2_YpLsCkMx WHERE DjID=? "
                                 "ORDER BY xh",
                                 {bill});
            for (const Line &l : lines) {
                QVERIFY(q.next());
                const qint64 price = tenThousandths(l.batch.price);
                const qint64 amount = l.quantity * price;
                const QVariantList expected{QString::fromUtf8(l.batch.name), QString::fromUtf8(l.batch.ph),
                                            double(l.quantity), money(price), money(amount),
                                            money(member ? percentOf(price, 95) : price),
                                            money(member ? percentOf(amount, 95) : amount),
                                            money(tenThousandths(l.batch.cost)),
                                            money(l.quantity * tenThousandths(l.batch.cost))};
                QVariantList stored;
                for (int c = 0; c < 9; ++c)
                    stored << (c < 2 ? QVariant(q.value(c).toString()) : QVariant(q.value(c).toDouble()));
                QCOMPARE(stored, expected);
                soldOf[QString::fromUtf8(l.batch.ph)] += l.quantity;
            }
            QVERIFY(!q.next());
            if (member)
                creditOf[memberNo] += due;
            QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        }

        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk"), 30);
        for (const QString member : {"0001", "0002"}) {
            const QVariantList totals = row("SELECT FJe, Fjf FROM T2_YphyGl WHERE FHybh=?", {member});
            const double expected = money((member == "0001" ? 1000000 : 0) + creditOf[member]);
            QCOMPARE(totals.value(0).toDouble(), expected);
            QCOMPARE(totals.value(1).toDouble(), expected);
        }
        for (const Batch &b : batches)
            QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE PH=?", {QString::fromUtf8(b.ph)}),
                     (QVariantList{1000.0 - soldOf[QString::fromUtf8(b.ph)], double(soldOf[QString::fromUtf8(b.ph)])}));
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(f.errors.isEmpty());
    }

    // Thirty sales at a scanner's speed: 13-digit codes into the find box
    // (field 商品内码) and Enter, each key sent to the focused widget with no
    // wait, the next scan right after the last; between them a batch scanned
    // twice and then another (A, A, B), an unknown code or one of a product
    // without stock followed by two valid ones, and a quantity typed in a
    // line (its 数量 cell clicked, the quantity and Enter) followed by a scan.
    // No box ever takes a scan's keys: every stored line, amount, bill and
    // stock change is what the scans and the typed quantities make.
    void scannerSpeedSales()
    {
        Fixture f;
        RealBoxes boxes;
        QmExec("UPDATE T3_Spk SET Kcsl=1000 WHERE Kcsl>0");
        OpenSale w;
        QVERIFY(ActivateWindow(w.w));
        // The pharmacy finds by 商品内码, the code its scanner reads.
        QCOMPARE(Focused(), w->EdFindText);
        PressKey(Qt::Key_Backtab);
        QCOMPARE(Focused(), w->CbField);
        PressKey(Qt::Key_End);
        QCOMPARE(w->CbField->currentText(), QStringLiteral("商品内码"));
        PressKey(Qt::Key_Tab);
        QCOMPARE(Focused(), w->EdFindText);

        struct Batch
        {
            const char *name;
            const char *ph;
            const char *code;
            const char *price;
            const char *cost;
        };
        const QList<Batch> batches{{"阿莫西林胶囊", "B240301", "6901234500011", "12.8", "8.5"},
                                   {"板蓝根颗粒", "K2311", "6901234500035", "16.9", "11.6"},
                                   {"维生素C片", "V2402", "6901234500042", "3.5", "2.1"},
                                   {"感冒灵颗粒", "x') or ('1'='1", "6901234500059", "14.5", "9.8"},
                                   {"医用棉签", "M2401", "6901234500066", "0.333", "0.2"}};
        const QString unknownCode = QStringLiteral("6999999999999");
        const QString noStockCode = QStringLiteral("6901234500028");   // 复方甘草片, stock -1
        const QString unknownNotice = QStringLiteral("没有找到商品内码为“6999999999999”的商品");
        const QString noStockNotice = QStringLiteral("商品“复方甘草片”没有库存");
        struct Line
        {
            Batch batch;
            int tenths = 10;   // the quantity in tenths
        };
        QList<QList<Line>> sales;
        QStringList expectedNotices, notices;
        QmKeyScript keys(w.w);
        const auto lookAtTheNotice = [&](const QString &expected) {
            expectedNotices << expected;
            keys.then([&] { notices << w->Pane->LbNotice->text(); });
        };
        const auto quantityInTheLine = [&](const QString &typed) {
            keys.then([&] { clickCell(w.w, "SL"); });
            keys.type(typed);
            keys.key(Qt::Key_Return);
        };
        for (int i = 0; i < 30; ++i) {
            const Batch a = batches[i % 5], b = batches[(i + 1) % 5], c = batches[(i + 2) % 5];
            QList<Line> lines;
            switch (i % 5) {
            case 0:   // plain scans
                for (const Batch &x : {a, b, c}) {
                    keys.scan(x.code);
                    lines << Line{x};
                }
                break;
            case 1:   // A, A, B: the second A refused in the window, B added
                keys.scan(a.code);
                keys.scan(a.code);
                lookAtTheNotice(SameBatchRefusal);
                keys.scan(b.code);
                lookAtTheNotice(QString());
                lines << Line{a} << Line{b};
                break;
            case 2:   // an unknown code (or a product without stock), then two valid ones
                keys.scan(i % 10 == 7 ? noStockCode : unknownCode);
                lookAtTheNotice(i % 10 == 7 ? noStockNotice : unknownNotice);
                keys.scan(a.code);
                lookAtTheNotice(QString());
                keys.scan(b.code);
                lines << Line{a} << Line{b};
                break;
            case 3:   // a quantity typed in the line, then a scan
                keys.scan(a.code);
                quantityInTheLine(QString::number(2 + i % 3));
                keys.scan(b.code);
                lines << Line{a, 10 * (2 + i % 3)} << Line{b};
                break;
            default:   // the second line's quantity with a decimal, then a scan
                keys.scan(a.code);
                keys.scan(b.code);
                quantityInTheLine(QStringLiteral("1.5"));
                keys.scan(c.code);
                lines << Line{a} << Line{b, 15} << Line{c};
                break;
            }
            sales << lines;
            // 保存 clicked; the amount due taken as cash with Enter; Tab to
            // 保存不打印 and Enter; back in the till once the next sale is up.
            keys.act([&] { QTest::mouseClick(w->BtnSave, Qt::LeftButton); });
            keys.waitFor([] { return qobject_cast<TFrmQmSaveXs *>(QApplication::activeModalWidget()); });
            keys.then([] { QVERIFY(ActivateWindow(QApplication::activeModalWidget())); });
            keys.key(Qt::Key_Return);
            keys.then([] {
                auto *p = qobject_cast<TFrmQmSaveXs *>(QApplication::activeModalWidget());
                QVERIFY(p);
                for (int t = 0; t < 10 && p->focusWidget() != p->B1; ++t)
                    QTest::keyClick(p->focusWidget(), Qt::Key_Tab);
                QCOMPARE(p->focusWidget(), p->B1);
            });
            keys.key(Qt::Key_Return);
            const QString next = billNo(i + 2);
            keys.waitFor([&, next] { return !QApplication::activeModalWidget() && w->EdbillNo->text() == next; });
            keys.then([&] { QVERIFY(ActivateWindow(w.w)); });
        }
        QVERIFY(keys.run(60000));
        QCOMPARE(keys.leftOpen, QStringList());
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(notices, expectedNotices);
        QCOMPARE(boxes.beeps, int(expectedNotices.size() - expectedNotices.count(QString())));   // one a notice

        QMap<QString, int> soldTenths;
        for (int i = 0; i < sales.size(); ++i) {
            const QString bill = billNo(i + 1);
            qint64 retail = 0, tenths = 0;
            QSqlQuery q = QmExec("SELECT Fspmc, PH, SL, Lsj, Lse, Yhj, Yhe, Gjj, Gje FROM T2_YpLsCkMx WHERE DjID=? "
                                 "ORDER BY xh",
                                 {bill});
            for (const Line &l : sales[i]) {
                QVERIFY2(q.next(), qPrintable(bill));
                const qint64 price = tenThousandths(l.batch.price);
                const qint64 cost = tenThousandths(l.batch.cost);
                const qint64 amount = l.tenths * price / 10;
                const QVariantList expected{QString::fromUtf8(l.batch.name), QString::fromUtf8(l.batch.ph),
                                            l.tenths / 10.0, money(price), money(amount), money(price),
                                            money(amount), money(cost), money(l.tenths * cost / 10)};
                QVariantList stored;
                for (int c = 0; c < 9; ++c)
                    stored << (c < 2 ? QVariant(q.value(c).toString()) : QVariant(q.value(c).toDouble()));
                QCOMPARE(stored, expected);
                retail += amount;
                tenths += l.tenths;
                soldTenths[QString::fromUtf8(l.batch.ph)] += l.tenths;
            }
            QVERIFY2(!q.next(), qPrintable(bill));
            QCOMPARE(row("SELECT PenNum, SlSum, LseSum, GjeSum, KhXz FROM T2_YpLsCk WHERE DjID=?", {bill}),
                     (QVariantList{int(sales[i].size()), tenths / 10.0, money(oneDecimal(retail)),
                                   money(oneDecimal(retail)), CustomerWalkIn}));
        }
        QCOMPARE(count("SELECT count(*) FROM T2_YpLsCk"), 30);
        for (const Batch &b : batches) {
            const double sold = soldTenths[QString::fromUtf8(b.ph)] / 10.0;
            QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE PH=?", {QString::fromUtf8(b.ph)}),
                     (QVariantList{1000.0 - sold, sold}));
        }
        QCOMPARE(row("SELECT Kcsl, Cksl FROM T3_Spk WHERE PH='G2405'"), (QVariantList{-1.0, 0.0}));
        QVERIFY(f.errors.isEmpty());
    }

    void actionsAndTheirKeys()
    {
        Fixture f;
        OpenSale w;
        // The shipped layout starts the till without its class tree; 模式 works
        // once the tree shows.
        QVERIFY(!w->CBMode->isChecked() && !w->ActMode->isEnabled());
        w->CBMode->click();
        const QList<std::pair<const char *, const char *>> expected{
            {"ActMode", "模式(&F)"},       {"Actspjk", "商品档案(&V)"}, {"ActPrintDesign", "打印设计(&P)"},
            {"ActNewDj", "新单据(&N)"},    {"ActPrintHis", "单据重打(&H)"}, {"ActYpHyDj", "会员登记"},
            {"Actexit", "退出(&X)"},       {"Actsave", "保存(&S)"},     {"ActMod", "修改(&M)"},
            {"Actdel", "删除(&D)"},        {"ActAdd", "添加(&A)"},      {"ActYpQyDj", "缺药登记"},
            {"ActhyXz", "选择会员"},       {"ActSpjkRef", "刷新档案"}};
        for (const auto &[name, caption] : expected) {
            auto *a = w->findChild<QAction *>(name);
            QVERIFY2(a, name);
            QCOMPARE(a->text(), QString::fromUtf8(caption));
            QVERIFY2(a->isEnabled(), name);
        }
        // What the sale has no use for does not work.
        for (const char *name : {"ActGys", "ActModeCg", "ActCgrkCx", "ActYpqycx"})
            QVERIFY2(!w->findChild<QAction *>(name)->isEnabled(), name);
    }

    // A quantity typed and not yet left is posted before the save asks for money.
    void saveEndsTheGridEdit()
    {
        Fixture f;
        OpenSale w;
        QVERIFY(addBatch(w.w, "板蓝根颗粒"));
        typeOverCell(w.w, "SL", "3");
        QVERIFY(w->SgCgrkMx->EditMode());
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QCOMPARE(answer.lbje, QStringLiteral(" 金额：50.70 元"));
        QCOMPARE(row("SELECT SlSum, LseSum FROM T2_YpLsCk"), (QVariantList{3.0, 50.7}));
    }

    // A line the editor could not write is not shown; nothing of it is posted later.
    void failedEditorWriteLeavesNoLine()
    {
        Fixture f;
        vnEditCk = true;
        QmScriptedMessages messages;
        OpenSale w;
        QmExec("CREATE TRIGGER t BEFORE INSERT ON T2_YpLsCkMx BEGIN SELECT RAISE(ABORT, '明细被锁定'); END");
        QVERIFY(gotoBatch(w.w, "板蓝根颗粒"));
        OnNextModal([](QDialog *d) { static_cast<TFrmqmYpLSckEd *>(d)->BtnOk->click(); });
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("操作不成功,存在原因：\n明细被锁定")});
        QVERIFY(errorLogLines().last().contains(QStringLiteral("模块：前台零售添加模块  错误原因： 明细被锁定")));
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QCOMPARE(w->QryCgrkMx->State(), dsBrowse);
        QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        QmExec("DROP TRIGGER t");
        QCOMPARE(storedLines(), QStringList());
    }

    void windowsItOpens_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::newRow("reprint") << "ActPrintHis" << "FrmYpLSCKModal";
        QTest::newRow("members") << "ActYpHyDj" << "FrmHygl";
        QTest::newRow("catalogue") << "Actspjk" << "FrmQmypjk";
        QTest::newRow("mode") << "ActMode" << "frmQryMode";
    }
    void windowsItOpens()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        Fixture f;
        OpenSale w;
        if (!w->CBMode->isChecked())
            w->CBMode->click();   // 模式 chooses the tree's classes: the tree shows
        QString shown;
        OnNextModal([&](QDialog *d) { shown = d->objectName(); });
        w->findChild<QAction *>(action)->trigger();
        QCOMPARE(shown, window);
        QVERIFY(f.errors.isEmpty());
    }

    void helpKey()
    {
        Fixture f;
        OpenSale w;
        bool shown = false;
        OnNextModal([&](QDialog *) { shown = true; });
        QTest::keyClick(w->EdFindText, Qt::Key_F1);
        QVERIFY(shown);
        QCOMPARE(count("SELECT count(*) FROM QmHelp WHERE FCode='110' AND FType='前台零售'"), 1);
    }

    void layoutFailureIsLogged()
    {
        Fixture f;
        SaveGridLayouts = true;
        {
            OpenSale w;
            w->layoutFailure = QStringLiteral("磁盘空间不足");
            w->close();
            QVERIFY(!w.w || !w->isVisible());
        }
        QVERIFY(errorLogLines().last().endsWith(QStringLiteral("模块：记录窗口元素失败前台零售,  错误原因： 磁盘空间不足")));
        QVERIFY(f.errors.isEmpty());
    }

    // ---- shortage, reprint, print design -------------------------------------------

    void shortageRegistersTheProduct()
    {
        Fixture f;
        OpenSale w;
        QVERIFY(gotoBatch(w.w, "阿莫西林胶囊", "B240301"));
        OnNextModal([](QDialog *d) {
            auto *dlg = qobject_cast<TFrmQmYpQyDjEd *>(d);
            QVERIFY(dlg);
            QVERIFY(ActivateWindow(dlg));
            QTest::keyClicks(dlg->EdSL, "4");   // over the 1 it proposes
            QTest::keyClick(dlg->EdSL, Qt::Key_Return);
        });
        w->ActYpQyDj->trigger();
        QCOMPARE(row("SELECT FSpid, FSL FROM T3_YpQyDj"), (QVariantList{1, 4.0}));
    }

    void reprintPicker()
    {
        Fixture f;
        QmScriptedMessages messages;
        {
            OpenSale w;
            QVERIFY(addBatch(w.w, "阿莫西林胶囊"));
            QVERIFY(addBatch(w.w, "板蓝根颗粒"));
            PaymentAnswer answer(SaveNoPrint);
            w->Actsave->trigger();
            QVERIFY(addBatch(w.w, "维生素C片"));
            PaymentAnswer second(SaveNoPrint);
            w->Actsave->trigger();
        }
        TestPicker *p = TFrmQmModal::Create<TestPicker>();
        p->PrepareShow();
        p->show();
        QStringList seen{p->windowTitle(), p->B5->text()};
        for (int r = 1; r <= p->QryCgrkd->RecordCount(); ++r)
            seen << p->QryCgrkd->FieldByName("DjID")->ValueAt(r).toString();
        p->QryCgrkd->Last();
        seen << QString::number(p->QryCgrkdMx->RecordCount());
        QVERIFY(p->SgCgrkMx->ReadOnly());
        OnNextModal([&seen](QDialog *preview) {
            const QmReportData data = FrmQmPrint->GridReportData();
            const QmReportDataSet *master = data.find(QStringLiteral("零售出库单主表"));
            const QmReportDataSet *lines = data.find(QStringLiteral("零售出库单从表"));
            seen << (qobject_cast<TFrmQmReportPreview *>(preview) ? "preview" : "other")
                 << (master ? master->text(0, master->fieldIndex("DjID")) : QString())
                 << QString::number(lines ? lines->rowCount() : -1);
        });
        QTest::mouseClick(p->B5, Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"单据重打", "单据重打(&S)", billNo(2), billNo(1), "2", "preview", billNo(1), "2"}));
        QVERIFY(p->isVisible());
        QVERIFY(messages.shown.isEmpty());
        p->close();
        delete p;
    }

    void reprintPickerEmpty()
    {
        Fixture f;
        bool enabled = true;
        OnNextModal([&](QDialog *d) { enabled = static_cast<TFrmYpLSCKModal *>(d)->B5->isEnabled(); });
        QString picked;
        ShowYpLsCkModal("2", picked);
        QVERIFY(!enabled);
    }

    void printDesignHandsTheTablesWithoutRows()
    {
        Fixture f;
        OpenSale w;
        QString shown;
        OnNextModal([&](QDialog *d) { shown = d->objectName(); });
        w->ActPrintDesign->trigger();
        QCOMPARE(shown, QStringLiteral("FrmQmPrintMode"));
        const QmReportData data = FrmQmPrint->GridReportData();
        const QmReportDataSet *master = data.find(QStringLiteral("零售出库单主表"));
        const QmReportDataSet *lines = data.find(QStringLiteral("零售出库单从表"));
        QVERIFY(master && lines);
        QCOMPARE(master->rowCount(), 0);
        QVERIFY(lines->fieldIndex("Yhe") >= 0);
    }

    // ---- layouts --------------------------------------------------------------------------

    void layoutsWrittenOnClose()
    {
        Fixture f;
        SaveGridLayouts = true;
        {
            OpenSale w;
            w->CBPH->setChecked(false);
            w->CbField->setCurrentIndex(2);
            w->SgCgrkMx->Columns()->Items(2)->setWidth(222);
        }
        QFile pane(XmlPath + "/YpLSCKSpjk.xml");
        QVERIFY(pane.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(pane.readAll());
        QVERIFY(text.contains("filter=\"0\""));
        QVERIFY(text.contains("filterField=\"2\""));
        QFile lines(XmlPath + "/YpLsck.xml");
        QVERIFY(lines.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(lines.readAll()).contains("width=\"222\""));
    }

    // ---- pictures -------------------------------------------------------------------------

    void pictures()
    {
        if (qEnvironmentVariable("QM_SHOT_DIR").isEmpty())
            QSKIP("QM_SHOT_DIR names no folder");
        Fixture f;
        QmExec("UPDATE T3_Spk SET PH='GM2403' WHERE SPID=5");
        QmScriptedMessages messages;
        OpenSale w;
        w->edKhXz->setCurrentIndex(1);
        w->EdHyBh->setText("0001");
        for (const char *name : {"阿莫西林胶囊", "板蓝根颗粒", "维生素C片", "感冒灵颗粒", "医用棉签"})
            QVERIFY(addBatch(w.w, name));
        typeIntoLine(w.w, "SL", "10", 5);
        SaveShot(w.w, "countersale");
        // A code the pane does not know, told under the find box (field 商品内码).
        QVERIFY(ActivateWindow(w.w));
        QTest::mouseClick(w->EdFindText, Qt::LeftButton);
        QVERIFY(TabTo(w->CbField, true));
        PressKey(Qt::Key_End);
        QVERIFY(TabTo(w->EdFindText));
        QTest::keyClicks(w->EdFindText, "6999999999999");
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        QVERIFY(!w->Pane->LbNotice->text().isEmpty());
        SaveShot(w.w, "countersale_notice");
        QTest::keyClicks(w->EdFindText, "6901234500028");   // 复方甘草片: no stock
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        SaveShot(w.w, "countersale_nostock");

        SaleDueText = w->zcb->text();
        OnNextModal([](QDialog *d) {
            auto *p = static_cast<TFrmQmSaveXs *>(d);
            QTest::keyClicks(p->SsJe, "100");
            QTest::keyClick(p->SsJe, Qt::Key_Return);
            SaveShot(p, "payment");
        });
        TFrmQmModal::Create<TFrmQmSaveXs>()->ShowAndFree();

        OnNextModal([](QDialog *d) {
            auto *ed = qobject_cast<TFrmqmYpLSckEd *>(d);
            SaveShot(ed, "lineeditor");
            ed->reject();
        });
        w->ActMod->trigger();

        // The next sale waits for its first scan in the find box, the code
        // typed for the last one selected.
        QVERIFY(ActivateWindow(w.w));
        QTest::mouseClick(w->EdFindText, Qt::LeftButton);
        QTest::keyClicks(w->EdFindText, "6");
        PaymentAnswer answer(SaveNoPrint);
        w->Actsave->trigger();
        QVERIFY(ActivateWindow(w.w));
        SaveShot(w.w, "countersale_next_scan");
        OnNextModal([](QDialog *d) {
            d->resize(1100, 640);
            auto *p = static_cast<TFrmYpLSCKModal *>(d);
            SaveShot(p, "picker");
        });
        QString picked;
        ShowYpLsCkModal("2", picked);
    }
};

QTEST_MAIN(TstCounterSale)
#include "tst_countersale.moc"
