// Grid layout files on a temporary program folder: the file a first opening
// makes, widths stored and applied by position while the find box moves
// columns, the find box's filter and locate, damaged files made again, a
// Defxml that cannot serve, what each kind does with a file it can still
// read, files saved the same way twice, and layouts of windows open at the
// same time.
#include "KipGridTestEnv.h"
#include "QmClock.h"
#include "QmColumnsWdith.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFileRights.h"
#include "QmLog.h"
#include "QmScriptedMessages.h"
#include "QmTestFiles.h"
#include "QmTestRows.h"
#include "QmXml.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A query of seven columns. Two of them are derived (Fdouble, Falias), so the grid holds fields
// that are not table columns.
const QString SevenFields = QStringLiteral(
    "SELECT Fid, Fname, Fqty, Fprice, Fflag, Fid * 2 AS Fdouble, Fname AS Falias FROM GridT ORDER BY Fid");
// FieldNames and Captions run parallel to the columns that design() adds: index i is column i in
// its designed order.
const QStringList FieldNames{"Fid", "Fname", "Fqty", "Fprice", "Fflag", "Fdouble", "Falias"};
const QStringList Captions{"编号", "品名", "数量", "零售价", "标志", "双倍", "别名"};

// Maps a kind's name to one of the four kinds; callers dereference the result, so test data may
// only use these four names.
const TQmLayoutKind *kindNamed(const QString &name)
{
    for (const TQmLayoutKind *k : {&QmColumnsWdith, &QmColumnsWdith_b, &QmColumnsWdith_c, &QmColumnsWdith_d})
        if (QLatin1StringView(k->name) == name)
            return k;
    return nullptr;
}

// A grid of the seven fields, column i designed 50 + 5*i wide.
struct LayoutEnv : KipGridEnv
{
    explicit LayoutEnv(int rows = 5) : KipGridEnv(rows, SevenFields) { design(grid); }

    // The columns as the window designs them.
    void design(TKipGrid *g)
    {
        for (int i = 0; i < FieldNames.size(); ++i) {
            TKipColumn *c = g->Columns()->Add();
            c->setFieldName(FieldNames[i]);
            c->setCaption(Captions[i]);
            // The designed widths are 50, 55, … 80. None of them is 66, the width a new layout
            // file stores, so an assertion can tell designed widths from applied ones.
            c->setWidth(50 + 5 * i);
        }
        // The data source is set after the columns exist, so every column is bound to its field
        // from the start.
        g->setDataSource(&source);
    }

    QStringList columnFields() const
    {
        QStringList names;
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            names << grid->Columns()->Items(i)->FieldName();
        return names;
    }
    QList<int> widths() const
    {
        QList<int> w;
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            w << grid->Columns()->Items(i)->Width();
        return w;
    }
};

QString layoutPath(const QString &name)
{
    return XmlPath + u'/' + name;
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QVERIFY in a void helper only returns from this helper; the calling test goes on.
    f.write(text);
}

// The head of a layout file on disk (valid until the next call: its document
// must outlive it).
QDomElement headOf(const QString &name)
{
    // The document is static because a QDomElement refers into it. Each call resets it, so an
    // element returned earlier becomes invalid.
    static QDomDocument doc;
    doc = QDomDocument();
    QFile f(layoutPath(name));
    // A missing or unparsable file gives a null element, so its attributes read as empty and
    // storedWidths gives an empty list.
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return {};
    return doc.documentElement().firstChildElement();
}

QList<int> storedWidths(const QString &name)
{
    QList<int> w;
    // Reads the width of each child of the head in file order; a width that is no number reads as
    // 0 through toInt.
    for (QDomElement e = headOf(name).firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        w << e.attribute(QStringLiteral("width")).toInt();
    return w;
}

// A layout file with `count` and one item per width (texts as given).
QByteArray layoutText(const QString &count, const QStringList &widths, const QString &mode = QStringLiteral("2"))
{
    // The count and mode are inserted as text, so tests can write counts such as "abc", "-1" or
    // none at all; every file written here has filter="1".
    QString s = QStringLiteral("<Qm><head count=\"%1\" mode=\"%2\" filter=\"1\">").arg(count, mode);
    for (int i = 0; i < widths.size(); ++i)
        s += QStringLiteral("<item findex=\"%1\" fieldeng=\"%2\" fieldchina=\"%3\" width=\"%4\"/>")
                 .arg(i)
                 .arg(FieldNames.value(i), Captions.value(i), widths[i]);
    return (s + QStringLiteral("</head></Qm>")).toUtf8();
}

const QDateTime Now(QDate(2024, 5, 20), QTime(9, 30, 15));

// The find box as a window prepares it: the layout opened and loaded, the
// combo filled, field chosen (the list sorted by it).
void prepareFindBox(TQmColumnsWdith &layout, LayoutEnv &env, QComboBox &combo, int field)
{
    // The order is the one a window uses: open, load, fill the combo, then choose the field, which
    // also sorts the query. No edit is given, so nothing takes the focus.
    layout.OpenGridLayout(env.grid, QStringLiteral("Find.xml"));
    layout.LoadGridLayout(env.grid);
    layout.FillFieldCombo(env.grid, &combo);
    layout.SelectFilterField(field, env.grid, nullptr, &env.query);
}

// The error-log lines without their time stamps.
QStringList loggedModules()
{
    QStringList lines;
    // Cuts the stamp off each error-log line by the length of LogStamp(), leaving the module text
    // and the reason.
    for (const QString &l : errorLogLines())
        lines << l.mid(LogStamp().size());
    return lines;
}
} // namespace

class TstColumnsWdith : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newFile_data();
    void newFile();
    void widthsByPositionWhileFieldsMove();
    void savedWidthsComeBack();
    void moreColumnsThanCount();
    void selectAfterSaveKeepsOrder();
    void fillFieldCombo();
    void filterOrLocate_data();
    void filterOrLocate();
    void findBoxFindsAsTyped_data();
    void findBoxFindsAsTyped();
    void damagedFileIsMadeAgain_data();
    void damagedFileIsMadeAgain();
    void withoutDefxmlTheLayoutLivesInMemory_data();
    void withoutDefxmlTheLayoutLivesInMemory();
    void countThatCannotServeIsRepaired_data();
    void countThatCannotServeIsRepaired();
    void shippedLayoutsAreBuiltIn();
    void unwritableFolderKeepsTheLayoutInMemory_data();
    void unwritableFolderKeepsTheLayoutInMemory();
    void savedTwiceTheSameBytes();
    void failures_data();
    void failures();
    void options();
    void windowsOpenTogether();
    void filterFieldIndex_data();
    void filterFieldIndex();
    void refusedIndexMovesNothing();
    void networkFileSystem_data();
    void networkFileSystem();
    void editFocusedFirst();
};

void TstColumnsWdith::newFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("viewOptions");
    // Only the lists kind writes the four view options into a new file; the other three kinds
    // leave them out.
    QTest::newRow("lists") << "QmColumnsWdith" << true;
    QTest::newRow("pickers") << "QmColumnsWdith_b" << false;
    QTest::newRow("bill products") << "QmColumnsWdith_c" << false;
    QTest::newRow("bill lines") << "QmColumnsWdith_d" << false;
}

