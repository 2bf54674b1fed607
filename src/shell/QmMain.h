#pragma once
// The main window: a banner, the navigation column with nine panels, a page of
// links per panel, the menu "关于" and the status bar (company, database,
// clock, reminders). Every working window of the program opens from here
// through an action. Created hidden at start-up, shown after the login.
#include <QColor>
#include <QMainWindow>
#include <array>

class QAction;
class QFrame;
class QLabel;
class QMenuBar;
class QStackedWidget;
class QStatusBar;
class QTimer;
class TQmNavMarker;
class TQmNavPanel;
class TQmUpdateCheck;

// A colour text "r,g,b" (three integers separated by commas) as a colour, each
// number cut to its lowest byte. A part that is not an integer raises
// EConvertError.
QColor TextToColor(const QString &text);

class TFrmQmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmQmMain(QWidget *parent = nullptr);
    ~TFrmQmMain() override;

    // True when Config.xml could not be written at creation: the error was
    // shown and the program must end without going on.
    bool StartFailed() const { return m_startFailed; }

    // Banner.
    QFrame *Plbanner = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *MainBanner = nullptr;
    // Navigation column: Panel2 holds the bar plVar with the nine panels and
    // the marker PLBa beside the chosen one.
    QFrame *Panel2 = nullptr;
    QFrame *plVar = nullptr;
    TQmNavPanel *DP1 = nullptr, *DP2 = nullptr, *DP3 = nullptr, *DP4 = nullptr, *DP5 = nullptr, *DP6 = nullptr,
                *DP7 = nullptr, *DP8 = nullptr, *DP9 = nullptr;
    TQmNavMarker *PLBa = nullptr;
    QStackedWidget *page = nullptr;   // TabSheet1..TabSheet9
    // The content of page index (0..8), built when it is first needed: a
    // start only pays for the page it shows.
    QWidget *LinkPage(int index);
    // Status bar: company, database, clock, reminders.
    QStatusBar *Bar = nullptr;
    QLabel *BarPanel0 = nullptr, *BarPanel1 = nullptr, *BarPanel2 = nullptr, *BarPanel3 = nullptr;
    QMenuBar *MainMenu = nullptr;
    QTimer *Timer1 = nullptr;   // clock, 1 s
    QTimer *Timer2 = nullptr;   // reminders and the update check, 30 s

    // The nine navigation panels, DP1 first.
    std::array<TQmNavPanel *, 9> NavPanels() const;
    // Shows the page of panel (one of NavPanels()) and marks it chosen: every
    // panel gets cnBtnColor, CnbtnFontColor and a raised bevel, the chosen one
    // CnXzColor, red bold text and a lowered bevel, with PLBa beside it.
    // A colour text that is not three integers raises EConvertError.
    void ChooseNavPanel(TQmNavPanel *panel);
    TQmNavPanel *ChosenNavPanel() const { return m_chosen; }
    // The colours again, from the current settings (the settings dialogs after a change).
    void RecolorNavPanels();
    // Background and font colour of a panel.
    static void SetPanelColor(QWidget *panel, const QColor &color);
    static void SetPanelFontColor(QWidget *panel, const QColor &color);

    void Timer1Timer();
    void Timer2Timer();
    TQmUpdateCheck *UpdateCheck() const { return m_updateCheck; }

    // Actions, in the order of the action table in QmMain.cpp.
    QAction *ActCgrk = nullptr, *ActCgrkCheck = nullptr, *ActCgrkCx = nullptr;
    QAction *ActCzd = nullptr, *ActCzCheck = nullptr, *ActCzdCx = nullptr;
    QAction *ActYpbs = nullptr, *ActYpbsCheck = nullptr, *ActYpbsCx = nullptr;
    QAction *ActYpPd = nullptr, *ActYpPdCheck = nullptr, *ActYpPdCx = nullptr;
    QAction *ActYpDj = nullptr, *ActYpDjCheck = nullptr, *ActYpDjCx = nullptr;
    QAction *ActYpCl = nullptr, *ActYpClCheck = nullptr, *ActYpClCx = nullptr;
    QAction *ActYpLSCk = nullptr, *ActYpLsPrint = nullptr, *ActCgrkPrint = nullptr;
    QAction *ActCgrkPrintDes = nullptr, *ActYpLsPrintDes = nullptr;
    QAction *ActQrykc = nullptr, *ActYpjk = nullptr, *ActBaseData = nullptr;
    QAction *ActYpQtdj = nullptr, *ActYPqycx = nullptr, *ActHyGL = nullptr;
    QAction *ActCgrkCx_b = nullptr, *ActLSckQry = nullptr, *ActCgrkTj = nullptr, *ActLSCKTj = nullptr;
    QAction *ActCgrkTjXsy = nullptr, *ActCgrktjjsfs = nullptr, *ActCgrktjSplb = nullptr, *ActCgrktjJx = nullptr;
    QAction *ActLSckTjXsy = nullptr, *ActLSckTjjsfs = nullptr, *ActLSckTjkhxz = nullptr;
    QAction *ActLSckTjSplb = nullptr, *ActLSckTjJx = nullptr, *ActLSckTjDjrq = nullptr;
    QAction *ActYpGjls = nullptr, *ActQmJxYpCxb = nullptr, *ActQmSxCx = nullptr;
    QAction *ActUserManager = nullptr, *ActLogs = nullptr, *ActQmSysSet = nullptr, *ActYsSet = nullptr;
    QAction *ActSetComp = nullptr, *ActQmDbYh = nullptr, *ActQmDbClear = nullptr, *ActDataYh = nullptr;
    QAction *ActDataBack = nullptr, *ActQmDbHf = nullptr, *ActFile = nullptr, *Acthelp = nullptr;
    QAction *ActSoftUpdate = nullptr, *ActOpenSite = nullptr, *Actabout = nullptr;

    // What each action does. Every one is declared here; the action table in
    // QmMain.cpp connects those that are defined, the others stay disabled.
    void ActCgrkExecute();
    void ActCgrkCheckExecute();
    void ActCgrkCxExecute();
    void ActCzdExecute();
    void ActCzCheckExecute();
    void ActCzdCxExecute();
    void ActYpbsExecute();
    void ActYpbsCheckExecute();
    void ActYpbsCxExecute();
    void ActYpPdExecute();
    void ActYpPdCheckExecute();
    void ActYpPdCxExecute();
    void ActYpDjExecute();
    void ActYpDjCheckExecute();
    void ActYpDjCxExecute();
    void ActYpClExecute();
    void ActYpClCheckExecute();
    void ActYpclCxExecute();
    void ActYpLSCkExecute();
    void ActYpLsPrintExecute();
    void ActCgrkPrintExecute();
    void ActCgrkPrintDesExecute();
    void ActYpLsPrintDesExecute();
    void ActQrykcExecute();
    void ActYpjkExecute();
    void ActBaseDataExecute();
    void ActYpQtdjExecute();
    void ActYPqycxExecute();
    void ActHyGLExecute();
    void ActCgrkCx_bExecute();
    void ActLSckQryExecute();
    void ActCgrkTjExecute();
    void ActLSCKTjExecute();
    void ActCgrkTjXsyExecute();
    void ActCgrktjjsfsExecute();
    void ActCgrktjSplbExecute();
    void ActCgrktjJxExecute();
    void ActLSckTjXsyExecute();
    void ActLSckTjjsfsExecute();
    void ActLSckTjkhxzExecute();
    void ActLSckTjSplbExecute();
    void ActLSckTjJxExecute();
    void ActLSckTjDjrqExecute();
    void ActYpGjlsExecute();
    void ActQmJxYpCxbExecute();
    void ActQmSxCxExecute();
    void ActUserManagerExecute();
    void ActLogsExecute();
    void ActQmSysSetExecute();
    void ActYsSetExecute();
    void ActSetCompExecute();
    void ActQmDbYhExecute();
    void ActQmDbClearExecute();
    void ActDataYhExecute();
    void ActDataBackExecute();
    void ActQmDbHfExecute();
    void ActFileExecute();
    void ActhelpExecute();
    void ActSoftUpdateExecute();
    void ActOpenSiteExecute();
    void ActaboutExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void buildActions();
    // Rewrites Config.xml (a damaged one is kept aside and made again from
    // Defxml); a Defxml that cannot serve is reported and the start goes on.
    void writeConfig();
    // The first showing: print data, settings, company name and database path.
    void FormShow();

    TQmUpdateCheck *m_updateCheck = nullptr;
    TQmNavPanel *m_chosen = nullptr;
    bool m_startFailed = false;
    bool m_shownOnce = false;
};

extern TFrmQmMain *FrmQmMain;
