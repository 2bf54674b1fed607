// The filter dialog driven through its real widgets over a catalogue grid:
// conditions built by value and by range, kept in the grid's Hint between
// openings, and the filter they give the dataset.
#include "KipFindAll.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTyping.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {
// The rows are ordered by Fspid, so names() lists matches in insertion order.
const QString Catalogue = QStringLiteral(
    "SELECT Fspid, Fspmc, Fspgg, Fspcd, Fspdw, Fspcldw, FLsj FROM QmSpjk ORDER BY Fspid");
// Columns as the catalogue window shows them: the row number first.
const QStringList ColumnFields{"Fspid", "Fspmc", "Fspgg", "Fspcd", "Fspdw", "Fspcldw", "FLsj"};
// The captions pair index by index with ColumnFields. The row-number column 序号 never appears in
// the dialog's field list in these tests.
const QStringList ColumnCaptions{"序号", "品名", "规格", "产地", "单位", "拆零单位", "零售价"};

// Holds one test's setup: the fixture, a query over the inserted rows, its data source, and a grid
// with one column per field inside a plain window. Members are built in declaration order, so fx
// exists before the query opens and is destroyed last.
struct FindEnv
{
    QmTestFixture fx;
    TQmQuery query;
    TQmDataSource source;
    QWidget window;
    // Owned by window through the Qt parent, so it is deleted with the window and never deleted
    // here.
    TKipGrid *grid;

    explicit FindEnv(const QString &sql = Catalogue, const QStringList &fields = ColumnFields,
                     const QStringList &captions = ColumnCaptions)
    {
        // Turned off before any dialog opens; openingOffersColumns then expects no child named
        // AnimateShowForm.
        vnAnimateForm = false;
        // Two names share the prefix 阿莫, the prices range from 3.5 to 98, and one name contains an
        // apostrophe for the quoting test.
        const QVariantList rows[] = {
            {1, "阿莫西林胶囊", "0.25g*24粒", "石药集团", "盒", "粒", 12.5},
            {2, "阿莫西林颗粒", "0.125g*12袋", "联邦制药", "盒", "袋", 18},
            {3, "复方甘草片", "100片", "北京双鹤", "瓶", "片", 4.8},
            {4, "板蓝根颗粒", "10g*20袋", "白云山", "包", "袋", 15},
            {5, "维生素C片", "0.1g*100片", "华中药业", "瓶", "片", 3.5},
            {6, "O'Neil维生素", "60粒", "进口分装", "瓶", "粒", 98},
        };
        // All six inserts are committed in one transaction before the query opens, so the query
        // sees every row.
        QmTransaction t;
        for (const QVariantList &r : rows)
            QmExec(QStringLiteral("INSERT INTO QmSpjk (Fspid, Fspmc, Fspgg, Fspcd, Fspdw, Fspcldw, FLsj) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"), r);
        t.commit();
        // The SQL and the column lists are parameters, so columnsInOtherOrder can select fewer
        // fields in a different order.
        query.SetSQL(sql);
        query.Open();
        source.SetDataSet(&query);
        grid = new TKipGrid(&window);
        grid->setObjectName(QStringLiteral("SgCatalogue"));
        // Columns are added in list order, with fields[i] paired to captions[i]. The two lists
        // must therefore have the same length.
        for (int i = 0; i < fields.size(); ++i) {
            TKipColumn *c = grid->Columns()->Add();
            c->setFieldName(fields[i]);
            c->setCaption(captions[i]);
        }
        grid->setDataSource(&source);
        window.resize(800, 400);
        grid->setGeometry(0, 0, 800, 400);
    }

    // Runs the dialog; inspect drives it once it is up.
    bool run(const std::function<void(QDialog *)> &inspect)
    {
        // OnNextModal hands the next modal dialog to inspect while ShowFindAll is still running.
        // The shown flag stays false when ShowFindAll returns without opening any dialog.
        bool shown = false;
        OnNextModal([&](QDialog *d) {
            shown = true;
            inspect(d);
        });
        ShowFindAll(grid);
        return shown;
    }
};

