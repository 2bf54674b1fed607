#pragma once
// The member register without windows: member numbers, the namesake check,
// adding, changing and deleting a member through the member list's dataset,
// and redeeming points for a gift. Every write runs in one transaction;
// failures reach the caller as exceptions and leave the tables as they were.
//
// The counter sale picks a member through ShowHyXz (QmHyXz.h) and reads
// PickedMemberNo afterwards; it credits the member in its own save
// (QmSaleSave.h).
#include "Currency.h"

#include <QString>

class TQmDataSet;

// The member the gift window works on; ShowHyDhlp sets it before the window opens.
extern QString GiftMemberNo;
// The member the picker returns: set when a member is confirmed, left as it
// was when the picker is left without one.
extern QString PickedMemberNo;

// The register's own messages.
inline const QString MsgMemberNameEmpty = QStringLiteral("会员名称不能为空!");
inline const QString MsgNamesakeAdd = QStringLiteral("存在姓名相同的会员，是否添加？");
inline const QString MsgNamesakeMod = QStringLiteral("修改后存在姓名相同的会员，是否修改？");
inline const QString MsgDeleteMember = QStringLiteral("确认删除?");
inline const QString MsgNoPoints = QStringLiteral("积分不够, 不能兑换！");
inline const QString MsgNoGift = QStringLiteral("请选择礼品种类！");
inline const QString MsgBadDeduction = QStringLiteral("扣减积分不正确！");

// The number the next member gets: the greatest member number made of digits
// only, by value, plus one; "1001" while there is none.
QString NextMemberNo();

// Whether a member has this name (letter case ignored, as the column compares).
bool NamesakeExists(const QString &name);
// The same among the members other than the one numbered memberNo.
bool NamesakeExists(const QString &name, const QString &memberNo);

// What the member editor writes.
struct QmMemberFields
{
    QString no;       // FHybh, decimal text
    QString name;     // Fname, as typed
    QString py;       // Fpym
    QString wb;       // Fwbm
    Currency je;      // FJe
    Currency jf;      // Fjf
    QString tel;      // Ftel
    QString add;      // Fadd
    QString bz;       // FBz
    QString hytm;     // FHytm
    bool female = false;   // FBx "女", else "男"
};

// Appends the member to members (the member list's query of T2_YphyGl) and
// stamps FOper with the current user and Fdate with now. A number another
// workstation has taken since it was drawn gives way to the next free one.
// Answers the number stored. On a failure the dataset keeps no pending row.
QString AppendMember(TQmDataSet &members, const QmMemberFields &fields);
// Writes fields into the current member of members; his number, operator and
// registration time stay.
void UpdateMember(TQmDataSet &members, const QmMemberFields &fields);
// Deletes the current member of members together with his redemptions.
void DeleteMember(TQmDataSet &members);

// Why a redemption cannot be made from the window's figures (the message to
// show), or empty when it can: no points, no gift chosen, nothing deducted.
QString RedemptionRefusal(Currency points, const QString &gift, Currency deduction);

struct QmRedemption
{
    QString memberNo;
    QString name;       // as the window shows it
    QString sex;        // FBx of the member row
    QString gift;
    Currency deduction;
};

// Logs the redemption in T2_YphyDHLP and lowers the member's points by the
// deduction, together. The points left are worked out from the stored points;
// a member who no longer exists or no longer has the points is refused
// (EQmError). Answers the points left.
Currency RedeemGift(const QmRedemption &redemption);
