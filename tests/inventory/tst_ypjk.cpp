// The catalogue browser and the product editor, driven through the real
// windows with scripted message boxes: adding, copying, modifying and viewing
// products, the dictionary look-ups and input codes, the delete guard, the
// list's tree, find box, colours, printing and stored options.
#include "KipFindAll.h"
#include "KipGrid.h"
#include "QmBaseData.h"
#include "QmCatalogueSamples.h"
#include "QmCatalogueTestKit.h"
#include "QmCharacterCode.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmFind.h"
#include "QmModalProbe.h"
#include "QmPdfPrinter.h"
#include "QmPrint.h"
#include "QmProduct.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTyping.h"
#include "QmXml.h"
#include "QmYpjk.h"
#include "QmYpjkEd.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using Attrs = QMap<QString, QString>;

namespace {

// Every test builds one of these on its own stack first, so the QmTestFixture base brackets the
// whole test and vnAnimateForm is already false when any window is built.
struct Fixture : QmTestFixture
{
    Fixture() { vnAnimateForm = false; }
};

// Seeds the units and dosage forms that dictionaryLookUp and countAndTreeFollowEveryChange search.
// Each row has a code number, a description and three codes (FPY, FWB, FEC). A typed text may
// match any of them: "PZ" hits the FEC of 瓶, "d" hits the FPY of 袋 without case, and "1" hits the
// FCode of 盒. The Qmjx rows have an empty FEC.
void addUnits()
{
    QmExec("insert into QmJldw(FCode, FDesc, FPY, FWB, FEC) values(1, '盒', 'H', 'L', 'HZ'), (2, '瓶', 'P', 'U', 'PZ'), "
           "(3, '袋', 'D', 'W', 'DZ')");
    QmExec("insert into Qmjx(FCode, FDesc, FPY, FWB, FEC) values(1, '片剂', 'PJ', 'TY', ''), (2, '胶囊剂', 'JNJ', 'EGJ', '')");
}

// Shows the browser as ShowYpjk does and runs act while it is up.
void withBrowser(const std::function<void(TFrmQmypjk *)> &act)
{
    // The hook is set before ShowYpjk so that it catches the browser's own dialog. The tests read
    // what act captured only after withBrowser returns, so act runs within the ShowYpjk call, and
    // capturing act by reference stays valid.
    OnNextModal([&](QDialog *d) { act(static_cast<TFrmQmypjk *>(d)); });
    ShowYpjk();
}

// Triggers action and runs fill in the editor it opens.
void throughEditor(QAction *action, const std::function<void(TFrmQmYpjkEd *)> &fill)
{
    // Same pattern as withBrowser, one level down. The hook is set first and catches the editor
    // that the action opens; fill runs while that editor is up, and only then does trigger return.
    OnNextModal([&](QDialog *d) { fill(static_cast<TFrmQmYpjkEd *>(d)); });
    action->trigger();
}

// Looks an input up by object name, so tests can reach inputs the editor does not expose as
// members. A wrong name stops the whole run with qFatal, so a renamed input fails loudly instead
// of through a null pointer.
QLineEdit *input(TFrmQmYpjkEd *ed, const char *name)
{
    auto *edit = ed->findChild<QLineEdit *>(QLatin1String(name));
    if (!edit)
        qFatal("no input %s", name);
    return edit;
}

// Fills the three inputs that requiredFields shows are checked after the code (name, unit, spec).
// The add editor proposes the code itself, so these three are enough for an add to save.
void fillRequired(TFrmQmYpjkEd *ed, const QString &name, const QString &unit, const QString &spec)
{
    input(ed, "EdYpname")->setText(name);
    input(ed, "EdFspdw")->setText(unit);
    input(ed, "EdFspgg")->setText(spec);
}

// Leaves an input as the user does: Tab to the next one.
void leave(QLineEdit *edit)
{
    // Taking focus first and then pressing Tab makes the input lose focus as a user's Tab does.
    // dictionaryLookUp relies on this to run the completion or open the picker.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Types a product into the add editor as the user does, from its name on
// (Enter moves to the next input; a dictionary input is completed on leaving
// it), and presses the confirm button.
void typeProduct(TFrmQmYpjkEd *ed, const QString &name, const QString &spec, const QString &category,
                 const QString &unit)
{
    // The five texts follow the editor's Enter order, starting from whatever has focus. The empty
    // second entry presses Enter through the input after the name without typing into it. After a
    // successful add the editor returns focus to the name (as addStaysOpenWithTheNextCode checks),
    // so consecutive calls each start again from the name.
    for (const QString &text : {name, QString(), spec, category, unit}) {
        TypeByKeys(ed->focusWidget(), text);
        QTest::keyClick(ed->focusWidget(), Qt::Key_Return);
    }
    QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
}

// Returns the title of the dialog that F1 opens from focus. It returns an empty string if no
// dialog opened, because the hook then never sets shown.
QString helpTitle(QWidget *focus)
{
    QString shown;
    OnNextModal([&](QDialog *help) { shown = help->windowTitle(); });
    QTest::keyClick(focus, Qt::Key_F1);
    return shown;
}

// Counts QmHelp rows for a page id and title. windowAndToolBar and anotherSetUpGivesAnotherBrowser
// expect exactly one row for their page after F1 was pressed.
int helpRows(const QString &pageId, const QString &title)
{
    return row("select count(*) from QmHelp where FCode=? and FType=?", {pageId, title}).value(0).toInt();
}

// A browser set up without editing or printing and with an action of its own,
// as the shortage register's product browser is.
TQmClassTree otherTree;

// A catalogue browser built from a setup of its own: its own object name, caption, layout file,
// class tree, tool bar and help page, with editing and printing switched off.
// anotherSetUpGivesAnotherBrowser checks that its edit and print actions open no dialog. It also
// checks that the one action added here runs.
class TFrmOtherBrowser : public TFrmQmypjk
{
public:
    // setup() is evaluated before the base is built and hands it a function-local static. The same
    // setup object therefore serves every instance and lives for the whole run.
    TFrmOtherBrowser()
        : TFrmQmypjk(setup())
    {
        ActOwn = AddAction("ActYpQtdj", "缺药登记(&R)");
        QObject::connect(ActOwn, &QAction::triggered, this, [this] { ++ownRuns; });
    }

    // The toolBar entries are action object names, with "|" for a separator. "PrintMenu" ends up
    // as the BtnPrintMenu widget in the tool bar, as the expected list in
    // anotherSetUpGivesAnotherBrowser shows. classTree points at the namespace-level otherTree, so
    // the tree outlives every window built from this setup.
    static const TQmCatalogueSetup &setup()
    {
        static const TQmCatalogueSetup s{
            .objectName = "FrmQmypQtDj",
            .caption = "缺药登记",
            .layoutFile = "QmSpjkQtDj.xml",
            .classTree = &otherTree,
            .toolBar = {"ActRef", "ActBaseData", "|", "PrintMenu", "ActMode", "ActFindAll", "ActYpQtdj", "|", "ActExit"},
            .editing = false,
            .printing = false,
            .printId = {},
            .printAlias = {},
            .helpId = "106",
            .helpTitle = "零售缺药登记",
        };
        return s;
    }

    // Set in the constructor from AddAction. Each trigger of ActOwn adds one to ownRuns, so a
    // single trigger must leave ownRuns at 1.
    QAction *ActOwn;
    int ownRuns = 0;
};

} // namespace

// Each slot builds its own Fixture and opens windows only through withBrowser or
// TFrmQmModal::Create. Nothing carries over between slots except what the fixture itself keeps.
class TstYpjk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- editor: adding ------------------------------------------------------------------