// The dialog's controls by their names.
struct Dlg
{
    // The dialog under inspection; Dlg only borrows it.
    QDialog *d;
    template <class T>
    T *get(const char *name) const
    {
        // Controls are found by object name. A missing one aborts the whole run through qFatal, so
        // every getter returns a non-null pointer.
        T *w = d->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QListWidget *fields() const { return get<QListWidget>("Lbfieldlist"); }
    QListWidget *found() const { return get<QListWidget>("LBfindlist"); }
    QTabWidget *fieldPages() const { return get<QTabWidget>("Pcfield"); }
    QTabWidget *typePages() const { return get<QTabWidget>("Pctype"); }
    QLineEdit *text() const { return get<QLineEdit>("edtext"); }
    QLineEdit *lower() const { return get<QLineEdit>("edst"); }
    QLineEdit *upper() const { return get<QLineEdit>("eded"); }
    QPushButton *button(const char *name) const { return get<QPushButton>(name); }
    // Radio buttons are found by their visible text inside the named group box.
    QRadioButton *radio(const char *group, const QString &text) const
    {
        for (QRadioButton *r : get<QGroupBox>(group)->findChildren<QRadioButton *>())
            if (r->text() == text)
                return r;
        // qFatal does not return, so no return statement is needed after the loop.
        qFatal("no radio button");
    }
    QStringList fieldCaptions() const
    {
        QStringList s;
        for (int i = 0; i < fields()->count(); ++i)
            s << fields()->item(i)->text();
        return s;
    }
    QStringList foundCaptions() const
    {
        QStringList s;
        for (int i = 0; i < found()->count(); ++i)
            s << found()->item(i)->text();
        return s;
    }
    // A click on the entry of a caption in the field list.
    void pick(const QString &caption) const
    {
        // QVERIFY inside this void helper returns only from pick, not from the test function that
        // called it.
        const auto items = fields()->findItems(caption, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        fields()->setCurrentItem(items.front());
    }
    // Typing over what an edit holds (what the edit refuses is dropped as the user's keys are).
    static void type(QLineEdit *edit, const QString &text)
    {
        // Ctrl+A and Delete empty the edit through real key events, so the dialog's edit handlers
        // fire just as they would for a user. Passing an empty text therefore only clears the
        // edit.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        TypeByKeys(edit, text);
    }
};

// The grid's Hint keeps one condition per line, with fields separated by '#': caption, kind,
// field, value, match type and field class. SkipEmptyParts drops a trailing newline.
QStringList hintLines(TKipGrid *grid)
{
    return grid->Hint().split(u'\n', Qt::SkipEmptyParts);
}

// Walks the dataset from First to Eof, so the cursor is left at the end.
QStringList names(TQmDataSet &q)
{
    QStringList s;
    for (q.First(); !q.Eof(); q.Next())
        s << q.FieldByName(QStringLiteral("Fspmc"))->AsString();
    return s;
}
} // namespace

class TstFindAll : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingOffersColumns();
    void nothingWithoutOpenDataset();
    void twoConditions();
    void oneBound_data();
    void oneBound();
    void captionInsideAnother();
    void emptyingRemovesCondition();
    void cancelKeeps();
    void refreshClearsFilter();
    void alphabeticalOrder();
    void newSearch();
    void boundMustBeDigits();
    void refusedFilterKeepsConditions();
    void columnsInOtherOrder();
    void quoteAndHash();
    void conditionTable();
    void conditionTableKeys_data();
    void conditionTableKeys();
    void nothingFound();
    void filterText_data();
    void filterText();
};

