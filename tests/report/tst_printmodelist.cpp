// The row-and-file operations of the template list, without a window: a
// template's row and its file in Qmxml change together or not at all, names
// never leave Qmxml, and only "使用" moves the default.
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmPrint.h"
#include "QmPrintModeList.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "TemplateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every file of Qmxml with its bytes, and every row of QmPrintMode.
QString state()
{
    // Rows come first, ordered by id, then one line per file, so two calls give the same string
    // only when every column of every row matches and Qmxml holds the same names with the same
    // contents.
    QString s = snapshot({"select id, PrintID, PrintName, FileName, Memo, IsSys, Flag from QmPrintMode order by id"});
    // Hidden and system entries are listed too, so a dot-file or link left beside the templates
    // changes the snapshot; ordering by name keeps two snapshots comparable line by line.
    const QStringList names = QDir(XmlPath).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : names)
        s += n + u'=' + QString::number(qHash(bytesOf(xmlFile(n)))) + u'\n';
    return s;
}

void addRow(const QString &printId, const QString &name, const QString &file, const QString &isSys = {},
              const QString &flag = {})
{
    // The placeholders bind in order to PrintID, PrintName, FileName, IsSys and Flag; Memo is
    // always written as the empty string.
    QmExec(QStringLiteral("insert into QmPrintMode (PrintID, PrintName, FileName, Memo, IsSys, Flag) "
                          "values (?, ?, ?, '', ?, ?)"),
           {printId, name, file, isSys, flag});
}

QString field(const QString &sql, const QVariantList &args = {})
{
    // Gives the first column of the first row as text. QList::value(0) on an empty list returns an
    // invalid QVariant, so a query that finds no row gives an empty string here.
    return row(sql, args).value(0).toString();
}

// The shipped 901 row and two more, the second with its own file and the
// third with a file that is missing.
void threeTemplates901()
{
    // Only the wide template gets a file, with the bytes "wide". The narrow row points at a name
    // that is never written, and with the shipped 901 row the list for 901 holds three rows.
    writeFile(xmlFile(QStringLiteral("入库单宽.rmf")), QByteArray("wide"));
    addRow(QStringLiteral("901"), QStringLiteral("入库单宽"), QStringLiteral("入库单宽.rmf"));
    addRow(QStringLiteral("901"), QStringLiteral("入库单窄"), QStringLiteral("入库单窄.rmf"));
}

// Members are built in declaration order: the fixture first, then the query, then the list that is
// handed the query's address. Reordering them would give the list a query that is not yet
// constructed.
struct ListEnv
{
    QmTestFixture fx;
    TQmQuery query;
    QmPrintModeList list;

    // setUp is a plain function pointer, so lambdas passed here must capture nothing.
    explicit ListEnv(const QString &printId = QStringLiteral("901"), bool isGrid = true, void (*setUp)() = nullptr)
        : list(&query, printId, isGrid)
    {
        if (setUp)
            setUp();
        // Open runs after setUp, so rows inserted by setUp are already in the query the list
        // opens.
        list.Open();
    }

    void goTo(const QString &printName)
    {
        // Moves the query's current record. Modify, Delete, Use and ToggleSystem are called after
        // this, and the expectations show they act on that record. A failed QVERIFY returns only
        // from this helper.
        QVERIFY(query.Locate(QStringLiteral("PrintName"), printName));
    }
};

// Argument order is id, template name, file name, remark; the remark defaults to empty.
QmPrintModeFields fields(const QString &printId, const QString &name, const QString &file,
                         const QString &memo = {})
{
    return {printId, name, file, memo};
}

} // namespace

