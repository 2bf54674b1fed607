#pragma once
// The twelve dictionary tables (product categories, units, suppliers, quality
// states...): all with the columns FCode (the entry's number), FDesc (its
// name), FPY and FWB (the name's pinyin and wubi codes) and FEC (a code the
// user picks). Here is what the dictionary window and the picker do to them,
// without widgets.
#include <QString>
#include <QStringList>

class TQmDataSet;

// The tab captions of DictTableNames, index by index.
const QStringList &DictTableCaptions();

// The table name as DictTableNames spells it. A caller's table name is joined
// into SQL text, so anything else raises EQmError.
const QString &CheckDictTableName(const QString &table);

// The code a new entry is offered: the largest FCode + 1, or 1 for a table
// without rows.
int NextDictCode(const QString &table);

// The five columns of one entry, as the entry dialog shows them.
struct TQmDictEntry
{
    QString code;
    QString desc;
    QString py;
    QString wb;
    QString ec;
};

// The current record's columns as text.
TQmDictEntry ReadDictEntry(const TQmDataSet *dataSet);
// Appends a record with the entry's columns and posts it.
void AppendDictEntry(TQmDataSet *dataSet, const TQmDictEntry &entry);
// Puts the current record into edit state, sets the columns and posts it (the
// code may change too).
void ModifyDictEntry(TQmDataSet *dataSet, const TQmDictEntry &entry);
