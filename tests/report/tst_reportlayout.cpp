// Laying templates out into pages, with a measurer of fixed advances so every
// position is known: bills, long lists, masks, sums, missing fields, page
// breaks and the two golden documents.
#include "QmReportLayout.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cmath>

namespace {

// Every character advances size * 0.25 mm; a line is size * 0.5 mm high.
class FixedMeasurer : public QmTextMeasurer
{
public:
    // A line is half the point size in mm, so a 9 pt line is 4.5 mm high.
    double lineHeight(const QmReportFont &font) const override { return font.size * 0.5; }
    double textHeight(const QString &text, const QmReportFont &font, double width, bool wrap) const override
    {
        // Each paragraph split at '\n' counts on its own. A wrapped paragraph in a positive width
        // takes ceil(advance / width) lines, and at least one. Text that is not wrapped, or has no
        // width, takes one line per paragraph. The 1e-9 keeps an exact fit on one line: 10
        // characters at 9 pt are 22.5 mm, and in a 22.5 mm width that is one line, not two from
        // rounding. An empty paragraph has zero advance and still counts one line.
        int lines = 0;
        for (const QString &para : text.split(u'\n')) {
            const double advance = para.size() * font.size * 0.25;
            lines += wrap && width > 0 ? std::max(1, int(std::ceil(advance / width - 1e-9))) : 1;
        }
        return lines * lineHeight(font);
    }
    QString elided(const QString &text, const QmReportFont &font, double width) const override
    {
        // One character's advance at this size; the ellipsis is given the same advance as any
        // character.
        const double advance = font.size * 0.25;
        // Text that fits, within 1e-9, comes back whole with no ellipsis.
        if (text.size() * advance <= width + 1e-9)
            return text;
        // Keeps as many characters as fit in the width less one advance, which is left for the
        // "…". At 9 pt (2.25 mm) in 9 mm: int((9 - 2.25) / 2.25) = 3 characters plus "…" = 9 mm.
        // Widths under one advance give a negative count, clamped to 0, so only "…" is left.
        return text.left(std::max(0, int((width - advance) / advance + 1e-9))) + QChar(0x2026);
    }
    double textWidth(const QString &text, const QmReportFont &font) const override
    {
        // Same per-character advance as textHeight and elided, with no wrapping, so the numbers
        // tests can check fits against it directly.
        return text.size() * font.size * 0.25;
    }
};

// One shared instance at namespace scope. fixedEnv stores its address, so it outlives every layout
// and every QVERIFY that measures with it.
const FixedMeasurer measurer;

// Date and time are fixed so [date] and [time] resolve to strings the expected texts can spell
// out. pageSize is left as constructed; only pageSizeOfTheEnvironmentWins sets it.
QmReportEnv fixedEnv()
{
    QmReportEnv env;
    env.measurer = &measurer;
    env.today = QStringLiteral("2024.05.06");
    env.now = QStringLiteral("09:30:15");
    return env;
}

// Builds an item from a box in mm, its text with [..] references, an alignment and a number mask.
// Its type is left at the default.
QmReportItem text(double x, double y, double w, double h, const QString &t, Qt::Alignment align = Qt::AlignLeft,
                  const QString &format = {})
{
    QmReportItem i;
    i.x = x;
    i.y = y;
    i.width = w;
    i.height = h;
    i.text = t;
    i.align = align;
    i.format = format;
    return i;
}

// Field from UTF-8 name and format, with the last member left empty.
QmReportField field(const char *name, TQmFieldKind kind = TQmFieldKind::String, const char *format = "")
{
    return {QString::fromUtf8(name), kind, QString::fromUtf8(format), {}};
}

// One row; the company is the 单位名称 that the page header prints. threeLineBillOnOnePage passes a
// name with an apostrophe, which must print unchanged.
QmReportDataSet baseData(const QString &company)
{
    QmReportDataSet ds(QStringLiteral("基础数据"), {field("用户名"), field("单位名称"), field("单位电话"), field("单位地址")});
    ds.appendRow({QStringLiteral("0001 李晓梅"), company, QStringLiteral("0592-5551234"),
                  QStringLiteral("厦门市思明区中山路128号")});
    return ds;
}

// One row. Djfs prints as the title, DjID and Vender print in the master band, and czy prints as
// 制单 in the summary.
QmReportDataSet masterData()
{
    QmReportDataSet ds(QStringLiteral("采购入库单主表"),
                       {field("DjID"), field("Djrq"), field("Djfs"), field("Vender"), field("CGY"), field("czy")});
    ds.appendRow({QStringLiteral("RK202405060001"), QStringLiteral("2024.05.06"), QStringLiteral("采购入库单"),
                  QStringLiteral("厦门鹭燕医药股份有限公司"), QStringLiteral("王建国"), QStringLiteral("李晓梅")});
    return ds;
}

// Row i holds xh = i, 商品i, SL = i and Gje = i * 1.1. Over n rows the SL sum is n(n+1)/2 and Gje is
// 1.1 times that. For 3 rows that is 6 and 6.6, printed "6.60" through the field's "0.00". For 120
// rows the SL sum is 7260.
QmReportDataSet lineData(int rows)
{
    QmReportDataSet ds(QStringLiteral("采购入库单从表"),
                       {field("xh", TQmFieldKind::Integer), field("Fspmc"), field("SL", TQmFieldKind::Float),
                        field("Gje", TQmFieldKind::Currency, "0.00")});
    for (int i = 1; i <= rows; ++i)
        ds.appendRow({i, QStringLiteral("商品%1").arg(i), double(i), i * 1.1});
    return ds;
}

// The layout tests take this page as 297 mm high with a 10 mm bottom margin and an 8 mm footer.
// The body therefore ends at 279 mm. The footer's 190 mm box ends at 200 mm, so content starts at
// x = 10.
QmReportTemplate billTemplate()
{
    QmReportTemplate t;
    t.page = QmReportPageSetup();
    QmReportBand &header = t.ensureBand(QmBandType::PageHeader);
    header.height = 12;
    header.items = {text(0, 2, 190, 8, QStringLiteral("[基础数据.单位名称]"), Qt::AlignHCenter)};
    QmReportBand &title = t.ensureBand(QmBandType::Title);
    title.height = 10;
    title.dataset = QStringLiteral("采购入库单主表");
    title.items = {text(0, 0, 190, 10, QStringLiteral("[采购入库单主表.Djfs]"), Qt::AlignHCenter)};
    QmReportBand &master = t.ensureBand(QmBandType::Master);
    master.height = 8;
    master.dataset = QStringLiteral("采购入库单主表");
    // A bare [DjID] resolves against the band's own dataset; [alias.field] names the dataset
    // itself.
    master.items = {text(0, 1, 90, 6, QStringLiteral("单据编号：[DjID]")),
                    text(90, 1, 100, 6, QStringLiteral("供货商：[采购入库单主表.Vender]"))};
    QmReportBand &detail = t.ensureBand(QmBandType::Detail);
    detail.dataset = QStringLiteral("采购入库单从表");
    QmReportTable table;
    // Columns hold field, caption, width, align, format, sum and wrap. From x = 10, 序号 spans 10 to
    // 20 and 商品名称 starts at 20, the x that cellsOf is given; only that column wraps. SL's "0.###"
    // prints 6 as "6". Gje has no column format, so the field's "0.00" applies.
    table.columns = {{QStringLiteral("xh"), QStringLiteral("序号"), 10, Qt::AlignHCenter, {}, false, false},
                     {QStringLiteral("Fspmc"), QStringLiteral("商品名称"), 60, Qt::AlignLeft, {}, false, true},
                     {QStringLiteral("SL"), QStringLiteral("数量"), 20, Qt::AlignRight, QStringLiteral("0.###"), true, false},
                     {QStringLiteral("Gje"), QStringLiteral("购价额"), 30, Qt::AlignRight, {}, true, false}};
    detail.table = table;
    QmReportBand &summary = t.ensureBand(QmBandType::Summary);
    summary.height = 10;
    summary.items = {text(0, 2, 95, 6, QStringLiteral("制单：[采购入库单主表.czy]")),
                     text(95, 2, 95, 6, QStringLiteral("打印：[基础数据.用户名] [date] [time]"), Qt::AlignRight)};
    QmReportBand &footer = t.ensureBand(QmBandType::PageFooter);
    footer.height = 8;
    // [pages] needs the final page count, so the footer text depends on how the whole report
    // breaks.
    footer.items = {text(0, 1, 190, 6, QStringLiteral("第[page]页 共[pages]页"), Qt::AlignRight)};
    return t;
}

// The master table is the main alias; the line table at index 2 is replaced by several tests.
QmReportData billData(int rows, const QString &company = QStringLiteral("恒屿大药房"))
{
    QmReportData data;
    data.dataSets = {baseData(company), masterData(), lineData(rows)};
    data.mainAlias = QStringLiteral("采购入库单主表");
    return data;
}

// Texts of a page's text elements in the order the layout emitted them.
QStringList texts(const QmReportPage &page)
{
    QStringList out;
    for (const QmReportElement &e : page.elements)
        if (e.type == QmItemType::Text)
            out << e.text;
    return out;
}

// Exact match on the first such element. The pointer refers into the page, so it stays valid only
// while the document lives.
const QmReportElement *findText(const QmReportPage &page, const QString &t)
{
    for (const QmReportElement &e : page.elements)
        if (e.type == QmItemType::Text && e.text == t)
            return &e;
    return nullptr;
}

// The table's data cells of a page: text elements below its header row.
std::vector<const QmReportElement *> cellsOf(const QmReportPage &page, double x)
{
    // Only the frame "LTRB" and the left edge within 1e-6 are checked. Any framed text at that x
    // passes, including bold cells; callers sort them out by text and font.
    std::vector<const QmReportElement *> cells;
    for (const QmReportElement &e : page.elements)
        if (e.type == QmItemType::Text && e.frame == u"LTRB" && std::abs(e.rect.x() - x) < 1e-6)
            cells.push_back(&e);
    return cells;
}

QString describe(const QmReportDocument &doc)
{
    // Serialises the document for golden comparison. Each page gives its size. Each element gives
    // its type and rect to two decimals. Texts add font size, "b" if bold, alignment in hex, wrap,
    // frame and the quoted text. Charts add kind, title, labels and values joined by '|'. Then
    // come the export table's header and rows. A change to any of these fields changes the golden
    // files.
    QString out;
    const auto n = [](double v) { return QString::number(v, 'f', 2); };
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const QmReportPage &page = doc.pages[p];
        out += QStringLiteral("page %1 %2x%3\n").arg(p + 1).arg(n(page.size.width()), n(page.size.height()));
        for (const QmReportElement &e : page.elements) {
            // Indexed by int(e.type), so this order must match QmItemType's: text, line, rect,
            // image, chart.
            static const char *const names[] = {"text", "line", "rect", "image", "chart"};
            out += QStringLiteral("  %1 %2,%3 %4x%5").arg(QString::fromLatin1(names[int(e.type)]), n(e.rect.x()),
                                                            n(e.rect.y()), n(e.rect.width()), n(e.rect.height()));
            if (e.type == QmItemType::Text)
                out += QStringLiteral(" %1%2 a%3%4 [%5] \"%6\"")
                           .arg(n(e.font.size), e.font.bold ? QStringLiteral("b") : QString())
                           .arg(int(e.align), 0, 16)
                           .arg(e.wrap ? QStringLiteral(" wrap") : QString(), e.frame, e.text);
            if (e.type == QmItemType::Chart) {
                QStringList values;
                for (double v : e.values)
                    values << n(v);
                out += QStringLiteral(" %1 \"%2\" {%3} {%4}")
                           .arg(e.chartType == QmChartType::Pie ? QStringLiteral("pie") : QStringLiteral("bar"), e.title,
                                e.labels.join(u'|'), values.join(u'|'));
            }
            out += u'\n';
        }
    }
    out += QStringLiteral("table {%1}\n").arg(doc.tableHeader.join(u'|'));
    for (const QStringList &row : doc.tableRows)
        out += QStringLiteral("  {%1}\n").arg(row.join(u'|'));
    return out;
}

} // namespace

class TstReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void threeLineBillOnOnePage()
    {
        const QmReportDocument doc = LayoutReport(billTemplate(), billData(3, QStringLiteral("恒屿'大药房")), fixedEnv());
        QCOMPARE(doc.pages.size(), std::size_t(1));
        const QStringList t = texts(doc.pages[0]);
        for (const QString &expected :
             {QStringLiteral("恒屿'大药房"), QStringLiteral("采购入库单"), QStringLiteral("单据编号：RK202405060001"),
              QStringLiteral("供货商：厦门鹭燕医药股份有限公司"), QStringLiteral("商品1"), QStringLiteral("商品3"),
              QStringLiteral("合计"), QStringLiteral("6"), QStringLiteral("6.60"), QStringLiteral("制单：李晓梅"),
              QStringLiteral("打印：0001 李晓梅 2024.05.06 09:30:15"), QStringLiteral("第1页 共1页")})
            QVERIFY2(t.contains(expected), qPrintable(expected + u'\n' + t.join(u'\n')));
        // tableRows is the export copy of the table, not the drawn cells.
        QCOMPARE(doc.tableRows.size(), std::size_t(4));   // three rows and the sums
        // The name column is not summed and stays empty, and the caption goes into the first
        // column. SL is 1 + 2 + 3 = 6 under "0.###". Gje is 1.1 + 2.2 + 3.3 = 6.6 under the
        // field's "0.00".
        QCOMPARE(doc.tableRows.back(), (QStringList{QStringLiteral("合计"), {}, QStringLiteral("6"), QStringLiteral("6.60")}));
    }

    void longListBreaksBetweenRows()
    {
        const QmReportTemplate t = billTemplate();
        const QmReportDocument doc = LayoutReport(t, billData(120), fixedEnv());
        const int pages = int(doc.pages.size());
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // A 297 mm page less the 10 mm bottom margin and the 8 mm footer band.
        const double bodyBottom = 297 - 10 - 8;
        QStringList names;
        for (int p = 0; p < pages; ++p) {
            const QmReportPage &page = doc.pages[p];
            // The header is repeated on every page the table runs on.
            QVERIFY2(findText(page, QStringLiteral("商品名称")), qPrintable(QString::number(p + 1)));
            const QmReportElement *foot = findText(page, QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages));
            QVERIFY(foot);
            QVERIFY(foot->align & Qt::AlignRight);
            // Right-aligned in its 190 mm box from x = 10, so it ends at 200 mm.
            QCOMPARE(foot->rect.right(), 200.0);
            QVERIFY(foot->rect.top() >= bodyBottom);
            // No row is cut: every cell has the full row height and ends above the footer.
            for (const QmReportElement *cell : cellsOf(page, 20)) {
                QVERIFY(cell->rect.bottom() <= bodyBottom + 1e-6);
                // Bold cells are skipped for the height check; each plain row must be exactly 6
                // mm, so no row was shortened at a break.
                if (!cell->font.bold)
                    QCOMPARE(cell->rect.height(), 6.0);
                if (cell->text.startsWith(u"商品") && !cell->font.bold)
                    names << cell->text;
            }
        }
        // A count of 120 with 商品1 first and 商品120 last across every page shows the breaks neither
        // drop nor repeat rows.
        QCOMPARE(names.size(), 120);
        QCOMPARE(names.front(), QStringLiteral("商品1"));
        QCOMPARE(names.back(), QStringLiteral("商品120"));
        // 1 + ... + 120 = 120 * 121 / 2 = 7260, under SL's "0.###".
        QVERIFY(texts(doc.pages.back()).contains(QStringLiteral("7260"))); // sum of 1..120
    }

    void masks_data()
    {
        // Each row runs one value through a mask given both to a text item and to a table column,
        // with the field's own format behind it.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("itemMask");
        QTest::addColumn<QString>("fieldFormat");
        QTest::addColumn<QString>("expected");
        const int cur = int(TQmFieldKind::Currency), flt = int(TQmFieldKind::Float), str = int(TQmFieldKind::String),
                  integer = int(TQmFieldKind::Integer);
        QTest::newRow("0.000") << cur << QVariant(1234.5) << "0.000" << "" << "1234.500";
        // The nearest double to 2.675 lies just below it, yet 2.68 is expected.
        QTest::newRow("0.00") << cur << QVariant(2.675) << "0.00" << "" << "2.68";
        QTest::newRow("0.0 halves away") << flt << QVariant(2.25) << "0.0" << "" << "2.3";
        // The section after ";;" is used for zero; "#.##" of zero prints nothing.
        QTest::newRow("zero empty") << cur << QVariant(0.0) << "0.00;;#.##" << "" << "";
        QTest::newRow("0.00;;#.##") << cur << QVariant(12.3) << "0.00;;#.##" << "" << "12.30";
        QTest::newRow("0.###;;0") << flt << QVariant(2.5) << "0.###;;0" << "" << "2.5";
        QTest::newRow("0.###;;0 zero") << flt << QVariant(0.0) << "0.###;;0" << "" << "0";
        QTest::newRow("0.#;;0") << cur << QVariant(7.25) << "0.#;;0" << "" << "7.3";
        QTest::newRow("#,###.###") << cur << QVariant(1234567.891) << "#,###.###" << "" << "1,234,567.891";
        QTest::newRow("field's format") << cur << QVariant(3.0) << "" << "0.00" << "3.00";
        QTest::newRow("item's mask wins") << cur << QVariant(3.0) << "0.0" << "0.00" << "3.0";
        // As a double, 0.1 + 0.2 is 0.30000000000000004; with no mask it must print as "0.3".
        QTest::newRow("no mask") << flt << QVariant(0.1 + 0.2) << "" << "" << "0.3";
        QTest::newRow("integer") << integer << QVariant(42) << "0.00" << "" << "42.00";
        QTest::newRow("NULL") << cur << QVariant() << "0.00" << "" << "";
        // A String field prints as it is even under a numeric mask.
        QTest::newRow("text keeps itself") << str << QVariant(QStringLiteral("12.5")) << "0.00" << "" << "12.5";
    }
    void masks()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, itemMask);
        QFETCH(QString, fieldFormat);
        QFETCH(QString, expected);
        QmReportDataSet ds(QStringLiteral("D"), {{QStringLiteral("V"), TQmFieldKind(kind), fieldFormat, {}}});
        ds.appendRow({value});
        QmReportData data;
        data.dataSets = {ds};
        data.mainAlias = QStringLiteral("D");
        QmReportTemplate t;
        QmReportBand &title = t.ensureBand(QmBandType::Title);
        // The angle brackets make an empty result visible as "<>". This title is the page's first
        // text because the template has no page header.
        title.items = {text(0, 0, 50, 6, QStringLiteral("<[D.V]>"), Qt::AlignLeft, itemMask)};
        QmReportBand &detail = t.ensureBand(QmBandType::Detail);
        QmReportTable table;
        // The Detail band names no dataset. The table still gets the row; mainAlias here is "D".
        table.columns = {{QStringLiteral("V"), QStringLiteral("值"), 30, Qt::AlignRight, itemMask, false, false}};
        detail.table = table;
        const QmReportDocument doc = LayoutReport(t, data, fixedEnv());
        QCOMPARE(texts(doc.pages[0]).front(), u'<' + expected + u'>');
        QCOMPARE(doc.tableRows.front().front(), expected);
    }

    void sumsKeepTheirKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        // 0.1 + 0.2 in currency is exactly 0.3; halves of the exact sum round away.
        QTest::newRow("currency exact") << int(TQmFieldKind::Currency) << QVariantList{0.1, 0.2, 0.005} << "0.00"
                                        << "0.31";
        QTest::newRow("currency bare") << int(TQmFieldKind::Currency) << QVariantList{1.25, 2.5} << "" << "3.75";
        QTest::newRow("zero empty") << int(TQmFieldKind::Currency) << QVariantList{1.5, -1.5} << "0.00;;#.##" << "";
        // The NULL adds nothing to the sum, so 3 + 4 = 7.
        QTest::newRow("integers") << int(TQmFieldKind::Integer) << QVariantList{3, 4, QVariant()} << "" << "7";
        QTest::newRow("quantities") << int(TQmFieldKind::Float) << QVariantList{0.1, 0.2} << "" << "0.3";
    }
    void sumsKeepTheirKind()
    {
        QFETCH(int, kind);
        QFETCH(QVariantList, values);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QmReportDataSet ds(QStringLiteral("D"), {{QStringLiteral("V"), TQmFieldKind(kind), {}, {}}});
        for (const QVariant &v : values)
            ds.appendRow({v});
        QmReportData data;
        data.dataSets = {ds};
        QmReportTemplate t;
        QmReportBand &summary = t.ensureBand(QmBandType::Summary);
        summary.items = {text(0, 0, 50, 6, QStringLiteral("[sum(D.V)]|[count(D)]"), Qt::AlignLeft, mask)};
        QmReportBand &detail = t.ensureBand(QmBandType::Detail);
        detail.dataset = QStringLiteral("D");
        QmReportTable table;
        // V is the only column and it is summed, so the sum row's first cell holds the sum itself
        // rather than a caption.
        table.columns = {{QStringLiteral("V"), QStringLiteral("值"), 30, Qt::AlignRight, mask, true, false}};
        detail.table = table;
        const QmReportDocument doc = LayoutReport(t, data, fixedEnv());
        QCOMPARE(doc.tableRows.back().front(), expected);
        QVERIFY(texts(doc.pages.back()).contains(expected + u'|' + QString::number(values.size())));
    }

    void unknownNamesPrintEmpty()
    {
        QmReportTemplate t = billTemplate();
        QmReportBand &title = *t.band(QmBandType::Title);
        // An unknown alias, an unknown field, a sum over an unknown alias and empty brackets each
        // resolve to nothing. The text therefore collapses to "前中后".
        title.items = {text(0, 0, 190, 6, QStringLiteral("前[无此表.DjID]中[采购入库单主表.无此字段]后[sum(无此表.SL)][]"))};
        QmReportBand &detail = *t.band(QmBandType::Detail);
        detail.table->columns.push_back({QStringLiteral("无此字段"), QStringLiteral("备注"), 20, Qt::AlignLeft, {}, false, false});
        const QmReportDocument doc = LayoutReport(t, billData(2), fixedEnv());
        QVERIFY(texts(doc.pages[0]).contains(QStringLiteral("前中后")));
        // The added 备注 column is last; its unknown field gives an empty cell in the first row.
        QCOMPARE(doc.tableRows.front().back(), QString());

        // A Detail band on an alias the report cannot see prints its header and zero sums.
        detail.dataset = QStringLiteral("库存初装单从表");
        const QmReportDocument none = LayoutReport(t, billData(2), fixedEnv());
        // Only the sum row, with no data rows.
        QCOMPARE(none.tableRows.size(), std::size_t(1));
    }

    void emptyDetailIsOnePageWithZeroSums()
    {
        QmReportTemplate t = billTemplate();
        QmReportTable &table = *t.band(QmBandType::Detail)->table;
        // A second summed view of Gje under a zero-empty mask. The sum row gains a fifth cell, and
        // with no rows that cell is empty.
        table.columns.push_back({QStringLiteral("Gje"), QStringLiteral("零额"), 20, Qt::AlignRight,
                                 QStringLiteral("0.00;;#.##"), true, false});
        const QmReportDocument doc = LayoutReport(t, billData(0), fixedEnv());
        QCOMPARE(doc.pages.size(), std::size_t(1));
        QVERIFY(findText(doc.pages[0], QStringLiteral("商品名称")));
        QCOMPARE(doc.tableRows.size(), std::size_t(1));
        // With no rows, SL's 0 prints "0" under "0.###" and Gje "0.00" under the field's format.
        // The added column's zero prints empty.
        QCOMPARE(doc.tableRows[0], (QStringList{QStringLiteral("合计"), {}, QStringLiteral("0"), QStringLiteral("0.00"), {}}));
        QVERIFY(findText(doc.pages[0], QStringLiteral("第1页 共1页")));
    }

    void emptyDetailWithoutSumsShowsItsHeader()
    {
        QmReportTemplate t = billTemplate();
        for (QmReportColumn &c : t.band(QmBandType::Detail)->table->columns)
            c.sum = false;
        const QmReportDocument doc = LayoutReport(t, billData(0), fixedEnv());
        QCOMPARE(doc.pages.size(), std::size_t(1));
        QVERIFY(findText(doc.pages[0], QStringLiteral("商品名称")));
        // With no rows and no summed column, no export row exists, but the header is still drawn.
        QVERIFY(doc.tableRows.empty());
    }

    void oversizedBandsEnd_data()
    {
        QTest::addColumn<bool>("tableRow");
        QTest::newRow("a title taller than the page") << false;
        QTest::newRow("a row wrapped taller than the page") << true;
    }
    void oversizedBandsEnd()
    {
        QFETCH(bool, tableRow);
        QmReportTemplate t = billTemplate();
        QmReportData data = billData(3);
        if (tableRow) {
            QmReportDataSet lines = lineData(0);
            // 3000 characters at 2.25 mm each are about 6750 mm of text. Wrapped in the 60 mm name
            // column, that is far taller than a page.
            lines.appendRow({1, QString(3000, QChar(u'药')), 1.0, 1.0});
            lines.appendRow({2, QStringLiteral("后一行"), 1.0, 1.0});
            data.dataSets[2] = lines;
        } else {
            t.band(QmBandType::Title)->height = 400;
            // At y = 390 in a 400 mm band, this text lies below any A4 body; it must not be drawn
            // past the body bottom.
            t.band(QmBandType::Title)->items.push_back(text(0, 390, 50, 6, QStringLiteral("看不见")));
        }
        const QmReportDocument doc = LayoutReport(t, data, fixedEnv());
        // The layout must end within a few pages rather than keep breaking.
        QVERIFY2(doc.pages.size() <= 3, qPrintable(QString::number(doc.pages.size())));
        for (const QmReportPage &page : doc.pages)
            for (const QmReportElement &e : page.elements)
                if (!e.text.startsWith(u"第"))
                    QVERIFY2(e.rect.bottom() <= 297 - 10 - 8 + 1e-6, qPrintable(e.text.left(10)));
        if (tableRow)
            QVERIFY(texts(doc.pages.back()).contains(QStringLiteral("后一行")));
    }

    void wrappingGrowsARow()
    {
        QmReportData data = billData(0);
        QmReportDataSet lines = lineData(0);
        // 10 characters at 9 pt = 22.5 mm in a 60 mm column less padding: one line; 60 characters: three lines.
        lines.appendRow({1, QString(10, QChar(u'短')), 1.0, 1.0});
        lines.appendRow({2, QString(60, QChar(u'长')), 1.0, 1.0});
        lines.appendRow({3, QStringLiteral("下一行"), 1.0, 1.0});
        data.dataSets[2] = lines;
        const QmReportDocument doc = LayoutReport(billTemplate(), data, fixedEnv());
        const auto cells = cellsOf(doc.pages[0], 20);
        const QmReportElement *shortCell = nullptr, *longCell = nullptr, *next = nullptr;
        for (const QmReportElement *c : cells) {
            if (c->text.startsWith(u"短"))
                shortCell = c;
            if (c->text.startsWith(u"长"))
                longCell = c;
            if (c->text == u"下一行")
                next = c;
        }
        QVERIFY(shortCell && longCell && next);
        // The short text keeps the table's plain 6 mm row height.
        QCOMPARE(shortCell->rect.height(), 6.0);
        // Lines of 135 mm of text in the 60 mm column less padding on both sides. The row grows to
        // those lines at 4.5 mm each plus the padding.
        const double lines60 = std::ceil(60 * 9 * 0.25 / (60 - 2 * ReportTextPadding));
        QCOMPARE(longCell->rect.height(), lines60 * 9 * 0.5 + 2 * ReportTextPadding);
        // Rows stack with no gap, so the next row starts where the grown one ends.
        QCOMPARE(next->rect.top(), longCell->rect.bottom());
    }

    // A text kept on one line that is longer than its box is shortened with a
    // visible "…" instead of being cut off where the box ends; a number is
    // printed whole, in a smaller font where its box is narrow; what fits,
    // what wraps, and the table's cells for export stay whole.
    void longTextsShowTheyAreShortened()
    {
        QmReportTemplate t = billTemplate();
        QmReportTable &table = *t.band(QmBandType::Detail)->table;
        table.columns[0].width = 6.6;   // 序号: room for two digits of 9 pt after the padding
        t.band(QmBandType::Master)->items[1].width = 20;   // 供货商 and a few characters
        // 101 rows fill three pages, so the footer on page 1 reads 共3页.
        const QmReportDocument doc = LayoutReport(t, billData(101), fixedEnv());
        QStringList shown;
        for (const QmReportPage &page : doc.pages)
            shown += texts(page);
        for (const char *whole : {"9", "99", "100", "101", "商品101", "序号", "第1页 共3页"})
            QVERIFY2(shown.contains(QString::fromUtf8(whole)), whole);
        // No number is cut down to a digit and an ellipsis; narrow numbers shrink instead.
        QVERIFY(!shown.join(u' ').contains(QStringLiteral("1…")));
        // Seven characters and "…" take 8 × 2.25 = 18 mm, which is what elided keeps for the room
        // inside the 20 mm box.
        QVERIFY(shown.contains(QStringLiteral("供货商：厦门鹭…")));
        // The export row for row 100 keeps "100" whole.
        QCOMPARE(doc.tableRows[99].first(), QStringLiteral("100"));
    }

    // Numbers too wide for their box at the template's font: the cells of a
    // purchase line and its sums, a total in a text, a negative amount with
    // grouping. Each prints whole, in the largest tenth of a point that fits.
    void numbersPrintWholeInASmallerFont_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("size");
        // Boxes of 13.4 mm (购价额), 10.4 mm (数量), 20.4 mm and 25.4 mm (texts) inside
        // the padding, at 0.25 mm a character and point.
        QTest::newRow("amount of a line") << "1481480.40" << 9.0;
        // 1481480.40 + 1.10, the sum of the two lines below.
        QTest::newRow("sum of the amounts") << "1481481.50" << 9.0;
        QTest::newRow("quantity of a line") << "1234567.5" << 9.0;
        QTest::newRow("total after its caption") << "合计：1481481.50" << 9.0;
        // A literal text with no reference shrinks the same way.
        QTest::newRow("negative with grouping") << "退货：-1,481,480.40" << 9.0;
    }
    void numbersPrintWholeInASmallerFont()
    {
        QFETCH(QString, number);
        QFETCH(double, size);
        QmReportTemplate t = billTemplate();
        QmReportTable &table = *t.band(QmBandType::Detail)->table;
        // "0.#" keeps 1234567.5 as nine characters for the 10.4 mm room.
        table.columns[2].format = QStringLiteral("0.#");
        table.columns[2].width = 12;   // 数量
        table.columns[3].width = 15;   // 购价额
        t.band(QmBandType::Summary)->items = {text(0, 2, 22, 6, QStringLiteral("合计：[sum(采购入库单从表.Gje)]")),
                                              text(30, 2, 27, 6, QStringLiteral("退货：-1,481,480.40"))};
        QmReportData data = billData(0);
        QmReportDataSet lines = lineData(0);
        lines.appendRow({1, QStringLiteral("阿莫西林胶囊"), 1234567.5, 1481480.40});
        lines.appendRow({2, QStringLiteral("板蓝根颗粒"), 10.0, 1.10});
        data.dataSets[2] = lines;
        const QmReportDocument doc = LayoutReport(t, data, fixedEnv());
        const QmReportElement *e = findText(doc.pages[0], number);
        QVERIFY2(e, qPrintable(texts(doc.pages[0]).join(u'|')));
        const double room = e->rect.width() - 2 * ReportTextPadding;
        // The number had to shrink below the template's 9 pt.
        QVERIFY(e->font.size < size);
        QVERIFY(measurer.textWidth(number, e->font) <= room + 1e-9);
        QmReportFont larger = e->font;
        larger.size += 0.1;
        // 0.1 pt more no longer fits, so the chosen size is the largest tenth that does.
        QVERIFY(measurer.textWidth(number, larger) > room);
    }

    void pageSizeOfTheEnvironmentWins()
    {
        QmReportEnv env = fixedEnv();
        // A5 in mm overrides the template's page.
        env.pageSize = QSizeF(148, 210);
        const QmReportDocument a5 = LayoutReport(billTemplate(), billData(120), env);
        const QmReportDocument a4 = LayoutReport(billTemplate(), billData(120), fixedEnv());
        QCOMPARE(a5.pages.front().size, QSizeF(148, 210));
        // The same 120 rows take more pages on the smaller A5 body.
        QVERIFY(a5.pages.size() > a4.pages.size());
    }

    void findPage()
    {
        const QmReportDocument doc = LayoutReport(billTemplate(), billData(120), fixedEnv());
        // findPage returns a zero-based page index, searching from the given page on, and -1 when
        // nothing matches.
        QCOMPARE(doc.findPage(QStringLiteral("商品1"), 0), 0);
        const int last = doc.findPage(QStringLiteral("商品120"), 0);
        QVERIFY(last > 0);
        // "商品1" is also in "商品100" on a later page.
        QCOMPARE(doc.findPage(QStringLiteral("商品1"), 1), doc.findPage(QStringLiteral("商品100"), 0));
        QCOMPARE(doc.findPage(QStringLiteral("没有这个"), 0), -1);
    }

    void golden_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bill") << QStringLiteral("bill");
        QTest::newRow("banded chart report") << QStringLiteral("chart");
    }
    void golden()
    {
        QFETCH(QString, name);
        QmReportTemplate t;
        QmReportData data;
        if (name == u"bill") {
            t = billTemplate();
            // The company name carries an apostrophe, which must reach golden/bill.txt unchanged.
            data = billData(3, QStringLiteral("恒屿'大药房"));
        } else {
            t = QmReportTemplate::blank(QmReportKind::Banded);
            QmReportDataSet ds(QStringLiteral("按剂型采购情况汇总表"),
                               {field("FJx"), field("Gje", TQmFieldKind::Currency, "0.00;;#.##"),
                                field("Lse", TQmFieldKind::Currency, "0.00;;#.##")});
            ds.appendRow({QStringLiteral("胶囊剂"), 325.4, 475.6});
            ds.appendRow({QStringLiteral("颗粒剂"), 288.0, 450.0});
            // Zeros under the field's "0.00;;#.##" print empty in the table.
            ds.appendRow({QStringLiteral("酊剂"), 0.0, 0.0});
            data.dataSets = {baseData(QStringLiteral("恒屿大药房")), ds};
            data.mainAlias = ds.alias();
            t.band(QmBandType::Title)->items = {
                text(0, 1, 190, 10, QStringLiteral("按剂型采购情况汇总表"), Qt::AlignHCenter)};
            t.band(QmBandType::Detail)->table->columns = {
                {QStringLiteral("FJx"), QStringLiteral("剂型"), 70, Qt::AlignLeft, {}, false, false},
                {QStringLiteral("Gje"), QStringLiteral("购进额"), 60, Qt::AlignRight, {}, true, false},
                {QStringLiteral("Lse"), QStringLiteral("预售额"), 60, Qt::AlignRight, {}, true, false}};
            // The blank banded template's summary starts with a chart item; it is pointed at the
            // dataset's label and value fields here.
            QmReportItem &chart = t.band(QmBandType::Summary)->items.front();
            chart.labelField = QStringLiteral("FJx");
            chart.valueField = QStringLiteral("Gje");
            chart.title = QStringLiteral("按商品剂型采购情况对比图");
        }
        const QString actual = describe(LayoutReport(t, data, fixedEnv()));
        const QString file = QFINDTESTDATA(QStringLiteral("golden/%1.txt").arg(name));
        QFile f(file);
        // With no golden file, the layout is written to <name>.actual.txt in the current directory
        // and the test fails, naming that file.
        if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            QFile out(QDir::current().filePath(QStringLiteral("%1.actual.txt").arg(name)));
            if (out.open(QIODevice::WriteOnly))
                out.write(actual.toUtf8());
            QFAIL(qPrintable(QStringLiteral("golden/%1.txt missing; the layout is in %2").arg(name, out.fileName())));
        }
        const QString expected = QString::fromUtf8(f.readAll());
        // On a mismatch the actual layout is written next to the run, so it can be compared with
        // or copied over the golden file.
        if (actual != expected) {
            QFile out(QDir::current().filePath(QStringLiteral("%1.actual.txt").arg(name)));
            if (out.open(QIODevice::WriteOnly))
                out.write(actual.toUtf8());
        }
        QCOMPARE(actual, expected);
    }
};

// A core application is enough; every measurement goes through FixedMeasurer rather than fonts.
QTEST_GUILESS_MAIN(TstReportLayout)
#include "tst_reportlayout.moc"