class TstPrintModeList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The blank file a new template starts from depends on the report kind: grid reports copy
    // Untitled.rmf and banded ones Untitled1.rmf.
    void addMakesTheFirstRowOfAnEmptyId_data()
    {
        QTest::addColumn<bool>("isGrid");
        QTest::addColumn<QString>("blank");
        QTest::newRow("grid report") << true << "Untitled.rmf";
        QTest::newRow("banded report") << false << "Untitled1.rmf";
    }
    void addMakesTheFirstRowOfAnEmptyId()
    {
        QFETCH(bool, isGrid);
        QFETCH(QString, blank);
        // Report id 8031 has no rows in the fixture, which the next check confirms before anything
        // is added.
        ListEnv env(QStringLiteral("8031"), isGrid);
        QVERIFY(env.list.IsEmpty());

        QCOMPARE(env.list.Add(fields("8031", "入库单", "入库单.rmf", "宽格式")), QmPrintModeOutcome::Done);
        QVERIFY(!env.list.IsEmpty());
        QCOMPARE(env.query.RecordCount(), 1);
        // Compares contents rather than names, so the new file must be a byte copy of the blank
        // for this kind.
        QCOMPARE(bytesOf(xmlFile("入库单.rmf")), bytesOf(xmlFile(blank)));
        // coalesce makes a NULL and an empty IsSys or Flag compare alike, so either way of storing
        // "not set" passes.
        const QVariantList r = row("select PrintID, PrintName, FileName, Memo, coalesce(IsSys,''), coalesce(Flag,'') "
                                   "from QmPrintMode where PrintID='8031'");
        QCOMPARE(r, (QVariantList{"8031", "入库单", "入库单.rmf", "宽格式", "", ""}));
        // Not the default: printing still finds none for the id.
        QCOMPARE(GetPrintFile("8031"), QString());
    }

    void importCopiesTheChosenFile()
    {
        ListEnv env;
        QTemporaryDir outside;
        const QString source = outside.filePath("外来样式.rmf");
        writeFile(source, QByteArray("<QmReport/>"));
        // The stored name comes from the fields, not from the source file, whose name differs.
        QCOMPARE(env.list.Add(fields("901", "外来", "外来.rmf"), source), QmPrintModeOutcome::Done);
        QCOMPARE(bytesOf(xmlFile("外来.rmf")), QByteArray("<QmReport/>"));
        // After Add, the query's current record is the new row.
        QCOMPARE(env.query.FieldByName("FileName")->AsString(), QString("外来.rmf"));
    }

    void addOrImportOntoAnExistingFileChangesNothing_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("add") << false;
        QTest::newRow("import") << true;
    }
    // Rpt801.rmf is a file of report id 801. Using it for a 901 template collides across ids and
    // must leave rows and files untouched.
    void addOrImportOntoAnExistingFileChangesNothing()
    {
        QFETCH(bool, import);
        ListEnv env;
        QTemporaryDir outside;
        const QString source = outside.filePath("x.rmf");
        writeFile(source, QByteArray("other"));
        const QString before = state();
        // An empty source means a plain add; a non-empty one means import.
        QCOMPARE(env.list.Add(fields("901", "重名", "Rpt801.rmf"), import ? source : QString()),
                 QmPrintModeOutcome::FileExists);
        QCOMPARE(state(), before);
        // The 901 list still holds only its shipped row.
        QCOMPARE(env.query.RecordCount(), 1);
    }

    void aNameWithoutExtensionGetsRmf_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bare") << "入库单" << "入库单.rmf";
        QTest::newRow("with .rmf") << "入库单.rmf" << "入库单.rmf";
        // Case is kept: ".RMF" counts as the extension and is not extended again; only a name with
        // no such ending gets ".rmf" appended.
        QTest::newRow("with .RMF") << "入库单.RMF" << "入库单.RMF";
    }
    void aNameWithoutExtensionGetsRmf()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ListEnv env;
        QCOMPARE(env.list.Add(fields("901", "入库单", typed)), QmPrintModeOutcome::Done);
        QCOMPARE(field("select FileName from QmPrintMode where PrintName='入库单'"), stored);
        QVERIFY(QFileInfo::exists(xmlFile(stored)));
        // The file printing opens for the stored name is the one just made.
        QCOMPARE(TFrmQmPrint::ResolveTemplatePath(XmlPath + "/" + stored),
                 QFileInfo(xmlFile(stored)).canonicalFilePath());
    }

    // A template is an .rmf file: adding, importing or renaming to another
    // extension is refused and changes nothing; a row of an earlier version
    // keeps the name it has when only its remark changes.
    void otherExtensionsAreRefused_data()
    {
        QTest::addColumn<int>("operation");   // 0 add, 1 import, 2 modify
        QTest::addColumn<QString>("name");
        QTest::addColumn<QmPrintModeOutcome>("outcome");
        // "入库单.rmf.dtd" contains ".rmf" but ends otherwise, so only the final extension decides.
        for (const char *name : {"Qmdb.dtd", "Config.xml", "入库单.xml", "入库单.rmf.dtd"}) {
            QTest::addRow("add %s", name) << 0 << QString::fromUtf8(name) << QmPrintModeOutcome::NotRmf;
            QTest::addRow("import %s", name) << 1 << QString::fromUtf8(name) << QmPrintModeOutcome::NotRmf;
            QTest::addRow("modify %s", name) << 2 << QString::fromUtf8(name) << QmPrintModeOutcome::NotRmf;
        }
        // The one row expected to pass: the .xml row keeps its own name while only the remark
        // changes.
        QTest::newRow("modify keeping an earlier version's name") << 2 << "旧样式.xml" << QmPrintModeOutcome::Done;
    }
    void otherExtensionsAreRefused()
    {
        QFETCH(int, operation);
        QFETCH(QString, name);
        QFETCH(QmPrintModeOutcome, outcome);
        // The lambda captures nothing, which lets it convert to the function pointer that ListEnv
        // takes.
        ListEnv env(QStringLiteral("901"), true, [] {
            writeFile(xmlFile(QStringLiteral("旧样式.xml")), QByteArray("<QmReport/>"));
            addRow(QStringLiteral("901"), QStringLiteral("旧样式"), QStringLiteral("旧样式.xml"));
        });
        // The .xml row is made current so that Modify works on it.
        env.goTo("旧样式");
        QTemporaryDir outside;
        writeFile(outside.filePath("src.rmf"), QByteArray("imported"));
        const QString before = state();
        QmPrintModeOutcome got;
        if (operation == 2)
            got = env.list.Modify(fields("901", "旧样式", name, "改了备注"));
        else
            got = env.list.Add(fields("901", "新样式", name), operation == 1 ? outside.filePath("src.rmf") : QString());
        QCOMPARE(got, outcome);
        if (outcome == QmPrintModeOutcome::NotRmf) {
            QCOMPARE(state(), before);
            // The refusal also has a fixed user-facing message, checked word for word.
            QCOMPARE(PrintModeMessage(outcome), QString("报表文件名称必须以 .rmf 结尾,不可保存！"));
        } else {
            // Done for the .xml row means the remark was written while the name stayed as it was.
            QCOMPARE(field("select Memo from QmPrintMode where PrintName='旧样式'"), QString("改了备注"));
        }
    }

    // Names that would put a file outside Qmxml, or none at all, are refused
    // by every operation that writes a file, and nothing changes.
    void namesOutsideQmxmlAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("operation");   // 0 add, 1 import, 2 modify of a row whose file is missing
        // The names cover parent steps, dot entries, a subfolder, a backslash path, an absolute
        // path, tab and newline, blanks, the empty string, and a link created below that leads out
        // of Qmxml.
        const QStringList names = {"../Qmdb.dtd", "..", ".", "子目录/入库单.rmf", "..\\Qmdb.dtd", "/tmp/x.rmf",
                                   "入库\t单.rmf", "入库\n单.rmf", "   ", "", "外链.rmf"};
        const char *ops[] = {"add", "import", "modify"};
        for (int op = 0; op < 3; ++op)
            for (const QString &n : names)
                QTest::addRow("%s %s", ops[op], qPrintable(QString(n).replace('\t', "\\t").replace('\n', "\\n")))
                    << n << op;
    }
    void namesOutsideQmxmlAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, operation);
        ListEnv env(QStringLiteral("901"), true, threeTemplates901);
        QTemporaryDir outside;
        // A link inside Qmxml that leads out of it.
        QVERIFY(QFile::link(outside.filePath("dangling.rmf"), xmlFile("外链.rmf")));
        const QString source = outside.filePath("src.rmf");
        writeFile(source, QByteArray("imported"));
        // Modify on a row without a file would have to create one, so this case covers the writing
        // path and not only a rename.
        env.goTo("入库单窄");   // its file is missing
        // The snapshot is taken after the link exists, so the link itself is part of the state
        // that must survive.
        const QString before = state();

        QmPrintModeOutcome outcome;
        if (operation == 2)
            outcome = env.list.Modify(fields("901", "入库单窄", name));
        else
            outcome = env.list.Add(fields("901", "新样式", name), operation == 1 ? source : QString());
        QCOMPARE(outcome, QmPrintModeOutcome::InvalidFileName);
        QCOMPARE(state(), before);
        // The file that names like "../Qmdb.dtd" aim at must still hold bytes.
        QVERIFY(QFile(AppPath + "Qmdb.dtd").size() > 0);
        // Nothing written through the link, so its target still does not exist.
        QVERIFY(!QFileInfo::exists(outside.filePath("dangling.rmf")));
    }

    void useMakesTheRowTheOnlyDefault()
    {
        ListEnv env(QStringLiteral("901"), true, threeTemplates901);
        env.goTo("入库单宽");
        env.list.Use();
        // group_concat joins every flagged name, so a single name here means every other 901 row
        // lost the flag.
        QCOMPARE(field("select group_concat(PrintName) from QmPrintMode where PrintID='901' and Flag='Y'"),
                 QString("入库单宽"));
        // Printing now resolves 901 to the file of the row just marked.
        QCOMPARE(GetPrintFile("901"), QString("入库单宽.rmf"));
        // The list shows it and stays on it; other report ids keep theirs.
        QCOMPARE(env.query.FieldByName("PrintName")->AsString(), QString("入库单宽"));
        QCOMPARE(env.query.FieldByName("Flag")->AsString(), QString("Y"));
        // Use on a 901 row leaves the default of report id 801 as it was.
        QCOMPARE(GetPrintFile("801"), QString("Rpt801.rmf"));
    }

    void modify_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("newFile");
        QTest::addColumn<QString>("memo");
        // An empty value means the file is expected to be empty, or to stay absent when the old
        // file stays under the same missing name.
        QTest::addColumn<QByteArray>("newBytes");   // what the new name holds afterwards
        QTest::addColumn<bool>("oldStays");
        QTest::newRow("remark only keeps the file") << "入库单宽" << "入库单宽.rmf" << "只改备注" << QByteArray("wide") << true;
        QTest::newRow("new name renames the file") << "入库单宽" << "入库单加宽.rmf" << "" << QByteArray("wide") << false;
        // The narrow row had no file, so the new name must come out as an empty file and the old
        // name stays absent.
        QTest::newRow("missing file starts empty") << "入库单窄" << "入库单窄2.rmf" << "" << QByteArray() << false;
        // Same name for a row without a file: the name ends up existing, holding no bytes.
        QTest::newRow("missing file, same name") << "入库单窄" << "入库单窄.rmf" << "" << QByteArray() << true;
    }
    void modify()
    {
        QFETCH(QString, row);
        QFETCH(QString, newFile);
        QFETCH(QString, memo);
        QFETCH(QByteArray, newBytes);
        QFETCH(bool, oldStays);
        ListEnv env(QStringLiteral("901"), true, threeTemplates901);
        env.goTo(row);
        const QString oldFile = env.query.FieldByName("FileName")->AsString();
        // For a missing file this gives an invalid time, but it is compared only in the
        // remark-only case, where the file exists.
        const QDateTime stamp = QFileInfo(xmlFile(oldFile)).lastModified();

        QCOMPARE(env.list.Modify(fields("901", row, newFile, memo)), QmPrintModeOutcome::Done);
        QCOMPARE(bytesOf(xmlFile(newFile)), newBytes);
        QCOMPARE(QFileInfo::exists(xmlFile(oldFile)), oldStays);
        // Only the remark-only row meets this. An unchanged modification time shows the file was
        // not rewritten.
        if (oldFile == newFile && !newBytes.isEmpty())
            QCOMPARE(QFileInfo(xmlFile(oldFile)).lastModified(), stamp);
        // The || concatenation checks the stored file name and remark with one query.
        QCOMPARE(field("select FileName || '|' || Memo from QmPrintMode where PrintName=?", {row}),
                 newFile + '|' + memo);
        QCOMPARE(env.query.FieldByName("FileName")->AsString(), newFile);
        // Modify changes a row in place; the list still holds three rows.
        QCOMPARE(env.query.RecordCount(), 3);
    }

    // A new file name that another template already uses is refused, whether
    // the row's own file is there (it would be renamed over it) or missing
    // (the other template would be emptied).
    void modifyOntoAnotherTemplateIsRefused_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("own file present") << "入库单宽";
        QTest::newRow("own file missing") << "入库单窄";
    }
    void modifyOntoAnotherTemplateIsRefused()
    {
        QFETCH(QString, row);
        ListEnv env(QStringLiteral("901"), true, threeTemplates901);
        env.goTo(row);
        const QString before = state();
        // Rpt901.rmf belongs to the shipped 901 template, so this name is taken by another row of
        // the same id.
        QCOMPARE(env.list.Modify(fields("901", row, "Rpt901.rmf")), QmPrintModeOutcome::FileNameInUse);
        QCOMPARE(state(), before);
        // The shipped file still starts with its XML header, so it was neither renamed over nor
        // emptied.
        QVERIFY(bytesOf(xmlFile("Rpt901.rmf")).startsWith("<?xml"));
    }

    void deleteRemovesRowAndFile()
    {
        ListEnv env(QStringLiteral("901"), true, threeTemplates901);
        env.goTo("入库单宽");
        QCOMPARE(env.list.Delete(), QmPrintModeOutcome::Done);
        QVERIFY(!QFileInfo::exists(xmlFile("入库单宽.rmf")));
        QCOMPARE(field("select count(*) from QmPrintMode where PrintName='入库单宽'"), QString("0"));
        QCOMPARE(env.query.RecordCount(), 2);
        // Nothing is left aside in Qmxml.
        QVERIFY(QDir(XmlPath).entryList({".*deleting*"}, QDir::Files | QDir::Hidden).isEmpty());

        env.goTo("入库单窄");   // a row whose file is missing still goes
        QCOMPARE(env.list.Delete(), QmPrintModeOutcome::Done);
        // Only the shipped row is left.
        QCOMPARE(env.query.RecordCount(), 1);
    }

    void deleteOfAShippedTemplateIsRefused()
    {
        ListEnv env;
        const QString before = state();
        // The default list holds only the shipped row, which is current after Open, so Delete
        // tries that row.
        QCOMPARE(env.list.Delete(), QmPrintModeOutcome::SystemTemplate);
        QCOMPARE(PrintModeMessage(QmPrintModeOutcome::SystemTemplate), QString("系统自带报表,不可删除"));
        QCOMPARE(state(), before);
    }

    void toggleSystemTwiceLeavesItAsItWas()
    {
        ListEnv env(QStringLiteral("901"), true, threeTemplates901);
        env.goTo("入库单宽");
        env.list.ToggleSystem();
        // From empty to "Y" on the first toggle.
        QCOMPARE(field("select IsSys from QmPrintMode where PrintName='入库单宽'"), QString("Y"));
        QCOMPARE(env.query.FieldByName("PrintName")->AsString(), QString("入库单宽"));
        env.list.ToggleSystem();
        // The second toggle brings the value back to empty; field() reads NULL and '' alike as "".
        QCOMPARE(field("select IsSys from QmPrintMode where PrintName='入库单宽'"), QString(""));
    }

    void exportCopiesAndReplaces()
    {
        ListEnv env;
        QTemporaryDir folder;
        // A file with the same name already in the target folder must be replaced, not kept.
        writeFile(folder.filePath("Rpt901.rmf"), QByteArray("older copy"));
        QVERIFY(env.list.Export(folder.path()));
        QCOMPARE(bytesOf(folder.filePath("Rpt901.rmf")), bytesOf(xmlFile("Rpt901.rmf")));
    }

    // A missing file, or a copy onto itself, is a failed export that touches nothing.
    void exportFailures_data()
    {
        QTest::addColumn<QString>("row");
        // The four codes pick the export target below.
        QTest::addColumn<int>("where");   // 0 a folder of its own, 1 Qmxml, 2 Qmxml by another path, 3 no folder
        QTest::newRow("file missing") << "入库单窄" << 0;
        QTest::newRow("into Qmxml") << "入库单宽" << 1;
        QTest::newRow("into Qmxml through a link") << "入库单宽" << 2;
        QTest::newRow("folder missing") << "入库单宽" << 3;
    }
    void exportFailures()
    {
        QFETCH(QString, row);
        QFETCH(int, where);
        ListEnv env(QStringLiteral("901"), true, threeTemplates901);
        env.goTo(row);
        QTemporaryDir folder;
        QString target = folder.path();
        if (where == 1)
            target = XmlPath;
        else if (where == 2) {
            // QFile::link(target, linkName): the link "qm" leads to Qmxml, so exporting into it
            // would copy the file onto itself.
            QVERIFY(QFile::link(XmlPath, folder.filePath("qm")));
            target = folder.filePath("qm");
        } else if (where == 3)
            target = folder.filePath("没有的文件夹");
        const QString before = state();
        QVERIFY(!env.list.Export(target));
        QCOMPARE(state(), before);
        if (where == 0)
            QVERIFY(QDir(folder.path()).isEmpty());
    }

    // Failures of the database, forced by a trigger: the row and the files
    // stay exactly as they were, and the failure reaches the caller.
    void databaseFailuresLeaveRowAndFile_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("row");
        QTest::newRow("add") << "before insert" << "add" << "入库单宽";
        QTest::newRow("import") << "before insert" << "import" << "入库单宽";
        QTest::newRow("modify renaming") << "before update" << "modify" << "入库单宽";
        QTest::newRow("modify of a missing file") << "before update" << "modify" << "入库单窄";
        QTest::newRow("delete") << "before delete" << "delete" << "入库单宽";
        QTest::newRow("use") << "before update" << "use" << "入库单宽";
        QTest::newRow("system") << "before update" << "system" << "入库单宽";
    }
    void databaseFailuresLeaveRowAndFile()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, operation);
        QFETCH(QString, row);
        ListEnv env(QStringLiteral("901"), true, threeTemplates901);
        env.goTo(row);
        QTemporaryDir outside;
        writeFile(outside.filePath("src.rmf"), "imported");
        // The use clears first and fails on the row it marks.
        const QString when = operation == "use" ? " when new.Flag='Y'" : "";
        // RAISE(ABORT, ...) makes SQLite abort the statement with this message. The trigger is
        // created after ListEnv, so the setup rows go in unhindered.
        QmExec("create trigger forced " + trigger + " on QmPrintMode" + when
               + " begin select raise(abort, '强制失败'); end");
        const QString before = state();

        // Set only when the exception carries the trigger's text, so a failure from some other
        // cause does not count.
        bool raised = false;
        try {
            if (operation == "add")
                env.list.Add(fields("901", "新样式", "新样式.rmf"));
            else if (operation == "import")
                env.list.Add(fields("901", "新样式", "新样式.rmf"), outside.filePath("src.rmf"));
            else if (operation == "modify")
                env.list.Modify(fields("901", row, "改名.rmf", "备注"));
            else if (operation == "delete")
                env.list.Delete();
            else if (operation == "use")
                env.list.Use();
            else
                env.list.ToggleSystem();
        } catch (const EQmBase &e) {
            raised = e.message().contains("强制失败");
        }
        QVERIFY(raised);
        QCOMPARE(state(), before);
        // Printing still resolves 901 to the shipped file, so Use left the old default in place.
        QCOMPARE(GetPrintFile("901"), QString("Rpt901.rmf"));
        // The list is back to browsing its rows as they are.
        QCOMPARE(env.query.State(), dsBrowse);
        // The query shows all three rows again, none added or dropped.
        QCOMPARE(env.query.RecordCount(), 3);
    }

    void fileNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("chinese") << "入库单.rmf" << true;
        QTest::newRow("spaces inside") << "入库 单.rmf" << true;
        QTest::newRow("dots inside") << "a..b.rmf" << true;
        // A name that is only the extension is accepted even though it makes a hidden file.
        QTest::newRow("hidden name") << ".rmf" << true;
        QTest::newRow("parent") << ".." << false;
        // 0x7f is the DEL control character; a name containing it is refused.
        QTest::newRow("DEL character") << QString("a") + QChar(0x7f) + ".rmf" << false;
    }
    void fileNameRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QmTestFixture fx;
        QCOMPARE(IsPrintModeFileName(name), valid);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication only; nothing in this file needs a widget.
QTEST_GUILESS_MAIN(TstPrintModeList)
#include "tst_printmodelist.moc"
