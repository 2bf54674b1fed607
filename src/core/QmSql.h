#pragma once
// The one way SQL reaches the database: SQL text with "?" placeholders plus the
// values bound to them. A value never becomes part of the SQL text.
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class EDatabaseError;
struct sqlite3;

// Prepares, binds and runs one statement on the program's connection; a failure
// raises EDatabaseError with the driver's message.
QSqlQuery QmExec(const QString &sql, const QVariantList &args = {});
// Same on a query the caller owns (its connection is used).
void QmExec(QSqlQuery &query, const QString &sql, const QVariantList &args = {});
// A text to bind where the statement always held it as a quoted text: a null
// QString (an unset variable, a NULL or missing value read back) is bound as
// the empty text, not as NULL, so it is stored and matched as "".
QVariant TextArg(const QString &text);

// The one place where an SQLite failure becomes a message. The common causes
// get the program's own words, saying what happened and what to do; SQLite's
// text is kept as the error's detail, which the error log adds to the line of
// the failure (LogError). Any other failure keeps SQLite's text as its message.
inline const QString MsgDbBusy = QStringLiteral("另一台电脑或另一个程序正在使用数据库，请稍后再试。");
inline const QString MsgDiskFull = QStringLiteral("磁盘空间已满，操作没有完成。请清理磁盘、腾出空间后再试。");
inline const QString MsgDbDamaged =
    QStringLiteral("数据库文件已损坏，或者不是本系统的数据库。请用“数据恢复”恢复一份备份。");
inline const QString MsgDiskIo =
    QStringLiteral("读写数据库文件时出错（磁盘或网络故障），操作没有完成。请检查磁盘或网络连接后再试。");
inline const QString MsgDbReadOnly =
    QStringLiteral("数据库文件只能读、不能写，操作没有完成。请检查数据库文件及其文件夹的写入权限，或磁盘是否只读。");
inline const QString MsgDbCantOpen =
    QStringLiteral("打不开数据库文件，操作没有完成。请检查数据库文件是否还在、所在的磁盘或网络是否可用，以及读写权限。");
inline const QString MsgDuplicateKey = QStringLiteral("已有编号相同的记录，不能重复保存。请换一个编号后再试。");
// extendedCode is SQLite's (extended) result code, raw its text.
EDatabaseError SqlFailure(int extendedCode, const QString &raw);
// The last failure on db.
EDatabaseError SqliteFailure(sqlite3 *db);
// A database file path that did not open: the message names the file and
// says why in the program's words where it has them.
EDatabaseError OpenFailure(const QString &path, int extendedCode, const QString &raw);

// Transactions on the one connection. SQLite cannot nest them: beginning one
// inside an open one raises. BEGIN IMMEDIATE takes the write lock at once, so a
// second program on the same file waits (busy timeout) instead of failing late.
void BeginTrans();
void CommitTrans();
void RollbackTrans();   // does nothing when no transaction is open
bool InTransaction();

// Rolls back unless commit() was called: no hand-written rollback paths.
class QmTransaction
{
public:
    enum Mode {
        Begin,      // starts a transaction; raises when one is already open
        JoinOpen,   // works inside the caller's open transaction (the caller's
                    // guard then commits or rolls back); begins one only when none is open
    };
    explicit QmTransaction(Mode mode = Begin);
    ~QmTransaction();
    void commit();

    QmTransaction(const QmTransaction &) = delete;
    QmTransaction &operator=(const QmTransaction &) = delete;

private:
    bool m_own = false;    // false: joined the caller's transaction
    bool m_done = false;
};