void TstColumnsWdith::newFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, viewOptions);
    LayoutEnv env;
    TQmColumnsWdith layout(*kindNamed(kind));
    // Opening alone applies nothing: the widths stay as designed until LoadGridLayout runs.
    layout.OpenGridLayout(env.grid, QStringLiteral("New.xml"));
    QCOMPARE(layout.LayoutPath(), layoutPath(QStringLiteral("New.xml")));
    for (int i = 0; i < env.grid->Columns()->Count(); ++i)
        QVERIFY(!env.grid->Columns()->Items(i)->AutoExtend());
    QCOMPARE(env.widths(), (QList<int>{50, 55, 60, 65, 70, 75, 80}));   // nothing applied before Load

    // A new file answers mode "1" and gives every column width 66.
    QCOMPARE(layout.LoadGridLayout(env.grid), QStringLiteral("1"));
    QCOMPARE(env.widths(), QList<int>(7, 66));
    QVERIFY(layout.IsOpen());

    const QDomElement head = headOf(QStringLiteral("New.xml"));
    QCOMPARE(head.attribute("count"), QStringLiteral("7"));
    QCOMPARE(head.attribute("mode"), QStringLiteral("1"));
    // Each option must be present, with its default, exactly when the kind has view options.
    const QStringList options{"modeshow", "filter", "filterField", "windowmode"};
    const QStringList values{"1", "0", "0", "0"};
    for (int i = 0; i < options.size(); ++i) {
        QCOMPARE(head.hasAttribute(options[i]), viewOptions);
        if (viewOptions)
            QCOMPARE(head.attribute(options[i]), values[i]);
    }
    int i = 0;
    // One item per column in designed order, each with its index, field, caption and width 66;
    // exactly seven.
    for (QDomElement e = head.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++i) {
        QCOMPARE(e.tagName(), QStringLiteral("item"));
        QCOMPARE(e.attribute("findex"), QString::number(i));
        QCOMPARE(e.attribute("fieldeng"), FieldNames[i]);
        QCOMPARE(e.attribute("fieldchina"), Captions[i]);
        QCOMPARE(e.attribute("width"), QStringLiteral("66"));
    }
    QCOMPARE(i, 7);
    QVERIFY(errorLogLines().isEmpty());
}

// Fields 3 then 5 go to the front and back; item i keeps the width of column i.
void TstColumnsWdith::widthsByPositionWhileFieldsMove()
{
    LayoutEnv env;
    TQmColumnsWdith layout;
    QComboBox combo;
    QLineEdit edit;
    layout.OpenGridLayout(env.grid, QStringLiteral("Move.xml"));
    layout.LoadGridLayout(env.grid);
    layout.FillFieldCombo(env.grid, &combo);
    // The widths 100 to 106 are set after loading, so the save has to take them from the columns,
    // not from the file.
    for (int i = 0; i < 7; ++i)
        env.grid->Columns()->Items(i)->setWidth(100 + i);

    // Choosing field 3 moves Fprice to the front, leaves the other columns in their order and
    // sorts the query by Fprice.
    layout.SelectFilterField(3, env.grid, &edit, &env.query);
    QCOMPARE(env.columnFields(), (QStringList{"Fprice", "Fid", "Fname", "Fqty", "Fflag", "Fdouble", "Falias"}));
    QCOMPARE(env.query.Sort(), QStringLiteral("Fprice"));
    // The second choice first puts Fprice back between Fqty and Fflag and only then moves Fdouble
    // to the front, so only one column is ever out of place.
    layout.SelectFilterField(5, env.grid, &edit, &env.query);
    QCOMPARE(env.columnFields(), (QStringList{"Fdouble", "Fid", "Fname", "Fqty", "Fprice", "Fflag", "Falias"}));
    QCOMPARE(env.query.Sort(), QStringLiteral("Fdouble"));
    QCOMPARE(layout.FrontIndex(), 5);

    // Saving puts the columns back in designed order before writing and closes the layout.
    layout.SaveGridLayout(env.grid);
    QVERIFY(!layout.IsOpen());
    QCOMPARE(env.columnFields(), FieldNames);
    // Item i stores the width of designed column i (Fdouble keeps 105 at index 5), even though the
    // columns were moved meanwhile.
    QCOMPARE(storedWidths(QStringLiteral("Move.xml")), (QList<int>{100, 101, 102, 103, 104, 105, 106}));
    QVERIFY(errorLogLines().isEmpty());
}

void TstColumnsWdith::savedWidthsComeBack()
{
    LayoutEnv env;
    {
        TQmColumnsWdith layout;
        layout.OpenGridLayout(env.grid, QStringLiteral("Again.xml"));
        layout.LoadGridLayout(env.grid);
        env.grid->Columns()->Items(1)->setWidth(180);
        // A width of 0 is stored and comes back as 0, not as a default.
        env.grid->Columns()->Items(4)->setWidth(0);   // a column the user closed up
        // The stored mode "3" is what the next LoadGridLayout returns.
        layout.SetLayoutOption(QStringLiteral("3"), QStringLiteral("mode"));
        layout.SaveGridLayout(env.grid);
    }
    // A fresh grid starts at its designed widths, so every width seen after loading comes from the
    // file.
    TKipGrid again;   // the window opened again: a fresh grid at its designed widths
    env.design(&again);
    TQmColumnsWdith layout;
    layout.OpenGridLayout(&again, QStringLiteral("Again.xml"));
    QCOMPARE(layout.LoadGridLayout(&again), QStringLiteral("3"));
    QList<int> widths;
    for (int i = 0; i < again.Columns()->Count(); ++i)
        widths << again.Columns()->Items(i)->Width();
    // The columns left untouched show the 66 of the new file; the changed ones show 180 and 0.
    QCOMPARE(widths, (QList<int>{66, 180, 66, 66, 0, 66, 66}));
}

void TstColumnsWdith::moreColumnsThanCount()
{
    LayoutEnv env;
    // The file lists only three items, with mode "2" from layoutText.
    writeText(layoutPath(QStringLiteral("Short.xml")), layoutText("3", {"90", "91", "92"}));
    TQmColumnsWdith layout;
    layout.OpenGridLayout(env.grid, QStringLiteral("Short.xml"));
    QCOMPARE(layout.LoadGridLayout(env.grid), QStringLiteral("2"));
    // The three stored widths are applied to the first three columns, and columns 3 to 6 keep
    // their designed widths.
    QCOMPARE(env.widths(), (QList<int>{90, 91, 92, 65, 70, 75, 80}));
    env.grid->Columns()->Items(0)->setWidth(30);
    env.grid->Columns()->Items(6)->setWidth(300);
    layout.SaveGridLayout(env.grid);
    // Saving rewrites only the three listed items and keeps count 3, so the change to column 6 is
    // not stored.
    QCOMPARE(storedWidths(QStringLiteral("Short.xml")), (QList<int>{30, 91, 92}));
    QCOMPARE(headOf(QStringLiteral("Short.xml")).attribute("count"), QStringLiteral("3"));
    QVERIFY(errorLogLines().isEmpty());
}

