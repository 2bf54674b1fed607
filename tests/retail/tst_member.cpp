// The member register's rules without windows: member numbers, the namesake
// check, adding, changing and deleting members through the list's dataset,
// and gift redemptions, each failure leaving the tables as they were.
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMember.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"
#include "QmMemberTestRows.h"

#include <QtTest>

namespace {

// Writes a member straight into T2_YphyGl rather than through AppendMember. FJe is 0, the sex is 男
// and the given points go to Fjf, so a test can lay out the register that the code under test then
// reads.
void addMember(const QString &no, const QString &name, double points = 0)
{
    QmExec("INSERT INTO T2_YphyGl(FHybh, Fname, FJe, Fjf, FBx) VALUES(?, ?, 0, ?, '男')", {no, name, points});
}

// Logs a redemption for the member directly, with a set date, an empty name, 10 points deducted
// and 0 left, so only the member number and the gift differ between rows.
void addRedemption(const QString &no, const QString &gift)
{
    QmExec("INSERT INTO T2_YphyDHLP(FDate, FHybh, Fname, FKjjf, FSyJf, FDhlp) VALUES('2024.05.01 10:00:00', ?, '', 10, 0, ?)",
           {no, gift});
}

// The member list's dataset without its window. It is opened over every row of T2_YphyGl when
// built, so RecordCount counts the members present at that moment. AppendMember, UpdateMember and
// DeleteMember are handed this query, and the tests then read its state and row count.
struct MemberList
{
    TQmQuery query;
    MemberList()
    {
        query.SetSQL("Select * from T2_YphyGl");
        query.Open();
    }
};

// Every field gets a distinct value, including a two-line FBz and female set, so one row
// comparison shows each field reaching its own column. je and jf go through Currency::fromString
// and come back from the table as 88.5 and 12.25.
QmMemberFields someone(const QString &no, const QString &name)
{
    QmMemberFields f;
    f.no = no;
    f.name = name;
    f.py = "WXL";
    f.wb = "WQF";
    f.je = Currency::fromString("88.5");
    f.jf = Currency::fromString("12.25");
    f.tel = "13900001111";
    f.add = "厦门市思明区";
    f.bz = "第一行\n第二行";
    f.hytm = "8800123";
    f.female = true;
    return f;
}

// The fixture puts the system clock back: fixed after it is made.
void fixClock()
{
    SetQmClock([] { return QDateTime(QDate(2024, 5, 6), QTime(9, 30, 5)); });
}

} // namespace

