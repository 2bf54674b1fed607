/*
 * Lays a template out over its data into a document of pages holding positioned elements.
 * LayoutReport builds one Layout per call, and its run() places bands in a fixed order while
 * keeping a vertical cursor m_y inside the page body, which lies between the PageHeader and
 * PageFooter bands. placeBand and placeTable move that cursor and start new pages; expand replaces
 * bracketed tokens with data, page numbers, dates and sums. Footers and the total page count are
 * added only in finish(), once every page exists. Helpers at the end search and flatten the
 * finished pages.
 */
#include "QmReportLayout.h"

#include "Currency.h"
#include "QmDisplayFormat.h"
#include "QmText.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Stands for the page count until every page is known.
constexpr QChar PagesMark(0xE000);

// The smallest font a number is set in to be printed whole, points.
constexpr double SmallestNumberFont = 1.0;

// An amount, a quantity or a count as printed: digits with a sign, grouping,
// a decimal point, a currency sign, brackets or a per cent sign, alone or
// after a caption ending in a colon ("合计：1481480.40").
bool isNumberText(const QString &text)
{
    // Compiled once. "合计：1481480.40", "(1,200.50)" and "¥-3.5元" match; "12 pcs" does not, because
    // text may follow the number only as 元 and spaces.
    static const QRegularExpression number(QStringLiteral(
        "^(?:.*[：:])?\\s*[-+]?[¥￥$]?\\(?[-+]?(?:\\d[\\d,]*(?:\\.\\d*)?|\\.\\d+)\\)?%?\\s*元?\\s*$"));
    return number.match(text).hasMatch();
}

// A sum of one column, kept in the arithmetic of its kind.
struct Sum
{
    // Float by default, so a column with no resolved field sums in double.
    TQmFieldKind kind = TQmFieldKind::Float;
    Currency money;
    qint64 whole = 0;
    double real = 0;

    // Invalid or null values leave the sum unchanged.
    void add(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return;
        switch (kind) {
        case TQmFieldKind::Currency:
            // Money is added as Currency, not double, so many rows add up to the exact amount.
            money += Currency::fromVariant(v);
            break;
        case TQmFieldKind::Integer:
            whole += v.toLongLong();
            break;
        default:
            real += v.toDouble();
            break;
        }
    }

    // An empty mask prints the kind's plain text; an Integer sum with a mask goes through
    // FormatFloat as a double.
    QString text(const QString &mask) const
    {
        switch (kind) {
        case TQmFieldKind::Currency:
            return mask.isEmpty() ? money.toString() : FormatCurr(mask, money);
        case TQmFieldKind::Integer:
            return mask.isEmpty() ? QString::number(whole) : FormatFloat(mask, double(whole));
        default:
            return mask.isEmpty() ? FloatToText(real) : FormatFloat(mask, real);
        }
    }
};

// Single use: run() moves its document out, so each layout needs a new Layout.
class Layout
{
public:
    // Body example: page 297 high, top margin 10, header 15 gives m_bodyTop 25; bottom margin 10,
    // footer 12 gives m_bodyBottom 275.
    Layout(const QmReportTemplate &t, const QmReportData &data, const QmReportEnv &env)
        : m_t(t), m_data(data), m_env(env), m_measure(env.measurer ? *env.measurer : QmFontMeasurer())
    {
        m_pageSize = env.pageSize.value_or(t.page.pageSize());
        m_left = t.page.left;
        const QmReportBand *header = t.band(QmBandType::PageHeader);
        const QmReportBand *footer = t.band(QmBandType::PageFooter);
        m_bodyTop = t.page.top + (header ? header->height : 0);
        m_bodyBottom = m_pageSize.height() - t.page.bottom - (footer ? footer->height : 0);
    }

    // Title and Summary use row 0 of their dataset. Master and Detail repeat per row, and an
    // unresolved dataset gives no rows.
    QmReportDocument run()
    {
        newPage();
        if (const QmReportBand *b = m_t.band(QmBandType::Title))
            placeBand(*b, m_data.resolve(b->dataset), 0);
        if (const QmReportBand *b = m_t.band(QmBandType::Master)) {
            const QmReportDataSet *ds = m_data.resolve(b->dataset);
            for (int r = 0; ds && r < ds->rowCount(); ++r)
                placeBand(*b, ds, r);
        }
        if (const QmReportBand *b = m_t.band(QmBandType::Detail)) {
            const QmReportDataSet *ds = m_data.resolve(b->dataset);
            if (b->table)
                placeTable(*b->table, ds);
            else
                for (int r = 0; ds && r < ds->rowCount(); ++r)
                    placeBand(*b, ds, r);
        }
        if (const QmReportBand *b = m_t.band(QmBandType::Summary))
            placeBand(*b, m_data.resolve(b->dataset), 0);
        finish();
        return std::move(m_doc);
    }

private:
    // --- pages -----------------------------------------------------------------

