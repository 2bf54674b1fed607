// The life of a bill in the entry windows with the real dialogs: the save
// dialog's buttons per kind, the close question, a reversal and a loaded draft
// through the kind's picker, saving with a preview, a refused supplier, a
// failed master write, reprinting, a draft that the audit list or another
// workstation changes while it is open, two windows on one draft, a database
// that another workstation holds, and pictures of a loaded draft and a
// reversal.
#include "KipGrid.h"
#include "QmBillEntryTestKit.h"
#include "QmBillModal.h"
#include "QmCgrkSH.h"
#include "QmFailingDisk.h"
#include "QmFiles.h"
#include "QmFind.h"
#include "QmLineEd.h"
#include "QmLog.h"
#include "QmOtherWorkstation.h"
#include "QmPosting.h"
#include "QmPrint.h"
#include "QmReportPreview.h"
#include "QmSave.h"
#include "QmScriptedPrinting.h"
#include "QmShot.h"
#include "QmTestRows.h"
#include "QmTyping.h"

#include <QAction>
#include <QPrinter>
#include <QScopeGuard>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <cmath>

Q_DECLARE_METATYPE(QmBillKindId)

namespace {

const QString CloseQuestion = QStringLiteral("数据已修改，是否保存？");
const QString Supplier = QStringLiteral("九州通医药集团股份有限公司");

// Stores a bill of kind dated two days before Today with three lines, as the
// entry window and the audit list leave it: quantities 3, 5 and 4.34.
void storeBill(QmBillKindId kind, const QString &billNo, const QString &state)
{
    const QmBillKind &k = BillKind(kind);
    struct Line
    {
        int spid;
        const char *name, *spec, *batch;
        double sl, gjj, lsj;
    };
    static const Line lines[] = {{1, "阿莫西林胶囊", "0.25g*24粒", "B240301", 3, 8.5, 12.8},
                                 {2, "复方甘草片", "100片", "G2405", 5, 3.2, 5.5},
                                 {3, "板蓝根颗粒", "10g*20袋", "K2311", 4.34, 11.6, 16.9}};
    double sl = 0, gje = 0, lse = 0;
    int xh = 0;
    for (const Line &l : lines) {
        QmExec(QStringLiteral("INSERT INTO %1(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText, ZLQK, "
                              "Jybgs) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2026.03.31', '合格', '有')")
                   .arg(k.lineTable),
               {billNo, ++xh, l.spid, QString::fromUtf8(l.name), QString::fromUtf8(l.spec), l.sl, l.gjj, l.sl * l.gjj,
                l.lsj, l.sl * l.lsj, QString::fromUtf8(l.batch)});
        sl += l.sl;
        gje += l.sl * l.gjj;
        lse += l.sl * l.lsj;
    }
    QmExec(QStringLiteral("INSERT INTO %1(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State) "
                          "VALUES(?, ?, ?, '华润医药商业集团有限公司', 3, ?, ?, ?, '张明', '李芳', ?)")
               .arg(k.masterTable),
           {billNo, Today.addDays(-2).toString("yyyy.MM.dd"), k.billText, sl, gje, lse, state});
}

QString storedNo(QmBillKindId kind)
{
    return BillKind(kind).prefix + Today.addDays(-2).toString("yyyyMMdd") + QStringLiteral("0001");
}

// The master row of a bill as "State|Djfs|Vender|PenNum", "" when none.
QString masterOf(QmBillKindId kind, const QString &billNo)
{
    const QVariantList r = row(
        QStringLiteral("SELECT State, Djfs, Vender, PenNum FROM %1 WHERE DjID=?").arg(BillKind(kind).masterTable),
        {billNo});
    QStringList values;
    for (const QVariant &v : r)
        values << VariantToText(v);
    return values.join(u'|');
}

// The save dialog as the next modal: which of its buttons Enter presses, then
// the button named ("B0".."B3") clicked, or "esc".
struct SaveDialog
{
    QObject context;   // a dialog that never opened is no longer looked for after the scope
    QString defaultButton;
    bool shown = false;
    explicit SaveDialog(const QString &answer, std::function<void()> then = {})
    {
        OnNextModal(&context, [this, answer, then](QDialog *d) {
            auto *save = qobject_cast<TFrmQmSave *>(d);
            QVERIFY(save);
            shown = true;
            for (QPushButton *b : {save->B0, save->B1, save->B2, save->B3}) {
                if (b->isDefault())
                    defaultButton = b->objectName();
            }
            if (answer == u"esc")
                QTest::keyClick(save->focusWidget() ? save->focusWidget() : save, Qt::Key_Escape);
            else
                save->findChild<QPushButton *>(answer)->click();
            if (then)
                then();
        });
    }
};

// The kind's picker as the next modal: its mode's caption noted, then billNo
// confirmed (nothing chosen when empty).
struct Picker
{
    QObject context;
    QString caption;
    explicit Picker(const QString &billNo)
    {
        OnNextModal(&context, [this, billNo](QDialog *d) {
            auto *picker = qobject_cast<TFrmBillModal *>(d);
            QVERIFY(picker);
            caption = picker->windowTitle();
            if (billNo.isEmpty())
                return;
            QVERIFY(picker->QryCgrkd->Locate("DjID", billNo));
            picker->B5->click();
        });
    }
};

// The colour the hint is painted in.
QColor hintColour(TFrmQmBillEntry *w)
{
    return w->Lbhint->palette().color(w->Lbhint->foregroundRole());
}

// A new bill of kind with two lines, its supplier named where it is typed.
void fillBill(TFrmQmBillEntry *w, QmBillKindId kind)
{
    if (BillKind(kind).entryWindow.supplier == QmSupplierEntry::Typed)
        w->EdGhs->setText(Supplier);
    QVERIFY(addLine(w, "阿莫西林胶囊", "B240301", 6));
    QVERIFY(addLine(w, "板蓝根颗粒", "K2311", 4));
    QCOMPARE(w->QryCgrkMx->RecordCount(), 2);
}

// Drives an entry window by keys into whatever has the focus, as a person at
// the keyboard does.
struct Keys
{
    TFrmQmBillEntry *w;
    explicit Keys(TFrmQmBillEntry *window) : w(window) {}

    // The find box's text replaced by find, the pane moved down by downs, and
    // Enter: the line editor opens and inEditor works it.
    void findAndEnter(const QString &find, int downs, const std::function<void(TFrmQmLineEd *)> &inEditor) const
    {
        QVERIFY(ActivateWindow(w));
        QCOMPARE(Focused(), w->EdFindText);
        // After each line the last code is selected: what is typed replaces it.
        QCOMPARE(w->EdFindText->selectedText(), w->EdFindText->text());
        TypeIntoFocus(find);
        for (int i = 0; i < downs; ++i)
            PressKey(Qt::Key_Down);
        bool shown = false;
        QObject scope;
        OnNextModal(&scope, [&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmLineEd *>(d);
            QVERIFY(ed);
            shown = true;
            QVERIFY(ActivateWindow(ed));
            QCOMPARE(Focused(), ed->Sl);
            inEditor(ed);
        });
        PressKey(Qt::Key_Return);
        QVERIFY(shown);
        QVERIFY(ActivateWindow(w));
    }

