#pragma once
// The member editor "会员档案": adds members one after another ("Add"),
// changes the current member and steps on to the next ("Mod"), or shows the
// members one by one ("Qry"), always on the member list's own query, so the
// list shows every change at once.
#include "QmMember.h"
#include "QmMemberCard.h"
#include "QmModal.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TKipNumEdit;
class TQmQuery;

// Shows the editor in Mode ("Add", "Mod" or "Qry") on MemberQuery (the member
// list's query, at the member to change or show) and returns when it has closed.
void EditMember(const QString &Mode, TQmQuery *MemberQuery);

class TFrmHyGLEd : public TFrmQmModal, public TQmMemberCard
{
    Q_OBJECT
public:
    explicit TFrmHyGLEd(QWidget *parent = nullptr);

    // The editor's setting up for a mode, before it is shown.
    void Start(const QString &mode, TQmQuery *memberQuery);

    QWidget *Panel1;
    QLabel *LbFHybh, *LbFname, *LbPy, *LbWb, *LbFtel, *LbFadd, *LbFJe, *LbFjf, *LbHytm, *LbFBz;
    // The member card's edits, and besides them (EdFJe and EdFjf are number edits):
    QLineEdit *EdFtel;    // 联系电话
    QLineEdit *EdFadd;    // 地    址
    QPlainTextEdit *EdFBz;   // 备    注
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
    TKipNumEdit *m_je = nullptr;   // EdFJe
    TKipNumEdit *m_jf = nullptr;   // EdFjf
};
