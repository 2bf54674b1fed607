// The print host on a fresh program folder: what each hand-over shows the
// reports, the base data, default templates, template paths that must stay in
// Qmxml, failing SELECTs, printing into a PDF printer, the preview and the
// designer's hook. With QM_SHOT_DIR set, the preview is grabbed there.
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmPdfPrinter.h"
#include "QmPrint.h"
#include "QmReportPaint.h"
#include "QmReportPreview.h"
#include "QmReportSamples.h"
#include "QmScriptedMessages.h"
#include "QmScriptedPrinting.h"
#include "QmSettings.h"
#include "QmSql.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

// Collects the alias of each dataset in the order data.dataSets holds them, so the comparisons in
// kindsShowAndHideDatasets check the order as well as which datasets are there.
QStringList aliases(const QmReportData &data)
{
    QStringList out;
    for (const QmReportDataSet &ds : data.dataSets)
        out << ds.alias();
    return out;
}

QString baseValue(const QString &field)
{
    const QmReportData data = FrmQmPrint->GridReportData();   // the data set found lives in it
    const QmReportDataSet *base = data.find(QStringLiteral("基础数据"));
    return base ? base->text(0, base->fieldIndex(field)) : QStringLiteral("<none>");
}

// Returns the text of a PDF as pdftotext lays it out. When pageSize is given, it also returns the
// value that pdfinfo reports on its "Page size:" line, such as "595 x 842 pts (A4)".
QString pdfText(const QString &file, QString *pageSize = nullptr)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext the function returns a hint instead of throwing, so every contains() check
    // fails and its message prints that hint.
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext missing: run scripts/setup.sh>");
    QProcess p;
    // The "-" output argument makes pdftotext write to standard output, which is read after the
    // process ends. Each tool gets up to 30000 ms.
    p.start(tool, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    if (pageSize) {
        QProcess info;
        info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {file});
        info.waitForFinished(30000);
        // "Page size:" is 10 characters long, so mid(10) keeps only the value. If no such line
        // comes back, *pageSize is left as it was.
        for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
            if (line.startsWith(u"Page size:"))
                *pageSize = line.mid(10).trimmed();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Inserts n stock rows in one transaction. SPID cycles through 1001 to 1008 by i % 8, and PH is
// the index padded to four digits, so i = 9 gives SPID 1002 and PH "B0009". The tests use these
// rows to push grid reports onto several pages.
void addStockRows(int n)
{
    QmTransaction t;
    for (int i = 0; i < n; ++i)
        QmExec(QStringLiteral("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl, XqText) VALUES(?, ?, 1.5, 2.5, 10, '2026.01.01')"),
               {1001 + i % 8, QStringLiteral("B%1").arg(i, 4, 10, QChar(u'0'))});
    t.commit();
}

// Reads the "Pages:" line of pdfinfo and returns its number; "Pages:" has 6 characters, hence
// mid(6). It returns -1 when no such line comes back, for instance when pdfinfo cannot be found or
// started.
int pdfPages(const QString &file)
{
    QProcess info;
    info.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {file});
    info.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Hands over the sample of a report id as its window does.
void handOverSample(const QString &id, TQmQuery &list)
{
    // The samples are filled first, so the rows that the handover's sampleCondition selects exist.
    // The id must name an entry of ReportHandovers().
    FillReportSamples();
    const QmReportHandover &h = *std::find_if(ReportHandovers().begin(), ReportHandovers().end(),
                                              [&](const QmReportHandover &x) { return x.id == id; });
    // Callers declare list in the test body, so it lives until the report has been printed or
    // previewed.
    HandOver(h, h.sampleCondition, list);
}

// What the printing system answers a job with.
struct PrintAnswer
{
    // The default is two printers, Office and Receipt, with Receipt as the default and no
    // unreachable reason. The members are ordered unreachable, names, default, the same order
    // printersAre fills them in.
    QmPrinterList list{{}, {QStringLiteral("Office"), QStringLiteral("Receipt")}, QStringLiteral("Receipt")};
    // With refusal None and a Completed status on a printer that is not stopped, the default
    // answer is the "printed at once" row.
    QmPrintRefusal refusal = QmPrintRefusal::None;
    QString detail;
    QmPrintJobStatus status{QmPrintJobState::Completed, false, {}};
};

// Changes only the printer list. An empty names list with no unreachable text is a machine without
// printers; a non-empty unreachable text is a printing system that cannot be reached.
PrintAnswer printersAre(const QStringList &names, const QString &defaultName, const QString &unreachable = {})
{
    PrintAnswer a;
    a.list = {unreachable, names, defaultName};
    return a;
}

// Keeps the default printers, so the job is submitted and then refused with the given reason and
// detail.
PrintAnswer refusedAs(QmPrintRefusal refusal, const QString &detail)
{
    PrintAnswer a;
    a.refusal = refusal;
    a.detail = detail;
    return a;
}

// Keeps the default printers and the acceptance, and sets only the state the job is reported in
// after submission.
PrintAnswer takenAs(QmPrintJobState state, bool printerStopped = false, const QString &detail = {})
{
    PrintAnswer a;
    a.status = {state, printerStopped, detail};
    return a;
}

// Runs action once the modal preview is up, then closes it.
void whenPreviewShows(std::function<void(TFrmQmReportPreview *)> action)
{
    // PreviewGridReport and PreviewReport block in the modal preview, so the checks must run from
    // its event loop. A timer polls every 20 ms until the active modal widget is a
    // TFrmQmReportPreview.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *preview = qobject_cast<TFrmQmReportPreview *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        // The timer is stopped before the action runs, so the action cannot run twice if it spins
        // the event loop itself, as QTest::qWait does. deleteLater frees the timer, which has no
        // parent.
        timer->stop();
        timer->deleteLater();
        action(preview);
        // Rejecting ends the preview's modal loop, so the preview call in the test returns. The
        // comparisons after it then see the values that the action captured.
        preview->reject();
    });
    timer->start();
}

} // namespace

// Lets PrintAnswer be held in a QVariant, which QTest::addColumn<PrintAnswer> and QFETCH need.
Q_DECLARE_METATYPE(PrintAnswer)

