#include "QmDmMain.h"

#include "QmApplication.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmSchema.h"
#include "QmSqliteStatement.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

TFrmQmDmMain *FrmQmDmMain = nullptr;

TFrmQmDmMain::TFrmQmDmMain(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FrmQmDmMain"));
    if (!FrmQmDmMain)
        FrmQmDmMain = this;
    if (Connected())
        Disconnect();
    try {
        Connect();
    } catch (...) {
        // Reported, and start-up goes on; each later access fails where it happens.
        ShowCurrentException();
    }
}

TFrmQmDmMain::~TFrmQmDmMain()
{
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
    if (!QFileInfo(file).isFile())
        throw EDatabaseError(QStringLiteral("找不到数据库文件 %1").arg(file));

    QSqlDatabase db = QSqlDatabase::contains(ConnectionName)
                          ? QSqlDatabase::database(ConnectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    if (db.isOpen())
        return;
    // mode=rw: SQLite must never create a missing file in our place.
    QUrl url = QUrl::fromLocalFile(file);
    url.setScheme(QStringLiteral("file"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=15000"));
    if (!db.open())
        throw EDatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(file, db.lastError().text()));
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
    sqlite3 *handle = Handle(db);
    if (sqlite3_db_readonly(handle, "main") == 1)
        throw EDatabaseError(QStringLiteral("数据库文件 %1 是只读的，程序不能写入").arg(file));
    try {
        CheckSoundDatabase(handle);
    } catch (const EQmBase &e) {
        throw EDatabaseError(QStringLiteral("数据库文件 %1 已损坏或不是数据库：%2").arg(file, e.message()));
    }
    if (!HasTable(handle, QStringLiteral("QmSys")))
        throw EDatabaseError(QStringLiteral("数据库文件 %1 不是本系统的数据库（没有数据表 QmSys）").arg(file));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        throw EDatabaseError(QStringLiteral("无法打开数据库 %1：%2").arg(file, q.lastError().text()));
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

QSqlDatabase QmDb()
{
    if (!FrmQmDmMain)
        throw EDatabaseError(QStringLiteral("数据库未连接"));
    return FrmQmDmMain->ADoConn();
}