void TstFindAll::openingOffersColumns()
{
    FindEnv env;
    // Column indices count from 序号 at 0, so index 3 is 产地.
    env.grid->Columns()->Items(3)->setVisible(false);   // 产地 hidden: not offered
    QVERIFY(env.run([](QDialog *d) {
        const Dlg dlg{d};
        QCOMPARE(d->windowTitle(), QStringLiteral("筛选对话框"));
        QCOMPARE(d->size(), QSize(605, 271));
        QVERIFY(!d->findChild<QObject *>(QStringLiteral("AnimateShowForm")));
        // The field list omits 序号 and the hidden column and keeps the grid's column order.
        QCOMPARE(dlg.fieldCaptions(), (QStringList{"品名", "规格", "单位", "拆零单位", "零售价"}));
        QCOMPARE(dlg.fields()->currentRow(), 0);
        QCOMPARE(dlg.fieldPages()->currentIndex(), 0);
        QCOMPARE(dlg.typePages()->currentIndex(), 0);
        QCOMPARE(dlg.typePages()->tabPosition(), QTabWidget::South);
        QVERIFY(dlg.radio("Rgsort", "逻辑顺序")->isChecked());
        QVERIFY(dlg.radio("rgfindtype", "任意部分匹配")->isChecked());
        // With no condition yet, both confirming and starting a new search are disabled.
        QVERIFY(!dlg.button("btnOk")->isEnabled());
        QVERIFY(!dlg.button("btnref")->isEnabled());
        QCOMPARE(dlg.fields()->palette().color(QPalette::Base), QColor(118, 145, 199));
    }));
}

void TstFindAll::nothingWithoutOpenDataset()
{
    FindEnv env;
    env.query.Close();
    TKipGrid bare;
    // ShowFindAll must return at once; a dialog it showed is recorded and closed.
    auto shown = std::make_shared<int>(0);
    // If either call below opened a modal dialog, the timer would fire inside its loop, count it
    // and reject it. A count of 0 therefore shows that neither a closed dataset nor a grid without
    // a data source opens the dialog.
    QTimer::singleShot(100, [shown] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++*shown;
            d->reject();
        }
    });
    ShowFindAll(env.grid);
    ShowFindAll(&bare);
    // Waits past the 100 ms timer so that it has fired before the count is checked.
    QTest::qWait(150);
    QCOMPARE(*shown, 0);
}

void TstFindAll::twoConditions()
{
    FindEnv env;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        dlg.pick("品名");
        Dlg::type(dlg.text(), "阿莫");
        // Typing a value is enough to enable 确认.
        QVERIFY(dlg.button("btnOk")->isEnabled());
        dlg.pick("零售价");
        QCOMPARE(dlg.typePages()->currentIndex(), 1);   // a currency field takes a range
        QCOMPARE(dlg.lower()->text(), QString());
        Dlg::type(dlg.lower(), "5");
        Dlg::type(dlg.upper(), "20");
        SaveShot(d, QStringLiteral("findall_two_conditions"));
        dlg.button("btnOk")->click();
    }));
    // Conditions are joined with "and" in the order they were made. Any-part matching becomes like
    // with '*' on both sides, and the bounds become >= and <=. Only the first two rows have both
    // 阿莫 in the name and a price from 5 to 20.
    QCOMPARE(env.query.Filter(), QStringLiteral("Fspmc like '*阿莫*' and FLsj >= 5 and FLsj <= 20"));
    QVERIFY(env.query.Filtered());
    QCOMPARE(names(env.query), (QStringList{"阿莫西林胶囊", "阿莫西林颗粒"}));
    QCOMPARE(hintLines(env.grid), (QStringList{"品名#按值#Fspmc#阿莫#任意部分匹配#TStringField",
                                               "零售价#按范围#FLsj#>=5,<=20#无#TBCDField"}));

    // On reopening, the dialog starts on the page of found conditions with the first one current.
    // Its field is selected in the field list and its text is restored, while 确认 stays disabled
    // until something is edited.
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        QCOMPARE(dlg.fieldPages()->currentIndex(), 1);
        QCOMPARE(dlg.foundCaptions(), (QStringList{"品名", "零售价"}));
        QCOMPARE(dlg.found()->currentRow(), 0);
        QCOMPARE(dlg.fields()->currentItem()->text(), QStringLiteral("品名"));
        QCOMPARE(dlg.typePages()->currentIndex(), 0);
        QCOMPARE(dlg.text()->text(), QStringLiteral("阿莫"));
        QVERIFY(!dlg.button("btnOk")->isEnabled());   // nothing changed yet
        dlg.found()->setCurrentRow(1);
        // Selecting the second found condition switches to the range page and reloads both of its
        // bounds.
        QCOMPARE(dlg.typePages()->currentIndex(), 1);
        QCOMPARE(dlg.lower()->text(), QStringLiteral("5"));
        QCOMPARE(dlg.upper()->text(), QStringLiteral("20"));
    }));
}

