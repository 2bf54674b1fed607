// The life of a bill in its entry window, driven through a fake window: every
// transition between a new bill, a loaded draft and a reversal bill, what each
// one writes, what a failed save leaves, a bill that another workstation
// changes while it is open, and a database that another workstation holds.
#include "QmBillLife.h"
#include "QmBillLine.h"
#include "QmDataSet.h"
#include "QmClock.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmSaveChoice.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmOtherWorkstation.h"
#include "QmTestRows.h"

#include <QQueue>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A window that holds the header as plain values, answers from a script and
// writes down what the bill's life asked of it.
class FakeBillWindow : public QmBillWindow
{
public:
    // The constructor resets the header through startNextBill first, because that call clears the
    // bill number. It then draws a number straight from NewBillNo rather than through setBillNo,
    // so drawn counts only the numbers the bill's life draws. Finally it empties the log so the
    // constructor's own "next" entry never shows up in a test's calls. m_kind is a reference, so
    // the kind passed in must outlive the window.
    explicit FakeBillWindow(const QmBillKind &kind) : m_kind(kind)
    {
        startNextBill();
        head.billNo = NewBillNo(m_kind.billNoTable, QStringLiteral("DJID"), m_kind.prefix);
        log.clear();
    }

    // ---- what the test sets and reads ----
    QString mode = BillModeNew;
    // The hint and alert are written together with mode by setBillMode. The transitions test
    // expects alert to be true exactly when the mode after the event is not BillModeNew.
    QString hint = HintNewBill;
    bool alert = false;
    // The header is held as plain values. header() hands out a copy, so the bill's life can only
    // change it through showHeader, setKindText, setBillNo, startNextBill or updateTotals. The
    // tests, however, write fields directly to stand for edits typed into the window.
    QmBillHeader head;
    // Counts calls of setBillNo, that is, numbers drawn by the bill's life. bringTo sets it back
    // to 0 so a test counts only the draws of its own event.
    int drawn = 0;
    // Each window call the life made, as one text entry. The tests join the entries with '|' and
    // compare them with an expected string, so both the order and the exact wording matter.
    QStringList log;
    QStringList loading;          // "show:text" and "hide", in order
    // Answers, consumed in order: "是"/"否"/"取消" for the questions, the
    // save dialog's result as a number, a bill number (or "") for the picker.
    QQueue<QString> answers;
    // Runs when a question is asked, before it is answered.
    std::function<void()> onAsk;

    // The caption is the kind's bill text, the same text that startNextBill writes into djfs.
    QString caption() const override { return m_kind.billText; }
    QString billMode() const override { return mode; }
    // All three values are stored as given. The tests read them back after each event.
    void setBillMode(const QString &m, const QString &h, bool a) override
    {
        mode = m;
        hint = h;
        alert = a;
    }
    // Returns a copy, so a caller's changes to it do not reach the window until something is
    // written back.
    QmBillHeader header() const override { return head; }
    // The stored header replaces the shown one, except for the four totals, which keep what the
    // window already shows. A stored row's totals therefore never reach the screen; only
    // updateTotals sets them from the lines. For example, a draft stored with GjeSum 7.5 whose two
    // lines sum to 9 shows 9, as loadedBillWritesItsHeaderBack expects.
    void showHeader(const QmBillHeader &stored) override
    {
        const QmBillHeader shown = head;
        head = stored;
        head.penNum = shown.penNum;
        head.slSum = shown.slSum;
        head.gjeSum = shown.gjeSum;
        head.lseSum = shown.lseSum;
    }
    // Only the kind text changes. The rest of the header stays as shown.
    void setKindText(const QString &djfs) override { head.djfs = djfs; }
    // Counts rows in the kind's line table under the current number. Lines written straight into
    // the database, as addLines does, count without the window being told.
    bool hasLines() const override { return lineCount(head.billNo) > 0; }
    // Only logs. The lines themselves are read from the database by whoever needs them.
    void openLines() override { log << QStringLiteral("lines"); }
    // A single query returns the line count and the three column sums of the current bill.
    // SQLite's total() yields a float, and 0.0 rather than NULL for a bill without lines. Example:
    // the three negated reversal lines sum SL -2-4-6 = -12, Gje -3-6-9 = -18 and Lse -4.5-9-13.5 =
    // -27, shown as "3", "-12", "-18", "-27".
    void updateTotals() override
    {
        const QVariantList sums = row(QStringLiteral("SELECT count(*), total(SL), total(Gje), total(Lse) FROM %1 "
                                                     "WHERE DjID=?")
                                          .arg(m_kind.lineTable),
                                      {head.billNo});
        head.penNum = sums.value(0).toString();
        head.slSum = VariantToText(sums.value(1));
        head.gjeSum = VariantToText(sums.value(2));
        head.lseSum = VariantToText(sums.value(3));
    }
    // Resets the whole header, which also clears the bill number. The window keeps no number until
    // setBillNo is called; nextNumberCannotBeDrawn relies on this to see an empty number after a
    // failed draw. The date comes from QmToday, which init pins to 2024.05.06. The state is draft,
    // the totals are "0", and the supplier is filled in.
    void startNextBill() override
    {
        head = QmBillHeader{};
        head.date = QmToday().toString(QStringLiteral("yyyy.MM.dd"));
        head.djfs = m_kind.billText;
        head.vender = QStringLiteral("国药控股");
        head.penNum = head.slSum = head.gjeSum = head.lseSum = QStringLiteral("0");
        head.cgy = QStringLiteral("张三");
        head.czy = QStringLiteral("系统管理员");
        head.state = BillStateDraft;
        log << QStringLiteral("next");
    }
    // Every number the life assigns passes through here and is counted. Numbers set by the
    // constructor or by tests are not counted.
    void setBillNo(const QString &billNo) override
    {
        head.billNo = billNo;
        ++drawn;
    }
    void pickSupplier() override { log << QStringLiteral("supplier"); }
    // Logs the default choice the dialog would offer, then takes the next scripted answer as the
    // dialog's result. Each call consumes one answer. The tests check that the queue ends empty,
    // so an unused answer also fails a test.
    int chooseSave(int defaultChoice) override
    {
        log << QStringLiteral("save:%1").arg(defaultChoice);
        return answers.dequeue().toInt();
    }
    // Logs the picker's mode and returns the next answer as the chosen bill number. An empty
    // answer means nothing was chosen. In the tables, mode 1 picks a draft, 3 a bill to reverse
    // and 2 a bill to reprint.
    QString pickBill(const QString &pickMode) override
    {
        log << QStringLiteral("pick:") + pickMode;
        return answers.dequeue();
    }
    // Logs preview or print with the bill number and template file. Nothing is rendered.
    void printBill(const QString &billNo, const QString &file, bool preview) override
    {
        log << QStringLiteral("%1:%2:%3").arg(preview ? "preview" : "print", billNo, file);
    }
    void showLoading(const QString &text) override { loading << QStringLiteral("show:") + text; }
    void hideLoading() override { loading << QStringLiteral("hide"); }
    // The question is logged before onAsk runs, so onAsk sees it as the log's last entry and can
    // release a lock while the question is open. Only the answer 是 counts as yes.
    bool askYesNo(const QString &text) override
    {
        log << QStringLiteral("ask:") + text;
        if (onAsk)
            onAsk();
        return answers.dequeue() == u"是";
    }
    // 是 maps to IdYes and 否 to IdNo; any other answer, 取消 in the tables, maps to IdCancel.
    int askYesNoCancel(const QString &text) override
    {
        log << QStringLiteral("ask3:") + text;
        if (onAsk)
            onAsk();
        const QString a = answers.dequeue();
        return a == u"是" ? IdYes : a == u"否" ? IdNo : IdCancel;
    }
    void showInfo(const QString &text) override { log << QStringLiteral("info:") + text; }
    void showWarning(const QString &text) override { log << QStringLiteral("warning:") + text; }

