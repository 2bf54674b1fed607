// Start-up: splash, main window, data module, the login, then the main loop.
#include "KipDateText.h"
#include "QmApplication.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmLogin.h"
#include "QmMain.h"
#include "QmPrint.h"
#include "QmShowWait.h"

int main(int argc, char **argv)
{
    InitDateTextFormats();   // process-wide date and time texts, before any window
    QmApplication app(argc, argv);
    // The application title is what the default error box shows as its caption;
    // it is not set as Qt's display name, which X11 would append to every caption.
    QApplication::setApplicationName(QStringLiteral("Hengyu"));
    InitAppPaths();

    auto *splash = new TFrmQmShowWait;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    new TFrmQmMain;            // FrmQmMain; the login frees it when nobody logs in
    TFrmQmDmMain dataModule;   // connects; a failure is reported and start-up goes on
    TFrmQmPrint printHost;
    QApplication::processEvents();
    splash->hide();
    delete splash;

    if (!RunStartupLogin())
        return 0;
    FrmQmMain->showMaximized();
    const int result = app.exec();
    delete FrmQmMain;
    return result;
}
