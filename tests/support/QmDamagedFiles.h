#pragma once
// Database files in the states a pharmacy finds them in after a crash, a full
// disk or a mistake: the ways the program's own file can be unusable; and what
// a test reads from a database file on a connection of its own.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <sqlite3.h>

enum class QmDamage {
    Truncated,      // cut to half its size
    ZeroBytes,      // emptied
    Deleted,        // gone
    Foreign,        // another program's SQLite database
    NotADatabase,   // text
    WrongType,      // ours, but the stock quantity declared TEXT
    DamagedPage,    // ours, with the page of a table nothing reads at start-up zeroed:
                    // only the whole-file check finds it
    PlantedTrigger, // ours, with a trigger that puts a planted password hash back
    PlantedView,    // ours, with a view
    PlantedIndex,   // ours, with an index the program does not ship
};

// What the planted objects are called, as a refusal names them.
inline const char *PlantedTriggerName = "QmUser_keep";
inline const char *PlantedViewName = "V_Sales";
inline const char *PlantedIndexName = "IX_QmUser_FPassword";

inline void RunSqlOn(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    const QByteArray why = sqlite3_errmsg(db);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, why.constData());
}

// The root page of table in file.
inline int RootPageOf(const QString &file, const char *table)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
    const int page = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return page;
}

// Puts file (a sound database of the program) into the state how. The
// program's connection to it must be closed.
inline void DamageDatabase(const QString &file, QmDamage how)
{
    QFile f(file);
    switch (how) {
    case QmDamage::Truncated:
        QVERIFY(f.resize(f.size() / 2));
        break;
    case QmDamage::ZeroBytes:
        QVERIFY(f.resize(0));
        break;
    case QmDamage::Deleted:
        QVERIFY(f.remove());
        break;
    case QmDamage::Foreign:
        QVERIFY(f.remove());
        RunSqlOn(file, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes (text) VALUES ('记事')");
        break;
    case QmDamage::NotADatabase:
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("这不是数据库文件，只是一段文字。\r\n").repeated(400));
        f.close();
        break;
    case QmDamage::WrongType:
        RunSqlOn(file, "DROP TABLE T3_Spk; CREATE TABLE T3_Spk (SPID INTEGER, PH TEXT COLLATE NOCASE, Cbj REAL NOT NULL "
                       "DEFAULT 0, Lsj REAL DEFAULT 0, Kcsl TEXT, Rksl DOUBLE DEFAULT 0, Cksl DOUBLE DEFAULT 0, "
                       "Qtsl DOUBLE DEFAULT 0, Sysl DOUBLE DEFAULT 0, Jzsl DOUBLE DEFAULT 0, XqText TEXT)");
        break;
    case QmDamage::PlantedTrigger:
        RunSqlOn(file, "CREATE TRIGGER QmUser_keep AFTER UPDATE OF FPassword ON QmUser BEGIN "
                       "UPDATE QmUser SET FPassword = 'pbkdf2-sha256$1$c2FsdA==$planted' WHERE FUserCode = '1001'; END");
        break;
    case QmDamage::PlantedView:
        RunSqlOn(file, "CREATE VIEW V_Sales AS SELECT * FROM T2_YpLsCkMx");
        break;
    case QmDamage::PlantedIndex:
        RunSqlOn(file, "CREATE UNIQUE INDEX IX_QmUser_FPassword ON QmUser (FPassword)");
        break;
    case QmDamage::DamagedPage: {
        const int page = RootPageOf(file, "T2_YpPdMx");
        QVERIFY(page > 1);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        QVERIFY(f.seek((page - 1) * pageSize));
        f.write(QByteArray(pageSize, '\x7f'));
        f.close();
        break;
    }
    }
}

// Zeroes the root page of table in file (a sound database of the program
// whose connection is closed), as a crash or a failing disk leaves a page:
// the start-up's check of the schema does not read it, the first read of
// the table fails.
inline void ZeroRootPageOf(const QString &file, const char *table)
{
    const int page = RootPageOf(file, table);
    QVERIFY2(page > 1, table);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    QVERIFY(f.seek((page - 1) * pageSize));
    QCOMPARE(f.write(QByteArray(pageSize, '\0')), pageSize);
    f.close();
}

// PRAGMA quick_check of the file ("ok" when sound), or SQLite's failure.
inline QString QuickCheckOf(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    else
        result = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return result;
}

// The markers a test stored in the file (QmSys rows of FType "marker"), in order.
inline QStringList MarkersIn(const QString &file)
{
    sqlite3 *db = nullptr;
    QStringList found;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "select FValue from QmSys where FType='marker' order by FValue", -1, &s, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW)
                found << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return found;
}
