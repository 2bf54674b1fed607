// The dataset's read side: fields by name, kinds from the declared types,
// navigation, record numbers, reading other records, data links, calculated
// fields, and OpenQuery's handling of failures.
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmText.h"

#include <QFile>
#include <QTest>

namespace {

// Inserts one product row through bound parameters. Price and factor are QVariant so a test can
// pass a whole number, a fraction or NULL, and the factor defaults to 1.0.
void addProduct(int id, const QString &name, const QVariant &price, const QVariant &factor = 1.0)
{
    QmExec(QStringLiteral("INSERT INTO QmSpjk (Fspid, Fspmc, FLsj, FClxs) VALUES (?, ?, ?, ?)"), {id, name, price, factor});
}

// Products get ids 1..count, a name built from the id and the price id * 1.5. Later checks rely on
// these prices: product 1 costs 1.5, product 3 costs 4.5 and product 4 costs 6.0.
void addProducts(int count)
{
    for (int i = 1; i <= count; ++i)
        addProduct(i, QStringLiteral("药品%1").arg(i), i * 1.5);
}

// SQL is set before Open, and any exception from Open reaches the calling test.
void open(TQmQuery &q, const QString &sql)
{
    q.SetSQL(sql);
    q.Open();
}

// Reads the whole error log and decodes it with FromGbk. When the file cannot be opened it returns
// an empty string, so a missing log reads the same as an empty one.
QString errorLog()
{
    QFile f(AppPath + QStringLiteral("Log/QmError.log"));
    return f.open(QIODevice::ReadOnly) ? FromGbk(f.readAll()) : QString();
}

// Records what a grid's data link would hear.
class RecordingLink : public TQmDataLink
{
public:
    // Each overridden notification appends one string in the order it arrives, so a test can
    // compare the whole sequence at once.
    QStringList events;

protected:
    void activeChanged(bool active) override { events << (active ? "active" : "inactive"); }
    void dataSetChanged() override { events << "changed"; }
    void dataSetScrolled(int distance) override { events << QStringLiteral("scrolled %1").arg(distance); }
    // A null field means the whole record changed, and it is recorded as "*".
    void recordChanged(TQmField *field) override { events << "record " + (field ? field->FieldName() : "*"); }
    void editingChanged() override { events << "editing"; }
};

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fieldsByNameIgnoreCase();
    void duplicateColumnNames();
    void fieldKinds_data();
    void fieldKinds();
    void currencyReadsBackRounded();
    void declaredKindsOfExpressions_data();
    void declaredKindsOfExpressions();
    void navigation();
    void moveByClipsAtTheEnds();
    void emptyResult();
    void closedDataSetRefusesValues();
    void boundValuesAreNeverSqlText();
    void valueAtReadsOtherRecordsWithoutMoving();
    void displayPropertiesSurviveReopen();
    void requeryKeepsRecordNumber();
    void dataLinkNotifications();
    void disableControlsNests();
    void calculatedFields();
    void openQueryOpens();
    void openQueryLogsAndSwallowsFailure_data();
    void openQueryLogsAndSwallowsFailure();
    void openQueryRaisesInsideTransaction();
};

// FieldByName and FindField match names in any case and return the same field object. FieldName
// keeps the spelling that the SQL gave.
void TestDataSet::fieldsByNameIgnoreCase()
{
    QmTestFixture fx;
    addProducts(1);
    TQmQuery q;
    // The dataset is given a name so the missing-field error message can be checked for it.
    q.setObjectName(QStringLiteral("QryTmp"));
    open(q, QStringLiteral("select Fspid, Fspmc from QmSpjk"));
    QCOMPARE(q.FieldCount(), 2);
    QCOMPARE(q.FieldByName(QStringLiteral("FSPMC")), q.FindField(QStringLiteral("fspmc")));
    QCOMPARE(q.FieldByName(QStringLiteral("fSpMc"))->FieldName(), QStringLiteral("Fspmc"));
    QCOMPARE(q.FieldByName(QStringLiteral("FSPMC"))->AsString(), QStringLiteral("药品1"));
    // A missing name gives null from FindField, while FieldByName throws an EDatabaseError whose
    // message names both the dataset and the field.
    QVERIFY(!q.FindField(QStringLiteral("Fxx")));
    try {
        q.FieldByName(QStringLiteral("Fxx"));
        QFAIL("no error for a missing field");
    } catch (const EDatabaseError &e) {
        QVERIFY(e.message().contains(QStringLiteral("QryTmp")));
        QVERIFY(e.message().contains(QStringLiteral("Fxx")));
    }
}

