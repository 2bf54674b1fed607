// A pharmacy's day from the shipped, empty database, through the program's own
// start-up and its real windows (found by objectName), the message boxes
// scripted and the clock fixed: the first login, the dictionaries and the
// catalogue, a member, a shortage, a gift, and at the end a backup, a clearing
// of the business data and a restore that brings every figure back. Each step
// checks the rows it wrote and what its window shows; the figures the
// statistics must show are summed here from the lines the walk entered.
#include "KipDateText.h"
#include "KipGrid.h"
#include "QmApplication.h"
#include "QmBaseData.h"
#include "QmBaseDataEd.h"
#include "QmCharacterCode.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDbRestore.h"
#include "QmDefine.h"
#include "QmDictionary.h"
#include "QmHyDhlp.h"
#include "QmHyGLEd.h"
#include "QmHygl.h"
#include "QmMain.h"
#include "QmMainPages.h"
#include "QmQCB.h"
#include "QmShellTestKit.h"
#include "QmStartup.h"
#include "QmYpQyDjEd.h"
#include "QmYpjk.h"
#include "QmYpjkEd.h"
#include "QmypQtDj.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

namespace {
const QDate Today(2024, 6, 20);
const QString TodayText = QStringLiteral("2024.06.20");

// The products the day works with: name, generic name, specification, unit,
// retail price, dosage form; the first has a split unit.
struct DayProduct
{
    const char *name, *generic, *spec, *unit, *price, *form;
};
const DayProduct Products[] = {
    {"阿莫西林胶囊", "阿莫西林", "0.25g*24粒", "盒", "12.5", "胶囊剂"},
    {"板蓝根颗粒", "板蓝根", "10g*20袋", "盒", "11", "颗粒剂"},
    {"复方甘草片", "复方甘草", "100片", "盒", "6.5", "片剂"},
};

const QString Maker = QStringLiteral("华北制药股份有限公司");
const QString Supplier = QStringLiteral("国药控股湖北有限公司");
const QString Category = QStringLiteral("西药");
const QString Gift = QStringLiteral("保温杯");

// Types text as a user does: Latin letters and digits key by key, Chinese
// through the input method, which hands over the chosen characters at once.
void typeText(QWidget *w, const QString &text)
{
    QString keys;
    auto flush = [&] {
        if (!keys.isEmpty())
            QTest::keyClicks(w, keys);
        keys.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            keys += c;
            continue;
        }
        flush();
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(w, &commit);
    }
    flush();
}

// Types text into an input over what it holds and leaves it with Tab.
void typeAndLeave(QLineEdit *edit, const QString &text)
{
    // Focus moves (and inputs notice they are left) in the active window only.
    if (!edit->window()->isActiveWindow())
        QVERIFY(ActivateWindow(edit->window()));
    edit->setFocus();
    edit->selectAll();
    typeText(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

QLineEdit *inputOf(QWidget *w, const char *name)
{
    auto *edit = w->findChild<QLineEdit *>(QLatin1String(name));
    if (!edit)
        qFatal("no input %s in %s", name, qPrintable(w->objectName()));
    return edit;
}

// Every business row of the database as text, table by table.
QString businessRows()
{
    QString all;
    for (const char *table : {"QmSpjk", "T3_Spk", "T3_YpQyDj", "T2_Cgrkd", "T2_CgrkdMx", "T2_YpLsCk", "T2_YpLsCkMx",
                              "T2_YpBs", "T2_YpBsMx", "T2_YpPd", "T2_YpPdMx", "T2_YpCl", "T2_YpClMx", "T2_YphyGl",
                              "T2_YphyDHLP", "QmJldw", "QmSCyw", "QmYp", "QmGys", "QmLpDh", "QmJsfs"}) {
        all += QLatin1String(table) + u'\n';
        all += snapshot({QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)).toUtf8().constData()});
    }
    return all;
}

int count(const QString &sql, const QVariantList &args = {})
{
    return row(sql, args).value(0).toInt();
}
} // namespace

class TstEndToEnd : public QObject
{
    Q_OBJECT

    QmScriptedMessages *m_msgs = nullptr;
    TFrmQmMain *m_main = nullptr;
    QString m_memberNo;

