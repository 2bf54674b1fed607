#pragma once
// The program's small XML files (Config.xml, the grid layout files, the update
// description). One helper holds one current file name, one open document and
// one current node; the program keeps four helpers with separate state so that
// the layout files of different grids never disturb each other.
//
// Calling order: SetXmlFile; OpenXmlFile (creates a missing file from the
// template Defxml) or ReopenXmlFile (the file must exist); SelectXmlNode(0) for
// the head or SelectItemNode(n) for an item; read or write attributes of
// CurrentNode(); SaveXmlFile or CloseXmlFile. Nothing here catches an error:
// every failure raises EQmError and the caller decides.
#include "QmErrors.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <functional>

// The deepest nesting read from an XML file. The program's own files are
// three or four levels deep; a document far deeper is damaged, and the DOM's
// recursive writing and freeing would run out of stack on it.
inline constexpr int QmXmlMaxDepth = 32;

// Parses bytes into doc once a streaming pass (which cannot overflow) has
// found them well-formed and nested no deeper than QmXmlMaxDepth; false with
// the reason ("第 1 行第 5 列：…") otherwise. attributeOrder, when given,
// receives the attribute names in the order they first occur.
bool QmParseXml(const QByteArray &bytes, QDomDocument &doc, QString *reason,
                QStringList *attributeOrder = nullptr);

// Defxml cannot serve (missing, unreadable, damaged or without a head), so no
// file can be made from it.
class EQmXmlTemplate : public EQmError
{
public:
    using EQmError::EQmError;
};

// The folder or the disk refuses a file the program makes or writes (a full
// disk, a read-only folder): what was read can still serve from memory.
class EQmXmlUnwritable : public EQmError
{
public:
    using EQmError::EQmError;
};

// Keeps a damaged file aside: renames it to path + ".bad-" + the time
// (yyyyMMdd-HHmmss, a number added when that name is taken) and answers the
// new path. Raises EQmXmlUnwritable when it cannot be renamed; nothing is
// deleted.
QString KeepDamagedFile(const QString &path);

// How OpenOrRemakeXmlFile makes a damaged file again.
struct QmXmlRemake
{
    // The program's own copy of the file: a damaged file is made again from
    // it, whole. Empty: from Defxml, for the caller to fill.
    QByteArray shipped;
    // Why a well-formed file with its head still cannot serve (empty when it
    // can); none: the head is enough.
    std::function<QString(const QDomElement &head)> fault;
};

// What OpenOrRemakeXmlFile opened.
enum class QmXmlOpened {
    File,       // the file as it was
    Template,   // a file just made from Defxml: its head is empty
    Shipped,    // a damaged file made again from the shipped copy
};

class QmXmlFunc
{
public:
    // defaultFile: a file name in the program folder used when none was set.
    explicit QmXmlFunc(QString defaultFile = {});

    void SetXmlFile(const QString &fileName);
    // Sets the default file when none is set; a missing file becomes a byte copy
    // of the program folder's Defxml (EQmXmlTemplate when Defxml cannot serve,
    // EQmXmlUnwritable when the copy cannot be made).
    void EnsureXmlFile();
    // Drops the open document unsaved, ensures the file and loads it.
    void OpenXmlFile();
    // OpenXmlFile for a file the program owns and can make again (Config.xml,
    // a layout): one that exists but cannot serve (not well-formed, nested too
    // deep, without its head, or what remake.fault finds) is kept aside
    // (KeepDamagedFile), logged with both names and made again: from the
    // shipped copy when remake has one, else from Defxml. A missing file is
    // made from Defxml. Defxml is checked before the damaged file is touched:
    // EQmXmlTemplate leaves it where it is. A file that cannot be kept aside
    // or written raises EQmXmlUnwritable, one that cannot be read EQmError.
    QmXmlOpened OpenOrRemakeXmlFile(const QmXmlRemake &remake = {});
    // An open document of the shape Defxml gives (a document element with an
    // empty head), in memory only, for when Defxml cannot serve; the current
    // file name is kept.
    void OpenBlankDocument();
    // An open document read from bytes (a shipped copy), in memory only; the
    // current file name is kept. EQmError when they cannot serve.
    void OpenDocumentBytes(const QByteArray &bytes);
    // Loads the current file again without the template copy (it must exist).
    void ReopenXmlFile();
    // Current node := element child `index` of the document element (0 = head).
    void SelectXmlNode(int index);
    // Current node := element child `index` of the head.
    void SelectItemNode(int index);
    // Appends an element `tag` to the head and makes it the current node.
    void AddItemNode(const QString &tag);
    // Writes the document indented in UTF-8 and drops it; a failed write
    // (EQmXmlUnwritable) keeps it open. Attributes come in a fixed order (the order the file had them,
    // then new ones in the order they were set), so a document saved
    // unchanged gives the same bytes every time.
    void SaveXmlFile();
    // Drops the document without saving (nothing when none is open).
    void CloseXmlFile();

    QString XmlFile() const { return m_fileName; }
    bool IsOpen() const { return m_open; }
    // The selected node; raises when none is selected.
    QDomElement CurrentNode() const;
    // Attribute of the current node as text (empty when absent).
    QString NodeAttr(const QString &name) const;
    // Sets an attribute of the current node, adding it when missing.
    void SetNodeAttr(const QString &name, const QString &value);

    // The template every XML file of the program is created from.
    static QString TemplateFile();
    // Raises EQmXmlTemplate, naming Defxml and why, when it cannot serve.
    static void CheckTemplate();

private:
    void useDefaultName();
    QByteArray readFile() const;
    void writeFile(const QByteArray &bytes) const;
    // Why the bytes cannot serve as the current document (empty: loaded).
    QString loadBytes(const QByteArray &bytes, bool needHead);
    void load();
    QDomElement head() const;
    QDomElement documentElement() const;
    QByteArray toXml() const;

    QString m_defaultFile;
    QString m_fileName;
    QDomDocument m_doc;
    QDomElement m_node;
    QStringList m_attributeOrder;
    bool m_open = false;
};

// xmlfunc: Config.xml, the update check and the layout instance QmColumnsWdith;
// xmlfunc_b/_c/_d: the layout instances QmColumnsWdith_b/_c/_d.
extern QmXmlFunc xmlfunc;
extern QmXmlFunc xmlfunc_b;
extern QmXmlFunc xmlfunc_c;
extern QmXmlFunc xmlfunc_d;