// The alias "spid" clashes with "SPID" when case is ignored. The first column keeps its name and
// the second gets the suffix "_1".
void TestDataSet::duplicateColumnNames()
{
    QmTestFixture fx;
    addProducts(1);
    // The T3_Spk row uses SPID 1, which matches product 1, so the join returns one row.
    QmExec(QStringLiteral("INSERT INTO T3_Spk (SPID, PH) VALUES (1, 'A')"));
    TQmQuery q;
    open(q, QStringLiteral("select a.SPID, b.Fspid as spid from T3_Spk a join QmSpjk b on a.SPID = b.Fspid"));
    QCOMPARE(q.FieldNames(), QStringList({"SPID", "spid_1"}));
}

// A column's kind comes from its declared type, and a join keeps the declared type of the table
// column. A computed column has no declared type, so its kind follows its value. A column that is
// NULL in every row falls back to String.
void TestDataSet::fieldKinds_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("className");
    const auto row = [](const char *field, TQmFieldKind kind, const char *cls) {
        QTest::newRow(field) << QString::fromLatin1(field) << int(kind) << QString::fromLatin1(cls);
    };
    row("Fspid", TQmFieldKind::Integer, "TIntegerField");     // INTEGER
    row("Fspmc", TQmFieldKind::String, "TStringField");        // TEXT
    row("FLsj", TQmFieldKind::Currency, "TBCDField");          // REAL: money
    row("FClxs", TQmFieldKind::Float, "TFloatField");          // DOUBLE: quantity
    row("Cbj", TQmFieldKind::Currency, "TBCDField");           // through a join
    row("Kcsl", TQmFieldKind::Float, "TFloatField");
    row("Cbe", TQmFieldKind::Float, "TFloatField");            // expression: by its value
    row("Cnt", TQmFieldKind::Integer, "TIntegerField");
    row("Label", TQmFieldKind::String, "TStringField");
    row("NoValue", TQmFieldKind::String, "TStringField");      // all NULL
}

void TestDataSet::fieldKinds()
{
    QFETCH(QString, field);
    QFETCH(int, kind);
    QFETCH(QString, className);
    QmTestFixture fx;
    addProducts(2);
    // Both T3_Spk rows match products 1 and 2, so the left join returns two full rows. Cbe is
    // 2.5*4 = 10 in the first row and 1*2 = 2 in the second.
    QmExec(QStringLiteral("INSERT INTO T3_Spk (SPID, PH, Cbj, Kcsl) VALUES (1, 'A', 2.5, 4), (2, 'B', 1, 2)"));
    TQmQuery q;
    q.SetSQL(QStringLiteral("select b.Fspid, b.Fspmc, b.FLsj, b.FClxs, a.Cbj, a.Kcsl, a.Cbj*a.Kcsl as Cbe, "
                            "1 as Cnt, 'x' as Label, null as NoValue "
                            "from T3_Spk a left join QmSpjk b on a.SPID = b.Fspid"));
    q.Open();
    const TQmField *f = q.FieldByName(field);
    QCOMPARE(int(f->Kind()), kind);
    QCOMPARE(f->ClassName(), className);
    // For every kind, a field is right-aligned exactly when it is numeric.
    QCOMPARE(bool(f->Alignment() & Qt::AlignRight), f->IsNumeric());
}

