#pragma once
// Adds a user or changes a user's name and remark. The change is written when
// the user confirms; a refused one (a code already taken) keeps the dialog open
// with what was typed.
#include "QmModal.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrmQmUserEd : public TFrmQmModal
{
    Q_OBJECT
public:
    // mode "Add": a new user under the proposed code; "Mod": the user code with
    // the name and remark given.
    TFrmQmUserEd(const QString &mode, const QString &code, const QString &name = {}, const QString &memo = {},
                 QWidget *parent = nullptr);

    QLineEdit *EdUserCode;
    QLineEdit *EdUsername;
    QPlainTextEdit *EdUserMemo;
    QPushButton *BtnAdd;      // "确认" / "修改"
    QPushButton *btncancel;   // "取消"

    void BtnAddClick();
    // The code written by the last confirm.
    QString UserCode() const;

protected:
    void PrepareShow() override;

private:
    void updateOk();
    void limitMemo();
    bool m_adding;
};
