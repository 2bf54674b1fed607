// The data-aware grid over a live query: geometry with hidden columns, two-line
// titles, the row window over the dataset and the scroll bars, keys, wheel and
// mouse, column resizing, painting and its colours.
#include "KipGridTestEnv.h"
#include "QmDrawnTexts.h"
#include "QmErrors.h"
#include "QmShot.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QtTest>

// Qt Test runs each private slot below as one test; a slot ending in _data fills a table of named
// rows that its partner slot reads with QFETCH, and QTEST compares a value with the current row's
// column of that name.
class TstKipGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hiddenColumns_data();
    void hiddenColumns();
    void autoAddColumns_data();
    void autoAddColumns();
    void autoAddSkipsFieldsNotInDataSet();
    void doubleTitlesDoubleTheTitleRow();
    void titleGroupPainting();
    void columnByFieldName();
    void scrollBar_data();
    void scrollBar();
    void keys_data();
    void keys();
    void homeEndWithHiddenEdgeColumns();
    void rowSelectScrollsSideways();
    void horizontalScrolling();
    void titleClick();
    void wheel_data();
    void wheel();
    void moveRecordAppendsOnlyWithOptions_data();
    void moveRecordAppendsOnlyWithOptions();
    void clickMovesRecordAndColumn();
    void multiSelect();
    void columnResize_data();
    void columnResize();
    void emptyDataSetShowsOneEmptyRow();
    void emptyRowTakesSelectionAndDrawRow();
    void checkBoxAtTheStylesSize_data();
    void checkBoxAtTheStylesSize();
    void windowSuppliedText();
    void raisingHandlerShowsOnceAndTheGridGoesOn();
    void failingPaintReportedOnce();
    void drawRowReadsPaintedRow();
    void gridLineColour_data();
    void gridLineColour();
    void selectionShownOnlyWithFocusOrOption();
    void checkBoxValueIsCaseSensitive();
    void cellsNeverShowAValueInPart_data();
    void cellsNeverShowAValueInPart();
    void autoExtendWidensToText();
    void csOrderAndAppendExclude();
};

void TstKipGrid::hiddenColumns_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("col");

    // Widths 40, hidden, 50 (width 0), 60: pixels 0-40 | 41-91 | 92-...
    QTest::newRow("first column") << 10 << 0;
    QTest::newRow("its line") << 40 << 0;
    // x = 41 is column 3's first pixel: column 0 ends at 39 with its line at 40, and neither the
    // hidden column nor the zero-wide one takes any pixels or a line of its own.
    QTest::newRow("after the hidden ones") << 41 << 3;
    // Column 3 spans 41 to 100, so 101 is its line, and a click on a column's line counts as that
    // column.
    QTest::newRow("last pixel of the last") << 101 << 3;
    QTest::newRow("right of the last column") << 150 << -1;
}

void TstKipGrid::hiddenColumns()
{
    KipGridEnv env(5);
    env.addColumns({"Fid", "Fname", "Fqty", "Fprice"});
    env.grid->Columns()->Items(0)->setWidth(40);
    env.grid->Columns()->Items(1)->setVisible(false);
    env.grid->Columns()->Items(2)->setWidth(0);
    env.show();
    // A hidden column and a zero-wide one both report width 0, while index 7, past the four
    // columns, is expected to give 64.
    QCOMPARE(env.grid->GetColWidth(1), 0);
    QCOMPARE(env.grid->GetColWidth(2), 0);
    QCOMPARE(env.grid->GetColWidth(7), 64);

    QFETCH(int, x);
    // y is taken from data row 1 so that the hit test runs on a data row and not on the titles.
    const int y = env.grid->GetCellRect(0, 1).center().y();
    QTEST(env.grid->CellAt(x, y).x(), "col");
    // The hidden column's rectangle is empty, so nothing can be painted or hit there.
    QVERIFY(env.grid->GetCellRect(1, 1).isEmpty());
    QCOMPARE(env.grid->GetCellRect(3, 1).left(), 41);
    QCOMPARE(env.grid->GetCellRect(3, 1).width(), 60);

    // Moving right from the first column skips both hidden columns.
    env.key(Qt::Key_Right);
    QCOMPARE(env.grid->Col(), 3);
    env.key(Qt::Key_Left);
    QCOMPARE(env.grid->Col(), 0);
}

void TstKipGrid::autoAddColumns_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<QStringList>("captions");

    // Both lines share the upper text 成本, so they form a group: the first gets cfStart, the next
    // cfAux, and the caption is the second word; runs of blanks between words do not split the
    // upper text.
    QTest::newRow("group after two columns")
        << QStringList{"Fid", "Fname"} << QStringList{"Cbj 单价 成本", "Cbe  金额   成本"}
        << QList<int>{cfSingle, cfSingle, cfStart, cfAux} << QStringList{"Fid", "Fname", "单价", "金额"};
    // With no existing columns the would-be group would start at column 0, and the test expects
    // each line to become a two-line cfDouble column instead.
    QTest::newRow("no group with column 0")
        << QStringList{} << QStringList{"Cbj 单价 成本", "Cbe 金额 成本"}
        << QList<int>{cfDouble, cfDouble} << QStringList{"单价", "金额"};
    // Blanks around the line are dropped, and a line with nothing but the field name gets an empty
    // caption and a single title.
    QTest::newRow("field name only: blank title")
        << QStringList{} << QStringList{"  Fxx  "} << QList<int>{cfSingle} << QStringList{""};
    // The field match ignores case, so FNAME is skipped against the existing Fname and only Fqty
    // is added.
    QTest::newRow("repeated field skipped")
        << QStringList{"Fname"} << QStringList{"FNAME 名称", "Fqty 数量"} << QList<int>{cfSingle, cfSingle}
        << QStringList{"Fname", "数量"};
    // Everything after the caption is the upper text, blanks included, so A and B group on "上 标 题"
    // while C, with different text, stands alone as cfDouble.
    QTest::newRow("aux caption with blanks")
        << QStringList{"Fid"} << QStringList{"A a 上 标 题", "B b 上 标 题", "C c 另一"}
        << QList<int>{cfSingle, cfStart, cfAux, cfDouble} << QStringList{"Fid", "a", "b", "c"};
    QTest::newRow("different aux: two doubles")
        << QStringList{"Fid"} << QStringList{"A a X", "B b Y"} << QList<int>{cfSingle, cfDouble, cfDouble}
        << QStringList{"Fid", "a", "b"};
}