// A Currency field keeps four decimals on every read: 2.34567 reads back as 2.3457 through
// AsCurrency, AsVariant, AsString and DisplayText.
void TestDataSet::currencyReadsBackRounded()
{
    QmTestFixture fx;
    // In binary floating point 0.1 + 0.2 is slightly above 0.3, yet the Float field's AsString
    // still gives "0.3".
    addProduct(1, QStringLiteral("a"), 2.34567, 0.1 + 0.2);
    TQmQuery q;
    open(q, QStringLiteral("select FLsj, FClxs from QmSpjk"));
    TQmField *price = q.FieldByName(QStringLiteral("FLsj"));
    QCOMPARE(price->AsCurrency(), Currency::fromString(QStringLiteral("2.3457")));
    QCOMPARE(price->AsVariant().toDouble(), 2.3457);
    QCOMPARE(price->AsString(), QStringLiteral("2.3457"));
    QCOMPARE(price->DisplayText(), QStringLiteral("2.3457"));
    // The format changes only DisplayText, where "0.00" rounds 2.3457 to 2.35.
    price->SetDisplayFormat(QStringLiteral("0.00"));
    QCOMPARE(price->DisplayText(), QStringLiteral("2.35"));
    QCOMPARE(price->AsString(), QStringLiteral("2.3457"));   // the mask is for display only
    QCOMPARE(q.FieldByName(QStringLiteral("FClxs"))->AsString(), QStringLiteral("0.3"));
}

void TestDataSet::declaredKindsOfExpressions_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("gje");      // DisplayText under "0.00;;#.##"
    QTest::addColumn<QString>("lines");    // the count, declared Float
    // The two lines sum to 1 + 2.333333 = 3.333333, which shows as "3.33" under the format.
    QTest::newRow("values") << "1=1" << "3.33" << "2";
    QTest::newRow("integral sums") << "xh=1" << "1.00" << "1";
    // With no matching line, sum() gives NULL, which shows as empty text, and count(*) gives 0.
    QTest::newRow("no line: NULL sums") << "1=0" << "" << "0";
}

// A sum has no declared type: its kind would follow the first value (an
// integral or NULL sum would read as a whole number or text). Declared, it
// reads as money, before and after reopening.
void TestDataSet::declaredKindsOfExpressions()
{
    QFETCH(QString, where);
    QFETCH(QString, gje);
    QFETCH(QString, lines);
    QmTestFixture fx;
    QmExec(QStringLiteral("INSERT INTO T2_YpLsCkMx (DjID, xh, Gje) VALUES ('A', 1, 1), ('A', 2, 2.333333)"));
    TQmQuery q;
    // The declarations are made before any SQL is set. Their names differ in case from the aliases
    // ("gje" against "Gje"), so they are matched without regard to case.
    q.SetFieldKind(QStringLiteral("gje"), TQmFieldKind::Currency);
    q.SetFieldKind(QStringLiteral("Lines"), TQmFieldKind::Float);
    q.SetSQL(QStringLiteral("select sum(Gje) as Gje, count(*) as Lines from T2_YpLsCkMx where ") + where);
    // The query is opened twice, so the declared kinds must hold both after Close and after the
    // same SQL is set again.
    for (int opening = 0; opening < 2; ++opening) {
        q.Open();
        TQmField *f = q.FieldByName(QStringLiteral("Gje"));
        QCOMPARE(f->Kind(), TQmFieldKind::Currency);
        QCOMPARE(f->ClassName(), QStringLiteral("TBCDField"));
        // The display format is set again on each pass, so this test checks only that the kind
        // survives, not the format.
        f->SetDisplayFormat(QStringLiteral("0.00;;#.##"));
        QCOMPARE(f->DisplayText(), gje);
        QCOMPARE(q.FieldByName(QStringLiteral("Lines"))->Kind(), TQmFieldKind::Float);
        QCOMPARE(q.FieldByName(QStringLiteral("Lines"))->AsString(), lines);
        q.Close();
        q.SetSQL(q.SQL());   // a new statement keeps the declarations
    }
}

