#pragma once
// Helpers the benchmarks share: the SQLite calls of the baselines and the
// database copies each run starts from.
#include "QmDmMain.h"
#include "QmMessages.h"
#include "QmTestFixture.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>

#include <stdexcept>

inline void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

inline sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
    return s;
}

inline void execSql(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

// A copy of the shipped database at file, filled by fill(db).
template<typename Fill>
void makeTemplate(const QString &file, Fill fill)
{
    if (FrmQmDmMain)
        FrmQmDmMain->Disconnect();
    QFile::remove(file);
    QFile::copy(QmTestFixture::shippedAppPath() + QStringLiteral("/Qmdb.dtd"), file);
    QFile(file).setPermissions(QFile(file).permissions() | QFileDevice::WriteOwner);
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    fill(db);
    sqlite3_close(db);
}

// Points the program's connection at a fresh copy of templateFile.
inline void useCopy(QmTestFixture &fx, const QString &templateFile)
{
    FrmQmDmMain->Disconnect();
    QFile::remove(fx.dbPath());
    QFile::copy(templateFile, fx.dbPath());
    FrmQmDmMain->Connect();
}

// Opens a fresh copy of templateFile at file for a baseline.
inline sqlite3 *openCopy(const QString &templateFile, const QString &file)
{
    QFile::remove(file);
    QFile::copy(templateFile, file);
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    execSql(db, "PRAGMA journal_mode=DELETE");
    return db;
}

// Fails loudly instead of opening a box.
class NoBoxes : public QmMessageService
{
public:
    int show(QmMsgKind, const QString &, const QString &text, QmMsgButtons, int) override
    {
        throw std::runtime_error(text.toStdString());
    }
};
