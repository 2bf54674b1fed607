// The member windows driven through their widgets: the member list with its
// actions, layout options and printing, the member editor in its three
// modes, the gift window and the member picker; with QM_SHOT_DIR set, their
// pictures over a register of thirty members.
#include "KipDBNavigator.h"
#include "KipEdits.h"
#include "KipFindBox.h"
#include "KipGrid.h"
#include "QmCharacterCode.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmHyDhlp.h"
#include "QmHyGLEd.h"
#include "QmHygl.h"
#include "QmHyXz.h"
#include "QmMember.h"
#include "QmModalProbe.h"
#include "QmPdfPrinter.h"
#include "QmPrint.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmMemberTestRows.h"
#include "QmXml.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QScreen>
#include <QtTest>

namespace {

// One register entry. je goes to FJe and jf to the points field Fjf, which the gift window shows
// as the member's points.
struct Member
{
    const char *name;
    const char *sex;
    const char *tel;
    const char *address;
    double je;
    double jf;
};
// Thirty members, so addMembers(n) takes n from 0 to 30. Tests refer to them by number: 1004 is
// 黄志强 with 120.5 points, and 1005 is 吴丽华 with none.
const Member Register[] = {
    {"周海燕", "女", "13859201234", "厦门市湖里区金山街道126号", 1268.5, 1268},
    {"林国栋", "男", "13906051122", "厦门市思明区莲前西路8号", 356.8, 356.8},
    {"陈雅琴", "女", "15980812345", "厦门市集美区杏林湾路55号", 2890, 1890.5},
    {"黄志强", "男", "13779956621", "厦门市海沧区沧林东路2号", 120.5, 120.5},
    {"吴丽华", "女", "18650018899", "厦门市同安区大同街道环城南路", 88, 0},
    {"郑建明", "男", "13860123456", "厦门市思明区厦禾路808号", 645.3, 645.3},
    {"王小丽", "女", "15859276543", "厦门市湖里区江头北路178号", 1536, 1036},
    {"李文斌", "男", "13696987701", "漳州市龙文区建元东路3号", 76.4, 76.4},
    {"张秀英", "女", "13055420987", "厦门市翔安区新店镇", 3120.9, 2620.9},
    {"刘德华", "男", "18959283344", "厦门市思明区湖滨南路90号", 458, 458},
    {"蔡美玲", "女", "13515928765", "泉州市丰泽区东湖街", 990, 790},
    {"杨晓东", "男", "15060721234", "厦门市集美区银江路168号", 230.7, 230.7},
    {"许佩琪", "女", "13950007788", "厦门市湖里区殿前街道", 1880, 1380},
    {"洪振华", "男", "18030112233", "厦门市同安区西柯街道", 64.5, 64.5},
    {"苏婉婷", "女", "13599887766", "厦门市思明区鼓浪屿龙头路", 412, 412},
    {"谢明辉", "男", "15396201100", "厦门市海沧区新阳街道", 1750.2, 1250.2},
    {"邱淑芬", "女", "13806009900", "厦门市思明区中山路", 530, 530},
    {"曾国华", "男", "18606051212", "厦门市湖里区禾山街道", 96, 96},
    {"叶春梅", "女", "13850096655", "厦门市集美区侨英街道", 2210, 1710},
    {"罗永强", "男", "15880223344", "厦门市翔安区马巷镇", 340.6, 340.6},
    {"郭美华", "女", "13400011122", "厦门市思明区莲花北路", 712, 712},
    {"何建国", "男", "18250809090", "厦门市湖里区五缘湾", 58, 58},
    {"方丽娟", "女", "13959212121", "厦门市海沧区海沧街道", 1422.8, 922.8},
    {"钟伟", "男", "13606061616", "厦门市思明区筼筜街道", 268, 268},
    {"庄丽萍", "女", "15905925959", "厦门市集美区灌口镇", 185.5, 185.5},
    {"潘志勇", "男", "13712345678", "厦门市同安区祥平街道", 920, 620},
    {"沈秀兰", "女", "18159216688", "厦门市湖里区金山路", 3388, 2888},
    {"彭家豪", "男", "13328765432", "厦门市思明区开元街道", 44, 44},
    {"赖玉珍", "女", "13860608080", "厦门市翔安区新圩镇", 615.4, 615.4},
    {"江文龙", "男", "15060606060", "厦门市集美区后溪镇", 1024, 824},
};

// n members of the register, numbered from 1001, as the editor stores them.
void addMembers(int n)
{
    for (int i = 0; i < n; ++i) {
        const Member &m = Register[i];
        const QString name = QString::fromUtf8(m.name);
        // Values come from the index i. The number is 1001 + i. FBz is 老顾客 when i is a multiple of
        // 4. FHytm is 88 followed by the number padded to five digits. The operator is 1001 管理员
        // when i is a multiple of 3 and 1002 李晓梅 otherwise. i = 0 gives 1001, 8801001, 1001 管理员
        // and 2024.01.03 09:20:05; i = 1 gives 1002, 1002 李晓梅 and 2024.02.04 10:21:05. Fpym and
        // Fwbm come from GetCharacterCode with kinds 3 and 4.
        QmExec("INSERT INTO T2_YphyGl(FHybh, Fname, Fpym, Fwbm, FJe, Fjf, Ftel, Fadd, FBz, FHytm, FBx, FOper, Fdate) "
               "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {QString::number(1001 + i), name, GetCharacterCode(name, 3), GetCharacterCode(name, 4), m.je, m.jf,
                QString::fromUtf8(m.tel), QString::fromUtf8(m.address), i % 4 ? QString() : QStringLiteral("老顾客"),
                QString("88%1").arg(1001 + i, 5, 10, QChar('0')), QString::fromUtf8(m.sex),
                i % 3 ? QStringLiteral("1002 李晓梅") : QStringLiteral("1001 管理员"),
                QString("2024.%1.%2 %3:2%4:05").arg(1 + i % 5, 2, 10, QChar('0')).arg(3 + i % 25, 2, 10, QChar('0'))
                    .arg(9 + i % 8, 2, 10, QChar('0')).arg(i % 10)});
    }
}

