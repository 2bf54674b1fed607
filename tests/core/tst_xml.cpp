// The XML helpers: files made from Defxml, node selection, saving, and the
// separate state of the four helper instances.
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmTestFixture.h"
#include "QmXml.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TstXml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        for (QmXmlFunc *x : {&xmlfunc, &xmlfunc_b, &xmlfunc_c, &xmlfunc_d}) {
            x->CloseXmlFile();
            x->SetXmlFile({});
        }
    }

    void configIsMadeFromDefxmlAndSavedIndentedUtf8()
    {
        QmTestFixture fx(false);
        const QString config = fx.appPath() + "Config.xml";
        QVERIFY(!QFile::exists(config));

        xmlfunc.OpenXmlFile();   // no file set: the helper's default, Config.xml
        QCOMPARE(xmlfunc.XmlFile(), config);
        QCOMPARE(readAll(config), readAll(fx.appPath() + "Defxml"));
        xmlfunc.SelectXmlNode(0);
        QCOMPARE(xmlfunc.CurrentNode().tagName(), QStringLiteral("head"));
        xmlfunc.SetNodeAttr("version", "1.3");
        xmlfunc.SetNodeAttr("UpdateDownXml", "Update.xml");
        xmlfunc.SaveXmlFile();
        QVERIFY(!xmlfunc.IsOpen());

        const QString text = QString::fromUtf8(readAll(config));
        QVERIFY(text.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
        const QStringList lines = text.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);   // declaration, document element, head, closing tag
        QVERIFY(lines[2].startsWith("  <head "));

        xmlfunc.SetXmlFile(config);
        xmlfunc.ReopenXmlFile();
        xmlfunc.SelectXmlNode(0);
        QCOMPARE(xmlfunc.NodeAttr("version"), QStringLiteral("1.3"));
        QCOMPARE(xmlfunc.NodeAttr("missing"), QString());
    }

    void openFailuresRaise_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: the file is missing
        QTest::addColumn<bool>("removeDefxml");
        QTest::addColumn<bool>("reopen");
        QTest::newRow("missing Defxml") << QByteArray() << true << false;
        QTest::newRow("reopen never copies the template") << QByteArray() << false << true;
        QTest::newRow("not well-formed") << QByteArray("<Qm><head></Qm>") << false << false;
    }
    void openFailuresRaise()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, removeDefxml);
        QFETCH(bool, reopen);
        QmTestFixture fx(false);
        const QString file = XmlPath + "/Grid.xml";
        if (!content.isEmpty())
            writeFile(file, content);
        if (removeDefxml)
            QVERIFY(QFile::remove(fx.appPath() + "Defxml"));

        xmlfunc_b.SetXmlFile(file);
        if (reopen)
            QVERIFY_THROWS_EXCEPTION(EQmError, xmlfunc_b.ReopenXmlFile());
        else
            QVERIFY_THROWS_EXCEPTION(EQmError, xmlfunc_b.OpenXmlFile());
        QCOMPARE(QFile::exists(file), !content.isEmpty());
        QVERIFY(!xmlfunc_b.IsOpen());
    }

    void indexBeyondTheChildrenRaises_data()
    {
        QTest::addColumn<bool>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("exists");
        QTest::newRow("head") << false << 0 << true;
        QTest::newRow("second node of two") << false << 1 << true;
        QTest::newRow("third node of two") << false << 2 << false;
        QTest::newRow("last item") << true << 1 << true;
        QTest::newRow("item after the last") << true << 2 << false;
        QTest::newRow("negative") << true << -1 << false;
    }
    void indexBeyondTheChildrenRaises()
    {
        QFETCH(bool, item);
        QFETCH(int, index);
        QFETCH(bool, exists);
        QmTestFixture fx(false);
        const QString file = XmlPath + "/Grid.xml";
        writeFile(file, "<Qm><!-- note --><head count=\"2\"><item width=\"10\"/><item width=\"20\"/></head><tail/></Qm>");
        xmlfunc_c.SetXmlFile(file);
        xmlfunc_c.OpenXmlFile();
        auto select = [&] { item ? xmlfunc_c.SelectItemNode(index) : xmlfunc_c.SelectXmlNode(index); };
        if (exists) {
            select();
            QVERIFY(!xmlfunc_c.CurrentNode().isNull());
        } else {
            QVERIFY_THROWS_EXCEPTION(EQmError, select());
        }
    }

    void twoInstancesHoldTheirOwnDocuments()
    {
        QmTestFixture fx(false);
        const QString a = XmlPath + "/A.xml", b = XmlPath + "/B.xml";
        xmlfunc_c.SetXmlFile(a);
        xmlfunc_c.OpenXmlFile();
        xmlfunc_d.SetXmlFile(b);
        xmlfunc_d.OpenXmlFile();
        xmlfunc_c.SelectXmlNode(0);
        xmlfunc_d.SelectXmlNode(0);
        xmlfunc_c.SetNodeAttr("count", "3");
        xmlfunc_d.SetNodeAttr("count", "7");
        QCOMPARE(xmlfunc_c.NodeAttr("count"), QStringLiteral("3"));
        xmlfunc_d.SaveXmlFile();
        QVERIFY(xmlfunc_c.IsOpen());   // saving one never touches the other
        xmlfunc_c.SaveXmlFile();

        for (auto [file, count] : {std::pair{a, "3"}, std::pair{b, "7"}}) {
            xmlfunc.SetXmlFile(file);
            xmlfunc.ReopenXmlFile();
            xmlfunc.SelectXmlNode(0);
            QCOMPARE(xmlfunc.NodeAttr("count"), QString::fromLatin1(count));
            xmlfunc.CloseXmlFile();
        }
    }

    void failedSaveKeepsTheDocumentOpen()
    {
        QmTestFixture fx(false);
        const QString file = XmlPath + "/Gone/Grid.xml";
        QDir().mkpath(XmlPath + "/Gone");
        xmlfunc_b.SetXmlFile(file);
        xmlfunc_b.OpenXmlFile();
        QVERIFY(QDir(XmlPath + "/Gone").removeRecursively());   // the place to save is gone
        QVERIFY_THROWS_EXCEPTION(EQmError, xmlfunc_b.SaveXmlFile());
        QVERIFY(xmlfunc_b.IsOpen());
    }
};

QTEST_GUILESS_MAIN(TstXml)
#include "tst_xml.moc"
