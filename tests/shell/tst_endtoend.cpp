// A pharmacy's day from the shipped, empty database, through the program's own
// start-up and its real windows (found by objectName), the message boxes
// scripted and the clock fixed: the first login, the dictionaries and the
// catalogue, a member, a shortage, a gift, and at the end a backup, a clearing
// of the business data and a restore that brings every figure back. Each step
// checks the rows it wrote and what its window shows; the figures the
// statistics must show are summed here from the lines the walk entered.
#include "KipDateText.h"
#include "KipGrid.h"
#include "QmApplication.h"
#include "KipEdits.h"
#include "QmBaseData.h"
#include "QmBillEntry.h"
#include "QmCgrk.h"
#include "QmYpBs.h"
#include "QmYpPd.h"
#include "QmYpCl.h"
#include "QmLineEd.h"
#include "QmBaseDataEd.h"
#include "QmCharacterCode.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDbRestore.h"
#include "QmDefine.h"
#include "QmDictionary.h"
#include "QmHyDhlp.h"
#include "QmHyGLEd.h"
#include "QmHygl.h"
#include "QmMain.h"
#include "QmMainPages.h"
#include "QmQCB.h"
#include "QmSave.h"
#include "QmBillModal.h"
#include "QmBillSH.h"
#include "QmBillCx.h"
#include "QmTjBase.h"
#include "QmListFrame.h"
#include "QmXqList.h"
#include "QmYpQryKc.h"
#include "QmShellTestKit.h"
#include "QmStartup.h"
#include "QmTyping.h"
#include "QmYpQyDjEd.h"
#include "QmYpLsCk.h"
#include "QmSaveXs.h"
#include "QmSetComp.h"
#include "QmPdfPrinter.h"
#include "QmYpjk.h"
#include "QmYpjkEd.h"
#include "QmypQtDj.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

namespace {
const QDate Today(2024, 6, 20);
const QString TodayText = QStringLiteral("2024.06.20");

// The products the day works with: name, generic name, pack size, unit,
// retail price, dosage form; the first has a split unit.
struct DayProduct
{
    const char *name, *generic, *spec, *unit, *price, *form;
};
const DayProduct Products[] = {
    {"阿莫西林胶囊", "阿莫西林", "0.25g*24粒", "盒", "12.5", "胶囊剂"},
    {"板蓝根颗粒", "板蓝根", "10g*20袋", "盒", "11", "颗粒剂"},
    {"复方甘草片", "复方甘草", "100片", "盒", "6.5", "片剂"},
};

const QString Maker = QStringLiteral("华北制药股份有限公司");
const QString Supplier = QStringLiteral("国药控股湖北有限公司");
const QString Category = QStringLiteral("西药");
const QString Gift = QStringLiteral("保温杯");
const QString Company = QStringLiteral("恒屿大药房");

void typeText(QWidget *w, const QString &text)
{
    TypeByKeys(w, text);
}

// Types text into an input over what it holds and leaves it with Tab.
void typeAndLeave(QLineEdit *edit, const QString &text)
{
    // Focus moves (and inputs notice they are left) in the active window only.
    if (!edit->window()->isActiveWindow())
        QVERIFY(ActivateWindow(edit->window()));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);   // over what it holds
    typeText(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

QLineEdit *inputOf(QWidget *w, const char *name)
{
    auto *edit = w->findChild<QLineEdit *>(QLatin1String(name));
    if (!edit)
        qFatal("no input %s in %s", name, qPrintable(w->objectName()));
    return edit;
}

// Every business row of the database as text, table by table.
QString businessRows()
{
    QString all;
    for (const char *table : {"QmSpjk", "T3_Spk", "T3_YpQyDj", "T2_Cgrkd", "T2_CgrkdMx", "T2_YpLsCk", "T2_YpLsCkMx",
                              "T2_YpBs", "T2_YpBsMx", "T2_YpPd", "T2_YpPdMx", "T2_YpCl", "T2_YpClMx", "T2_YphyGl",
                              "T2_YphyDHLP", "QmJldw", "QmSCyw", "QmYp", "QmGys", "QmLpDh", "QmJsfs"}) {
        all += QLatin1String(table) + u'\n';
        all += snapshot({QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)).toUtf8().constData()});
    }
    return all;
}

// A purchase line as the walk enters it.
struct PurchaseLine
{
    int product;          // Fspid, the row of the pane from the top
    const char *quantity;
    const char *price;    // purchase price
    const char *batch;
    const char *expiry;   // typed as digits, "" to keep the editor's date
};

// Runs act once a dialog of class T is the modal window on top (within three
// seconds), whatever opens it and however late; a T still open afterwards is
// rejected (a second after act, time for a click by mnemonic). Other windows
// on top meanwhile are left alone.
template <class T>
void whenShown(QObject *context, const std::function<void(T *)> &act, int attempts = 300)
{
    QTimer::singleShot(10, context, [context, act, attempts] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d) {
            if (attempts > 0)
                whenShown<T>(context, act, attempts - 1);
            return;
        }
        QPointer<QDialog> guard(d);
        act(d);
        // A button pressed by its mnemonic clicks a moment later.
        QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 1000);
        if (guard && guard->isVisible())
            guard->reject();
    });
}

// Presses Tab until focus reaches target; false when it never does.
bool tabTo(QWidget *target)
{
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// Presses key on whatever has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The text of a PDF file as pdftotext reads it (with the layout kept).
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int count(const QString &sql, const QVariantList &args = {})
{
    return row(sql, args).value(0).toInt();
}
} // namespace

class TstEndToEnd : public QObject
{
    Q_OBJECT

    QmScriptedMessages *m_msgs = nullptr;
    TFrmQmMain *m_main = nullptr;
    QString m_memberNo;
    QString m_purchaseNo;
    QString m_saleNo;
    QString m_receiptPdf;