    // 保存 (Alt+S), then 保存不打印 reached with Tab and pressed with Enter.
    void saveNoPrint() const
    {
        bool saved = false;
        QObject scope;
        OnNextModal(&scope, [&](QDialog *d) {
            auto *save = qobject_cast<TFrmQmSave *>(d);
            QVERIFY(save);
            QVERIFY(ActivateWindow(save));
            for (int i = 0; i < 4 && Focused() != save->B1; ++i)
                PressKey(Qt::Key_Tab);
            QCOMPARE(Focused(), save->B1);
            PressKey(Qt::Key_Return);
            saved = true;
        });
        // Alt+S reaches the window the user looks at: the line editor just
        // closed may still be giving the activation back.
        QVERIFY(ActivateWindow(w));
        PressAlt(Qt::Key_S);
        QVERIFY(saved);
    }
};

// Clicks the tool-bar button of action, as the user does.
void clickTool(TFrmQmBillEntry *w, QAction *action)
{
    QWidget *button = w->ToolBar1->widgetForAction(action);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the line recNo in the lines grid.
void clickLine(TFrmQmBillEntry *w, int recNo)
{
    TKipGrid *g = w->SgCgrkMx;
    int row = -1;
    for (int r = 0; r <= g->VisibleDataRows() && row < 0; ++r)
        row = g->RecNoAtRow(r) == recNo ? r : -1;
    QVERIFY(row >= 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRangeRect({1, row, 1, row}, false).center());
    QCOMPARE(w->QryCgrkMx->RecNo(), recNo);
}

// Loads billNo through 修改草稿 and its picker.
void loadDraft(TFrmQmBillEntry *w, const QString &billNo)
{
    Picker picker(billNo);
    clickTool(w, w->ActModeCg);
    QCOMPARE(w->BillMode, BillModeDraft);
    QCOMPARE(w->BillNo(), billNo);
}

// The purchase receipts' audit list, open beside the entry windows.
class AuditList : public TFrmQmCgrkSH
{
public:
    AuditList() : TFrmQmCgrkSH(QString()) {}
    using TFrmQmCgrkSH::PrepareShow;
};
struct OpenAudit
{
    AuditList *w = nullptr;
    OpenAudit()
    {
        w = TFrmQmModal::Create<AuditList>();
        w->PrepareShow();
        w->resize(1000, 700);
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("the audit list was not shown");
    }
    ~OpenAudit()
    {
        w->close();
        delete w;
    }
    AuditList *operator->() const { return w; }
};

// Every row a bill of the purchase receipt and the stock hold, as text.
QString billAndStock()
{
    return snapshot({"SELECT * FROM T2_Cgrkd ORDER BY DjID", "SELECT * FROM T2_CgrkdMx ORDER BY DjID, xh, rowid",
                     "SELECT * FROM T3_Spk ORDER BY SPID, PH"});
}

// Posts a saved bill as its audit list does.
void post(QmBillKindId kind, const QString &billNo)
{
    QmTransaction t;
    QmPosting posting;
    posting.PostBill(BillKind(kind), billNo);
    t.commit();
}

} // namespace

class TstBillEntryLife : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- saving ---------------------------------------------------------------------

