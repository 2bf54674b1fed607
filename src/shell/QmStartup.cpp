#include "QmStartup.h"

#include "KipDateText.h"
#include "QmApplication.h"
#include "QmDbRescue.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmFiles.h"
#include "QmLogin.h"
#include "QmMain.h"
#include "QmPrint.h"
#include "QmShowWait.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
// Watches every widget's events for the first paint of the login dialog.
class LoginPaintProbe : public QObject
{
public:
    explicit LoginPaintProbe(std::function<void(QWidget *)> hook)
        : m_hook(std::move(hook))
    {
        if (m_hook)
            qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (qobject_cast<TFrmQmLogin *>(window)) {
                qApp->removeEventFilter(this);
                auto hook = std::exchange(m_hook, {});
                hook(window);
            }
        }
        return false;
    }

private:
    std::function<void(QWidget *)> m_hook;
};

// Closing the main window ends the loop, whatever other window is still open.
class CloseEndsLoop : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->isAccepted())
            QCoreApplication::quit();
        return false;
    }
};
} // namespace

int QmRunProgram(int &argc, char **argv, const QmStartupOptions &options)
{
    InitDateTextFormats();   // process-wide date and time texts, before any window
    QmApplication app(argc, argv);
    // The application title is what the default error box shows as its caption;
    // it is not set as Qt's display name, which X11 would append to every caption.
    QApplication::setApplicationName(QStringLiteral("Hengyu"));
    // Qt's own texts (standard buttons, the print and page-setup dialogs, the
    // preview's tool tips) in Chinese like the rest of the program. A missing
    // translation leaves them in English; nothing else depends on it.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    return QmStartup(options);
}

int QmStartup(const QmStartupOptions &options)
{
    if (options.programFolder.isEmpty())
        InitAppPaths();
    else
        SetAppPath(options.programFolder);
    // A backup or restore killed half way left its partial copy behind.
    RemoveLeftoverPartialFiles();

    auto splash = std::make_unique<TFrmQmShowWait>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // FrmQmMain; the login frees it when nobody logs in.
    QPointer<TFrmQmMain> mainWindow = new TFrmQmMain;
    if (mainWindow->StartFailed()) {
        delete mainWindow;
        return 1;
    }
    TFrmQmPrint printHost;     // FrmQmPrint
    TFrmQmDmMain dataModule(nullptr, TFrmQmDmMain::KeepFailure);
    QApplication::processEvents();
    splash.reset();
    // Without its database the program cannot even list its users: a file
    // that is missing, not ours or damaged is offered for restore, any other
    // failure is shown once, and either way there is no login without it.
    if (!ConnectOrRescue(dataModule)) {
        delete mainWindow;
        return 1;
    }

    {
        LoginPaintProbe probe(options.loginPainted);
        switch (RunStartupLogin()) {
        case QmLoginEnd::LoggedIn:
            break;
        case QmLoginEnd::Cancelled:
            return 0;
        case QmLoginEnd::Failed:
            return 1;
        }
    }
    CloseEndsLoop closeEndsLoop;
    mainWindow->installEventFilter(&closeEndsLoop);
    mainWindow->showMaximized();
    // The whole file is read once the window is up, where nobody waits for it.
    auto *integrity = new TQmIntegrityCheck(mainWindow);
    QTimer::singleShot(0, integrity, &TQmIntegrityCheck::Start);
    const int result = QApplication::exec();
    delete mainWindow;
    return result;
}
