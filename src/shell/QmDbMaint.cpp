/*
 * Compacts the database file and empties chosen groups of business tables. CompactDatabase does
 * its checking, pruning and VACUUM inside a RunInBackground job that only fills locals, then logs
 * and answers from those locals after the job has returned. CompactAndRepair and
 * CloseAndBackupDatabase close the program's own connection first and send any damage found to
 * OfferDatabaseRestore. ClearGroups is the fixed list of groups, and ClearTableGroups empties the
 * chosen ones under one QmTransaction.
 */
#include "QmDbMaint.h"

#include "QmBillMaster.h"
#include "QmClock.h"
#include "QmDbFunc.h"
#include "QmDbRescue.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

QmCompaction CompactDatabase(const QString &fileName, std::optional<QmDbProblem> *problem, int *removedLines)
{
    // The job writes these and they are read only after RunInBackground returns. Damage found and
    // a thrown failure are kept apart, so the first answers Damaged and the second Failed.
    std::optional<QmDbProblem> found;
    QString failure, detail;
    // Taken once, before the job starts, and handed to RemoveAbandonedLines.
    const QDate today = QmToday();
    int removed = 0;
    RunInBackground(QStringLiteral("正在压缩与修复数据库,请稍候..."), [&](std::atomic<int> &) {
        try {
            // A problem found ends the job before it opens a connection of its own, so a damaged
            // file is neither pruned nor vacuumed.
            found = ProblemOfDatabaseFile(fileName, true, QmSqliteConnection::ReadWrite);
            if (found)
                return;
            QmSqliteConnection db(fileName, QmSqliteConnection::ReadWrite);
            // Pruning comes before VACUUM, so the same rewrite gives back the pages the removed
            // lines held.
            removed = RemoveAbandonedLines(db.handle(), today);
            QmSqliteStatement(db.handle(), QStringLiteral("VACUUM")).exec();
        } catch (const EDatabaseError &e) {
            failure = e.message();
            detail = e.detail();
        } catch (const EQmBase &e) {
            failure = e.message();
        } catch (...) {
            failure = QStringLiteral("未知错误");
        }
    });
    // Damage is logged here but not shown, so the caller decides how to tell the user. problem is
    // filled only when a pointer was given.
    if (found) {
        LogError(QStringLiteral("数据优化"), ErrSepComma, WithDetail(found->text(), found->detail));
        if (problem)
            *problem = found;
        return QmCompaction::Damaged;
    }
    if (!failure.isEmpty()) {
        const QString module = QStringLiteral("数据优化");
        LogError(module, ErrSepComma, WithDetail(failure, detail));
        ShowWarning(QStringLiteral("模块：") + module + ErrSepComma + failure);
        return QmCompaction::Failed;
    }
    // removedLines is written only on success. After Damaged or Failed it keeps whatever the
    // caller put there.
    if (removedLines)
        *removedLines = removed;
    return QmCompaction::Compacted;
}

void CompactAndRepair(QWidget *parent)
{
    CloseConnection();
    std::optional<QmDbProblem> problem;
    int removed = 0;
    switch (CompactDatabase(AppPath + QStringLiteral("Qmdb.dtd"), &problem, &removed)) {
    case QmCompaction::Compacted:
        ShowInfo(QStringLiteral("修复压缩成功 ") + AbandonedLinesText(removed));
        break;
    case QmCompaction::Damaged:
        // problem is always set here, because CompactDatabase answers Damaged only after copying
        // what it found into the pointer it was given.
        OfferDatabaseRestore(*problem, QmRescueMoment::Running, parent);
        break;
    // Nothing more to say: CompactDatabase has already logged the failure and shown the warning.
    case QmCompaction::Failed:
        break;
    }
}

QString AbandonedLinesText(int removed)
{
    // Zero adds nothing to the success message. A count of 3, for example, adds a new line
    // carrying the number 3.
    if (removed == 0)
        return {};
    return QStringLiteral("\n已清除未保存单据遗留的明细 %1 行（这些单据开始于前天或更早）。").arg(removed);
}

void CloseAndBackupDatabase(QWidget *parent)
{
    CloseConnection();
    if (const std::optional<QmDbProblem> problem = BackupDatabase())
        OfferDatabaseRestore(*problem, QmRescueMoment::Running, parent);
}

const QList<QmClearGroup> &ClearGroups()
{
    // Built on first use: DictTableNames is another unit's constant.
    static const QList<QmClearGroup> groups = {
        {"CheckBox1", "采购入库单相应数据", {"T2_Cgrkd", "T2_CgrkdMx"}},
        {"CheckBox2", "零售出库单相应数据", {"T2_YpLsCk", "T2_YpLsCkMx"}},
        {"CheckBox3", "库存初装单相应数据", {"T2_Czd", "T2_CzdMx"}},
        {"CheckBox4", "商品调价单相应数据", {"T2_YpDj", "T2_YpDjMx"}},
        {"CheckBox5", "商品拆零单相应数据", {"T2_YpCl", "T2_YpClMx"}},
        {"CheckBox6", "库存盘点单相应数据", {"T2_YpPd", "T2_YpPdMx"}},
        {"CheckBox7", "库存报损单相应数据", {"T2_YpBs", "T2_YpBsMx"}},
        {"CheckBox8", "会员档案相关数据", {"T2_YphyGl", "T2_YphyDHLP"}},
        {"CheckBox9", "缺药登记相关数据", {"T3_YpQyDj"}},
        {"CheckBox10", "商品库存相关数据", {"T3_Spk"}},
        {"CheckBox11", "系统日志相关数据", {"QmUserLog"}},
        {"CheckBox12", "参数设置相关数据", {}},
        {"CheckBox13", "数据字典相关数据", DictTableNames},
        {"CheckBox14", "商品资料参考库", {"QmSpjk"}},
    };
    return groups;
}

void ClearTableGroups(const QList<int> &groups)
{
    const QList<QmClearGroup> &all = ClearGroups();
    QmTransaction transaction;
    // Indexes outside the list, and repeated ones, change nothing. The loop walks the list once
    // and only asks whether each index was chosen.
    for (int i = 0; i < all.size(); ++i) {
        if (groups.contains(i))
            ClearTables(all[i].tables);
    }
    transaction.commit();
}
