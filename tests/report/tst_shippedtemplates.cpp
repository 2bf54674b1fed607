// Every shipped template is the default of its report id, loads, and names
// only fields that the window of that id hands over; printed with a
// pharmacy's sample rows it shows them. With QM_SHOT_DIR set, each page is
// also written there as a PNG to look at.
#include "QmChartLabels.h"
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmPrint.h"
#include "QmReportLayout.h"
#include "QmReportPaint.h"
#include "QmReportSamples.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Walks every band of the template against the handed-over data and returns one line per
// unresolved reference. An empty list means every dataset and field that the template names
// resolves. A band's own dataset is checked, then its chart items' label and value fields, then
// field references in item texts, then its table's columns.
QStringList missingFields(const QmReportTemplate &t, const QmReportData &data)
{
    QStringList missing;
    // A null dataset yields "where: no dataset alias". A non-empty field that is absent from an
    // existing dataset yields "where: no field alias.field". An empty field tests only that the
    // dataset exists.
    const auto check = [&](const QmReportDataSet *ds, const QString &alias, const QString &field, const QString &where) {
        if (!ds)
            missing << where + QStringLiteral(": no dataset ") + alias;
        else if (!field.isEmpty() && ds->fieldIndex(field) < 0)
            missing << where + QStringLiteral(": no field ") + alias + u'.' + field;
    };
    for (const QmReportBand &band : t.bands) {
        const QString where = BandTypeName(band.type);
        // This is resolved even when the band names no dataset, because unaliased text references
        // and table columns below are looked up in it.
        const QmReportDataSet *bandData = data.resolve(band.dataset);
        // With an empty field, this only reports whether the band's named dataset exists.
        if (!band.dataset.isEmpty())
            check(bandData, band.dataset, {}, where);
        for (const QmReportItem &item : band.items) {
            if (item.type == QmItemType::Chart) {
                const QmReportDataSet *ds = data.resolve(item.dataset);
                check(ds, item.dataset, item.labelField, where);
                check(ds, item.dataset, item.valueField, where);
            }
            // A reference without an alias is looked up in the band's dataset; one with an alias
            // goes through data.find.
            for (const QmFieldRef &ref : FieldRefsOf(item.text))
                check(ref.alias.isEmpty() ? bandData : data.find(ref.alias), ref.alias, ref.field, where);
        }
        if (band.table)
            for (const QmReportColumn &c : band.table->columns)
                check(bandData, band.dataset, c.field, where);
    }
    return missing;
}

// Banded handovers are read from ReportData and grid ones from GridReportData. Each test calls
// this only after handOver.
QmReportData dataFor(const QmReportHandover &h)
{
    return h.banded ? FrmQmPrint->ReportData() : FrmQmPrint->GridReportData();
}

// QFAIL here returns only from this helper, so every caller checks QTest::currentTestFailed before
// going on.
void handOver(const QmReportHandover &h, const QString &condition, TQmQuery &list)
{
    try {
        HandOver(h, condition, list);
    } catch (const EQmBase &e) {
        QFAIL(qPrintable(e.message()));
    }
}

// For example, id "8027" loads XmlPath + "/Rpt8027.rmf" as a banded or grid template, as the
// handover says.
QmReportTemplate shipped(const QmReportHandover &h)
{
    return QmReportTemplate::load(XmlPath + QStringLiteral("/Rpt") + h.id + QStringLiteral(".rmf"),
                                  h.banded ? QmReportKind::Banded : QmReportKind::Grid);
}