    // Unlike hasLines, this takes any number, so a test can count the lines left under a bill the
    // window has already moved away from.
    int lineCount(const QString &billNo) const
    {
        return row(QStringLiteral("SELECT count(*) FROM %1 WHERE DjID=?").arg(m_kind.lineTable), {billNo})
            .value(0)
            .toInt();
    }

private:
    // A reference, not a copy: every query here follows the kind the window was built with.
    const QmBillKind &m_kind;
};

// Three lines of a bill, as the line editor would have written them.
void addLines(const QmBillKind &k, const QString &billNo, int count)
{
    for (int xh = 1; xh <= count; ++xh) {
        // Line xh gets SPID 10000+xh, SL 2·xh, Gjj 1.5, Gje 3·xh, Lsj 2.25, Lse 4.5·xh and batch B
        // followed by xh. Example: two lines hold SL 2 and 4, Gje 3 and 6, Lse 4.5 and 9, so they
        // sum to 6, 9 and 13.5.
        QmExec(QStringLiteral("INSERT INTO %1(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText, ZLQK, "
                              "Jybgs) VALUES(?, ?, ?, ?, '10片', ?, ?, ?, ?, ?, ?, '2026.03.31', '合格', '有')")
                   .arg(k.lineTable),
               {billNo, xh, 10000 + xh, QStringLiteral("阿莫西林胶囊%1").arg(xh), 2.0 * xh, 1.5, 3.0 * xh, 2.25,
                4.5 * xh, QStringLiteral("B%1").arg(xh)});
    }
}

// Stores a master row with a fixed date, the kind's bill text, PenNum equal to lines and fixed
// sums 6, 7.5 and 13.5, then writes that many lines. With two lines the lines' Gje sum is 9 while
// the row says 7.5. loadedBillWritesItsHeaderBack expects 9 both shown and stored.
void addBill(const QmBillKind &k, const QString &billNo, const QString &state, int lines)
{
    QmExec(QStringLiteral("INSERT INTO %1(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State) "
                          "VALUES(?, '2024.05.02', ?, '华润医药', ?, 6, 7.5, 13.5, '李四', '王五', ?)")
               .arg(k.masterTable),
           {billNo, k.billText, lines, state});
    addLines(k, billNo, lines);
}

// The master row of a bill as "State|Djfs|PenNum", "" when there is none.
QString masterOf(const QmBillKind &k, const QString &billNo)
{
    // Reads only the three columns the tables compare.
    const QVariantList r =
        row(QStringLiteral("SELECT State, Djfs, PenNum FROM %1 WHERE DjID=?").arg(k.masterTable), {billNo});
    // A missing row gives an empty string, so a table's master column is "" when nothing was
    // stored under the bill's number.
    return r.isEmpty() ? QString() : QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
}

// bringTo stores DraftNo as a two-line bill in the state it is given and PostedNo as a three-line
// posted bill, whatever mode it brings the window to.
const QString DraftNo = QStringLiteral("RK202405020001");
const QString PostedNo = QStringLiteral("RK202405010001");

} // namespace

// Registers the enum with the meta-type system so it can be used as a QTest data column.
Q_DECLARE_METATYPE(QmBillKindId)

class TstBillLife : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmTestFixture> m_fx;

    // A purchase-receipt window in the mode named, on a bill with lines or none:
    // "0" a new bill, "1" the draft DraftNo loaded, "3" a reversal of PostedNo.
    void bringTo(FakeBillWindow &w, QmBillLife &life, const QString &mode, int lines, const QString &draftState)
    {
        // Both bills are stored in every mode, so the draft and reversal pickers in the tables
        // always find something to pick. In new mode the new bill has no lines until they are
        // added here.
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        addBill(k, DraftNo, draftState, 2);
        addBill(k, PostedNo, BillStatePosted, 3);
        if (mode == BillModeDraft) {
            // The picker's answer loads DraftNo.
            w.answers << DraftNo;
            life.EditDraft();
        } else if (mode == BillModeReversal) {
            // The first answer picks the posted bill. The second accepts the question asked before
            // the current bill is left. The check below fails if either answer goes unused.
            w.answers << PostedNo << QStringLiteral("是");
            life.Reverse();
        } else {
            // Lines go under the window's own number, as a line editor would write them. In the
            // other modes the window's bill gets no lines here.
            addLines(k, w.head.billNo, lines);
            w.updateTotals();   // as the window does after each line
        }
        // Confirms the starting mode was reached and every scripted answer was used. It then wipes
        // the log, the loading record and the draw count, so the test sees only what its own event
        // did.
        QCOMPARE(w.mode, mode);
        QVERIFY(w.answers.isEmpty());
        w.log.clear();
        w.loading.clear();
        w.drawn = 0;
    }

    // Runs event ("save", "newdj", "close", "draft", "reverse", "reprint");
    // answers what Abandon or CloseQuery answer, as text.
    static QString run(QmBillLife &life, const QString &event)
    {
        // Only Abandon and CloseQuery return a value. Every other event yields an empty string,
        // which is why their rows expect "" as result.
        if (event == u"save")
            life.Save();
        else if (event == u"newdj")
            return life.Abandon() ? QStringLiteral("next") : QStringLiteral("kept");
        else if (event == u"close")
            return life.CloseQuery() ? QStringLiteral("closes") : QStringLiteral("stays");
        else if (event == u"draft")
            life.EditDraft();
        else if (event == u"reverse")
            life.Reverse();
        else if (event == u"reprint")
            life.Reprint();
        // Also reached by the events whose result is not returned.
        return {};
    }