void TstFindAll::oneBound_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("rows");
    // >=15 matches the prices 18, 15 and 98, which is 3 rows. <=5 matches 4.8 and 3.5, which is 2
    // rows. An empty bound is left out of both the filter and the Hint value.
    QTest::newRow("lower only") << "15" << "" << "FLsj >= 15" << ">=15" << 3;
    QTest::newRow("upper only") << "" << "5" << "FLsj <= 5" << "<=5" << 2;
}

void TstFindAll::oneBound()
{
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, value);
    FindEnv env;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        dlg.pick("零售价");
        Dlg::type(dlg.lower(), lower);
        Dlg::type(dlg.upper(), upper);
        dlg.button("btnOk")->click();
    }));
    QTEST(env.query.Filter(), "filter");
    QTEST(env.query.RecordCount(), "rows");
    QCOMPARE(hintLines(env.grid), QStringList{"零售价#按范围#FLsj#" + value + "#无#TBCDField"});
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        // Moving to another field and back reloads the bounds from the stored condition, including
        // the empty one.
        dlg.pick("品名");
        dlg.pick("零售价");
        QCOMPARE(dlg.lower()->text(), lower);
        QCOMPARE(dlg.upper()->text(), upper);
    }));
}

// 单位 is part of 拆零单位: each field still finds only its own condition.
void TstFindAll::captionInsideAnother()
{
    FindEnv env;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        dlg.pick("拆零单位");
        Dlg::type(dlg.text(), "粒");
        dlg.pick("单位");
        // The match type is stored with each condition, so choosing 精确匹配 for 单位 leaves 拆零单位 on
        // any-part matching.
        dlg.radio("rgfindtype", "精确匹配")->click();
        Dlg::type(dlg.text(), "瓶");
        dlg.pick("拆零单位");
        QCOMPARE(dlg.text()->text(), QStringLiteral("粒"));
        QVERIFY(dlg.radio("rgfindtype", "任意部分匹配")->isChecked());
        dlg.pick("单位");
        QCOMPARE(dlg.text()->text(), QStringLiteral("瓶"));
        QVERIFY(dlg.radio("rgfindtype", "精确匹配")->isChecked());
        dlg.button("btnOk")->click();
    }));
    // Exact matching becomes "= 'value'". Only one row has 粒 in 拆零单位 and 瓶 as its 单位.
    QCOMPARE(env.query.Filter(), QStringLiteral("Fspcldw like '*粒*' and Fspdw = '瓶'"));
    QCOMPARE(names(env.query), QStringList{"O'Neil维生素"});
}

void TstFindAll::emptyingRemovesCondition()
{
    FindEnv env;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        dlg.pick("规格");
        Dlg::type(dlg.text(), "袋");
        dlg.pick("品名");
        Dlg::type(dlg.text(), "颗粒");
        // Clearing a field's text removes its condition. 确认 stays enabled while another condition
        // remains.
        Dlg::type(dlg.text(), "");
        QVERIFY(dlg.button("btnOk")->isEnabled());   // 规格 still has one
        dlg.pick("规格");
        Dlg::type(dlg.text(), "");
        // Once no condition is left, both 确认 and btnref are disabled.
        QVERIFY(!dlg.button("btnOk")->isEnabled());
        QVERIFY(!dlg.button("btnref")->isEnabled());
        Dlg::type(dlg.text(), "袋");
        dlg.button("btnOk")->click();
    }));
    // 品名 was typed and then cleared, so it leaves no line in Hint.
    QCOMPARE(hintLines(env.grid), QStringList{"规格#按值#Fspgg#袋#任意部分匹配#TStringField"});
}