// Five rows in id order. Just after Open the dataset is on record 1 with Bof set and Eof clear.
void TestDataSet::navigation()
{
    QmTestFixture fx;
    addProducts(5);
    TQmQuery q;
    open(q, QStringLiteral("select Fspid from QmSpjk order by Fspid"));
    TQmField *id = q.FieldByName(QStringLiteral("Fspid"));
    QCOMPARE(q.RecordCount(), 5);
    QCOMPARE(q.RecNo(), 1);
    QVERIFY(q.Bof());
    QVERIFY(!q.Eof());

    QList<int> seen;
    for (q.First(); !q.Eof(); q.Next())
        seen << id->AsInteger();
    QCOMPARE(seen, QList<int>({1, 2, 3, 4, 5}));
    QCOMPARE(q.RecNo(), 5);   // Next at the last record sets Eof without moving

    q.First();
    q.Next();
    QCOMPARE(id->AsInteger(), 2);
    QVERIFY(!q.Bof());
    // From record 2 the first Prior moves to record 1. The second Prior cannot move, so it sets
    // Bof and RecNo stays 1.
    q.Prior();
    q.Prior();
    QVERIFY(q.Bof());
    QCOMPARE(q.RecNo(), 1);

    // Last also sets Eof, even though it lands on a real record.
    q.Last();
    QVERIFY(q.Eof());
    QCOMPARE(id->AsInteger(), 5);
    // SetRecNo clears both Bof and Eof.
    q.SetRecNo(3);
    QCOMPARE(id->AsInteger(), 3);
    QVERIFY(!q.Eof() && !q.Bof());
    // Record numbers out of range are clipped: 99 goes to the last record (5) and 0 goes to the
    // first (1).
    q.SetRecNo(99);
    QCOMPARE(q.RecNo(), 5);
    q.SetRecNo(0);
    QCOMPARE(q.RecNo(), 1);
}

// MoveBy returns the distance it actually moved. From record 1, +4 reaches record 5. Then +20 can
// move only 5 places, to record 10, and sets Eof. Then -3 reaches record 7. Then -100 can move
// only 6 places, to record 1, and sets Bof.
void TestDataSet::moveByClipsAtTheEnds()
{
    QmTestFixture fx;
    addProducts(10);
    TQmQuery q;
    open(q, QStringLiteral("select Fspid from QmSpjk order by Fspid"));
    QCOMPARE(q.MoveBy(4), 4);
    QCOMPARE(q.RecNo(), 5);
    QVERIFY(!q.Eof());
    QCOMPARE(q.MoveBy(20), 5);
    QCOMPARE(q.RecNo(), 10);
    QVERIFY(q.Eof());
    QCOMPARE(q.MoveBy(-3), -3);
    QVERIFY(!q.Eof() && !q.Bof());
    QCOMPARE(q.MoveBy(-100), -6);
    QVERIFY(q.Bof());
    QCOMPARE(q.MoveBy(0), 0);
}

// An empty result is still active and still has its three fields. RecNo is 0, both Bof and Eof are
// set, and every field read gives the empty or zero value of its kind.
void TestDataSet::emptyResult()
{
    QmTestFixture fx;
    TQmQuery q;
    open(q, QStringLiteral("select Fspid, Fspmc, FLsj from QmSpjk where 1=0"));
    QVERIFY(q.Active());
    QVERIFY(q.IsEmpty());
    QCOMPARE(q.RecordCount(), 0);
    QCOMPARE(q.RecNo(), 0);
    QVERIFY(q.Bof() && q.Eof());
    QCOMPARE(q.FieldCount(), 3);
    QVERIFY(q.FieldByName(QStringLiteral("Fspmc"))->IsNull());
    QCOMPARE(q.FieldByName(QStringLiteral("Fspmc"))->AsString(), QString());
    QCOMPARE(q.FieldByName(QStringLiteral("Fspid"))->AsInteger(), 0);
    QCOMPARE(q.FieldByName(QStringLiteral("FLsj"))->AsCurrency(), Currency());
    // With no record there is no bookmark. Next and Last below must do nothing and throw nothing.
    QCOMPARE(q.Bookmark(), InvalidBookmark);
    q.Next();
    q.Last();
    QVERIFY(q.Eof());
}

