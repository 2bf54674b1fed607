// The bill query lists: conditions into a bound where-clause, what each
// condition lists with its total row, the answer of the condition dialog
// (kept, warned about, cancelled), the opening lists, printing through the
// grid report, and pictures.
#include "KipEdits.h"
#include "KipGrid.h"
#include "QmCgrkCx_b.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmHelp.h"
#include "QmLSCkCx_b.h"
#include "QmModalProbe.h"
#include "QmOpenWindow.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmReportPreview.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>

// Tests the purchase-receipt and counter-sale query windows against a database that fill() seeds,
// with the clock fixed at 2024.06.20 10:15. Most tests start from the kind's opening conditions
// plus "name=value" changes made by conditions(). They then open the window through OpenList and
// either set Conditions and call RefreshData, or drive the condition dialog with runDialog. The
// list query puts a total row at record 1 and the bills from record 2 on, and totalRow and
// billRows read those as display text. Registering QmBillCxId as a metatype lets it serve as a
// data-driven test column.
Q_DECLARE_METATYPE(QmBillCxId)

namespace {

// A user and buyer name that contains an apostrophe; tests use it to show such a name is bound as
// a value and still matches its own bills.
const QString QuotedName = QStringLiteral("欧阳'明");

// Pins the clock to 2024.06.20, so the opening period runs from 2024.06.01 to 2024.06.20 in every
// expected clause and total below.
void fixToday()
{
    SetQmClock([] { return QDateTime(QDate(2024, 6, 20), QTime(10, 15)); });
}

void user(const char *code, const QString &name)
{
    // Both values are bound, so names such as QuotedName are stored exactly as given.
    QmExec("INSERT INTO QmUser (FUserCode, FUserName) VALUES (?, ?)", {QString::fromLatin1(code), name});
}

void purchase(const char *id, const char *date, const char *how, const char *vender, int lines, double sl,
              double gje, double lse, const QString &buyer, const char *op, const char *state, const char *note = "")
{
    // The ids and dates are Latin-1 while the method, vender, operator, state and note are UTF-8;
    // the buyer arrives as a QString already.
    QmExec("INSERT INTO T2_Cgrkd (DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State, BeiZhu) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {QString::fromLatin1(id), QString::fromLatin1(date), QString::fromUtf8(how), QString::fromUtf8(vender),
            lines, sl, gje, lse, buyer, QString::fromUtf8(op), QString::fromUtf8(state), QString::fromUtf8(note)});
}

// The retail list shows GjeSum as the received amount and LseSum as the retail amount, so their
// difference is the discount column Yhe.
void sale(const char *id, const char *date, const char *method, int lines, double sl, double received, double retail,
          const char *cashier, const char *kind)
{
    // Djfs and State are fixed in the statement, and the cashier fills both CGY and czy, so a
    // cashier condition and an operator condition match the same person here.
    QmExec("INSERT INTO T2_YpLsCk (DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State, KhXz) "
           "VALUES (?, ?, '零售出库', ?, ?, ?, ?, ?, ?, ?, '登帐', ?)",
           {QString::fromLatin1(id), QString::fromLatin1(date), QString::fromUtf8(method), lines, sl, received,
            retail, QString::fromUtf8(cashier), QString::fromUtf8(cashier), QString::fromUtf8(kind)});
}

// Six purchase receipts (May and June: posted, a draft, one marked for
// posting, a reversal, one by a buyer whose name holds a quote) and four
// counter sales of both customer kinds.
void fill()
{
    // Repeats the clock setting so that fill() also holds when it is called outside a test slot.
    fixToday();
    user("0001", QStringLiteral("管理员"));
    user("0002", QStringLiteral("张明"));
    user("0003", QStringLiteral("李芳"));
    user("0004", QuotedName);
    user("0005", QStringLiteral("王会计"));
    user("0006", QStringLiteral("王丽"));
    // Only this receipt and the LS2024052001 sale fall in May, so they appear only when a test
    // moves the first date back to 2024.05.01.
    purchase("CG2024052001", "2024.05.20", "采购入库", "国药控股湖北有限公司", 3, 30, 450, 620, "张明", "管理员", "登帐");
    purchase("CG2024060301", "2024.06.03", "采购入库", "九州通医药集团股份有限公司", 2, 12, 180.5, 260, "李芳",
             "王会计", "草稿", "样品待验收");
    purchase("CG2024061001", "2024.06.10", "采购入库", "国药控股湖北有限公司", 4, 55, 820, 1130.4, "张明", "管理员",
             "登帐");
    // The reversal has negative sums; its difference is -25.6 - (-17) = -8.60, which shows that a
    // bill's difference may be negative.
    purchase("CG2024061501", "2024.06.15", "采购冲红", "国药控股湖北有限公司", 1, -2, -17, -25.6, "张明", "管理员",
             "登帐", "退货冲红");
    purchase("CG2024061801", "2024.06.18", "采购入库", "华润医药商业集团有限公司", 2, 8, 96, 140, "李芳", "王会计",
             "待核");
    purchase("CG2024061901", "2024.06.19", "采购入库", "华润医药商业集团有限公司", 2, 10, 260, 380, QuotedName,
             "管理员", "登帐", "夏季备货");
    sale("LS2024052001", "2024.05.20", "现金", 2, 3, 23.8, 23.8, "王丽", "零散客户");
    sale("LS2024060501", "2024.06.05", "医保卡", 2, 3, 43.92, 48.8, "王丽", "会员客户");
    sale("LS2024060502", "2024.06.05", "现金", 2, 4, 25.5, 25.5, "陈静", "零散客户");
    // With nothing received, the difference is the whole 5.50; LS2024060502, by contrast, has
    // equal amounts and shows an empty difference.
    sale("LS2024061201", "2024.06.12", "微信", 1, 1, 0, 5.5, "赵六", "会员客户");
}

