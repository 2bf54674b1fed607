// Every shipped template is the default of its report id, loads, and names
// only fields that the window of that id hands over; printed with a
// pharmacy's sample rows it shows them. With QM_SHOT_DIR set, each page is
// also written there as a PNG to look at.
#include "QmDataSet.h"
#include "QmErrors.h"
#include "QmPrint.h"
#include "QmReportLayout.h"
#include "QmReportPaint.h"
#include "QmReportSamples.h"
#include "QmTestFixture.h"

#include <QDir>
#include <QtTest>

namespace {

QStringList missingFields(const QmReportTemplate &t, const QmReportData &data)
{
    QStringList missing;
    const auto check = [&](const QmReportDataSet *ds, const QString &alias, const QString &field, const QString &where) {
        if (!ds)
            missing << where + QStringLiteral(": no dataset ") + alias;
        else if (!field.isEmpty() && ds->fieldIndex(field) < 0)
            missing << where + QStringLiteral(": no field ") + alias + u'.' + field;
    };
    for (const QmReportBand &band : t.bands) {
        const QString where = BandTypeName(band.type);
        const QmReportDataSet *bandData = data.resolve(band.dataset);
        if (!band.dataset.isEmpty())
            check(bandData, band.dataset, {}, where);
        for (const QmReportItem &item : band.items) {
            if (item.type == QmItemType::Chart) {
                const QmReportDataSet *ds = data.resolve(item.dataset);
                check(ds, item.dataset, item.labelField, where);
                check(ds, item.dataset, item.valueField, where);
            }
            for (const QmFieldRef &ref : FieldRefsOf(item.text))
                check(ref.alias.isEmpty() ? bandData : data.find(ref.alias), ref.alias, ref.field, where);
        }
        if (band.table)
            for (const QmReportColumn &c : band.table->columns)
                check(bandData, band.dataset, c.field, where);
    }
    return missing;
}

QmReportData dataFor(const QmReportHandover &h)
{
    return h.banded ? FrmQmPrint->ReportData() : FrmQmPrint->GridReportData();
}

void handOver(const QmReportHandover &h, const QString &condition, TQmQuery &list)
{
    try {
        HandOver(h, condition, list);
    } catch (const EQmBase &e) {
        QFAIL(qPrintable(e.message()));
    }
}

QmReportTemplate shipped(const QmReportHandover &h)
{
    return QmReportTemplate::load(XmlPath + QStringLiteral("/Rpt") + h.id + QStringLiteral(".rmf"),
                                  h.banded ? QmReportKind::Banded : QmReportKind::Grid);
}

} // namespace

class TstShippedTemplates : public QObject
{
    Q_OBJECT
private slots:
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
        QCOMPARE(GetPrintFile(h.id), QStringLiteral("Rpt") + h.id + QStringLiteral(".rmf"));
        TQmQuery list;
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
        FillReportSamples();
        TQmQuery list;
        handOver(h, h.sampleCondition, list);
        if (QTest::currentTestFailed())
            return;
        QmReportEnv env = QmReportEnv::current();
        env.today = QStringLiteral("2024.05.06");
        env.now = QStringLiteral("15:20:00");
        const QmReportDocument doc = LayoutReport(shipped(h), dataFor(h), env);
        QVERIFY(!doc.pages.empty());
        QVERIFY2(!doc.tableRows.empty(), "the sample rows reach the table");
        const QString first = doc.pages.front().plainText();
        QVERIFY2(first.contains(QStringLiteral("恒屿大药房（中山路店）")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("0592-5551234")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("第1页 共%1页").arg(doc.pages.size())), qPrintable(first));

        const QString shots = qEnvironmentVariable("QM_SHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        for (std::size_t p = 0; p < doc.pages.size() && p < 2; ++p)
            QVERIFY(RenderReportPage(doc.pages[p], 110)
                        .save(QStringLiteral("%1/Rpt%2-%3.png").arg(shots, h.id).arg(p + 1)));
    }

private:
    std::unique_ptr<QmTestFixture> m_fx;
    std::unique_ptr<TFrmQmPrint> m_host;
};

QTEST_MAIN(TstShippedTemplates)
#include "tst_shippedtemplates.moc"
