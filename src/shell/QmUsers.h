#pragma once
// The user rules, without widgets: the first administrator, the login list, the
// password check and the login itself, the administrator's changes to the user
// table and the login log. Every write runs in one transaction; database
// failures reach the caller as exceptions.
#include "QmDataSet.h"
#include "QmErrors.h"

#include <QList>
#include <QString>
#include <algorithm>


// The built-in administrator; only this code gets the administrator's rights.
inline const QString AdminUserCode = QStringLiteral("1001");
// The setting (QmSys, FType "Sys") that holds the administrator's first password.
inline const QString DefaultPasswordKey = QStringLiteral("cnDefaultPassword");
inline const QString DefaultPasswordValue = QStringLiteral("888");

// The user rule's own messages.
inline const QString MsgCodeExists = QStringLiteral("用户代码已存在，请重新输入");
inline const QString MsgNoDeleteAdmin = QStringLiteral("不允许删除管理员！");

// One entry of the login's user list: the code it stands for and the text shown.
struct QmUserEntry
{
    QString code;
    QString text;   // code, a blank, name
};

// When the user table is empty, creates 1001 管理员 as administrator ("T") with
// the password of the setting cnDefaultPassword (read only then). Answers true
// when it created him.
bool EnsureFirstAdministrator();
// Every user, ordered by code.
QList<QmUserEntry> LoginUserList();
// The entry of the last login (setting cnLastUserName); before any login it is a
// single blank, which a first run stores.
QString LastLoginEntry();
// True when password is the stored password of code. An unknown code, and a
// stored text that is not one of our hashes, match nothing.
bool CheckUserPassword(const QString &code, const QString &password);
// Makes code the current user for the run: CurUserCode, CurUserName,
// IsAdminUser, UserLoggedIn, and records it in one transaction: the setting
// cnLastUserName and the log row "用户登录". When the disk refuses that
// record (full, read-only, failing) the login holds all the same, unrecorded
// (logged in the error log), so that the stock can still be looked up and the
// data copied away: the answer is then the warning for the user, else empty.
// Any other failure leaves the variables and the database as they were.
QString LoginUser(const QString &code);
// The warning for a login whose record failed so: the disk refused the write
// (full, read-only, failing). Empty for any other failure, which stops the login.
QString UnrecordedLoginMessage(const EDatabaseError &failure);

// The proposal for a new user's code: the greatest code made of digits only,
// taken as a number, plus 1 ("1" when there is none).
QString NextUserCode();
bool UserCodeExists(const QString &code);
// Adds a user with the empty password; EQmError(MsgCodeExists) when the code is
// taken. Code and name are stored without surrounding blanks.
void AddUser(const QString &code, const QString &name, const QString &memo);
void ModifyUser(const QString &code, const QString &name, const QString &memo);
// Removes a user and his log rows together; EQmError(MsgNoDeleteAdmin) for an
// administrator row ("T").
void DeleteUser(const QString &code);
// Sets code's password to the empty password.
void ClearUserPassword(const QString &code);

enum class QmPasswordChange { Changed, WrongCurrent, Mismatch };
// Changes code's password when current is right and the two new texts agree.
QmPasswordChange ChangeUserPassword(const QString &code, const QString &current, const QString &newPassword,
                                    const QString &confirmation);

// The user rows the current user may see (all for the administrator, else his
// own), ordered by code: FUserCode, FUserName, FManager, FMemo.
void OpenUserRows(TQmQuery *query);
// The login log the current user may see (all for the administrator, else his
// own), newest first: id, FUserCode ("code name"), FModelName, FDate ("date
// time"), FComputer, FIP. A log grows by some 700 rows a day, so it is read in
// pages: the newest at opening, older ones as they are asked for. Each page
// goes on below the oldest row read so far, so rows logged meanwhile (every
// dialog opened logs one) neither repeat a row nor push one out. Read-only.
class TQmUserLogQuery : public TQmQuery
{
    Q_OBJECT
public:
    static constexpr int DefaultPageRows = 500;
    explicit TQmUserLogQuery(QObject *parent = nullptr);

    int PageRows() const { return m_pageRows; }
    void SetPageRows(int rows) { m_pageRows = std::max(rows, 1); }
    // Reads the first page (anew when open).
    void OpenLog();
    // Older rows are left to read.
    bool CanFetchMore() const { return Active() && m_more; }
    // Reads the next page after the rows read; FetchAll every row left.
    void FetchMore();
    void FetchAll();

private:
    QString pageSql() const;
    QVariantList pageParams(qint64 below, int rows) const;
    void fetch(int rows);

    int m_pageRows = DefaultPageRows;
    bool m_more = false;
};
// Deletes the current user's own log rows, or with all (the administrator's
// "全清") every row. Anybody else's "全清" is his own rows: the rows his log shows.
void ClearLoginLog(bool all);
