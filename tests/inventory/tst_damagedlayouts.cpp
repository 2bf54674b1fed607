// Windows opened through their Show functions over damaged layout files: the
// catalogue 商品档案, the purchase receipt 采购入库单, the stock query and the
// dictionary picker open as they do over the shipped layouts (the same widths,
// classification panel, mode action and size), their find boxes list every
// column, the damaged file is kept aside and the error log names it; with
// Defxml damaged as well the window still opens and writes no layout.
#include "KipGrid.h"
#include "QmBillEntry.h"
#include "QmClock.h"
#include "QmDefine.h"
#include "QmFind.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmTestFiles.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmXml.h"
#include "QmYpQryKc.h"
#include "QmYpjk.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <functional>

namespace {
const QDateTime Now(QDate(2024, 5, 20), QTime(9, 30, 15));
const QString Stamp = QStringLiteral(".bad-20240520-093015");

QByteArray nested(int depth)
{
    return "<Qm><head count=\"1\">" + NestedElements(depth) + "</head></Qm>";
}

// What a window showed of one grid and its find box.
struct GridSeen
{
    int columns = -1;
    int fields = -1;   // entries of the find box's field list; -1 without one
    QList<int> widths;
    bool operator==(const GridSeen &) const = default;
};

// What a window showed around its grids: the classification panel and its
// mode action (where it has them), and its size (fitted to its columns) or
// that it is maximised.
struct WindowSeen
{
    QList<GridSeen> grids;
    bool panelShown = false;
    bool modeEnabled = false;
    bool maximized = false;
    QSize size;
    bool operator==(const WindowSeen &) const = default;
};

char *toString(const WindowSeen &w)
{
    QStringList grids;
    for (const GridSeen &g : w.grids) {
        QStringList widths;
        for (int width : g.widths)
            widths << QString::number(width);
        grids << QStringLiteral("%1 columns, %2 fields, widths %3").arg(g.columns).arg(g.fields).arg(widths.join(u','));
    }
    return qstrdup(qPrintable(QStringLiteral("[%1] panel %2, mode %3, maximised %4, %5x%6")
                                  .arg(grids.join(QStringLiteral("; ")))
                                  .arg(w.panelShown)
                                  .arg(w.modeEnabled)
                                  .arg(w.maximized)
                                  .arg(w.size.width())
                                  .arg(w.size.height())));
}

GridSeen seeGrid(QWidget *window, const char *grid, const char *fieldBox)
{
    GridSeen seen;
    auto *g = window->findChild<TKipGrid *>(QLatin1String(grid));
    if (!g)
        return seen;
    seen.columns = g->Columns()->Count();
    for (int i = 0; i < seen.columns; ++i)
        seen.widths << g->Columns()->Items(i)->Width();
    if (fieldBox)
        if (auto *box = window->findChild<QComboBox *>(QLatin1String(fieldBox)))
            seen.fields = box->count();
    return seen;
}

// One window of the table: how it is shown and the grids it lays out
// (layout file, grid name, the find box's field list when it has one).
struct WindowCase
{
    std::function<void()> show;
    QList<std::tuple<QString, const char *, const char *>> grids;
};

WindowCase windowCase(const QString &name)
{
    if (name == u"商品档案")
        return {ShowYpjk, {{"QmSpjk.xml", "SgYp", "CbField"}}};
    if (name == u"采购入库单")
        return {ShowCgrk, {{"CgrkSpjk.xml", "SgYp", "CbField"}, {"Cgrk.xml", "SgCgrkMx", nullptr}}};
    if (name == u"字典选择")
        return {[] { ShowFind(QStringLiteral("QmYp"), QString(), QString()); }, {{"BaseData.xml", "SGData", "Cbfield"}}};
    return {ShowYpQryKc, {{"QmYpQryKc.xml", "SgYpKc", "CbField"}}};
}

// Shows the window as the program does; answers what it showed (no grids
// when the window never came up).
WindowSeen showAndSee(const WindowCase &w, const QString &shot = QString())
{
    WindowSeen seen;
    OnNextModal([&](QDialog *d) {
        if (!shot.isEmpty())
            SaveShot(d, shot);
        for (const auto &[file, grid, fieldBox] : w.grids)
            seen.grids << seeGrid(d, grid, fieldBox);
        if (auto *panel = d->findChild<QWidget *>(QStringLiteral("PLSelf")))
            seen.panelShown = panel->isVisible();
        if (auto *mode = d->findChild<QAction *>(QStringLiteral("ActMode")))
            seen.modeEnabled = mode->isEnabled();
        // A maximised window's size is the screen's, whatever its columns.
        seen.maximized = d->isMaximized();
        if (!seen.maximized)
            seen.size = d->size();
    });
    w.show();
    return seen;
}

// The shipped layout of file with its count made far larger than its items.
QByteArray hugeCount(const QString &file)
{
    QByteArray bytes = FileBytes(QmTestFixture::shippedAppPath() + QStringLiteral("/Qmxml/") + file);
    const qsizetype at = bytes.indexOf("count=\"");
    const qsizetype end = bytes.indexOf('"', at + 7);
    return bytes.replace(at, end + 1 - at, "count=\"100000000\"");
}
} // namespace