// A field chosen after the layout was saved comes to the front from the
// columns' own order.
void TstColumnsWdith::selectAfterSaveKeepsOrder()
{
    LayoutEnv env;
    TQmColumnsWdith layout;
    QComboBox combo;
    layout.OpenGridLayout(env.grid, QStringLiteral("Order.xml"));
    layout.LoadGridLayout(env.grid);
    layout.FillFieldCombo(env.grid, &combo);
    // Field 3 is chosen and then saved; saving restores the designed order.
    layout.SelectFilterField(3, env.grid, nullptr, &env.query);
    layout.SaveGridLayout(env.grid);
    QCOMPARE(env.columnFields(), FieldNames);
    // The next choice moves Fqty out of the designed order, not out of the order the earlier
    // choice left.
    layout.SelectFilterField(2, env.grid, nullptr, &env.query);
    QCOMPARE(env.columnFields(), (QStringList{"Fqty", "Fid", "Fname", "Fprice", "Fflag", "Fdouble", "Falias"}));
}

void TstColumnsWdith::fillFieldCombo()
{
    LayoutEnv env;
    TQmColumnsWdith layout;
    QComboBox combo;
    // An editable combo with old items and a current index of 1 shows that filling replaces
    // everything.
    combo.setEditable(true);
    combo.addItems({"旧的", "条目"});
    combo.setCurrentIndex(1);
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    // Column 2 is hidden, yet its caption is still offered at index 2.
    env.grid->Columns()->Items(2)->setVisible(false);   // hidden columns are offered too
    layout.OpenGridLayout(env.grid, QStringLiteral("Combo.xml"));
    layout.LoadGridLayout(env.grid);
    layout.FillFieldCombo(env.grid, &combo);
    // After filling, the combo is not editable, shows 16 items at most, lists the seven captions
    // and sits on index 0, and no currentIndexChanged was emitted.
    QVERIFY(!combo.isEditable());
    QCOMPARE(combo.maxVisibleItems(), 16);
    QCOMPARE(combo.count(), 7);
    QCOMPARE(combo.itemText(2), QStringLiteral("数量"));
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(changed.count(), 0);
    // The layout keeps the field names and captions it offered, and no field is in front yet.
    QCOMPARE(layout.FieldNames(), FieldNames);
    QCOMPARE(layout.Captions(), Captions);
    QCOMPARE(layout.FrontIndex(), 0);
}

void TstColumnsWdith::filterOrLocate_data()
{
    QTest::addColumn<int>("field");         // chosen with SelectFilterField
    QTest::addColumn<int>("index");         // handed to FilterOrLocate
    QTest::addColumn<bool>("filterMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");    // filter mode: the dataset's filter after
    QTest::addColumn<int>("rows");          // filter mode: rows left; locate: the current Fid
    // Names: 1 r1, 2 r2, 3 O'Neil, 4 ab, 5 xaby.
    QTest::newRow("filter blanks") << 1 << 1 << true << "   " << "" << 5;
    QTest::newRow("filter ab") << 1 << 1 << true << "ab" << "Fname like '*ab*'" << 2;
    // Index 3 is passed, but the filter uses Fname, the field of the last SelectFilterField.
    QTest::newRow("filter field of the last choice") << 1 << 3 << true << "ab" << "Fname like '*ab*'" << 2;
    // A quote in the text is doubled inside the like pattern.
    QTest::newRow("filter quote") << 1 << 1 << true << "O'N" << "Fname like '*O''N*'" << 1;
    // The filter mode keeps a leading space, so " r" matches no name and no row is left.
    QTest::newRow("filter untrimmed") << 1 << 1 << true << " r" << "Fname like '* r*'" << 0;
    // The locate mode trims the text, and "xa" is the start of xaby, so the current Fid becomes 5.
    QTest::newRow("locate trimmed prefix") << 1 << 1 << false << "  xa " << "" << 5;
    // Only a prefix counts: no name starts with "b", so the row stays on Fid 2, where the test put
    // it.
    QTest::newRow("locate prefix only") << 1 << 1 << false << "b" << "" << 2;
    // An empty text locates the first row.
    QTest::newRow("locate blank: first") << 1 << 1 << false << "" << "" << 1;
    // Index 0 locates on Fid, which matches the number typed.
    QTest::newRow("locate number field") << 1 << 0 << false << "4" << "" << 4;
}

void TstColumnsWdith::filterOrLocate()
{
    QFETCH(int, field);
    QFETCH(int, index);
    QFETCH(bool, filterMode);
    QFETCH(QString, text);
    LayoutEnv env;
    // The names are changed in the table; Requery makes the open query read them.
    QmExec(QStringLiteral("UPDATE GridT SET Fname = 'O''Neil' WHERE Fid = 3"));
    QmExec(QStringLiteral("UPDATE GridT SET Fname = 'ab' WHERE Fid = 4"));
    QmExec(QStringLiteral("UPDATE GridT SET Fname = 'xaby' WHERE Fid = 5"));
    env.query.Requery();
    TQmColumnsWdith layout;
    QComboBox combo;
    prepareFindBox(layout, env, combo, field);
    // The sort is cleared so that rows run in Fid order, and row 2 is the starting point for
    // locates.
    env.query.SetSort(QString());
    env.query.SetRecNo(2);
    layout.FilterOrLocate(index, text, &env.query, filterMode);
    if (filterMode) {
        // QTEST compares with the row's "filter" and "rows" columns.
        QTEST(env.query.Filter(), "filter");
        QVERIFY(env.query.Filtered());
        QTEST(env.query.RecordCount(), "rows");
    } else {
        QCOMPARE(env.query.Filter(), QString());
        QTEST(env.query.FieldByName(QStringLiteral("Fid"))->AsInteger(), "rows");
    }
}

// The find box over a pharmacy's names and codes, sorted by the chosen field
// as the window sorts it: letters without case in both modes, Chinese, a
// number located by the digits typed.
void TstColumnsWdith::findBoxFindsAsTyped_data()
{
    QTest::addColumn<int>("field");         // 0 Fid, 1 Fname, 3 Fprice, 4 Fflag (the code)
    QTest::addColumn<bool>("filterMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ids");       // filter: the rows left, in order; locate: the current row
    // Fid, Fname, Fprice, Fflag: 1 感冒灵颗粒 10 GMLKL; 12 阿莫西林胶囊 20 AMXLJN; 120 板蓝根颗粒 30 blgkl;
    // 1001 维生素Ｃ片 40 WSSCP; 5 O'Neil 片 50 ONP. Locate starts on the first row of the order.
    QTest::newRow("filter code, small letters") << 4 << true << "gm" << "1";
    QTest::newRow("filter code, capitals") << 4 << true << "BLG" << "120";
    QTest::newRow("filter code, mixed") << 4 << true << "sC" << "1001";
    QTest::newRow("filter Chinese") << 1 << true << "颗粒" << "1,120";
    QTest::newRow("filter full-width letter") << 1 << true << "ｃ" << "1001";
    QTest::newRow("filter quote") << 1 << true << "O'n" << "5";
    // Digits match a number's text anywhere: "1" keeps 1, 12, 120 and 1001, in Fid order.
    QTest::newRow("filter number's digits") << 0 << true << "1" << "1,12,120,1001";
    QTest::newRow("filter inner digits") << 0 << true << "00" << "1001";
    QTest::newRow("filter nothing") << 1 << true << "西林胶" << "12";
    QTest::newRow("locate code, small letters") << 4 << false << "gm" << "1";
    // Case is ignored: "BL" finds the code blgkl.
    QTest::newRow("locate code, capitals of small ones") << 4 << false << "BL" << "120";
    QTest::newRow("locate code, mixed") << 4 << false << "oN" << "5";
    QTest::newRow("locate trimmed") << 4 << false << "  wss " << "1001";
    QTest::newRow("locate Chinese prefix") << 1 << false << "阿莫" << "12";
    // "颗粒" is no name's prefix, so the row stays on the first of the Fname order, where O'Neil
    // sorts before the Chinese names.
    QTest::newRow("locate is no contains") << 1 << false << "颗粒" << "5";
    // "10" is the start of the text "1001", so a number is located by its leading digits.
    QTest::newRow("locate number prefix") << 0 << false << "10" << "1001";
    // "12" starts both 12 and 120; the locate takes the first in the sort order.
    QTest::newRow("locate number, first in order") << 0 << false << "12" << "12";
    QTest::newRow("locate whole number") << 0 << false << "5" << "5";
    // Letters match no number, so the row stays on the first row, Fid 1.
    QTest::newRow("locate letters in a number") << 0 << false << "abc" << "1";
    // Fprice 30 belongs to the row now with Fid 120, and "3" starts its text.
    QTest::newRow("locate money by its text") << 3 << false << "3" << "120";
}

