/*
 * Reads, edits and writes the program's XML settings documents through QmXmlFunc, which keeps one
 * parsed DOM document, the selected element and the order in which attribute names first appeared.
 * A document passes a streaming check that limits nesting and records attribute order before the
 * DOM parse; a missing file is made from the Defxml template, and a damaged one is renamed aside
 * and remade from a shipped copy or the template. Callers open a document, select a root child or
 * a head item, read or set attributes, then save, which writes attributes in their recorded order
 * and closes. Every open first closes what was open.
 */
#include "QmXml.h"

#include "QmClock.h"
#include "QmDefine.h"
#include "QmLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

// The instance tied to Config.xml in the program folder; the other three have no default name and
// need SetXmlFile before they open a file.
QmXmlFunc xmlfunc(QStringLiteral("Config.xml"));
QmXmlFunc xmlfunc_b;
QmXmlFunc xmlfunc_c;
QmXmlFunc xmlfunc_d;

namespace {
// Answers the index-th (from 0) child element, skipping text and comments, and raises EQmError
// when there are fewer.
QDomElement elementChild(const QDomElement &parent, int index)
{
    int i = 0;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++i) {
        if (i == index)
            return e;
    }
    throw EQmError(QStringLiteral("XML节点 %1 下没有第 %2 个子节点").arg(parent.tagName()).arg(index));
}

QString where(qint64 line, qint64 column, const QString &what)
{
    return QStringLiteral("第 %1 行第 %2 列：%3").arg(line).arg(column).arg(what);
}

// Why a parsed document lacks the shape every caller assumes.
QString shapeFault(const QDomDocument &doc)
{
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        return QStringLiteral("没有根节点");
    // The first child element is taken as the head whatever its tag; head() and the item selectors
    // rely on it existing.
    if (root.firstChildElement().isNull())
        return QStringLiteral("根节点 %1 下没有 head 节点").arg(root.tagName());
    return {};
}

void writeDocType(QXmlStreamWriter &w, const QDomDocumentType &type)
{
    // The DOCTYPE is rebuilt as text because the writer takes the whole DTD as one string; a
    // public id comes with its system id, otherwise the system id stands alone.
    QString text = QStringLiteral("<!DOCTYPE ") + type.name();
    if (!type.publicId().isEmpty())
        text += QStringLiteral(" PUBLIC \"%1\" \"%2\"").arg(type.publicId(), type.systemId());
    else if (!type.systemId().isEmpty())
        text += QStringLiteral(" SYSTEM \"%1\"").arg(type.systemId());
    if (!type.internalSubset().isEmpty())
        text += QStringLiteral(" [") + type.internalSubset() + u']';
    w.writeDTD(text + u'>');
}

// Depth is bounded: every document read was checked, and the program adds
// only items under the head.
void writeNode(QXmlStreamWriter &w, const QDomNode &node, const QHash<QString, qsizetype> &order)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement e = node.toElement();
        w.writeStartElement(e.tagName());
        const QDomNamedNodeMap map = e.attributes();
        // Each attribute is ranked by its name's place in order; an unrecorded name ranks after
        // all recorded ones and ties sort by name, so the output order does not depend on how the
        // DOM stores attributes.
        std::vector<std::pair<qsizetype, QDomAttr>> attrs;
        for (int i = 0; i < map.count(); ++i) {
            const QDomAttr a = map.item(i).toAttr();
            attrs.emplace_back(order.value(a.name(), order.size()), a);
        }
        std::sort(attrs.begin(), attrs.end(), [](const auto &x, const auto &y) {
            return x.first != y.first ? x.first < y.first : x.second.name() < y.second.name();
        });
        for (const auto &[rank, a] : attrs)
            w.writeAttribute(a.name(), a.value());
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling())
            writeNode(w, c, order);
        w.writeEndElement();
        break;
    }
    case QDomNode::TextNode:
        w.writeCharacters(node.toText().data());
        break;
    case QDomNode::CDATASectionNode:
        w.writeCDATA(node.toCDATASection().data());
        break;
    case QDomNode::CommentNode:
        w.writeComment(node.toComment().data());
        break;
    case QDomNode::ProcessingInstructionNode: {
        // The declaration is written once, as UTF-8, whatever the template said.
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        if (pi.target() != QLatin1String("xml"))
            w.writeProcessingInstruction(pi.target(), pi.data());
        break;
    }
    case QDomNode::DocumentTypeNode:
        writeDocType(w, node.toDocumentType());
        break;
    case QDomNode::EntityReferenceNode:
        w.writeEntityReference(node.nodeName());
        break;
    default:
        break;
    }
}
} // namespace

