// The stock split's windows: the entry window, its audit list and its bill
// picker, driven through their widgets over a small pharmacy, from entering
// a split to posting it and reading the new product's memo.
#include "KipGrid.h"
#include "KipColumns.h"
#include "QmBillEntry.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLineEd.h"
#include "QmModalProbe.h"
#include "QmSave.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmYpCl.h"
#include "QmYpClEd.h"
#include "QmYpClModal.h"
#include "QmYpClSH.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

const QDate Today(2024, 5, 20);

// Two boxed products with stock, their split units, and three users.
struct Pharmacy : QmTestFixture
{
    Pharmacy()
    {
        vnAnimateForm = false;
        SetQmClock([] { return QDateTime(Today, QTime(9, 30)); });
        CurUserName = QStringLiteral("王强");
        QmExec("INSERT INTO QmSpjk(Fspid, Fszm, Fpym, Fwbm, Fspmc, Fspgg, Fspcd, FSplb, Fspdw, Fjx, Fhw, Fspnm, Fpzwh, "
               "FClxs, Fspcldw) VALUES"
               "(1, '10001', 'AMXLJN', 'BAIT', '阿莫西林胶囊', '0.25g*24粒', '珠海联邦制药股份有限公司', '西药', '盒', "
               "'胶囊剂', 'A-01', '6901234500011', '国药准字H44021351', 24, '粒'),"
               "(2, '10002', 'FFGCP', 'TYAT', '复方甘草片', '100片', '北京同仁堂股份有限公司', '西药', '瓶', '片剂', "
               "'A-02', '6901234500028', '国药准字Z11020391', 0, '')");
        QmExec("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl, XqText) VALUES"
               "(1, 'B240301', 24, 36, 20, '2026.03.01'), (2, 'G2405', 5, 8, 12, '2026.05.01')");
        QmExec("INSERT INTO QmUser(FUserCode, FUserName) VALUES('1002', '李芳'), ('1003', '王强')");
        QmExec("INSERT INTO QmJldw(FCode, FDesc, FPY, FWB, FEC) VALUES(1, '盒', 'H', 'H', 'h'), (2, '粒', 'L', 'O', 'l'), "
               "(3, '瓶', 'P', 'U', 'p'), (4, '片', 'P', 'T', 'pian')");
    }
    QmScriptedMessages msgs;   // no box may wait for an answer
    ~Pharmacy() { SetQmClock({}); }
};

// A window shown as its Show function shows it, but not modally; closed and
// freed at the end of the scope.
template <class T>
struct Open
{
    T *w = nullptr;
    template <class... Args>
    explicit Open(Args... args)
    {
        w = TFrmQmModal::Create<T>(args...);
        w->PrepareShow();
        w->resize(1280, 800);
        w->show();
        w->activateWindow();
        QTest::qWaitForWindowActive(w);
        QCoreApplication::processEvents();
    }
    ~Open()
    {
        // Lines left at the end are dropped, not saved.
        QmScriptedMessages quiet;
        quiet.answer(IdNo);
        w->close();
        delete w;
    }
    T *operator->() const { return w; }
};

class Entry : public TFrmQmYpCl
{
public:
    using TFrmQmYpCl::PrepareShow;
};
class AuditList : public TFrmQmYpClSH
{
public:
    using TFrmQmYpClSH::TFrmQmYpClSH;
    using TFrmQmYpClSH::PrepareShow;
};

bool gotoBatch(TFrmQmBillEntry *w, const QString &batch)
{
    return w->QryYp->Locate("Ph", QVariantList{batch});
}

// Adds a line of the batch: quantity and factor typed, then OK.
bool addSplit(TFrmQmBillEntry *w, const QString &batch, const QString &quantity, const QString &factor = {})
{
    if (!gotoBatch(w, batch))
        return false;
    bool shown = false;
    QObject probe;
    OnNextModal(&probe, [&](QDialog *d) {
        auto *ed = qobject_cast<TFrmqmYpClEd *>(d);
        if (!ed)
            return;
        shown = true;
        ed->Sl->setText(quantity);
        if (!factor.isEmpty())
            ed->Clxs->setText(factor);
        ed->EdClgg->setText(ed->EdClgg->text().section('*', 0, 0));
        ed->BtnOk->click();
    });
    w->ActAdd->trigger();
    QCoreApplication::processEvents();
    return shown;
}

QStringList toolBarTexts(QToolBar *bar)
{
    QStringList texts;
    for (QAction *a : bar->actions())
    {
        // 商品档案 is a button with a menu; its action is the button's.
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a)); button && button->defaultAction())
            a = button->defaultAction();
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text().section('(', 0, 0));
    }
    return texts;
}

QStringList lineTitles(TKipGrid *grid)
{
    QStringList titles;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        const TKipColumn *c = grid->Columns()->Items(i);
        if (c->Visible())
            titles << (c->AuxCaption().isEmpty() ? c->Caption() : c->AuxCaption() + '/' + c->Caption());
    }
    return titles;
}

