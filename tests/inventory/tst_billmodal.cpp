// The bill pickers driven through their widgets: which bills each mode lists
// for a period, what confirming returns or previews, what mode "3" offers to
// reverse, the period moved, the columns per kind, and pictures.
#include "KipGrid.h"
#include "QmBillModal.h"
#include "QmCgrkdModal.h"
#include "QmClock.h"
#include "QmCzdModal.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmModalProbe.h"
#include "QmOtherWorkstation.h"
#include "QmPrint.h"
#include "QmReversal.h"
#include "QmReportPreview.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmYpDjModal.h"
#include "QmYpbsModal.h"
#include "QmYppdModal.h"

#include <QDateEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Re-exports PrepareShow as public, so a test can prepare a picker the way its Show function does
// and then show it without entering a modal loop.
template <class T>
class TestPicker : public T
{
public:
    // Only forwards the mode ("1", "2" or "3") to the picker's own constructor.
    explicit TestPicker(const QString &mode) : T(mode) {}
    using T::PrepareShow;
};

// A picker prepared as its Show function does, shown without a modal loop.
template <class T = TFrmCgrkdModal>
struct OpenPicker
{
    // Owned by this helper and deleted in its destructor. Tests reach the picker through
    // operator-> or, where a plain pointer is needed, through w.
    TestPicker<T> *w = nullptr;
    // 960x600 is the default; reversalOffer and pictures pass 1100x640 so that the wider grids fit
    // in the saved shots.
    explicit OpenPicker(const QString &mode, QSize size = QSize(960, 600))
    {
        // Cleared before any picker is created, as returnsTheChosenBill and help also do.
        vnAnimateForm = false;
        w = TFrmQmModal::Create<TestPicker<T>>(mode);
        // Runs before show(), so the bill and line queries are already open when the test reads
        // them.
        w->PrepareShow();
        w->resize(size);
        w->show();
        // A window that never gets exposed only logs a warning here; any later comparison on the
        // grid then fails on its own.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("the picker was not shown");
        // Flushes events that were queued by show() and resize() before the test starts reading
        // the widgets.
        QCoreApplication::processEvents();
    }
    ~OpenPicker() { delete w; }
    // Lets a test write p->BillDateSt, for example, as if p were the picker itself.
    TestPicker<T> *operator->() const { return w; }
};

// The bills a test day (2024.05.06) finds: drafts, marked and posted, in
// and out of the last seven days.
struct Bill
{
    // Always written with the "RK" prefix. addBills drops the first two characters and puts the
    // kind's own prefix in their place.
    const char *no;
    // Dates use the yyyy.MM.dd form, the same form the picker binds as parameters in
    // periodIsBoundNotJoined.
    const char *date;
    const char *state;
    const char *vender;
};
// With the test clock at 2024.05.06 the picker opens on 2024.04.29 to 2024.05.06. Five bills fall
// inside that week: 0506 draft, 0503 marked, and 0502, 0501 and 0429 posted. The draft of 0428 and
// the marked bill of 0420 fall outside it.
const Bill Bills[] = {
    {"RK202405060001", "2024.05.06", "草稿", "国药控股湖北有限公司"},
    {"RK202405030001", "2024.05.03", "待核", "华润医药商业集团"},
    {"RK202405020001", "2024.05.02", "登帐", "九州通医药集团"},
    {"RK202405010001", "2024.05.01", "登帐", "国药控股湖北有限公司"},
    {"RK202404290001", "2024.04.29", "登帐", "上海医药分销"},
    {"RK202404280001", "2024.04.28", "草稿", "华润医药商业集团"},
    {"RK202404200001", "2024.04.20", "待核", "九州通医药集团"},
};

