// The expiry lists and the purchase history: which batches each expiry list
// holds (bounds inclusive, compared as text), the windows' title, footer,
// sort, print flow and help; the history's statement, total row and count,
// an id that is no number typed or passed in, its openers (main window,
// purchase ranking, purchase line editor) and pictures.
#include "KipGrid.h"
#include "QmCgrkEd.h"
#include "QmCgrktj.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmModalProbe.h"
#include "QmOpenWindow.h"
#include "QmPrint.h"
#include "QmQmQCb.h"
#include "QmReportPreview.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmSxCx.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmYpGjls.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <memory>

// Registers QmXqId with the meta-type system so the data tables can carry it as a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(QmXqId)

namespace {

void fixToday()
{
    // Pins "now" to 2024.06.20 09:00 so that day() offsets, the expiry bounds and the window's
    // date footer all agree; cleanup() clears the clock again.
    SetQmClock([] { return QDateTime(QDate(2024, 6, 20), QTime(9, 0)); });
}

// Puts one product in the catalogue, always with the unit 盒; batches whose product is never
// inserted here stand for products gone from the catalogue.
void product(int id, const char *name, const char *spec)
{
    QmExec("INSERT INTO QmSpjk (Fspid, Fspmc, Fspgg, Fspdw) VALUES (?, ?, ?, '盒')",
           {id, QString::fromUtf8(name), QString::fromUtf8(spec)});
}

// Adds one stock batch; the expiry is a QVariant so a row can hold an empty string as well as SQL
// NULL. With the defaults a batch costs 10 × 2.5 = 25.0, the Cbe the windows test reads.
void batch(int spid, const QString &ph, const QVariant &expiry, double kcsl = 10, double cbj = 2.5, double lsj = 3.8)
{
    QmExec("INSERT INTO T3_Spk (SPID, PH, Cbj, Lsj, Kcsl, XqText) VALUES (?, ?, ?, ?, ?, ?)",
           {spid, ph, cbj, lsj, kcsl, expiry});
}

QString day(int offset)
{
    // Formats today plus offset days as yyyy.MM.dd, so comparing as text follows date order:
    // day(10) is 2024.06.30 and day(11) is 2024.07.01.
    return QDate(2024, 6, 20).addDays(offset).toString("yyyy.MM.dd");
}

// The batches of the expiry table (today 2024.06.20, N = 10), by batch number.
void fillExpiries()
{
    fixToday();
    product(1, "阿莫西林胶囊", "0.25g*24粒");
    // With N = 10 this batch sits exactly on the near list's upper bound and must be included,
    // while todayN1 lies one day past it.
    batch(1, "today", day(0));
    batch(1, "todayN", day(10));
    batch(1, "todayN1", day(11));
    batch(1, "yesterday", day(-1));
    batch(1, "empty", QString(""));
    batch(1, "null", QVariant());
    // Zero stock at day(3) keeps the batch on the near list with zero amounts.
    batch(1, "zero", day(3), 0);
    batch(77, "gone", day(-30));   // product 77 left the catalogue
}

// Reads one field of every record, using 1-based record numbers, as the grid would display it.
QStringList listed(TQmDataSet *list, const char *field = "Ph")
{
    QStringList values;
    for (int recNo = 1; recNo <= list->RecordCount(); ++recNo)
        values << list->FieldByName(QString::fromLatin1(field))->DisplayTextAt(recNo);
    return values;
}

// Builds the concrete expiry window T; Days must be set before PrepareShow, because the list is
// opened there using that number of days.
template <class T>
struct OpenXq : QmOpenWindow<TFrmQmXqList>
{
    explicit OpenXq(int days = 0)
    {
        vnAnimateForm = false;
        auto *window = TFrmQmModal::Create<QmPrepared<T>>();
        w = window;
        window->Days = days;
        window->PrepareShow();
        // A fixed size gives the same layout for checks and pictures on any screen.
        w->resize(1280, 800);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
};

struct OpenHistory : QmOpenWindow<TFrmQmYpGjls>
{
    // The id goes into EdSpid before PrepareShow, so the history is listed as the window opens.
    explicit OpenHistory(const QString &spid)
    {
        vnAnimateForm = false;
        auto *window = TFrmQmModal::Create<QmPrepared<TFrmQmYpGjls>>();
        w = window;
        window->EdSpid->setText(spid);
        window->PrepareShow();
        w->resize(1280, 800);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
};

// The amounts are derived from the quantity: Gje = SL × Gjj and Lse = SL × Lsj, e.g. 10 × 8.5 =
// 85.00. XqText and ZLQK are fixed because no test reads them.
void line(const char *bill, int spid, double sl, double gjj, double lsj, const char *ph = "B1",
          const char *name = "阿莫西林胶囊")
{
    QmExec("INSERT INTO T2_CgrkdMx (DjID, SPID, Fspmc, Fspgg, SL, Gjj, Gje, Lsj, Lse, PH, XqText, ZLQK) "
           "VALUES (?, ?, ?, '0.25g*24粒', ?, ?, ?, ?, ?, ?, '2026.05.31', '合格')",
           {QString::fromLatin1(bill), spid, QString::fromUtf8(name), sl, gjj, sl * gjj, lsj, sl * lsj,
            QString::fromLatin1(ph)});
}

// Product 12: a posted line, a draft's line, a reversal line and a line
// whose bill was never saved (no master: it never counts); product 13 one
// line; product 14 none.
void fillHistory()
{
    // Only three bills get a master row; RK202406200001 has none, so its line must stay out of
    // every history. For product 12 the expected total is 10 + 5 − 2 = 13 units and 85 + 44 − 17 =
    // 112.00.
    QmExec("INSERT INTO T2_Cgrkd (DjID, Djrq, State) VALUES ('RK202405100001', '2024.05.10', '登帐'), "
           "('RK202406030001', '2024.06.03', '草稿'), ('RK202406150001', '2024.06.15', '登帐')");
    line("RK202405100001", 12, 10, 8.5, 12.8, "AM2401");
    line("RK202406030001", 12, 5, 8.8, 12.8, "AM2405");
    line("RK202406150001", 12, -2, 8.5, 12.8, "AM2401");
    line("RK202405100001", 13, 20, 3.2, 5.5, "FG2312", "复方甘草片");
    line("RK202406200001", 12, 20, 9.9, 12.8, "AM2406");
}

// Each record becomes "DjID|SL|Gjj|Gje"; the total row reads 总计： in DjID, and an empty total shows
// as 总计：|||.
QStringList historyRows(TFrmQmYpGjls *w)
{
    QStringList rows;
    TQmDataSet *list = w->QryCgrkdMx;
    for (int recNo = 1; recNo <= list->RecordCount(); ++recNo)
        rows << QStringList{list->FieldByName("DjID")->DisplayTextAt(recNo), list->FieldByName("SL")->DisplayTextAt(recNo),
                            list->FieldByName("Gjj")->DisplayTextAt(recNo), list->FieldByName("Gje")->DisplayTextAt(recNo)}
                    .join(u'|');
    return rows;
}

// Counts open top-level history windows, to check whether a window was freed.
int historyWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<TFrmQmYpGjls *>(w) != nullptr;
    return n;
}

} // namespace

class TstExpiryLists : public QObject
{
    Q_OBJECT

private slots:
    void init() { vnAnimateForm = false; }
    // Passing an empty function restores the real clock for the next test.
    void cleanup() { SetQmClock({}); }