void TstKipGrid::autoAddColumns()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, flags);
    QFETCH(QStringList, captions);
    TKipGrid grid;   // no data source yet: no field check, as the windows assign it
    for (const QString &f : existing)
        grid.Columns()->Add()->setFieldName(f);
    grid.setAutoAddColumns(lines);
    // The getter returns the lines exactly as given, not a list built from the columns they
    // produced.
    QCOMPARE(grid.AutoAddColumns(), lines);
    QCOMPARE(grid.Columns()->Count(), flags.size());
    for (int i = 0; i < flags.size(); ++i) {
        QCOMPARE(int(grid.Columns()->Items(i)->ColumnFlag()), flags.at(i));
        QCOMPARE(grid.Columns()->Items(i)->Caption(), captions.at(i));
    }
}

void TstKipGrid::autoAddSkipsFieldsNotInDataSet()
{
    KipGridEnv env(3);
    env.grid->setDataSource(&env.source);
    // Nosuch is not a field of the dataset, so only two columns are made; fqty matches Fqty
    // regardless of case.
    env.grid->setAutoAddColumns({"Fname 名称", "Nosuch 没有", "fqty 数量"});
    QCOMPARE(env.grid->Columns()->Count(), 2);
    // The field's own spelling is kept.
    QCOMPARE(env.grid->Columns()->Items(1)->FieldName(), QStringLiteral("Fqty"));
}

void TstKipGrid::doubleTitlesDoubleTheTitleRow()
{
    TKipGrid grid;
    grid.Columns()->Add()->setFieldName("A");
    // single is the height of a one-line title row, taken before any two-line column exists.
    const int single = grid.TitleHeight();
    grid.setAutoAddColumns({"B b up"});
    QCOMPARE(grid.TitleHeight(), 2 * single);
    // A hidden two-line column does not count.
    grid.Columns()->Items(1)->setVisible(false);
    QCOMPARE(grid.TitleHeight(), single);
}

void TstKipGrid::titleGroupPainting()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname", "Fqty", "Fprice", "Fflag"});
    TKipColumns *cols = env.grid->Columns();
    cols->Items(1)->setColumnFlag(cfStart);
    cols->Items(1)->setAuxCaption("组");
    cols->Items(2)->setColumnFlag(cfAux);
    cols->Items(3)->setColumnFlag(cfAux);
    cols->Items(4)->setColumnFlag(cfDouble);
    cols->Items(4)->setAuxCaption("上");
    env.show();
    const QImage img = env.render();
    // h is the title row's height, so h / 4 samples the upper half of the titles and h * 3 / 4 the
    // lower half.
    const int h = env.grid->TitleHeight();
    const QColor black(Qt::black);
    // The vertical grid line sits one pixel right of a column's rectangle.
    auto lineAfter = [&](int col) { return env.grid->GetCellRect(col, 0).right() + 1; };
    // Inside the group the upper half is one title; the lower half keeps each column's line.
    QVERIFY(img.pixelColor(lineAfter(1), h / 4) != black);
    QCOMPARE(img.pixelColor(lineAfter(1), h * 3 / 4), black);
    QCOMPARE(img.pixelColor(lineAfter(3), h / 4), black);   // the group ends with column 3
    QCOMPARE(img.pixelColor(lineAfter(4), h / 4), black);   // a two-line column's own upper line
    QCOMPARE(img.pixelColor(lineAfter(0), h / 4), black);   // a single title spans both halves
    // The group title has a line under it; a single title has none at the middle.
    QCOMPARE(img.pixelColor(lineAfter(1) + 3, h / 2), black);
    QVERIFY(img.pixelColor(lineAfter(0) - 3, h / 2) != black);
}

void TstKipGrid::columnByFieldName()
{
    TKipGrid grid;
    grid.setObjectName("SgYp");
    grid.Columns()->Add()->setFieldName("Fspid");
    // The lookup ignores case in both directions: the column stored as Fspid is found as fspid and
    // as FSPID.
    QCOMPARE(grid.ColumnByFieldName("fspid"), grid.Columns()->Items(0));
    QCOMPARE(grid.IndexOfFieldName("FSPID"), 0);
    // An unknown name gives -1 here, but ColumnByFieldName throws instead, with a message that
    // names the grid's object name and the field.
    QCOMPARE(grid.IndexOfFieldName("Fxx"), -1);
    try {
        grid.ColumnByFieldName("Fxx");
        QFAIL("no exception");
    } catch (const EQmBase &e) {
        QCOMPARE(e.message(), QStringLiteral("SgYp中没有名为 'Fxx' 的栏目"));
    }
}

void TstKipGrid::scrollBar_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("recNo");

    QTest::newRow("50 records at the first") << 50 << 1;
    QTest::newRow("50 records in the middle") << 50 << 25;
    QTest::newRow("50 records at the last") << 50 << 50;
    QTest::newRow("3 records (fewer than a page)") << 3 << 2;
    QTest::newRow("1 record") << 1 << 1;
}

