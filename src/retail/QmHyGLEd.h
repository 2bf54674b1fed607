#pragma once
// The member editor "会员档案": adds members one after another ("Add"),
// changes the current member and steps on to the next ("Mod"), or shows the
// members one by one ("Qry"), always on the member list's own query, so the
// list shows every change at once.
#include "QmMember.h"
#include "QmModal.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TKipNumEdit;
class TQmQuery;

// Shows the editor in Mode ("Add", "Mod" or "Qry") on MemberQuery (the member
// list's query, at the member to change or show) and returns when it has closed.
void EditMember(const QString &Mode, TQmQuery *MemberQuery);

class TFrmHyGLEd : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmHyGLEd(QWidget *parent = nullptr);

    // The editor's setting up for a mode, before it is shown.
    void Start(const QString &mode, TQmQuery *memberQuery);

    QWidget *Panel1;
    QLabel *LbFHybh, *LbFname, *LbPy, *LbWb, *LbFtel, *LbFadd, *LbFJe, *LbFjf, *LbHytm, *LbFBz, *LbBx;
    QLineEdit *EdFHybh;   // 会员编号
    QLineEdit *EdFname;   // 姓    名
    QLineEdit *EdPy;      // 拼 音 码
    QLineEdit *EdWb;      // 五 笔 码
    QLineEdit *EdFtel;    // 联系电话
    QLineEdit *EdFadd;    // 地    址
    TKipNumEdit *EdFJe;   // 累计金额
    TKipNumEdit *EdFjf;   // 累计积分
    QLineEdit *EdHytm;    // 会员条码
    QPlainTextEdit *EdFBz;   // 备    注
    QRadioButton *Rb1;    // 男性
    QRadioButton *Rb2;    // 女性
    QLabel *Lbhint;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

    QString Mode() const { return m_mode; }

    void ClearMemberPanel();
    void LoadMember();
    void BtnOkClick();

protected:
    void PrepareShow() override;
    bool FormKeyPress(QKeyEvent *event) override;

private:
    void nameChanged(const QString &text);
    bool requireName();
    QmMemberFields panelFields() const;
    void startNext();

    QString m_mode;
    TQmQuery *m_query = nullptr;
};