class TstDamagedLayouts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        vnAnimateForm = false;
    }

    void windowOpensOverADamagedLayout_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QByteArray>("content");   // "huge count": the shipped layout claiming 100000000 items
        for (const char *window : {"商品档案", "采购入库单", "库存查询", "字典选择"}) {
            QTest::addRow("%s garbage", window) << QString::fromUtf8(window) << QByteArray("garbage\n");
            QTest::addRow("%s truncated", window) << QString::fromUtf8(window)
                                                 << QByteArray("<?xml version=\"1.0\"?>\n<Qm>\n <head count=\"25\" mo");
            QTest::addRow("%s 20,000 levels", window) << QString::fromUtf8(window) << nested(20000);
            QTest::addRow("%s count 100000000", window) << QString::fromUtf8(window) << QByteArray("huge count");
        }
    }
    // Made again as shipped: the window looks as it does over the pristine files.
    void windowOpensOverADamagedLayout()
    {
        QFETCH(QString, window);
        QFETCH(QByteArray, content);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        vnAnimateForm = false;
        SetQmClock([] { return Now; });
        const WindowCase w = windowCase(window);
        const WindowSeen shipped = showAndSee(w);
        QCOMPARE(shipped.grids.size(), w.grids.size());
        QMap<QString, QByteArray> written;
        for (const auto &[file, grid, find] : w.grids) {
            written[file] = content == "huge count" ? hugeCount(file) : content;
            WriteFileBytes(XmlPath + u'/' + file, written[file]);
        }

        const WindowSeen seen = showAndSee(w, QStringLiteral("damagedlayout-") + QTest::currentDataTag());
        QCOMPARE(seen, shipped);
        QCOMPARE(msgs.texts(), QStringList());
        const QString log = errorLogLines().join(u'\n');
        for (int i = 0; i < seen.grids.size(); ++i) {
            const QString file = std::get<0>(w.grids[i]);
            const QString path = XmlPath + u'/' + file;
            QVERIFY(seen.grids[i].columns > 0);
            if (std::get<2>(w.grids[i]))
                QCOMPARE(seen.grids[i].fields, seen.grids[i].columns);
            QCOMPARE(FileBytes(path + Stamp), written[file]);
            QVERIFY2(log.contains(path + Stamp), qPrintable(log));

            QmXmlFunc made;
            made.SetXmlFile(path);
            made.ReopenXmlFile();
            made.SelectXmlNode(0);
            QCOMPARE(made.NodeAttr("count"), QString::number(seen.grids[i].columns));
        }
        // Opened again, the repaired files serve without a word.
        QFile::remove(AppPath + "Log/QmError.log");
        QCOMPARE(showAndSee(w), shipped);
        QCOMPARE(errorLogLines(), QStringList());
    }

    // Defxml damaged too: a layout file that is missing cannot be made, so
    // the window opens with a first opening's layout and writes none; a
    // damaged one is made again from its shipped copy all the same.
    void windowOpensWithoutDefxml_data()
    {
        QTest::addColumn<bool>("layoutThere");
        QTest::newRow("layout missing") << false;
        QTest::newRow("layout damaged") << true;
    }
    void windowOpensWithoutDefxml()
    {
        QFETCH(bool, layoutThere);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        vnAnimateForm = false;
        const QString spjk = XmlPath + "/QmSpjk.xml";
        const WindowSeen shipped = showAndSee(windowCase(QStringLiteral("商品档案")));
        WriteFileBytes(QmXmlFunc::TemplateFile(), "garbage");
        if (layoutThere)
            WriteFileBytes(spjk, "damaged");
        else
            QVERIFY(QFile::remove(spjk));

        const WindowSeen seen = showAndSee(windowCase(QStringLiteral("商品档案")));
        QCOMPARE(seen.grids.size(), 1);
        QVERIFY(seen.grids[0].columns > 0);
        QCOMPARE(seen.grids[0].fields, seen.grids[0].columns);
        QCOMPARE(msgs.texts(), QStringList());
        if (layoutThere) {
            QCOMPARE(seen, shipped);
            QCOMPARE(QDir(XmlPath).entryList({"QmSpjk.xml.bad-*"}).size(), 1);
            QVERIFY(FileBytes(spjk).contains("count=\"25\""));
        } else {
            QCOMPARE(seen.grids[0].widths, QList<int>(seen.grids[0].columns, 66));
            QVERIFY(!QFile::exists(spjk));
            QVERIFY(errorLogLines().join(u'\n').contains(QmXmlFunc::TemplateFile()));
        }
    }
};

QTEST_MAIN(TstDamagedLayouts)
#include "tst_damagedlayouts.moc"