    // An empty catalogue proposes 10001 and gives id 1; the dialog stays open
    // with the next code.
    void addStaysOpenWithTheNextCode()
    {
        Fixture fx;
        QmScriptedMessages messages;
        QStringList proposals;
        QString caption, button;
        bool open = false;
        int listed = 0;
        // Both products go through one editor session. After the first click the dialog clears the
        // name and price, puts focus back on the name and proposes the next code. Pressing Return
        // on the button confirms exactly as a click does, which gives the proposals 10001, 10002,
        // 10003.
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) {
                caption = ed->windowTitle();
                button = ed->BtnOk->text();
                proposals << ed->EdFszm->text();
                fillRequired(ed, "布洛芬缓释胶囊", "盒", "0.3g*20粒");
                input(ed, "EdFLsj")->setText("19.9");
                ed->BtnOk->click();
                proposals << ed->EdFszm->text();
                QCOMPARE(input(ed, "EdYpname")->text(), QString());
                QCOMPARE(input(ed, "EdFLsj")->text(), QString());
                QCOMPARE(ed->focusWidget(), input(ed, "EdYpname"));
                fillRequired(ed, "板蓝根颗粒", "袋", "10g*20袋");
                QTest::keyClick(ed->BtnOk, Qt::Key_Return);
                proposals << ed->EdFszm->text();
                open = ed->isVisible();
            });
            listed = w->QryYp->RecordCount();
        });
        QCOMPARE(caption, QStringLiteral("添加"));
        QCOMPARE(button, QStringLiteral("添加(&S)"));
        QCOMPARE(proposals, (QStringList{"10001", "10002", "10003"}));
        QVERIFY(open);
        QCOMPARE(listed, 2);
        // The pinyin code is derived from the name: 布洛芬缓释胶囊 gives BLFHSJN, one capital per
        // character. Fspid starts at 1 on an empty catalogue.
        QCOMPARE(row("select Fspid, Fszm, Fspmc, Fspdw, Fspgg, FLsj, Fpym from QmSpjk where Fspid=1"),
                 (QVariantList{1, "10001", "布洛芬缓释胶囊", "盒", "0.3g*20粒", 19.9, "BLFHSJN"}));
        QCOMPARE(row("select Fspid, Fszm from QmSpjk where Fspid=2"), (QVariantList{2, "10002"}));
        QCOMPARE(messages.texts(), QStringList());
    }

    // The proposal is the last code counted up by one over digits then capital letters. 10009
    // becomes 1000A; 1000Z carries into 10010; ZZZ wraps to 000 and keeps its three places. 10-,
    // whose last character is neither digit nor letter, is proposed unchanged.
    void addProposesFromTheLastProduct_data()
    {
        QTest::addColumn<QString>("lastCode");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("10009") << "10009" << "1000A";
        QTest::newRow("1000Z") << "1000Z" << "10010";
        QTest::newRow("ZZZ") << "ZZZ" << "000";
        QTest::newRow("10-") << "10-" << "10-";
    }
    void addProposesFromTheLastProduct()
    {
        QFETCH(QString, lastCode);
        QFETCH(QString, proposal);
        Fixture fx;
        // Product 8 has the larger Fspid, while product 3 has the larger code (99999). The
        // proposal follows product 8's code, so the newest row decides, not the highest code.
        QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc) values(3, '99999', '甲'), (8, ?, '乙')", {lastCode});
        QString shown;
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) { shown = ed->EdFszm->text(); });
        });
        QCOMPARE(shown, proposal);
    }

    // The products a stock split made have no numeric code: a new product's
    // code counts on from the most recent product that has one.
    void addAfterAStockSplitProposesFromTheLastCode()
    {
        Fixture fx;
        // Products 3 and 4 carry the split mark and have a null and an empty Fszm. They are the
        // newest rows, yet the proposal counts on from 10002, so rows without a code are passed
        // over.
        QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, FQmCl) values(1, '10001', '阿莫西林胶囊', null), "
               "(2, '10002', '维生素C片', null), (3, null, '阿莫西林胶囊(拆零)', '拆零'), (4, '', '维生素C片(拆零)', '拆零')");
        QString shown;
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) { shown = ed->EdFszm->text(); });
        });
        QCOMPARE(shown, QStringLiteral("10003"));
    }

    // The rows also fix the order of the checks. Each add row empties two inputs, and only the
    // earlier one is reported: code before name, name before unit, unit before spec. The modify
    // texts differ from the add texts in their final mark, so each is compared exactly.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("emptied");   // objectNames, comma separated
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("add: code") << "Add" << "EdFszm,EdYpname" << "商品数字码不能为空！" << "EdFszm";
        QTest::newRow("add: name") << "Add" << "EdYpname,EdFspgg" << "商品名称不能为空！" << "EdYpname";
        QTest::newRow("add: unit") << "Add" << "EdFspdw,EdFspgg" << "商品单位不能为空！" << "EdFspdw";
        QTest::newRow("add: spec, blanks") << "Add" << "EdFspgg" << "商品规格未能为空！" << "EdFspgg";
        QTest::newRow("mod: code") << "Mod" << "EdFszm" << "商品数字码不能为空!" << "EdFszm";
        QTest::newRow("mod: name") << "Mod" << "EdYpname" << "商品名称不能为空" << "EdYpname";
        QTest::newRow("mod: unit") << "Mod" << "EdFspdw" << "商品单位不能为空" << "EdFspdw";
        QTest::newRow("mod: spec") << "Mod" << "EdFspgg" << "商品规格未能为空" << "EdFspgg";
        QTest::newRow("copy: name") << "Copy" << "EdYpname" << "商品名称不能为空！" << "EdYpname";
    }
    // For Add the required inputs are filled first, so only the emptied ones can fail. Modify and
    // Copy start from the loaded sample row. After the click the failing input must hold focus,
    // the dialog must stay open and QmSpjk must equal the snapshot taken before.
    void requiredFields()
    {
        QFETCH(QString, mode);
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture fx;
        AddCatalogueSamples(3);
        const QString before = snapshot({"select * from QmSpjk order by Fspid"});
        QmScriptedMessages messages;
        QString focused;
        bool open = false;
        withBrowser([&](TFrmQmypjk *w) {
            QAction *action = mode == "Add" ? w->ActAdd : mode == "Mod" ? w->ActMod : w->ActCopy;
            throughEditor(action, [&](TFrmQmYpjkEd *ed) {
                if (mode == "Add")
                    fillRequired(ed, "布洛芬缓释胶囊", "盒", "0.3g*20粒");
                // The spec is set to three blanks rather than cleared, so the spec rows prove that
                // an input holding only blanks counts as empty.
                for (const QString &name : emptied.split(','))
                    input(ed, name.toLatin1().constData())->setText(name == "EdFspgg" ? "   " : "");
                ed->BtnOk->click();
                focused = ed->focusWidget() ? ed->focusWidget()->objectName() : QString();
                open = ed->isVisible();
            });
        });
        QCOMPARE(messages.texts(QmMsgKind::Info), QStringList{message});
        QCOMPARE(focused, focus);
        QVERIFY(open);
        QCOMPARE(snapshot({"select * from QmSpjk order by Fspid"}), before);
    }

    // --- editor: modifying, viewing, copying ----------------------------------------------

    // Each confirmation saves and moves on; on the last product it stays.
    void modifyStepsAndStaysOnTheLast()
    {
        Fixture fx;
        AddCatalogueSamples(3);
        QmScriptedMessages messages;
        QStringList shownNames;
        QString caption;
        withBrowser([&](TFrmQmypjk *w) {
            // Record numbers start at 1. Record 2 of three samples is 阿司匹林肠溶片, so the editor opens
            // on it and has one product after it.
            w->QryYp->SetRecNo(2);
            // Trace through the three samples: the price change on record 2 is saved and the
            // editor moves to record 3. The spec change there is saved, but being on the last
            // record the editor stays. The third save overwrites that spec with 10g*40袋 and
            // empties Fhw, and record 2's spec is untouched.
            throughEditor(w->ActMod, [&](TFrmQmYpjkEd *ed) {
                caption = ed->windowTitle() + '|' + ed->BtnOk->text();
                shownNames << ed->EdYpname->text();
                input(ed, "EdFLsj")->setText("16.2");
                ed->BtnOk->click();
                shownNames << ed->EdYpname->text();
                input(ed, "EdFspgg")->setText("10g*30袋");
                ed->BtnOk->click();
                shownNames << ed->EdYpname->text();
                input(ed, "EdFhw")->setText("");
                input(ed, "EdFspgg")->setText("10g*40袋");
                ed->BtnOk->click();
                shownNames << ed->EdYpname->text() + ' ' + input(ed, "EdFspgg")->text();
            });
        });
        QCOMPARE(caption, QStringLiteral("修改|修改(&S)"));
        QCOMPARE(shownNames, (QStringList{"阿司匹林肠溶片", "板蓝根颗粒", "板蓝根颗粒", "板蓝根颗粒 10g*40袋"}));
        QCOMPARE(row("select FLsj, Fspgg from QmSpjk where Fspid=2"), (QVariantList{16.2, "100mg*30片"}));
        QCOMPARE(row("select Fspgg, Fhw from QmSpjk where Fspid=3"), (QVariantList{"10g*40袋", ""}));
        QCOMPARE(row("select count(*) from QmSpjk"), QVariantList{3});
        QCOMPARE(messages.texts(), QStringList());
    }

    // The stored codes give way to the ones of the loaded name; the rest as stored.
    void modifyLoadsTheRow()
    {
        Fixture fx;
        // The stored name, spec and maker are padded with blanks and the stored codes are 'OLD'.
        // The loaded fields come back trimmed, with codes derived from the name, and the numbers
        // are shown without added decimals (12.5, 3, 100, 24).
        QmExec("insert into QmSpjk(Fspid, Fszm, Fpym, Fwbm, Fspmc, Fspgg, Fspcd, Fspdw, FLsj, Fkcxx, Fkcsx, FClxs, FQmCl) "
               "values(5, '10005', 'OLD', 'OLD', ' 阿莫西林胶囊 ', ' 0.25g*24粒 ', ' 华北制药 ', '盒', 12.5, 3, 100, 24, '拆零')");
        QStringList shown;
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActMod, [&](TFrmQmYpjkEd *ed) {
                for (const char *name : {"EdFszm", "EdPy", "EdWb", "EdYpname", "EdFspgg", "EdFspcd", "EdFLsj",
                                         "EdFkcxx", "EdFkcsx", "EdFClxs"})
                    shown << input(ed, name)->text();
                ed->BtnOk->click();
            });
        });
        QCOMPARE(shown, (QStringList{"10005", "AMXLJN", GetCharacterCode("阿莫西林胶囊", 4), "阿莫西林胶囊",
                                     "0.25g*24粒", "华北制药", "12.5", "3", "100", "24"}));
        // Saved with the codes shown and the split mark kept.
        QCOMPARE(row("select Fpym, Fspmc, FQmCl from QmSpjk where Fspid=5"),
                 (QVariantList{"AMXLJN", "阿莫西林胶囊", "拆零"}));
    }

    void viewIsReadOnlyAndSteps()
    {
        Fixture fx;
        AddCatalogueSamples(2);
        const QString before = snapshot({"select * from QmSpjk order by Fspid"});
        QStringList names;
        bool panelEnabled = true, readOnly = false;
        QString caption;
        QColor base, buttonFace;
        // With two samples, viewing starts on the first and each OK steps on. On the last record
        // OK stays put, so the names read first, second, second. The snapshot comparison proves
        // viewing writes nothing.
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActShow, [&](TFrmQmYpjkEd *ed) {
                caption = ed->windowTitle() + '|' + ed->BtnOk->text();
                panelEnabled = ed->PnlFields->isEnabled();
                readOnly = input(ed, "EdFspgg")->isReadOnly();
                base = input(ed, "EdFspgg")->palette().color(QPalette::Base);
                buttonFace = input(ed, "EdFspgg")->palette().color(QPalette::Button);
                names << ed->EdYpname->text() + ' ' + ed->EdPy->text();
                ed->BtnOk->click();
                names << ed->EdYpname->text();
                ed->BtnOk->click();
                names << ed->EdYpname->text();
            });
        });
        QCOMPARE(caption, QStringLiteral("查看|查看(&S)"));
        QVERIFY(!panelEnabled);
        QVERIFY(readOnly);
        // A read-only input is painted with the button colour as its base, so the view looks
        // greyed while its text can still be selected.
        QCOMPARE(base, buttonFace);
        QCOMPARE(names, (QStringList{"阿莫西林胶囊 AMXLJN", "阿司匹林肠溶片", "阿司匹林肠溶片"}));
        QCOMPARE(snapshot({"select * from QmSpjk order by Fspid"}), before);
    }

    void doubleClickViews()
    {
        Fixture fx;
        AddCatalogueSamples(3);
        QString shown, caption;
        withBrowser([&](TFrmQmypjk *w) {
            QVERIFY(ActivateWindow(w));
            // One and a half row heights below the titles is the middle of the second data row.
            // The single click makes it current, and the double click then opens it in the
            // read-only 查看 editor.
            const QPoint at(60, w->SgYp->TitleHeight() + w->SgYp->DataRowHeight() * 3 / 2);
            OnNextModal([&](QDialog *d) {
                shown = static_cast<TFrmQmYpjkEd *>(d)->EdYpname->text();
                caption = d->windowTitle();
            });
            QTest::mouseClick(w->SgYp->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(w->SgYp->viewport(), Qt::LeftButton, {}, at);
        });
        QCOMPARE(caption, QStringLiteral("查看"));
        QCOMPARE(shown, QStringLiteral("阿司匹林肠溶片"));
    }

    // A copy is a new product with a new id, the same numeric code and no split mark.
    void copyCloses()
    {
        Fixture fx;
        AddCatalogueSamples(30);
        QString caption;
        bool closed = false;
        withBrowser([&](TFrmQmypjk *w) {
            // Product 28 among the 30 samples is the split product 阿莫西林胶囊(拆零). The copy becomes
            // Fspid 31, the next after the 30 samples, takes the edited spec and keeps the price
            // 0.6. After the one confirm the dialog closes, and the source row keeps its mark.
            QVERIFY(w->QryYp->Locate("Fspid", 28));
            OnNextModal([&](QDialog *d) {
                auto *ed = static_cast<TFrmQmYpjkEd *>(d);
                caption = ed->windowTitle() + '|' + ed->BtnOk->text();
                input(ed, "EdFspgg")->setText("0.25g*2粒");
                ed->BtnOk->click();
                closed = !ed->isVisible();
            });
            w->ActCopy->trigger();
        });
        QCOMPARE(caption, QStringLiteral("复制|复制(&S)"));
        QVERIFY(closed);
        QCOMPARE(row("select Fszm, Fspmc, Fspgg, coalesce(FQmCl, '<null>'), FLsj from QmSpjk where Fspid=31"),
                 (QVariantList{"1000T", "阿莫西林胶囊(拆零)", "0.25g*2粒", "<null>", 0.6}));
        QCOMPARE(row("select FQmCl from QmSpjk where Fspid=28"), QVariantList{"拆零"});
    }

    void escapeAndExitWriteNothing()
    {
        Fixture fx;
        AddCatalogueSamples(2);
        const QString before = snapshot({"select * from QmSpjk order by Fspid"});
        // QmCatalogueNotice::changed is watched for the whole session. Cancelling a modify and
        // pressing Escape in an add must neither change QmSpjk nor emit it.
        QSignalSpy announced(&QmCatalogueNotice::instance(), &QmCatalogueNotice::changed);
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActMod, [&](TFrmQmYpjkEd *ed) {
                QCOMPARE(ed->BtnCancel->text(), QStringLiteral("退出(&X)"));
                input(ed, "EdFspgg")->setText("改过");
                ed->BtnCancel->click();
            });
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) {
                fillRequired(ed, "甲", "盒", "1");
                QTest::keyClick(ed->EdYpname, Qt::Key_Escape);
            });
        });
        QCOMPARE(snapshot({"select * from QmSpjk order by Fspid"}), before);
        // Nothing written: the product lists of the windows below stay as they are.
        QCOMPARE(announced.count(), 0);
    }

    // A refused write is logged and warned as a failed save, with the
    // database's message; the dialog stays open with what was typed and the
    // list holds nothing pending.
    void failedWriteKeepsTheDialog()
    {
        Fixture fx;
        QmScriptedMessages messages;
        AddCatalogueSamples(2);
        // The trigger uses SQLite's raise syntax and makes every insert into QmSpjk fail with this
        // text. The editor's save therefore fails after all its own checks have passed.
        QmExec("create trigger Locked before insert on QmSpjk begin select raise(abort, '商品档案已锁定'); end");
        QString kept;
        bool open = false;
        int listed = 0;
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) {
                fillRequired(ed, "板蓝根颗粒", "袋", "10g*20袋");
                ed->BtnOk->click();
                kept = ed->EdYpname->text() + ' ' + ed->EdFszm->text();
                open = ed->isVisible();
            });
            listed = w->QryYp->RecordCount();
            QCOMPARE(w->QryYp->State(), dsBrowse);
        });
        QVERIFY(open);
        // With two samples the proposed code is 10003. The name and that code both survive the
        // failure, so nothing typed is cleared and no code is used up.
        QCOMPARE(kept, QStringLiteral("板蓝根颗粒 10003"));
        QCOMPARE(listed, 2);
        QCOMPARE(messages.texts(QmMsgKind::Warning), QStringList{"操作不成功,存在原因：\n商品档案已锁定"});
        QCOMPARE(fx.errors, QStringList());
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), 1);
        // Exactly one log line is written, ending in the database's message after the reason
        // label. fx.errors stays empty, so the failure is reported by the warning and the log
        // only.
        QVERIFY2(log[0].endsWith("  错误原因： 商品档案已锁定"), qPrintable(log[0]));
    }

    // --- editor: codes, look-ups, keys ------------------------------------------------------

    void codesFollowTheName()
    {
        Fixture fx;
        QStringList codes;
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) {
                // The codes follow setText at once, with no leaving of the input. A name of blanks
                // or an empty name leaves both codes empty. "维C 片" gives "WC P": the Latin letter
                // and the blank are kept as typed.
                ed->EdYpname->setText("阿莫西林胶囊");
                codes << ed->EdPy->text() + '/' + ed->EdWb->text();
                ed->EdYpname->setText("  ");
                codes << ed->EdPy->text() + '/' + ed->EdWb->text();
                ed->EdYpname->setText("维C 片");
                codes << ed->EdPy->text();
                ed->EdYpname->clear();
                codes << ed->EdPy->text() + '/' + ed->EdWb->text();
            });
        });
        QCOMPARE(codes, (QStringList{"AMXLJN/" + GetCharacterCode("阿莫西林胶囊", 4), "/", "WC P", "/"}));
    }

    // Leaving a dictionary input completes it from the dictionary; a miss
    // opens the picker, whose cancel keeps the text.
    void dictionaryLookUp_data()
    {
        // The picker column scripts the dialog a miss opens: empty means none is expected,
        // "cancel" closes it, and "pick N" chooses record N before OK. The last row's dictionary
        // QmYp gets no rows in this test, so any text misses there.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picker");    // "": none expected; "cancel"; "pick N": choose row N
        QTest::addColumn<QString>("result");
        QTest::newRow("a unit's easy code") << "EdFspdw" << "PZ" << "" << "瓶";
        QTest::newRow("a unit's pinyin code") << "EdFspdw" << "d" << "" << "袋";
        QTest::newRow("a unit's code number") << "EdFspdw" << "1" << "" << "盒";
        QTest::newRow("the name itself") << "EdFspdw" << "盒" << "" << "盒";
        QTest::newRow("blanks around a code") << "EdFspdw" << " HZ " << "" << "盒";
        QTest::newRow("split unit from the same table") << "EdFspcldw" << "P" << "" << "瓶";
        QTest::newRow("dosage form by pinyin") << "EdFjx" << "jnj" << "" << "胶囊剂";
        QTest::newRow("a miss, picker cancelled") << "EdFspdw" << "支" << "cancel" << "支";
        QTest::newRow("a miss, picked") << "EdFspdw" << "XX" << "pick 3" << "袋";
        QTest::newRow("empty left alone") << "EdFspdw" << "" << "" << "";
        QTest::newRow("an empty dictionary opens the picker") << "EdFSplb" << "西药" << "cancel" << "西药";
    }
    void dictionaryLookUp()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, picker);
        QFETCH(QString, result);
        Fixture fx;
        addUnits();
        QString pickerTable;
        QString got;
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) {
                QVERIFY(ActivateWindow(ed));
                QLineEdit *field = input(ed, edit.toLatin1().constData());
                field->setText(typed);
                if (!picker.isEmpty()) {
                    // The hook must be in place before leave, since the miss opens the picker
                    // while focus is moving. "pick 3" sets record 3 of the units, which addUnits
                    // makes 袋.
                    OnNextModal([&](QDialog *d) {
                        auto *find = static_cast<TFrmQmFind *>(d);
                        pickerTable = find->QryData->SQL();
                        if (picker.startsWith("pick")) {
                            find->QryData->SetRecNo(picker.section(' ', 1).toInt());
                            find->BtnOk->click();
                        } else {
                            find->BtnCancel->click();
                        }
                    });
                }
                leave(field);
                got = field->text();
            });
        });
        QCOMPARE(got, result);
        // The picker's SQL is recorded only when the hook ran. Comparing emptiness on both sides
        // checks that a picker opened exactly in the rows that script one, and never in the
        // others.
        QCOMPARE(!pickerTable.isEmpty(), !picker.isEmpty());
    }

    void enterMovesToTheNextField()
    {
        Fixture fx;
        QStringList order;
        withBrowser([&](TFrmQmypjk *w) {
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) {
                QVERIFY(ActivateWindow(ed));
                order << ed->focusWidget()->objectName();
                // Twenty-three Returns give twenty-four focus names including the first. The
                // comparison with ProductFields plus BtnOk therefore holds only if ProductFields
                // lists twenty-three inputs in Enter order and the last Return lands on the
                // button.
                for (int i = 0; i < 23; ++i) {
                    QTest::keyClick(ed->focusWidget(), Qt::Key_Return);
                    order << ed->focusWidget()->objectName();
                }
            });
        });
        QStringList expected;
        for (const QmProductField &f : ProductFields())
            expected << f.edit;
        expected << "BtnOk";
        QCOMPARE(order, expected);
    }

    // --- browser --------------------------------------------------------------------------

    void deleteGuard_data()
    {
        QTest::addColumn<QString>("related");   // "stock 0", "draft line" or ""
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("stock row of quantity 0") << "stock 0" << IdYes << QStringList{ProductInUseMessage} << false;
        QTest::newRow("a draft's line") << "draft line" << IdYes << QStringList{ProductInUseMessage} << false;
        QTest::newRow("free, answered no") << "" << IdNo << QStringList{"确认删除?"} << false;
        QTest::newRow("free, answered yes") << "" << IdYes << QStringList{"确认删除?"} << true;
    }
    void deleteGuard()
    {
        QFETCH(QString, related);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, deleted);
        Fixture fx;
        AddCatalogueSamples(5);
        // A stock row blocks deletion even at quantity 0, and a line in a T2_YpBsMx draft blocks
        // it as well. Both give the in-use warning and ask nothing. Only a product with no such
        // rows gets the yes/no question.
        if (related == "stock 0")
            QmExec("insert into T3_Spk(SPID, PH, Kcsl) values(3, 'B2405', 0)");
        else if (related == "draft line")
            QmExec("insert into T2_YpBsMx(DjID, xh, SPID, Fspmc) values('BS202405200001', 1, 3, '板蓝根颗粒')");
        QmScriptedMessages messages;
        // The scripted answer is set before the browser opens, so the confirmation box returns it
        // without waiting. With five samples the count label must read 4 afterwards only when the
        // answer was yes and nothing related exists.
        messages.answer(answer);
        QString count;
        withBrowser([&](TFrmQmypjk *w) {
            QVERIFY(w->QryYp->Locate("Fspid", 3));
            w->Actdel->trigger();
            count = w->LbCount->text();
        });
        QCOMPARE(messages.texts(), texts);
        if (related.isEmpty())
            QCOMPARE(messages.shown.value(0).buttons, QmMsgButtons::YesNo);
        else
            QCOMPARE(messages.shown.value(0).kind, QmMsgKind::Warning);
        QCOMPARE(row("select count(*) from QmSpjk where Fspid=3"), QVariantList{deleted ? 0 : 1});
        QCOMPARE(count, QStringLiteral("记录条数: %1").arg(deleted ? 4 : 5));
    }

    // The count and the category tree follow every add, change, delete and 刷新.
    void countAndTreeFollowEveryChange()
    {
        Fixture fx;
        addUnits();
        QmExec("insert into QmYp(FCode, FDesc, FPY) values(1, '西药', 'XY'), (2, '中成药', 'ZCY'), (3, '医疗器械', 'YLQX')");
        QmScriptedMessages messages;
        // Yes answers both delete confirmations later on. The three categories are seeded so that
        // the typed category names complete from QmYp on leaving the input.
        messages.answer(IdYes);
        QStringList seen;   // count | tree nodes, after each step
        withBrowser([&](TFrmQmypjk *w) {
            const auto note = [&] { seen << w->LbCount->text() + " | " + treeNodes(*w->Pane).join(','); };
            note();
            QVERIFY(ActivateWindow(w));
            // Alt+A opens the add editor. All four products are typed in one session, because the
            // editor stays open after each add, and Escape then closes it. The count goes from 0
            // to 4 and the tree gains 中成药 and 西药.
            OnNextModal([&](QDialog *d) {
                auto *ed = static_cast<TFrmQmYpjkEd *>(d);
                QVERIFY(ActivateWindow(ed));
                typeProduct(ed, "布洛芬缓释胶囊", "0.3g*20粒", "西药", "盒");
                typeProduct(ed, "板蓝根颗粒", "10g*20袋", "中成药", "袋");
                typeProduct(ed, "阿莫西林胶囊", "0.25g*24粒", "西药", "盒");
                typeProduct(ed, "感冒灵颗粒", "10g*9袋", "中成药", "盒");
                QTest::keyClick(ed->focusWidget(), Qt::Key_Escape);
            });
            QTest::keyClick(w->focusWidget(), Qt::Key_A, Qt::AltModifier);
            note();
            SaveShot(w, "TFrmQmypjk-added");
            // Another workstation adds a device; 刷新 shows it.
            QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, Fspgg, FSplb, Fspdw) "
                   "values(9, '10009', '创可贴', '72片/盒', '医疗器械', '盒')");
            QVERIFY(ActivateWindow(w));
            // Product 9 is inserted straight into the table, so only Alt+R (刷新) brings it into the
            // list. That raises the count to 5 and adds the 医疗器械 node.
            QTest::keyClick(w->focusWidget(), Qt::Key_R, Qt::AltModifier);
            note();
            // The device is made a 西药 in the editor: its category leaves the tree.
            QVERIFY(w->QryYp->Locate("Fspid", 9));
            QVERIFY(ActivateWindow(w));
            OnNextModal([&](QDialog *d) {
                auto *ed = static_cast<TFrmQmYpjkEd *>(d);
                QVERIFY(ActivateWindow(ed));
                // Three Tabs from the modify editor's first focus reach the category input, as the
                // final FSplb check of 西药 shows. When 9 is no longer a 医疗器械, that node leaves the
                // tree.
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(ed->focusWidget(), Qt::Key_Tab);
                TypeByKeys(ed->focusWidget(), "西药");
                QTest::keyClick(ed->focusWidget(), Qt::Key_Return);
                QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
                QTest::keyClick(ed->focusWidget(), Qt::Key_Escape);
            });
            QTest::keyClick(w->focusWidget(), Qt::Key_M, Qt::AltModifier);
            note();
            // Both 中成药 deleted: the count drops and the node goes.
            for (const char *name : {"板蓝根颗粒", "感冒灵颗粒"}) {
                // Each Alt+D deletes the located row after the scripted yes. Once both 中成药
                // products are gone, the count falls to 3 and only 西药 is left in the tree.
                QVERIFY(w->QryYp->Locate("Fspmc", QString::fromUtf8(name)));
                QVERIFY(ActivateWindow(w));
                QTest::keyClick(w->focusWidget(), Qt::Key_D, Qt::AltModifier);
            }
            note();
        });
        QCOMPARE(seen, (QStringList{"记录条数: 0 | ", "记录条数: 4 | 中成药,西药", "记录条数: 5 | 中成药,医疗器械,西药",
                                    "记录条数: 5 | 中成药,西药", "记录条数: 3 | 西药"}));
        QCOMPARE(row("select FSplb from QmSpjk where Fspid=9"), QVariantList{"西药"});
        QCOMPARE(messages.texts(), (QStringList{"确认删除?", "确认删除?"}));
    }

    // The find box locates without case and by the typed prefix of a number,
    // as it filters.
    void findBoxLocatesWithoutCaseAndByPrefix()
    {
        Fixture fx;
        AddCatalogueSamples();
        QmExec("insert into QmSpjk(Fspid, Fszm, Fpym, Fspmc) values(1001, '20001', 'KST', '开塞露(大)')");
        QStringList found;
        withBrowser([&](TFrmQmypjk *w) {
            QVERIFY(ActivateWindow(w));
            QCOMPARE(w->focusWidget(), w->EdFindText);
            QVERIFY(!w->CBPH->isChecked());
            // The catalogue samples hold ids 1 to 30 and none starts with 100, so the locate by
            // prefix can only land on 1001.
            TypeByKeys(w->EdFindText, "100");   // 商品ID: 1001 begins with 100
            found << w->QryYp->FieldByName("Fspid")->AsString();
            // To 拼音码: back to the field box, two down, back to the text.
            QTest::keyClick(w->EdFindText, Qt::Key_Backtab);
            QCOMPARE(w->focusWidget(), w->CbField);
            QTest::keyClick(w->CbField, Qt::Key_Down);
            QTest::keyClick(w->CbField, Qt::Key_Down);
            QTest::keyClick(w->CbField, Qt::Key_Tab);
            QCOMPARE(w->focusWidget(), w->EdFindText);
            TypeByKeys(w->EdFindText, "gm");
            found << w->QryYp->FieldByName("Fspmc")->AsString();
            for (int i = 0; i < 2; ++i)
                QTest::keyClick(w->EdFindText, Qt::Key_Backspace);
            TypeByKeys(w->EdFindText, "Blg");
            found << w->QryYp->FieldByName("Fspmc")->AsString();
        });
        QCOMPARE(found, (QStringList{"1001", "感冒灵颗粒", "板蓝根颗粒"}));
    }

    void emptyCatalogueActions()
    {
        Fixture fx;
        QMap<QString, bool> enabled;
        QMap<QString, bool> afterAdd;
        withBrowser([&](TFrmQmypjk *w) {
            // On an empty catalogue only add, view, refresh and the search stay enabled. One add
            // must enable modify, copy and delete.
            for (QAction *a : {w->ActAdd, w->ActShow, w->ActMod, w->ActCopy, w->Actdel, w->ActRef, w->ActFindAll})
                enabled[a->objectName()] = a->isEnabled();
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) {
                fillRequired(ed, "板蓝根颗粒", "袋", "10g*20袋");
                ed->BtnOk->click();
            });
            for (QAction *a : {w->ActMod, w->ActCopy, w->Actdel})
                afterAdd[a->objectName()] = a->isEnabled();
        });
        QCOMPARE(enabled, (QMap<QString, bool>{{"ActAdd", true}, {"ActShow", true}, {"ActMod", false},
                                               {"ActCopy", false}, {"Actdel", false}, {"ActRef", true},
                                               {"ActFindAll", true}}));
        QCOMPARE(afterAdd, (QMap<QString, bool>{{"ActMod", true}, {"ActCopy", true}, {"Actdel", true}}));
    }

    void modeTwoTreeFilters()
    {
        Fixture fx;
        AddCatalogueSamples();
        QStringList nodes, tablets;
        int all = 0;
        QString count, stored;
        withBrowser([&](TFrmQmypjk *w) {
            QVERIFY(w->Pane->PLSelf->isVisible());   // a new file shows the tree
            // The picker answer is scripted before ActMode triggers, so mode 2 is chosen, which
            // regroups the tree by dosage form. Pressing 片剂 filters to its ten products, and the
            // count label follows. Pressing the root 剂型 brings back all 30 samples, and the mode
            // is written to the layout file as "2".
            answerPicker(2, true);
            w->ActMode->trigger();
            nodes = treeNodes(*w->Pane);
            QVERIFY(pressNode(*w->Pane, "片剂"));
            tablets = shownNames(*w->Pane);
            count = w->LbCount->text();
            QVERIFY(pressNode(*w->Pane, "剂型"));
            all = w->QryYp->RecordCount();
        });
        QCOMPARE(nodes, (QStringList{"丸剂", "口服溶液剂", "合剂", "散剂", "气雾剂", "溶液剂", "滴丸剂", "灌肠剂",
                                     "片剂", "胶囊剂", "软膏剂", "颗粒剂"}));
        QCOMPARE(tablets, (QStringList{"阿司匹林肠溶片", "复方甘草片", "头孢克肟分散片", "维生素C片", "氯雷他定片",
                                       "硝苯地平控释片", "二甲双胍缓释片", "健胃消食片", "左氧氟沙星片",
                                       "维生素C片(拆零)"}));
        QCOMPARE(count, QStringLiteral("记录条数: 10"));
        QCOMPARE(all, 30);
        QCOMPARE(layoutAttr("QmSpjk.xml", "mode"), QStringLiteral("2"));
    }

    void storedOptions_data()
    {
        QTest::addColumn<Attrs>("attrs");
        QTest::addColumn<bool>("treeShown");
        QTest::addColumn<QString>("cbph");   // "checked caption"
        QTest::addColumn<int>("field");
        // The cbph column is the check state then the caption. A filterField that is no number
        // falls back to 0. A filterField of 4 moves that column to the front, so the first column
        // becomes 品名. A modeshow of 0 hides the tree and disables ActMode along with it.
        QTest::newRow("as designed") << Attrs{} << true << "0 定位模式(&Q)" << 0;
        QTest::newRow("filterField not a number") << Attrs{{"filterField", "x"}} << true << "0 定位模式(&Q)" << 0;
        QTest::newRow("filterField 4") << Attrs{{"filterField", "4"}} << true << "0 定位模式(&Q)" << 4;
        QTest::newRow("filter 1") << Attrs{{"filter", "1"}} << true << "1 过滤模式(&Q)" << 0;
        QTest::newRow("modeshow 0") << Attrs{{"modeshow", "0"}} << false << "0 定位模式(&Q)" << 0;
    }
    void storedOptions()
    {
        QFETCH(Attrs, attrs);
        QFETCH(bool, treeShown);
        QFETCH(QString, cbph);
        QFETCH(int, field);
        Fixture fx;
        AddCatalogueSamples(3);
        // The first, empty session exists only to create QmSpjk.xml, so that setLayoutAttrs has a
        // file to change before the second session reads it.
        withBrowser([](TFrmQmypjk *) {});
        setLayoutAttrs("QmSpjk.xml", attrs);
        bool shown = false, modeEnabled = false;
        QString box, front;
        int index = -1;
        withBrowser([&](TFrmQmypjk *w) {
            shown = w->Pane->PLSelf->isVisible();
            modeEnabled = w->ActMode->isEnabled();
            box = QString::number(w->CBPH->isChecked()) + ' ' + w->CBPH->text();
            index = w->CbField->currentIndex();
            front = w->SgYp->Columns()->Items(0)->Caption();
        });
        QCOMPARE(shown, treeShown);
        QCOMPARE(modeEnabled, treeShown);
        QCOMPARE(box, cbph);
        QCOMPARE(index, field);
        QCOMPARE(front, field == 0 ? QStringLiteral("商品ID") : QStringLiteral("品名"));
    }

    void closingStoresTheOptions()
    {
        Fixture fx;
        AddCatalogueSamples(3);
        withBrowser([&](TFrmQmypjk *w) {
            // Each change made here must survive the close. The click on CBMode is stored as
            // modeshow 0, CBPH as filter 1, the field box as filterField 4. The Fspmc width is
            // checked by reopening the browser.
            w->CBMode->click();
            w->CBPH->click();
            QCOMPARE(w->CBPH->text(), QStringLiteral("过滤模式(&Q)"));
            w->CbField->setCurrentIndex(4);
            w->SgYp->ColumnByFieldName("Fspmc")->setWidth(240);
        });
        QCOMPARE((QStringList{layoutAttr("QmSpjk.xml", "modeshow"), layoutAttr("QmSpjk.xml", "filter"),
                              layoutAttr("QmSpjk.xml", "filterField")}),
                 (QStringList{"0", "1", "4"}));
        int width = 0;
        withBrowser([&](TFrmQmypjk *w) { width = w->SgYp->ColumnByFieldName("Fspmc")->Width(); });
        QCOMPARE(width, 240);
    }

    void splitProductsAreBlue()
    {
        Fixture fx;
        AddCatalogueSamples();
        int blue = 0, plain = 0;
        bool wrong = false;
        withBrowser([&](TFrmQmypjk *w) {
            // Last brings the final rows into view, where the split samples 28 to 30 are. Each
            // visible row is drawn through OnDrawRow; a row whose record number is 0 holds no
            // record and is skipped. Blue text must match Fspid 28 or above exactly, and three
            // blue rows must appear.
            w->QryYp->Last();
            for (int r = 1; r <= w->SgYp->VisibleDataRows(); ++r) {
                const int recNo = w->SgYp->RecNoAtRow(r);
                if (recNo == 0)
                    continue;
                QColor text = Qt::black, back = Qt::white;
                w->SgYp->OnDrawRow(w->SgYp->Columns(), 0, r, text, back);
                const bool split = w->QryYp->FieldByName("Fspid")->ValueAt(recNo).toInt() >= 28;
                wrong |= (text == QColor(Qt::blue)) != split;
                (split ? blue : plain) += 1;
            }
        });
        QVERIFY(!wrong);
        QCOMPARE(blue, 3);
        QVERIFY(plain > 0);
    }

    // Without a default template the list informs and stays on its row; with
    // one it prints the list as it shows.
    void printing_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("preview");
        QTest::newRow("preview without a default") << false << true;
        QTest::newRow("print without a default") << false << false;
        QTest::newRow("print") << true << false;
        QTest::newRow("preview") << true << true;
    }
    void printing()
    {
        QFETCH(bool, withTemplate);
        QFETCH(bool, preview);
        Fixture fx;
        AddCatalogueSamples();
        // Flag 'N' on print id 101 leaves the list without a default template. Both print and
        // preview then only show NoDefaultPrintMessage.
        if (!withTemplate)
            QmExec("update QmPrintMode set Flag='N' where PrintID='101'");
        TFrmQmPrint host;
        const QString pdf = fx.appPath() + "list.pdf";
        // Printing is directed into list.pdf under the fixture's path. The file must exist only
        // after a real print with a template; a preview must open a dialog instead.
        const QmPdfPrinter printer(pdf);
        QmScriptedMessages messages;
        int recNo = 0;
        bool frozen = true, previewed = false;
        withBrowser([&](TFrmQmypjk *w) {
            w->QryYp->SetRecNo(17);
            if (preview && withTemplate)
                OnNextModal([&](QDialog *) { previewed = true; });
            (preview ? w->ActShowPrint : w->ActPrint)->trigger();
            // Whatever path was taken, the list must be back on record 17 with its controls
            // enabled. A print that moved the list or left it frozen fails here.
            recNo = w->QryYp->RecNo();
            frozen = w->QryYp->ControlsDisabled();
        });
        QCOMPARE(messages.texts(), withTemplate ? QStringList() : QStringList{NoDefaultPrintMessage});
        QCOMPARE(recNo, 17);
        QVERIFY(!frozen);
        QCOMPARE(QFile::exists(pdf), withTemplate && !preview);
        QCOMPARE(previewed, withTemplate && preview);
        QCOMPARE(fx.errors, QStringList());
    }

    // The designer's list gets the list as it shows, filtered by the tree.
    void printDesignHandsTheList()
    {
        Fixture fx;
        AddCatalogueSamples();
        TFrmQmPrint host;
        QString listClass;
        int rows = -1;
        withBrowser([&](TFrmQmypjk *w) {
            // Pressing 中成药 filters the list to its ten products. The report data that host
            // collects must hold exactly those ten rows, not all thirty.
            QVERIFY(pressNode(*w->Pane, "中成药"));
            OnNextModal([&](QDialog *d) { listClass = d->metaObject()->className(); });
            w->ActPrintDesign->trigger();
            const QmReportData data = host.GridReportData();
            const QmReportDataSet *list = data.find("商品档案");
            rows = list ? list->rowCount() : -1;
        });
        QCOMPARE(listClass, QStringLiteral("TFrmQmPrintMode"));
        QCOMPARE(rows, 10);
    }

    void findAllStartsOnTheFirstField()
    {
        Fixture fx;
        AddCatalogueSamples(5);
        QString front, dialogClass;
        int index = -1;
        withBrowser([&](TFrmQmypjk *w) {
            w->CbField->setCurrentIndex(4);
            // The field box is moved to 4 and the layout is told so, making 品名 the first column.
            // The hook then shows that ActFindAll returns both to field 0 and 商品ID before its
            // dialog is up.
            w->Pane->Layout().SelectFilterField(4, w->SgYp, w->EdFindText, w->QryYp);
            OnNextModal([&](QDialog *d) {
                dialogClass = d->metaObject()->className();
                index = w->CbField->currentIndex();
                front = w->SgYp->Columns()->Items(0)->Caption();
            });
            w->ActFindAll->trigger();
        });
        QCOMPARE(dialogClass, QStringLiteral("TfrmFindAll"));
        QCOMPARE(index, 0);
        QCOMPARE(front, QStringLiteral("商品ID"));
    }

    void windowAndToolBar()
    {
        Fixture fx;
        AddCatalogueSamples(5);
        QStringList tools;
        QString caption, printMenu, focus, dictText;
        bool toolBarShown = false, maximised = false;
        QString helpShown;
        QString baseDataClass;
        withBrowser([&](TFrmQmypjk *w) {
            caption = w->windowTitle();
            maximised = w->isMaximized();
            toolBarShown = w->ToolBar1->isVisible();
            focus = w->focusWidget() ? w->focusWidget()->objectName() : QString();
            // Actions with an object name are listed with their button's text. The print menu
            // button has a nameless action and is listed by its widget's name, BtnPrintMenu.
            for (QAction *a : w->ToolBar1->actions()) {
                if (a->isSeparator())
                    tools << "|";
                else if (a->objectName().isEmpty())
                    tools << w->ToolBar1->widgetForAction(a)->objectName();
                else
                    tools << a->objectName() + ' ' + static_cast<QToolButton *>(w->ToolBar1->widgetForAction(a))->text();
            }
            for (QAction *a : w->BtnPrintMenu->menu()->actions())
                printMenu += a->text() + ';';
            helpShown = helpTitle(w->EdFindText);
            OnNextModal([&](QDialog *d) { baseDataClass = d->metaObject()->className(); });
            w->ActBaseData->trigger();
        });
        QCOMPARE(caption, QStringLiteral("商品档案"));
        QVERIFY(maximised);
        QVERIFY(toolBarShown);
        QCOMPARE(focus, QStringLiteral("EdFindText"));
        QCOMPARE(tools, (QStringList{"ActAdd 增加(A)", "ActMod 修改(M)", "Actdel 删除(D)", "ActCopy 复制(C)", "|",
                                     "ActRef 刷新(R)", "ActBaseData 字典", "|", "BtnPrintMenu", "ActPrint 打印", "|",
                                     "ActMode 模式(F)", "ActFindAll 过滤(F)", "|", "ActExit 退出(X)"}));
        QCOMPARE(printMenu, QStringLiteral("打印设计;打印预览;打印;"));
        QCOMPARE(helpShown, QStringLiteral("帮助"));
        QCOMPARE(helpRows("108", "商品档案"), 1);
        QCOMPARE(baseDataClass, QStringLiteral("TFrmQmBaseData"));
    }

    void anotherSetUpGivesAnotherBrowser()
    {
        Fixture fx;
        AddCatalogueSamples(5);
        QmScriptedMessages messages;
        TFrmQmPrint host;
        QStringList tools;
        int ownRuns = 0, modals = 0;
        QString caption;
        // The window is created directly so that its own setup is used, and ShowAndFree shows it
        // modally and frees it. The hook is registered before ShowAndFree so that it catches this
        // window.
        auto *form = TFrmQmModal::Create<TFrmOtherBrowser>();
        OnNextModal([&](QDialog *d) {
            auto *w = static_cast<TFrmOtherBrowser *>(d);
            QVERIFY(ActivateWindow(w));
            caption = w->windowTitle();
            for (QAction *a : w->ToolBar1->actions())
                tools << (a->isSeparator() ? "|" : a->objectName().isEmpty() ? w->ToolBar1->widgetForAction(a)->objectName() : a->objectName());
            // Any dialog these open is counted and closed.
            QTimer watch;
            // Every 5 ms the timer rejects and counts any modal dialog other than the browser. A
            // disabled action that still opened an editor or print dialog would show up in modals
            // instead of blocking the test. The connection's context is w, so it goes with the
            // window.
            QObject::connect(&watch, &QTimer::timeout, w, [&] {
                if (auto *m = qobject_cast<QDialog *>(QApplication::activeModalWidget()); m && m != w) {
                    ++modals;
                    m->reject();
                }
            });
            watch.start(5);
            for (QAction *a : {w->ActAdd, w->ActMod, w->ActCopy, w->ActShow, w->Actdel, w->ActPrintDesign,
                               w->ActShowPrint, w->ActPrint})
                a->trigger();
            const QPoint at(60, w->SgYp->TitleHeight() + w->SgYp->DataRowHeight() / 2);
            QTest::mouseClick(w->SgYp->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(w->SgYp->viewport(), Qt::LeftButton, {}, at);
            // The wait gives the timer time to catch a dialog after the last trigger. It is
            // stopped before ActOwn and F1, because those are expected to run, and the help dialog
            // must not be counted or rejected.
            QTest::qWait(80);
            watch.stop();
            w->ActOwn->trigger();
            ownRuns = w->ownRuns;
            QCOMPARE(helpTitle(w->focusWidget() ? w->focusWidget() : w), QStringLiteral("帮助"));
        });
        form->ShowAndFree();
        QCOMPARE(caption, QStringLiteral("缺药登记"));
        QCOMPARE(tools, (QStringList{"ActRef", "ActBaseData", "|", "BtnPrintMenu", "ActMode", "ActFindAll", "ActYpQtdj",
                                     "|", "ActExit"}));
        QCOMPARE(modals, 0);
        QCOMPARE(ownRuns, 1);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(row("select count(*) from QmSpjk"), QVariantList{5});
        QCOMPARE(helpRows("106", "零售缺药登记"), 1);
        // The other setup keeps its layout in its own file, QmSpjkQtDj.xml, and must leave no
        // QmSpjk.xml.bak behind.
        QVERIFY(QFile::exists(XmlPath + "/QmSpjkQtDj.xml"));
        QVERIFY(!QFile::exists(XmlPath + "/QmSpjk.xml.bak"));
    }

    // --- pictures (QM_SHOT_DIR) ---------------------------------------------------------

    void windowPictures()
    {
        // Pictures are only taken when QM_SHOT_DIR is set. With vnBoolPic on, the browser is shot
        // at 1280 by 800 on 中成药 and then back on the root node, followed by a filled add editor
        // and a view.
        if (qEnvironmentVariableIsEmpty("QM_SHOT_DIR"))
            QSKIP("pictures only when QM_SHOT_DIR is set");
        Fixture fx;
        AddCatalogueSamples();
        addUnits();
        vnBoolPic = true;
        withBrowser([&](TFrmQmypjk *w) {
            w->resize(1280, 800);
            QVERIFY(pressNode(*w->Pane, "中成药"));
            QVERIFY(pressNode(*w->Pane, "商品类别"));
            w->QryYp->SetRecNo(4);
            QTest::qWait(50);
            SaveShot(w, "TFrmQmypjk");
            throughEditor(w->ActAdd, [&](TFrmQmYpjkEd *ed) {
                fillRequired(ed, "小儿氨酚黄那敏颗粒", "盒", "6g*10袋");
                input(ed, "EdFsptymc")->setText("小儿氨酚黄那敏");
                input(ed, "EdFLsj")->setText("12.8");
                input(ed, "EdFspcd")->setText("华润三九医药股份有限公司");
                QTest::qWait(30);
                SaveShot(ed, "TFrmQmYpjkEd-Add");
            });
            w->QryYp->SetRecNo(6);
            throughEditor(w->ActShow, [&](TFrmQmYpjkEd *ed) {
                QTest::qWait(30);
                SaveShot(ed, "TFrmQmYpjkEd-Qry");
            });
        });
    }
};

// QTEST_MAIN supplies main and runs the private slots in declaration order. Slots with _data
// functions run once per row.
QTEST_MAIN(TstYpjk)
#include "tst_ypjk.moc"