void TstKipGrid::scrollBar()
{
    QFETCH(int, records);
    QFETCH(int, recNo);
    KipGridEnv env(records);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->MoveRecord(0, recNo - 1);
    QCOMPARE(env.query.RecNo(), recNo);
    const int page = env.grid->VisibleDataRows();
    QScrollBar *bar = env.grid->verticalScrollBar();
    // One step per record, the thumb as tall as a page: its last position is the last record.
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), records);
    QCOMPARE(bar->pageStep(), page);
    QCOMPARE(bar->value(), recNo);

    // The buffer holds the current record, filled as far as the records go.
    QCOMPARE(env.grid->DataLink()->RecordCount(), std::min(records, page));
    QCOMPARE(env.grid->RecNoAtRow(env.grid->Row()), recNo);

    // Dragging the thumb moves the record.
    bar->setSliderPosition(1);
    bar->triggerAction(QAbstractSlider::SliderMove);
    QCOMPARE(env.query.RecNo(), 1);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(env.query.RecNo(), records);
    QCOMPARE(bar->value(), records);
    // At the last record the buffer ends with it, so one step up lands on the record just above
    // the top row: with 50 records and a 10-row buffer that is 40; with 1 record max() keeps it at
    // 1.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(env.query.RecNo(), std::max(1, records - env.grid->DataLink()->RecordCount()));
}

void TstKipGrid::keys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("pagesDown");   // expected record = start + pagesDown * page + extra
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("col");

    // Modifiers are stored as int because the data columns are declared int.
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 0 << 0 << 1 << 1;
    QTest::newRow("up at the first stays") << 1 << int(Qt::Key_Up) << 0 << 0 << 0 << 1;
    QTest::newRow("up") << 10 << int(Qt::Key_Up) << 0 << 0 << -1 << 1;
    QTest::newRow("page down") << 1 << int(Qt::Key_PageDown) << 0 << 1 << 0 << 1;
    QTest::newRow("page up") << 40 << int(Qt::Key_PageUp) << 0 << -1 << 0 << 1;
    QTest::newRow("home: first column") << 10 << int(Qt::Key_Home) << 0 << 0 << 0 << 0;
    QTest::newRow("end: last column") << 10 << int(Qt::Key_End) << 0 << 0 << 0 << 3;
    // 30 - 29 = 1, the first record.
    QTest::newRow("ctrl+home: first record") << 30 << int(Qt::Key_Home) << ctrl << 0 << -29 << 1;
    // 3 + 57 = 60, the last of the 60 records that keys() creates.
    QTest::newRow("ctrl+end: last record") << 3 << int(Qt::Key_End) << ctrl << 0 << 57 << 1;
    QTest::newRow("ctrl+left: first column") << 5 << int(Qt::Key_Left) << ctrl << 0 << 0 << 0;
    QTest::newRow("ctrl+right: last column") << 5 << int(Qt::Key_Right) << ctrl << 0 << 0 << 3;
}

void TstKipGrid::keys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, pagesDown);
    QFETCH(int, extra);
    KipGridEnv env(60);
    env.addColumns({"Fid", "Fname", "Fqty", "Fprice"});
    env.grid->setReadOnly(true);   // Down at the end must not append here
    env.show();
    env.query.SetRecNo(start);
    // Focus starts on column 1 so that Home, End and Ctrl+Left/Right have a column to move to
    // either way and vertical keys leave it at 1.
    env.grid->FocusCell(1, env.grid->Row());
    const int page = env.grid->VisibleDataRows();
    env.key(key, Qt::KeyboardModifiers(mods));
    // For instance Page Down from record 1 with a page of P rows must land on record 1 + P.
    QCOMPARE(env.query.RecNo(), start + pagesDown * page + extra);
    QTEST(env.grid->Col(), "col");
    // The current row is always the current record's row.
    QCOMPARE(env.grid->RecNoAtRow(env.grid->Row()), env.query.RecNo());
}

void TstKipGrid::homeEndWithHiddenEdgeColumns()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname", "Fqty", "Fprice"});
    // With columns 0 and 3 hidden only columns 1 and 2 are visible, and the test expects Home and
    // End to leave the focused column where it is.
    env.grid->Columns()->Items(0)->setVisible(false);
    env.grid->Columns()->Items(3)->setVisible(false);
    env.show();
    env.grid->FocusCell(2, env.grid->Row());
    env.key(Qt::Key_Home);
    QCOMPARE(env.grid->Col(), 2);
    env.grid->FocusCell(1, env.grid->Row());
    env.key(Qt::Key_End);
    QCOMPARE(env.grid->Col(), 1);
}

void TstKipGrid::rowSelectScrollsSideways()
{
    KipGridEnv env(3);
    // Eight columns of 120 pixels overflow the grid, so there is room to scroll sideways.
    env.addColumns({"Fid", "Fname", "Fqty", "Fprice", "Fflag", "Fid", "Fname", "Fqty"}, 120);
    env.grid->setOptions(env.grid->Options() | goRowSelect);
    env.show();
    QCOMPARE(env.grid->LeftCol(), 0);
    env.key(Qt::Key_Right);
    // In row-select mode Right scrolls the view by one column, and Col follows LeftCol.
    QCOMPARE(env.grid->LeftCol(), 1);
    QCOMPARE(env.grid->Col(), 1);
    env.key(Qt::Key_Left);
    QCOMPARE(env.grid->LeftCol(), 0);
    // The whole row is the selection, and no key opens an editor.
    QCOMPARE(env.grid->GetSelection().Right, 7);
    QVERIFY(!env.grid->SetEditMode(true));
    QTest::keyClick(env.grid, Qt::Key_A);
    QVERIFY(!env.grid->EditMode());
}