void TstFindAll::cancelKeeps()
{
    FindEnv env;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        dlg.pick("产地");
        Dlg::type(dlg.text(), "集团");
        dlg.button("btnOk")->click();
    }));
    const QString filter = env.query.Filter();
    const QString hint = env.grid->Hint();
    // Each of the two ways to close without confirming, the BitBtn2 button and the window's close,
    // must leave the filter and Hint exactly as they were.
    for (const char *close : {"BitBtn2", "closeBox"}) {
        QVERIFY(env.run([&](QDialog *d) {
            const Dlg dlg{d};
            // Typing before any pick edits the condition that is current on reopening, the 产地 one.
            Dlg::type(dlg.text(), "制药");
            dlg.pick("品名");
            Dlg::type(dlg.text(), "片");
            if (QByteArray(close) == "BitBtn2")
                dlg.button("BitBtn2")->click();
            else
                d->close();
        }));
        QCOMPARE(env.query.Filter(), filter);
        QCOMPARE(env.grid->Hint(), hint);
    }
    // Only one row's 产地 contains 集团, and that filter is still in force.
    QCOMPARE(names(env.query), QStringList{"阿莫西林胶囊"});
}

void TstFindAll::refreshClearsFilter()
{
    FindEnv env;
    // Hint and the dataset filter are set independently here; the filter is not one the dialog
    // built.
    env.grid->setHint(QStringLiteral("品名#按值#Fspmc#阿莫#任意部分匹配#TStringField"));
    env.query.SetFilter(QStringLiteral("Fspcd like '*药*'"));   // the find box's filter
    env.query.SetFiltered(true);
    QCOMPARE(env.query.RecordCount(), 3);
    QVERIFY(env.run([&](QDialog *d) {
        // btnsx closes the dialog and clears both the dataset's filter and the grid's Hint,
        // whoever set them, so all 6 rows return.
        Dlg{d}.button("btnsx")->click();
        QVERIFY(!d->isVisible());
    }));
    QCOMPARE(env.query.Filter(), QString());
    QCOMPARE(env.query.RecordCount(), 6);
    QCOMPARE(env.grid->Hint(), QString());
}

void TstFindAll::alphabeticalOrder()
{
    FindEnv env;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        dlg.pick("规格");
        Dlg::type(dlg.text(), "袋");
        // Changing the order makes the first entry current with a blank text, and 确认 becomes
        // disabled.
        dlg.radio("Rgsort", "字母顺序")->click();
        // By pinyin: chai, chan, dan, gui, ling, pin.
        QCOMPARE(dlg.fieldCaptions(), (QStringList{"拆零单位", "产地", "单位", "规格", "零售价", "品名"}));
        QCOMPARE(dlg.fields()->currentRow(), 0);
        QCOMPARE(dlg.text()->text(), QString());
        QVERIFY(!dlg.button("btnOk")->isEnabled());
        // The entry edited now is the first one; 规格 keeps its condition.
        Dlg::type(dlg.text(), "片");
        QVERIFY(dlg.button("btnOk")->isEnabled());
        dlg.pick("规格");
        QCOMPARE(dlg.text()->text(), QStringLiteral("袋"));
        dlg.radio("Rgsort", "逻辑顺序")->click();
        QCOMPARE(dlg.fieldCaptions(), (QStringList{"品名", "规格", "产地", "单位", "拆零单位", "零售价"}));
        // Switching the order back restores the grid's column order and disables 确认 again, even
        // though conditions exist.
        QVERIFY(!dlg.button("btnOk")->isEnabled());
        dlg.pick("品名");
        Dlg::type(dlg.text(), "维生素");
        dlg.button("btnOk")->click();
    }));
    // Hint lines follow the order in which conditions were made, not the order of the list.
    QCOMPARE(hintLines(env.grid), (QStringList{"规格#按值#Fspgg#袋#任意部分匹配#TStringField",
                                               "拆零单位#按值#Fspcldw#片#任意部分匹配#TStringField",
                                               "品名#按值#Fspmc#维生素#任意部分匹配#TStringField"}));
}