    // Which batches each list holds.
    void whichList_data()
    {
        QTest::addColumn<QmXqId>("kind");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("batches");   // in expiry order
        // Bounds are inclusive, so today is on both lists. The "empty" expiry sorts first as text
        // and shows on the expired list; the NULL batch is on neither list.
        QTest::newRow("expired") << QmXqId::Sx << 0 << QStringList{"empty", "gone", "yesterday", "today"};
        QTest::newRow("near 10") << QmXqId::Jx << 10 << QStringList{"today", "zero", "todayN"};
        QTest::newRow("near 0") << QmXqId::Jx << 0 << QStringList{"today"};
        // A negative N leaves no day inside the window, so not even today is listed.
        QTest::newRow("near -1") << QmXqId::Jx << -1 << QStringList{};
    }
    void whichList()
    {
        QFETCH(QmXqId, kind);
        QFETCH(int, days);
        QFETCH(QStringList, batches);
        QmTestFixture fx;
        fillExpiries();
        // Builds the statement and its parameters from the kind and N, then runs it outside any
        // window.
        const QmTjWhere statement = QmXqStatement(QmXqKindOf(kind), days);
        TQmQuery q;
        q.SetSQL(statement.sql, statement.params);
        q.Open();
        // Sorting by expiry text after opening fixes the order the expected lists are written in.
        q.SetSort("Xqtext");
        QCOMPARE(listed(&q), batches);
    }