void TstKipGrid::horizontalScrolling()
{
    KipGridEnv env(3);
    // Ten columns of 100 pixels, one fixed, in a grid about 400 wide.
    env.addColumns({"Fid", "Fname", "Fqty", "Fprice", "Fflag", "Fid", "Fname", "Fqty", "Fprice", "Fflag"}, 100);
    // Column 0 becomes fixed, so LeftCol, the first scrolling column shown, starts at 1 rather
    // than 0.
    env.grid->setFixedCols(1);
    env.show();
    QScrollBar *bar = env.grid->horizontalScrollBar();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 127);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(env.grid->LeftCol(), 1);

    // m is the LeftCol at which column 9 is the last fully shown one; the bar's maximum is
    // expected to bring LeftCol exactly there.
    const int m = env.grid->MaxLeftTop(9, 0).x();
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(env.grid->LeftCol(), m);
    QCOMPARE(bar->value(), 127);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // One step back from the maximum moves the view by exactly one column.
    QCOMPARE(env.grid->LeftCol(), m - 1);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(env.grid->LeftCol(), 1);

    // Focusing a column off screen scrolls it in as the last visible one; the
    // fixed column stays where it is.
    env.key(Qt::Key_End);
    QCOMPARE(env.grid->Col(), 9);
    QCOMPARE(env.grid->LeftCol(), m);
    QCOMPARE(env.grid->GetCellRect(0, 1).left(), 0);
    QVERIFY(env.grid->GetCellRect(9, 1).right() < env.grid->viewport()->width());
    // Column 2 lies left of LeftCol m, so focusing it scrolls back until it is the first scrolling
    // column.
    env.grid->FocusCell(2, env.grid->Row());
    QCOMPARE(env.grid->LeftCol(), 2);
    // Column 0 is fixed: Home focuses it without scrolling.
    env.key(Qt::Key_Home);
    QCOMPARE(env.grid->Col(), 0);
    QCOMPARE(env.grid->LeftCol(), 2);
}

void TstKipGrid::titleClick()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname", "Fqty"});
    env.grid->Columns()->Items(1)->setVisible(false);
    env.show();
    TKipColumn *clicked = nullptr;
    // OnTitleClick gets the column whose title was clicked.
    env.grid->OnTitleClick = [&](TKipColumn *c) { clicked = c; };
    env.click(env.cellCentre(2, 0));
    // The hidden column 1 does not shift the mapping: the title of column index 2 reports
    // Items(2).
    QCOMPARE(clicked, env.grid->Columns()->Items(2));
    clicked = nullptr;
    env.click(env.cellCentre(0, 1));
    // A click on a data cell does not fire the title handler.
    QCOMPARE(clicked, nullptr);
}

void TstKipGrid::wheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("beyond");   // rows past the screen: -1 above the first row, +1 below the last

    // A positive delta turns the wheel away from the user; starting at record 40 leaves records
    // above the buffer, and starting at 1 leaves records below it among the 100.
    QTest::newRow("away from the user") << 40 << 120 << -1;
    QTest::newRow("towards the user") << 1 << -120 << 1;
}

void TstKipGrid::wheel()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, beyond);
    KipGridEnv env(100);
    env.addColumns({"Fid"});
    env.grid->setReadOnly(true);
    env.show();
    env.query.SetRecNo(start);
    // first and last are the record numbers of the buffer's first and last rows, taken before the
    // wheel turns.
    const int first = env.grid->DataLink()->RecNoOf(0);
    const int last = env.grid->DataLink()->RecNoOf(env.grid->DataLink()->RecordCount() - 1);
    env.wheel(delta);
    // Three records beyond the rows on screen.
    QCOMPARE(env.query.RecNo(), beyond < 0 ? first - 3 : last + 3);
}

void TstKipGrid::moveRecordAppendsOnlyWithOptions_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("appends");

    QTest::newRow("goAppend") << false << true << true;
    QTest::newRow("without goAppend") << false << false << false;
    QTest::newRow("read-only grid") << true << true << false;
}

void TstKipGrid::moveRecordAppendsOnlyWithOptions()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, append);
    QFETCH(bool, appends);
    // The query reads three rows ordered by Fid, so Last() lands on the highest Fid.
    KipGridEnv env(3, "SELECT Fid, Fname, Fqty FROM GridT ORDER BY Fid");
    env.addColumns({"Fname", "Fqty"});
    env.grid->setReadOnly(readOnly);
    // goAppend is set or cleared per row; the read-only row keeps goAppend to show that read-only
    // alone blocks appending.
    env.grid->setOptions(append ? env.grid->Options() | goAppend : env.grid->Options() & ~TKipGridOptions(goAppend));
    env.show();
    env.query.Last();
    env.grid->FocusCell(1, env.grid->Row());
    env.key(Qt::Key_Down);
    // An append leaves the query in dsInsert holding a fourth record.
    QCOMPARE(env.query.State() == dsInsert, appends);
    QCOMPARE(env.query.RecordCount(), appends ? 4 : 3);
    if (!appends)
        return;
    // The new record starts with focus on column 0, not on column 1 where Down was pressed.
    QCOMPARE(env.grid->Col(), 0);
    QCOMPARE(env.query.RecNo(), 4);
    // Down again on the untouched new record appends nothing more.
    env.key(Qt::Key_Down);
    QCOMPARE(env.query.RecordCount(), 4);
    QCOMPARE(env.query.RecNo(), 4);
    // Up from it drops it.
    env.key(Qt::Key_Up);
    QCOMPARE(env.query.State(), dsBrowse);
    QCOMPARE(env.query.RecordCount(), 3);
    QCOMPARE(env.query.RecNo(), 3);
}

void TstKipGrid::clickMovesRecordAndColumn()
{
    KipGridEnv env(10);
    env.addColumns({"Fid", "Fname", "Fqty"});
    env.show();
    int downs = 0;
    // OnMouseDown counts presses, one per click.
    env.grid->OnMouseDown = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
    // Row 0 is the title row, so with the first records in view grid row 4 shows record 4.
    env.click(env.cellCentre(2, 4));
    QCOMPARE(env.query.RecNo(), 4);
    QCOMPARE(env.grid->Col(), 2);
    QCOMPARE(env.grid->Row(), 4);
    QCOMPARE(downs, 1);
    // A click right of the last column moves the record only.
    const QRect last = env.grid->GetCellRect(2, 2);
    // The click lands 20 pixels right of column 2 on row 2: the record becomes 2, and the column
    // stays 2.
    env.click(QPoint(last.right() + 20, last.center().y()));
    QCOMPARE(env.query.RecNo(), 2);
    QCOMPARE(env.grid->Col(), 2);
}

