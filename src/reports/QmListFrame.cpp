/*
 * Builds the shared list frame around a window. The constructor names the window, makes the four
 * actions and whichever parts the spec asks for, then wires the actions. SetupList binds a grid
 * and a query, and Assemble places the parts. Printing, designing, layout handling and logged
 * loading all work on that bound grid and query. SetupList must therefore run before printing,
 * designing or OpenLayout, because m_grid and m_query start as nullptr. SaveLayout writes only
 * after OpenLayout, and only once for each opening.
 */
#include "QmListFrame.h"

#include "KipGrid.h"
#include "KipListToolBar.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmModal.h"
#include "QmPrint.h"
#include "QmPrintMode.h"
#include "QmText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The objectName lets the window and stylesheets find each footer label by its name.
QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1StringView(name));
    return label;
}

} // namespace

// Parenting the frame to the window makes the window own it, so the frame is destroyed along with
// the window.
TQmListFrame::TQmListFrame(TFrmQmModal *window, QmListFrameSpec spec)
    : QObject(window)
    , m_window(window)
    , m_spec(std::move(spec))
{
    window->setObjectName(m_spec.objectName);
    window->setWindowTitle(m_spec.caption);
    window->SetHelpPage(m_spec.helpId, m_spec.helpTitle);
    window->resize(1000, 680);

    // The actions exist before any part is built, because buildToolBar adds them; a window without
    // a tool bar still gets them for its own buttons.
    ActPrintDesign = NewListAction(window, "ActPrintDesign", QStringLiteral("打印设计"));
    ActShowPrint = NewListAction(window, "ActShowPrint", QStringLiteral("打印预览"));
    ActPrint = NewListAction(window, "ActPrint", QStringLiteral("打印"));
    ActExit = NewListAction(window, "ActExit", QStringLiteral("退出(&X)"));

    if (m_spec.toolBar)
        buildToolBar(window);
    if (m_spec.titlePanel)
        buildTitlePanel(window);
    if (m_spec.footer)
        buildFooter(window);

    // Printing, preview and design run through the frame's own methods, while exit closes the
    // window directly.
    QmConnect(ActPrint, &QAction::triggered, this, [this] { PrintList(false); });
    QmConnect(ActShowPrint, &QAction::triggered, this, [this] { PrintList(true); });
    QmConnect(ActPrintDesign, &QAction::triggered, this, [this] { DesignList(); });
    connect(ActExit, &QAction::triggered, window, &QWidget::close);
}

TQmListFrame::~TQmListFrame() = default;

void TQmListFrame::buildToolBar(QWidget *window)
{
    ToolBar = new QToolBar(window);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->setMovable(false);
    // The drop-down menu holds design, preview, a separator, then print; it keeps "打印设计" even when
    // designButton hides the tool-bar button.
    auto *menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("PmPrint"));
    menu->addAction(ActPrintDesign);
    menu->addAction(ActShowPrint);
    menu->addSeparator();
    menu->addAction(ActPrint);
    BtnPrintMenu = new QToolButton(ToolBar);
    BtnPrintMenu->setObjectName(QStringLiteral("BtnPrintMenu"));
    BtnPrintMenu->setText(QStringLiteral("打印功能"));
    BtnPrintMenu->setMenu(menu);
    BtnPrintMenu->setPopupMode(QToolButton::InstantPopup);
    BtnPrintMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->addWidget(BtnPrintMenu);
    ToolBar->addSeparator();
    // Only the button depends on designButton; the action itself stays in the menu.
    if (m_spec.designButton)
        ToolBar->addAction(ActPrintDesign);
    ToolBar->addAction(ActShowPrint);
    ToolBar->addAction(ActExit);
}

void TQmListFrame::buildTitlePanel(QWidget *window)
{
    // The title is set here and set again by FillFooter from the same spec.
    TitlePanel = new QLabel(m_spec.title, window);
    TitlePanel->setObjectName(m_spec.titlePanelName);
    TitlePanel->setAlignment(Qt::AlignCenter);
    QFont titleFont = TitlePanel->font();
    // 楷体 where the system has it; a CJK serif otherwise.
    titleFont.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                           QStringLiteral("Noto Serif CJK SC")});
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    TitlePanel->setFont(titleFont);
    // Without autofill the label does not paint its Window colour, so the pale background would
    // not show.
    TitlePanel->setAutoFillBackground(true);
    QPalette palette = TitlePanel->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 238));
    TitlePanel->setPalette(palette);
    TitlePanel->setMinimumHeight(44);
}

