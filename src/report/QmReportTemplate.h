#pragma once
// A report template: the page, the bands in print order and the items on them,
// all measured in millimetres. Stored as UTF-8 XML in a ".rmf" file:
//
//   <QmReport version="1" kind="grid|banded">
//     <Page paper="A4" width="210" height="297" orientation="portrait"
//           left="10" top="10" right="10" bottom="10"/>
//     <Band type="PageHeader|Title|Master|Detail|Summary|PageFooter" height="12" dataset="alias">
//       <Text x y width height font size bold italic align valign wrap frame="LTRB" format>
//         literal text with [alias.field], [sum(alias.field)], [count(alias)],
//         [page], [pages], [date], [time]</Text>
//       <Line x y width height lineWidth/>       from (x, y) to (x + width, y + height)
//       <Rect x y width height lineWidth/>
//       <Image x y width height>base64 PNG</Image>
//       <Chart x y width height type="bar|pie" dataset label value title/>
//       <Table x headerHeight rowHeight font size>   (Detail band only)
//         <Column field caption width align format sum wrap/>
//       </Table>
//     </Band>
//   </QmReport>
//
// An empty dataset attribute means the report's main dataset. Attributes the
// program does not know are ignored, so a newer file still loads.
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <Qt>
#include <optional>
#include <vector>

enum class QmReportKind { Grid, Banded };
enum class QmPaperKind { A4, A5, B5, Letter, Custom };
enum class QmBandType { PageHeader, Title, Master, Detail, Summary, PageFooter };
enum class QmItemType { Text, Line, Rect, Image, Chart };
enum class QmChartType { Bar, Pie };

// The face of the shipped templates. Its characters map one to one to their
// glyphs, so text copied or searched in an exported PDF reads right (Qt writes
// each glyph back as the lowest code point sharing it: with Noto CJK, 大 would
// come back as the Kangxi radical ⼤).
inline const QString QmReportDefaultFont = QStringLiteral("WenQuanYi Micro Hei");

// A range a number of a template is held to.
struct QmReportRange
{
    double min;
    double max;
};

// The ranges the designer's controls allow (mm; font sizes in points). A
// template read from a file is held to them too, so an imported file cannot
// ask for a page or band of absurd size.
namespace QmReportLimits {
inline constexpr QmReportRange ItemX{-500, 1000};
inline constexpr QmReportRange ItemY{-500, 1000};
inline constexpr QmReportRange ItemSize{-1000, 1000};   // a line runs either way
inline constexpr QmReportRange FontSize{4, 72};
inline constexpr QmReportRange LineWidth{0.05, 5};
inline constexpr QmReportRange ColumnWidth{2, 500};
inline constexpr QmReportRange TableX{-100, 500};
inline constexpr QmReportRange TableRowHeight{2, 100};  // header and rows
inline constexpr QmReportRange BandHeight{1, 1000};
inline constexpr QmReportRange PaperSize{30, 2000};
inline constexpr QmReportRange Margin{0, 200};
} // namespace QmReportLimits

struct QmReportFont
{
    QString family = QmReportDefaultFont;
    double size = 9;   // points
    bool bold = false;
    bool italic = false;
    bool operator==(const QmReportFont &) const = default;
};

struct QmReportPageSetup
{
    QmPaperKind paper = QmPaperKind::A4;
    double width = 210;    // the sheet as it stands upright, mm
    double height = 297;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;

    // The sheet as printed (width and height swapped for landscape), mm.
    QSizeF pageSize() const;
    // Sets paper and its upright size; Custom keeps the size it has.
    void setPaper(QmPaperKind kind);
    bool operator==(const QmReportPageSetup &) const = default;
};

// One item of a band; x and y count from the band's top left corner, which
// sits on the page's left margin.
struct QmReportItem
{
    QmItemType type = QmItemType::Text;
    double x = 0, y = 0, width = 30, height = 6;
    // Text
    QString text;
    QmReportFont font;
    Qt::Alignment align = Qt::AlignLeft;      // horizontal part
    Qt::Alignment valign = Qt::AlignVCenter;  // vertical part
    bool wrap = false;
    QString frame;        // the sides drawn: any of "L", "T", "R", "B"
    QString format;       // number mask for the fields in the text
    // Line, Rect and the frame of a text
    double lineWidth = 0.2;
    // Image: PNG bytes
    QByteArray image;
    // Chart: one bar or slice per record of dataset
    QmChartType chartType = QmChartType::Bar;
    QString dataset;
    QString labelField;
    QString valueField;
    QString title;

    bool operator==(const QmReportItem &) const = default;
};

struct QmReportColumn
{
    QString field;
    QString caption;
    double width = 20;
    Qt::Alignment align = Qt::AlignLeft;
    QString format;
    bool sum = false;
    bool wrap = false;
    bool operator==(const QmReportColumn &) const = default;
};

// The records of a Detail band as rows under a header; the header repeats on
// every page the table continues on, the sums follow the last row.
struct QmReportTable
{
    double x = 0;
    double headerHeight = 7;
    double rowHeight = 6;
    QmReportFont font;
    std::vector<QmReportColumn> columns;

    double width() const;
    bool hasSums() const;
    bool operator==(const QmReportTable &) const = default;
};

struct QmReportBand
{
    QmBandType type = QmBandType::Detail;
    double height = 10;
    QString dataset;
    std::vector<QmReportItem> items;
    std::optional<QmReportTable> table;
    bool operator==(const QmReportBand &) const = default;
};

class QmReportTemplate
{
public:
    QmReportKind kind = QmReportKind::Grid;
    QmReportPageSetup page;
    // At most one band of each type, kept in print order (the order of QmBandType).
    std::vector<QmReportBand> bands;

    // The new template of a kind: A4 upright, the company name at the head, an
    // empty title, an empty table on the main dataset, "第[page]页 共[pages]页"
    // at the foot; the banded kind adds an empty chart after the table.
    static QmReportTemplate blank(QmReportKind kind);

    // Parses XML; false with a reason (line and column) when it is not a
    // template. Numbers are held to QmReportLimits; one that is no finite
    // number keeps its default.
    static bool parse(const QByteArray &xml, QmReportTemplate *out, QString *reason);
    // Reads a file: an empty (0-byte) file is the blank of emptyKind. Raises
    // EQmError "报表文件不存在：" + path, or "报表文件格式错误：" + path + the reason.
    static QmReportTemplate load(const QString &path, QmReportKind emptyKind);

    // The file's text; the same template always gives the same bytes.
    QByteArray toXml() const;
    // Writes the file whole or not at all; raises EQmError when it cannot.
    void save(const QString &path) const;

    QmReportBand *band(QmBandType type);
    const QmReportBand *band(QmBandType type) const;
    // The band of that type, added in its place when missing.
    QmReportBand &ensureBand(QmBandType type);
    void removeBand(QmBandType type);

    bool operator==(const QmReportTemplate &) const = default;
};

// Names in the file, also for the designer's lists.
QString BandTypeName(QmBandType type);
QString PaperName(QmPaperKind kind);

// The field references of a text item: each "[alias.field]" (also inside
// sum()), and "[count(alias)]" as (alias, empty field); the special words
// page, pages, date and time are not references.
struct QmFieldRef
{
    QString alias;   // empty: the band's dataset
    QString field;
    bool operator==(const QmFieldRef &) const = default;
};
std::vector<QmFieldRef> FieldRefsOf(const QString &text);