void TstKipGrid::multiSelect()
{
    KipGridEnv env(10);
    env.addColumns({"Fid", "Fname"});
    env.grid->setOptions(env.grid->Options() | goMultiSelect);
    env.show();
    // The same bookmark list object is read after every click and option change.
    TKipBookmarkList *sel = env.grid->SelectedRows();
    env.click(env.cellCentre(0, 2));
    QCOMPARE(sel->Count(), 1);
    // Shift extends the selection from record 2 to record 5.
    env.click(env.cellCentre(0, 5), Qt::ShiftModifier);
    QCOMPARE(sel->Count(), 4);   // rows 2 to 5, both ends included
    // Ctrl toggles the clicked record, so record 3 leaves the four-record range.
    env.click(env.cellCentre(1, 3), Qt::ControlModifier);
    QCOMPARE(sel->Count(), 3);   // record 3 toggled off
    // A click on the current cell changes nothing, Ctrl or not.
    env.click(env.cellCentre(1, 3), Qt::ControlModifier);
    QCOMPARE(sel->Count(), 3);
    QVERIFY(!sel->CurrentRowSelected());
    // A plain click replaces the whole selection with the clicked record.
    env.click(env.cellCentre(0, 7));
    QCOMPARE(sel->Count(), 1);
    QVERIFY(sel->CurrentRowSelected());
    // Keys that move the record clear the selection.
    env.key(Qt::Key_Down);
    QCOMPARE(sel->Count(), 0);
    // Removing the option clears it too.
    env.click(env.cellCentre(0, 2));
    env.grid->setOptions(env.grid->Options() & ~TKipGridOptions(goMultiSelect));
    QCOMPARE(sel->Count(), 0);

    // With the query closed, asking for the current row's bookmark throws with the closed-dataset
    // message.
    env.query.Close();
    try {
        sel->CurrentRowBookmark();
        QFAIL("no exception");
    } catch (const EQmBase &e) {
        QCOMPARE(e.message(), QStringLiteral("不能操作已关闭的数据集"));
    }
}

void TstKipGrid::columnResize_data()
{
    QTest::addColumn<int>("dragTo");   // x of the rubber line relative to column 1's left edge
    QTest::addColumn<int>("width");

    // The width ends as dragTo - 1: 101 gives 100, 21 gives 20, 3 gives 2; dragTo 2 or 1 would
    // give 1 or 0, which the grid drops, leaving column 1 at its 60.
    QTest::newRow("wider") << 101 << 100;
    QTest::newRow("narrower") << 21 << 20;
    QTest::newRow("width 2 is kept") << 3 << 2;
    QTest::newRow("width 1 is ignored") << 2 << 60;
    QTest::newRow("width 0 is ignored") << 1 << 60;
}

void TstKipGrid::columnResize()
{
    QFETCH(int, dragTo);
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname", "Fqty"});
    env.show();
    const QRect cell = env.grid->GetCellRect(1, 0);
    const int y = cell.center().y();
    const int edge = cell.left() + 60 + 1;   // the line after column 1
    // The press is two pixels left of column 1's line, and the test expects sizing state 3 on
    // column 1, back to 0 after release.
    env.mouse(QEvent::MouseButtonPress, QPoint(edge - 2, y));
    QCOMPARE(env.grid->SizingState(), 3);
    QCOMPARE(env.grid->SizingIndex(), 1);
    // The line follows the mouse with the offset of the press.
    env.mouse(QEvent::MouseMove, QPoint(cell.left() + dragTo - 2, y));
    QCOMPARE(env.grid->SizingPos(), cell.left() + dragTo);
    env.mouse(QEvent::MouseButtonRelease, QPoint(cell.left() + dragTo - 2, y));
    QCOMPARE(env.grid->SizingState(), 0);
    QTEST(env.grid->Columns()->Items(1)->Width(), "width");

    // Without goColResize the title row sizes nothing.
    env.grid->setOptions(env.grid->Options() & ~TKipGridOptions(goColResize));
    // This press is exactly on column 0's line, yet with goColResize off no sizing starts.
    env.mouse(QEvent::MouseButtonPress, QPoint(env.grid->GetCellRect(0, 0).right() + 1, y));
    QCOMPARE(env.grid->SizingState(), 0);
}

void TstKipGrid::emptyDataSetShowsOneEmptyRow()
{
    KipGridEnv env(0);
    env.addColumns({"Fid", "Fname"});
    env.show();
    // Two rows: the title row and one empty data row whose record number is 0.
    QCOMPARE(env.grid->GetRowCount(), 2);
    QCOMPARE(env.grid->RecNoAtRow(1), 0);
    QVERIFY(!env.grid->GetCellRect(0, 1).isEmpty());
    // Focus goes to column 1, so column 0 of the empty row must show the plain grid colour.
    env.grid->FocusCell(1, 1);
    const QImage img = env.render();
    QCOMPARE(img.pixelColor(env.cellCentre(0, 1)), env.grid->Color());

    // Without any data source as well; without titles the data row starts at the top.
    TestGrid bare;
    // This grid has no data source and no title row, so its only row is the empty data row,
    // starting at y = 0.
    bare.setOptions(bare.Options() & ~TKipGridOptions(goTitles));
    QCOMPARE(bare.GetRowCount(), 1);
    bare.Columns()->Add();
    QCOMPARE(bare.GetCellRect(0, 0).top(), 0);
}

// The one empty row of an open empty dataset is a row like any other: its
// current cell shows the selection and OnDrawRow colours it. Without an open
// dataset the row is only filled.
void TstKipGrid::emptyRowTakesSelectionAndDrawRow()
{
    KipGridEnv env(0);
    env.addColumns({"Fid", "Fname"});
    env.show();
    env.grid->FocusCell(1, 1);
    QList<int> drawnRows;
    // OnDrawRow gets each column and row and may change the text and back colours through the
    // references; only column 0 is turned yellow.
    env.grid->OnDrawRow = [&](TKipColumns *, int ACol, int ARow, QColor &, QColor &back) {
        drawnRows << ARow;
        if (ACol == 0)
            back = Qt::yellow;
    };
    QImage img = env.render();
    QVERIFY(drawnRows.contains(1));
    // The focused cell shows the highlight colour, while column 0 takes the handler's yellow.
    QCOMPARE(img.pixelColor(env.cellCentre(1, 1)), env.grid->HighlightColor());
    QCOMPARE(img.pixelColor(env.cellCentre(0, 1)), QColor(Qt::yellow));

    // With the query closed, OnDrawRow is no longer called and the row is filled with the grid
    // colour.
    env.query.Close();
    drawnRows.clear();
    img = env.render();
    QVERIFY(drawnRows.isEmpty());
    QCOMPARE(img.pixelColor(env.cellCentre(0, 1)), env.grid->Color());
}

