#pragma once
// The template the designer edits, apart from its widgets: every change goes
// through one undo stack as a snapshot of the whole template (templates are
// small, and undo then gives back exactly the bytes that were there), the
// selection travels with it, and the designer's canvas lays the bands out from
// here, so tests can check every edit without a window.
#include "QmReportData.h"
#include "QmReportTemplate.h"

#include <QObject>
#include <QRectF>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <vector>

// What can be selected: a band, an item of a band, or a column of the band's table.
enum class QmDesignPart { Band, Item, Column };

struct QmDesignKey
{
    QmBandType band = QmBandType::Detail;
    QmDesignPart part = QmDesignPart::Band;
    int index = -1;   // item or column index; -1 for a band

    static QmDesignKey bandKey(QmBandType band) { return {band, QmDesignPart::Band, -1}; }
    static QmDesignKey item(QmBandType band, int index) { return {band, QmDesignPart::Item, index}; }
    static QmDesignKey column(QmBandType band, int index) { return {band, QmDesignPart::Column, index}; }
    bool operator==(const QmDesignKey &) const = default;
    auto operator<=>(const QmDesignKey &) const = default;
};
using QmDesignSelection = std::vector<QmDesignKey>;

// Where a band lies on the designer's page, mm from the page's top left corner:
// a caption strip above its body, bands stacked in print order from the top margin.
struct QmBandPlace
{
    QmBandType type;
    QRectF caption;
    QRectF body;    // the band's own height, or the table's when that is taller
};

inline constexpr double DesignCaptionHeight = 5.0;

// A band type as the designer names it ("页眉", "明细数据", ...).
QString BandCaption(QmBandType type);

class QmReportDesignDoc : public QObject
{
    Q_OBJECT
public:
    QmReportDesignDoc(QmReportTemplate report, QmReportData data, QObject *parent = nullptr);

    const QmReportTemplate &Report() const { return m_report; }
    const QmReportData &Data() const { return m_data; }
    QUndoStack *UndoStack() const { return m_undo; }
    bool Modified() const { return !m_undo->isClean(); }
    void SetSaved() { m_undo->setClean(); }

    const QmDesignSelection &Selection() const { return m_selection; }
    void Select(QmDesignSelection keys);
    // The band the selection lies in (the first selected key's); none when empty.
    std::optional<QmBandType> CurrentBand() const;
    bool IsSelected(const QmDesignKey &key) const;

    // One undoable change: mutate works on a copy of the template; select (if
    // given) is the selection afterwards. No command when nothing changed.
    // Changes with the same nonzero mergeId over the same selection, one right
    // after the other, become one step (arrow-key moves, spin-box steps).
    using Mutation = std::function<void(QmReportTemplate &)>;
    bool Change(const QString &text, const Mutation &mutate, std::optional<QmDesignSelection> select = {},
                int mergeId = 0);
    // The same where the mutation decides the selection afterwards (it starts
    // as the current one).
    using SelectingMutation = std::function<void(QmReportTemplate &, QmDesignSelection &)>;
    bool ChangeSelecting(const QString &text, const SelectingMutation &mutate, int mergeId = 0);

    // --- geometry (mm, page coordinates) ----------------------------------
    static std::vector<QmBandPlace> PlaceBands(const QmReportTemplate &t);
    static QSizeF CanvasSize(const QmReportTemplate &t);
    // The rectangle of a key on the page; an empty rect when it does not exist.
    static QRectF KeyRect(const QmReportTemplate &t, const QmDesignKey &key);
    // Height of the table as the designer shows it: header, one row, the sums.
    static double TableHeight(const QmReportTable &table);
    // What lies at a page point: a column, an item (topmost first), else the
    // band whose caption or body holds it.
    static std::optional<QmDesignKey> HitTest(const QmReportTemplate &t, const QPointF &point);
    static std::optional<QmBandType> BandAt(const QmReportTemplate &t, double y);
    // Every item and column whose rectangle meets rect.
    static QmDesignSelection KeysIn(const QmReportTemplate &t, const QRectF &rect);
    // Every item and column of the template.
    static QmDesignSelection AllKeys(const QmReportTemplate &t);

