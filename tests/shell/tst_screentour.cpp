// The screenshot tour: the main window over a pharmacy's data, then every
// window its actions open, and the dialogs a bill window opens at work (the
// line editor, the save dialog, the till's payment dialog), each saved as
// "<class>.png" into the build's "screens/<width>x<height>" folder
// (QM_SHOT_DIR overrides "screens") to be looked at. A window that lands later
// joins by itself: the tour triggers every enabled action. The tour runs on
// each screen size that QM_TOUR_SCREENS names ("1024x768,1366x768,1920x1080";
// 1366x768 unless set), the main window maximised on it; every window, frame
// and title bar included, must open inside the screen's available area, and
// each list whose columns do not all show, and each value a list shows
// shortened, is named in the output.
//
// With QM_TOUR_X set the tour starts a display of its own at the one size
// QM_TOUR_SCREENS names: "openbox" Xvfb with openbox as window manager, which
// decorates every window with a title bar and a frame, "xvfb" Xvfb alone. It
// is skipped, saying why, where they cannot start.
#include "KipGrid.h"
#include "QmBillEntry.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmDrawnTexts.h"
#include "QmLineEd.h"
#include "QmMain.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmSave.h"
#include "QmScriptedMessages.h"
#include "QmScreens.h"
#include "QmShot.h"
#include "QmTestFixture.h"
#include "QmTourData.h"
#include "QmUpdateCheck.h"
#include "QmXServer.h"
#include "QmYpLsCk.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QtTest>

namespace {
// Actions that open no window of ours: they work on the database file, start
// another program or open a web page.
const QSet<QString> NoWindow = {"ActDataYh", "ActDataBack", "ActQmDbHf", "ActFile", "ActSoftUpdate", "ActOpenSite"};

// Why the tour cannot run on a display of its own; empty when it runs.
QString g_noDisplay;
// Whether a window manager decorates the windows.
bool g_windowManager = false;

// Looks at a dialog: waits for the window manager's frame and notes what is
// wrong with it; pictures it, a dialog that a window opens (nested) the first
// time only.
using LookAt = std::function<void(QDialog *, bool nested)>;

// Goes to the pane row of the product and adds it through the line editor
// with the quantity (and, where the editor takes one, the batch) given.
void addLine(TFrmQmBillEntry *w, const QString &name, double quantity, const QString &batch, const LookAt &look)
{
    TQmDataSet *q = w->QryYp;
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        if (q->FieldByName("Fspmc")->AsString() == name)
            break;
    }
    QObject context;
    OnNextModal(&context, [quantity, batch, &look](QDialog *d) {
        if (auto *ed = qobject_cast<TFrmQmLineEd *>(d)) {
            if (ed->Sl->isVisible())
                ed->Sl->setText(QString::number(quantity));
            if (ed->Ph->isEnabled() && ed->Ph->text().isEmpty())
                ed->Ph->setText(batch);
            look(d, true);
            ed->BtnOk->click();
        }
    });
    w->ActAdd->trigger();
    QCoreApplication::processEvents();
}

// A window as it is seen at work: bill windows get a few lines first, and
// their save dialog is looked at and left with 返回并继续.
void fillIn(QDialog *d, const LookAt &look)
{
    auto *entry = qobject_cast<TFrmQmBillEntry *>(d);
    if (!entry || !entry->ActAdd || !entry->ActAdd->isEnabled())
        return;
    if (entry->EdGhs && entry->EdGhs->isEnabled())
        entry->EdGhs->setText(QStringLiteral("国药控股湖北有限公司"));
    // A customer at the till buys a box or two; a supplier delivers dozens.
    const bool till = qobject_cast<TFrmQmYpLsCk *>(entry);
    addLine(entry, QStringLiteral("阿莫西林胶囊"), till ? 2 : 24, QStringLiteral("B240611"), look);
    addLine(entry, QStringLiteral("板蓝根颗粒"), till ? 1 : 10, QStringLiteral("K240502"), look);
    addLine(entry, QStringLiteral("连花清瘟胶囊"), till ? 1 : 12, QStringLiteral("LH2406"), look);
    if (!entry->Actsave || !entry->Actsave->isEnabled())
        return;
    QObject context;
    OnNextModal(&context, [&look](QDialog *save) {
        look(save, true);
        if (auto *choice = qobject_cast<TFrmQmSave *>(save))
            choice->B3->click();
    });
    entry->Actsave->trigger();
    QCoreApplication::processEvents();
}

// Waits until the window manager has put its frame around w, the opening
// animation has ended and the program has placed the window by its frame.
void settle(QWidget *w)
{
    if (!g_windowManager)
        return;
    if (!QTest::qWaitForWindowExposed(w))
        return;
    // The program fits the window by its frame as the frame arrives: its
    // keeper of the frame leaves once it has.
    const bool framed = QTest::qWaitFor([w] {
        return !w->findChild<QObject *>(QStringLiteral("AnimateShowForm"))
               && (w->isMaximized() || w->frameGeometry() != w->geometry())
               && !w->findChild<QObject *>(QStringLiteral("QmFrameKeeper"), Qt::FindDirectChildrenOnly);
    }, 10000);
    if (framed)
        QTest::qWait(30);
}

QList<QSize> tourScreens()
{
    QList<QSize> sizes;
    const QString names = qEnvironmentVariable("QM_TOUR_SCREENS", QStringLiteral("1366x768"));
    for (const QString &name : names.split(u',', Qt::SkipEmptyParts))
        if (const QSize s = ScreenSizeOf(name); s.isValid())
            sizes << s;
    return sizes;
}