class TstPrintHost : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test, and the variable stays set for the whole process;
    // cupsOutOfReach depends on it.
    void initTestCase()
    {
        // No test of the print host reaches a printing system of this
        // machine: those that print install their own, and the one that
        // asks CUPS finds none there.
        qputenv("CUPS_SERVER", QByteArrayLiteral("/nonexistent/qm-test/cups.sock"));
    }
    // QtTest calls this before each test function and each data row, so every case gets a new
    // fixture, a new print host and an empty record of messages. The fixture is made first and
    // destroyed last.
    void init()
    {
        m_fx = std::make_unique<QmTestFixture>();
        m_host = std::make_unique<TFrmQmPrint>();
        m_messages = std::make_unique<QmScriptedMessages>();
    }
    // The designer and prompt hooks are cleared first, because tests install lambdas that capture
    // their own locals by reference and must not outlive them. The members are then destroyed in
    // the reverse of the order init made them.
    void cleanup()
    {
        SetReportDesigner({});
        SetReportPrompts({});
        m_messages.reset();
        m_host.reset();
        m_fx.reset();
    }

    void startsWithBaseDataOnly()
    {
        // Creating the host sets the global FrmQmPrint to it, and helpers such as baseValue read
        // that global.
        QCOMPARE(FrmQmPrint, m_host.get());
        // Each component is looked up by object name, and QVERIFY2 prints the name that is
        // missing.
        for (const char *name : {"RMRepTmp", "RMReptmpNoGrid", "RMDSBase", "ADOBase", "RMDStmp1", "ADOTmp1", "RMDStmp2",
                                 "ADOTmp2", "RMDStmp"})
            QVERIFY2(m_host->findChild<QObject *>(QString::fromLatin1(name)), name);
        QCOMPARE(m_host->RMRepTmp->Kind(), QmReportKind::Grid);
        QCOMPARE(m_host->RMReptmpNoGrid->Kind(), QmReportKind::Banded);
    }

    // The company name once broke every print when it held an apostrophe.
    void baseDataFollowsLoginAndCompany()
    {
        // 用户名 in the base data is the user code and the user name joined by one space, as the
        // first comparison below shows.
        CurUserCode = QStringLiteral("0001");
        CurUserName = QStringLiteral("李晓梅");
        SetSysStr(QStringLiteral("QmSys"), QStringLiteral("Sys"), QStringLiteral("CNCOMPNAME"), QStringLiteral("恒屿'大药房"));
        // Kind 9 takes no caller dataset and, like kind 3 further down, only rebuilds the base
        // data, which is enough to read the login and company values.
        m_host->SetGridReportData(9, QStringLiteral("其它"), nullptr, {});
        QCOMPARE(baseValue(QStringLiteral("用户名")), QStringLiteral("0001 李晓梅"));
        QCOMPARE(baseValue(QStringLiteral("单位名称")), QStringLiteral("恒屿'大药房"));
        // 单位电话 was never set, so it comes back empty.
        QCOMPARE(baseValue(QStringLiteral("单位电话")), QString());
        // A missing company value is stored as a row without value on the way.
        QVERIFY(RecordExists(QStringLiteral("Select * from QmSys where FType='Sys' and FCode='CNCOMPADDRESS'")));

        // A second hand-over with other login values shows that the base data is rebuilt on each
        // hand-over rather than kept from the first.
        CurUserCode = QStringLiteral("0002");
        CurUserName = QStringLiteral("赵敏");
        m_host->SetGridReportData(2, QStringLiteral("商品档案"), nullptr, {});
        QCOMPARE(baseValue(QStringLiteral("用户名")), QStringLiteral("0002 赵敏"));
    }

    void kindsShowAndHideDatasets()
    {
        // list is opened here but first handed over under kind 2. Before that, kinds 0 and 1 run
        // their own SELECTs with the bound value "x".
        TQmQuery list;
        list.SetSQL(QStringLiteral("Select * from QmSpjk"));
        list.Open();
        const QString master = QStringLiteral("采购入库单主表"), detail = QStringLiteral("采购入库单从表");
        // Kind 0 runs the SELECT with the bound value and registers the result under the given
        // alias as the main dataset, next to the base data.
        m_host->SetGridReportData(0, master, nullptr, QStringLiteral("Select * from T2_Cgrkd where Djid=?"), {QStringLiteral("x")});
        QCOMPARE(aliases(m_host->GridReportData()), (QStringList{QStringLiteral("基础数据"), master}));
        QCOMPARE(m_host->GridReportData().mainAlias, master);

        // Kind 1 keeps the main dataset.
        m_host->SetGridReportData(1, detail, nullptr, QStringLiteral("Select * from T2_CgrkdMx where Djid=?"), {QStringLiteral("x")});
        QCOMPARE(aliases(m_host->GridReportData()), (QStringList{QStringLiteral("基础数据"), master, detail}));
        QCOMPARE(m_host->GridReportData().mainAlias, master);

        // Kind 2 hides both and becomes main; the banded report keeps its own main.
        m_host->SetGridReportData(2, QStringLiteral("商品档案"), &list, {});
        QCOMPARE(aliases(m_host->GridReportData()), (QStringList{QStringLiteral("基础数据"), QStringLiteral("商品档案")}));
        QCOMPARE(m_host->GridReportData().mainAlias, QStringLiteral("商品档案"));
        QCOMPARE(m_host->RMReptmpNoGrid->MainDataSet(), m_host->RMDStmp);

        // Another kind refreshes the base data only.
        m_host->SetGridReportData(3, QStringLiteral("无"), nullptr, {});
        QCOMPARE(aliases(m_host->GridReportData()), (QStringList{QStringLiteral("基础数据"), QStringLiteral("商品档案")}));

        // Kind 0 hides the caller's dataset again.
        m_host->SetReportData(0, master, nullptr, QStringLiteral("Select * from T2_Cgrkd where 1=0"));
        // The same kind through SetReportData shows up in ReportData, with the master as its main
        // dataset.
        QCOMPARE(aliases(m_host->ReportData()), (QStringList{QStringLiteral("基础数据"), master}));
        QCOMPARE(m_host->ReportData().mainAlias, master);
        QCOMPARE(m_host->GridReportData().mainAlias, QString());   // its main, RMDStmp, is hidden now
    }

    // A failing SELECT used to be swallowed and a blank bill printed.
    void failingSelectIsLoggedAndRaised()
    {
        // A valid hand-over comes first, so the failure below starts from a host that already
        // holds this alias.
        m_host->SetGridReportData(0, QStringLiteral("采购入库单主表"), nullptr,
                                  QStringLiteral("Select * from T2_Cgrkd where 1=0"));
        // The log is counted just before the failing call, so only the line that call writes is
        // compared.
        const int before = errorLogLines().size();
        // The SELECT names a table that does not exist. The failure must come out as
        // EDatabaseError, not as an empty dataset.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 m_host->SetGridReportData(0, QStringLiteral("采购入库单主表"), nullptr,
                                                           QStringLiteral("Select * from T2_Cgrkdd where Djid=?"),
                                                           {QStringLiteral("RK1")}));
        const QStringList log = errorLogLines();
        QCOMPARE(log.size(), before + 1);
        // The line holds the module text and, as the next check shows, the failing table's name,
        // so the log tells which statement broke.
        QVERIFY2(log.last().contains(QStringLiteral("模块：获取数据集失败,  错误原因： ")), qPrintable(log.last()));
        QVERIFY(log.last().contains(QStringLiteral("T2_Cgrkdd")));
        // A statement cut off after "Djid=", with no bound value, fails the same way for kind 1.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 m_host->SetGridReportData(1, QStringLiteral("采购入库单从表"), nullptr,
                                                           QStringLiteral("Select * from T2_CgrkdMx where Djid=")));
    }

    // The window's dataset as it shows it, copied at the hand-over.
    void kindTwoCopiesTheDatasetAsShown()
    {
        FillReportSamples();
        TQmQuery list;
        list.SetSQL(QStringLiteral("Select Fspid, Fspmc, FLsj from QmSpjk"));
        // Twice is a calculated field. OnCalcFields sets it to FLsj + FLsj for each row, so a
        // price of 28 gives 56.
        TQmField *calc = list.AddCalcField(QStringLiteral("Twice"), TQmFieldKind::Currency);
        Q_UNUSED(calc);
        list.OnCalcFields = [](TQmDataSet *ds) {
            ds->FieldByName(QStringLiteral("Twice"))->SetAsCurrency(ds->FieldByName(QStringLiteral("FLsj"))->AsCurrency()
                                                                    + ds->FieldByName(QStringLiteral("FLsj"))->AsCurrency());
        };
        list.Open();
        // The display format makes FLsj read as "28.000", and the copy keeps that text, as the
        // prices comparison shows.
        list.FieldByName(QStringLiteral("FLsj"))->SetDisplayFormat(QStringLiteral("0.000"));
        // The filter and the descending sort leave four goods priced 15 or more, from 28 down to
        // 15, and the cursor moves to the second of them.
        list.SetFilter(QStringLiteral("FLsj >= 15"));
        list.SetFiltered(true);
        list.SetSort(QStringLiteral("FLsj DESC"));
        list.SetRecNo(2);
        // The bookmark is taken so the test can show that the hand-over leaves the window's
        // current record where it was.
        const TQmBookmark current = list.Bookmark();

        m_host->SetGridReportData(2, QStringLiteral("商品档案"), &list, {});
        QCOMPARE(list.Bookmark(), current);
        const QmReportData data = m_host->GridReportData();   // the data set found lives in it
        const QmReportDataSet *copy = data.find(QStringLiteral("商品档案"));
        QVERIFY(copy);
        QStringList names, prices, twice;
        for (int r = 0; r < copy->rowCount(); ++r) {
            names << copy->text(r, copy->fieldIndex(QStringLiteral("Fspmc")));
            prices << copy->text(r, copy->fieldIndex(QStringLiteral("FLsj")));
            // The third argument of text() is a format, here "0.0", so Twice for a price of 28
            // reads "56.0".
            twice << copy->text(r, copy->fieldIndex(QStringLiteral("Twice")), QStringLiteral("0.0"));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("头孢克肟分散片"), QStringLiteral("布洛芬缓释胶囊"),
                                     QStringLiteral("感冒灵颗粒"), QStringLiteral("板蓝根颗粒")}));
        QCOMPARE(prices, (QStringList{QStringLiteral("28.000"), QStringLiteral("18.800"), QStringLiteral("16.500"),
                                      QStringLiteral("15.000")}));
        // Only the first row is checked: 28 + 28 = 56.
        QCOMPARE(twice.front(), QStringLiteral("56.0"));

        // Later changes of the window's dataset do not reach the copy.
        list.Close();
        // Closing the window's dataset leaves the four rows that were copied at the hand-over.
        QCOMPARE(m_host->GridReportData().find(QStringLiteral("商品档案"))->rowCount(), 4);

        // A closed dataset or none hands over no rows.
        m_host->SetGridReportData(2, QStringLiteral("商品档案"), &list, {});
        // A closed list hands over the alias with no rows.
        QCOMPARE(m_host->GridReportData().find(QStringLiteral("商品档案"))->rowCount(), 0);
        // With no dataset at all the alias still exists with zero rows, so find() finds it.
        m_host->SetReportData(2, QStringLiteral("统计"), nullptr, {});
        QCOMPARE(m_host->ReportData().find(QStringLiteral("统计"))->rowCount(), 0);
    }

    void getPrintFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("printId");
        QTest::addColumn<QString>("expected");
        // setup is an SQL statement run before the lookup; an empty expected value means no
        // template name.
        QTest::newRow("shipped default") << "" << "901" << "Rpt901.rmf";
        // Clearing the Flag of 901 leaves no default mode, so GetPrintFile returns an empty name.
        QTest::newRow("no default") << "Update QmPrintMode set Flag='' where PrintID='901'" << "901" << "";
        QTest::newRow("unknown id") << "" << "999" << "";
        // A second row for 901 is also marked Y, and the shipped Rpt901.rmf is still the one
        // returned.
        QTest::newRow("two defaults: the lowest id") << "Insert into QmPrintMode(PrintID, PrintName, FileName, Flag) "
                                                        "values('901', '入库单2', '入库单2.rmf', 'Y')"
                                                     << "901" << "Rpt901.rmf";
        // The quote is taken as part of the id, which matches no row, so the result is empty
        // rather than another id's template.
        QTest::newRow("quote in the id") << "" << "901' or '1'='1" << "";
    }
    void getPrintFile()
    {
        QFETCH(QString, setup);
        QFETCH(QString, printId);
        QFETCH(QString, expected);
        // With an empty setup, the shipped QmPrintMode rows are used as they are.
        if (!setup.isEmpty())
            QmExec(setup);
        QCOMPARE(GetPrintFile(printId), expected);
    }

    // A stored FileName of "../Qmdb.dtd" would let the designer save over the database.
    void templatePathsStayInQmxml_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("resolved");   // empty: refused
        QTest::newRow("template") << "Rpt901.rmf" << "Rpt901.rmf";
        QTest::newRow("without extension") << "Rpt901" << "Rpt901.rmf";
        // A name joined to the folder with a backslash, the same way several tests build paths
        // with XmlPath + "\\".
        QTest::newRow("joined with a backslash") << "\\Rpt901.rmf" << "Rpt901.rmf";
        QTest::newRow("subfolder") << "sub/Rpt.rmf" << "sub/Rpt.rmf";
        QTest::newRow("parent folder") << "../Qmdb.dtd" << "";
        QTest::newRow("parent by backslash") << "..\\Qmdb.dtd" << "";
        QTest::newRow("absolute elsewhere") << "/etc/passwd" << "";
        // link.rmf, dangling.rmf and inner.rmf are symbolic links made in the test body. A link is
        // judged by where it points, not by where it sits.
        QTest::newRow("link to the database") << "link.rmf" << "";
        QTest::newRow("link to nowhere outside") << "dangling.rmf" << "";
        QTest::newRow("link inside") << "inner.rmf" << "Rpt901.rmf";
    }
    void templatePathsStayInQmxml()
    {
        QFETCH(QString, file);
        QFETCH(QString, resolved);
        // The subfolder and the three links are made for each row before the path is tried.
        QDir(XmlPath).mkpath(QStringLiteral("sub"));
        QFile::link(AppPath + QStringLiteral("Qmdb.dtd"), XmlPath + QStringLiteral("/link.rmf"));
        QFile::link(AppPath + QStringLiteral("nothing/x.rmf"), XmlPath + QStringLiteral("/dangling.rmf"));
        QFile::link(XmlPath + QStringLiteral("/Rpt901.rmf"), XmlPath + QStringLiteral("/inner.rmf"));
        // Builds the path the way callers do. An absolute path passes as given, a name starting
        // with a backslash is appended directly to XmlPath, and any other name is joined with "/";
        // for example, "sub/Rpt.rmf" becomes XmlPath + "/sub/Rpt.rmf".
        const QString full = file.startsWith(u'/') ? file : XmlPath + (file.startsWith(u'\\') ? QString() : QStringLiteral("/")) + file;
        // A copy of the database file's bytes, compared after a refused path to show that nothing
        // was written to it.
        const QByteArray db = [] {
            QFile f(AppPath + QStringLiteral("Qmdb.dtd"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        int designed = 0;
        // The designer hook saves the report to the file it receives, so an accepted path outside
        // Qmxml would really overwrite its target. The counter shows the hook never ran.
        SetReportDesigner([&](const QmReportDesignRequest &r) {
            ++designed;
            r.report.save(r.file);
        });
        if (resolved.isEmpty()) {
            try {
                // Design, preview and print must each refuse the same path; the message must start
                // with the folder text.
                m_host->DesignGridReport(full);
                QFAIL("accepted");
            } catch (const EQmError &e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("报表文件不在报表文件夹内：")), qPrintable(e.message()));
            }
            QVERIFY_THROWS_EXCEPTION(EQmError, m_host->PreviewGridReport(full));
            QVERIFY_THROWS_EXCEPTION(EQmError, m_host->PrintReport(full));
            QCOMPARE(designed, 0);
            QFile f(AppPath + QStringLiteral("Qmdb.dtd"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == db);
        } else {
            // Accepted paths are compared in canonical form: the extension is added, the backslash
            // is dropped, and inner.rmf resolves to the Rpt901.rmf it points to.
            QCOMPARE(TFrmQmPrint::ResolveTemplatePath(full),
                     QFileInfo(XmlPath).canonicalFilePath() + u'/' + resolved);
        }
    }

    void badTemplateFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Empty content means the file is not written at all.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("报表文件不存在：");
        // An XML element that is cut off.
        QTest::newRow("malformed") << QByteArray("<QmReport><Band") << QStringLiteral("报表文件格式错误：");
    }
    void badTemplateFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = XmlPath + QStringLiteral("/坏样式.rmf");
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Scripted printing is in place, so PrintGridReport never reaches the machine's printing
        // system.
        QmScriptedPrinting printing;
        // Each operation is called through a member-function pointer, and each must throw a
        // message that is followed by the template's absolute path.
        for (const auto &op : {&TFrmQmPrint::PreviewGridReport, &TFrmQmPrint::PrintGridReport, &TFrmQmPrint::PreviewReport}) {
            try {
                (m_host.get()->*op)(path);
                // Reaching this line means the operation returned without an error.
                QFAIL("no error");
            } catch (const EQmError &e) {
                QVERIFY2(e.message().startsWith(message + QFileInfo(path).absoluteFilePath()), qPrintable(e.message()));
            }
        }
    }

    void printsOnTheTemplatesPaper_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("media");   // the sheet the job asks the printer for
        // pdfinfo reports width by height in points, so 595 x 842 is A4 upright.
        QTest::newRow("901 A4") << "901" << "595 x 842 pts (A4)"
                                << QStringList{QStringLiteral("恒屿大药房（中山路店）"), QStringLiteral("阿莫西林胶囊"),
                                               QStringLiteral("厦门鹭燕医药股份有限公司"), QStringLiteral("第1页 共1页")}
                                << "A4";
        QTest::newRow("801 A5") << "801" << "420 x 595 pts (A5)"
                                << QStringList{QStringLiteral("零售出库单"), QStringLiteral("藿香正气水"),
                                               QStringLiteral("微信支付")}
                                << "A5";
        // 842 x 595 is the same A4 sheet turned sideways, and the media the job asks for is still
        // "A4".
        QTest::newRow("101 A4 landscape") << "101" << "842 x 595 pts (A4)"
                                          << QStringList{QStringLiteral("头孢克肟分散片"), QStringLiteral("H20030512")}
                                          << "A4";
    }
    void printsOnTheTemplatesPaper()
    {
        QFETCH(QString, id);
        QFETCH(QString, size);
        QFETCH(QStringList, shown);
        QFETCH(QString, media);
        FillReportSamples();
        const QmReportHandover &h = *std::find_if(ReportHandovers().begin(), ReportHandovers().end(),
                                                  [&](const QmReportHandover &x) { return x.id == id; });
        TQmQuery list;
        HandOver(h, h.sampleCondition, list);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        // While printer exists, print jobs are written into pdf and recorded in printer.jobs.
        const QmPdfPrinter printer(pdf);
        // The path is joined with a backslash, and the host must still resolve it inside Qmxml.
        m_host->PrintGridReport(XmlPath + QStringLiteral("\\") + GetPrintFile(id));
        QString pageSize;
        const QString text = pdfText(pdf, &pageSize);
        for (const QString &s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
        QCOMPARE(pageSize, size);
        // One job on the default printer, titled after the report's template.
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs.first().printer, QStringLiteral("Receipt"));
        // completeBaseName of "Rpt901.rmf" is "Rpt901", so the job title carries no extension.
        QCOMPARE(printer.jobs.first().title, QFileInfo(GetPrintFile(id)).completeBaseName());
        QCOMPARE(printer.jobs.first().option(QStringLiteral("media")), media);
    }

    // What a print tells, by what the printing system answers: it goes to
    // the default printer or nowhere, and whatever keeps it from printing is
    // raised with its reason; a job that waits is told.
    void printingSystemAnswers_data()
    {
        QTest::addColumn<PrintAnswer>("answer");
        QTest::addColumn<QString>("error");     // raised; empty: none
        QTest::addColumn<QString>("warning");   // told; empty: none
        QTest::addColumn<int>("handedOver");    // jobs handed to the printing system
        // The message for a job that waits. A stopped job with a detail appends that detail in
        // full-width brackets.
        const QString waits = QStringLiteral("打印任务已交给打印机“Receipt”，但这台打印机已暂停，恢复后才会打印");
        // Processing and Pending both count as accepted, so these rows expect neither an error nor
        // a message.
        QTest::newRow("taken and printing") << takenAs(QmPrintJobState::Processing) << "" << "" << 1;
        QTest::newRow("taken by a running queue") << takenAs(QmPrintJobState::Pending) << "" << "" << 1;
        QTest::newRow("printed at once") << PrintAnswer() << "" << "" << 1;
        // Rows with 0 jobs fail before anything is submitted. The refusal rows below are submitted
        // once and then refused.
        QTest::newRow("no printer") << printersAre({}, {}) << QStringLiteral("没有可用的打印机") << "" << 0;
        // The other printers are not used when none of them is the default.
        QTest::newRow("no default printer, others")
            << printersAre({QStringLiteral("Office"), QStringLiteral("Lab")}, {})
            << QStringLiteral("没有默认打印机（不会改用其它打印机），请设定默认打印机") << "" << 0;
        QTest::newRow("printing system out of reach") << printersAre({}, {}, QStringLiteral("Connection refused"))
                                                      << QStringLiteral("连不上打印服务（CUPS）（Connection refused）") << "" << 0;
        QTest::newRow("queue rejects jobs")
            << refusedAs(QmPrintRefusal::NotAccepting, QStringLiteral("Destination \"Receipt\" is not accepting jobs."))
            << QStringLiteral("打印机“Receipt”拒绝接收打印任务") << "" << 1;
        QTest::newRow("queue deleted meanwhile") << refusedAs(QmPrintRefusal::NoSuchPrinter, QStringLiteral("Not found"))
                                                 << QStringLiteral("打印机“Receipt”不存在") << "" << 1;
        QTest::newRow("not allowed") << refusedAs(QmPrintRefusal::Forbidden, QStringLiteral("Forbidden"))
                                     << QStringLiteral("没有使用打印机“Receipt”的权限（Forbidden）") << "" << 1;
        QTest::newRow("printing system gone meanwhile")
            << refusedAs(QmPrintRefusal::Unreachable, QStringLiteral("Broken pipe"))
            << QStringLiteral("连不上打印服务（CUPS）（Broken pipe）") << "" << 1;
        QTest::newRow("refused otherwise") << refusedAs(QmPrintRefusal::Other, QStringLiteral("Bad Request"))
                                           << QStringLiteral("打印机“Receipt”没有接受打印任务（Bad Request）") << "" << 1;
        // A pending job on a stopped printer is told to the user as a warning, not raised.
        QTest::newRow("stopped queue") << takenAs(QmPrintJobState::Pending, true) << "" << waits << 1;
        QTest::newRow("job stopped by the printer")
            << takenAs(QmPrintJobState::Stopped, false, QStringLiteral("Filter failed")) << ""
            << waits + QStringLiteral("（Filter failed）") << 1;
        QTest::newRow("job held") << takenAs(QmPrintJobState::Held) << ""
                                  << QStringLiteral("打印任务已交给打印机“Receipt”，但被挂起，在打印机设置中放行后才会打印") << 1;
        // A job aborted right after submission is raised as an error.
        QTest::newRow("cancelled at once") << takenAs(QmPrintJobState::Aborted, false, QStringLiteral("Job aborted"))
                                           << QStringLiteral("打印任务被打印服务取消（Job aborted）") << "" << 1;
    }
    void printingSystemAnswers()
    {
        QFETCH(PrintAnswer, answer);
        QFETCH(QString, error);
        QFETCH(QString, warning);
        QFETCH(int, handedOver);
        TQmQuery list;
        handOverSample(QStringLiteral("801"), list);
        // The scripted printing system is set to answer as the row says before the print starts.
        QmScriptedPrinting printing;
        printing.list = answer.list;
        printing.refusal = answer.refusal;
        printing.refusalDetail = answer.detail;
        printing.jobStatus = answer.status;
        // raised stays empty when nothing is thrown, so it compares equal to an empty error
        // column.
        QString raised;
        try {
            m_host->PrintGridReport(XmlPath + u'/' + GetPrintFile(QStringLiteral("801")));
        } catch (const EQmError &e) {
            raised = e.message();
        }
        QCOMPARE(raised, error);
        // Warnings go to the message record, not into exceptions, and at most one is expected per
        // row.
        QCOMPARE(m_messages->texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(printing.submitted, handedOver);
        // Each submitted job, whatever the answer, went to the default printer, Receipt.
        for (const QmScriptedPrinting::Job &job : printing.jobs)
            QCOMPARE(job.printer, QStringLiteral("Receipt"));
    }

    // With no printing system on the machine a print says so at once.
    void cupsOutOfReach()
    {
        // No QmScriptedPrinting is set up here, so the real CupsPrintService is asked. CUPS_SERVER
        // from initTestCase points at a socket that does not exist, so unreachable holds a reason.
        QVERIFY(!CupsPrintService().printers().unreachable.isEmpty());
        TQmQuery list;
        handOverSample(QStringLiteral("801"), list);
        try {
            m_host->PrintGridReport(XmlPath + u'/' + GetPrintFile(QStringLiteral("801")));
            QFAIL("printed");
        } catch (const EQmError &e) {
            // Only the start of the message is fixed; the rest is the reason the connection gave.
            QVERIFY2(e.message().startsWith(QStringLiteral("连不上打印服务（CUPS）")), qPrintable(e.message()));
        }
    }

    // A purchase line of 1481480.40 in the 购价额 column of the shipped bill:
    // the PDF holds the amount and the column's sum whole.
    void printsLargeAmountsWhole()
    {
        FillReportSamples();
        // One purchase line is set to 1481480.40, and the bill's total is read back from the
        // database, so the expected sum does not depend on the other sample lines.
        QmExec(QStringLiteral("UPDATE T2_CgrkdMx SET Gje=1481480.40 WHERE DjID=? AND xh=1"), {QmSamples::PurchaseBill});
        QSqlQuery total = QmExec(QStringLiteral("SELECT SUM(Gje) FROM T2_CgrkdMx WHERE DjID=?"), {QmSamples::PurchaseBill});
        QVERIFY(total.next());
        const double sum = total.value(0).toDouble();
        const QmReportHandover &h = *std::find_if(ReportHandovers().begin(), ReportHandovers().end(),
                                                  [](const QmReportHandover &x) { return x.id == u"901"; });
        TQmQuery list;
        HandOver(h, h.sampleCondition, list);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        const QmPdfPrinter printer(pdf);
        m_host->PrintGridReport(XmlPath + QStringLiteral("\\") + GetPrintFile(QStringLiteral("901")));
        // The PDF is copied to QM_SHOT_DIR only when the variable is set and the folder can be
        // made.
        if (const QString shots = qEnvironmentVariable("QM_SHOT_DIR"); !shots.isEmpty() && QDir().mkpath(shots))
            QFile::copy(pdf, shots + QStringLiteral("/print_large_amounts.pdf"));
        const QString text = pdfText(pdf);
        // The sum is formatted with two decimals, the same as the line amount, so both are looked
        // for as plain digits.
        for (const QString &amount : {QStringLiteral("1481480.40"), QString::number(sum, 'f', 2)})
            QVERIFY2(text.contains(amount), qPrintable(amount + QStringLiteral(" not in:\n") + text));
    }

    void noPrinter()
    {
        QmScriptedPrinting printing;
        // An empty list with no unreachable reason means a machine with no printers at all, which
        // gives a different message from an unreachable printing system.
        printing.list = {};
        try {
            m_host->PrintReport(XmlPath + QStringLiteral("/Rpt8022.rmf"));
            QFAIL("printed");
        } catch (const EQmError &e) {
            QCOMPARE(e.message(), QStringLiteral("没有可用的打印机"));
        }
    }

    void previewOffersItsActions()
    {
        FillReportSamples();
        // 150 extra stock rows make the grid report run over more than two pages.
        addStockRows(150);
        const QmReportHandover &h = *std::find_if(ReportHandovers().begin(), ReportHandovers().end(),
                                                  [](const QmReportHandover &x) { return x.id == u"201"; });
        TQmQuery list;
        HandOver(h, h.sampleCondition, list);
        QTemporaryDir dir;
        QStringList asked;
        // Three prompts. The first is a save-file prompt that returns the suggested file name
        // inside the temporary folder; the second answers the search with 头孢克肟; no printer prompt
        // is set. The first two record the caption they are asked with.
        SetReportPrompts({[&](QWidget *, const QString &caption, const QString &suggested, const QString &) {
                              asked << caption;
                              return dir.filePath(QFileInfo(suggested).fileName());
                          },
                          [&](QWidget *, const QString &caption, const QString &) {
                              asked << caption;
                              return QStringLiteral("头孢克肟");
                          },
                          {}});
        int pages = 0, laidOut = 0, current = 0;
        QString title;
        bool maximised = false, tableAction = false;
        // All checks run inside the modal preview, and the values are copied out for comparison
        // after the preview call returns.
        whenPreviewShows([&](TFrmQmReportPreview *p) {
            title = p->windowTitle();
            maximised = p->isMaximized();
            pages = p->PreviewWidget()->pageCount();
            // Document().pages counts the pages the report laid out, which must match what the
            // preview widget shows.
            laidOut = int(p->Document().pages.size());
            tableAction = p->ExportTableAction() != nullptr;
            p->ExportPdfAction()->trigger();
            p->ExportTableAction()->trigger();
            // The search starts from page 1, so a later current page means the search moved on to
            // the next match.
            p->PreviewWidget()->setCurrentPage(1);
            p->FindAction()->trigger();
            current = p->PreviewWidget()->currentPage();
            const QString shots = qEnvironmentVariable("QM_SHOT_DIR");
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                p->PreviewWidget()->setCurrentPage(1);
                p->setGeometry(p->screen()->availableGeometry());   // no window manager under Xvfb
                // The wait lets the resized window repaint before it is grabbed.
                QTest::qWait(300);
                p->grab().save(shots + QStringLiteral("/preview.png"));
            }
        });
        // This returns only after whenPreviewShows has rejected the preview.
        m_host->PreviewGridReport(XmlPath + u'/' + GetPrintFile(QStringLiteral("201")));
        QCOMPARE(title, QStringLiteral("打印预览"));
        QVERIFY(maximised);
        QVERIFY(tableAction);
        QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
        QCOMPARE(pages, laidOut);
        // The captions come in the order in which the three actions were triggered.
        QCOMPARE(asked, (QStringList{QStringLiteral("导出PDF"), QStringLiteral("导出表格"), QStringLiteral("查找")}));
        // The next page holding the text after the first.
        QVERIFY2(current > 1, qPrintable(QString::number(current)));

        QString pageSize;
        // The export keeps the suggested name, so the PDF is 报表.pdf in the temporary folder.
        const QString text = pdfText(dir.filePath(QStringLiteral("报表.pdf")), &pageSize);
        QVERIFY2(text.contains(QStringLiteral("头孢克肟分散片")), qPrintable(text.left(400)));
        QCOMPARE(pageSize, QStringLiteral("842 x 595 pts (A4)"));

        QFile csv(dir.filePath(QStringLiteral("报表.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The table export starts with the UTF-8 byte order mark, which mid(3) skips before the
        // text is split on CRLF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList rows = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(rows.front().startsWith(QStringLiteral("商品ID,品名,规格,单位,库存数,成本单价")));
        QCOMPARE(rows.size(), 1 + 158 + 1);   // header, the stock rows, the sums
        QVERIFY(rows.back().startsWith(QStringLiteral("合计,")));
    }

    // A cell that a spreadsheet would take for a formula is written so that
    // it shows as text; numbers, negative ones too, stay numbers.
    void tableCellsThatWouldRunStayText_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("field");
        // A cell that starts with =, +, - or @ gets a leading apostrophe, so it reads as text.
        QTest::newRow("formula") << "=1+2" << "'=1+2";
        QTest::newRow("formula with a link")
            << "=HYPERLINK(\"http://x.example\",\"点击\")" << "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"点击\"\")\"";
        QTest::newRow("plus") << "+86 138 0000 0000" << "'+86 138 0000 0000";
        QTest::newRow("minus") << "-2+3" << "'-2+3";
        QTest::newRow("at") << "@SUM(A1:A9)" << "'@SUM(A1:A9)";
        // A lone minus is not a number, so it gets the apostrophe.
        QTest::newRow("a lone minus") << "-" << "'-";
        // Values that read as numbers keep their sign and get no apostrophe.
        QTest::newRow("negative number") << "-12.5" << "-12.5";
        QTest::newRow("negative fraction") << "-.5" << "-.5";
        QTest::newRow("signed number") << "+3" << "+3";
        // This value is quoted only because of its comma; it stays a number, with no apostrophe.
        QTest::newRow("negative with thousands") << "-1,234.50" << "\"-1,234.50\"";
        QTest::newRow("plain text") << "头孢克肟分散片" << "头孢克肟分散片";
        QTest::newRow("formula sign inside") << "a=b" << "a=b";
        QTest::newRow("empty") << "" << "";
    }
    void tableCellsThatWouldRunStayText()
    {
        QFETCH(QString, cell);
        QFETCH(QString, field);
        QmReportDocument doc;
        doc.tableHeader = {QStringLiteral("品名"), QStringLiteral("备注")};
        doc.tableRows = {{cell, QStringLiteral("x")}};
        // ReportTableCsv returns bytes that start with the byte order mark, skipped here by
        // mid(3). Each line ends with CRLF.
        QCOMPARE(QString::fromUtf8(ReportTableCsv(doc).mid(3)), QStringLiteral("品名,备注\r\n") + field + QStringLiteral(",x\r\n"));
    }

    // The preview's print button: the printer and settings the print dialog
    // chose, one job titled after the report; a job the printing system
    // refuses is told and logged, and the preview stays for another try.
    void previewPrintButton_data()
    {
        QTest::addColumn<bool>("chosen");     // the print dialog answered 打印
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("range");   // "from-to" chosen in the dialog; empty: all pages
        QTest::addColumn<int>("pages");       // printed; 0: all, -1: nothing
        QTest::addColumn<QString>("warning");
        QTest::newRow("all pages") << true << int(QmPrintRefusal::None) << "" << 0 << "";
        QTest::newRow("pages 2 to 3, two copies") << true << int(QmPrintRefusal::None) << "2-3" << 2 << "";
        QTest::newRow("queue rejects jobs") << true << int(QmPrintRefusal::NotAccepting) << "" << -1
                                            << QStringLiteral("没有打印，原因：\n打印机“Receipt”拒绝接收打印任务");
        QTest::newRow("dialog cancelled") << false << int(QmPrintRefusal::None) << "" << -1 << "";
    }
    void previewPrintButton()
    {
        QFETCH(bool, chosen);
        QFETCH(int, refusal);
        QFETCH(QString, range);
        QFETCH(int, pages);
        QFETCH(QString, warning);
        // 60 extra stock rows give at least three laid-out pages, so a range of pages 2 to 3 can
        // be printed.
        addStockRows(60);
        TQmQuery list;
        handOverSample(QStringLiteral("201"), list);
        QTemporaryDir dir;
        QmScriptedPrinting printing;
        // Jobs are written into this file, so pdfPages can count what was printed.
        printing.pdfFile = dir.filePath(QStringLiteral("job.pdf"));
        printing.refusal = QmPrintRefusal(refusal);
        int asked = 0;
        QmReportPrompts prompts;
        // The print-dialog prompt counts its calls and, for a row with a range, sets that page
        // range and two copies on the printer it gets. For "2-3", section(0, 0) is "2" and
        // section(1) is "3". It returns whether 打印 was chosen.
        prompts.printer = [&](QWidget *, QPrinter *p) {
            ++asked;
            if (!range.isEmpty()) {
                p->setPrintRange(QPrinter::PageRange);
                p->setFromTo(range.section(u'-', 0, 0).toInt(), range.section(u'-', 1).toInt());
                p->setCopyCount(2);
            }
            return chosen;
        };
        SetReportPrompts(prompts);
        const int logBefore = errorLogLines().size();
        QString docName;
        bool openAfter = false;
        int laidOut = 0;
        whenPreviewShows([&](TFrmQmReportPreview *p) {
            auto *print = p->findChild<QAction *>(QStringLiteral("ActPrint"));
            QVERIFY(print);
            // The preview's printer already carries the document name taken from the template,
            // Rpt201.
            docName = p->printer()->docName();
            laidOut = int(p->Document().pages.size());
            // The test clicks the toolbar button instead of triggering the action, so the button's
            // wiring is tested too.
            QTest::mouseClick(p->findChild<QToolBar *>()->widgetForAction(print), Qt::LeftButton);
            // Read right after the click: the preview closes once a job has been handed over, and
            // it stays open after a refusal or a cancelled dialog.
            openAfter = p->isVisible();
        });
        m_host->PreviewGridReport(XmlPath + u'/' + GetPrintFile(QStringLiteral("201")));
        QCOMPARE(asked, 1);
        QCOMPARE(docName, QStringLiteral("Rpt201"));
        QVERIFY2(laidOut >= 3, qPrintable(QString::number(laidOut)));
        QCOMPARE(m_messages->texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(printing.jobs.size(), pages < 0 ? 0 : 1);
        QCOMPARE(openAfter, pages < 0);
        if (pages >= 0) {
            const QmScriptedPrinting::Job &job = printing.jobs.first();
            QCOMPARE(job.printer, QStringLiteral("Receipt"));
            QCOMPARE(job.title, QStringLiteral("Rpt201"));
            // With a range of 2 to 3 the PDF has 2 pages; with no range it has every laid-out
            // page.
            QCOMPARE(pdfPages(printing.pdfFile), pages ? pages : laidOut);
            // The copies option is set only when the dialog asked for two copies.
            QCOMPARE(job.option(QStringLiteral("copies")), range.isEmpty() ? QString() : QStringLiteral("2"));
            QCOMPARE(job.option(QStringLiteral("media")), QStringLiteral("A4"));
        }
        const QStringList log = errorLogLines();
        // Only a refused job is logged. The log line names the preview and holds the reason that
        // follows the first line of the warning.
        QCOMPARE(log.size(), logBefore + (warning.isEmpty() ? 0 : 1));
        if (!warning.isEmpty())
            QVERIFY2(log.last().contains(QStringLiteral("打印预览")) && log.last().contains(warning.section(u'\n', 1)),
                     qPrintable(log.last()));
    }

    void bandedPreviewHasNoTableExport()
    {
        // It starts as true, so the check passes only if the action ran and found no table action.
        bool tableAction = true;
        whenPreviewShows([&](TFrmQmReportPreview *p) { tableAction = p->ExportTableAction() != nullptr; });
        m_host->PreviewReport(XmlPath + QStringLiteral("/Rpt8022.rmf"));
        QVERIFY(!tableAction);
    }

    void designerGetsTemplateAndFields()
    {
        // Kinds 0 and 1 with "where 1=0" give the designer both datasets, with their fields but no
        // rows.
        m_host->SetGridReportData(0, QStringLiteral("采购入库单主表"), nullptr, QStringLiteral("Select * from T2_Cgrkd where 1=0"));
        m_host->SetGridReportData(1, QStringLiteral("采购入库单从表"), nullptr, QStringLiteral("Select * from T2_CgrkdMx where 1=0"));
        // cleanup cleared any designer hook, so none is installed yet and designing raises an
        // error.
        try {
            m_host->DesignGridReport(XmlPath + QStringLiteral("/Rpt901.rmf"));
            QFAIL("no designer, no error");
        } catch (const EQmError &e) {
            QCOMPARE(e.message(), QStringLiteral("报表设计器不可用"));
        }
        std::vector<QmReportDesignRequest> requests;
        SetReportDesigner([&](const QmReportDesignRequest &r) { requests.push_back(r); });
        // The name is given without an extension, and the request carries the canonical path with
        // .rmf added.
        m_host->DesignGridReport(XmlPath + QStringLiteral("/Rpt901"));
        // An empty 新统计.rmf is created, and DesignReport hands the designer a blank banded template
        // for it.
        QFile empty(XmlPath + QStringLiteral("/新统计.rmf"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        m_host->DesignReport(XmlPath + QStringLiteral("/新统计.rmf"));

        QCOMPARE(requests.size(), std::size_t(2));
        QCOMPARE(requests[0].file, QFileInfo(XmlPath).canonicalFilePath() + QStringLiteral("/Rpt901.rmf"));
        QCOMPARE(requests[0].kind, QmReportKind::Grid);
        QVERIFY(requests[0].report.band(QmBandType::Master));
        const QmReportDataSet *lines = requests[0].data.find(QStringLiteral("采购入库单从表"));
        // The detail dataset has the Gje column but no rows, because its SELECT matched nothing.
        QVERIFY(lines && lines->fieldIndex(QStringLiteral("Gje")) >= 0 && lines->rowCount() == 0);
        QVERIFY(requests[0].data.find(QStringLiteral("基础数据")));
        QCOMPARE(requests[1].kind, QmReportKind::Banded);
        QVERIFY(requests[1].report == QmReportTemplate::blank(QmReportKind::Banded));
    }

private:
    // init creates the fixture, the host and the message record for each test, and cleanup
    // destroys them.
    std::unique_ptr<QmTestFixture> m_fx;
    std::unique_ptr<TFrmQmPrint> m_host;
    // Records the texts shown to the user, read with texts() wherever a test checks its warnings.
    std::unique_ptr<QmScriptedMessages> m_messages;
};

// QTEST_MAIN builds the application object and runs each private slot as a test, with init and
// cleanup around each one.
QTEST_MAIN(TstPrintHost)
#include "tst_printhost.moc"
