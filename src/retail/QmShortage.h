#pragma once
// The shortage register T3_YpQyDj: one row per product with the quantity
// customers asked for and the pharmacy could not serve, added up over every
// registration, so that purchasing knows what to order. Plain logic; the
// quantity dialog supplies the product and the quantity.
#include <QString>

// The module text of the register's error-log lines (the dialog's caption).
inline const QString ShortageModule = QStringLiteral("缺药登记");

// Adds quantity, rounded to four decimals as money is, to the product's row,
// inserting the row at the product's first registration, in one transaction.
// The quantity is taken as it is (0 and negative quantities too). A product id
// that is empty, not a whole number or no longer in the catalogue is refused
// (EQmError) before anything is written; any failure raises after rolling back.
void WriteShortage(const QString &productId, double quantity);

// WriteShortage, then "登记成功！"; a failure gives one error-log line and the
// failed-save warning instead and leaves the register as it was. Answers
// whether the quantity was registered.
bool RegisterShortage(const QString &productId, double quantity);