    // The windows: title, footer, the list sorted by expiry with its formats,
    // a gone product's columns empty, zero stock with zero amounts.
    void windows_data()
    {
        QTest::addColumn<QmXqId>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("batches");
        QTest::newRow("expired") << QmXqId::Sx << "失效药品一栏表" << QStringList{"empty", "gone", "yesterday", "today"};
        QTest::newRow("near") << QmXqId::Jx << "近销期药品催销表" << QStringList{"today", "zero", "todayN"};
    }
    void windows()
    {
        QFETCH(QmXqId, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, batches);
        QmTestFixture fx;
        fillExpiries();
        CurUserCode = "0001";
        CurUserName = "管理员";
        auto open = [&]() -> std::unique_ptr<QmOpenWindow<TFrmQmXqList>> {
            if (kind == QmXqId::Sx)
                return std::make_unique<OpenXq<TFrmQmSxCx>>();
            return std::make_unique<OpenXq<TFrmQmQmQCb>>(10);
        };
        auto w = open();
        TFrmQmXqList *list = w->w;
        // Both kinds expect the same window caption; only the title panel text differs between
        // them.
        QCOMPARE(list->windowTitle(), QString("近销期药品催销表"));
        QCOMPARE(list->Frame->TitlePanel->objectName(), QString("Ptitle"));
        QCOMPARE(list->Frame->TitlePanel->text(), title);
        QCOMPARE(list->Frame->lboper->text(), QString("制表：0001 管理员"));
        QCOMPARE(list->Frame->lbcheck->text(), QString("审核："));
        QCOMPARE(list->Frame->lbDate->text(), QString("日期：2024.06.20"));
        QCOMPARE(listed(list->qryYp), batches);
        // Row 1 costs 2.5 with 10 in stock: Cbj shows three decimals (2.500) and Cbe one (25.0).
        QCOMPARE(list->qryYp->FieldByName("Cbj")->DisplayTextAt(1), QString("2.500"));
        QCOMPARE(list->qryYp->FieldByName("Cbe")->DisplayTextAt(1), QString("25.0"));
        // On the expired list row 2 is "gone", with no catalogue row and so an empty name; on the
        // near list row 2 is "zero", whose sale amount is 0.0.
        if (kind == QmXqId::Sx)
            QCOMPARE(listed(list->qryYp, "Fspmc")[1], QString());
        else
            QCOMPARE(list->qryYp->FieldByName("Lse")->DisplayTextAt(2), QString("0.0"));
        QCOMPARE(list->SgyP->Columns()->Count(), 16);
        QVERIFY(errorLogLines().isEmpty());
    }

    // A failing statement is logged with the caption; the window opens empty.
    void failureIsLoggedOnly()
    {
        QmTestFixture fx;
        // Dropping the stock table makes the window's statement fail when it opens.
        QmExec("DROP TABLE T3_Spk");
        // Catches any message box, so the test can check that the failure only reaches the error
        // log.
        QmScriptedMessages messages;
        OpenXq<TFrmQmSxCx> w;
        QVERIFY(!w->qryYp->Active() || w->qryYp->IsEmpty());
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(!errorLogLines().isEmpty());
    }

