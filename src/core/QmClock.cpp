/*
 * Gives the current date and time from a replaceable function, falling back to the system clock
 * while none is set.
 */
#include "QmClock.h"

namespace {
std::function<QDateTime()> &clockFn()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime QmNow()
{
    return clockFn() ? clockFn()() : QDateTime::currentDateTime();
}

QDate QmToday()
{
    return QmNow().date();
}

void SetQmClock(std::function<QDateTime()> clock)
{
    clockFn() = std::move(clock);
}
