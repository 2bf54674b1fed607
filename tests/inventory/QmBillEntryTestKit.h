#pragma once
// What the entry-window tests share: a small pharmacy to enter bills over, the
// window opened as its Show function does, and lines added, shown and stored.
#include "QmBillEntry.h"
#include "QmClock.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmLineEd.h"
#include "QmMessages.h"
#include "QmModalProbe.h"
#include "QmProductPane.h"
#include "QmScriptedMessages.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <functional>

inline const QmBillKindId Cgrk = QmBillKindId::Cgrk;
inline const QmBillKindId Czd = QmBillKindId::Czd;
inline const QmBillKindId YpBs = QmBillKindId::YpBs;
inline const QmBillKindId YpPd = QmBillKindId::YpPd;
inline const QmBillKindId YpDj = QmBillKindId::YpDj;

inline const QDate Today(2024, 5, 20);

// A small pharmacy: five products, four stock batches (one empty, one below
// zero), two products without stock, three suppliers and three users.
struct Fixture : QmTestFixture
{
    Fixture()
    {
        vnAnimateForm = false;
        SetQmClock([] { return QDateTime(Today, QTime(9, 30)); });
        CurUserName = QStringLiteral("王强");
        QmExec("INSERT INTO QmSpjk(Fspid, Fszm, Fpym, Fwbm, Fspmc, Fspgg, Fspcd, FSplb, Fspdw, Fjx, Fhw, FYllb, Fspnm, "
               "Fjqj, FLsj) VALUES"
               "(1, '10001', 'AMXLJN', 'BAIT', '阿莫西林胶囊', '0.25g*24粒', '珠海联邦制药股份有限公司', '西药', '盒', "
               "'胶囊剂', 'A-01', '抗生素', '6901234500011', 8.5, 12.8),"
               "(2, '10002', 'FFGCP', 'TYAT', '复方甘草片', '100片', '北京同仁堂股份有限公司', '西药', '瓶', '片剂', "
               "'A-02', '镇咳药', '6901234500028', 3.2, 5.5),"
               "(3, '10003', 'BLGKL', 'SAST', '板蓝根颗粒', '10g*20袋', '广州白云山制药总厂', '中成药', '袋', '颗粒剂', "
               "'B-01', '清热解毒', '6901234500035', 11.6, 16.9),"
               "(4, '10004', 'WSSCP', 'XWTC', '维生素C片', '0.1g*100片', '华中药业股份有限公司', '保健品', '瓶', '片剂', "
               "'C-01', '维生素', '6901234500042', 2.1, 3.5),"
               "(5, '10005', 'GMLKL', 'DMVK', '感冒灵颗粒', '10g*9袋', '华润三九医药股份有限公司', '中成药', '盒', "
               "'颗粒剂', 'B-02', '解表药', '6901234500059', 9.8, 14.5)");
        QmExec("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl, XqText) VALUES"
               "(1, 'B240301', 8.5, 12.8, 120, '2026.03.01'), (1, 'B240415', 8.6, 12.8, 0, '2026.04.15'),"
               "(2, 'G2405', 3.2, 5.5, -3, '2026.05.01'), (3, 'K2311', 11.6, 16.9, 45, '2025.11.30')");
        QmExec("INSERT INTO QmGys(FCode, FDesc, FPY, FWB, FEC) VALUES"
               "(1, '国药控股湖北有限公司', 'GYKGHB', 'LAIS', 'GY'), (2, '九州通医药集团股份有限公司', 'JZTYY', 'JYCA', 'JZT'),"
               "(3, '华润医药商业集团有限公司', 'HRYYSY', 'WUAU', 'HR')");
        QmExec("INSERT INTO QmUser(FUserCode, FUserName) VALUES('1002', '李芳'), ('1001', '张明'), ('1003', '王强')");
    }
    ~Fixture() { SetQmClock({}); }
};

inline QString billNoOf(QmBillKindId kind, int serial = 1)
{
    return BillKind(kind).prefix + Today.toString("yyyyMMdd") + QString("%1").arg(serial, 4, 10, QChar('0'));
}

