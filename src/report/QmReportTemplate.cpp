/*
 * Reads and writes report templates as XML and holds small helpers for pages, tables and bands.
 * parse walks a QmReport root: a Page element sets the paper and margins, each Band element
 * becomes one band with its items and optional table, and every number is clamped to
 * QmReportLimits as it is read. The bands are then sorted by type. toXml writes the same structure
 * back in a fixed attribute order, save commits it through QSaveFile, and load wraps parse with
 * file checks and returns blank() for an empty file. FieldRefsOf scans text for bracketed field
 * references.
 */
#include "QmReportTemplate.h"

#include "QmErrors.h"
#include "QmXml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

// Pairs an XML name with an enum value cast to int, so one pair of lookup functions serves bands,
// papers and items.
struct Named
{
    const char *name;
    int value;
};

// Spellings of the band types in files. BandTypeName writes them, and valueOf reads them without
// regard to case.
constexpr Named BandNames[] = {
    {"PageHeader", int(QmBandType::PageHeader)}, {"Title", int(QmBandType::Title)},
    {"Master", int(QmBandType::Master)},         {"Detail", int(QmBandType::Detail)},
    {"Summary", int(QmBandType::Summary)},       {"PageFooter", int(QmBandType::PageFooter)},
};
constexpr Named PaperNames[] = {
    {"A4", int(QmPaperKind::A4)},         {"A5", int(QmPaperKind::A5)},         {"B5", int(QmPaperKind::B5)},
    {"Letter", int(QmPaperKind::Letter)}, {"Custom", int(QmPaperKind::Custom)},
};
constexpr Named ItemNames[] = {
    {"Text", int(QmItemType::Text)},   {"Line", int(QmItemType::Line)},   {"Rect", int(QmItemType::Rect)},
    {"Image", int(QmItemType::Image)}, {"Chart", int(QmItemType::Chart)},
};

// Matches without regard to case, so "detail" and "DETAIL" both read as Detail. An unknown or
// empty name gives fallback, which parse uses to reject band types (-1) and to default the paper
// to A4.
template <std::size_t N>
int valueOf(const Named (&names)[N], const QString &name, int fallback)
{
    for (const Named &n : names)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    return fallback;
}

// Returns the first name whose value matches; an unlisted value gives an empty string.
template <std::size_t N>
QString nameOf(const Named (&names)[N], int value)
{
    for (const Named &n : names)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    return {};
}

// Upright sheet sizes in mm.
QSizeF paperSize(QmPaperKind kind)
{
    // Custom falls to the A4 default here, but setPaper never calls this for Custom.
    switch (kind) {
    case QmPaperKind::A5:
        return {148, 210};
    case QmPaperKind::B5:
        return {176, 250};
    case QmPaperKind::Letter:
        return {215.9, 279.4};
    default:
        return {210, 297};
    }
}

namespace L = QmReportLimits;

// Attribute readers: a missing or unreadable value keeps the default; a number
// is held to the range the designer allows.
double num(const QDomElement &e, const char *name, double fallback, QmReportRange range)
{
    bool ok = false;
    const double v = e.attribute(QLatin1String(name)).toDouble(&ok);
    return ok && std::isfinite(v) ? std::clamp(v, range.min, range.max) : fallback;
}

bool flag(const QDomElement &e, const char *name, bool fallback)
{
    // Whitespace and case are ignored, so " Yes " is true. Any other value, including a missing
    // attribute, keeps fallback.
    const QString v = e.attribute(QLatin1String(name)).trimmed().toLower();
    if (v == u"true" || v == u"1" || v == u"yes")
        return true;
    if (v == u"false" || v == u"0" || v == u"no")
        return false;
    return fallback;
}

QString text(const QDomElement &e, const char *name, const QString &fallback = {})
{
    // Unlike num and flag, an attribute that is present but empty returns an empty string, not
    // fallback.
    return e.hasAttribute(QLatin1String(name)) ? e.attribute(QLatin1String(name)) : fallback;
}