bool QmParseXml(const QByteArray &bytes, QDomDocument &doc, QString *reason, QStringList *attributeOrder)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);   // as the DOM reads them
    QSet<QString> seen;
    int depth = 0;
    // The streaming pass refuses nesting deeper than QmXmlMaxDepth before any DOM tree is built,
    // and records each attribute name once, in first-seen order across the whole document.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > QmXmlMaxDepth)
                return fail(where(reader.lineNumber(), reader.columnNumber(),
                                  QStringLiteral("节点嵌套超过 %1 层").arg(QmXmlMaxDepth)));
            if (attributeOrder) {
                for (const QXmlStreamAttribute &a : reader.attributes()) {
                    const QString name = a.qualifiedName().toString();
                    if (!seen.contains(name)) {
                        seen.insert(name);
                        attributeOrder->append(name);
                    }
                }
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(where(reader.lineNumber(), reader.columnNumber(), reader.errorString()));
    QString why;
    int line = 0, column = 0;
    // The DOM parse can still refuse what the stream accepted; its line and column are reported in
    // the same form.
    if (!doc.setContent(bytes, &why, &line, &column))
        return fail(where(line, column, why));
    return true;
}

QString KeepDamagedFile(const QString &path)
{
    const QString base = path + QStringLiteral(".bad-") + QmNow().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    // A name already taken, or a dangling link that exists() would miss, moves on to the suffixes
    // -2, -3 and so on until one is free.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + u'-' + QString::number(n);
    QFile file(path);
    if (!file.rename(aside))
        throw EQmXmlUnwritable(QStringLiteral("无法把损坏的文件 %1 另存为 %2：%3").arg(path, aside, file.errorString()));
    return aside;
}

QmXmlFunc::QmXmlFunc(QString defaultFile)
    : m_defaultFile(std::move(defaultFile))
{
}

QString QmXmlFunc::TemplateFile()
{
    return AppPath + QStringLiteral("Defxml");
}

void QmXmlFunc::CheckTemplate()
{
    const QString templ = TemplateFile();
    QFile file(templ);
    // Any failure raises EQmXmlTemplate, so no file is ever made from a template that is absent,
    // unreadable or without a head.
    if (!QFileInfo(templ).isFile() || !file.open(QIODevice::ReadOnly))
        throw EQmXmlTemplate(QStringLiteral("找不到程序文件 %1，无法创建配置文件").arg(templ));
    QDomDocument doc;
    QString why;
    if (!QmParseXml(file.readAll(), doc, &why) || !(why = shapeFault(doc)).isEmpty())
        throw EQmXmlTemplate(QStringLiteral("程序文件 %1 已损坏（%2），无法创建配置文件").arg(templ, why));
}

void QmXmlFunc::SetXmlFile(const QString &fileName)
{
    if (m_fileName != fileName)
        m_fileName = fileName;
}

void QmXmlFunc::useDefaultName()
{
    if (m_fileName.isEmpty()) {
        // A name set by SetXmlFile wins; otherwise the default is resolved under AppPath once and
        // kept.
        if (m_defaultFile.isEmpty())
            throw EQmError(QStringLiteral("没有指定XML文件"));
        m_fileName = AppPath + m_defaultFile;
    }
}

void QmXmlFunc::EnsureXmlFile()
{
    useDefaultName();
    // An existing file is never replaced here, even a damaged one; only a missing file is copied
    // from the template.
    if (QFileInfo::exists(m_fileName))
        return;
    CheckTemplate();
    if (!QFile::copy(TemplateFile(), m_fileName))
        throw EQmXmlUnwritable(QStringLiteral("无法由模板创建文件 %1").arg(m_fileName));
    // The owner's write permission is added in case the copy kept a read-only mode, so later saves
    // can replace the file.
    QFile::setPermissions(m_fileName, QFile::permissions(m_fileName) | QFileDevice::WriteOwner);
}

void QmXmlFunc::OpenXmlFile()
{
    CloseXmlFile();
    EnsureXmlFile();
    load();
}

QmXmlOpened QmXmlFunc::OpenOrRemakeXmlFile(const QmXmlRemake &remake)
{
    CloseXmlFile();
    useDefaultName();
    if (QFileInfo::exists(m_fileName)) {
        // An existing file must parse, have a head and pass the caller's fault check, which sees
        // the head and answers a reason or empty.
        QString why = loadBytes(readFile(), true);
        if (why.isEmpty() && remake.fault)
            why = remake.fault(head());
        if (why.isEmpty())
            return QmXmlOpened::File;
        // The template is checked before the damaged file is renamed, so a bad Defxml raises while
        // that file is still in place.
        CloseXmlFile();
        const bool fromShipped = !remake.shipped.isEmpty();
        if (!fromShipped)
            CheckTemplate();
        const QString aside = KeepDamagedFile(m_fileName);
        LogError(QStringLiteral("配置文件 %1 已损坏，原文件另存为 %2，已由%3重建")
                     .arg(m_fileName, aside, fromShipped ? QStringLiteral("程序自带的副本") : QStringLiteral(" Defxml ")),
                 ErrSepComma, why);
        // The shipped copy is written over the freed name and read back through load, so what is
        // open is what the file now holds.
        if (fromShipped) {
            writeFile(remake.shipped);
            load();
            return QmXmlOpened::Shipped;
        }
    }
    EnsureXmlFile();
    load();
    return QmXmlOpened::Template;
}