// After Close the counters read as empty, but reading a value or moving throws. The field pointer
// taken before Close still refers to a live object.
void TestDataSet::closedDataSetRefusesValues()
{
    QmTestFixture fx;
    addProducts(1);
    TQmQuery q;
    open(q, QStringLiteral("select Fspid from QmSpjk"));
    TQmField *id = q.FieldByName(QStringLiteral("Fspid"));
    q.Close();
    QCOMPARE(q.RecordCount(), 0);
    QVERIFY(q.Eof());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, id->AsInteger());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Next());
}

// The name holds a quote, a comment marker and a semicolon. Because it is bound, it is compared as
// plain text and matches only product 1.
void TestDataSet::boundValuesAreNeverSqlText()
{
    QmTestFixture fx;
    const QString tricky = QStringLiteral("O'Brien -- ; drop table QmSpjk");
    addProduct(1, tricky, 1);
    addProduct(2, QStringLiteral("plain"), 1);
    TQmQuery q;
    q.SetSQL(QStringLiteral("select Fspid from QmSpjk where Fspmc = ?"), {tricky});
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldByName(QStringLiteral("Fspid"))->AsInteger(), 1);
    // Giving new parameter values closes the dataset, and Open then runs again with those values.
    q.SetParams({QStringLiteral("plain")});
    QVERIFY(!q.Active());   // new values close it
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("Fspid"))->AsInteger(), 2);
    // The statement has a placeholder but no value is given, so Open throws and the dataset stays
    // inactive.
    q.SetSQL(QStringLiteral("select Fspid from QmSpjk where Fspmc = ?"), {});
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
    QVERIFY(!q.Active());
}

// ValueAt, DisplayTextAt and BookmarkAt take 1-based record numbers. They read other records
// without changing RecNo and without telling the data link.
void TestDataSet::valueAtReadsOtherRecordsWithoutMoving()
{
    QmTestFixture fx;
    addProducts(4);
    TQmQuery q;
    open(q, QStringLiteral("select Fspid, FLsj from QmSpjk order by Fspid"));
    TQmDataSource ds;
    ds.SetDataSet(&q);
    RecordingLink link;
    link.SetDataSource(&ds);
    // Attaching the link already records an event, so the list is cleared here.
    link.events.clear();
    q.SetRecNo(2);
    // The scroll caused by SetRecNo is cleared as well, so any event after this point would come
    // from the reads below.
    link.events.clear();
    TQmField *price = q.FieldByName(QStringLiteral("FLsj"));
    price->SetDisplayFormat(QStringLiteral("0.00"));
    // Record 4 is product 4, whose price is 4 * 1.5 = 6.0.
    QCOMPARE(price->ValueAt(4).toDouble(), 6.0);
    // Record 3 costs 4.5, shown as "4.50" under the field's format.
    QCOMPARE(price->DisplayTextAt(3), QStringLiteral("4.50"));
    QCOMPARE(q.FieldByName(QStringLiteral("Fspid"))->ValueAt(1).toInt(), 1);
    // A record past the end gives an invalid QVariant and no exception.
    QVERIFY(!price->ValueAt(5).isValid());
    QCOMPARE(q.BookmarkAt(2), q.Bookmark());
    QCOMPARE(q.RecNo(), 2);
    QVERIFY(link.events.isEmpty());
}

// The display format, label and visibility belong to the field object. That same object is handed
// back after Requery, Close and Open, even when it is looked up by its lower-case name.
void TestDataSet::displayPropertiesSurviveReopen()
{
    QmTestFixture fx;
    addProducts(1);
    TQmQuery q;
    open(q, QStringLiteral("select Fspid, FLsj from QmSpjk"));
    TQmField *price = q.FieldByName(QStringLiteral("FLsj"));
    price->SetDisplayFormat(QStringLiteral("0.000"));
    price->SetDisplayLabel(QStringLiteral("零售价"));
    price->SetVisible(false);
    q.Requery();
    q.Close();
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("flsj")), price);
    // Product 1 costs 1.5, which shows as "1.500" under the kept format.
    QCOMPARE(price->DisplayText(), QStringLiteral("1.500"));
    QCOMPARE(price->DisplayLabel(), QStringLiteral("零售价"));
    QVERIFY(!price->Visible());
}

