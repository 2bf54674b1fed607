// Writing a bill's master row: the totals are stored as the numbers their
// label texts show.
#include "QmBillMaster.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

QmBillHeader header(const QString &billNo)
{
    QmBillHeader h;
    h.billNo = billNo;
    h.date = "2024.05.06";
    h.djfs = "库存初装单";
    h.vender = "无";
    h.penNum = "3";
    h.slSum = "1,234.5";
    h.gjeSum = "";
    h.lseSum = ".5";
    h.cgy = "张三";
    h.czy = "系统管理员";
    h.state = "草稿";
    return h;
}

} // namespace

class TstBillMaster : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void totalTextValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("grouped") << "1,234.5" << "1234.5";
        QTest::newRow("millions") << "1,234,567.125" << "1234567.125";
        QTest::newRow("empty is zero") << "" << "0";
        QTest::newRow("no leading zero") << ".5" << "0.5";
        QTest::newRow("negative") << "-1,234.5" << "-1234.5";
        QTest::newRow("one decimal") << "42.5" << "42.5";
    }
    void totalTextValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(TotalTextValue(text).toString(), value);
    }

    void totalTextThatIsNoNumberIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(EConvertError, TotalTextValue("1.2.3"));
    }

    void writesNumbersNotTexts()
    {
        QmTestFixture fx;
        WriteBillMaster(BillKind(QmBillKindId::Czd), header("CZ202405060001"), false);
        QCOMPARE(row("SELECT DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State FROM T2_Czd"),
                 (QVariantList{"CZ202405060001", "2024.05.06", "库存初装单", "无", 3, 1234.5, 0.0, 0.5, "张三",
                               "系统管理员", "草稿"}));
        QCOMPARE(row("SELECT typeof(PenNum), typeof(SlSum), typeof(GjeSum), typeof(LseSum) FROM T2_Czd"),
                 (QVariantList{"integer", "real", "real", "real"}));
        // A sum over several bills adds the totals as numbers.
        WriteBillMaster(BillKind(QmBillKindId::Czd), header("CZ202405060002"), false);
        QCOMPARE(row("SELECT sum(SlSum) FROM T2_Czd"), QVariantList{2469.0});
    }

    void stockCountWritesNoAmountTotals()
    {
        QmTestFixture fx;
        QmBillHeader h = header("PD202405060001");
        h.gjeSum = "9";
        h.lseSum = "9";
        WriteBillMaster(BillKind(QmBillKindId::YpPd), h, false);
        QCOMPARE(row("SELECT SlSum, GjeSum, LseSum FROM T2_YpPd"), (QVariantList{1234.5, 0.0, 0.0}));
    }

    // A loaded draft saved again replaces its row and keeps the state it had.
    void replaceRewritesTheRow()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        QmBillHeader h = header("RK202405060001");
        WriteBillMaster(k, h, false);
        h.state = "待核";
        h.vender = "O'Neil 医药";
        h.penNum = "0";
        WriteBillMaster(k, h, true);
        QCOMPARE(row("SELECT count(*), State, Vender, PenNum FROM T2_Cgrkd"),
                 (QVariantList{1, "待核", "O'Neil 医药", 0}));
    }

    // A failed write leaves the stored row as it was.
    void failedWriteRollsBack()
    {
        QmTestFixture fx;
        const QmBillKind &k = BillKind(QmBillKindId::Cgrk);
        WriteBillMaster(k, header("RK202405060001"), false);
        QmBillHeader h = header("RK202405060001");
        h.slSum = "abc";
        QVERIFY_THROWS_EXCEPTION(EConvertError, WriteBillMaster(k, h, true));
        QmExec("CREATE TRIGGER bad BEFORE INSERT ON T2_Cgrkd BEGIN SELECT RAISE(ABORT, 'no'); END");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, WriteBillMaster(k, header("RK202405060001"), true));
        QVERIFY(!InTransaction());
        QCOMPARE(row("SELECT count(*), SlSum FROM T2_Cgrkd"), (QVariantList{1, 1234.5}));
    }
};

QTEST_GUILESS_MAIN(TstBillMaster)
#include "tst_billmaster.moc"
