/*
 * Holds the member register logic behind the member windows: member numbers, namesake checks, and
 * adding, changing and deleting members through a dataset. Appends and updates post in a
 * transaction, and deletes go through DeleteInTransaction. RedemptionRefusal screens the window's
 * figures, and RedeemGift runs the redemption in its own QmTransaction. setFields is shared by
 * append and update so both write the same columns, and only the append also stamps the number,
 * operator and time. The two global member numbers carry a member between the windows.
 */
#include "QmMember.h"

#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmText.h"

// Both start empty; the gift window and the picker set them.
QString GiftMemberNo;
QString PickedMemberNo;

namespace {

const QString FirstMemberNo = QStringLiteral("1001");

// The user code and name joined by a space, written to FOper in both the member table and the
// redemption log.
QString operatorText()
{
    return CurUserCode + u' ' + CurUserName;
}

QString nowText()
{
    return TodayStr() + u' ' + NowTimeStr();
}

// Leaves FHybh, FOper and Fdate alone, which is why an update keeps them. The sex is written as
// "女" or "男", the same text TQmMemberCard::Load tests for.
void setFields(TQmDataSet &members, const QmMemberFields &f)
{
    members.FieldByName(QStringLiteral("Fname"))->SetAsString(f.name);
    members.FieldByName(QStringLiteral("Fpym"))->SetAsString(f.py);
    members.FieldByName(QStringLiteral("Fwbm"))->SetAsString(f.wb);
    // Blank figures are stored as 0: a NULL total would swallow every later credit.
    members.FieldByName(QStringLiteral("FJe"))->SetAsCurrency(f.je);
    members.FieldByName(QStringLiteral("Fjf"))->SetAsFloat(f.jf.toDouble());
    members.FieldByName(QStringLiteral("Ftel"))->SetAsString(f.tel);
    members.FieldByName(QStringLiteral("Fadd"))->SetAsString(f.add);
    members.FieldByName(QStringLiteral("FBz"))->SetAsString(f.bz);
    members.FieldByName(QStringLiteral("FHytm"))->SetAsString(f.hytm);
    members.FieldByName(QStringLiteral("FBx"))->SetAsString(f.female ? QStringLiteral("女") : QStringLiteral("男"));
}

} // namespace

QString NextMemberNo()
{
    return NextNumberAfter(GetStringList(QStringLiteral("Select FHybh from T2_YphyGl")), FirstMemberNo);
}

bool NamesakeExists(const QString &name)
{
    return RecordExists(QStringLiteral("Select 1 from T2_YphyGl Where Fname=?"), {TextArg(name)});
}

bool NamesakeExists(const QString &name, const QString &memberNo)
{
    return RecordExists(QStringLiteral("Select 1 from T2_YphyGl Where Fname=? and FHybh<>?"),
                        {TextArg(name), TextArg(memberNo)});
}

// The number is copied because it may be replaced inside the transaction. For example, if "1005"
// is already taken and the greatest numeric number is "1009", the member is stored as "1010" and
// that is the number returned.
QString AppendMember(TQmDataSet &members, const QmMemberFields &fields)
{
    QString no = fields.no;
    PostInTransaction(members, true, [&] {
        // Checked under the write lock: two workstations may have drawn the same number.
        if (no.trimmed().isEmpty()
            || RecordExists(QStringLiteral("Select 1 from T2_YphyGl Where FHybh=?"), {TextArg(no)}))
            no = NextMemberNo();
        members.FieldByName(QStringLiteral("FHybh"))->SetAsString(no);
        setFields(members, fields);
        members.FieldByName(QStringLiteral("FOper"))->SetAsString(operatorText());
        members.FieldByName(QStringLiteral("Fdate"))->SetAsString(nowText());
    });
    return no;
}

void UpdateMember(TQmDataSet &members, const QmMemberFields &fields)
{
    PostInTransaction(members, false, [&] { setFields(members, fields); });
}

void DeleteMember(TQmDataSet &members)
{
    // A closed or empty dataset has no current member, so the call does nothing.
    if (!members.Active() || members.IsEmpty())
        return;
    // Read before the delete, because the row is gone afterwards.
    const QString no = members.FieldByName(QStringLiteral("FHybh"))->AsString();
    DeleteInTransaction(members, [&] {
        // The member's redemption rows are removed in the same transaction as the member row.
        RunSQL(QStringLiteral("Delete From T2_YphyDHLP Where FHybh=?"), {TextArg(no)});
    });
}

// Checks run in this order, so zero points with no gift chosen reports MsgNoPoints. Deduction
// against points is not compared here; RedeemGift does that.
QString RedemptionRefusal(Currency points, const QString &gift, Currency deduction)
{
    if (points.isZero())
        return MsgNoPoints;
    if (gift.trimmed().isEmpty())
        return MsgNoGift;
    if (deduction <= Currency())
        return MsgBadDeduction;
    return {};
}

Currency RedeemGift(const QmRedemption &r)
{
    // The commit comes only at the end, so any throw before it leaves the transaction uncommitted.
    QmTransaction transaction;
    const QVariantList member{TextArg(r.memberNo)};
    if (!RecordExists(QStringLiteral("Select 1 from T2_YphyGl Where FHybh=?"), member))
        throw EQmError(QStringLiteral("会员编号“%1”不存在，不能兑换").arg(r.memberNo));
    // The stored points, not the window's: a sale or a redemption elsewhere
    // may have changed them since the window read them.
    const Currency points = GetFieldCurr(QStringLiteral("Select Fjf from T2_YphyGl Where FHybh=?"), member);
    if (r.deduction <= Currency())
        throw EQmError(MsgBadDeduction);
    if (r.deduction > points)
        throw EQmError(MsgNoPoints);
    // For example, 120 stored points less a deduction of 50 leaves 70, which is logged as FSyJf
    // and returned.
    const Currency left = points - r.deduction;
    RunSQL(QStringLiteral("Insert Into T2_YphyDHLP(FDate,FHybh,Fname,FBx,FKjjf,FSyJf,FDhlp,FOper) "
                          "values(?,?,?,?,?,?,?,?)"),
           {nowText(), TextArg(r.memberNo), TextArg(r.name), TextArg(r.sex), r.deduction.toVariant(),
            left.toVariant(), TextArg(r.gift), operatorText()});
    // The subtraction runs on the column itself, rounded to four decimals, rather than writing
    // back the computed value.
    RunSQL(QStringLiteral("Update T2_YphyGl Set Fjf=ROUND(Fjf-?,4) where FHybh=?"), {r.deduction.toVariant(), member[0]});
    transaction.commit();
    return left;
}