    // Print and preview through the grid report under the title, design
    // through the grid templates of the report id, F1 the list's page.
    void printAndHelp_data()
    {
        QTest::addColumn<QmXqId>("kind");
        QTest::addColumn<QString>("reportId");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("helpId");
        QTest::newRow("expired") << QmXqId::Sx << "9026" << "失效药品一栏表" << "130";
        QTest::newRow("near") << QmXqId::Jx << "9025" << "近销期药品催销表" << "129";
    }
    void printAndHelp()
    {
        QFETCH(QmXqId, kind);
        QFETCH(QString, reportId);
        QFETCH(QString, alias);
        QFETCH(QString, helpId);
        QmTestFixture fx;
        fillExpiries();
        TFrmQmPrint host;
        std::unique_ptr<QmOpenWindow<TFrmQmXqList>> w;
        if (kind == QmXqId::Sx)
            w = std::make_unique<OpenXq<TFrmQmSxCx>>();
        else
            w = std::make_unique<OpenXq<TFrmQmQmQCb>>(10);
        TFrmQmXqList *list = w->w;
        // The cursor is moved off the first record so the test can show that printing hands over
        // every row and leaves the cursor where it was.
        list->qryYp->SetRecNo(2);
        bool previewed = false;
        // The preview is modal, so the probe is set before the action that opens it.
        OnNextModal(list, [&](QDialog *d) { previewed = qobject_cast<TFrmQmReportPreview *>(d) != nullptr; });
        list->Frame->ActShowPrint->trigger();
        QVERIFY(previewed);
        const QmReportData gridData = host.GridReportData();
        const QmReportDataSet *data = gridData.find(alias);
        QVERIFY(data);
        QCOMPARE(data->rowCount(), list->qryYp->RecordCount());
        QCOMPARE(list->qryYp->RecNo(), 2);
        const QmShownPrintMode modes = PrintModeOpenedBy(list, list->Frame->ActPrintDesign);
        QCOMPARE(modes.printId, reportId);
        QVERIFY(modes.grid);
        const QString page = HelpPageOfF1(list->SgyP);
        QVERIFY2(page.contains(alias), qPrintable(page));
        // The F1 page must have exactly one QmHelp row under this code and alias.
        QCOMPARE(row("select count(*) from QmHelp where FCode=? and FType=?", {helpId, alias}), QVariantList{1});
    }

    // The history of an id: the total row first, the lines of every saved
    // bill (drafts and reversals too), the count without the total row.
    void history_data()
    {
        QTest::addColumn<QString>("spid");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("hint");
        // An empty or blank id lists only an empty total row, with no count after the hint.
        QTest::newRow("empty id") << "" << QStringList{"总计：|||"} << "找到记录数：";
        QTest::newRow("blank id") << "   " << QStringList{"总计：|||"} << "找到记录数：";
        QTest::newRow("three lines")
            << "12"
            << QStringList{"总计：|13|25.800|112.00", "RK202406030001|5|8.800|44.00", "RK202405100001|10|8.500|85.00",
                           "RK202406150001|-2|8.500|-17.00"}
            << "找到记录数：3";
        // An empty rows list means only the hint is compared.
        QTest::newRow("blanks around") << " 12 " << QStringList{} << "找到记录数：3";
        QTest::newRow("one line") << "13" << QStringList{} << "找到记录数：1";
        QTest::newRow("no lines") << "14" << QStringList{"总计：|||"} << "找到记录数：0";
        // An empty hint marks an id that must make the statement builder throw rather than run.
        QTest::newRow("not an injection") << "1 or 1=1" << QStringList{} << "";
    }
    void history()
    {
        QFETCH(QString, spid);
        QFETCH(QStringList, rows);
        QFETCH(QString, hint);
        QmTestFixture fx;
        fillHistory();
        if (hint.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(EQmError, YpGjlsStatement(spid));
            return;
        }
        OpenHistory w(spid);
        QCOMPARE(w->windowTitle(), QString("购进历史"));
        QCOMPARE(w->pltitle->text(), QString("  单品种商品购进历史"));
        if (!rows.isEmpty()) {
            // Lines of equal price come in the database's order.
            QStringList shown = historyRows(w.w);
            // The two lines at 8.500 can come in either order, so both lists are sorted past their
            // first two rows; std::min keeps the start inside shorter lists.
            std::sort(shown.begin() + std::min<qsizetype>(2, shown.size()), shown.end());
            std::sort(rows.begin() + std::min<qsizetype>(2, rows.size()), rows.end());
            QCOMPARE(shown, rows);
        }
        QCOMPARE(w->lbhint->text(), hint);
        // The stored id is compared with the id as passed, blanks included.
        if (!spid.trimmed().isEmpty())
            QCOMPARE(YpGjlsSpid, spid);
    }

    // One line: total and line share the price, both listed.
    void historyOfOneLine()
    {
        QmTestFixture fx;
        fillHistory();
        OpenHistory w("13");
        // One line still gives two records, the total row and the line, both at price 3.200.
        QCOMPARE(w->QryCgrkdMx->RecordCount(), 2);
        QStringList ids = listed(w->QryCgrkdMx, "DjID");
        ids.sort();
        QCOMPARE(ids, QStringList({"RK202405100001", "总计："}));
        QCOMPARE(w->QryCgrkdMx->FieldByName("Gjj")->DisplayTextAt(1), QString("3.200"));
        QCOMPARE(w->QryCgrkdMx->FieldByName("Gjj")->DisplayTextAt(2), QString("3.200"));
    }