// A check-box cell shows the style's own box, at its own size, centred in
// the cell however wide the column is.
void TstKipGrid::checkBoxAtTheStylesSize_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 24;
    QTest::newRow("wide") << 120;
}

void TstKipGrid::checkBoxAtTheStylesSize()
{
    QFETCH(int, width);
    KipGridEnv env(2);
    env.addColumns({"Fid"});
    env.addColumns({"Fflag"}, width);
    TKipColumn *flag = env.grid->Columns()->Items(1);
    flag->setColumnStyle(csCheckBox);
    flag->setCheckValue("T");
    env.grid->setOptions(env.grid->Options() | goRowSelect);   // the whole row highlighted: one back colour
    env.grid->setHighlightColor(Qt::white);
    env.show();
    // SaveShot keeps an image of the window, named by the column width.
    SaveShot(&env.window, QStringLiteral("grid-checkbox-%1").arg(width));
    const QImage img = env.render();
    const QRect cell = env.grid->GetCellRect(1, 2);
    // The background is sampled one pixel inside the cell's top-left corner, clear of the grid
    // lines.
    const QColor back = img.pixelColor(cell.left() + 1, cell.top() + 1);
    QRect box;
    // box grows to the bounding rectangle of every pixel in the cell that differs from the
    // background.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (img.pixelColor(x, y) != back)
                box |= QRect(x, y, 1, 1);
    QVERIFY(!box.isEmpty());
    const int side = env.grid->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // The box may be from side - 3 to side + 1 wide, e.g. 13 to 17 for a 16-pixel indicator, and
    // its centre within one pixel of the cell's.
    QVERIFY2(box.width() <= side + 1 && box.width() >= side - 3,
             qPrintable(QStringLiteral("box %1 wide, the style's %2").arg(box.width()).arg(side)));
    QVERIFY2(qAbs(box.center().x() - cell.center().x()) <= 1 && qAbs(box.center().y() - cell.center().y()) <= 1,
             qPrintable(QStringLiteral("box at %1,%2 in a cell at %3,%4")
                            .arg(box.center().x()).arg(box.center().y()).arg(cell.center().x()).arg(cell.center().y())));
}

// A cell too narrow for its value never shows part of it as if it were the
// whole: a code or a name is shortened with a visible "…", a number shows
// "###"; the tooltip shows the value whole. What fits shows whole, without a
// tooltip.
void TstKipGrid::cellsNeverShowAValueInPart_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");   // "whole", "…" or "###"
    // A 13-digit code in an 80-pixel cell is shortened, while at 140 pixels it fits whole.
    QTest::newRow("13-digit barcode") << "Fname" << QVariant("6901234567891") << 80 << "…";
    QTest::newRow("maker's name") << "Fname" << QVariant("华润三九医药股份有限公司") << 90 << "…";
    QTest::newRow("barcode that fits") << "Fname" << QVariant("6901234567891") << 140 << "whole";
    // Numbers in a 48-pixel cell turn to hashes unless short enough, as 1.5 is.
    QTest::newRow("quantity 123456.5") << "Fqty" << QVariant(123456.5) << 48 << "###";
    QTest::newRow("price 1234.5678") << "Fprice" << QVariant(1234.5678) << 48 << "###";
    QTest::newRow("quantity that fits") << "Fqty" << QVariant(1.5) << 48 << "whole";
}

void TstKipGrid::cellsNeverShowAValueInPart()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, width);
    QFETCH(QString, shown);
    KipGridEnv env(0, QString());
    // The single row is inserted directly and a fresh SELECT reads only Fid and the field under
    // test.
    QmExec(QStringLiteral("INSERT INTO GridT (Fid, %1) VALUES (1, ?)").arg(field), {value});
    env.query.SetSQL(QStringLiteral("SELECT Fid, %1 FROM GridT").arg(field));
    env.query.Open();
    // Only the tested field gets a column, so it is Items(0).
    env.addColumns({field}, width);
    // Names are left-aligned and numbers right-aligned, so shortening is checked at both edges.
    env.grid->Columns()->Items(0)->setBodyAlign(field == u"Fname" ? taLeftJustify : taRightJustify);
    env.show();

    // whole is the field's full display text, the reference for the drawn text and the tooltip.
    const QString whole = env.query.FieldByName(field)->DisplayText();
    const QRect cell = env.grid->GetCellRect(0, 1);
    QStringList inCell;
    // DrawnTexts gives each text drawn on the viewport with its box; texts centred in the cell
    // count, and each must stay inside it, with one pixel of slack for the line on the right.
    for (const QmDrawnText &t : DrawnTexts(env.grid->viewport())) {
        if (!cell.contains(t.box.center().toPoint()))
            continue;
        inCell << t.text;
        QVERIFY2(t.box.left() >= cell.left() && t.box.right() <= cell.right() + 1,
                 qPrintable(QStringLiteral("\"%1\" runs past its cell").arg(t.text)));
    }
    // Exactly one text is drawn in the cell.
    QCOMPARE(inCell.size(), 1);
    if (shown == u"whole")
        QCOMPARE(inCell[0], whole);
    else if (shown == u"###")
        QVERIFY2(QRegularExpression(QStringLiteral("^#{1,3}$")).match(inCell[0]).hasMatch(), qPrintable(inCell[0]));
    else
        QVERIFY2(inCell[0].endsWith(u'…') && whole.startsWith(inCell[0].chopped(1)), qPrintable(inCell[0]));

    // A tooltip event at the cell's centre, with its global position, must show the whole value,
    // or nothing when the value fits.
    QHelpEvent tip(QEvent::ToolTip, cell.center(), env.grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(env.grid->viewport(), &tip);
    QCOMPARE(QToolTip::text(), shown == u"whole" ? QString() : whole);
    // Hiding the tooltip keeps it from carrying over into the next data row.
    QToolTip::hideText();
}

