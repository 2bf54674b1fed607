// The slot guard: a raising slot shows the default error box once and the
// window goes on working.
#include "QmErrors.h"
#include "QmGuard.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

class TstGuard : public QObject
{
    Q_OBJECT

    QStringList m_shown;

private slots:
    void init()
    {
        m_shown.clear();
        SetDefaultErrorHandler([this](const QString &m) { m_shown << m; });
    }
    void cleanup() { SetDefaultErrorHandler({}); }

    void raisingLambdaShowsOnceAndGoesOn()
    {
        QPushButton button;
        int runs = 0;
        QmConnect(&button, &QPushButton::clicked, &button, [&] {
            ++runs;
            if (runs == 1)
                throw EQmError(QStringLiteral("库存不足"));
        });
        button.click();
        QCOMPARE(m_shown, QStringList{QStringLiteral("库存不足")});
        button.click();   // the button still works after the failure
        QCOMPARE(runs, 2);
        QCOMPARE(m_shown.size(), 1);
    }

    void slotTakesLeadingArguments()
    {
        QPushButton button;
        button.setCheckable(true);
        bool seen = false;
        QmConnect(&button, &QPushButton::toggled, &button, [&](bool on) { seen = on; });
        button.click();
        QVERIFY(seen);
    }

    // A signal with a private tag, queued from another thread: the slot runs
    // without being handed the tag (the sanitizer build checks the handing).
    void queuedSignalOfAThread()
    {
        const std::unique_ptr<QThread> worker(QThread::create([] {}));
        QObject context;
        int finished = 0;
        QmConnect(worker.get(), &QThread::finished, &context, [&] { ++finished; });
        worker->start();
        QVERIFY(worker->wait(5000));
        QTRY_COMPARE(finished, 1);
        QVERIFY(m_shown.isEmpty());
    }

    void memberSlotGuarded()
    {
        struct Receiver : QObject
        {
            int n = 0;
            void fail() { ++n; throw std::runtime_error("boom"); }
        } receiver;
        QPushButton button;
        QmConnect(&button, &QPushButton::clicked, &receiver, &Receiver::fail);
        button.click();
        QCOMPARE(receiver.n, 1);
        QCOMPARE(m_shown, QStringList{QStringLiteral("boom")});
    }

    void guardedAnswersWhetherTheBodyRanThrough()
    {
        QVERIFY(QmGuarded([] {}));
        QVERIFY(!QmGuarded([] { throw EDatabaseError(QStringLiteral("x")); }));
        QCOMPARE(m_shown.size(), 1);
    }
};

QTEST_MAIN(TstGuard)
#include "tst_guard.moc"