    // Enter and the picture list the typed id; an id that is no number
    // typed in: the default error box, the window and its list stay.
    void typedIds()
    {
        QmTestFixture fx;
        fillHistory();
        OpenHistory w("");
        w->EdSpid->setText("13");
        QTest::keyClick(w->EdSpid, Qt::Key_Return);
        QCOMPARE(w->lbhint->text(), QString("找到记录数：1"));
        QVERIFY(w->isVisible());
        w->EdSpid->setText("12");
        QTest::mouseClick(w->Image1, Qt::LeftButton);
        QCOMPARE(w->lbhint->text(), QString("找到记录数：3"));
        // A non-numeric typed id raises one error through the fixture; the previous four records
        // (total plus three lines) must stay listed.
        w->EdSpid->setText("12a");
        QTest::keyClick(w->EdSpid, Qt::Key_Return);
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY(w->isVisible());
        QCOMPARE(w->lbhint->text(), QString("找到记录数：3"));
        QCOMPARE(w->QryCgrkdMx->RecordCount(), 4);
    }

    // Passed in, an id that is no number frees the window and reaches the caller.
    void passedInBadId()
    {
        QmTestFixture fx;
        fillHistory();
        QVERIFY_THROWS_EXCEPTION(EQmError, ShowYpGjls("12a"));
        // Lets deferred deletions run before counting windows, so a window that was freed is
        // really gone.
        QApplication::processEvents();
        QCOMPARE(historyWindows(), 0);
    }

    // The openers: the main window's action with no product, the purchase
    // ranking's 购进历史 with the product of its row, the purchase line
    // editor's picture with its product.
    void openers()
    {
        QmTestFixture fx;
        fixToday();
        fillHistory();
        QString shown;
        int lines = -1;
        // Records the id each history window opened with and its number of lines, leaving out the
        // total row.
        const auto probe = [&](QDialog *d) {
            if (auto *h = qobject_cast<TFrmQmYpGjls *>(d)) {
                shown = h->EdSpid->text();
                lines = h->QryCgrkdMx->RecordCount() - 1;
            }
        };
        OnNextModal(probe);
        // An empty id opens the history with no lines.
        ShowYpGjls(QString());
        QCOMPARE(shown, QString());
        QCOMPARE(lines, 0);

        QmOpenWindow<TFrmQmTjRank> rank;
        rank.open<TFrmQmCgrktj>();
        QVERIFY(rank->qryBill->RecordCount() > 0);
        // The current row must be product 12, because the ranking's action passes the product of
        // the current row.
        QVERIFY(rank->qryBill->Locate("SPid", 12));
        OnNextModal(rank.w, probe);
        rank->ActYpGjls->trigger();
        QCOMPARE(shown, QString("12"));
        QCOMPARE(lines, 3);
        rank.close();

        // The line editor needs product 12 in the catalogue and in stock for its product lookup.
        QmExec("INSERT INTO QmSpjk (Fspid, Fspmc) VALUES (12, '阿莫西林胶囊')");
        QmExec("INSERT INTO T3_Spk (SPID, PH, Cbj, Lsj, Kcsl, XqText) VALUES (12, 'AM2401', 8.5, 12.8, 8, '2026.05.31')");
        TQmQuery products;
        products.SetSQL("Select *, a.Cbj as NewCbj, a.Lsj as NewLsj from T3_Spk a left join QmSpjk b on a.spid=b.Fspid");
        products.Open();
        TQmQuery billLines;
        billLines.SetSQL("select * from T2_CgrkdMx where DjID='RK202406200001'");
        billLines.Open();
        shown.clear();
        // Nested probes: inside the modal line editor, clicking its picture opens the history,
        // which the inner probe reads.
        OnNextModal([&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmLineEd *>(d);
            QVERIFY(ed && ed->Image1);
            OnNextModal(ed, probe);
            QTest::mouseClick(ed->Image1, Qt::LeftButton);
        });
        TFrmQmModal::Create<TFrmqmCgrkEd>()->EditLine("Add", &billLines, 0, "RK202406200001", &products);
        QCOMPARE(shown, QString("12"));
        QCOMPARE(lines, 3);
    }

