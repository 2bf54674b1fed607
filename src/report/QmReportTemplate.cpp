#include "QmReportTemplate.h"

#include "QmErrors.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

namespace {

struct Named
{
    const char *name;
    int value;
};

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

template <std::size_t N>
int valueOf(const Named (&names)[N], const QString &name, int fallback)
{
    for (const Named &n : names)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    return fallback;
}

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

// Attribute readers: a missing or unreadable value keeps the default.
double num(const QDomElement &e, const char *name, double fallback)
{
    bool ok = false;
    const double v = e.attribute(QLatin1String(name)).toDouble(&ok);
    return ok ? v : fallback;
}

bool flag(const QDomElement &e, const char *name, bool fallback)
{
    const QString v = e.attribute(QLatin1String(name)).trimmed().toLower();
    if (v == u"true" || v == u"1" || v == u"yes")
        return true;
    if (v == u"false" || v == u"0" || v == u"no")
        return false;
    return fallback;
}

QString text(const QDomElement &e, const char *name, const QString &fallback = {})
{
    return e.hasAttribute(QLatin1String(name)) ? e.attribute(QLatin1String(name)) : fallback;
}

Qt::Alignment hAlign(const QString &v, Qt::Alignment fallback)
{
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

QString hAlignName(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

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
    return QString::number(v, 'g', 10);
}

void readFont(const QDomElement &e, QmReportFont *font)
{
    font->family = text(e, "font", font->family);
    font->size = num(e, "size", font->size);
    font->bold = flag(e, "bold", font->bold);
    font->italic = flag(e, "italic", font->italic);
}

void writeFont(QDomElement &e, const QmReportFont &font)
{
    e.setAttribute(QStringLiteral("font"), font.family);
    e.setAttribute(QStringLiteral("size"), numText(font.size));
    if (font.bold)
        e.setAttribute(QStringLiteral("bold"), QStringLiteral("true"));
    if (font.italic)
        e.setAttribute(QStringLiteral("italic"), QStringLiteral("true"));
}

void readBox(const QDomElement &e, QmReportItem *item)
{
    item->x = num(e, "x", item->x);
    item->y = num(e, "y", item->y);
    item->width = num(e, "width", item->width);
    item->height = num(e, "height", item->height);
}

QmReportItem readItem(const QDomElement &e, QmItemType type)
{
    QmReportItem item;
    item.type = type;
    readBox(e, &item);
    item.lineWidth = num(e, "lineWidth", item.lineWidth);
    switch (type) {
    case QmItemType::Text:
        item.text = e.text();
        readFont(e, &item.font);
        item.align = hAlign(e.attribute(QStringLiteral("align")), item.align);
        item.valign = vAlign(e.attribute(QStringLiteral("valign")), item.valign);
        item.wrap = flag(e, "wrap", false);
        item.frame = text(e, "frame").toUpper();
        item.format = text(e, "format");
        break;
    case QmItemType::Image:
        item.image = QByteArray::fromBase64(e.text().trimmed().toLatin1());
        break;
    case QmItemType::Chart:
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
    table.x = num(e, "x", table.x);
    table.headerHeight = num(e, "headerHeight", table.headerHeight);
    table.rowHeight = num(e, "rowHeight", table.rowHeight);
    readFont(e, &table.font);
    for (QDomElement c = e.firstChildElement(QStringLiteral("Column")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Column"))) {
        QmReportColumn col;
        col.field = text(c, "field");
        col.caption = text(c, "caption");
        col.width = num(c, "width", col.width);
        col.align = hAlign(c.attribute(QStringLiteral("align")), col.align);
        col.format = text(c, "format");
        col.sum = flag(c, "sum", false);
        col.wrap = flag(c, "wrap", false);
        table.columns.push_back(col);
    }
    return table;
}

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
    return landscape ? QSizeF(height, width) : QSizeF(width, height);
}

void QmReportPageSetup::setPaper(QmPaperKind kind)
{
    paper = kind;
    if (kind != QmPaperKind::Custom) {
        const QSizeF s = paperSize(kind);
        width = s.width();
        height = s.height();
    }
}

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
    footer.items.push_back(textItem(0, 1, width, 6, QStringLiteral("第[page]页 共[pages]页"), 9, Qt::AlignRight));
    t.bands.push_back(footer);
    return t;
}

bool QmReportTemplate::parse(const QByteArray &xml, QmReportTemplate *out, QString *reason)
{
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(xml, &message, &line, &column)) {
        if (reason)
            *reason = QStringLiteral("第%1行第%2列：%3").arg(line).arg(column).arg(message);
        return false;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != u"QmReport") {
        if (reason)
            *reason = QStringLiteral("不是报表样式（根元素 %1）").arg(root.tagName());
        return false;
    }
    QmReportTemplate t;
    t.kind = root.attribute(QStringLiteral("kind")).compare(u"banded", Qt::CaseInsensitive) == 0 ? QmReportKind::Banded
                                                                                                : QmReportKind::Grid;
    const QDomElement page = root.firstChildElement(QStringLiteral("Page"));
    if (!page.isNull()) {
        t.page.setPaper(QmPaperKind(valueOf(PaperNames, page.attribute(QStringLiteral("paper")), int(QmPaperKind::A4))));
        t.page.width = num(page, "width", t.page.width);
        t.page.height = num(page, "height", t.page.height);
        t.page.landscape = page.attribute(QStringLiteral("orientation")).compare(u"landscape", Qt::CaseInsensitive) == 0;
        t.page.left = num(page, "left", t.page.left);
        t.page.top = num(page, "top", t.page.top);
        t.page.right = num(page, "right", t.page.right);
        t.page.bottom = num(page, "bottom", t.page.bottom);
    }
    for (QDomElement b = root.firstChildElement(QStringLiteral("Band")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("Band"))) {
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
        band.height = num(b, "height", band.height);
        band.dataset = text(b, "dataset");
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
    sortBands(t.bands);
    *out = std::move(t);
    return true;
}

QmReportTemplate QmReportTemplate::load(const QString &path, QmReportKind emptyKind)
{
    QFile f(path);
    if (!QFileInfo(path).isFile())
        throw EQmError(QStringLiteral("报表文件不存在：") + path);
    if (!f.open(QIODevice::ReadOnly))
        throw EQmError(QStringLiteral("报表文件不能读取：") + path + QStringLiteral("，") + f.errorString());
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return blank(emptyKind);
    QmReportTemplate t;
    QString reason;
    if (!parse(bytes, &t, &reason))
        throw EQmError(QStringLiteral("报表文件格式错误：") + path + QStringLiteral("，") + reason);
    return t;
}

QByteArray QmReportTemplate::toXml() const
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("QmReport"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1"));
    root.setAttribute(QStringLiteral("kind"), kind == QmReportKind::Banded ? QStringLiteral("banded")
                                                                           : QStringLiteral("grid"));
    doc.appendChild(root);

    QDomElement p = doc.createElement(QStringLiteral("Page"));
    p.setAttribute(QStringLiteral("paper"), PaperName(page.paper));
    p.setAttribute(QStringLiteral("width"), numText(page.width));
    p.setAttribute(QStringLiteral("height"), numText(page.height));
    p.setAttribute(QStringLiteral("orientation"), page.landscape ? QStringLiteral("landscape")
                                                                 : QStringLiteral("portrait"));
    p.setAttribute(QStringLiteral("left"), numText(page.left));
    p.setAttribute(QStringLiteral("top"), numText(page.top));
    p.setAttribute(QStringLiteral("right"), numText(page.right));
    p.setAttribute(QStringLiteral("bottom"), numText(page.bottom));
    root.appendChild(p);

    for (const QmReportBand &band : bands) {
        QDomElement b = doc.createElement(QStringLiteral("Band"));
        b.setAttribute(QStringLiteral("type"), BandTypeName(band.type));
        b.setAttribute(QStringLiteral("height"), numText(band.height));
        if (!band.dataset.isEmpty())
            b.setAttribute(QStringLiteral("dataset"), band.dataset);
        for (const QmReportItem &item : band.items) {
            QDomElement e = doc.createElement(nameOf(ItemNames, int(item.type)));
            e.setAttribute(QStringLiteral("x"), numText(item.x));
            e.setAttribute(QStringLiteral("y"), numText(item.y));
            e.setAttribute(QStringLiteral("width"), numText(item.width));
            e.setAttribute(QStringLiteral("height"), numText(item.height));
            switch (item.type) {
            case QmItemType::Text:
                writeFont(e, item.font);
                e.setAttribute(QStringLiteral("align"), hAlignName(item.align));
                e.setAttribute(QStringLiteral("valign"), vAlignName(item.valign));
                if (item.wrap)
                    e.setAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
                if (!item.frame.isEmpty()) {
                    e.setAttribute(QStringLiteral("frame"), item.frame);
                    e.setAttribute(QStringLiteral("lineWidth"), numText(item.lineWidth));
                }
                if (!item.format.isEmpty())
                    e.setAttribute(QStringLiteral("format"), item.format);
                e.appendChild(doc.createTextNode(item.text));
                break;
            case QmItemType::Line:
            case QmItemType::Rect:
                e.setAttribute(QStringLiteral("lineWidth"), numText(item.lineWidth));
                break;
            case QmItemType::Image:
                e.appendChild(doc.createTextNode(QString::fromLatin1(item.image.toBase64())));
                break;
            case QmItemType::Chart:
                e.setAttribute(QStringLiteral("type"), item.chartType == QmChartType::Pie ? QStringLiteral("pie")
                                                                                          : QStringLiteral("bar"));
                e.setAttribute(QStringLiteral("dataset"), item.dataset);
                e.setAttribute(QStringLiteral("label"), item.labelField);
                e.setAttribute(QStringLiteral("value"), item.valueField);
                e.setAttribute(QStringLiteral("title"), item.title);
                break;
            }
            b.appendChild(e);
        }
        if (band.table) {
            const QmReportTable &table = *band.table;
            QDomElement t = doc.createElement(QStringLiteral("Table"));
            t.setAttribute(QStringLiteral("x"), numText(table.x));
            t.setAttribute(QStringLiteral("headerHeight"), numText(table.headerHeight));
            t.setAttribute(QStringLiteral("rowHeight"), numText(table.rowHeight));
            writeFont(t, table.font);
            for (const QmReportColumn &col : table.columns) {
                QDomElement c = doc.createElement(QStringLiteral("Column"));
                c.setAttribute(QStringLiteral("field"), col.field);
                c.setAttribute(QStringLiteral("caption"), col.caption);
                c.setAttribute(QStringLiteral("width"), numText(col.width));
                c.setAttribute(QStringLiteral("align"), hAlignName(col.align));
                if (!col.format.isEmpty())
                    c.setAttribute(QStringLiteral("format"), col.format);
                if (col.sum)
                    c.setAttribute(QStringLiteral("sum"), QStringLiteral("true"));
                if (col.wrap)
                    c.setAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
                t.appendChild(c);
            }
            b.appendChild(t);
        }
        root.appendChild(b);
    }
    return doc.toByteArray(2);
}

void QmReportTemplate::save(const QString &path) const
{
    QSaveFile f(path);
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
    return const_cast<QmReportTemplate *>(this)->band(type);
}

QmReportBand &QmReportTemplate::ensureBand(QmBandType type)
{
    if (QmReportBand *b = band(type))
        return *b;
    QmReportBand b;
    b.type = type;
    bands.push_back(b);
    sortBands(bands);
    return *band(type);
}

void QmReportTemplate::removeBand(QmBandType type)
{
    bands.erase(std::remove_if(bands.begin(), bands.end(), [type](const QmReportBand &b) { return b.type == type; }),
                bands.end());
}

std::vector<QmFieldRef> FieldRefsOf(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    static const QRegularExpression call(QStringLiteral("^\\s*(sum|count)\\s*\\((.*)\\)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::vector<QmFieldRef> refs;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        QString body = it.next().captured(1).trimmed();
        const auto m = call.match(body);
        bool isCount = false;
        if (m.hasMatch()) {
            isCount = m.captured(1).compare(u"count", Qt::CaseInsensitive) == 0;
            body = m.captured(2).trimmed();
        } else {
            const QString word = body.toLower();
            if (word == u"page" || word == u"pages" || word == u"date" || word == u"time")
                continue;
        }
        if (body.isEmpty())
            continue;
        if (isCount) {
            refs.push_back({body, QString()});
            continue;
        }
        const int dot = body.indexOf(u'.');
        if (dot < 0)
            refs.push_back({QString(), body});
        else
            refs.push_back({body.left(dot).trimmed(), body.mid(dot + 1).trimmed()});
    }
    return refs;
}
