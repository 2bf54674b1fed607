// The shortage register's registration: a product's first registration
// inserts its row, later ones add to it; a refused or failed registration
// (a product no longer in the catalogue among them) leaves the register as
// it was, writes one log line and warns.
#include "QmMessages.h"
#include "QmScriptedMessages.h"
#include "QmShortage.h"
#include "QmShortageRows.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QtTest>

namespace {

// The products registered: 10004 to 10006 are in the catalogue.
void addProducts()
{
    for (const qint64 id : {10004, 10005, 10006})
        QmExec("insert into QmSpjk(Fspid, Fspmc) values(?, '测试药品')", {id});
}

} // namespace

class TstShortage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registration_data()
    {
        QTest::addColumn<QString>("before");     // register rows "id,quantity" separated by ";"
        QTest::addColumn<QString>("productId");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("after");      // registerRows()
        QTest::addColumn<QString>("failure");    // part of the warning's reason; "" for success

        QTest::newRow("first registration") << "" << "10005" << 3.0 << "10005=3;" << "";
        QTest::newRow("second adds up") << "10005,3" << "10005" << 2.0 << "10005=5;" << "";
        QTest::newRow("other products untouched") << "10004,1;10005,3" << "10006" << 4.0
                                                  << "10004=1;10005=3;10006=4;" << "";
        QTest::newRow("0 leaves a row as it is") << "10005,3" << "10005" << 0.0 << "10005=3;" << "";
        QTest::newRow("0 makes a first row") << "" << "10005" << 0.0 << "10005=0;" << "";
        QTest::newRow("negative takes off") << "10005,5" << "10005" << -2.0 << "10005=3;" << "";
        QTest::newRow("empty id") << "10005,3" << "" << 3.0 << "10005=3;" << "没有选中商品";
        QTest::newRow("blank id") << "10005,3" << "  " << 3.0 << "10005=3;" << "没有选中商品";
        QTest::newRow("id not a number") << "10005,3" << "abc" << 3.0 << "10005=3;" << "“abc”不是有效的数字";
        QTest::newRow("id with SQL") << "10005,3" << "10005 or 1=1" << 3.0 << "10005=3;" << "不是有效的数字";
        QTest::newRow("quantity out of range") << "10005,3" << "10005" << 1e300 << "10005=3;" << "数值超出范围";
        // A list read before the product was deleted (here or at another
        // workstation) still offers it: its row stays under its own id,
        // which no other product ever takes, and grows no more.
        QTest::newRow("product deleted, row kept") << "10007,2" << "10007" << 3.0 << "10007=2;"
                                                   << "商品ID 10007 已不在商品档案中";
        QTest::newRow("product deleted, no row") << "" << "10008" << 3.0 << "" << "商品ID 10008 已不在商品档案中";
    }
    void registration()
    {
        QFETCH(QString, before);
        QFETCH(QString, productId);
        QFETCH(double, quantity);
        QFETCH(QString, after);
        QFETCH(QString, failure);
        QmTestFixture fx;
        addProducts();
        for (const QString &r : before.split(u';', Qt::SkipEmptyParts))
            QmExec("insert into T3_YpQyDj(FSpid, FSL) values(?, ?)", {r.section(u',', 0, 0).toLongLong(),
                                                                    r.section(u',', 1, 1).toDouble()});
        QmScriptedMessages msgs;

        const bool ok = RegisterShortage(productId, quantity);

        QCOMPARE(registerRows(), after);
        QVERIFY(!InTransaction());
        QCOMPARE(ok, failure.isEmpty());
        const QStringList log = errorLogLines();
        if (ok) {
            QCOMPARE(msgs.texts(QmMsgKind::Info), QStringList{"登记成功！"});
            QCOMPARE(msgs.texts().size(), 1);
            QCOMPARE(log, QStringList());
        } else {
            QCOMPARE(msgs.texts().size(), 1);
            QCOMPARE(msgs.texts(QmMsgKind::Warning).size(), 1);
            const QString warning = msgs.texts(QmMsgKind::Warning).first();
            QVERIFY2(warning.startsWith("操作不成功,存在原因：\n") && warning.contains(failure), qPrintable(warning));
            const QString reason = warning.mid(QStringLiteral("操作不成功,存在原因：\n").size());
            QCOMPARE(log.size(), 1);
            QVERIFY2(log[0].endsWith("模块：缺药登记  错误原因： " + reason), qPrintable(log[0]));
        }
    }

    // The database refusing the change (here a trigger) rolls the registration
    // back whole: the row keeps its quantity and no transaction stays open.
    void databaseFailureRollsBack_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("productId");
        QTest::newRow("update refused") << "before update" << "10005";
        QTest::newRow("insert refused") << "before insert" << "10006";
    }
    void databaseFailureRollsBack()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, productId);
        QmTestFixture fx;
        addProducts();
        QmExec("insert into T3_YpQyDj(FSpid, FSL) values(10005, 3)");
        QmExec("create trigger NoMore " + trigger + " on T3_YpQyDj begin select raise(abort, '登记被拒绝'); end");
        QmScriptedMessages msgs;

        QVERIFY(!RegisterShortage(productId, 2));

        QCOMPARE(registerRows(), QStringLiteral("10005=3;"));
        QVERIFY(!InTransaction());
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY(msgs.texts(QmMsgKind::Warning).value(0).startsWith("操作不成功,存在原因：\n登记被拒绝"));
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0].contains("模块：缺药登记  错误原因： 登记被拒绝"));
        // The register works again once the database takes the change.
        QmExec("drop trigger NoMore");
        QVERIFY(RegisterShortage(productId, 2));
    }
};

QTEST_GUILESS_MAIN(TstShortage)
#include "tst_shortage.moc"