// Requery keeps the record number while it still exists: record 3 stays current among six rows.
// When only one row is left, the number is clipped to 1.
void TestDataSet::requeryKeepsRecordNumber()
{
    QmTestFixture fx;
    addProducts(5);
    TQmQuery q;
    open(q, QStringLiteral("select Fspid from QmSpjk order by Fspid"));
    q.SetRecNo(3);
    addProduct(6, QStringLiteral("新"), 1);
    q.Requery();
    QCOMPARE(q.RecordCount(), 6);
    QCOMPARE(q.RecNo(), 3);
    QmExec(QStringLiteral("DELETE FROM QmSpjk WHERE Fspid > 1"));
    q.Requery();
    QCOMPARE(q.RecNo(), 1);
}

// Attaching a link to a closed dataset reports "inactive" at once. Each scroll reports its signed
// distance: Next from 1 to 2 is +1, Last from 2 to 3 is +1, and First from 3 to 1 is -2.
void TestDataSet::dataLinkNotifications()
{
    QmTestFixture fx;
    addProducts(3);
    TQmQuery q;
    q.SetSQL(QStringLiteral("select Fspid, Fspmc from QmSpjk order by Fspid"));
    TQmDataSource ds;
    ds.SetDataSet(&q);
    RecordingLink link;
    link.SetDataSource(&ds);
    QCOMPARE(link.events, QStringList({"inactive"}));
    link.events.clear();

    q.Open();
    q.Next();
    q.Last();
    q.First();
    QCOMPARE(link.events, QStringList({"active", "scrolled 1", "scrolled 1", "scrolled -2"}));
    link.events.clear();

    // Edit through the link succeeds and reports "editing". Setting a field reports that field by
    // name, and Post reports "editing" again and then a change to the whole record ("*").
    QVERIFY(link.Edit());
    q.FieldByName(QStringLiteral("Fspmc"))->SetAsString(QStringLiteral("改"));
    q.Post();
    QCOMPARE(link.events, QStringList({"editing", "record Fspmc", "editing", "record *"}));
    link.events.clear();

    // A read-only link refuses Edit and reports nothing for the attempt.
    link.SetReadOnly(true);
    QVERIFY(!link.Edit());
    q.Close();
    QCOMPARE(link.events, QStringList({"inactive"}));
}

// DisableControls nests like a counter: two disables need two enables. While disabled, the link
// hears nothing but AfterScroll still runs. On the last enable the link gets a single "changed" in
// place of the scrolls it missed.
void TestDataSet::disableControlsNests()
{
    QmTestFixture fx;
    addProducts(3);
    TQmQuery q;
    open(q, QStringLiteral("select Fspid from QmSpjk"));
    TQmDataSource ds;
    ds.SetDataSet(&q);
    RecordingLink link;
    link.SetDataSource(&ds);
    link.events.clear();
    int scrolls = 0;
    q.AfterScroll = [&scrolls](TQmDataSet *) { ++scrolls; };

    q.DisableControls();
    q.DisableControls();
    q.Next();
    q.EnableControls();
    q.Next();
    QVERIFY(q.ControlsDisabled());
    QVERIFY(link.events.isEmpty());
    QCOMPARE(scrolls, 2);   // events still fire
    q.EnableControls();
    QVERIFY(!q.ControlsDisabled());
    QCOMPARE(link.events, QStringList({"changed"}));

    q.DisableControls();   // nothing happened: nothing to tell
    q.EnableControls();
    QCOMPARE(link.events, QStringList({"changed"}));
}

