// The statistics windows driven through their widgets: the chart panel and
// chart type as the layout file keeps them, refreshing, print and preview
// through the banded report (also without a default template and with a
// failing print host), design, the closing rule of each family, F1, and
// pictures of all ten.
#include "KipEdits.h"
#include "KipGrid.h"
#include "QmCgrktjJsfs.h"
#include "QmCgrktjJx.h"
#include "QmCgrktjSplb.h"
#include "QmCgrktjXsy.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmHelp.h"
#include "QmLsCktjDjrq.h"
#include "QmLsCktjJsfs.h"
#include "QmLsCktjJx.h"
#include "QmLsCktjSplb.h"
#include "QmLsCktjXsy.h"
#include "QmLsCktkhxz.h"
#include "QmModalProbe.h"
#include "QmOpenWindow.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmReportPreview.h"
#include "QmScriptedMessages.h"
#include "QmScriptedPrinting.h"
#include "QmShot.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTjChartView.h"
#include "QmTjFixture.h"
#include "QmXml.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPieSeries>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QTextBrowser>
#include <QtTest>

Q_DECLARE_METATYPE(QmTjKindId)

namespace {

// A window with its preparation open to the tests; StoreOptions raises
// storeFailure when it is set.
class TestTj : public TFrmQmTjBase
{
public:
    explicit TestTj(QmTjKindId id) : TFrmQmTjBase(id) {}
    using TFrmQmTjBase::PrepareShow;
    QString storeFailure;

protected:
    void StoreOptions(TQmListFrame::LayoutOptions &options) const override
    {
        if (!storeFailure.isEmpty())
            throw EQmError(storeFailure);
        TFrmQmTjBase::StoreOptions(options);
    }
};

// Prepared and shown as its Show function does, but not modally; closed (the
// layout saved) and freed at the end of the scope unless the test closed it.
struct OpenTj
{
    TestTj *w = nullptr;
    explicit OpenTj(QmTjKindId id)
    {
        vnAnimateForm = false;
        w = TFrmQmModal::Create<TestTj>(id);
        w->PrepareShow();
        w->resize(1280, 800);
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("the statistics window was not shown");
        QCoreApplication::processEvents();
    }
    ~OpenTj()
    {
        if (w) {
            w->close();
            delete w;
        }
    }
    void close()
    {
        w->close();
        delete w;
        w = nullptr;
    }
    TestTj *operator->() const { return w; }
};

QString layoutPath(QmTjKindId id)
{
    return XmlPath + u'/' + QString::fromLatin1(QmTjKindOf(id).layoutFile);
}

QString layoutOption(QmTjKindId id, const QString &name)
{
    return LayoutFileOption(QString::fromLatin1(QmTjKindOf(id).layoutFile), name);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void clickImage1(TFrmQmTjBase *w)
{
    QTest::mouseClick(w->Image1, Qt::LeftButton);
}

QStringList listed(TFrmQmTjBase *w, const char *field)
{
    QStringList values;
    for (int recNo = 1; recNo <= w->qryBill->RecordCount(); ++recNo)
        values << w->qryBill->FieldByName(QString::fromLatin1(field))->DisplayTextAt(recNo);
    return values;
}

// More days of sales, so that pictures look like a month of trade.
void fillMonth()
{
    static const char *const methods[] = {"现金", "微信", "支付宝", "医保卡"};
    static const char *const cashiers[] = {"王丽", "陈静", "赵六", "刘洋"};
    for (int day = 1; day <= 19; ++day) {
        const QByteArray bill = "LS202406" + QByteArray::number(day).rightJustified(2, '0') + "9";
        const QByteArray date = "2024.06." + QByteArray::number(day).rightJustified(2, '0');
        tj::sale(bill.constData(), date.constData(), methods[day % 4], cashiers[day % 4],
                 day % 3 ? "零散客户" : "会员客户");
        for (int p = 1; p <= 4; ++p) {
            const double sl = 1 + (day * p) % 5;
            const double lse = sl * (8 + 3 * p + day % 7);
            tj::saleLine(bill.constData(), p, sl, lse * 0.68, lse, lse * (day % 3 ? 1.0 : 0.95));
        }
    }
    for (int day = 2; day <= 19; day += 3) {
        const QByteArray bill = "CG202406" + QByteArray::number(day).rightJustified(2, '0') + "9";
        const QByteArray date = "2024.06." + QByteArray::number(day).rightJustified(2, '0');
        tj::purchase(bill.constData(), date.constData(), day % 2 ? tj::Gk : tj::Jzt, day % 2 ? "李芳" : "张明",
                     "登帐");
        for (int p = 1; p <= 5; ++p)
            tj::purchaseLine(bill.constData(), p, 10 * p, 60.0 * p + day, 90.0 * p + day);
    }
}

} // namespace

class TstStatisticsWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        tj::fixToday();
    }
    void cleanup() { SetQmClock({}); }

    // A first opening (no layout file yet) lists this month up to today and
    // shows the bar chart of the list; the shipped file does the same.
    void firstOpeningShowsTheBarChart_data()
    {
        QTest::addColumn<bool>("shippedFile");
        QTest::newRow("new layout file") << false;
        QTest::newRow("shipped layout file") << true;
    }
    void firstOpeningShowsTheBarChart()
    {
        QFETCH(bool, shippedFile);
        QmTestFixture fx;
        tj::fill();
        TFrmQmPrint host;
        const QmTjKindId id = QmTjKindId::LsCktjXsy;
        if (!shippedFile)
            QVERIFY(QFile::remove(layoutPath(id)));
        OpenTj w(id);
        QCOMPARE(w->Billdatest->Value(), QString("2024.06.01"));
        QCOMPARE(w->Billdateed->Value(), QString("2024.06.20"));
        QCOMPARE(w->windowTitle(), QString("零售统计"));
        QCOMPARE(w->objectName(), QString("FrmQmLsCktjXsy"));
        QCOMPARE(w->Ptitle->text(), QString("按收费员销售情况汇总表"));
        QCOMPARE(w->Frame->lboper->text(), "制表：" + CurUserCode + " " + CurUserName);
        QCOMPARE(w->Frame->lbcheck->text(), QString("审核："));
        QCOMPARE(w->Frame->lbDate->text(), QString("日期：2024.06.20"));
        QCOMPARE(w->Frame->lbDatest_ed->text(), QString("查询期间：2024.06.01 至 2024.06.20"));
        QVERIFY(w->CbMode->isChecked());
        QVERIFY(w->PLPic->isVisible());
        QVERIFY(w->PLpicType->isVisible());
        QVERIFY(w->rg3->isChecked());
        const QmTjChartData &chart = w->DBC->Shown();
        QCOMPARE(chart.series, QmTjSeries::Bar);
        QCOMPARE(chart.title, QString("按收费员销售情况对比图"));
        QCOMPARE(chart.labels, (QStringList{"陈静", "赵六", "王丽"}));
        QCOMPARE(w->DBC->chart()->series(), QList<QAbstractSeries *>{w->DBC->Series1});
        QCOMPARE(w->DBC->Series1->count(), 3);   // a bar set, a colour, per row
        QCOMPARE(int(w->DBC->BarMarks().size()), 3);
        QCOMPARE(w->DBC->BarMarks()[2]->text(), QString("43.92"));
        QCOMPARE(w->Sgbill->Columns()->Count(), 6);
        QCOMPARE(w->Sgbill->Columns()->Items(3)->Caption(), QString("实收额"));
        QCOMPARE(w->qryBill->RecordCount(), 3);
    }

    // A totals chart keys its bars by the rows too: the row without a dosage
    // form (a product without one and a product gone from the catalogue)
    // keeps its bar, without a name, between the others.
    void totalsBarsFollowTheRows()
    {
        QmTestFixture fx;
        tj::fill();
        OpenTj w(QmTjKindId::LsCktjJx);
        const QStringList forms = listed(w.w, "FJx");
        QCOMPARE(forms.size(), 3);
        QVERIFY(forms.contains(QString()));
        TQmTjChartView *chart = w->DBC;
        QCOMPARE(chart->Shown().labels, forms);
        QCOMPARE(chart->BarCount(), 3);
        QCOMPARE(chart->chart()->axes(Qt::Horizontal).value(0)->property("count").toInt(), 3);
        QCOMPARE(chart->Series1->count(), 3);   // a bar set, a colour, per row
        QStringList names;
        for (const QGraphicsSimpleTextItem *label : chart->BarLabels())
            names << label->text();
        QCOMPARE(names, forms);
        QStringList marks;
        for (const QGraphicsSimpleTextItem *mark : chart->BarMarks())
            marks << mark->text();
        QCOMPARE(marks, chart->Shown().marks);
    }

    // A changed date lists nothing new until the picture is clicked; the
    // chart-type buttons refresh too.
    void refreshingIsAsked()
    {
        QmTestFixture fx;
        tj::fill();
        OpenTj w(QmTjKindId::LsCktjDjrq);
        QCOMPARE(listed(w.w, "Djrq"), (QStringList{"2024.06.05", "2024.06.12"}));
        w->Billdatest->SetValue("2024.05.01");
        QCOMPARE(w->qryBill->RecordCount(), 2);
        clickImage1(w.w);
        QCOMPARE(listed(w.w, "Djrq"), (QStringList{"2024.05.20", "2024.06.05", "2024.06.12"}));
        QCOMPARE(w->Frame->lbDatest_ed->text(), QString("查询期间：2024.05.01 至 2024.06.20"));
        w->Billdateed->SetValue("2024.05.31");
        w->rg4->click();
        QCOMPARE(listed(w.w, "Djrq"), QStringList{"2024.05.20"});
        QCOMPARE(w->DBC->Shown().series, QmTjSeries::Pie);
        QCOMPARE(w->DBC->chart()->series(), QList<QAbstractSeries *>{w->DBC->Series2});
        QCOMPARE(w->DBC->Series2->count(), 1);
        w->rg3->click();
        QCOMPARE(w->DBC->Shown().series, QmTjSeries::Bar);
    }

    // The chart box flips the panel; closing keeps what was chosen.
    void chartChoicesOutliveTheWindow()
    {
        QmTestFixture fx;
        tj::fill();
        const QmTjKindId id = QmTjKindId::CgrktjSplb;
        {
            OpenTj w(id);
            w->CbMode->click();
            QVERIFY(!w->CbMode->isChecked());
            QVERIFY(!w->PLPic->isVisible());
            QVERIFY(!w->PLpicType->isVisible());
            QCOMPARE(w->DBC->Shown().series, QmTjSeries::None);   // unbound
        }
        QCOMPARE(layoutOption(id, "modeshow"), QString("0"));
        QCOMPARE(layoutOption(id, "modetype"), QString("0"));
        {
            OpenTj w(id);
            QVERIFY(!w->CbMode->isChecked());
            QVERIFY(!w->PLPic->isVisible());
            QVERIFY(!w->PLpicType->isVisible());
            QCOMPARE(w->qryBill->RecordCount(), 4);   // the list is there all the same
            w->CbMode->click();
            QVERIFY(w->PLPic->isVisible());
            QVERIFY(w->PLpicType->isVisible());
            QCOMPARE(w->DBC->Shown().series, QmTjSeries::Bar);
            w->rg4->click();
            // The category purchases chart the planned retail amount as a pie.
            QCOMPARE(w->DBC->Shown().marks, (QStringList{"45.00", "67.60", "10.50", "38.40"}));
        }
        QCOMPARE(layoutOption(id, "modeshow"), QString("1"));
        QCOMPARE(layoutOption(id, "modetype"), QString("1"));
        OpenTj w(id);
        QVERIFY(w->rg4->isChecked());
        QVERIFY(w->PLPic->isVisible());
        QCOMPARE(w->DBC->Shown().series, QmTjSeries::Pie);
        QCOMPARE(w->DBC->Series2->count(), 4);
    }

    // From a network program folder nothing is written back.
    void withoutSaveGridLayoutsNothingIsWritten()
    {
        QmTestFixture fx;
        tj::fill();
        const QmTjKindId id = QmTjKindId::LsCktjJx;
        OpenTj w(id);
        const QByteArray before = fileBytes(layoutPath(id));
        QVERIFY(!before.isEmpty());
        SaveGridLayouts = false;
        w->CbMode->click();
        w->Sgbill->Columns()->Items(0)->setWidth(300);
        w.close();
        QCOMPARE(fileBytes(layoutPath(id)), before);
    }

    // Without a default template: the message, nothing handed over, and the
    // list stays live for later refreshes.
    void printWithoutTemplate_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::newRow("print") << false;
        QTest::newRow("preview") << true;
    }
    void printWithoutTemplate()
    {
        QFETCH(bool, preview);
        QmTestFixture fx;
        tj::fill();
        TFrmQmPrint host;
        QmScriptedMessages messages;
        QmExec("UPDATE QmPrintMode SET Flag='N' WHERE PrintID='9022'");
        OpenTj w(QmTjKindId::CgrktjJsfs);
        w->qryBill->SetRecNo(2);
        (preview ? w->Frame->ActShowPrint : w->Frame->ActPrint)->trigger();
        QCOMPARE(messages.texts(QmMsgKind::Info), QStringList{"没有默认的打印样式，不可预览"});
        QVERIFY(host.ReportData().find("按供应商采购情况汇总表") == nullptr);
        QVERIFY(!w->qryBill->ControlsDisabled());
        QCOMPARE(w->qryBill->RecNo(), 2);
        tj::purchase("CG2024061901", "2024.06.19", "湖北九州通医药有限公司", "王强", "草稿");
        tj::purchaseLine("CG2024061901", 2, 6, 19.2, 33);
        clickImage1(w.w);
        QCOMPARE(w->Sgbill->DataLink()->RecordCount(), 4);
        QVERIFY(errorLogLines().isEmpty());
    }

    // The list goes to the banded report as it is listed, under the alias;
    // the preview shows its rows and the list comes back to its row.
    void previewHandsTheListOver()
    {
        QmTestFixture fx;
        tj::fill();
        TFrmQmPrint host;
        OpenTj w(QmTjKindId::LsCktjXsy);
        w->qryBill->SetRecNo(3);
        QString pageText;
        OnNextModal(w.w, [&](QDialog *d) {
            auto *preview = qobject_cast<TFrmQmReportPreview *>(d);
            QVERIFY(preview);
            QVERIFY(w->qryBill->ControlsDisabled());   // the list is frozen meanwhile
            for (const QmReportPage &page : preview->Document().pages)
                pageText += page.plainText();
        });
        w->Frame->ActShowPrint->trigger();
        for (const char *text : {"按收费员销售情况汇总表", "陈静", "赵六", "王丽", "43.92"})
            QVERIFY2(pageText.contains(QString::fromUtf8(text)), text);
        const QmReportData data = host.ReportData();
        const QmReportDataSet *list = data.find("按收费员销售情况汇总表");
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(w->qryBill->RecNo(), 3);
        QVERIFY(!w->qryBill->ControlsDisabled());
    }

    // A print host that fails (no printer) reaches the default error box,
    // and the list is live and back at its row all the same.
    void printHostFailureLeavesTheListLive()
    {
        QmTestFixture fx;
        tj::fill();
        TFrmQmPrint host;
        QmScriptedPrinting printing;
        printing.list = {};
        OpenTj w(QmTjKindId::CgrktjXsy);
        w->qryBill->SetRecNo(2);
        w->Frame->ActPrint->trigger();
        QCOMPARE(fx.errors, QStringList{"没有可用的打印机"});
        QVERIFY(!w->qryBill->ControlsDisabled());
        QCOMPARE(w->qryBill->RecNo(), 2);
        tj::purchase("CG2024061902", "2024.06.19", tj::Hr, "赵敏", "草稿");
        tj::purchaseLine("CG2024061902", 2, 6, 19.2, 33);
        clickImage1(w.w);
        QCOMPARE(w->Sgbill->DataLink()->RecordCount(), 4);
    }

    // Design hands the list over and opens the report id's templates as a
    // banded report.
    void designOpensTheBandedTemplates()
    {
        QmTestFixture fx;
        tj::fill();
        TFrmQmPrint host;
        OpenTj w(QmTjKindId::CgrktjJx);
        const QmShownPrintMode modes = PrintModeOpenedBy(w.w, w->Frame->ActPrintDesign);
        QCOMPARE(modes.printId, QString("9023"));
        QVERIFY(!modes.grid);
        const QmReportData data = host.ReportData();
        const QmReportDataSet *list = data.find("按剂型采购情况汇总表");
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 4);
    }

    // A failure while the options are saved at closing: the purchase windows
    // write one log line, the retail windows nothing; both close.
    void closingFailureByFamily_data()
    {
        QTest::addColumn<QmTjKindId>("kind");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("purchase") << QmTjKindId::CgrktjJsfs
                                  << QStringList{"模块：记录窗口元素失败采购统计,  错误原因： 文件被占用"};
        QTest::newRow("retail") << QmTjKindId::LsCktjJsfs << QStringList{};
    }
    void closingFailureByFamily()
    {
        QFETCH(QmTjKindId, kind);
        QFETCH(QStringList, log);
        QmTestFixture fx;
        tj::fill();
        OpenTj w(kind);
        const QByteArray before = fileBytes(layoutPath(kind));
        w->storeFailure = "文件被占用";
        QPointer<QWidget> window(w.w);
        w->close();
        QVERIFY(!w->isVisible());
        QStringList lines = errorLogLines();
        for (QString &line : lines)
            line = line.mid(line.indexOf("模块："));
        QCOMPARE(lines, log);
        QCOMPARE(fileBytes(layoutPath(kind)), before);
        QVERIFY(fx.errors.isEmpty());
    }

    void f1ShowsTheWindowsHelp_data()
    {
        QTest::addColumn<QmTjKindId>("kind");
        QTest::addColumn<QString>("helpId");
        QTest::addColumn<QString>("title");
        QTest::newRow("purchase") << QmTjKindId::CgrktjSplb << "103" << "按商品类别销售情况对比图";
        QTest::newRow("retail") << QmTjKindId::LsCktkhxz << "110" << "按客户性质销售情况汇总表";
    }
    void f1ShowsTheWindowsHelp()
    {
        QFETCH(QmTjKindId, kind);
        QFETCH(QString, helpId);
        QFETCH(QString, title);
        QmTestFixture fx;
        OpenTj w(kind);
        const QString page = HelpPageOfF1(w->Sgbill);
        QVERIFY2(page.contains(title), qPrintable(page));
        QCOMPARE(row("select count(*) from QmHelp where FCode=? and FType=?", {helpId, title}), QVariantList{1});
    }

    // Pictures of the ten windows (with QM_SHOT_DIR): bars, a pie and a
    // hidden chart among them.
    void pictures_data()
    {
        QTest::addColumn<QmTjKindId>("kind");
        QTest::addColumn<QString>("mode");   // bar, pie, hidden
        using enum QmTjKindId;
        QTest::newRow("TFrmQmCgrktjJx") << CgrktjJx << "bar";
        QTest::newRow("TFrmQmCgrktjSplb") << CgrktjSplb << "pie";
        QTest::newRow("TFrmQmCgrktjJsfs") << CgrktjJsfs << "bar";
        QTest::newRow("TFrmQmCgrktjXsy") << CgrktjXsy << "hidden";
        QTest::newRow("TFrmQmLsCktjDjrq") << LsCktjDjrq << "bar";
        QTest::newRow("TFrmQmLsCktjJx") << LsCktjJx << "pie";
        QTest::newRow("TFrmQmLsCktjSplb") << LsCktjSplb << "bar";
        QTest::newRow("TFrmQmLsCktkhxz") << LsCktkhxz << "pie";
        QTest::newRow("TFrmQmLsCktjJsfs") << LsCktjJsfs << "bar";
        QTest::newRow("TFrmQmLsCktjXsy") << LsCktjXsy << "hidden";
    }
    void pictures()
    {
        QFETCH(QmTjKindId, kind);
        QFETCH(QString, mode);
        QmTestFixture fx;
        tj::fill();
        fillMonth();
        CurUserCode = "1001";
        CurUserName = "管理员";
        OpenTj w(kind);
        if (mode == "pie")
            w->rg4->click();
        if (mode == "hidden")
            w->CbMode->click();
        QCOMPARE(w->PLPic->isVisible(), mode != "hidden");
        QVERIFY(w->qryBill->RecordCount() > 0);
        SaveShot(w.w, QTest::currentDataTag());
    }
};

QTEST_MAIN(TstStatisticsWindows)
#include "tst_statisticswindows.moc"