// A column whose text the window supplies: the cells show it, the editor
// starts empty, or from the shown text with AlwaysDisplayText, and leaving
// an untouched editor stores nothing. A DisplayField column shows the
// second field.
void TstKipGrid::windowSuppliedText()
{
    KipGridEnv env(3);
    env.addColumns({"Fid", "Fname", "Fqty"});
    env.grid->setOptions(env.grid->Options() | goEditing);
    // Column 1 gets an associate flag and column 2 shows the Fname field through DisplayField; in
    // the drawn cells OnFieldGetText's prefix shows only in column 1.
    env.grid->Columns()->Items(1)->setAssociateFlag("名称");
    env.grid->Columns()->Items(2)->setDisplayField("Fname");
    env.grid->OnFieldGetText = [](TKipColumn *, QString &text) { text = "药品：" + text; };
    QMap<int, QString> drawn;
    // OnDrawCell records, for data row 1, the final text of each column.
    env.grid->OnDrawCell = [&](QObject *, QRect &, int ACol, int ARow, QString &text, bool &) {
        if (ARow == 1)
            drawn[ACol] = text;
    };
    env.show();
    env.render();
    QCOMPARE(drawn.value(0), QStringLiteral("1"));
    QCOMPARE(drawn.value(1), QStringLiteral("药品：r1"));
    QCOMPARE(drawn.value(2), QStringLiteral("r1"));

    for (bool always : {false, true}) {
        env.grid->setAlwaysDisplayText(always);
        env.grid->FocusCell(1, 1);
        QVERIFY(env.grid->SetEditMode(true));
        QCOMPARE(env.grid->Editor()->text(), always ? QStringLiteral("药品：r1") : QString());
        QVERIFY(env.grid->SetEditMode(false));
        QCOMPARE(env.query.FieldByName("Fname")->AsString(), QStringLiteral("r1"));
        // Cancel discards whatever the pass started, so the next pass begins from the same record
        // state.
        env.query.Cancel();
    }
    env.grid->setAlwaysDisplayText(false);
    QVERIFY(env.grid->SetEditMode(true));
    // TypeText types into the open editor, and leaving edit mode stores the typed text into Fname.
    TypeText(env.grid->Editor(), "新名");
    QVERIFY(env.grid->SetEditMode(false));
    QCOMPARE(env.query.FieldByName("Fname")->AsString(), QStringLiteral("新名"));
}

// Under a plain QApplication (no last-resort notify): a window's handler
// failing inside the grid's key, mouse and scroll handling shows the error
// box once, and the grid goes on working.
void TstKipGrid::raisingHandlerShowsOnceAndTheGridGoesOn()
{
    KipGridEnv env(30);
    env.addColumns({"Fid", "Fname"});
    env.show();
    int downs = 0;
    // The handler throws only for the first Down; later keys pass through.
    env.grid->OnKeyDown = [&](QObject *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down && ++downs == 1)
            throw EQmError("按键处理失败");
    };
    env.grid->OnDblClick = [&](QObject *) { throw EDatabaseError("双击处理失败"); };
    env.key(Qt::Key_Down);
    QCOMPARE(env.fx.errors, QStringList{"按键处理失败"});
    // The failing handler stops that key: the record stays at 1 and a single error is shown.
    QCOMPARE(env.query.RecNo(), 1);
    env.key(Qt::Key_Down);
    QCOMPARE(env.query.RecNo(), 2);

    // A double-click on row 2 runs OnDblClick, whose database error is shown as the second
    // message.
    QTest::mouseDClick(env.grid->viewport(), Qt::LeftButton, {}, env.cellCentre(1, 2));
    QCOMPARE(env.fx.errors.size(), 2);
    QCOMPARE(env.fx.errors.last(), QStringLiteral("双击处理失败"));

    env.grid->OnKeyDown = [](QObject *, int &, Qt::KeyboardModifiers) { throw EQmError("翻页失败"); };
    env.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // Paging through the scroll bar never calls OnKeyDown, so the count stays at 2 while the
    // record still moves.
    QCOMPARE(env.fx.errors.size(), 2);   // scrolling asks no key handler
    QVERIFY(env.query.RecNo() > 2);
    env.key(Qt::Key_Up);
    QCOMPARE(env.fx.errors.size(), 3);
}

// A record the grid cannot paint is reported once after the paint, not from
// within it, and not again on every repaint.
void TstKipGrid::failingPaintReportedOnce()
{
    KipGridEnv env(5);
    env.addColumns({"Fid", "Fname"});
    env.show();
    // Only row 3 fails to paint; the other rows paint normally.
    env.grid->OnDrawRow = [](TKipColumns *, int, int ARow, QColor &, QColor &) {
        if (ARow == 3)
            throw EQmError("无法显示");
    };
    env.render();
    QVERIFY(env.fx.errors.isEmpty());   // not from within the paint
    // QTRY_COMPARE runs the event loop until the error arrives, since it is reported after the
    // paint.
    QTRY_COMPARE(env.fx.errors, QStringList{"无法显示"});
    env.render();
    env.render();
    // The short wait lets any late report arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(env.fx.errors.size(), 1);
    // Clearing the handler gives one good paint, so the next failure counts as new.
    env.grid->OnDrawRow = {};
    env.render();
    env.grid->OnDrawRow = [](TKipColumns *, int, int, QColor &, QColor &) { throw EQmError("无法显示"); };
    env.render();   // failing again after a good paint is news again
    QTRY_COMPARE(env.fx.errors.size(), 2);
}

