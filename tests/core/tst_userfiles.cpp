// Files written where the user chooses: which paths are the program folder's
// own files however they are reached, the question before replacing another
// file, and a write that re-checks its target and is whole or nothing.
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFileRights.h"
#include "QmScriptedMessages.h"
#include "QmTestFiles.h"
#include "QmTestFixture.h"
#include "QmUserFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
// A folder outside the program folder holding links into it, as a user's
// documents folder might.
struct Outside
{
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

// rel: a path inside the program folder, or "@name" for a path in the outside
// folder that the test's set-up links into the program folder.
QString targetOf(const Outside &outside, const QString &rel)
{
    // A leading "@" is cut off with mid(1) and the rest is taken inside the outside folder, so
    // "@报表.pdf" becomes that folder's 报表.pdf. Any other path is appended to AppPath with no
    // separator added, as makeLinks also does.
    return rel.startsWith(u'@') ? outside.path(rel.mid(1)) : AppPath + rel;
}

// QVERIFY returns from this helper only, so a failed link is recorded as a test failure but the
// calling test still goes on to its own checks.
void makeLinks(const Outside &outside)
{
    QVERIFY(QFile::link(QDir(AppPath).absolutePath(), outside.path("程序")));
    QVERIFY(QFile::link(AppPath + "Qmdb.dtd", outside.path("报表.pdf")));
    // The journal does not exist yet, so this link leads nowhere; the "@悬空.pdf" row still expects
    // a program file.
    QVERIFY(QFile::link(AppPath + "Qmdb.dtd-journal", outside.path("悬空.pdf")));   // leads to no file yet
    // Two steps: 二级.csv leads to 报表.pdf, which in turn leads to the database.
    QVERIFY(QFile::link(outside.path("报表.pdf"), outside.path("二级.csv")));       // a link to a link
    // QFile::link makes only symbolic links, so the POSIX call makes a hard link. Its path never
    // leads into the program folder, yet the "@硬链接.csv" rows expect Defxml's protection.
    // encodeName turns the Chinese names into the bytes the system call takes.
    QVERIFY(::link(QFile::encodeName(AppPath + "Defxml").constData(),
                   QFile::encodeName(outside.path("硬链接.csv")).constData())
            == 0);
    // The dated folder and Log are made for the rows inside them. The outside Qmxml gives
    // "@Qmxml/报表.pdf", which shares a program folder's name but must count as free.
    QVERIFY(QDir().mkpath(AppPath + "20240601"));
    QVERIFY(QDir().mkpath(AppPath + "Log"));
    QVERIFY(QDir().mkpath(outside.path("Qmxml")));
}
} // namespace

class TstUserFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Upper- and lower-case variants count as program files, and so does "Qmxml/../Qmdb.dtd".
    // "Qmdb.pdf" and "@程序/报表.pdf" stay free: the first differs only in extension, the second
    // reaches the program folder through the folder link but bears no program file's name.
    void programFiles_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<bool>("program");
        const QStringList program = {
            "Qmdb.dtd", "Qmdb.dtd-journal", "Qmdb.dtd-wal", "Qmdb.dtd.bak-20240601-083000",
            "Qmdb.dtd.damaged-20240601-083000", "qmdb.DTD", "Config.xml", "config.XML", "Defxml", "QmPic.rcc",
            "QmCharacterCode.rcc", "Hengyu", "Update", "Qmxml/Rpt901.rmf", "Qmxml/新样式.pdf", "Log/QmError.log",
            "Log/导出.csv", "20240601/20240601Qmdb.dtd", "20240601/导出.csv", "Web/style1.txt", "Qmxml/../Qmdb.dtd",
            "@程序/Qmdb.dtd", "@程序/Qmxml/Rpt901.rmf",
            "@报表.pdf", "@悬空.pdf", "@二级.csv", "@硬链接.csv",
        };
        for (const QString &rel : program)
            QTest::newRow(qPrintable("program: " + rel)) << rel << true;
        const QStringList free = {"导出.pdf", "Excel/近效期.csv", "Qmdb.pdf", "@新报表.pdf", "@Qmdb.dtd",
                                  "@Qmxml/报表.pdf", "@程序/报表.pdf"};
        for (const QString &rel : free)
            QTest::newRow(qPrintable("free: " + rel)) << rel << false;
    }
    // The links are made again for each row, because the outside folder is removed when Outside
    // goes out of scope.
    void programFiles()
    {
        QFETCH(QString, rel);
        QFETCH(bool, program);
        QmTestFixture fx(false);
        Outside outside;
        makeLinks(outside);
        QCOMPARE(IsProgramFile(targetOf(outside, rel)), program);
    }

    void theRunningProgramIsAProgramFile()
    {
        QmTestFixture fx(false);
        QVERIFY(IsProgramFile(QCoreApplication::applicationFilePath()));
    }

    // Where the documents location is not an existing folder, the expected answer falls back to
    // the home folder.
    void dialogsOpenInTheDocumentsFolder()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString expected = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        QCOMPARE(UserFilesFolder(), expected);
    }

    // A program file is refused without a question; another file that exists
    // is replaced only on OK, and Cancel is the default.
    void confirm_data()
    {
        QTest::addColumn<QString>("rel");
        // A zero answer scripts nothing, so the row "existing file, default" returning false shows
        // that the box's own default button declines.
        QTest::addColumn<int>("answer");   // 0: the box's default
        QTest::addColumn<bool>("write");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("questions");
        const QString ask = "文件 %1 已经存在，要替换它吗？";
        QTest::newRow("new file") << "@新报表.pdf" << 0 << true << QStringList{} << QStringList{};
        QTest::newRow("existing file, default") << "@旧报表.pdf" << 0 << false << QStringList{} << QStringList{ask};
        QTest::newRow("existing file, OK") << "@旧报表.pdf" << int(IdOk) << true << QStringList{} << QStringList{ask};
        // IdOk is scripted, but the expected question list is empty: a program file is refused
        // before any question is asked.
        QTest::newRow("the database") << "Qmdb.dtd" << int(IdOk) << false << QStringList{"refused"} << QStringList{};
        QTest::newRow("a link to the database") << "@报表.pdf" << int(IdOk) << false << QStringList{"refused"}
                                                << QStringList{};
    }
    // Only the count of entries in the data's warnings and questions matters. Their text is built
    // here from the full path, through ProgramFileMessage and the %1 of the question.
    void confirm()
    {
        QFETCH(QString, rel);
        QFETCH(int, answer);
        QFETCH(bool, write);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, questions);
        QmTestFixture fx(false);
        QmScriptedMessages messages;
        Outside outside;
        makeLinks(outside);
        // This file is written in advance so the rows for 旧报表.pdf reach the replace question.
        WriteFileBytes(outside.path("旧报表.pdf"), "older");
        if (answer)
            messages.answer(answer);
        const QString path = targetOf(outside, rel);
        QCOMPARE(ConfirmUserFile(path), write);
        for (QString &w : warnings)
            w = ProgramFileMessage(path);
        for (QString &q : questions)
            q = q.arg(path);
        QCOMPARE(messages.texts(QmMsgKind::Warning), warnings);
        QCOMPARE(messages.texts(QmMsgKind::Question), questions);
        // The default button is checked only where a question was expected; in those rows no
        // warning comes first.
        if (!questions.isEmpty())
            QCOMPARE(messages.shown.first().defaultButton, int(IdCancel));
    }

    void writeRefusesProgramFilesAndKeepsThemWhole_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::newRow("the database") << "Qmdb.dtd";
        QTest::newRow("through a link") << "@报表.pdf";
        QTest::newRow("through a hard link") << "@硬链接.csv";
        // The file does not exist, but because it lies in Qmxml it is refused all the same.
        QTest::newRow("a new file in Qmxml") << "Qmxml/导出.csv";
    }
    // refused becomes true only when the message equals ProgramFileMessage(path), so any other
    // error fails the test. The database, Defxml (the hard link's target) and the Qmxml folder are
    // then checked for being untouched.
    void writeRefusesProgramFilesAndKeepsThemWhole()
    {
        QFETCH(QString, rel);
        QmTestFixture fx(false);
        Outside outside;
        makeLinks(outside);
        const QByteArray database = FileBytes(AppPath + "Qmdb.dtd");
        const QByteArray defxml = FileBytes(AppPath + "Defxml");
        const QString path = targetOf(outside, rel);
        bool refused = false;
        try {
            WriteUserFile(path, "单据号,单据日期\r\n");
        } catch (const EQmError &e) {
            refused = e.message() == ProgramFileMessage(path);
        }
        QVERIFY(refused);
        QCOMPARE(FileBytes(AppPath + "Qmdb.dtd"), database);
        QCOMPARE(FileBytes(AppPath + "Defxml"), defxml);
        QVERIFY(!QFileInfo::exists(AppPath + "Qmxml/导出.csv"));
    }

    // After the first replacement, the folder is left readable and searchable only, so no new
    // entry can be made in it. The file itself stays writable. The old content is still expected
    // after the write, so a write that truncated the file in place would fail this check.
    void writeReplacesAnotherFileWhole()
    {
        QmTestFixture fx(false);
        Outside outside;
        WriteFileBytes(outside.path("报表.csv"), "older");
        WriteUserFile(outside.path("报表.csv"), "单据号\r\n");
        QCOMPARE(FileBytes(outside.path("报表.csv")), QByteArray("单据号\r\n"));
        // A folder that cannot take the file keeps what was there.
        QVERIFY(QFile(outside.dir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            FileRightsApply rights;
            QVERIFY_THROWS_EXCEPTION(EQmError, WriteUserFile(outside.path("报表.csv"), "newer"));
        }
        QCOMPARE(FileBytes(outside.path("报表.csv")), QByteArray("单据号\r\n"));
        // Write permission is given back so that QTemporaryDir can delete the folder when Outside
        // ends.
        QFile(outside.dir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so these tests open no widgets.
QTEST_GUILESS_MAIN(TstUserFiles)
#include "tst_userfiles.moc"
