#pragma once
// The program's clock. Everything that needs "today" or "now" asks here, so a
// test can fix the date.
#include <QDateTime>
#include <functional>

QDateTime QmNow();
QDate QmToday();
// Replaces the clock; an empty function restores the system clock.
void SetQmClock(std::function<QDateTime()> clock);