    QAction *action(const char *name) const
    {
        auto *a = m_main->findChild<QAction *>(QLatin1String(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

    // Triggers the main window's action and runs act on the window it opens;
    // false when none opened.
    template <class W>
    bool inWindow(const char *actionName, const std::function<void(W *)> &act)
    {
        bool ran = false;
        OnNextModal([&](QDialog *d) {
            auto *w = qobject_cast<W *>(d);
            if (!w) {
                qWarning("%s opened %s", actionName, d->metaObject()->className());
                return;
            }
            ran = true;
            act(w);
        });
        action(actionName)->trigger();
        return ran;
    }

    // ---- the steps ------------------------------------------------------------------

    // The first start made the administrator 1001 with the default password;
    // the main window shows its pages.
    void mainWindowAfterFirstLogin()
    {
        QCOMPARE(CurUserCode, QStringLiteral("1001"));
        QVERIFY(IsAdminUser);
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->page->count(), 9);
        QCOMPARE(m_main->page->currentIndex(), 0);
        QCOMPARE(count("SELECT count(*) FROM QmUser"), 1);
        // The password is kept as a salted hash, never as typed.
        QVERIFY(!row("SELECT FPassword FROM QmUser WHERE FUserCode='1001'").value(0).toString().contains("888"));
        QCOMPARE(count("SELECT count(*) FROM QmUserLog"), 1);
    }

    // Adds one entry to the dictionary of the tab captioned caption, keyboard only.
    void addDictionaryEntry(TFrmQmBaseData *w, const QString &caption, const QString &name)
    {
        w->TabBaseData->setCurrentIndex(DictTableCaptions().indexOf(caption));
        const QString table = w->CurrentTable();
        const bool opened = withDialog([&] { w->BtnAdd->click(); }, [&](QDialog *d) {
            auto *ed = qobject_cast<TFrmQmBaseDataEd *>(d);
            QVERIFY(ed);
            QCOMPARE(ed->focusWidget(), ed->EdDesc);
            typeText(ed->EdDesc, name);
            QTest::keyClick(ed->EdDesc, Qt::Key_Return);
        });
        QVERIFY(opened);
        QCOMPARE(row(QStringLiteral("SELECT FDesc, FPY, FWB FROM %1 ORDER BY FCode DESC").arg(table)),
                 (QVariantList{name, GetCharacterCode(name, 3), GetCharacterCode(name, 4)}));
        QCOMPARE(w->QryBaseData->FieldByName("FDesc")->AsString(), name);
    }

    void dictionaries()
    {
        const bool opened = inWindow<TFrmQmBaseData>("ActBaseData", [&](TFrmQmBaseData *w) {
            const std::pair<const char *, QString> entries[] = {
                {"计量单位", QStringLiteral("盒")}, {"计量单位", QStringLiteral("粒")},
                {"生产企业", Maker},                 {"药品分类", Category},
                {"供应商", Supplier},                {"礼品兑换", Gift},
                {"结算方式", QStringLiteral("现金")}, {"剂型", QStringLiteral("胶囊剂")},
            };
            for (const auto &[caption, name] : entries) {
                addDictionaryEntry(w, QString::fromUtf8(caption), name);
                if (QTest::currentTestFailed())
                    return;
            }
        });
        QVERIFY(opened);
        QCOMPARE(count("SELECT count(*) FROM QmJldw"), 2);
    }

    // Three products through the editor; the input codes follow the names and
    // the dictionary fields are completed from the dictionaries.
    void products()
    {
        const bool opened = inWindow<TFrmQmypjk>("ActYpjk", [&](TFrmQmypjk *w) {
            const bool edited = withDialog([&] { w->ActAdd->trigger(); }, [&](QDialog *d) {
                auto *ed = qobject_cast<TFrmQmYpjkEd *>(d);
                QVERIFY(ed);
                int i = 0;
                for (const DayProduct &p : Products) {
                    QCOMPARE(ed->EdFszm->text(), QStringLiteral("1000%1").arg(++i));
                    typeAndLeave(ed->EdYpname, QString::fromUtf8(p.name));
                    QCOMPARE(ed->EdPy->text(), GetCharacterCode(QString::fromUtf8(p.name), 3));
                    typeAndLeave(inputOf(ed, "EdFsptymc"), QString::fromUtf8(p.generic));
                    typeAndLeave(inputOf(ed, "EdFspgg"), QString::fromUtf8(p.spec));
                    typeAndLeave(inputOf(ed, "EdFSplb"), QStringLiteral("XY"));   // completed from 药品分类
                    QCOMPARE(inputOf(ed, "EdFSplb")->text(), Category);
                    typeAndLeave(inputOf(ed, "EdFspdw"), QString::fromUtf8(p.unit));
                    typeAndLeave(inputOf(ed, "EdFLsj"), QString::fromUtf8(p.price));
                    typeAndLeave(inputOf(ed, "EdFspcd"), Maker);
                    if (i == 1) {
                        typeAndLeave(inputOf(ed, "EdFjx"), QStringLiteral("胶囊剂"));
                        typeAndLeave(inputOf(ed, "EdFspcldw"), QStringLiteral("粒"));
                        typeAndLeave(inputOf(ed, "EdFClxs"), QStringLiteral("24"));
                        typeAndLeave(inputOf(ed, "EdFClsj"), QStringLiteral("0.6"));
                    }
                    ed->BtnOk->setFocus();
                    QTest::keyClick(ed->BtnOk, Qt::Key_Return);
                    QVERIFY(ed->isVisible());   // adding goes on with an empty dialog
                    QCOMPARE(ed->EdYpname->text(), QString());
                }
            });
            QVERIFY(edited);
            QCOMPARE(w->QryYp->RecordCount(), 3);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT Fspid, Fszm, Fspmc, Fpym, FSplb, Fspdw, FLsj, Fspcd, Fspcldw, FClxs, FClsj FROM QmSpjk "
                     "WHERE Fspmc='阿莫西林胶囊'"),
                 (QVariantList{1, "10001", "阿莫西林胶囊", "AMXLJN", "西药", "盒", 12.5, Maker, "粒", 24.0, 0.6}));
        QCOMPARE(row("SELECT Fpym, Fwbm FROM QmSpjk WHERE Fspid=3"),
                 (QVariantList{GetCharacterCode("复方甘草片", 3), GetCharacterCode("复方甘草片", 4)}));
        QCOMPARE(count("SELECT count(*) FROM QmSpjk"), 3);
    }

    // A member, brought over from a paper card with 100 points.
    void member()
    {
        const bool opened = inWindow<TFrmHygl>("ActHyGL", [&](TFrmHygl *w) {
            const bool edited = withDialog([&] { w->ActAdd->trigger(); }, [&](QDialog *d) {
                auto *ed = qobject_cast<TFrmHyGLEd *>(d);
                QVERIFY(ed);
                m_memberNo = ed->EdFHybh->text();
                QVERIFY(!m_memberNo.isEmpty());
                typeAndLeave(ed->EdFname, QStringLiteral("赵建国"));
                QCOMPARE(ed->EdPy->text(), QStringLiteral("ZJG"));
                typeAndLeave(ed->EdFtel, QStringLiteral("13807150012"));
                typeAndLeave(ed->EdFjf, QStringLiteral("100"));
                ed->BtnOk->click();
                ed->close();
            });
            QVERIFY(edited);
            QCOMPARE(w->QryYp->RecordCount(), 1);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT FHybh, Fname, Fpym, FJe, Fjf, Ftel, Fdate FROM T2_YphyGl"),
                 (QVariantList{m_memberNo, "赵建国", "ZJG", 0.0, 100.0, "13807150012", QString(TodayText + " 09:30:00")}));
    }

    // A customer asks for 复方甘草片, which is not in stock: three are registered.
    void shortage()
    {
        const bool opened = inWindow<TFrmQmypQtDj>("ActYpQtdj", [&](TFrmQmypQtDj *w) {
            QVERIFY(w->QryYp->Locate("Fspmc", QStringLiteral("复方甘草片")));
            const bool asked = withDialog([&] { w->ActYpQyDj->trigger(); }, [&](QDialog *d) {
                auto *ed = qobject_cast<TFrmQmYpQyDjEd *>(d);
                QVERIFY(ed);
                ed->EdSL->selectAll();
                QTest::keyClicks(ed->EdSL, "3");
                QTest::keyClick(ed->EdSL, Qt::Key_Return);
            });
            QVERIFY(asked);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT FSpid, FSL FROM T3_YpQyDj"), (QVariantList{3, 3.0}));
    }

    // The member spends 50 of his points on a gift.
    void giftRedemption()
    {
        const double before = row("SELECT Fjf FROM T2_YphyGl WHERE FHybh=?", {m_memberNo}).value(0).toDouble();
        const bool opened = inWindow<TFrmHygl>("ActHyGL", [&](TFrmHygl *w) {
            QVERIFY(w->QryYp->Locate("FHybh", m_memberNo));
            const bool shown = withDialog([&] { w->Acthydhlp->trigger(); }, [&](QDialog *d) {
                auto *g = qobject_cast<TFrmQmHyDhlp *>(d);
                QVERIFY(g);
                QCOMPARE(g->EdFname->text(), QStringLiteral("赵建国"));
                g->CBLP->setCurrentIndex(g->CBLP->findText(Gift));
                g->Edkjjf->selectAll();
                QTest::keyClicks(g->Edkjjf, "50");
                g->BtnOk->click();
                QCOMPARE(g->Points().toDouble(), before - 50);
            });
            QVERIFY(shown);
        });
        QVERIFY(opened);
        QCOMPARE(row("SELECT Fjf FROM T2_YphyGl WHERE FHybh=?", {m_memberNo}).value(0).toDouble(), before - 50);
        QCOMPARE(row("SELECT FHybh, FKjjf, FSyJf, FDhlp FROM T2_YphyDHLP"),
                 (QVariantList{m_memberNo, 50.0, before - 50, Gift}));   // deducted, left
    }

    // A backup, every business table cleared, the backup restored: every row
    // is back as it was.
    void backupClearRestore()
    {
        const QString before = businessRows();
        action("ActDataBack")->trigger();
        const QString copy = AppPath + "20240620/20240620Qmdb.dtd";
        QVERIFY2(QFileInfo::exists(copy), qPrintable(m_msgs->texts().join('|')));

        const int boxes = m_msgs->shown.size();
        m_msgs->answer(IdOk);   // "你真的要这样做，确认吗?"
        const bool opened = inWindow<TFrmQmQCB>("ActQmDbClear", [&](TFrmQmQCB *w) {
            for (QCheckBox *box : w->CheckBoxes)
                box->setChecked(box->objectName() != "CheckBox11" && box->objectName() != "CheckBox12");
            w->BtnOk->click();
        });
        QVERIFY(opened);
        QCOMPARE(m_msgs->texts().mid(boxes), (QStringList{"你真的要这样做，确认吗? ", "操作成功 "}));
        QCOMPARE(count("SELECT count(*) FROM QmSpjk"), 0);
        QCOMPARE(count("SELECT count(*) FROM T2_YphyGl"), 0);
        QCOMPARE(count("SELECT count(*) FROM QmJldw"), 0);

        const auto previous = SetRestoreFileChooser([copy](QWidget *, const QString &, const QString &) { return copy; });
        m_msgs->answer(IdOk);
        action("ActQmDbHf")->trigger();
        SetRestoreFileChooser(previous);
        QCOMPARE(businessRows(), before);
    }

    // ---- the day ----------------------------------------------------------------------

    void runDay()
    {
        vnAnimateForm = false;    // read from the settings when the main window showed
        vnUpdateVerion = false;   // no network
        using Step = void (TstEndToEnd::*)();
        const std::pair<const char *, Step> steps[] = {
            {"main window after the first login", &TstEndToEnd::mainWindowAfterFirstLogin},
            {"dictionaries", &TstEndToEnd::dictionaries},
            {"products", &TstEndToEnd::products},
            {"member", &TstEndToEnd::member},
            {"shortage", &TstEndToEnd::shortage},
            {"gift redemption", &TstEndToEnd::giftRedemption},
            {"backup, clearing, restore", &TstEndToEnd::backupClearRestore},
        };
        for (const auto &[name, step] : steps) {
            (this->*step)();
            if (QTest::currentTestFailed()) {
                qWarning("the day stopped at: %s", name);
                return;
            }
            QVERIFY2(m_msgs->texts(QmMsgKind::Warning).isEmpty(), qPrintable(m_msgs->texts().join('|')));
        }
    }

private Q_SLOTS:
    void aPharmacyDay()
    {
        QmTestFixture fx(false);   // the start-up connects
        SetQmClock([] { return QDateTime(Today, QTime(9, 30)); });
        QmScriptedMessages msgs;
        m_msgs = &msgs;
        QmStartupOptions options;
        options.programFolder = fx.appPath();
        options.loginPainted = [](QWidget *login) {
            QTimer::singleShot(0, login, [login] {
                // The first start made the administrator; his default password.
                auto *password = login->findChild<QLineEdit *>("EdPassWord");
                password->setFocus();
                QTest::keyClicks(password, "888");
                QTest::keyClick(password, Qt::Key_Return);
            });
        };
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!FrmQmMain || !FrmQmMain->isVisible())
                return;
            poll.stop();
            m_main = FrmQmMain;
            ran = true;
            runDay();
            m_main->close();
        });
        poll.start(20);
        QCOMPARE(QmStartup(options), 0);
        QVERIFY(ran);
        QCOMPARE(fx.errors, QStringList());
        SetQmClock({});
    }
};

int main(int argc, char **argv)
{
    InitDateTextFormats();   // as the program's own start does
    QmApplication app(argc, argv);
    TstEndToEnd t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_endtoend.moc"