// A month of trade on top of the samples, as a pharmacy's May prints it:
// counter sales on most days by five cashiers, purchase receipts from eight
// suppliers with their full company names, by four buyers.
void fillMonthOfTrade()
{
    // Indexing by day % 5, day % 4, i and i % 4 keeps each lookup inside its array.
    static const char *const cashiers[] = {"李晓梅", "赵敏", "王建国", "陈志明", "张丽"};
    static const char *const methods[] = {"现金", "微信支付", "支付宝", "医保卡"};
    static const char *const suppliers[] = {"国药控股福建有限公司", "厦门鹭燕医药股份有限公司",
                                            "九州通医药集团股份有限公司", "华润医药商业集团有限公司",
                                            "上海医药分销控股有限公司", "福建同春药业股份有限公司",
                                            "广州医药股份有限公司", "漳州片仔癀药业股份有限公司"};
    static const char *const buyers[] = {"王建国", "陈志明", "林秀英", "黄文斌"};
    // Every insert below runs while t exists; commit is its last step.
    QmTransaction t;
    // Days 3, 10, 17, 24 and 31 are skipped, which leaves 26 sale bills.
    for (int day = 1; day <= 31; ++day) {
        if (day % 7 == 3)
            continue;   // a few days without sales
        const QString date = QStringLiteral("2024.05.%1").arg(day, 2, 10, QChar(u'0'));
        // Day 5 gives "2024.05.05" and bill "LS202405059005": the first arg fills %1 with "05",
        // and the second fills %2 with 9000 + day.
        const QString no = QStringLiteral("LS202405%1%2").arg(day, 2, 10, QChar(u'0')).arg(9000 + day);
        double lse = 0;
        for (int x = 0; x < 3; ++x) {
            // Each bill gets three lines over products 1001..1008 with quantities 1..4. For
            // example, day 5, x 0 gives spid 1006, sl 2 and price 4.5 + 1006 % 17 = 7.5.
            const int spid = 1001 + (day + x) % 8;
            const double sl = 1 + (day * (x + 1)) % 4;
            const double price = 4.5 + spid % 17;
            QmExec(QStringLiteral("INSERT INTO T2_YpLsCkMx(DjID, xh, SPID, SL, Gjj, Gje, Lsj, Lse, Yhj, Yhe) "
                                  "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {no, x + 1, spid, sl, price * 0.7, sl * price * 0.7, price, sl * price, price * 0.95,
                    sl * price * (day % 3 ? 1.0 : 0.95)});
            lse += sl * price;
        }
        // The payment method cycles with day % 4. The same cashier fills CGY and czy, and days
        // divisible by 3 are member customers.
        QmExec(QStringLiteral("INSERT INTO T2_YpLsCk(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, "
                              "czy, State, KhXz, DjTime) VALUES(?, ?, '零售出库单', ?, 3, 6, ?, ?, ?, ?, '登帐', ?, "
                              "'10:15:00')"),
               {no, date, QString::fromUtf8(methods[day % 4]), lse, lse, QString::fromUtf8(cashiers[day % 5]),
                QString::fromUtf8(cashiers[day % 5]), day % 3 ? QStringLiteral("零散客户") : QStringLiteral("会员客户")});
    }
    // This writes one single-line purchase receipt per supplier, dated 2024.05.02, 05, ... 23 (2 +
    // 3 * i). Bill numbers run from "RK202405100001" for i 0 to "RK202405170008".
    for (int i = 0; i < 8; ++i) {
        const QString no = QStringLiteral("RK2024051%1000%2").arg(i % 10).arg(i + 1);
        const QString date = QStringLiteral("2024.05.%1").arg(2 + 3 * i, 2, 10, QChar(u'0'));
        const int spid = 1001 + i;
        // Quantities run 10, 15, ... 45, at a purchase price of 8.5 and a retail price of 12.5.
        const double sl = 10 + 5 * i;
        QmExec(QStringLiteral("INSERT INTO T2_CgrkdMx(DjID, xh, SPID, SL, Gjj, Gje, Lsj, Lse) "
                              "VALUES(?, 1, ?, ?, 8.5, ?, 12.5, ?)"),
               {no, spid, sl, sl * 8.5, sl * 12.5});
        QmExec(QStringLiteral("INSERT INTO T2_Cgrkd(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, "
                              "czy, State) VALUES(?, ?, '采购入库单', ?, 1, ?, ?, ?, ?, '李晓梅', '登帐')"),
               {no, date, QString::fromUtf8(suppliers[i]), sl, sl * 8.5, sl * 12.5, QString::fromUtf8(buyers[i % 4])});
    }
    t.commit();
}