    QAction *action(const char *name) const
    {
        auto *a = m_main->findChild<QAction *>(QLatin1String(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

    // Triggers the main window's action and runs act on the window it opens;
    // false when none opened.
    template <class W>
    bool inWindow(const char *actionName, const std::function<void(W *)> &act)
    {
        bool ran = false;
        OnNextModal([&](QDialog *d) {
            auto *w = qobject_cast<W *>(d);
            if (!w) {
                qWarning("%s opened %s", actionName, d->metaObject()->className());
                return;
            }
            ran = true;
            act(w);
        });
        action(actionName)->trigger();
        return ran;
    }

    // ---- the steps ------------------------------------------------------------------

    // The first start made the administrator 1001 with the default password;
    // the main window shows its pages.
    void mainWindowAfterFirstLogin()
    {
        QCOMPARE(CurUserCode, QStringLiteral("1001"));
        QVERIFY(IsAdminUser);
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->page->count(), 9);
        QCOMPARE(m_main->page->currentIndex(), 0);
        QCOMPARE(count("SELECT count(*) FROM QmUser"), 1);
        // The password is kept as a salted hash, never as typed.
        QVERIFY(!row("SELECT FPassword FROM QmUser WHERE FUserCode='1001'").value(0).toString().contains("888"));
        QCOMPARE(count("SELECT count(*) FROM QmUserLog"), 1);
    }

    // Adds one entry to the dictionary of the tab captioned caption, keyboard only.
    void addDictionaryEntry(TFrmQmBaseData *w, const QString &caption, const QString &name)
    {
        w->TabBaseData->setCurrentIndex(DictTableCaptions().indexOf(caption));
        const QString table = w->CurrentTable();
        const bool opened = withDialog([&] { w->BtnAdd->click(); }, [&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmBaseDataEd *>(d);
            QVERIFY(ed);
            QCOMPARE(ed->focusWidget(), ed->EdDesc);
            typeText(ed->EdDesc, name);
            QTest::keyClick(ed->EdDesc, Qt::Key_Return);
        });
        QVERIFY(opened);
        QCOMPARE(row(QStringLiteral("SELECT FDesc, FPY, FWB FROM %1 ORDER BY FCode DESC").arg(table)),
                 (QVariantList{name, GetCharacterCode(name, 3), GetCharacterCode(name, 4)}));
        QCOMPARE(w->QryBaseData->FieldByName("FDesc")->AsString(), name);
    }

    void dictionaries()
    {
        const bool opened = inWindow<TFrmQmBaseData>("ActBaseData", [&](TFrmQmBaseData *w) {
            const std::pair<const char *, QString> entries[] = {
                {"计量单位", QStringLiteral("盒")}, {"计量单位", QStringLiteral("粒")},
                {"生产企业", Maker},                 {"药品分类", Category},
                {"供应商", Supplier},                {"礼品兑换", Gift},
                {"结算方式", QStringLiteral("现金")}, {"剂型", QStringLiteral("胶囊剂")},
            };
            for (const auto &[caption, name] : entries) {
                addDictionaryEntry(w, QString::fromUtf8(caption), name);
                if (QTest::currentTestFailed())
                    return;
            }
        });
        QVERIFY(opened);
        QCOMPARE(count("SELECT count(*) FROM QmJldw"), 2);
    }

    // Three products through the editor; the input codes follow the names and
    // the dictionary fields are completed from the dictionaries.
    void products()
    {
        const bool opened = inWindow<TFrmQmypjk>("ActYpjk", [&](TFrmQmypjk *w) {
            const bool edited = withDialog([&] { w->ActAdd->trigger(); }, [&](QDialog *d) {
                auto *ed = qobject_cast<TFrmQmYpjkEd *>(d);
                QVERIFY(ed);
                int i = 0;
                for (const DayProduct &p : Products) {
                    QCOMPARE(ed->EdFszm->text(), QStringLiteral("1000%1").arg(++i));
                    typeAndLeave(ed->EdYpname, QString::fromUtf8(p.name));
                    QCOMPARE(ed->EdPy->text(), GetCharacterCode(QString::fromUtf8(p.name), 3));
                    typeAndLeave(inputOf(ed, "EdFsptymc"), QString::fromUtf8(p.generic));
                    typeAndLeave(inputOf(ed, "EdFspgg"), QString::fromUtf8(p.spec));
                    typeAndLeave(inputOf(ed, "EdFSplb"), QStringLiteral("XY"));   // completed from 药品分类
                    QCOMPARE(inputOf(ed, "EdFSplb")->text(), Category);
                    typeAndLeave(inputOf(ed, "EdFspdw"), QString::fromUtf8(p.unit));
                    typeAndLeave(inputOf(ed, "EdFLsj"), QString::fromUtf8(p.price));
                    typeAndLeave(inputOf(ed, "EdFspcd"), Maker);
                    if (i == 1) {
                        typeAndLeave(inputOf(ed, "EdFjx"), QStringLiteral("胶囊剂"));
                        typeAndLeave(inputOf(ed, "EdFspcldw"), QStringLiteral("粒"));
                        typeAndLeave(inputOf(ed, "EdFClxs"), QStringLiteral("24"));
                        typeAndLeave(inputOf(ed, "EdFClsj"), QStringLiteral("0.6"));
                    }
                    ed->BtnOk->setFocus();
                    QTest::keyClick(ed->BtnOk, Qt::Key_Return);
                    QVERIFY(ed->isVisible());   // adding goes on with an empty dialog
                    QCOMPARE(ed->EdYpname->text(), QString());
                }
            });
            QVERIFY(edited);
            QCOMPARE(w->QryYp->RecordCount(), 3);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT Fspid, Fszm, Fspmc, Fpym, FSplb, Fspdw, FLsj, Fspcd, Fspcldw, FClxs, FClsj FROM QmSpjk "
                     "WHERE Fspmc='阿莫西林胶囊'"),
                 (QVariantList{1, "10001", "阿莫西林胶囊", "AMXLJN", "西药", "盒", 12.5, Maker, "粒", 24.0, 0.6}));
        QCOMPARE(row("SELECT Fpym, Fwbm FROM QmSpjk WHERE Fspid=3"),
                 (QVariantList{GetCharacterCode("复方甘草片", 3), GetCharacterCode("复方甘草片", 4)}));
        QCOMPARE(count("SELECT count(*) FROM QmSpjk"), 3);
    }

    // Adds a line without the mouse: Up and Down in the find box to the
    // product, Enter for the line editor, the figures typed with Enter
    // between them, F3 to confirm.
    void keyLine(TFrmQmBillEntry *w, const PurchaseLine &l)
    {
        QCOMPARE(QApplication::focusWidget(), w->EdFindText);
        while (w->QryYp->RecNo() > 1)
            press(Qt::Key_Up);
        for (int i = 1; i < l.product; ++i)
            press(Qt::Key_Down);
        QCOMPARE(w->QryYp->FieldByName("Fspid")->AsInteger(), l.product);
        bool shown = false;
        QObject context;
        whenShown<TFrmQmLineEd>(&context, [&](TFrmQmLineEd *ed) {
            if (!ActivateWindow(ed))
                return;
            shown = true;
            QCOMPARE(QApplication::focusWidget(), ed->Sl);
            auto retype = [](const char *text) {
                press(Qt::Key_Home);
                press(Qt::Key_End, Qt::ShiftModifier);
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(text));
                press(Qt::Key_Return);
            };
            retype(l.quantity);
            retype(l.price);
            press(Qt::Key_Return);   // the retail price from the catalogue
            retype(l.batch);
            QCOMPARE(QApplication::focusWidget(), ed->Xqtext);
            if (*l.expiry)
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(l.expiry));
            press(Qt::Key_F3);
        });
        press(Qt::Key_Return);
        QTRY_VERIFY(shown);
        QVERIFY(ActivateWindow(w));
    }

