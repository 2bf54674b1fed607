#include "QmDbMaint.h"

#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <QFile>

#include <sqlite3.h>

namespace {
// A private read-write connection to an existing database file, closed on
// every path. It never creates a missing file.
class WritableDatabase
{
public:
    explicit WritableDatabase(const QString &path)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("内存不足");
            sqlite3_close(m_db);
            throw EDatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(path, why));
        }
        sqlite3_busy_timeout(m_db, 15000);
    }
    ~WritableDatabase() { sqlite3_close_v2(m_db); }
    sqlite3 *handle() const { return m_db; }

    WritableDatabase(const WritableDatabase &) = delete;
    WritableDatabase &operator=(const WritableDatabase &) = delete;

private:
    sqlite3 *m_db = nullptr;
};
} // namespace

bool CompactDatabase(const QString &fileName)
{
    try {
        WritableDatabase db(fileName);
        QmSqliteStatement(db.handle(), QStringLiteral("VACUUM")).exec();
        return true;
    } catch (const EQmBase &e) {
        const QString module = QStringLiteral("数据优化");
        LogError(module, ErrSepComma, e.message());
        ShowWarning(QStringLiteral("模块：") + module + ErrSepComma + e.message());
        return false;
    }
}

void CompactAndRepair()
{
    CloseConnection();
    if (CompactDatabase(AppPath + QStringLiteral("Qmdb.dtd")))
        ShowInfo(QStringLiteral("修复压缩成功 "));
}

void CloseAndBackupDatabase()
{
    CloseConnection();
    BackupDatabase();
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
    for (int i = 0; i < all.size(); ++i) {
        if (groups.contains(i))
            ClearTables(all[i].tables);
    }
    transaction.commit();
}
