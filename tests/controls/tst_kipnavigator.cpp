// The record navigator: its buttons move the dataset and are off where they
// would not move it.
#include "KipDBNavigator.h"
#include "KipGridTestEnv.h"

#include <QToolButton>
#include <QtTest>

namespace {
// "1" for each enabled button: first, prior, next, last.
QString enabledButtons(const TKipDBNavigator &n)
{
    // The four characters follow the fixed order first, prior, next, last, so "1100" means only
    // first and prior are on, as on the last record, where next and last could not move the
    // dataset.
    QString s;
    for (const QToolButton *b : {n.BtnFirst, n.BtnPrior, n.BtnNext, n.BtnLast})
        s += b->isEnabled() ? u'1' : u'0';
    return s;
}
} // namespace

class TstKipNavigator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the record count the environment is built with, what is done to the dataset
    // after the navigator is attached, the buttons clicked, and the expected RecNo and button
    // pattern.
    void buttons_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("setUp");      // "closed", a filter, or nothing
        QTest::addColumn<QStringList>("clicks");  // objectNames of the buttons clicked in turn
        QTest::addColumn<int>("recNo");
        QTest::addColumn<QString>("enabled");
        // A closed dataset and an empty one both report RecNo 0 with every button off, while a
        // single record reports 1 and still has all four off, since no move is possible either
        // way.
        QTest::newRow("closed") << 3 << "closed" << QStringList{} << 0 << "0000";
        QTest::newRow("empty") << 0 << "" << QStringList{} << 0 << "0000";
        QTest::newRow("one record") << 1 << "" << QStringList{} << 1 << "0000";
        QTest::newRow("opened on the first") << 3 << "" << QStringList{} << 1 << "0011";
        // From the middle of three records both directions can move, so all four are on.
        QTest::newRow("next") << 3 << "" << QStringList{"BtnNext"} << 2 << "1111";
        QTest::newRow("last") << 3 << "" << QStringList{"BtnLast"} << 3 << "1100";
        QTest::newRow("prior from the last") << 3 << "" << QStringList{"BtnLast", "BtnPrior"} << 2 << "1111";
        QTest::newRow("first from the last") << 3 << "" << QStringList{"BtnLast", "BtnFirst"} << 1 << "0011";
        // The filter is expected to leave one of the three records, which must switch every button
        // off just as an unfiltered single record does.
        QTest::newRow("filtered to one") << 3 << "Fname = 'r2'" << QStringList{} << 1 << "0000";
    }
    void buttons()
    {
        QFETCH(int, rows);
        QFETCH(QString, setUp);
        QFETCH(QStringList, clicks);
        QFETCH(int, recNo);
        QFETCH(QString, enabled);
        KipGridEnv env(rows);
        TKipDBNavigator navigator(&env.window);
        // The data source is attached before the dataset is closed or filtered, so the rows check
        // that the buttons react to later changes rather than only to the state seen when
        // attaching.
        navigator.setDataSource(&env.source);
        if (setUp == "closed") {
            env.query.Close();
        } else if (!setUp.isEmpty()) {
            env.query.SetFilter(setUp);
            env.query.SetFiltered(true);
        }
        // Each name must be the objectName of one of the navigator's buttons, since the found
        // pointer is used without a check.
        for (const QString &name : clicks)
            navigator.findChild<QToolButton *>(name)->click();
        QCOMPARE(env.query.RecNo(), recNo);
        QCOMPARE(enabledButtons(navigator), enabled);
    }

    // Moving through the grid moves the buttons too.
    void followsTheDataset()
    {
        // Here the dataset is moved and closed directly, without the buttons, so only the
        // navigator's link to the dataset can update them.
        KipGridEnv env(3);
        TKipDBNavigator navigator(&env.window);
        navigator.setDataSource(&env.source);
        env.query.Last();
        QCOMPARE(enabledButtons(navigator), QString("1100"));
        env.query.Close();
        QCOMPARE(enabledButtons(navigator), QString("0000"));
    }
};

QTEST_MAIN(TstKipNavigator)
#include "tst_kipnavigator.moc"
