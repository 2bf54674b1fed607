// OpenQuery's wait cursor: shown while the query opens, gone afterwards,
// also when opening fails.
#include "QmDataSet.h"
#include "QmTestFixture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

class TestDataSetHourglass : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cursorDuringOpen_data();
    void cursorDuringOpen();
};

// Three rows: the wait cursor asked for on a query that opens, asked for on one that fails (no
// such table), and not asked for.
void TestDataSetHourglass::cursorDuringOpen_data()
{
    QTest::addColumn<bool>("showHourglass");
    QTest::addColumn<QString>("sql");
    QTest::newRow("hourglass") << true << "select * from QmSpjk";
    QTest::newRow("hourglass, failing") << true << "select * from NoSuchTable";
    QTest::newRow("no hourglass") << false << "select * from QmSpjk";
}

void TestDataSetHourglass::cursorDuringOpen()
{
    QFETCH(bool, showHourglass);
    QFETCH(QString, sql);
    QmTestFixture fx;
    TQmQuery q;
    // -1 means no override cursor; AfterOpen records the shape at that moment, which shows what
    // OpenQuery put up while opening.
    int shapeWhileOpen = -1;
    q.AfterOpen = [&shapeWhileOpen](TQmDataSet *) {
        const QCursor *c = QGuiApplication::overrideCursor();
        shapeWhileOpen = c ? int(c->shape()) : -1;
    };
    OpenQuery(sql, {}, &q, showHourglass);
    // Checked in every row, the failing one too: no override cursor may remain once OpenQuery
    // returns.
    QVERIFY(!QGuiApplication::overrideCursor());
    // Only an active query is compared, since a failed open gives no shape to check.
    if (q.Active())
        QCOMPARE(shapeWhileOpen, showHourglass ? int(Qt::WaitCursor) : -1);
}

QTEST_MAIN(TestDataSetHourglass)
#include "tst_dataset_hourglass.moc"
