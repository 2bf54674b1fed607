#pragma once
// The key-value store of settings, company data, the last login name and the
// bill-number counters (table QmSys; the help pages use the same functions on
// QmHelp). A row is the pair (FCode, FType) with its value as text. Reading a
// missing key stores the caller's default, so the table fills itself on first use.
// Each write tests and writes its key in one transaction (the caller's when one
// is open). The table must be one of the shipped database's (EQmError otherwise).
#include <QList>
#include <QPair>
#include <QString>
#include <variant>

// True only for the stored text "True"; a missing key stores the default.
bool GetSysBool(const QString &table, const QString &type, const QString &code, bool defaultValue);
// The stored text as an integer (EConvertError when it is not a whole number);
// a missing key stores the default.
int GetSysInt(const QString &table, const QString &type, const QString &code, int defaultValue);
// The stored text ("" for a row without value). A missing key stores the
// default, or a row without value when the default is empty.
QString GetSysStr(const QString &table, const QString &type, const QString &code,
                  const QString &defaultValue = {});
// Update the key's row, or insert it when missing.
void SetSysBool(const QString &table, const QString &type, const QString &code, bool value);
void SetSysInt(const QString &table, const QString &type, const QString &code, int value);
void SetSysStr(const QString &table, const QString &type, const QString &code, const QString &value);

// A value to store: a Boolean ("True"/"False"), an integer (decimal text) or a text.
using QmSysValue = std::variant<bool, int, QString>;
using QmSysValues = QList<QPair<QString, QmSysValue>>;   // (key, value) in storing order
// Stores every key's value in one transaction (the caller's when one is
// open): a failure stores none of them.
void SetSysValues(const QString &table, const QString &type, const QmSysValues &values);

// Draws the next number of a bill kind: prefix (two characters) + today
// "YYYYMMDD" + a serial of at least four digits that starts at 0001 each day.
// The counter is the QmSys key table + "_Billno" (letter case as given). On a
// new day the serial continues after the highest number of the day already in
// the bill table. A number some bill of the table already has is never
// handed out: a counter behind the stored bills (an older database restored)
// goes on after the highest number of the day. Counter read and write happen
// in one transaction (the caller's when one is open), so two programs on one
// file never draw the same number. keyField is accepted for the callers' sake
// and not used.
QString NewBillNo(const QString &table, const QString &keyField, const QString &prefix);