    QmReportPage &page() { return m_doc.pages.back(); }
    // One-based number of the current page, because pages are only ever appended.
    int pageNo() const { return int(m_doc.pages.size()); }

    // The page header is drawn at the top margin and clipped only at the sheet's edge, not the
    // body, so it may reach into the body if taller than its band.
    void newPage()
    {
        QmReportPage p;
        p.size = m_pageSize;
        m_doc.pages.push_back(std::move(p));
        m_y = m_bodyTop;
        if (const QmReportBand *b = m_t.band(QmBandType::PageHeader))
            emitBand(*b, m_data.resolve(b->dataset), 0, m_t.page.top, m_pageSize.height());
    }

    // Room for height below what the page holds; a page that holds nothing yet
    // takes it whatever its size, so a band taller than a page cannot loop.
    void ensureRoom(double height)
    {
        // The small tolerance absorbs float drift. Example: m_y 25 equals m_bodyTop, so a 300 mm
        // band stays on this empty page instead of looping on new pages.
        if (m_y + height > m_bodyBottom + 1e-9 && m_y > m_bodyTop + 1e-9)
            newPage();
    }

    // Footers wait until the page count is final, so each footer gets its own page number through
    // pageIndex. The mark is replaced on every element, including header and body texts.
    void finish()
    {
        const QmReportBand *footer = m_t.band(QmBandType::PageFooter);
        const QString pages = QString::number(m_doc.pages.size());
        for (std::size_t i = 0; i < m_doc.pages.size(); ++i) {
            if (footer) {
                emitBand(*footer, m_data.resolve(footer->dataset), 0, m_bodyBottom, m_pageSize.height(), int(i));
            }
            for (QmReportElement &e : m_doc.pages[i].elements)
                if (e.text.contains(PagesMark))
                    e.text.replace(PagesMark, pages);
        }
    }

    // --- bands ---------------------------------------------------------------

    void placeBand(const QmReportBand &band, const QmReportDataSet *ds, int row)
    {
        // The band starts a new page when it does not fit, and the cursor moves past its full
        // height even if it was clipped.
        ensureRoom(band.height);
        emitBand(band, ds, row, m_y, m_bodyBottom);
        m_y += band.height;
    }

    // The band's items at top; anything below clipBottom is cut off.
    void emitBand(const QmReportBand &band, const QmReportDataSet *ds, int row, double top, double clipBottom,
                  int pageIndex = -1)
    {
        // pageIndex -1 means the current page; finish() passes an explicit index to reach earlier
        // pages.
        QmReportPage &target = pageIndex < 0 ? page() : m_doc.pages[pageIndex];
        const int number = pageIndex < 0 ? pageNo() : pageIndex + 1;
        for (const QmReportItem &item : band.items) {
            QmReportElement e;
            e.type = item.type;
            e.rect = QRectF(m_left + item.x, top + item.y, item.width, item.height);
            // Items starting at or below the clip line are dropped. Others are shortened to it,
            // except lines, which keep their full rectangle.
            if (e.rect.top() >= clipBottom)
                continue;
            if (e.rect.bottom() > clipBottom && item.type != QmItemType::Line)
                e.rect.setBottom(clipBottom);
            e.lineWidth = item.lineWidth;
            switch (item.type) {
            case QmItemType::Text:
                // The item's format mask reaches every field and sum token in its text.
                e.text = expand(item.text, item.format, ds, row, number);
                e.font = item.font;
                e.align = item.align | item.valign;
                e.wrap = item.wrap;
                e.frame = item.frame;
                // Fitting uses the item's own width, not the possibly clipped rectangle.
                fitOneLine(e, item.width);
                break;
            case QmItemType::Image:
                e.image = item.image;
                break;
            case QmItemType::Chart:
                fillChart(item, &e);
                break;
            default:
                break;
            }
            target.elements.push_back(std::move(e));
        }
    }

