// Reversals within what the reversed bill received: the copy takes what is
// left, a line written into a reversal and the posting of reversals are held
// to it, a reversal is never reversed, and a database of an earlier version
// opens and posts. Then the same through the entry windows, two of them on one
// bill, with a second connection standing in for another workstation.
#include "QmBillEntryTestKit.h"
#include "QmBillLine.h"
#include "QmBillModal.h"
#include "QmDmMain.h"
#include "QmOtherWorkstation.h"
#include "QmPosting.h"
#include "QmReversal.h"
#include "QmSave.h"
#include "QmSchema.h"
#include "QmSqliteStatement.h"
#include "QmTestRows.h"

#include <sqlite3.h>

namespace {

const QString Receipt = QStringLiteral("RK202405180001");

// "batch:quantity" per line, ";" between lines; products by their batch in
// the fixture: B240301 (1), G2405 (2), K2311 (3), anything else product 1.
struct LineSpec
{
    qint64 spid;
    QString name;
    QString ph;
    double sl;
};

QList<LineSpec> parseLines(const QString &spec)
{
    QList<LineSpec> lines;
    for (const QString &l : spec.split(u';', Qt::SkipEmptyParts)) {
        const QString ph = l.section(u':', 0, 0);
        const QString upper = ph.toUpper();
        const qint64 spid = upper == "G2405" ? 2 : upper == "K2311" ? 3 : 1;
        const QString name = spid == 2 ? "复方甘草片" : spid == 3 ? "板蓝根颗粒" : "阿莫西林胶囊";
        lines << LineSpec{spid, name, ph, l.section(u':', 1, 1).toDouble()};
    }
    return lines;
}

// A bill of the kind with its lines at purchase price 2.5 and retail price 4;
// source names the bill a reversal reverses, state "" stores no master row.
void storeBill(QmBillKindId kind, const QString &no, const QString &state, const QString &lines,
               const QString &source = {}, const QString &djfs = {})
{
    const QmBillKind &k = BillKind(kind);
    int xh = 0;
    for (const LineSpec &l : parseLines(lines)) {
        QmExec(QString("INSERT INTO %1(DjID, xh, SPID, Fspmc, SL, Gjj, Gje, Lsj, Lse, PH, XqText, YDjID) "
                       "VALUES(?, ?, ?, ?, ?, 2.5, ?, 4, ?, ?, '2026.03.31', ?)")
                   .arg(k.lineTable),
               {no, ++xh, l.spid, l.name, l.sl, l.sl * 2.5, l.sl * 4, l.ph,
                source.isEmpty() ? QVariant() : QVariant(source)});
    }
    if (state.isEmpty())
        return;
    const QString text = !djfs.isEmpty() ? djfs : source.isEmpty() ? k.billText : k.reversalText;
    QmExec(QString("INSERT INTO %1(DjID, Djrq, Djfs, Vender, State) VALUES(?, '2024.05.18', ?, '九州通', ?)")
               .arg(k.masterTable),
           {no, text, state});
}

// "batch:quantity:amount:retail amount" of the bill's lines in their order.
QString linesOf(QmBillKindId kind, const QString &no)
{
    QStringList out;
    QSqlQuery q = QmExec(QString("SELECT PH, SL, Gje, Lse FROM %1 WHERE DjID=? ORDER BY rowid")
                             .arg(BillKind(kind).lineTable),
                         {no});
    while (q.next())
        out << QStringList{q.value(0).toString(), VariantToText(q.value(1)), VariantToText(q.value(2)),
                           VariantToText(q.value(3))}
                   .join(u':');
    return out.join(u';');
}

QString stockOf(qint64 spid, const QString &ph)
{
    return VariantToText(row("SELECT Kcsl FROM T3_Spk WHERE SPID=? AND PH=?", {spid, ph}).value(0));
}

QString stateOf(QmBillKindId kind, const QString &no)
{
    return row(QString("SELECT State FROM %1 WHERE DjID=?").arg(BillKind(kind).masterTable), {no}).value(0).toString();
}

// The lines query of a bill as the entry window holds it.
void openLines(TQmQuery &lines, QmBillKindId kind, const QString &no)
{
    lines.SetSQL(QString("Select * from %1 where Djid=?").arg(BillKind(kind).lineTable), {no});
    lines.Open();
}

QmBillLine lineOf(qint64 spid, const QString &name, const QString &ph, double sl)
{
    QmBillLine l;
    l.spid = QString::number(spid);
    l.spmc = name;
    l.sl = sl;
    l.gjj = Currency::fromInt(2);
    l.ph = ph;
    return l;
}

} // namespace