void TstColumnsWdith::findBoxFindsAsTyped()
{
    QFETCH(int, field);
    QFETCH(bool, filterMode);
    QFETCH(QString, text);
    LayoutEnv env;
    // Rows 1 to 5 get new ids, names and codes; Fflag holds the code.
    const struct { int id; const char *name, *code; } rows[] = {
        {1, "感冒灵颗粒", "GMLKL"}, {12, "阿莫西林胶囊", "AMXLJN"}, {120, "板蓝根颗粒", "blgkl"},
        {1001, "维生素Ｃ片", "WSSCP"}, {5, "O'Neil 片", "ONP"},
    };
    for (int i = 0; i < 5; ++i)
        QmExec(QStringLiteral("UPDATE GridT SET Fid = ?, Fname = ?, Fflag = ? WHERE Fid = ?"),
               {rows[i].id, QString::fromUtf8(rows[i].name), QString::fromUtf8(rows[i].code), i + 1});
    env.query.Requery();
    TQmColumnsWdith layout;
    QComboBox combo;
    prepareFindBox(layout, env, combo, field);
    // Every locate starts from the first row of the chosen field's order.
    env.query.First();
    layout.FilterOrLocate(field, text, &env.query, filterMode);
    QStringList ids;
    if (filterMode) {
        // ValueAt(r) reads row r of the filtered rows without moving the current row.
        for (int r = 1; r <= env.query.RecordCount(); ++r)
            ids << env.query.FieldByName(QStringLiteral("Fid"))->ValueAt(r).toString();
    } else {
        ids << env.query.FieldByName(QStringLiteral("Fid"))->AsString();
    }
    QTEST(ids.join(u','), "ids");
}

// A layout file that does not parse or lacks its head is kept aside and made
// again as on a first opening; the window goes on with it whatever its kind.
void TstColumnsWdith::damagedFileIsMadeAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // Halving a sound file cuts it inside the markup, so it no longer parses.
    const QByteArray sound = layoutText("7", {"90", "91", "92", "93", "94", "95", "96"});
    const QList<std::pair<const char *, QByteArray>> damages{
        {"garbage", "garbage\n"},
        {"zero bytes", ""},
        {"truncated", sound.left(sound.size() / 2)},
        {"no head", "<Qm/>"},
        {"20,000 levels", "<Qm><head count=\"1\">" + NestedElements(20000) + "</head></Qm>"},
    };
    // Every damage is tried with every kind, because a damaged file must be made again whatever
    // the kind.
    for (const char *kind : {"QmColumnsWdith", "QmColumnsWdith_b", "QmColumnsWdith_c", "QmColumnsWdith_d"})
        for (const auto &[name, bytes] : damages)
            QTest::addRow("%s %s", kind, name) << kind << bytes;
}

void TstColumnsWdith::damagedFileIsMadeAgain()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    LayoutEnv env;
    QmScriptedMessages boxes;
    // A fixed clock makes the name of the file kept aside predictable.
    SetQmClock([] { return Now; });
    const QString path = layoutPath(QStringLiteral("Bad.xml"));
    // The file kept aside is named after the layout path, with ".bad-" and a stamp from the clock
    // appended.
    const QString aside = path + QStringLiteral(".bad-20240520-093015");
    writeText(path, content);

    TQmColumnsWdith layout(*kindNamed(kind));
    layout.OpenGridLayout(env.grid, QStringLiteral("Bad.xml"));
    // The file made again behaves like a new one: mode "1" and width 66 everywhere.
    QCOMPARE(layout.LoadGridLayout(env.grid), QStringLiteral("1"));
    QCOMPARE(env.widths(), QList<int>(7, 66));
    // Only kinds that offer the field combo are asked to fill it.
    if (layout.Kind().fillCombo.action != TQmLayoutPolicy::NotOffered) {
        QComboBox combo;
        layout.FillFieldCombo(env.grid, &combo);
        QCOMPARE(combo.count(), 7);
        QCOMPARE(layout.Captions(), Captions);
    }
    QCOMPARE(headOf(QStringLiteral("Bad.xml")).attribute("count"), QStringLiteral("7"));
    // The file kept aside holds exactly the bytes that were damaged.
    QCOMPARE(FileBytes(aside), content);
    QVERIFY(QFileInfo::exists(aside));
    const QStringList log = errorLogLines();
    // One log line names both the layout path and the aside path, and no message box is shown.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0].contains(path) && log[0].contains(aside), qPrintable(log[0]));
    QCOMPARE(boxes.shown.size(), 0);

    env.grid->Columns()->Items(2)->setWidth(120);
    layout.SaveGridLayout(env.grid);
    // The file made again takes the next save like any other file.
    QCOMPARE(storedWidths(QStringLiteral("Bad.xml")), (QList<int>{66, 66, 120, 66, 66, 66, 66}));
}

// Without a usable Defxml nothing can be made: the window still gets the
// layout a first opening gives, for this opening only, and nothing is written.
void TstColumnsWdith::withoutDefxmlTheLayoutLivesInMemory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("defxml");   // empty: Defxml is missing
    QTest::addColumn<QByteArray>("file");     // empty: the layout file is missing
    for (const char *kind : {"QmColumnsWdith", "QmColumnsWdith_b", "QmColumnsWdith_c", "QmColumnsWdith_d"}) {
        QTest::addRow("%s, Defxml missing", kind) << kind << QByteArray() << QByteArray();
        QTest::addRow("%s, Defxml garbage", kind) << kind << QByteArray("garbage") << QByteArray();
    }
    // A Defxml that parses but lacks its head cannot serve either; here the layout file is also
    // garbage.
    QTest::newRow("layout damaged too") << "QmColumnsWdith" << QByteArray("<Qm/>") << QByteArray("garbage");
}

