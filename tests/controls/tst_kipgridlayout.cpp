// The grid's geometry and scrolling maths as pure functions: which pixels each
// cell takes, which cell a point falls on, how far the grid can scroll, what
// the scroll bars show and what a scroll request does to the dataset.
#include "KipGridColors.h"
#include "KipGridLayout.h"

#include <QtTest>

namespace {
// Builds a layout from a plain list of pixel sizes by passing CalcAxisLayout the count and a
// lambda that reads each size, so each test row can state a whole axis as a literal list; a size
// of 0 makes a hidden cell.
TKipAxisLayout axis(const QList<int> &sizes, int fixed, int first, int extent)
{
    // The cast turns the list's qsizetype count into the int count the layout takes.
    return CalcAxisLayout(int(sizes.size()), fixed, first, extent, [&](int i) { return sizes.at(i); });
}
}

// Data-driven Qt test: each X_data slot fills a table of named columns and rows, and slot X runs
// once per row, reading inputs with QFETCH and checking each result with QTEST against the column
// of the same name.
class TstKipGridLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void boundaries_data();
    void boundaries();
    void cellAt_data();
    void cellAt();
    void span_data();
    void span();
    void maxFirst_data();
    void maxFirst();
    void vertScrollInfo_data();
    void vertScrollInfo();
    void horzScroll_data();
    void horzScroll();
    void vertScrollMove_data();
    void vertScrollMove();
    void cellColors_data();
    void cellColors();
};

void TstKipGridLayout::boundaries_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("fixedBoundary");
    QTest::addColumn<int>("gridBoundary");
    QTest::addColumn<int>("fullVisBoundary");
    QTest::addColumn<int>("lastCell");
    QTest::addColumn<int>("lastFullVisible");

    // 50+1, hidden (no pixels), 30+1, then 40+1 cut by the edge.
    QTest::newRow("hidden column takes nothing") << QList<int>{50, 0, 30, 40} << 1 << 1 << 100
                                                 << 51 << 100 << 82 << 3 << 2;
    // Each shown cell takes its size plus one pixel of line: 20+1, hidden 0, 20+1 gives 42 for
    // both boundaries, well inside the 100-pixel extent.
    QTest::newRow("all fit") << QList<int>{20, 0, 20} << 0 << 0 << 100 << 0 << 42 << 42 << 2 << 2;
    // The line of the last cell may fall just outside: the cell still counts as whole.
    QTest::newRow("line outside") << QList<int>{49, 50} << 0 << 0 << 100 << 0 << 100 << 100 << 1 << 1;
    // With first 3, columns 1 and 2 take no pixels: the fixed column ends at 30+1 = 31, then
    // column 3 adds 31 to reach 62.
    QTest::newRow("scrolled off") << QList<int>{30, 30, 30, 30} << 1 << 3 << 200 << 31 << 62 << 62 << 3 << 3;
    // Two fixed columns of 80+1 give a FixedBoundary of 162 that is not clipped, while
    // GridBoundary stops at 100; only column 0, ending at 81, is whole, so LastFullVisible is 0
    // and LastCell is 1.
    QTest::newRow("fixed fill the client") << QList<int>{80, 80, 30} << 2 << 2 << 100 << 162 << 100
                                           << 81 << 1 << 0;
    // An empty axis reports -1 for both cell indices and 0 for every boundary.
    QTest::newRow("no cells") << QList<int>{} << 0 << 0 << 100 << 0 << 0 << 0 << -1 << -1;
}

void TstKipGridLayout::boundaries()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, fixed);
    QFETCH(int, first);
    QFETCH(int, extent);
    const TKipAxisLayout ax = axis(sizes, fixed, first, extent);
    QTEST(ax.FixedBoundary, "fixedBoundary");
    QTEST(ax.GridBoundary, "gridBoundary");
    QTEST(ax.FullVisBoundary, "fullVisBoundary");
    QTEST(ax.LastCell, "lastCell");
    QTEST(ax.LastFullVisible, "lastFullVisible");
}

