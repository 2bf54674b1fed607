#pragma once
// The member's own figures as the member editor and the gift window show
// them: number, name and its codes, card code, spending total, points and
// sex, loaded from a member row the same way in both.
#include <QString>

class QColor;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class TQmDataSet;

struct TQmMemberCard
{
    QLineEdit *EdFHybh = nullptr;   // 会员编号
    QLineEdit *EdFname = nullptr;   // 姓    名
    QLineEdit *EdPy = nullptr;      // 拼 音 码
    QLineEdit *EdWb = nullptr;      // 五 笔 码
    QLineEdit *EdFJe = nullptr;     // 累计金额
    QLineEdit *EdFjf = nullptr;     // 累计积分
    QLineEdit *EdHytm = nullptr;    // 会员条码
    QRadioButton *Rb1 = nullptr;    // 男性
    QRadioButton *Rb2 = nullptr;    // 女性

    // Makes the sex buttons, Rb1 checked.
    void MakeSexButtons(QWidget *parent);
    // The edits from the current member of members ("女" checks Rb2, anything
    // else Rb1); without one every edit is emptied. The name comes before its
    // codes, so codes worked out from a typed name give way to the stored ones.
    // Answers the member's FBx.
    QString Load(const TQmDataSet *members) const;
};

// A caption before an edit, right-aligned beside it.
QLabel *MemberLabel(QWidget *parent, const QString &text, const char *name = "");
void SetTextColour(QWidget *widget, const QColor &colour);