private Q_SLOTS:
    void init()
    {
        // A fresh fixture per test, and a clock pinned to 2024-05-06 09:30, so new bills are dated
        // 2024.05.06. The saveHere statement in billChangedElsewhere writes that same date.
        m_fx = std::make_unique<QmTestFixture>();
        SetQmClock([] { return QDateTime(QDate(2024, 5, 6), QTime(9, 30)); });
    }
    void cleanup()
    {
        // Unpins the clock before the fixture goes.
        SetQmClock({});
        m_fx.reset();
    }

    // ---- the transition table ----------------------------------------------------

    void transitions_data()
    {
        QTest::addColumn<QString>("mode");      // where the window starts
        QTest::addColumn<int>("lines");         // lines of a new bill
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");    // of 新单据 and of closing
        QTest::addColumn<QString>("modeAfter");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("master");    // the bill's master row afterwards
        QTest::addColumn<int>("linesLeft");     // lines under the bill's number afterwards
        QTest::addColumn<int>("drawn");         // numbers drawn
        QTest::addColumn<QString>("calls");     // what the window was asked, in order

        // The texts the window logs for each question or refusal, as the log entries read.
        const QString abandon = QStringLiteral("ask:你要放弃当前单据吗？");
        const QString close = QStringLiteral("ask3:数据已修改，是否保存？");
        const QString draftRefused = QStringLiteral("info:存在草稿单据处理事件,不可切换！");
        const QString reversalRefused = QStringLiteral("info:存在采购退回单据处理事件,不可切换！");
        const QString newHint = QStringLiteral("[新单据]");
        const QString draftHint = QStringLiteral("[修改草稿]");
        const QString reversalHint = QStringLiteral("[采购退回]");
        // masterOf's format is State|Djfs|PenNum: here a new two-line purchase receipt stored as a
        // draft.
        const QString saved = QStringLiteral("草稿|采购入库单|2");
        // The reversal copies PostedNo's three lines and is stored under the reversal kind text.
        const QString reversalSaved = QStringLiteral("草稿|采购退回单|3");
        // DraftNo as bringTo stored it. A loaded draft saved from the window keeps the same state,
        // kind text and count.
        const QString draftStored = QStringLiteral("草稿|采购入库单|2");
        const QStringList none;
        // Joins with '|' just as the log is joined before comparison.
        const auto calls = [](std::initializer_list<QString> c) { return QStringList(c).join(u'|'); };

        // "{bill}" in calls is the bill's number when the event began.
        const QString preview = QStringLiteral("preview:{bill}:Rpt901.rmf");
        const QString print = QStringLiteral("print:{bill}:Rpt901.rmf");

        // Save-dialog answers are given as numbers. In these rows 1 previews, 4 prints, 7 only
        // saves and 2 returns to the bill. A saved new bill draws one number and shows the next
        // bill before anything is printed; the print still names the saved bill's number.
        QTest::newRow("0 save preview") << "0" << 2 << "save" << QStringList{"1"} << "" << "0" << newHint << saved
                                        << 2 << 1 << calls({"save:0", "next", preview});
        QTest::newRow("0 save print") << "0" << 2 << "save" << QStringList{"4"} << "" << "0" << newHint << saved << 2
                                      << 1 << calls({"save:0", "next", print});
        QTest::newRow("0 save only") << "0" << 2 << "save" << QStringList{"7"} << "" << "0" << newHint << saved << 2
                                     << 1 << calls({"save:0", "next"});
        // Returning to the bill stores nothing, keeps both lines and draws no number.
        QTest::newRow("0 save 返回并继续") << "0" << 2 << "save" << QStringList{"2"} << "" << "0" << newHint << ""
                                         << 2 << 0 << calls({"save:0"});
        // A new bill without lines is not saved at all and the window is asked nothing.
        QTest::newRow("0 save without lines") << "0" << 0 << "save" << none << "" << "0" << newHint << "" << 0 << 0
                                              << "";
        // Abandoning a new bill deletes its lines and draws a fresh number for the next one.
        QTest::newRow("0 新单据 yes") << "0" << 2 << "newdj" << QStringList{"是"} << "next" << "0" << newHint << ""
                                    << 0 << 1 << calls({abandon, "next"});
        // Answering no keeps the bill and its lines; nothing is drawn.
        QTest::newRow("0 新单据 no") << "0" << 2 << "newdj" << QStringList{"否"} << "kept" << "0" << newHint << ""
                                   << 2 << 0 << abandon;
        // Loading a draft over a new bill drops the new bill's lines without asking and draws
        // nothing. The window's number becomes DraftNo.
        QTest::newRow("0 修改草稿 chosen") << "0" << 2 << "draft" << QStringList{DraftNo} << "" << "1" << draftHint
                                       << "" << 0 << 0 << calls({"pick:1", "lines"});
        QTest::newRow("0 修改草稿 nothing chosen") << "0" << 2 << "draft" << QStringList{""} << "" << "0" << newHint
                                               << "" << 2 << 0 << "pick:1";
        // A reversal over a new bill picks first, then asks to abandon, starts the next bill with
        // one draw, and opens the lines copied under that number.
        QTest::newRow("0 reversal chosen") << "0" << 2 << "reverse" << QStringList{PostedNo, "是"} << "" << "3"
                                           << reversalHint << "" << 0 << 1
                                           << calls({"pick:3", abandon, "next", "lines"});
        // Refusing to abandon after picking stops the reversal: the new bill and its lines stay.
        QTest::newRow("0 reversal, 新单据 no") << "0" << 2 << "reverse" << QStringList{PostedNo, "否"} << "" << "0"
                                             << newHint << "" << 2 << 0 << calls({"pick:3", abandon});
        QTest::newRow("0 reversal nothing chosen") << "0" << 2 << "reverse" << QStringList{""} << "" << "0" << newHint
                                                   << "" << 2 << 0 << "pick:3";
        // Closing with yes saves through the save dialog and moves on to the next bill; the window
        // stays open afterwards.
        QTest::newRow("0 close 是") << "0" << 2 << "close" << QStringList{"是", "7"} << "stays" << "0" << newHint
                                   << saved << 2 << 1 << calls({close, "save:0", "next"});
        // Closing with no deletes the unsaved bill's lines and lets the window close.
        QTest::newRow("0 close 否") << "0" << 2 << "close" << QStringList{"否"} << "closes" << "0" << newHint << ""
                                   << 0 << 0 << close;
        QTest::newRow("0 close 取消") << "0" << 2 << "close" << QStringList{"取消"} << "stays" << "0" << newHint
                                    << "" << 2 << 0 << close;
        // A new bill without lines closes without a question.
        QTest::newRow("0 close without lines") << "0" << 0 << "close" << none << "closes" << "0" << newHint << ""
                                               << 0 << 0 << "";
        // Reprint logs only its picker call and leaves the window's bill, mode and lines as they
        // were.
        QTest::newRow("0 单据重打") << "0" << 2 << "reprint" << QStringList{DraftNo} << "" << "0" << newHint << ""
                                  << 2 << 0 << "pick:2";

        // Saving a loaded draft keeps its row as stored and moves to a new bill with one draw.
        QTest::newRow("1 save only") << "1" << 0 << "save" << QStringList{"7"} << "" << "0" << newHint << draftStored
                                     << 2 << 1 << calls({"save:0", "next"});
        QTest::newRow("1 save preview") << "1" << 0 << "save" << QStringList{"1"} << "" << "0" << newHint
                                        << draftStored << 2 << 1 << calls({"save:0", "next", preview});
        // Returning to a loaded draft keeps it loaded, so the mode and hint stay those of a draft.
        QTest::newRow("1 save 返回并继续") << "1" << 0 << "save" << QStringList{"2"} << "" << "1" << draftHint
                                         << draftStored << 2 << 0 << "save:0";
        // Abandoning a loaded draft leaves its stored row and both lines in place. Only the window
        // moves on.
        QTest::newRow("1 新单据 yes") << "1" << 0 << "newdj" << QStringList{"是"} << "next" << "0" << newHint
                                    << draftStored << 2 << 1 << calls({abandon, "next"});
        QTest::newRow("1 新单据 no") << "1" << 0 << "newdj" << QStringList{"否"} << "kept" << "1" << draftHint
                                   << draftStored << 2 << 0 << abandon;
        // A loaded draft closes without any question. Its lines were stored as they were entered.
        QTest::newRow("1 close") << "1" << 0 << "close" << none << "closes" << "1" << draftHint << draftStored << 2
                                 << 0 << "";
        // While a draft is loaded, loading another draft and starting a reversal are both refused
        // with the same message, and nothing changes.
        QTest::newRow("1 修改草稿 refused") << "1" << 0 << "draft" << none << "" << "1" << draftHint << draftStored
                                        << 2 << 0 << draftRefused;
        QTest::newRow("1 reversal refused") << "1" << 0 << "reverse" << none << "" << "1" << draftHint << draftStored
                                            << 2 << 0 << draftRefused;
        QTest::newRow("1 单据重打") << "1" << 0 << "reprint" << QStringList{""} << "" << "1" << draftHint
                                  << draftStored << 2 << 0 << "pick:2";

        // Saving a reversal stores it under its own number with the three copied lines, then moves
        // to a new bill.
        QTest::newRow("3 save only") << "3" << 0 << "save" << QStringList{"7"} << "" << "0" << newHint
                                     << reversalSaved << 3 << 1 << calls({"save:0", "next"});
        QTest::newRow("3 save print") << "3" << 0 << "save" << QStringList{"4"} << "" << "0" << newHint
                                      << reversalSaved << 3 << 1 << calls({"save:0", "next", print});
        // Abandoning a reversal deletes its copied lines, and no master row is left behind.
        QTest::newRow("3 新单据 yes") << "3" << 0 << "newdj" << QStringList{"是"} << "next" << "0" << newHint << ""
                                    << 0 << 1 << calls({abandon, "next"});
        // Closing a reversal without saving deletes its lines; the mode is left as it was, since
        // the window closes.
        QTest::newRow("3 close 否") << "3" << 0 << "close" << QStringList{"否"} << "closes" << "3" << reversalHint
                                   << "" << 0 << 0 << close;
        // Cancel keeps the reversal and its three lines on screen.
        QTest::newRow("3 close 取消") << "3" << 0 << "close" << QStringList{"取消"} << "stays" << "3"
                                    << reversalHint << "" << 3 << 0 << close;
        // In a reversal both switches are refused with the reversal's own message.
        QTest::newRow("3 修改草稿 refused") << "3" << 0 << "draft" << none << "" << "3" << reversalHint << "" << 3
                                        << 0 << reversalRefused;
        QTest::newRow("3 reversal refused") << "3" << 0 << "reverse" << none << "" << "3" << reversalHint << "" << 3
                                            << 0 << reversalRefused;
        QTest::newRow("3 单据重打") << "3" << 0 << "reprint" << QStringList{""} << "" << "3" << reversalHint << ""
                                  << 3 << 0 << "pick:2";
    }
    // Drives one row: bring the window to its mode, queue the answers, run the event, then check
    // mode, hint, stored row, lines, draws and the exact calls.
    void transitions()
    {
        QFETCH(QString, mode);
        QFETCH(int, lines);
        QFETCH(QString, event);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(QString, modeAfter);
        QFETCH(QString, hint);
        QFETCH(QString, master);
        QFETCH(int, linesLeft);
        QFETCH(int, drawn);
        QFETCH(QString, calls);

        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        // Every row starts from a plain draft, so the stored draft row stays unchanged in the
        // mode-1 rows.
        bringTo(w, life, mode, lines, BillStateDraft);
        const QString bill = w.head.billNo;
        // The same number as bill, kept under a second name for the checks on whether the window's
        // number changed.
        const QString firstNumber = bill;

        for (const QString &a : answers)
            w.answers << a;
        QCOMPARE(run(life, event), result);

        QCOMPARE(w.mode, modeAfter);
        QCOMPARE(w.hint, hint);
        // The alert flag must follow the mode: set for draft and reversal, clear for a new bill.
        QCOMPARE(w.alert, modeAfter != BillModeNew);
        QCOMPARE(masterOf(k, bill), master);
        QCOMPARE(w.lineCount(bill), linesLeft);
        QCOMPARE(w.drawn, drawn);
        // {bill} is the number at the start of the event. A print after a save names the saved
        // bill even though the window has already drawn the next number.
        QCOMPARE(w.log.join(u'|'), QString(calls).replace(QStringLiteral("{bill}"), bill));
        QVERIFY(w.answers.isEmpty());
        // A number is never drawn twice; the window's number changes exactly
        // when one was drawn or a bill was loaded.
        if (drawn > 0)
            QVERIFY(w.head.billNo != firstNumber);
        else if (modeAfter == BillModeDraft && mode == BillModeNew)
            QCOMPARE(w.head.billNo, DraftNo);
        else
            QCOMPARE(w.head.billNo, firstNumber);
        // Every path, including refusals, leaves no database transaction open.
        QVERIFY(!InTransaction());
    }

    // The reversal bill holds the posted bill's lines negated; its totals
    // follow them.
    void reversalCopiesNegatedLines()
    {
        // No bringTo: the window is a new bill without lines, and only the posted bill exists to
        // reverse.
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        addBill(k, PostedNo, BillStatePosted, 3);
        // The second answer accepts the question asked before the empty new bill is left.
        w.answers << PostedNo << QStringLiteral("是");
        life.Reverse();
        const auto lines = [&](const QString &billNo) {
            return snapshotOf(QStringLiteral("SELECT xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText, ZLQK, "
                                             "Jybgs FROM T2_CgrkdMx WHERE DjID=? ORDER BY rowid"),
                              billNo);
        };
        QCOMPARE(lines(w.head.billNo),
                 QStringList({"1|10001|阿莫西林胶囊1|10片|-2|1.5|-3|2.25|-4.5|B1|2026.03.31|合格|有",
                              "2|10002|阿莫西林胶囊2|10片|-4|1.5|-6|2.25|-9|B2|2026.03.31|合格|有",
                              "3|10003|阿莫西林胶囊3|10片|-6|1.5|-9|2.25|-13.5|B3|2026.03.31|合格|有"}));
        // The posted bill still has all three of its own lines.
        QCOMPARE(lines(PostedNo).size(), 3);
        // The header's kind text switches to the kind's reversal text.
        QCOMPARE(w.head.djfs, k.reversalText);
        // The totals shown come from the copied lines, because showHeader keeps what updateTotals
        // set.
        QCOMPARE((QStringList{w.head.penNum, w.head.slSum, w.head.gjeSum, w.head.lseSum}),
                 (QStringList{"3", "-12", "-18", "-27"}));
        // One loading panel with no text, shown once and hidden once.
        QCOMPARE(w.loading, (QStringList{"show:", "hide"}));
    }

    // Ruling out a failed master write: the bill stays on screen with its
    // number, header and lines; nothing is printed and no number drawn.
    void failedMasterWriteMovesNowhere_data()
    {
        // Each row names the starting mode, the event, the answers, the returned result and the
        // calls logged. The warning text ends at the trigger's message, because the test trims
        // whatever the driver appends after it.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("calls");
        const QString warned = QStringLiteral("warning:操作不成功,存在原因：\n拒绝");
        // Whatever the print choice, a failed save logs only the dialog and the warning: no next
        // bill and no print.
        QTest::newRow("save preview") << "0" << "save" << QStringList{"1"} << "" << "save:0|" + warned;
        QTest::newRow("save print") << "0" << "save" << QStringList{"4"} << "" << "save:0|" + warned;
        QTest::newRow("save only") << "0" << "save" << QStringList{"7"} << "" << "save:0|" + warned;
        QTest::newRow("loaded, save") << "1" << "save" << QStringList{"7"} << "" << "save:0|" + warned;
        // Abandoning a loaded bill first writes it back. When that write fails, the bill is kept
        // and the failure is shown as a warning.
        QTest::newRow("loaded, 新单据") << "1" << "newdj" << QStringList{"是"} << "kept"
                                    << "ask:你要放弃当前单据吗？|" + warned;
        // On close, the failure is put as a yes/no question instead. Answering no keeps the window
        // open.
        QTest::newRow("loaded, close, stays") << "1" << "close" << QStringList{"否"} << "stays"
                                           << QStringLiteral("ask:操作不成功,存在原因：\n拒绝");
        // Closing with yes saves a new bill through the dialog. A failed save keeps the window
        // open.
        QTest::newRow("close 是, save") << "0" << "close" << QStringList{"是", "4"} << "stays"
                                       << "ask3:数据已修改，是否保存？|save:0|" + warned;
    }
    void failedMasterWriteMovesNowhere()
    {
        QFETCH(QString, mode);
        QFETCH(QString, event);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(QString, calls);
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        // The draft is stored marked, and the loaded rows expect its write-back to meet the insert
        // trigger below just as a new bill's save does.
        bringTo(w, life, mode, 2, BillStateMarked);
        const QmBillHeader before = w.head;
        const QString stored = masterOf(k, before.billNo);
        // Every insert into the purchase-receipt master table now aborts with the given message,
        // so only the master write fails. Lines written earlier stay.
        QmExec("CREATE TRIGGER refuse BEFORE INSERT ON T2_Cgrkd BEGIN SELECT RAISE(ABORT, '拒绝'); END");

        for (const QString &a : answers)
            w.answers << a;
        QCOMPARE(run(life, event), result);

        // The driver adds its own words after the trigger's message.
        QCOMPARE(w.log.join(u'|').replace(QRegularExpression(QStringLiteral("拒绝[^|]*")), QStringLiteral("拒绝")),
                 calls);
        // Nothing moved: same mode, no draw, the same number and supplier on screen, and both
        // lines still under it.
        QCOMPARE(w.mode, mode);
        QCOMPARE(w.drawn, 0);
        QCOMPARE(w.head.billNo, before.billNo);
        QCOMPARE(w.head.vender, before.vender);
        QCOMPARE(w.lineCount(before.billNo), 2);
        QCOMPARE(masterOf(k, before.billNo), stored);   // a loaded bill keeps its row
        // The loading panel goes before the warning shows.
        if (!w.loading.isEmpty())
            QCOMPARE(w.loading.last(), QStringLiteral("hide"));
        // Exactly one error-log line per failure. It carries the kind's text, the separator that
        // failureLogSeparatorByKind checks, and the trigger's message.
        const QStringList logged = errorLogLines();
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged[0].contains(QStringLiteral("模块：采购入库单,  错误原因： 拒绝")), qPrintable(logged[0]));
    }

    // A bill another window or workstation changed while it was open here:
    // the save, 新单据, closing and a line write all write nothing, tell what
    // became of the bill, and leave it (the next bill, or the window closes).
    // The bill stays as the other left it: a deleted draft is not re-created,
    // a mark is not undone.
    void billChangedElsewhere_data()
    {
        // Each row loads or starts a bill, lets another workstation change it, and then runs an
        // event that must write nothing.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("loadedState");
        QTest::addColumn<QString>("change");     // what the other workstation runs; "?" the bill's number
        QTest::addColumn<QString>("event");      // as run(), or "line": a line added
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("calls");      // "{bill}" the bill's number
        // Statements the other workstation runs, with the bill's number bound to the single
        // parameter. saveHere stores a master row under a number this window has not yet saved.
        const QString post = QStringLiteral("UPDATE T2_Cgrkd SET State='登帐' WHERE DjID=?");
        const QString mark = QStringLiteral("UPDATE T2_Cgrkd SET State='待核' WHERE DjID=?");
        const QString unmark = QStringLiteral("UPDATE T2_Cgrkd SET State='草稿' WHERE DjID=?");
        const QString remove = QStringLiteral("DELETE FROM T2_Cgrkd WHERE DjID=?");
        const QString saveHere = QStringLiteral("INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, State) "
                                                "VALUES(?, '2024.05.06', '采购入库单', '草稿')");
        // The warning's first part says what became of the bill. {bill} is replaced by the bill's
        // number.
        const QString posted = QStringLiteral("单据{bill}已在另一个窗口或另一台电脑上登帐。");
        const QString marked = QStringLiteral("单据{bill}已在审核中标记为待核，正等待登帐。");
        const QString unmarked = QStringLiteral("单据{bill}已被弃核，退回为草稿。");
        const QString deleted = QStringLiteral("单据{bill}已被另一个窗口或另一台电脑删除。");
        const QString saved = QStringLiteral("单据{bill}已由另一个窗口或另一台电脑保存。");
        // The ending for a bill whose changes here were all lost, such as a deleted draft, a new
        // bill, or a line that was refused.
        const QString next = QStringLiteral("\n本窗口的这次修改没有保存，已转到新单据。|next");
        const QString closing = QStringLiteral("\n本窗口的这次修改没有保存。");
        // A loaded bill whose header could not be written: its lines were
        // written as they were entered; the supplier changed here was not.
        const QString linesKept =
            QStringLiteral("\n本窗口对明细的修改在录入时都已保存，单据的合计与明细一致；表头的修改（供货商）没有保存");
        const QString keptNext = linesKept + QStringLiteral("，已转到新单据。|next");
        const QString keptClosing = linesKept + QStringLiteral("。");
        const QString abandon = QStringLiteral("ask:你要放弃当前单据吗？|");
        // Save and 新单据 leave for the next bill with one draw; close lets the window close without
        // a draw. In every row the bill's stored rows stay exactly as the other workstation left
        // them.
        QTest::newRow("draft posted, save") << "1" << "草稿" << post << "save" << QStringList{"7"} << ""
                                            << "save:0|warning:" + posted + keptNext;
        // A line written into a draft that was posted elsewhere is refused, and the window moves
        // on to a new bill.
        QTest::newRow("draft posted, line") << "1" << "草稿" << post << "line" << QStringList{} << ""
                                            << "warning:" + posted + next;
        QTest::newRow("draft posted, close") << "1" << "草稿" << post << "close" << QStringList{} << "closes"
                                             << "warning:" + posted + keptClosing;
        QTest::newRow("draft marked, close") << "1" << "草稿" << mark << "close" << QStringList{} << "closes"
                                             << "warning:" + marked + keptClosing;
        QTest::newRow("draft marked, 新单据") << "1" << "草稿" << mark << "newdj" << QStringList{"是"} << "next"
                                             << abandon + "warning:" + marked + keptNext;
        QTest::newRow("draft deleted, close") << "1" << "草稿" << remove << "close" << QStringList{} << "closes"
                                              << "warning:" + deleted + closing;
        // A deleted draft is not written back, even when the save asked to preview.
        QTest::newRow("draft deleted, save") << "1" << "草稿" << remove << "save" << QStringList{"1"} << ""
                                             << "save:0|warning:" + deleted + next;
        QTest::newRow("marked bill unmarked, save") << "1" << "待核" << unmark << "save" << QStringList{"7"} << ""
                                                    << "save:0|warning:" + unmarked + keptNext;
        QTest::newRow("marked bill posted, line") << "1" << "待核" << post << "line" << QStringList{} << ""
                                                  << "warning:" + posted + next;
        // A new bill whose number was saved elsewhere in the meantime is not saved over that row.
        QTest::newRow("new bill saved elsewhere, save") << "0" << "" << saveHere << "save" << QStringList{"4"} << ""
                                                        << "save:0|warning:" + saved + next;
        QTest::newRow("new bill saved elsewhere, line") << "0" << "" << saveHere << "line" << QStringList{} << ""
                                                        << "warning:" + saved + next;
        QTest::newRow("reversal saved elsewhere, save") << "3" << "" << saveHere << "save" << QStringList{"7"} << ""
                                                        << "save:0|warning:" + saved + next;
    }
    // Brings the window to the row's mode, applies the other workstation's change, snapshots the
    // bill's rows, runs the event and checks that the rows are unchanged.
    void billChangedElsewhere()
    {
        QFETCH(QString, mode);
        QFETCH(QString, loadedState);
        QFETCH(QString, change);
        QFETCH(QString, event);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(QString, calls);
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        // An empty loadedState means the row does not load a draft; a plain draft is stored anyway
        // for bringTo.
        bringTo(w, life, mode, 2, loadedState.isEmpty() ? BillStateDraft : loadedState);
        const QString bill = w.head.billNo;
        // This change exists only in the window's header. linesKept tells the user it was not
        // saved.
        w.head.vender = QStringLiteral("改过的供应商");   // a header change that is not written
        {
            // The scope closes the other workstation's connection before the event runs, once its
            // change has been applied.
            QmOtherWorkstation other(m_fx->dbPath());
            other.exec(change, {bill});
        }
        // Both the master row and the lines, every column as text, compared before and after to
        // prove nothing was written.
        const auto billRows = [&]() -> QString {
            return snapshotOf("SELECT * FROM T2_Cgrkd WHERE DjID=?", bill).join(u'\n')
                   + snapshotOf("SELECT * FROM T2_CgrkdMx WHERE DjID=? ORDER BY rowid", bill).join(u'\n');
        };
        const QString before = billRows();

        for (const QString &a : answers)
            w.answers << a;
        QString outcome;
        // A line event inserts one line for SPID 10009 with quantity 1 through WriteBillLine, run
        // inside WriteLines over a query already opened on the bill's lines.
        if (event == u"line") {
            TQmQuery lines;
            lines.SetSQL("SELECT * FROM T2_CgrkdMx WHERE DjID=?", {bill});
            lines.Open();
            QmBillLine line;
            line.spid = QStringLiteral("10009");
            line.sl = 1;
            life.WriteLines([&] { WriteBillLine(k, bill, life.LinesOf(), lines, line, QmLineWrite::Insert); });
        } else {
            outcome = run(life, event);
        }

        QCOMPARE(outcome, result);
        QCOMPARE(w.log.join(u'|'), QString(calls).replace(QStringLiteral("{bill}"), bill));
        QVERIFY(w.answers.isEmpty());
        QCOMPARE(billRows(), before);
        // Only leaving for the next bill draws a number. A closing window keeps its mode, and
        // otherwise the window shows a new bill with a different number.
        QCOMPARE(w.drawn, result == u"closes" ? 0 : 1);
        QCOMPARE(w.mode, result == u"closes" ? mode : BillModeNew);
        if (result != u"closes")
            QVERIFY(w.head.billNo != bill);
        QVERIFY(!InTransaction());
    }

    // Another workstation holds the database while a bill is saved: the
    // save says so in plain words and offers to try again; given up, the
    // bill stays on screen; tried again once the lock has gone, it is saved.
    void saveMeetsALock_data()
    {
        // Each row gives the save-dialog choice and then the answers to the retry questions.
        // releasedAtAsk names the question during which the other workstation lets go; 0 means it
        // never does.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("releasedAtAsk");   // the question at which the other lets go; 0 never
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("calls");
        QTest::newRow("new bill, given up") << "0" << "save" << QStringList{"7", "否"} << 0 << false << "save:0|ask:{busy}";
        QTest::newRow("new bill, tried twice, given up")
            << "0" << "save" << QStringList{"7", "是", "否"} << 0 << false << "save:0|ask:{busy}|ask:{busy}";
        // The other workstation lets go during the first question, so answering yes saves and
        // moves on.
        QTest::newRow("new bill, tried again") << "0" << "save" << QStringList{"7", "是"} << 1 << true << "save:0|ask:{busy}|next";
        QTest::newRow("loaded bill, tried again with print")
            << "1" << "save" << QStringList{"4", "是"} << 1 << true << "save:0|ask:{busy}|next|print:{bill}:Rpt901.rmf";
        // Abandoning a loaded bill writes it back first. The lock turns that into a retry
        // question, and giving up keeps the bill.
        QTest::newRow("loaded bill, 新单据 given up") << "1" << "newdj" << QStringList{"是", "否"} << 0 << false
                                                   << "ask:你要放弃当前单据吗？|ask:{busy}";
    }
    void saveMeetsALock()
    {
        QFETCH(QString, mode);
        QFETCH(QString, event);
        QFETCH(QStringList, answers);
        QFETCH(int, releasedAtAsk);
        QFETCH(bool, saved);
        QFETCH(QString, calls);
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        bringTo(w, life, mode, 2, BillStateDraft);
        const QString bill = w.head.billNo;
        // A header change that is stored only if the save gets through.
        w.head.vender = QStringLiteral("九州通");
        QmOtherWorkstation other(m_fx->dbPath());
        QmShortWait();
        // From here every write meets the other workstation's lock until it is released.
        other.holdLock();
        int asked = 0;
        // Counts every question, but releases only when the counted one is the busy question. That
        // question is already the log's last entry, because askYesNo logs before calling onAsk.
        w.onAsk = [&] {
            if (++asked == releasedAtAsk && w.log.last().contains(MsgDbBusy))
                other.release();
        };
        for (const QString &a : answers)
            w.answers << a;
        run(life, event);

        QString log = w.log.join(u'|').replace(QStringLiteral("{bill}"), bill);
        // The busy text is folded into {busy}, so the row only fixes where each busy question
        // came.
        log.replace(QRegularExpression(QStringLiteral("ask:另一台电脑或另一个程序正在使用数据库[^|]*")), QStringLiteral("ask:{busy}"));
        QCOMPARE(log, QString(calls).replace(QStringLiteral("{bill}"), bill));
        const QString question = w.log.filter(MsgDbBusy).value(0);
        // Checks the busy question's exact wording once: the busy message, then that the bill is
        // not saved yet, then whether to retry.
        QCOMPARE(question, QStringLiteral("ask:") + MsgDbBusy + QStringLiteral("\n\n单据还没有保存。是否重试？"));
        QVERIFY(w.answers.isEmpty());
        // Lets go before reading, so the checks below are not blocked.
        if (other.holding())
            other.release();
        const QString vender = row("SELECT Vender FROM T2_Cgrkd WHERE DjID=?", {bill}).value(0).toString();
        // A saved bill holds the header's new supplier. A loaded draft that was not saved keeps
        // the supplier it was stored with. A new bill that was not saved has no row, so the read
        // gives an empty string.
        QCOMPARE(vender, saved ? QStringLiteral("九州通") : mode == BillModeDraft ? QStringLiteral("华润医药") : QString());
        // The window leaves the bill's number exactly when the save got through.
        QCOMPARE(w.head.billNo == bill, !saved);
        // The lines were written before the save, so a failed save leaves them in place as well.
        QCOMPARE(w.lineCount(bill), 2);
        // One error-log line per busy question asked.
        QCOMPARE(errorLogLines().size(), int(calls.count(QStringLiteral("{busy}"))));
        QVERIFY(!InTransaction());
    }

    // A window can always be closed: when the last write fails, the user is
    // told and may close without it (the bill stays as last stored); when
    // another workstation holds the database, also try again.
    void closeWhenTheLastWriteFails_data()
    {
        // Each row sets the mode, the kind of failure, the answers, whether the lock goes at the
        // busy question, the result, and the stored supplier and lines afterwards.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("failure");     // "lock" or "refused"
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("releasedAtAsk");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("vender");      // the loaded bill's afterwards
        QTest::addColumn<int>("linesLeft");       // the bill's lines afterwards
        // With the lock, a loaded bill is asked yes to retry, no to close without saving, or
        // cancel to return to the window.
        QTest::newRow("loaded, lock, closed without") << "1" << "lock" << QStringList{"否"} << false << "closes"
                                                      << "华润医药" << 2;
        QTest::newRow("loaded, lock, tried again") << "1" << "lock" << QStringList{"是"} << true << "closes"
                                                   << "九州通" << 2;
        QTest::newRow("loaded, lock, back to the window") << "1" << "lock" << QStringList{"取消"} << false
                                                          << "stays" << "华润医药" << 2;
        // A refused write asks yes/no instead, and yes means close without saving, the opposite
        // sense of the lock's question.
        QTest::newRow("loaded, refused, closed without") << "1" << "refused" << QStringList{"是"} << false
                                                         << "closes" << "华润医药" << 2;
        QTest::newRow("loaded, refused, stays") << "1" << "refused" << QStringList{"否"} << false << "stays"
                                                << "华润医药" << 2;
        // The first 否 answers whether to save, so the new bill is dropped. Deleting its lines then
        // meets the lock, and the second answer decides. Closing without keeps both lines; a retry
        // deletes them.
        QTest::newRow("new bill dropped, lock, closed without") << "0" << "lock" << QStringList{"否", "否"} << false
                                                                << "closes" << "" << 2;
        QTest::newRow("new bill dropped, lock, tried again") << "0" << "lock" << QStringList{"否", "是"} << true
                                                             << "closes" << "" << 0;
    }
    void closeWhenTheLastWriteFails()
    {
        QFETCH(QString, mode);
        QFETCH(QString, failure);
        QFETCH(QStringList, answers);
        QFETCH(bool, releasedAtAsk);
        QFETCH(QString, result);
        QFETCH(QString, vender);
        QFETCH(int, linesLeft);
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        bringTo(w, life, mode, 2, BillStateDraft);
        const QString bill = w.head.billNo;
        w.head.vender = QStringLiteral("九州通");
        QmOtherWorkstation other(m_fx->dbPath());
        if (failure == u"lock") {
            QmShortWait();
            other.holdLock();
        } else {
            // Inserts into the master table abort with the given message, so only the write-back
            // fails.
            QmExec("CREATE TRIGGER refuse BEFORE INSERT ON T2_Cgrkd BEGIN SELECT RAISE(ABORT, '只读'); END");
        }
        // Releases at most once, and only during the busy question of a row that asks for it.
        w.onAsk = [&] {
            if (releasedAtAsk && other.holding() && w.log.last().contains(MsgDbBusy))
                other.release();
        };
        for (const QString &a : answers)
            w.answers << a;

        QCOMPARE(run(life, "close"), result);

        QVERIFY(w.answers.isEmpty());
        // The failure question is the window's last call in every row.
        const QString question = w.log.last();
        // A loaded bill closed without saving stays as it was last stored.
        const bool loaded = mode == BillModeDraft;
        if (failure == u"lock") {
            // A loaded bill's lock question adds that the bill keeps its last stored content.
            QCOMPARE(question, QStringLiteral("ask3:") + MsgDbBusy
                                   + QStringLiteral("\n\n单据还没有保存。\n“是”：重试\n“否”：不保存，关闭窗口")
                                   + (loaded ? QStringLiteral("（单据保持上次保存的内容）") : QString())
                                   + QStringLiteral("\n“取消”：回到窗口"));
        } else {
            // A refused write is put as a plain question that starts with the failure and its
            // message and ends with the close-without-saving choice.
            QVERIFY2(question.startsWith(QStringLiteral("ask:操作不成功,存在原因：\n只读"))
                         && question.contains(QStringLiteral("\n\n是否不保存，关闭窗口？")),
                     qPrintable(question));
            QCOMPARE(question.endsWith(QStringLiteral("\n单据保持上次保存的内容。")), loaded);
        }
        if (other.holding())
            other.release();
        // Reads the stored supplier after any lock is gone. No row gives an empty string.
        QCOMPARE(row("SELECT Vender FROM T2_Cgrkd WHERE DjID=?", {bill}).value(0).toString(), vender);
        QCOMPARE(w.lineCount(bill), linesLeft);
        // One error-log line whatever was answered, including the retry that then succeeded.
        QCOMPARE(errorLogLines().size(), 1);
        QVERIFY(!InTransaction());
    }

    // The next number cannot be drawn (another program holds the database, a
    // write fails): what was saved stays saved, the window is left without a
    // bill (no number, no lines) and takes no line until a number is drawn;
    // asked, it tries again.
    void nextNumberCannotBeDrawn_data()
    {
        // Each row gives the event, its answers, the expected calls, and the first bill's stored
        // row and lines afterwards.
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("calls");      // "{q}" is the question whether to try again
        QTest::addColumn<QString>("master");     // the first bill's master row afterwards
        QTest::addColumn<int>("linesLeft");      // its lines afterwards
        const QString saved = QStringLiteral("草稿|采购入库单|2");
        const QString abandon = QStringLiteral("ask:你要放弃当前单据吗？");
        // The save itself succeeds and the next bill is shown; only the draw that follows fails
        // and asks to retry.
        QTest::newRow("save only") << "save" << QStringList{"7", "否"} << "save:0|next|ask:{q}" << saved << 2;
        QTest::newRow("save, tried again") << "save" << QStringList{"7", "是", "否"} << "save:0|next|ask:{q}|ask:{q}"
                                           << saved << 2;
        // The saved bill is printed all the same.
        QTest::newRow("save preview") << "save" << QStringList{"1", "否"}
                                      << "save:0|next|ask:{q}|preview:{bill}:Rpt901.rmf" << saved << 2;
        // Abandoning deletes the first bill's lines before the draw fails, so nothing is left
        // under it.
        QTest::newRow("新单据") << "newdj" << QStringList{"是", "否"} << abandon + "|next|ask:{q}" << "" << 0;
        // No number to copy the posted bill's lines under: nothing is copied.
        QTest::newRow("reversal") << "reverse" << QStringList{PostedNo, "是", "否"}
                                  << "pick:3|" + abandon + "|next|ask:{q}" << "" << 0;
    }
    void nextNumberCannotBeDrawn()
    {
        QFETCH(QString, event);
        QFETCH(QStringList, answers);
        QFETCH(QString, calls);
        QFETCH(QString, master);
        QFETCH(int, linesLeft);
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        // A new bill with two lines: together with DraftNo's two and PostedNo's three, seven lines
        // in all.
        bringTo(w, life, BillModeNew, 2, BillStateDraft);
        const QString bill = w.head.billNo;
        // Counts lines under every number, so a line written under an empty or unexpected number
        // would show up too.
        const auto linesOfAll = [] { return row("SELECT count(*) FROM T2_CgrkdMx").value(0).toInt(); };
        const int linesBefore = linesOfAll();
        // Only the update of the purchase-receipt numbering row aborts, with a lock's message.
        // Saves and line deletes still succeed, but no number can be drawn.
        QmExec("CREATE TRIGGER held BEFORE UPDATE ON QmSys WHEN NEW.FCode='T2_CGRKD_Billno' "
               "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");

        for (const QString &a : answers)
            w.answers << a;
        run(life, event);

        // The retry question is folded into {q}; the checks that follow look at its content.
        QCOMPARE(w.log.join(u'|').replace(QRegularExpression(QStringLiteral("ask:取新单据编号不成功[^|]*")),
                                          QStringLiteral("ask:{q}")),
                 QString(calls).replace(QStringLiteral("{bill}"), bill));
        QVERIFY(w.answers.isEmpty());
        // The question repeats the database's failure text.
        QVERIFY2(w.log.filter(QStringLiteral("取新单据")).value(0).contains(QStringLiteral("database is locked")),
                 qPrintable(w.log.join(u'|')));
        // startNextBill cleared the number and no draw got through, so the window shows no number.
        QCOMPARE(w.head.billNo, QString());
        QCOMPARE(w.drawn, 0);
        QCOMPARE(w.mode, BillModeNew);
        QCOMPARE(masterOf(k, bill), master);
        QCOMPARE(w.lineCount(bill), linesLeft);
        // Seven lines before. Saving keeps them all; abandoning or the reversal removes the first
        // bill's two and copies nothing. Example: 7 - 2 + 0 = 5.
        QCOMPARE(linesOfAll(), linesBefore - 2 + linesLeft);   // nothing copied, nothing under no number
        // One error-log line per failed draw.
        QCOMPARE(errorLogLines().size(), int(calls.count(QStringLiteral("{q}"))));   // each failed draw
        if (!w.loading.isEmpty())
            QCOMPARE(w.loading.last(), QStringLiteral("hide"));   // gone before the question

        // A line is refused until a number comes; 新单据 asks nothing of a
        // window without a bill and draws one.
        w.log.clear();
        // Answers the retry question that the refused line asks.
        w.answers << QStringLiteral("否");
        // Without a number the window takes no line.
        QVERIFY(!life.EnsureBill());
        // Drops the trigger, so draws work again.
        QmExec("DROP TRIGGER held");
        // With no bill on screen, 新单据 asks nothing and draws a number.
        QCOMPARE(run(life, "newdj"), QStringLiteral("next"));
        QCOMPARE(w.log.size(), 1);   // the question of the refused line, none of 新单据
        QVERIFY(w.log[0].startsWith(QStringLiteral("ask:取新单据编号不成功")));
        // Compared as text: the new number sorts after the bill saved before it.
        QVERIFY(w.head.billNo > bill);
        QCOMPARE(w.drawn, 1);
        // Once a number is there, the check passes without another draw.
        QVERIFY(life.EnsureBill());
        QCOMPARE(w.drawn, 1);
    }

    // The error log's separator after the module text: purchase receipts put a comma before the
    // spaces, while the other kinds here use only the spaces.
    void failureLogSeparatorByKind_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("separator");
        QTest::newRow("purchase receipt") << QmBillKindId::Cgrk << ",  错误原因： ";
        QTest::newRow("initial stock") << QmBillKindId::Czd << "  错误原因： ";
        QTest::newRow("loss report") << QmBillKindId::YpBs << "  错误原因： ";
        QTest::newRow("stock count") << QmBillKindId::YpPd << "  错误原因： ";
        QTest::newRow("price change") << QmBillKindId::YpDj << "  错误原因： ";
    }
    void failureLogSeparatorByKind()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, separator);
        const QmBillKind &k = BillKind(kind);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        // One line is enough to make the save go ahead to the master write.
        addLines(k, w.head.billNo, 1);
        // Makes that kind's master insert abort with the text x, which the log line must carry
        // after the separator.
        QmExec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'x'); END")
                   .arg(k.masterTable));
        w.answers << QString::number(SaveNoPrint);
        life.Save();
        const QString logged = errorLogLines().value(0);
        // Takes the text after the module marker and requires it to start with the kind's text,
        // the separator and the trigger's message.
        QVERIFY2(logged.section(QStringLiteral("模块："), 1).startsWith(k.billText + separator + QStringLiteral("x")),
                 qPrintable(logged));
    }

    // ---- saving ---------------------------------------------------------------

    // What the save dialog offers first, and who must name a supplier.
    void saveBySupplierAndKind_data()
    {
        // Each row gives a kind, the supplier in the header, the calls expected and whether a
        // master row is stored.
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("vender");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("saved");
        // A refused save shows this information and opens the supplier picker; no save dialog
        // appears.
        const QString refused = QStringLiteral("info:没有选择供应商，或者供应商档案不完善！|supplier");
        // A supplier of only spaces counts as none.
        QTest::newRow("purchase receipt, blank") << QmBillKindId::Cgrk << "  " << refused << false;
        QTest::newRow("initial stock, blank") << QmBillKindId::Czd << "" << refused << false;
        QTest::newRow("loss report, blank") << QmBillKindId::YpBs << "" << refused << false;
        // Stock count and price change save without a supplier, and their dialog's default is 1.
        QTest::newRow("stock count, blank") << QmBillKindId::YpPd << "" << "save:1|next" << true;
        QTest::newRow("price change, blank") << QmBillKindId::YpDj << "" << "save:1|next" << true;
        // Only a purchase receipt with a named supplier offers 0 first. The kinds that accept 无 as
        // a supplier offer 1.
        QTest::newRow("purchase receipt") << QmBillKindId::Cgrk << "国药控股" << "save:0|next" << true;
        QTest::newRow("initial stock, 无") << QmBillKindId::Czd << "无" << "save:1|next" << true;
        QTest::newRow("loss report, 无") << QmBillKindId::YpBs << "无" << "save:1|next" << true;
    }
    void saveBySupplierAndKind()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, vender);
        QFETCH(QString, calls);
        QFETCH(bool, saved);
        const QmBillKind &k = BillKind(kind);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        const QString bill = w.head.billNo;
        addLines(k, bill, 1);
        w.head.vender = vender;
        w.answers << QString::number(SaveNoPrint);
        life.Save();
        QCOMPARE(w.log.join(u'|'), calls);
        // A refused save stores no row.
        QCOMPARE(masterOf(k, bill).isEmpty(), !saved);
    }

    // A loaded bill is written back from the header as it stands: a bill
    // marked for posting stays marked, the changed supplier, person and date
    // reach the row, a quote is stored as typed. Its totals are its lines',
    // shown when it is loaded and stored when it is saved, whatever its
    // header held before or its labels show.
    void loadedBillWritesItsHeaderBack()
    {
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        // Loads DraftNo, stored marked, with its two lines.
        bringTo(w, life, BillModeDraft, 0, BillStateMarked);
        QCOMPARE(w.head.state, BillStateMarked);
        QCOMPARE(w.head.vender, QStringLiteral("华润医药"));
        // The totals shown come from the lines, not from the row, which holds 7.5 for Gje.
        QCOMPARE((QStringList{w.head.penNum, w.head.slSum, w.head.gjeSum, w.head.lseSum}),
                 (QStringList{"2", "6", "9", "13.5"}));
        // Quotes and non-ASCII text must reach the row exactly as typed.
        w.head.vender = QStringLiteral("O'Neil \"康\" 医药");
        w.head.cgy = QStringLiteral("赵六");
        w.head.date = QStringLiteral("2024.05.04");
        // A total typed with a thousands separator is ignored: the save stores the lines' sums.
        w.head.slSum = QStringLiteral("1,234.5");
        w.answers << QString::number(SaveNoPrint);
        life.Save();
        // Still one row, still marked, with the header's new fields, and totals recomputed from
        // the two lines: 2, 6, 9, 13.5.
        QCOMPARE(row("SELECT count(*), State, Vender, CGY, Djrq, PenNum, SlSum, GjeSum, LseSum FROM T2_Cgrkd "
                     "WHERE DjID=?",
                     {DraftNo}),
                 (QVariantList{1, "待核", "O'Neil \"康\" 医药", "赵六", "2024.05.04", 2, 6.0, 9.0, 13.5}));
    }

    // A loaded bill keeps the kind text it was stored with: a reloaded
    // reversal is saved again as a reversal.
    void loadedBillKeepsItsKindText()
    {
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        addBill(k, DraftNo, BillStateDraft, 1);
        // Without a WHERE clause this rewrites every master row, which is only DraftNo here, to
        // the reversal kind text.
        QmExec("UPDATE T2_Cgrkd SET Djfs='采购退回单'");
        // The picker's answer and then the save-dialog choice.
        w.answers << DraftNo << QString::number(SaveNoPrint);
        life.EditDraft();
        life.Save();
        // The save keeps the stored kind text rather than the kind's own text.
        QCOMPARE(masterOf(k, DraftNo), QStringLiteral("草稿|采购退回单|1"));
    }

    // Without a default template the bill is still saved and the next one
    // shown before the information; the loading panel is gone by then.
    void saveWithoutTemplate_data()
    {
        // The save-dialog choice, and the loading panel's record expected afterwards.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("loading");
        QTest::newRow("preview") << SaveAndPreview << QStringList{"show:正在加载页面,请稍候...", "hide"};
        QTest::newRow("print") << SaveAndPrint << QStringList{"show:正在加载页面,请稍候...", "hide"};
    }
    void saveWithoutTemplate()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, loading);
        // Turns off the flag of print mode 901, the template the other tests print with.
        QmExec("UPDATE QmPrintMode SET Flag='N' WHERE PrintID='901'");
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        const QString bill = w.head.billNo;
        addLines(k, bill, 1);
        w.updateTotals();
        w.answers << QString::number(choice);
        life.Save();
        // Saved, and the next bill shown, before the information. No print or preview call is
        // made.
        QCOMPARE(w.log.join(u'|'), QStringLiteral("save:0|next|info:没有默认的打印样式，不可预览"));
        QCOMPARE(masterOf(k, bill), QStringLiteral("草稿|采购入库单|1"));
        // The page-loading panel shows once and is gone before the information.
        QCOMPARE(w.loading, loading);
    }

    // Saving without printing shows only the saving panel, once.
    void saveOnlyShowsTheSavingPanel()
    {
        const QmBillKind &k = BillKind(QmBillKindId::YpPd);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        addLines(k, w.head.billNo, 1);
        w.answers << QString::number(SaveNoPrint);
        life.Save();
        QCOMPARE(w.loading, (QStringList{"show:正在保存数据,请稍候...", "hide"}));
    }

    // ---- loading a draft ------------------------------------------------------

    // A draft deleted meanwhile (by another workstation) is refused before
    // anything changes: the new bill keeps its lines.
    void vanishedDraftChangesNothing()
    {
        // The picker returns a number that was never stored, standing for a draft deleted
        // meanwhile.
        const QmBillKind &k = BillKind(QmBillKindId::Czd);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        addLines(k, w.head.billNo, 2);
        w.answers << QStringLiteral("CZ202405020009");
        // The failure is thrown rather than shown, and only after nothing has changed: still a new
        // bill with its two lines.
        QVERIFY_THROWS_EXCEPTION(EQmError, life.EditDraft());
        QCOMPARE(w.mode, BillModeNew);
        QCOMPARE(w.lineCount(w.head.billNo), 2);
    }

    // Kinds without a reversal ignore the action.
    void noReversalWithoutReversalKind()
    {
        // Price change has no reversal, so Reverse makes no call on the window, not even the
        // picker.
        const QmBillKind &k = BillKind(QmBillKindId::YpDj);
        FakeBillWindow w(k);
        QmBillLife life(k, w);
        life.Reverse();
        QVERIFY(w.log.isEmpty());
    }

private:
    // Runs sql with the number bound, and turns each row into its values as text joined with '|',
    // in the order the query returns them.
    static QStringList snapshotOf(const QString &sql, const QString &billNo)
    {
        QStringList rows;
        QSqlQuery q = QmExec(sql, {billNo});
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << VariantToText(q.value(i));
            rows << values.join(u'|');
        }
        return rows;
    }
};

// The window is scripted, so the tests need no GUI application.
QTEST_GUILESS_MAIN(TstBillLife)
#include "tst_billlife.moc"
