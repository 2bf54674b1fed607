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
#include <QDomDocument>
#include <QDomElement>
#include <QString>

class QmXmlFunc
{
public:
    // defaultFile: a file name in the program folder used when none was set.
    explicit QmXmlFunc(QString defaultFile = {});

    void SetXmlFile(const QString &fileName);
    // Sets the default file when none is set; a missing file becomes a byte copy
    // of the program folder's Defxml.
    void EnsureXmlFile();
    // Drops the open document unsaved, ensures the file and loads it.
    void OpenXmlFile();
    // Loads the current file again without the template copy (it must exist).
    void ReopenXmlFile();
    // Current node := element child `index` of the document element (0 = head).
    void SelectXmlNode(int index);
    // Current node := element child `index` of the head.
    void SelectItemNode(int index);
    // Writes the document indented in UTF-8 and drops it; a failed write keeps
    // it open.
    void SaveXmlFile();
    // Drops the document without saving (nothing when none is open).
    void CloseXmlFile();

    QString XmlFile() const { return m_fileName; }
    bool IsOpen() const { return m_open; }
    QDomDocument &Document() { return m_doc; }
    // The selected node; raises when none is selected.
    QDomElement CurrentNode() const;
    // Attribute of the current node as text (empty when absent).
    QString NodeAttr(const QString &name) const;
    // Sets an attribute of the current node, adding it when missing.
    void SetNodeAttr(const QString &name, const QString &value);

    // The template every XML file of the program is created from.
    static QString TemplateFile();

private:
    void load();
    QDomElement head() const;
    QDomElement documentElement() const;

    QString m_defaultFile;
    QString m_fileName;
    QDomDocument m_doc;
    QDomElement m_node;
    bool m_open = false;
};

// xmlfunc: Config.xml, the update check and the layout instance QmColumnsWdith;
// xmlfunc_b/_c/_d: the layout instances QmColumnsWdith_b/_c/_d.
extern QmXmlFunc xmlfunc;
extern QmXmlFunc xmlfunc_b;
extern QmXmlFunc xmlfunc_c;
extern QmXmlFunc xmlfunc_d;