    // One label and one value per dataset row. A missing label field gives empty labels and a
    // missing value field gives zeros.
    void fillChart(const QmReportItem &item, QmReportElement *e) const
    {
        e->chartType = item.chartType;
        e->title = item.title;
        const QmReportDataSet *ds = m_data.resolve(item.dataset);
        if (!ds)
            return;
        const int label = ds->fieldIndex(item.labelField);
        const int value = ds->fieldIndex(item.valueField);
        for (int r = 0; r < ds->rowCount(); ++r) {
            e->labels << (label >= 0 ? ds->text(r, label) : QString());
            e->values.push_back(value >= 0 ? ds->value(r, value).toDouble() : 0.0);
        }
    }

    // A text that stays on one line and is longer than its box would be cut
    // off where the box ends. A number is never shortened: it is printed whole
    // in a font small enough for the box. Any other text is shortened with a
    // visible "…". The page count is not known yet, so a text waiting for it
    // stays whole.
    void fitOneLine(QmReportElement &e, double width) const
    {
        // Wrapped, multi-line or empty texts are left as they are, and so is text holding the
        // page-count mark, since its final length is unknown.
        if (e.wrap || e.text.isEmpty() || e.text.contains(u'\n') || e.text.contains(PagesMark))
            return;
        // A 20 mm box leaves 18.4 mm of room.
        const double room = std::max(0.0, width - 2 * ReportTextPadding);
        if (isNumberText(e.text))
            e.font.size = numberSize(e.text, e.font, room);
        else
            e.text = m_measure.elided(e.text, e.font, room);
    }

    // The font size, in tenths of a point, at which text fits room.
    double numberSize(const QString &text, QmReportFont font, double room) const
    {
        // A hair of room for rounding, as the outputs measure.
        constexpr double Hair = 0.01;
        // At most 16 tries. Example: size 10, room 18.4, width 23 gives floor(10·18.4/23·10)/10 =
        // 8.0. Capping at size minus 0.1 makes every try shrink even when rounding would not, and
        // the floor keeps sizes from going below SmallestNumberFont.
        for (int step = 0; step < 16 && font.size > SmallestNumberFont; ++step) {
            const double width = m_measure.textWidth(text, font);
            if (width <= room + Hair)
                break;
            const double scaled = std::floor(font.size * room / width * 10) / 10;
            font.size = std::max(SmallestNumberFont, std::min(scaled, font.size - 0.1));
        }
        return font.size;
    }

    // --- table ---------------------------------------------------------------

    struct Cell
    {
        QString text;
        // Points into the table's column vector, which outlives the cells.
        const QmReportColumn *column;
    };

    // The height a cell's text needs, or 0 when one line holds it (the
    // template's row height is made for one line).
    double wrappedHeight(const QString &text, const QmReportFont &font, double width) const
    {
        if (text.isEmpty())
            return 0;
        const double h = m_measure.textHeight(text, font, width - 2 * ReportTextPadding, true);
        // The 1% margin stops rounding from counting one line as two. Text that fits on one line
        // returns 0, so the row keeps the template height.
        return h > m_measure.lineHeight(font) * 1.01 ? h + 2 * ReportTextPadding : 0;
    }

    // Only wrapping columns can make a row taller than the minimum.
    double rowHeight(const QmReportTable &table, const std::vector<Cell> &cells, double minimum) const
    {
        double h = minimum;
        for (const Cell &c : cells)
            if (c.column->wrap)
                h = std::max(h, wrappedHeight(c.text, table.font, c.column->width));
        return h;
    }

    void emitRow(const QmReportTable &table, const std::vector<Cell> &cells, double height, bool header)
    {
        double x = m_left + table.x;
        // A row taller than the whole body is cut off at the page's foot.
        const double shown = std::max(0.0, std::min(height, m_bodyBottom - m_y));
        for (const Cell &c : cells) {
            QmReportElement e;
            e.type = QmItemType::Text;
            e.rect = QRectF(x, m_y, c.column->width, shown);
            e.font = table.font;
            // Header cells are bold and always wrap, so a long caption breaks instead of being
            // shortened.
            e.font.bold = table.font.bold || header;
            e.text = c.text;
            e.align = (header ? Qt::AlignHCenter : c.column->align) | Qt::AlignVCenter;
            e.wrap = header || c.column->wrap;
            // Every cell is framed on all four sides, which draws the grid.
            e.frame = QStringLiteral("LTRB");
            fitOneLine(e, c.column->width);
            page().elements.push_back(std::move(e));
            x += c.column->width;
        }
        m_y += height;
    }

