#pragma once
// A message service for tests: installs itself for its lifetime, records every
// box that would have been shown and answers from a queue of scripted codes
// (the box's default button once the queue is empty).
#include "QmMessages.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

class QmScriptedMessages : public QmMessageService
{
public:
    struct Shown
    {
        QmMsgKind kind;
        QString caption;
        QString text;
        QmMsgButtons buttons;
        int defaultButton;
        int answer;
    };

    QmScriptedMessages();
    ~QmScriptedMessages() override;

    // Queues the answer of the next box (IdOk, IdCancel, IdYes, IdNo).
    void answer(int code) { m_answers.enqueue(code); }
    int pendingAnswers() const { return int(m_answers.size()); }
    // The texts shown so far, in order.
    QStringList texts() const;
    // The texts of the boxes of one kind.
    QStringList texts(QmMsgKind kind) const;

    QList<Shown> shown;
    // Runs as each box shows, before it is answered (another workstation
    // letting go of the database while a question is open).
    std::function<void(const QString &text)> onShow;

    int show(QmMsgKind kind, const QString &caption, const QString &text, QmMsgButtons buttons,
             int defaultButton) override;
    // Counted, not sounded.
    void beep() override { ++beeps; }
    int beeps = 0;

    QmScriptedMessages(const QmScriptedMessages &) = delete;
    QmScriptedMessages &operator=(const QmScriptedMessages &) = delete;

private:
    QQueue<int> m_answers;
    QmMessageService *m_previous = nullptr;
};
