// The shortage register's windows driven through their widgets: the quantity
// dialog, the product browser that opens it, and the list of what was
// registered, with scripted message boxes.
#include "KipEdits.h"
#include "KipGrid.h"
#include "QmCatalogueSamples.h"
#include "QmCatalogueTestKit.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLog.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmYpQyDjEd.h"
#include "QmYpjk.h"
#include "QmypQtDj.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using Attrs = QMap<QString, QString>;

namespace {

struct Fixture : QmTestFixture
{
    Fixture() { vnAnimateForm = false; }
};

QString registerRows()
{
    QString s;
    QSqlQuery q = QmExec("select FSpid, FSL from T3_YpQyDj order by FSpid");
    while (q.next())
        s += q.value(0).toString() + u'=' + q.value(1).toString() + u';';
    return s;
}

int helpRows(const QString &pageId, const QString &title)
{
    return row("select count(*) from QmHelp where FCode=? and FType=?", {pageId, title}).value(0).toInt();
}

// F1 in the window; the help window that opens is closed.
void pressHelp(QWidget *w)
{
    OnNextModal([](QDialog *) {});
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F1);
}

// Shows the browser as the main window does and runs act while it is up.
void withBrowser(const std::function<void(TFrmQmypQtDj *)> &act)
{
    OnNextModal([&](QDialog *d) { act(static_cast<TFrmQmypQtDj *>(d)); });
    ShowYpQtdj();
}

// Runs fill in the quantity dialog that trigger opens; the dialog's state
// when fill has run is answered (still open after a failed registration).
struct DialogSeen
{
    bool opened = false;
    bool stillOpen = false;
    QString productId;
};
DialogSeen throughDialog(const std::function<void()> &trigger, const std::function<void(TFrmQmYpQyDjEd *)> &fill)
{
    DialogSeen seen;
    OnNextModal([&](QDialog *d) {
        auto *ed = qobject_cast<TFrmQmYpQyDjEd *>(d);
        if (!ed)
            return;
        seen.opened = true;
        seen.productId = ShortageProductId;
        fill(ed);
        seen.stillOpen = ed->isVisible();
    }, 20);
    trigger();
    QTest::qWait(20);
    return seen;
}

} // namespace

class TstShortageWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // --- quantity dialog -----------------------------------------------------------------

    // The dialog opens with 1 selected in the quantity, so typing replaces it,
    // and Enter registers.
    void dialogEnterRegisters_data()
    {
        QTest::addColumn<QString>("typed");   // "" keeps the 1
        QTest::addColumn<QString>("after");
        QTest::newRow("as opened") << "" << "5=1;";
        QTest::newRow("typed over") << "12" << "5=12;";
    }
    void dialogEnterRegisters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        Fixture fx;
        QmScriptedMessages msgs;
        QString focus, selected, caption, button;
        bool isDefault = false;
        const DialogSeen seen = throughDialog([] { ShowYpQyDjEd("5"); }, [&](TFrmQmYpQyDjEd *ed) {
            caption = ed->windowTitle();
            focus = ed->focusWidget() ? ed->focusWidget()->objectName() : QString();
            selected = ed->EdSL->selectedText();
            button = ed->BtnOk->text();
            isDefault = ed->BtnOk->isDefault();
            if (!typed.isEmpty())
                QTest::keyClicks(ed->EdSL, typed);
            QTest::keyClick(ed->EdSL, Qt::Key_Return);
        });
        QVERIFY(seen.opened);
        QCOMPARE(seen.productId, QStringLiteral("5"));
        QCOMPARE(caption, QStringLiteral("缺药登记"));
        QCOMPARE(focus, QStringLiteral("EdSL"));
        QCOMPARE(selected, QStringLiteral("1"));
        QCOMPARE(button, QStringLiteral("确认(&S)"));
        QVERIFY(isDefault);
        QVERIFY(!seen.stillOpen);
        QCOMPARE(registerRows(), after);
        QCOMPARE(msgs.texts(), QStringList{"登记成功！"});
    }

    // A refused registration keeps the dialog open with what was typed; Esc
    // then closes it without registering.
    void dialogStaysOpenAfterAFailure()
    {
        Fixture fx;
        QmScriptedMessages msgs;
        QString kept;
        bool openAfterEsc = true;
        const DialogSeen seen = throughDialog([] { ShowYpQyDjEd(QString()); }, [&](TFrmQmYpQyDjEd *ed) {
            QTest::keyClicks(ed->EdSL, "3");
            ed->BtnOk->click();
            kept = ed->EdSL->text();
            QVERIFY(ed->isVisible());
            pressHelp(ed);
            QTest::keyClick(ed->EdSL, Qt::Key_Escape);
            openAfterEsc = ed->isVisible();
            if (openAfterEsc)
                ed->reject();
        });
        QVERIFY(seen.opened);
        QCOMPARE(kept, QStringLiteral("3"));
        QVERIFY(!openAfterEsc);
        QCOMPARE(registerRows(), QString());
        QCOMPARE(msgs.texts(QmMsgKind::Warning).size(), 1);
        QCOMPARE(msgs.texts(QmMsgKind::Info), QStringList());
        QCOMPARE(errorLogLines().size(), 1);
        QCOMPARE(helpRows("106", "缺药登记"), 1);
    }

    // --- product browser -----------------------------------------------------------------

    // 缺药登记(&R) registers the product of the current row, whichever way the
    // list was narrowed to it.
    void browserRegistersTheCurrentProduct()
    {
        Fixture fx;
        AddCatalogueSamples();
        QmScriptedMessages msgs;
        DialogSeen first, second;
        withBrowser([&](TFrmQmypQtDj *w) {
            QVERIFY(w->QryYp->Locate("Fspid", 5));
            first = throughDialog([w] { w->ActYpQyDj->trigger(); }, [](TFrmQmYpQyDjEd *ed) {
                QTest::keyClicks(ed->EdSL, "3");
                ed->BtnOk->click();
            });
            QVERIFY(ActivateWindow(w));
            QTest::keyClick(w->SgYp, Qt::Key_Down);
            QTest::keyClick(w->SgYp, Qt::Key_Down);
            QCOMPARE(w->QryYp->FieldByName("Fspmc")->AsString(), QStringLiteral("头孢克肟分散片"));
            second = throughDialog([w] { QTest::keyClick(w->SgYp, Qt::Key_R, Qt::AltModifier); },
                                   [](TFrmQmYpQyDjEd *ed) { ed->BtnOk->click(); });
        });
        QCOMPARE(first.productId, QStringLiteral("5"));
        QCOMPARE(second.productId, QStringLiteral("7"));
        QVERIFY(!first.stillOpen && !second.stillOpen);
        QCOMPARE(registerRows(), QStringLiteral("5=3;7=1;"));
        QCOMPARE(msgs.texts(), (QStringList{"登记成功！", "登记成功！"}));
    }

    void browserOnAnEmptyListOpensNothing()
    {
        Fixture fx;
        DialogSeen seen;
        withBrowser([&](TFrmQmypQtDj *w) { seen = throughDialog([w] { w->ActYpQyDj->trigger(); }, [](auto *) {}); });
        QVERIFY(!seen.opened);
        QCOMPARE(registerRows(), QString());
    }

    // Only its own tool bar: nothing edits, prints or opens from a double
    // click; the print drop-down is there with entries that do nothing.
    void browserNeitherEditsNorPrints()
    {
        Fixture fx;
        AddCatalogueSamples(5);
        QmScriptedMessages msgs;
        TFrmQmPrint host;
        QStringList tools, menu;
        QString caption;
        int modals = 0;
        withBrowser([&](TFrmQmypQtDj *w) {
            caption = w->windowTitle();
            for (QAction *a : w->ToolBar1->actions())
                tools << (a->isSeparator() ? "|" : a->objectName().isEmpty() ? w->ToolBar1->widgetForAction(a)->objectName()
                                                                             : a->objectName() + ' ' + a->iconText());
            for (QAction *a : w->BtnPrintMenu->menu()->actions())
                menu << a->text();
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, w, [&] {
                if (auto *m = qobject_cast<QDialog *>(QApplication::activeModalWidget()); m && m != w) {
                    ++modals;
                    m->reject();
                }
            });
            watch.start(5);
            for (QAction *a : w->BtnPrintMenu->menu()->actions())
                a->trigger();
            for (QAction *a : {w->ActAdd, w->ActMod, w->ActCopy, w->ActShow, w->Actdel})
                a->trigger();
            const QPoint at(60, w->SgYp->TitleHeight() + w->SgYp->DataRowHeight() / 2);
            QTest::mouseDClick(w->SgYp->viewport(), Qt::LeftButton, {}, at);
            QTest::keyClick(w->SgYp, Qt::Key_Return);
            QTest::qWait(60);
            watch.stop();
            pressHelp(w);
        });
        QCOMPARE(caption, QStringLiteral("缺药登记"));
        QCOMPARE(tools, (QStringList{"ActYpQyDj 缺药登记(R)", "|", "ActRef 刷新(R)", "ActBaseData 字典", "|",
                                     "BtnPrintMenu", "|", "ActMode 模式(F)", "ActFindAll 过滤(F)", "|",
                                     "ActExit 退出(X)"}));
        QCOMPARE(menu, (QStringList{"打印设计", "打印预览", "打印"}));
        QCOMPARE(modals, 0);
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(row("select count(*) from QmSpjk"), QVariantList{5});
        QCOMPARE(registerRows(), QString());
        QCOMPARE(helpRows("106", "零售缺药登记"), 1);
    }

    void browserDrawsSplitProductsBlue()
    {
        Fixture fx;
        AddCatalogueSamples();
        QMap<int, bool> blue;
        withBrowser([&](TFrmQmypQtDj *w) {
            w->QryYp->Last();
            for (int r = 1; r <= w->SgYp->VisibleDataRows(); ++r) {
                if (const int recNo = w->SgYp->RecNoAtRow(r)) {
                    QColor text = Qt::black, back = Qt::white;
                    w->SgYp->OnDrawRow(w->SgYp->Columns(), 0, r, text, back);
                    blue[w->QryYp->FieldByName("Fspid")->ValueAt(recNo).toInt()] = text == QColor(Qt::blue);
                }
            }
        });
        QVERIFY(blue.size() > 3);
        for (auto it = blue.cbegin(); it != blue.cend(); ++it)
            QCOMPARE(it.value(), it.key() >= 28);
    }

    // The browser keeps its mode and options in its own layout file, apart
    // from the catalogue's.
    void browserTreeAndOptionsOfItsOwn()
    {
        Fixture fx;
        AddCatalogueSamples();
        setLayoutAttrs("QmSpjkQtDj.xml", {{"mode", "2"}, {"filterField", "x"}});
        const QString catalogue = layoutAttr("QmSpjk.xml", "mode");
        QString root, count;
        QStringList capsules;
        int all = 0, field = -1;
        withBrowser([&](TFrmQmypQtDj *w) {
            root = w->TreeYp->topLevelItem(0)->text(0);
            field = w->CbField->currentIndex();
            QVERIFY(pressNode(*w->Pane, "胶囊剂"));
            capsules = shownNames(*w->Pane);
            count = w->LbCount->text();
            QVERIFY(pressNode(*w->Pane, "剂型"));
            all = w->QryYp->RecordCount();
            w->CBPH->click();
            w->CbField->setCurrentIndex(4);
        });
        QCOMPARE(root, QStringLiteral("剂型"));
        QCOMPARE(field, 0);
        QCOMPARE(capsules, (QStringList{"阿莫西林胶囊", "布洛芬缓释胶囊", "连花清瘟胶囊", "奥美拉唑肠溶胶囊",
                                        "阿莫西林胶囊(拆零)"}));
        QCOMPARE(count, QStringLiteral("记录条数: 5"));
        QCOMPARE(all, 30);
        QCOMPARE((QStringList{layoutAttr("QmSpjkQtDj.xml", "mode"), layoutAttr("QmSpjkQtDj.xml", "filter"),
                              layoutAttr("QmSpjkQtDj.xml", "filterField")}),
                 (QStringList{"2", "1", "4"}));
        QCOMPARE(layoutAttr("QmSpjk.xml", "mode"), catalogue);
    }

    // A layout that cannot be written is logged, and the window closes all the same.
    void browserClosesWhenItsLayoutCannotBeSaved()
    {
        Fixture fx;
        AddCatalogueSamples(3);
        QmScriptedMessages msgs;
        bool returned = false;
        withBrowser([&](TFrmQmypQtDj *w) {
            // The file's place taken by a folder: nothing can be written there.
            const QString path = XmlPath + "/QmSpjkQtDj.xml";
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            w->ActExit->trigger();
            returned = !w->isVisible();
        });
        QVERIFY(returned);
        QCOMPARE(errorLogLines().size(), 1);
        QCOMPARE(fx.errors, QStringList());
        QCOMPARE(msgs.texts(), QStringList());
    }

    // --- pictures (QM_SHOT_DIR) ---------------------------------------------------------

    void windowPictures()
    {
        if (qEnvironmentVariableIsEmpty("QM_SHOT_DIR"))
            QSKIP("pictures only when QM_SHOT_DIR is set");
        Fixture fx;
        AddCatalogueSamples();
        vnBoolPic = true;
        withBrowser([&](TFrmQmypQtDj *w) {
            w->resize(1280, 800);
            QVERIFY(pressNode(*w->Pane, "西药"));
            w->QryYp->SetRecNo(4);
            QTest::qWait(50);
            SaveShot(w, "shortage-browser");
            throughDialog([w] { w->ActYpQyDj->trigger(); }, [](TFrmQmYpQyDjEd *ed) {
                QTest::qWait(50);
                SaveShot(ed, "shortage-quantity");
            });
        });
    }
};

QTEST_MAIN(TstShortageWindows)
#include "tst_shortagewindows.moc"