// The opening conditions with "name=value" changes.
QmBillCxConditions conditions(QmBillCxId id, const QStringList &changes)
{
    // Starts from the kind's opening conditions, so a field no change names keeps its opening
    // value, for example the posted-only state of the purchase list.
    QmBillCxConditions c = QmBillCxOpening(QmBillCxKindOf(id));
    for (const QString &change : changes) {
        const QString name = change.section(u'=', 0, 0);
        // section(u'=', 1) keeps everything after the first '=', so a value may itself contain
        // '='.
        const QString value = change.section(u'=', 1);
        if (name == "first")
            c.first = value;
        else if (name == "last")
            c.last = value;
        else if (name == "lowest")
            c.lowest = value.toDouble();
        else if (name == "highest")
            c.highest = value.toDouble();
        else if (name == "firstBill")
            c.firstBill = value;
        else if (name == "lastBill")
            c.lastBill = value;
        else if (name == "person")
            c.person = value;
        else if (name == "operator")
            c.operatorName = value;
        else if (name == "kind")
            c.kind = value;
        else
            qFatal("unknown condition %s", qPrintable(name));
    }
    return c;
}

// Picks the purchase or the retail window from the id; each test then reaches it through w-> or
// w.w.
struct OpenList : QmOpenWindow<TFrmQmBillCx>
{
    explicit OpenList(QmBillCxId id)
    {
        if (id == QmBillCxId::Cgrk)
            open<TFrmQmcgrkCx_b>();
        else
            open<TFrmQmLSCkCx_b>();
    }
};

// The total row as "count|SlSum|GjeSum|LseSum|Yhe" and each bill as
// "DjID|Yhe", as shown.
QString totalRow(const TQmQuery *list)
{
    // Record 1 is the total row, where DjID holds "合 计:" and the Djrq column holds the bill count;
    // with no bills the cells read "0||||".
    QStringList cells;
    for (const char *f : {"Djrq", "SlSum", "GjeSum", "LseSum", "Yhe"})
        cells << list->FieldByName(QString::fromLatin1(f))->DisplayTextAt(1);
    return cells.join(u'|');
}

QStringList billRows(const TQmQuery *list)
{
    QStringList rows;
    // Records are numbered from 1 and record 1 is the total row, so bills start at 2; a difference
    // of zero displays as an empty cell, as in "LS2024060502|".
    for (int recNo = 2; recNo <= list->RecordCount(); ++recNo)
        rows << list->FieldByName("DjID")->DisplayTextAt(recNo) + u'|' + list->FieldByName("Yhe")->DisplayTextAt(recNo);
    return rows;
}

// Runs the condition dialog of w: fill changes the dialog's controls, then
// "确认" or "取消" closes it.
void runDialog(TFrmQmBillCx *w, const std::function<void(TFrmQmBillCxCond *)> &fill, bool confirm = true)
{
    // seen proves that triggering the filter action opened a modal dialog at all; without it, a
    // missing dialog would let the test pass silently.
    bool seen = false;
    // The handler is registered before the trigger because the dialog is modal and the trigger
    // returns only after the handler has clicked a button.
    OnNextModal(w, [&](QDialog *d) {
        auto *dialog = qobject_cast<TFrmQmBillCxCond *>(d);
        QVERIFY(dialog);
        seen = true;
        fill(dialog);
        (confirm ? dialog->BtnOk : dialog->BtnCancel)->click();
    });
    w->ActFilter->trigger();
    QVERIFY(seen);
}

} // namespace

