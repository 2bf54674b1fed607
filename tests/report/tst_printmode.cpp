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
#include "TemplateFiles.h"

#include <QFile>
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
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

int rowCount(const QString &printId)
{
    return row("select count(*) from QmPrintMode where PrintID=?", {printId}).value(0).toInt();
}

// Two more purchase-receipt templates beside the shipped one.
void threeTemplates901()
{
    QFile::copy(xmlFile("Rpt901.rmf"), xmlFile("采购入库单横向.rmf"));
    QmExec("insert into QmPrintMode (PrintID, PrintName, FileName, Memo) values "
           "('901', '采购入库单横向', '采购入库单横向.rmf', 'A4横向，含批号与有效期'), "
           "('901', '采购入库单简易', '采购入库单简易.rmf', 'A5两联，无零售价')");
}

struct ListWindow
{
    QmTestFixture fx;
    TFrmQmPrint host;
    QmScriptedMessages messages;
    QPointer<TFrmQmPrintMode> form;   // a dialog frees itself when it closes

    ListWindow(const QString &printId, bool isGrid = true, void (*setUp)() = nullptr)
    {
        vnAnimateForm = false;
        if (setUp)
            setUp();
        form = TFrmQmModal::Create<TFrmQmPrintMode>(printId, isGrid);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the list did not become active");
    }
    ~ListWindow() { delete form.data(); }

    QStringList enabledButtons() const
    {
        QStringList names;
        for (auto *b : {form->B0, form->B1, form->B2, form->B3, form->B4, form->B5, form->B6, form->B7})
            if (b->isEnabled())
                names << b->objectName();
        return names;
    }
    void goTo(const QString &printName) { QVERIFY(form->QryTmp->Locate("PrintName", printName)); }
    // An accelerator clicks its button after the button's short press animation.
    void altKey(Qt::Key key)
    {
        QTest::keyClick(form, key, Qt::AltModifier);
        QTest::qWait(250);
    }
};

// Fills the editor that comes up and presses BtnOK; answers its caption,
// button text and the fields it showed at start.
struct EditorRun
{
    QString caption, button, id, name, file, memo;
    bool stayedOpen = false;
};
void fillNextEditor(EditorRun *run, const QString &typeName, const QString &fileName = QString(),
                    const QString &memo = QString())
{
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
            QTest::keyClick(ed->EdPrintName, Qt::Key_A, Qt::ControlModifier);
            typeText(ed->EdPrintName, typeName);
        }
        if (!fileName.isNull())
            ed->EdFileName->setText(fileName);
        if (!memo.isNull())
            ed->EdMemo->setText(memo);
        ed->BtnOK->click();
        run->stayedOpen = ed->isVisible();
    });
}

} // namespace

