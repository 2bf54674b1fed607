#include "QmDmMain.h"

#include "QmApplication.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmSchema.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

TFrmQmDmMain *FrmQmDmMain = nullptr;

TFrmQmDmMain::TFrmQmDmMain(QObject *parent, FailureReport report)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FrmQmDmMain"));
    if (!FrmQmDmMain)
        FrmQmDmMain = this;
    if (Connected())
        Disconnect();
    try {
        Connect();
    } catch (const EDatabaseFault &e) {
        m_failure = QmConnectFailure{e.message(), e.problem()};
    } catch (...) {
        LogCurrentDatabaseFailure();
        m_failure = QmConnectFailure{CurrentExceptionMessage(), std::nullopt};
    }
    // Reported, and start-up goes on; each later access fails where it happens.
    if (m_failure && report == ShowFailure)
        ShowDefaultError(m_failure->message);
}

TFrmQmDmMain::~TFrmQmDmMain()
{
    if (FrmQmDmMain == this) {
        // Rows that waited for another workstation's lock are written now.
        try {
            FlushUserLog(true);
        } catch (...) {
        }
    }
    Disconnect();
    if (QSqlDatabase::contains(ConnectionName))
        QSqlDatabase::removeDatabase(ConnectionName);
    if (FrmQmDmMain == this)
        FrmQmDmMain = nullptr;
}

QString TFrmQmDmMain::DatabaseFile() const
{
    return AppPath + QStringLiteral("Qmdb.dtd");
}

void TFrmQmDmMain::Connect()
{
    const QString file = DatabaseFile();
    if (const auto problem = ProblemOfFileOnDisk(file))
        throw EDatabaseFault(*problem);

    QSqlDatabase db = QSqlDatabase::contains(ConnectionName)
                          ? QSqlDatabase::database(ConnectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    if (db.isOpen())
        return;
    // mode=rw: SQLite must never create a missing file in our place.
    QUrl url = QUrl::fromLocalFile(file);
    url.setScheme(QStringLiteral("file"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=") + QString::number(BusyTimeoutMs));
    if (!db.open())
        throw OpenFailure(file, db.lastError().nativeErrorCode().toInt(), db.lastError().text());
    try {
        checkOpened(db, file);
    } catch (...) {
        ClearStatementCache();
        db.close();
        throw;
    }
}

void TFrmQmDmMain::checkOpened(QSqlDatabase &db, const QString &file)
{
    // SQLite opens any file, and only the first read finds out what it holds:
    // a file that is not ours is reported now, with its path, as a missing one.
    // The whole-file check would cost seconds on a big file: it runs later,
    // where nobody waits for it.
    sqlite3 *handle = Handle(db);
    if (sqlite3_db_readonly(handle, "main") == 1)
        throw EDatabaseError(QStringLiteral("数据库文件 %1 是只读的，程序不能写入").arg(file));
    CheckDatabaseShape(handle, file);
    AddNewColumns(handle);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        throw EDatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(file, q.lastError().text()));
    q.finish();   // an unfinished statement would keep the indexes from being committed
    try {
        CreateMissingIndexes(handle);
    } catch (const EQmBase &e) {
        // Only speed depends on them: the next connect tries again.
        LogError(QStringLiteral("创建数据库索引"), ErrSepComma, e.message());
    }
}

void TFrmQmDmMain::Disconnect()
{
    // Prepared statements keep the file open: they go before the connection.
    ClearStatementCache();
    if (QSqlDatabase::contains(ConnectionName)) {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        if (db.isOpen())
            db.close();
    }
}

bool TFrmQmDmMain::Connected() const
{
    return QSqlDatabase::contains(ConnectionName) && QSqlDatabase::database(ConnectionName, false).isOpen();
}

QSqlDatabase TFrmQmDmMain::ADoConn()
{
    if (!Connected())
        Connect();
    return QSqlDatabase::database(ConnectionName, false);
}

sqlite3 *TFrmQmDmMain::Handle()
{
    QSqlDatabase db = ADoConn();
    return Handle(db);
}

sqlite3 *TFrmQmDmMain::Handle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    return v.isValid() ? *static_cast<sqlite3 *const *>(v.constData()) : nullptr;
}

namespace {
int runningJobs = 0;
}

QmDatabaseJob::QmDatabaseJob()
{
    ++runningJobs;
}

QmDatabaseJob::~QmDatabaseJob()
{
    --runningJobs;
}

bool DatabaseJobRunning()
{
    return runningJobs > 0;
}

QSqlDatabase QmDb()
{
    if (!FrmQmDmMain)
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    if (DatabaseJobRunning())
        throw EDatabaseError(QStringLiteral("数据库正在维护，请稍候再试"), {}, SQLITE_BUSY);
    return FrmQmDmMain->ADoConn();
}

QmNoWait::QmNoWait()
{
    sqlite3 *handle = FrmQmDmMain ? FrmQmDmMain->Handle() : nullptr;
    if (!handle || !sqlite3_get_autocommit(handle))
        return;
    QmSqliteStatement current(handle, QStringLiteral("PRAGMA busy_timeout"));
    m_waitMs = current.step() ? int(current.int64(0)) : TFrmQmDmMain::BusyTimeoutMs;
    m_handle = handle;
    sqlite3_busy_timeout(m_handle, 0);
}

QmNoWait::~QmNoWait()
{
    if (m_handle)
        sqlite3_busy_timeout(m_handle, m_waitMs);
}