void TstColumnsWdith::withoutDefxmlTheLayoutLivesInMemory()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, defxml);
    QFETCH(QByteArray, file);
    LayoutEnv env;
    QmScriptedMessages boxes;
    // Defxml is removed, or replaced with the given text, before the layout is opened.
    if (defxml.isEmpty())
        QVERIFY(QFile::remove(QmXmlFunc::TemplateFile()));
    else
        writeText(QmXmlFunc::TemplateFile(), defxml);
    const QString path = layoutPath(QStringLiteral("Mem.xml"));
    if (!file.isEmpty())
        writeText(path, file);

    TQmColumnsWdith layout(*kindNamed(kind));
    layout.OpenGridLayout(env.grid, QStringLiteral("Mem.xml"));
    QCOMPARE(layout.LoadGridLayout(env.grid), QStringLiteral("1"));
    QCOMPARE(env.widths(), QList<int>(7, 66));
    const TQmLayoutKind &k = layout.Kind();
    if (k.fillCombo.action != TQmLayoutPolicy::NotOffered) {
        QComboBox combo;
        layout.FillFieldCombo(env.grid, &combo);
        QCOMPARE(combo.count(), 7);
        // Choosing a field still sorts the query while the layout lives only in memory.
        layout.SelectFilterField(3, env.grid, nullptr, &env.query);
        QCOMPARE(env.query.Sort(), QStringLiteral("Fprice"));
    }
    if (k.getOption.action != TQmLayoutPolicy::NotOffered) {
        // modeshow reads "1" only for a kind with view options; setting it must still work.
        QCOMPARE(layout.GetLayoutOption(QStringLiteral("modeshow")), k.viewOptions ? QStringLiteral("1") : QStringLiteral("0"));
        layout.SetLayoutOption(QStringLiteral("0"), QStringLiteral("modeshow"));
    }
    layout.SaveGridLayout(env.grid);
    QVERIFY(!layout.IsOpen());

    // The save writes nothing: the file keeps its bytes or is still missing.
    QCOMPARE(FileBytes(path), file);
    QCOMPARE(QFileInfo::exists(path), !file.isEmpty());
    // A layout file that cannot be made again is also not kept aside.
    QCOMPARE(QDir(XmlPath).entryList({QStringLiteral("Mem.xml.bad-*")}), QStringList());
    const QStringList log = loggedModules();
    // Exactly one log line, naming both Defxml and the layout path.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0].contains(QmXmlFunc::TemplateFile()) && log[0].contains(path), qPrintable(log[0]));
    QCOMPARE(boxes.shown.size(), 0);
}

// A count that is no whole number, or claims more items than the file
// holds, would fail every opening at the same place and keep the widths from
// ever being saved again: the file is damaged, kept aside and made again.
// A count below the items is sound: only that many are used.
void TstColumnsWdith::countThatCannotServeIsRepaired_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("damaged");
    // Drops the count attribute entirely by removing the empty one that layoutText wrote.
    const QByteArray noCount = layoutText("", {"90", "91", "92"}).replace("count=\"\" ", "");
    const char *lists = "QmColumnsWdith";
    QTest::newRow("count 100000000") << lists << layoutText("100000000", {"90", "91", "92"}) << true;
    QTest::newRow("count one more than the items") << lists << layoutText("4", {"90", "91", "92"}) << true;
    QTest::newRow("no count") << lists << noCount << true;
    QTest::newRow("count abc") << lists << layoutText("abc", {"90", "91", "92"}) << true;
    QTest::newRow("count -1") << lists << layoutText("-1", {"90", "91", "92"}) << true;
    // A count of 2 below three items is sound: only the first two widths are applied.
    QTest::newRow("count below the items") << lists << layoutText("2", {"90", "91", "92"}) << false;
    // Every kind repairs it, whatever it does with other failures.
    for (const char *kind : {"QmColumnsWdith_b", "QmColumnsWdith_c", "QmColumnsWdith_d"})
        QTest::addRow("%s count 100000000", kind) << kind << layoutText("100000000", {"90", "91", "92"}) << true;
}

void TstColumnsWdith::countThatCannotServeIsRepaired()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    LayoutEnv env;
    QmScriptedMessages boxes;
    SetQmClock([] { return Now; });
    const QString path = layoutPath(QStringLiteral("Huge.xml"));
    const QString aside = path + QStringLiteral(".bad-20240520-093015");
    writeText(path, content);

    TQmColumnsWdith layout(*kindNamed(kind));
    layout.OpenGridLayout(env.grid, QStringLiteral("Huge.xml"));
    layout.LoadGridLayout(env.grid);
    // A damaged file gives seven times 66. The sound one applies 90 and 91, and the rest keep
    // their designed widths.
    const QList<int> applied = damaged ? QList<int>(7, 66) : QList<int>{90, 91, 60, 65, 70, 75, 80};
    QCOMPARE(env.widths(), applied);
    QCOMPARE(QFileInfo::exists(aside), damaged);
    if (damaged) {
        QCOMPARE(FileBytes(aside), content);
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log[0].contains(path) && log[0].contains(aside), qPrintable(log[0]));
    } else {
        QCOMPARE(errorLogLines(), QStringList());
    }
    // Widths are saved again, and the next opening reads them without a word.
    env.grid->Columns()->Items(1)->setWidth(120);
    layout.SaveGridLayout(env.grid);
    // The first stored width is 66 after remaking or 90 when sound, and the second holds the 120
    // just set.
    QCOMPARE(storedWidths(QStringLiteral("Huge.xml")).mid(0, 2), (QList<int>{damaged ? 66 : 90, 120}));
    // Clearing the log lets the test show that the second opening writes no log line.
    QFile::remove(AppPath + QStringLiteral("Log/QmError.log"));
    // A second layout object reopens the same file on the same grid, as the window opened again
    // would.
    TQmColumnsWdith again(*kindNamed(kind));
    again.OpenGridLayout(env.grid, QStringLiteral("Huge.xml"));
    again.LoadGridLayout(env.grid);
    QCOMPARE(env.widths().value(1), 120);
    QCOMPARE(errorLogLines(), QStringList());
    QCOMPARE(boxes.shown.size(), 0);
}

// The program carries every layout it ships, as shipped; none for a grid
// that ships none.
void TstColumnsWdith::shippedLayoutsAreBuiltIn()
{
    // The folder of layouts the program ships with.
    const QDir shipped(QmTestFixture::shippedAppPath() + QStringLiteral("/Qmxml"));
    const QStringList files = shipped.entryList({QStringLiteral("*.xml")}, QDir::Files);
    // More than 30 files guards against an empty or wrong folder passing the loop trivially.
    QVERIFY(files.size() > 30);
    for (const QString &file : files)
        QVERIFY2(ShippedLayout(file) == FileBytes(shipped.filePath(file)), qPrintable(file));
    // A name that is not shipped, including one reaching outside the folder, gives no bytes.
    QCOMPARE(ShippedLayout(QStringLiteral("Bad.xml")), QByteArray());
    QCOMPARE(ShippedLayout(QStringLiteral("../Defxml")), QByteArray());
}

// A layout folder the program cannot write (read-only here; a full disk
// refuses the same way): a window still opens with its layout from memory,
// the stored one when the file is there, a new one when it is not, keeps its
// options while open and writes nothing. One log line says why.
void TstColumnsWdith::unwritableFolderKeepsTheLayoutInMemory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");   // empty: no file yet
    QTest::addColumn<QList<int>>("widths");
    for (const char *kind : {"QmColumnsWdith", "QmColumnsWdith_b", "QmColumnsWdith_c", "QmColumnsWdith_d"}) {
        // Without a file the new layout gives seven times 66; with three stored items the first
        // three widths come from the file.
        QTest::addRow("%s, no file yet", kind) << kind << QByteArray() << QList<int>(7, 66);
        QTest::addRow("%s, stored layout", kind) << kind << layoutText("3", {"90", "91", "92"})
                                                 << QList<int>{90, 91, 92, 65, 70, 75, 80};
    }
}

