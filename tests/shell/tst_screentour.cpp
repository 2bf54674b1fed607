// The screenshot tour: the main window over a pharmacy's data, then every
// window its actions open, each saved as "<class>.png" into the build's
// "screens" folder (QM_SHOT_DIR overrides it) to be looked at. A window that
// lands later joins by itself: the tour triggers every enabled action.
#include "KipGrid.h"
#include "QmBillEntry.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLineEd.h"
#include "QmMain.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmScriptedMessages.h"
#include "QmShot.h"
#include "QmTestFixture.h"
#include "QmTourData.h"
#include "QmUpdateCheck.h"
#include "QmYpLsCk.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {
// Actions that open no window of ours: they work on the database file, start
// another program or open a web page.
const QSet<QString> NoWindow = {"ActDataYh", "ActDataBack", "ActQmDbHf", "ActFile", "ActSoftUpdate", "ActOpenSite"};

// Goes to the pane row of the product and adds it through the line editor
// with the quantity (and, where the editor takes one, the batch) given.
void addLine(TFrmQmBillEntry *w, const QString &name, double quantity, const QString &batch)
{
    TQmDataSet *q = w->QryYp;
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        if (q->FieldByName("Fspmc")->AsString() == name)
            break;
    }
    QObject context;
    OnNextModal(&context, [quantity, batch](QDialog *d) {
        if (auto *ed = qobject_cast<TFrmQmLineEd *>(d)) {
            if (ed->Sl->isVisible())
                ed->Sl->setText(QString::number(quantity));
            if (ed->Ph->isEnabled() && ed->Ph->text().isEmpty())
                ed->Ph->setText(batch);
            ed->BtnOk->click();
        }
    });
    w->ActAdd->trigger();
    QCoreApplication::processEvents();
}

// A window as it is seen at work: bill windows get a few lines first.
void fillIn(QDialog *d)
{
    auto *entry = qobject_cast<TFrmQmBillEntry *>(d);
    if (!entry || !entry->ActAdd || !entry->ActAdd->isEnabled())
        return;
    if (entry->EdGhs && entry->EdGhs->isEnabled())
        entry->EdGhs->setText(QStringLiteral("国药控股湖北有限公司"));
    // A customer at the till buys a box or two; a supplier delivers dozens.
    const bool till = qobject_cast<TFrmQmYpLsCk *>(entry);
    addLine(entry, QStringLiteral("阿莫西林胶囊"), till ? 2 : 24, QStringLiteral("B240611"));
    addLine(entry, QStringLiteral("板蓝根颗粒"), till ? 1 : 10, QStringLiteral("K240502"));
    addLine(entry, QStringLiteral("连花清瘟胶囊"), till ? 1 : 12, QStringLiteral("LH2406"));
}
} // namespace

class TstScreenTour : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QM_SHOT_DIR"))
            qputenv("QM_SHOT_DIR", QByteArray(QM_TOUR_DIR));
    }

    void everyWindow()
    {
        QmTestFixture fx;
        vnAnimateForm = false;
        QmScriptedMessages msgs;
        tour::fill();
        TFrmQmPrint print;
        TFrmQmMain main;
        vnUpdateVerion = false;
        CurUserCode = "1001";
        CurUserName = QStringLiteral("管理员");
        IsAdminUser = true;
        UserLoggedIn = true;
        main.setWindowState(Qt::WindowNoState);
        main.resize(1280, 800);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        SaveShot(&main, main.metaObject()->className());

        QSet<QString> saved{main.metaObject()->className()};
        QStringList opened, silent;
        for (QAction *a : main.findChildren<QAction *>(QRegularExpression("^Act"))) {
            if (!a->isEnabled() || NoWindow.contains(a->objectName()))
                continue;
            bool shown = false;
            QObject context;
            OnNextModal(&context, [&](QDialog *d) {
                shown = true;
                // Document windows as they are seen maximised on a small screen.
                if (d->isMaximized() || d->width() >= 900) {
                    d->setWindowState(Qt::WindowNoState);
                    d->resize(1280, 800);
                }
                fillIn(d);
                QString name = d->metaObject()->className();
                if (saved.contains(name))
                    name += u'_' + a->objectName();
                saved.insert(name);
                SaveShot(d, name);
            });
            a->trigger();
            (shown ? opened : silent) << a->objectName();
        }
        qInfo("%lld windows pictured; actions opening none: %s", qint64(opened.size()), qPrintable(silent.join(' ')));
        QVERIFY(!opened.isEmpty());
        QCOMPARE(fx.errors, QStringList());
    }
};

QTEST_MAIN(TstScreenTour)
#include "tst_screentour.moc"