// sl is the quantity; gjj and lsj are the unit prices multiplied by it in addBills.
struct Line
{
    int spid;
    const char *name;
    const char *spec;
    double sl, gjj, lsj;
};
// Four goods, used in turn, so that neighbouring bills get different lines.
const Line Lines[] = {
    {10001, "阿莫西林胶囊", "0.25g*24粒", 20, 8.5, 12.8},
    {10002, "复方甘草片", "100片", 50, 3.2, 5.5},
    {10003, "板蓝根颗粒", "10g*20袋", 12, 11.6, 16.9},
    {10004, "头孢克肟分散片", "0.1g*6片", 8, 15.75, 24.0},
};

// Inserts each bill's lines first and then its master row. The master's PenNum and sums are the
// totals of the lines just written, so the master and its lines always agree.
void addBills(const QmBillKind &k)
{
    // Counts the bills written so far. It is post-incremented below, before it is used to pick the
    // lines.
    int n = 0;
    for (const Bill &b : Bills) {
        // For example, "RK202405060001".mid(2) is "202405060001", and the kind's prefix goes in
        // front of it.
        const QString no = k.prefix + QString::fromLatin1(b.no).mid(2);
        double sl = 0, gje = 0, lse = 0;
        const int lines = 2 + n++ % 3;
        for (int i = 0; i < lines; ++i) {
            // By now n has already been incremented, so the first bill (n == 1) takes Lines[1] and
            // then Lines[2], starting at good 10002.
            const Line &l = Lines[(i + n) % 4];
            sl += l.sl;
            gje += l.sl * l.gjj;
            lse += l.sl * l.lsj;
            // PH is "2404" followed by the good id mod 100 in two digits, so 10003 gives "240403".
            QmExec(QStringLiteral("INSERT INTO %1(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText, "
                                  "ZLQK, Jybgs) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2026.04.30', '合格', '有')")
                       .arg(k.lineTable),
                   {no, i + 1, l.spid, QString::fromUtf8(l.name), QString::fromUtf8(l.spec), l.sl, l.gjj, l.sl * l.gjj,
                    l.lsj, l.sl * l.lsj, QStringLiteral("2404%1").arg(l.spid % 100, 2, 10, QChar(u'0'))});
        }
        // Djfs is the kind's billText. reversalOffer writes reversalText instead, to build
        // reversal masters.
        QmExec(QStringLiteral("INSERT INTO %1(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State) "
                              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, '张明', '系统管理员', ?)")
                   .arg(k.masterTable),
               {no, QString::fromLatin1(b.date), k.billText, QString::fromUtf8(b.vender), lines, sl, gje, lse,
                QString::fromUtf8(b.state)});
    }
}

// Returns the date part of each listed bill number in grid order. For example,
// "RK202405060001".mid(2, 8) gives "20240506". An inactive query yields an empty list rather than
// an error.
QStringList listed(TFrmBillModal *w)
{
    QStringList bills;
    if (!w->QryCgrkd->Active())
        return bills;
    // The field is looked up once and then read by record number, starting from 1.
    const TQmField *no = w->QryCgrkd->FieldByName(QStringLiteral("DjID"));
    for (int recNo = 1; recNo <= w->QryCgrkd->RecordCount(); ++recNo)
        bills << no->ValueAt(recNo).toString().mid(2, 8);
    return bills;
}

// Captions come in column order, and hidden columns are skipped. columnsByKind therefore compares
// the exact sequence a user sees.
QStringList visibleCaptions(TKipGrid *grid)
{
    QStringList captions;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        const TKipColumn *c = grid->Columns()->Items(i);
        if (c->Visible())
            captions << c->Caption();
    }
    return captions;
}

// A point on grid row r (0 is the title row).
QPoint pointOnRow(TKipGrid *grid, int r)
{
    // Scans the viewport's pixel rows at x = 40 until CellAt reports row r, and returns a point 4
    // pixels into that row. If no pixel row belongs to r, it returns a null QPoint.
    for (int y = 0; y < grid->viewport()->height(); ++y) {
        if (grid->CellAt(40, y).y() == r)
            return QPoint(40, y + 4);
    }
    return {};
}

