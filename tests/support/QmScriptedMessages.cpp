/*
 * Stands in for the message service while the object lives, recording each box in shown and
 * answering it from the scripted queue or, once the queue is empty, with the box's default button.
 */
#include "QmScriptedMessages.h"

// Installs itself and keeps the replaced service, which the destructor restores, so nested
// instances must end in reverse order.
QmScriptedMessages::QmScriptedMessages()
    : m_previous(SetMessageService(this))
{
}

QmScriptedMessages::~QmScriptedMessages()
{
    SetMessageService(m_previous);
}

QStringList QmScriptedMessages::texts() const
{
    QStringList list;
    for (const Shown &s : shown)
        list << s.text;
    return list;
}

QStringList QmScriptedMessages::texts(QmMsgKind kind) const
{
    QStringList list;
    for (const Shown &s : shown) {
        if (s.kind == kind)
            list << s.text;
    }
    return list;
}

int QmScriptedMessages::show(QmMsgKind kind, const QString &caption, const QString &text, QmMsgButtons buttons,
                             int defaultButton)
{
    // onShow runs before the answer is taken, so an answer it queues is used by this very box.
    if (onShow)
        onShow(text);
    const int code = m_answers.isEmpty() ? defaultButton : m_answers.dequeue();
    shown.append({kind, caption, text, buttons, defaultButton, code});
    return code;
}
