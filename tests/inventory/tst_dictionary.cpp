// Dictionaries: the code offered to a new entry, the table-name check, the
// entry dialog's edits, the dictionary window's add, modify, delete and tabs,
// and the picker's answers, driven through the real windows.
#include "KipGrid.h"
#include "QmBaseData.h"
#include "QmBaseDataEd.h"
#include "QmCharacterCode.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmDictionary.h"
#include "QmErrors.h"
#include "QmFind.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTyping.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QtTest>

namespace {
// A program folder whose windows open without the opening animation.
struct Fixture : QmTestFixture
{
    // Clears vnAnimateForm in the constructor, after the QmTestFixture base has been built, so
    // every test that makes a Fixture before showing a window gets that window without its opening
    // animation.
    Fixture() { vnAnimateForm = false; }
};

// One dictionary entry as the tests write it: the code, the name as UTF-8 text, and the value
// stored in FEC.
struct Row
{
    int code;
    const char *desc;
    const char *ec;
};

// Writes every row into table inside one QmTransaction and commits only after the last insert has
// run; FPY and FWB are worked out from the name with GetCharacterCode at 3 and 4, so the stored
// codes match what the entry dialog would compute.
void addRows(const QString &table, std::initializer_list<Row> rows)
{
    QmTransaction tx;
    for (const Row &r : rows) {
        const QString desc = QString::fromUtf8(r.desc);
        // The table name is joined into the statement text, while the five values are bound to the
        // placeholders in column order.
        QmExec(QStringLiteral("insert into ") + table + QStringLiteral("(FCode, FDesc, FPY, FWB, FEC) values(?, ?, ?, ?, ?)"),
               {r.code, desc, GetCharacterCode(desc, 3), GetCharacterCode(desc, 4), QString::fromUtf8(r.ec)});
    }
    tx.commit();
}

// Every row of a dictionary table as "code|name|py|wb|ec", in rowid order.
QStringList dictRows(const QString &table)
{
    QStringList rows;
    // Rowid order keeps rows in the order the test wrote them, so tests can compare by position,
    // for example the modified 瓶 entry checked as rows[1].
    QSqlQuery q = QmExec(QStringLiteral("select FCode, FDesc, FPY, FWB, FEC from ") + table + QStringLiteral(" order by rowid"));
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString()}
                    .join(u'|');
    return rows;
}

// Counts the QmHelp rows whose FCode is pageId and whose FType is title; helpPages expects exactly
// one for each window.
int helpRows(const QString &pageId, const QString &title)
{
    QSqlQuery q = QmExec(QStringLiteral("select count(*) from QmHelp where FCode=? and FType=?"), {pageId, title});
    // Moves onto the single row that count(*) yields before value(0) is read.
    q.next();
    return q.value(0).toInt();
}

// F1 on a window that is up: answers the caption of the help page it opens.
QString pressF1(QDialog *d)
{
    QString shown;
    // The handler is registered before the key press because F1 brings up a modal help window;
    // shown stays empty when no window opens.
    OnNextModal([&](QDialog *help) { shown = help->windowTitle(); });
    // Falls back to the dialog itself when nothing inside it has focus.
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
    return shown;
}

