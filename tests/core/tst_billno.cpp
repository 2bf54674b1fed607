// Bill numbers: the first number of a day, numbers within the day, the day
// change with and without bills of the new day, the serial after 9999, a
// broken counter, and two programs drawing from one file at the same time.
//
// The second program is this test executable started again with
// "--draw <program folder> <date>": it draws with its own connection when told
// to and prints the numbers it got.
#include "QmApplication.h"
#include "QmClock.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmErrors.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void setToday(const QDate &day)
{
    SetQmClock([day] { return QDateTime(day, QTime(10, 30)); });
}

QString counter(const QString &key)
{
    return GetFieldStr("Select coalesce(FValue,'<null>') from QmSys where FCode=? and FType='Sys'", {key});
}

void addBill(const QString &table, const QString &number)
{
    RunSQL("Insert into " + table + " (DjID) values (?)", {number});
}

// The second program: for each input line "draw n" it prints "drawing", draws
// n numbers and prints them; it ends at the end of its input.
int drawAsSecondProgram(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SetAppPath(QString::fromLocal8Bit(argv[2]));
    setToday(QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate));
    SetDefaultErrorHandler([](const QString &m) { std::fprintf(stderr, "%s\n", qPrintable(m)); });
    TFrmQmDmMain dm;
    if (!dm.Connected())
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string command;
    while (std::cin >> command) {
        int n = 0;
        std::cin >> n;
        std::printf("drawing\n");
        std::fflush(stdout);
        try {
            for (int i = 0; i < n; ++i)
                std::printf("%s\n", qPrintable(NewBillNo("T2_Cgrkd", "DJID", "RK")));
        } catch (const EQmBase &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        std::fflush(stdout);
    }
    return 0;
}

class SecondProgram
{
public:
    explicit SecondProgram(const QString &appPath)
    {
        m_process.start(QCoreApplication::applicationFilePath(), {"--draw", appPath, "2009-04-01"});
    }
    ~SecondProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool waitReady() { return m_process.waitForStarted() && nextLine() == "ready"; }
    // Waits until it reports that it is about to draw.
    bool waitDrawing() { return nextLine() == "drawing"; }
    // Asks for n numbers without waiting for them.
    void draw(int n)
    {
        m_process.write(QByteArray("draw ") + QByteArray::number(n) + '\n');
        m_process.waitForBytesWritten();
    }
    // The next number it printed; empty when it failed.
    QString readLine()
    {
        QString line;
        do
            line = nextLine();
        while (line == "drawing");
        return line;
    }
    // Whether it printed anything or ended (a failure) within ms milliseconds.
    bool answersWithin(int ms)
    {
        if (m_process.canReadLine())
            return true;
        m_process.waitForReadyRead(ms);
        return m_process.bytesAvailable() > 0 || m_process.state() == QProcess::NotRunning;
    }
    QStringList readLines(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << readLine();
        return out;
    }

private:
    QString nextLine()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000)) {
                qWarning() << m_process.readAllStandardError();
                return {};
            }
        return QString::fromLatin1(m_process.readLine()).trimmed();
    }

    QProcess m_process;
};

} // namespace

