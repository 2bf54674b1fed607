/*
 * Keeps a grid's column widths and view options in an XML layout file under XmlPath. It also moves
 * a chosen column to the front for sorting, filtering and locating. Each TQmLayoutKind row says,
 * per operation, whether a failure is raised, logged, shown as a message or ignored, or whether
 * the operation is not offered at all; run applies that policy. OpenGridLayout comes first: it
 * sets m_path and opens, remakes or builds the document. LoadGridLayout applies the widths, and
 * SaveGridLayout writes them back. FillFieldCombo fills m_fieldNames, which SelectFilterField and
 * FilterOrLocate index, and m_frontIndex records which column currently stands at index 0.
 */
#include "QmColumnsWdith.h"

#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFilter.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmText.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QWidget>

namespace {
using P = TQmLayoutPolicy;

constexpr const char *ReadFailed = "读取配置文件失败";
constexpr const char *NodeFailed = "读取配置文件节点失败";
constexpr const char *SaveFailed = "保存配置文件失败";
constexpr const char *NoFilterRight = "抱歉,你的操作发生异常,原因: 没有过滤这个字段的权限,请设置为定位模式!";
constexpr const char *UseLocate = "请设置为定位模式!";

// Shorthands for the policies in the kind table. log and info carry the text used as the log
// module or the message.
constexpr P raise{P::Raise};
constexpr P silent{P::Silent};
constexpr P absent{P::NotOffered};
constexpr P log(const char *text) { return {P::Log, text}; }
constexpr P info(const char *text) { return {P::Info, text}; }

// A stored width outside this range is a damaged file: the grid's extent
// arithmetic would overflow, or the column would be hidden for good.
constexpr int MaxStoredWidth = 10000;

const QString ItemTag = QStringLiteral("item");

// A function-local static, so the probe is made on first use. SetFileSystemProbe replaces it.
TQmFileSystemProbe &probe()
{
    static TQmFileSystemProbe p;
    return p;
}

QString fileSystemType(const QString &folder)
{
    // When a probe is set it decides the file-system type; otherwise QStorageInfo reads it from
    // the folder.
    if (probe())
        return probe()(folder);
    return QString::fromLatin1(QStorageInfo(folder).fileSystemType());
}

// Surrounding spaces are allowed (" 12 " reads as 12). A missing attribute or a non-integer raises
// EConvertError with the node, attribute and text.
int intAttr(const QDomElement &node, const QString &name)
{
    const QString text = node.attribute(name);
    const std::optional<int> value = TextToInt(text.trimmed());
    if (!node.hasAttribute(name) || !value)
        throw EConvertError(QStringLiteral("节点 %1 的属性 %2 不是有效的整数：'%3'").arg(node.tagName(), name, text));
    return *value;
}

// A bounds-checked column lookup: an index the grid lacks raises EQmError instead of reaching
// Items.
TKipColumn *column(TKipGrid *grid, int index)
{
    TKipColumns *columns = grid->Columns();
    if (index < 0 || index >= columns->Count())
        throw EQmError(QStringLiteral("表格 %1 没有第 %2 列（共 %3 列）")
                           .arg(grid->objectName()).arg(index).arg(columns->Count()));
    return columns->Items(index);
}

// Counts element children of any tag name.
int elementCount(const QDomElement &parent)
{
    int n = 0;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++n;
    return n;
}

// Why a readable layout cannot serve: a count that is no whole number, or
// claims more items than the head holds, fails every opening at the same
// item and keeps the widths from ever being saved again.
QString countFault(const QDomElement &head)
{
    // An empty result means the head is usable. count="5" over 3 items is a fault, while count="2"
    // over 3 items is accepted.
    const QString text = head.attribute(QStringLiteral("count"));
    const std::optional<int> count = TextToInt(text.trimmed());
    if (!head.hasAttribute(QStringLiteral("count")) || !count || *count < 0)
        return QStringLiteral("表头的 count 不是有效的项数：'%1'").arg(text);
    const int items = elementCount(head);
    if (*count > items)
        return QStringLiteral("表头的 count=\"%1\" 超过实际的 %2 个 item").arg(*count).arg(items);
    return {};
}

// A bounds-checked lookup in m_fieldNames, used before any column moves.
const QString &entry(const QStringList &list, int index)
{
    if (index < 0 || index >= list.size())
        throw EQmError(QStringLiteral("查找字段序号 %1 超出范围（共 %2 个字段）").arg(index).arg(list.size()));
    return list[index];
}
} // namespace

