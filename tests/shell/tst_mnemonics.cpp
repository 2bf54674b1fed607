// The Alt keys of the program's windows: every list window closes on Alt+X
// (its 退出(&X)), and no window opened from the main window gives one letter to
// two of its controls.
#include "QmDefine.h"
#include "QmMain.h"
#include "QmMnemonics.h"
#include "QmModalProbe.h"
#include "QmPrint.h"
#include "QmSaveXs.h"
#include "QmScriptedMessages.h"
#include "QmTestFixture.h"
#include "QmTourData.h"
#include "QmTyping.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QtTest>

namespace {

// Actions that open no window of ours.
const QSet<QString> NoWindow = {"ActDataYh", "ActDataBack", "ActQmDbHf", "ActFile", "ActSoftUpdate", "ActOpenSite"};

// Letters the audit lists give twice by design (弃核 and 全弃, 全核 and the find
// box's mode): the key moves the focus between the two controls.
const QSet<QString> NamedTwice = {
    QStringLiteral("Alt+U: 弃核(&U), 全弃(&U)"),
    QStringLiteral("Alt+Q: 定位模式(&Q), 全核(&Q)"),
    QStringLiteral("Alt+Q: 过滤模式(&Q), 全核(&Q)"),
};

struct Program
{
    QmTestFixture fx;
    QmScriptedMessages msgs;
    TFrmQmPrint print;
    std::unique_ptr<TFrmQmMain> main;

    Program()
    {
        vnAnimateForm = false;
        cnFormMax = false;
        tour::fill();
        main = std::make_unique<TFrmQmMain>();
        vnUpdateVerion = false;
        CurUserCode = "1001";
        CurUserName = QStringLiteral("管理员");
        IsAdminUser = true;
        UserLoggedIn = true;
        main->show();
    }

    QAction *action(const QString &name) const { return main->findChild<QAction *>(name); }
};

} // namespace

class TstMnemonics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The list windows, each opened from its main-window action.
    void altXClosesListWindows_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *name : {"ActCgrkTj", "ActLSCKTj", "ActCgrktjJx", "ActCgrktjSplb", "ActCgrktjjsfs",
                                 "ActCgrkTjXsy", "ActLSckTjDjrq", "ActLSckTjJx", "ActLSckTjSplb", "ActLSckTjkhxz",
                                 "ActLSckTjjsfs", "ActLSckTjXsy", "ActCgrkCx_b", "ActLSckQry", "ActQmJxYpCxb",
                                 "ActQmSxCx", "ActYpGjls", "ActQrykc", "ActYPqycx", "ActYpjk", "ActHyGL", "ActYpQtdj"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void altXClosesListWindows()
    {
        QFETCH(QString, action);
        Program program;
        QAction *open = program.action(action);
        QVERIFY(open && open->isEnabled());
        bool shown = false, closed = false;
        QString window;
        QObject context;
        OnNextModal(&context, [&](QDialog *d) {
            shown = true;
            window = d->windowTitle();
            QPointer<QDialog> guard(d);
            QVERIFY(ActivateWindow(d));
            PressKey(Qt::Key_X, Qt::AltModifier);
            QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 1000);
            closed = true;
        });
        open->trigger();
        QVERIFY(shown);
        QVERIFY2(closed, qPrintable(window + QStringLiteral(" stays open on Alt+X")));
    }

    // Every window the main window opens, as it first shows, and the dialogs
    // these open for a new line, a product, a member, a filter or a choice.
    void noLetterTwiceInAWindow()
    {
        Program program;
        QStringList clashes;
        QSet<QString> seen;
        const auto check = [&](QDialog *d) {
            const QString name = QString::fromLatin1(d->metaObject()->className());
            if (seen.contains(name))
                return false;
            seen << name;
            for (const QString &clash : MnemonicClashes(d))
                if (!NamedTwice.contains(clash))
                    clashes << name + u' ' + clash;
            return true;
        };
        for (QAction *a : program.main->findChildren<QAction *>(QRegularExpression("^Act"))) {
            if (!a->isEnabled() || NoWindow.contains(a->objectName()))
                continue;
            QObject context;
            OnNextModal(&context, [&](QDialog *d) {
                if (!check(d))
                    return;
                for (const char *opener : {"ActAdd", "ActShow", "ActFindAll", "BtnFindAll", "ActMode", "ActGys",
                                           "Acthydhlp"}) {
                    QObject inner;
                    OnNextModal(&inner, [&](QDialog *sub) { check(sub); });
                    if (auto *action = d->findChild<QAction *>(QLatin1String(opener)); action && action->isEnabled())
                        action->trigger();
                    else if (auto *b = d->findChild<QAbstractButton *>(QLatin1String(opener)); b && b->isEnabled())
                        b->click();
                }
            });
            a->trigger();
        }
        // The payment dialog of the counter sale.
        SaleDueText = QStringLiteral("23.8");
        QObject context;
        OnNextModal(&context, [&](QDialog *d) { check(d); });
        TFrmQmModal::Create<TFrmQmSaveXs>()->ShowAndFree();
        QVERIFY(seen.size() > 60);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TstMnemonics)
#include "tst_mnemonics.moc"