// Each named picker, by its kind.
TFrmBillModal *createPicker(QmBillKindId kind, const QString &mode)
{
    using Factory = TFrmBillModal *(*)(const QString &);
    // Captureless lambdas convert to plain function pointers, so the table can be a static array.
    // YpCl has no entry.
    static const std::pair<QmBillKindId, Factory> pickers[] = {
        {QmBillKindId::Cgrk, [](const QString &m) -> TFrmBillModal * { return TFrmQmModal::Create<TFrmCgrkdModal>(m); }},
        {QmBillKindId::Czd, [](const QString &m) -> TFrmBillModal * { return TFrmQmModal::Create<TFrmCzdModal>(m); }},
        {QmBillKindId::YpBs, [](const QString &m) -> TFrmBillModal * { return TFrmQmModal::Create<TFrmYpbsModal>(m); }},
        {QmBillKindId::YpPd, [](const QString &m) -> TFrmBillModal * { return TFrmQmModal::Create<TFrmYppdModal>(m); }},
        {QmBillKindId::YpDj, [](const QString &m) -> TFrmBillModal * { return TFrmQmModal::Create<TFrmYpDjModal>(m); }},
    };
    for (const auto &[id, create] : pickers) {
        if (id == kind)
            return create(mode);
    }
    // Reached for any kind not in the table. columnsByKind and help only pass kinds that are
    // listed.
    return nullptr;
}

} // namespace

// Lets QmBillKindId be used as a QTest data column type.
Q_DECLARE_METATYPE(QmBillKindId)

class TstBillModal : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmTestFixture> m_fx;
    // Created after the fixture in init and released before it in cleanup.
    std::unique_ptr<TFrmQmPrint> m_host;