// A click reaches a grid of the active window only.
void activate(QWidget *w)
{
    w->activateWindow();
    // Waits until the window system reports the window active, since mouse clicks on a grid are
    // ignored otherwise.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// The press of a double click selects the row, the second click opens it.
void doubleClickRow(TKipGrid *grid, int row)
{
    // Rows count from 1: y skips the title, then row - 1 data rows, then lands halfway down the
    // row. For example, with a title 20 high and rows 18 high, row 2 gives 20 + 18 + 9 = 47.
    const QPoint at(40, grid->TitleHeight() + grid->DataRowHeight() * (row - 1) + grid->DataRowHeight() / 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Shows the dictionary window and runs act while it is up.
void withDictionaryWindow(const std::function<void(TFrmQmBaseData *)> &act)
{
    // The form is created first so the handler below can cast the next modal window to
    // TFrmQmBaseData.
    auto *form = TFrmQmModal::Create<TFrmQmBaseData>();
    // Registered before ShowAndFree, because ShowAndFree does not return until the window has
    // closed; act therefore runs while the window is up.
    OnNextModal([&](QDialog *d) { act(static_cast<TFrmQmBaseData *>(d)); });
    form->ShowAndFree();
}

// Clicks button on the window and, in the entry dialog it opens, runs fill.
void throughEntryDialog(QPushButton *button, const std::function<void(TFrmQmBaseDataEd *)> &fill)
{
    // The click returns only after the entry dialog closes, which is what lets callers check the
    // dictionary window's query straight after this helper.
    OnNextModal([&](QDialog *d) { fill(static_cast<TFrmQmBaseDataEd *>(d)); });
    button->click();
}

// Shows the picker on table and runs act while it is up; answers ShowFind's answer.
QString pick(const QString &table, const QString &current, const QString &mode,
             const std::function<void(TFrmQmFind *)> &act)
{
    OnNextModal([&](QDialog *d) { act(static_cast<TFrmQmFind *>(d)); });
    // Modes used here are empty, which answers the picked name, or "GetID", which answers
    // "code&*&name"; the current value comes back when nothing is picked.
    return ShowFind(table, current, mode);
}

void sampleSuppliers()
{
    // Codes 1 to 7 in this order; pickerAnswers relies on 国药 being the first row, 九州通 the second,
    // 华润 at code 3, 上海 at code 4 and 南京 at code 7. Codes 3 and 6 have no FEC value.
    addRows(QStringLiteral("QmGys"), {{1, "国药控股广州有限公司", "GK"},
                                      {2, "九州通医药集团股份有限公司", "JZT"},
                                      {3, "华润医药商业集团有限公司", ""},
                                      {4, "上海医药分销控股有限公司", "SY"},
                                      {5, "广州医药股份有限公司", "GY"},
                                      {6, "重庆医药（集团）股份有限公司", ""},
                                      {7, "南京医药股份有限公司", "NY"}});
}
} // namespace

// Every test builds its own Fixture, so no rows or layouts carry over from one test to the next.
class TstDictionary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- logic ----------------------------------------------------------------

    void nextCode_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("next");
        // An empty table starts the codes at 1.
        QTest::newRow("empty table") << QList<int>{} << 1;
        // The next code is the largest plus one, whatever order the codes were inserted in: 3, 17,
        // 5 gives 18.
        QTest::newRow("largest 17") << QList<int>{3, 17, 5} << 18;
        QTest::newRow("one row") << QList<int>{1} << 2;
        // Rules out "last inserted plus one": 40 then 2 gives 41, not 3.
        QTest::newRow("largest not last") << QList<int>{40, 2} << 41;
    }
    void nextCode()
    {
        QFETCH(QList<int>, codes);
        QFETCH(int, next);
        Fixture fx;
        // Each code is inserted with the same name, so only FCode decides the answer.
        for (int c : codes)
            QmExec(QStringLiteral("insert into QmJldw(FCode, FDesc) values(?, ?)"), {c, QStringLiteral("盒")});
        QCOMPARE(NextDictCode(QStringLiteral("QmJldw")), next);
    }

    void tableNameCheck_data()
    {
        QTest::addColumn<QString>("name");
        // An empty answer means the name must be refused.
        QTest::addColumn<QString>("answer");   // empty: refused
        QTest::newRow("first") << "QmYp" << "QmYp";
        QTest::newRow("last") << "Qmzlzk" << "Qmzlzk";
        // Accepted names come back in the dictionary's own letter case, so qmgys is answered as
        // QmGys.
        QTest::newRow("letter case of the caller") << "qmgys" << "QmGys";
        QTest::newRow("a table that is no dictionary") << "QmUser" << "";
        // Only an exact dictionary name passes, so SQL text after a valid name, a leading blank or
        // an empty name is refused.
        QTest::newRow("SQL after a name") << "QmYp where 1=0; delete from QmYp" << "";
        QTest::newRow("blank around a name") << " QmYp" << "";
        QTest::newRow("empty") << "" << "";
    }
    void tableNameCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        Fixture fx;
        if (answer.isEmpty()) {
            // All three entry points refuse a bad name with EQmError.
            QVERIFY_THROWS_EXCEPTION(EQmError, CheckDictTableName(name));
            QVERIFY_THROWS_EXCEPTION(EQmError, NextDictCode(name));
            QVERIFY_THROWS_EXCEPTION(EQmError, ShowFind(name, QStringLiteral("当前"), QString()));
            // ShowFind throws before any modal window comes up, so none is left open.
            QVERIFY(!QApplication::activeModalWidget());
        } else {
            QCOMPARE(CheckDictTableName(name), answer);
        }
    }

    // --- entry dialog -----------------------------------------------------------

    void confirmNeedsCodeAndName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        // The button needs both a code and a name that is not all blanks; blanks around a real
        // name, as in " 支 ", still count as a name.
        QTest::newRow("both") << "12" << "盒" << true;
        QTest::newRow("code, no name") << "12" << "" << false;
        QTest::newRow("code, blank name") << "12" << "   " << false;
        QTest::newRow("name, no code") << "" << "盒" << false;
        QTest::newRow("neither") << "" << "" << false;
        QTest::newRow("name with blanks around") << "7" << " 支 " << true;
    }
    void confirmNeedsCodeAndName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        Fixture fx;
        // The dialog is created but never shown; the unique_ptr deletes it when the test ends.
        std::unique_ptr<TFrmQmBaseDataEd> ed(TFrmQmModal::Create<TFrmQmBaseDataEd>());
        // With both boxes empty, confirming is off from the start.
        QVERIFY(!ed->BtnAdd->isEnabled());
        // Setting text directly, without keystrokes, must also enable the button, so enabling
        // follows text changes rather than only typing.
        ed->EdCode->setText(QStringLiteral("1"));
        ed->EdDesc->setText(QStringLiteral("瓶"));
        QVERIFY(ed->BtnAdd->isEnabled());
        // Ctrl+A then Delete empties the code by keys before the row's code is typed.
        QTest::keyClick(ed->EdCode, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ed->EdCode, Qt::Key_Delete);
        TypeByKeys(ed->EdCode, code);
        ed->EdDesc->clear();
        TypeByKeys(ed->EdDesc, name);
        QCOMPARE(ed->BtnAdd->isEnabled(), enabled);
        // BtnAdd is the default button, so Return anywhere in the dialog confirms.
        QVERIFY(ed->BtnAdd->isDefault());
    }

    void nameFillsHiddenCodes()
    {
        Fixture fx;
        std::unique_ptr<TFrmQmBaseDataEd> ed(TFrmQmModal::Create<TFrmQmBaseDataEd>());
        // The pinyin and wubi boxes and their labels stay hidden, yet they are still filled from
        // the name.
        QVERIFY(ed->EdPy->isHidden() && ed->EdWB->isHidden() && ed->LbPy->isHidden() && ed->LbWB->isHidden());
        TypeByKeys(ed->EdDesc, QStringLiteral("阿莫西林"));
        QCOMPARE(ed->EdPy->text(), QStringLiteral("AMXL"));
        QCOMPARE(ed->EdWB->text(), QStringLiteral("BASS"));
        ed->EdDesc->clear();
        // Clearing the name clears both codes as well.
        QCOMPARE(ed->EdPy->text(), QString());
        QCOMPARE(ed->EdWB->text(), QString());
        // Computed from the name as typed, blanks inside kept.
        ed->EdDesc->setText(QStringLiteral("  维C 片"));
        // Leading blanks give nothing, the blank inside is kept and the Latin C passes through: "
        // 维C 片" gives "WC P".
        QCOMPARE(ed->EdPy->text(), QStringLiteral("WC P"));
        ed->EdDesc->setText(QStringLiteral("   "));
        // A name of blanks alone gives an empty code.
        QCOMPARE(ed->EdPy->text(), QString());
    }

    void codeTakesDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QString>("code");
        QTest::newRow("digits") << "123" << "" << 0 << "123";
        // Only ASCII digits are kept: "1a-2 b3" leaves 123.
        QTest::newRow("letters and signs dropped") << "1a-2 b3" << "" << 0 << "123";
        // A full-width digit counts as no digit, so only the 2 remains.
        QTest::newRow("full-width digits dropped") << "１2" << "" << 0 << "2";
        // At most five digits are taken: 1234567 stops at 12345.
        QTest::newRow("five at most") << "1234567" << "" << 0 << "12345";
        QTest::newRow("backspace works") << "123" << "" << 1 << "12";
        QTest::newRow("pasted digits") << "" << "4521" << 0 << "4521";
        // Pasted text holding a letter is refused as a whole, leaving the typed 9 as it was.
        QTest::newRow("pasted text with a letter refused") << "9" << "12x" << 0 << "9";
    }
    void codeTakesDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(int, backspaces);
        QFETCH(QString, code);
        Fixture fx;
        std::unique_ptr<TFrmQmBaseDataEd> ed(TFrmQmModal::Create<TFrmQmBaseDataEd>());
        TypeByKeys(ed->EdCode, typed);
        // The clipboard is written only for rows that paste, so typed-only rows never touch it.
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            ed->EdCode->paste();
        }
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(ed->EdCode, Qt::Key_Backspace);
        QCOMPARE(ed->EdCode->text(), code);
    }

    // --- dictionary window ------------------------------------------------------

    void addProposesTheNextCode_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("proposed");
        // With an empty table the proposed code is 1.
        QTest::newRow("empty table") << false << "1";
        // With codes 17 and 3 present, the proposed code is 18.
        QTest::newRow("largest code 17") << true << "18";
    }
    void addProposesTheNextCode()
    {
        QFETCH(bool, filled);
        QFETCH(QString, proposed);
        Fixture fx;
        // 17 is inserted before 3, so the proposal cannot come from the last row.
        if (filled)
            addRows(QStringLiteral("QmYp"), {{17, "西药", "XY"}, {3, "中成药", ""}});
        // Taken before the window opens, so the check at the end can require exactly one appended
        // row.
        const QStringList before = dictRows(QStringLiteral("QmYp"));
        QString shownCode, caption, button;
        bool nameFocused = false;
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            throughEntryDialog(w->BtnAdd, [&](TFrmQmBaseDataEd *ed) {
                // The proposed code, caption, button text and focus are read before anything is
                // typed.
                shownCode = ed->EdCode->text();
                caption = ed->windowTitle();
                button = ed->BtnAdd->text();
                nameFocused = ed->focusWidget() == ed->EdDesc;
                TypeByKeys(ed->EdDesc, QStringLiteral("医疗器械"));
                TypeByKeys(ed->EdEC, QStringLiteral("QX"));
                // Return in the FEC box confirms through the default button.
                QTest::keyClick(ed->EdEC, Qt::Key_Return);   // the default button
            });
            // After the dialog closes, the query's current record is the new entry.
            QCOMPARE(w->QryBaseData->FieldByName("FDesc")->AsString(), QStringLiteral("医疗器械"));
        });
        QCOMPARE(shownCode, proposed);
        QCOMPARE(caption, QStringLiteral("数据字典-增加"));
        QCOMPARE(button, QStringLiteral("确认"));
        QVERIFY(nameFocused);
        // The new row is appended with the proposed code, the computed YLQX pinyin, the wubi code
        // and the typed QX.
        QCOMPARE(dictRows(QStringLiteral("QmYp")),
                 before + QStringList{proposed + QStringLiteral("|医疗器械|YLQX|") + GetCharacterCode("医疗器械", 4) + "|QX"});
    }

    // The count under the list follows every entry added and deleted.
    void countFollowsAddAndDelete()
    {
        Fixture fx;
        QmScriptedMessages messages;
        // Answers Yes to the delete confirmation that BtnDel raises.
        messages.answer(IdYes);
        QStringList counts;
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            counts << w->Lbcount->text();
            // Two entries are added, then one is deleted, so the counts run 0, 1, 2 and back to 1.
            for (const QString name : {QStringLiteral("西药"), QStringLiteral("中成药")}) {
                throughEntryDialog(w->BtnAdd, [&](TFrmQmBaseDataEd *ed) {
                    TypeByKeys(ed->EdDesc, name);
                    QTest::keyClick(ed->EdDesc, Qt::Key_Return);
                });
                counts << w->Lbcount->text();
            }
            SaveShot(w, "TFrmQmBaseData-added");
            w->BtnDel->click();
            counts << w->Lbcount->text();
        });
        QCOMPARE(counts, (QStringList{"记录:0", "记录:1", "记录:2", "记录:1"}));
        QCOMPARE(dictRows(QStringLiteral("QmYp")).size(), 1);
    }

    // A long name keeps its whole codes, as the product editor stores them.
    void longNameKeepsWholeCodes()
    {
        Fixture fx;
        const QString name = QStringLiteral("国药控股广州医药有限公司中药饮片分公司");
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            activate(w);
            // The tab is clicked with the mouse, which needs the window active; tab 6 is 供应商,
            // stored in QmGys.
            QTest::mouseClick(w->TabBaseData, Qt::LeftButton, {}, w->TabBaseData->tabRect(6).center());
            QCOMPARE(w->CurrentTable(), QStringLiteral("QmGys"));
            throughEntryDialog(w->BtnAdd, [&](TFrmQmBaseDataEd *ed) {
                TypeByKeys(ed->EdDesc, name);
                QTest::keyClick(ed->EdDesc, Qt::Key_Return);
            });
        });
        const QStringList rows = dictRows(QStringLiteral("QmGys"));
        QCOMPARE(rows.size(), 1);
        // The pinyin code keeps all 19 letters, one for each character of the 19-character name,
        // with no cut at any length.
        QCOMPARE(rows[0].section(u'|', 2, 2), QStringLiteral("GYKGGZYYYXGSZYYPFGS"));
        QCOMPARE(rows[0].section(u'|', 3, 3), GetCharacterCode(name, 4));
        // The wubi code is as long as the name, one letter per character.
        QCOMPARE(rows[0].section(u'|', 3, 3).size(), name.size());
    }

    // A refused write shows the database's message; the window stays open and
    // the table as it was.
    void failedAddReachesTheErrorBox()
    {
        Fixture fx;
        // One existing row lets the test check that the table is left exactly as it was.
        addRows(QStringLiteral("QmJsfs"), {{1, "现金", "XJ"}});
        // The trigger makes every insert into QmJsfs fail with its own message, standing for any
        // write the database refuses.
        QmExec("create trigger NoNewSettlement before insert on QmJsfs begin select raise(abort, '结算方式已锁定'); end");
        bool stillOpen = false;
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            // Tab 9 is 结算方式, stored in QmJsfs.
            w->TabBaseData->setCurrentIndex(9);
            throughEntryDialog(w->BtnAdd, [&](TFrmQmBaseDataEd *ed) {
                TypeByKeys(ed->EdDesc, QStringLiteral("医保卡"));
                ed->BtnAdd->click();
            });
            stillOpen = w->isVisible();
        });
        QVERIFY(stillOpen);
        // fx.errors collects the messages that reach the error box; exactly one is expected,
        // carrying the trigger's text.
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY2(fx.errors.value(0).contains(QStringLiteral("结算方式已锁定")), qPrintable(fx.errors.value(0)));
        QCOMPARE(dictRows(QStringLiteral("QmJsfs")), QStringList{"1|现金|XJ|" + GetCharacterCode("现金", 4) + "|XJ"});
    }

    void addCancelledWritesNothing()
    {
        Fixture fx;
        addRows(QStringLiteral("QmYp"), {{1, "西药", ""}});
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            throughEntryDialog(w->BtnAdd, [&](TFrmQmBaseDataEd *ed) {
                TypeByKeys(ed->EdDesc, QStringLiteral("中药饮片"));
                // Escape closes the entry dialog without writing.
                QTest::keyClick(ed->EdDesc, Qt::Key_Escape);
            });
            // The window's list still holds only the one row.
            QCOMPARE(w->QryBaseData->RecordCount(), 1);
        });
        QCOMPARE(dictRows(QStringLiteral("QmYp")).size(), 1);
    }

    void modifyWritesTheRowCodeIncluded()
    {
        Fixture fx;
        addRows(QStringLiteral("QmJldw"), {{1, "盒", "H"}, {2, "瓶", "P"}, {3, "支", "Z"}});
        QStringList shown;
        QString caption, button;
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            // Tab 4 is 计量单位, stored in QmJldw.
            w->TabBaseData->setCurrentIndex(4);
            QCOMPARE(w->CurrentTable(), QStringLiteral("QmJldw"));
            // Record numbers count from 1, so 2 selects 瓶.
            w->QryBaseData->SetRecNo(2);
            throughEntryDialog(w->BtnMod, [&](TFrmQmBaseDataEd *ed) {
                // The modify dialog opens filled from the selected row, with every stored code
                // shown.
                shown = QStringList{ed->EdCode->text(), ed->EdDesc->text(), ed->EdPy->text(), ed->EdWB->text(),
                                    ed->EdEC->text()};
                caption = ed->windowTitle();
                button = ed->BtnAdd->text();
                // The code can be changed as well as the name; the row is written under code 20.
                ed->EdCode->setText(QStringLiteral("20"));
                ed->EdDesc->setText(QStringLiteral("瓶装"));
                ed->BtnAdd->click();
            });
        });
        QCOMPARE(shown, (QStringList{"2", "瓶", "P", GetCharacterCode("瓶", 4), "P"}));
        QCOMPARE(caption, QStringLiteral("数据字典-修改"));
        QCOMPARE(button, QStringLiteral("修改"));
        const QStringList rows = dictRows(QStringLiteral("QmJldw"));
        QCOMPARE(rows.size(), 3);
        // With the name changed, the pinyin and wubi codes are worked out again (瓶装 gives PZ),
        // while FEC keeps its P.
        QCOMPARE(rows[1], QStringLiteral("20|瓶装|PZ|%1|P").arg(GetCharacterCode("瓶装", 4)));
        // The rows before and after the edited one are left untouched.
        QVERIFY(rows[0].startsWith("1|盒|") && rows[2].startsWith("3|支|"));
    }

    // The stored codes stand until the name changes.
    void modifyKeepsStoredCodesOfAnUnchangedName()
    {
        Fixture fx;
        // Inserted directly with codes that differ from the computed ones, so any recomputation
        // would show in the stored row.
        QmExec("insert into QmYl(FCode, FDesc, FPY, FWB, FEC) values(1, '抗生素类', 'KSSL-old', 'RTGO', 'K')");
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            // Tab 1 is 药理分类, stored in QmYl.
            w->TabBaseData->setCurrentIndex(1);
            throughEntryDialog(w->BtnMod, [&](TFrmQmBaseDataEd *ed) {
                ed->EdEC->setText(QStringLiteral("KS"));
                ed->BtnAdd->click();
            });
        });
        // Only FEC changes; the unchanged name keeps KSSL-old and RTGO.
        QCOMPARE(dictRows(QStringLiteral("QmYl")), QStringList{"1|抗生素类|KSSL-old|RTGO|KS"});
    }

    void doubleClickModifies()
    {
        Fixture fx;

        // Two rows, so the double click on row 2 must reach the second entry rather than the
        // current first one.
        addRows(QStringLiteral("QmYp"), {{1, "西药", ""}, {2, "中成药", ""}});
        QString shownName;
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            activate(w);
            // Replaces the entry dialog's usual fill step with a read of the name it shows.
            OnNextModal([&](QDialog *d) { shownName = static_cast<TFrmQmBaseDataEd *>(d)->EdDesc->text(); });
            doubleClickRow(w->GridBaseData, 2);
        });
        QCOMPARE(shownName, QStringLiteral("中成药"));
    }

    void emptyListOffersNoModifyOrDelete()
    {
        Fixture fx;
        QmScriptedMessages messages;
        bool dialogShown = false;
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            // dialogShown is set only for a modal window other than the dictionary window itself.
            OnNextModal([&](QDialog *d) { dialogShown = d != w; }, 3);
            w->BtnMod->click();
            w->BtnDel->click();
            // Gives any queued dialog a moment to come up before the window closes.
            QTest::qWait(30);
        });
        QVERIFY(!dialogShown);
        // No confirmation either: on an empty list, delete asks nothing.
        QVERIFY(messages.shown.isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // No keeps both rows; Yes deletes the last row, 中成药.
        QTest::newRow("no") << IdNo << QStringList{"西药", "中成药"};
        QTest::newRow("yes") << IdYes << QStringList{"西药"};
    }
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        Fixture fx;
        addRows(QStringLiteral("QmYp"), {{1, "西药", ""}, {2, "中成药", ""}});
        // An entry a product still names is deleted all the same.
        QmExec("insert into QmSpjk(Fspid, Fspmc, FSplb) values(1, '六味地黄丸', '中成药')");
        QmScriptedMessages messages;
        messages.answer(answer);
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            // Moves to the last row so the deletion targets 中成药.
            w->QryBaseData->Last();
            w->BtnDel->click();
        });
        QCOMPARE(messages.texts(), QStringList{"确认要删除吗？"});
        // The confirmation offers Yes and No buttons.
        QCOMPARE(messages.shown.value(0).buttons, QmMsgButtons::YesNo);
        QStringList names;
        for (const QString &r : dictRows(QStringLiteral("QmYp")))
            names << r.section(u'|', 1, 1);
        QCOMPARE(names, left);
    }

    void eachTabLoadsItsTable_data()
    {
        QTest::addColumn<int>("index");
        // One data row for each dictionary table, tagged with its name.
        for (int i = 0; i < DictTableNames.size(); ++i)
            QTest::addRow("%s", qPrintable(DictTableNames[i])) << i;
    }
    void eachTabLoadsItsTable()
    {
        QFETCH(int, index);
        Fixture fx;
        // Table i holds i + 1 rows named after it.
        QmTransaction tx;
        // Table t gets t + 1 rows named after the table plus 1 to t + 1, so each tab shows a
        // distinct count and first name.
        for (int t = 0; t < DictTableNames.size(); ++t) {
            for (int r = 0; r <= t; ++r)
                QmExec(QStringLiteral("insert into ") + DictTableNames[t] + QStringLiteral("(FCode, FDesc) values(?, ?)"),
                       {r + 1, QString(DictTableNames[t] + QString::number(r + 1))});
        }
        tx.commit();
        QString firstCount, tabText, loadedName, loadedCount;
        int tabs = 0;
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            firstCount = w->Lbcount->text();
            tabs = w->TabBaseData->count();
            tabText = w->TabBaseData->tabText(index);
            w->TabBaseData->setCurrentIndex(index);
            loadedName = w->QryBaseData->FieldByName("FDesc")->AsString();
            loadedCount = w->Lbcount->text();
        });
        QCOMPARE(tabs, 12);
        // The window opens on the first table, which holds one row.
        QCOMPARE(firstCount, QStringLiteral("记录:1"));
        QCOMPARE(tabText, DictTableCaptions().at(index));
        // The first row loaded is the one named after the table with 1.
        QCOMPARE(loadedName, DictTableNames[index] + QStringLiteral("1"));
        QCOMPARE(loadedCount, QStringLiteral("记录:%1").arg(index + 1));
    }

    void tabCaptions()
    {
        // Captions come in tab order; the indexes used in other tests follow from this list: 1
        // 药理分类, 4 计量单位, 6 供应商, 9 结算方式.
        QCOMPARE(DictTableCaptions(),
                 (QStringList{"药品分类", "药理分类", "货位", "剂型", "计量单位", "批准文号", "供应商", "生产企业",
                              "报损原因", "结算方式", "礼品兑换", "质量状况"}));
    }

    void helpPages()
    {
        Fixture fx;
        QString windowHelp, pickerHelp;
        // F1 is pressed in the dictionary window and in the picker, each while it is up.
        withDictionaryWindow([&](TFrmQmBaseData *w) { windowHelp = pressF1(w); });
        pick(QStringLiteral("QmYp"), QString(), QString(), [&](TFrmQmFind *f) { pickerHelp = pressF1(f); });
        QCOMPARE(windowHelp, QStringLiteral("帮助"));
        QCOMPARE(pickerHelp, QStringLiteral("帮助"));
        // Each window has a help page row in QmHelp: 117 for the dictionary and 104 for the
        // picker.
        QCOMPARE(helpRows("117", "数据字典"), 1);
        QCOMPARE(helpRows("104", "查找基础资料"), 1);
    }

    // --- picker -----------------------------------------------------------------

    void pickerAnswers_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("mode");
        // A verb, optionally followed by a blank and a text, for example "locate HRYY".
        QTest::addColumn<QString>("action");   // what the user does, see pickerAnswers
        QTest::addColumn<QString>("answer");
        // Cancelling or Esc answers the current value unchanged.
        QTest::newRow("cancel") << true << "" << "cancel" << "当前供应商";
        QTest::newRow("Esc") << true << "" << "Esc" << "当前供应商";
        // Confirming on an empty list also answers the current value.
        QTest::newRow("confirm on an empty list") << false << "" << "ok" << "当前供应商";
        QTest::newRow("confirm the first entry") << true << "" << "ok" << "国药控股广州有限公司";
        // With GetID the answer is the code and the name joined by &*&.
        QTest::newRow("GetID") << true << "GetID" << "ok" << "1&*&国药控股广州有限公司";
        QTest::newRow("locate by name") << true << "" << "locate 九州" << "九州通医药集团股份有限公司";
        QTest::newRow("locate by pinyin code") << true << "GetID" << "locate HRYY" << "3&*&华润医药商业集团有限公司";
        // A locate that finds nothing leaves the first row selected, and that row is answered.
        QTest::newRow("no match keeps the row") << true << "" << "locate 不存在" << "国药控股广州有限公司";
        QTest::newRow("filter") << true << "GetID" << "filter 南京" << "7&*&南京医药股份有限公司";
        // A filter that leaves no rows answers the current value.
        QTest::newRow("filter matching nothing") << true << "" << "filter 不存在" << "当前供应商";
        QTest::newRow("double click") << true << "" << "dclick" << "九州通医药集团股份有限公司";
        QTest::newRow("Down and Enter on the list") << true << "" << "enter" << "九州通医药集团股份有限公司";
        // Letters typed into the code field leave the first row, since the field takes digits
        // only.
        QTest::newRow("letters against the code") << true << "" << "code abc" << "国药控股广州有限公司";
        QTest::newRow("a code") << true << "GetID" << "code 4" << "4&*&上海医药分销控股有限公司";
    }
    void pickerAnswers()
    {
        QFETCH(bool, filled);
        QFETCH(QString, mode);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        Fixture fx;
        if (filled)
            sampleSuppliers();
        QmScriptedMessages messages;
        // The verb is the text before the first blank; section(u' ', 1) keeps everything after it,
        // blanks included.
        const QString verb = action.section(u' ', 0, 0);
        const QString text = action.section(u' ', 1);
        const QString got = pick(QStringLiteral("QmGys"), QStringLiteral("当前供应商"), mode, [&](TFrmQmFind *f) {
            if (verb == "cancel") {
                f->BtnCancel->click();
            } else if (verb == "Esc") {
                QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_Escape);
            } else if (verb == "ok") {
                f->BtnOk->click();
            } else if (verb == "enter") {
                activate(f);
                QTest::keyClick(f->SGData, Qt::Key_Down);
                QTest::keyClick(f->SGData, Qt::Key_Return);
            } else if (verb == "dclick") {
                activate(f);
                doubleClickRow(f->SGData, 2);
            } else {
                // The find box on 名称 (the combo's second entry), 拼音码 or 编号.
                if (verb == "locate" || verb == "filter") {
                    // Text starting with an ASCII character looks in 拼音码 (two Downs), any other
                    // looks in 名称 (one Down); "code" presses none and stays on 编号. Example: "HRYY"
                    // gives 2, "九州" gives 1.
                    const int field = text.at(0).unicode() < 0x80 ? 2 : 1;
                    for (int i = 0; i < field; ++i)
                        QTest::keyClick(f->Cbfield, Qt::Key_Down);
                }
                if (verb == "filter")
                    f->CBPH->click();
                TypeByKeys(f->edfindtext, text);
                // Confirms whichever row the locate or filter left current.
                f->BtnOk->click();
            }
        });
        QCOMPARE(got, answer);
        // No message box comes up in any of these cases.
        QCOMPARE(messages.texts(), QStringList());
    }

    void pickerShowsTheDictionaryColumns()
    {
        Fixture fx;
        sampleSuppliers();
        QStringList captions, combo;
        bool gridActive = false, readOnly = false;
        TAlignment codeAlign = taLeftJustify;
        QString modeCaption;
        // An empty current value and mode: the checks run inside the picker while it is up.
        pick(QStringLiteral("QmGys"), QString(), QString(), [&](TFrmQmFind *f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("查找"));
            for (int i = 0; i < f->SGData->Columns()->Count(); ++i)
                captions << f->SGData->Columns()->Items(i)->Caption();
            for (int i = 0; i < f->Cbfield->count(); ++i)
                combo << f->Cbfield->itemText(i);
            // Reads how the code column's cells are aligned; it is expected centred.
            codeAlign = f->SGData->Columns()->Items(0)->BodyAlign();
            // The grid holds focus on opening, so arrow keys and Return work on the list at once.
            gridActive = f->focusWidget() == f->SGData;
            readOnly = f->SGData->ReadOnly();
            QCOMPARE(f->CBPH->text(), QStringLiteral("定位模式"));
            // One click turns 定位模式 into 过滤模式.
            f->CBPH->click();
            modeCaption = f->CBPH->text();
            QVERIFY(f->BtnOk->isDefault());
            QCOMPARE(f->BtnOk->text(), QStringLiteral("确认"));
            QCOMPARE(f->BtnCancel->text(), QStringLiteral("取消"));
        });
        // The grid's captions and the find box's fields list the same five columns in the same
        // order.
        const QStringList expected{"编号", "名称", "拼音码", "五笔码", "易记码"};
        QCOMPARE(captions, expected);
        QCOMPARE(combo, expected);
        QCOMPARE(codeAlign, taCenter);
        QVERIFY(gridActive);
        QVERIFY(readOnly);
        QCOMPARE(modeCaption, QStringLiteral("过滤模式"));
    }

    void pickerKeepsColumnWidths_data()
    {
        // reopened is the width the second picker shows for column 1.
        QTest::addColumn<bool>("saving");
        QTest::addColumn<int>("reopened");
        QTest::newRow("layouts saved") << true << 333;
        QTest::newRow("layouts not saved: the shipped width") << false << 260;
    }
    void pickerKeepsColumnWidths()
    {
        QFETCH(bool, saving);
        QFETCH(int, reopened);
        Fixture fx;
        // SaveGridLayouts decides whether the width set in one picker is stored.
        SaveGridLayouts = saving;
        pick(QStringLiteral("QmYp"), QString(), QString(),
             [&](TFrmQmFind *f) { f->SGData->Columns()->Items(1)->setWidth(333); });
        int width = 0;
        pick(QStringLiteral("QmJldw"), QString(), QString(),
             [&](TFrmQmFind *f) { width = f->SGData->Columns()->Items(1)->Width(); });
        QCOMPARE(width, reopened);
        // The layout file exists whether widths are saved or not.
        QVERIFY(QFile::exists(XmlPath + QStringLiteral("/BaseData.xml")));
    }

    // The picker's layout failures reach the caller (its guarded handler shows
    // them); the picker is gone.
    void unreadableLayoutReachesTheCaller()
    {
        Fixture fx;
        // A folder in its place: no user can read it. (A damaged file is made again.)
        QFile::remove(XmlPath + QStringLiteral("/BaseData.xml"));
        // A directory now sits at the layout file's path, so the layout cannot be read.
        QVERIFY(QDir().mkpath(XmlPath + QStringLiteral("/BaseData.xml")));
        // The failure leaves ShowFind as an EQmBase exception instead of a message box.
        QVERIFY_THROWS_EXCEPTION(EQmBase, ShowFind(QStringLiteral("QmYp"), QStringLiteral("西药"), QString()));
        QVERIFY(!QApplication::activeModalWidget());
        const QWidgetList windows = QApplication::topLevelWidgets();
        // No picker is left among the top-level widgets after the failure.
        QVERIFY(std::none_of(windows.cbegin(), windows.cend(), [](QWidget *w) { return qobject_cast<TFrmQmFind *>(w); }));
    }

    // --- pictures (QM_SHOT_DIR) -------------------------------------------------

    void windowPictures()
    {
        // Pictures are made only when QM_SHOT_DIR names a folder; otherwise the test is skipped.
        if (qEnvironmentVariableIsEmpty("QM_SHOT_DIR"))
            QSKIP("pictures only when QM_SHOT_DIR is set");
        Fixture fx;
        sampleSuppliers();
        // Eight rows fill the list enough to show scrolling and the FEC column with and without
        // values.
        addRows(QStringLiteral("QmYp"), {{1, "西药", "XY"},
                                         {2, "中成药", "ZCY"},
                                         {3, "中药饮片", "YP"},
                                         {4, "医疗器械", "QX"},
                                         {5, "保健食品", "BJ"},
                                         {6, "消毒用品", ""},
                                         {7, "化妆品", ""},
                                         {8, "计生用品", ""}});
        withDictionaryWindow([&](TFrmQmBaseData *w) {
            SaveShot(w, "TFrmQmBaseData");
            // Tab 6 is 供应商; its second row is selected before the picture.
            w->TabBaseData->setCurrentIndex(6);
            w->QryBaseData->SetRecNo(2);
            SaveShot(w, "TFrmQmBaseData-suppliers");
            throughEntryDialog(w->BtnMod, [&](TFrmQmBaseDataEd *ed) { SaveShot(ed, "TFrmQmBaseDataEd"); });
        });
        pick(QStringLiteral("QmGys"), QString(), QString(), [&](TFrmQmFind *f) {
            // One Down selects 名称 before the search text is typed.
            QTest::keyClick(f->Cbfield, Qt::Key_Down);
            TypeByKeys(f->edfindtext, QStringLiteral("医药"));
            SaveShot(f, "TFrmQmFind");
        });
    }
};

QTEST_MAIN(TstDictionary)
#include "tst_dictionary.moc"
