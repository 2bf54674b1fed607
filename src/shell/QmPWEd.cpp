/*
 * A modal dialog for changing the logged-in user's password. The constructor builds three masked
 * edits with confirm and cancel buttons, and FormCreate puts focus on the current-password edit.
 * BtnModClick passes the three texts with CurUserCode to ChangeUserPassword and acts on its
 * answer. The dialog closes with accept only when the password was changed, and cancel rejects it.
 */
#include "QmPWEd.h"

#include "QmDefine.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmUsers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmQmPWEd::TFrmQmPWEd(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmPWEd"));
    setWindowTitle(QStringLiteral("修密"));

    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(12);
    // Each edit gets its objectName, is masked and is added as a form row under its caption; the
    // lambda returns it, so the three members are set in row order.
    const auto addEdit = [&](const char *name, const QString &caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        MaskPasswordEdit(edit);
        fields->addRow(caption, edit);
        return edit;
    };
    EdPW1 = addEdit("EdPW1", QStringLiteral("原密码："));
    EdPW2 = addEdit("EdPW2", QStringLiteral("新密码："));
    EdPW3 = addEdit("EdPW3", QStringLiteral("确认新密码："));

    BtnMod = new QPushButton(QStringLiteral("确认"), this);
    BtnMod->setObjectName(QStringLiteral("BtnMod"));
    // Enter runs the confirm button, and the cancel button is kept from becoming the default when
    // it has focus.
    BtnMod->setDefault(true);
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnMod);
    buttons->addWidget(btncancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 14);
    layout->setSpacing(18);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(320, 200);

    QmConnect(BtnMod, &QPushButton::clicked, this, &TFrmQmPWEd::BtnModClick);
    QmConnect(btncancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmQmPWEd::FormCreate()
{
    TFrmQmModal::FormCreate();
    EdPW1->setFocus();
}

void TFrmQmPWEd::BtnModClick()
{
    switch (ChangeUserPassword(CurUserCode, EdPW1->text(), EdPW2->text(), EdPW3->text())) {
    // Both refusals return without closing, so the typed texts stay there for correction.
    case QmPasswordChange::WrongCurrent:
        ShowWarning(QStringLiteral("当前密码不正确！"));
        return;
    case QmPasswordChange::Mismatch:
        ShowWarning(QStringLiteral("新的密码和确认密码不一致！"));
        return;
    case QmPasswordChange::Changed:
        ShowInfo(QStringLiteral("修改密码成功！"));
        accept();
        return;
    }
}

void MaskPasswordEdit(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of '*', the mask character each masked edit shows.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void ShowPasswordEdit(QWidget *owner)
{
    TFrmQmModal::Create<TFrmQmPWEd>(owner)->ShowAndFree();
}
