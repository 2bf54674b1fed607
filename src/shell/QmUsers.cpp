/*
 * Implements the user rules on the tables QmUser, QmUserLog and QmSys through the shared SQL
 * helpers. Each write runs in a QmTransaction, with any password hash made before it opens. The
 * checks that guard a write (empty table, code taken, administrator row) are made inside that
 * transaction. LoginUser switches the current-user variables before writing, because the log row
 * is written as the new user, and a scope guard puts the old ones back on failure. TQmUserLogQuery
 * reads the log newest first, each page below the smallest id read so far.
 */
#include "QmUsers.h"

#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmPassword.h"
#include "QmRowStore.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmText.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <limits>

#include <sqlite3.h>

namespace {

const QString SysTable = QStringLiteral("QmSys");
const QString LastUserKey = QStringLiteral("cnLastUserName");

QString storedPassword(const QString &code)
{
    return GetFieldStr(QStringLiteral("Select FPassword from QmUser where FUserCode=?"), {TextArg(code)});
}

bool isManagerRow(const QString &code)
{
    return GetFieldStr(QStringLiteral("Select FManager from QmUser where FUserCode=?"), {TextArg(code)})
        == QStringLiteral("T");
}

void setPassword(const QString &code, const QString &password)
{
    // Hashed before the write lock is taken: the hash takes a moment.
    const QString hash = EncodePassword(password);
    QmTransaction transaction;
    RunSQL(QStringLiteral("Update QmUser set FPassword=? where FUserCode=?"), {hash, TextArg(code)});
    transaction.commit();
}

// A user's own log rows. An empty code must not reach ClearUserLog, where it
// stands for every row.
void clearOwnLog(const QString &code)
{
    // The empty-code branch binds the empty code, so only rows whose code is empty are deleted.
    if (code.isEmpty())
        RunSQL(QStringLiteral("Delete From QmUserLog where FUserCode=?"), {TextArg(code)});
    else
        ClearUserLog(code);
}

} // namespace

bool EnsureFirstAdministrator()
{
    const QString userExists = QStringLiteral("Select 1 from QmUser");
    // The first test, without the lock, lets the usual case, a table that has users, return
    // without hashing or locking.
    if (RecordExists(userExists))
        return false;
    // The default password is read from QmSys only here, with DefaultPasswordValue as its
    // fallback.
    const QString password = GetSysStr(SysTable, QStringLiteral("Sys"), DefaultPasswordKey, DefaultPasswordValue);
    const QString hash = EncodePassword(password);
    QmTransaction transaction;
    // Tested again under the write lock: another program may be starting too.
    if (RecordExists(userExists))
        return false;
    RunSQL(QStringLiteral("Insert into QmUser (FUserCode,FUserName,FPassword,FManager) values(?,?,?,?)"),
           {AdminUserCode, QStringLiteral("管理员"), hash, QStringLiteral("T")});
    transaction.commit();
    return true;
}

QList<QmUserEntry> LoginUserList()
{
    QList<QmUserEntry> entries;
    // The text joins code and name with one blank; a null name gives the code followed by a
    // trailing blank.
    QSqlQuery q = QmExec(QStringLiteral("Select FUserCode, FUserCode || ' ' || coalesce(FUserName,'') "
                                        "from QmUser order by FUserCode"));
    while (q.next())
        entries.append({q.value(0).toString(), q.value(1).toString()});
    return entries;
}

QString LastLoginEntry()
{
    return GetSysStr(SysTable, QStringLiteral("set"), LastUserKey, CurUserCode + u' ' + CurUserName);
}

bool CheckUserPassword(const QString &code, const QString &password)
{
    return VerifyPassword(password, storedPassword(code), code);
}