class TstBillNo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QVariant>("stored");        // invalid: no counter row; null: row without value
        QTest::addColumn<QStringList>("bills");      // numbers already in the bill table
        QTest::addColumn<QStringList>("expected");   // successive draws
        const QDate apr1(2009, 4, 1), apr2(2009, 4, 2);
        QTest::newRow("first use of the kind")
            << "T2_Cgrkd" << "RK" << apr1 << QVariant() << QStringList{}
            << QStringList{"RK200904010001", "RK200904010002", "RK200904010003"};
        QTest::newRow("counter row without value")
            << "T2_Cgrkd" << "RK" << apr1 << QVariant(QMetaType(QMetaType::QString)) << QStringList{}
            << QStringList{"RK200904010001"};
        QTest::newRow("same day continues") << "T2_Cgrkd" << "RK" << apr1 << QVariant("RK200904010007")
                                            << QStringList{} << QStringList{"RK200904010008"};
        QTest::newRow("next day without its bills")
            << "T2_Cgrkd" << "RK" << apr2 << QVariant("RK200904010007") << QStringList{"RK200904010007"}
            << QStringList{"RK200904020001", "RK200904020002"};
        QTest::newRow("next day after its bills")
            << "T2_Cgrkd" << "RK" << apr2 << QVariant("RK200904010007")
            << QStringList{"RK200904010007", "RK200904020003", "RK200904020001"}
            << QStringList{"RK200904020004", "RK200904020005"};
        // Compared as texts, "...9999" would be the highest and "...10000" drawn again.
        QTest::newRow("next day after five-digit serials")
            << "T2_Cgrkd" << "RK" << apr2 << QVariant("RK200904010007")
            << QStringList{"RK200904029999", "RK2009040210000", "RK200904020005"}
            << QStringList{"RK2009040210001"};
        QTest::newRow("other kinds' bills do not count")
            << "T2_Cgrkd" << "RK" << apr2 << QVariant("RK200904010007") << QStringList{"CZ200904020009"}
            << QStringList{"RK200904020001"};
        QTest::newRow("serial after 9999") << "T2_Cgrkd" << "RK" << apr1 << QVariant("RK200904019998")
                                           << QStringList{}
                                           << QStringList{"RK200904019999", "RK2009040110000", "RK2009040110001"};
        // Without a counter (settings cleared, an older database restored) the
        // bills already stored today are not drawn again.
        QTest::newRow("no counter, bills of today")
            << "T2_Cgrkd" << "RK" << apr1 << QVariant() << QStringList{"RK200904010002", "RK200903310009"}
            << QStringList{"RK200904010003", "RK200904010004"};
        // A restored backup brought an older counter back: the bills saved
        // since keep their numbers, whatever gaps lie between them.
        QTest::newRow("counter behind a saved bill")
            << "T2_Cgrkd" << "RK" << apr1 << QVariant("RK200904010003") << QStringList{"RK200904010004"}
            << QStringList{"RK200904010005", "RK200904010006"};
        QTest::newRow("counter behind saved bills with gaps")
            << "T2_YpLsCk" << "LS" << apr1 << QVariant("LS200904010003")
            << QStringList{"LS200904010004", "LS200904010009", "LS200904010007"}
            << QStringList{"LS200904010010", "LS200904010011"};
        QTest::newRow("counter behind, a bill beyond it is no hindrance")
            << "T2_Cgrkd" << "RK" << apr1 << QVariant("RK200904010003") << QStringList{"RK200904010009"}
            << QStringList{"RK200904010004", "RK200904010005"};
        QTest::newRow("empty counter, a sale of today")
            << "T2_YpLsCk" << "LS" << apr1 << QVariant(QMetaType(QMetaType::QString)) << QStringList{"LS200904010001"}
            << QStringList{"LS200904010002"};
        QTest::newRow("counter sale") << "T2_YpLsCk" << "LS" << apr1 << QVariant() << QStringList{}
                                      << QStringList{"LS200904010001"};
        QTest::newRow("stock split prefix") << "T2_YpCl" << "Cl" << apr2 << QVariant("Cl200904010003")
                                            << QStringList{} << QStringList{"Cl200904020001"};
    }
    void numbers()
    {
        QFETCH(QString, table);
        QFETCH(QString, prefix);
        QFETCH(QDate, today);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, bills);
        QFETCH(QStringList, expected);
        QmTestFixture fx;
        setToday(today);
        const QString key = table + "_Billno";
        if (stored.isValid())
            RunSQL("Insert into QmSys (FCode,FType,FValue) values (?,'Sys',?)", {key, stored});
        for (const QString &b : bills)
            addBill(table, b);
        QStringList got;
        for (int i = 0; i < expected.size(); ++i)
            got << NewBillNo(table, "DJID", prefix);
        QCOMPARE(got, expected);
        QCOMPARE(counter(key), expected.last());
        QCOMPARE(GetFieldInt("Select count(*) from QmSys where FCode=?", {key}), 1);
        QVERIFY(!InTransaction());
    }

    void keyKeepsTheCallersSpellingAndIgnoresTheKeyField()
    {
        QmTestFixture fx;
        setToday(QDate(2009, 4, 1));
        QCOMPARE(NewBillNo("T2_CGRKD", "DJID", "RK"), QStringLiteral("RK200904010001"));
        QCOMPARE(NewBillNo("T2_CGRKD", "DJLS", "RK"), QStringLiteral("RK200904010002"));
        QCOMPARE(GetStringList("Select FCode from QmSys"), QStringList{"T2_CGRKD_Billno"});
    }

    void brokenCounterRaisesAndStoresNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("bill");
        QTest::newRow("letters after the date") << "RK20090401abc" << "";
        QTest::newRow("nothing after the date") << "RK20090401" << "";
        // The highest bill of the new day is stored first, then fails to convert:
        // that store is undone with the rest.
        QTest::newRow("today's highest bill is no number") << "RK200903310005" << "RK20090401x";
        // One more would wrap the serial to a negative number.
        QTest::newRow("counter at its largest") << "RK200904012147483647" << "";
    }
    void brokenCounterRaisesAndStoresNothing()
    {
        QFETCH(QString, stored);
        QFETCH(QString, bill);
        QmTestFixture fx;
        setToday(QDate(2009, 4, 1));
        RunSQL("Insert into QmSys (FCode,FType,FValue) values ('T2_Cgrkd_Billno','Sys',?)", {stored});
        if (!bill.isEmpty())
            addBill("T2_Cgrkd", bill);
        QVERIFY_THROWS_EXCEPTION(EConvertError, NewBillNo("T2_Cgrkd", "DJID", "RK"));
        QVERIFY(!InTransaction());
        QCOMPARE(counter("T2_Cgrkd_Billno"), stored);
    }

    void unknownBillTableIsRefused()
    {
        QmTestFixture fx;
        QVERIFY_THROWS_EXCEPTION(EQmError, NewBillNo("T2_Cgrkd where 1=1 --", "DJID", "RK"));
        QVERIFY_THROWS_EXCEPTION(EQmError, NewBillNo("T2_Nothing", "DJID", "RK"));
        QCOMPARE(GetFieldInt("Select count(*) from QmSys"), 0);
    }

    void insideACallersTransactionTheCallerDecides()
    {
        QmTestFixture fx;
        setToday(QDate(2009, 4, 1));
        QCOMPARE(NewBillNo("T2_Czd", "DJID", "CZ"), QStringLiteral("CZ200904010001"));
        BeginTrans();
        QCOMPARE(NewBillNo("T2_Czd", "DJID", "CZ"), QStringLiteral("CZ200904010002"));
        QVERIFY(InTransaction());
        RollbackTrans();
        QCOMPARE(counter("T2_Czd_Billno"), QStringLiteral("CZ200904010001"));
        QCOMPARE(NewBillNo("T2_Czd", "DJID", "CZ"), QStringLiteral("CZ200904010002"));
    }

    // A draw in progress holds the counter: the other program waits for it and
    // then draws the next number, instead of reading the counter as it was
    // before the draw and storing the same number after it.
    void otherProgramWaitsForADrawInProgress()
    {
        QmTestFixture fx;
        setToday(QDate(2009, 4, 1));
        SetSysStr("QmSys", "Sys", "T2_Cgrkd_Billno", "RK200904010005");
        SecondProgram other(fx.appPath());
        QVERIFY(other.waitReady());
        BeginTrans();
        QCOMPARE(NewBillNo("T2_Cgrkd", "DJID", "RK"), QStringLiteral("RK200904010006"));
        other.draw(1);
        QVERIFY(other.waitDrawing());
        // It is drawing now: while this transaction holds the counter nothing
        // may come back, neither a number (it read the counter as it was) nor
        // a failure (it gave up instead of waiting).
        QVERIFY(!other.answersWithin(1500));
        CommitTrans();
        QCOMPARE(other.readLine(), QStringLiteral("RK200904010007"));
        QCOMPARE(counter("T2_Cgrkd_Billno"), QStringLiteral("RK200904010007"));
    }

    void twoProgramsDrawingInAlternation()
    {
        QmTestFixture fx;
        setToday(QDate(2009, 4, 1));
        SecondProgram other(fx.appPath());
        QVERIFY(other.waitReady());
        QStringList mine, theirs;
        for (int i = 0; i < 20; ++i) {
            mine << NewBillNo("T2_Cgrkd", "DJID", "RK");
            other.draw(1);
            theirs << other.readLine();
        }
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(mine[i], QStringLiteral("RK20090401%1").arg(2 * i + 1, 4, 10, QChar(u'0')));
            QCOMPARE(theirs[i], QStringLiteral("RK20090401%1").arg(2 * i + 2, 4, 10, QChar(u'0')));
        }
    }

    void twoProgramsDrawingAtOnceNeverCollide()
    {
        QmTestFixture fx;
        setToday(QDate(2009, 4, 1));
        const int each = 100;
        SecondProgram other(fx.appPath());
        QVERIFY(other.waitReady());
        other.draw(each);
        QStringList mine;
        for (int i = 0; i < each; ++i) {
            mine << NewBillNo("T2_Cgrkd", "DJID", "RK");
            QThread::usleep(500);   // leave the other program a chance at the lock
        }
        QStringList all = mine + other.readLines(each);
        all.sort();
        all.removeDuplicates();
        QCOMPARE(all.size(), 2 * each);
        QCOMPARE(all.first(), QStringLiteral("RK200904010001"));
        QCOMPARE(all.last(), QStringLiteral("RK20090401%1").arg(2 * each, 4, 10, QChar(u'0')));
        QCOMPARE(counter("T2_Cgrkd_Billno"), all.last());
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--draw") == 0)
        return drawAsSecondProgram(argc, argv);
    QCoreApplication app(argc, argv);
    TstBillNo test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_billno.moc"