void TestDataSet::calculatedFields()
{
    QmTestFixture fx;
    QmExec(QStringLiteral("INSERT INTO T2_YpLsCkMx (DjID, xh, Gje, Lse) VALUES ('L1', 1, 2.5, 4), ('L1', 2, 1, 1.25)"));
    TQmQuery q;
    q.SetSQL(QStringLiteral("select xh, Gje, Lse from T2_YpLsCkMx order by xh"));
    TQmField *yhe = q.AddCalcField(QStringLiteral("Yhe"), TQmFieldKind::Currency);
    q.OnCalcFields = [](TQmDataSet *ds) {
        ds->FieldByName(QStringLiteral("Yhe"))->SetAsCurrency(ds->FieldByName(QStringLiteral("Lse"))->AsCurrency()
                                                              - ds->FieldByName(QStringLiteral("Gje"))->AsCurrency());
    };
    q.Open();
    QVERIFY(yhe->Calculated());
    QCOMPARE(yhe->AsString(), QStringLiteral("1.5"));
    QCOMPARE(yhe->ValueAt(2).toDouble(), 0.25);
    // Writing to a calculated field directly throws.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, yhe->SetAsFloat(1));   // only OnCalcFields sets it

    // Changing Lse to 10 during the edit recalculates Yhe at once as 10 - 2.5 = 7.5. The value is
    // written by Post and read back after Requery.
    q.Edit();
    q.FieldByName(QStringLiteral("Lse"))->SetAsFloat(10);
    QCOMPARE(yhe->AsString(), QStringLiteral("7.5"));   // follows the edit at once
    q.Post();
    QCOMPARE(yhe->AsString(), QStringLiteral("7.5"));
    q.Requery();
    QCOMPARE(yhe->AsString(), QStringLiteral("7.5"));
}

// OpenQuery binds the parameter list. A second call on the same dataset replaces its statement and
// reopens it.
void TestDataSet::openQueryOpens()
{
    QmTestFixture fx;
    addProducts(2);
    TQmQuery q;
    OpenQuery(QStringLiteral("select * from QmSpjk where Fspid = ?"), {2}, &q, true);
    QVERIFY(q.Active());
    QCOMPARE(q.FieldByName(QStringLiteral("Fspid"))->AsInteger(), 2);
    OpenQuery(QStringLiteral("select * from QmSpjk"), {}, &q);
    QCOMPARE(q.RecordCount(), 2);
}

void TestDataSet::openQueryLogsAndSwallowsFailure_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("bad SQL") << "select * from NoSuchTable";
    QTest::newRow("missing column") << "select Fxx from QmSpjk";
    QTest::newRow("not a query") << "delete from QmSpjk";
}

// A failing OpenQuery after a good one leaves the dataset closed and empty. It throws nothing,
// reports nothing to the fixture, and writes exactly one line to the error log.
void TestDataSet::openQueryLogsAndSwallowsFailure()
{
    QFETCH(QString, sql);
    QmTestFixture fx;
    addProducts(2);
    TQmQuery q;
    OpenQuery(QStringLiteral("select * from QmSpjk"), {}, &q);
    OpenQuery(sql, {}, &q, true);
    QVERIFY(!q.Active());
    QCOMPARE(q.RecordCount(), 0);
    QVERIFY(fx.errors.isEmpty());
    // The log is split on CRLF with empty parts skipped, so a trailing line break does not count
    // as a line.
    const QStringList lines = errorLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("   模块：获取数据集失败,  错误原因： ")), qPrintable(lines[0]));
    // A statement that is no query never ran.
    QSqlQuery count = QmExec(QStringLiteral("select count(*) from QmSpjk"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 2);
}

// Inside a transaction the same failure is thrown as EDatabaseError, and nothing is written to the
// log.
void TestDataSet::openQueryRaisesInsideTransaction()
{
    QmTestFixture fx;
    TQmQuery q;
    QmTransaction tx;
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, OpenQuery(QStringLiteral("select * from NoSuchTable"), {}, &q));
    QVERIFY(!q.Active());
    QVERIFY(errorLog().isEmpty());
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
