#pragma once
// Grid layout files: every list, picker, statistics and bill window keeps, per
// grid, a small XML file in the program's Qmxml folder with the column widths
// of that grid and a few view options of the window, and drives the find box
// above the grid (a field combo, a text box, a filter/locate check box).
//
// A window owns one TQmColumnsWdith per grid; each object has its own document,
// path, field lists and front-column index, so windows opened from one another
// never disturb each other's layouts. The kind an object is made with only
// picks the policy: which options a new file gets, what each operation does
// with a failure, and whether the find text takes the focus first.
//
// Calling order of a window:
//  1. prepare: OpenGridLayout, then at once LoadGridLayout (a new file reaches
//     the disk only there); with a find box: FillFieldCombo, the options by
//     GetLayoutOption, Combo->setCurrentIndex(FilterFieldIndex(...)) and
//     SelectFilterField(Combo->currentIndex(), ...);
//  2. in use: SelectFilterField when the user picks a field (connect the
//     combo's `activated`), FilterOrLocate when the find text changes;
//  3. close, only while SaveGridLayouts: SetLayoutOption for each kept option,
//     then SaveGridLayout.
#include "QmXml.h"

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;
class TKipGrid;
class TQmDataSet;

// What an operation of one kind does when it fails.
struct TQmLayoutPolicy
{
    enum Action {
        Raise,      // the failure reaches the caller (a window's guarded handler, the default error box)
        Log,        // one error-log line: stamp, "模块：" + text, ",  错误原因： ", the message
        Info,       // ShowInfo(text)
        Silent,     // swallowed
        NotOffered  // the kind has no such operation: calling it is a programming error (raises)
    };
    Action action = Raise;
    const char *text = "";
};

// One row of the kind table.
struct TQmLayoutKind
{
    const char *name;
    // A new file also gets modeshow "1", filter "0", filterField "0", windowmode "0".
    bool viewOptions;
    // SelectFilterField gives the find text the focus first.
    bool focusEditFirst;
    TQmLayoutPolicy open, load, getOption, setOption, save, fillCombo, selectField, filter, locate;
};

// The four kinds: lists, pickers, statistics and the other single-grid
// windows; the dictionary picker and the gift window; the product pane of the
// bill windows and the audit lists' bill grid; the bill-line grids.
extern const TQmLayoutKind QmColumnsWdith;
extern const TQmLayoutKind QmColumnsWdith_b;
extern const TQmLayoutKind QmColumnsWdith_c;
extern const TQmLayoutKind QmColumnsWdith_d;

class TQmColumnsWdith
{
public:
    explicit TQmColumnsWdith(const TQmLayoutKind &kind = QmColumnsWdith);
    TQmColumnsWdith(const TQmColumnsWdith &) = delete;
    TQmColumnsWdith &operator=(const TQmColumnsWdith &) = delete;

    // Opens Qmxml/FileName for Grid. A missing file is made from Defxml
    // (count, mode "1", the kind's options, one item per column, width "66").
    // A damaged one (not well-formed, no head, a count that is no whole
    // number or exceeds its items) is kept aside, logged, and made again
    // from the program's shipped copy of that layout (ShippedLayout), or
    // from Defxml when it ships none. When the file cannot be made or kept
    // aside (Defxml cannot serve, a read-only folder, a full disk), the
    // layout it would have had is held in memory for this opening and never
    // written, so the window still opens. Switches AutoExtend off on every
    // column. Nothing is written yet.
    void OpenGridLayout(TKipGrid *Grid, const QString &FileName);
    // Writes the open document, reads it back and applies the stored widths
    // to the columns by position; answers the `mode` option ("1" when absent
    // or when the failure came before it was read). A document the disk
    // refuses stays in memory for this opening, as read.
    QString LoadGridLayout(TKipGrid *Grid);
    // A head attribute of the open document; "0" when absent. A document that
    // cannot be read raises whatever the kind.
    QString GetLayoutOption(const QString &Name);
    // Sets a head attribute in memory (SaveGridLayout writes it). Value first.
    void SetLayoutOption(const QString &Value, const QString &Name);
    // Moves the find box's column back, stores every column's width by
    // position and writes the file; the document is closed afterwards.
    void SaveGridLayout(TKipGrid *Grid);
    // A drop-down list of the stored captions (as many as `count` says and
    // the file holds), 16 visible, the first chosen; the combo's signals stay
    // quiet while it is filled.
    void FillFieldCombo(TKipGrid *Grid, QComboBox *Combo);
    // Brings column Index to the front (the one brought before goes back to
    // its place) and sorts Query by its field.
    void SelectFilterField(int Index, TKipGrid *Grid, QWidget *Edit, TQmDataSet *Query);
    // Filter mode: rows whose field of the last SelectFilterField contains
    // Text (blank text: every row). Locate mode: the first row whose field
    // Index begins with the trimmed Text (a number by its digits); blank text
    // goes to the first row, no match keeps the current row. Letters compare
    // without case in both.
    void FilterOrLocate(int Index, const QString &Text, TQmDataSet *Query, bool FilterMode);

    const TQmLayoutKind &Kind() const { return *m_kind; }
    // The file last given to OpenGridLayout (empty before).
    QString LayoutPath() const { return m_path; }
    bool IsOpen() const { return m_xml.IsOpen(); }
    // The stored field names and captions, one per item (FillFieldCombo).
    QStringList FieldNames() const { return m_fieldNames; }
    QStringList Captions() const { return m_captions; }
    // Where the column now at the front came from; -1 or 0: none was moved.
    int FrontIndex() const { return m_frontIndex; }

private:
    template <typename F>
    void run(const TQmLayoutPolicy &policy, const char *operation, F &&body);
    void moveFrontColumnBack(TKipGrid *Grid);
    // One log line why, and the layout stays in memory: nothing is written.
    void keepInMemory(const QString &module, const QString &why);
    // count, mode, the kind's options and an item of width 66 per column,
    // into the open document's empty head.
    void fillNewLayout(TKipGrid *Grid);

    const TQmLayoutKind *m_kind;
    QmXmlFunc m_xml;
    QString m_path;
    QStringList m_fieldNames;
    QStringList m_captions;
    int m_frontIndex = -1;
    bool m_inMemory = false;   // the file could not be made or written: nothing is written
};

// The layout the program ships for a grid's file (FileName as in Qmxml),
// built into the program; empty when it ships none.
QByteArray ShippedLayout(const QString &FileName);

// The combo index a window starts its find box with: the stored filterField
// when it names an entry of a combo of itemCount entries, 0 otherwise.
int FilterFieldIndex(const QString &filterField, int itemCount);

// Layouts are not written back from a program folder on a network file system
// (several workstations would overwrite each other's widths): OpenGridLayout
// then clears SaveGridLayouts for the rest of the run. The probe answers the
// file system type of a folder as /proc/mounts names it ("ext4", "nfs4",
// "fuse.sshfs"); tests replace it, an empty function restores the real one.
using TQmFileSystemProbe = std::function<QString(const QString &folder)>;
void SetFileSystemProbe(TQmFileSystemProbe probe);
bool IsNetworkFileSystem(const QString &fileSystemType);

// What a failure to save a window's options and widths when it closes does:
// one error-log line "模块：记录窗口元素失败" + caption + ",  错误原因： " +
// message (Log), nothing (Swallow), or it reaches the caller, and so the
// default error box (Raise).
enum class QmCloseFailure { Log, Swallow, Raise };

// The closing rule on its own: runs save and treats a failure by rule; with
// Swallow nothing at all escapes.
void RunCloseSave(QmCloseFailure rule, const QString &caption, const std::function<void()> &save);