private Q_SLOTS:
    // QtTest calls this before each test function. Each test therefore starts on a fresh fixture,
    // a fixed clock and the seven purchase bills.
    void init()
    {
        m_fx = std::make_unique<QmTestFixture>();
        m_host = std::make_unique<TFrmQmPrint>();
        // A fixed clock keeps the opening period at 2024.04.29 to 2024.05.06, so every expected
        // list below stays the same on any day the tests are run.
        SetQmClock([] { return QDateTime(QDate(2024, 5, 6), QTime(10, 0)); });
        addBills(BillKind(QmBillKindId::Cgrk));
    }
    void cleanup()
    {
        // Passing an empty function clears the fixed clock before the fixture goes away.
        SetQmClock({});
        m_host.reset();
        m_fx.reset();
    }

    // ---- what each mode lists ---------------------------------------------------

    void listsByModeAndPeriod_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QDate>("start");   // invalid: as the picker opens
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QString>("caption");
        // An invalid date means the test leaves that editor at the value the picker opened with.
        const QDate asOpened;
        QTest::newRow("1 drafts and marked of the week")
            << "1" << asOpened << asOpened << QStringList{"20240506", "20240503"} << "修改草稿";
        // Moving the start back to 0428 brings in that day's draft, while the marked bill of 0420
        // still lies before the start.
        QTest::newRow("1 a draft eight days old once the start moves back")
            << "1" << QDate(2024, 4, 28) << asOpened << QStringList{"20240506", "20240503", "20240428"} << "修改草稿";
        QTest::newRow("1 a marked bill before the period stays hidden")
            << "1" << QDate(2024, 4, 21) << asOpened << QStringList{"20240506", "20240503", "20240428"} << "修改草稿";
        // The 04.01 to 05.02 period excludes 0506 and 0503 and brings in the older draft and
        // marked bills. The list is in descending date order here as well.
        QTest::newRow("1 the period holds for both states")
            << "1" << QDate(2024, 4, 1) << QDate(2024, 5, 2) << QStringList{"20240428", "20240420"} << "修改草稿";
        QTest::newRow("2 every bill of the week")
            << "2" << asOpened << asOpened << QStringList{"20240506", "20240503", "20240502", "20240501", "20240429"}
            << "单据重打";
        QTest::newRow("3 only posted bills") << "3" << asOpened << asOpened
                                             << QStringList{"20240502", "20240501", "20240429"} << "单据撤销";
        QTest::newRow("3 a short period") << "3" << QDate(2024, 5, 2) << QDate(2024, 5, 2)
                                          << QStringList{"20240502"} << "单据撤销";
        // 05.03 to 05.06 holds only a marked bill and a draft, so mode 3 lists nothing and B5 must
        // be disabled.
        QTest::newRow("3 a period without posted bills")
            << "3" << QDate(2024, 5, 3) << asOpened << QStringList{} << "单据撤销";
    }
    void listsByModeAndPeriod()
    {
        QFETCH(QString, mode);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, bills);
        QFETCH(QString, caption);
        OpenPicker p(mode);
        // The opening start is seven days before the clock's date: 2024.05.06 minus 7 is
        // 2024.04.29.
        QCOMPARE(p->BillDateSt->date(), QDate(2024, 4, 29));
        QCOMPARE(p->BillDateEd->date(), QDate(2024, 5, 6));
        QCOMPARE(p->BillDateSt->displayFormat(), QStringLiteral("yyyy.MM.dd"));
        if (start.isValid())
            p->BillDateSt->setDate(start);
        if (end.isValid())
            p->BillDateEd->setDate(end);
        // listed() is read right after setDate, so changing either date editor must already have
        // re-run the bill query.
        QCOMPARE(listed(p.w), bills);
        QCOMPARE(p->windowTitle(), caption);
        // The "(&S)" suffix is Qt's mnemonic notation, which makes Alt+S press the confirm button.
        QCOMPARE(p->B5->text(), caption + QStringLiteral("(&S)"));
        QCOMPARE(p->B5->isEnabled(), !bills.isEmpty());
        // The lines below are the current bill's, or none.
        const QString current = bills.isEmpty() ? QString() : QStringLiteral("RK") + bills.first() + "0001";
        QCOMPARE(p->QryCgrkdMx->RecordCount(),
                 row("SELECT count(*) FROM T2_CgrkdMx WHERE DjID=?", {current}).value(0).toInt());
        // Keeps the previous comparison from passing merely because both sides are zero.
        QVERIFY(bills.isEmpty() || p->QryCgrkdMx->RecordCount() > 0);
    }

    // 刷新 reads the list again: a bill saved meanwhile shows.
    void refreshReadsAgain()
    {
        OpenPicker p(QStringLiteral("3"));
        // The draft of 0506 is posted behind the picker's back. Until B6 is clicked, the picker
        // still lists the three posted bills it read at opening.
        QmExec("UPDATE T2_Cgrkd SET State='登帐' WHERE DjID='RK202405060001'");
        QCOMPARE(listed(p.w).size(), 3);
        QTest::mouseClick(p->B6, Qt::LeftButton);
        // After the refresh, 0506 is the newest posted bill, so it heads the list.
        QCOMPARE(listed(p.w).first(), QStringLiteral("20240506"));
    }

    // A period typed from outside cannot change what the statement does.
    void periodIsBoundNotJoined()
    {
        OpenPicker p(QStringLiteral("2"));
        // The period goes in as two bound placeholders rather than text joined into the statement.
        QVERIFY(p->QryCgrkd->SQL().contains(QStringLiteral("Djrq>=? and Djrq<=?")));
        QCOMPARE(p->QryCgrkd->Params(), (QVariantList{"2024.04.29", "2024.05.06"}));
        // The line query is bound to the current bill, which is the newest one listed when the
        // picker opens.
        QCOMPARE(p->QryCgrkdMx->Params(), (QVariantList{"RK202405060001"}));
    }

    // ---- returning a bill -------------------------------------------------------

    // Double-clicking a bill in mode "1" returns it at once; Esc and 退出
    // return nothing.
    void returnsTheChosenBill_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("returned");
        // Grid row 2 is the second bill because row 0 is the title row: 0503 in mode 1 and 0501 in
        // mode 3. Confirming with B5 returns the first bill instead: 0506 in mode 1 and 0502 in
        // mode 3.
        QTest::newRow("1 double click on the second bill") << "1" << "dblclick" << "RK202405030001";
        QTest::newRow("1 confirm") << "1" << "B5" << "RK202405060001";
        QTest::newRow("3 confirm") << "3" << "B5" << "RK202405020001";
        QTest::newRow("3 double click") << "3" << "dblclick" << "RK202405010001";
        QTest::newRow("1 Esc") << "1" << "esc" << "";
        QTest::newRow("1 退出") << "1" << "B7" << "";
        QTest::newRow("3 nothing listed, double click") << "3" << "emptydbl" << "";
    }
    void returnsTheChosenBill()
    {
        QFETCH(QString, mode);
        QFETCH(QString, how);
        QFETCH(QString, returned);
        vnAnimateForm = false;
        // Removing every posted master leaves mode 3 with an empty list, so a double click finds
        // no bill.
        if (how == u"emptydbl")
            QmExec("DELETE FROM T2_Cgrkd WHERE State='登帐'");
        // The callback runs once the dialog opened by ShowCgrkdModal appears. A failing QVERIFY
        // inside it only leaves the lambda, so the test then fails again at the final comparison.
        OnNextModal([&](QDialog *d) {
            auto *w = qobject_cast<TFrmBillModal *>(d);
            QVERIFY(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            if (how == u"dblclick") {
                const QPoint at = pointOnRow(w->SgCgrkd, 2);
                // The first click makes the row current; the double click then confirms it.
                QTest::mouseClick(w->SgCgrkd->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(w->SgCgrkd->viewport(), Qt::LeftButton, {}, at);
            } else if (how == u"emptydbl") {
                QVERIFY(!w->B5->isEnabled());
                // A double click on an empty grid must leave the dialog open. The test then closes
                // it so that ShowCgrkdModal returns.
                QTest::mouseDClick(w->SgCgrkd->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
                QVERIFY(w->isVisible());
                w->close();
            } else if (how == u"esc") {
                QTest::keyClick(w, Qt::Key_Escape);
            } else {
                QTest::mouseClick(how == u"B5" ? w->B5 : w->B7, Qt::LeftButton);
            }
        });
        // Starting from "stale" shows that a picker closed without a choice writes an empty string
        // back, rather than leaving the old value.
        QString billNo = QStringLiteral("stale");
        ShowCgrkdModal(mode, billNo);
        QCOMPARE(billNo, returned);
    }

    // ---- what mode "3" offers ------------------------------------------------------------

    // Mode "3" offers the posted bills that are no reversal, each marked with
    // how far saved reversals returned it. Confirming one returned in full is
    // refused, also when another workstation returned the rest after the list
    // was read; the picker stays open and returns nothing until a bill with
    // something left is chosen.
    void reversalOffer()
    {
        QmScriptedMessages messages;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        // Masters written here carry the kind's reversalText and take their lines from
        // CopyReversalLines. 0503's master gets no lines at all.
        const auto addMaster = [&](const char *no, const char *date, const QString &state) {
            QmExec("INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, Vender, State) VALUES(?, ?, ?, '九州通医药集团', ?)",
                   {no, date, k.reversalText, state});
        };
        // 0501 returned in full by a posted reversal, 0502 in part by a draft
        // (its last line left out), 0429 not at all; a reversal of an
        // earlier version (no lines naming a bill) is posted on 0503.
        CopyReversalLines(k, "RK202405010001", "RK202405040001");
        // Posted together with all of 0501's two negated lines, this reversal returns 0501 in
        // full.
        addMaster("RK202405040001", "2024.05.04", BillStatePosted);
        CopyReversalLines(k, "RK202405020001", "RK202405050001");
        QmExec("DELETE FROM T2_CgrkdMx WHERE DjID='RK202405050001' AND xh=4");
        addMaster("RK202405050001", "2024.05.05", BillStateDraft);
        // This master is posted but is itself a reversal, so mode 3 does not offer it and still
        // lists just three bills.
        addMaster("RK202405030002", "2024.05.03", BillStatePosted);

        OpenPicker p(QStringLiteral("3"), QSize(1100, 640));
        QCOMPARE(listed(p.w), (QStringList{"20240502", "20240501", "20240429"}));
        QStringList marks;
        for (int recNo = 1; recNo <= p->QryCgrkd->RecordCount(); ++recNo)
            marks << p->QryCgrkd->FieldByName(ReturnMarkField)->ValueAt(recNo).toString();
        // The marks follow the list order: 0502 in part, 0501 in full, and 0429 with nothing
        // returned.
        QCOMPARE(marks, (QStringList{"部分退回", "已全部退回", ""}));
        QCOMPARE(visibleCaptions(p->SgCgrkd).last(), QStringLiteral("退回情况"));
        SaveShot(p.w, QStringLiteral("picker-cgrk-3-returns"));

        // 0501: returned in full.
        QTest::keyClick(p->SgCgrkd, Qt::Key_Down);
        // Key Down from the first row makes 0501 the current bill.
        QCOMPARE(p->QryCgrkd->FieldByName("DjID")->AsString(), QStringLiteral("RK202405010001"));
        QTest::mouseClick(p->B5, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{"单据RK202405010001已全部退回，不能再撤销"});
        QVERIFY(p->isVisible());
        // A refused confirm leaves the result empty, and the picker stays open for another choice.
        QCOMPARE(p->Result(), QString());

        // 0502: another workstation saves the line the draft left out.
        QTest::keyClick(p->SgCgrkd, Qt::Key_Up);
        // The missing line is written after the list was read, with a negated quantity and YDjID
        // naming 0502. The grid's mark for 0502 still shows a partial return, so the refusal below
        // shows that confirming looks at the stored lines again.
        QmOtherWorkstation().exec("INSERT INTO T2_CgrkdMx(DjID, xh, SPID, SL, PH, YDjID) SELECT 'RK202405050001', 4, "
                                  "SPID, -SL, PH, DjID FROM T2_CgrkdMx WHERE DjID='RK202405020001' AND xh=4");
        QTest::mouseClick(p->B5, Qt::LeftButton);
        QCOMPARE(messages.texts().last(), QStringLiteral("单据RK202405020001已全部退回，不能再撤销"));
        QCOMPARE(p->Result(), QString());

        // 0429: nothing returned yet.
        QTest::keyClick(p->SgCgrkd, Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End moves to the last listed bill, 0429.
        QCOMPARE(p->QryCgrkd->FieldByName("DjID")->AsString(), QStringLiteral("RK202404290001"));
        QTest::mouseClick(p->B5, Qt::LeftButton);
        QCOMPARE(p->Result(), QStringLiteral("RK202404290001"));
        // Still only the two refusals: an accepted bill brings no message.
        QCOMPARE(messages.texts().size(), 2);
    }

    // The mark is a column of mode "3" alone.
    void returnMarkOnlyWhenReversing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1") << "1" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("3") << "3" << true;
    }
    void returnMarkOnlyWhenReversing()
    {
        QFETCH(QString, mode);
        QFETCH(bool, shown);
        OpenPicker p(mode);
        QCOMPARE(visibleCaptions(p->SgCgrkd).contains(QStringLiteral("退回情况")), shown);
    }

    // ---- reprinting -------------------------------------------------------------------

    // Mode "2" previews the current bill and stays open, so several bills
    // can be previewed one after another.
    void reprintPreviewsAndStaysOpen()
    {
        QmScriptedMessages messages;
        OpenPicker p(QStringLiteral("2"));
        // Moves from 0506 to the second listed bill, 0503, which has three lines according to the
        // addBills trace.
        p->QryCgrkd->Next();
        QStringList seen;
        OnNextModal([&](QDialog *d) {
            QVERIFY(qobject_cast<TFrmQmReportPreview *>(d));
            // The preview is checked through the report data that is handed to it: the master
            // dataset's DjID and the number of line rows.
            const QmReportData data = FrmQmPrint->GridReportData();
            const QmReportDataSet *master = data.find(QStringLiteral("采购入库单主表"));
            const QmReportDataSet *lines = data.find(QStringLiteral("采购入库单从表"));
            QVERIFY(master && lines);
            seen << master->text(0, master->fieldIndex(QStringLiteral("DjID")))
                 << QString::number(lines->rowCount());
        });
        QTest::mouseClick(p->B5, Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"RK202405030001", "3"}));
        QVERIFY(p->isVisible());
        QVERIFY(messages.shown.isEmpty());
        // Mode 2 only previews, so it never sets a result.
        QCOMPARE(p->Result(), QString());
    }

    void reprintWithoutTemplateInforms()
    {
        QmScriptedMessages messages;
        // Switches off that print template row, so confirming in mode 2 finds no default template.
        QmExec("UPDATE QmPrintMode SET Flag='N' WHERE PrintID='901'");
        OpenPicker p(QStringLiteral("2"));
        QTest::mouseClick(p->B5, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有默认的打印样式，不可预览")});
        QVERIFY(p->isVisible());
        // The loading panel must not be left up after the refused preview.
        QVERIFY(!LoadingPanel());
    }

    // ---- the kinds --------------------------------------------------------------------

    void columnsByKind_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("bills");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("purchase receipt")
            << QmBillKindId::Cgrk << "单据编号 日期 单据类型 供货商 笔数 总数量 购进额 预售额 采购员 操作员 单据状态"
            << "序号 商品ID 商品名称 商品规格 数量 购进价 购价额 预售价 预售额 批号 有效期" << "FrmCgrkdModal";
        QTest::newRow("initial stock")
            << QmBillKindId::Czd << "单据编号 日期 单据类型 供货商 笔数 总数量 成本额 零售额 采购员 操作员 单据状态"
            << "序号 商品ID 商品名称 商品规格 数量 成本价 成本额 零售价 零售额 批号 有效期 质量情况 检验报告"
            << "FrmCzdModal";
        QTest::newRow("loss report")
            << QmBillKindId::YpBs << "单据编号 日期 单据类型 供货商 笔数 报损数量 报损员 操作员 单据状态"
            << "序号 商品ID 商品名称 商品规格 报损数量 批号 质量情况 检验报告" << "FrmYpbsModal";
        // YpCl has no picker in createPicker, so it has no row here.
        QTest::newRow("stock count") << QmBillKindId::YpPd << "单据编号 日期 单据类型 供货商 笔数 盘点员 操作员 单据状态"
                                     << "序号 商品ID 商品名称 商品规格 盘点数量 批号" << "FrmYppdModal";
        QTest::newRow("price change")
            << QmBillKindId::YpDj << "单据编号 日期 单据类型 供货商 笔数 调价员 操作员 单据状态"
            << "序号 商品ID 商品名称 商品规格 数量 原成本 新成本 原零售 新零售 批号" << "FrmYpDjModal";
    }
    void columnsByKind()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, bills);
        QFETCH(QString, lines);
        QFETCH(QString, objectName);
        const QmBillKind &k = BillKind(kind);
        // The picker is created but never shown, so these captions come from construction alone,
        // without PrepareShow.
        TFrmBillModal *w = createPicker(kind, QStringLiteral("1"));
        // Compared by address: the picker must hold the very object that BillKind returns, not a
        // copy of it.
        QCOMPARE(&w->Kind(), &k);
        QCOMPARE(w->objectName(), objectName);
        QCOMPARE(visibleCaptions(w->SgCgrkd).join(u' '), bills);
        QCOMPARE(visibleCaptions(w->SgCgrkMx).join(u' '), lines);
        delete w;
    }

    // Only the purchase receipt's picker formats its money.
    void purchaseFormats()
    {
        OpenPicker p(QStringLiteral("1"));
        QCOMPARE(p->QryCgrkd->FieldByName(QStringLiteral("GjeSum"))->DisplayFormat(), QStringLiteral("0.00"));
        QCOMPARE(p->QryCgrkdMx->FieldByName(QStringLiteral("Gjj"))->DisplayFormat(), QStringLiteral("0.000"));
        QCOMPARE(p->QryCgrkdMx->FieldByName(QStringLiteral("Lse"))->DisplayFormat(), QStringLiteral("0.00"));
        // Czd bills are added so that the second picker, open beside the first, has rows whose
        // fields can be read.
        addBills(BillKind(QmBillKindId::Czd));
        OpenPicker<TFrmCzdModal> czd(QStringLiteral("1"));
        QVERIFY(czd->QryCgrkd->FieldByName(QStringLiteral("GjeSum"))->DisplayFormat().isEmpty());
    }

    // The bill grid keeps its layout; a layout that cannot be written is
    // logged by the purchase picker and reaches the error box in the others.
    void layoutAtClose()
    {
        SaveGridLayouts = true;
        {
            OpenPicker p(QStringLiteral("1"));
            // Widens column 3 of the bill grid. Closing the picker and leaving the scope then
            // deletes it.
            p->SgCgrkd->Columns()->Items(3)->setWidth(211);
            p->close();
        }
        OpenPicker again(QStringLiteral("2"));
        // A mode 2 picker finds the width set in mode 1, so all modes share one layout file.
        QCOMPARE(again->SgCgrkd->Columns()->Items(3)->Width(), 211);
        QVERIFY(QFile::exists(XmlPath + QStringLiteral("/CgrkModal.xml")));
    }

    // F1 opens the purchase picker's help page; the other pickers have none.
    void help_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<bool>("helped");
        QTest::newRow("purchase receipt") << QmBillKindId::Cgrk << true;
        QTest::newRow("initial stock") << QmBillKindId::Czd << false;
        QTest::newRow("price change") << QmBillKindId::YpDj << false;
    }
    void help()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(bool, helped);
        vnAnimateForm = false;
        // Created in mode 2 and shown directly, with no PrepareShow; the unique_ptr deletes it at
        // the end of the test.
        std::unique_ptr<TFrmBillModal> w(createPicker(kind, QStringLiteral("2")));
        w->show();
        // The F1 press below only arrives if the window is active.
        QVERIFY(ActivateWindow(w.get()));
        QObject context;
        bool shown = false;
        // Only this call passes a context object, because for the kinds without help no dialog
        // opens and the hook never fires.
        OnNextModal(&context, [&](QDialog *d) {
            shown = true;
            d->reject();
        });
        // Sends the key to the focused child when there is one, otherwise to the picker itself.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w.get(), Qt::Key_F1);
        // Gives the help dialog time to open before shown is read.
        QTest::qWait(50);
        QCOMPARE(shown, helped);
        // The same query is used for every kind. It counts the purchase picker's help row,
        // expecting one when help was shown and none otherwise.
        QCOMPARE(row("SELECT count(*) FROM QmHelp WHERE FCode='103' AND FType='修改,撤销,重打采购入库单'").value(0).toInt(),
                 helped ? 1 : 0);
    }

    // ---- pictures ---------------------------------------------------------------------

    void pictures()
    {
        // Shots are only written when QM_SHOT_DIR names a directory; otherwise the test is
        // skipped.
        if (qEnvironmentVariable("QM_SHOT_DIR").isEmpty())
            QSKIP("QM_SHOT_DIR is not set");
        // Takes one shot per mode, each from a fresh picker of the purchase receipt.
        for (const char *mode : {"1", "2", "3"}) {
            OpenPicker p(QString::fromLatin1(mode), QSize(1100, 640));
            SaveShot(p.w, QStringLiteral("picker-cgrk-%1").arg(QString::fromLatin1(mode)));
        }
        // Adds price change bills first, so its picker has rows to show.
        addBills(BillKind(QmBillKindId::YpDj));
        OpenPicker<TFrmYpDjModal> dj(QStringLiteral("2"), QSize(1100, 640));
        SaveShot(dj.w, QStringLiteral("picker-ypdj-2"));
    }
};

// QTEST_MAIN rather than the GUI-less variant used for the master tests, because these tests show
// widgets.
QTEST_MAIN(TstBillModal)
#include "tst_billmodal.moc"