QString LoginUser(const QString &code)
{
    const QString name =
        GetFieldStr(QStringLiteral("select FUserName from QmUser where FUserCode=?"), {TextArg(code)});
    const QString oldCode = CurUserCode, oldName = CurUserName;
    const bool oldAdmin = IsAdminUser;
    // The log row is written as the new user; a failed write puts the old one back.
    auto restore = qScopeGuard([&] {
        CurUserCode = oldCode;
        CurUserName = oldName;
        IsAdminUser = oldAdmin;
    });
    CurUserCode = code;
    CurUserName = name;
    // Rights follow the code AdminUserCode alone, not the FManager flag.
    IsAdminUser = code == AdminUserCode;
    QString unrecorded;
    try {
        QmTransaction transaction;
        SetSysStr(SysTable, QStringLiteral("set"), LastUserKey, code + u' ' + name);
        WriteUserLog(QStringLiteral("用户登录"));
        transaction.commit();
    } catch (const EDatabaseError &e) {
        // Only a disk refusal lets the login go on unrecorded; any other database error is
        // rethrown, and the guard restores the previous user.
        unrecorded = UnrecordedLoginMessage(e);
        if (unrecorded.isEmpty())
            throw;
        LogError(QStringLiteral("用户登录"), ErrSepPlain, e.message());
    }
    // Dismissed only after success or a disk refusal, so the new user stays current.
    restore.dismiss();
    UserLoggedIn = true;
    return unrecorded;
}

QString UnrecordedLoginMessage(const EDatabaseError &failure)
{
    QString cause, until;
    // SQLite extended result codes carry the primary code in their low 8 bits: SQLITE_IOERR_WRITE,
    // 778, masks to 10, which is SQLITE_IOERR.
    switch (failure.code() & 0xff) {
    case SQLITE_FULL:
        cause = QStringLiteral("磁盘空间已满");
        until = QStringLiteral("在腾出磁盘空间之前");
        break;
    case SQLITE_IOERR:
    case SQLITE_READONLY:
        cause = QStringLiteral("数据库文件现在不能写入（%1）").arg(failure.message());
        until = QStringLiteral("在问题解决之前");
        break;
    default:
        return {};
    }
    // What the day holds: everything reads as usual, nothing new is stored.
    return cause + QStringLiteral("，本次登录没有记录。\n") + until
        + QStringLiteral("，程序不能保存任何新的数据（单据、销售、设置），但可以照常查询库存、打印报表和复制数据。");
}

QString NextUserCode()
{
    return NextNumberAfter(GetStringList(QStringLiteral("Select FUserCode from QmUser")), QStringLiteral("1"));
}

bool UserCodeExists(const QString &code)
{
    return RecordExists(QStringLiteral("Select 1 from QmUser where FUserCode=?"), {TextArg(code.trimmed())});
}

void AddUser(const QString &code, const QString &name, const QString &memo)
{
    // The empty password's hash is made before the transaction, as in setPassword.
    const QString hash = EncodePassword(QString());
    QmTransaction transaction;
    // Tested inside the transaction, as for the first administrator. The code is trimmed here and
    // in the insert, so a padded duplicate is caught.
    if (UserCodeExists(code))
        throw EQmError(MsgCodeExists);
    // A new user never gets the administrator flag: FManager is stored empty.
    RunSQL(QStringLiteral("Insert into QmUser (FUserCode,FUserName,FPassword,FManager,FMemo) values(?,?,?,?,?)"),
           {code.trimmed(), name.trimmed(), hash, QStringLiteral(""), TextArg(memo)});
    transaction.commit();
}

void ModifyUser(const QString &code, const QString &name, const QString &memo)
{
    QmTransaction transaction;
    // Only name and remark change; the code selects the row.
    RunSQL(QStringLiteral("Update QmUser set FUserName=?, FMemo=? where FUserCode=?"),
           {name.trimmed(), TextArg(memo), TextArg(code)});
    transaction.commit();
}

void DeleteUser(const QString &code)
{
    QmTransaction transaction;
    // The administrator check, the removal of the log rows and the removal of the user are
    // committed together or not at all.
    if (isManagerRow(code))
        throw EQmError(MsgNoDeleteAdmin);
    clearOwnLog(code);
    RunSQL(QStringLiteral("Delete from QmUser where FUserCode=?"), {TextArg(code)});
    transaction.commit();
}