Q_DECLARE_METATYPE(QmBillKindId)

class TstReversal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- the copy ---------------------------------------------------------------

    // A receipt of 10 reversed by 4 and then by 6 has nothing left: the copy
    // takes what earlier reversals (saved ones, in any state) did not return.
    void copyTakesWhatIsLeft_data()
    {
        QTest::addColumn<QmBillKindId>("kind");
        QTest::addColumn<QString>("source");     // the posted bill's lines
        QTest::addColumn<QString>("earlier");    // earlier reversals: "state|lines" separated by "/"
        QTest::addColumn<QString>("copied");     // "batch:SL:Gje:Lse;...", or the refusal
        QTest::newRow("receipt of 10, nothing returned yet") << Cgrk << "B240301:10" << "" << "B240301:-10:-25:-40";
        QTest::newRow("4 returned and posted") << Cgrk << "B240301:10" << "登帐|B240301:-4" << "B240301:-6:-15:-24";
        QTest::newRow("4 and 6 returned: nothing left")
            << Cgrk << "B240301:10" << "登帐|B240301:-4/登帐|B240301:-6" << "已全部退回";
        QTest::newRow("a draft counts") << Cgrk << "B240301:10" << "草稿|B240301:-4" << "B240301:-6:-15:-24";
        QTest::newRow("a bill marked for posting counts")
            << Czd << "B240301:10" << "待核|B240301:-7" << "B240301:-3:-7.5:-12";
        QTest::newRow("lines copied but never saved do not count")
            << Cgrk << "B240301:10" << "|B240301:-10" << "B240301:-10:-25:-40";
        QTest::newRow("one batch on two lines: the first returned first")
            << Cgrk << "B240301:6;K2311:2;b240301:4" << "登帐|B240301:-7" << "K2311:-2:-5:-8;b240301:-3:-7.5:-12";
        QTest::newRow("the other batches in full")
            << YpBs << "B240301:10;G2405:5" << "草稿|B240301:-10" << "G2405:-5:-12.5:-20";
        QTest::newRow("a fractional rest") << Cgrk << "B240301:2.5" << "登帐|B240301:-0.3" << "B240301:-2.2:-5.5:-8.8";
        QTest::newRow("a bill that itself returned 3")
            << Cgrk << "B240301:-3" << "" << "B240301:3:7.5:12";
        QTest::newRow("a return of 3 taken back once") << Cgrk << "B240301:-3" << "登帐|B240301:3" << "已全部退回";
    }
    void copyTakesWhatIsLeft()
    {
        QFETCH(QmBillKindId, kind);
        QFETCH(QString, source);
        QFETCH(QString, earlier);
        QFETCH(QString, copied);
        Fixture fx;
        storeBill(kind, Receipt, BillStatePosted, source);
        int n = 1;
        for (const QString &e : earlier.split(u'/', Qt::SkipEmptyParts))
            storeBill(kind, billNoOf(kind, ++n), e.section(u'|', 0, 0), e.section(u'|', 1), Receipt);
        const QString to = billNoOf(kind, 9);
        if (copied.startsWith(u'已')) {
            QVERIFY_THROWS_EXCEPTION(EQmError, CopyReversalLines(BillKind(kind), Receipt, to));
            try {
                CopyReversalLines(BillKind(kind), Receipt, to);
            } catch (const EQmError &e) {
                QCOMPARE(e.message(), QString("单据%1已全部退回，不能再撤销").arg(Receipt));
            }
            QCOMPARE(linesOf(kind, to), QString());
            QVERIFY(!HasReturnableLeft(BillKind(kind), Receipt));
        } else {
            QVERIFY(HasReturnableLeft(BillKind(kind), Receipt));
            const int n = int(copied.count(u';') + 1);
            QCOMPARE(CopyReversalLines(BillKind(kind), Receipt, to), n);
            QCOMPARE(linesOf(kind, to), copied);
            // Numbered 1..n, each naming the bill it reverses.
            QCOMPARE(row(QString("SELECT group_concat(xh, ','), sum(YDjID = ?) FROM %1 WHERE DjID=?")
                             .arg(BillKind(kind).lineTable),
                         {Receipt, to}),
                     (QVariantList{n == 1 ? "1" : "1,2", n}));
            QCOMPARE(ReversalSource(BillKind(kind), to), Receipt);
        }
        QVERIFY(!InTransaction());
    }

    // Only a posted bill that is no reversal is reversed.
    void onlyPostedBillsAreReversed_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("djfs");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a posted reversal") << "登帐" << "" << "RK202405010001" << "是采购退回单，不能再撤销";
        QTest::newRow("a reversal of an earlier version")
            << "登帐" << "采购退回单" << "" << "是采购退回单，不能再撤销";
        QTest::newRow("a draft") << "草稿" << "" << "" << "不是已登帐的采购入库单";
        QTest::newRow("no bill at all") << "" << "" << "" << "不是已登帐的采购入库单";
    }
    void onlyPostedBillsAreReversed()
    {
        QFETCH(QString, state);
        QFETCH(QString, djfs);
        QFETCH(QString, source);
        QFETCH(QString, refusal);
        Fixture fx;
        if (!source.isEmpty())
            storeBill(Cgrk, source, BillStatePosted, "B240301:10");
        storeBill(Cgrk, Receipt, state, "B240301:-10", source, djfs);
        try {
            CopyReversalLines(BillKind(Cgrk), Receipt, billNoOf(Cgrk, 9));
            QFAIL("copied");
        } catch (const EQmError &e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
        QCOMPARE(linesOf(Cgrk, billNoOf(Cgrk, 9)), QString());
    }

    // ---- a line written into a reversal -------------------------------------------

    // Of a receipt of 10, 4 went back by a posted reversal; the reversal being
    // entered holds the copied -6. What it may return more is 6 less what
    // another workstation saved meanwhile.
    void lineWriteHeldToWhatIsLeft_data()
    {
        QTest::addColumn<QString>("change");    // "edit" the copied line, "add" a line
        QTest::addColumn<QString>("batch");
        QTest::addColumn<double>("sl");
        QTest::addColumn<QString>("elsewhere");  // saved meanwhile by another workstation
        QTest::addColumn<QString>("refusal");    // "" when written
        QTest::newRow("edited to -7 after -4") << "edit" << "B240301" << -7.0 << "" << "还可退回 6，本单退回 7";
        QTest::newRow("edited to -6") << "edit" << "B240301" << -6.0 << "" << "";
        QTest::newRow("edited to -2") << "edit" << "B240301" << -2.0 << "" << "";
        QTest::newRow("edited to -6 after 3 more saved elsewhere")
            << "edit" << "B240301" << -6.0 << "B240301:-3" << "还可退回 3，本单退回 6";
        QTest::newRow("edited to -3 after 3 more saved elsewhere") << "edit" << "B240301" << -3.0 << "B240301:-3" << "";
        QTest::newRow("a second line of the batch beyond it") << "add" << "b240301" << -1.0 << "" << "还可退回 6，本单退回 7";
        QTest::newRow("a line of a batch the bill never received")
            << "add" << "K2311" << -1.0 << "" << "批号“K2311”还可退回 0，本单退回 1";
        QTest::newRow("a line of a product deleted meanwhile") << "add" << "deleted" << -1.0 << ""
                                                               << "商品“维生素C片”（商品ID 4）已不在商品档案中";
    }
    void lineWriteHeldToWhatIsLeft()
    {
        QFETCH(QString, change);
        QFETCH(QString, batch);
        QFETCH(double, sl);
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        Fixture fx;
        storeBill(Cgrk, Receipt, BillStatePosted, "B240301:10");
        storeBill(Cgrk, billNoOf(Cgrk, 2), BillStatePosted, "B240301:-4", Receipt);
        const QString reversal = billNoOf(Cgrk, 3);
        QCOMPARE(CopyReversalLines(BillKind(Cgrk), Receipt, reversal), 1);
        if (!elsewhere.isEmpty()) {
            QmOtherWorkstation other;
            other.exec("INSERT INTO T2_CgrkdMx(DjID, xh, SPID, Fspmc, SL, PH, YDjID) VALUES(?, 1, 1, '阿莫西林胶囊', ?, ?, ?)",
                       {billNoOf(Cgrk, 4), parseLines(elsewhere).first().sl, "B240301", Receipt});
            other.exec("INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, State) VALUES(?, '2024.05.20', '采购退回单', '草稿')",
                       {billNoOf(Cgrk, 4)});
        }
        TQmQuery lines;
        openLines(lines, Cgrk, reversal);
        const QString before = linesOf(Cgrk, reversal);
        QmBillLine line = lineOf(1, "阿莫西林胶囊", batch, sl);
        if (batch == "K2311")
            line = lineOf(3, "板蓝根颗粒", batch, sl);
        else if (batch == "deleted") {
            line = lineOf(4, "维生素C片", "", sl);
            QmOtherWorkstation other;
            other.exec("DELETE FROM QmSpjk WHERE Fspid=4");
        }
        const QmLineWrite how = change == "edit" ? QmLineWrite::Update : QmLineWrite::Insert;
        if (refusal.isEmpty()) {
            WriteBillLine(BillKind(Cgrk), reversal, QmLinesOf::NewBill, lines, line, how);
            QVERIFY(linesOf(Cgrk, reversal).contains(QString(":%1:").arg(sl)));
            return;
        }
        try {
            WriteBillLine(BillKind(Cgrk), reversal, QmLinesOf::NewBill, lines, line, how);
            QFAIL("written");
        } catch (const EQmError &e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
            if (batch != "deleted")
                QVERIFY(e.message().startsWith(QString("退回数量超出原单据%1：商品“").arg(Receipt)));
        }
        // Nothing written; the query shows what the table holds.
        QCOMPARE(linesOf(Cgrk, reversal), before);
        QCOMPARE(lines.RecordCount(), 1);
        QCOMPARE(lines.State(), dsBrowse);
        QCOMPARE(lines.FieldByName("SL")->AsFloat(), -6.0);
        QVERIFY(!InTransaction());
    }

    // ---- posting ---------------------------------------------------------------------

    // Two drafts that together return more than the receipt received: the
    // save that posts both is refused at the second and posts neither; the
    // first alone posts, the second then alone is refused again.
    void postingHoldsTheReversalsTogether()
    {
        Fixture fx;
        QmScriptedMessages messages;
        storeBill(Cgrk, Receipt, BillStatePosted, "B240301:10");
        QmExec("UPDATE T3_Spk SET Kcsl=10, Rksl=10 WHERE SPID=1 AND PH='B240301'");
        const QString first = billNoOf(Cgrk, 2), second = billNoOf(Cgrk, 3);
        storeBill(Cgrk, first, BillStateMarked, "B240301:-6", Receipt);
        storeBill(Cgrk, second, BillStateMarked, "B240301:-6", Receipt);

        QVERIFY(!AuditSave(Cgrk, {second, first}, "采购入库单审核"));
        QCOMPARE(messages.texts(QmMsgKind::Warning),
                 QStringList{QString("操作不成功,存在原因：\n单据%1：退回数量超出原单据%2：商品“阿莫西林胶囊”（商品ID 1）"
                                     "批号“B240301”还可退回 4，本单退回 6")
                                 .arg(second, Receipt)});
        QCOMPARE(stateOf(Cgrk, first), BillStateMarked);
        QCOMPARE(stockOf(1, "B240301"), QString("10"));

        QCOMPARE(PostMarkedBills(Cgrk, {first}), QStringList{first});
        QCOMPARE(stockOf(1, "B240301"), QString("4"));
        QVERIFY_THROWS_EXCEPTION(EQmError, PostMarkedBills(Cgrk, {second}));
        QCOMPARE(stateOf(Cgrk, second), BillStateMarked);
        QCOMPARE(stockOf(1, "B240301"), QString("4"));
        // Cut down to what is left, it posts: the receipt is returned in full.
        QmExec("UPDATE T2_CgrkdMx SET SL=-4 WHERE DjID=?", {second});
        QCOMPARE(PostMarkedBills(Cgrk, {second}), QStringList{second});
        QCOMPARE(stockOf(1, "B240301"), QString("0"));
        QVERIFY(!HasReturnableLeft(BillKind(Cgrk), Receipt));
    }

    // A line whose product left the catalogue after it was written: the whole
    // save rolls back, naming bill and product; no stock row is made that a
    // later product could take over.
    void postingRefusesAProductGone()
    {
        Fixture fx;
        QmScriptedMessages messages;
        storeBill(Cgrk, billNoOf(Cgrk, 1), BillStateMarked, "B240301:5");
        QmExec("INSERT INTO T2_CgrkdMx(DjID, xh, SPID, Fspmc, SL, Gjj, Lsj, PH) "
               "VALUES(?, 1, 5, '感冒灵颗粒', 30, 9.8, 14.5, 'N2405')",
               {billNoOf(Cgrk, 2)});
        QmExec("INSERT INTO T2_Cgrkd(DjID, Djrq, State) VALUES(?, '2024.05.20', '待核')", {billNoOf(Cgrk, 2)});
        QmOtherWorkstation().exec("DELETE FROM QmSpjk WHERE Fspid=5");
        const QString before = snapshot({"SELECT * FROM T3_Spk ORDER BY SPID, PH", "SELECT * FROM QmSpjk ORDER BY Fspid"});

        QVERIFY(!AuditSave(Cgrk, {billNoOf(Cgrk, 1), billNoOf(Cgrk, 2)}, "采购入库单审核"));

        QCOMPARE(messages.texts(QmMsgKind::Warning),
                 QStringList{QString("操作不成功,存在原因：\n单据%1：商品“感冒灵颗粒”（商品ID 5）已不在商品档案中，不能登帐")
                                 .arg(billNoOf(Cgrk, 2))});
        QCOMPARE(snapshot({"SELECT * FROM T3_Spk ORDER BY SPID, PH", "SELECT * FROM QmSpjk ORDER BY Fspid"}), before);
        QCOMPARE(stateOf(Cgrk, billNoOf(Cgrk, 1)), BillStateMarked);
    }

    // ---- a database of an earlier version ---------------------------------------------

    // Its line tables lack the link: opening adds it, its own reversals (which
    // name no bill) post as before, and new ones are held to their bill.
    void earlierDatabaseOpensAndPosts()
    {
        QmTestFixture fx(false);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(fx.dbPath()).constData(), &db), SQLITE_OK);
        for (const char *t : {"T2_CgrkdMx", "T2_CzdMx", "T2_YpBsMx"}) {
            const QByteArray sql = QByteArray("DROP INDEX IX_") + t + "_YDjID; ALTER TABLE " + t + " DROP COLUMN YDjID";
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        QCOMPARE(MissingShippedSchema(db), QStringList());
        sqlite3_exec(db,
                     "INSERT INTO QmSpjk(Fspid, Fspmc) VALUES(1, '阿莫西林胶囊');"
                     "INSERT INTO T3_Spk(SPID, PH, Kcsl, Rksl) VALUES(1, 'B240301', 10, 10);"
                     "INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, State) VALUES('RK202405180001', '2024.05.18', '采购入库单', '登帐');"
                     "INSERT INTO T2_CgrkdMx(DjID, xh, SPID, Fspmc, SL, Gjj, Gje, Lsj, Lse, PH) "
                     "VALUES('RK202405180001', 1, 1, '阿莫西林胶囊', 10, 2.5, 25, 4, 40, 'B240301');"
                     "INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, State) VALUES('RK202405190001', '2024.05.19', '采购退回单', '待核');"
                     "INSERT INTO T2_CgrkdMx(DjID, xh, SPID, Fspmc, SL, Gjj, Lsj, PH) "
                     "VALUES('RK202405190001', 1, 1, '阿莫西林胶囊', -4, 2.5, 4, 'B240301');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);

        TFrmQmDmMain dm;
        QVERIFY(dm.Connected());
        QCOMPARE(fx.errors, QStringList());
        QCOMPARE(row("SELECT count(*) FROM pragma_table_info('T2_YpBsMx') WHERE name='YDjID'").value(0).toInt(), 1);
        QCOMPARE(row("SELECT count(*) FROM pragma_index_list('T2_CzdMx') WHERE name='IX_T2_CzdMx_YDjID'").value(0).toInt(), 1);

        QCOMPARE(PostMarkedBills(Cgrk, {"RK202405190001"}), QStringList{"RK202405190001"});
        QCOMPARE(stockOf(1, "B240301"), QString("6"));
        // The earlier reversal named no bill: the receipt still offers its 10.
        QCOMPARE(CopyReversalLines(BillKind(Cgrk), Receipt, "RK202405200009"), 1);
        QCOMPARE(linesOf(Cgrk, "RK202405200009"), QString("B240301:-10:-25:-40"));
    }

    // ---- through the entry windows ----------------------------------------------------------

    // Receipt of 10: reversed by 4 in one window, by 6 in another opened
    // meanwhile, and a third reversal is refused by the picker, which marks
    // the receipt as returned in full.
    void reversalsThroughTheWindows()
    {
        Fixture fx;
        QmScriptedMessages messages;
        storeBill(Cgrk, Receipt, BillStatePosted, "B240301:10");
        OpenEntry first(Cgrk);
        OpenEntry second(Cgrk);

        messages.answer(IdYes);   // 你要放弃当前单据吗？ of the empty new bill
        QVERIFY(reverse(first.w, "", 1));
        QCOMPARE(linesOf(Cgrk, first->BillNo()), QString("B240301:-10:-25:-40"));
        // The copy in the first window is not saved yet: the second copies
        // the whole receipt too.
        messages.answer(IdYes);
        QVERIFY(reverse(second.w, "", 1));
        QCOMPARE(linesOf(Cgrk, second->BillNo()), QString("B240301:-10:-25:-40"));

        QVERIFY(retypeQuantity(first.w, "-4"));
        QCOMPARE(linesOf(Cgrk, first->BillNo()), QString("B240301:-4:-10:-16"));
        const QString firstNo = first->BillNo();
        save(first.w);
        QCOMPARE(stateOf(Cgrk, firstNo), BillStateDraft);

        // 6 are left: the second window's -10 cannot be kept, -7 neither.
        QVERIFY(retypeQuantity(second.w, "-7"));
        QCOMPARE(messages.texts(QmMsgKind::Warning).last(),
                 QString("操作不成功,存在原因：\n退回数量超出原单据%1：商品“阿莫西林胶囊”（商品ID 1）批号“B240301”"
                         "还可退回 6，本单退回 7")
                     .arg(Receipt));
        QCOMPARE(linesOf(Cgrk, second->BillNo()), QString("B240301:-10:-25:-40"));
        QCOMPARE(second->QryCgrkMx->FieldByName("SL")->AsFloat(), -10.0);
        QVERIFY(retypeQuantity(second.w, "-6"));
        const QString secondNo = second->BillNo();
        save(second.w);
        QCOMPARE(linesOf(Cgrk, secondNo), QString("B240301:-6:-15:-24"));

        // Nothing is left: the picker says so and keeps the window's bill.
        QString mark;
        QVERIFY(!reverse(first.w, FullyReturnedMark, 0, &mark));
        QCOMPARE(mark, FullyReturnedMark);
        QCOMPARE(messages.texts(QmMsgKind::Info).last(), QString("单据%1已全部退回，不能再撤销").arg(Receipt));
        QCOMPARE(first->BillMode, BillModeNew);
        QCOMPARE(first->QryCgrkMx->RecordCount(), 0);
    }

private:
    // The reversal action of w through the picker: Receipt chosen by keys and
    // 单据撤销 clicked; the receipt's mark in the picker into mark. Answers
    // whether the window now holds a reversal of lines lines.
    static bool reverse(TestEntry *w, const QString &expectedMark, int lines, QString *mark = nullptr)
    {
        bool picked = false;
        QObject context;
        OnNextModal(&context, [&](QDialog *d) {
            auto *picker = qobject_cast<TFrmBillModal *>(d);
            if (!picker)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(picker));
            QCOMPARE(picker->QryCgrkd->FieldByName("DjID")->AsString(), Receipt);
            if (mark)
                *mark = picker->QryCgrkd->FieldByName(ReturnMarkField)->AsString();
            if (!expectedMark.isEmpty())
                QCOMPARE(picker->QryCgrkd->FieldByName(ReturnMarkField)->AsString(), expectedMark);
            QTest::mouseClick(picker->B5, Qt::LeftButton);
            picked = !picker->isVisible();
            if (picker->isVisible())
                QTest::keyClick(picker, Qt::Key_Escape);
        });
        w->ActCgrkCx->trigger();
        QCoreApplication::processEvents();
        return picked && w->BillMode == BillModeReversal && w->QryCgrkMx->RecordCount() == lines;
    }

    // Opens the line editor on the current line with 修改 and types the
    // quantity over the one shown, then confirms with 修改(&S).
    static bool retypeQuantity(TestEntry *w, const QString &quantity)
    {
        bool shown = false;
        QObject context;
        OnNextModal(&context, [&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmLineEd *>(d);
            if (!ed)
                return;
            shown = true;
            QVERIFY(QTest::qWaitForWindowExposed(ed));
            QCOMPARE(ed->focusWidget(), ed->Sl);
            QTest::keyClick(ed->Sl, Qt::Key_End);
            QTest::keyClick(ed->Sl, Qt::Key_Home, Qt::ShiftModifier);
            QTest::keyClicks(ed->Sl, quantity);
            QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
        });
        QTest::mouseClick(w->BtnMod, Qt::LeftButton);
        QCoreApplication::processEvents();
        return shown;
    }

    // Saves the bill with 保存不打印, the supplier typed by its short code
    // first (Tab takes its name).
    static void save(TestEntry *w)
    {
        QVERIFY(ActivateWindow(w));
        QTest::mouseClick(w->EdGhs, Qt::LeftButton);
        QTest::keyClicks(w->EdGhs, "JZT");
        QTest::keyClick(w->EdGhs, Qt::Key_Tab);
        QCOMPARE(w->EdGhs->text(), QString("九州通医药集团股份有限公司"));
        QObject context;
        OnNextModal(&context, [](QDialog *d) {
            if (auto *dialog = qobject_cast<TFrmQmSave *>(d))
                QTest::mouseClick(dialog->B1, Qt::LeftButton);
        });
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TstReversal)
#include "tst_reversal.moc"
