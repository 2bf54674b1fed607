// The current-stock window: every batch listed (negative stock, products gone
// from the catalogue), sorted by product, the double titles, the totals as
// shown, the find box that only locates, the tool band at the first paint,
// printing through report 201, and a picture.
#include "KipDBNavigator.h"
#include "KipFindBox.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmListFrame.h"
#include "QmModalProbe.h"
#include "QmOpenWindow.h"
#include "QmPrint.h"
#include "QmReportPreview.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmStockList.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmYpQryKc.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>

#include <algorithm>

namespace {

void product(int id, const char *name, const char *spec, const char *unit)
{
    QmExec("INSERT INTO QmSpjk (Fspid, Fspmc, Fspgg, Fspdw, FSplb) VALUES (?, ?, ?, ?, '西药')",
           {id, QString::fromUtf8(name), QString::fromUtf8(spec), QString::fromUtf8(unit)});
}

void batch(int spid, const char *ph, double cbj, double lsj, double kcsl, const char *expiry = "2026.05.31")
{
    QmExec("INSERT INTO T3_Spk (SPID, PH, Cbj, Lsj, Kcsl, Rksl, Cksl, Jzsl, XqText) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
           {spid, QString::fromLatin1(ph), cbj, lsj, kcsl, kcsl > 0 ? kcsl + 2 : 0, kcsl > 0 ? 2.0 : -kcsl,
            QString::fromLatin1(expiry)});
}

// A pharmacy's stock: two batches of one product entered apart, a batch sold
// below zero, one at zero, and a batch of a product no longer in the catalogue.
void fill()
{
    product(1003, "板蓝根颗粒", "10g*20袋", "袋");
    product(1001, "阿莫西林胶囊", "0.25g*24粒", "盒");
    product(1002, "复方甘草片", "100片", "瓶");
    batch(1003, "BL2310", 9.8, 14.5, 12);
    batch(1001, "AM2402", 12.35, 18.6, 40);
    batch(1002, "FG2311", 3.2, 5.5, -3);
    batch(1001, "AM2312", 12.1, 18.6, 6);
    batch(1002, "FG2401", 3.25, 5.5, 0);
    batch(1099, "XX2201", 7, 10, 5);
}

struct OpenStock : QmOpenWindow<TFrmYpQryKc>
{
    OpenStock() { open<TFrmYpQryKc>(); }
};

QStringList column(TQmDataSet *list, const char *field)
{
    QStringList values;
    for (int recNo = 1; recNo <= list->RecordCount(); ++recNo)
        values << list->FieldByName(QString::fromLatin1(field))->DisplayTextAt(recNo);
    return values;
}

QString totalsOf(TFrmYpQryKc *w)
{
    return w->zcb->text() + u'|' + w->lje->text() + u'|' + w->lre->text();
}

} // namespace

class TstStockQuery : public QObject
{
    Q_OBJECT

private slots:
    void init() { vnAnimateForm = false; }

    // Every batch, sorted by product (batches of one product together), with
    // the make-up columns, formats and the product columns of a gone product empty.
    void listsEveryBatch()
    {
        QmTestFixture fx;
        fill();
        OpenStock w;
        TQmQuery *list = w->QryYpKc;
        QCOMPARE(list->RecordCount(), 6);
        QCOMPARE(column(list, "Fspid"), QStringList({"", "1001", "1001", "1002", "1002", "1003"}));
        QCOMPARE(column(list, "Ph"), QStringList({"XX2201", "AM2402", "AM2312", "FG2311", "FG2401", "BL2310"}));
        QCOMPARE(column(list, "Fspmc").first(), QString());
        QCOMPARE(column(list, "Kcsl"), QStringList({"5", "40", "6", "-3", "0", "12"}));
        QCOMPARE(column(list, "Cbj")[1], QString("12.350"));
        QCOMPARE(column(list, "Cbe")[1], QString("494.0"));
        QCOMPARE(column(list, "Lse")[3], QString("-16.5"));
        QCOMPARE(column(list, "Cksl")[3], QString("3.0"));
        QCOMPARE(list->RecNo(), 1);
        QCOMPARE(w->windowTitle(), QString("动态库存查询"));
        QVERIFY(errorLogLines().isEmpty());
    }

    // 21 columns, the hidden ones, alignments and the three double titles.
    void columnsAndDoubleTitles()
    {
        QmTestFixture fx;
        OpenStock w;
        TKipColumns *cols = w->SgYpKc->Columns();
        QCOMPARE(cols->Count(), 21);
        QStringList hidden, groups;
        for (int i = 0; i < cols->Count(); ++i) {
            TKipColumn *c = cols->Items(i);
            if (!c->Visible())
                hidden << c->FieldName();
            if (c->ColumnFlag() != cfSingle)
                groups << c->FieldName() + u':' + c->AuxCaption() + u':' + QString::number(int(c->ColumnFlag()));
        }
        QCOMPARE(hidden, QStringList({"Fszm", "Fpym", "Fwbm", "Fspnm", "FSplb"}));
        const QString start = QString::number(int(cfStart)), aux = QString::number(int(cfAux));
        QCOMPARE(groups, QStringList({"Cbj:成本:" + start, "Cbe:成本:" + aux, "Lsj:零售:" + start,
                                      "Lse:零售:" + aux, "Jzsl:库存组成:" + start, "RkSL:库存组成:" + aux,
                                      "Cksl:库存组成:" + aux, "QtSl:库存组成:" + aux, "SYSl:库存组成:" + aux}));
        QCOMPARE(cols->Items(0)->BodyAlign(), taCenter);
        QCOMPARE(cols->Items(14)->FieldName(), QString("Ph"));
        QCOMPARE(cols->Items(14)->BodyAlign(), taRightJustify);
        QVERIFY(w->SgYpKc->ReadOnly());
    }

