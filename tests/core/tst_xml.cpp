// The XML helpers: files made from Defxml, node selection, saving, and the
// separate state of the four helper instances; damaged and deeply nested
// files, a damaged Defxml, and files saved the same way twice.
#include "QmClock.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmTestFiles.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {
// The fixed clock gives the kept-aside suffix: 2024-05-20 09:30:15 becomes ".bad-20240520-093015".
const QDateTime Now(QDate(2024, 5, 20), QTime(9, 30, 15));
} // namespace

class TstXml : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls cleanup after every test function. The four helpers are shared across tests, so
    // each is closed and its file name is cleared. The next test then starts from the default,
    // Config.xml.
    void cleanup()
    {
        for (QmXmlFunc *x : {&xmlfunc, &xmlfunc_b, &xmlfunc_c, &xmlfunc_d}) {
            x->CloseXmlFile();
            x->SetXmlFile({});
        }
    }

    // OpenXmlFile on a missing file copies Defxml byte for byte. SaveXmlFile leaves the helper
    // closed, so the file has to be set and reopened before its attributes can be read back.
    void configIsMadeFromDefxmlAndSavedIndentedUtf8()
    {
        QmTestFixture fx(false);
        const QString config = fx.appPath() + "Config.xml";
        QVERIFY(!QFile::exists(config));

        xmlfunc.OpenXmlFile();   // no file set: the helper's default, Config.xml
        QCOMPARE(xmlfunc.XmlFile(), config);
        QCOMPARE(FileBytes(config), FileBytes(fx.appPath() + "Defxml"));
        xmlfunc.SelectXmlNode(0);
        QCOMPARE(xmlfunc.CurrentNode().tagName(), QStringLiteral("head"));
        xmlfunc.SetNodeAttr("version", "1.3");
        xmlfunc.SetNodeAttr("UpdateDownXml", "Update.xml");
        xmlfunc.SaveXmlFile();
        QVERIFY(!xmlfunc.IsOpen());

        const QString text = QString::fromUtf8(FileBytes(config));
        QVERIFY(text.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
        const QStringList lines = text.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);   // declaration, document element, head, closing tag
        // Child elements are written with a two-space indent.
        QVERIFY(lines[2].startsWith("  <head "));

        xmlfunc.SetXmlFile(config);
        xmlfunc.ReopenXmlFile();
        xmlfunc.SelectXmlNode(0);
        QCOMPARE(xmlfunc.NodeAttr("version"), QStringLiteral("1.3"));
        // An absent attribute comes back as a null QString, not as an error.
        QCOMPARE(xmlfunc.NodeAttr("missing"), QString());
    }

    // The first row has neither the file nor Defxml. The second shows that ReopenXmlFile raises on
    // a missing file even while Defxml is present. The third is a file with an unclosed head.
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
            WriteFileBytes(file, content);
        if (removeDefxml)
            QVERIFY(QFile::remove(fx.appPath() + "Defxml"));

        xmlfunc_b.SetXmlFile(file);
        if (reopen)
            QVERIFY_THROWS_EXCEPTION(EQmError, xmlfunc_b.ReopenXmlFile());
        else
            QVERIFY_THROWS_EXCEPTION(EQmError, xmlfunc_b.OpenXmlFile());
        // A failed open neither creates the file nor removes it: it exists afterwards only when
        // the row wrote one.
        QCOMPARE(QFile::exists(file), !content.isEmpty());
        QVERIFY(!xmlfunc_b.IsOpen());
    }

    // In the file below, Qm has a comment and then two elements, head and tail, and head holds two
    // items. Index 1 exists for both node and item selection, while 2 and -1 raise, so the comment
    // is not counted.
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
        WriteFileBytes(file, "<Qm><!-- note --><head count=\"2\"><item width=\"10\"/><item width=\"20\"/></head><tail/></Qm>");
        xmlfunc_c.SetXmlFile(file);
        xmlfunc_c.OpenXmlFile();
        // The row chooses between item and node selection; both are expected to raise on an index
        // with no element.
        auto select = [&] { item ? xmlfunc_c.SelectItemNode(index) : xmlfunc_c.SelectXmlNode(index); };
        if (exists) {
            select();
            QVERIFY(!xmlfunc_c.CurrentNode().isNull());
        } else {
            QVERIFY_THROWS_EXCEPTION(EQmError, select());
        }
    }

    // Each helper keeps its own document and current node. Saving d closes d only, and c, still
    // open, keeps its own value. The values are read back through a third helper.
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

        // Each pair holds a path and the count expected in that file.
        for (auto [file, count] : {std::pair{a, "3"}, std::pair{b, "7"}}) {
            xmlfunc.SetXmlFile(file);
            xmlfunc.ReopenXmlFile();
            xmlfunc.SelectXmlNode(0);
            QCOMPARE(xmlfunc.NodeAttr("count"), QString::fromLatin1(count));
            xmlfunc.CloseXmlFile();
        }
    }

    // A file the program owns and makes again: kept aside under a name of its
    // own, logged, and made from Defxml; a sound file is left as it is.
    void damagedFileIsKeptAsideAndMadeAgain_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound") << QByteArray("<Qm><head version=\"1.2\"/></Qm>") << false;
        QTest::newRow("garbage") << QByteArray("garbage\n") << true;
        QTest::newRow("zero bytes") << QByteArray() << true;
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Qm>\n  <head version=\"1.3\" upd")
                                   << true;
        QTest::newRow("no head") << QByteArray("<Qm/>") << true;
        QTest::newRow("20,000 levels") << NestedElements(20000) << true;
    }
    // OpenOrRemakeXmlFile answers Template when it made the file again from Defxml, and File when
    // it opened the file as it was. A remade file gets exactly one log line, which names both the
    // file and its kept-aside copy.
    void damagedFileIsKeptAsideAndMadeAgain()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, damaged);
        QmTestFixture fx(false);
        SetQmClock([] { return Now; });
        const QString config = fx.appPath() + "Config.xml";
        const QString aside = config + ".bad-20240520-093015";
        WriteFileBytes(config, content);

        // Since cleanup has cleared the name, this opens Config.xml.
        QCOMPARE(xmlfunc.OpenOrRemakeXmlFile(), damaged ? QmXmlOpened::Template : QmXmlOpened::File);   // no file set: Config.xml
        // Both cases must yield a head node, the remade file as well as the sound one.
        xmlfunc.SelectXmlNode(0);
        QCOMPARE(QFile::exists(aside), damaged);
        if (!damaged) {
            QCOMPARE(FileBytes(config), content);
            QVERIFY(errorLogLines().isEmpty());
            return;
        }
        QCOMPARE(FileBytes(aside), content);
        QCOMPARE(FileBytes(config), FileBytes(fx.appPath() + "Defxml"));
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log[0].contains(config) && log[0].contains(aside), qPrintable(log[0]));

        // Damaged again within the same second: the first copy kept stays.
        WriteFileBytes(config, content);
        // The clock is unchanged, so the first aside name is taken. The second copy goes to "-2",
        // and the first copy keeps its bytes.
        QCOMPARE(xmlfunc.OpenOrRemakeXmlFile(), QmXmlOpened::Template);
        QCOMPARE(FileBytes(aside), content);
        QVERIFY(QFile::exists(aside + "-2"));
        // The file now holds the Defxml copy, so a further call opens it as it is.
        QCOMPARE(xmlfunc.OpenOrRemakeXmlFile(), QmXmlOpened::File);
    }

    // Defxml that cannot serve is named; nothing is made from it and a damaged
    // file it would replace stays where it is.
    void defxmlThatCannotServe_data()
    {
        QTest::addColumn<QByteArray>("defxml");   // empty: Defxml is missing
        QTest::addColumn<bool>("fileThere");
        const QList<std::pair<const char *, QByteArray>> templates{
            {"missing", QByteArray()}, {"garbage", "garbage"}, {"no head", "<Qm/>"}, {"20,000 levels", NestedElements(20000)}};
        for (const auto &[name, bytes] : templates) {
            QTest::addRow("%s, file missing", name) << bytes << false;
            QTest::addRow("%s, file damaged", name) << bytes << true;
        }
    }
    void defxmlThatCannotServe()
    {
        QFETCH(QByteArray, defxml);
        QFETCH(bool, fileThere);
        QmTestFixture fx(false);
        const QString templ = fx.appPath() + "Defxml";
        if (defxml.isEmpty())
            QVERIFY(QFile::remove(templ));
        else
            WriteFileBytes(templ, defxml);
        const QString file = XmlPath + "/Grid.xml";
        if (fileThere)
            WriteFileBytes(file, "damaged");

        // CheckTemplate is called on the class alone and must raise EQmXmlTemplate with the
        // template's path in its message.
        try {
            QmXmlFunc::CheckTemplate();
            QFAIL("Defxml passed the check");
        } catch (const EQmXmlTemplate &e) {
            QVERIFY2(e.message().contains(templ), qPrintable(e.message()));
        }
        xmlfunc_b.SetXmlFile(file);
        // The remake refuses on the template's account before anything is moved aside; the last
        // checks find no ".bad-" copy and the damaged bytes unchanged.
        QVERIFY_THROWS_EXCEPTION(EQmXmlTemplate, xmlfunc_b.OpenOrRemakeXmlFile());
        // With a damaged file present, OpenXmlFile is expected to fail on the file itself, so only
        // EQmError is asked for. With no file, it must fail on the template it would copy.
        if (fileThere)
            QVERIFY_THROWS_EXCEPTION(EQmError, xmlfunc_b.OpenXmlFile());   // the file's own fault
        else
            QVERIFY_THROWS_EXCEPTION(EQmXmlTemplate, xmlfunc_b.OpenXmlFile());
        QVERIFY(!xmlfunc_b.IsOpen());
        QCOMPARE(QFile::exists(file), fileThere);
        if (fileThere)
            QCOMPARE(FileBytes(file), QByteArray("damaged"));
        QCOMPARE(QDir(XmlPath).entryList({"Grid.xml.bad-*"}), QStringList());
    }

    // The nesting is checked before a DOM is built: nothing deeper than the
    // limit is loaded, however it is opened.
    void nestingIsBounded_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("read");
        QTest::newRow("a layout's three levels") << 3 << true;
        QTest::newRow("at the limit") << QmXmlMaxDepth << true;
        QTest::newRow("one deeper") << QmXmlMaxDepth + 1 << false;
        QTest::newRow("1,000 levels") << 1000 << false;
        QTest::newRow("100,000 levels") << 100000 << false;
    }
    // QmParseXml returns whether the text was read, fills why only on failure, and leaves doc null
    // when it refuses. The same depth is then opened through ReopenXmlFile on a read-only file.
    void nestingIsBounded()
    {
        QFETCH(int, depth);
        QFETCH(bool, read);
        QmTestFixture fx(false);
        QDomDocument doc;
        QString why;
        // Rows at QmXmlMaxDepth read, and every row deeper fails, up to 100,000 levels.
        QCOMPARE(QmParseXml(NestedElements(depth), doc, &why), read);
        QCOMPARE(why.isEmpty(), read);
        QCOMPARE(doc.isNull(), !read);

        const QString file = XmlPath + "/Update.xml";   // a downloaded description is only read
        WriteFileBytes(file, NestedElements(depth));
        xmlfunc_d.SetXmlFile(file);
        if (read)
            xmlfunc_d.ReopenXmlFile();
        else
            QVERIFY_THROWS_EXCEPTION(EQmError, xmlfunc_d.ReopenXmlFile());
        QCOMPARE(xmlfunc_d.IsOpen(), read);
    }

    // Saved unchanged, a file keeps its bytes: attributes in the order they
    // were read, new ones after them in the order they were set.
    void attributesKeepTheirOrder()
    {
        QmTestFixture fx(false);
        const QString file = XmlPath + "/Grid.xml";
        const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Qm>\n"
                                "  <!--商品档案-->\n"
                                "  <head count=\"2\" mode=\"1\" modeshow=\"1\" filter=\"0\" filterField=\"0\" windowmode=\"0\">\n"
                                "    <item findex=\"0\" fieldeng=\"Fspid\" fieldchina=\"商品ID\" width=\"56\"/>\n"
                                "    <item findex=\"1\" fieldeng=\"Fspmc\" fieldchina=\"品名 &amp; 规格\" width=\"170\"/>\n"
                                "  </head>\n"
                                "</Qm>\n";
        WriteFileBytes(file, text);
        xmlfunc_c.SetXmlFile(file);
        // In the second round the helper saves a file it wrote itself, so the output must
        // reproduce itself byte for byte. That output includes the comment, the indentation and
        // the "&amp;" escape.
        for (int i = 0; i < 2; ++i) {
            xmlfunc_c.OpenXmlFile();
            xmlfunc_c.SaveXmlFile();
            QCOMPARE(FileBytes(file), text);
        }

        xmlfunc_c.OpenXmlFile();
        xmlfunc_c.SelectXmlNode(0);
        xmlfunc_c.SetNodeAttr("modetype", "1");
        xmlfunc_c.SetNodeAttr("modesort", "0");
        // Setting count changes its value but not its place, so the expected head keeps count
        // first and puts the two new attributes last.
        xmlfunc_c.SetNodeAttr("count", "3");
        xmlfunc_c.AddItemNode("item");
        xmlfunc_c.SetNodeAttr("width", "66");
        xmlfunc_c.SetNodeAttr("findex", "2");
        xmlfunc_c.SaveXmlFile();
        const QString saved = QString::fromUtf8(FileBytes(file));
        QVERIFY2(saved.contains(R"(<head count="3" mode="1" modeshow="1" filter="0" filterField="0" windowmode="0" modetype="1" modesort="0">)"),
                 qPrintable(saved));
        QVERIFY2(saved.contains(R"(<item findex="2" width="66"/>)"), qPrintable(saved));
    }

    // A save that changes nothing leaves the file as it is (a window saves its
    // layout at every close); a change is written.
    void unchangedSaveLeavesTheFileAlone()
    {
        QmTestFixture fx(false);
        const QString file = XmlPath + "/Grid.xml";
        // The file does not exist, so this open makes it from Defxml, and the first save writes it
        // out.
        xmlfunc_b.SetXmlFile(file);
        xmlfunc_b.OpenXmlFile();
        xmlfunc_b.SaveXmlFile();
        const QByteArray before = FileBytes(file);
        const QDateTime stamp(QDate(2020, 1, 2), QTime(3, 4, 5));
        {
            // The QFile is scoped so it is closed before the helper opens the file again.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        xmlfunc_b.OpenXmlFile();
        xmlfunc_b.SaveXmlFile();
        // Both the old time stamp and the bytes survive, so a save that changes nothing does not
        // write the file at all.
        QCOMPARE(QFileInfo(file).lastModified(), stamp);
        QCOMPARE(FileBytes(file), before);

        xmlfunc_b.OpenXmlFile();
        xmlfunc_b.SelectXmlNode(0);
        xmlfunc_b.SetNodeAttr("mode", "3");
        xmlfunc_b.SaveXmlFile();
        // Once an attribute changes, the save writes the file, and the time stamp moves away from
        // the one set above.
        QVERIFY(QFileInfo(file).lastModified() != stamp);
        QVERIFY(FileBytes(file).contains(R"(mode="3")"));
    }

    // After a failed save the document stays open with its contents, so the save can be tried
    // again.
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