// The text of a PDF file as pdftotext reads it; raw: in the order it was
// drawn, which keeps a slanted name's characters together.
QString pdfText(const QString &file, bool raw = false)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The marker text makes any later contains() check fail with this message in its output,
    // rather than passing on empty text.
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext missing: run scripts/setup.sh>");
    QProcess p;
    // The output file "-" makes pdftotext write to stdout, which is read once the process finishes
    // or 30 seconds pass.
    p.start(tool, raw ? QStringList{QStringLiteral("-raw"), file, QStringLiteral("-")}
                      : QStringList{file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString withoutBlanks(QString text)
{
    // Removing every whitespace character lets page texts and pdftotext output be compared
    // regardless of line breaks and spacing.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

class TstShippedTemplates : public QObject
{
    Q_OBJECT
private slots:
    // Each data row gets a fresh fixture and print host. cleanup destroys them in reverse order,
    // host first.
    void init()
    {
        m_fx = std::make_unique<QmTestFixture>();
        m_host = std::make_unique<TFrmQmPrint>();
    }
    void cleanup()
    {
        m_host.reset();
        m_fx.reset();
    }

    // One row per report handover, named by its id and carrying its index; the other two _data
    // slots reuse these rows.
    void everyReportId_data()
    {
        QTest::addColumn<int>("index");
        const auto &all = ReportHandovers();
        for (int i = 0; i < int(all.size()); ++i)
            QTest::newRow(qPrintable(all[i].id)) << i;
    }

    // The always-false condition hands over the fields without rows, as the
    // windows' "打印设计" does.
    void everyReportId()
    {
        QFETCH(int, index);
        const QmReportHandover &h = ReportHandovers()[index];
        // The print file chosen for the id must be the shipped Rpt<id>.rmf.
        QCOMPARE(GetPrintFile(h.id), QStringLiteral("Rpt") + h.id + QStringLiteral(".rmf"));
        TQmQuery list;
        // The condition "1=0" selects no rows. The early return stops the test when the helper's
        // QFAIL has already failed it.
        handOver(h, QStringLiteral("1=0"), list);
        if (QTest::currentTestFailed())
            return;
        const QmReportTemplate t = shipped(h);
        QCOMPARE(t.kind, h.banded ? QmReportKind::Banded : QmReportKind::Grid);
        const QStringList missing = missingFields(t, dataFor(h));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
        QVERIFY(t.band(QmBandType::Detail) && t.band(QmBandType::Detail)->table);
        // Nothing runs over the right margin.
        const double room = t.page.pageSize().width() - t.page.left - t.page.right;
        for (const QmReportBand &b : t.bands) {
            if (b.table)
                QVERIFY2(b.table->x + b.table->width() <= room + 1e-6, qPrintable(BandTypeName(b.type)));
            for (const QmReportItem &i : b.items)
                QVERIFY2(i.x + i.width <= room + 1e-6, qPrintable(i.text));
        }
        // Company name, phone, address and page n/m on every template.
        const QByteArray xml = t.toXml();
        // These field references and page counters must appear somewhere in the template's XML.
        for (const char *needed : {"[基础数据.单位名称]", "[基础数据.单位电话]", "[基础数据.单位地址]", "[page]", "[pages]"})
            QVERIFY2(xml.contains(needed), needed);
    }

    void samplesPrint_data()
    {
        everyReportId_data();
    }
    void samplesPrint()
    {
        QFETCH(int, index);
        const QmReportHandover &h = ReportHandovers()[index];
        // Only the sample rows are filled here, and each handover's own sampleCondition selects
        // them.
        FillReportSamples();
        TQmQuery list;
        handOver(h, h.sampleCondition, list);
        if (QTest::currentTestFailed())
            return;
        QmReportEnv env = QmReportEnv::current();
        // A fixed date and time keep the laid-out pages the same from run to run.
        env.today = QStringLiteral("2024.05.06");
        env.now = QStringLiteral("15:20:00");
        const QmReportDocument doc = LayoutReport(shipped(h), dataFor(h), env);
        QVERIFY(!doc.pages.empty());
        QVERIFY2(!doc.tableRows.empty(), "the sample rows reach the table");
        const QString first = doc.pages.front().plainText();
        QVERIFY2(first.contains(QStringLiteral("恒屿大药房（中山路店）")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("0592-5551234")), qPrintable(first));
        // With two pages this expects "第1页 共2页".
        QVERIFY2(first.contains(QStringLiteral("第1页 共%1页").arg(doc.pages.size())), qPrintable(first));

        const QString shots = qEnvironmentVariable("QM_SHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        // At most the first two pages are saved, as Rpt<id>-1.png and Rpt<id>-2.png; a failed save
        // fails the test.
        for (std::size_t p = 0; p < doc.pages.size() && p < 2; ++p)
            QVERIFY(RenderReportPage(doc.pages[p], 110)
                        .save(QStringLiteral("%1/Rpt%2-%3.png").arg(shots, h.id).arg(p + 1)));
    }

    // Printed at A4 with a month of trade, every shipped template shows its
    // texts whole (a visible "…" would mark one longer than its box), each
    // column header on one line (one per line break the caption holds), and
    // its chart's names whole, dates of the one year as 月.日. The PDF, read
    // back with pdftotext, holds every header and every name under a bar.
    void printsWhole_data()
    {
        everyReportId_data();
    }
    void printsWhole()
    {
        QFETCH(int, index);
        const QmReportHandover &h = ReportHandovers()[index];
        FillReportSamples();
        // The month of trade is added on top of the samples, so tables and charts hold many rows
        // and long supplier names.
        fillMonthOfTrade();
        TQmQuery list;
        handOver(h, h.sampleCondition, list);
        if (QTest::currentTestFailed())
            return;
        const QmReportTemplate t = shipped(h);
        const QmReportDocument doc = LayoutReport(t, dataFor(h), QmReportEnv::current());

        const QmTextMeasurer &measure = QmFontMeasurer();
        QStringList headers, wrapped;
        for (const QmReportBand &b : t.bands) {
            if (!b.table)
                continue;
            QmReportFont bold = b.table->font;
            bold.bold = true;
            for (const QmReportColumn &c : b.table->columns)
                for (const QString &line : c.caption.split(u'\n')) {
                    headers << line;
                    const double room = c.width - 2 * ReportTextPadding;
                    if (measure.textHeight(line, bold, room, true) > measure.lineHeight(bold) * 1.01)
                        wrapped << line;
                }
        }
        QVERIFY2(wrapped.isEmpty(), qPrintable(wrapped.join(u' ')));
        QStringList chartNames;
        for (const QmReportPage &page : doc.pages)
            for (const QmReportElement &e : page.elements) {
                if (e.type == QmItemType::Text)
                    QVERIFY2(!e.text.contains(QChar(0x2026)), qPrintable(e.text));
                if (e.type == QmItemType::Chart && e.chartType == QmChartType::Bar) {
                    QVERIFY(!e.labels.isEmpty());
                    const QStringList drawn = ReportChartLabels(e);
                    // Bar labels must be drawn exactly as ShortChartLabels shortens them.
                    QCOMPARE(drawn, ShortChartLabels(e.labels));
                    chartNames += drawn;
                }
            }
        if (h.id == QStringLiteral("8027"))
            QVERIFY(chartNames.contains(QStringLiteral("05.30")));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        WriteReportPdf(doc, pdf);
        const QString text = pdfText(pdf);
        // Every caption line collected above must appear in the PDF's text.
        for (const QString &header : headers)
            QVERIFY2(text.contains(header), qPrintable(header + u'\n' + text));
        // A chart's name stands in the PDF once more than the pages' texts
        // (the table's cells) hold it: under its bar.
        QString pageTexts;
        // Both sides drop whitespace before names are counted, so line breaks inside a name do not
        // affect the counts.
        for (const QmReportPage &page : doc.pages)
            pageTexts += withoutBlanks(page.plainText());
        const QString drawn = withoutBlanks(pdfText(pdf, true));
        for (const QString &name : chartNames)
            QVERIFY2(drawn.count(name) > pageTexts.count(name), qPrintable(name + u'\n' + drawn));
        const QString shots = qEnvironmentVariable("QM_SHOT_DIR");
        // The PDF is copied out because QTemporaryDir deletes dir and its contents when the test
        // returns.
        if (!shots.isEmpty() && QDir().mkpath(shots))
            QFile::copy(pdf, QStringLiteral("%1/Rpt%2.pdf").arg(shots, h.id));
    }

private:
    // m_fx and m_host are recreated by init and released by cleanup for every data row.
    std::unique_ptr<QmTestFixture> m_fx;
    std::unique_ptr<TFrmQmPrint> m_host;
};

// QTEST_MAIN runs each test slot once per row of its same-named _data slot, with init and cleanup
// around every row.
QTEST_MAIN(TstShippedTemplates)
#include "tst_shippedtemplates.moc"