void TstFindAll::newSearch()
{
    FindEnv env;
    env.grid->setHint(QStringLiteral("品名#按值#Fspmc#阿莫#任意部分匹配#TStringField"));
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        Dlg::type(dlg.text(), "阿莫西林");
        // With conditions present, btnref is enabled. Clicking it discards every condition,
        // returns to the field page's first entry and disables both buttons.
        QVERIFY(dlg.button("btnref")->isEnabled());
        dlg.button("btnref")->click();
        QCOMPARE(dlg.fieldPages()->currentIndex(), 0);
        QCOMPARE(dlg.fields()->currentRow(), 0);
        QCOMPARE(dlg.text()->text(), QString());
        QVERIFY(!dlg.button("btnOk")->isEnabled());
        QVERIFY(!dlg.button("btnref")->isEnabled());
        dlg.pick("单位");
        Dlg::type(dlg.text(), "包");
        dlg.button("btnOk")->click();
    }));
    // Only the condition made after the new search survives; the edited 阿莫西林 condition is gone.
    QCOMPARE(hintLines(env.grid), QStringList{"单位#按值#Fspdw#包#任意部分匹配#TStringField"});
    QCOMPARE(names(env.query), QStringList{"板蓝根颗粒"});
}

// A bound that is no whole number keeps the selection on its field.
void TstFindAll::boundMustBeDigits()
{
    FindEnv env;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        // Leaving a range field while a bound is not a whole number is refused. The selection
        // stays on 零售价, the range page stays open, and focus returns to the bad edit with its text
        // selected.
        dlg.pick("零售价");
        Dlg::type(dlg.lower(), "1.5");
        dlg.pick("品名");
        QCOMPARE(dlg.fields()->currentItem()->text(), QStringLiteral("零售价"));
        QCOMPARE(dlg.typePages()->currentIndex(), 1);
        QCOMPARE(d->focusWidget(), dlg.lower());
        QCOMPARE(dlg.lower()->selectedText(), QStringLiteral("1.5"));
        // Once the bad bound is cleared, the move to 品名 goes through.
        Dlg::type(dlg.lower(), "");
        Dlg::type(dlg.upper(), "20");
        dlg.pick("品名");
        QCOMPARE(dlg.fields()->currentItem()->text(), QStringLiteral("品名"));
        QCOMPARE(dlg.typePages()->currentIndex(), 0);
        dlg.button("btnOk")->click();
    }));
    // The cleared lower bound is absent, and only the upper bound is filtered.
    QCOMPARE(env.query.Filter(), QStringLiteral("FLsj <= 20"));
}

// "确认" straight after a bound that is no number: the dataset refuses the
// filter, the failure reaches the caller, filter and Hint stay as they were.
void TstFindAll::refusedFilterKeepsConditions()
{
    FindEnv env;
    const QString hint = QStringLiteral("品名#按值#Fspmc#颗粒#任意部分匹配#TStringField");
    env.grid->setHint(hint);
    env.query.SetFilter(QStringLiteral("Fspmc like '*颗粒*'"));
    env.query.SetFiltered(true);
    QString why;
    try {
        // Pressing 确认 straight away skips the check made when leaving a field, so "abc" reaches
        // the dataset. The exception passes out of ShowFindAll and run, which is why run's result
        // is not checked.
        env.run([&](QDialog *d) {
            const Dlg dlg{d};
            dlg.pick("零售价");
            Dlg::type(dlg.lower(), "abc");
            dlg.button("btnOk")->click();
        });
    } catch (const EQmBase &e) {
        why = e.message();
    }
    QVERIFY2(why.contains(QStringLiteral("abc")), qPrintable(why));
    QCOMPARE(env.grid->Hint(), hint);
    QCOMPARE(env.query.Filter(), QStringLiteral("Fspmc like '*颗粒*'"));
    QCOMPARE(env.query.RecordCount(), 2);
}

