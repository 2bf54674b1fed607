#pragma once
// The boundary between our code and Qt's. Qt is built without exception
// support here, so an exception must never unwind through a Qt frame: every
// slot, event handler and connected lambda that can raise runs its body through
// QmGuarded, which shows the failure in the default error box and lets the
// program go on. QmApplication::notify stays only as the last resort.
#include "QmApplication.h"

#include <QObject>
#include <type_traits>
#include <utility>

// Runs body; an escaping exception is shown by the default error box. Answers
// true when the body ran to its end.
template <typename F>
bool QmGuarded(F &&body) noexcept
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

namespace QmGuardDetail {
// A connected functor with its body guarded. It can be called with exactly the
// argument lists the slot can, so that Qt hands it as many of the signal's
// leading arguments as the slot takes, as for a plain connected lambda, and
// never a signal's private tag: a queued signal such as QThread::finished
// carries none to hand.
template <typename F>
struct GuardedSlot
{
    F fn;
    template <typename... Args>
        requires std::is_invocable_v<F &, Args &&...>
    void operator()(Args &&...args)
    {
        QmGuarded([&] { fn(std::forward<Args>(args)...); });
    }
};
} // namespace QmGuardDetail

// QObject::connect for a functor, with the functor's body guarded. Like a plain
// connected lambda, the functor takes the signal's leading arguments it wants.
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection QmConnect(const Sender *sender, Signal signal, const QObject *context, F &&slot,
                                  Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(sender, signal, context,
                            QmGuardDetail::GuardedSlot<std::decay_t<F>>{std::forward<F>(slot)}, type);
}

// The same for a member function of the receiver (the SlotName pattern).
template <typename Sender, typename Signal, typename Receiver, typename Base, typename R, typename... A>
QMetaObject::Connection QmConnect(const Sender *sender, Signal signal, Receiver *receiver, R (Base::*method)(A...),
                                  Qt::ConnectionType type = Qt::AutoConnection)
{
    return QmConnect(
        sender, signal, receiver, [receiver, method](A... args) { (receiver->*method)(std::forward<A>(args)...); },
        type);
}
