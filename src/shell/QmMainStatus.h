#pragma once
// What the main window's status bar shows: the clock text, and the reminder of
// bills not yet posted with today's counter-sale takings.
#include "Currency.h"

#include <QDateTime>
#include <QString>
#include <array>

// "YYYY年MM月DD日 HH:NN:SS".
QString ClockText(const QDateTime &now);

// Unposted bills per kind, in the order the reminder names them: purchase
// receipts, initial stock, loss reports, stock counts, stock splits, price changes.
using QmUnpostedCounts = std::array<int, 6>;

// "入库单3条未审核  " for each kind with unposted bills, then "今日金额:" and the
// takings when there are any; empty when there is nothing to say.
QString ReminderText(const QmUnpostedCounts &unposted, Currency todaySales);

// Reads the counts and today's takings from the database; a failing statement raises.
QString ReadReminders();