// As many columns as fields, in another order: each caption filters its own field.
void TstFindAll::columnsInOtherOrder()
{
    // The grid's columns list FLsj first, so the dialog opens on a currency field.
    FindEnv env(QStringLiteral("SELECT Fspmc, Fspcd, FLsj FROM QmSpjk ORDER BY Fspid"),
                {"FLsj", "Fspmc", "Fspcd"}, {"零售价", "品名", "产地"});
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        QCOMPARE(dlg.fieldCaptions(), (QStringList{"零售价", "品名", "产地"}));
        // The first entry, 零售价, is current on opening, so the range page is showing.
        QCOMPARE(dlg.typePages()->currentIndex(), 1);
        dlg.pick("品名");
        QCOMPARE(dlg.typePages()->currentIndex(), 0);
        Dlg::type(dlg.text(), "颗粒");
        dlg.button("btnOk")->click();
    }));
    // The filter uses the field name of the picked column, not a position, so 品名 filters Fspmc.
    QCOMPARE(env.query.Filter(), QStringLiteral("Fspmc like '*颗粒*'"));
    QCOMPARE(env.query.RecordCount(), 2);
}

void TstFindAll::quoteAndHash()
{
    FindEnv env;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        dlg.pick("品名");
        dlg.text()->setFocus();
        // The edits drop '#', which is the Hint's separator, while the apostrophe is kept.
        QTest::keyClicks(dlg.text(), "O'Ne#il");
        QCOMPARE(dlg.text()->text(), QStringLiteral("O'Neil"));
        dlg.pick("零售价");
        QTest::keyClicks(dlg.lower(), "9#8");
        QCOMPARE(dlg.lower()->text(), QStringLiteral("98"));
        dlg.button("btnOk")->click();
    }));
    // In the filter the apostrophe is doubled inside the quoted value.
    QCOMPARE(env.query.Filter(), QStringLiteral("Fspmc like '*O''Neil*' and FLsj >= 98"));
    QCOMPARE(names(env.query), QStringList{"O'Neil维生素"});
    // Exactly two Hint lines remain, so no typed '#' ended up splitting a condition.
    QCOMPARE(hintLines(env.grid).size(), 2);
}

void TstFindAll::conditionTable()
{
    FindEnv env;
    // Button1 opens a second modal dialog listing the Hint's conditions.
    env.grid->setHint(QStringLiteral("品名#按值#Fspmc#阿莫#任意部分匹配#TStringField\n"
                                     "零售价#按范围#FLsj#>=5,<=20#无#TBCDField"));
    QStringList header, rows;
    QVERIFY(env.run([&](QDialog *d) {
        // Registered inside the first dialog's handler so that it catches the nested table dialog
        // opened by Button1.
        OnNextModal([&](QDialog *table) {
            QCOMPARE(table->windowTitle(), QStringLiteral("已查找项目清单"));
            auto *grid = table->findChild<QTableWidget *>(QStringLiteral("SgFindList"));
            QVERIFY(grid);
            QVERIFY(grid->editTriggers() == QAbstractItemView::NoEditTriggers);
            for (int c = 0; c < grid->columnCount(); ++c) {
                // Each header cell is recorded as caption/width, so the expected list pins both
                // the captions and the column widths.
                header << grid->horizontalHeaderItem(c)->text() + u'/' + QString::number(grid->columnWidth(c));
            }
            for (int r = 0; r < grid->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->columnCount(); ++c)
                    cells << grid->item(r, c)->text();
                rows << cells.join(u'|');
            }
            SaveShot(d, QStringLiteral("findall_reopened"));
            SaveShot(table, QStringLiteral("findall_condition_table"));
            table->findChild<QPushButton *>(QStringLiteral("BtnFindListOk"))->click();
            QVERIFY(!table->isVisible());
        });
        Dlg{d}.button("Button1")->click();
    }));
    QCOMPARE(header, (QStringList{"序号/40", "中文名/60", "筛选类别/80", "字段/70", "字段值/70", "筛选类型/100"}));
    // Rows are numbered from 1 and hold the first five Hint fields; the field class is not shown.
    QCOMPARE(rows, (QStringList{"1|品名|按值|Fspmc|阿莫|任意部分匹配", "2|零售价|按范围|FLsj|>=5,<=20|无"}));
}