class TestMember : public QObject
{
    Q_OBJECT

private slots:
    // The next number is one above the largest number made only of digits, compared by value, or
    // 1001 when there is none. A12 and " 2000" are passed over, so {A12, 1003} gives 1004, and
    // {9999, 10000} gives 10001 where a text comparison would have picked 9999.
    void nextMemberNo_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty table") << QStringList{} << "1001";
        QTest::newRow("1001 to 1005") << QStringList{"1001", "1002", "1003", "1004", "1005"} << "1006";
        QTest::newRow("only a number with letters") << QStringList{"A12"} << "1001";
        QTest::newRow("letters beside digits") << QStringList{"A12", "1003"} << "1004";
        QTest::newRow("past 9999: by value, not text") << QStringList{"9999", "10000"} << "10001";
        QTest::newRow("a number with blanks is no number") << QStringList{"1003", " 2000"} << "1004";
    }
    void nextMemberNo()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, next);
        QmTestFixture fx;
        for (const QString &n : numbers)
            addMember(n, "某人");
        QCOMPARE(NextMemberNo(), next);
    }

    // namesakes registers 1001 周海燕, 1002 and 1003 both 王芳, and 1004 O'Neil 林. except names a
    // member whose own name does not count, so excluding 1002 still finds 王芳 at 1003, while
    // excluding 1001 leaves 周海燕 unmatched. The other rows check that a name with an apostrophe
    // still matches and that letter case is ignored.
    void namesakes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("except");
        QTest::addColumn<bool>("exists");
        QTest::newRow("same name") << "周海燕" << QString() << true;
        QTest::newRow("a quote in the name") << "O'Neil 林" << QString() << true;
        QTest::newRow("letter case ignored") << "o'neil 林" << QString() << true;
        QTest::newRow("another name") << "周海" << QString() << false;
        QTest::newRow("only himself") << "周海燕" << "1001" << false;
        QTest::newRow("another member has it") << "王芳" << "1002" << true;
    }
    void namesakes()
    {
        QFETCH(QString, name);
        QFETCH(QString, except);
        QFETCH(bool, exists);
        QmTestFixture fx;
        addMember("1001", "周海燕");
        addMember("1002", "王芳");
        addMember("1003", "王芳");
        addMember("1004", "O'Neil 林");
        // A null except calls the one-argument form, so that overload is tested rather than an
        // empty string being passed.
        QCOMPARE(except.isNull() ? NamesakeExists(name) : NamesakeExists(name, except), exists);
    }

    // FOper is the current user's code and name joined by a space, Fdate is the set clock as
    // yyyy.MM.dd hh:mm:ss, and female gives 女. Afterwards the dataset holds the new row in browse
    // state, and the next number has moved on to 1002.
    void appendStampsOperatorTimeAndSex()
    {
        QmTestFixture fx;
        fixClock();
        CurUserCode = "1001";
        CurUserName = "管理员";
        MemberList list;
        QCOMPARE(AppendMember(list.query, someone(NextMemberNo(), "O'Neil 王小丽")), QString("1001"));
        QCOMPARE(row("SELECT FHybh, Fname, Fpym, Fwbm, FJe, Fjf, Ftel, Fadd, FBz, FHytm, FBx, FOper, Fdate "
                      "FROM T2_YphyGl"),
                 (QVariantList{"1001", "O'Neil 王小丽", "WXL", "WQF", 88.5, 12.25, "13900001111", "厦门市思明区",
                               "第一行\n第二行", "8800123", "女", "1001 管理员", "2024.05.06 09:30:05"}));
        QCOMPARE(list.query.RecordCount(), 1);
        QCOMPARE(list.query.State(), dsBrowse);
        QCOMPARE(NextMemberNo(), QString("1002"));

        QmMemberFields male = someone(NextMemberNo(), "林国栋");
        male.female = false;
        // The same append with female cleared stores 男.
        AppendMember(list.query, male);
        QCOMPARE(row("SELECT FBx FROM T2_YphyGl WHERE FHybh='1002'").value(0).toString(), QString("男"));
    }

    // Another workstation takes the drawn number 1001 between drawing and appending. AppendMember
    // stores under the next free number, returns it and leaves the dataset on it, and 1001 keeps
    // only the other workstation's row.
    void appendGivesWayToANumberTakenMeanwhile()
    {
        QmTestFixture fx;
        MemberList list;
        const QString drawn = NextMemberNo();
        addMember(drawn, "另一台电脑登记的会员");
        QCOMPARE(AppendMember(list.query, someone(drawn, "王小丽")), QString("1002"));
        QCOMPARE(list.query.FieldByName("FHybh")->AsString(), QString("1002"));
        QCOMPARE(row("SELECT count(*) FROM T2_YphyGl WHERE FHybh='1001'").value(0).toInt(), 1);
    }

    void failedAppendLeavesNoPendingRow()
    {
        QmTestFixture fx;
        addMember("1001", "周海燕");
        MemberList list;
        // refuse makes the INSERT into T2_YphyGl fail. The append must throw EDatabaseError and
        // leave the rows unchanged, the dataset back in browse with its one row, and no
        // transaction open.
        refuse("INSERT", "T2_YphyGl");
        const QString before = memberRows();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, AppendMember(list.query, someone("1002", "王小丽")));
        QCOMPARE(memberRows(), before);
        QCOMPARE(list.query.State(), dsBrowse);
        QCOMPARE(list.query.RecordCount(), 1);
        QVERIFY(!InTransaction());
    }

    void updateKeepsNumberOperatorAndTime()
    {
        QmTestFixture fx;
        QmExec("INSERT INTO T2_YphyGl(FHybh, Fname, FJe, Fjf, FBx, FOper, Fdate) "
               "VALUES('1001', '周海燕', 10, 5, '女', '1002 李晓梅', '2023.11.02 08:00:00')");
        MemberList list;
        QmMemberFields f = someone("9999", "周海燕'");
        f.female = false;
        // f carries number 9999, yet the stored number, operator and date stay those of the
        // existing row. The name, amounts and sex take f's values, the trailing quote included.
        UpdateMember(list.query, f);
        QCOMPARE(row("SELECT FHybh, Fname, FJe, Fjf, FBx, FOper, Fdate FROM T2_YphyGl"),
                 (QVariantList{"1001", "周海燕'", 88.5, 12.25, "男", "1002 李晓梅", "2023.11.02 08:00:00"}));
    }

    void deleteTakesRedemptionsWithTheMember()
    {
        QmTestFixture fx;
        addMember("1001", "周海燕");
        addMember("1002", "林国栋");
        addRedemption("1001", "保温杯");
        addRedemption("1001", "雨伞");
        addRedemption("1002", "毛巾");
        MemberList list;
        QVERIFY(list.query.Locate("FHybh", "1001"));
        // Deleting 1001 also removes its two redemptions and keeps 1002's. snapshot writes each
        // column as value| and ends each row with a newline.
        DeleteMember(list.query);
        QCOMPARE(snapshot({"SELECT FHybh FROM T2_YphyGl", "SELECT FHybh, FDhlp FROM T2_YphyDHLP"}),
                 QString("1002|\n1002|毛巾|\n"));
        QCOMPARE(list.query.RecordCount(), 1);
    }

    void failedMemberDeleteKeepsTheRedemptions()
    {
        QmTestFixture fx;
        addMember("1001", "周海燕");
        addRedemption("1001", "保温杯");
        MemberList list;
        refuse("DELETE", "T2_YphyGl");
        const QString before = memberRows();
        // With the member delete refused, the throw leaves 1001's redemption in place as well, one
        // member in the dataset and no transaction open.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, DeleteMember(list.query));
        QCOMPARE(memberRows(), before);
        QCOMPARE(list.query.RecordCount(), 1);
        QVERIFY(!InTransaction());
    }

    // The checks run in a set order: no points first, then no gift (blanks count as none), then a
    // deduction that is zero or negative. The points-first row fails all three and gets only
    // MsgNoPoints. An empty message means accepted, as when the whole 120.5 is deducted.
    void redemptionRefusal_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("gift");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("message");
        QTest::newRow("no points") << "0" << "保温杯" << "10" << MsgNoPoints;
        QTest::newRow("no gift") << "120.5" << "" << "10" << MsgNoGift;
        QTest::newRow("blank gift") << "120.5" << "   " << "10" << MsgNoGift;
        QTest::newRow("nothing deducted") << "120.5" << "保温杯" << "0" << MsgBadDeduction;
        QTest::newRow("a negative deduction") << "120.5" << "保温杯" << "-5" << MsgBadDeduction;
        QTest::newRow("points first") << "0" << "" << "0" << MsgNoPoints;
        QTest::newRow("fine") << "120.5" << "保温杯" << "120.5" << QString();
    }
    void redemptionRefusal()
    {
        QFETCH(QString, points);
        QFETCH(QString, gift);
        QFETCH(QString, deduction);
        QFETCH(QString, message);
        QCOMPARE(RedemptionRefusal(Currency::fromString(points), gift, Currency::fromString(deduction)), message);
    }

    void redemptionLogsAndLowersPoints()
    {
        QmTestFixture fx;
        fixClock();
        CurUserCode = "1002";
        CurUserName = "李晓梅";
        addMember("1001", "周海燕", 120.5);
        // Deducting all 120.5 points returns a zero Currency, logs FKjjf 120.5 and FSyJf 0 with
        // the operator and clock stamp, and sets the member's Fjf to 0.
        const Currency left = RedeemGift({"1001", "周海燕", "女", "O'Brien 保温杯", Currency::fromString("120.5")});
        QCOMPARE(left, Currency());
        QCOMPARE(row("SELECT FDate, FHybh, Fname, FBx, FKjjf, FSyJf, FDhlp, FOper FROM T2_YphyDHLP"),
                 (QVariantList{"2024.05.06 09:30:05", "1001", "周海燕", "女", 120.5, 0.0, "O'Brien 保温杯",
                               "1002 李晓梅"}));
        QCOMPARE(row("SELECT Fjf FROM T2_YphyGl").value(0).toDouble(), 0.0);
    }

    // The member holds 50 points. refusedTable chooses which write a trigger refuses, and is empty
    // for none. A deduction of 50.5 exceeds the stored 50, and 1009 is not registered, so those
    // two rows fail with no refused write.
    void refusedRedemptionWritesNothing_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("refusedTable");   // a trigger refuses this table's write
        QTest::addColumn<QString>("message");
        QTest::newRow("points update fails") << "1001" << "20" << "T2_YphyGl" << "写入被拒绝";
        QTest::newRow("history insert fails") << "1001" << "20" << "T2_YphyDHLP" << "写入被拒绝";
        QTest::newRow("more than the stored points") << "1001" << "50.5" << "" << MsgNoPoints;
        QTest::newRow("member deleted meanwhile") << "1009" << "20" << "" << "会员编号“1009”不存在，不能兑换";
    }
    void refusedRedemptionWritesNothing()
    {
        QFETCH(QString, member);
        QFETCH(QString, deduction);
        QFETCH(QString, refusedTable);
        QFETCH(QString, message);
        QmTestFixture fx;
        addMember("1001", "周海燕", 50);
        if (refusedTable == "T2_YphyGl")
            refuse("UPDATE", "T2_YphyGl");
        else if (!refusedTable.isEmpty())
            refuse("INSERT", "T2_YphyDHLP");
        const QString before = memberRows();
        // The catch takes the base EQmBase, so refused writes and rule refusals are both matched
        // by their message. In every case the rows and the transaction state must be as before.
        try {
            RedeemGift({member, "周海燕", "女", "保温杯", Currency::fromString(deduction)});
            QFAIL("the redemption went through");
        } catch (const EQmBase &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(memberRows(), before);
        QVERIFY(!InTransaction());
    }
};

QTEST_GUILESS_MAIN(TestMember)
#include "tst_member.moc"