void TstKipGridLayout::cellAt_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("coord");
    QTest::addColumn<int>("cell");

    const QList<int> hidden{50, 0, 30, 40};
    // Same axis as the first boundaries row: column 0 covers 0..50 including its line, column 2
    // covers 51..81, and column 3 starts at 82 and is cut at 100.
    QTest::newRow("first pixel") << hidden << 1 << 1 << 0 << 0;
    QTest::newRow("line belongs to its cell") << hidden << 1 << 1 << 50 << 0;
    // Pixel 51 lands on column 2 because column 1 is zero wide, so cellAt never returns a hidden
    // cell.
    QTest::newRow("hidden never hit") << hidden << 1 << 1 << 51 << 2;
    QTest::newRow("last of col 2") << hidden << 1 << 1 << 81 << 2;
    QTest::newRow("partly shown") << hidden << 1 << 1 << 99 << 3;
    // Past GridBoundary, which is 42 here, the answer is -1, just as it is for a negative
    // coordinate.
    QTest::newRow("right of the last column") << QList<int>{20, 0, 20} << 0 << 0 << 60 << -1;
    QTest::newRow("left of the grid") << hidden << 1 << 1 << -1 << -1;
    // Column 1 scrolled off: the first pixel after the fixed column is column 2.
    QTest::newRow("after scroll") << QList<int>{30, 30, 30, 30} << 1 << 2 << 31 << 2;
    // Columns 1 and 2 are both zero wide, so the first scrollable pixel belongs to column 3.
    QTest::newRow("hidden first scrollable") << QList<int>{30, 0, 0, 30} << 1 << 1 << 31 << 3;
}

void TstKipGridLayout::cellAt()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, fixed);
    QFETCH(int, first);
    QFETCH(int, coord);
    // Every row uses a 100-pixel extent.
    QTEST(axis(sizes, fixed, first, 100).cellAt(coord), "cell");
}

void TstKipGridLayout::span_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    // Five 30-pixel columns, one fixed, 100-pixel extent: with first 1, column 1 sits at 31..61,
    // column 2 at 62..92 and column 3 from 93.
    const QList<int> w{30, 30, 30, 30, 30};
    QTest::newRow("one cell without line") << w << 1 << 1 << 1 << false << true << 31 << 61;
    // The lines flag adds the one-pixel line after the last cell to end, so 61 becomes 62.
    QTest::newRow("one cell with line") << w << 1 << 1 << 1 << true << true << 31 << 62;
    QTest::newRow("fixed cell") << w << 2 << 0 << 0 << false << true << 0 << 30;
    // A range starting on a scrolled-off column begins at the first scrollable column shown: first
    // 2 puts column 2 at 31, so 1..2 gives 31..62.
    QTest::newRow("start moved to first scrollable") << w << 2 << 1 << 2 << true << true << 31 << 62;
    QTest::newRow("wholly scrolled off") << w << 3 << 1 << 2 << true << false << 0 << 0;
    // Column 3 starts at 93 and would run past the edge; end is clipped to the 100-pixel extent.
    QTest::newRow("cut at the edge") << w << 1 << 3 << 4 << true << true << 93 << 100;
    // Column 5 lies beyond the last laid-out column, so span returns false.
    QTest::newRow("beyond the last laid out") << QList<int>{30, 30, 30, 30, 30, 30} << 1 << 5 << 5
                                              << true << false << 0 << 0;
    // A zero-wide cell has no span, even with first pointing at it.
    QTest::newRow("hidden cell") << QList<int>{30, 0, 30} << 1 << 1 << 1 << false << false << 0 << 0;
}

void TstKipGridLayout::span()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, first);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, lines);
    QFETCH(bool, shown);
    const TKipAxisLayout ax = axis(sizes, 1, first, 100);
    // Start and end are only checked when span reports the range as shown; on false their values
    // are not compared.
    int start = -1, end = -1;
    QCOMPARE(ax.span(from, to, lines, start, end), shown);
    if (shown) {
        QTEST(start, "start");
        QTEST(end, "end");
    }
}

void TstKipGridLayout::maxFirst_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("result");

    // The fixed column takes 31 of 100, leaving 69: column 3 needs 41, and adding column 2 makes
    // 82, so 3 is the smallest first column that keeps column 3 whole.
    QTest::newRow("only the last fits") << QList<int>{30, 40, 40, 40} << 100 << 3 << 3;
    // An extent of 130 leaves 99: columns 2 and 3 need 82, and adding column 1 needs 123, so the
    // answer is 2.
    QTest::newRow("two fit") << QList<int>{30, 40, 40, 40} << 130 << 3 << 2;
    QTest::newRow("all fit") << QList<int>{30, 40, 40, 40} << 500 << 3 << 1;
    // A fixed index passed as last comes back unchanged.
    QTest::newRow("fixed cell unchanged") << QList<int>{30, 40, 40, 40} << 100 << 0 << 0;
    // A column wider than the room left is still returned as its own first column.
    QTest::newRow("wider than the client") << QList<int>{30, 400} << 100 << 1 << 1;
}

