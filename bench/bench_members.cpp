// Member register benchmark over a register of many members (20,000 by
// default): opening the member list, drawing the next member number (it reads
// every number), adding members through the list's dataset one transaction
// each as the editor does, and redeeming gifts.
//
//   bench_members [members=20000]
#include "QmDataSet.h"
#include "QmMember.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Converts the timer's nanoseconds to milliseconds as a fraction, so 2,500,000 ns reads as 2.5 ms
// rather than being cut to whole milliseconds.
double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int members = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    // Each per-call figure below is the total time of this many calls divided by Rounds.
    constexpr int Rounds = 200;
    QmTestFixture fx;

    {
        // The register is seeded in one transaction, with member numbers 1001 up to 1000 +
        // members, so 20,000 members give 1001 to 21000.
        QmTransaction tx;
        for (int i = 0; i < members; ++i)
            QmExec(QStringLiteral("INSERT INTO T2_YphyGl(FHybh, Fname, Fpym, Fwbm, FJe, Fjf, Ftel, Fadd, FBx) "
                                  "VALUES(?, ?, 'ZHY', 'MIA', 1268.5, 1268, '13859201234', '厦门市湖里区金山街道126号', '女')"),
                   {QString::number(1001 + i), QStringLiteral("会员%1").arg(i)});
        tx.commit();
    }

    QElapsedTimer t;
    TQmQuery list;
    t.start();
    // Only the opening of the full list is timed; the row count is read afterwards so the printout
    // can confirm how many rows were loaded.
    OpenQuery(QStringLiteral("Select * from T2_YphyGl"), {}, &list);
    const double open = msSince(t);
    const int opened = list.RecordCount();

    t.restart();
    QString next;
    for (int i = 0; i < Rounds; ++i)
        next = NextMemberNo();
    const double number = msSince(t) / Rounds;

    t.restart();
    for (int i = 0; i < Rounds; ++i) {
        // Each round draws its own number before appending, so the add figure includes
        // NextMemberNo, as its printed label says.
        QmMemberFields f;
        f.no = NextMemberNo();
        f.name = QStringLiteral("新会员%1").arg(i);
        AppendMember(list, f);
    }
    const double append = msSince(t) / Rounds;

    t.restart();
    // Redeems against the first 200 seeded members, pairing number 1001 + i with name 会员i exactly
    // as the seeding loop wrote them.
    for (int i = 0; i < Rounds; ++i)
        RedeemGift({QString::number(1001 + i), QStringLiteral("会员%1").arg(i), QStringLiteral("女"),
                    QStringLiteral("保温杯"), Currency::fromInt(10)});
    const double redeem = msSince(t) / Rounds;

    std::printf("members: %d\n", members);
    std::printf("open the member list:          %8.1f ms (%d rows)\n", open, opened);
    std::printf("NextMemberNo:                  %8.2f ms each (next %s)\n", number, qPrintable(next));
    std::printf("add a member (number + append): %7.2f ms each\n", append);
    std::printf("redeem a gift:                 %8.2f ms each\n", redeem);
    return 0;
}
