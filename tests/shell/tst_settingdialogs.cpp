// The display settings, business settings and company dialogs, opened from a
// real main window and driven through their widgets: what they show, what
// "确认" and "应用" set and store, the colour preview on the navigation bar,
// the number ranges and what a refused store leaves behind.
#include "KipEdits.h"
#include "KipUpDown.h"
#include "QmDbFunc.h"
#include "QmMain.h"
#include "QmMainPages.h"
#include "QmSetComp.h"
#include "QmSettings.h"
#include "QmShellDialog.h"
#include "QmShellTestKit.h"
#include "QmSql.h"
#include "QmSysSet.h"
#include "QmYwSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <memory>

namespace {
// A program folder and a main window, not shown: its navigation bar keeps the
// built-in colours and QmSys stays empty until a test stores something.
struct Fixture : QmShellFixture
{
    // Creates the main window after the base fixture has prepared the program folder. Nothing here
    // shows it, so the screenshots test calls show() itself when it needs the window on screen.
    Fixture()
    {
        main = std::make_unique<TFrmQmMain>();
        vnUpdateVerion = false;
    }
    // The explicit reset destroys the main window in the destructor body, before msgs and the base
    // fixture are torn down, so the window never outlives either.
    ~Fixture() { main.reset(); }
    // Runs inspect on the dialog that the main window's action opens.
    bool open(QAction *action, const std::function<void(QDialog *)> &inspect)
    {
        // The action is captured by pointer and triggered inside withDialog. The bool that
        // withDialog returns is passed straight back, and every test wraps the call in QVERIFY so
        // a dialog that did not open fails the test.
        return withDialog([action] { action->trigger(); }, inspect);
    }
    // Stands in for the program's message boxes. Tests read shown for every box raised and
    // texts(QmMsgKind::Warning) for the warning texts alone, for example the range warning or the
    // refused-store warning.
    QmScriptedMessages msgs;
    // Held by pointer so the destructor can drop it first. Its ActQmSysSet, ActYsSet and
    // ActSetComp actions open the three dialogs under test.
    std::unique_ptr<TFrmQmMain> main;
};

// Looks up a control by object name anywhere under the dialog. A name that is not found only logs
// "no control <name>" and yields null, so the log names the control a failing test was looking
// for.
template <class T = QWidget>
T *child(QDialog *d, const QString &name)
{
    T *w = d->findChild<T *>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

// Presses a named push button through QAbstractButton::click, which emits clicked as a mouse press
// would, so the dialog's own handler runs.
void click(QDialog *d, const char *button)
{
    child<QPushButton>(d, QString::fromLatin1(button))->click();
}

// The stored text of a key: "<null>" for a row without value, "<none>" without a row.
QString stored(const QString &key, const QString &type = "set")
{
    const QStringList values =
        GetStringList("select coalesce(FValue,'<null>') from QmSys where FCode=? and FType=?", {key, type});
    return values.isEmpty() ? QStringLiteral("<none>") : values.join(u'|');
}

int sysRows()
{
    // Counts every QmSys row of any type. Tests expect 0 to show that nothing was stored, and 6
    // when only the company keys exist.
    return GetFieldInt("select count(*) from QmSys");
}

QColor windowColor(QWidget *w)
{
    // The Window role is the background colour a widget fills. The tests read it on the navigation
    // panels, plVar, DP9 and each row's colour swatch.
    return w->palette().color(QPalette::Window);
}

// An installed font family other than the one a test starts with.
QString installedFamily(int index)
{
    // The index wraps modulo the number of installed families, so with 3 families index 4 picks
    // family 1. qMax keeps the divisor at least 1, so an empty font list gives index 0, and
    // value() then returns an empty string instead of going out of range.
    const QStringList families = QFontDatabase::families();
    return families.value(index % qMax(1, int(families.size())));
}

// Order of the four colour rows in the display dialog: 0 button, 1 background, 2 font, 3
// selection. The row numbers in the preview test's data follow this order.
const char *const ColorKeys[] = {"Btn", "Bg", "Font", "Xz"};

QString rowName(const char *prefix, int row)
{
    // Builds a row's control name, for example rowName("Lb", 1) gives "LbBgColor", rowName("Shp",
    // 3) gives "ShpXzColor" and rowName("Rb", 2) gives "RbFontColor".
    return QString::fromLatin1(prefix) + QString::fromLatin1(ColorKeys[row]) + QStringLiteral("Color");
}

// The display settings with a value of its own in each of the ten.
QmDisplaySettings sampleDisplay()
{
    QmDisplaySettings s;
    // The button row is selected when the dialog opens, so these three numbers are what the
    // sliders must show: red 200, green 210, blue 220.
    s.btnColor = "200,210,220";
    s.bgColor = "10,20,30";
    s.fontColor = "0,0,128";
    s.xzColor = "250,240,200";
    s.animateForm = false;
    s.boolFont = true;
    s.boolPic = false;
    s.formMax = true;
    // Family 1, so the font name differs from the family-0 name that the screenshots test uses,
    // provided at least two families are installed.
    s.fontName = installedFamily(1);
    s.fontSize = 11;
    return s;
}

QStringList displayStored()
{
    QStringList texts;
    // The key order must match displayTexts (background before button), because the tests compare
    // the two lists element by element. The key spellings are used as they stand.
    for (const char *key : {"cnBgColor", "cnBtnColor", "CnbtnFontColor", "CnXzColor", "vnAnimateForm", "cnBoolFont",
                            "vnBoolPic", "cnFormMax", "cnFontName", "cnFontSize"})
        texts << stored(QString::fromLatin1(key));
    return texts;
}

QStringList displayTexts(const QmDisplaySettings &s)
{
    // Bools become "True"/"False", the text form the stored rows are compared against. fontSize 11
    // becomes "11".
    const auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    return {s.bgColor,   s.btnColor,  s.fontColor,  s.xzColor, b(s.animateForm),
            b(s.boolFont), b(s.boolPic), b(s.formMax), s.fontName, QString::number(s.fontSize)};
}

bool sameDisplay(const QmDisplaySettings &a, const QmDisplaySettings &b)
{
    // Settings are compared through their text form, so colours compare as strings: " 10, 20,30"
    // and "10,20,30" count as different.
    return displayTexts(a) == displayTexts(b);
}

// The business values the program starts with, and a changed value for setting i.
QmSysValue changedYwValue(int i)
{
    // Picks a value the control can be set to. A check is flipped. A number at its max goes to its
    // min and any other number goes to its max, so with a 0 to 100 range 95 becomes 100 and 100
    // becomes 0. Styles always go to index 2, the third style.
    const QmYwSetting &s = YwSettings()[i];
    switch (s.kind) {
    case QmYwKind::Check:
        return !*s.flag;
    case QmYwKind::Number:
        return *s.number == s.max ? s.min : s.max;
    case QmYwKind::Styles:
        return 2;   // "样式3"
    }
    // Reached only for a kind outside the three cases, because each case above returns.
    return 0;
}

QString ywText(const QmSysValue &v)
{
    // A bool alternative prints as "True"/"False". Anything else is read as int, and std::get
    // throws std::bad_variant_access if the variant holds neither.
    if (const bool *b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    return QString::number(std::get<int>(v));
}

QStringList ywTexts(const QmYwValues &values)
{
    QStringList texts;
    for (const QmSysValue &v : values)
        texts << ywText(v);
    return texts;
}

// Sets a control the way its kind is shown. Checks tick a QCheckBox, numbers are typed into the
// line edit as decimal text, and styles pick a combo index. The static_casts rely on the kind
// matching the widget's type.
void setYwControl(QDialog *d, int i, const QmSysValue &v)
{
    const QmYwSetting &s = YwSettings()[i];
    QWidget *w = child(d, QString::fromLatin1(s.name));
    switch (s.kind) {
    case QmYwKind::Check:
        static_cast<QCheckBox *>(w)->setChecked(std::get<bool>(v));
        break;
    case QmYwKind::Number:
        static_cast<QLineEdit *>(w)->setText(QString::number(std::get<int>(v)));
        break;
    case QmYwKind::Styles:
        static_cast<QComboBox *>(w)->setCurrentIndex(std::get<int>(v));
        break;
    }
}

QStringList ywStored()
{
    QStringList texts;
    // Reads the stored text of every business key in table order, so the result lines up index by
    // index with ywTexts of a QmYwValues.
    for (const QmYwSetting &s : YwSettings())
        texts << stored(QString::fromLatin1(s.name));
    return texts;
}

int ywIndex(const QString &name)
{
    // Linear search of the settings table by name. It returns -1 when no setting has that name.
    for (int i = 0; i < YwSettingCount; ++i) {
        if (name == QLatin1String(YwSettings()[i].name))
            return i;
    }
    return -1;
}

void refuseKey(const char *key)
{
    // Installs an SQLite trigger that aborts any insert of a QmSys row with this FCode, raising
    // '磁盘已满'. The refused-store test then looks for that text in the single warning shown. The key
    // is pasted into both the SQL and the trigger name, so it must be a plain identifier.
    QmExec(QStringLiteral("create trigger Refuse%1 before insert on QmSys when new.FCode='%1' "
                          "begin select raise(abort, '磁盘已满'); end")
               .arg(QString::fromLatin1(key)));
    // Updates are refused as well, because a key that already has a row is overwritten rather than
    // inserted.
    QmExec(QStringLiteral("create trigger RefuseUpd%1 before update on QmSys when new.FCode='%1' "
                          "begin select raise(abort, '磁盘已满'); end")
               .arg(QString::fromLatin1(key)));
}

QString sysSnapshot()
{
    // Lists every QmSys row ordered by type and code, with NULL shown as '<null>'. Two snapshots
    // are equal only if no row was added, removed or changed in between.
    return snapshot({"select FCode,FType,coalesce(FValue,'<null>') from QmSys order by FType,FCode"});
}

// Same order as CompanyKeys(). The confirm test pairs them by index, so edit i must show and store
// key i.
const QStringList CompanyEdits = {"EdCompName", "EdCompTel", "EdCompaddress", "EdCz", "EdYB", "EDKH"};
} // namespace

// Each slot builds its own Fixture and main window. A slot with a _data function runs once per row
// that function adds.
class TstSettingDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- display settings ------------------------------------------------------------

    void displayDialogShowsTheSettings_data()
    {
        // ownFont becomes boolFont. The dialog's CBBoolFont box shows the opposite: it is ticked
        // when the system font is used.
        QTest::addColumn<bool>("ownFont");
        QTest::newRow("own font") << true;
        QTest::newRow("system font") << false;
    }
    void displayDialogShowsTheSettings()
    {
        QFETCH(bool, ownFont);
        Fixture f;
        QmDisplaySettings s = sampleDisplay();
        s.boolFont = ownFont;
        s.bgColor = " 10, 20,30";   // blanks as a hand-edited row may hold
        // Apply runs before the dialog opens, so these are the values the dialog must show.
        s.Apply();
        QVERIFY(f.open(f.main->ActQmSysSet, [&](QDialog *d) {
            QCOMPARE(d->objectName(), QStringLiteral("FrmQmSysSet"));
            QCOMPARE(d->windowTitle(), QStringLiteral("系统参数设置"));
            // Rows in the order button, background, font, selection. The background label keeps
            // the blanks of " 10, 20,30" as given, while its swatch shows the colour parsed from
            // that text.
            const QStringList texts{s.btnColor, s.bgColor, s.fontColor, s.xzColor};
            for (int row = 0; row < 4; ++row) {
                QCOMPARE(child<QLabel>(d, rowName("Lb", row))->text(), texts[row]);
                QCOMPARE(windowColor(child(d, rowName("Shp", row))), TextToColor(texts[row]));
            }
            // The button row is selected on opening, so the sliders carry its 200, 210, 220 and
            // LbGreen echoes the green value.
            QVERIFY(child<QRadioButton>(d, "RbBtnColor")->isChecked());
            QCOMPARE(child<QSlider>(d, "TbRed")->value(), 200);
            QCOMPARE(child<QSlider>(d, "TbGreen")->value(), 210);
            QCOMPARE(child<QSlider>(d, "TbBlue")->value(), 220);
            QCOMPARE(child<QLabel>(d, "LbGreen")->text(), QStringLiteral("210"));
            QCOMPARE(child<QCheckBox>(d, "CBAnimateForm")->isChecked(), false);
            QCOMPARE(child<QCheckBox>(d, "CBBoolFont")->isChecked(), !ownFont);
            QCOMPARE(child<QCheckBox>(d, "CbBoolPic")->isChecked(), false);
            QCOMPARE(child<QCheckBox>(d, "CBFormMax")->isChecked(), true);
            // The font group is enabled only for the own font. With the system font both combos
            // show empty text, but the size combo still lists its 5 sizes.
            QCOMPARE(child<QGroupBox>(d, "gbFOnt")->isEnabled(), ownFont);
            QCOMPARE(child<QComboBox>(d, "CbFontName")->currentText(), ownFont ? s.fontName : QString());
            QCOMPARE(child<QComboBox>(d, "CbFontSize")->currentText(), ownFont ? QStringLiteral("11") : QString());
            QCOMPARE(child<QComboBox>(d, "CbFontSize")->count(), 5);
            QCOMPARE(child<QLabel>(d, "PLFontShow")->text(), QStringLiteral("Qm恒屿软件"));
            if (ownFont)
                QCOMPARE(child<QLabel>(d, "PLFontShow")->font().pointSize(), 11);
            // Filling the controls did not preview anything on the main window.
            QCOMPARE(windowColor(f.main->plVar), QColor(255, 255, 255));
        }));
        // errors collects the program's error boxes. None may have appeared while the dialog
        // filled its controls.
        QVERIFY(f.errors.isEmpty());
    }

    // "确认" sets the ten for this run only; "应用" also stores them, and a
    // fresh start loads what was stored, never what was only confirmed.
    void confirmSetsApplyAlsoStores_data()
    {
        QTest::addColumn<QString>("button");
        // Button1 is 确认 and Button3 is 应用, as the row names say. Both must close the dialog with
        // Accepted.
        QTest::newRow("确认") << "Button1";
        QTest::newRow("应用") << "Button3";
    }
    void confirmSetsApplyAlsoStores()
    {
        QFETCH(QString, button);
        const bool apply = button == "Button3";
        Fixture f;
        const QmDisplaySettings before = QmDisplaySettings::Current();
        // Starts from the current settings. The button and font colour rows are never touched, so
        // they keep their values.
        QmDisplaySettings expected = before;
        expected.bgColor = "12,34,56";
        expected.xzColor = "0,0,0";
        expected.animateForm = true;
        expected.boolFont = true;
        expected.boolPic = false;
        expected.formMax = true;
        expected.fontName = installedFamily(2);
        expected.fontSize = 12;
        QVERIFY(f.open(f.main->ActQmSysSet, [&](QDialog *d) {
            // A row's radio button hands that row to the sliders. The setValue calls after
            // RbBgColor give the background 12,34,56, and those after RbXzColor give the selection
            // colour 0,0,0.
            child<QRadioButton>(d, "RbBgColor")->click();
            child<QSlider>(d, "TbRed")->setValue(12);
            child<QSlider>(d, "TbGreen")->setValue(34);
            child<QSlider>(d, "TbBlue")->setValue(56);
            child<QRadioButton>(d, "RbXzColor")->click();
            for (const char *slider : {"TbRed", "TbGreen", "TbBlue"})
                child<QSlider>(d, slider)->setValue(0);
            child<QCheckBox>(d, "CBAnimateForm")->setChecked(true);
            child<QCheckBox>(d, "CbBoolPic")->setChecked(false);
            child<QCheckBox>(d, "CBFormMax")->setChecked(true);
            child<QCheckBox>(d, "CBBoolFont")->click();   // ticked by default: the own font now
            auto *name = child<QComboBox>(d, "CbFontName");
            name->setCurrentIndex(name->findText(expected.fontName));
            auto *size = child<QComboBox>(d, "CbFontSize");
            size->setCurrentIndex(size->findText("12"));
            // The preview label already follows the chosen family and size before any button is
            // pressed.
            QCOMPARE(child<QLabel>(d, "PLFontShow")->font().pointSize(), 12);
            QCOMPARE(child<QLabel>(d, "PLFontShow")->font().family(), expected.fontName);
            click(d, qPrintable(button));
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Accepted));
        }));
        QVERIFY(sameDisplay(QmDisplaySettings::Current(), expected));
        QCOMPARE(displayStored(), apply ? displayTexts(expected) : QStringList(10, "<none>"));
        QVERIFY(f.msgs.shown.isEmpty());