void TstKipGridLayout::maxFirst()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, extent);
    QFETCH(int, last);
    // The layout has one fixed column and first 1; only extent and the sizes vary per row.
    QTEST(axis(sizes, 1, 1, extent).maxFirst(last), "result");
}

void TstKipGridLayout::vertScrollInfo_data()
{
    QTest::addColumn<int>("recordCount");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("max");

    // Max is recordCount + page - 1 (100 + 10 - 1 = 109), and Pos is the record number unchanged.
    QTest::newRow("100 records, page 10, at 1") << 100 << 10 << 1 << 109;
    QTest::newRow("100 records, page 10, at 100") << 100 << 10 << 100 << 109;
    QTest::newRow("5 records, page 10, at 3") << 5 << 10 << 3 << 14;
    // With no records Max is page - 1, here 3, so the thumb's last position works out to 0.
    QTest::newRow("no records") << 0 << 4 << 0 << 3;
}

void TstKipGridLayout::vertScrollInfo()
{
    QFETCH(int, recordCount);
    QFETCH(int, page);
    QFETCH(int, recNo);
    const TKipScrollInfo info = VertScrollInfo(recordCount, page, recNo);
    QCOMPARE(info.Min, 1);
    QTEST(info.Max, "max");
    QCOMPARE(info.Page, page);
    QCOMPARE(info.Pos, recNo);
    // The thumb's last position is the last record.
    QCOMPARE(info.Max - info.Page + 1, std::max(recordCount, 0));

    // Without record numbers Pos takes one of three values, 0, 2 or 4, chosen by the two flags;
    // VertScrollMove reads thumb positions of this kind back in its no-recno rows.
    QCOMPARE(VertScrollInfoNoRecNo(true, false).Pos, 0);
    QCOMPARE(VertScrollInfoNoRecNo(false, false).Pos, 2);
    QCOMPARE(VertScrollInfoNoRecNo(false, true).Pos, 4);
}

void TstKipGridLayout::horzScroll_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("max");

    // The horizontal range is 0..127 whenever there are columns to scroll and 0..0 when there are
    // none; Pos scales before/total onto 127, so 1 of 3 gives 42 (127 / 3 = 42.3).
    QTest::newRow("nothing to scroll") << 0 << 0 << 0 << 0;
    QTest::newRow("at the start") << 0 << 4 << 0 << 127;
    QTest::newRow("one of three") << 1 << 3 << 42 << 127;
    QTest::newRow("at the end") << 4 << 4 << 127 << 127;
}

void TstKipGridLayout::horzScroll()
{
    QFETCH(int, before);
    QFETCH(int, total);
    const TKipScrollInfo info = HorzScrollInfo(before, total);
    QTEST(info.Pos, "pos");
    QTEST(info.Max, "max");
    // HorzThumbToLeftCol maps the thumb back onto columns 1..5: 0 gives 1, 127 gives 5, and 64,
    // about halfway, gives 3.
    QCOMPARE(HorzThumbToLeftCol(0, 1, 5), 1);
    QCOMPARE(HorzThumbToLeftCol(127, 1, 5), 5);
    QCOMPARE(HorzThumbToLeftCol(64, 1, 5), 3);
}

