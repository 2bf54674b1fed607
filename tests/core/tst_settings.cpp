// The settings store: what each reader answers and inserts for a missing key,
// how stored texts are read back, that writers update or insert one row, and
// that keys and values are bound exactly.
#include "QmDbFunc.h"
#include "QmErrors.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmSqlTrace.h"
#include "QmTestFixture.h"

#include <QtTest>

namespace {

// The rows of a key as "value" texts, "<null>" for a row without value.
QStringList rows(const QString &table, const QString &type, const QString &code)
{
    // The table name is joined into the text, while code and type are bound in that order to match
    // FCode=? and FType=?. coalesce turns a row without value into "<null>", so it differs from a
    // row holding the empty text, which reads as "".
    return GetStringList("Select coalesce(FValue,'<null>') from " + table + " where FCode=? and FType=?",
                         {code, type});
}

// Inserts a row with plain SQL, not through the settings writers, so tests start from rows the
// code under test did not make. A null QVariant gives a row without value.
void store(const QString &type, const QString &code, const QVariant &value)
{
    RunSQL("Insert into QmSys (FCode,FType,FValue) values (?,?,?)", {code, type, value});
}

} // namespace

// Each slot builds its own QmTestFixture, so no slot sees rows or triggers left by another.
class TstSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What a first read of a missing key answers and stores; a second read answers from the row.
    void missingKeyStoresTheDefault_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("stored");
        // Booleans are stored as the texts "True" and "False", not as numbers.
        QTest::newRow("bool true") << "bool" << QVariant(true) << QVariant(true) << "True";
        QTest::newRow("bool false") << "bool" << QVariant(false) << QVariant(false) << "False";
        QTest::newRow("int") << "int" << QVariant(95) << QVariant(95) << "95";
        QTest::newRow("negative int") << "int" << QVariant(-3) << QVariant(-3) << "-3";
        QTest::newRow("text") << "str" << QVariant("新宋体") << QVariant("新宋体") << "新宋体";
        // A quote and "--" in the value show that it is stored as given.
        QTest::newRow("text with quote and comment")
            << "str" << QVariant("it's -- x") << QVariant("it's -- x") << "it's -- x";
        // Unlike the writers, a reader given the empty text as default inserts a row without
        // value, so rows shows "<null>" rather than "".
        QTest::newRow("empty text: row without value") << "str" << QVariant("") << QVariant("") << "<null>";
    }
    void missingKeyStoresTheDefault()
    {
        QFETCH(QString, reader);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, answer);
        QFETCH(QString, stored);
        QmTestFixture fx;
        // Picks the reader named in the data row. The key "key'--" holds a quote and a comment
        // marker, so the key is checked for exact binding as well.
        auto read = [&](const QVariant &def) -> QVariant {
            if (reader == "bool")
                return GetSysBool("QmSys", "set", "key'--", def.toBool());
            if (reader == "int")
                return GetSysInt("QmSys", "set", "key'--", def.toInt());
            return GetSysStr("QmSys", "set", "key'--", def.toString());
        };
        // The first read answers the default and inserts exactly one row. It must also leave no
        // transaction open behind it.
        QCOMPARE(read(defaultValue), answer);
        QCOMPARE(rows("QmSys", "set", "key'--"), QStringList{stored});
        QVERIFY(!InTransaction());
        // Read again with another default: the row answers, nothing more is stored.
        const QVariant other = reader == "bool" ? QVariant(!defaultValue.toBool())
                             : reader == "int"  ? QVariant(defaultValue.toInt() + 1)
                                                : QVariant("other");
        // For example, the int row reads 95, then again with default 96, and still answers 95 with
        // one row stored.
        QCOMPARE(read(other), answer);
        QCOMPARE(rows("QmSys", "set", "key'--"), QStringList{stored});
    }

    void readingAPresentKeyWritesNothing()
    {
        QmTestFixture fx;
        store("set", "cnFontSize", "9");
        // The trace is made after store, so only statements from the read below are checked.
        QmSqlTrace trace;
        QCOMPARE(GetSysInt("QmSys", "set", "cnFontSize", 12), 9);
        // Every traced statement must begin with "Select", so reading a present key never updates
        // or inserts.
        for (const QString &s : trace.statements)
            QVERIFY2(s.startsWith("Select"), qPrintable(s));
    }

    void getSysBoolIsTrueOnlyForTrue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("answer");
        // Only the exact text "True" reads as true, with no folding of case and no trimming.
        QTest::newRow("True") << QVariant("True") << true;
        QTest::newRow("true") << QVariant("true") << false;
        QTest::newRow("TRUE") << QVariant("TRUE") << false;
        QTest::newRow("T") << QVariant("T") << false;
        QTest::newRow("1") << QVariant("1") << false;
        QTest::newRow("True with blank") << QVariant("True ") << false;
        QTest::newRow("empty") << QVariant("") << false;
        // The read at 104 passes true as its default, yet a present row without value answers
        // false: the default is used only when the row is missing.
        QTest::newRow("no value") << QVariant() << false;
    }
    void getSysBoolIsTrueOnlyForTrue()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, answer);
        QmTestFixture fx;
        store("set", "vnAnimateForm", stored);
        QCOMPARE(GetSysBool("QmSys", "set", "vnAnimateForm", true), answer);
        // Still one row: the present key is neither duplicated nor replaced.
        QCOMPARE(rows("QmSys", "set", "vnAnimateForm").size(), 1);
    }

    void getSysIntReadsWholeNumbers_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("answer");
        QTest::newRow("number") << QVariant("12") << true << 12;
        QTest::newRow("negative") << QVariant("-5") << true << -5;
        // Leading blanks are accepted and a trailing blank is refused.
        QTest::newRow("leading blanks") << QVariant("  7") << true << 7;
        QTest::newRow("trailing blank") << QVariant("7 ") << false << 0;
        // The empty text and a row without value both read as 0, not as the default 12.
        QTest::newRow("empty") << QVariant("") << true << 0;
        QTest::newRow("no value") << QVariant() << true << 0;
        QTest::newRow("decimal") << QVariant("1.5") << false << 0;
        QTest::newRow("letters") << QVariant("abc") << false << 0;
    }
    void getSysIntReadsWholeNumbers()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, ok);
        QFETCH(int, answer);
        QmTestFixture fx;
        store("set", "cnFontSize", stored);
        // Accepted texts must give their number; the others must throw EConvertError rather than
        // fall back to the default.
        if (ok)
            QCOMPARE(GetSysInt("QmSys", "set", "cnFontSize", 12), answer);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, GetSysInt("QmSys", "set", "cnFontSize", 12));
    }

    void getSysStrOfARowWithoutValueIsEmpty()
    {
        QmTestFixture fx;
        store("Sys", "CNCOMPNAME", QVariant());
        // The default "默认" is not used for a present row, and the row keeps having no value.
        QCOMPARE(GetSysStr("QmSys", "Sys", "CNCOMPNAME", "默认"), QString());
        QCOMPARE(rows("QmSys", "Sys", "CNCOMPNAME"), QStringList{"<null>"});
    }

    void emptyDefaultRowIsLaterUpdated()
    {
        QmTestFixture fx;
        // This inserts a row without value, which the writer below must update rather than
        // duplicate.
        QCOMPARE(GetSysStr("QmSys", "set", "cnLastUserName", ""), QString());
        SetSysStr("QmSys", "set", "cnLastUserName", "张三");
        QCOMPARE(rows("QmSys", "set", "cnLastUserName"), QStringList{"张三"});
        // This read passes no default; it must answer the stored text.
        QCOMPARE(GetSysStr("QmSys", "set", "cnLastUserName"), QStringLiteral("张三"));
    }

    void writersUpdateOrInsertOneRow_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bool true") << "bool" << QVariant(true) << "True";
        QTest::newRow("bool false") << "bool" << QVariant(false) << "False";
        QTest::newRow("int") << "int" << QVariant(-42) << "-42";
        QTest::newRow("text") << "str" << QVariant("O'Neil -- 药店") << "O'Neil -- 药店";
        // The writers store the empty text and an unset QString alike as "", not as a row without
        // value.
        QTest::newRow("empty text") << "str" << QVariant("") << "";
        QTest::newRow("unset text") << "str" << QVariant(QString()) << "";
    }
    void writersUpdateOrInsertOneRow()
    {
        QFETCH(QString, writer);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        QmTestFixture fx;
        auto write = [&](const QString &code) {
            if (writer == "bool")
                SetSysBool("QmSys", "set", code, value.toBool());
            else if (writer == "int")
                SetSysInt("QmSys", "set", code, value.toInt());
            else
                SetSysStr("QmSys", "set", code, value.toString());
        };
        // A second row shares the code "present" but lies in group "Sys". The writer must leave it
        // alone, since it matches on both code and group.
        store("set", "present", "old");
        store("Sys", "present", "other group");
        // The first call updates an existing row and the second inserts a new one.
        write("present");
        write("missing");
        QCOMPARE(rows("QmSys", "set", "present"), QStringList{stored});
        QCOMPARE(rows("QmSys", "set", "missing"), QStringList{stored});
        QCOMPARE(rows("QmSys", "Sys", "present"), QStringList{"other group"});
        // Three rows: the two stored above plus the one inserted for "missing". Writing "present"
        // added no second row.
        QCOMPARE(GetFieldInt("Select count(*) from QmSys"), 3);
        QVERIFY(!InTransaction());
    }

    // An unset key text reads and writes the row of the empty text.
    void unsetKeyTextsAreTheEmptyText()
    {
        QmTestFixture fx;
        // A null QString for type and code must match this row stored with empty texts.
        store("", "", "v");
        QCOMPARE(GetSysStr("QmSys", QString(), QString(), "d"), QStringLiteral("v"));
        SetSysStr("QmSys", QString(), QString(), "w");
        QCOMPARE(rows("QmSys", "", ""), QStringList{"w"});
        // Still one row, so SetSysStr updated the row instead of inserting one.
        QCOMPARE(GetFieldInt("Select count(*) from QmSys"), 1);
    }

    void keysAreMatchedExactly()
    {
        QmTestFixture fx;
        store("set", "a'b", "quoted");
        store("set", "ab", "plain");
        SetSysStr("QmSys", "set", "a'b", "changed");
        // This code, with quotes and "or", must become its own row and must touch no other row.
        SetSysStr("QmSys", "set", "x' or '1'='1", "injected?");
        QCOMPARE(rows("QmSys", "set", "a'b"), QStringList{"changed"});
        QCOMPARE(rows("QmSys", "set", "ab"), QStringList{"plain"});
        QCOMPARE(rows("QmSys", "set", "x' or '1'='1"), QStringList{"injected?"});
        QCOMPARE(GetSysStr("QmSys", "set", "ab", "d"), QStringLiteral("plain"));
    }

    void theGivenTableIsUsed()
    {
        QmTestFixture fx;
        // A missing key in QmHelp answers the default and stores it in QmHelp itself.
        QCOMPARE(GetSysStr("QmHelp", "帮助标题", "110", "<p>页</p>"), QStringLiteral("<p>页</p>"));
        SetSysStr("QmHelp", "帮助标题", "111", "x");
        QCOMPARE(rows("QmHelp", "帮助标题", "110"), QStringList{"<p>页</p>"});
        QCOMPARE(rows("QmHelp", "帮助标题", "111"), QStringList{"x"});
        // Nothing is written to QmSys when another table is given.
        QCOMPARE(GetFieldInt("Select count(*) from QmSys"), 0);
    }

    void unknownTablesAreRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("unknown") << "QmSettings";
        QTest::newRow("SQL in the name") << "QmSys where 1=1; Delete From QmSys --";
    }
    void unknownTablesAreRefused()
    {
        QFETCH(QString, table);
        QmTestFixture fx;
        QmSqlTrace trace;
        // Every reader and writer throws EQmError for a table it does not accept.
        QVERIFY_THROWS_EXCEPTION(EQmError, GetSysBool(table, "set", "k", true));
        QVERIFY_THROWS_EXCEPTION(EQmError, GetSysInt(table, "set", "k", 1));
        QVERIFY_THROWS_EXCEPTION(EQmError, GetSysStr(table, "set", "k", "d"));
        QVERIFY_THROWS_EXCEPTION(EQmError, SetSysBool(table, "set", "k", true));
        QVERIFY_THROWS_EXCEPTION(EQmError, SetSysInt(table, "set", "k", 1));
        QVERIFY_THROWS_EXCEPTION(EQmError, SetSysStr(table, "set", "k", "v"));
        // The trace stays empty: the table is refused before any statement is run.
        QCOMPARE(trace.statements, QStringList{});
    }

    void insideACallersTransactionTheCallerDecides()
    {
        QmTestFixture fx;
        // Both the write and the reader's insert of default 12 run inside this transaction and do
        // not end it.
        BeginTrans();
        SetSysStr("QmSys", "set", "cnFontName", "宋体");
        QCOMPARE(GetSysInt("QmSys", "set", "cnFontSize", 12), 12);
        QVERIFY(InTransaction());
        RollbackTrans();
        // The rollback removes both rows, which shows neither was committed on its own.
        QCOMPARE(GetFieldInt("Select count(*) from QmSys"), 0);
    }

    // Several keys are written together: each in its own text form, and a
    // refused one takes the others back with it.
    void severalValuesAreStoredTogether()
    {
        QmTestFixture fx;
        store("set", "VnCgYc", "True");
        // VnCgYc is updated from "True" to "False". The other two codes are inserted, each in its
        // own text form.
        SetSysValues("QmSys", "set", {{"VnCgYc", false}, {"VnJxDays", 365}, {"cnFontName", "黑体 '粗'"}});
        QCOMPARE(rows("QmSys", "set", "VnCgYc"), QStringList{"False"});
        QCOMPARE(rows("QmSys", "set", "VnJxDays"), QStringList{"365"});
        QCOMPARE(rows("QmSys", "set", "cnFontName"), QStringList{"黑体 '粗'"});

        // The trigger aborts only the insert of cnFontSize, so the third pair of the next call
        // fails after two updates.
        QmExec("create trigger NoSize before insert on QmSys when new.FCode='cnFontSize' "
               "begin select raise(abort, '不许写'); end");
        QVERIFY_THROWS_EXCEPTION(EQmBase, SetSysValues("QmSys", "set",
                                                       {{"VnCgYc", true}, {"VnJxDays", 1}, {"cnFontSize", 12}}));
        // The failed call leaves no transaction open.
        QVERIFY(!InTransaction());
        // VnCgYc and VnJxDays keep their earlier values and no cnFontSize row exists, so the whole
        // set was taken back.
        QCOMPARE(rows("QmSys", "set", "VnCgYc"), QStringList{"False"});
        QCOMPARE(rows("QmSys", "set", "VnJxDays"), QStringList{"365"});
        QCOMPARE(rows("QmSys", "set", "cnFontSize"), QStringList{});
    }
};

// Runs the slots with a non-GUI Qt application, so no display is needed.
QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
