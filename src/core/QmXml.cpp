#include "QmXml.h"

#include "QmDefine.h"
#include "QmErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QmXmlFunc xmlfunc(QStringLiteral("Config.xml"));
QmXmlFunc xmlfunc_b;
QmXmlFunc xmlfunc_c;
QmXmlFunc xmlfunc_d;

namespace {
QDomElement elementChild(const QDomElement &parent, int index)
{
    int i = 0;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++i) {
        if (i == index)
            return e;
    }
    throw EQmError(QStringLiteral("XML节点 %1 下没有第 %2 个子节点").arg(parent.tagName()).arg(index));
}

// Whatever declaration the template carried, the file is written as UTF-8.
void declareUtf8(QDomDocument &doc)
{
    const QDomProcessingInstruction decl =
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    const QDomNode first = doc.firstChild();
    if (first.isProcessingInstruction() && first.toProcessingInstruction().target() == QLatin1String("xml"))
        doc.replaceChild(decl, first);
    else
        doc.insertBefore(decl, first);
}
} // namespace

QmXmlFunc::QmXmlFunc(QString defaultFile)
    : m_defaultFile(std::move(defaultFile))
{
}

QString QmXmlFunc::TemplateFile()
{
    return AppPath + QStringLiteral("Defxml");
}

void QmXmlFunc::SetXmlFile(const QString &fileName)
{
    if (m_fileName != fileName)
        m_fileName = fileName;
}

void QmXmlFunc::EnsureXmlFile()
{
    if (m_fileName.isEmpty()) {
        if (m_defaultFile.isEmpty())
            throw EQmError(QStringLiteral("没有指定XML文件"));
        m_fileName = AppPath + m_defaultFile;
    }
    if (QFileInfo::exists(m_fileName))
        return;
    const QString templ = TemplateFile();
    if (!QFileInfo(templ).isFile())
        throw EQmError(QStringLiteral("找不到模板文件 %1").arg(templ));
    if (!QFile::copy(templ, m_fileName))
        throw EQmError(QStringLiteral("无法由模板创建文件 %1").arg(m_fileName));
    QFile::setPermissions(m_fileName, QFile::permissions(m_fileName) | QFileDevice::WriteOwner);
}

void QmXmlFunc::OpenXmlFile()
{
    CloseXmlFile();
    EnsureXmlFile();
    load();
}

void QmXmlFunc::ReopenXmlFile()
{
    load();
}

void QmXmlFunc::load()
{
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EQmError(QStringLiteral("无法读取XML文件 %1：%2").arg(m_fileName, file.errorString()));
    QDomDocument doc;
    QString why;
    int line = 0, column = 0;
    if (!doc.setContent(&file, &why, &line, &column))
        throw EQmError(QStringLiteral("XML文件 %1 格式错误（第 %2 行第 %3 列）：%4").arg(m_fileName).arg(line).arg(column).arg(why));
    m_doc = doc;
    m_node = QDomElement();
    m_open = true;
}

QDomElement QmXmlFunc::documentElement() const
{
    if (!m_open)
        throw EQmError(QStringLiteral("XML文件没有打开"));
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

void QmXmlFunc::SaveXmlFile()
{
    if (!m_open)
        throw EQmError(QStringLiteral("XML文件没有打开"));
    declareUtf8(m_doc);
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_doc.toByteArray(2)) < 0 || !file.commit())
        throw EQmError(QStringLiteral("无法保存XML文件 %1：%2").arg(m_fileName, file.errorString()));
    CloseXmlFile();
}

void QmXmlFunc::CloseXmlFile()
{
    m_doc = QDomDocument();
    m_node = QDomElement();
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
}