Qt::Alignment hAlign(const QString &v, Qt::Alignment fallback)
{
    // Accepts "centre" as well as "center". Other words keep fallback.
    const QString s = v.trimmed().toLower();
    if (s == u"left")
        return Qt::AlignLeft;
    if (s == u"center" || s == u"centre")
        return Qt::AlignHCenter;
    if (s == u"right")
        return Qt::AlignRight;
    return fallback;
}

Qt::Alignment vAlign(const QString &v, Qt::Alignment fallback)
{
    const QString s = v.trimmed().toLower();
    if (s == u"top")
        return Qt::AlignTop;
    if (s == u"center" || s == u"centre")
        return Qt::AlignVCenter;
    if (s == u"bottom")
        return Qt::AlignBottom;
    return fallback;
}

// Tests HCenter before Right, as hIndex in the panel does; no horizontal flag writes "left".
QString hAlignName(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// With no Top or Bottom flag it writes "center", which vAlign reads back as AlignVCenter.
QString vAlignName(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// Numbers as short as they can be written and read back the same.
QString numText(double v)
{
    // Uses ten significant digits: 215.9 stays "215.9", and the sum 0.1+0.2 writes "0.3" rather
    // than a long tail.
    return QString::number(v, 'g', 10);
}

void readFont(const QDomElement &e, QmReportFont *font)
{
    // Each attribute falls back to the value already in font, so a file without size keeps the
    // caller's default size.
    font->family = text(e, "font", font->family);
    font->size = num(e, "size", font->size, L::FontSize);
    font->bold = flag(e, "bold", font->bold);
    font->italic = flag(e, "italic", font->italic);
}

void writeFont(QXmlStreamWriter &w, const QmReportFont &font)
{
    w.writeAttribute(QStringLiteral("font"), font.family);
    w.writeAttribute(QStringLiteral("size"), numText(font.size));
    // bold and italic are written only when set. On reading, a missing flag keeps the default of
    // the QmReportFont being filled.
    if (font.bold)
        w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
    if (font.italic)
        w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
}

void readBox(const QDomElement &e, QmReportItem *item)
{
    item->x = num(e, "x", item->x, L::ItemX);
    item->y = num(e, "y", item->y, L::ItemY);
    item->width = num(e, "width", item->width, L::ItemSize);
    item->height = num(e, "height", item->height, L::ItemSize);
}

QmReportItem readItem(const QDomElement &e, QmItemType type)
{
    QmReportItem item;
    item.type = type;
    readBox(e, &item);
    // lineWidth is read for every type, though toXml writes it only for lines, rectangles and
    // texts with frame sides.
    item.lineWidth = num(e, "lineWidth", item.lineWidth, L::LineWidth);
    switch (type) {
    case QmItemType::Text:
        // A text item carries its content as character data of the element, not as an attribute.
        item.text = e.text();
        readFont(e, &item.font);
        item.align = hAlign(e.attribute(QStringLiteral("align")), item.align);
        item.valign = vAlign(e.attribute(QStringLiteral("valign")), item.valign);
        // wrap falls back to false, not to the item's own default.
        item.wrap = flag(e, "wrap", false);
        // Upper-cased, so "lt" becomes "LT", the letters the panel's frame boxes look for.
        item.frame = text(e, "frame").toUpper();
        item.format = text(e, "format");
        break;
    case QmItemType::Image:
        // The base64 character data is trimmed of surrounding whitespace before decoding.
        item.image = QByteArray::fromBase64(e.text().trimmed().toLatin1());
        break;
    case QmItemType::Chart:
        // Only "pie", in any case, selects a pie chart; any other or missing type is a bar chart.
        item.chartType = text(e, "type").compare(u"pie", Qt::CaseInsensitive) == 0 ? QmChartType::Pie
                                                                                   : QmChartType::Bar;
        item.dataset = text(e, "dataset");
        item.labelField = text(e, "label");
        item.valueField = text(e, "value");
        item.title = text(e, "title");
        break;
    default:
        break;
    }
    return item;
}

QmReportTable readTable(const QDomElement &e)
{
    QmReportTable table;
    table.x = num(e, "x", table.x, L::TableX);
    table.headerHeight = num(e, "headerHeight", table.headerHeight, L::TableRowHeight);
    table.rowHeight = num(e, "rowHeight", table.rowHeight, L::TableRowHeight);
    readFont(e, &table.font);
    // Only Column children are read, in document order, and each one starts from QmReportColumn
    // defaults.
    for (QDomElement c = e.firstChildElement(QStringLiteral("Column")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Column"))) {
        QmReportColumn col;
        col.field = text(c, "field");
        col.caption = text(c, "caption");
        col.width = num(c, "width", col.width, L::ColumnWidth);
        col.align = hAlign(c.attribute(QStringLiteral("align")), col.align);
        col.format = text(c, "format");
        col.sum = flag(c, "sum", false);
        col.wrap = flag(c, "wrap", false);
        table.columns.push_back(col);
    }
    return table;
}

// A stable sort by enum value puts the bands in declared type order. Equal types would keep their
// order, but parse and ensureBand add at most one band per type.
void sortBands(std::vector<QmReportBand> &bands)
{
    std::stable_sort(bands.begin(), bands.end(),
                     [](const QmReportBand &a, const QmReportBand &b) { return int(a.type) < int(b.type); });
}

QmReportItem textItem(double x, double y, double w, double h, const QString &t, double size, Qt::Alignment align,
                      bool bold = false)
{
    QmReportItem item;
    item.x = x;
    item.y = y;
    item.width = w;
    item.height = h;
    item.text = t;
    item.font.size = size;
    item.font.bold = bold;
    item.align = align;
    return item;
}

} // namespace

QSizeF QmReportPageSetup::pageSize() const
{
    // Landscape swaps the sides, so A4 at 210 by 297 becomes 297 by 210, while width and height
    // themselves are left as set.
    return landscape ? QSizeF(height, width) : QSizeF(width, height);
}

void QmReportPageSetup::setPaper(QmPaperKind kind)
{
    paper = kind;
    // Custom keeps the width and height already set; any named paper overwrites them.
    if (kind != QmPaperKind::Custom) {
        const QSizeF s = paperSize(kind);
        width = s.width();
        height = s.height();
    }
}

// Sum of the column widths, 0 for a table with no columns.
double QmReportTable::width() const
{
    double w = 0;
    for (const QmReportColumn &c : columns)
        w += c.width;
    return w;
}

bool QmReportTable::hasSums() const
{
    return std::any_of(columns.begin(), columns.end(), [](const QmReportColumn &c) { return c.sum; });
}

QString BandTypeName(QmBandType type)
{
    return nameOf(BandNames, int(type));
}

QString PaperName(QmPaperKind kind)
{
    return nameOf(PaperNames, int(kind));
}

QmReportTemplate QmReportTemplate::blank(QmReportKind kind)
{
    QmReportTemplate t;
    t.kind = kind;
    // The printable width of the default page, so the header and footer texts span exactly from
    // margin to margin.
    const double width = t.page.pageSize().width() - t.page.left - t.page.right;

    QmReportBand header;
    header.type = QmBandType::PageHeader;
    header.height = 12;
    header.items.push_back(textItem(0, 2, width, 8, QStringLiteral("[基础数据.单位名称]"), 14, Qt::AlignHCenter, true));
    t.bands.push_back(header);

    QmReportBand title;
    title.type = QmBandType::Title;
    title.height = 12;
    t.bands.push_back(title);

    QmReportBand detail;
    detail.type = QmBandType::Detail;
    detail.height = 6;
    detail.table = QmReportTable();
    t.bands.push_back(detail);

    // Only banded reports get the Summary band with a full-width chart.
    if (kind == QmReportKind::Banded) {
        QmReportBand summary;
        summary.type = QmBandType::Summary;
        summary.height = 90;
        QmReportItem chart;
        chart.type = QmItemType::Chart;
        chart.x = 0;
        chart.y = 4;
        chart.width = width;
        chart.height = 82;
        summary.items.push_back(chart);
        t.bands.push_back(summary);
    }

    QmReportBand footer;
    footer.type = QmBandType::PageFooter;
    footer.height = 8;
    // [page] and [pages] are among the words FieldRefsOf skips, so they are not counted as field
    // references.
    footer.items.push_back(textItem(0, 1, width, 6, QStringLiteral("第[page]页 共[pages]页"), 9, Qt::AlignRight));
    t.bands.push_back(footer);
    return t;
}

bool QmReportTemplate::parse(const QByteArray &xml, QmReportTemplate *out, QString *reason)
{
    QDomDocument doc;
    // QmParseXml fills reason on failure; out is left untouched on this and every other failure
    // path.
    if (!QmParseXml(xml, doc, reason))
        return false;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != u"QmReport") {
        if (reason)
            *reason = QStringLiteral("不是报表样式（根元素 %1）").arg(root.tagName());
        return false;
    }
    QmReportTemplate t;
    // Only "banded", in any case, gives Banded; any other or missing kind is Grid.
    t.kind = root.attribute(QStringLiteral("kind")).compare(u"banded", Qt::CaseInsensitive) == 0 ? QmReportKind::Banded
                                                                                                : QmReportKind::Grid;
    const QDomElement page = root.firstChildElement(QStringLiteral("Page"));
    if (!page.isNull()) {
        // setPaper runs before width and height are read, so a named paper supplies the fallback
        // sizes and explicit attributes then override them. For example, paper="A5" with no width
        // gives 148; an unknown paper name gives A4.
        t.page.setPaper(QmPaperKind(valueOf(PaperNames, page.attribute(QStringLiteral("paper")), int(QmPaperKind::A4))));
        t.page.width = num(page, "width", t.page.width, L::PaperSize);
        t.page.height = num(page, "height", t.page.height, L::PaperSize);
        // Any orientation other than "landscape" is portrait.
        t.page.landscape = page.attribute(QStringLiteral("orientation")).compare(u"landscape", Qt::CaseInsensitive) == 0;
        t.page.left = num(page, "left", t.page.left, L::Margin);
        t.page.top = num(page, "top", t.page.top, L::Margin);
        t.page.right = num(page, "right", t.page.right, L::Margin);
        t.page.bottom = num(page, "bottom", t.page.bottom, L::Margin);
    }
    for (QDomElement b = root.firstChildElement(QStringLiteral("Band")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("Band"))) {
        // An unknown or missing band type fails the whole parse and reports the element's line
        // number, unlike unknown item tags, which are skipped.
        const int type = valueOf(BandNames, b.attribute(QStringLiteral("type")), -1);
        if (type < 0) {
            if (reason)
                *reason = QStringLiteral("第%1行：未知的栏目类型 \"%2\"").arg(b.lineNumber()).arg(b.attribute(QStringLiteral("type")));
            return false;
        }
        if (t.band(QmBandType(type)))
            continue;   // one band of a type; a second one is not printed
        QmReportBand band;
        band.type = QmBandType(type);
        band.height = num(b, "height", band.height, L::BandHeight);
        band.dataset = text(b, "dataset");
        // Child elements are read in document order. A second Table element replaces the first,
        // and tags that are neither Table nor an item name are ignored.
        for (QDomElement e = b.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == u"Table") {
                band.table = readTable(e);
                continue;
            }
            const int itemType = valueOf(ItemNames, e.tagName(), -1);
            if (itemType >= 0)
                band.items.push_back(readItem(e, QmItemType(itemType)));
        }
        t.bands.push_back(std::move(band));
    }
    // Sorting here puts the bands in type order whatever their order in the file.
    sortBands(t.bands);
    *out = std::move(t);
    return true;
}