// The kinds differ only in this table; every operation reads its row.
const TQmLayoutKind QmColumnsWdith{
    .name = "QmColumnsWdith", .viewOptions = true, .focusEditFirst = false,
    .open = log(ReadFailed), .load = log(ReadFailed), .getOption = raise, .setOption = log(ReadFailed),
    .save = log(SaveFailed), .fillCombo = log("读取配置文件节点列表失败"), .selectField = raise,
    .filter = silent, .locate = silent};
// Raises every failure, keeps no options, and focuses the edit before a field is chosen. A filter
// failure shows a message instead.
const TQmLayoutKind QmColumnsWdith_b{
    .name = "QmColumnsWdith_b", .viewOptions = false, .focusEditFirst = true,
    .open = raise, .load = raise, .getOption = absent, .setOption = absent,
    .save = raise, .fillCombo = raise, .selectField = raise,
    .filter = info(NoFilterRight), .locate = raise};
const TQmLayoutKind QmColumnsWdith_c{
    .name = "QmColumnsWdith_c", .viewOptions = false, .focusEditFirst = false,
    .open = log(ReadFailed), .load = log(NodeFailed), .getOption = raise, .setOption = raise,
    .save = log(SaveFailed), .fillCombo = log("读取配置文件节点列表"), .selectField = raise,
    .filter = info(UseLocate), .locate = raise};
// Only opening, loading and saving are offered; any other operation raises EQmError through run.
const TQmLayoutKind QmColumnsWdith_d{
    .name = "QmColumnsWdith_d", .viewOptions = false, .focusEditFirst = false,
    .open = log(ReadFailed), .load = log(NodeFailed), .getOption = absent, .setOption = absent,
    .save = log(SaveFailed), .fillCombo = absent, .selectField = absent,
    .filter = absent, .locate = absent};

// Only a pointer to the kind is kept, so the kind must outlive this object.
TQmColumnsWdith::TQmColumnsWdith(const TQmLayoutKind &kind)
    : m_kind(&kind)
{
}