class TstPrintMode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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

    void editorModes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("shown");   // caption, BtnOK, EdID, EdPrintName, EdFileName, EdMemo
        QTest::newRow("Add") << "B5" << QStringList{"新增报表", "新增", "901", "", "", ""};
        QTest::newRow("Mod") << "B6"
                             << QStringList{"修改报表", "修改", "901", "采购入库单", "Rpt901.rmf", "系统默认样式"};
        QTest::newRow("Copy") << "B3" << QStringList{"导入", "导入", "901", "", "", ""};
    }
    void editorModes()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, shown);
        ListWindow w("901", true, threeTemplates901);
        QTemporaryDir outside;
        writeFile(outside.filePath("导入.rmf"), "<QmReport/>");
        const auto previous = TFrmQmPrintMode::SetImportChooser([&](QWidget *) { return outside.filePath("导入.rmf"); });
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
                ed->EdPrintName->setText("采购入库单");
                ed->EdFileName->setText("Rpt901.rmf");
            } else {
                typeText(ed->EdPrintName, "采购入库单(带票)");
                ed->EdMemo->setText("随货同行单");
            }
            SaveShot(ed, "TFrmQmPrintModeEd_" + QString(QTest::currentDataTag()));
            ed->BtnExit->click();
        });
        w.form->findChild<QPushButton *>(button)->click();
        TFrmQmPrintMode::SetImportChooser(previous);
        QCOMPARE((QStringList{run.caption, run.button, run.id, run.name, run.file, run.memo}), shown);
        QVERIFY(idDisabled);
        QVERIFY(systemMenuOnly);
        QCOMPARE(rowCount("901"), 3);   // 退出 writes nothing
    }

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
        ListWindow w("901", true, threeTemplates901);
        w.goTo("采购入库单横向");
        QTemporaryDir outside;
        writeFile(outside.filePath("导入.rmf"), "<QmReport/>");
        const auto previous = TFrmQmPrintMode::SetImportChooser([&](QWidget *) { return outside.filePath("导入.rmf"); });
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
        QCOMPARE(typed, fileName);
        QCOMPARE(w.messages.texts(QmMsgKind::Warning), QStringList{warning});
        QCOMPARE(snapshot({"select * from QmPrintMode order by id"}), before);
        QVERIFY(QFile(AppPath + "Qmdb.dtd").size() > 0);
    }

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
        QCOMPARE(w.form->QryTmp->FieldByName("FileName")->AsString(), QString("供应商样式.rmf"));
    }

    void deleteAsks_data()
    {
        QTest::addColumn<QString>("row");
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
        const QString file = xmlFile(w.form->QryTmp->FieldByName("FileName")->AsString());
        if (answer)
            w.messages.answer(answer);
        w.form->B2->click();
        QCOMPARE(w.messages.texts(), texts);
        if (texts.first().startsWith("确认"))
            QCOMPARE(w.messages.shown.first().defaultButton, int(IdCancel));
        QCOMPARE(rowCount("901"), gone ? 2 : 3);
        QCOMPARE(w.form->QryTmp->RecordCount(), gone ? 2 : 3);
        QCOMPARE(QFileInfo::exists(file), !gone);
    }

    void exportMessages_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("chooseFolder");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("success") << "采购入库单" << true << QStringList{"导出成功!"};
        QTest::newRow("file missing") << "采购入库单简易" << true << QStringList{"导出失败!"};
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
        QCOMPARE(QFileInfo::exists(folder.filePath("Rpt901.rmf")), texts == QStringList{"导出成功!"});
    }

    void doubleClickUsesTheRow()
    {
        ListWindow w("901", true, threeTemplates901);
        w.goTo("采购入库单横向");
        QTest::mouseDClick(w.form->SgPriint->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(GetPrintFile("901"), QString("采购入库单横向.rmf"));
        QCOMPARE(w.form->QryTmp->FieldByName("Flag")->AsString(), QString("Y"));
        QCOMPARE(row("select count(*) from QmPrintMode where PrintID='901' and Flag='Y'").value(0).toInt(), 1);
        SaveShot(w.form, "TFrmQmPrintMode");
    }

    void altEightTogglesTheSystemMark()
    {
        ListWindow w("901", true, threeTemplates901);
        w.goTo("采购入库单横向");
        QVERIFY(w.form->B8->geometry().left() >= w.form->width());   // out of sight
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
        QTest::mouseDClick(w.form->SgPriint->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
        w.altKey(Qt::Key_8);
        QCOMPARE(rowCount("8031"), 0);
        QCOMPARE(w.form->QryTmp->RecordCount(), 0);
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
                preview->FindNext("商品名称");   // lays the report out
                header = preview->Document().tableHeader;
            }
        });
        w.form->B0->click();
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
        SetReportDesigner([&](const QmReportDesignRequest &r) { seen = r; });
        w.form->B1->click();
        SetReportDesigner(ShowReportDesigner);
        QCOMPARE(seen.file, QFileInfo(xmlFile(file)).canonicalFilePath());
        QCOMPARE(seen.kind, isGrid ? QmReportKind::Grid : QmReportKind::Banded);
        QVERIFY(!seen.report.bands.empty());
    }

    void helpKey()
    {
        ListWindow w("901");
        QString title;
        OnNextModal([&](QDialog *d) { title = d->windowTitle(); });
        QTest::keyClick(w.form->SgPriint, Qt::Key_F1);
        QCOMPARE(row("select count(*) from QmHelp where FCode='105' and FType='打印方案'").value(0).toInt(), 1);
        QVERIFY(!title.isEmpty());
    }
};

QTEST_MAIN(TstPrintMode)
#include "tst_printmode.moc"