QmReportTemplate QmReportTemplate::load(const QString &path, QmReportKind emptyKind)
{
    QFile f(path);
    // A missing path or a directory is reported separately from a failure to open.
    if (!QFileInfo(path).isFile())
        throw EQmError(QStringLiteral("报表文件不存在：") + path);
    if (!f.open(QIODevice::ReadOnly))
        throw EQmError(QStringLiteral("报表文件不能读取：") + path + QStringLiteral("，") + f.errorString());
    const QByteArray bytes = f.readAll();
    // An empty file gives a fresh blank template of emptyKind instead of a parse error.
    if (bytes.isEmpty())
        return blank(emptyKind);
    QmReportTemplate t;
    QString reason;
    if (!parse(bytes, &t, &reason))
        throw EQmError(QStringLiteral("报表文件格式错误：") + path + QStringLiteral("，") + reason);
    return t;
}

// Written straight from the template, attributes in the order below: the
// same template always gives the same file.
QByteArray QmReportTemplate::toXml() const
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    const auto attr = [&w](const char *name, const QString &value) { w.writeAttribute(QLatin1String(name), value); };
    const auto number = [&w](const char *name, double value) { w.writeAttribute(QLatin1String(name), numText(value)); };
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("QmReport"));
    attr("version", QStringLiteral("1"));
    attr("kind", kind == QmReportKind::Banded ? QStringLiteral("banded") : QStringLiteral("grid"));

    w.writeStartElement(QStringLiteral("Page"));
    attr("paper", PaperName(page.paper));
    number("width", page.width);
    number("height", page.height);
    attr("orientation", page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    number("left", page.left);
    number("top", page.top);
    number("right", page.right);
    number("bottom", page.bottom);
    w.writeEndElement();

    // Bands are written in vector order, which parse and ensureBand keep sorted by type.
    for (const QmReportBand &band : bands) {
        w.writeStartElement(QStringLiteral("Band"));
        attr("type", BandTypeName(band.type));
        number("height", band.height);
        if (!band.dataset.isEmpty())
            attr("dataset", band.dataset);
        for (const QmReportItem &item : band.items) {
            w.writeStartElement(nameOf(ItemNames, int(item.type)));
            number("x", item.x);
            number("y", item.y);
            number("width", item.width);
            number("height", item.height);
            switch (item.type) {
            case QmItemType::Text:
                writeFont(w, item.font);
                attr("align", hAlignName(item.align));
                attr("valign", vAlignName(item.valign));
                if (item.wrap)
                    attr("wrap", QStringLiteral("true"));
                // For a text, lineWidth is written only when it has frame sides, so a text without
                // a frame reads back the default line width.
                if (!item.frame.isEmpty()) {
                    attr("frame", item.frame);
                    number("lineWidth", item.lineWidth);
                }
                if (!item.format.isEmpty())
                    attr("format", item.format);
                // The character data comes after all attributes, because QXmlStreamWriter cannot
                // add attributes once content is written.
                w.writeCharacters(item.text);
                break;
            case QmItemType::Line:
            case QmItemType::Rect:
                number("lineWidth", item.lineWidth);
                break;
            case QmItemType::Image:
                w.writeCharacters(QString::fromLatin1(item.image.toBase64()));
                break;
            case QmItemType::Chart:
                attr("type", item.chartType == QmChartType::Pie ? QStringLiteral("pie") : QStringLiteral("bar"));
                // Chart attributes are written even when empty, and readItem reads an empty
                // attribute back as an empty string.
                attr("dataset", item.dataset);
                attr("label", item.labelField);
                attr("value", item.valueField);
                attr("title", item.title);
                break;
            }
            w.writeEndElement();
        }
        // The table is written after the items; parse accepts it at any position among the band's
        // children.
        if (band.table) {
            const QmReportTable &table = *band.table;
            w.writeStartElement(QStringLiteral("Table"));
            number("x", table.x);
            number("headerHeight", table.headerHeight);
            number("rowHeight", table.rowHeight);
            writeFont(w, table.font);
            for (const QmReportColumn &col : table.columns) {
                w.writeStartElement(QStringLiteral("Column"));
                attr("field", col.field);
                attr("caption", col.caption);
                number("width", col.width);
                attr("align", hAlignName(col.align));
                if (!col.format.isEmpty())
                    attr("format", col.format);
                if (col.sum)
                    attr("sum", QStringLiteral("true"));
                if (col.wrap)
                    attr("wrap", QStringLiteral("true"));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
    return bytes;
}

void QmReportTemplate::save(const QString &path) const
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces path only on commit. A failed open, write
    // or commit therefore leaves any earlier file as it was and throws.
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit())
        throw EQmError(QStringLiteral("报表文件不能保存：") + path + QStringLiteral("，") + f.errorString());
}

QmReportBand *QmReportTemplate::band(QmBandType type)
{
    for (QmReportBand &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

const QmReportBand *QmReportTemplate::band(QmBandType type) const
{
    // Shares the search with the non-const overload and returns the result as const.
    return const_cast<QmReportTemplate *>(this)->band(type);
}

QmReportBand &QmReportTemplate::ensureBand(QmBandType type)
{
    // An existing band is returned unchanged, so calling this twice adds nothing.
    if (QmReportBand *b = band(type))
        return *b;
    QmReportBand b;
    b.type = type;
    // push_back and the sort can move bands, so the reference is looked up again afterwards.
    // Pointers taken into bands before this call may dangle or point to another band.
    bands.push_back(b);
    sortBands(bands);
    return *band(type);
}

void QmReportTemplate::removeBand(QmBandType type)
{
    // Removes every band of that type and does nothing when there is none.
    bands.erase(std::remove_if(bands.begin(), bands.end(), [type](const QmReportBand &b) { return b.type == type; }),
                bands.end());
}

std::vector<QmFieldRef> FieldRefsOf(const QString &text)
{
    // A token is bracketed text with no brackets inside, so "[a[b]]" yields only "b".
    static const QRegularExpression token(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    static const QRegularExpression call(QStringLiteral("^\\s*(sum|count)\\s*\\((.*)\\)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::vector<QmFieldRef> refs;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        QString body = it.next().captured(1).trimmed();
        const auto m = call.match(body);
        bool isCount = false;
        // sum(...) and count(...) are unwrapped first, so "[sum(orders.amount)]" gives orders and
        // amount. The words page, pages, date and time are skipped only outside a call.
        if (m.hasMatch()) {
            isCount = m.captured(1).compare(u"count", Qt::CaseInsensitive) == 0;
            body = m.captured(2).trimmed();
        } else {
            const QString word = body.toLower();
            if (word == u"page" || word == u"pages" || word == u"date" || word == u"time")
                continue;
        }
        // "[ ]" and "[count()]" yield no reference.
        if (body.isEmpty())
            continue;
        // The whole count argument goes in the first slot with an empty second, so
        // "[count(orders)]" gives {orders, empty}.
        if (isCount) {
            refs.push_back({body, QString()});
            continue;
        }
        // Splits at the first dot and trims both parts, so "[amount]" gives {empty, amount} and
        // "[a.b.c]" gives {a, b.c}.
        const int dot = body.indexOf(u'.');
        if (dot < 0)
            refs.push_back({QString(), body});
        else
            refs.push_back({body.left(dot).trimmed(), body.mid(dot + 1).trimmed()});
    }
    return refs;
}
