#pragma once
// The frame shared by the statistics, ranking, query and stock-list windows:
// the tool bar with the drop-down "打印功能", the title panel, the footer
// (制表 / 审核 / 日期 / 查询期间), the list's grid layout file, and the print
// flow. A window describes itself in a QmListFrameSpec and builds the frame
// once, in its constructor:
//
//   m_frame = new TQmListFrame(this, spec);          // caption, tool bar, title, footer
//   m_frame->SetupList(Sgbill, qryBill);              // columns, field kinds and formats
//   m_frame->Assemble(body);                          // tool bar, title, body, footer
//
// and then, from its own handlers:
//
//   PrepareShow:  m_frame->FillFooter(); ...; m_frame->OpenLayout();
//                 m_frame->Layout().GetLayoutOption("modeshow") ...
//   refresh:      m_frame->ShowPeriod(first, last);
//   FormClose:    m_frame->SaveLayout([&] { return LayoutOptions{{"modeshow", "1"}, ...}; });
//
// The tool bar's actions are connected by the frame itself: 打印 and 打印预览
// run PrintList, 打印设计 runs DesignList, 退出(&X) closes the window. A window
// adds its own buttons with ToolBar->insertAction(ActExit, action).
//
// Print and preview: the list's display is frozen and its current row
// remembered; the default template of the report id is looked up; without one
// the information box "没有默认的打印样式，不可预览" is shown and nothing is
// handed over; otherwise the list is handed to the print host (as kind 2 under
// the alias) and printed or previewed through the banded or the grid report,
// as spec.print.gridReport says. On every path, a failure of the print host
// included, the list goes back to the remembered row and its display resumes;
// the failure itself still reaches the caller's guard (the default error box).
#include "KipListColumns.h"
#include "QmColumnsWdith.h"
#include "QmField.h"

#include <QObject>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class QWidget;
class TFrmQmModal;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

// Which report prints the list.
struct QmListPrint
{
    QString reportId;
    QString alias;           // the name the template reads the list under
    bool gridReport = true;  // false: the banded report (SetReportData, PrintReport, ShowPrintMode(id, false))
};


struct QmListFrameSpec
{
    QString objectName;      // the window's
    QString caption;         // window caption, also its user-log text
    QString title;           // the title panel's text
    QString titlePanelName = QStringLiteral("Ptitle");
    QString helpId;
    QString helpTitle;
    QmListPrint print;
    QString layoutFile;      // in Qmxml, layout kind QmColumnsWdith
    QmCloseFailure closeFailure = QmCloseFailure::Log;
    std::vector<QmListColumn> columns;
    // Fields of the query whose kind is declared: sums and differences, which
    // have no declared type of their own (SetFieldKind).
    std::vector<std::pair<QString, TQmFieldKind>> fieldKinds;
    bool designButton = true;   // the tool bar also shows "打印设计" as a button
    bool periodLabel = true;    // the footer holds lbDatest_ed
    // Parts a window goes without (their members stay nullptr): a window
    // without the tool bar still has the actions, for its own buttons.
    bool toolBar = true;
    bool titlePanel = true;
    bool footer = true;
};

class TQmListFrame : public QObject
{
    Q_OBJECT
public:
    // Sets the window's objectName, caption and help page (F1) and makes the
    // tool bar, the title panel and the footer (not yet placed: Assemble does).
    TQmListFrame(TFrmQmModal *window, QmListFrameSpec spec);
    ~TQmListFrame() override;

    const QmListFrameSpec &Spec() const { return m_spec; }

    QToolBar *ToolBar = nullptr;
    QToolButton *BtnPrintMenu = nullptr;   // "打印功能"
    QAction *ActPrintDesign = nullptr;     // "打印设计"
    QAction *ActShowPrint = nullptr;       // "打印预览"
    QAction *ActPrint = nullptr;           // "打印"
    QAction *ActExit = nullptr;            // "退出(&X)"
    QLabel *TitlePanel = nullptr;          // objectName spec.titlePanelName
    QWidget *Footer = nullptr;
    QLabel *lboper = nullptr;
    QLabel *lbcheck = nullptr;
    QLabel *lbDate = nullptr;
    QLabel *lbDatest_ed = nullptr;         // nullptr without spec.periodLabel

    // The list: the grid becomes read-only with whole-row selection and gets
    // the columns of its description; the query's fields get their declared kinds and
    // their display formats (kept across reopening; the frame takes the
    // query's AfterOpen for the formats). The print flow hands over query and
    // keeps grid's row.
    void SetupList(TKipGrid *grid, TQmQuery *query);
    // Lays the window out top to bottom: tool bar, title panel, body
    // (stretching), footer; the parts the window has.
    void Assemble(QWidget *body);

    // Title panel text, "制表：" + code + " " + name, "审核：", "日期：" + today.
    void FillFooter();
    // "查询期间：" + first + " 至 " + last.
    void ShowPeriod(const QString &first, const QString &last);

    // The print flow described above; preview false prints.
    void PrintList(bool preview);
    // Hands the list over as kind 2 under the alias and opens the template
    // list of the report id (banded or grid, as its description says).
    void DesignList();

    // Runs a list's loading; a failure is not shown but written to the error
    // log as "模块：" + caption + "  错误原因： " + message.
    void LoadLogged(const std::function<void()> &load);

    // OpenGridLayout with the description's layout file, then LoadGridLayout.
    void OpenLayout();
    TQmColumnsWdith &Layout() { return m_layout; }
    // At closing, only while SaveGridLayouts: SetLayoutOption for each
    // (name, value) that options answers, then SaveGridLayout; a failure of
    // any of these (options included) as spec.closeFailure says.
    using LayoutOptions = std::vector<std::pair<QString, QString>>;
    void SaveLayout(const std::function<LayoutOptions()> &options);

private:
    void buildToolBar(QWidget *window);
    void buildTitlePanel(QWidget *window);
    void buildFooter(QWidget *window);
    void handOver();

    TFrmQmModal *m_window;
    QmListFrameSpec m_spec;
    TKipGrid *m_grid = nullptr;
    TQmQuery *m_query = nullptr;
    TQmColumnsWdith m_layout{QmColumnsWdith};
    bool m_layoutOpen = false;
};