        // The next start.
        ResetQmDefine();
        const QmDisplaySettings defaults = QmDisplaySettings::Current();
        TFrmQmMain next;
        next.setWindowState(Qt::WindowNoState);
        next.show();
        QVERIFY(sameDisplay(QmDisplaySettings::Current(), apply ? expected : defaults));
        // plVar's background is 12,34,56 only when 应用 stored it. Otherwise it shows the built-in
        // white.
        QCOMPARE(windowColor(next.plVar), apply ? QColor(12, 34, 56) : QColor(255, 255, 255));
    }

    // Choosing the system's default font keeps the own font's name and size.
    void systemFontKeepsNameAndSize()
    {
        Fixture f;
        // The globals are set directly. The dialog reads them on opening, so the own font is on
        // with family 3 at size 11.
        cnBoolFont = true;
        cnFontName = installedFamily(3);
        cnFontSize = 11;
        QVERIFY(f.open(f.main->ActQmSysSet, [&](QDialog *d) {
            // The box starts unticked (own font), so this click switches to the system font: the
            // group is disabled and both combos are emptied to index -1.
            child<QCheckBox>(d, "CBBoolFont")->click();
            QVERIFY(!child<QGroupBox>(d, "gbFOnt")->isEnabled());
            QCOMPARE(child<QComboBox>(d, "CbFontName")->currentIndex(), -1);
            QCOMPARE(child<QComboBox>(d, "CbFontSize")->currentIndex(), -1);
            click(d, "Button3");
        }));
        // Although the combos showed nothing, the name and size are still stored and kept in the
        // globals alongside boolFont False.
        QCOMPARE(stored("cnBoolFont"), QStringLiteral("False"));
        QCOMPARE(stored("cnFontName"), installedFamily(3));
        QCOMPARE(stored("cnFontSize"), QStringLiteral("11"));
        QVERIFY(!cnBoolFont);
        QCOMPARE(cnFontName, installedFamily(3));
        QCOMPARE(cnFontSize, 11);
    }

    // Unticking the box again selects the current font; a choice that lacks
    // the name or the size is the program's own font.
    void incompleteFontChoiceIsTheProgramFont_data()
    {
        QTest::addColumn<bool>("clearName");
        QTest::addColumn<bool>("clearSize");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        // With both chosen the result is the current family at 10. Clearing either combo gives 新宋体
        // at 9, whichever part is missing.
        QTest::newRow("both chosen") << false << false << installedFamily(4) << 10;
        QTest::newRow("no size") << false << true << "新宋体" << 9;
        QTest::newRow("no name") << true << false << "新宋体" << 9;
    }
    void incompleteFontChoiceIsTheProgramFont()
    {
        QFETCH(bool, clearName);
        QFETCH(bool, clearSize);
        QFETCH(QString, name);
        QFETCH(int, size);
        Fixture f;
        cnFontName = installedFamily(4);
        cnFontSize = 10;
        QVERIFY(f.open(f.main->ActQmSysSet, [&](QDialog *d) {
            auto *box = child<QCheckBox>(d, "CBBoolFont");
            // The box is ticked, which means the system font, so the fixture starts with
            // cnBoolFont false. Clicking it turns the own font on and fills the combos from
            // cnFontName and cnFontSize.
            QVERIFY(box->isChecked());
            box->click();
            QVERIFY(child<QGroupBox>(d, "gbFOnt")->isEnabled());
            QCOMPARE(child<QComboBox>(d, "CbFontName")->currentText(), installedFamily(4));
            QCOMPARE(child<QComboBox>(d, "CbFontSize")->currentText(), QStringLiteral("10"));
            if (clearName)
                child<QComboBox>(d, "CbFontName")->setCurrentIndex(-1);
            if (clearSize)
                child<QComboBox>(d, "CbFontSize")->setCurrentIndex(-1);
            click(d, "Button1");
        }));
        QVERIFY(cnBoolFont);
        QCOMPARE(cnFontName, name);
        QCOMPARE(cnFontSize, size);
    }

    // While the dialog is up, the sliders recolour the part of the navigation
    // bar that their row stands for; the row shows the colour as "r,g,b".
    void slidersPreviewTheirRowOnTheMainWindow_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("按钮颜色") << 0;
        QTest::newRow("背景颜色") << 1;
        QTest::newRow("字体颜色") << 2;
        QTest::newRow("选中颜色") << 3;
    }
    void slidersPreviewTheirRowOnTheMainWindow()
    {
        QFETCH(int, row);
        Fixture f;
        TFrmQmMain *m = f.main.get();
        // An odd colour that no row holds by default, so a recoloured widget cannot match it by
        // chance.
        const QColor preview(17, 99, 201);
        // What each row recolours, and which part of the palette.
        const auto seen = [m](int r) -> QList<QColor> {
            QList<QColor> colors;
            switch (r) {
            case 0:
                for (TQmNavPanel *p : m->NavPanels())
                    colors << windowColor(p);
                break;
            case 1:
                colors << windowColor(m->plVar);
                break;
            case 2:
                for (TQmNavPanel *p : m->NavPanels())
                    colors << p->palette().color(QPalette::WindowText);
                break;
            default:
                colors << windowColor(m->DP9);
            }
            return colors;
        };
        // All four rows concatenated, so any change anywhere makes the list differ from before.
        const auto seenAll = [&seen] { return seen(0) + seen(1) + seen(2) + seen(3); };
        const QList<QColor> before = seenAll();

        // Not yet shown: the main window is left alone.
        {
            // A dialog that is created but never shown. Moving its sliders rewrites its own row
            // text: red 17, green left at 0 and blue 201 give "17,0,201". The main window stays as
            // it was.
            QPointer<TFrmQmSysSet> hidden = TFrmQmModal::Create<TFrmQmSysSet>();
            hidden->TbRed->setValue(preview.red());
            hidden->TbBlue->setValue(preview.blue());
            QCOMPARE(hidden->Row(0).value->text(), QStringLiteral("17,0,201"));
            QCOMPARE(seenAll(), before);
            // Deleted by hand because it was never shown, so ShowAndFree never ran to free it.
            delete hidden;
        }
        QVERIFY(f.open(m->ActQmSysSet, [&](QDialog *d) {
            auto *dialog = static_cast<TFrmQmSysSet *>(d);
            // Row 0 is selected on opening, so only the other rows need their radio button
            // clicked.
            if (row > 0)
                child<QRadioButton>(d, rowName("Rb", row))->click();
            dialog->TbRed->setValue(preview.red());
            dialog->TbGreen->setValue(preview.green());
            dialog->TbBlue->setValue(preview.blue());
            QCOMPARE(child<QLabel>(d, "LbRed")->text(), QStringLiteral("17"));
            QCOMPARE(child<QLabel>(d, "LbBlue")->text(), QStringLiteral("201"));
            QCOMPARE(child<QLabel>(d, rowName("Lb", row))->text(), QStringLiteral("17,99,201"));
            QCOMPARE(windowColor(child(d, rowName("Shp", row))), preview);
            for (const QColor &c : seen(row))
                QCOMPARE(c, preview);
            // The other rows are untouched.
            for (int other = 0; other < 4; ++other) {
                // The untouched rows keep the built-in texts: the font row "0,0,0", every other
                // row "255,255,255".
                if (other != row)
                    QCOMPARE(child<QLabel>(d, rowName("Lb", other))->text(),
                             other == 2 ? QStringLiteral("0,0,0") : QStringLiteral("255,255,255"));
            }
        }));
    }

    // A row's radio button hands the row to the sliders; a row never moved
    // keeps its text exactly, blanks included.
    void radioButtonsMoveTheSlidersAndKeepUntouchedTexts()
    {
        Fixture f;
        cnBtnColor = "1, 2, 3";
        cnBgColor = " 40, 50,60";
        CnbtnFontColor = "7,8,9";
        CnXzColor = "300,0,0";   // beyond a byte: the main window cuts it to 44
        QVERIFY(f.open(f.main->ActQmSysSet, [&](QDialog *d) {
            auto *dialog = static_cast<TFrmQmSysSet *>(d);
            const auto sliders = [dialog] {
                return QList<int>{dialog->TbRed->value(), dialog->TbGreen->value(), dialog->TbBlue->value()};
            };
            // The button row is selected first. Its blanks in "1, 2, 3" still give the sliders 1,
            // 2, 3.
            QCOMPARE(sliders(), (QList<int>{1, 2, 3}));
            child<QRadioButton>(d, "RbBgColor")->click();
            QCOMPARE(sliders(), (QList<int>{40, 50, 60}));
            QCOMPARE(windowColor(f.main->plVar), QColor(40, 50, 60));   // previewed
            child<QRadioButton>(d, "RbXzColor")->click();
            // The 300 keeps only its low byte: 300 − 256 = 44.
            QCOMPARE(sliders(), (QList<int>{44, 0, 0}));
            child<QRadioButton>(d, "RbFontColor")->click();
            // Only the font row is moved, so only its text is rewritten, as "7,80,9".
            dialog->TbGreen->setValue(80);
            QCOMPARE(child<QLabel>(d, "LbFontColor")->text(), QStringLiteral("7,80,9"));
            click(d, "Button1");
        }));
        // Rows that were selected but never moved keep their exact text, so selecting a row alone
        // writes nothing back.
        QCOMPARE(cnBtnColor, QStringLiteral("1, 2, 3"));
        QCOMPARE(cnBgColor, QStringLiteral(" 40, 50,60"));
        QCOMPARE(CnbtnFontColor, QStringLiteral("7,80,9"));
        QCOMPARE(CnXzColor, QStringLiteral("300,0,0"));
    }

    // Esc after moving a slider: the bar keeps the preview, the settings their values.
    void escKeepsThePreviewAndTheSettings()
    {
        Fixture f;
        const QmDisplaySettings before = QmDisplaySettings::Current();
        QVERIFY(f.open(f.main->ActQmSysSet, [&](QDialog *d) {
            child<QRadioButton>(d, "RbBgColor")->click();
            child<QSlider>(d, "TbGreen")->setValue(128);
            // Esc goes to the focused control, or to the dialog itself if nothing has focus.
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        }));
        // The background row started white, 255,255,255, and only green moved to 128, so the bar
        // shows 255,128,255.
        QCOMPARE(windowColor(f.main->plVar), QColor(255, 128, 255));
        QVERIFY(sameDisplay(QmDisplaySettings::Current(), before));
        // No key was stored and the current settings are unchanged. Only the live preview on the
        // bar remains.
        QCOMPARE(sysRows(), 0);
    }

    void badColourTextReachesTheDefaultErrorBox()
    {
        Fixture f;
        // A selection colour that is not an r,g,b text.
        CnXzColor = "红色";
        f.main->ActQmSysSet->trigger();
        // No modal dialog is left open. Exactly one error reached the fixture, and it names the
        // bad text.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(f.errors.size(), 1);
        QVERIFY2(f.errors.first().contains("红色"), qPrintable(f.errors.first()));
    }

    void displayHelpPage()
    {
        QmShellFixture fx;
        // pressHelpThenEsc opens the dialog through ShowSysSet, presses help and then Esc. It
        // returns the title of the window that opened and whether it closed.
        const auto [opened, closed] = pressHelpThenEsc(ShowSysSet);
        QCOMPARE(opened, QStringLiteral("帮助"));
        QVERIFY(closed);
        // The help table keys the dialog by its title 系统参数设置, which must map to the single code
        // 114.
        QCOMPARE(GetStringList("select FCode from QmHelp where FType=?", {"系统参数设置"}), QStringList{"114"});
    }

    // ---- business settings -------------------------------------------------------------

    void businessDialogShowsTheSettings()
    {
        Fixture f;
        QmYwValues values;
        // Every setting gets a changed value. VnJxDays is given 45, a value at neither end of its
        // 0 to 1000 range.
        for (int i = 0; i < YwSettingCount; ++i)
            values << changedYwValue(i);
        values[ywIndex("VnJxDays")] = 45;
        SetYwValues(values);
        QVERIFY(f.open(f.main->ActYsSet, [&](QDialog *d) {
            QCOMPARE(d->objectName(), QStringLiteral("FrmQmYwSet"));
            QCOMPARE(d->windowTitle(), QStringLiteral("业务参数设置"));
            QCOMPARE(child<QGroupBox>(d, "GbYwSet")->title(), QStringLiteral("业务设置"));
            // The widget's type decides the check. A check shows its caption and tick, a number
            // edit takes no decimals, and the styles combo lists four entries with 样式3 third. Each
            // must show the value set above, in ywText form.
            for (int i = 0; i < YwSettingCount; ++i) {
                const QmYwSetting &s = YwSettings()[i];
                QWidget *w = child(d, QString::fromLatin1(s.name));
                QVERIFY2(w, s.name);
                QString shown;
                if (auto *box = qobject_cast<QCheckBox *>(w)) {
                    QCOMPARE(box->text(), QString::fromUtf8(s.caption));
                    shown = box->isChecked() ? "True" : "False";
                } else if (auto *edit = qobject_cast<TKipNumEdit *>(w)) {
                    QCOMPARE(edit->Dec(), 0u);
                    shown = edit->text();
                } else {
                    auto *styles = qobject_cast<QComboBox *>(w);
                    QCOMPARE(styles->count(), 4);
                    QCOMPARE(styles->itemText(2), QStringLiteral("样式3"));
                    shown = QString::number(styles->currentIndex());
                }
                QCOMPARE(shown, ywText(values[i]));
            }
            // The controls stand in the table's order, top to bottom.
            for (int i = 1; i < YwSettingCount; ++i) {
                QWidget *above = child(d, QString::fromLatin1(YwSettings()[i - 1].name));
                QWidget *below = child(d, QString::fromLatin1(YwSettings()[i].name));
                QVERIFY(above->mapTo(d, QPoint()).y() < below->mapTo(d, QPoint()).y());
            }
        }));
    }

    // Each control reaches its own variable and key, and only that one.
    void eachControlSetsItsSetting_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("index");
        // One row per button and setting, named like "Button3 VnJxDays": twice as many rows as
        // there are settings.
        for (const char *button : {"Button1", "Button3"}) {
            for (int i = 0; i < YwSettingCount; ++i)
                QTest::addRow("%s %s", button, YwSettings()[i].name) << button << i;
        }
    }
    void eachControlSetsItsSetting()
    {
        QFETCH(QString, button);
        QFETCH(int, index);
        const bool apply = button == "Button3";
        Fixture f;
        QmYwValues expected = CurrentYwValues();
        // Only the entry at index differs from the current values, so any other variable that
        // changes fails the comparison.
        expected[index] = changedYwValue(index);
        QVERIFY(f.open(f.main->ActYsSet, [&](QDialog *d) {
            setYwControl(d, index, expected[index]);
            click(d, qPrintable(button));
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(ywTexts(CurrentYwValues()), ywTexts(expected));
        // With 确认 no key gets a row. With 应用 every business key is stored, not only the changed
        // one.
        QStringList texts;
        for (const QmSysValue &v : expected)
            texts << (apply ? ywText(v) : QStringLiteral("<none>"));
        QCOMPARE(ywStored(), texts);
        QVERIFY(f.msgs.shown.isEmpty());
    }

    // A number outside its range, or no whole number, is refused before
    // anything is set or stored; the bounds themselves are accepted.
    void numbersKeepToTheirRanges_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // The accepted rows fix the ranges: VnHykhBl 0 to 100, VnClCount 1 to 500, VnJxDays 0 to
        // 1000. An empty text and 9999999999, which does not fit in an int, are refused too.
        const struct
        {
            const char *setting, *text;
            bool accepted;
        } cases[] = {
            {"VnHykhBl", "", false},    {"VnHykhBl", "101", false}, {"VnHykhBl", "-1", false},
            {"VnHykhBl", "0", true},    {"VnHykhBl", "100", true},  {"VnClCount", "0", false},
            {"VnClCount", "1", true},   {"VnClCount", "500", true}, {"VnClCount", "501", false},
            {"VnJxDays", "1001", false}, {"VnJxDays", "0", true},   {"VnJxDays", "1000", true},
            {"VnJxDays", "9999999999", false},
        };
        for (const char *button : {"Button1", "Button3"}) {
            for (const auto &c : cases)
                QTest::addRow("%s %s '%s'", button, c.setting, c.text)
                    << button << c.setting << c.text << c.accepted;
        }
    }
    void numbersKeepToTheirRanges()
    {
        QFETCH(QString, button);
        QFETCH(QString, setting);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const bool apply = button == "Button3";
        Fixture f;
        const int index = ywIndex(setting);
        const QmYwSetting &s = YwSettings()[index];
        const QmYwValues before = CurrentYwValues();
        // Another control changed too: a refusal must not set it either.
        const int other = ywIndex("VnCgYc");
        QmYwValues expected = before;
        expected[other] = changedYwValue(other);
        // text.toInt() is compared only on accepted rows, where it is the typed bound or value
        // itself.
        expected[index] = text.toInt();
        QVERIFY(f.open(f.main->ActYsSet, [&](QDialog *d) {
            setYwControl(d, other, expected[other]);
            auto *edit = child<QLineEdit>(d, setting);
            edit->setText(text);
            click(d, qPrintable(button));
            // A refused number keeps the dialog open and puts focus back on the offending edit.
            QCOMPARE(d->isVisible(), !accepted);
            if (!accepted)
                QCOMPARE(d->focusWidget(), edit);
        }));
        if (accepted) {
            QVERIFY(f.msgs.shown.isEmpty());
            QCOMPARE(ywTexts(CurrentYwValues()), ywTexts(expected));
            QCOMPARE(stored(setting), apply ? QString::number(text.toInt()) : QStringLiteral("<none>"));
        } else {
            // The warning quotes the caption and the range, for example "“caption”必须是 1 到 500
            // 之间的整数" for VnClCount.
            QCOMPARE(f.msgs.texts(QmMsgKind::Warning),
                     QStringList{QStringLiteral("“%1”必须是 %2 到 %3 之间的整数")
                                     .arg(QString::fromUtf8(s.caption))
                                     .arg(s.min)
                                     .arg(s.max)});
            // Neither the number nor VnCgYc was set for the run, and no row of any kind was
            // stored.
            QCOMPARE(ywTexts(CurrentYwValues()), ywTexts(before));
            QCOMPARE(sysRows(), 0);
        }
    }

    // The arrows step by one and stop at the ends; so do the arrow keys.
    void arrowsStopAtTheEnds_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("result");
        // key chooses the arrow key over the up/down buttons. A value typed past the top is pulled
        // to the top by a step down (800 gives 500), and an empty edit stepped up shows 0.
        QTest::newRow("discount up") << "VnHykhBl" << "95" << true << false << "96";
        QTest::newRow("discount at top") << "VnHykhBl" << "100" << true << false << "100";
        QTest::newRow("discount at bottom") << "VnHykhBl" << "0" << false << false << "0";
        QTest::newRow("split down") << "VnClCount" << "10" << false << false << "9";
        QTest::newRow("split at bottom") << "VnClCount" << "1" << false << true << "1";
        QTest::newRow("split at top") << "VnClCount" << "500" << true << true << "500";
        QTest::newRow("split typed beyond") << "VnClCount" << "800" << false << false << "500";
        QTest::newRow("days key up") << "VnJxDays" << "180" << true << true << "181";
        QTest::newRow("days at top") << "VnJxDays" << "1000" << true << false << "1000";
        QTest::newRow("days empty") << "VnJxDays" << "" << true << false << "0";
    }
    void arrowsStopAtTheEnds()
    {
        QFETCH(QString, setting);
        QFETCH(QString, start);
        QFETCH(bool, up);
        QFETCH(bool, key);
        QFETCH(QString, result);
        Fixture f;
        QVERIFY(f.open(f.main->ActYsSet, [&](QDialog *d) {
            auto *edit = child<QLineEdit>(d, setting);
            // Each number edit's arrows are named "Ud" followed by the setting's name.
            auto *arrows = child<TKipUpDown>(d, "Ud" + setting);
            edit->setText(start);
            if (key) {
                edit->setFocus();
                QTest::keyClick(edit, up ? Qt::Key_Up : Qt::Key_Down);
            } else {
                QTest::mouseClick(up ? arrows->BtnUp : arrows->BtnDown, Qt::LeftButton);
            }
            QCOMPARE(edit->text(), result);
        }));
    }

    // ---- company data ------------------------------------------------------------------

    void companyDialogOnAnEmptyDatabase()
    {
        Fixture f;
        QVERIFY(f.open(f.main->ActSetComp, [&](QDialog *d) {
            QCOMPARE(d->objectName(), QStringLiteral("FrmQmSetComp"));
            QCOMPARE(d->windowTitle(), QStringLiteral("设置单位"));
            QVERIFY(!child<TQmBanner>(d, "Image1")->pixmap().isNull());
            for (const QString &name : CompanyEdits)
                QCOMPARE(child<QLineEdit>(d, name)->text(), QString());
            // Button1 is the default button, so Enter in any edit confirms.
            QVERIFY(child<QPushButton>(d, "Button1")->isDefault());
        }));
        // Opening on an empty database leaves the six company keys as Sys rows without a value.
        // That is why each reads '<null>' and the table holds exactly 6 rows.
        for (const QString &key : CompanyKeys())
            QCOMPARE(stored(key, "Sys"), QStringLiteral("<null>"));
        QCOMPARE(sysRows(), 6);
        QVERIFY(f.msgs.shown.isEmpty());
    }

    // Each key is shown in its own edit and stored from it, exactly as typed.
    void companyConfirmStoresTheSixKeys()
    {
        Fixture f;
        f.main->BarPanel0->setText("旧药房");
        // The keys are seeded with 旧0 to 旧5, so each edit must show its own key's value. The
        // status bar panel starts with another name.
        for (int i = 0; i < CompanyKeys().size(); ++i)
            SetSysStr("QmSys", "Sys", CompanyKeys()[i], QStringLiteral("旧%1").arg(i));
        // The name holds both quote kinds. It must come back exactly as typed, so it has to reach
        // the database as a value, not as part of the SQL.
        const QStringList typed = {"恒屿'大药房\"连锁", "0571-88886666", "杭州市西湖区文三路 8 号",
                                   "0571-88886667", "310012", "工商银行文三路支行"};
        int result = -1;
        QVERIFY(f.open(f.main->ActSetComp, [&](QDialog *d) {
            for (int i = 0; i < CompanyEdits.size(); ++i) {
                auto *edit = child<QLineEdit>(d, CompanyEdits[i]);
                QCOMPARE(edit->text(), QStringLiteral("旧%1").arg(i));
                edit->setText(typed[i]);
            }
            // result is captured through finished, with the dialog as context so the connection
            // goes when the dialog does.
            QObject::connect(d, &QDialog::finished, d, [&result](int r) { result = r; });
            click(d, "Button1");
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(result, int(QDialog::Accepted));
        for (int i = 0; i < CompanyKeys().size(); ++i)
            QCOMPARE(stored(CompanyKeys()[i], "Sys"), typed[i]);
        // After confirming, the status bar panel shows the new company name.
        QCOMPARE(f.main->BarPanel0->text(), typed[0]);
        // Still six rows: confirming updated the existing keys and added none.
        QCOMPARE(sysRows(), 6);
    }

    void companyCancelStoresNothing_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    void companyCancelStoresNothing()
    {
        QFETCH(bool, esc);
        Fixture f;
        f.main->BarPanel0->setText("恒屿药房");
        // Only the name is seeded. CNKH gets its row without a value from the dialog's own
        // reading, which is why it still reads '<null>' afterwards.
        SetSysStr("QmSys", "Sys", "CNCOMPNAME", "恒屿药房");
        QVERIFY(f.open(f.main->ActSetComp, [&](QDialog *d) {
            child<QLineEdit>(d, "EdCompName")->setText("别的药房");
            child<QLineEdit>(d, "EDKH")->setText("农业银行");
            if (esc)
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
            else
                click(d, "Button2");
            QVERIFY(!d->isVisible());
        }));
        QCOMPARE(stored("CNCOMPNAME", "Sys"), QStringLiteral("恒屿药房"));
        QCOMPARE(stored("CNKH", "Sys"), QStringLiteral("<null>"));
        QCOMPARE(f.main->BarPanel0->text(), QStringLiteral("恒屿药房"));
    }

    void companyHelpPage()
    {
        QmShellFixture fx;
        // The company dialog is created directly instead of through the main window's action.
        const auto [opened, closed] = pressHelpThenEsc([] { TFrmQmModal::Create<TFrmQmSetComp>()->ShowAndFree(); });
        QCOMPARE(opened, QStringLiteral("帮助"));
        QVERIFY(closed);
        QCOMPARE(GetStringList("select FCode from QmHelp where FType=?", {"单位设置"}), QStringList{"116"});
    }

    // ---- a refused store ---------------------------------------------------------------

    // One key refused by the database: nothing of the dialog is stored, nothing
    // is set for the run, the dialog stays open with the user's entries, and
    // the failure is reported once.
    void refusedStoreLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("refused");
        // Each dialog is refused at one key it writes: display at cnFontSize, business at
        // QmHelpType, company at CNKH.
        QTest::newRow("display") << "display" << "cnFontSize";
        QTest::newRow("business") << "business" << "QmHelpType";
        QTest::newRow("company") << "company" << "CNKH";
    }
    void refusedStoreLeavesEverythingAsItWas()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, refused);
        Fixture f;
        f.main->BarPanel0->setText("恒屿药房");
        // Seeds a row of each type, so a partial store would visibly change the snapshot.
        SetSysStr("QmSys", "set", "cnBgColor", "1,2,3");
        SetSysStr("QmSys", "set", "VnYczero", "True");
        SetSysStr("QmSys", "Sys", "CNCOMPNAME", "恒屿药房");
        QAction *action = dialog == "display"    ? f.main->ActQmSysSet
                          : dialog == "business" ? f.main->ActYsSet
                                                 : f.main->ActSetComp;
        if (dialog == "company")   // the dialog's own reading inserts the missing keys first
            ReadCompanyData();
        refuseKey(qPrintable(refused));
        const QString before = sysSnapshot();
        const QmDisplaySettings display = QmDisplaySettings::Current();
        const QmYwValues business = CurrentYwValues();
        QVERIFY(f.open(action, [&](QDialog *d) {
            if (dialog == "display") {
                // Only red changes. cnFontSize is still among the ten keys that 应用 writes, so the
                // store is refused even though the size is unchanged.
                child<QRadioButton>(d, "RbBgColor")->click();
                child<QSlider>(d, "TbRed")->setValue(99);
                click(d, "Button3");
            } else if (dialog == "business") {
                child<QCheckBox>(d, "VnYczero")->setChecked(false);
                child<QComboBox>(d, "QmHelpType")->setCurrentIndex(3);
                click(d, "Button3");
                // After the refusal the combo still shows the user's choice, index 3.
                QCOMPARE(child<QComboBox>(d, "QmHelpType")->currentIndex(), 3);
            } else {
                child<QLineEdit>(d, "EdCompName")->setText("新药房");
                click(d, "Button1");
                QCOMPARE(child<QLineEdit>(d, "EdCompName")->text(), QStringLiteral("新药房"));
            }
            QVERIFY(d->isVisible());
        }));
        // Not a row changed, no transaction was left open, and the settings, the business values
        // and the bar text are all as before. Exactly one warning carries the database's message.
        QCOMPARE(sysSnapshot(), before);
        QVERIFY(!InTransaction());
        QVERIFY(sameDisplay(QmDisplaySettings::Current(), display));
        QCOMPARE(ywTexts(CurrentYwValues()), ywTexts(business));
        QCOMPARE(f.main->BarPanel0->text(), QStringLiteral("恒屿药房"));
        QCOMPARE(f.msgs.shown.size(), 1);
        QCOMPARE(f.msgs.shown[0].kind, QmMsgKind::Warning);
        QVERIFY2(f.msgs.shown[0].text.contains("磁盘已满"), qPrintable(f.msgs.shown[0].text));
    }

    // ---- pictures ------------------------------------------------------------------------

    // Realistic values, for looking at the layouts (QM_SHOT_DIR).
    void screenshots()
    {
        Fixture f;
        // Shown unmaximised at 1280x800, so the main-window picture has a fixed size.
        f.main->setWindowState(Qt::WindowNoState);
        f.main->resize(1280, 800);
        f.main->show();
        cnBoolFont = true;
        cnFontName = installedFamily(0);
        cnFontSize = 10;
        cnBtnColor = "230,240,250";
        SetSysStr("QmSys", "Sys", "CNCOMPNAME", "恒屿大药房连锁有限公司");
        SetSysStr("QmSys", "Sys", "CNCOMPTEL", "0571-88886666");
        SetSysStr("QmSys", "Sys", "CNCOMPADDRESS", "浙江省杭州市西湖区文三路 478 号");
        SetSysStr("QmSys", "Sys", "CNCZ", "0571-88886667");
        SetSysStr("QmSys", "Sys", "CNYB", "310012");
        SetSysStr("QmSys", "Sys", "CNKH", "中国工商银行杭州文三路支行");
        QVERIFY(f.open(f.main->ActQmSysSet, [&](QDialog *d) {
            // The selection row's blue moved to 160 is previewed on DP9, so the main-window
            // picture shows the preview while the dialog is still open.
            child<QRadioButton>(d, "RbXzColor")->click();
            child<QSlider>(d, "TbBlue")->setValue(160);
            SaveShot(d, "FrmQmSysSet");
            SaveShot(f.main.get(), "FrmQmMain-preview");
        }));
        QVERIFY(f.open(f.main->ActYsSet, [&](QDialog *d) { SaveShot(d, "FrmQmYwSet"); }));
        QVERIFY(f.open(f.main->ActSetComp, [&](QDialog *d) { SaveShot(d, "FrmQmSetComp"); }));
        QVERIFY(f.errors.isEmpty());
    }
};

// QTEST_MAIN creates the application and runs every private slot of the class, feeding each one
// its data rows when it has a _data function.
QTEST_MAIN(TstSettingDialogs)
#include "tst_settingdialogs.moc"