void QmXmlFunc::OpenBlankDocument()
{
    CloseXmlFile();
    // A blank document has the root Qm and an empty head, enough for the item selectors, with no
    // file read and no attribute order.
    QDomElement root = m_doc.createElement(QStringLiteral("Qm"));
    root.appendChild(m_doc.createElement(QStringLiteral("head")));
    m_doc.appendChild(root);
    m_open = true;
}

void QmXmlFunc::OpenDocumentBytes(const QByteArray &bytes)
{
    CloseXmlFile();
    // The bytes must have a head; unlike a file they are never remade when bad, and the error
    // names the current file name.
    const QString why = loadBytes(bytes, true);
    if (!why.isEmpty())
        throw EQmError(QStringLiteral("XML文件 %1 的程序自带副本格式错误（%2）").arg(m_fileName, why));
}

void QmXmlFunc::ReopenXmlFile()
{
    // No close comes first: on a parse failure load raises and the previous document stays loaded,
    // since loadBytes changes the state only on success.
    load();
}

QByteArray QmXmlFunc::readFile() const
{
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EQmError(QStringLiteral("无法读取XML文件 %1：%2").arg(m_fileName, file.errorString()));
    return file.readAll();
}

void QmXmlFunc::writeFile(const QByteArray &bytes) const
{
    // A window saves its layout at every close, mostly unchanged: a file that
    // holds these bytes already is left alone, without the rewrite and the
    // sync to the disk that would hold up the closing.
    QFile current(m_fileName);
    if (current.size() == bytes.size() && current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return;
    QSaveFile file(m_fileName);
    // QSaveFile writes a temporary file that commit puts in place, so a failed write leaves the
    // old file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EQmXmlUnwritable(QStringLiteral("无法保存XML文件 %1：%2").arg(m_fileName, file.errorString()));
}

QString QmXmlFunc::loadBytes(const QByteArray &bytes, bool needHead)
{
    QDomDocument doc;
    QStringList order;
    QString why;
    // load passes needHead false, so OpenXmlFile and ReopenXmlFile accept a document without a
    // head.
    if (!QmParseXml(bytes, doc, &why, &order) || (needHead && !(why = shapeFault(doc)).isEmpty()))
        return why;
    m_doc = doc;
    m_attributeOrder = order;
    // The selection pointed into the replaced document, so it is cleared.
    m_node = QDomElement();
    m_open = true;
    return {};
}

void QmXmlFunc::load()
{
    const QString why = loadBytes(readFile(), false);
    if (!why.isEmpty())
        throw EQmError(QStringLiteral("XML文件 %1 格式错误（%2）").arg(m_fileName, why));
}

QDomElement QmXmlFunc::documentElement() const
{
    if (!m_open)
        throw EQmError(QStringLiteral("XML文件 %1 没有打开").arg(m_fileName));
    const QDomElement root = m_doc.documentElement();
    if (root.isNull())
        throw EQmError(QStringLiteral("XML文件 %1 没有根节点").arg(m_fileName));
    return root;
}

QDomElement QmXmlFunc::head() const
{
    return elementChild(documentElement(), 0);
}

void QmXmlFunc::SelectXmlNode(int index)
{
    m_node = elementChild(documentElement(), index);
}

void QmXmlFunc::SelectItemNode(int index)
{
    m_node = elementChild(head(), index);
}

void QmXmlFunc::AddItemNode(const QString &tag)
{
    // The new item goes after the head's other children and becomes the current node, ready for
    // SetNodeAttr.
    m_node = head().appendChild(m_doc.createElement(tag)).toElement();
}

QByteArray QmXmlFunc::toXml() const
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    QHash<QString, qsizetype> order;
    for (qsizetype i = 0; i < m_attributeOrder.size(); ++i)
        order.insert(m_attributeOrder[i], i);
    w.writeStartDocument();
    // Top-level nodes are written in document order after the writer's own declaration.
    for (QDomNode n = m_doc.firstChild(); !n.isNull(); n = n.nextSibling())
        writeNode(w, n, order);
    w.writeEndDocument();
    return bytes;
}

void QmXmlFunc::SaveXmlFile()
{
    if (!m_open)
        throw EQmError(QStringLiteral("XML文件 %1 没有打开").arg(m_fileName));
    writeFile(toXml());
    // Saving closes the document, so it must be opened again before it is read or edited.
    CloseXmlFile();
}

void QmXmlFunc::CloseXmlFile()
{
    m_doc = QDomDocument();
    m_node = QDomElement();
    m_attributeOrder.clear();
    m_open = false;
}

QDomElement QmXmlFunc::CurrentNode() const
{
    if (!m_open || m_node.isNull())
        throw EQmError(QStringLiteral("没有选定XML节点"));
    return m_node;
}

QString QmXmlFunc::NodeAttr(const QString &name) const
{
    return CurrentNode().attribute(name);
}

void QmXmlFunc::SetNodeAttr(const QString &name, const QString &value)
{
    CurrentNode().setAttribute(name, value);
    // A name new to the document joins the end of the order, so it is written after every
    // attribute name already known.
    if (!m_attributeOrder.contains(name))
        m_attributeOrder.append(name);
}