void TstColumnsWdith::unwritableFolderKeepsTheLayoutInMemory()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, widths);
    LayoutEnv env;
    QmScriptedMessages boxes;
    const QString path = layoutPath(QStringLiteral("Locked.xml"));
    if (!content.isEmpty())
        writeText(path, content);
    // The listing includes hidden files, so a temporary file left behind would be noticed.
    const auto before = QDir(XmlPath).entryList(QDir::Files | QDir::Hidden);
    // The owner keeps read and search rights but loses write rights, so nothing can be created in
    // the folder.
    QVERIFY(QFile::setPermissions(XmlPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The guard gives the write right back even when a QVERIFY returns early, so later tests and
    // cleanup can use the folder.
    const auto unlock = qScopeGuard([] {
        QFile::setPermissions(XmlPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    {
        FileRightsApply rights;
        TQmColumnsWdith layout(*kindNamed(kind));
        layout.OpenGridLayout(env.grid, QStringLiteral("Locked.xml"));
        layout.LoadGridLayout(env.grid);
        QCOMPARE(env.widths(), widths);
        QVERIFY(layout.IsOpen());
        const TQmLayoutKind &k = layout.Kind();
        if (k.fillCombo.action != TQmLayoutPolicy::NotOffered) {
            QComboBox combo;
            layout.FillFieldCombo(env.grid, &combo);
            // The combo lists the layout's items: seven in a new layout, three in the stored one.
            QCOMPARE(combo.count(), content.isEmpty() ? 7 : 3);
        }
        if (k.getOption.action != TQmLayoutPolicy::NotOffered) {
            // An option set while the layout is open reads back in memory even though it is never
            // written.
            layout.SetLayoutOption(QStringLiteral("2"), QStringLiteral("modetype"));
            QCOMPARE(layout.GetLayoutOption(QStringLiteral("modetype")), QStringLiteral("2"));
        }
        env.grid->Columns()->Items(0)->setWidth(120);
        layout.SaveGridLayout(env.grid);
        QVERIFY(!layout.IsOpen());
    }
    // The folder listing is unchanged, and the file keeps its bytes.
    QCOMPARE(QDir(XmlPath).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(FileBytes(path), content);
    const QStringList log = errorLogLines();
    // One log line, naming the layout path.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0].contains(path), qPrintable(log[0]));
    QCOMPARE(boxes.shown.size(), 0);
}

// A layout saved unchanged gives the same bytes, its attributes in the order
// a new file sets them.
void TstColumnsWdith::savedTwiceTheSameBytes()
{
    LayoutEnv env;
    QList<QByteArray> saves;
    // Each pass opens the file the previous pass saved, so passes 2 and 3 rewrite a file with the
    // same content.
    for (int i = 0; i < 3; ++i) {
        TQmColumnsWdith layout;
        layout.OpenGridLayout(env.grid, QStringLiteral("Twice.xml"));
        layout.LoadGridLayout(env.grid);
        layout.SetLayoutOption(QStringLiteral("1"), QStringLiteral("modeshow"));
        layout.SaveGridLayout(env.grid);
        saves << FileBytes(layoutPath(QStringLiteral("Twice.xml")));
    }
    QCOMPARE(saves[1], saves[0]);
    QCOMPARE(saves[2], saves[0]);
    const QString text = QString::fromUtf8(saves[0]);
    // The head keeps its attributes in the order a new file sets them.
    QVERIFY2(text.contains(R"(<head count="7" mode="1" modeshow="1" filter="0" filterField="0" windowmode="0">)"),
             qPrintable(text));
    QVERIFY2(text.contains(R"(<item findex="1" fieldeng="Fname" fieldchina="品名" width="66"/>)"), qPrintable(text));
}

// What each kind does when an operation fails on a file it can read.
void TstColumnsWdith::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("damage");      // the file's text
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("logged");      // the module text of the log line
    QTest::addColumn<bool>("raised");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("mode");        // LoadGridLayout's answer
    QTest::addColumn<QList<int>>("widths");   // the columns after

    // Eight items for seven columns.
    const QString extra = QString::fromUtf8(layoutText("8", {"90", "91", "92", "93", "94", "95", "96", "97"}));
    // These three files carry a bad second width and mode "4".
    const QString badWidth = QString::fromUtf8(layoutText("3", {"90", "abc", "92"}, QStringLiteral("4")));
    const QString negative = QString::fromUtf8(layoutText("3", {"90", "-5", "92"}, QStringLiteral("4")));
    const QString huge = QString::fromUtf8(layoutText("3", {"90", "2147483647", "92"}, QStringLiteral("4")));
    // Only the first width, 90, is applied before the bad item stops the load; the rest keep their
    // designed widths.
    const QList<int> firstApplied{90, 55, 60, 65, 70, 75, 80};
    const QString readFailed = QStringLiteral("模块：读取配置文件失败");
    const QString nodeFailed = QStringLiteral("模块：读取配置文件节点失败");
    const QString saveFailed = QStringLiteral("模块：保存配置文件失败");

    // For each kind, load is the log text of a failed load and raises tells whether the kind
    // throws instead of logging.
    struct KindRow { const char *kind; QString load; bool raises; };
    const KindRow kinds[] = {
        {"QmColumnsWdith", readFailed, false},
        {"QmColumnsWdith_b", {}, true},
        {"QmColumnsWdith_c", nodeFailed, false},
        {"QmColumnsWdith_d", nodeFailed, false},
    };
    for (const KindRow &k : kinds) {
        auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s %s", k.kind, what); };
        // With eight items, all seven columns still get their widths and the file's mode "2" is
        // answered.
        row("more items than columns") << k.kind << extra << "load" << k.load << k.raises << "" << "2"
                                       << QList<int>{90, 91, 92, 93, 94, 95, 96};
        row("width abc") << k.kind << badWidth << "load" << k.load << k.raises << "" << "4" << firstApplied;
        row("width -5") << k.kind << negative << "load" << k.load << k.raises << "" << "4" << firstApplied;
        row("width too large") << k.kind << huge << "load" << k.load << k.raises << "" << "4" << firstApplied;
        // The saves that fail here either log the save text or, for the picker kind, throw.
        row("save more items than columns") << k.kind << extra << "save" << (k.raises ? QString() : saveFailed)
                                            << k.raises << "" << "" << QList<int>{};
    }
    // Operations on a layout never opened: each kind logs, throws or stays silent in its own way.
    QTest::newRow("lists combo unopened") << "QmColumnsWdith" << "unopened" << "fill" << "模块：读取配置文件节点列表失败" << false << "" << "" << QList<int>{};
    QTest::newRow("bill combo unopened") << "QmColumnsWdith_c" << "unopened" << "fill" << "模块：读取配置文件节点列表" << false << "" << "" << QList<int>{};
    QTest::newRow("picker combo unopened") << "QmColumnsWdith_b" << "unopened" << "fill" << "" << true << "" << "" << QList<int>{};
    QTest::newRow("lists option unopened") << "QmColumnsWdith" << "unopened" << "set" << readFailed << false << "" << "" << QList<int>{};
    QTest::newRow("bill option unopened") << "QmColumnsWdith_c" << "unopened" << "set" << "" << true << "" << "" << QList<int>{};
    QTest::newRow("lists get unopened") << "QmColumnsWdith" << "unopened" << "get" << "" << true << "" << "" << QList<int>{};
    // The find box's filter before any field was chosen; a locate by a field the file does not list.
    QTest::newRow("lists filter") << "QmColumnsWdith" << "" << "filter" << "" << false << "" << "" << QList<int>{};
    QTest::newRow("picker filter") << "QmColumnsWdith_b" << "" << "filter" << "" << false
                                   << "抱歉,你的操作发生异常,原因: 没有过滤这个字段的权限,请设置为定位模式!" << "" << QList<int>{};
    QTest::newRow("bill filter") << "QmColumnsWdith_c" << "" << "filter" << "" << false << "请设置为定位模式!" << "" << QList<int>{};
    // Locating at an index the file does not list: lists stay silent, pickers and bills throw.
    QTest::newRow("lists locate") << "QmColumnsWdith" << "" << "locate" << "" << false << "" << "" << QList<int>{};
    QTest::newRow("picker locate") << "QmColumnsWdith_b" << "" << "locate" << "" << true << "" << "" << QList<int>{};
    QTest::newRow("bill locate") << "QmColumnsWdith_c" << "" << "locate" << "" << true << "" << "" << QList<int>{};
    // Operations a kind does not offer throw.
    QTest::newRow("picker has no options") << "QmColumnsWdith_b" << "" << "get" << "" << true << "" << "" << QList<int>{};
    QTest::newRow("lines have no combo") << "QmColumnsWdith_d" << "" << "fill" << "" << true << "" << "" << QList<int>{};
    QTest::newRow("lines have no find box") << "QmColumnsWdith_d" << "" << "select" << "" << true << "" << "" << QList<int>{};
}

void TstColumnsWdith::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, damage);
    QFETCH(QString, operation);
    QFETCH(QString, logged);
    QFETCH(bool, raised);
    QFETCH(QString, info);
    LayoutEnv env;
    QmScriptedMessages boxes;
    TQmColumnsWdith layout(*kindNamed(kind));
    const QString file = QStringLiteral("Broken.xml");
    // Text is written only for a real damage; "unopened" and empty rows leave no file.
    if (damage != QLatin1StringView("unopened") && !damage.isEmpty())
        writeText(layoutPath(file), damage.toUtf8());

    bool threw = false;
    QString mode;
    // Runs one operation and records whether it threw an EQmBase.
    auto attempt = [&](auto &&body) {
        try {
            body();
        } catch (const EQmBase &) {
            threw = true;
        }
    };
    if (operation == QLatin1StringView("load")) {
        layout.OpenGridLayout(env.grid, file);
        attempt([&] { mode = layout.LoadGridLayout(env.grid); });
    } else if (operation == QLatin1StringView("save")) {
        layout.OpenGridLayout(env.grid, file);
        try {
            layout.LoadGridLayout(env.grid);
        } catch (const EQmBase &) {
        }
        QFile::remove(AppPath + QStringLiteral("Log/QmError.log"));
        attempt([&] { layout.SaveGridLayout(env.grid); });
    } else if (operation == QLatin1StringView("fill")) {
        QComboBox combo;
        if (QLatin1StringView(layout.Kind().name) != QLatin1StringView("QmColumnsWdith_d")
            && damage != QLatin1StringView("unopened")) {
            layout.OpenGridLayout(env.grid, file);
            attempt([&] { layout.LoadGridLayout(env.grid); });
            // Results of the preparing load are discarded, so only FillFieldCombo's own outcome
            // counts.
            threw = false;
            QFile::remove(AppPath + QStringLiteral("Log/QmError.log"));
        }
        attempt([&] { layout.FillFieldCombo(env.grid, &combo); });
    } else if (operation == QLatin1StringView("set")) {
        attempt([&] { layout.SetLayoutOption(QStringLiteral("1"), QStringLiteral("modeshow")); });
    } else if (operation == QLatin1StringView("get")) {
        attempt([&] { layout.GetLayoutOption(QStringLiteral("modeshow")); });
    } else if (operation == QLatin1StringView("select")) {
        attempt([&] { layout.SelectFilterField(0, env.grid, nullptr, &env.query); });
    } else {
        layout.OpenGridLayout(env.grid, file);
        layout.LoadGridLayout(env.grid);
        const bool filter = operation == QLatin1StringView("filter");
        if (!filter) {
            QComboBox combo;
            layout.FillFieldCombo(env.grid, &combo);
        }
        // Row 3 is set first, so the checks after show that neither the filter nor the current row
        // moved.
        env.query.SetRecNo(3);
        attempt([&] { layout.FilterOrLocate(filter ? 0 : 99, QStringLiteral("abc"), &env.query, filter); });
        QCOMPARE(env.query.Filter(), QString());
        QCOMPARE(env.query.RecNo(), 3);
    }

    QCOMPARE(threw, raised);
    const QStringList lines = loggedModules();
    if (logged.isEmpty()) {
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(lines.size(), 1);
        // The log line starts with the module text and the separator, and a reason follows.
        QVERIFY2(lines[0].startsWith(logged + ErrSepComma), qPrintable(lines[0]));
        QVERIFY(lines[0].size() > QString(logged + ErrSepComma).size());   // the reason follows
    }
    QCOMPARE(boxes.texts(QmMsgKind::Info), info.isEmpty() ? QStringList() : QStringList{info});
    if (operation == QLatin1StringView("load")) {
        // An empty answer is compared as "1".
        if (!raised)
            QTEST(mode.isEmpty() ? QStringLiteral("1") : mode, "mode");
        QTEST(env.widths(), "widths");
    }
}

void TstColumnsWdith::options()
{
    LayoutEnv env;
    TQmColumnsWdith lists;
    lists.OpenGridLayout(env.grid, QStringLiteral("Lists.xml"));
    lists.LoadGridLayout(env.grid);
    // modetype is not among the options a new file writes, yet it reads "0".
    QCOMPARE(lists.GetLayoutOption(QStringLiteral("modeshow")), QStringLiteral("1"));
    QCOMPARE(lists.GetLayoutOption(QStringLiteral("modetype")), QStringLiteral("0"));
    lists.SetLayoutOption(QStringLiteral("2"), QStringLiteral("modetype"));
    lists.SetLayoutOption(QString(), QStringLiteral("filterField"));
    QCOMPARE(lists.GetLayoutOption(QStringLiteral("modetype")), QStringLiteral("2"));
    QCOMPARE(lists.GetLayoutOption(QStringLiteral("filterField")), QString());   // present but empty stays empty
    lists.SaveGridLayout(env.grid);
    // The changed option is written into the head on save.
    QCOMPARE(headOf(QStringLiteral("Lists.xml")).attribute("modetype"), QStringLiteral("2"));

    // A new file of the bill kind has no view options: the panel starts hidden.
    TQmColumnsWdith bill(QmColumnsWdith_c);
    bill.OpenGridLayout(env.grid, QStringLiteral("Bill.xml"));
    bill.LoadGridLayout(env.grid);
    // A new file of the bill kind reads "0" for each view option.
    for (const char *name : {"modeshow", "filter", "filterField"})
        QCOMPARE(bill.GetLayoutOption(QString::fromLatin1(name)), QStringLiteral("0"));
}

// Each window keeps its own document: an inner window of the same kind
// closing first, and Config.xml read and written meanwhile, leave the outer
// window's widths and options to be saved at its close.
void TstColumnsWdith::windowsOpenTogether()
{
    LayoutEnv outerEnv;
    TQmColumnsWdith outer;
    outer.OpenGridLayout(outerEnv.grid, QStringLiteral("Outer.xml"));
    outer.LoadGridLayout(outerEnv.grid);
    // The outer window changes an option and a width and saves nothing yet.
    outer.SetLayoutOption(QStringLiteral("0"), QStringLiteral("modeshow"));
    outerEnv.grid->Columns()->Items(0)->setWidth(120);

    {
        // The inner grid shares the outer data source and has one Fname column; its layout is
        // saved first.
        TKipGrid innerGrid;
        innerGrid.setDataSource(&outerEnv.source);
        TKipColumn *c = innerGrid.Columns()->Add();
        c->setFieldName(QStringLiteral("Fname"));
        TQmColumnsWdith inner;
        inner.OpenGridLayout(&innerGrid, QStringLiteral("Inner.xml"));
        inner.LoadGridLayout(&innerGrid);
        c->setWidth(140);
        inner.SetLayoutOption(QStringLiteral("1"), QStringLiteral("filter"));
        inner.SaveGridLayout(&innerGrid);
    }
    // The global xmlfunc reads and writes Config.xml in between, the way other code might while
    // both windows are open.
    xmlfunc.SetXmlFile(AppPath + QStringLiteral("Config.xml"));
    xmlfunc.OpenXmlFile();
    xmlfunc.SelectXmlNode(0);
    xmlfunc.SetNodeAttr(QStringLiteral("version"), QStringLiteral("1.3"));
    xmlfunc.SaveXmlFile();

    // Saved last, the outer layout still holds its own width and option.
    outer.SaveGridLayout(outerEnv.grid);
    QVERIFY(errorLogLines().isEmpty());
    QCOMPARE(storedWidths(QStringLiteral("Outer.xml")).value(0), 120);
    QCOMPARE(headOf(QStringLiteral("Outer.xml")).attribute("modeshow"), QStringLiteral("0"));
    QCOMPARE(storedWidths(QStringLiteral("Inner.xml")), QList<int>{140});
    QCOMPARE(headOf(QStringLiteral("Inner.xml")).attribute("filter"), QStringLiteral("1"));
}

void TstColumnsWdith::filterFieldIndex_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::newRow("in range") << "3" << 7 << 3;
    QTest::newRow("zero") << "0" << 7 << 0;
    QTest::newRow("last") << "6" << 7 << 6;
    // A stored index is kept only when 0 ≤ index < count: "7" with seven items gives 0, as do a
    // negative, a non-number, empty text and an empty combo.
    QTest::newRow("past the end") << "7" << 7 << 0;
    QTest::newRow("negative") << "-1" << 7 << 0;
    QTest::newRow("no number") << "abc" << 7 << 0;
    QTest::newRow("empty") << "" << 7 << 0;
    QTest::newRow("empty combo") << "2" << 0 << 0;
}

void TstColumnsWdith::filterFieldIndex()
{
    QFETCH(QString, stored);
    QFETCH(int, count);
    QTEST(FilterFieldIndex(stored, count), "index");
}

// An index outside the fields or the columns raises before anything moves.
void TstColumnsWdith::refusedIndexMovesNothing()
{
    LayoutEnv env;
    // Eight items make the combo offer eight fields while the grid has only seven columns.
    writeText(layoutPath(QStringLiteral("Wide.xml")), layoutText("8", {"1", "2", "3", "4", "5", "6", "7", "8"}));
    TQmColumnsWdith layout;
    QComboBox combo;
    layout.OpenGridLayout(env.grid, QStringLiteral("Wide.xml"));
    layout.LoadGridLayout(env.grid);
    layout.FillFieldCombo(env.grid, &combo);
    QCOMPARE(combo.count(), 8);
    layout.SelectFilterField(2, env.grid, nullptr, &env.query);
    const QStringList before = env.columnFields();
    // -1 lies outside the fields, 7 is a field with no column and 8 lies past both. Each throws
    // EQmError before any column moves or FrontIndex changes.
    for (int index : {-1, 7, 8}) {
        QVERIFY_THROWS_EXCEPTION(EQmError, layout.SelectFilterField(index, env.grid, nullptr, &env.query));
        QCOMPARE(env.columnFields(), before);
        QCOMPARE(layout.FrontIndex(), 2);
    }
    // Moving a column to index 7 out of seven columns also throws.
    QVERIFY_THROWS_EXCEPTION(EQmError, env.grid->Columns()->Items(0)->setIndex(7));
}

void TstColumnsWdith::networkFileSystem_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("saves");
    QTest::newRow("local disk") << "ext4" << true;
    QTest::newRow("nfs") << "nfs4" << false;
    QTest::newRow("samba") << "cifs" << false;
    QTest::newRow("sshfs") << "fuse.sshfs" << false;
    QTest::newRow("tmpfs") << "tmpfs" << true;
}