// The window with its preparation and layout saving open to the tests.
class TestEntry : public TFrmQmBillEntry
{
public:
    explicit TestEntry(QmBillKindId kind) : TFrmQmBillEntry(kind) {}
    using TFrmQmBillEntry::PrepareShow;
    QString layoutFailure;   // SaveLayouts raises it when set

protected:
    void SaveLayouts() override
    {
        if (!layoutFailure.isEmpty())
            throw EQmError(layoutFailure);
        TFrmQmBillEntry::SaveLayouts();
    }
};

// Prepared and shown as its Show function does, but not modally, so a test
// can go on driving it; closed and freed at the end of the scope.
struct OpenEntry
{
    // A window closed by the test frees itself once events run.
    QPointer<TestEntry> w;
    explicit OpenEntry(QmBillKindId kind, QSize size = QSize(1280, 800))
    {
        w = TFrmQmModal::Create<TestEntry>(kind);
        w->PrepareShow();
        w->resize(size);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the entry window did not become active");
        QCoreApplication::processEvents();
    }
    ~OpenEntry()
    {
        // Lines left at the end are dropped, not saved: the close question
        // is answered 否.
        if (!w)
            return;
        QmScriptedMessages quiet;
        quiet.answer(IdNo);
        w->close();
        delete w.data();
    }
    TestEntry *operator->() const { return w; }
};

// Goes to the pane row of the product (and batch) given.
inline bool gotoProduct(TFrmQmBillEntry *w, const QString &name, const QString &batch = {})
{
    TQmDataSet *q = w->QryYp;
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        const TQmField *ph = q->FindField("Ph");
        if (q->FieldByName("Fspmc")->AsString() == name && (batch.isEmpty() || !ph || ph->AsString() == batch))
            return true;
    }
    return false;
}

// Runs trigger with the next line editor answered: the quantity typed and OK.
// Answers whether an editor came up.
inline bool withEditor(const std::function<void()> &trigger, double quantity = 5)
{
    bool shown = false;
    QObject probe;   // a refused line opens nothing: the probe ends with this call
    OnNextModal(&probe, [&](QDialog *d) {
        auto *ed = qobject_cast<TFrmQmLineEd *>(d);
        if (!ed)
            return;
        shown = true;
        QVERIFY(ActivateWindow(ed));
        // The quantity, where the kind shows one, is the first input: its
        // proposal is selected and typed over.
        if (ed->Sl->isVisible()) {
            QCOMPARE(QApplication::focusWidget(), ed->Sl);
            QTest::keyClicks(ed->Sl, QString::number(quantity));
        }
        QTest::mouseClick(ed->BtnOk, Qt::LeftButton);
    });
    trigger();
    QCoreApplication::processEvents();
    return shown;
}

inline bool addLine(TFrmQmBillEntry *w, const QString &name, const QString &batch = {}, double quantity = 5)
{
    if (!gotoProduct(w, name, batch))
        return false;
    return withEditor([w] { w->ActAdd->trigger(); }, quantity);
}

// "xh name" of the lines the grid shows.
inline QStringList shownLines(TFrmQmBillEntry *w)
{
    QStringList out;
    TQmDataSet *q = w->QryCgrkMx;
    for (int r = 1; r <= q->RecordCount(); ++r)
        out << q->FieldByName("xh")->ValueAt(r).toString() + ' ' + q->FieldByName("Fspmc")->ValueAt(r).toString();
    return out;
}

inline QStringList storedLines(QmBillKindId kind, const QString &billNo)
{
    QStringList out;
    QSqlQuery q = QmExec(QString("SELECT xh, Fspmc FROM %1 WHERE DjID=? ORDER BY xh").arg(BillKind(kind).lineTable),
                         {billNo});
    while (q.next())
        out << q.value(0).toString() + ' ' + q.value(1).toString();
    return out;
}

inline QStringList totals(TFrmQmBillEntry *w)
{
    return {w->bs->text(), w->zsl->text(), w->zcb->text(), w->lje->text()};
}
