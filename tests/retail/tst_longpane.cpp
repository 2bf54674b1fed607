// The bill windows over a pharmacy whose product pane holds more rows than
// its first page: the window shows with the first page, the rest arrives
// while events run, a code typed or scanned right after opening finds its
// row among all of them, and a window closed while rows are still to come
// leaves nothing reading.
#include "KipGrid.h"
#include "QmCgrk.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmModal.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmProductPane.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"
#include "QmOtherWorkstation.h"
#include "QmTestFixture.h"
#include "QmYpLsCk.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <QtTest>
#include <sqlite3.h>

namespace {

const QDate Today(2024, 5, 20);
constexpr int Products = 2000;
constexpr int FirstPage = 500;

// Products 1..2000, each with one batch in stock; codes (数字码) run against
// the ids, so the list the pane sorts by id gets rows above its first page.
struct Fixture : QmTestFixture
{
    Fixture()
    {
        vnAnimateForm = false;
        SetQmClock([] { return QDateTime(Today, QTime(9, 30)); });
        CurUserName = QStringLiteral("王强");
        vnEditCk = false;
        VnQmYc = false;
        VnYczero = true;
        QmExec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO QmSpjk (Fspid, Fszm, Fspmc, Fspgg, FSplb, Fspdw, Fjx) "
                              "SELECT i, substr('0000' || (%1 + 1 - i), -4), '商品' || i, '10片', "
                              "CASE i % 3 WHEN 0 THEN '西药' WHEN 1 THEN '中成药' ELSE '器械' END, '盒', '片剂' FROM n")
                   .arg(Products));
        QmExec(QStringLiteral("INSERT INTO T3_Spk (SPID, PH, Cbj, Lsj, Kcsl) "
                              "SELECT Fspid, 'P' || Fspid, 1.5, 2.5, 10 FROM QmSpjk"));
        QmExec("INSERT INTO QmJsfs(FCode, FDesc) VALUES(1, '现金')");
        QmExec("INSERT INTO QmUser(FUserCode, FUserName) VALUES('1003', '王强')");
    }
    ~Fixture() { SetQmClock({}); }

    TFrmQmPrint print;
    QmScriptedMessages boxes;
};

template <class T>
class Prepared : public T
{
public:
    using T::PrepareShow;
};

// Made, prepared and shown as its Show function does, without running the
// event loop: what the user meets the moment the window appears.
template <class T>
QPointer<T> openNow()
{
    auto *w = TFrmQmModal::Create<Prepared<T>>();
    w->PrepareShow();
    w->resize(1280, 800);
    w->show();
    return QPointer<T>(w);
}

void closeAndFree(QPointer<TFrmQmBillEntry> w)
{
    if (!w)
        return;
    QmScriptedMessages quiet;
    quiet.answer(IdNo);
    w->close();
    delete w.data();
}


qint64 currentId(const TQmDataSet *q)
{
    return q->FieldByName(QStringLiteral("Fspid"))->AsLargeInt();
}

} // namespace

class TstLongPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 采购入库单 and 前台零售 show their first page; the rest arrives while
    // events run, the count under the find box following it, the list in
    // its find field's order with the query's first row current, as when
    // the whole list is read at once.
    void theWindowShowsTheFirstPage_data()
    {
        QTest::addColumn<bool>("till");
        QTest::newRow("采购入库单") << false;
        QTest::newRow("前台零售") << true;
    }
    void theWindowShowsTheFirstPage()
    {
        QFETCH(bool, till);
        Fixture fx;
        QPointer<TFrmQmBillEntry> w = till ? QPointer<TFrmQmBillEntry>(openNow<TFrmQmYpLsCk>())
                                           : QPointer<TFrmQmBillEntry>(openNow<TFrmQmCgrk>());
        const auto cleanup = qScopeGuard([&] { closeAndFree(w); });
        QVERIFY(w->isVisible());
        QVERIFY(w->QryYp->Loading());
        QCOMPARE(w->QryYp->RecordCount(), FirstPage);
        QCOMPARE(w->LbCount->text(), QStringLiteral("记录条数: %1").arg(FirstPage));
        QTRY_VERIFY(!w->QryYp->Loading());
        QCOMPARE(w->QryYp->RecordCount(), Products);
        QCOMPARE(w->LbCount->text(), QStringLiteral("记录条数: %1").arg(Products));
        TQmQuery whole;
        OpenQuery(w->QryYp->SQL(), {}, &whole);
        const qint64 first = currentId(&whole);
        QCOMPARE(currentId(w->QryYp), first);
        QCOMPARE(w->QryYp->RecNo(), int(first));
        for (int r = 1; r <= Products; ++r)
            QCOMPARE(w->QryYp->FieldByName("Fspid")->ValueAt(r).toLongLong(), r);
        QVERIFY(FileFreeForOthers());
    }

    // A code typed into the find box right after opening (the till's has
    // the focus, 采购入库单's is clicked into) finds its row beyond the
    // first page, in locate and in filter mode.
    void theFindBoxFindsEveryRowAtOnce_data()
    {
        QTest::addColumn<bool>("till");
        QTest::addColumn<bool>("filtering");
        QTest::newRow("前台零售, filter mode") << true << true;
        QTest::newRow("前台零售, locate mode") << true << false;
        QTest::newRow("采购入库单, filter mode") << false << true;
        QTest::newRow("采购入库单, locate mode") << false << false;
    }
    void theFindBoxFindsEveryRowAtOnce()
    {
        QFETCH(bool, till);
        QFETCH(bool, filtering);
        Fixture fx;
        QPointer<TFrmQmBillEntry> w = till ? QPointer<TFrmQmBillEntry>(openNow<TFrmQmYpLsCk>())
                                           : QPointer<TFrmQmBillEntry>(openNow<TFrmQmCgrk>());
        const auto cleanup = qScopeGuard([&] { closeAndFree(w); });
        QVERIFY(w->QryYp->Loading());
        if (till)
            QCOMPARE(w->focusWidget(), w->EdFindText);
        if (w->CBPH->isChecked() != filtering)
            QTest::mouseClick(w->CBPH, Qt::LeftButton);
        if (w->focusWidget() != w->EdFindText)
            QTest::mouseClick(w->EdFindText, Qt::LeftButton);
        QCOMPARE(w->focusWidget(), w->EdFindText);
        QVERIFY(w->QryYp->Loading());
        QTest::keyClicks(w->EdFindText, QStringLiteral("1987"));
        QVERIFY(!w->QryYp->Loading());
        QCOMPARE(currentId(w->QryYp), 1987);
        QCOMPARE(w->QryYp->RecordCount(), filtering ? 1 : Products);
        QCOMPARE(w->LbCount->text(), QStringLiteral("记录条数: %1").arg(filtering ? 1 : Products));
    }

    // A scan at the till right after opening (code and Enter into the find
    // box) sells the batch of that code, not a row of the first page.
    void aScanAtOnceTakesTheRightBatch()
    {
        Fixture fx;
        QPointer<TFrmQmBillEntry> w(openNow<TFrmQmYpLsCk>());
        const auto cleanup = qScopeGuard([&] { closeAndFree(w); });
        QVERIFY(w->QryYp->Loading());
        QCOMPARE(w->focusWidget(), w->EdFindText);
        QTest::keyClicks(w->EdFindText, QStringLiteral("1999"));
        QTest::keyClick(w->EdFindText, Qt::Key_Return);
        QSqlQuery lines = QmExec("SELECT SPID, PH, Fspmc FROM T2_YpLsCkMx ORDER BY xh");
        QVERIFY(lines.next());
        QCOMPARE(lines.value(0).toLongLong(), 1999);
        QCOMPARE(lines.value(1).toString(), QStringLiteral("P1999"));
        QCOMPARE(lines.value(2).toString(), QStringLiteral("商品1999"));
        QVERIFY(!lines.next());
        QVERIFY(fx.boxes.shown.isEmpty());
    }

    // Closed before the rest arrived: the statement goes with the window, no
    // slice runs after it, and the file is free for another workstation.
    void closingWhileLoadingIsClean_data()
    {
        QTest::addColumn<bool>("till");
        QTest::newRow("采购入库单") << false;
        QTest::newRow("前台零售") << true;
    }
    void closingWhileLoadingIsClean()
    {
        QFETCH(bool, till);
        Fixture fx;
        QPointer<TFrmQmBillEntry> w = till ? QPointer<TFrmQmBillEntry>(openNow<TFrmQmYpLsCk>())
                                           : QPointer<TFrmQmBillEntry>(openNow<TFrmQmCgrk>());
        QVERIFY(w->QryYp->Loading());
        QVERIFY(!FileFreeForOthers());
        closeAndFree(w);
        QVERIFY(!w);
        QVERIFY(FileFreeForOthers());
        QTest::qWait(50);
        QVERIFY(FileFreeForOthers());
        QVERIFY(fx.boxes.shown.isEmpty());
        QCOMPARE(fx.errors, QStringList());
    }

    // The till's tree ships hidden: it reads nothing until it is shown, then
    // holds every class of the stock.
    void theHiddenTreeFillsWhenShown()
    {
        Fixture fx;
        QPointer<TFrmQmBillEntry> w(openNow<TFrmQmYpLsCk>());
        const auto cleanup = qScopeGuard([&] { closeAndFree(w); });
        QVERIFY(!w->CBMode->isChecked());
        QCOMPARE(w->TreeYp->topLevelItemCount(), 0);
        QVERIFY(ActivateWindow(w));
        QTest::mouseClick(w->CBMode, Qt::LeftButton);
        QTreeWidgetItem *root = w->TreeYp->topLevelItem(0);
        QVERIFY(root);
        QCOMPARE(root->childCount(), 3);
    }
};

QTEST_MAIN(TstLongPane)
#include "tst_longpane.moc"
