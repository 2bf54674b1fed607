// Windows on the pharmacy's screens: the list and document windows opened on
// a 1024x768 and a 1366x768 screen (the mouse and the window the user works
// in stand on it) fit inside the screen and show their key columns whole, and the main
// window's link pages flow into as many columns as its width holds.
#include "KipColumns.h"
#include "KipGrid.h"
#include "QmBillEntry.h"
#include "QmDefine.h"
#include "QmDrawnTexts.h"
#include "QmHygl.h"
#include "QmLSCkCx_b.h"
#include "QmModal.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmQmQCb.h"
#include "QmScreens.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmSxCx.h"
#include "QmTestFixture.h"
#include "QmTourData.h"
#include "QmYpLsCk.h"
#include "QmYpQryKc.h"

#include <QLineEdit>
#include <QScreen>
#include <QtTest>
#include <functional>

namespace {

const QList<QSize> Screens = {{1024, 768}, {1366, 768}};

struct Opening
{
    const char *name;
    std::function<void()> open;
    const char *grid;          // objectName of the list checked
    QStringList keysAt1024;    // captions of columns that must show whole on each screen
    QStringList keysAt1366;
};

// The columns a pharmacist looks for in each list. On 1024 pixels the widest
// lists scroll to their last columns; on 1366 every key column shows.
const std::vector<Opening> &openings()
{
    static const std::vector<Opening> list = {
        {"current stock", [] { ShowYpQryKc(); }, "SgYpKc", {"有效期"}, {"有效期", "损溢数"}},
        {"near-expiry list", [] { ShowJxYpCxb(180); }, "SgyP", {"有效期"}, {"有效期"}},
        {"expired list", [] { ShowYpSxCx(); }, "SgyP", {"有效期"}, {"有效期"}},
        {"members", [] { ShowHyGl(); }, "SgYp", {}, {"登记时间"}},
        {"retail query list", [] { ShowLsCkCx(); }, "Sgbill", {}, {"客户性质"}},
        {"purchase receipt pane", [] { ShowCgrk(); }, "SgYp", {}, {"生产企业", "货位", "商品内码"}},
        {"initial stock pane", [] { ShowCzd(); }, "SgYp", {}, {"生产企业", "货位", "商品内码"}},
        {"counter sale pane", [] { ShowYpLsCk(); }, "SgYp", {}, {"生产企业", "货位", "商品内码"}},
    };
    return list;
}

// The bill number of an entry window when it does not show whole.
QStringList cutBillNo(QDialog *d)
{
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("EdbillNo"));
    if (!edit)
        return {};
    const int text = edit->fontMetrics().horizontalAdvance(edit->text());
    return text + 8 <= edit->width() ? QStringList() : QStringList{QStringLiteral("单据编号 ") + edit->text()};
}

// The captions among keys whose column does not end inside the list's
// viewport, or shows a value shortened ("…"), too wide ("###") or cut off.
QStringList cutColumns(TKipGrid *grid, const QStringList &keys)
{
    QStringList cut;
    const TKipGridLayout layout = grid->CalcLayout();
    const std::vector<QmDrawnText> drawn = DrawnTexts(grid->viewport());
    static const QRegularExpression shortened(QStringLiteral("…$|^#+$"));
    for (const QString &key : keys) {
        int index = -1;
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (grid->Columns()->Items(i)->Caption() == key && grid->Columns()->Items(i)->Visible())
                index = i;
        if (index < 0 || index > layout.Cols.LastFullVisible || index < layout.Cols.FirstScroll) {
            cut << key;
            continue;
        }
        const int left = layout.Cols.cellStart(index);
        const int right = left + layout.Cols.Extents[index];
        for (const QmDrawnText &t : drawn) {
            if (t.box.center().x() <= left || t.box.center().x() >= right)
                continue;
            // Shortened, or drawn past its cell and cut there.
            if (shortened.match(t.text).hasMatch() || t.box.left() < left - 0.5 || t.box.right() > right + 0.5) {
                cut << key + u' ' + t.text;
                break;
            }
        }
    }
    return cut;
}

} // namespace

class TstWindowSizes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rule itself: a window grows to what it asks for, never past the
    // available area less its frame, and never shrinks below its own size
    // where there is room.
    void fittedSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("asks for less: its own size") << QSize(1000, 680) << QSize(640, 300) << QSize(1366, 738)
                                                     << QSize(1000, 680);
        QTest::newRow("grows to its columns") << QSize(1000, 680) << QSize(1240, 500) << QSize(1366, 738)
                                              << QSize(1240, 680);
        QTest::newRow("columns wider than the screen") << QSize(1000, 680) << QSize(1500, 500) << QSize(1024, 738)
                                                       << QSize(1016, 680);
        QTest::newRow("designed larger than the screen") << QSize(1180, 720) << QSize(900, 400) << QSize(1024, 738)
                                                         << QSize(1016, 700);
    }
    void fittedSize()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, wanted);
        QFETCH(QSize, available);
        QFETCH(QSize, fitted);
        QCOMPARE(FittedSize(size, wanted, available, QSize(8, 38)), fitted);
    }

    void listWindows_data()
    {
        QTest::addColumn<int>("screenNo");
        QTest::addColumn<int>("opening");
        for (int s = 0; s < Screens.size(); ++s)
            for (int o = 0; o < int(openings().size()); ++o)
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3")
                                             .arg(Screens[s].width())
                                             .arg(Screens[s].height())
                                             .arg(QString::fromUtf8(openings()[o].name))))
                    << s << o;
    }
    void listWindows()
    {
        QFETCH(int, screenNo);
        QFETCH(int, opening);
        const Opening &o = openings()[opening];
        if (QGuiApplication::screens().size() != Screens.size())
            QSKIP("the screens are those of the offscreen platform");
        QScreen *screen = QGuiApplication::screens().at(screenNo);
        QCOMPARE(screen->size(), Screens[screenNo]);
        const QRect area = screen->availableGeometry();

        QmTestFixture fx;
        vnAnimateForm = false;
        cnFormMax = false;
        QmScriptedMessages msgs;
        tour::fill();
        TFrmQmPrint print;
        CurUserCode = "1001";
        CurUserName = QStringLiteral("管理员");
        IsAdminUser = true;
        UserLoggedIn = true;

        // The window the user works in, maximised on the screen.
        QWidget desk;
        QVERIFY(WorkOnScreen(&desk, screen));

        bool shown = false;
        QRect frame;
        QStringList cut;
        OnNextModal([&](QDialog *d) {
            shown = true;
            QTest::qWait(50);   // the lists paint and widen their columns to their texts
            frame = d->frameGeometry();
            auto *grid = d->findChild<TKipGrid *>(QString::fromLatin1(o.grid));
            QVERIFY2(grid, o.grid);
            cut = cutColumns(grid, screenNo == 0 ? o.keysAt1024 : o.keysAt1366) + cutBillNo(d);
            SaveShot(d, QStringLiteral("%1x%2_%3").arg(screen->size().width()).arg(screen->size().height())
                            .arg(QString::fromUtf8(o.name).replace(u' ', u'_')));
        });
        o.open();
        QVERIFY(shown);
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                      .arg(frame.width()).arg(frame.height())));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QCOMPARE(fx.errors, QStringList());
    }
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return RunOnScreens<TstWindowSizes>(Screens, argc, argv);
}

#include "tst_windowsizes.moc"