// A split bill as the entry window saves it, in state, with one line of
// product 1's batch.
void addSplitBill(const QString &billNo, const QString &state, double sl = 2)
{
    QmExec("INSERT INTO T2_YpCl(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State) "
           "VALUES(?, '2024.05.20', '库存拆零单', '无', 1, ?, 0, 36, '李芳', '王强', ?)",
           {billNo, sl, state});
    QmExec("INSERT INTO T2_YpClMx(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, FSpDw, FCldw, FKcsl, FClxs, "
           "FClgg, XqText) VALUES(?, 1, 1, '阿莫西林胶囊', '0.25g*24粒', ?, 1, 24, 1.5, 36, 'B240301', '盒', '粒', 20, "
           "24, '0.25g', '2026.03.01')",
           {billNo, sl});
}

} // namespace

class TstStockSplitWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new split: no supplier to choose, the split's person, its pane of
    // stock batches, its lines under two-line titles and its actions.
    void entryWindow()
    {
        Pharmacy fx;
        Open<Entry> w;
        QCOMPARE(w->windowTitle(), QStringLiteral("库存拆零单"));
        QCOMPARE(w->EdGhs->text(), QStringLiteral("无"));
        QVERIFY(!w->EdGhs->isEnabled());
        QCOMPARE(w->LbUser->text(), QStringLiteral("拆 零 员"));
        QCOMPARE(w->BillNo(), QStringLiteral("Cl202405200001"));
        QCOMPARE(w->EdDjfs->text(), QStringLiteral("库存拆零单"));
        QCOMPARE(w->QryYp->RecordCount(), 2);
        QCOMPARE(lineTitles(w->SgCgrkMx),
                 (QStringList{"序号", "商品 ID", "名称", "规格", "拆零/单位", "拆零/规格", "数量", "系数", "拆零后/成本价",
                              "拆零后/零售价", "拆零前/成本价", "拆零前/零售价", "批号", "原单位"}));
        QCOMPARE(toolBarTexts(w->ToolBar1), (QStringList{"模式", "商品档案", "|", "打印设计", "|", "新单据", "修改草稿", "|",
                                                         "单据重打", "查询", "|", "退出"}));
        for (QAction *off : {w->ActGys, w->ActYpqycx, w->ActCgrkCx})
            QVERIFY(!off->isEnabled());
        QVERIFY(w->Lbbs->isVisible());
        QVERIFY(!w->Lbzsl->isVisible());
    }

    // Every batch may be added, also twice; the line keeps the product's
    // factor and unit, the totals count the lines, and 查询 and a double
    // click show the line read-only.
    void addingAndViewingLines()
    {
        Pharmacy fx;
        Open<Entry> w;
        QVERIFY(addSplit(w.w, "B240301", "2"));
        QVERIFY(addSplit(w.w, "B240301", "1", "12"));
        QVERIFY(addSplit(w.w, "G2405", "3", "100"));
        QVERIFY(fx.msgs.shown.isEmpty());
        QCOMPARE(row("select count(*) from T2_YpClMx where DjID='Cl202405200001'")[0].toInt(), 3);
        QCOMPARE(row("select SL, FClxs, FCldw, Gjj, Lsj, FClgg from T2_YpClMx where xh=1"),
                 (QVariantList{2.0, 24.0, "粒", 1.0, 1.5, "0.25g"}));
        QCOMPARE(row("select FClxs, Gjj, Lsj from T2_YpClMx where xh=3"), (QVariantList{100.0, 0.05, 0.08}));
        QCOMPARE(w->bs->text(), QStringLiteral("3"));
        QCOMPARE(w->zsl->text(), QStringLiteral("6"));
        QCOMPARE(w->lje->text(), QStringLiteral("80"));
        QCOMPARE(w->zcb->text(), QStringLiteral("0"));
        SaveShot(w.w, "TFrmQmYpCl");

        QStringList viewed;
        for (const std::function<void()> &open :
             {std::function<void()>([&] { w->ActQry->trigger(); }), std::function<void()>([&] {
                  const QPoint at(40, w->SgCgrkMx->TitleHeight() + w->SgCgrkMx->DataRowHeight() / 2);
                  QTest::mouseDClick(w->SgCgrkMx->viewport(), Qt::LeftButton, {}, at);
              })}) {
            w->QryCgrkMx->First();
            OnNextModal([&](QDialog *d) {
                viewed << d->windowTitle();
                static_cast<TFrmqmYpClEd *>(d)->BtnOk->click();
            });
            open();
            QCoreApplication::processEvents();
        }
        QCOMPARE(viewed, (QStringList{"库存拆零单-查看", "库存拆零单-查看"}));
        QCOMPARE(row("select SL from T2_YpClMx where xh=1")[0].toDouble(), 2.0);
    }

    // Saving offers 保存不打印 first and writes the master row: no supplier,
    // no cost total, the totals as the window shows them.
    void savingWritesTheMaster()
    {
        Pharmacy fx;
        QmExec("UPDATE T3_Spk SET Lsj=1234.5 WHERE SPID=1");
        Open<Entry> w;
        QVERIFY(addSplit(w.w, "B240301", "2"));
        QVERIFY(addSplit(w.w, "G2405", "3"));
        QCOMPARE(w->lje->text(), QStringLiteral("1,242.5"));
        QString defaultButton;
        QObject context;
        OnNextModal(&context, [&](QDialog *d) {
            auto *save = qobject_cast<TFrmQmSave *>(d);
            QVERIFY(save);
            for (QPushButton *b : {save->B0, save->B1, save->B2, save->B3}) {
                if (b->isDefault())
                    defaultButton = b->text();
            }
            save->B1->click();
        });
        w->Actsave->trigger();
        QVERIFY(defaultButton.startsWith(QStringLiteral("保存不打印")));
        QCOMPARE(row("select DjID, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, czy, State from T2_YpCl"),
                 (QVariantList{"Cl202405200001", "库存拆零单", "无", 2, 5.0, 0.0, 1242.5, "王强", "草稿"}));
        QCOMPARE(w->BillNo(), QStringLiteral("Cl202405200002"));
        QVERIFY(!w->HasLines());
    }

    // Marked and saved in the audit list, the split is posted: the lines
    // show the memo naming the new product.
    void auditListPostsTheSplit()
    {
        Pharmacy fx;
        addSplitBill("Cl202405200001", "草稿");
        Open<AuditList> w{QString()};
        QCOMPARE(w->windowTitle(), QStringLiteral("库存拆零单审核"));
        w->B0->click();
        w->B4->click();
        QCOMPARE(row("select State from T2_YpCl")[0].toString(), QStringLiteral("登帐"));
        QCOMPARE(row("select Fspmc, Fspgg, Fspdw, FQmCl from QmSpjk where Fspid=3"),
                 (QVariantList{"阿莫西林胶囊", "0.25g", "粒", "拆零"}));
        QCOMPARE(row("select Kcsl from T3_Spk where SPID=1")[0].toDouble(), 18.0);
        w->RB0->click();
        QCOMPARE(w->QryCgrkdMx->FieldByName("FMemo")->AsString(), QStringLiteral("1拆零生成新SPID： 3"));
        QVERIFY(lineTitles(w->SgCgrkMx).contains("拆零备注"));
        QVERIFY(fx.msgs.shown.isEmpty());
        SaveShot(w.w, "TFrmQmYpClSH");

        // A line opens in the split's editor, read-only.
        QString viewed;
        OnNextModal([&](QDialog *d) { viewed = d->windowTitle() + '|' + static_cast<TFrmqmYpClEd *>(d)->Clxs->text(); });
        QTest::mouseDClick(w->SgCgrkMx->viewport(), Qt::LeftButton, {},
                           QPoint(40, w->SgCgrkMx->TitleHeight() + w->SgCgrkMx->DataRowHeight() / 2));
        QCOMPARE(viewed, QStringLiteral("库存拆零单-查看|24"));
    }

    void queryList()
    {
        Pharmacy fx;
        addSplitBill("Cl202405200001", "登帐");
        addSplitBill("Cl202405200002", "草稿");
        Open<AuditList> w(QStringLiteral("QryMode"));
        QCOMPARE(w->windowTitle(), QStringLiteral("库存拆零单查询"));
        QCOMPARE(w->QryCgrkd->RecordCount(), 2);
        QVERIFY(w->B4->isHidden());
    }

    // The picker lists the drafts to edit (mode 1) or every bill (mode 2).
    void picker_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("bills");
        QTest::newRow("drafts") << "1" << "修改草稿" << 1;
        QTest::newRow("reprint") << "2" << "单据重打" << 2;
    }
    void picker()
    {
        QFETCH(QString, mode);
        QFETCH(QString, caption);
        QFETCH(int, bills);
        Pharmacy fx;
        addSplitBill("Cl202405200001", "登帐");
        addSplitBill("Cl202405200002", "草稿");
        QString shown;
        int listed = 0;
        OnNextModal([&](QDialog *d) {
            auto *p = static_cast<TFrmYpClModal *>(d);
            shown = p->windowTitle();
            listed = p->QryCgrkd->RecordCount();
            if (mode == "1")
                SaveShot(p, "TFrmYpClModal");
            p->QryCgrkd->Locate("DjID", QVariantList{"Cl202405200002"});
            if (mode == "1")
                p->B5->click();
        });
        QString billNo;
        ShowYpClModal(mode, billNo);
        QVERIFY(shown.contains(caption));
        QCOMPARE(listed, bills);
        QCOMPARE(billNo, mode == "1" ? QStringLiteral("Cl202405200002") : QString());
    }
};

QTEST_MAIN(TstStockSplitWindows)
#include "tst_stocksplitwindows.moc"