void TstKipGridLayout::vertScrollMove_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("track");
    QTest::addColumn<bool>("hasRecNo");
    QTest::addColumn<int>("jump");
    QTest::addColumn<int>("distance");

    // Rows on screen: 10 buffered, the current one at buffer index 4, record 50 of 100.
    using A = TKipScrollAction;
    // With the current row at buffer index 4, the row just above the buffer is 4 + 1 = 5 records
    // back.
    QTest::newRow("line up: the record above the rows") << int(A::LineUp) << 0 << true << 0 << -5;
    // The row just below the 10 buffered rows is 10 - 4 = 6 records ahead.
    QTest::newRow("line down: the record below the rows") << int(A::LineDown) << 0 << true << 0 << 6;
    QTest::newRow("page up") << int(A::PageUp) << 0 << true << 0 << -10;
    QTest::newRow("page down") << int(A::PageDown) << 0 << true << 0 << 10;
    // Top and Bottom, and a thumb at either end of 1..100, give a jump to the first (-1) or last
    // (1) record instead of a distance.
    QTest::newRow("top") << int(A::Top) << 0 << true << -1 << 0;
    QTest::newRow("bottom") << int(A::Bottom) << 0 << true << 1 << 0;
    QTest::newRow("thumb at 1") << int(A::Thumb) << 1 << true << -1 << 0;
    QTest::newRow("thumb at the count") << int(A::Thumb) << 100 << true << 1 << 0;
    // Thumb 70 with current record 50 moves 70 - 50 = 20 records.
    QTest::newRow("thumb in between") << int(A::Thumb) << 70 << true << 0 << 20;
    // Without record numbers the thumb value is read as a command: 1 pages up, 3 pages down and 4
    // goes to the end.
    QTest::newRow("no recno: 1 is a page up") << int(A::Thumb) << 1 << false << 0 << -10;
    QTest::newRow("no recno: 3 is a page down") << int(A::Thumb) << 3 << false << 0 << 10;
    QTest::newRow("no recno: 4 is the end") << int(A::Thumb) << 4 << false << 1 << 0;
}

void TstKipGridLayout::vertScrollMove()
{
    QFETCH(int, action);
    QFETCH(int, track);
    QFETCH(bool, hasRecNo);
    // The fixed arguments after the track value build the scene in the comment above: buffer index
    // 4, two counts of 10, 100 records and current record 50.
    const TKipRecordMove move =
        VertScrollMove(TKipScrollAction(action), track, 4, 10, 10, 100, 50, hasRecNo);
    QTEST(move.Jump, "jump");
    QTEST(move.Distance, "distance");
}

void TstKipGridLayout::cellColors_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("back");

    // grid: white on "color"; highlight "hl" with "hltext"; read-only "ro"; fixed "fx".
    QTest::newRow("plain") << false << false << false << false << "font" << "color";
    // Highlight colours need both show and selected; a selected cell that is not shown paints like
    // a plain one.
    QTest::newRow("selected, focused") << true << true << false << false << "hltext" << "hl";
    QTest::newRow("selected, not shown") << false << true << false << false << "font" << "color";
    // Order of precedence: shown selection, then the read-only background, then the fixed
    // background, then the grid colour; text uses the font colour in every case except the
    // highlight.
    QTest::newRow("selection beats read-only") << true << true << true << true << "hltext" << "hl";
    QTest::newRow("read-only beats fixed") << false << false << true << true << "font" << "ro";
    QTest::newRow("unfocused selected read-only") << false << true << true << false << "font" << "ro";
    QTest::newRow("fixed") << true << false << false << true << "font" << "fx";
}

void TstKipGridLayout::cellColors()
{
    QFETCH(bool, show);
    QFETCH(bool, selected);
    QFETCH(bool, readOnly);
    QFETCH(bool, fixed);
    // Each name maps to a different colour, so picking the wrong field makes the comparison fail.
    const QMap<QString, QColor> named{{"color", QColor(1, 1, 1)},  {"font", QColor(2, 2, 2)},
                                      {"hl", QColor(3, 3, 3)},     {"hltext", QColor(4, 4, 4)},
                                      {"ro", QColor(5, 5, 5)},     {"fx", QColor(6, 6, 6)}};
    // These brace lists are positional, so the order here and in the cell state passed below must
    // follow each struct's field order.
    const TKipGridColors colors{named["color"], named["font"], named["hl"],
                                named["hltext"], named["ro"],  named["fx"]};
    QColor textColor, backColor;
    ChooseCellColors(colors, {show, selected, readOnly, fixed}, textColor, backColor);
    QFETCH(QString, text);
    QFETCH(QString, back);
    // named.value turns the expected colour name from the row back into its colour.
    QCOMPARE(textColor, named.value(text));
    QCOMPARE(backColor, named.value(back));
}

// Runs the tests under a core application with no GUI; the moc include after it is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstKipGridLayout)
#include "tst_kipgridlayout.moc"