void ClearUserPassword(const QString &code)
{
    setPassword(code, QString());
}

QmPasswordChange ChangeUserPassword(const QString &code, const QString &current, const QString &newPassword,
                                    const QString &confirmation)
{
    // The current password is checked first, so a wrong one is reported even when the new texts
    // also differ.
    if (!CheckUserPassword(code, current))
        return QmPasswordChange::WrongCurrent;
    if (newPassword != confirmation)
        return QmPasswordChange::Mismatch;
    setPassword(code, newPassword);
    return QmPasswordChange::Changed;
}

void OpenUserRows(TQmQuery *query)
{
    const QString sql = QStringLiteral("select FUserCode,FUserName,FManager,FMemo from QmUser");
    // Non-administrators get only their own row, bound by CurUserCode.
    if (IsAdminUser)
        OpenQuery(sql + QStringLiteral(" order by FUserCode"), {}, query);
    else
        OpenQuery(sql + QStringLiteral(" where FUserCode=? order by FUserCode"), {TextArg(CurUserCode)}, query);
}

TQmUserLogQuery::TQmUserLogQuery(QObject *parent)
    : TQmQuery(parent)
{
    SetReadOnly(true);
}

// Placeholder order: the user code (only for non-administrators), then the id bound, then the row
// limit. pageParams builds them in that same order.
QString TQmUserLogQuery::pageSql() const
{
    return QStringLiteral("Select id, FUserCode || ' ' || coalesce(FUserName,'') as FUserCode, FModelName, "
                          "coalesce(FDate,'') || ' ' || coalesce(FTime,'') as FDate, FComputer, FIP from QmUserLog "
                          "where ")
        + (IsAdminUser ? QString() : QStringLiteral("FUserCode=? and "))
        + QStringLiteral("id<? Order by id Desc limit ?");
}

QVariantList TQmUserLogQuery::pageParams(qint64 below, int rows) const
{
    QVariantList params;
    if (!IsAdminUser)
        params << TextArg(CurUserCode);
    params << below << rows;
    return params;
}

void TQmUserLogQuery::OpenLog()
{
    m_more = false;
    // The greatest qint64 as the bound lets every id through, so the first page holds the newest
    // m_pageRows rows.
    OpenQuery(pageSql(), pageParams(std::numeric_limits<qint64>::max(), m_pageRows), this);
    // A full page means older rows may remain. With 500 rows per page, 500 read sets m_more and
    // 120 read clears it; an exactly full last page costs one more fetch, which adds nothing and
    // clears the flag.
    m_more = Active() && Store().rowCount() >= m_pageRows;
}

void TQmUserLogQuery::fetch(int rows)
{
    if (!CanFetchMore())
        return;
    // The oldest row read is the last one the store holds (the query order),
    // whatever the list is sorted or filtered by.
    const TQmField *id = FieldByName(QStringLiteral("id"));
    const int stored = int(Store().rowCount());
    // Example: with ids 900 down to 401 read, the next page asks for id<401.
    const qint64 below = Store().value(stored - 1, id->Index()).toLongLong();
    AppendRows(pageSql(), pageParams(below, rows));
    // FetchAll passes -1, so rows > 0 fails and no more pages are offered after it.
    m_more = rows > 0 && int(Store().rowCount()) - stored >= rows;
}

void TQmUserLogQuery::FetchMore()
{
    fetch(m_pageRows);
}

void TQmUserLogQuery::FetchAll()
{
    // SQLite reads a negative limit as none.
    fetch(-1);
}

void ClearLoginLog(bool all)
{
    QmTransaction transaction;
    // all is honoured only for the administrator; anyone else clears only his own rows.
    if (all && IsAdminUser)
        ClearUserLog(QString());
    else
        clearOwnLog(CurUserCode);
    transaction.commit();
}
