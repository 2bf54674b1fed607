/*
 * Edits dictionary entries through a TQmDataSet, by the column names FCode, FDesc, FPY, FWB and
 * FEC. SQL is built only from a name CheckDictTableName returned from DictTableNames. Appending
 * and modifying share setColumns, so both write the same five columns.
 */
#include "QmDictionary.h"

#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"

namespace {
void setColumns(TQmDataSet *dataSet, const TQmDictEntry &entry)
{
    dataSet->FieldByName(QStringLiteral("FCode"))->SetAsString(entry.code);
    dataSet->FieldByName(QStringLiteral("FDesc"))->SetAsString(entry.desc);
    dataSet->FieldByName(QStringLiteral("FPY"))->SetAsString(entry.py);
    dataSet->FieldByName(QStringLiteral("FWB"))->SetAsString(entry.wb);
    dataSet->FieldByName(QStringLiteral("FEC"))->SetAsString(entry.ec);
}
} // namespace

const QStringList &DictTableCaptions()
{
    static const QStringList captions = {"药品分类", "药理分类", "货位",     "剂型",     "计量单位", "批准文号",
                                         "供应商",   "生产企业", "报损原因", "结算方式", "礼品兑换", "质量状况"};
    return captions;
}

const QString &CheckDictTableName(const QString &table)
{
    // The match ignores case, and the returned reference keeps the spelling in DictTableNames, not
    // the caller's.
    for (const QString &name : DictTableNames) {
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return name;
    }
    throw EQmError(QStringLiteral("“%1”不是数据字典表").arg(table));
}

int NextDictCode(const QString &table)
{
    const QString name = CheckDictTableName(table);
    // Max over no rows is NULL in SQL, so an empty table is answered before Max is asked.
    if (!RecordExists(QStringLiteral("select 1 from ") + name))
        return 1;
    return GetFieldInt(QStringLiteral("Select Max(FCode) from ") + name + u' ') + 1;
}

TQmDictEntry ReadDictEntry(const TQmDataSet *dataSet)
{
    return {dataSet->FieldByName(QStringLiteral("FCode"))->AsString(),
            dataSet->FieldByName(QStringLiteral("FDesc"))->AsString(),
            dataSet->FieldByName(QStringLiteral("FPY"))->AsString(),
            dataSet->FieldByName(QStringLiteral("FWB"))->AsString(),
            dataSet->FieldByName(QStringLiteral("FEC"))->AsString()};
}

void AppendDictEntry(TQmDataSet *dataSet, const TQmDictEntry &entry)
{
    // The columns are set between Append and Post, so they go into the new record.
    dataSet->Append();
    setColumns(dataSet, entry);
    dataSet->Post();
}

void ModifyDictEntry(TQmDataSet *dataSet, const TQmDictEntry &entry)
{
    // Edit acts on the current record, so the caller must position the data set on the entry
    // first.
    dataSet->Edit();
    setColumns(dataSet, entry);
    dataSet->Post();
}