// The lists of window w whose columns reach past what the list shows.
QStringList cutLists(QWidget *w)
{
    QStringList cut;
    for (TKipGrid *grid : w->findChildren<TKipGrid *>()) {
        if (!grid->isVisible())
            continue;
        const int wanted = grid->sizeHint().width();
        if (wanted > grid->width())
            cut << QStringLiteral("%1 (%2 of %3 px)").arg(grid->objectName()).arg(grid->width()).arg(wanted);
    }
    return cut;
}
// The cells of window w's lists that show their value shortened ("…") or
// too wide for the cell ("###").
QStringList shortenedCells(QWidget *w)
{
    static const QRegularExpression shortened(QStringLiteral("…$|^#+$"));
    QStringList cells;
    for (TKipGrid *grid : w->findChildren<TKipGrid *>()) {
        if (!grid->isVisible())
            continue;
        for (const QmDrawnText &t : DrawnTexts(grid->viewport()))
            if (shortened.match(t.text).hasMatch() && t.box.top() >= grid->TitleHeight())
                cells << grid->objectName() + u' ' + t.text;
    }
    return cells;
}
} // namespace

class TstScreenTour : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!g_noDisplay.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no display of its own: ") + g_noDisplay));
        if (qEnvironmentVariableIsEmpty("QM_SHOT_DIR"))
            qputenv("QM_SHOT_DIR", QByteArray(QM_TOUR_DIR));
    }

    void everyWindow_data()
    {
        QTest::addColumn<int>("screenNo");
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size(); ++i) {
            const QSize s = screens[i]->size();
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()))) << i;
        }
    }

    void everyWindow()
    {
        QFETCH(int, screenNo);
        QScreen *screen = QGuiApplication::screens().at(screenNo);
        const QRect area = screen->availableGeometry();
        const QString sizeName = QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height());
        const QByteArray dir = qgetenv("QM_SHOT_DIR");
        qputenv("QM_SHOT_DIR", dir + '/' + sizeName.toUtf8());
        const auto restoreDir = qScopeGuard([&dir] { qputenv("QM_SHOT_DIR", dir); });

        QmTestFixture fx;
        // Windows open as the pharmacy's do under a window manager: growing
        // from their centre (the setting's default).
        vnAnimateForm = g_windowManager;
        QmScriptedMessages msgs;
        tour::fill();
        TFrmQmPrint print;
        TFrmQmMain main;
        vnUpdateVerion = false;
        CurUserCode = "1001";
        CurUserName = QStringLiteral("管理员");
        IsAdminUser = true;
        UserLoggedIn = true;
        QVERIFY(WorkOnScreen(&main, screen));
        SaveShot(&main, main.metaObject()->className());

        QSet<QString> saved{main.metaObject()->className()};
        QStringList opened, silent, outside, cut, shortened;
        QString opening;
        const LookAt look = [&](QDialog *d, bool nested) {
            settle(d);
            QString name = QString::fromLatin1(d->metaObject()->className());
            if (saved.contains(name))
                name = nested ? QString() : name + u'_' + opening;
            if (!name.isEmpty()) {
                saved.insert(name);
                SaveShot(d, name);
                // Under a window manager the whole screen too: title bar and frame.
                if (const QString dir = qEnvironmentVariable("QM_SHOT_DIR"); g_windowManager && !dir.isEmpty())
                    d->screen()->grabWindow(0).save(dir + u'/' + name + QStringLiteral("_screen.png"));
            }
            const QString shown = name.isEmpty() ? QString::fromLatin1(d->metaObject()->className()) : name;
            const QRect frame = d->frameGeometry();
            if (!area.contains(frame))
                outside << QStringLiteral("%1 at %2,%3 %4x%5").arg(shown).arg(frame.x()).arg(frame.y())
                               .arg(frame.width()).arg(frame.height());
            if (const QStringList lists = cutLists(d); !lists.isEmpty() && !name.isEmpty())
                cut << name + u' ' + lists.join(QStringLiteral(", "));
            if (const QStringList cells = shortenedCells(d); !cells.isEmpty() && !name.isEmpty())
                shortened << name + u' ' + cells.join(QStringLiteral(", "));
        };
        for (QAction *a : main.findChildren<QAction *>(QRegularExpression("^Act"))) {
            if (!a->isEnabled() || NoWindow.contains(a->objectName()))
                continue;
            bool shown = false;
            opening = a->objectName();
            QObject context;
            OnNextModal(&context, [&](QDialog *d) {
                shown = true;
                fillIn(d, look);
                look(d, false);
            });
            a->trigger();
            (shown ? opened : silent) << a->objectName();
        }
        qInfo("%s: %lld windows pictured; actions opening none: %s", qPrintable(sizeName), qint64(opened.size()),
              qPrintable(silent.join(' ')));
        for (const QString &line : cut)
            qInfo("%s: columns past the list: %s", qPrintable(sizeName), qPrintable(line));
        for (const QString &line : shortened)
            qInfo("%s: values shortened: %s", qPrintable(sizeName), qPrintable(line));
        QVERIFY(!opened.isEmpty());
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        QCOMPARE(fx.errors, QStringList());
    }
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    std::unique_ptr<QmXServer> display;
    if (const QString own = qEnvironmentVariable("QM_TOUR_X"); !own.isEmpty()) {
        display = std::make_unique<QmXServer>(tourScreens().value(0, QSize(1366, 768)), own == u"openbox");
        g_noDisplay = display->reason();
        g_windowManager = display->running() && own == u"openbox";
    }
    return RunOnScreens<TstScreenTour>(tourScreens(), argc, argv);
}

#include "tst_screentour.moc"
