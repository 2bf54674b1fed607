#pragma once
// Changes the logged-in user's own password, whichever user row is current in
// the window that opened it.
#include "QmModal.h"

class QLineEdit;
class QPushButton;

class TFrmQmPWEd : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmPWEd(QWidget *parent = nullptr);

    QLineEdit *EdPW1;         // "原密码："
    QLineEdit *EdPW2;         // "新密码："
    QLineEdit *EdPW3;         // "确认新密码："
    QPushButton *BtnMod;      // "确认"
    QPushButton *btncancel;   // "取消"

    void BtnModClick();

protected:
    void FormCreate() override;
};

// A password edit: what is typed shows as "*".
void MaskPasswordEdit(QLineEdit *edit);

// Opens the dialog for the logged-in user, owned by owner.
void ShowPasswordEdit(QWidget *owner);