    // A column whose field is missing, or a table with no dataset, gets fieldOf -1 and prints
    // empty cells.
    void placeTable(const QmReportTable &table, const QmReportDataSet *ds)
    {
        const std::size_t n = table.columns.size();
        std::vector<Cell> header;
        std::vector<int> fieldOf;
        std::vector<Sum> sums(n);
        QmReportFont headerFont = table.font;
        headerFont.bold = true;
        double headerHeight = table.headerHeight;
        for (const QmReportColumn &c : table.columns) {
            header.push_back({c.caption, &c});
            const int f = ds ? ds->fieldIndex(c.field) : -1;
            fieldOf.push_back(f);
            if (f >= 0)
                sums[fieldOf.size() - 1].kind = ds->field(f).kind;
            m_doc.tableHeader << c.caption;
            // The header row grows to the tallest wrapped caption, measured in bold as it prints.
            headerHeight = std::max(headerHeight, wrappedHeight(c.caption, headerFont, c.width));
        }

        // The header goes above the first row of every page the table is on;
        // a row that does not fit moves to the next page, never split.
        int headerPage = 0;
        // Records which page already carries the header.
        const auto placeHeader = [&] {
            emitRow(table, header, headerHeight, true);
            headerPage = pageNo();
        };
        // The first row on a page needs room for the header and itself together, and ensureRoom
        // keeps it on an empty page. A later row that does not fit opens a new page, which then
        // triggers the header again.
        const auto placeRow = [&](const std::vector<Cell> &cells) {
            const double height = rowHeight(table, cells, table.rowHeight);
            if (headerPage != pageNo())
                ensureRoom(headerHeight + height);
            else if (m_y + height > m_bodyBottom + 1e-9)
                newPage();
            if (headerPage != pageNo())
                placeHeader();
            emitRow(table, cells, height, false);
        };

        std::vector<Cell> cells(n);
        const int rows = ds ? ds->rowCount() : 0;
        for (int r = 0; r < rows; ++r) {
            QStringList csv;
            for (std::size_t i = 0; i < n; ++i) {
                const QmReportColumn &col = table.columns[i];
                // Cells use the column's format. The same strings also go into the exported rows.
                cells[i] = {fieldOf[i] >= 0 ? ds->text(r, fieldOf[i], col.format) : QString(), &col};
                if (col.sum && fieldOf[i] >= 0)
                    sums[i].add(ds->value(r, fieldOf[i]));
                csv << cells[i].text;
            }
            m_doc.tableRows.push_back(csv);
            placeRow(cells);
        }

        // The sums row passes through placeRow like any other row, so it can move to a new page
        // and take the header with it. Example: columns Name, Qty(sum) give ["合计", "15"].
        if (table.hasSums()) {
            QStringList csv;
            bool labelled = false;
            for (std::size_t i = 0; i < n; ++i) {
                const QmReportColumn &col = table.columns[i];
                QString text;
                if (col.sum) {
                    const QString mask =
                        col.format.isEmpty() && fieldOf[i] >= 0 ? ds->field(fieldOf[i]).displayFormat : col.format;
                    text = sums[i].text(mask);
                } else if (!labelled) {
                    text = QStringLiteral("合计");
                    labelled = true;
                }
                cells[i] = {text, &col};
                csv << text;
            }
            m_doc.tableRows.push_back(csv);
            placeRow(cells);
        } else if (headerPage == 0) {
            // No rows and no sums: the header alone still shows what is listed.
            ensureRoom(headerHeight);
            placeHeader();
        }
    }

    // --- texts ---------------------------------------------------------------

