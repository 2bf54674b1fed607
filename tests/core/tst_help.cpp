// Help pages: the viewer's page built from QmHelp and the chosen template, and
// the editor's pictures and save, driven through the real windows.
#include "QmClock.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmHelp.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

namespace {
// Gives back an empty string when the file cannot be opened, so a missing page and an empty page
// read the same to the callers' comparisons.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    // A failed open records the failure and leaves only this helper; the calling test goes on to
    // its own checks.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Templates whose every line names its file and position.
void writeMarkerTemplates(int lines = 14)
{
    for (int n = 1; n <= 4; ++n) {
        QStringList t;
        for (int i = 0; i < lines; ++i)
            t << QStringLiteral("s%1-%2").arg(n).arg(i);
        writeText(AppPath + QStringLiteral("Web/style%1.txt").arg(n), t.join('\n') + '\n');
    }
}

QString shownPage(const QString &pageId, const QString &title)
{
    QString text;
    // Set up before ShowHelp, because the text can only be read from the WebHelp browser while the
    // dialog is still open.
    OnNextModal([&](QDialog *d) { text = d->findChild<QTextBrowser *>("WebHelp")->toPlainText(); });
    ShowHelp(pageId, title);
    return text;
}

QList<QVariant> helpRow(const QString &pageId, const QString &title)
{
    // Matches on FCode for the page id and FType for the title, and yields the row count, 1 if any
    // matched row has a null FValue, and the stored body.
    QSqlQuery q = QmExec("select count(*), max(FValue is null), max(FValue) from QmHelp where FCode=? and FType=?",
                         {pageId, title});
    q.next();
    return {q.value(0), q.value(1), q.value(2)};
}
} // namespace

