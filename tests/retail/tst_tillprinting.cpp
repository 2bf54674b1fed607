// The till's 保存并打印 against a real printing system: a cupsd of the test's
// own whose queues print into PDF files. A job the queue takes prints once,
// with the sale's figures, on the default printer only; a queue that rejects
// jobs, or a default queue deleted, leaves the sale saved and says it was not
// printed and why; a stopped queue keeps the receipt until it is resumed.
// Skipped where cupsd cannot run (not root, CUPS not installed).
#include "QmClock.h"
#include "QmCupsServer.h"
#include "QmDefine.h"
#include "QmGuard.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmSaveXs.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmTyping.h"
#include "QmYpLsCk.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

const QDate Today(2024, 5, 20);
const QString Receipt = QStringLiteral("Receipt");
const QString Office = QStringLiteral("Office");

struct Fixture : QmTestFixture
{
    Fixture()
    {
        vnAnimateForm = false;
        vnEditCk = false;
        VnYczero = true;
        SetQmClock([] { return QDateTime(Today, QTime(9, 30)); });
        CurUserName = QStringLiteral("王强");
        QmExec("INSERT INTO QmSpjk(Fspid, Fszm, Fpym, Fspmc, Fspgg, Fspcd, FSplb, Fspdw) VALUES"
               "(1, '10001', 'AMXLJN', '阿莫西林胶囊', '0.25g*24粒', '珠海联邦制药股份有限公司', '西药', '盒'),"
               "(2, '10002', 'FFGCP', '复方甘草片', '100片', '北京同仁堂股份有限公司', '西药', '瓶')");
        QmExec("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl) VALUES(1, 'B240301', 8.5, 12.8, 120), (2, 'G2405', 3.2, 5.5, 40)");
        QmExec("INSERT INTO QmJsfs(FCode, FDesc) VALUES(1, '现金')");
        QmExec("INSERT INTO QmUser(FUserCode, FUserName) VALUES('1001', '张明')");
    }
    ~Fixture() { SetQmClock({}); }

    TFrmQmPrint print;
};

class Till : public TFrmQmYpLsCk
{
public:
    using TFrmQmYpLsCk::PrepareShow;
};

// The till as ShowYpLsCk shows it, closed and freed at the end of the scope.
struct OpenTill
{
    QPointer<Till> w;
    OpenTill()
    {
        w = TFrmQmModal::Create<Till>();
        w->PrepareShow();
        w->resize(1280, 800);
        w->show();
        ActivateWindow(w);
    }
    ~OpenTill()
    {
        if (!w)
            return;
        QmGuarded([this] { w->OpenSaleLines(); });
        w->close();
        delete w.data();
    }
    Till *operator->() const { return w; }
};