    // The save dialog opens on the kind's button; a save shows the next bill,
    // which Esc then closes without a question. 返回并继续 and Esc keep the
    // bill as it was.
    void saveThenEscape_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<bool>("saved");
        QTest::newRow("purchase receipt, 保存不打印") << Cgrk << "B1" << "B0" << true;
        QTest::newRow("initial stock, 保存不打印") << Czd << "B1" << "B1" << true;
        QTest::newRow("loss report, 保存不打印") << YpBs << "B1" << "B1" << true;
        QTest::newRow("stock count, 保存不打印") << YpPd << "B1" << "B1" << true;
        QTest::newRow("price change, 保存不打印") << YpDj << "B1" << "B1" << true;
        QTest::newRow("purchase receipt, 返回并继续") << Cgrk << "B3" << "B0" << false;
        QTest::newRow("stock count, Esc") << YpPd << "esc" << "B1" << false;
    }
    void saveThenEscape()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, answer);
        QFETCH(QString, defaultButton);
        QFETCH(bool, saved);
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(kind);
        fillBill(w.w, kind);
        const QString bill = w->BillNo();
        const QString vender = w->EdGhs->text();
        SaveDialog save(answer);
        w->Actsave->trigger();
        QVERIFY(save.shown);
        QCOMPARE(save.defaultButton, defaultButton);
        QCOMPARE(masterOf(kind, bill), saved ? "草稿|" + BillKind(kind).billText + '|' + vender + "|2" : QString());
        if (!saved) {
            QCOMPARE(w->BillNo(), bill);
            QCOMPARE(w->QryCgrkMx->RecordCount(), 2);
            QCOMPARE(storedLines(kind, bill).size(), 2);
            return;
        }
        QCOMPARE(w->BillNo(), billNoOf(kind, 2));
        QVERIFY(!w->HasLines());
        QCOMPARE(w->bs->text(), QStringLiteral("0"));
        QCOMPARE(w->Lbhint->text(), QStringLiteral("[新单据]"));
        QCOMPARE(hintColour(w.w), QColor(Qt::black));
        QTest::keyClick(w->EdFindText, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(messages.texts(), QStringList());
    }

    // 保存并预览 previews the saved bill from the database while the window
    // already shows the next one; without a default template the bill is
    // saved all the same and the information follows.
    void saveWithPreview_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::newRow("default template") << true;
        QTest::newRow("no default template") << false;
    }
    void saveWithPreview()
    {
        QFETCH(bool, withTemplate);
        Fixture fx;
        TFrmQmPrint print;
        QmScriptedMessages messages;
        if (!withTemplate)
            QmExec("UPDATE QmPrintMode SET Flag='N' WHERE PrintID='901'");
        OpenEntry w(Cgrk);
        fillBill(w.w, Cgrk);
        const QString bill = w->BillNo();
        QStringList previewed;
        QObject previewScope;   // no preview comes without a template: the probe ends with the test
        SaveDialog save("B2", [&] {
            OnNextModal(&previewScope, [&](QDialog *d) {
                QVERIFY(qobject_cast<TFrmQmReportPreview *>(d));
                const QmReportData data = print.GridReportData();
                const QmReportDataSet *master = data.find(QStringLiteral("采购入库单主表"));
                const QmReportDataSet *lines = data.find(QStringLiteral("采购入库单从表"));
                QVERIFY(master && lines);
                previewed << master->text(0, master->fieldIndex("DjID")) << QString::number(lines->rowCount())
                          << w->BillNo();
                QVERIFY(!LoadingPanel() || !LoadingPanel()->isVisible());
            });
        });
        w->Actsave->trigger();
        QTRY_VERIFY(!withTemplate || !previewed.isEmpty());
        const QStringList expected = withTemplate ? QStringList{bill, "2", billNoOf(Cgrk, 2)} : QStringList();
        QCOMPARE(previewed, expected);
        QCOMPARE(messages.texts(),
                 withTemplate ? QStringList() : QStringList{QStringLiteral("没有默认的打印样式，不可预览")});
        QCOMPARE(masterOf(Cgrk, bill).section(u'|', 0, 0), QStringLiteral("草稿"));
        QCOMPARE(w->BillNo(), billNoOf(Cgrk, 2));
    }

    // 保存并打印 with no printer: the bill is saved and the next one shows; the
    // one warning says so and why nothing printed, and the error log has the
    // reason. No error box hides that the save succeeded.
    void saveAndPrintWithoutPrinter_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::newRow("purchase receipt") << Cgrk;
        QTest::newRow("loss report") << YpBs;
    }
    void saveAndPrintWithoutPrinter()
    {
        QFETCH(QmBillKindId, kind);
        Fixture fx;
        TFrmQmPrint print;
        QmScriptedPrinting printing;
        printing.list = {};
        QmScriptedMessages messages;
        OpenEntry w(kind);
        fillBill(w.w, kind);
        const QString bill = w->BillNo();
        SaveDialog save("B0");
        w->Actsave->trigger();
        QVERIFY(save.shown);
        QCOMPARE(masterOf(kind, bill).section(u'|', 0, 0), QStringLiteral("草稿"));
        QCOMPARE(w->BillNo(), billNoOf(kind, 2));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("单据已保存，但没有打印，原因：\n没有可用的打印机")});
        QCOMPARE(messages.shown.first().kind, QmMsgKind::Warning);
        QVERIFY(errorLogLines().join(u'\n').contains(QStringLiteral("没有可用的打印机")));
        QCOMPARE(fx.errors, QStringList());
        QVERIFY(!LoadingPanel() || !LoadingPanel()->isVisible());
    }

    // Without a supplier the purchase receipt is not saved: the information,
    // then the supplier picker instead of the save dialog.
    void supplierRefused()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(Cgrk);
        fillBill(w.w, Cgrk);
        w->EdGhs->setText("  ");
        QString opened;
        OnNextModal([&](QDialog *d) { opened = d->metaObject()->className(); });
        w->Actsave->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有选择供应商，或者供应商档案不完善！")});
        QCOMPARE(opened, QStringLiteral("TFrmQmFind"));
        QCOMPARE(masterOf(Cgrk, w->BillNo()), QString());
    }

    // A master row the database refuses: the warning, and the bill stays on
    // screen with its number, header and lines.
    void failedSaveKeepsTheBill()
    {
        Fixture fx;
        QmScriptedMessages messages;
        QmExec("CREATE TRIGGER refuse BEFORE INSERT ON T2_Cgrkd BEGIN SELECT RAISE(ABORT, '磁盘已满'); END");
        OpenEntry w(Cgrk);
        fillBill(w.w, Cgrk);
        const QString bill = w->BillNo();
        SaveDialog save("B1");
        w->Actsave->trigger();
        const QStringList warned = messages.texts(QmMsgKind::Warning);
        QCOMPARE(warned.size(), 1);
        QVERIFY2(warned[0].startsWith("操作不成功,存在原因：\n") && warned[0].contains("磁盘已满"), qPrintable(warned[0]));
        QCOMPARE(w->BillNo(), bill);
        QCOMPARE(w->EdGhs->text(), Supplier);
        QCOMPARE(w->QryCgrkMx->RecordCount(), 2);
        QCOMPARE(w->bs->text(), QStringLiteral("2"));
        QVERIFY(!LoadingPanel() || !LoadingPanel()->isVisible());
        QmExec("DROP TRIGGER refuse");
    }

    // ---- closing ----------------------------------------------------------------------

    // A new bill with lines asks: 是 opens the save dialog and stays on the
    // next bill, 否 drops the lines and closes, 取消 stays as it was.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("是") << IdYes << false << true << 2;
        QTest::newRow("否") << IdNo << true << false << 0;
        QTest::newRow("取消") << IdCancel << false << false << 2;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        QFETCH(int, linesLeft);
        Fixture fx;
        QmScriptedMessages messages;
        messages.answer(answer);
        OpenEntry w(Cgrk);
        fillBill(w.w, Cgrk);
        const QString bill = w->BillNo();
        SaveDialog save("B1");
        w->Actexit->trigger();
        QCOMPARE(messages.texts(), QStringList{CloseQuestion});
        QCOMPARE(save.shown, saved);
        QCOMPARE(w->isVisible(), !closes);
        QCOMPARE(storedLines(Cgrk, bill).size(), linesLeft);
        QCOMPARE(masterOf(Cgrk, bill).isEmpty(), !saved);
        QCOMPARE(w->BillNo(), saved ? billNoOf(Cgrk, 2) : bill);
    }

    // 新单据 asks first: 是 drops the new bill's lines and draws the next
    // number, 否 keeps the bill.
    void abandon_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("linesLeft");
        QTest::addColumn<int>("serial");
        QTest::newRow("是") << IdYes << 0 << 2;
        QTest::newRow("否") << IdNo << 2 << 1;
    }
    void abandon()
    {
        QFETCH(int, answer);
        QFETCH(int, linesLeft);
        QFETCH(int, serial);
        Fixture fx;
        QmScriptedMessages messages;
        messages.answer(answer);
        OpenEntry w(YpBs);
        fillBill(w.w, YpBs);
        const QString bill = w->BillNo();
        w->ActNewDj->trigger();
        QCOMPARE(messages.texts(), QStringList{"你要放弃当前单据吗？"});
        QCOMPARE(storedLines(YpBs, bill).size(), linesLeft);
        QCOMPARE(w->QryCgrkMx->RecordCount(), linesLeft);
        QCOMPARE(w->BillNo(), billNoOf(YpBs, serial));
        QCOMPARE(masterOf(YpBs, bill), QString());
    }

    // ---- a reversal ---------------------------------------------------------------------

    // The posted bill picked in mode "3": the current bill is abandoned after
    // its question, the posted lines come back negated under the next number
    // with the kind's hint and text, switching is refused, and the save
    // writes the reversal text.
    void reversal_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("djfs");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("zsl");
        QTest::newRow("purchase receipt")
            << Cgrk << "[采购退回]" << "采购退回单" << "存在采购退回单据处理事件,不可切换！" << "-12.3";
        QTest::newRow("initial stock")
            << Czd << "[初装撤销]" << "初装撤销单" << "存在初装撤销单据处理事件,不可切换！" << "-12.34";
        QTest::newRow("loss report")
            << YpBs << "[报损退回]" << "报损退回单" << "存在报损退回单据处理事件,不可切换！" << "-12.34";
    }
    void reversal()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, hint);
        QFETCH(QString, djfs);
        QFETCH(QString, refusal);
        QFETCH(QString, zsl);
        Fixture fx;
        QmScriptedMessages messages;
        const QString posted = storedNo(kind);
        storeBill(kind, posted, BillStatePosted);
        OpenEntry w(kind);
        fillBill(w.w, kind);
        const QString abandoned = w->BillNo();
        messages.answer(IdYes);
        Picker picker(posted);
        w->ActCgrkCx->trigger();
        QCOMPARE(picker.caption, QStringLiteral("单据撤销"));
        QCOMPARE(messages.texts(), QStringList{"你要放弃当前单据吗？"});
        QCOMPARE(storedLines(kind, abandoned), QStringList());

        const QString reversal = billNoOf(kind, 2);
        QCOMPARE(w->BillNo(), reversal);
        QCOMPARE(w->BillMode, BillModeReversal);
        QCOMPARE(w->Lbhint->text(), hint);
        QCOMPARE(hintColour(w.w), QColor(Qt::red));
        QCOMPARE(w->EdDjfs->text(), djfs);
        QCOMPARE(shownLines(w.w), (QStringList{"1 阿莫西林胶囊", "2 复方甘草片", "3 板蓝根颗粒"}));
        const QString lineTable = BillKind(kind).lineTable;
        for (const char *column : {"SL", "Gje", "Lse"}) {
            const QString sql = QStringLiteral("SELECT group_concat(a.%1 + b.%1) FROM %2 a JOIN %2 b ON a.xh=b.xh "
                                               "WHERE a.DjID=? AND b.DjID=?")
                                    .arg(QLatin1String(column), lineTable);
            QCOMPARE(row(sql, {reversal, posted}).value(0).toString(), QStringLiteral("0.0,0.0,0.0"));
        }
        QCOMPARE(row(QStringLiteral("SELECT group_concat(Gjj || '/' || Lsj) FROM %1 WHERE DjID=?").arg(lineTable),
                     {reversal}),
                 row(QStringLiteral("SELECT group_concat(Gjj || '/' || Lsj) FROM %1 WHERE DjID=?").arg(lineTable),
                     {posted}));
        QCOMPARE(w->zsl->text(), zsl);

        {
            Picker none({});
            w->ActModeCg->trigger();
            QVERIFY(none.caption.isEmpty());
            QCOMPARE(messages.texts().last(), refusal);
        }

        // The reversal is a bill of its own: its supplier is named again.
        if (BillKind(kind).entryWindow.supplier == QmSupplierEntry::Typed)
            w->EdGhs->setText(Supplier);
        SaveDialog save("B1");
        w->Actsave->trigger();
        QCOMPARE(masterOf(kind, reversal).section(u'|', 0, 1), QStringLiteral("草稿|") + djfs);
        // The bill holds its lines' quantity, whatever the label rounds it to.
        QCOMPARE(row(QStringLiteral("SELECT SlSum FROM %1 WHERE DjID=?").arg(BillKind(kind).masterTable), {reversal}),
                 QVariantList{-12.34});
        QCOMPARE(w->BillMode, BillModeNew);
        QCOMPARE(w->Lbhint->text(), QStringLiteral("[新单据]"));
        QCOMPARE(w->EdDjfs->text(), BillKind(kind).billText);
    }

    // ---- a loaded draft --------------------------------------------------------------

    // A bill marked for posting, loaded through the picker in mode "1": the
    // new bill's lines go without a question, the header is the stored one
    // and the totals its lines', a reversal is refused, and closing writes
    // the changed header back without asking, the state kept.
    void loadedDraft()
    {
        Fixture fx;
        QmScriptedMessages messages;
        const QString draft = storedNo(Cgrk);
        storeBill(Cgrk, draft, BillStateMarked);
        OpenEntry w(Cgrk);
        fillBill(w.w, Cgrk);
        const QString dropped = w->BillNo();
        Picker picker(draft);
        w->ActModeCg->trigger();
        QCOMPARE(picker.caption, QStringLiteral("修改草稿"));
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(storedLines(Cgrk, dropped), QStringList());

        QCOMPARE(w->BillMode, BillModeDraft);
        QCOMPARE(w->Lbhint->text(), QStringLiteral("[修改草稿]"));
        QCOMPARE(hintColour(w.w), QColor(Qt::red));
        QCOMPARE(w->BillNo(), draft);
        QCOMPARE(w->EdGhs->text(), QStringLiteral("华润医药商业集团有限公司"));
        QCOMPARE(w->CbUser->currentText(), QStringLiteral("张明"));
        QCOMPARE(w->Edoper->text(), QStringLiteral("李芳"));
        QCOMPARE(w->BillDate->date(), Today.addDays(-2));
        QCOMPARE(w->EdState->text(), BillStateMarked);
        QCOMPARE(totals(w.w), (QStringList{"3", "12.3", "91.8", "139.2"}));
        QCOMPARE(shownLines(w.w).size(), 3);

        {
            Picker none({});
            w->ActCgrkCx->trigger();
            QVERIFY(none.caption.isEmpty());
            QCOMPARE(messages.texts(), QStringList{"存在草稿单据处理事件,不可切换！"});
        }

        w->EdGhs->setText(Supplier);
        w->BillDate->setDate(Today);
        w->Actexit->trigger();
        QVERIFY(!w->isVisible());
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(masterOf(Cgrk, draft), "待核|采购入库单|" + Supplier + "|3");
        QCOMPARE(row("SELECT Djrq, SlSum FROM T2_Cgrkd WHERE DjID=?", {draft}),
                 (QVariantList{Today.toString("yyyy.MM.dd"), 12.34}));
    }

    // 单据重打 opens the picker in mode "2" and leaves the bill as it is.
    void reprintLeavesTheBill()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(YpDj);
        fillBill(w.w, YpDj);
        const QString bill = w->BillNo();
        Picker picker({});
        w->ActPrintHis->trigger();
        QCOMPARE(picker.caption, QStringLiteral("单据重打"));
        QCOMPARE(w->BillNo(), bill);
        QCOMPARE(w->QryCgrkMx->RecordCount(), 2);
        QCOMPARE(w->BillMode, BillModeNew);
    }

    // ---- bill numbers ----------------------------------------------------------------------

    // Saved, and the next number cannot be drawn (another program holds the
    // database): the saved bill leaves the window with its lines, the window
    // holds no bill and refuses a line, each time asking whether to try
    // again, until a number comes.
    void nextNumberCannotBeDrawnAfterASave()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(Cgrk);
        fillBill(w.w, Cgrk);
        const QString saved = w->BillNo();
        QmExec("CREATE TRIGGER held BEFORE UPDATE ON QmSys WHEN NEW.FCode='T2_CGRKD_Billno' "
               "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
        messages.answer(IdYes);   // try again: still held
        messages.answer(IdNo);
        SaveDialog save("B1");
        w->Actsave->trigger();
        QCOMPARE(masterOf(Cgrk, saved), QStringLiteral("草稿|采购入库单|") + Supplier + QStringLiteral("|2"));
        QCOMPARE(storedLines(Cgrk, saved), (QStringList{"1 阿莫西林胶囊", "2 板蓝根颗粒"}));
        QStringList asked = messages.texts();
        QCOMPARE(asked.size(), 2);
        for (const QString &q : asked)
            QVERIFY2(q.startsWith(QStringLiteral("取新单据编号不成功,存在原因：")) && q.contains("database is locked"),
                     qPrintable(q));
        QCOMPARE(errorLogLines().size(), 2);
        QCOMPARE(w->BillNo(), QString());
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        QVERIFY(!LoadingPanel());
        SaveShot(w.w, QStringLiteral("entry-cgrk-without-number"));

        // 添加: the question again, no editor, no line anywhere.
        messages.answer(IdNo);
        QVERIFY(gotoProduct(w.w, "复方甘草片"));
        QVERIFY(!withEditor([&] { QTest::mouseClick(w->BtnAdd, Qt::LeftButton); }));
        QCOMPARE(messages.texts().size(), 3);
        QCOMPARE(row("SELECT count(*) FROM T2_CgrkdMx").value(0).toInt(), 2);

        // Let go, the next 添加 draws the number and takes the line under it.
        QmExec("DROP TRIGGER held");
        QVERIFY(addLine(w.w, "复方甘草片", {}, 3));
        QCOMPARE(w->BillNo(), billNoOf(Cgrk, 2));
        QCOMPARE(storedLines(Cgrk, billNoOf(Cgrk, 2)), QStringList{"1 复方甘草片"});
        QCOMPARE(messages.texts().size(), 3);
        QCOMPARE(storedLines(Cgrk, saved).size(), 2);
    }

    // 新单据 in a window without a bill gives nothing up: it asks no question
    // and draws a number.
    void newBillWithoutABillDrawsANumber()
    {
        Fixture fx;
        QmScriptedMessages messages;
        QmExec("CREATE TRIGGER held BEFORE INSERT ON QmSys WHEN NEW.FCode LIKE '%_Billno' "
               "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
        messages.answer(IdNo);
        OpenEntry w(YpBs);
        QCOMPARE(w->BillNo(), QString());
        QmExec("DROP TRIGGER held");
        w->ActNewDj->trigger();
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts()[0].startsWith(QStringLiteral("取新单据编号不成功")));
        QCOMPARE(w->BillNo(), billNoOf(YpBs, 1));
    }

    // A number some other program saved a bill under meanwhile (drawn again
    // after a restore) takes no more lines from this window: the next line
    // writes nothing, the user is told, and the window goes on to the next
    // bill; that bill's lines stay as they are.
    void aSavedNumberTakesNoMoreLines()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(Cgrk);
        QVERIFY(addLine(w.w, "阿莫西林胶囊", "B240301", 6));
        const QString bill = w->BillNo();
        QmExec("INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, State) VALUES(?, '2024.05.20', '采购入库单', '草稿')", {bill});

        QVERIFY(addLine(w.w, "板蓝根颗粒", "K2311", 4));
        QCOMPARE(messages.texts(QmMsgKind::Warning),
                 QStringList{QStringLiteral("单据%1已由另一个窗口或另一台电脑保存。\n本窗口的这次修改没有保存，已转到新单据。")
                                 .arg(bill)});
        QCOMPARE(storedLines(Cgrk, bill), QStringList{"1 阿莫西林胶囊"});
        QCOMPARE(w->BillNo(), billNoOf(Cgrk, 2));
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QCOMPARE(totals(w.w), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(fx.errors, QStringList());
    }

    // Any failure while the window is prepared keeps it from opening, and
    // uses up no number: the next opening gets the first.
    void failedOpeningUsesNoNumber()
    {
        Fixture fx;
        struct FailingEntry : TestEntry
        {
            FailingEntry() : TestEntry(Cgrk) {}
            void OpenBillLines() override { throw EQmError(QStringLiteral("XML文件没有打开")); }
        };
        auto *failing = TFrmQmModal::Create<FailingEntry>();
        QVERIFY_THROWS_EXCEPTION(EQmError, failing->PrepareShow());
        delete failing;
        QCOMPARE(row("SELECT count(*) FROM QmSys WHERE FCode='T2_CGRKD_Billno' AND FValue<>''").value(0).toInt(), 0);
        OpenEntry w(Cgrk);
        QCOMPARE(w->BillNo(), billNoOf(Cgrk, 1));
    }

    // ---- another window or workstation changes the open bill ------------------------------

    // A draft open here that the audit list marks, posts or deletes, or that
    // another workstation deletes: whatever the window writes next (a line
    // added, changed or deleted, 保存, 新单据, closing) writes nothing, the
    // user is told what became of the bill, and the window leaves it for the
    // next bill or closes. The bill and the stock stay as the other left
    // them: a mark is not undone, a deleted draft does not come back, a
    // posted bill keeps its lines.
    void draftChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("what");   // "{bill}" the draft's number
        const QString marked = QStringLiteral("单据{bill}已在审核中标记为待核，正等待登帐。");
        const QString posted = QStringLiteral("单据{bill}已在另一个窗口或另一台电脑上登帐。");
        const QString deleted = QStringLiteral("单据{bill}已被另一个窗口或另一台电脑删除。");
        QTest::newRow("全核 in the audit list, Esc") << "全核" << "Esc" << marked;
        QTest::newRow("全核 in the audit list, 保存") << "全核" << "保存" << marked;
        QTest::newRow("posted by the audit list, 添加") << "posted" << "添加" << posted;
        QTest::newRow("posted by the audit list, 修改") << "posted" << "修改" << posted;
        QTest::newRow("posted by the audit list, 删除") << "posted" << "删除" << posted;
        QTest::newRow("posted by the audit list, 新单据") << "posted" << "新单据" << posted;
        QTest::newRow("posted by the audit list, 退出") << "posted" << "退出" << posted;
        QTest::newRow("deleted in the audit list, Esc") << "删除" << "Esc" << deleted;
        QTest::newRow("deleted at another workstation, 保存") << "other deletes" << "保存" << deleted;
        QTest::newRow("deleted at another workstation, 添加") << "other deletes" << "添加" << deleted;
    }
    void draftChangedElsewhere()
    {
        QFETCH(QString, change);
        QFETCH(QString, event);
        QFETCH(QString, what);
        Fixture fx;
        QmScriptedMessages messages;
        const QString draft = storedNo(Cgrk);
        storeBill(Cgrk, draft, BillStateDraft);
        OpenEntry w(Cgrk);
        loadDraft(w.w, draft);
        {
            OpenAudit audit;
            if (change == u"全核" || change == u"posted")
                QTest::mouseClick(audit->B1, Qt::LeftButton);
            if (change == u"posted")
                QTest::mouseClick(audit->B4, Qt::LeftButton);
            if (change == u"删除") {
                messages.answer(IdYes);
                QTest::mouseClick(audit->B6, Qt::LeftButton);
            }
        }
        if (change == u"other deletes") {
            QmOtherWorkstation other(fx.dbPath());
            other.exec("DELETE FROM T2_CgrkdMx WHERE DjID=?", {draft});
            other.exec("DELETE FROM T2_Cgrkd WHERE DjID=?", {draft});
        }
        const QString left = billAndStock();
        const QString leftState = masterOf(Cgrk, draft).section(u'|', 0, 0);
        QCOMPARE(leftState, change == u"全核" ? BillStateMarked : change == u"posted" ? BillStatePosted : QString());

        QVERIFY(ActivateWindow(w.w));
        if (event == u"Esc") {
            QTest::keyClick(Focused(), Qt::Key_Escape);
        } else if (event == u"退出") {
            clickTool(w.w, w->Actexit);
        } else if (event == u"保存") {
            SaveDialog save("B1");
            QTest::mouseClick(w->BtnSave, Qt::LeftButton);
            QVERIFY(save.shown);
        } else if (event == u"新单据") {
            messages.answer(IdYes);
            QTest::mouseClick(w->BtnNewDj, Qt::LeftButton);
        } else if (event == u"添加") {
            QVERIFY(addLine(w.w, "复方甘草片", {}, 7));
        } else if (event == u"修改") {
            QVERIFY(withEditor([&] { QTest::mouseClick(w->BtnMod, Qt::LeftButton); }, 9));
        } else {
            QTest::mouseClick(w->BtnDel, Qt::LeftButton);
        }

        const bool closes = event == u"Esc" || event == u"退出";
        // A line write refused saved nothing of it; a header write refused
        // leaves the lines written as they were entered, unless the bill is
        // gone, lines and all.
        const bool headerRefused = event == u"Esc" || event == u"退出" || event == u"保存" || event == u"新单据";
        const bool gone = change == u"删除" || change == u"other deletes";
        const QString notSaved = (headerRefused && !gone ? QStringLiteral("\n本窗口对明细的修改在录入时都已保存，单据的合计与明细一致")
                                                         : QStringLiteral("\n本窗口的这次修改没有保存"))
                                 + (closes ? QStringLiteral("。") : QStringLiteral("，已转到新单据。"));
        QCOMPARE(messages.texts(QmMsgKind::Warning),
                 QStringList{QString(what).replace(QStringLiteral("{bill}"), draft) + notSaved});
        QCOMPARE(billAndStock(), left);
        QCOMPARE(fx.errors, QStringList());
        if (closes) {
            QVERIFY(!w->isVisible());
            return;
        }
        QVERIFY(w->isVisible());
        QCOMPARE(w->BillMode, BillModeNew);
        QCOMPARE(w->Lbhint->text(), QStringLiteral("[新单据]"));
        QCOMPARE(w->BillNo(), billNoOf(Cgrk, 2));
        QCOMPARE(w->QryCgrkMx->RecordCount(), 0);
        QCOMPARE(w->EdState->text(), BillStateDraft);
        // The next bill takes lines as any new bill does.
        QVERIFY(addLine(w.w, "板蓝根颗粒", "K2311", 2));
        QCOMPARE(storedLines(Cgrk, billNoOf(Cgrk, 2)), QStringList{"1 板蓝根颗粒"});
    }

    // Two windows on one draft: each new line is numbered after the lines
    // stored by either window, the grids show the stored numbers, a deletion
    // renumbers what is stored and shows every stored line; both windows
    // close, the bill keeping every line.
    void twoWindowsOnOneDraft()
    {
        Fixture fx;
        QmScriptedMessages messages;
        const QString draft = storedNo(Cgrk);
        storeBill(Cgrk, draft, BillStateDraft);
        OpenEntry a(Cgrk);
        OpenEntry b(Cgrk);
        loadDraft(a.w, draft);
        loadDraft(b.w, draft);
        QVERIFY(ActivateWindow(a.w));
        QVERIFY(addLine(a.w, "维生素C片", {}, 2));
        QVERIFY(ActivateWindow(b.w));
        QVERIFY(addLine(b.w, "感冒灵颗粒", {}, 3));
        QCOMPARE(storedLines(Cgrk, draft),
                 (QStringList{"1 阿莫西林胶囊", "2 复方甘草片", "3 板蓝根颗粒", "4 维生素C片", "5 感冒灵颗粒"}));
        QCOMPARE(shownLines(a.w).last(), QStringLiteral("4 维生素C片"));
        QCOMPARE(shownLines(b.w).last(), QStringLiteral("5 感冒灵颗粒"));
        QCOMPARE(b->bs->text(), QStringLiteral("5"));

        // B deletes its second line: what is stored is numbered again, and B
        // shows it all, A's line too.
        clickLine(b.w, 2);
        QTest::mouseClick(b->BtnDel, Qt::LeftButton);
        const QStringList after{"1 阿莫西林胶囊", "2 板蓝根颗粒", "3 维生素C片", "4 感冒灵颗粒"};
        QCOMPARE(storedLines(Cgrk, draft), after);
        QCOMPARE(shownLines(b.w), after);
        QCOMPARE(b->QryCgrkMx->FieldByName("Fspmc")->AsString(), QStringLiteral("板蓝根颗粒"));

        // A line of A's added after that follows the stored ones.
        QVERIFY(ActivateWindow(a.w));
        QVERIFY(addLine(a.w, "复方甘草片", {}, 1));
        QCOMPARE(storedLines(Cgrk, draft).last(), QStringLiteral("5 复方甘草片"));

        for (TFrmQmBillEntry *w : {a.w, b.w}) {
            QVERIFY(ActivateWindow(w));
            QTest::keyClick(Focused(), Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(messages.shown.size(), 0);
        QCOMPARE(masterOf(Cgrk, draft).section(u'|', 0, 0), BillStateDraft);
        QCOMPARE(storedLines(Cgrk, draft).size(), 5);
        QCOMPARE(fx.errors, QStringList());
    }

    // Another workstation holds the database while a loaded draft is saved
    // and closed: the save dialog opens all the same (its user-log row waits
    // for the lock to go), the save says in plain words that another computer
    // is using the database and offers to try again; given up, the bill stays
    // on screen, and closing offers to close without saving, the bill staying
    // as last stored. Tried again once the lock has gone, the bill is saved.
    void lockHeldElsewhere_data()
    {
        QTest::addColumn<bool>("letGo");   // the other workstation lets go while the question shows
        QTest::newRow("given up, closed without saving") << false;
        QTest::newRow("tried again") << true;
    }
    void lockHeldElsewhere()
    {
        QFETCH(bool, letGo);
        Fixture fx;
        QmScriptedMessages messages;
        CurUserCode = QStringLiteral("1001");
        UserLoggedIn = true;
        const QString draft = storedNo(Cgrk);
        storeBill(Cgrk, draft, BillStateDraft);
        OpenEntry w(Cgrk);
        loadDraft(w.w, draft);
        QVERIFY(ActivateWindow(w.w));
        QTest::mouseClick(w->EdGhs, Qt::LeftButton);
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeByKeys(w->EdGhs, Supplier);
        const QString stored = billAndStock();
        const int userLogRows = row("SELECT count(*) FROM QmUserLog").value(0).toInt();

        QmOtherWorkstation other(fx.dbPath());
        other.holdUntilTold(messages, letGo);
        messages.answer(letGo ? IdYes : IdNo);
        SaveDialog save("B1");
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        QVERIFY(save.shown);
        const QString question = MsgDbBusy + QStringLiteral("\n\n单据还没有保存。是否重试？");
        QCOMPARE(messages.texts(), QStringList{question});
        const QStringList logged = errorLogLines();
        QVERIFY2(logged.size() == 1 && logged[0].contains(QStringLiteral("模块：采购入库单,  错误原因： ") + MsgDbBusy),
                 qPrintable(logged.join(u'\n')));
        if (letGo) {
            QCOMPARE(masterOf(Cgrk, draft), QStringLiteral("草稿|采购入库单|") + Supplier + QStringLiteral("|3"));
            QCOMPARE(w->BillNo(), billNoOf(Cgrk, 2));
            QVERIFY(ActivateWindow(w.w));
            QTest::keyClick(Focused(), Qt::Key_Escape);
            QVERIFY(!w->isVisible());
            QCOMPARE(messages.texts().size(), 1);
            return;
        }
        QCOMPARE(billAndStock(), stored);
        QCOMPARE(w->BillNo(), draft);
        QCOMPARE(w->BillMode, BillModeDraft);
        QCOMPARE(w->EdGhs->text(), Supplier);

        // 退出: the same words, and the choice to close without saving.
        messages.answer(IdNo);
        clickTool(w.w, w->Actexit);
        QVERIFY(!w->isVisible());
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(messages.texts().last(),
                 MsgDbBusy + QStringLiteral("\n\n单据还没有保存。\n“是”：重试\n“否”：不保存，关闭窗口（单据保持上次保存的内容）"
                                            "\n“取消”：回到窗口"));
        other.release();
        QCOMPARE(billAndStock(), stored);
        QTRY_COMPARE(PendingUserLogRows(), 0);   // the dialogs' rows, written once the lock went
        QVERIFY(row("SELECT count(*) FROM QmUserLog WHERE FModelName='保存对话框'").value(0).toInt() > 0);
        QVERIFY(row("SELECT count(*) FROM QmUserLog").value(0).toInt() > userLogRows);
    }

    // ---- pictures --------------------------------------------------------------------------

    // ---- by keys alone -------------------------------------------------------------

    // A stock count typed by keys alone: products found by their id in the
    // find box, the counted quantity typed over the book stock the editor
    // proposes (a six-digit one kept as proposed, a refused 0 typed again),
    // saved through the save dialog; the stored lines and the bill, and the
    // stock once the bill is posted, are what was typed.
    void keyboardOnlyStockCount()
    {
        Fixture fx;
        QmScriptedMessages messages;
        QmExec("UPDATE T3_Spk SET Kcsl=123456 WHERE PH='K2311'");
        OpenEntry w(YpPd);
        Keys keys(w.w);
        QCOMPARE(QApplication::focusWidget(), w->EdFindText);
        struct Count
        {
            const char *find;
            int downs;
            const char *batch;
            QString proposed;
            QStringList typed;   // each typed over the quantity, then 新增(&S) (Alt+S)
            double counted;
        };
        const QList<Count> counts{{"1", 0, "B240301", "120", {"118"}, 118},
                                  {"1", 1, "B240415", "0", {"5"}, 5},
                                  {"3", 0, "K2311", "123456", {}, 123456},
                                  {"2", 0, "G2405", "-3", {"0", "7"}, 7}};
        for (const Count &c : counts) {
            keys.findAndEnter(c.find, c.downs, [&](TFrmQmLineEd *ed) {
                QCOMPARE(ed->Sl->selectedText(), c.proposed);
                if (c.typed.isEmpty())
                    PressAlt(Qt::Key_S);
                for (const QString &t : c.typed) {
                    TypeIntoFocus(t);
                    PressAlt(Qt::Key_S);
                    if (ed->isVisible())   // a count of 0 is refused: the quantity again, selected
                        PressKey(Qt::Key_A, Qt::ControlModifier);
                }
            });
        }
        const QString bill = w->BillNo();
        keys.saveNoPrint();
        QCOMPARE(w->BillNo(), billNoOf(YpPd, 2));
        QStringList stored, expected;
        double total = 0;
        QSqlQuery q = QmExec("SELECT PH, SL, Gjj, Gje, Lsj, Lse FROM T2_YpPdMx WHERE DjID=? ORDER BY xh", {bill});
        while (q.next())
            stored << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}
                          .join(' ');
        for (const Count &c : counts) {
            expected << QString::fromUtf8(c.batch) + ' ' + QString::number(c.counted) + " 0 0 0 0";
            total += c.counted;
        }
        QCOMPARE(stored, expected);
        QCOMPARE(row("SELECT PenNum, SlSum, State FROM T2_YpPd WHERE DjID=?", {bill}),
                 (QVariantList{4, total, QStringLiteral("草稿")}));
        post(YpPd, bill);
        for (const Count &c : counts)
            QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE PH=?", {QString::fromUtf8(c.batch)}).value(0).toDouble(),
                     c.counted);
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(fx.errors.isEmpty());
    }

    // A purchase receipt typed by keys alone: the supplier by its pinyin code,
    // Enter on to the find box; each line's quantity, purchase price (five
    // digits before the point), retail price and batch typed over what the
    // editor proposes; saved; then the stored lines, the bill's totals and,
    // once posted, the stock rows are what was typed.
    void keyboardOnlyPurchaseReceipt()
    {
        Fixture fx;
        QmScriptedMessages messages;
        OpenEntry w(Cgrk);
        Keys keys(w.w);
        QCOMPARE(QApplication::focusWidget(), w->EdGhs);
        TypeIntoFocus("gykghb");
        for (int i = 0; i < 3; ++i)   // supplier, date, person
            PressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->EdFindText);
        QCOMPARE(w->EdGhs->text(), QStringLiteral("国药控股湖北有限公司"));
        struct Line
        {
            const char *find;
            const char *batch;
            QString sl, gjj, lsj;   // typed; an empty price keeps the proposal
            double price, retail;   // what the line holds
            double stockBefore;
        };
        const QList<Line> lines{{"4", "V2405", "24", "12345.67", "15000.5", 12345.67, 15000.5, 0},
                                {"1", "B240301", "6", "8.75", "", 8.75, 12.8, 120},
                                {"5", "GM2406", "99999", "0.333", "0.5", 0.333, 0.5, 0}};
        for (const Line &l : lines) {
            keys.findAndEnter(l.find, 0, [&](TFrmQmLineEd *ed) {
                QCOMPARE(ed->Sl->selectedText(), QStringLiteral("1"));
                TypeIntoFocus(l.sl);
                PressKey(Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), ed->Gjj);
                TypeIntoFocus(l.gjj);
                PressKey(Qt::Key_Return);
                TypeIntoFocus(l.lsj);
                PressKey(Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), ed->Ph);
                TypeIntoFocus(QString::fromUtf8(l.batch));
                PressKey(Qt::Key_F3);
            });
        }
        const QString bill = w->BillNo();
        keys.saveNoPrint();
        // The purchase amounts are quantity x price to three decimals.
        const auto amount = [](const QString &quantity, double price) {
            return std::round(quantity.toDouble() * price * 1000) / 1000;
        };
        QSqlQuery q = QmExec("SELECT PH, SL, Gjj, Gje, Lsj, Lse FROM T2_CgrkdMx WHERE DjID=? ORDER BY xh", {bill});
        double sl = 0, gje = 0, lse = 0;
        for (const Line &l : lines) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString::fromUtf8(l.batch));
            QCOMPARE(q.value(1).toDouble(), l.sl.toDouble());
            QCOMPARE(q.value(2).toDouble(), l.price);
            QCOMPARE(q.value(3).toDouble(), amount(l.sl, l.price));
            QCOMPARE(q.value(4).toDouble(), l.retail);
            QCOMPARE(q.value(5).toDouble(), amount(l.sl, l.retail));
            sl += l.sl.toDouble();
            gje += amount(l.sl, l.price);
            lse += amount(l.sl, l.retail);
        }
        QVERIFY(!q.next());
        const QVariantList master = row("SELECT PenNum, SlSum, GjeSum, LseSum, Vender FROM T2_Cgrkd WHERE DjID=?", {bill});
        // The bill holds its lines' totals, not the window's rounded labels.
        QCOMPARE(master.value(0).toInt(), 3);
        QCOMPARE(master.value(1).toDouble(), sl);
        QCOMPARE(master.value(2).toDouble(), gje);
        QCOMPARE(master.value(3).toDouble(), lse);
        QCOMPARE(w->zcb->text(), QStringLiteral("0"));   // the next bill
        QCOMPARE(master.value(4).toString(), QStringLiteral("国药控股湖北有限公司"));
        post(Cgrk, bill);
        for (const Line &l : lines)
            QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE PH=?", {QString::fromUtf8(l.batch)}).value(0).toDouble(),
                     l.stockBefore + l.sl.toDouble());
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(fx.errors.isEmpty());
    }

    // ---- a bill's totals are its lines' -----------------------------------------------

    // A loaded draft's line changed from 10 to 25 is stored at once, and the
    // bill's totals with it; another workstation then marks the bill (or
    // holds the database while the window closes): the window says that its
    // line changes are saved and which header change is not, and the bill is
    // listed and posted with the totals of the 25.
    void draftTotalsFollowItsLines_data()
    {
        QTest::addColumn<QString>("elsewhere");   // "mark" or "lock"
        QTest::addColumn<bool>("supplierTyped");  // a header change that cannot be written
        QTest::newRow("marked elsewhere, Esc") << "mark" << false;
        QTest::newRow("marked elsewhere, supplier changed, Esc") << "mark" << true;
        QTest::newRow("database held elsewhere, 否：不保存，关闭窗口") << "lock" << false;
    }
    void draftTotalsFollowItsLines()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, supplierTyped);
        Fixture fx;
        QmScriptedMessages messages;
        const QString draft = BillKind(Cgrk).prefix + Today.addDays(-2).toString("yyyyMMdd") + "0008";
        QmExec("INSERT INTO T2_CgrkdMx(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText) "
               "VALUES(?, 1, 1, '阿莫西林胶囊', '0.25g*24粒', 10, 8, 80, 12.8, 128, 'B240301', '2026.03.01')",
               {draft});
        QmExec("INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State) "
               "VALUES(?, ?, '采购入库单', '华润医药商业集团有限公司', 1, 10, 80, 128, '张明', '李芳', '草稿')",
               {draft, Today.addDays(-2).toString("yyyy.MM.dd")});
        const auto header = [&] {
            return row("SELECT PenNum, SlSum, GjeSum, LseSum FROM T2_Cgrkd WHERE DjID=?", {draft});
        };
        const QVariantList ofTheLine{1, 25.0, 200.0, 320.0};
        {
            OpenEntry w(Cgrk);
            loadDraft(w.w, draft);
            QCOMPARE(totals(w.w), (QStringList{"1", "10", "80", "128"}));
            clickLine(w.w, 1);
            QVERIFY(withEditor([&] { QTest::mouseClick(w->BtnMod, Qt::LeftButton); }, 25));
            QCOMPARE(row("SELECT SL, Gje, Lse FROM T2_CgrkdMx WHERE DjID=?", {draft}),
                     (QVariantList{25.0, 200.0, 320.0}));
            QCOMPARE(header(), ofTheLine);
            QCOMPARE(totals(w.w), (QStringList{"1", "25", "200", "320"}));
            if (supplierTyped) {
                QVERIFY(ActivateWindow(w.w));
                QTest::mouseClick(w->EdGhs, Qt::LeftButton);
                PressKey(Qt::Key_A, Qt::ControlModifier);
                TypeIntoFocus("jztyy");
                PressKey(Qt::Key_Return);
                QCOMPARE(w->EdGhs->text(), Supplier);
            }
            QmOtherWorkstation other(fx.dbPath());
            if (elsewhere == u"mark") {
                other.exec("UPDATE T2_Cgrkd SET State='待核' WHERE DjID=?", {draft});
            } else {
                other.holdUntilTold(messages, false);
                messages.answer(IdNo);
            }
            QVERIFY(ActivateWindow(w.w));
            QTest::keyClick(Focused(), Qt::Key_Escape);
            QVERIFY(!w->isVisible());
            if (elsewhere == u"mark") {
                QCOMPARE(messages.texts(QmMsgKind::Warning),
                         QStringList{"单据" + draft + "已在审核中标记为待核，正等待登帐。\n本窗口对明细的修改在录入时都已保存，"
                                     "单据的合计与明细一致" + (supplierTyped ? "；表头的修改（供货商）没有保存。" : "。")});
            } else {
                QCOMPARE(messages.texts().size(), 1);
                QVERIFY2(messages.texts()[0].contains("“否”：不保存，关闭窗口"), qPrintable(messages.texts()[0]));
                other.release();
            }
        }
        QCOMPARE(header(), ofTheLine);
        QCOMPARE(row("SELECT Vender FROM T2_Cgrkd WHERE DjID=?", {draft}), QVariantList{"华润医药商业集团有限公司"});

        // The audit list shows the 25 and posts it.
        OpenAudit audit;
        QTest::mouseClick(audit->RB2, Qt::LeftButton);
        QVERIFY(audit->QryCgrkd->Locate("DjID", draft));
        QCOMPARE(audit->QryCgrkd->FieldByName("SlSum")->AsFloat(), 25.0);
        QCOMPARE(audit->QryCgrkd->FieldByName("GjeSum")->AsCurrency(), Currency::fromInt(200));
        QTest::mouseClick(audit->B1, Qt::LeftButton);
        QTest::mouseClick(audit->B4, Qt::LeftButton);
        QCOMPARE(masterOf(Cgrk, draft).section(u'|', 0, 0), BillStatePosted);
        QCOMPARE(header(), ofTheLine);
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=1 AND PH='B240301'"), QVariantList{145.0});
        QCOMPARE(fx.errors, QStringList());
    }

    // A reversal line typed over with a positive quantity would add to the
    // stock what the reversal returns: it is refused and stays as stored; the
    // reversal, saved and posted, takes its quantities back off the stock.
    void reversalLineKeepsItsSign()
    {
        Fixture fx;
        QmScriptedMessages messages;
        const QString posted = storedNo(Cgrk);
        storeBill(Cgrk, posted, BillStatePosted);
        OpenEntry w(Cgrk);
        {
            Picker picker(posted);
            clickTool(w.w, w->ActCgrkCx);
        }
        const QString reversal = w->BillNo();
        QCOMPARE(w->BillMode, BillModeReversal);
        clickLine(w.w, 1);
        QVERIFY(withEditor([&] { QTest::mouseClick(w->BtnMod, Qt::LeftButton); }, 5));
        QCOMPARE(messages.texts(QmMsgKind::Warning),
                 QStringList{"操作不成功,存在原因：\n退回单的数量必须与原单据" + posted
                             + "的数量正负相反：商品“阿莫西林胶囊”（商品ID 1）批号“B240301”原单据为 3，本单有一行为 5"});
        QCOMPARE(row(QString("SELECT group_concat(SL) FROM T2_CgrkdMx WHERE DjID=?"), {reversal}),
                 QVariantList{"-3.0,-5.0,-4.34"});
        QCOMPARE(w->QryCgrkMx->FieldByName("SL")->ValueAt(1).toDouble(), -3.0);
        QCOMPARE(w->zsl->text(), QStringLiteral("-12.3"));

        QVERIFY(ActivateWindow(w.w));
        QTest::mouseClick(w->EdGhs, Qt::LeftButton);
        TypeIntoFocus("jztyy");
        PressKey(Qt::Key_Return);
        {
            SaveDialog save("B1");
            QTest::mouseClick(w->BtnSave, Qt::LeftButton);
            QVERIFY(save.shown);
        }
        OpenAudit audit;
        QTest::mouseClick(audit->B1, Qt::LeftButton);
        QTest::mouseClick(audit->B4, Qt::LeftButton);
        QCOMPARE(masterOf(Cgrk, reversal).section(u'|', 0, 0), BillStatePosted);
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=1 AND PH='B240301'"), QVariantList{117.0});
        QCOMPARE(row("SELECT Kcsl FROM T3_Spk WHERE SPID=3 AND PH='K2311'"), QVariantList{45 - 4.34});
        QCOMPARE(fx.errors, QStringList());
    }

    // ---- a disk that fails ---------------------------------------------------------

    // Every write point of a line added, of a bill saved (with the next
    // number drawn) and of a bill abandoned fails once, and from that point
    // on, as an I/O error and as a full disk; each failure is told. Once the
    // disk works again the window shows exactly the lines stored under its
    // number, with their totals; the next save stores exactly those lines;
    // every bill's totals are its lines'.
    void aFailingDiskNeverHidesLines_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("a line added") << "add";
        QTest::newRow("a bill saved") << "save";
        QTest::newRow("a bill abandoned") << "abandon";
    }
    void aFailingDiskNeverHidesLines()
    {
        QFETCH(QString, operation);
        QmFailingDisk disk;   // before the fixture connects
        Fixture fx;
        QmScriptedMessages messages;
        // The disk may go on failing: a question whether to try again is answered no.
        messages.onShow = [&messages](const QString &text) {
            if (text.contains(QStringLiteral("是否重试")))
                messages.answer(IdNo);
        };
        OpenEntry w(Cgrk);
        // Clicks and keys straight into the widgets, so that some four hundred
        // rounds take seconds: a product found by its id in the find box and
        // Enter, the line editor's proposal confirmed with 新增; the save
        // dialog's 保存不打印; 新单据, its question answered yes.
        const auto addLine = [&](const char *id) {
            QTest::keyClicks(w->EdFindText, QString::fromLatin1(id));
            bool shown = false;
            QObject scope;
            OnNextModal(&scope, [&](QDialog *d) {
                auto *ed = qobject_cast<TFrmQmLineEd *>(d);
                QVERIFY(ed);
                shown = true;
                QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
            });
            QTest::keyClick(w->EdFindText, Qt::Key_Return);
            QVERIFY(shown);
        };
        const auto save = [&] {
            SaveDialog dialog("B1");
            QTest::mouseClick(w->BtnSave, Qt::LeftButton);
            QVERIFY(dialog.shown);
        };
        // A bill with a line (two to be saved or abandoned): the amounts are
        // whole tenths, which the totals show as they are.
        const auto prepare = [&] {
            if (w->HasLines())
                return;
            QTest::mouseClick(w->EdGhs, Qt::LeftButton);
            QTest::keyClicks(w->EdGhs, "gykghb");
            addLine("1");
            if (operation != u"add")
                addLine("3");
        };
        const auto act = [&] {
            if (operation == u"add")
                addLine("2");
            else if (operation == u"save")
                save();
            else
                QTest::mouseClick(w->BtnNewDj, Qt::LeftButton);
        };
        qsizetype told = 0;
        const auto check = [&](const QString &what, bool failed) {
            QVERIFY2(!failed || messages.shown.size() > told, qPrintable(what));
            told = messages.shown.size();
            QVERIFY2(fx.errors.isEmpty(), qPrintable(what + ": " + fx.errors.join('\n')));
            // What the window shows is what is stored under its number.
            const QString bill = w->BillNo();
            QVERIFY2(shownLines(w.w) == storedLines(Cgrk, bill),
                     qPrintable(what + ": " + shownLines(w.w).join(", ") + " / " + storedLines(Cgrk, bill).join(", ")));
            QVERIFY2(w->QryCgrkMx->State() == dsBrowse, qPrintable(what));
            const QVariantList sums =
                row("SELECT count(*), total(SL), total(Gje), total(Lse) FROM T2_CgrkdMx WHERE DjID=?", {bill});
            const QStringList shownTotals = totals(w.w);
            for (int i = 0; i < 4; ++i)
                QVERIFY2(std::abs(shownTotals[i].toDouble() - sums[i].toDouble()) < 0.001,
                         qPrintable(what + ": " + shownTotals.join(' ')));
            // The next save stores exactly the lines shown.
            if (w->HasLines()) {
                const QStringList shown = shownLines(w.w);
                save();
                QCOMPARE(storedLines(Cgrk, bill), shown);
                QCOMPARE(masterOf(Cgrk, bill).section(u'|', 3, 3), QString::number(shown.size()));
            }
        };
        const QmFailingDisk::Rounds rounds = disk.failEachPoint(prepare, act, check);
        qInfo("%s: %d write points, %d failures tried", qPrintable(operation), rounds.points, rounds.failed);
        QVERIFY(rounds.points > 10);
        QVERIFY(rounds.failed >= 4 * rounds.points - 4);
        // Every bill's totals are its lines'.
        QCOMPARE(snapshot({"SELECT m.DjID, m.PenNum, m.SlSum, m.GjeSum, m.LseSum FROM T2_Cgrkd m ORDER BY m.DjID"}),
                 snapshot({"SELECT m.DjID, count(l.DjID), total(l.SL), total(l.Gje), total(l.Lse) FROM T2_Cgrkd m "
                           "LEFT JOIN T2_CgrkdMx l ON l.DjID = m.DjID GROUP BY m.DjID ORDER BY m.DjID"}));
        QVERIFY(row("SELECT count(*) FROM T2_Cgrkd").value(0).toInt() > 0);
    }

    void pictures()
    {
        if (qEnvironmentVariable("QM_SHOT_DIR").isEmpty())
            QSKIP("QM_SHOT_DIR is not set");
        Fixture fx;
        QmScriptedMessages messages;
        vnBoolPic = true;
        storeBill(Cgrk, storedNo(Cgrk), BillStateDraft);
        {
            OpenEntry w(Cgrk);
            Picker picker(storedNo(Cgrk));
            w->ActModeCg->trigger();
            SaveShot(w.w, QStringLiteral("entry-cgrk-draft"));
        }
        QmExec("UPDATE T2_Cgrkd SET State='登帐'");
        OpenEntry w(Cgrk);
        messages.answer(IdYes);
        Picker picker(storedNo(Cgrk));
        w->ActCgrkCx->trigger();
        w->EdGhs->setText(QStringLiteral("华润医药商业集团有限公司"));
        SaveShot(w.w, QStringLiteral("entry-cgrk-reversal"));
    }
};

QTEST_MAIN(TstBillEntryLife)
#include "tst_billentrylife.moc"