// The condition table closes on Enter, as on its default button "确认", and
// on Esc; back in the filter dialog nothing has changed.
void TstFindAll::conditionTableKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Keypad Enter carries KeypadModifier, as a real keypad key press does.
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
}

void TstFindAll::conditionTableKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    FindEnv env;
    env.grid->setHint(QStringLiteral("品名#按值#Fspmc#阿莫#任意部分匹配#TStringField"));
    bool closed = false;
    QVERIFY(env.run([&](QDialog *d) {
        OnNextModal([&](QDialog *table) {
            // Waits until the table gives focus to a widget. The keys then go to the list itself,
            // showing that Enter reaches the default button from there.
            QTRY_VERIFY(table->focusWidget());
            QWidget *list = table->focusWidget();
            QCOMPARE(list->objectName(), QStringLiteral("SgFindList"));
            QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            closed = !table->isVisible();
        });
        Dlg{d}.button("Button1")->click();
        // Back in the filter dialog after the table closes, the dialog is still open and its found
        // list is unchanged.
        QVERIFY(d->isVisible());
        QCOMPARE(Dlg{d}.foundCaptions(), QStringList{"品名"});
    }));
    QVERIFY(closed);
}

void TstFindAll::nothingFound()
{
    FindEnv env;
    // Captures message boxes so they can be counted without blocking the test.
    QmScriptedMessages boxes;
    QVERIFY(env.run([&](QDialog *d) {
        const Dlg dlg{d};
        // With no condition, Button1 shows an information box instead of the table.
        dlg.button("Button1")->click();
        // The found page cannot be shown while nothing has been found; the tab snaps back to the
        // field page after a second box.
        dlg.fieldPages()->setCurrentIndex(1);
        QCOMPARE(dlg.fieldPages()->currentIndex(), 0);
        Dlg::type(dlg.text(), "片");
        dlg.fieldPages()->setCurrentIndex(1);
        // After one condition is typed, the switch to the found page is allowed.
        QCOMPARE(dlg.fieldPages()->currentIndex(), 1);
        QCOMPARE(dlg.foundCaptions(), QStringList{"品名"});
    }));
    // One box came from Button1 and one from the first attempt to switch tabs.
    QCOMPARE(boxes.texts(QmMsgKind::Info), (QStringList{"没有任何查找对象", "没有任何查找对象"}));
}

void TstFindAll::filterText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("filter");
    // FindConditionsFilter builds the filter straight from Hint lines, without the dialog. An
    // empty list gives an empty filter, and conditions keep the order of the list.
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("exact") << QStringList{"单位#按值#Fspdw#盒#精确匹配#TStringField"} << "Fspdw = '盒'";
    QTest::newRow("exact quote") << QStringList{"品名#按值#Fspmc#O'Neil#精确匹配#TStringField"}
                                 << "Fspmc = 'O''Neil'";
    QTest::newRow("both bounds") << QStringList{"零售价#按范围#FLsj#>=5,<=20#无#TBCDField"}
                                 << "FLsj >= 5 and FLsj <= 20";
    QTest::newRow("in list order") << QStringList{"零售价#按范围#FLsj#<=20#无#TBCDField",
                                                  "品名#按值#Fspmc#阿莫#任意部分匹配#TStringField"}
                                   << "FLsj <= 20 and Fspmc like '*阿莫*'";
}

void TstFindAll::filterText()
{
    QFETCH(QStringList, lines);
    QTEST(FindConditionsFilter(lines), "filter");
}

// QTEST_MAIN builds a QApplication here, because the tests create widgets.
QTEST_MAIN(TstFindAll)
#include "tst_findall.moc"
