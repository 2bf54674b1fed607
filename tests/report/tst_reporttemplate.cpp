// Report templates: what is saved reads back the same and as the same bytes,
// an empty file is the blank of its kind, a broken file names itself and its
// fault, and numbers are held to the designer's ranges.
#include "QmErrors.h"
#include "QmReportTemplate.h"
#include "QmTestFiles.h"
#include "QmTestFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// Only position and text are set; size, font, frame and the rest keep their defaults.
QmReportItem text(double x, double y, const QString &t)
{
    QmReportItem i;
    i.x = x;
    i.y = y;
    i.text = t;
    return i;
}

// Exercises each kind of setting that must survive a round trip. It covers A5 landscape, a custom
// left margin, a bold italic 10.5 pt font, both alignments, wrap, a partial frame, line width and
// a zero-empty mask. It also includes a line, a rect and an image whose bytes are no real picture.
QmReportTemplate gridBill()
{
    QmReportTemplate t = QmReportTemplate::blank(QmReportKind::Grid);
    t.page.setPaper(QmPaperKind::A5);
    t.page.landscape = true;
    t.page.left = 7.5;
    QmReportBand &master = t.ensureBand(QmBandType::Master);
    master.dataset = QStringLiteral("采购入库单主表");
    master.height = 14;
    QmReportItem no = text(0, 1, QStringLiteral("单据编号：[采购入库单主表.DjID]"));
    no.font.bold = true;
    no.font.italic = true;
    no.font.size = 10.5;
    no.align = Qt::AlignRight;
    no.valign = Qt::AlignBottom;
    no.wrap = true;
    no.frame = QStringLiteral("LB");
    no.lineWidth = 0.3;
    no.format = QStringLiteral("0.00;;#.##");
    master.items.push_back(no);
    QmReportItem line;
    line.type = QmItemType::Line;
    line.x = 0;
    line.y = 13;
    line.width = 190;
    line.height = 0;
    line.lineWidth = 0.5;
    master.items.push_back(line);
    // The rect starts as a copy of the line, so it shares its position and line width, and only
    // its type and height differ.
    QmReportItem rect = line;
    rect.type = QmItemType::Rect;
    rect.height = 5;
    master.items.push_back(rect);
    QmReportItem image;
    image.type = QmItemType::Image;
    image.image = QByteArray("\x89PNG\r\n\x1a\n-not-a-real-picture-", 26);
    master.items.push_back(image);

    QmReportBand &detail = *t.band(QmBandType::Detail);
    detail.dataset = QStringLiteral("采购入库单从表");
    // A table offset, row height and font that differ from the table's defaults.
    detail.table->x = 2;
    detail.table->rowHeight = 5.5;
    detail.table->font.size = 8;
    detail.table->columns = {
        {QStringLiteral("Fspmc"), QStringLiteral("商品名称"), 40, Qt::AlignLeft, {}, false, true},
        {QStringLiteral("SL"), QStringLiteral("数量"), 15, Qt::AlignRight, QStringLiteral("0.###;;0"), true, false},
        {QStringLiteral("Gje"), QStringLiteral("购价额"), 18, Qt::AlignHCenter, QStringLiteral("0.00"), true, false},
    };
    return t;
}

// The blank banded template with its summary chart switched to a pie and bound to a dataset, label
// field and value field.
QmReportTemplate bandedChart()
{
    QmReportTemplate t = QmReportTemplate::blank(QmReportKind::Banded);
    QmReportItem &chart = t.band(QmBandType::Summary)->items.front();
    chart.chartType = QmChartType::Pie;
    chart.dataset = QStringLiteral("按剂型采购情况汇总表");
    chart.labelField = QStringLiteral("FJx");
    chart.valueField = QStringLiteral("Gje");
    chart.title = QStringLiteral("按商品剂型采购情况对比图");
    return t;
}

} // namespace

