/*
 * Edits one user row in a small modal form. In Add mode the code is editable and confirming calls
 * AddUser; in Mod mode the code is read-only and confirming calls ModifyUser. The confirm button
 * is enabled only while code and name are not blank, and the remark is held to MemoMaxLength
 * characters as it changes. A refused add keeps the form open, and the caller reads UserCode after
 * acceptance to find the row.
 */
#include "QmUserEd.h"

#include "QmErrors.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmUsers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// The remark's limit in characters, applied to the text passed in and to every later change.
constexpr int MemoMaxLength = 30;
}

TFrmQmUserEd::TFrmQmUserEd(const QString &mode, const QString &code, const QString &name, const QString &memo,
                           QWidget *parent)
    : TFrmQmModal(parent)
    , m_adding(mode == QStringLiteral("Add"))
{
    setObjectName(QStringLiteral("FrmQmUserEd"));
    setWindowTitle(m_adding ? QStringLiteral("增加用户") : QStringLiteral("修改用户"));

    EdUserCode = new QLineEdit(code, this);
    EdUserCode->setObjectName(QStringLiteral("EdUserCode"));
    EdUserCode->setMaxLength(5);
    EdUserCode->setReadOnly(!m_adding);
    EdUsername = new QLineEdit(name, this);
    EdUsername->setObjectName(QStringLiteral("EdUsername"));
    EdUsername->setMaxLength(10);
    // The remark passed in is cut here, since limitMemo runs only on later changes.
    EdUserMemo = new QPlainTextEdit(memo.left(MemoMaxLength), this);
    EdUserMemo->setObjectName(QStringLiteral("EdUserMemo"));
    EdUserMemo->setTabChangesFocus(true);

    BtnAdd = new QPushButton(m_adding ? QStringLiteral("确认") : QStringLiteral("修改"), this);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    BtnAdd->setDefault(true);
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    const QStringList captions{QStringLiteral("代码："), QStringLiteral("姓名："), QStringLiteral("备注：")};
    const QList<QWidget *> edits{EdUserCode, EdUsername, EdUserMemo};
    for (int i = 0; i < edits.size(); ++i) {
        auto *label = new QLabel(captions[i], this);
        label->setBuddy(edits[i]);
        fields->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignTop);
        fields->addWidget(edits[i], i, 1);
    }
    EdUserMemo->setFixedHeight(60);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnAdd);
    buttons->addWidget(btncancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(16);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(320, 230);

    QmConnect(EdUserCode, &QLineEdit::textChanged, this, &TFrmQmUserEd::updateOk);
    QmConnect(EdUsername, &QLineEdit::textChanged, this, &TFrmQmUserEd::updateOk);
    QmConnect(EdUserMemo, &QPlainTextEdit::textChanged, this, &TFrmQmUserEd::limitMemo);
    QmConnect(BtnAdd, &QPushButton::clicked, this, &TFrmQmUserEd::BtnAddClick);
    QmConnect(btncancel, &QPushButton::clicked, this, [this] { reject(); });
    // Sets the first enabled state, because the connections were made after the texts were given.
    updateOk();
}

void TFrmQmUserEd::PrepareShow()
{
    EdUsername->setFocus();
}

QString TFrmQmUserEd::UserCode() const
{
    return EdUserCode->text().trimmed();
}

void TFrmQmUserEd::updateOk()
{
    // Blank-only entries count as empty, matching the trimming in AddUser.
    BtnAdd->setEnabled(!EdUserCode->text().trimmed().isEmpty() && !EdUsername->text().trimmed().isEmpty());
}

// The remark takes at most MemoMaxLength characters: what goes beyond is the
// text just typed or pasted, and it is dropped where it went in.
void TFrmQmUserEd::limitMemo()
{
    const QString text = EdUserMemo->toPlainText();
    const int excess = int(text.size()) - MemoMaxLength;
    if (excess <= 0)
        return;
    QTextCursor cursor = EdUserMemo->textCursor();
    // Example: a paste that makes 35 characters with the cursor at 20 gives excess 5, and 15 to 20
    // is removed, the text just inserted. The removal emits textChanged again; that call finds no
    // excess and returns.
    const int end = cursor.position();
    cursor.setPosition(qMax(0, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (EdUserMemo->toPlainText().size() > MemoMaxLength) {   // the cursor was not behind the new text
        QTextCursor tail(EdUserMemo->document());
        // Example: with the cursor at 3 and excess 5, only 3 characters were removed, leaving 32,
        // so everything from position 30 on is cut.
        tail.setPosition(MemoMaxLength);
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
    }
}

void TFrmQmUserEd::BtnAddClick()
{
    // Repeats updateOk's rule, so a call while code or name is blank does nothing.
    if (!BtnAdd->isEnabled())
        return;
    if (m_adding) {
        try {
            AddUser(EdUserCode->text(), EdUsername->text(), EdUserMemo->toPlainText());
        } catch (const EQmError &e) {
            ShowWarning(e.message());
            EdUserCode->selectAll();
            EdUserCode->setFocus();
            return;
        }
    } else {
        // ModifyUser's failures are not caught here; when it throws, accept is not reached.
        ModifyUser(EdUserCode->text(), EdUsername->text(), EdUserMemo->toPlainText());
    }
    accept();
}