void TstColumnsWdith::networkFileSystem()
{
    QFETCH(QString, type);
    LayoutEnv env;
    QString asked;
    // The probe reports the given file-system type and records the folder it was asked about.
    SetFileSystemProbe([&](const QString &folder) {
        asked = folder;
        return type;
    });
    TQmColumnsWdith layout;
    layout.OpenGridLayout(env.grid, QStringLiteral("Net.xml"));
    layout.LoadGridLayout(env.grid);
    // The default probe is restored so later tests see the real file system.
    SetFileSystemProbe({});
    QCOMPARE(asked, XmlPath);
    // SaveGridLayouts is false on the network types and true on local disks and tmpfs.
    QTEST(SaveGridLayouts, "saves");
    QVERIFY(QFileInfo::exists(layoutPath(QStringLiteral("Net.xml"))));   // missing files are still made
    QCOMPARE(env.widths(), QList<int>(7, 66));
}

// The dictionary picker's find text takes the focus before the field moves.
void TstColumnsWdith::editFocusedFirst()
{
    // The picker kind focuses the edit first and the lists kind does not, as each kind's
    // focusEditFirst says.
    for (const TQmLayoutKind *kind : {&QmColumnsWdith_b, &QmColumnsWdith}) {
        LayoutEnv env;
        env.show();
        auto *edit = new QLineEdit(&env.window);
        edit->setGeometry(0, 0, 80, 20);
        edit->show();
        // The grid holds the focus beforehand, so the edit can only get it from SelectFilterField.
        env.grid->setFocus();
        TQmColumnsWdith layout(*kind);
        QComboBox combo;
        layout.OpenGridLayout(env.grid, QStringLiteral("Focus.xml"));
        layout.LoadGridLayout(env.grid);
        layout.FillFieldCombo(env.grid, &combo);
        layout.SelectFilterField(1, env.grid, edit, &env.query);
        QCOMPARE(edit->hasFocus(), kind->focusEditFirst);
    }
}

// Provides main and runs every private slot in declaration order, with the application object the
// widgets need.
QTEST_MAIN(TstColumnsWdith)
#include "tst_columnswdith.moc"
