#pragma once
// Helpers of the catalogue and product-pane tests: the head attributes of a
// layout file, the rows a pane shows, and presses on its tree.
#include "KipStringGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmProductPane.h"
#include "QmModalProbe.h"
#include "QmQryMode.h"
#include "QmXml.h"

#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// The head attribute of a layout file in XmlPath; "<none>" when missing.
inline QString layoutAttr(const QString &file, const QString &name)
{
    QmXmlFunc xml;
    xml.SetXmlFile(XmlPath + u'/' + file);
    xml.ReopenXmlFile();
    xml.SelectXmlNode(0);
    const QDomElement head = xml.CurrentNode();
    return head.hasAttribute(name) ? head.attribute(name) : QStringLiteral("<none>");
}

// Sets head attributes of an existing layout file ("<none>" removes one).
inline void setLayoutAttrs(const QString &file, const QMap<QString, QString> &attrs)
{
    QmXmlFunc xml;
    xml.SetXmlFile(XmlPath + u'/' + file);
    xml.ReopenXmlFile();
    xml.SelectXmlNode(0);
    for (auto it = attrs.cbegin(); it != attrs.cend(); ++it) {
        if (it.value() == QLatin1String("<none>"))
            xml.CurrentNode().removeAttribute(it.key());
        else
            xml.SetNodeAttr(it.key(), it.value());
    }
    xml.SaveXmlFile();
}

// The names of the rows the pane shows, in its order; the current row stays.
inline QStringList shownNames(const TQmProductPane &pane)
{
    QStringList names;
    const TQmDataSet *q = pane.QryYp;
    for (int r = 1; r <= q->RecordCount(); ++r)
        names << q->FieldByName(QStringLiteral("Fspmc"))->ValueAt(r).toString();
    return names;
}

inline void pressTree(const TQmProductPane &pane, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(pane.TreeYp->viewport(), button, {}, at);
    QTest::mouseRelease(pane.TreeYp->viewport(), button, {}, at);
}

// A press on the tree node showing text, where the user would press.
inline bool pressNode(const TQmProductPane &pane, const QString &text, Qt::MouseButton button = Qt::LeftButton)
{
    const auto found = pane.TreeYp->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    pressTree(pane, pane.TreeYp->visualItemRect(found.first()).center(), button);
    return true;
}

inline QStringList treeNodes(const TQmProductPane &pane)
{
    QStringList nodes;
    if (QTreeWidgetItem *root = pane.TreeYp->topLevelItem(0)) {
        for (int i = 0; i < root->childCount(); ++i)
            nodes << root->child(i)->text(0);
    }
    nodes.sort();
    return nodes;
}

// Answers the next mode picker: row (0: as it is) then OK, or closes it.
inline void answerPicker(int row, bool ok)
{
    OnNextModal([=](QDialog *d) {
        auto *picker = static_cast<TfrmQryMode *>(d);
        if (row > 0)
            picker->sg->SetRow(row);
        if (ok)
            picker->btnOK->click();
        else
            picker->reject();
    });
}
