// Windows opened through their Show functions over damaged layout files: the
// catalogue 商品档案, the purchase receipt 采购入库单, the stock query and the
// dictionary picker open,
// their find boxes list every column, the damaged file is kept aside and the
// error log names it; with Defxml damaged as well the window still opens and
// writes no layout.
#include "KipGrid.h"
#include "QmBillEntry.h"
#include "QmClock.h"
#include "QmDefine.h"
#include "QmFind.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmTestFiles.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmXml.h"
#include "QmYpQryKc.h"
#include "QmYpjk.h"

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
};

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

// Shows the window as the program does; answers what each grid showed, or
// nothing when the window never came up.
QList<GridSeen> showAndSee(const WindowCase &w)
{
    QList<GridSeen> seen;
    OnNextModal([&](QDialog *d) {
        for (const auto &[file, grid, fieldBox] : w.grids)
            seen << seeGrid(d, grid, fieldBox);
    });
    w.show();
    return seen;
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
        QTest::addColumn<QByteArray>("content");
        for (const char *window : {"商品档案", "采购入库单", "库存查询", "字典选择"}) {
            QTest::addRow("%s garbage", window) << QString::fromUtf8(window) << QByteArray("garbage\n");
            QTest::addRow("%s truncated", window) << QString::fromUtf8(window)
                                                 << QByteArray("<?xml version=\"1.0\"?>\n<Qm>\n <head count=\"25\" mo");
            QTest::addRow("%s 20,000 levels", window) << QString::fromUtf8(window) << nested(20000);
        }
    }
    void windowOpensOverADamagedLayout()
    {
        QFETCH(QString, window);
        QFETCH(QByteArray, content);
        QmTestFixture fx;
        QmScriptedMessages msgs;
        SetQmClock([] { return Now; });
        const WindowCase w = windowCase(window);
        for (const auto &[file, grid, find] : w.grids)
            WriteFileBytes(XmlPath + u'/' + file, content);

        const QList<GridSeen> seen = showAndSee(w);
        QCOMPARE(seen.size(), w.grids.size());
        QCOMPARE(msgs.texts(), QStringList());
        const QString log = errorLogLines().join(u'\n');
        for (int i = 0; i < seen.size(); ++i) {
            const QString path = XmlPath + u'/' + std::get<0>(w.grids[i]);
            QVERIFY(seen[i].columns > 0);
            QCOMPARE(seen[i].widths, QList<int>(seen[i].columns, 66));   // a new layout's widths
            if (std::get<2>(w.grids[i]))
                QCOMPARE(seen[i].fields, seen[i].columns);
            QCOMPARE(FileBytes(path + Stamp), content);
            QVERIFY2(log.contains(path + Stamp), qPrintable(log));

            QmXmlFunc made;
            made.SetXmlFile(path);
            made.ReopenXmlFile();
            made.SelectXmlNode(0);
            QCOMPARE(made.NodeAttr("count"), QString::number(seen[i].columns));
        }
    }

    // Defxml damaged too: the window opens with a first opening's layout,
    // nothing is written, the damaged layout stays as it was.
    void windowOpensWithoutDefxml()
    {
        QmTestFixture fx;
        QmScriptedMessages msgs;
        WriteFileBytes(QmXmlFunc::TemplateFile(), "garbage");
        const QString spjk = XmlPath + "/QmSpjk.xml";
        WriteFileBytes(spjk, "damaged");

        const QList<GridSeen> seen = showAndSee(windowCase(QStringLiteral("商品档案")));
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen[0].columns > 0);
        QCOMPARE(seen[0].fields, seen[0].columns);
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(FileBytes(spjk), QByteArray("damaged"));
        QCOMPARE(QDir(XmlPath).entryList({"QmSpjk.xml.bad-*"}), QStringList());
        QVERIFY(errorLogLines().join(u'\n').contains(QmXmlFunc::TemplateFile()));
    }
};

QTEST_MAIN(TstDamagedLayouts)
#include "tst_damagedlayouts.moc"