    // Saves the bill open in w without printing, keys only: Alt+S, then Tab
    // from the dialog's first button to "保存不打印" and Enter.
    void saveWithoutPrinting(TFrmQmBillEntry *w)
    {
        bool shown = false;
        QObject context;
        whenShown<TFrmQmSave>(&context, [&](TFrmQmSave *save) {
            if (!ActivateWindow(save))
                return;
            shown = true;
            // The purchase receipt offers 保存并打印 first, the other kinds 保存不打印.
            for (int i = 0; i < 4 && QApplication::focusWidget() != save->B1; ++i)
                press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), save->B1);
            press(Qt::Key_Return);
        });
        press(Qt::Key_S, Qt::AltModifier);   // the button's mnemonic: it clicks a moment later
        QTRY_VERIFY(shown);
        QVERIFY(ActivateWindow(w));
    }

    // The draft back through 修改草稿 (Alt+C) and its picker (Alt+S).
    void reopenDraft(TFrmQmBillEntry *w, const QString &billNo)
    {
        bool shown = false;
        QObject context;
        whenShown<TFrmBillModal>(&context, [&](TFrmBillModal *picker) {
            if (!ActivateWindow(picker))
                return;
            shown = true;
            QCOMPARE(picker->QryCgrkd->RecordCount(), 1);
            QCOMPARE(picker->QryCgrkd->FieldByName("DjID")->AsString(), billNo);
            press(Qt::Key_S, Qt::AltModifier);
        });
        press(Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(shown);
        QVERIFY(ActivateWindow(w));
        QCOMPARE(w->BillNo(), billNo);
        QCOMPARE(w->BillMode, BillModeDraft);
    }

    // A purchase receipt entered without the mouse: the supplier by its
    // pinyin code, the lines from the find box; saved as a draft, opened
    // again, a line added, saved.
    void purchaseReceipt()
    {
        const bool opened = inWindow<TFrmQmCgrk>("ActCgrk", [&](TFrmQmCgrk *w) {
            QVERIFY(ActivateWindow(w));
            QCOMPARE(QApplication::focusWidget(), w->EdGhs);
            typeText(w->EdGhs, GetCharacterCode(Supplier, 3));
            press(Qt::Key_Return);   // leaving the field completes the supplier
            QCOMPARE(w->EdGhs->text(), Supplier);
            QVERIFY(tabTo(w->EdFindText));
            m_purchaseNo = w->BillNo();
            QCOMPARE(m_purchaseNo, QStringLiteral("RK202406200001"));
            const PurchaseLine lines[] = {
                {1, "20", "8.5", "B240601", ""},
                {1, "10", "9.1", "B240601", ""},
                {1, "24", "8.8", "B241015", "20241015"},
            };
            for (const PurchaseLine &l : lines) {
                keyLine(w, l);
                if (QTest::currentTestFailed())
                    return;
            }
            QCOMPARE(snapshot({"SELECT xh, SPID, SL, Gjj, Gje, Lsj, Lse, PH, XqText FROM T2_CgrkdMx ORDER BY xh"}),
                     QStringLiteral("1|1|20|8.5|170|12.5|250|B240601|2026.06.20|\n"
                                    "2|1|10|9.1|91|12.5|125|B240601|2026.06.20|\n"
                                    "3|1|24|8.8|211.2|12.5|300|B241015|2024.10.15|\n"));
            QCOMPARE(w->bs->text(), QStringLiteral("3"));
            QCOMPARE(w->zsl->text(), QStringLiteral("54"));
            QCOMPARE(w->zcb->text(), QStringLiteral("472.2"));
            QCOMPARE(w->lje->text(), QStringLiteral("675"));
            SaveShot(w, "endtoend-purchase");

            saveWithoutPrinting(w);
            QCOMPARE(row("SELECT DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State FROM T2_Cgrkd"),
                     (QVariantList{m_purchaseNo, TodayText, "采购入库单", Supplier, 3, 54.0, 472.2, 675.0, "管理员",
                                   "管理员", "草稿"}));
            QCOMPARE(w->BillNo(), QStringLiteral("RK202406200002"));   // the next bill, empty
            QVERIFY(!w->HasLines());

            reopenDraft(w, m_purchaseNo);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(w->bs->text(), QStringLiteral("3"));
            QVERIFY(tabTo(w->EdFindText));
            keyLine(w, {2, "30", "7.2", "K240501", "20250301"});
            QCOMPARE(w->bs->text(), QStringLiteral("4"));
            saveWithoutPrinting(w);
            QCOMPARE(row("SELECT PenNum, SlSum, GjeSum, LseSum, State FROM T2_Cgrkd WHERE DjID=?", {m_purchaseNo}),
                     (QVariantList{4, 84.0, 688.2, 1005.0, "草稿"}));
            QCOMPARE(count("SELECT count(*) FROM T2_Cgrkd"), 1);
            press(Qt::Key_Escape);
        });
        QVERIFY(opened);
    }

    // Marks the bill (单核) in the kind's audit list and saves the list (保存),
    // which posts it.
    void auditAndPost(const char *actionName, const QString &billNo)
    {
        const bool opened = inWindow<TFrmQmBillSH>(actionName, [&](TFrmQmBillSH *w) {
            QVERIFY(w->QryCgrkd->Locate("DjID", billNo));
            w->B0->click();
            QCOMPARE(w->QryCgrkd->FieldByName("State")->AsString(), QStringLiteral("待核"));
            w->B4->click();
            QVERIFY(w->ShownBills(QStringLiteral("待核")).isEmpty());
        });
        QVERIFY(opened);
    }

    // The audit list posts the receipt: two batches of 阿莫西林胶囊, the
    // first at the weighted cost of its two lines, and one of 板蓝根颗粒.
    void purchasePosting()
    {
        auditAndPost("ActCgrkCheck", m_purchaseNo);
        QCOMPARE(row("SELECT State, Shy FROM T2_Cgrkd WHERE DjID=?", {m_purchaseNo}).value(0).toString(),
                 QStringLiteral("登帐"));
        QCOMPARE(snapshot({"SELECT SPID, PH, Kcsl, Rksl, Cbj, Lsj, XqText FROM T3_Spk ORDER BY SPID, PH"}),
                 QStringLiteral("1|B240601|30|30|8.7|12.5|2026.06.20|\n"
                                "1|B241015|24|24|8.8|12.5|2024.10.15|\n"
                                "2|K240501|30|30|7.2|11|2025.03.01|\n"));
        // The catalogue keeps the last purchase price and the cost of the last batch posted.
        QCOMPARE(snapshot({"SELECT Fspid, Fzhjj, Fjqj, FLsj FROM QmSpjk WHERE Fspid IN (1, 2) ORDER BY Fspid"}),
                 QStringLiteral("1|8.8|8.8|12.5|\n2|7.2|7.2|11|\n"));
    }

    // The pharmacy's name, which every printed report shows.
    void company()
    {
        const bool opened = inWindow<TFrmQmSetComp>("ActSetComp", [&](TFrmQmSetComp *w) {
            typeAndLeave(w->EdCompName, Company);
            typeAndLeave(w->EdCompTel, QStringLiteral("027-85551234"));
            w->Button1->click();
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT FValue FROM QmSys WHERE FType='Sys' AND FCode='CNCOMPNAME'").value(0).toString(), Company);
    }

    // Up and Down in the find box to the pane row of the product and batch.
    void keyToBatch(TFrmQmBillEntry *w, int spid, const QString &batch)
    {
        QCOMPARE(QApplication::focusWidget(), w->EdFindText);
        while (w->QryYp->RecNo() > 1)
            press(Qt::Key_Up);
        auto here = [&] {
            return w->QryYp->FieldByName("Fspid")->AsInteger() == spid && w->QryYp->FieldByName("Ph")->AsString() == batch;
        };
        for (int i = 0; i < w->QryYp->RecordCount() && !here(); ++i)
            press(Qt::Key_Down);
        QVERIFY2(here(), qPrintable(batch));
    }

    // Saves the sale through the payment dialog: the cash typed, Enter shows
    // the change, then the button chosen with Tab (0 保存并打印, 1 保存不打印).
    void pay(TFrmQmYpLsCk *w, const char *cash, const QString &change, int button)
    {
        bool shown = false;
        QObject context;
        whenShown<TFrmQmSaveXs>(&context, [&](TFrmQmSaveXs *d) {
            if (!ActivateWindow(d))
                return;
            shown = true;
            QCOMPARE(QApplication::focusWidget(), d->SsJe);
            QTest::keyClicks(d->SsJe, QLatin1String(cash));
            press(Qt::Key_Return);
            QCOMPARE(d->Zlje->text(), change);
            SaveShot(d, "endtoend-payment");
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), d->B0);
            for (int i = 0; i < button; ++i)
                press(Qt::Key_Tab);
            press(Qt::Key_Return);
        });
        press(Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(shown);
        QVERIFY(ActivateWindow(w));
    }

    // Two lines sold to the member, keys only: the customer kind and the
    // member number in the header, the batches from the find box (Enter adds
    // one piece), paid in cash with change and printed; then a walk-in sale.
    void counterSales()
    {
        const double je = row("SELECT FJe FROM T2_YphyGl WHERE FHybh=?", {m_memberNo}).value(0).toDouble();
        const double jf = row("SELECT Fjf FROM T2_YphyGl WHERE FHybh=?", {m_memberNo}).value(0).toDouble();
        const bool opened = inWindow<TFrmQmYpLsCk>("ActYpLSCk", [&](TFrmQmYpLsCk *w) {
            QVERIFY(ActivateWindow(w));
            QVERIFY(tabTo(w->edKhXz));
            press(Qt::Key_Down);
            QVERIFY(w->IsMemberSale());
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w->EdHyBh);
            QTest::keyClicks(w->EdHyBh, m_memberNo);
            QCOMPARE(w->Lbhint1->text(), QStringLiteral("(赵建国)"));
            QVERIFY(tabTo(w->EdFindText));
            m_saleNo = w->BillNo();
            QCOMPARE(m_saleNo, QStringLiteral("LS202406200001"));
            keyToBatch(w, 1, QStringLiteral("B240601"));
            press(Qt::Key_Return);
            keyToBatch(w, 2, QStringLiteral("K240501"));
            press(Qt::Key_Return);
            QCOMPARE(w->bs->text(), QStringLiteral("2"));
            QCOMPARE(w->lje->text(), QStringLiteral("23.5"));
            QCOMPARE(w->zcb->text(), QStringLiteral("22.3"));   // 95% for the member, to one decimal
            SaveShot(w, "endtoend-countersale");
            {
                QmPdfPrinter pdf(m_receiptPdf);
                pay(w, "50", QStringLiteral("27.70"), 0);
            }
            QCOMPARE(w->BillNo(), QStringLiteral("LS202406200002"));

            // A walk-in customer buys one box from the other batch.
            QVERIFY(tabTo(w->edKhXz));
            press(Qt::Key_Up);
            QVERIFY(!w->IsMemberSale());
            QVERIFY(tabTo(w->EdFindText));
            keyToBatch(w, 1, QStringLiteral("B241015"));
            press(Qt::Key_Return);
            QCOMPARE(w->zcb->text(), QStringLiteral("12.5"));
            pay(w, "20", QStringLiteral("7.50"), 1);
            press(Qt::Key_Escape);
        });
        QVERIFY(opened);
        QCOMPARE(snapshot({"SELECT DjID, Djrq, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, State, KhXz FROM T2_YpLsCk "
                           "ORDER BY DjID"}),
                 QStringLiteral("LS202406200001|2024.06.20|现金|2|2|22.3|23.5|管理员|登帐|会员客户|\n"
                                "LS202406200002|2024.06.20|现金|1|1|12.5|12.5|管理员|登帐|零散客户|\n"));
        QCOMPARE(row("SELECT FJe, Fjf FROM T2_YphyGl WHERE FHybh=?", {m_memberNo}),
                 (QVariantList{je + 22.3, jf + 22.3}));
        QCOMPARE(snapshot({"SELECT SPID, PH, Kcsl, Cksl FROM T3_Spk ORDER BY SPID, PH"}),
                 QStringLiteral("1|B240601|19|1|\n1|B241015|21|1|\n2|K240501|27|1|\n"));
        // The receipt as printed.
        const QString text = pdfText(m_receiptPdf);
        for (const QString &needed : {Company, m_saleNo, QStringLiteral("阿莫西林胶囊"), QStringLiteral("板蓝根颗粒"),
                                      QStringLiteral("23.5")})
            QVERIFY2(text.contains(needed), qPrintable(needed + " not in the receipt:\n" + text));
    }

    // The rows a statistics or list window shows: "key|field|field..." per
    // row, the key column first.
    static QStringList shownRows(TQmDataSet *q, const QStringList &fields)
    {
        QStringList rows;
        for (int r = 1; r <= q->RecordCount(); ++r) {
            QStringList cells;
            for (const QString &f : fields) {
                const QVariant v = q->FieldByName(f)->ValueAt(r);
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            rows << cells.join(u'|');
        }
        return rows;
    }

    QStringList totalsIn(const char *actionName, const QStringList &fields)
    {
        QStringList rows;
        const bool opened = inWindow<TFrmQmTjBase>(actionName, [&](TFrmQmTjBase *w) {
            QCOMPARE(w->FirstDate(), QStringLiteral("2024.06.01"));
            QCOMPARE(w->LastDate(), TodayText);
            rows = shownRows(w->qryBill, fields);
        });
        if (!opened)
            rows << QStringLiteral("no window");
        return rows;
    }

    // The day's figures in the totals and the rankings, against the sums of
    // the lines the walk entered: purchases 20 × 8.5 + 10 × 9.1 + 24 × 8.8 of
    // 阿莫西林胶囊 (retail 12.5) and 30 × 7.2 of 板蓝根颗粒 (retail 11); sales
    // of one box each from B240601 (cost 8.5 after the reversal), B241015
    // (8.8) and K240501 (7.2); ten boxes of B240601 sent back at 9.1.
    void statistics()
    {
        const double amoxicillinCost = 20 * 8.5 + 10 * 9.1 + 24 * 8.8 - 10 * 9.1;   // the reversal too
        const double purchaseCost = amoxicillinCost + 30 * 7.2;
        const double purchaseRetail = (54 - 10) * 12.5 + 30 * 11;
        QCOMPARE(totalsIn("ActCgrktjjsfs", {"Vender", "Gje", "Lse"}),
                 QStringList{Supplier + QString::asprintf("|%.2f|%.2f", purchaseCost, purchaseRetail)});
        QCOMPARE(totalsIn("ActCgrkTjXsy", {"CGY", "Gje", "Lse"}),
                 QStringList{QString::asprintf("管理员|%.2f|%.2f", purchaseCost, purchaseRetail)});
        QCOMPARE(totalsIn("ActCgrkTj", {"Fspmc", "sl", "Gje"}),
                 (QStringList{QString::asprintf("阿莫西林胶囊|44.00|%.2f", amoxicillinCost),
                              QString::asprintf("板蓝根颗粒|30.00|%.2f", 30 * 7.2)}));

        const double saleCost = 8.5 + 8.8 + 7.2;   // B240601 at its cost after the reversal
        const double saleRetail = 12.5 + 12.5 + 11;
        QCOMPARE(totalsIn("ActLSckTjXsy", {"Cgy", "Gje", "Lse"}),
                 QStringList{QString::asprintf("管理员|%.2f|%.2f", saleCost, saleRetail)});
        QStringList kinds = totalsIn("ActLSckTjkhxz", {"KhXz", "Lse"});
        kinds.sort();
        QCOMPARE(kinds, (QStringList{QStringLiteral("会员客户|23.50"), QStringLiteral("零散客户|12.50")}));
        QCOMPARE(totalsIn("ActLSCKTj", {"Fspmc", "sl", "Lse"}),
                 (QStringList{QStringLiteral("阿莫西林胶囊|2.00|25.00"), QStringLiteral("板蓝根颗粒|1.00|11.00")}));

        // The retail query list holds both sales as saved.
        const bool opened = inWindow<TFrmQmBillCx>("ActLSckQry", [&](TFrmQmBillCx *w) {
            // Under the row of totals.
            QCOMPARE(shownRows(w->qryBill, {"DjID", "LseSum", "GjeSum", "KhXz"}).mid(1),
                     (QStringList{"LS202406200002|12.50|12.50|零散客户", "LS202406200001|23.50|22.30|会员客户"}));
            QCOMPARE(shownRows(w->qryBill, {"LseSum", "GjeSum"}).value(0), QStringLiteral("36.00|34.80"));
        });
        QVERIFY(opened);
    }

    // One line of a loss report or a stock count, keyed: the batch from the
    // find box, Enter for the editor, the quantity typed, F3; saved (Alt+S,
    // 保存不打印), then marked and posted in the kind's audit list.
    template <class W>
    void stockBill(const char *actionName, const char *auditAction, int spid, const QString &batch, const char *quantity)
    {
        QString billNo;
        const bool opened = inWindow<W>(actionName, [&](W *w) {
            QVERIFY(ActivateWindow(w));
            QVERIFY(tabTo(w->EdFindText));
            billNo = w->BillNo();
            keyToBatch(w, spid, batch);
            bool shown = false;
            QObject context;
            whenShown<TFrmQmLineEd>(&context, [&](TFrmQmLineEd *ed) {
                if (!ActivateWindow(ed))
                    return;
                shown = true;
                QCOMPARE(QApplication::focusWidget(), ed->Sl);
                press(Qt::Key_Home);
                press(Qt::Key_End, Qt::ShiftModifier);
                QTest::keyClicks(ed->Sl, QLatin1String(quantity));
                // F3 confirms where the kind has it; else Enter goes from input
                // to input and presses the OK button at the end.
                if (ed->Editor().f3Confirms)
                    press(Qt::Key_F3);
                QPointer<QDialog> open(ed);
                for (int i = 0; i < 10 && open && open->isVisible(); ++i)
                    press(Qt::Key_Return);
            });
            press(Qt::Key_Return);
            QTRY_VERIFY(shown);
            QVERIFY(ActivateWindow(w));
            QCOMPARE(w->bs->text(), QStringLiteral("1"));
            saveWithoutPrinting(w);
            press(Qt::Key_Escape);
        });
        QVERIFY(opened);
        QVERIFY(!billNo.isEmpty());
        auditAndPost(auditAction, billNo);
    }

    // Two boxes of the October batch are damaged; the count finds 28 of the
    // 30 boxes of 板蓝根颗粒.
    void lossAndCount()
    {
        stockBill<TFrmQmYpBs>("ActYpbs", "ActYpbsCheck", 1, QStringLiteral("B241015"), "2");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(row("SELECT State, PenNum, SlSum FROM T2_YpBs"), (QVariantList{"登帐", 1, 2.0}));
        stockBill<TFrmQmYpPd>("ActYpPd", "ActYpPdCheck", 2, QStringLiteral("K240501"), "28");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(row("SELECT State, PenNum FROM T2_YpPd"), (QVariantList{"登帐", 1}));
        QCOMPARE(snapshot({"SELECT SPID, PH, Kcsl, Sysl, Cbj FROM T3_Spk ORDER BY SPID, PH"}),
                 QStringLiteral("1|B240601|30|0|8.7|\n1|B241015|22|2|8.8|\n2|K240501|28|0|7.2|\n"));
    }

    // Ten boxes of the June batch go back to the supplier: 采购撤销 (Alt+K)
    // picks the posted receipt, its lines come negated, all but that one
    // are deleted (Alt+D), the reversal is saved and posted.
    void purchaseReversal()
    {
        QString reversalNo;
        const bool opened = inWindow<TFrmQmCgrk>("ActCgrk", [&](TFrmQmCgrk *w) {
            QVERIFY(ActivateWindow(w));
            bool shown = false;
            QObject context;
            whenShown<TFrmBillModal>(&context, [&](TFrmBillModal *picker) {
                if (!ActivateWindow(picker))
                    return;
                shown = true;
                QCOMPARE(picker->Mode(), PickReversal);
                QVERIFY(picker->QryCgrkd->Locate("DjID", m_purchaseNo));
                press(Qt::Key_S, Qt::AltModifier);
            });
            press(Qt::Key_K, Qt::AltModifier);
            QTRY_VERIFY(shown);
            QVERIFY(ActivateWindow(w));
            QCOMPARE(w->BillMode, BillModeReversal);
            reversalNo = w->BillNo();
            // The reversal names its supplier anew.
            QVERIFY(tabTo(w->EdGhs));
            typeText(w->EdGhs, GetCharacterCode(Supplier, 3));
            press(Qt::Key_Return);
            QCOMPARE(w->EdGhs->text(), Supplier);
            QCOMPARE(w->bs->text(), QStringLiteral("4"));
            for (int xh : {4, 3, 1}) {
                QVERIFY(w->QryCgrkMx->Locate("xh", xh));
                press(Qt::Key_D, Qt::AltModifier);
                QTRY_COMPARE(w->QryCgrkMx->RecordCount(), xh == 1 ? 1 : xh - 1);
            }
            saveWithoutPrinting(w);
            press(Qt::Key_Escape);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT Djfs, State, PenNum, SlSum, GjeSum FROM T2_Cgrkd WHERE DjID=?", {reversalNo}),
                 (QVariantList{"采购退回单", "草稿", 1, -10.0, -91.0}));
        QCOMPARE(row("SELECT SPID, SL, Gjj, PH FROM T2_CgrkdMx WHERE DjID=?", {reversalNo}),
                 (QVariantList{1, -10.0, 9.1, "B240601"}));
        auditAndPost("ActCgrkCheck", reversalNo);
        // Twenty boxes left at the cost of the twenty not sent back.
        const QVariantList batch = row("SELECT Kcsl, Cbj FROM T3_Spk WHERE SPID=1 AND PH='B240601'");
        QCOMPARE(batch.value(0).toDouble(), 20.0);
        QCOMPARE(qRound(batch.value(1).toDouble() * 10000), qRound((30 * 8.7 - 10 * 9.1) / 20 * 10000));
    }

    // The current-stock window: "product|batch|stock|cost" per batch.
    QStringList stockShown()
    {
        QStringList rows;
        const bool opened = inWindow<TFrmYpQryKc>("ActQrykc", [&](TFrmYpQryKc *w) {
            rows = shownRows(w->QryYpKc, {"Fspmc", "Ph", "Kcsl", "Cbj"});
            rows.sort();
        });
        if (!opened)
            rows << QStringLiteral("no window");
        return rows;
    }

    void stockAfterPosting()
    {
        QCOMPARE(stockShown(), (QStringList{"板蓝根颗粒|K240501|30.00|7.20", "阿莫西林胶囊|B240601|30.00|8.70",
                                            "阿莫西林胶囊|B241015|24.00|8.80"}));
    }

    // The batch of October is within the near-expiry days (180 from June 20);
    // nothing has expired.
    void expiryLists()
    {
        QStringList near, expired;
        bool opened = inWindow<TFrmQmXqList>("ActQmJxYpCxb", [&](TFrmQmXqList *w) {
            near = shownRows(w->qryYp, {"Fspmc", "Ph", "Xqtext"});
        });
        QVERIFY(opened);
        QCOMPARE(near, QStringList{"阿莫西林胶囊|B241015|2024.10.15"});
        opened = inWindow<TFrmQmXqList>("ActQmSxCx", [&](TFrmQmXqList *w) {
            expired = shownRows(w->qryYp, {"Fspmc", "Ph"});
        });
        QVERIFY(opened);
        QCOMPARE(expired, QStringList());
    }

    // The day's end: the stock as the day left it, and its list printed.
    void stockListPrinted()
    {
        QCOMPARE(stockShown(), (QStringList{"板蓝根颗粒|K240501|27.00|7.20", "阿莫西林胶囊|B240601|19.00|8.50",
                                            "阿莫西林胶囊|B241015|21.00|8.80"}));
        const QString pdf = AppPath + "stock.pdf";
        QString total;
        const bool opened = inWindow<TFrmYpQryKc>("ActQrykc", [&](TFrmYpQryKc *w) {
            total = w->zcb->text();
            QmPdfPrinter printer(pdf);
            w->Frame->ActPrint->trigger();
        });
        QVERIFY(opened);
        const QString text = pdfText(pdf);
        for (const QString &needed : {Company, QStringLiteral("阿莫西林胶囊"), QStringLiteral("板蓝根颗粒"),
                                      QStringLiteral("B241015")})
            QVERIFY2(text.contains(needed), qPrintable(needed + " not in the stock list:\n" + text));
        // The cost of what is left: 19 × 8.5 + 21 × 8.8 + 27 × 7.2.
        QVERIFY2(total.contains(QStringLiteral("540.7")), qPrintable(total));
    }

    // One box of the June batch split into 24 粒, keyed like the other stock
    // bills, audited and posted: a split product with its own stock row
    // under the source batch, one box fewer in the batch.
    void stockSplit()
    {
        if (!action("ActYpCl")->isEnabled()) {
            qInfo("the stock split is not built yet: no split today");
            return;
        }
        stockBill<TFrmQmYpCl>("ActYpCl", "ActYpClCheck", 1, QStringLiteral("B240601"), "1");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(row("SELECT State, PenNum FROM T2_YpCl"), (QVariantList{"登帐", 1}));
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=1 AND PH='B240601'").value(0).toDouble(), 18.0);
        QCOMPARE(count("SELECT count(*) FROM QmSpjk"), 4);
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=4 AND PH='B240601'").value(0).toDouble(), 24.0);
    }

    // A member, brought over from a paper card with 100 points.
    void member()
    {
        const bool opened = inWindow<TFrmHygl>("ActHyGL", [&](TFrmHygl *w) {
            const bool edited = withDialog([&] { w->ActAdd->trigger(); }, [&](QDialog *d) {
                auto *ed = qobject_cast<TFrmHyGLEd *>(d);
                QVERIFY(ed);
                m_memberNo = ed->EdFHybh->text();
                QVERIFY(!m_memberNo.isEmpty());
                typeAndLeave(ed->EdFname, QStringLiteral("赵建国"));
                QCOMPARE(ed->EdPy->text(), QStringLiteral("ZJG"));
                typeAndLeave(ed->EdFtel, QStringLiteral("13807150012"));
                typeAndLeave(ed->EdFjf, QStringLiteral("100"));
                ed->BtnOk->click();
                ed->close();
            });
            QVERIFY(edited);
            QCOMPARE(w->QryYp->RecordCount(), 1);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT FHybh, Fname, Fpym, FJe, Fjf, Ftel, Fdate FROM T2_YphyGl"),
                 (QVariantList{m_memberNo, "赵建国", "ZJG", 0.0, 100.0, "13807150012", QString(TodayText + " 09:30:00")}));
    }

    // A customer asks for 复方甘草片, which is not in stock: three are registered.
    void shortage()
    {
        const bool opened = inWindow<TFrmQmypQtDj>("ActYpQtdj", [&](TFrmQmypQtDj *w) {
            QVERIFY(w->QryYp->Locate("Fspmc", QStringLiteral("复方甘草片")));
            const bool asked = withDialog([&] { w->ActYpQyDj->trigger(); }, [&](QDialog *d) {
                auto *ed = qobject_cast<TFrmQmYpQyDjEd *>(d);
                QVERIFY(ed);
                QTest::keyClicks(ed->EdSL, "3");   // over the 1 the dialog proposes, selected
                QTest::keyClick(ed->EdSL, Qt::Key_Return);
            });
            QVERIFY(asked);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT FSpid, FSL FROM T3_YpQyDj"), (QVariantList{3, 3.0}));
    }

    // The member spends 50 of his points on a gift.
    void giftRedemption()
    {
        const double before = row("SELECT Fjf FROM T2_YphyGl WHERE FHybh=?", {m_memberNo}).value(0).toDouble();
        const bool opened = inWindow<TFrmHygl>("ActHyGL", [&](TFrmHygl *w) {
            QVERIFY(w->QryYp->Locate("FHybh", m_memberNo));
            const bool shown = withDialog([&] { w->Acthydhlp->trigger(); }, [&](QDialog *d) {
                auto *g = qobject_cast<TFrmQmHyDhlp *>(d);
                QVERIFY(g);
                QCOMPARE(g->EdFname->text(), QStringLiteral("赵建国"));
                g->CBLP->setCurrentIndex(g->CBLP->findText(Gift));
                QTest::keyClick(g->Edkjjf, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(g->Edkjjf, "50");
                g->BtnOk->click();
                QCOMPARE(g->Points().toDouble(), before - 50);
            });
            QVERIFY(shown);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT Fjf FROM T2_YphyGl WHERE FHybh=?", {m_memberNo}).value(0).toDouble(), before - 50);
        QCOMPARE(row("SELECT FHybh, FKjjf, FSyJf, FDhlp FROM T2_YphyDHLP"),
                 (QVariantList{m_memberNo, 50.0, before - 50, Gift}));   // deducted, left
    }

    // A backup, every business table cleared, the backup restored: every row
    // is back as it was.
    void backupClearRestore()
    {
        const QString before = businessRows();
        action("ActDataBack")->trigger();
        const QString copy = AppPath + "20240620/20240620Qmdb.dtd";
        QVERIFY2(QFileInfo::exists(copy), qPrintable(m_msgs->texts().join('|')));

        const int boxes = m_msgs->shown.size();
        m_msgs->answer(IdOk);   // "你真的要这样做，确认吗?"
        const bool opened = inWindow<TFrmQmQCB>("ActQmDbClear", [&](TFrmQmQCB *w) {
            for (QCheckBox *box : w->CheckBoxes)
                box->setChecked(box->objectName() != "CheckBox11" && box->objectName() != "CheckBox12");
            w->BtnOk->click();
        });
        QVERIFY(opened);
        QCOMPARE(m_msgs->texts().mid(boxes), (QStringList{"你真的要这样做，确认吗? ", "操作成功 "}));
        QCOMPARE(count("SELECT count(*) FROM QmSpjk"), 0);
        QCOMPARE(count("SELECT count(*) FROM T2_YphyGl"), 0);
        QCOMPARE(count("SELECT count(*) FROM QmJldw"), 0);

        const auto previous = SetRestoreFileChooser([copy](QWidget *, const QString &, const QString &) { return copy; });
        m_msgs->answer(IdOk);
        action("ActQmDbHf")->trigger();
        SetRestoreFileChooser(previous);
        QCOMPARE(businessRows(), before);
    }

    // ---- the day ----------------------------------------------------------------------

    void runDay()
    {
        vnAnimateForm = false;    // read from the settings when the main window showed
        vnUpdateVerion = false;   // no network
        using Step = void (TstEndToEnd::*)();
        const std::pair<const char *, Step> steps[] = {
            {"main window after the first login", &TstEndToEnd::mainWindowAfterFirstLogin},
            {"company", &TstEndToEnd::company},
            {"dictionaries", &TstEndToEnd::dictionaries},
            {"products", &TstEndToEnd::products},
            {"purchase receipt", &TstEndToEnd::purchaseReceipt},
            {"purchase posting", &TstEndToEnd::purchasePosting},
            {"current stock", &TstEndToEnd::stockAfterPosting},
            {"loss report and stock count", &TstEndToEnd::lossAndCount},
            {"purchase reversal", &TstEndToEnd::purchaseReversal},
            {"member", &TstEndToEnd::member},
            {"counter sales", &TstEndToEnd::counterSales},
            {"statistics", &TstEndToEnd::statistics},
            {"expiry lists", &TstEndToEnd::expiryLists},
            {"stock list printed", &TstEndToEnd::stockListPrinted},
            {"stock split", &TstEndToEnd::stockSplit},
            {"shortage", &TstEndToEnd::shortage},
            {"gift redemption", &TstEndToEnd::giftRedemption},
            {"backup, clearing, restore", &TstEndToEnd::backupClearRestore},
        };
        for (const auto &[name, step] : steps) {
            (this->*step)();
            if (QTest::currentTestFailed()) {
                qWarning("the day stopped at: %s", name);
                return;
            }
            QVERIFY2(m_msgs->texts(QmMsgKind::Warning).isEmpty(), qPrintable(m_msgs->texts().join('|')));
        }
    }

private Q_SLOTS:
    void aPharmacyDay()
    {
        QmTestFixture fx(false);   // the start-up connects
        SetQmClock([] { return QDateTime(Today, QTime(9, 30)); });
        QmScriptedMessages msgs;
        m_msgs = &msgs;
        m_receiptPdf = fx.appPath() + "receipt.pdf";
        QmStartupOptions options;
        options.programFolder = fx.appPath();
        options.loginPainted = [](QWidget *login) {
            QTimer::singleShot(0, login, [login] {
                // The first start made the administrator; his default password.
                auto *password = login->findChild<QLineEdit *>("EdPassWord");
                password->setFocus();
                QTest::keyClicks(password, "888");
                QTest::keyClick(password, Qt::Key_Return);
            });
        };
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!FrmQmMain || !FrmQmMain->isVisible())
                return;
            poll.stop();
            m_main = FrmQmMain;
            ran = true;
            runDay();
            m_main->close();
        });
        poll.start(20);
        // A dialog nobody answers would stop the walk: after ten seconds on
        // top it is named and closed, and the day fails.
        QStringList unanswered;
        QPointer<QWidget> top;
        int ticks = 0;
        QTimer watchdog;
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal != top) {
                top = modal;
                ticks = 0;
                return;
            }
            if (++ticks < 10)
                return;
            unanswered << QString::fromLatin1(modal->metaObject()->className()) + u' ' + modal->windowTitle();
            qWarning("nobody answered %s", qPrintable(unanswered.last()));
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
            else
                modal->close();
        });
        watchdog.start(1000);
        QCOMPARE(QmStartup(options), 0);
        QCOMPARE(unanswered, QStringList());
        QVERIFY(ran);
        QCOMPARE(fx.errors, QStringList());
        SetQmClock({});
    }
};

int main(int argc, char **argv)
{
    InitDateTextFormats();   // as the program's own start does
    QmApplication app(argc, argv);
    TstEndToEnd t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_endtoend.moc"
