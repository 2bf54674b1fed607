// The test program folder starts from what ships, whatever a developer's own
// run of the program did to the build's program folder (bill counters, user
// log rows, a day's backup, Config.xml).
#include "QmTestFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Every row of every table, in rowid order, as text.
QStringList allRows(sqlite3 *db)
{
    QStringList out;
    QStringList tables;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' order by name", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const QString &table : tables) {
        const QByteArray sql = "select * from \"" + table.toUtf8() + "\" order by rowid";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            return {QStringLiteral("cannot read ") + table};
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row{table};
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)));
            out << row.join(u'|');
        }
        sqlite3_finalize(s);
    }
    return out;
}

QByteArray readSource(const char *name)
{
    QFile f(QStringLiteral(QM_SOURCE_DIR "/db/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstTestFixture : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshFolderIsWhatShips()
    {
        QmTestFixture fx(false);
        const QStringList entries = QDir(fx.appPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(!entries.contains("Config.xml") && !entries.contains("Log"), qPrintable(entries.join(' ')));
        const QRegularExpression backupDay(QStringLiteral("^\\d{8}$"));
        QVERIFY2(entries.filter(backupDay).isEmpty(), qPrintable(entries.join(' ')));

        // The rows the database scripts make, built here independently of the build.
        sqlite3 *expected = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &expected), SQLITE_OK);
        for (const char *script : {"schema.sql", "seed.sql"})
            QCOMPARE(sqlite3_exec(expected, readSource(script).constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3 *copy = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(fx.dbPath()).constData(), &copy, SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        const QStringList got = allRows(copy), want = allRows(expected);
        sqlite3_close(copy);
        sqlite3_close(expected);
        QVERIFY(!want.isEmpty());
        QCOMPARE(got, want);
    }
};

QTEST_GUILESS_MAIN(TstTestFixture)
#include "tst_testfixture.moc"