class TstHelp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        vnAnimateForm = false;
    }

    void unseenPageInsertsItsRowAndShowsTheTitle()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        // The page has no row before it is first shown.
        QCOMPARE(helpRow("102", "医疗软件主界面")[0].toInt(), 0);
        const QString text = shownPage("102", "医疗软件主界面");
        QVERIFY2(text.contains("标题: 医疗软件主界面"), qPrintable(text));
        const QList<QVariant> row = helpRow("102", "医疗软件主界面");
        QCOMPARE(row[0].toInt(), 1);
        // Column 1 is max(FValue is null), so 1 here means the new row has a null body.
        QCOMPARE(row[1].toInt(), 1);   // inserted without a body

        // The shipped template with the title line only and an empty body.
        QStringList expected = readText(fx.appPath() + "Web/style1.txt").split('\n');
        // Splitting on '\n' leaves an empty last item after the trailing newline; dropping it
        // keeps the line count at the template's.
        expected.removeLast();
        // The 14 template lines take the bold title line at index 11; the empty body then goes at
        // index 15, which is the end of the 15-item list.
        expected.insert(11, "<b>标题: </b>医疗软件主界面");
        expected.insert(15, QString());
        QCOMPARE(readText(fx.appPath() + "Web/clblank.html"), expected.join('\n') + '\n');
    }

    void helpTypeChoosesTheTemplate_data()
    {
        QTest::addColumn<int>("helpType");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("0") << 0 << "s1-0";
        QTest::newRow("2 picks style3") << 2 << "s3-0";
        QTest::newRow("3") << 3 << "s4-0";
        // Type 4 is outside the rows above, and the written page comes out empty or is not written
        // at all.
        QTest::newRow("unknown: empty page") << 4 << "";
    }
    void helpTypeChoosesTheTemplate()
    {
        QFETCH(int, helpType);
        QFETCH(QString, firstLine);
        QmTestFixture fx;
        writeMarkerTemplates();
        QmHelpType = helpType;
        // Stores the body under the title and page id "110", in the same way helpRow queries FType
        // and FCode.
        SetSysStr("QmHelp", "采购入库单", "110", "正文第一行<br>\n正文第二行<br>");
        shownPage("110", "采购入库单");
        const QString page = readText(fx.appPath() + "Web/clblank.html");
        if (firstLine.isEmpty()) {
            QCOMPARE(page, QString());
            return;
        }
        QStringList expected;
        for (int i = 0; i < 14; ++i)
            expected << firstLine.chopped(1) + QString::number(i);
        expected.insert(11, "<b>标题: </b>采购入库单");
        expected.insert(15, "正文第一行<br>\n正文第二行<br>");
        QCOMPARE(page, expected.join('\n') + '\n');
    }

    void templateTooShortIsAnError()
    {
        QmTestFixture fx;
        // With 13 lines the title takes index 11, and the list has 14 items, so index 15 for the
        // body is out of reach.
        writeMarkerTemplates(13);   // one line short of the body's place
        QmScriptedMessages msgs;
        QVERIFY_THROWS_EXCEPTION(EQmError, ShowHelp("101", "用户登录"));
        // The error is thrown before any help dialog is left open.
        QVERIFY(!QApplication::activeModalWidget());
        // With the template file gone the call throws as well.
        QFile::remove(fx.appPath() + "Web/style1.txt");
        QVERIFY_THROWS_EXCEPTION(EQmError, ShowHelp("101", "用户登录"));
    }

    void sameIdUnderTwoTitlesIsTwoPages()
    {
        QmTestFixture fx;
        SetSysStr("QmHelp", "零售查询", "120", "查询的说明");
        QVERIFY(shownPage("120", "零售查询").contains("查询的说明"));
        const QString other = shownPage("120", "零售统计");
        QVERIFY(other.contains("标题: 零售统计"));
        // The second title gets no text from the first, though both use id "120".
        QVERIFY(!other.contains("查询的说明"));
        QCOMPARE(helpRow("120", "零售查询")[2].toString(), QStringLiteral("查询的说明"));
        // Showing the second title inserted a row of its own, and the first keeps its body.
        QCOMPARE(helpRow("120", "零售统计")[0].toInt(), 1);
    }

    void editLinkOpensThePageInTheEditor()
    {
        QmTestFixture fx;
        SetSysStr("QmHelp", "商品档案", "124", "档案的说明<br>");
        // Clears the log so that only the dialogs opened in this test are counted.
        QmExec("delete from QmUserLog");
        UserLoggedIn = true;
        QString caption, memo;
        OnNextModal([&](QDialog *viewer) {
            // Registered from inside the viewer before the link is clicked, so the next modal
            // caught is the editor opened from the viewer.
            OnNextModal([&](QDialog *editor) {
                caption = editor->windowTitle();
                memo = editor->findChild<QPlainTextEdit *>("Memo")->toPlainText();
            });
            // A full left click on the edit link, with press and release on the label.
            QTest::mouseClick(viewer->findChild<QLabel *>("Label1"), Qt::LeftButton);
        });
        ShowHelp("124", "商品档案");
        QCOMPARE(caption, QStringLiteral("编辑帮助"));
        QCOMPARE(memo, QStringLiteral("档案的说明<br>"));
        // The viewer logs its opening like every dialog; the editor does not.
        QCOMPARE(GetStringList("select FModelName from QmUserLog"), QStringList{"帮助"});
    }

    // Only a left click released on the link opens the editor: a right
    // click, or a press dragged off the link before it is let go, does not.
    void editLinkTakesALeftClickReleasedOnIt_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("releasedOutside");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left click") << int(Qt::LeftButton) << false << true;
        QTest::newRow("right click") << int(Qt::RightButton) << false << false;
        QTest::newRow("middle click") << int(Qt::MiddleButton) << false << false;
        QTest::newRow("left press dragged off") << int(Qt::LeftButton) << true << false;
    }
    void editLinkTakesALeftClickReleasedOnIt()
    {
        QFETCH(int, button);
        QFETCH(bool, releasedOutside);
        QFETCH(bool, opens);
        QmTestFixture fx;
        bool editorOpened = false;
        OnNextModal([&](QDialog *viewer) {
            auto *link = viewer->findChild<QLabel *>("Label1");
            // The comparison keeps the viewer itself from counting as an opened editor if it is
            // the dialog handed to this callback.
            OnNextModal(link, [&](QDialog *d) { editorOpened = d != viewer; }, 20);
            const QPoint inside = link->rect().center();
            QTest::mousePress(link, Qt::MouseButton(button), {}, inside);
            QTest::mouseRelease(link, Qt::MouseButton(button), {},
                                releasedOutside ? QPoint(link->width() + 40, inside.y()) : inside);
            // Waits while the viewer is still open, so that an editor, if one opens, shows before
            // the check.
            QTest::qWait(300);   // an editor would be up by now
        });
        ShowHelp("124", "商品档案");
        QCOMPARE(editorOpened, opens);
    }

    // The save button of a real window failing: the box shows once and the
    // editor goes on, with the text typed; the next save goes through.
    void failingSaveShowsOnceAndTheEditorGoesOn()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        QStringList afterFailure;
        bool stayedOpen = false;
        QString memoAfter;
        OnNextModal([&](QDialog *d) {
            d->findChild<QPlainTextEdit *>("Memo")->setPlainText("新的说明");
            // Renaming the table makes the following save fail in the database.
            QmExec("ALTER TABLE QmHelp RENAME TO QmHelp_away");
            d->findChild<QPushButton *>("Button2")->click();
            // Taken between the two saves, so it holds only the failed save's errors.
            afterFailure = fx.errors;
            stayedOpen = d->isVisible();
            memoAfter = d->findChild<QPlainTextEdit *>("Memo")->toPlainText();
            // Puts the table back so that the second click's save can succeed.
            QmExec("ALTER TABLE QmHelp_away RENAME TO QmHelp");
            d->findChild<QPushButton *>("Button2")->click();
        });
        ShowHelpEdit("130", "数据字典");
        QCOMPARE(afterFailure.size(), 1);
        // The user sees the database-damaged message, not the raw SQL error.
        QCOMPARE(afterFailure.first(), MsgDbDamaged);
        // The error log names the table that the failed statement used.
        QVERIFY2(errorLogLines().join('\n').contains("QmHelp"), qPrintable(errorLogLines().join('\n')));
        QVERIFY(stayedOpen);
        QCOMPARE(memoAfter, QStringLiteral("新的说明"));
        // The second save added no error.
        QCOMPARE(fx.errors.size(), 1);
        // The saved body gets "<br>" added to its single line.
        QCOMPARE(helpRow("130", "数据字典")[2].toString(), QStringLiteral("新的说明<br>"));
        // Only the successful save reports success.
        QCOMPARE(msgs.texts(), QStringList{"保存成功"});
    }

    void saveAddsBrWhereALineHasNone_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("stored");
        QTest::newRow("unchanged page") << "一<br>\n<br><img src=\"images/1.jpg\"></img><br>"
                                        << "一<br>\n<br><img src=\"images/1.jpg\"></img><br>";
        // Each line with no "<br>" gets one at its end; "二<br>" is left as it is.
        QTest::newRow("line without <br>") << "一\n二<br>\n三" << "一<br>\n二<br>\n三<br>";
        // A line holding "<br>" anywhere is left alone, even though it does not end with one.
        QTest::newRow("<br> inside a line") << "a<br>b" << "a<br>b";
        // A blank line becomes a bare "<br>".
        QTest::newRow("blank line") << "一<br>\n\n二" << "一<br>\n<br>\n二<br>";
        // The trailing line break makes no extra line: "一\n" is stored as "一<br>".
        QTest::newRow("final line break") << "一\n" << "一<br>";
        QTest::newRow("empty page") << "" << "";
    }
    void saveAddsBrWhereALineHasNone()
    {
        QFETCH(QString, memo);
        QFETCH(QString, stored);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        bool stayedOpen = false;
        OnNextModal([&](QDialog *d) {
            d->findChild<QPlainTextEdit *>("Memo")->setPlainText(memo);
            d->findChild<QPushButton *>("Button2")->click();
            stayedOpen = d->isVisible();
        });
        ShowHelpEdit("130", "数据字典");
        QCOMPARE(helpRow("130", "数据字典")[2].toString(), stored);
        QCOMPARE(msgs.texts(), QStringList{"保存成功"});
        QVERIFY(stayedOpen);
    }

    void pictureLineGoesBeforeTheClickedLine()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        // With the clock fixed at 09:05:07.042, each copied picture gets the name prefix 0507042
        // (minute 05, second 07, millisecond 042), as seen in the expected lines below.
        SetQmClock([] { return QDateTime(QDate(2009, 4, 1), QTime(9, 5, 7, 42)); });
        SetSysStr("QmHelp", "帮助", "125", "一<br>\n二<br>\n三<br>");
        const QString picture = fx.appPath() + "pic.jpg";
        writeText(picture, "JPEG");
        QString chosen = picture;
        // Gives back the chooser that was set before, which is put back after the editor closes.
        const auto previous = TFrmQmHelpEd::SetPictureChooser([&] { return chosen; });

        QStringList afterFirst, afterClick, afterFailure;
        OnNextModal([&](QDialog *d) {
            auto *ed = static_cast<TFrmQmHelpEd *>(d);
            ed->Button1->click();   // no click in the memo yet: at the top
            afterFirst = ed->Memo->toPlainText().split('\n');

            // Block 3 is "三", because the first picture line now sits in block 0.
            QTextCursor c(ed->Memo->document()->findBlockByNumber(3));   // "三"
            QTest::mouseClick(ed->Memo->viewport(), Qt::LeftButton, {}, ed->Memo->cursorRect(c).center());
            // No such file exists, so the copy fails, the memo stays as it was and a warning is
            // shown.
            chosen = fx.appPath() + " pic.jpg ";   // not there: cannot be copied
            ed->Button1->click();
            afterFailure = ed->Memo->toPlainText().split('\n');

            chosen = picture;   // same stamp and name: the copy exists already
            // The copy Web/images/0507042pic.jpg already exists, so nothing is inserted and a
            // second warning is shown.
            ed->Button1->click();
            QCOMPARE(ed->Memo->toPlainText().split('\n'), afterFailure);

            writeText(fx.appPath() + "b.gif", "GIF");
            chosen = fx.appPath() + "b.gif";
            // A new name under the same stamp copies fine and goes in just above the clicked line
            // "三".
            ed->Button1->click();
            afterClick = ed->Memo->toPlainText().split('\n');
        });
        ShowHelpEdit("125", "帮助");
        TFrmQmHelpEd::SetPictureChooser(previous);

        const QString line = R"(<br><img src="images/0507042pic.jpg"></img><br>)";
        QCOMPARE(afterFirst, (QStringList{line, "一<br>", "二<br>", "三<br>"}));
        QCOMPARE(afterFailure, afterFirst);
        // The copy in Web/images keeps the picked file's bytes.
        QCOMPARE(readText(fx.appPath() + "Web/images/0507042pic.jpg"), QStringLiteral("JPEG"));
        QCOMPARE(afterClick, (QStringList{line, "一<br>", "二<br>", R"(<br><img src="images/0507042b.gif"></img><br>)", "三<br>"}));
        // One warning for the missing file and one for the copy that already existed.
        QCOMPARE(msgs.texts(QmMsgKind::Warning).size(), 2);
        QVERIFY(msgs.texts(QmMsgKind::Warning).first().startsWith("操作不成功,存在原因：\n"));
    }
};

QTEST_MAIN(TstHelp)
#include "tst_help.moc"