    // --- data ----------------------------------------------------------------
    // True when the key names a dataset or field the handed data lacks: a
    // text's [alias.field], a column's field, a chart's dataset and fields.
    bool LacksField(const QmDesignKey &key) const;
    // The dataset a band prints (its own alias, else the main one), as a name.
    QString BandAlias(QmBandType band) const;

    // --- edits the designer offers -----------------------------------------
    // Moves the selected items by (dx, dy) mm; onto band when given (their
    // positions then count from its top).
    void MoveSelection(double dx, double dy, std::optional<QmBandType> onto = {}, bool snap = false,
                       int mergeId = 0);
    // Grows the selected items (or columns: width only) by (dw, dh) mm.
    void ResizeSelection(double dw, double dh, int mergeId = 0);
    // Sets one item's rectangle (its band's coordinates).
    void SetItemRect(const QmDesignKey &key, const QRectF &rect);
    void SetBandHeight(QmBandType band, double height, int mergeId = 0);
    void SetColumnWidth(const QmDesignKey &column, double width);
    // Moves a column to position `to` of its table.
    void MoveColumn(const QmDesignKey &column, int to);
    void DeleteSelection();
    // A band holding a table prints the table only: items are not put there.
    static bool TakesItems(const QmReportBand &band) { return !band.table; }
    // Adds an item to a band and selects it.
    void AddItem(QmBandType band, const QmReportItem &item, const QString &text);
    // Adds a table to a band that has none.
    void AddTable(QmBandType band, double x);
    // Puts a field where the designer's field list sends it: a column of the
    // selected table (after the selected column), else a text "[alias.field]"
    // (or a word such as "[page]" when field is empty and token given) at the
    // first free place of the current band. With nothing selected a field goes
    // to the Detail band's table, a text to the first band that takes items.
    void InsertField(const QString &alias, const QString &field, const QString &token);
    // A column for alias.field at position `at` of a band's table (its end when
    // out of range); the first column of an empty table makes alias its dataset.
    void InsertColumn(QmBandType band, int at, const QString &alias, const QString &field);
    // A text item in a band: at a point (band coordinates), or the first free place.
    void InsertText(QmBandType band, std::optional<QPointF> at, const QString &text);
    void AddBand(QmBandType type);
    void RemoveBand(QmBandType type);
    // Aligns the selected items on the first one's edge, or gives them its size.
    enum class AlignEdge { Left, Right, Top, Bottom, SameWidth, SameHeight };
    void AlignSelection(AlignEdge edge);
    void SetPage(const QmReportPageSetup &page);

    // The selected items and columns as clipboard bytes, and pasting them into
    // the current band (or where they came from).
    QByteArray CopySelection() const;
    bool Paste(const QByteArray &bytes);
    static const QString ClipboardMime;

    // A column for a field of the handed data.
    QmReportColumn ColumnFor(const QString &alias, const QString &field) const;

Q_SIGNALS:
    // The template changed (edit, undo, redo).
    void changed();
    // An edit was not made, and why (the designer shows it in its status line).
    void refused(const QString &why);
    void selectionChanged();

private:
    friend class QmDesignCommand;
    void apply(const QmReportTemplate &report, const QmDesignSelection &selection);
    QmDesignSelection validSelection(const QmReportTemplate &t, QmDesignSelection keys) const;
    // A free place for an item of that size in a band, growing the band when full.
    QPointF freePlace(QmReportTemplate &t, QmBandType band, QSizeF size) const;

    QmReportTemplate m_report;
    QmReportData m_data;
    QmDesignSelection m_selection;
    QUndoStack *m_undo;
};