QByteArray ShippedLayout(const QString &FileName)
{
    // The shipped layout lives in the Qt resources. The result is empty when none ships under this
    // name.
    QFile file(QStringLiteral(":/QmLayouts/") + FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename F>
void TQmColumnsWdith::run(const TQmLayoutPolicy &policy, const char *operation, F &&body)
{
    // NotOffered throws before the body runs. Raise runs the body with no catch.
    switch (policy.action) {
    case P::NotOffered:
        throw EQmError(QStringLiteral("表格布局 %1 没有操作 %2").arg(QLatin1StringView(m_kind->name), QLatin1StringView(operation)));
    case P::Raise:
        body();
        return;
    default:
        break;
    }
    QString why;
    // For Silent, Log and Info, failures of type EQmBase or std::exception end here. Any other
    // exception type still propagates.
    try {
        body();
        return;
    } catch (const EQmBase &e) {
        why = e.message();
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    // The line names the file, so that the one at fault can be found.
    if (!m_path.isEmpty() && !why.contains(m_path))
        why += QStringLiteral("（表格布局 %1）").arg(m_path);
    // Silent drops the reason. Log records it with the policy text. Info shows only the policy
    // text to the user.
    if (policy.action == P::Log)
        LogError(QString::fromUtf8(policy.text), ErrSepComma, why);
    else if (policy.action == P::Info)
        ShowInfo(QString::fromUtf8(policy.text));
}

void TQmColumnsWdith::OpenGridLayout(TKipGrid *Grid, const QString &FileName)
{
    run(m_kind->open, "OpenGridLayout", [&] {
        TKipColumns *columns = Grid->Columns();
        const int count = columns->Count();
        columns->BeginUpdate();
        // Auto extension is switched off for every column before the file is touched, so it stays
        // off even when opening fails.
        for (int i = 0; i < count; ++i)
            columns->Items(i)->setAutoExtend(false);
        columns->EndUpdate();
        // -1: no column has been moved to the front yet.
        m_frontIndex = -1;

        if (XmlPath.isEmpty())
            throw EQmError(QStringLiteral("程序目录未设定，无法打开表格布局文件 %1").arg(FileName));
        QDir().mkpath(XmlPath);
        m_path = XmlPath + u'/' + FileName;
        // On a network file system the global SaveGridLayouts is cleared.
        if (IsNetworkFileSystem(fileSystemType(XmlPath)))
            SaveGridLayouts = false;

        m_xml.SetXmlFile(m_path);
        // Reset at each opening; keepInMemory sets it again if this opening cannot write.
        m_inMemory = false;
        // A damaged file is made again as the program ships it, widths and
        // options included; Defxml's new layout is for a grid that ships none.
        const QByteArray shipped = ShippedLayout(FileName);
        // Checked before opening, because remaking the file would make it exist.
        const bool there = QFileInfo::exists(m_path);
        QmXmlOpened opened = QmXmlOpened::File;
        const auto fromMemory = [&](const QString &why) {
            // The window still opens, with the layout it would have had, kept
            // for this opening only.
            keepInMemory(QStringLiteral("读取配置文件失败"), why);
            // A file that existed and has a shipped layout is replaced in memory by the shipped
            // bytes. Otherwise a blank document is opened and then built from the grid.
            if (there && !shipped.isEmpty()) {
                m_xml.OpenDocumentBytes(shipped);
                opened = QmXmlOpened::Shipped;
            } else {
                m_xml.OpenBlankDocument();
                opened = QmXmlOpened::Template;
            }
        };
        try {
            // countFault acts as the check on a readable file, and shipped supplies the bytes used
            // to remake it. The result says which source the document came from.
            opened = m_xml.OpenOrRemakeXmlFile({shipped, countFault});
        } catch (const EQmXmlTemplate &e) {
            fromMemory(e.message());
        } catch (const EQmXmlUnwritable &e) {
            // The folder or the disk refuses the file: read-only, full.
            fromMemory(e.message());
        }
        // Only a blank template needs the head and items built from the grid's columns.
        if (opened == QmXmlOpened::Template)
            fillNewLayout(Grid);
    });
}

void TQmColumnsWdith::keepInMemory(const QString &module, const QString &why)
{
    // Logged with the path, so that the unsaved layout can be traced to its file.
    LogError(module, ErrSepComma, why + QStringLiteral("；表格布局 %1 本次不保存").arg(m_path));
    m_inMemory = true;
}

void TQmColumnsWdith::fillNewLayout(TKipGrid *Grid)
{
    TKipColumns *columns = Grid->Columns();
    const int count = columns->Count();
    m_xml.SelectXmlNode(0);
    // A grid of 3 columns gets count="3" and items with findex 0, 1 and 2, each 66 wide.
    m_xml.SetNodeAttr(QStringLiteral("count"), QString::number(count));
    m_xml.SetNodeAttr(QStringLiteral("mode"), QStringLiteral("1"));
    // Only kinds with viewOptions store the view settings on the head.
    if (m_kind->viewOptions) {
        m_xml.SetNodeAttr(QStringLiteral("modeshow"), QStringLiteral("1"));
        m_xml.SetNodeAttr(QStringLiteral("filter"), QStringLiteral("0"));
        m_xml.SetNodeAttr(QStringLiteral("filterField"), QStringLiteral("0"));
        m_xml.SetNodeAttr(QStringLiteral("windowmode"), QStringLiteral("0"));
    }
    for (int i = 0; i < count; ++i) {
        const TKipColumn *c = columns->Items(i);
        m_xml.AddItemNode(ItemTag);
        m_xml.SetNodeAttr(QStringLiteral("findex"), QString::number(i));
        m_xml.SetNodeAttr(QStringLiteral("fieldeng"), c->FieldName());
        m_xml.SetNodeAttr(QStringLiteral("fieldchina"), c->Caption());
        m_xml.SetNodeAttr(QStringLiteral("width"), QStringLiteral("66"));
    }
}

QString TQmColumnsWdith::LoadGridLayout(TKipGrid *Grid)
{
    // "1" is the mode returned when the head has none, or when a non-raising policy swallowed a
    // failure.
    QString mode = QStringLiteral("1");
    run(m_kind->load, "LoadGridLayout", [&] {
        if (!m_inMemory) {
            try {
                // A freshly made or remade document is written out and read back before its widths
                // are used.
                m_xml.SaveXmlFile();
                m_xml.ReopenXmlFile();
            } catch (const EQmXmlUnwritable &e) {
                // The folder or the disk refuses the file: what was read or
                // made stays in memory for this opening.
                keepInMemory(QStringLiteral("保存配置文件失败"), e.message());
            }
        }
        m_xml.SelectXmlNode(0);
        const QDomElement head = m_xml.CurrentNode();
        const int count = intAttr(head, QStringLiteral("count"));
        if (head.hasAttribute(QStringLiteral("mode")))
            mode = head.attribute(QStringLiteral("mode"));
        TKipColumns *columns = Grid->Columns();
        columns->BeginUpdate();
        // Widths read before a failure stay applied; one relayout either way.
        struct EndUpdate {
            TKipColumns *c;
            // Runs even when a width throws, so the columns always leave update mode.
            ~EndUpdate() { c->EndUpdate(); }
        } end{columns};
        // Items are matched to columns by position, not by their findex.
        for (int i = 0; i < count; ++i) {
            m_xml.SelectItemNode(i);
            const int width = intAttr(m_xml.CurrentNode(), QStringLiteral("width"));
            // Any width outside 0..MaxStoredWidth stops the load.
            if (width < 0 || width > MaxStoredWidth)
                throw EQmError(QStringLiteral("第 %1 项的列宽 %2 超出范围 0..%3").arg(i).arg(width).arg(MaxStoredWidth));
            column(Grid, i)->setWidth(width);
        }
    });
    return mode;
}

QString TQmColumnsWdith::GetLayoutOption(const QString &Name)
{
    QString value;
    run(m_kind->getOption, "GetLayoutOption", [&] {
        m_xml.SelectXmlNode(0);
        const QDomElement head = m_xml.CurrentNode();
        // An option missing from the head reads as "0".
        value = head.hasAttribute(Name) ? head.attribute(Name) : QStringLiteral("0");
    });
    return value;
}

void TQmColumnsWdith::SetLayoutOption(const QString &Value, const QString &Name)
{
    run(m_kind->setOption, "SetLayoutOption", [&] {
        m_xml.SelectXmlNode(0);
        m_xml.SetNodeAttr(Name, Value);
    });
}

void TQmColumnsWdith::moveFrontColumnBack(TKipGrid *Grid)
{
    // -1 means no move has happened; 0 means the column is already back in its own place.
    if (m_frontIndex == -1 || m_frontIndex == 0)
        return;
    column(Grid, m_frontIndex);   // the place must still exist
    // The column at index 0 is the one moved forward, so it goes back to m_frontIndex. If column 3
    // was moved, columns 0 to 2 shifted to 1 to 3, and this restores the order.
    column(Grid, 0)->setIndex(m_frontIndex);
    // Back in its own place: a later move must not take column 0 there again.
    m_frontIndex = 0;
}

void TQmColumnsWdith::SaveGridLayout(TKipGrid *Grid)
{
    run(m_kind->save, "SaveGridLayout", [&] {
        // Restoring the order first makes item i hold the width of column i in its own position.
        moveFrontColumnBack(Grid);
        m_xml.SelectXmlNode(0);
        // The count comes from the file. An item beyond the grid's columns raises EQmError via
        // column().
        const int count = intAttr(m_xml.CurrentNode(), QStringLiteral("count"));
        for (int i = 0; i < count; ++i) {
            m_xml.SelectItemNode(i);
            m_xml.SetNodeAttr(QStringLiteral("width"), QString::number(column(Grid, i)->Width()));
        }
        // A layout kept only in memory is closed without writing.
        if (m_inMemory)
            m_xml.CloseXmlFile();
        else
            m_xml.SaveXmlFile();
    });
}

void TQmColumnsWdith::FillFieldCombo(TKipGrid * /*Grid*/, QComboBox *Combo)
{
    run(m_kind->fillCombo, "FillFieldCombo", [&] {
        // Signals are held while the list is rebuilt and the first entry selected.
        const QSignalBlocker quiet(Combo);
        Combo->setEditable(false);
        Combo->clear();
        Combo->setMaxVisibleItems(16);
        m_xml.SelectXmlNode(0);
        const QDomElement head = m_xml.CurrentNode();
        // The lists are sized by the items there are, whatever count claims.
        const int count = std::clamp(intAttr(head, QStringLiteral("count")), 0, elementCount(head));
        m_fieldNames = QStringList(count, QString());
        m_captions = QStringList(count, QString());
        QDomElement item = head.firstChildElement();
        // Items are read in document order from the first child element onward.
        for (int i = 0; i < count; ++i, item = item.nextSiblingElement()) {
            m_fieldNames[i] = item.attribute(QStringLiteral("fieldeng"));
            m_captions[i] = item.attribute(QStringLiteral("fieldchina"));
            Combo->addItem(m_captions[i]);
        }
        Combo->setCurrentIndex(0);
        // Column 0 now counts as the front column in its own place.
        m_frontIndex = 0;
    });
}

void TQmColumnsWdith::SelectFilterField(int Index, TKipGrid *Grid, QWidget *Edit, TQmDataSet *Query)
{
    run(m_kind->selectField, "SelectFilterField", [&] {
        if (m_kind->focusEditFirst && Edit)
            Edit->setFocus();
        // Checked before anything moves, so a refused index leaves the columns as they were.
        const QString &field = entry(m_fieldNames, Index);
        column(Grid, Index);
        // The previous front column goes home before the new one moves to index 0.
        moveFrontColumnBack(Grid);
        m_frontIndex = Index;
        column(Grid, Index)->setIndex(0);
        Query->SetSort(field);
    });
}

void TQmColumnsWdith::FilterOrLocate(int Index, const QString &Text, TQmDataSet *Query, bool FilterMode)
{
    if (FilterMode) {
        run(m_kind->filter, "FilterOrLocate", [&] {
            QString filter;
            if (!Text.trimmed().isEmpty())
                filter = entry(m_fieldNames, m_frontIndex) + QStringLiteral(" like ") + QuotedFilterText(u'*' + Text + u'*');
            // One pass over the list a key: a filter that is on applies as it is set.
            Query->SetFilter(filter);
            // Filtering is switched on only when it is off.
            if (!Query->Filtered())
                Query->SetFiltered(true);
        });
    } else {
        run(m_kind->locate, "FilterOrLocate", [&] {
            const QString key = Text.trimmed();
            // Blank text goes to the first record; otherwise the first record whose field at Index
            // starts with the trimmed text.
            if (key.isEmpty())
                Query->First();
            else
                Query->LocatePrefix(entry(m_fieldNames, Index), key);
        });
    }
}

int FilterFieldIndex(const QString &filterField, int itemCount)
{
    // "2" with 5 items gives 2. "7" or "x" gives 0.
    const int index = TextToInt(filterField.trimmed()).value_or(0);
    return index >= 0 && index < itemCount ? index : 0;
}

void SetFileSystemProbe(TQmFileSystemProbe p)
{
    // Setting an empty probe restores the QStorageInfo reading.
    probe() = std::move(p);
}

bool IsNetworkFileSystem(const QString &fileSystemType)
{
    static const QStringList network{
        QStringLiteral("nfs"),  QStringLiteral("nfs4"),       QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"), QStringLiteral("9p"),
    };
    // Case-insensitive, so "NFS4" counts as network.
    return network.contains(fileSystemType, Qt::CaseInsensitive);
}

void RunCloseSave(QmCloseFailure rule, const QString &caption, const std::function<void()> &save)
{
    switch (rule) {
    case QmCloseFailure::Raise:
        // Raise lets any failure through. Swallow drops failures of every type.
        save();
        return;
    case QmCloseFailure::Swallow:
        try {
            save();
        } catch (...) {
        }
        return;
    case QmCloseFailure::Log:
        break;
    }
    // Log records only std::exception failures, with caption appended to the module name; other
    // exception types still propagate.
    try {
        save();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("记录窗口元素失败") + caption, ErrSepComma, QString::fromUtf8(e.what()));
    }
}