class TstReportTemplate : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("grid bill with every item") << 0;
        QTest::newRow("banded with a pie chart") << 1;
        QTest::newRow("blank grid") << 2;
        QTest::newRow("blank banded") << 3;
    }
    void roundTrip()
    {
        QFETCH(int, which);
        // Loading always passes Grid. The banded cases read back equal, so the kind comes from the
        // file's contents.
        const QmReportTemplate t = which == 0   ? gridBill()
                                   : which == 1 ? bandedChart()
                                   : which == 2 ? QmReportTemplate::blank(QmReportKind::Grid)
                                                : QmReportTemplate::blank(QmReportKind::Banded);
        QTemporaryDir dir;
        // A non-ASCII file name in the path.
        const QString path = dir.filePath(QStringLiteral("样式.rmf"));
        t.save(path);
        const QmReportTemplate back = QmReportTemplate::load(path, QmReportKind::Grid);
        // Equality and identical XML are both checked, since a difference could show in only one
        // of them.
        QVERIFY(back == t);
        QCOMPARE(back.toXml(), t.toXml());
    }

    void blankHasTheParts()
    {
        const QmReportTemplate g = QmReportTemplate::blank(QmReportKind::Grid);
        QCOMPARE(g.kind, QmReportKind::Grid);
        QCOMPARE(g.page.paper, QmPaperKind::A4);
        QVERIFY(!g.page.landscape);
        QCOMPARE(g.band(QmBandType::PageHeader)->items.front().text, QStringLiteral("[基础数据.单位名称]"));
        QVERIFY(g.band(QmBandType::Title)->items.empty());
        QVERIFY(g.band(QmBandType::Detail)->table && g.band(QmBandType::Detail)->dataset.isEmpty());
        QVERIFY(g.band(QmBandType::Detail)->table->columns.empty());
        QCOMPARE(g.band(QmBandType::PageFooter)->items.front().text, QStringLiteral("第[page]页 共[pages]页"));
        // A grid blank has no Summary band; the banded blank's summary holds the chart.
        QVERIFY(!g.band(QmBandType::Summary));

        const QmReportTemplate b = QmReportTemplate::blank(QmReportKind::Banded);
        QCOMPARE(b.kind, QmReportKind::Banded);
        QCOMPARE(b.band(QmBandType::Summary)->items.front().type, QmItemType::Chart);
    }

    // A template added from the list is a copy of these files.
    void shippedBlanksAreTheBlanks()
    {
        const QString folder = QmTestFixture::shippedAppPath() + QStringLiteral("/Qmxml/");
        // Each shipped file is loaded with the opposite kind and still equals its own blank, so a
        // non-empty file's kind wins over the argument.
        QVERIFY(QmReportTemplate::load(folder + QStringLiteral("Untitled.rmf"), QmReportKind::Banded)
                == QmReportTemplate::blank(QmReportKind::Grid));
        QVERIFY(QmReportTemplate::load(folder + QStringLiteral("Untitled1.rmf"), QmReportKind::Grid)
                == QmReportTemplate::blank(QmReportKind::Banded));
    }

    void emptyFileIsTheBlankOfItsKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("grid") << int(QmReportKind::Grid);
        QTest::newRow("banded") << int(QmReportKind::Banded);
    }
    void emptyFileIsTheBlankOfItsKind()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("新样式.rmf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Here the argument decides: a zero-byte file becomes the blank of the kind passed in.
        QVERIFY(QmReportTemplate::load(path, QmReportKind(kind)) == QmReportTemplate::blank(QmReportKind(kind)));
    }

    void badFilesNameTheirFault_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // Empty content means no file is written at all. A zero-byte file would load as a blank
        // instead.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("报表文件不存在：");
        QTest::newRow("not xml") << QByteArray("RM report 4.0\x01\x02") << QStringLiteral("报表文件格式错误：");
        QTest::newRow("cut short") << QByteArray("<QmReport version=\"1\"><Band type=\"Title\"")
                                   << QStringLiteral("报表文件格式错误：");
        QTest::newRow("other xml") << QByteArray("<Config><Item/></Config>") << QStringLiteral("报表文件格式错误：");
        QTest::newRow("unknown band") << QByteArray("<QmReport><Band type=\"Footer2\"/></QmReport>")
                                      << QStringLiteral("报表文件格式错误：");
        // Deep nesting is reported as a format fault like any other broken file.
        QTest::newRow("nested 20,000 levels")
            << "<QmReport><Band type=\"Title\">" + NestedElements(20000) + "</Band></QmReport>"
            << QStringLiteral("报表文件格式错误：");
    }
    void badFilesNameTheirFault()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Rpt901.rmf"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            QmReportTemplate::load(path, QmReportKind::Grid);
            QFAIL("loaded");
        } catch (const EQmError &e) {
            // The message is the prefix followed directly by the path.
            QVERIFY2(e.message().startsWith(expected + path), qPrintable(e.message()));
            if (expected.contains(u"格式"))
                QVERIFY2(e.message().size() > QString(expected + path).size() + 1, "the reason follows the path");
        }
    }

    // Every number is held to the range its control in the designer allows;
    // one that is no finite number keeps its default.
    void numbersHeldToTheDesignersRanges_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("expected");
        const auto row = [](const char *site, const char *value, double expected) {
            QTest::addRow("%s %s", site, value) << QString::fromLatin1(site) << QString::fromLatin1(value) << expected;
        };
        // Band height runs from 1 to 1000 mm, and a non-finite value keeps the default of 10.
        row("band height", "inf", 10);
        row("band height", "nan", 10);
        row("band height", "1e8", 1000);
        row("band height", "-5", 1);
        row("band height", "25.5", 25.5);
        row("row height", "inf", 6);
        row("row height", "1e9", 100);
        row("header height", "-3", 2);
        row("column width", "1e9", 500);
        row("column width", "-3", 2);
        row("table x", "1e9", 500);
        row("item x", "-1e9", -500);
        row("item y", "1e9", 1000);
        row("item width", "-20", -20);   // a line drawn to the left
        row("item height", "-1e9", -1000);
        // Zero is finite, so it clamps to the minimum of 4 rather than taking the default of 9.
        row("font size", "0", 4);
        row("font size", "1e9", 72);
        row("font size", "nan", 9);
        // Line width has a minimum of 0.05 and a default of 0.2.
        row("line width", "0", 0.05);
        row("line width", "inf", 0.2);
        row("paper width", "1e9", 2000);
        // Paper height has a minimum of 30 mm; paper width has a maximum of 2000.
        row("paper height", "-297", 30);
        row("margin", "-1", 0);
        row("margin", "1e9", 200);
    }
    void numbersHeldToTheDesignersRanges()
    {
        QFETCH(QString, site);
        QFETCH(QString, value);
        struct Site
        {
            const char *name;
            // Each site is an XML fragment with %1 for the value and a reader for the one number
            // it sets.
            const char *xml;   // %1: the value
            std::function<double(const QmReportTemplate &)> read;
        };
        // Both readers look at the first band only, the one the fragment creates; table returns a
        // copy of it.
        const auto table = [](const QmReportTemplate &t) { return *t.bands.at(0).table; };
        const auto item = [](const QmReportTemplate &t) { return t.bands.at(0).items.at(0); };
        const Site sites[] = {
            {"band height", "<Band type=\"Title\" height=\"%1\"/>", [](auto &t) { return t.bands.at(0).height; }},
            {"row height", "<Band type=\"Detail\"><Table rowHeight=\"%1\"/></Band>", [&](auto &t) { return table(t).rowHeight; }},
            {"header height", "<Band type=\"Detail\"><Table headerHeight=\"%1\"/></Band>",
             [&](auto &t) { return table(t).headerHeight; }},
            {"column width", "<Band type=\"Detail\"><Table><Column field=\"SL\" width=\"%1\"/></Table></Band>",
             [&](auto &t) { return table(t).columns.at(0).width; }},
            {"table x", "<Band type=\"Detail\"><Table x=\"%1\"/></Band>", [&](auto &t) { return table(t).x; }},
            {"item x", "<Band type=\"Title\"><Text x=\"%1\"/></Band>", [&](auto &t) { return item(t).x; }},
            {"item y", "<Band type=\"Title\"><Chart y=\"%1\"/></Band>", [&](auto &t) { return item(t).y; }},
            {"item width", "<Band type=\"Title\"><Line width=\"%1\"/></Band>", [&](auto &t) { return item(t).width; }},
            {"item height", "<Band type=\"Title\"><Rect height=\"%1\"/></Band>", [&](auto &t) { return item(t).height; }},
            {"font size", "<Band type=\"Title\"><Text size=\"%1\"/></Band>", [&](auto &t) { return item(t).font.size; }},
            {"line width", "<Band type=\"Title\"><Line lineWidth=\"%1\"/></Band>", [&](auto &t) { return item(t).lineWidth; }},
            {"paper width", "<Page paper=\"Custom\" width=\"%1\"/>", [](auto &t) { return t.page.width; }},
            {"paper height", "<Page paper=\"Custom\" height=\"%1\"/>", [](auto &t) { return t.page.height; }},
            {"margin", "<Page left=\"%1\"/>", [](auto &t) { return t.page.left; }},
        };
        for (const Site &at : sites) {
            if (site != QLatin1String(at.name))
                continue;
            // The inner arg puts the value into the fragment, and the outer one wraps it in a
            // QmReport root.
            const QString xml = QStringLiteral("<QmReport>%1</QmReport>").arg(QString::fromLatin1(at.xml).arg(value));
            QmReportTemplate t;
            QString reason;
            // parse works on bytes and returns false with a reason instead of throwing.
            QVERIFY2(QmReportTemplate::parse(xml.toUtf8(), &t, &reason), qPrintable(reason));
            QTEST(at.read(t), "expected");
            return;
        }
        // A site name in the data with no entry here fails rather than passing silently.
        QFAIL("no such site");
    }

    // Saved twice, a template gives the same bytes, its attributes in the
    // order the program writes them; so does a shipped template read and
    // written again.
    void savedTheSameWayEveryTime()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("样式.rmf"));
        gridBill().save(path);
        const QByteArray first = FileBytes(path);
        // Loading and saving over the same path must reproduce the first bytes exactly.
        QmReportTemplate::load(path, QmReportKind::Grid).save(path);
        QCOMPARE(FileBytes(path), first);
        // A5 landscape is written as its portrait 148 × 210 with a separate orientation. The
        // default top, right and bottom margins are written too, in this attribute order.
        QVERIFY2(first.contains(R"(<Page paper="A5" width="148" height="210" orientation="landscape" left="7.5" top="10" right="10" bottom="10"/>)"),
                 first.constData());
        // The attribute string ends after sum, so nothing is written for this column's unset last
        // flag.
        QVERIFY2(first.contains(R"(<Column field="SL" caption="数量" width="15" align="right" format="0.###;;0" sum="true"/>)"),
                 first.constData());

        const QString shipped = QmTestFixture::shippedAppPath() + QStringLiteral("/Qmxml/Rpt901.rmf");
        // The shipped file is already in the exact form the program writes.
        QCOMPARE(QmReportTemplate::load(shipped, QmReportKind::Grid).toXml(), FileBytes(shipped));
    }

    void unknownAttributesAndElementsAreIgnored()
    {
        // version, author, gutter, colour, shadow and the Barcode element are unknown and must be
        // skipped. The kind attribute and the B5 paper are still read.
        const QByteArray xml = "<QmReport version=\"2\" kind=\"banded\" author=\"x\">"
                               "<Page paper=\"B5\" orientation=\"landscape\" gutter=\"3\"/>"
                               "<Band type=\"Title\" height=\"9\" colour=\"red\">"
                               "<Text x=\"1\" y=\"2\" width=\"50\" height=\"7\" shadow=\"1\">标题</Text>"
                               "<Barcode x=\"1\"/></Band></QmReport>";
        QmReportTemplate t;
        QString reason;
        QVERIFY2(QmReportTemplate::parse(xml, &t, &reason), qPrintable(reason));
        QCOMPARE(t.kind, QmReportKind::Banded);
        QCOMPARE(t.page.paper, QmPaperKind::B5);
        // B5 landscape gives 250 × 176 mm.
        QCOMPARE(t.page.pageSize(), QSizeF(250, 176));
        QCOMPARE(t.bands.size(), std::size_t(1));
        // The Barcode is dropped, leaving the one Text.
        QCOMPARE(t.bands[0].items.size(), std::size_t(1));
        QCOMPARE(t.bands[0].items[0].text, QStringLiteral("标题"));
    }

    void bandsKeepPrintOrder()
    {
        QmReportTemplate t;
        // Bands are added out of order, and Detail is added twice.
        t.ensureBand(QmBandType::PageFooter);
        t.ensureBand(QmBandType::Detail);
        t.ensureBand(QmBandType::PageHeader);
        t.ensureBand(QmBandType::Detail);
        // The second ensureBand(Detail) adds nothing, and the bands are kept in print order, not
        // insertion order.
        QCOMPARE(t.bands.size(), std::size_t(3));
        QCOMPARE(t.bands[0].type, QmBandType::PageHeader);
        QCOMPARE(t.bands[1].type, QmBandType::Detail);
        QCOMPARE(t.bands[2].type, QmBandType::PageFooter);
        t.removeBand(QmBandType::Detail);
        QVERIFY(!t.band(QmBandType::Detail));
    }

    void fieldRefs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("refs");   // "alias|field"
        // [page], [pages], [date] and [time] are not field references and yield nothing.
        QTest::newRow("field and specials") << QStringLiteral("第[page]页[pages][date][time] [基础数据.单位名称]")
                                            << QStringList{QStringLiteral("基础数据|单位名称")};
        // sum(alias.field) yields both parts, count(alias) yields an empty field, and a bare
        // [field] yields an empty alias, in the order they appear in the text.
        QTest::newRow("sum count bare") << QStringLiteral("[sum(从表.Gje)] [count(从表)] [Fspmc]")
                                        << QStringList{QStringLiteral("从表|Gje"), QStringLiteral("从表|"),
                                                       QStringLiteral("|Fspmc")};
        QTest::newRow("no reference") << QStringLiteral("合计：") << QStringList{};
    }
    void fieldRefs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, refs);
        QStringList got;
        for (const QmFieldRef &r : FieldRefsOf(text))
            got << r.alias + u'|' + r.field;
        QCOMPARE(got, refs);
    }
};

// A core application is enough; these tests only read and write files and XML.
QTEST_GUILESS_MAIN(TstReportTemplate)
#include "tst_reporttemplate.moc"