    // The history previews only, through report 9027; design opens its templates.
    void historyPrints()
    {
        QmTestFixture fx;
        fillHistory();
        TFrmQmPrint host;
        OpenHistory w("12");
        bool previewed = false;
        OnNextModal(w.w, [&](QDialog *d) { previewed = qobject_cast<TFrmQmReportPreview *>(d) != nullptr; });
        w->btnPre->click();
        QVERIFY(previewed);
        const QmReportData gridData = host.GridReportData();
        const QmReportDataSet *data = gridData.find("单个商品采购历史");
        QVERIFY(data);
        // Four rows: the total row and product 12's three saved lines.
        QCOMPARE(data->rowCount(), 4);
        QString printId;
        OnNextModal(w.w, [&](QDialog *d) {
            if (auto *modes = qobject_cast<TFrmQmPrintMode *>(d))
                printId = modes->List().PrintID();
        });
        w->btnDesign->click();
        QCOMPARE(printId, QString("9027"));
        const QString page = HelpPageOfF1(w->SgCgrkMx);
        QVERIFY2(page.contains("单个商品采购历史"), qPrintable(page));
        QCOMPARE(row("select count(*) from QmHelp where FCode='103' and FType='单个商品采购历史'"), QVariantList{1});
    }

    // Pictures (with QM_SHOT_DIR): both expiry lists and a history.
    void pictures()
    {
        QmTestFixture fx;
        fixToday();
        CurUserCode = "0001";
        CurUserName = "管理员";
        static const char *const names[][2] = {
            {"阿莫西林胶囊", "0.25g*24粒"}, {"复方甘草片", "100片"},     {"板蓝根颗粒", "10g*20袋"},
            {"维生素C片", "0.1g*100片"},    {"藿香正气水", "10ml*10支"}, {"布洛芬缓释胶囊", "0.3g*20粒"},
            {"头孢克肟分散片", "0.1g*6片"}, {"感冒灵颗粒", "10g*9袋"}};
        for (int i = 0; i < 8; ++i) {
            product(1001 + i, names[i][0], names[i][1]);
            for (int b = 0; b < 3; ++b)
                batch(1001 + i, QString("B2023%1%2").arg(i + 1, 2, 10, QChar('0')).arg(b), day(-200 + i * 37 + b * 41),
                      6 + (i * 5 + b * 3) % 30, 2.35 + i * 1.7, 3.9 + i * 2.6);
            line("RK202405100001", 1001, 10 + i, 8.5 + i * 0.1, 12.8, qPrintable(QString("AM24%1").arg(i + 1, 2, 10, QChar('0'))));
        }
        // Each line's rowid picks a month from 01 to 09 for its bill, e.g. rowid 3 gives
        // RK202404100001, spreading the history over months.
        QmExec("UPDATE T2_CgrkdMx SET DjID='RK2024' || substr('0' || (rowid % 9 + 1), -2) || '100001'");
        // Gives each month's bill a posted master dated the 10th, so every line counts.
        for (int month = 1; month <= 9; ++month)
            QmExec("INSERT INTO T2_Cgrkd (DjID, Djrq, State) VALUES (?, ?, '登帐')",
                   {QString(QString("RK2024%1").arg(month, 2, 10, QChar('0')) + "100001"),
                    QString("2024.%1.10").arg(month, 2, 10, QChar('0'))});
        {
            OpenXq<TFrmQmSxCx> w;
            QVERIFY(w->qryYp->RecordCount() > 3);
            SaveShot(w.w, "TFrmQmSxCx");
        }
        {
            // Uses a 180-day horizon so the near list holds more than three batches for the
            // picture.
            OpenXq<TFrmQmQmQCb> w(180);
            QVERIFY(w->qryYp->RecordCount() > 3);
            SaveShot(w.w, "TFrmQmQmQCb");
        }
        OpenHistory w("1001");
        QVERIFY(w->QryCgrkdMx->RecordCount() > 3);
        SaveShot(w.w, "TFrmQmYpGjls");
    }
};

// Generates main(), which creates the application and runs every private slot as a test.
QTEST_MAIN(TstExpiryLists)
#include "tst_expirylists.moc"