    // The totals as shown: two decimals at most, no thousands separators, the
    // profit from the two texts.
    void totals_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("retail");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty stock") << -1.0 << -1.0 << "0|0|0";
        QTest::newRow("rounded") << 1234.567 << 2000.0 << "1234.57|2000|765.43";
        QTest::newRow("large profit") << 0.0 << 1234567.8 << "0|1234567.8|1234567.8";
        QTest::newRow("loss") << 10.2 << 8.0 << "10.2|8|-2.2";
    }
    void totals()
    {
        QFETCH(double, cost);
        QFETCH(double, retail);
        QFETCH(QString, shown);
        QmTestFixture fx;
        if (cost >= 0) {
            product(1, "维生素C片", "0.1g*100片", "瓶");
            batch(1, "A", cost, retail, 1);
        }
        OpenStock w;
        QCOMPARE(totalsOf(w.w), shown);
    }

    // The totals summed from the loaded rows are those the SUM statements
    // over the list give.
    void rowSumsMatchSqlSums()
    {
        QmTestFixture fx;
        fill();
        for (int i = 0; i < 40; ++i)
            batch(1000 + i % 5, qPrintable(QString("P%1").arg(i)), 0.1 * i + 0.0333, 0.17 * i + 0.05, 1.5 * i - 7);
        OpenStock w;
        const QmStockTotals sums =
            StockTotalsText(GetFieldCurr("select sum(Cbe) from (" + StockListSql() + ")"),
                            GetFieldCurr("select sum(Lse) from (" + StockListSql() + ")"));
        QCOMPARE(totalsOf(w.w), sums.cost + u'|' + sums.retail + u'|' + sums.profit);
        QVERIFY(w->zcb->text() != "0");
    }

    // A stock longer than the first page: the window shows its first rows at
    // once and the totals only once the rest has come in while the event loop
    // ran; they are then those of the whole list, which is sorted as a whole.
    void longStockShowsItsTotalsOnceWhole()
    {
        QmTestFixture fx;
        const int rows = TQmQuery::ListFirstPageRows * 3;
        {
            QmTransaction transaction;
            for (int id = 4301; id <= 5000; ++id)
                product(id, "复方板蓝根颗粒", "10g*20袋", "袋");
            for (int i = 0; i < rows; ++i)
                batch(5000 - i % 700, qPrintable(QString("L%1").arg(i)), 1.25 + i % 7, 2.5 + i % 11, 1 + i % 3);
            transaction.commit();
        }
        OpenStock w;
        TQmQuery *list = w->QryYpKc;
        if (list->Loading()) {
            QVERIFY(list->RecordCount() < rows);
            QCOMPARE(totalsOf(w.w), QStringLiteral("0|0|0"));
        }
        QTRY_VERIFY(!list->Loading());
        QCOMPARE(list->RecordCount(), rows);
        const QmStockTotals sums =
            StockTotalsText(GetFieldCurr("select sum(Cbe) from (" + StockListSql() + ")"),
                            GetFieldCurr("select sum(Lse) from (" + StockListSql() + ")"));
        QCOMPARE(totalsOf(w.w), sums.cost + u'|' + sums.retail + u'|' + sums.profit);
        const QStringList ids = column(list, "Fspid");
        QCOMPARE(ids.first(), QStringLiteral("4301"));
        QCOMPARE(ids.last(), QStringLiteral("5000"));
        QVERIFY(std::is_sorted(ids.begin(), ids.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); }));
        QCOMPARE(list->RecNo(), 1);
        QVERIFY(errorLogLines().isEmpty());
    }

    // Typing locates the first row whose field begins with the text; nothing
    // is filtered away.
    void findLocatesOnly()
    {
        QmTestFixture fx;
        fill();
        OpenStock w;
        QVERIFY(!w->FindBox->FilterMode());
        QVERIFY(w->CbField->count() >= 21);
        const int ph = w->CbField->findText("批号");
        QVERIFY(ph >= 0);
        w->CbField->setCurrentIndex(ph);
        w->EdFindText->setText("FG24");
        QCOMPARE(w->QryYpKc->FieldByName("Ph")->AsString(), QString("FG2401"));
        QCOMPARE(w->QryYpKc->RecordCount(), 6);
        w->EdFindText->setText("ZZ");
        QCOMPARE(w->QryYpKc->FieldByName("Ph")->AsString(), QString("FG2401"));
        QCOMPARE(w->QryYpKc->RecordCount(), 6);
    }

    // The tool band waits for the first paint.
    void toolBandShowsAtFirstPaint()
    {
        QmTestFixture fx;
        auto *w = TFrmQmModal::Create<QmPrepared<TFrmYpQryKc>>();
        w->PrepareShow();
        QVERIFY(w->CoolBar1->isHidden());
        w->resize(1280, 800);
        w->show();
        QTRY_VERIFY(w->CoolBar1->isVisible());
        QVERIFY(w->Frame->ToolBar->isVisible());
        QVERIFY(w->DBNext->isVisible());
        w->close();
    }

    // Without a default template: the information box, nothing handed over,
    // the row kept. With one: the list in its order under "商品动态库存".
    void printsThroughReport201()
    {
        QmTestFixture fx;
        fill();
        TFrmQmPrint host;
        {
            QmExec("UPDATE QmPrintMode SET Flag='N' WHERE PrintID='201'");
            OpenStock w;
            w->QryYpKc->SetRecNo(4);
            QmScriptedMessages messages;
            w->Frame->ActPrint->trigger();
            w->Frame->ActShowPrint->trigger();
            QCOMPARE(messages.texts(), QStringList({NoDefaultPrintMessage, NoDefaultPrintMessage}));
            QCOMPARE(w->QryYpKc->RecNo(), 4);
            QVERIFY(!w->QryYpKc->ControlsDisabled());
            QVERIFY(!host.GridReportData().find("商品动态库存"));
        }
        QmExec("UPDATE QmPrintMode SET Flag='Y' WHERE PrintID='201'");
        OpenStock w;
        w->QryYpKc->SetRecNo(3);
        bool previewed = false;
        OnNextModal(w.w, [&](QDialog *d) { previewed = qobject_cast<TFrmQmReportPreview *>(d) != nullptr; });
        w->Frame->ActShowPrint->trigger();
        QVERIFY(previewed);
        const QmReportData gridData = host.GridReportData();
        const QmReportDataSet *list = gridData.find("商品动态库存");
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 6);
        QCOMPARE(list->text(1, list->fieldIndex("Ph")), QString("AM2402"));
        QCOMPARE(w->QryYpKc->RecNo(), 3);
        const QmShownPrintMode modes = PrintModeOpenedBy(w.w, w->Frame->ActPrintDesign);
        QCOMPARE(modes.printId, QString("201"));
        QVERIFY(modes.grid);
    }

    // F1, the tool bar's buttons, and widths that outlive the window.
    void helpButtonsAndLayout()
    {
        QmTestFixture fx;
        {
            OpenStock w;
            const QString page = HelpPageOfF1(w->SgYpKc);
            QVERIFY2(page.contains("动态库存查询"), qPrintable(page));
            QCOMPARE(row("select count(*) from QmHelp where FCode='109' and FType='动态库存查询'"), QVariantList{1});
            const QList<QAction *> tools = w->Frame->ToolBar->actions();
            QVERIFY(!tools.contains(w->Frame->ActPrintDesign));
            QVERIFY(tools.contains(w->Frame->ActShowPrint));
            QCOMPARE(w->Frame->ActExit->text(), QString("退出(&X)"));
            w->SgYpKc->Columns()->Items(5)->setWidth(260);
        }
        OpenStock w;
        QCOMPARE(w->SgYpKc->Columns()->Items(5)->Width(), 260);
    }

    // Picture (with QM_SHOT_DIR): a pharmacy's stock with its totals.
    void picture()
    {
        QmTestFixture fx;
        static const char *const names[][3] = {
            {"阿莫西林胶囊", "0.25g*24粒", "盒"}, {"复方甘草片", "100片", "瓶"},
            {"板蓝根颗粒", "10g*20袋", "袋"},     {"维生素C片", "0.1g*100片", "瓶"},
            {"藿香正气水", "10ml*10支", "盒"},    {"布洛芬缓释胶囊", "0.3g*20粒", "盒"},
            {"头孢克肟分散片", "0.1g*6片", "盒"}, {"感冒灵颗粒", "10g*9袋", "盒"},
            {"氯雷他定片", "10mg*6片", "盒"},     {"蒙脱石散", "3g*10袋", "盒"}};
        for (int i = 0; i < 10; ++i) {
            product(1001 + i, names[i][0], names[i][1], names[i][2]);
            for (int b = 0; b < 1 + i % 3; ++b)
                batch(1001 + i, qPrintable(QString("B2024%1%2").arg(i + 1, 2, 10, QChar('0')).arg(b)),
                      3.5 + i * 2.15 + b * 0.1, 5.8 + i * 3.05, 12 + (i * 7 + b * 5) % 60 - (i == 4 ? 20 : 0),
                      qPrintable(QString("2026.%1.28").arg(1 + (i + b) % 12, 2, 10, QChar('0'))));
        }
        OpenStock w;
        QVERIFY(w->QryYpKc->RecordCount() > 15);
        SaveShot(w.w, "TFrmYpQryKc");
    }
};

QTEST_MAIN(TstStockQuery)
#include "tst_stockquery.moc"