// Sells 阿莫西林胶囊 and 复方甘草片 by keys (code, Enter) and saves with
// 保存并打印; the sale's number.
QString sellAndPrint(OpenTill &till)
{
    const QString bill = till->EdbillNo->text();
    for (const QString &code : {QStringLiteral("1"), QStringLiteral("2")}) {
        QTest::keyClicks(till->EdFindText, code);
        QTest::keyClick(till->EdFindText, Qt::Key_Return);
    }
    QObject scope;
    bool paid = false;
    OnNextModal(&scope, [&paid](QDialog *d) {
        if (auto *pay = qobject_cast<TFrmQmSaveXs *>(d)) {
            paid = true;
            QTest::mouseClick(pay->B0, Qt::LeftButton);   // 保存并打印
        }
    });
    PressAlt(Qt::Key_S);
    if (!paid)
        qWarning("the payment dialog did not come");
    return bill;
}

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TstTillPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_cups = std::make_unique<QmCupsServer>();
        if (!m_cups->skipReason().isEmpty())
            QSKIP(qPrintable(m_cups->skipReason()));
    }
    void init()
    {
        m_cups->clear();
        for (const auto &[queue, isDefault] : {std::pair{Receipt, true}, std::pair{Office, false}}) {
            const QString failure = m_cups->addQueue(queue, isDefault);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
    }
    void cleanupTestCase() { m_cups.reset(); }

    void saveAndPrint_data()
    {
        QTest::addColumn<QStringList>("change");   // a CUPS command before the sale
        QTest::addColumn<QString>("message");      // the one box shown after the sale; empty: none
        QTest::addColumn<bool>("printed");          // the receipt came out of Receipt
        QTest::newRow("taken") << QStringList() << QString() << true;
        QTest::newRow("queue rejects jobs") << QStringList{"cupsreject", Receipt}
                                            << QStringLiteral("单据已保存，但没有打印，原因：\n打印机“Receipt”拒绝接收打印任务")
                                            << false;
        QTest::newRow("default queue deleted") << QStringList{"lpadmin", "-x", Receipt}
                                               << QStringLiteral("单据已保存，但没有打印，原因：\n没有默认打印机") << false;
    }
    void saveAndPrint()
    {
        QFETCH(QStringList, change);
        QFETCH(QString, message);
        QFETCH(bool, printed);
        if (!change.isEmpty())
            QVERIFY(m_cups->run(change));
        Fixture f;
        QmScriptedMessages messages;
        OpenTill till;
        const int logBefore = errorLogLines().size();
        const QString bill = sellAndPrint(till);

        // Saved whatever the printer did, and the next sale is on screen.
        QCOMPARE(row("SELECT SlSum, LseSum, State FROM T2_YpLsCk WHERE DjID=?", {bill}),
                 (QVariantList{2.0, 18.3, QStringLiteral("登帐")}));
        QVERIFY(till->EdbillNo->text() != bill);
        if (message.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList());
        } else {
            QCOMPARE(messages.shown.size(), 1);
            QCOMPARE(messages.shown.first().kind, QmMsgKind::Warning);
            QVERIFY2(messages.texts().first().startsWith(message), qPrintable(messages.texts().first()));
            // The reason is in the error log too.
            const QStringList log = errorLogLines();
            QCOMPARE(log.size(), logBefore + 1);
            QVERIFY2(log.last().contains(message.section(u'\n', 1)), qPrintable(log.last()));
        }

        QVERIFY(m_cups->waitUntilDone(Receipt) && m_cups->waitUntilDone(Office));
        // Nothing ever goes to another printer.
        QCOMPARE(m_cups->jobs(Office, true), QStringList());
        QVERIFY(!QFile::exists(m_cups->outputFile(Office)));
        QCOMPARE(m_cups->jobs(Receipt, true).size(), printed ? 1 : 0);
        QCOMPARE(QFile::exists(m_cups->outputFile(Receipt)), printed);
        if (printed) {
            const QString text = pdfText(m_cups->outputFile(Receipt));
            for (const QString &s : {bill, QStringLiteral("阿莫西林胶囊"), QStringLiteral("12.80"), QStringLiteral("复方甘草片"),
                                    QStringLiteral("5.50"), QStringLiteral("应收：18.30")})
                QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
        }
        QCOMPARE(f.errors, QStringList());
    }

    // A stopped queue takes the job: the cashier is told it waits, and the
    // receipt comes out once the queue is resumed.
    void stoppedQueueKeepsTheReceipt()
    {
        QVERIFY(m_cups->run({QStringLiteral("cupsdisable"), Receipt}));
        Fixture f;
        QmScriptedMessages messages;
        OpenTill till;
        const QString bill = sellAndPrint(till);
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.texts().first().startsWith(QStringLiteral("打印任务已交给打印机“Receipt”，但这台打印机已暂停")),
                 qPrintable(messages.texts().first()));
        QCOMPARE(m_cups->jobs(Receipt, false).size(), 1);
        QVERIFY(!QFile::exists(m_cups->outputFile(Receipt)));

        QVERIFY(m_cups->run({QStringLiteral("cupsenable"), Receipt}));
        QVERIFY(m_cups->waitUntilDone(Receipt));
        QCOMPARE(m_cups->jobs(Receipt, true).size(), 1);
        QVERIFY(pdfText(m_cups->outputFile(Receipt)).contains(bill));
        QCOMPARE(m_cups->jobs(Office, true), QStringList());
    }

private:
    std::unique_ptr<QmCupsServer> m_cups;
};

QTEST_MAIN(TstTillPrinting)
#include "tst_tillprinting.moc"