    QString expand(const QString &text, const QString &mask, const QmReportDataSet *bandData, int row, int page)
    {
        // Text without '[' cannot hold a token and is returned unchanged.
        if (!text.contains(u'['))
            return text;
        // A token is a bracket pair with no brackets inside, so "[a[b]]" yields only "[b]".
        static const QRegularExpression token(QStringLiteral("\\[([^\\[\\]]*)\\]"));
        static const QRegularExpression call(QStringLiteral("^\\s*(sum|count)\\s*\\((.*)\\)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
        QString out;
        qsizetype from = 0;
        for (auto it = token.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Copies the literal text between the previous token and this one.
            out += QStringView(text).mid(from, m.capturedStart() - from);
            from = m.capturedEnd();
            const QString body = m.captured(1).trimmed();
            const QString word = body.toLower();
            // Names are trimmed and matched without regard to case, so "[ Page ]" prints the page
            // number.
            if (word == u"page") {
                out += QString::number(page);
            } else if (word == u"pages") {
                // The mark is replaced with the total page count in finish().
                out += PagesMark;
            } else if (word == u"date") {
                out += m_env.today;
            } else if (word == u"time") {
                out += m_env.now;
            } else if (const auto c = call.match(body); c.hasMatch()) {
                const QString arg = c.captured(2).trimmed();
                if (c.captured(1).compare(u"count", Qt::CaseInsensitive) == 0) {
                    // count() with no argument counts the band's dataset; a named one is looked up
                    // by alias, and an unknown alias prints 0.
                    const QmReportDataSet *ds = arg.isEmpty() ? bandData : m_data.find(arg);
                    out += QString::number(ds ? ds->rowCount() : 0);
                } else {
                    out += sumText(arg, mask, bandData);
                }
            } else {
                // A field of the band's dataset reads the current row; a field of another dataset
                // reads its row 0. An unknown reference prints nothing.
                const auto [ds, col] = fieldOf(body, bandData);
                if (ds && col >= 0)
                    out += ds->text(ds == bandData ? row : 0, col, mask);
            }
        }
        // Appends whatever follows the last token.
        out += QStringView(text).mid(from);
        return out;
    }

    // "alias.field" or "field" (of the band's dataset).
    std::pair<const QmReportDataSet *, int> fieldOf(const QString &ref, const QmReportDataSet *bandData) const
    {
        // Splits at the first dot: "orders.total" looks up alias orders and field total, while
        // "total" reads the band's dataset.
        const int dot = ref.indexOf(u'.');
        const QmReportDataSet *ds = dot < 0 ? bandData : m_data.find(ref.left(dot).trimmed());
        if (!ds)
            return {nullptr, -1};
        return {ds, ds->fieldIndex(dot < 0 ? ref : ref.mid(dot + 1).trimmed())};
    }

    // Adds up every row of the dataset whatever row the band is on, in the field's own kind.
    QString sumText(const QString &ref, const QString &mask, const QmReportDataSet *bandData)
    {
        const auto [ds, col] = fieldOf(ref, bandData);
        if (!ds || col < 0)
            return {};
        Sum s;
        s.kind = ds->field(col).kind;
        for (int r = 0; r < ds->rowCount(); ++r)
            s.add(ds->value(r, col));
        return s.text(mask.isEmpty() ? ds->field(col).displayFormat : mask);
    }

    const QmReportTemplate &m_t;
    const QmReportData &m_data;
    const QmReportEnv &m_env;
    const QmTextMeasurer &m_measure;
    QmReportDocument m_doc;
    QSizeF m_pageSize;
    double m_left = 0, m_bodyTop = 0, m_bodyBottom = 0;
    double m_y = 0;
};

} // namespace

// The measurer stays null, which Layout treats as QmFontMeasurer().
QmReportEnv QmReportEnv::current()
{
    QmReportEnv env;
    env.today = TodayStr();
    env.now = NowTimeStr();
    return env;
}

// Only non-empty texts are joined, in placement order.
QString QmReportPage::plainText() const
{
    QStringList texts;
    for (const QmReportElement &e : elements)
        if (e.type == QmItemType::Text && !e.text.isEmpty())
            texts << e.text;
    return texts.join(u'\n');
}

// An empty needle finds nothing, and a negative start searches from page 0.
int QmReportDocument::findPage(const QString &needle, int from) const
{
    if (needle.isEmpty())
        return -1;
    for (int i = std::max(0, from); i < int(pages.size()); ++i)
        for (const QmReportElement &e : pages[i].elements)
            if (e.type == QmItemType::Text && e.text.contains(needle, Qt::CaseInsensitive))
                return i;
    return -1;
}

// Each call lays out from scratch, with nothing shared between calls.
QmReportDocument LayoutReport(const QmReportTemplate &report, const QmReportData &data, const QmReportEnv &env)
{
    return Layout(report, data, env).run();
}