class TstBillQueries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Each test starts from the fixed clock, and cleanup hands back an empty function so later
        // code sees the normal clock.
        fixToday();
    }
    void cleanup() { SetQmClock({}); }

    // Each condition adds its part, in a fixed order, with its value bound.
    void whereClause_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        using enum QmBillCxId;
        // Opening values: the first of the fixed month and the fixed day.
        const QString jun1 = "2024.06.01", today = "2024.06.20";
        QTest::newRow("purchase opening: posted only") << Cgrk << QStringList{}
            << "(Djrq between ? and ?) and (State=?)" << QVariantList{jun1, today, "登帐"};
        QTest::newRow("retail opening: every kind") << LsCk << QStringList{} << "(Djrq between ? and ?)"
                                                    << QVariantList{jun1, today};
        // When both dates are equal, the between part turns into a single equality with one bound
        // value; kind=全部 drops the state part.
        QTest::newRow("equal dates") << Cgrk << QStringList{"first=2024.06.10", "last=2024.06.10", "kind=全部"}
                                     << "(Djrq=?)" << QVariantList{"2024.06.10"};
        // Parts always follow this order, whatever the order of the changes: dates, bill-number
        // bounds, person, operator, state or kind, then the amount bounds.
        QTest::newRow("every part, in order")
            << Cgrk
            << QStringList{"firstBill=CG2024060", "lastBill=CG2024069", "person=张明", "operator=管理员",
                           "kind=待核", "lowest=100", "highest=900"}
            << "(Djrq between ? and ?) and (DjID>=?) and (DjID<=?) and (Cgy=?) and (Czy=?) and (State=?)"
               " and (GjeSum>=?) and (GjeSum<=?)"
            << QVariantList{jun1, today, "CG2024060", "CG2024069", "张明", "管理员", "待核", 100.0, 900.0};
        // For retail, the kind condition filters on khxz, the customer kind, instead of State.
        QTest::newRow("retail customer kind") << LsCk << QStringList{"kind=会员客户"}
                                              << "(Djrq between ? and ?) and (khxz=?)"
                                              << QVariantList{jun1, today, "会员客户"};
        // An amount of 0 means no bound on that side, so neither GjeSum part appears.
        QTest::newRow("amount 0 sets no bound") << LsCk << QStringList{"lowest=0", "highest=0"}
                                                << "(Djrq between ? and ?)" << QVariantList{jun1, today};
        // A highest of 0 leaves the upper side open, so a lowest of 500 is still a valid single
        // bound.
        QTest::newRow("lowest above a highest of 0") << LsCk << QStringList{"lowest=500"}
                                                     << "(Djrq between ? and ?) and (GjeSum>=?)"
                                                     << QVariantList{jun1, today, 500.0};
        // Only exactly 0 is treated as "no bound"; -20.5 is bound as given.
        QTest::newRow("a negative amount is a bound") << LsCk << QStringList{"lowest=-20.5"}
                                                      << "(Djrq between ? and ?) and (GjeSum>=?)"
                                                      << QVariantList{jun1, today, -20.5};
        // The apostrophe stays inside the bound value and never becomes part of the SQL text.
        QTest::newRow("a quote stays a value") << LsCk << QStringList{"person=" + QuotedName}
                                               << "(Djrq between ? and ?) and (Cgy=?)"
                                               << QVariantList{jun1, today, QuotedName};
    }
    void whereClause()
    {
        QFETCH(QmBillCxId, kind);
        QFETCH(QStringList, changes);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        const QmTjWhere where = QmBillCxWhere(QmBillCxKindOf(kind), conditions(kind, changes));
        QCOMPARE(where.sql, sql);
        QCOMPARE(where.params, params);
        // The statement uses the clause twice: the total row and the bills.
        const QmTjWhere statement = QmBillCxStatement(QmBillCxKindOf(kind), where);
        QCOMPARE(statement.sql.count(sql), 2);
        QCOMPARE(statement.params, params + params);
    }

    void answerCheck_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("warning");
        using enum QmBillCxId;
        // QmBillCxCheck returns an empty string for an answer it accepts and the warning text
        // otherwise.
        QTest::newRow("sound") << Cgrk << QStringList{"lowest=100", "highest=900"} << "";
        QTest::newRow("equal dates") << Cgrk << QStringList{"first=2024.06.20"} << "";
        // Changing only first to 2024.06.21 puts it after the opening last date of 2024.06.20; the
        // purchase and retail kinds use different warning texts.
        QTest::newRow("purchase, first date after the last") << Cgrk << QStringList{"first=2024.06.21"}
                                                             << "采购日期期间错误!";
        QTest::newRow("retail, first date after the last") << LsCk << QStringList{"last=2024.05.31"}
                                                           << "入院日期期间错误!";
        QTest::newRow("purchase, lowest above highest") << Cgrk << QStringList{"lowest=900", "highest=100"}
                                                        << "金额范围输入错误!";
        QTest::newRow("retail, lowest above highest") << LsCk << QStringList{"lowest=50", "highest=-10"}
                                                      << "金额支付范围输入错误!";
        // A highest of 0 is no bound, so no amount warning is raised even though 50 > 0.
        QTest::newRow("lowest above a highest of 0") << LsCk << QStringList{"lowest=50"} << "";
        // When both the period and the amounts are wrong, only the period warning is returned.
        QTest::newRow("the period is told first") << Cgrk
            << QStringList{"first=2024.07.01", "lowest=900", "highest=100"} << "采购日期期间错误!";
    }
    void answerCheck()
    {
        QFETCH(QmBillCxId, kind);
        QFETCH(QStringList, changes);
        QFETCH(QString, warning);
        QCOMPARE(QmBillCxCheck(QmBillCxKindOf(kind), conditions(kind, changes)), warning);
    }

    // What the list shows for each condition: the total row first (the
    // number of bills, the sums, their difference), then the bills by
    // number descending with their own difference.
    void listed_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("bills");
        using enum QmBillCxId;
        const QString may1 = "first=2024.05.01";
        const QString all = "kind=全部";
        // The five June receipts in descending bill number, with difference = LseSum - GjeSum,
        // e.g. 1130.40 - 820.00 = 310.40 for CG2024061001.
        const QStringList june{"CG2024061901|120.00", "CG2024061801|44.00", "CG2024061501|-8.60",
                               "CG2024061001|310.40", "CG2024060301|79.50"};
        // The posted June receipts are 061001, 061501 and 061901: quantities 55 - 2 + 10 = 63,
        // amounts 820 - 17 + 260 = 1063, retail 1130.4 - 25.6 + 380 = 1484.8, and difference
        // 1484.80 - 1063.00 = 421.80.
        QTest::newRow("purchase opening: posted receipts of the month") << Cgrk << QStringList{}
            << "3|63.00|1063.00|1484.80|421.80"
            << QStringList{"CG2024061901|120.00", "CG2024061501|-8.60", "CG2024061001|310.40"};
        QTest::newRow("every state") << Cgrk << QStringList{all} << "5|83.00|1339.50|1884.80|545.30" << june;
        QTest::newRow("drafts") << Cgrk << QStringList{"kind=草稿"} << "1|12.00|180.50|260.00|79.50"
                                << QStringList{"CG2024060301|79.50"};
        QTest::newRow("one day") << Cgrk << QStringList{"first=2024.06.10", "last=2024.06.10"}
                                 << "1|55.00|820.00|1130.40|310.40" << QStringList{"CG2024061001|310.40"};
        // Bill numbers compare as strings: every June id from CG2024061001 up is >= "CG2024061",
        // while CG2024060301 and the May receipt are below it.
        QTest::newRow("bill numbers from a prefix") << Cgrk << QStringList{may1, all, "firstBill=CG2024061"}
            << "4|71.00|1159.00|1624.80|465.80" << june.mid(0, 4);
        // CG2024060301 lies between "CG202406" and "CG2024061"; CG2024061001 is longer than
        // "CG2024061" with the same start, so it sorts above it and is left out.
        QTest::newRow("bill numbers of a month") << Cgrk
            << QStringList{may1, all, "firstBill=CG202406", "lastBill=CG2024061"} << "1|12.00|180.50|260.00|79.50"
            << QStringList{"CG2024060301|79.50"};
        QTest::newRow("buyer") << Cgrk << QStringList{all, "person=李芳"} << "2|20.00|276.50|400.00|123.50"
                               << QStringList{"CG2024061801|44.00", "CG2024060301|79.50"};
        // With first=2024.05.01, the posted May receipt joins the three June ones: quantities 30 +
        // 63 = 93 and difference 170.00 + 421.80 = 591.80.
        QTest::newRow("operator over two months") << Cgrk << QStringList{may1, "operator=管理员"}
            << "4|93.00|1513.00|2104.80|591.80"
            << QStringList{"CG2024061901|120.00", "CG2024061501|-8.60", "CG2024061001|310.40", "CG2024052001|170.00"};
        QTest::newRow("a buyer whose name holds a quote") << Cgrk << QStringList{"person=" + QuotedName}
            << "1|10.00|260.00|380.00|120.00" << QStringList{"CG2024061901|120.00"};
        QTest::newRow("amount range") << Cgrk << QStringList{all, "lowest=100", "highest=300"}
            << "2|22.00|440.50|640.00|199.50" << QStringList{"CG2024061901|120.00", "CG2024060301|79.50"};
        // Amounts of at least 200 with no upper bound: 820.00 and 260.00 qualify, while 180.50 and
        // 96.00 do not.
        QTest::newRow("lowest above a highest of 0") << Cgrk << QStringList{all, "lowest=200"}
            << "2|65.00|1080.00|1510.40|430.40" << QStringList{"CG2024061901|120.00", "CG2024061001|310.40"};
        // -17 is below -10, so the reversal drops out and the other four June receipts remain.
        QTest::newRow("a negative lowest leaves the reversal out") << Cgrk << QStringList{all, "lowest=-10"}
            << "4|85.00|1356.50|1910.40|553.90"
            << QStringList{"CG2024061901|120.00", "CG2024061801|44.00", "CG2024061001|310.40", "CG2024060301|79.50"};
        // Amounts up to 100 take 96 and -17: quantities 8 - 2 = 6 and difference 44.00 - 8.60 =
        // 35.40.
        QTest::newRow("highest alone") << Cgrk << QStringList{all, "highest=100"} << "2|6.00|79.00|114.40|35.40"
                                       << QStringList{"CG2024061801|44.00", "CG2024061501|-8.60"};
        // The text is bound as a bill-number value. It begins with an apostrophe, which sorts
        // below "C", so every CG number is greater than it.
        const QString injected = "' union select FUserCode,FUserName,1,1,1,1,1,1,1,1,1,1 from QmUser --";
        // As an upper bound, the text matches nothing, leaving only the empty total row "0||||"
        // and no bills.
        QTest::newRow("a statement typed as the last bill number") << Cgrk << QStringList{all, "lastBill=" + injected}
                                                                   << "0||||" << QStringList{};
        // As a lower bound, the text is passed by every receipt, so the result equals the
        // unfiltered "every state" row.
        QTest::newRow("a statement typed as the first bill number") << Cgrk << QStringList{all, "firstBill=" + injected}
                                                                    << "5|83.00|1339.50|1884.80|545.30" << june;
        // The retail opening has no kind condition, so all three June sales appear: received 43.92
        // + 25.50 + 0 = 69.42, retail 48.8 + 25.5 + 5.5 = 79.80, difference 10.38.
        QTest::newRow("retail opening: every kind") << LsCk << QStringList{} << "3|8.00|69.42|79.80|10.38"
            << QStringList{"LS2024061201|5.50", "LS2024060502|", "LS2024060501|4.88"};
        QTest::newRow("member sales") << LsCk << QStringList{"kind=会员客户"} << "2|4.00|43.92|54.30|10.38"
                                      << QStringList{"LS2024061201|5.50", "LS2024060501|4.88"};
        // The cashier condition matches CGY, which sale() fills with the cashier; both of 王丽's
        // sales are found, and the May cash sale shows an empty difference.
        QTest::newRow("cashier over two months") << LsCk << QStringList{may1, "person=王丽"}
            << "2|6.00|67.72|72.60|4.88" << QStringList{"LS2024060501|4.88", "LS2024052001|"};
        // The amount range applies to GjeSum, the received amount, so only the 25.50 sale lies
        // within 20 to 30.
        QTest::newRow("received amount range") << LsCk << QStringList{"lowest=20", "highest=30"}
                                               << "1|4.00|25.50|25.50|" << QStringList{"LS2024060502|"};
    }
    void listed()
    {
        QFETCH(QmBillCxId, kind);
        QFETCH(QStringList, changes);
        QFETCH(QString, total);
        QFETCH(QStringList, bills);
        // The fixture is created before fill(), so the seeded rows and the window live for this
        // test only.
        QmTestFixture fx;
        fill();
        OpenList w(kind);
        // Setting Conditions directly bypasses the dialog and its check; RefreshData alone runs
        // the query.
        w->Conditions = conditions(kind, changes);
        w->RefreshData();
        QVERIFY(w->qryBill->Active());
        QCOMPARE(w->qryBill->FieldByName("DjID")->DisplayTextAt(1), QString("合 计:"));
        QCOMPARE(totalRow(w->qryBill), total);
        QCOMPARE(billRows(w->qryBill), bills);
        // A query that succeeds must also leave nothing in the error log.
        QVERIFY(errorLogLines().isEmpty());
    }

    // The purchase list opens on this month's posted receipts, the retail
    // list on this month's sales of both kinds.
    void opening_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::addColumn<QStringList>("texts");   // objectName, caption, title
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("captions");
        // Three bills plus the total row for each kind's opening conditions.
        QTest::addColumn<int>("rows");
        QTest::newRow("purchase") << QmBillCxId::Cgrk
            << QStringList{"FrmQmcgrkCx_b", "采购单据查询", "  按明细采购情况统计表"} << "登帐"
            << QStringList{"单据号", "单据日期", "单据方式", "供应商", "笔数", "总数量", "实收额", "预售额", "利润额",
                           "销售员", "操作员", "单据状态", "备注"}
            << 4;
        QTest::newRow("retail") << QmBillCxId::LsCk
            << QStringList{"FrmQmLSCkCx_b", "零售单据查询", "  按明细零售情况统计表"} << "全部"
            << QStringList{"单据号", "单据日期", "单据方式", "结算方式", "笔数", "总数量", "零售额", "实收额", "优惠额",
                           "销售员", "操作员", "客户性质", "备注"}
            << 4;
    }
    void opening()
    {
        QFETCH(QmBillCxId, kind);
        QFETCH(QStringList, texts);
        QFETCH(QString, state);
        QFETCH(QStringList, captions);
        QFETCH(int, rows);
        QmTestFixture fx;
        fill();
        // lbhospname and the operator label show the current user's code and name, so both are set
        // before the window opens.
        CurUserCode = "0001";
        CurUserName = "管理员";
        OpenList w(kind);
        // Window identity as objectName, window title and the title panel text, in that order; the
        // title text keeps its two leading spaces.
        QCOMPARE((QStringList{w->objectName(), w->windowTitle(), w->pltitle->text()}), texts);
        QCOMPARE(w->pltitle->objectName(), QString("pltitle"));
        QCOMPARE(w->Conditions.first, QString("2024.06.01"));
        QCOMPARE(w->Conditions.last, QString("2024.06.20"));
        // The purchase list opens on posted receipts ("登帐") and the retail list on every kind
        // ("全部").
        QCOMPARE(w->Conditions.kind, state);
        QCOMPARE(w->Conditions.person, QString("全部"));
        QCOMPARE(w->Conditions.operatorName, QString("全部"));
        QCOMPARE(w->lbhospname->text(), QString("0001 管理员"));
        QCOMPARE(w->Frame->lboper->text(), QString("制表：0001 管理员"));
        QCOMPARE(w->Frame->lbDate->text(), QString("日期：2024.06.20"));
        QCOMPARE(w->lbDatest_ed->text(), QString("查询期间：2024.06.01 至 2024.06.20"));
        QCOMPARE(w->qryBill->RecordCount(), rows);
        QStringList shown;
        for (int i = 0; i < w->Sgbill->Columns()->Count(); ++i)
            shown << w->Sgbill->Columns()->Items(i)->Caption();
        QCOMPARE(shown, captions);
        const auto align = [&w](int column) { return w->Sgbill->Columns()->Items(column)->BodyAlign(); };
        // 笔数 is right-justified although its field is a string, as the field-kind checks below
        // confirm.
        QCOMPARE(align(4), taRightJustify);   // 笔数, a text field
        QCOMPARE(align(9), taCenter);
        QCOMPARE(align(11), taCenter);
        QCOMPARE(w->qryBill->FieldByName("PenNum")->Kind(), TQmFieldKind::String);
        QCOMPARE(w->qryBill->FieldByName("Djrq")->Kind(), TQmFieldKind::String);
        // The tool bar: 打印功能, 打印预览, 过滤, 退出.
        QList<QAction *> tools = w->Frame->ToolBar->actions();
        QVERIFY(!tools.contains(w->Frame->ActPrintDesign));
        QCOMPARE(tools.indexOf(w->ActFilter), tools.indexOf(w->Frame->ActShowPrint) + 1);
        QCOMPARE(tools.indexOf(w->Frame->ActExit), tools.indexOf(w->ActFilter) + 1);
    }

    // The dialog starts from the list's conditions; a name no longer among
    // the users shows, and is confirmed as, "全部".
    void dialogStartsFromTheList_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::addColumn<QString>("storedKind");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("purchase") << QmBillCxId::Cgrk << "待核" << QStringList{"全部", "草稿", "待核", "登帐"}
                                  << QStringList{"采购日期:", "采购单据号:", "采购员:", "采购金额:", "单据状态:"};
        QTest::newRow("retail") << QmBillCxId::LsCk << "会员客户" << QStringList{"全部", "零散客户", "会员客户"}
                                << QStringList{"结算日期:", "零售单据号:", "销售员:", "实收金额:", "客户性质:"};
    }
    void dialogStartsFromTheList()
    {
        QFETCH(QmBillCxId, kind);
        QFETCH(QString, storedKind);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, labels);
        QmTestFixture fx;
        fill();
        OpenList w(kind);
        // "离职员工" is not among the seeded users, so the buyer combo cannot show it; 王会计 is a seeded
        // user and is selected as the operator.
        w->Conditions = conditions(kind, {"first=2024.05.01", "last=2024.06.19", "lowest=10", "highest=2000",
                                          "firstBill=CG2024", "lastBill=CG2025", "person=离职员工",
                                          "operator=王会计", "kind=" + storedKind});
        runDialog(w.w, [&](TFrmQmBillCxCond *d) {
            QCOMPARE(d->windowTitle(), QString("查询条件"));
            QCOMPARE(d->objectName(), QString::fromLatin1(QmBillCxKindOf(kind).dialogName));
            QStringList users;
            for (int i = 0; i < d->CbCgy->count(); ++i)
                users << d->CbCgy->itemText(i);
            // The combo lists "全部" first and then the users in the order fill() inserted them; the
            // operator combo holds the same number of entries.
            QCOMPARE(users, (QStringList{"全部", "管理员", "张明", "李芳", QuotedName, "王会计", "王丽"}));
            QCOMPARE(d->cbCzy->count(), users.size());
            QStringList shownKinds;
            for (int i = 0; i < d->CBKhxz->count(); ++i)
                shownKinds << d->CBKhxz->itemText(i);
            QCOMPARE(shownKinds, kinds);
            QCOMPARE(d->CbCgy->currentText(), QString("全部"));
            QCOMPARE(d->cbCzy->currentText(), QString("王会计"));
            QCOMPARE(d->CBKhxz->currentText(), storedKind);
            QCOMPARE(d->eddatest->Value(), QString("2024.05.01"));
            QCOMPARE(d->eddateed->Value(), QString("2024.06.19"));
            QCOMPARE(d->edfndpayst->Value(), 10.0);
            QCOMPARE(d->edfndpayed->Value(), 2000.0);
            // The lowest-amount editor shows no decimals, yet keeps the stored value 10.0.
            QCOMPARE(d->edfndpayst->Dec(), 0u);
            QCOMPARE(d->edhospcode_a->text(), QString("CG2024"));
            QCOMPARE(d->edhospcode_b->text(), QString("CG2025"));
            QStringList shownLabels;
            // Labels ending with ':' are gathered in child order, skipping "操作员:", so the five
            // per-kind labels can be compared.
            for (QLabel *label : d->findChildren<QLabel *>())
                if (label->text().endsWith(u':') && label->text() != "操作员:")
                    shownLabels << label->text();
            QCOMPARE(shownLabels, labels);
        });
        // Confirming writes the dialog's shown "全部" back, which replaces the stored name that is
        // no longer a user.
        QCOMPARE(w->Conditions.person, QString("全部"));
        QCOMPARE(w->Conditions.operatorName, QString("王会计"));
    }

    // A sound answer is kept (bill numbers trimmed) and listed at once,
    // with the period above the list; a name holding a quote lists that
    // person's bills.
    void confirmingLists()
    {
        QmTestFixture fx;
        fill();
        OpenList w(QmBillCxId::Cgrk);
        runDialog(w.w, [](TFrmQmBillCxCond *d) {
            d->eddatest->SetValue("2024.05.01");
            // Bill numbers typed with surrounding spaces are kept trimmed, as the next check and
            // the second dialog show.
            d->edhospcode_a->setText("  CG2024 ");
            d->CbCgy->setCurrentText(QuotedName);
            d->CBKhxz->setCurrentText("全部");
        });
        QCOMPARE(w->Conditions.firstBill, QString("CG2024"));
        QCOMPARE(w->Conditions.person, QuotedName);
        QCOMPARE(w->Conditions.kind, QString("全部"));
        // From May on with every state, only CG2024061901 carries QuotedName as buyer.
        QCOMPARE(billRows(w->qryBill), QStringList{"CG2024061901|120.00"});
        QCOMPARE(w->lbDatest_ed->text(), QString("查询期间：2024.05.01 至 2024.06.20"));
        // The second dialog starts from what the first one kept; index 0 is "全部", and the single
        // day 2024.06.18 then leaves only the receipt awaiting posting.
        runDialog(w.w, [](TFrmQmBillCxCond *d) {
            QCOMPARE(d->CbCgy->currentText(), QuotedName);
            QCOMPARE(d->edhospcode_a->text(), QString("CG2024"));
            d->CbCgy->setCurrentIndex(0);
            d->eddatest->SetValue("2024.06.18");
            d->eddateed->SetValue("2024.06.18");
        });
        QCOMPARE(billRows(w->qryBill), QStringList{"CG2024061801|44.00"});
        QCOMPARE(w->lbDatest_ed->text(), QString("查询期间：2024.06.18 至 2024.06.18"));
        QVERIFY(errorLogLines().isEmpty());
    }

    // A rejected answer: the warning, the list as it was, the answer kept
    // for the next dialog.
    void warningsKeepTheList_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::addColumn<QString>("first");
        // Amounts are given as ints and compared as doubles against the kept conditions.
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::addColumn<QString>("warning");
        // A lowest and highest of 0 set no amount bound, so these rows trigger only the period
        // warning.
        QTest::newRow("purchase period") << QmBillCxId::Cgrk << "2024.06.21" << 0 << 0 << "采购日期期间错误!";
        QTest::newRow("purchase amounts") << QmBillCxId::Cgrk << "2024.06.01" << 900 << 100 << "金额范围输入错误!";
        QTest::newRow("retail period") << QmBillCxId::LsCk << "2024.06.21" << 0 << 0 << "入院日期期间错误!";
        QTest::newRow("retail amounts") << QmBillCxId::LsCk << "2024.06.01" << 50 << 10 << "金额支付范围输入错误!";
    }
    void warningsKeepTheList()
    {
        QFETCH(QmBillCxId, kind);
        QFETCH(QString, first);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        QFETCH(QString, warning);
        QmTestFixture fx;
        fill();
        // QmScriptedMessages records the warning in place of showing it, so the test can read it
        // back.
        QmScriptedMessages messages;
        OpenList w(kind);
        // The opening list is captured before the dialog so it can be compared unchanged after the
        // rejected answer.
        const QStringList before = billRows(w->qryBill);
        QVERIFY(!before.isEmpty());
        runDialog(w.w, [&](TFrmQmBillCxCond *d) {
            d->eddatest->SetValue(first);
            d->edfndpayst->SetValue(lowest);
            d->edfndpayed->SetValue(highest);
        });
        QCOMPARE(messages.texts(QmMsgKind::Warning), QStringList{warning});
        QCOMPARE(billRows(w->qryBill), before);
        QCOMPARE(w->lbDatest_ed->text(), QString("查询期间：2024.06.01 至 2024.06.20"));
        // The rejected answer is still stored in Conditions, even though neither the list nor the
        // period label was refreshed from it.
        QCOMPARE(w->Conditions.first, first);
        QCOMPARE(w->Conditions.lowest, double(lowest));
        QCOMPARE(w->Conditions.highest, double(highest));
        // A second dialog proves the rejected values come back; it is cancelled so nothing is
        // checked or listed again.
        runDialog(
            w.w,
            [&](TFrmQmBillCxCond *d) {
                QCOMPARE(d->eddatest->Value(), first);
                QCOMPARE(d->edfndpayst->Value(), double(lowest));
            },
            false);
    }

    void cancellingKeepsBoth()
    {
        QmTestFixture fx;
        fill();
        QmScriptedMessages messages;
        OpenList w(QmBillCxId::LsCk);
        // The conditions and rows are taken before the dialog so the cancel can be shown to change
        // neither.
        const QmBillCxConditions before = w->Conditions;
        const QStringList rows = billRows(w->qryBill);
        runDialog(
            w.w,
            [](TFrmQmBillCxCond *d) {
                d->eddatest->SetValue("2024.05.01");
                d->CBKhxz->setCurrentText("会员客户");
                d->edhospcode_b->setText("LS2024060");
            },
            false);
        QVERIFY(w->Conditions == before);
        QCOMPARE(billRows(w->qryBill), rows);
        // Cancelling raises no message at all, even with a changed period and kind.
        QVERIFY(messages.texts().isEmpty());
    }

    // Preview hands the list, total row and differences included, to the
    // grid report under the alias; design opens the grid templates.
    void printsThroughTheGridReport_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::addColumn<QString>("printId");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("firstDifference");
        QTest::newRow("purchase") << QmBillCxId::Cgrk << "8030" << "采购情况统计表" << "421.80";
        QTest::newRow("retail") << QmBillCxId::LsCk << "802" << "零售情况统计表" << "10.38";
    }
    void printsThroughTheGridReport()
    {
        QFETCH(QmBillCxId, kind);
        QFETCH(QString, printId);
        QFETCH(QString, alias);
        QFETCH(QString, firstDifference);
        QmTestFixture fx;
        fill();
        // host is created before the window so that the preview's grid report data can be read
        // from it after printing.
        TFrmQmPrint host;
        OpenList w(kind);
        // Moving to record 3 before printing lets the test check that printing restores the record
        // position.
        w->qryBill->SetRecNo(3);
        QString pageText;
        // Only a report preview dialog is read; its page texts are collected before it closes.
        OnNextModal(w.w, [&](QDialog *d) {
            if (auto *preview = qobject_cast<TFrmQmReportPreview *>(d))
                for (const QmReportPage &page : preview->Document().pages)
                    pageText += page.plainText();
        });
        w->Frame->ActShowPrint->trigger();
        // The printed pages include the total row and its difference: 421.80 for purchases and
        // 10.38 for retail.
        QVERIFY2(pageText.contains("合 计:"), qPrintable(pageText));
        QVERIFY(pageText.contains(firstDifference));
        const QmReportData data = host.GridReportData();
        const QmReportDataSet *list = data.find(alias);
        QVERIFY(list);
        // The report data set holds every record of the list, total row included, and its row 0 is
        // that total row.
        QCOMPARE(list->rowCount(), w->qryBill->RecordCount());
        QCOMPARE(list->text(0, list->fieldIndex("Yhe")), firstDifference);
        QCOMPARE(w->qryBill->RecNo(), 3);
        // After printing, the list is back at record 3 with its controls enabled.
        QVERIFY(!w->qryBill->ControlsDisabled());

        // The design action is not on the tool bar, so the test triggers it directly and reads the
        // print id and grid flag it opened.
        const QmShownPrintMode modes = PrintModeOpenedBy(w.w, w->Frame->ActPrintDesign);
        QCOMPARE(modes.printId, printId);
        QVERIFY(modes.grid);
    }

    // Column widths come back at the next opening.
    void widthsOutliveTheWindow()
    {
        QmTestFixture fx;
        fill();
        {
            OpenList w(QmBillCxId::Cgrk);
            w->Sgbill->Columns()->Items(3)->setWidth(260);
        }
        OpenList w(QmBillCxId::Cgrk);
        QCOMPARE(w->Sgbill->Columns()->Items(3)->Width(), 260);
    }

    void f1ShowsTheWindowsHelp_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::addColumn<QString>("helpId");
        QTest::addColumn<QString>("title");
        QTest::newRow("purchase") << QmBillCxId::Cgrk << "103" << "采购入库单查询";
        QTest::newRow("retail") << QmBillCxId::LsCk << "110" << "按销售明细零售情况统计表";
    }
    void f1ShowsTheWindowsHelp()
    {
        QFETCH(QmBillCxId, kind);
        QFETCH(QString, helpId);
        QFETCH(QString, title);
        QmTestFixture fx;
        OpenList w(kind);
        // F1 on the grid opens the window's help page, whose text must contain the window's help
        // title.
        const QString page = HelpPageOfF1(w->Sgbill);
        QVERIFY2(page.contains(title), qPrintable(page));
        // Exactly one QmHelp row is expected for this code and title pair.
        QCOMPARE(row("select count(*) from QmHelp where FCode=? and FType=?", {helpId, title}), QVariantList{1});
    }

    // Pictures (with QM_SHOT_DIR): both lists over a month of bills, and
    // both condition dialogs.
    void pictures_data()
    {
        QTest::addColumn<QmBillCxId>("kind");
        QTest::newRow("TFrmQmcgrkCx_b") << QmBillCxId::Cgrk;
        QTest::newRow("TFrmQmLSCkCx_b") << QmBillCxId::LsCk;
    }
    void pictures()
    {
        QFETCH(QmBillCxId, kind);
        QmTestFixture fx;
        fill();
        // The picture data adds to fill(): for each day from 1 to 19, two sales, and on odd days
        // one posted receipt, giving 38 sales and 10 receipts in June.
        static const char *const venders[] = {"国药控股湖北有限公司", "九州通医药集团股份有限公司",
                                              "华润医药商业集团有限公司", "上海医药分销控股有限公司"};
        static const char *const methods[] = {"现金", "微信", "支付宝", "医保卡"};
        static const char *const people[] = {"王丽", "陈静", "赵六", "刘洋"};
        for (int day = 1; day <= 19; ++day) {
            const QByteArray d = QByteArray::number(day).rightJustified(2, '0');
            const QByteArray date = QByteArray("2024.06.") + d;
            for (int n = 1; n <= 2; ++n) {
                // The id is the date, "000" and the sale number, e.g. LS202406070002 for day 7,
                // sale 2, with retail 18.5 * 7 + 7 * 2 = 143.5.
                const QByteArray id = "LS202406" + d + "000" + QByteArray::number(n);
                const double retail = 18.5 * day + 7 * n;
                sale(id.constData(), date.constData(), methods[(day + n) % 4], 1 + day % 4,
                     2 + day % 5, day % 3 ? retail : retail * 0.95, retail, people[(day + n) % 4],
                     day % 3 ? "零散客户" : "会员客户");
            }
            if (day % 2) {
                const QByteArray id = "CG202406" + d + "0001";
                purchase(id.constData(), date.constData(), "采购入库", venders[day % 4], 2 + day % 6,
                         20 + day, 60.0 * day + 35, 88.0 * day + 52, day % 3 ? "张明" : "李芳", "管理员", "登帐",
                         day % 5 ? "" : "首营品种");
            }
        }
        CurUserCode = "0001";
        CurUserName = "管理员";
        OpenList w(kind);
        // More than eight records ensures the picture shows a filled list, not just the opening
        // bills.
        QVERIFY(w->qryBill->RecordCount() > 8);
        SaveShot(w.w, QTest::currentDataTag());
        runDialog(
            w.w,
            [&](TFrmQmBillCxCond *d) {
                d->edhospcode_a->setText(kind == QmBillCxId::Cgrk ? "CG2024060" : "LS2024060");
                d->edfndpayst->SetValue(100);
                // The dialog is shown and waited for before saving the picture, so it is drawn on
                // screen when the picture is taken.
                d->show();
                QVERIFY(QTest::qWaitForWindowExposed(d));
                // The picture name drops the first three characters of the dialog name and puts
                // "TFrm" in front.
                SaveShot(d, QString(QmBillCxKindOf(kind).dialogName).mid(3).prepend("TFrm"));
            },
            false);
    }
};

QTEST_MAIN(TstBillQueries)
#include "tst_billqueries.moc"