// Five gifts, all under FCode 1. The gift window lists them in this order, so combo index 0 is 保温杯
// and index 2 is 电子体温计.
void addGifts()
{
    for (const char *gift : {"保温杯", "雨伞", "电子体温计", "医用口罩(50只)", "洗衣液"})
        QmExec("INSERT INTO QmLpDh(FCode, FDesc) VALUES(1, ?)", {QString::fromUtf8(gift)});
}

// The set moment and operator appear in stored rows as 2024.05.06 14:36:18 and 1002 李晓梅.
void fixClockAndUser()
{
    SetQmClock([] { return QDateTime(QDate(2024, 5, 6), QTime(14, 36, 18)); });
    CurUserCode = "1002";
    CurUserName = "李晓梅";
}

// The windows with their preparation open to the tests.
class TestHygl : public TFrmHygl
{
public:
    using TFrmHygl::PrepareShow;
};

class TestGift : public TFrmQmHyDhlp
{
public:
    using TFrmQmHyDhlp::PrepareShow;
};

// A window prepared as its Show function prepares it (prepare), then shown
// without a modal loop so a test can go on driving it; closed and freed at
// the end of the scope.
template <class W>
struct Open
{
    W *w = nullptr;
    // prepare runs after Create and before show, in place of the Show function's modal run. An
    // invalid size leaves the window at its own size.
    Open(const std::function<void(W *)> &prepare, QSize size = QSize())
    {
        vnAnimateForm = false;   // the size is the test's, not an animation's
        w = TFrmQmModal::Create<W>();
        prepare(w);
        if (size.isValid())
            w->resize(size);
        w->show();
        // A window that is never exposed only logs a warning; the test goes on, and its own checks
        // decide the outcome.
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("the window was not shown");
        // Activating the window and flushing events lets focus settle before tests ask for
        // focusWidget, as the list's check that its find box has the focus does.
        w->activateWindow();
        QCoreApplication::processEvents();
    }
    // Closing before deleting runs the window's close handling. The layout test relies on this to
    // have the list's options written when an OpenList leaves its scope.
    ~Open()
    {
        w->close();
        delete w;
    }
    // Lets a test reach the window's members as w->Name. w.w is used where the raw window is
    // needed, as for OnNextModal and SaveShot.
    W *operator->() const { return w; }
};

struct OpenList : Open<TestHygl>
{
    OpenList() : Open([](TestHygl *w) { w->PrepareShow(); }, QSize(1280, 800)) {}
};

struct OpenEditor : Open<TFrmHyGLEd>
{
    // Start takes the mode (Add, Mod or Qry in these tests) and the list's dataset, which the
    // editor reads the current member from and writes through. The editor keeps its own size.
    OpenEditor(const QString &mode, TQmQuery *query) : Open([&](TFrmHyGLEd *w) { w->Start(mode, query); }) {}
};

struct OpenGift : Open<TestGift>
{
    explicit OpenGift(const QString &memberNo)
        : Open([&](TestGift *w) {
            // GiftMemberNo is set before PrepareShow, so the window is prepared for the member it
            // names.
            GiftMemberNo = memberNo;
            w->PrepareShow();
        })
    {
    }
};

// The list's members as "number name", in the list's order.
QStringList listed(TQmDataSet *q)
{
    // Reads rows by index with ValueAt from 1 to RecordCount, so the result follows the dataset's
    // present order and filter.
    QStringList rows;
    for (int r = 1; r <= q->RecordCount(); ++r)
        rows << q->FieldByName("FHybh")->ValueAt(r).toString() + u' ' + q->FieldByName("Fname")->ValueAt(r).toString();
    return rows;
}

QString current(TQmDataSet *q, const char *field = "FHybh")
{
    return q->FieldByName(field)->AsString();
}

void writeLayoutOptions(const QString &file, const QString &filter, const QString &filterField)
{
    // Replaces the value of every filter and filterField attribute in a layout file that must
    // already exist under XmlPath. A failed QVERIFY here returns from this helper only, and the
    // test carries on with the failure recorded.
    QFile f(XmlPath + u'/' + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(f.readAll());
    f.close();
    xml.replace(QRegularExpression(" filter=\"[^\"]*\""), QString(" filter=\"%1\"").arg(filter));
    xml.replace(QRegularExpression(" filterField=\"[^\"]*\""), QString(" filterField=\"%1\"").arg(filterField));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml.toUtf8());
}

QString layoutAttr(const QString &file, const QString &name)
{
    QFile f(XmlPath + u'/' + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QString(" %1=\"([^\"]*)\"").arg(name)).match(QString::fromUtf8(f.readAll()));
    return m.captured(1);
}

} // namespace

class TestMemberWindows : public QObject
{
    Q_OBJECT

private slots:
    // ---- the member list ------------------------------------------------------

    void listShowsTheRegisterAndItsCount()
    {
        QmTestFixture fx;
        addMembers(12);
        OpenList w;
        QCOMPARE(w->windowTitle(), QString("零售会员档案"));
        QCOMPARE(w->LbCount->text(), QString("记录条数: 12"));
        QCOMPARE(w->SgYp->Columns()->Count(), 13);
        QVERIFY(w->CoolBar1->isVisible());
        QVERIFY(w->ActMod->isEnabled() && w->Actdel->isEnabled());
        QCOMPARE(w->focusWidget(), w->EdFindText);

        // In locate mode, typing 1005 makes 吴丽华 current without hiding any rows.
        QTest::keyClicks(w->EdFindText, "1005");
        QCOMPARE(current(w->QryYp, "Fname"), QString("吴丽华"));
        w->CBPH->setChecked(true);
        QCOMPARE(w->CBPH->text(), QString("过滤模式(&Q)"));
        // In filter mode on the shipped number field, 100 keeps 1001 to 1009 and drops 1010 to
        // 1012, which do not contain it, giving 9 rows.
        w->EdFindText->setText("100");
        QCOMPARE(w->LbCount->text(), QString("记录条数: 9"));
        w->CBPH->setChecked(false);
        QCOMPARE(w->CBPH->text(), QString("定位模式(&Q)"));
    }