void TstKipGrid::drawRowReadsPaintedRow()
{
    KipGridEnv env(20);
    env.addColumns({"Fid", "Fname"});
    // Without the option, and with focus cleared, no selection colour covers the current record's
    // row.
    env.grid->setOptions(env.grid->Options() & ~TKipGridOptions(goAlwaysShowSelection));
    env.show();
    env.query.SetRecNo(2);
    env.grid->clearFocus();
    QMap<int, QString> painted;
    TQmField *name = env.query.FieldByName("Fname");
    env.grid->OnDrawRow = [&](TKipColumns *, int, int ARow, QColor &text, QColor &back) {
        // DisplayTextAt reads the value of the record shown in each painted row without moving the
        // query.
        const QString value = name->DisplayTextAt(env.grid->RecNoAtRow(ARow));
        painted[ARow] = value;
        if (value == QLatin1String("r3"))
            back = Qt::red;
        text = Qt::blue;
    };
    const QImage img = env.render();
    QCOMPARE(painted.value(1), QStringLiteral("r1"));
    QCOMPARE(painted.value(3), QStringLiteral("r3"));
    // One map entry per buffered row shows OnDrawRow ran for each data row.
    QCOMPARE(painted.size(), env.grid->DataLink()->RecordCount());
    // The sample is 25 pixels right of the centre, off the text, and shows the handler's red back
    // colour on record 3's row.
    QCOMPARE(img.pixelColor(env.cellCentre(1, 3) + QPoint(25, 0)), QColor(Qt::red));
    QCOMPARE(img.pixelColor(env.cellCentre(1, 4) + QPoint(25, 0)), env.grid->Color());
    // Painting read the rows without moving the record.
    QCOMPARE(env.query.RecNo(), 2);
}

void TstKipGrid::gridLineColour_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("line");

    // A white grid draws its lines in silver (192) and a silver grid in grey (128).
    QTest::newRow("white grid: silver lines") << QColor(Qt::white) << QColor(192, 192, 192);
    QTest::newRow("silver grid: grey lines") << QColor(192, 192, 192) << QColor(128, 128, 128);
}

void TstKipGrid::gridLineColour()
{
    QFETCH(QColor, color);
    KipGridEnv env(5);
    env.addColumns({"Fid", "Fname"});
    env.grid->setColor(color);
    env.show();
    const QRect cell = env.grid->GetCellRect(0, 3);
    // right() + 1 is the vertical line just after column 0 in data row 3.
    QTEST(env.render().pixelColor(cell.right() + 1, cell.center().y()), "line");
}

void TstKipGrid::selectionShownOnlyWithFocusOrOption()
{
    KipGridEnv env(5);
    env.addColumns({"Fid", "Fname"});
    env.grid->setOptions(env.grid->Options() & ~TKipGridOptions(goAlwaysShowSelection));
    // A second widget in the same window takes focus away from the grid.
    QLineEdit other(&env.window);
    other.setGeometry(0, 280, 50, 20);
    env.show();
    // The sample is 20 pixels right of the cell's centre, off its text.
    const QPoint inCell = env.cellCentre(0, 1) + QPoint(20, 0);
    QCOMPARE(env.render().pixelColor(inCell), env.grid->HighlightColor());
    other.setFocus();
    QApplication::processEvents();
    // The grid reports it has lost focus once the line edit holds it.
    QVERIFY(!env.grid->GridFocused());
    QCOMPARE(env.render().pixelColor(inCell), env.grid->Color());
    env.grid->setOptions(env.grid->Options() | goAlwaysShowSelection);
    QCOMPARE(env.render().pixelColor(inCell), env.grid->HighlightColor());
}

void TstKipGrid::checkBoxValueIsCaseSensitive()
{
    KipGridEnv env(4);
    env.addColumns({"Fid", "Fflag"});
    TKipColumn *flag = env.grid->Columns()->Items(1);
    flag->setColumnStyle(csTickMark);
    flag->setCheckValue("t");   // the records hold "T" and "F"
    QList<bool> seen;
    // OnCheckCell sees the checked state worked out from the value and the check value.
    env.grid->OnCheckCell = [&](TKipColumn *, bool &checked) { seen << checked; };
    env.show();
    env.render();
    QVERIFY(!seen.isEmpty());
    // "t" matches neither "T" nor "F", so no cell is checked until the value becomes "T".
    QVERIFY(!seen.contains(true));
    seen.clear();
    flag->setCheckValue("T");
    env.render();
    QVERIFY(seen.contains(true));
}

void TstKipGrid::autoExtendWidensToText()
{
    KipGridEnv env(3);
    // Both columns start 5 pixels wide; only column 1 may widen.
    env.addColumns({"Fid", "Fname"}, 5);
    env.grid->Columns()->Items(1)->setAutoExtend(true);
    env.show();
    env.render();
    QVERIFY(env.grid->Columns()->Items(0)->Width() == 5);
    const QFontMetrics fm(env.grid->font());
    // The names are r1 to r3, so column 1 must widen to at least the width of "r3" plus 4.
    QVERIFY(env.grid->Columns()->Items(1)->Width() >= fm.horizontalAdvance("r3") + 4);
}

void TstKipGrid::csOrderAndAppendExclude()
{
    TKipGrid grid;
    // A new grid has goAppend set.
    QVERIFY(grid.Options().testFlag(goAppend));
    TKipColumn *c = grid.Columns()->Add();
    // A csOrder column clears goAppend, and while it is there goAppend cannot be set again.
    c->setColumnStyle(csOrder);
    QVERIFY(!grid.Options().testFlag(goAppend));
    grid.setOptions(grid.Options() | goAppend);
    QVERIFY(!grid.Options().testFlag(goAppend));
    c->setColumnStyle(csNormal);
    // Once the column is back to csNormal, goAppend can be set.
    grid.setOptions(grid.Options() | goAppend);
    QVERIFY(grid.Options().testFlag(goAppend));
}

// QTEST_MAIN supplies main(), which creates the application object and runs each test slot of
// TstKipGrid.
QTEST_MAIN(TstKipGrid)
#include "tst_kipgrid.moc"