void TQmListFrame::buildFooter(QWidget *window)
{
    Footer = new QWidget(window);
    Footer->setObjectName(QStringLiteral("PlFooter"));
    lboper = makeLabel(Footer, "lboper");
    lbcheck = makeLabel(Footer, "lbcheck");
    lbDate = makeLabel(Footer, "lbDate");
    auto *footer = new QHBoxLayout(Footer);
    footer->setContentsMargins(12, 4, 12, 4);
    footer->setSpacing(24);
    // The three labels share the width in equal stretch 2, and the period label takes stretch 3.
    footer->addWidget(lboper, 2);
    footer->addWidget(lbcheck, 2);
    footer->addWidget(lbDate, 2);
    // Without periodLabel, lbDatest_ed stays nullptr, which is why ShowPeriod checks it.
    if (m_spec.periodLabel) {
        lbDatest_ed = makeLabel(Footer, "lbDatest_ed");
        footer->addWidget(lbDatest_ed, 3);
    }
}

void TQmListFrame::SetupList(TKipGrid *grid, TQmQuery *query)
{
    m_grid = grid;
    m_query = query;
    SetupListGrid(grid, m_spec.columns);
    for (const auto &[field, kind] : m_spec.fieldKinds)
        query->SetFieldKind(field, kind);
    // This replaces any AfterOpen the query already had, and it reapplies the formats on every
    // reopening.
    query->AfterOpen = [this](TQmDataSet *opened) { ApplyListFormats(opened, m_spec.columns); };
}

void TQmListFrame::Assemble(QWidget *body)
{
    // The layout is installed on the window itself, so Assemble belongs once per window.
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (ToolBar)
        layout->addWidget(ToolBar);
    if (TitlePanel)
        layout->addWidget(TitlePanel);
    // Stretch 1 gives the body all spare height, so the bars and the footer keep their natural
    // size.
    layout->addWidget(body, 1);
    if (Footer)
        layout->addWidget(Footer);
}

void TQmListFrame::FillFooter()
{
    if (TitlePanel)
        TitlePanel->setText(m_spec.title);
    // The footer labels exist exactly when Footer does, so this one check covers all three.
    if (!Footer)
        return;
    lboper->setText(QStringLiteral("制表：") + CurUserCode + u' ' + CurUserName);
    lbcheck->setText(QStringLiteral("审核："));
    lbDate->setText(QStringLiteral("日期：") + TodayStr());
}

void TQmListFrame::ShowPeriod(const QString &first, const QString &last)
{
    if (lbDatest_ed)
        lbDatest_ed->setText(QStringLiteral("查询期间：") + first + QStringLiteral(" 至 ") + last);
}

void TQmListFrame::handOver()
{
    const QmListPrint &print = m_spec.print;
    // Both calls hand the query over as kind 2 under the alias; gridReport picks which report host
    // receives it.
    if (print.gridReport)
        FrmQmPrint->SetGridReportData(2, print.alias, m_query, QString());
    else
        FrmQmPrint->SetReportData(2, print.alias, m_query, QString());
}

void TQmListFrame::PrintList(bool preview)
{
    const QmListPrint &print = m_spec.print;
    // PrintListReport carries out the freeze, template lookup, hand-over and restore flow that the
    // header describes.
    PrintListReport(m_query, print.reportId, print.alias, preview, print.gridReport);
}

void TQmListFrame::DesignList()
{
    // The list is handed over first, so the template list opened next already has the data under
    // its alias.
    handOver();
    ShowPrintMode(m_spec.print.reportId, m_spec.print.gridReport);
}

void TQmListFrame::LoadLogged(const std::function<void()> &load)
{
    // EQmBase failures log message() and std::exception failures log what(); any other exception
    // is not caught here.
    try {
        load();
    } catch (const EQmBase &e) {
        LogError(m_spec.caption, ErrSepPlain, e.message());
    } catch (const std::exception &e) {
        LogError(m_spec.caption, ErrSepPlain, QString::fromUtf8(e.what()));
    }
}

void TQmListFrame::OpenLayout()
{
    m_layout.OpenGridLayout(m_grid, m_spec.layoutFile);
    // The flag is set before loading, so a LoadGridLayout that throws still leaves the layout
    // marked open for SaveLayout.
    m_layoutOpen = true;
    m_layout.LoadGridLayout(m_grid);
}

void TQmListFrame::SaveLayout(const std::function<LayoutOptions()> &options)
{
    // Clearing the flag before saving makes a second close do nothing, even when the first save
    // failed.
    if (!SaveGridLayouts || !m_layoutOpen)
        return;
    m_layoutOpen = false;
    // options() runs inside the guarded call, so its own failure is handled as closeFailure says,
    // like a failed save.
    RunCloseSave(m_spec.closeFailure, m_spec.caption, [&] {
        for (const auto &[name, value] : options())
            m_layout.SetLayoutOption(value, name);
        m_layout.SaveGridLayout(m_grid);
    });
}

