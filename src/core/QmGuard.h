#pragma once
// The boundary between our code and Qt's. Qt is built without exception
// support here, so an exception must never unwind through a Qt frame: every
// slot, event handler and connected lambda that can raise runs its body through
// QmGuarded, which shows the failure in the default error box and lets the
// program go on. QmApplication::notify stays only as the last resort.
#include "QmApplication.h"

#include <QObject>
#include <tuple>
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
// Calls f with the first N of args.
template <std::size_t N, typename F, typename... Args>
void invokeFirst(F &f, Args &&...args)
{
    auto all = std::forward_as_tuple(std::forward<Args>(args)...);
    [&]<std::size_t... I>(std::index_sequence<I...>) { f(std::get<I>(std::move(all))...); }(
        std::make_index_sequence<N>{});
}

template <std::size_t N, typename F, typename Tuple>
struct InvocableWithFirst;
template <std::size_t N, typename F, typename... Args>
struct InvocableWithFirst<N, F, std::tuple<Args...>>
{
    template <std::size_t... I>
    static constexpr bool test(std::index_sequence<I...>)
    {
        return std::is_invocable_v<F &, std::tuple_element_t<I, std::tuple<Args...>>...>;
    }
    static constexpr bool value = test(std::make_index_sequence<N>{});
};

// Calls f with as many of the leading signal arguments as it takes, as Qt does
// for a plain connected functor.
template <std::size_t N, typename F, typename... Args>
void invokeLeading(F &f, Args &&...args)
{
    if constexpr (InvocableWithFirst<N, F, std::tuple<Args &&...>>::value)
        invokeFirst<N>(f, std::forward<Args>(args)...);
    else {
        static_assert(N > 0, "the slot takes none of the signal's arguments");
        if constexpr (N > 0)
            invokeLeading<N - 1>(f, std::forward<Args>(args)...);
    }
}
} // namespace QmGuardDetail

// QObject::connect for a functor, with the functor's body guarded. Like a plain
// connected lambda, the functor takes the signal's leading arguments it wants.
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection QmConnect(const Sender *sender, Signal signal, const QObject *context, F &&slot,
                                  Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [fn = std::forward<F>(slot)](auto &&...args) mutable {
            QmGuarded([&] {
                QmGuardDetail::invokeLeading<sizeof...(args)>(fn, std::forward<decltype(args)>(args)...);
            });
        },
        type);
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