    void emptyListOffersOnlyAdding()
    {
        QmTestFixture fx;
        QmScriptedMessages messages;
        OpenList w;
        QCOMPARE(w->LbCount->text(), QString("记录条数: 0"));
        QVERIFY(!w->ActMod->isEnabled());
        QVERIFY(!w->Actdel->isEnabled());
        QVERIFY(w->ActAdd->isEnabled());
        // Neither opens an editor on no member.
        w->ActShow->trigger();
        w->Acthydhlp->trigger();
        QVERIFY(messages.shown.isEmpty());

        bool opened = false;
        // OnNextModal hands the callback the next dialog the list opens, here the editor from
        // ActAdd, and opened proves it came. Inside the callback, OK stores 1001 and the editor
        // then offers 1002.
        OnNextModal(w.w, [&](QDialog *d) {
            auto *ed = qobject_cast<TFrmHyGLEd *>(d);
            QVERIFY(ed);
            opened = true;
            QCOMPARE(ed->windowTitle(), QString("添加"));
            QCOMPARE(ed->EdFHybh->text(), QString("1001"));
            ed->EdFname->setText("王小丽");
            ed->BtnOk->click();
            QCOMPARE(ed->EdFHybh->text(), QString("1002"));
        });
        w->ActAdd->trigger();
        QVERIFY(opened);
        // Once the editor is gone, the list shows the new member and the actions that need a
        // member are enabled.
        QCOMPARE(w->LbCount->text(), QString("记录条数: 1"));
        QVERIFY(w->ActMod->isEnabled() && w->Actdel->isEnabled());
        QCOMPARE(listed(w->QryYp), QStringList{"1001 王小丽"});
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("redemptions");
        // Member 1002 has two redemptions and 1003 has one. Answering no leaves everything; yes
        // removes 1002 together with both of its redemptions.
        QTest::newRow("no") << IdNo << QStringList{"1001 周海燕", "1002 林国栋", "1003 陈雅琴"}
                            << "1002|保温杯|\n1002|雨伞|\n1003|毛巾|\n";
        QTest::newRow("yes") << IdYes << QStringList{"1001 周海燕", "1003 陈雅琴"} << "1003|毛巾|\n";
    }
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, members);
        QFETCH(QString, redemptions);
        QmTestFixture fx;
        addMembers(3);
        for (const auto &[no, gift] : {std::pair{"1002", "保温杯"}, {"1002", "雨伞"}, {"1003", "毛巾"}})
            QmExec("INSERT INTO T2_YphyDHLP(FHybh, FDhlp, FKjjf) VALUES(?, ?, 10)",
                   {QString::fromUtf8(no), QString::fromUtf8(gift)});
        QmScriptedMessages messages;
        messages.answer(answer);
        OpenList w;
        QVERIFY(w->QryYp->Locate("FHybh", "1002"));
        w->Actdel->trigger();
        // Exactly one message, the confirmation, whichever the answer.
        QCOMPARE(messages.texts(), QStringList{"确认删除?"});
        QCOMPARE(listed(w->QryYp), members);
        // Ordered by rowid, which is the insertion order.
        QCOMPARE(snapshot({"SELECT FHybh, FDhlp FROM T2_YphyDHLP ORDER BY rowid"}), redemptions);
        QCOMPARE(w->LbCount->text(), QString("记录条数: %1").arg(members.size()));
        QCOMPARE(row("SELECT count(*) FROM T2_YphyGl").value(0).toInt(), members.size());
    }

    void failedDeleteShowsTheErrorAndKeepsAll()
    {
        QmTestFixture fx;
        addMembers(2);
        QmExec("INSERT INTO T2_YphyDHLP(FHybh, FDhlp, FKjjf) VALUES('1002', '保温杯', 10)");
        refuse("DELETE", "T2_YphyGl");
        QmScriptedMessages messages;
        messages.answer(IdYes);
        OpenList w;
        QVERIFY(w->QryYp->Locate("FHybh", "1002"));
        const QString before = memberRows();
        w->Actdel->trigger();
        // The refused delete reaches the user as one error carrying the trigger's 写入被拒绝, and the
        // list still shows both members.
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY2(fx.errors.first().contains("写入被拒绝"), qPrintable(fx.errors.first()));
        QCOMPARE(memberRows(), before);
        QCOMPARE(listed(w->QryYp), (QStringList{"1001 周海燕", "1002 林国栋"}));
    }

    void layoutOptionsOnOpening_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("filterField");
        QTest::addColumn<bool>("filterMode");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("frontField");
        // filter 1 opens the list in filter mode. filterField picks the find field, whose column
        // moves to the grid's front and becomes the sort. A value that is not a number, or 13 (one
        // past the last column index 12), falls back to index 0 and FHybh, while the filter flag
        // is still honoured.
        QTest::newRow("as shipped") << "0" << "0" << false << 0 << "FHybh";
        QTest::newRow("filter mode, by name") << "1" << "1" << true << 1 << "Fname";
        QTest::newRow("by pinyin code") << "0" << "4" << false << 4 << "Fpym";
        QTest::newRow("not a number") << "1" << "x" << true << 0 << "FHybh";
        QTest::newRow("beyond the fields") << "0" << "13" << false << 0 << "FHybh";
    }
    void layoutOptionsOnOpening()
    {
        QFETCH(QString, filter);
        QFETCH(QString, filterField);
        QFETCH(bool, filterMode);
        QFETCH(int, index);
        QFETCH(QString, frontField);
        QmTestFixture fx;
        addMembers(5);
        writeLayoutOptions("QmHygl.xml", filter, filterField);
        OpenList w;
        QCOMPARE(w->CBPH->isChecked(), filterMode);
        QCOMPARE(w->CBPH->text(), filterMode ? QString("过滤模式(&Q)") : QString("定位模式(&Q)"));
        QCOMPARE(w->CbField->currentIndex(), index);
        QCOMPARE(w->SgYp->Columns()->Items(0)->FieldName(), frontField);
        QCOMPARE(w->QryYp->Sort(), frontField);
    }

    void damagedLayoutFileStillOpensTheList()
    {
        QmTestFixture fx;
        addMembers(5);
        QFile f(XmlPath + "/QmHygl.xml");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A truncated file that is not valid XML.
        f.write("<Qm><head count=");
        f.close();
        OpenList w;
        QVERIFY(w->isVisible());
        QCOMPARE(w->LbCount->text(), QString("记录条数: 5"));
        QVERIFY(!w->CBPH->isChecked());
        // The damage is logged, not shown: no error reaches the user, yet the error log gains
        // lines.
        QVERIFY(fx.errors.isEmpty());
        QVERIFY(!errorLogLines().isEmpty());
    }

    void closingKeepsTheFindBoxInTheLayout()
    {
        QmTestFixture fx;
        addMembers(5);
        {
            OpenList w;
            w->CBPH->setChecked(true);
            w->CbField->setCurrentIndex(3);
            // setCurrentIndex alone does not emit activated, which Qt sends only for a user's
            // choice, so the test emits it to run the list's handler. Index 3 moves Fwbm to the
            // front.
            Q_EMIT w->CbField->activated(3);
            QCOMPARE(w->SgYp->Columns()->Items(0)->FieldName(), QString("Fwbm"));
        }
        // Leaving the scope above closed the list, which wrote its find mode and field index back
        // to its layout file.
        QCOMPARE(layoutAttr("QmHygl.xml", "filter"), QString("1"));
        QCOMPARE(layoutAttr("QmHygl.xml", "filterField"), QString("3"));
        // Saved with every column back in its own place.
        QmXmlFunc xml;
        xml.SetXmlFile(XmlPath + "/QmHygl.xml");
        xml.OpenXmlFile();
        xml.SelectItemNode(0);
        QCOMPARE(xml.NodeAttr("fieldeng"), QString("FHybh"));
    }

    void filterDialogStartsFromTheFirstField()
    {
        QmTestFixture fx;
        addMembers(5);
        OpenList w;
        w->CbField->setCurrentIndex(2);
        Q_EMIT w->CbField->activated(2);
        bool opened = false;
        OnNextModal(w.w, [&](QDialog *) { opened = true; });
        w->ActFindAll->trigger();
        QVERIFY(opened);
        // Opening the filter dialog resets the find field to index 0 and puts FHybh back in front,
        // although index 2 was chosen before.
        QCOMPARE(w->CbField->currentIndex(), 0);
        QCOMPARE(w->SgYp->Columns()->Items(0)->FieldName(), QString("FHybh"));
    }

    void printWithoutTemplateInformsAndKeepsTheRow()
    {
        QmTestFixture fx;
        addMembers(8);
        // With print mode 8029 flagged N, both print actions answer with NoDefaultPrintMessage.
        // Each must leave the current row on 1006 and the dataset's controls enabled again.
        QmExec("UPDATE QmPrintMode SET Flag='N' WHERE PrintID='8029'");
        QmScriptedMessages messages;
        OpenList w;
        QVERIFY(w->QryYp->Locate("FHybh", "1006"));
        for (QAction *a : {w->ActShowPrint, w->ActPrint}) {
            a->trigger();
            QCOMPARE(current(w->QryYp), QString("1006"));
            QVERIFY(!w->QryYp->ControlsDisabled());
        }
        QCOMPARE(messages.texts(), (QStringList{NoDefaultPrintMessage, NoDefaultPrintMessage}));
    }

    void printHandsTheShownListOver()
    {
        QmTestFixture fx;
        addMembers(10);
        // host is where the printed data is looked up afterwards: its RMDStmp carries the alias
        // and the rows. QmPdfPrinter sends the output to the temporary pdf, whose size shows that
        // printing happened.
        TFrmQmPrint host;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("members.pdf");
        const QmPdfPrinter printer(pdf);
        OpenList w;
        w->CBPH->setChecked(true);
        w->CbField->setCurrentIndex(9);
        Q_EMIT w->CbField->activated(9);
        w->EdFindText->setText("思明区");
        const int shown = w->QryYp->RecordCount();
        // The filter on field 9 for 思明区 must keep more than one member and fewer than all ten, so
        // the row count checked below proves only the shown rows were handed over. The current
        // row, moved to the last, is kept.
        QVERIFY(shown > 1 && shown < 10);
        w->QryYp->Last();
        const QString at = current(w->QryYp);
        w->ActPrint->trigger();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(host.RMDStmp->Alias(), QString("零售会员管理档案"));
        QCOMPARE(host.RMDStmp->Data().rowCount(), shown);
        QCOMPARE(current(w->QryYp), at);
    }

    void showHyGlOpensMaximisedUnderFormMax()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        cnFormMax = true;
        bool seen = false;
        // With cnFormMax set, ShowHyGl opens the list maximised with its tool bar visible.
        // OnNextModal without an owner catches the dialog that ShowHyGl runs.
        OnNextModal([&](QDialog *d) {
            seen = true;
            QCOMPARE(d->objectName(), QString("FrmHygl"));
            QVERIFY(d->isMaximized());
            QVERIFY(d->findChild<QWidget *>("CoolBar1")->isVisible());
        });
        ShowHyGl();
        QVERIFY(seen);
    }

    // ---- the member editor ----------------------------------------------------

    void emptyNameIsRefused_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        // A name of blanks only counts as empty when adding; the modify row clears an existing
        // member's name.
        QTest::newRow("add, empty") << "Add" << "";
        QTest::newRow("add, blanks") << "Add" << "   ";
        QTest::newRow("modify") << "Mod" << "";
    }
    void emptyNameIsRefused()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QmTestFixture fx;
        addMembers(2);
        QmScriptedMessages messages;
        OpenList list;
        OpenEditor ed(mode, list->QryYp);
        ed->EdFname->setText(name);
        // Focus is moved away first, so the check after OK shows that the refusal puts it back in
        // the name field. The editor stays open and nothing is written.
        ed->EdFtel->setFocus();
        const QString before = memberRows();
        ed->BtnOk->click();
        QCOMPARE(messages.texts(), QStringList{MsgMemberNameEmpty});
        QCOMPARE(ed->focusWidget(), ed->EdFname);
        QCOMPARE(memberRows(), before);
        QVERIFY(ed->isVisible());
    }

    void addingAskedAboutANamesake_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("shownNo");
        // Two members exist, so the editor offers 1003. No adds nothing and keeps 1003; yes adds
        // 周海燕 again as 1003 and offers 1004. Either way the entry fields are cleared, the amount
        // is reset to 0 and 男 (Rb1) is chosen.
        QTest::newRow("no: number kept, rest cleared") << IdNo << QStringList{"1001 周海燕", "1002 林国栋"} << "1003";
        QTest::newRow("yes: added, next number")
            << IdYes << QStringList{"1001 周海燕", "1002 林国栋", "1003 周海燕"} << "1004";
    }
    void addingAskedAboutANamesake()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, members);
        QFETCH(QString, shownNo);
        QmTestFixture fx;
        addMembers(2);
        QmScriptedMessages messages;
        messages.answer(answer);
        OpenList list;
        OpenEditor ed("Add", list->QryYp);
        QCOMPARE(ed->EdFHybh->text(), QString("1003"));
        QVERIFY(!ed->EdFHybh->isEnabled());
        ed->EdFname->setText("周海燕");
        ed->EdFtel->setText("13800000000");
        ed->BtnOk->click();
        QCOMPARE(messages.texts(), QStringList{MsgNamesakeAdd});
        QCOMPARE(listed(list->QryYp), members);
        QCOMPARE(ed->EdFHybh->text(), shownNo);
        for (QLineEdit *e : {ed->EdFname, ed->EdPy, ed->EdWb, ed->EdFtel})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(ed->EdFJe->text(), QString("0"));
        QVERIFY(ed->Rb1->isChecked());
        QCOMPARE(list->LbCount->text(), QString("记录条数: %1").arg(members.size()));
    }

    void appendedMemberCarriesCodesOperatorAndTime()
    {
        QmTestFixture fx;
        fixClockAndUser();
        QmScriptedMessages messages;
        OpenList list;
        OpenEditor ed("Add", list->QryYp);
        QCOMPARE(ed->windowTitle(), QString("添加"));
        QCOMPARE(ed->BtnOk->text(), QString("添加(&S)"));
        // The name is stored with its surrounding blanks. The codes shown in EdPy and EdWb are the
        // ones stored in Fpym and Fwbm.
        ed->EdFname->insert(" 王小丽 ");
        QCOMPARE(ed->EdPy->text(), QString("WXL"));
        QCOMPARE(ed->EdWb->text(), QString("GIG"));
        // Rb2 stores 女, and an empty FJe is stored as 0.
        ed->Rb2->setChecked(true);
        ed->EdFJe->setText("");
        ed->EdFjf->setText("35.5");
        ed->EdFtel->setText("15859276543");
        ed->EdFBz->setPlainText("对青霉素过敏");
        ed->BtnOk->click();
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(row("SELECT FHybh, Fname, Fpym, Fwbm, FJe, Fjf, Ftel, FBz, FBx, FOper, Fdate FROM T2_YphyGl"),
                 (QVariantList{"1001", " 王小丽 ", "WXL", "GIG", 0.0, 35.5, "15859276543", "对青霉素过敏", "女",
                               "1002 李晓梅", "2024.05.06 14:36:18"}));
        // Ready for the next member.
        QCOMPARE(ed->EdFHybh->text(), QString("1002"));
        QVERIFY(ed->EdFname->text().isEmpty());
        QVERIFY(ed->isVisible());
    }

    void enterMovesToTheNextField()
    {
        QmTestFixture fx;
        OpenList list;
        OpenEditor ed("Add", list->QryYp);
        ed->EdFname->setFocus();
        // Return in a field moves the focus to the next one instead of pressing OK: nothing is
        // stored and the editor stays open.
        QTest::keyClick(ed->EdFname, Qt::Key_Return);
        QCOMPARE(ed->focusWidget(), ed->EdFtel);
        QVERIFY(ed->isVisible());
        QCOMPARE(row("SELECT count(*) FROM T2_YphyGl").value(0).toInt(), 0);
    }

    void modifyingAskedAboutANamesake_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownAfter");
        // 1002's name is changed to 周海燕, which 1001 already has. No writes nothing and keeps the
        // editor and the list on 1002; yes stores the name and steps both on to 1003.
        QTest::newRow("no: nothing written, stays") << IdNo << "林国栋" << "1002";
        QTest::newRow("yes: written, steps on") << IdYes << "周海燕" << "1003";
    }
    void modifyingAskedAboutANamesake()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(QString, shownAfter);
        QmTestFixture fx;
        addMembers(3);
        QmScriptedMessages messages;
        messages.answer(answer);
        OpenList list;
        QVERIFY(list->QryYp->Locate("FHybh", "1002"));
        OpenEditor ed("Mod", list->QryYp);
        QCOMPARE(ed->windowTitle(), QString("修改"));
        QCOMPARE(ed->EdFname->text(), QString("林国栋"));
        QCOMPARE(ed->EdPy->text(), QString("LGD"));
        ed->EdFname->setText("周海燕");
        ed->BtnOk->click();
        QCOMPARE(messages.texts(), QStringList{MsgNamesakeMod});
        QCOMPARE(row("SELECT Fname FROM T2_YphyGl WHERE FHybh='1002'").value(0).toString(), stored);
        QCOMPARE(ed->EdFHybh->text(), shownAfter);
        QCOMPARE(current(list->QryYp), shownAfter);
    }

    void modifyingWithoutNamesakeStepsAndStaysOnTheLast()
    {
        QmTestFixture fx;
        addMembers(2);
        QmScriptedMessages messages;
        OpenList list;
        QVERIFY(list->QryYp->Locate("FHybh", "1001"));
        OpenEditor ed("Mod", list->QryYp);
        // 1001 周海燕 is female, so Rb2 starts checked; choosing Rb1 stores 男.
        QVERIFY(ed->Rb2->isChecked());
        ed->Rb1->setChecked(true);
        ed->EdFjf->setText("1000");
        ed->BtnOk->click();
        // OK writes and steps to the next member. On 1002, the last one, the two further OKs store
        // the phone and stay there. Each member keeps the operator it was registered with.
        QCOMPARE(ed->EdFHybh->text(), QString("1002"));
        ed->EdFtel->setText("0592-5551234");
        ed->BtnOk->click();
        ed->BtnOk->click();
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(ed->EdFHybh->text(), QString("1002"));
        QCOMPARE(snapshot({"SELECT FHybh, Fjf, FBx, Ftel, FOper FROM T2_YphyGl ORDER BY FHybh"}),
                 QString("1001|1000|男|13859201234|1001 管理员|\n1002|356.8|男|0592-5551234|1002 李晓梅|\n"));
    }

    void viewingIsReadOnlyAndSteps()
    {
        QmTestFixture fx;
        addMembers(3);
        OpenList list;
        QVERIFY(list->QryYp->Locate("FHybh", "1002"));
        OpenEditor ed("Qry", list->QryYp);
        QCOMPARE(ed->windowTitle(), QString("查看"));
        QCOMPARE(ed->BtnOk->text(), QString("查看(&S)"));
        // In view mode the panel is disabled and every line edit is read-only. OK only steps,
        // stopping at the last member 陈雅琴, whose 1890.5 points are shown.
        QVERIFY(!ed->Panel1->isEnabled());
        for (QLineEdit *e : ed->Panel1->findChildren<QLineEdit *>())
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        QVERIFY(ed->EdFBz->isReadOnly());
        QCOMPARE(ed->EdFname->text(), QString("林国栋"));
        const QString before = memberRows();
        ed->BtnOk->click();
        QCOMPARE(ed->EdFname->text(), QString("陈雅琴"));
        ed->BtnOk->click();
        QCOMPARE(ed->EdFname->text(), QString("陈雅琴"));
        QCOMPARE(ed->EdFjf->text(), QString("1890.5"));
        QCOMPARE(memberRows(), before);
    }

    // ---- the gift window ------------------------------------------------------

    void giftRefusals_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("gift");   // combo index, -1 none
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("message");
        // 1005 吴丽华 has no points and 1004 黄志强 has 120.5. A gift of -1 leaves the combo without a
        // choice, and an empty deduction is refused like 0.
        QTest::newRow("0 points") << "1005" << 0 << "10" << MsgNoPoints;
        QTest::newRow("no gift") << "1004" << -1 << "10" << MsgNoGift;
        QTest::newRow("deduction 0") << "1004" << 1 << "0" << MsgBadDeduction;
        QTest::newRow("deduction left empty") << "1004" << 1 << "" << MsgBadDeduction;
    }
    void giftRefusals()
    {
        QFETCH(QString, member);
        QFETCH(int, gift);
        QFETCH(QString, deduction);
        QFETCH(QString, message);
        QmTestFixture fx;
        addMembers(5);
        addGifts();
        QmScriptedMessages messages;
        OpenGift w(member);
        w->CBLP->setCurrentIndex(gift);
        w->Edkjjf->setText(deduction);
        const QString before = memberRows();
        w->BtnOk->click();
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(memberRows(), before);
    }

    void giftWindowShowsTheMember()
    {
        QmTestFixture fx;
        addMembers(4);
        addGifts();
        OpenGift w("1004");
        QCOMPARE(w->windowTitle(), QString("兑换礼品"));
        QCOMPARE(w->EdFname->text(), QString("黄志强"));
        QCOMPARE(w->EdPy->text(), QString("HZQ"));
        QCOMPARE(w->EdFjf->text(), QString("120.5"));
        QVERIFY(w->Rb1->isChecked());
        QVERIFY(!w->EdFjf->isEnabled());
        QCOMPARE(w->CBLP->count(), 5);
        QCOMPARE(w->CBLP->itemText(0), QString("保温杯"));
        QCOMPARE(w->CBLP->currentIndex(), -1);
        QVERIFY(w->CBLP->currentText().isEmpty());
        QCOMPARE(w->Edkjjf->text(), QString("0"));
        // With nothing deducted, the hint shows the remaining points. Typing 20 turns it into the
        // points still usable: 120.5 − 20 = 100.5.
        QCOMPARE(w->Lbhint->text(), QString("剩余可用积分: 120.5"));
        w->Edkjjf->setText("20");
        QCOMPARE(w->Lbhint->text(), QString("可用积分: 100.5"));
    }

    void deductionIsCappedAndRedeemed()
    {
        QmTestFixture fx;
        fixClockAndUser();
        addMembers(4);
        addGifts();
        QmScriptedMessages messages;
        OpenGift w("1004");
        // Typing 200 is capped at the member's 120.5, so the hint falls to 0.
        QTest::keyClicks(w->Edkjjf, "200");
        QCOMPARE(w->Edkjjf->text(), QString("120.5"));
        QCOMPARE(w->Lbhint->text(), QString("可用积分: 0"));
        w->CBLP->setCurrentIndex(2);
        w->BtnOk->click();
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(fx.errors.isEmpty());
        QCOMPARE(row("SELECT FDate, FHybh, Fname, FBx, FKjjf, FSyJf, FDhlp, FOper FROM T2_YphyDHLP"),
                 (QVariantList{"2024.05.06 14:36:18", "1004", "黄志强", "男", 120.5, 0.0, "电子体温计", "1002 李晓梅"}));
        QCOMPARE(row("SELECT Fjf FROM T2_YphyGl WHERE FHybh='1004'").value(0).toDouble(), 0.0);
        // Still open, with the new figures.
        QVERIFY(w->isVisible());
        QCOMPARE(w->EdFjf->text(), QString("0"));
        QCOMPARE(w->QryDhlp->RecordCount(), 1);
        QCOMPARE(w->Edkjjf->text(), QString("0"));
        QCOMPARE(w->Lbhint->text(), QString("剩余可用积分: 0"));
        QCOMPARE(w->CBLP->currentIndex(), -1);
    }

    void typedGiftIsStoredAsTyped()
    {
        QmTestFixture fx;
        addMembers(1);
        addGifts();
        OpenGift w("1001");
        // A gift typed into the combo, not one from its list, is stored as typed. 1001's 1268
        // points less 68 leave 1200, in both FSyJf and Fjf.
        w->CBLP->setEditText("O'Brien 护手霜");
        w->Edkjjf->setText("68");
        w->BtnOk->click();
        QCOMPARE(row("SELECT FDhlp, FKjjf, FSyJf FROM T2_YphyDHLP"), (QVariantList{"O'Brien 护手霜", 68.0, 1200.0}));
        QCOMPARE(row("SELECT Fjf FROM T2_YphyGl WHERE FHybh='1001'").value(0).toDouble(), 1200.0);
    }

    void failedPointsUpdateKeepsEverything()
    {
        QmTestFixture fx;
        addMembers(4);
        addGifts();
        refuse("UPDATE", "T2_YphyGl");
        OpenGift w("1004");
        w->CBLP->setCurrentIndex(0);
        w->Edkjjf->setText("50");
        const QString before = memberRows();
        w->BtnOk->click();
        // The refused points update shows one error and changes no row.
        QCOMPARE(fx.errors.size(), 1);
        QCOMPARE(memberRows(), before);
        // The window keeps what was entered for another try.
        QCOMPARE(w->Edkjjf->text(), QString("50"));
        QCOMPARE(w->CBLP->currentText(), QString("保温杯"));
        QCOMPARE(w->EdFjf->text(), QString("120.5"));
    }

    void historyFoldsOutAndIn()
    {
        QmTestFixture fx;
        cnFormMax = true;
        addMembers(1);
        OpenGift w("1001");
        // cnFormMax is set, yet the gift window opens folded at FoldedHeight 206, not maximised.
        // The history button unfolds it to 424 and folds it back, with the width unchanged.
        QVERIFY(!w->isMaximized());
        QCOMPARE(w->height(), TFrmQmHyDhlp::FoldedHeight);
        QCOMPARE(w->height(), 206);
        QCOMPARE(w->btnHis->text(), QString("兑换历史>>"));
        QVERIFY(!w->SgDhLP->isVisible());
        const int width = w->width();
        w->btnHis->click();
        QCOMPARE(w->height(), 424);
        QCOMPARE(w->btnHis->text(), QString("兑换历史<<"));
        QVERIFY(w->SgDhLP->isVisible());
        QCOMPARE(w->width(), width);
        w->btnHis->click();
        QCOMPARE(w->height(), 206);
        QCOMPARE(w->btnHis->text(), QString("兑换历史>>"));
    }

    void listOpensTheGiftWindowOnTheCurrentMember()
    {
        QmTestFixture fx;
        addMembers(4);
        OpenList w;
        QVERIFY(w->QryYp->Locate("FHybh", "1003"));
        QString shown;
        // Opened from the list on 1003 陈雅琴, the window shows her as female (Rb2), folded at 206,
        // and GiftMemberNo is left naming her.
        OnNextModal(w.w, [&](QDialog *d) {
            shown = d->findChild<QLineEdit *>("EdFname")->text();
            QVERIFY(d->findChild<QRadioButton *>("Rb2")->isChecked());
            QCOMPARE(d->height(), 206);
        });
        w->Acthydhlp->trigger();
        QCOMPARE(shown, QString("陈雅琴"));
        QCOMPARE(GiftMemberNo, QString("1003"));
    }

    // ---- the member picker ----------------------------------------------------

    void pickerLeavesOrSetsThePickedMember_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<int>("result");
        // PickedMemberNo starts as 0815. Confirming and double-clicking set it to the current
        // member 1003 and accept; Esc, 退出 and the close box reject and leave it. On an empty list
        // confirming accepts yet leaves 0815, as there is no member to pick.
        QTest::newRow("confirm on an empty list") << 0 << "确认" << "0815" << int(QDialog::Accepted);
        QTest::newRow("confirm a member") << 5 << "确认" << "1003" << int(QDialog::Accepted);
        QTest::newRow("double click") << 5 << "double click" << "1003" << int(QDialog::Accepted);
        QTest::newRow("Esc") << 5 << "Esc" << "0815" << int(QDialog::Rejected);
        QTest::newRow("退出") << 5 << "退出" << "0815" << int(QDialog::Rejected);
        QTest::newRow("close box") << 5 << "close" << "0815" << int(QDialog::Rejected);
    }
    void pickerLeavesOrSetsThePickedMember()
    {
        QFETCH(int, members);
        QFETCH(QString, how);
        QFETCH(QString, picked);
        QFETCH(int, result);
        QmTestFixture fx;
        vnAnimateForm = false;
        addMembers(members);
        PickedMemberNo = "0815";
        int answered = -1;
        bool seen = false;
        OnNextModal([&](QDialog *d) {
            seen = true;
            auto *p = qobject_cast<TFrmHyXz *>(d);
            QVERIFY(p);
            // Connected before acting, so the dialog's result is captured when it finishes.
            connect(p, &QDialog::finished, [&](int r) { answered = r; });
            p->QryYp->Locate("FHybh", "1003");
            // Each way of leaving is driven on the picker itself; the double-click row calls the
            // grid's handler directly rather than sending a mouse event.
            if (how == "确认")
                p->btnOk->click();
            else if (how == "double click")
                p->SgYp->OnDblClick(p->SgYp);
            else if (how == "Esc")
                QTest::keyClick(p->EdFindText, Qt::Key_Escape);
            else if (how == "退出")
                p->BtnExit->click();
            else
                p->close();
        });
        ShowHyXz();
        QVERIFY(seen);
        QCOMPARE(PickedMemberNo, picked);
        QCOMPARE(answered, result);
    }

    void pickerKeepsItsSizeWhateverFormMax()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        cnFormMax = true;
        addMembers(3);
        QSize size, designed;
        bool maximised = true;
        OnNextModal([&](QDialog *d) {
            size = d->size();
            maximised = d->isMaximized();
            // Its own size where the screen has room for it (every window fits its screen).
            const QSize frame = d->frameGeometry().size() - d->size();
            designed = QSize(800, 480).boundedTo(d->screen()->availableGeometry().size() - frame);
            QCOMPARE(d->windowTitle(), QString("零售会员档案"));
            // The picker shows the list's title over 8 columns, where the list has 13.
            QCOMPARE(d->findChild<TKipGrid *>("SgYp")->Columns()->Count(), 8);
            QCOMPARE(d->findChild<QLabel *>("LbCount")->text(), QString("记录条数: 3"));
        });
        ShowHyXz();
        // cnFormMax is set, yet the picker is not maximised.
        QVERIFY(!maximised);
        QCOMPARE(size, designed);
    }

    void pickerDoesNotMoveTheStoredFieldToTheFront()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        addMembers(3);
        // A first opening writes the layout file; its options are then changed.
        OnNextModal([](QDialog *) {});
        ShowHyXz();
        // The options are changed after the first opening to filter mode and field 3. The picker
        // takes both when it opens but, unlike the list, keeps FHybh in front.
        writeLayoutOptions("QmHyXz.xml", "1", "3");
        QString front;
        int index = -1;
        bool filterMode = false;
        OnNextModal([&](QDialog *d) {
            auto *p = qobject_cast<TFrmHyXz *>(d);
            front = p->SgYp->Columns()->Items(0)->FieldName();
            index = p->CbField->currentIndex();
            filterMode = p->CBPH->isChecked();
        });
        ShowHyXz();
        QCOMPARE(index, 3);
        QVERIFY(filterMode);
        QCOMPARE(front, QString("FHybh"));
    }

    // ---- pictures -------------------------------------------------------------

    void pictures()
    {
        if (qEnvironmentVariable("QM_SHOT_DIR").isEmpty())
            QSKIP("pictures are taken with QM_SHOT_DIR set");
        QmTestFixture fx;
        addMembers(30);
        addGifts();
        // Three redemptions for 1003 陈雅琴, who has 1890.5 points, give the gift window a history:
        // 300 + 200 + 268.5 = 768.5 points, leaving 1122.
        for (const auto &[gift, points] : {std::pair{"保温杯", 300.0}, {"雨伞", 200.0}, {"电子体温计", 268.5}}) {
            // Clock and user are set so the history rows carry 2024.03.18 10:12:40 and 1002 李晓梅.
            SetQmClock([] { return QDateTime(QDate(2024, 3, 18), QTime(10, 12, 40)); });
            CurUserCode = "1002";
            CurUserName = "李晓梅";
            RedeemGift({"1003", "陈雅琴", "女", QString::fromUtf8(gift), Currency::fromDouble(points)});
        }
        OpenList list;
        QVERIFY(list->QryYp->Locate("FHybh", "1007"));
        SaveShot(list.w, "member_list");
        {
            OpenEditor ed("Add", list->QryYp);
            ed->EdFname->insert("郑丽娟");
            ed->EdFtel->setText("13959201188");
            ed->EdFadd->setText("厦门市思明区嘉禾路318号");
            ed->Rb2->setChecked(true);
            SaveShot(ed.w, "member_editor_add");
        }
        {
            OpenEditor ed("Qry", list->QryYp);
            SaveShot(ed.w, "member_editor_qry");
        }
        {
            OpenGift gift("1003");
            gift->CBLP->setCurrentIndex(3);
            // Ctrl+A selects the shown 0 so the typed 150 replaces it.
            QTest::keyClick(gift->Edkjjf, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(gift->Edkjjf, "150");
            // The window is shot first unfolded with its history, then folded again.
            gift->btnHis->click();
            SaveShot(gift.w, "member_gift_history");
            gift->btnHis->click();
            SaveShot(gift.w, "member_gift_folded");
        }
        vnAnimateForm = false;
        OnNextModal([](QDialog *d) {
            // Waits so the picker has painted before its picture is saved.
            QTest::qWait(50);
            SaveShot(d, "member_picker");
        });
        ShowHyXz();
    }
};

QTEST_MAIN(TestMemberWindows)
#include "tst_memberwindows.moc"
