// The template list and its editor, driven through their widgets: which
// buttons an empty list offers, the editor's three modes, the questions and
// messages of delete, import and export, and that double click and Alt+8
// act on an existing row only.
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmPrintModeEd.h"
#include "QmReportDesigner.h"
#include "QmReportPreview.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTyping.h"
#include "QmUserFiles.h"
#include "TemplateFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QToolBar>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Types text as key presses carrying it (QTest's key clicks know ASCII only).
void typeText(QWidget *edit, const QString &text)
{
    // Each character goes out as a press and a release with key code 0 and the character as the
    // event text, so the widget takes the character from the text and any non-ASCII character
    // arrives whole; sendEvent delivers synchronously, so the edit has changed before the loop
    // moves on.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Counts the QmPrintMode rows of one PrintID through a bound parameter; tests compare it before
// and after an action to show that a row was written or that nothing was.
int rowCount(const QString &printId)
{
    return row("select count(*) from QmPrintMode where PrintID=?", {printId}).value(0).toInt();
}

// Two more purchase-receipt templates beside the shipped one.
void threeTemplates901()
{
    // Only the first new template gets a file, a copy of the shipped Rpt901.rmf; 采购入库单简易.rmf is
    // never created, which the "file missing" export row depends on. With the shipped row, PrintID
    // 901 then has three rows, the count several tests expect.
    QFile::copy(xmlFile("Rpt901.rmf"), xmlFile("采购入库单横向.rmf"));
    QmExec("insert into QmPrintMode (PrintID, PrintName, FileName, Memo) values "
           "('901', '采购入库单横向', '采购入库单横向.rmf', 'A4横向，含批号与有效期'), "
           "('901', '采购入库单简易', '采购入库单简易.rmf', 'A5两联，无零售价')");
}

// Members are built in declaration order, so the fixture exists before the host window and the
// message seam; the destructor body deletes the form before any member is destroyed.
struct ListWindow
{
    QmTestFixture fx;
    TFrmQmPrint host;
    QmScriptedMessages messages;
    // The QPointer turns null once the dialog has deleted itself, and deleting a null pointer does
    // nothing, so the destructor is sound in either case.
    QPointer<TFrmQmPrintMode> form;   // a dialog frees itself when it closes

    ListWindow(const QString &printId, bool isGrid = true, void (*setUp)() = nullptr)
    {
        vnAnimateForm = false;
        // setUp runs before the form is created, so rows it inserts are already there when the
        // list first queries.
        if (setUp)
            setUp();
        // The list shows the templates of printId; isGrid is passed through to the form unchanged.
        form = TFrmQmModal::Create<TFrmQmPrintMode>(printId, isGrid);
        form->show();
        form->activateWindow();
        // Only a warning: a test still runs if activation times out, but keyboard tests such as
        // Alt+8 and F1 need the window active to reach their target.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the list did not become active");
    }
    ~ListWindow() { delete form.data(); }

    // Returns object names in the fixed order B0 to B7, so callers compare against an ordered
    // list; B8 is left out here and is checked on its own.
    QStringList enabledButtons() const
    {
        QStringList names;
        for (auto *b : {form->B0, form->B1, form->B2, form->B3, form->B4, form->B5, form->B6, form->B7})
            if (b->isEnabled())
                names << b->objectName();
        return names;
    }
    // A failed Locate is recorded as a test failure, but the QVERIFY returns only from goTo, not
    // from the calling test.
    void goTo(const QString &printName) { QVERIFY(form->QryTmp->Locate("PrintName", printName)); }
    // An accelerator clicks its button after the button's short press animation.
    void altKey(Qt::Key key)
    {
        // The click arrives only after the animation, so the wait lets its effect land before the
        // caller reads the database.
        QTest::keyClick(form, key, Qt::AltModifier);
        QTest::qWait(250);
    }
};

// Fills the editor that comes up and presses BtnOK; answers its caption,
// button text and the fields it showed at start.
struct EditorRun
{
    // Fields hold what the editor showed when it opened, read before anything is typed.
    QString caption, button, id, name, file, memo;
    // Read right after BtnOK: true means the editor refused the input and stayed up.
    bool stayedOpen = false;
};
// A null QString means leave that field as shown, so QString() and an empty "" differ here: an
// empty string still overwrites the field. The handler captures run by value as a pointer, so the
// EditorRun must outlive the click that opens the editor.
void fillNextEditor(EditorRun *run, const QString &typeName, const QString &fileName = QString(),
                    const QString &memo = QString())
{
    // The handler runs while the editor is modal, from inside the caller's click, so the fields
    // are read and filled before the click returns.
    OnNextModal([=](QDialog *d) {
        auto *ed = qobject_cast<TFrmQmPrintModeEd *>(d);
        QVERIFY(ed);
        run->caption = ed->windowTitle();
        run->button = ed->BtnOK->text();
        run->id = ed->EdID->text();
        run->name = ed->EdPrintName->text();
        run->file = ed->EdFileName->text();
        run->memo = ed->EdMemo->text();
        if (!typeName.isNull()) {
            // Ctrl+A selects any existing name first so the typed name replaces it instead of
            // being appended.
            QTest::keyClick(ed->EdPrintName, Qt::Key_A, Qt::ControlModifier);
            typeText(ed->EdPrintName, typeName);
        }
        if (!fileName.isNull())
            ed->EdFileName->setText(fileName);
        if (!memo.isNull())
            ed->EdMemo->setText(memo);
        ed->BtnOK->click();
        // A dialog that accepted the input hides itself during the click, so isVisible afterwards
        // tells acceptance from refusal.
        run->stayedOpen = ed->isVisible();
    });
}

// Every file and link of the program folder with its bytes or target: what
// an export must leave as it was. Of the database only its header counts:
// the windows write settings and log rows into it meanwhile.
QString programFolderState()
{
    QString s;
    // Hidden and system entries and every subfolder are included, so a write anywhere under the
    // program folder changes the result.
    QDirIterator it(AppPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList lines;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QByteArray bytes = bytesOf(path);
        // A link records its target, for example "…/x=->/a/b"; Qmdb.dtd records only its first 16
        // bytes as Latin-1; any other entry records a hash of its bytes, so a changed byte almost
        // surely changes the line.
        lines << path + u'=' + (info.isSymLink()                   ? "->" + info.symLinkTarget()
                                : info.fileName() == u"Qmdb.dtd" ? QString::fromLatin1(bytes.left(16))
                                                                  : QString::number(qHash(bytes)));
    }
    // Sorting removes the dependence on the iterator's visiting order, so two calls over an
    // unchanged folder give equal strings.
    lines.sort();
    return lines.join(u'\n');
}

// A template row of an earlier version whose file name is any name, with its
// file in Qmxml.
void legacyTemplate(const QString &fileName)
{
    // An existing file is left untouched, so a name such as Qmdb.dtd keeps the real program file;
    // only a missing name gets a minimal report written.
    if (!QFileInfo::exists(xmlFile(fileName)))
        writeFile(xmlFile(fileName), "<QmReport/>");
    // The row's PrintName 旧样式 is what the tests later locate to select it.
    QmExec("insert into QmPrintMode (PrintID, PrintName, FileName, Memo) values ('901', '旧样式', ?, '')", {fileName});
}

// The folder a save or export dialog should open in.
QString documentsFolder()
{
    // The documents location may be reported without existing on disk; then the home folder is
    // expected instead.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The button of the preview's tool bar that triggers action.
QWidget *toolButton(TFrmQmReportPreview *preview, QAction *action)
{
    // Takes the first tool bar found; either lookup may yield null, which the callers check or let
    // fail.
    QToolBar *bar = preview->findChild<QToolBar *>();
    return bar ? bar->widgetForAction(action) : nullptr;
}

// Hands the purchase receipt's data to the host, opens the preview with the
// list's 预 览 and clicks the tool-bar button of action there.
void clickInPreview(ListWindow &w, const char *action)
{
    // "where 1=0" returns no rows but still gives the column set; index 0 carries the master query
    // and index 1 the detail query.
    w.host.SetGridReportData(0, "采购入库单主表", nullptr, "Select * from T2_Cgrkd where 1=0");
    w.host.SetGridReportData(1, "采购入库单从表", nullptr, "Select * from T2_CgrkdMx where 1=0");
    bool clicked = false;
    // The handler runs while the preview is modal; clicked shows it ran at all, because a QVERIFY
    // failing inside the lambda returns only from the lambda.
    OnNextModal([&](QDialog *d) {
        auto *preview = qobject_cast<TFrmQmReportPreview *>(d);
        QVERIFY(preview);
        QAction *a = preview->findChild<QAction *>(action);
        QWidget *button = a ? toolButton(preview, a) : nullptr;
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        clicked = true;
    });
    QTest::mouseClick(w.form->B0, Qt::LeftButton);
    QVERIFY(clicked);
}

// A prompt seam answering every file name with path.
struct AnswerSaveAs
{
    // One entry per time a save name was asked for, so a test can check the prompt came up exactly
    // once.
    QStringList asked;   // the suggested paths
    explicit AnswerSaveAs(const QString &path)
    {
        // The first callable answers every save prompt with path whatever was suggested; the
        // second entry is left empty.
        SetReportPrompts({[this, path](QWidget *, const QString &, const QString &suggested, const QString &) {
                              asked << suggested;
                              return path;
                          },
                          {}});
    }
    // Resets the prompts so later tests get the program's own prompts back.
    ~AnswerSaveAs() { SetReportPrompts({}); }
};

} // namespace

class TstPrintMode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An empty list enables only B3 and B5; after one add through B5 all eight buttons are enabled
    // and the new row's file is created under the typed name.
    void emptyListOffersImportAndAddOnly()
    {
        ListWindow w("8031");
        QCOMPARE(w.form->windowTitle(), QString("打印方案"));
        QCOMPARE(w.enabledButtons(), (QStringList{"B3", "B5"}));

        EditorRun run;
        fillNextEditor(&run, "收费员汇总");
        w.form->B5->click();
        QCOMPARE(run.caption, QString("新增报表"));
        QCOMPARE(run.id, QString("8031"));
        QCOMPARE(rowCount("8031"), 1);
        QCOMPARE(w.form->QryTmp->RecordCount(), 1);
        QCOMPARE(w.enabledButtons(), (QStringList{"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7"}));
        QVERIFY(QFileInfo::exists(xmlFile("收费员汇总.rmf")));
    }

    // Each row names the button and the six values the editor must show on opening, in the order
    // of the comment on shown.
    void editorModes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("shown");   // caption, BtnOK, EdID, EdPrintName, EdFileName, EdMemo
        // Add and import open blank apart from the ID; Mod shows the current row, which the test
        // sets to the first one.
        QTest::newRow("Add") << "B5" << QStringList{"新增报表", "新增", "901", "", "", ""};
        QTest::newRow("Mod") << "B6"
                             << QStringList{"修改报表", "修改", "901", "采购入库单", "Rpt901.rmf", "系统默认样式"};
        QTest::newRow("Copy") << "B3" << QStringList{"导入", "导入", "901", "", "", ""};
    }
    // Every mode leaves through BtnExit, so the row count must stay 3; the chooser seam is
    // restored afterwards because it is shared by every test.
    void editorModes()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, shown);
        ListWindow w("901", true, threeTemplates901);
        QTemporaryDir outside;
        writeFile(outside.filePath("导入.rmf"), "<QmReport/>");
        // previous holds the chooser in effect before, so it can be put back after the click.
        const auto previous = TFrmQmPrintMode::SetImportChooser([&](QWidget *) { return outside.filePath("导入.rmf"); });
        // First() makes B6 edit the first row, the shipped template whose values the Mod row
        // expects.
        w.form->QryTmp->First();
        EditorRun run;
        bool systemMenuOnly = false;
        bool idDisabled = false;
        OnNextModal([&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmPrintModeEd *>(d);
            run.caption = ed->windowTitle();
            run.button = ed->BtnOK->text();
            run.id = ed->EdID->text();
            run.name = ed->EdPrintName->text();
            run.file = ed->EdFileName->text();
            run.memo = ed->EdMemo->text();
            idDisabled = !ed->EdID->isEnabled();
            // Both the maximize and the minimize hint must be absent for this to be true.
            systemMenuOnly = !(ed->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
            QCOMPARE(ed->size(), QSize(404, 134));
            if (button == "B6") {
                // Typing a name proposes its file name; blanks propose none.
                ed->EdPrintName->end(false);
                typeText(ed->EdPrintName, "(旧)");
                QCOMPARE(ed->EdFileName->text(), QString("采购入库单(旧).rmf"));
                ed->EdPrintName->setText("");
                typeText(ed->EdPrintName, "  ");
                QCOMPARE(ed->EdFileName->text(), QString());
                // The original values are put back before the screenshot, so the shot shows the
                // row as it was.
                ed->EdPrintName->setText("采购入库单");
                ed->EdFileName->setText("Rpt901.rmf");
            } else {
                typeText(ed->EdPrintName, "采购入库单(带票)");
                ed->EdMemo->setText("随货同行单");
            }
            SaveShot(ed, "TFrmQmPrintModeEd_" + QString(QTest::currentDataTag()));
            ed->BtnExit->click();
        });
        // Buttons are looked up by object name, so the data rows can refer to them as strings.
        w.form->findChild<QPushButton *>(button)->click();
        TFrmQmPrintMode::SetImportChooser(previous);
        QCOMPARE((QStringList{run.caption, run.button, run.id, run.name, run.file, run.memo}), shown);
        QVERIFY(idDisabled);
        QVERIFY(systemMenuOnly);
        QCOMPARE(rowCount("901"), 3);   // 退出 writes nothing
    }

    // A name of spaces only counts as blank: OK refuses silently, moves focus from EdMemo to the
    // name field, and neither a row nor the typed file appears.
    void blankNameKeepsTheEditorOpen()
    {
        ListWindow w("901");
        bool stayed = false;
        QString focused;
        OnNextModal([&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmPrintModeEd *>(d);
            typeText(ed->EdPrintName, "   ");
            ed->EdFileName->setText("空白.rmf");
            ed->EdMemo->setFocus();
            ed->BtnOK->click();
            stayed = ed->isVisible();
            focused = ed->focusWidget() ? ed->focusWidget()->objectName() : QString();
            ed->BtnExit->click();
        });
        w.form->B5->click();
        QVERIFY(stayed);
        QCOMPARE(focused, QString("EdPrintName"));
        QCOMPARE(rowCount("901"), 1);
        QVERIFY(!QFileInfo::exists(xmlFile("空白.rmf")));
        QVERIFY(w.messages.shown.isEmpty());
    }

    // A refused name warns and leaves the editor open with what was typed.
    void editorRefusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("warning");
        // Each row types 新样式 with a file name and expects exactly this one warning.
        QTest::newRow("add onto an existing file") << "B5" << "Rpt801.rmf" << "创建的报表文件存在,不可保存！";
        QTest::newRow("add out of Qmxml") << "B5" << "../Qmdb.dtd" << "文件名称不合法,不可保存！";
        QTest::newRow("import out of Qmxml") << "B3" << "../../x.rmf" << "文件名称不合法,不可保存！";
        QTest::newRow("modify onto another template") << "B6" << "Rpt801.rmf" << "报表文件名存在！";
        QTest::newRow("modify out of Qmxml") << "B6" << "../Qmdb.dtd" << "文件名称不合法,不可保存！";
    }
    void editorRefusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, fileName);
        QFETCH(QString, warning);
        // goTo selects 采购入库单横向 so the B6 rows modify that row rather than the shipped one.
        ListWindow w("901", true, threeTemplates901);
        w.goTo("采购入库单横向");
        QTemporaryDir outside;
        writeFile(outside.filePath("导入.rmf"), "<QmReport/>");
        const auto previous = TFrmQmPrintMode::SetImportChooser([&](QWidget *) { return outside.filePath("导入.rmf"); });
        // The whole table is snapshot so that any change, not just a new row, fails the
        // comparison.
        const QString before = snapshot({"select * from QmPrintMode order by id"});
        bool stayed = false;
        QString typed;
        OnNextModal([&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmPrintModeEd *>(d);
            typeText(ed->EdPrintName, "新样式");
            ed->EdFileName->setText(fileName);
            ed->BtnOK->click();
            stayed = ed->isVisible();
            typed = ed->EdFileName->text();
            ed->BtnExit->click();
        });
        w.form->findChild<QPushButton *>(button)->click();
        TFrmQmPrintMode::SetImportChooser(previous);
        QVERIFY(stayed);
        // The typed file name must still be in the field after the refusal.
        QCOMPARE(typed, fileName);
        QCOMPARE(w.messages.texts(QmMsgKind::Warning), QStringList{warning});
        QCOMPARE(snapshot({"select * from QmPrintMode order by id"}), before);
        // The database file must not have been truncated by the rows that point at ../Qmdb.dtd.
        QVERIFY(QFile(AppPath + "Qmdb.dtd").size() > 0);
    }

    // Import copies the chosen file's bytes into the template folder under the file name taken
    // from the typed name, and the list then stands on the new row.
    void importCopiesTheChosenFile()
    {
        ListWindow w("901");
        QTemporaryDir outside;
        writeFile(outside.filePath("供应商样式.rmf"), "<QmReport/>");
        const auto previous =
            TFrmQmPrintMode::SetImportChooser([&](QWidget *) { return outside.filePath("供应商样式.rmf"); });
        EditorRun run;
        fillNextEditor(&run, "供应商样式");
        w.form->B3->click();
        TFrmQmPrintMode::SetImportChooser(previous);
        QCOMPARE(run.caption, QString("导入"));
        QVERIFY(!run.stayedOpen);
        QFile f(xmlFile("供应商样式.rmf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<QmReport/>"));
        // FieldByName reads the current row, so this also shows the list moved to the imported
        // row.
        QCOMPARE(w.form->QryTmp->FieldByName("FileName")->AsString(), QString("供应商样式.rmf"));
    }

    void deleteAsks_data()
    {
        QTest::addColumn<QString>("row");
        // 0 leaves the message seam unscripted so the box's default answer is used.
        QTest::addColumn<int>("answer");   // 0: the box's default
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("gone");
        const QString ask = "确认删除报表方案与对应的报表设计文件吗？";
        QTest::newRow("shipped template") << "采购入库单" << 0 << QStringList{"系统自带报表,不可删除"} << false;
        QTest::newRow("cancel is the default") << "采购入库单横向" << 0 << QStringList{ask} << false;
        QTest::newRow("confirmed") << "采购入库单横向" << int(IdOk) << QStringList{ask} << true;
    }
    void deleteAsks()
    {
        QFETCH(QString, row);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, gone);
        ListWindow w("901", true, threeTemplates901);
        w.goTo(row);
        // The file path is read before the delete, while the row still exists.
        const QString file = xmlFile(w.form->QryTmp->FieldByName("FileName")->AsString());
        if (answer)
            w.messages.answer(answer);
        w.form->B2->click();
        QCOMPARE(w.messages.texts(), texts);
        // Only question rows are checked for their default button; the shipped-template refusal is
        // a plain message.
        if (texts.first().startsWith("确认"))
            QCOMPARE(w.messages.shown.first().defaultButton, int(IdCancel));
        // A confirmed delete removes the row from both the table and the open list, 3 becoming 2.
        QCOMPARE(rowCount("901"), gone ? 2 : 3);
        QCOMPARE(w.form->QryTmp->RecordCount(), gone ? 2 : 3);
        // The design file goes with the row, and stays whenever the row stays.
        QCOMPARE(QFileInfo::exists(file), !gone);
    }

    void exportMessages_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("chooseFolder");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("success") << "采购入库单" << true << QStringList{"导出成功!"};
        QTest::newRow("file missing") << "采购入库单简易" << true << QStringList{"导出失败!"};
        // An empty folder from the chooser means the dialog was cancelled: no message and no file.
        QTest::newRow("no folder chosen") << "采购入库单" << false << QStringList{};
    }
    void exportMessages()
    {
        QFETCH(QString, row);
        QFETCH(bool, chooseFolder);
        QFETCH(QStringList, texts);
        ListWindow w("901", true, threeTemplates901);
        w.goTo(row);
        QTemporaryDir folder;
        const auto previous = TFrmQmPrintMode::SetFolderChooser(
            [&](QWidget *) { return chooseFolder ? folder.path() : QString(); });
        w.form->B4->click();
        TFrmQmPrintMode::SetFolderChooser(previous);
        QCOMPARE(w.messages.texts(), texts);
        // Only success leaves Rpt901.rmf in the chosen folder; the missing-file case writes
        // nothing there.
        QCOMPARE(QFileInfo::exists(folder.filePath("Rpt901.rmf")), texts == QStringList{"导出成功!"});
    }

    // A template is an .rmf file: a name with another extension, such as the
    // database's or the settings' file name, is refused in the editor.
    void templateFileNamesEndInRmf_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty stored value marks a refused name; otherwise it is the FileName the row must
        // get.
        QTest::addColumn<QString>("stored");   // empty: refused
        QTest::newRow("the database") << "Qmdb.dtd" << "";
        QTest::newRow("the settings") << "Config.xml" << "";
        QTest::newRow("a text file") << "入库单.txt" << "";
        // A missing extension gets .rmf appended; an upper-case .RMF is kept as typed.
        QTest::newRow("no extension") << "入库单" << "入库单.rmf";
        QTest::newRow("upper-case extension") << "入库单.RMF" << "入库单.RMF";
    }
    void templateFileNamesEndInRmf()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ListWindow w("901");
        // Taken before the editor opens, so a refusal can be shown to leave every program file
        // unchanged.
        const QString before = programFolderState();
        bool stayed = false;
        OnNextModal([&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmPrintModeEd *>(d);
            QVERIFY(ed);
            // The editor must be active for the typed keys to reach its focused field.
            QVERIFY(ActivateWindow(ed));
            // Typed into whatever has focus on opening, the name field in the accepted cases.
            TypeByKeys(Focused(), "新样式");
            QVERIFY(TabTo(ed->EdFileName));
            // Selects the proposed file name so the typed name replaces it.
            PressKey(Qt::Key_A, Qt::ControlModifier);
            TypeByKeys(Focused(), typed);
            QTest::mouseClick(ed->BtnOK, Qt::LeftButton);
            stayed = ed->isVisible();
            // Only a refused editor is still up and needs closing.
            if (stayed)
                QTest::mouseClick(ed->BtnExit, Qt::LeftButton);
        });
        QTest::mouseClick(w.form->B5, Qt::LeftButton);
        QCOMPARE(stayed, stored.isEmpty());
        if (stored.isEmpty()) {
            QCOMPARE(w.messages.texts(QmMsgKind::Warning), QStringList{"报表文件名称必须以 .rmf 结尾,不可保存！"});
            QCOMPARE(rowCount("901"), 1);
            QCOMPARE(programFolderState(), before);
        } else {
            QVERIFY(w.messages.shown.isEmpty());
            QCOMPARE(row("select FileName from QmPrintMode where PrintName='新样式'").value(0).toString(), stored);
            QVERIFY(QFileInfo::exists(xmlFile(stored)));
        }
    }

    // 导 出 into a folder where the template's file name is a file of the
    // program itself: refused with a warning naming it, and the program
    // folder stays as it was, however the folder was reached.
    void exportNeverWritesOverAProgramFile_data()
    {
        QTest::addColumn<QString>("fileName");   // of a template row of an earlier version
        // An empty folder means the program folder itself; a value starting with "@" selects one
        // of the link set-ups built in the test.
        QTest::addColumn<QString>("folder");     // in the program folder, or "@link" an outside link to it
        QTest::newRow("the database") << "Qmdb.dtd" << "";
        QTest::newRow("its journal") << "Qmdb.dtd-journal" << "";
        QTest::newRow("the database, other case") << "QMDB.DTD" << "";
        QTest::newRow("Config.xml") << "Config.xml" << "";
        QTest::newRow("Defxml") << "Defxml" << "";
        QTest::newRow("the pictures") << "QmPic.rcc" << "";
        QTest::newRow("the input codes") << "QmCharacterCode.rcc" << "";
        QTest::newRow("the program") << "Hengyu" << "";
        QTest::newRow("the error log") << "QmError.log" << "Log";
        QTest::newRow("a day backup") << "20240601Qmdb.dtd" << "20240601";
        QTest::newRow("Qmxml by a link") << "Rpt901.rmf" << "@Qmxml";
        QTest::newRow("the database by a link to the folder") << "Qmdb.dtd" << "@";
        QTest::newRow("the database by way of ..") << "Qmdb.dtd" << "Qmxml/..";
        QTest::newRow("a link to the database") << "链接.rmf" << "@outside";
    }
    void exportNeverWritesOverAProgramFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        ListWindow w("901");
        QTemporaryDir outside;
        // Each branch below reassigns chosen to what the folder dialog would return.
        QString chosen = QDir(AppPath + folder).absolutePath();
        if (folder == "@Qmxml") {
            // A link outside pointing at the template folder, so the export reaches Qmxml without
            // its path.
            QVERIFY(QFile::link(XmlPath, outside.filePath("样式")));
            chosen = outside.filePath("样式");
        } else if (folder == "@") {
            // A link outside pointing at the program folder itself.
            QVERIFY(QFile::link(QDir(AppPath).absolutePath(), outside.filePath("程序")));
            chosen = outside.filePath("程序");
        } else if (folder == "@outside") {
            // The link bears the template's own file name, so exporting into outside would write
            // through it into the database.
            QVERIFY(QFile::link(AppPath + "Qmdb.dtd", outside.filePath(fileName)));
            chosen = outside.path();
        } else {
            // The ".." is kept unresolved, so the check must see through it to the program folder.
            chosen = AppPath + folder;   // as the dialog gives it, ".." and all
            QVERIFY(QDir().mkpath(chosen));
        }
        // Creates the log file the error-log row would overwrite, so there is a program file to
        // protect.
        if (fileName == "QmError.log")
            writeFile(AppPath + "Log/QmError.log", "2024.06.01 08:30   模块：数据备份\r\n");
        if (fileName == "20240601Qmdb.dtd")
            QVERIFY(QFile::copy(AppPath + "Qmdb.dtd", AppPath + "20240601/20240601Qmdb.dtd"));
        // Rpt901.rmf already belongs to the shipped row, so only the other names need a row of
        // their own.
        if (fileName != "Rpt901.rmf")
            legacyTemplate(fileName);
        // Requery makes the open list show the row inserted after it opened.
        w.form->QryTmp->Requery();
        w.goTo(fileName == "Rpt901.rmf" ? "采购入库单" : "旧样式");
        // Taken after all set-up, so only what the export itself writes can change it.
        const QString before = programFolderState();
        const auto previous = TFrmQmPrintMode::SetFolderChooser([&](QWidget *) { return chosen; });
        QTest::mouseClick(w.form->B4, Qt::LeftButton);
        TFrmQmPrintMode::SetFolderChooser(previous);
        // Exactly one message, naming the folder as chosen joined with the file name, for example
        // "<chosen>/Qmdb.dtd".
        QCOMPARE(w.messages.texts(), QStringList{ProgramFileMessage(QDir(chosen).filePath(fileName))});
        QCOMPARE(w.messages.shown.first().kind, QmMsgKind::Warning);
        QCOMPARE(programFolderState(), before);
    }

    // Another file of that name is replaced only when the user says so.
    void exportAsksBeforeReplacing_data()
    {
        QTest::addColumn<int>("answer");   // 0: the box's default
        QTest::addColumn<bool>("replaced");
        QTest::newRow("default keeps the file") << 0 << false;
        QTest::newRow("OK replaces it") << int(IdOk) << true;
    }
    // A file already sits where the export goes; its bytes show whether the answer let the export
    // replace it.
    void exportAsksBeforeReplacing()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        ListWindow w("901");
        QTemporaryDir folder;
        const QString target = QDir(folder.path()).filePath("Rpt901.rmf");
        writeFile(target, "药店自己的样式");
        if (answer)
            w.messages.answer(answer);
        const auto previous = TFrmQmPrintMode::SetFolderChooser([&](QWidget *) { return folder.path(); });
        QTest::mouseClick(w.form->B4, Qt::LeftButton);
        TFrmQmPrintMode::SetFolderChooser(previous);
        // The question names the full target path; the success message follows only when replacing
        // was allowed.
        QStringList texts{"文件 " + target + " 已经存在，要替换它吗？"};
        if (replaced)
            texts << "导出成功!";
        QCOMPARE(w.messages.texts(), texts);
        // Cancel is the box's default, so the unscripted row keeps the file.
        QCOMPARE(w.messages.shown.first().defaultButton, int(IdCancel));
        QCOMPARE(bytesOf(target), replaced ? bytesOf(xmlFile("Rpt901.rmf")) : QByteArray("药店自己的样式"));
    }

    // The dialogs of 导 出 and 导 入 open in the user's documents folder, not
    // wherever the program was started from.
    void fileDialogsOpenInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("export") << "B4";
        QTest::newRow("import") << "B3";
    }
    void fileDialogsOpenInTheDocumentsFolder()
    {
        QFETCH(QString, button);
        ListWindow w("901");
        QString opened = "<no dialog>";
        // Any modal is rejected, but only a QFileDialog records its folder; if none comes up,
        // opened stays "<no dialog>" and the comparison fails.
        OnNextModal([&](QDialog *d) {
            if (auto *dialog = qobject_cast<QFileDialog *>(d))
                opened = dialog->directory().absolutePath();
            d->reject();
        });
        QTest::mouseClick(w.form->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(opened, QDir(documentsFolder()).absolutePath());
        // Rejecting the dialog must raise no message.
        QVERIFY(w.messages.shown.isEmpty());
    }

    // The preview's 导出PDF and 导出表格 never write a file of the program.
    void previewExportsNeverWriteOverAProgramFile_data()
    {
        QTest::addColumn<QString>("action");
        // A plain value is a path under the program folder; "@" is an outside link to the
        // database.
        QTest::addColumn<QString>("rel");   // in the program folder, "@" a link outside to the database
        QTest::newRow("PDF over the database") << "ActExportPdf" << "Qmdb.dtd";
        QTest::newRow("table over the database") << "ActExportTable" << "Qmdb.dtd";
        QTest::newRow("table over Config.xml") << "ActExportTable" << "Config.xml";
        QTest::newRow("PDF into Qmxml") << "ActExportPdf" << "Qmxml/采购入库单.pdf";
        QTest::newRow("table into the log folder") << "ActExportTable" << "Log/采购入库单.csv";
        QTest::newRow("table through a link") << "ActExportTable" << "@";
    }
    void previewExportsNeverWriteOverAProgramFile()
    {
        QFETCH(QString, action);
        QFETCH(QString, rel);
        ListWindow w("901");
        QTemporaryDir outside;
        // Created so the "Log/…" target's folder exists and the refusal comes from the target, not
        // from a missing folder.
        QDir().mkpath(AppPath + "Log");
        QString target = AppPath + rel;
        if (rel == "@") {
            target = outside.filePath("采购入库单.csv");
            QVERIFY(QFile::link(AppPath + "Qmdb.dtd", target));
        }
        const QString before = programFolderState();
        // Every save prompt of the preview answers with target.
        AnswerSaveAs answer(target);
        clickInPreview(w, qPrintable(action));
        // The prompt must come up exactly once: no second prompt after the refusal.
        QCOMPARE(answer.asked.size(), 1);
        QCOMPARE(w.messages.texts(), QStringList{ProgramFileMessage(target)});
        QCOMPARE(programFolderState(), before);
        // Nothing may reach the fixture's error list on the way either.
        QVERIFY(w.fx.errors.isEmpty());
    }

    void previewExportsAskBeforeReplacing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("PDF, default keeps the file") << "ActExportPdf" << 0 << false;
        QTest::newRow("PDF, OK replaces it") << "ActExportPdf" << int(IdOk) << true;
        QTest::newRow("table, default keeps the file") << "ActExportTable" << 0 << false;
        QTest::newRow("table, OK replaces it") << "ActExportTable" << int(IdOk) << true;
    }
    void previewExportsAskBeforeReplacing()
    {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        ListWindow w("901");
        QTemporaryDir outside;
        // A name without extension, so the replace question is raised for the name exactly as the
        // prompt returned it.
        const QString target = outside.filePath("上月报表");
        writeFile(target, "上月的报表");
        if (answer)
            w.messages.answer(answer);
        AnswerSaveAs answerSaveAs(target);
        clickInPreview(w, qPrintable(action));
        // Only questions are compared, since a successful replace may add further messages.
        QCOMPARE(w.messages.texts(QmMsgKind::Question), QStringList{"文件 " + target + " 已经存在，要替换它吗？"});
        QCOMPARE(w.messages.shown.first().defaultButton, int(IdCancel));
        const QByteArray now = bytesOf(target);
        if (replaced)
            QVERIFY(now.startsWith(action == "ActExportPdf" ? QByteArray("%PDF") : QByteArray("\xEF\xBB\xBF")));
        else
            QCOMPARE(now, QByteArray("上月的报表"));
    }

    // The save dialog opens in the documents folder with the suggested name.
    void previewSaveDialogOpensInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("PDF") << "ActExportPdf" << "报表.pdf";
        QTest::newRow("table") << "ActExportTable" << "报表.csv";
    }
    void previewSaveDialogOpensInTheDocumentsFolder()
    {
        QFETCH(QString, action);
        QFETCH(QString, suggested);
        ListWindow w("901");
        QString opened = "<no dialog>";
        QStringList selected;
        // The file dialog comes up over the preview, once the button is clicked.
        OnNextModal([&](QDialog *d) {
            auto *preview = qobject_cast<TFrmQmReportPreview *>(d);
            QVERIFY(preview);
            // The second handler is bound to the preview, so it catches the file dialog opened
            // over the preview rather than one over the list.
            OnNextModal(preview, [&](QDialog *fd) {
                if (auto *dialog = qobject_cast<QFileDialog *>(fd)) {
                    opened = dialog->directory().absolutePath();
                    selected = dialog->selectedFiles();
                }
                fd->reject();
            });
            // The click runs inside the preview's modal handler, so the nested handler fires
            // before this one returns.
            QTest::mouseClick(toolButton(preview, preview->findChild<QAction *>(action)), Qt::LeftButton);
        });
        QTest::mouseClick(w.form->B0, Qt::LeftButton);
        QCOMPARE(opened, QDir(documentsFolder()).absolutePath());
        // The dialog preselects the suggested name inside the documents folder, for example
        // <documents>/报表.pdf.
        QCOMPARE(selected, QStringList{QDir(documentsFolder()).absoluteFilePath(suggested)});
        QVERIFY(w.messages.shown.isEmpty());
    }

    void doubleClickUsesTheRow()
    {
        ListWindow w("901", true, threeTemplates901);
        w.goTo("采购入库单横向");
        // The double click lands at (40, 40) in the grid's viewport, inside the rows area.
        QTest::mouseDClick(w.form->SgPriint->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(GetPrintFile("901"), QString("采购入库单横向.rmf"));
        QCOMPARE(w.form->QryTmp->FieldByName("Flag")->AsString(), QString("Y"));
        // The Flag of exactly one 901 row is Y after the double click, the one GetPrintFile now
        // returns.
        QCOMPARE(row("select count(*) from QmPrintMode where PrintID='901' and Flag='Y'").value(0).toInt(), 1);
        SaveShot(w.form, "TFrmQmPrintMode");
    }

    void altEightTogglesTheSystemMark()
    {
        ListWindow w("901", true, threeTemplates901);
        w.goTo("采购入库单横向");
        // B8 sits past the form's right edge, unseen, yet its Alt+8 accelerator still works.
        QVERIFY(w.form->B8->geometry().left() >= w.form->width());   // out of sight
        // The first press sets IsSys to Y and the second clears it to an empty string.
        w.altKey(Qt::Key_8);
        QCOMPARE(row("select IsSys from QmPrintMode where PrintName='采购入库单横向'").value(0).toString(),
                 QString("Y"));
        w.altKey(Qt::Key_8);
        QCOMPARE(row("select IsSys from QmPrintMode where PrintName='采购入库单横向'").value(0).toString(),
                 QString(""));
        QVERIFY(w.fx.errors.isEmpty());
    }

    // On an empty list there is no row to act on: neither adds one.
    void doubleClickAndAltEightOnAnEmptyList()
    {
        ListWindow w("8031");
        // With no row under the pointer, neither action may insert a row or leave the dataset in
        // insert or edit state.
        QTest::mouseDClick(w.form->SgPriint->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
        w.altKey(Qt::Key_8);
        QCOMPARE(rowCount("8031"), 0);
        QCOMPARE(w.form->QryTmp->RecordCount(), 0);
        // dsBrowse shows no insert or edit was left open on the dataset.
        QCOMPARE(w.form->QryTmp->State(), dsBrowse);
        QVERIFY(w.fx.errors.isEmpty());
        QVERIFY(w.messages.shown.isEmpty());
    }

    void previewShowsTheHandedData()
    {
        ListWindow w("901");
        w.host.SetGridReportData(0, "采购入库单主表", nullptr, "Select * from T2_Cgrkd where 1=0");
        w.host.SetGridReportData(1, "采购入库单从表", nullptr, "Select * from T2_CgrkdMx where 1=0");
        QStringList header;
        OnNextModal([&](QDialog *d) {
            if (auto *preview = qobject_cast<TFrmQmReportPreview *>(d)) {
                // The search lays the report out, after which the document's table header can be
                // read.
                preview->FindNext("商品名称");   // lays the report out
                header = preview->Document().tableHeader;
            }
        });
        w.form->B0->click();
        // The header comes from the handed detail query's columns, though the query returns no
        // rows.
        QVERIFY(header.contains("商品名称"));
    }

    void designOpensTheDesignerOnTheFile_data()
    {
        QTest::addColumn<QString>("printId");
        QTest::addColumn<bool>("isGrid");
        QTest::addColumn<QString>("file");
        QTest::newRow("grid report") << "901" << true << "Rpt901.rmf";
        QTest::newRow("banded report") << "8022" << false << "Rpt8022.rmf";
    }
    void designOpensTheDesignerOnTheFile()
    {
        QFETCH(QString, printId);
        QFETCH(bool, isGrid);
        QFETCH(QString, file);
        ListWindow w(printId, isGrid);
        QmReportDesignRequest seen;
        // The designer seam is replaced by a capture and put back to ShowReportDesigner after the
        // click.
        SetReportDesigner([&](const QmReportDesignRequest &r) { seen = r; });
        w.form->B1->click();
        SetReportDesigner(ShowReportDesigner);
        // Compared by canonical path, so the request must name the real file, with any links and
        // ".." resolved.
        QCOMPARE(seen.file, QFileInfo(xmlFile(file)).canonicalFilePath());
        QCOMPARE(seen.kind, isGrid ? QmReportKind::Grid : QmReportKind::Banded);
        // The request must carry the parsed report, with at least one band.
        QVERIFY(!seen.report.bands.empty());
    }

    void helpKey()
    {
        ListWindow w("901");
        QString title;
        OnNextModal([&](QDialog *d) { title = d->windowTitle(); });
        // F1 on the grid must open a dialog with a title, and a QmHelp row with FCode '105' and
        // FType 打印方案 must then exist.
        QTest::keyClick(w.form->SgPriint, Qt::Key_F1);
        QCOMPARE(row("select count(*) from QmHelp where FCode='105' and FType='打印方案'").value(0).toInt(), 1);
        QVERIFY(!title.isEmpty());
    }
};

// QTEST_MAIN creates the application and runs every private slot in turn, each _data slot
// supplying the rows of the test of the same name.
QTEST_MAIN(TstPrintMode)
#include "tst_printmode.moc"
