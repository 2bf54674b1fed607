/*
 * Builds the user window as two tabs: the user list over qrytmp and the login log over QryLog.
 * Each tab is a read-only grid with a column of buttons, and PrepareShow keeps only the tab that
 * the page argument asks for. The buttons call the user rules of QmUsers and then reopen the rows,
 * locating the code that was added or changed. The delete and clear-password buttons act on their
 * own caption: when it reads 改密 they open the password editor instead, so the captions set by
 * updateDelCaption and PrepareShow decide what a click does. The log grows by pages as its list
 * scrolls near the end of the rows already read.
 */
#include "QmUserCreate.h"

#include "KipFindAll.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmPWEd.h"
#include "QmShellDialog.h"
#include "QmUserEd.h"
#include "QmUsers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString PwEditCaption = QStringLiteral("改密");
const QString DeleteCaption = QStringLiteral("删除");

// One grid column: the data field it shows, its header text as UTF-8, and its width.
struct ColumnSpec
{
    const char *field;
    const char *caption;
    int width;
};

// Adds one column per spec, in list order.
void addColumns(TKipGrid *grid, std::initializer_list<ColumnSpec> columns)
{
    for (const ColumnSpec &spec : columns) {
        TKipColumn *column = grid->Columns()->Add();
        column->setFieldName(QString::fromLatin1(spec.field));
        column->setCaption(QString::fromUtf8(spec.caption));
        column->setWidth(spec.width);
    }
}

// Every list is read-only with whole-row selection, so the buttons act on the current record of
// the grid's data source.
TKipGrid *listGrid(const char *name, TQmDataSource *source, QWidget *parent)
{
    auto *grid = new TKipGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setOptions(goTitles | goColResize | goRowSelect);
    grid->setReadOnly(true);
    grid->setDataSource(source);
    return grid;
}

// Buttons are not auto-default, so Enter does not press whichever button last had focus.
QPushButton *button(const char *name, const char *caption, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A page: its grid on the left, its buttons in a column on the right.
void layOutPage(QWidget *page, TKipGrid *grid, std::initializer_list<QPushButton *> buttons)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    for (QPushButton *b : buttons)
        column->addWidget(b);
    column->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    layout->addWidget(grid, 1);
    layout->addLayout(column);
}

} // namespace

// Only the data sets, sources and widgets are made here. Data is read in PrepareShow, where the
// page and the current user's rights are applied.
TFrmQmUserCreate::TFrmQmUserCreate(const QString &page, QWidget *parent)
    : TFrmQmModal(parent)
    , m_page(page)
{
    SetHelpPage(QStringLiteral("113"), QStringLiteral("用户管理与系统日志"));
    setObjectName(QStringLiteral("FrmQmUserCreate"));
    setWindowTitle(QStringLiteral("用户设置"));
    resize(720, 440);

    qrytmp = new TQmQuery(this);
    qrytmp->setObjectName(QStringLiteral("qrytmp"));
    QryLog = new TQmUserLogQuery(this);
    QryLog->setObjectName(QStringLiteral("QryLog"));
    DsTmp = new TQmDataSource(this);
    DsTmp->setObjectName(QStringLiteral("DsTmp"));
    DsTmp->SetDataSet(qrytmp);
    DsLog = new TQmDataSource(this);
    DsLog->setObjectName(QStringLiteral("DsLog"));
    DsLog->SetDataSet(QryLog);

    Page = new QTabWidget(this);
    Page->setObjectName(QStringLiteral("Page"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    Page->addTab(TabSheet1, QStringLiteral("用户"));
    Page->addTab(TabSheet4, QStringLiteral("登录日志"));

    KipGrid1 = listGrid("KipGrid1", DsTmp, TabSheet1);
    addColumns(KipGrid1, {{"FUserCode", "用户代码", 91}, {"FUsername", "用户名称", 95}, {"FMemo", "备注", 166}});
    BtnAdd = button("BtnAdd", "增加", TabSheet1);
    BtnMod = button("BtnMod", "修改", TabSheet1);
    BtnDel = button("BtnDel", "删除", TabSheet1);
    BtnAddAll = button("BtnAddAll", "类增", TabSheet1);
    BtnClearPw = button("BtnClearPw", "消密", TabSheet1);
    BtnAddIn = button("BtnAddIn", "授权", TabSheet1);
    BtnAddIn->hide();
    Button1 = button("Button1", "取消", TabSheet1);
    layOutPage(TabSheet1, KipGrid1, {BtnAdd, BtnMod, BtnDel, BtnAddAll, BtnClearPw, BtnAddIn, Button1});

    SgLog = listGrid("SgLog", DsLog, TabSheet4);
    addColumns(SgLog, {{"FUserCode", "用户代码", 63},
                       {"FModelName", "模块", 145},
                       {"FDate", "时间", 102},
                       {"FComputer", "计算机", 60},
                       {"FIP", "登录IP", 94}});
    btnClr = button("btnClr", "清除", TabSheet4);
    btnClrAll = button("btnClrAll", "全清", TabSheet4);
    BtnFinall = button("BtnFinall", "过滤", TabSheet4);
    btnClose = button("btnClose", "取消", TabSheet4);
    layOutPage(TabSheet4, SgLog, {btnClr, btnClrAll, BtnFinall, btnClose});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Page);

    // Administrator rows are written in red.
    KipGrid1->OnDrawRow = [this](TKipColumns *, int, int ARow, QColor &TextColor, QColor &) {
        // The record number of the drawn row picks the FManager value, so the colour follows each
        // row and not the current record. A missing field, or a row without a positive record
        // number, keeps the default colour.
        const TQmField *manager = qrytmp->FindField(QStringLiteral("FManager"));
        const int recNo = KipGrid1->RecNoAtRow(ARow);
        if (manager && recNo > 0 && manager->ValueAt(recNo).toString() == QStringLiteral("T"))
            TextColor = Qt::red;
    };
    // Scrolling and opening both reset BtnDel's caption, because BtnDelClick decides by that
    // caption whether to delete or to open the password editor. AfterOpen covers a reopen that
    // does not scroll.
    qrytmp->AfterScroll = [this](TQmDataSet *) { updateDelCaption(); };
    qrytmp->AfterOpen = [this](TQmDataSet *) { updateDelCaption(); };
    // The log's scroll also refreshes BtnDel, whose caption depends on qrytmp alone, and then
    // checks whether the next page should be read.
    QryLog->AfterScroll = [this](TQmDataSet *) {
        updateDelCaption();
        fetchNearEnd();
    };

    QmConnect(BtnAdd, &QPushButton::clicked, this, &TFrmQmUserCreate::BtnAddClick);
    QmConnect(BtnMod, &QPushButton::clicked, this, &TFrmQmUserCreate::BtnModClick);
    QmConnect(BtnDel, &QPushButton::clicked, this, &TFrmQmUserCreate::BtnDelClick);
    QmConnect(BtnClearPw, &QPushButton::clicked, this, &TFrmQmUserCreate::BtnClearPwClick);
    QmConnect(btnClr, &QPushButton::clicked, this, &TFrmQmUserCreate::btnClrClick);
    QmConnect(btnClrAll, &QPushButton::clicked, this, &TFrmQmUserCreate::btnClrAllClick);
    QmConnect(BtnFinall, &QPushButton::clicked, this, &TFrmQmUserCreate::BtnFinallClick);
    QmConnect(Button1, &QPushButton::clicked, this, [this] { reject(); });
    QmConnect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
}

// The user rows are read first: a non-administrator sees only his own row, with the editing
// buttons disabled and BtnClearPw renamed so that it opens the password editor. The page "Logs"
// reads the log and removes the user tab; any other value removes the log tab.
void TFrmQmUserCreate::PrepareShow()
{
    setWindowTitle(QStringLiteral("用户管理"));
    OpenUserRows(qrytmp);
    if (!IsAdminUser) {
        for (QPushButton *b : {BtnAdd, BtnMod, BtnDel, BtnAddAll, BtnAddIn})
            b->setEnabled(false);
        BtnClearPw->setText(PwEditCaption);
    }
    if (m_page == QStringLiteral("Logs")) {
        loadLog();
        setWindowTitle(QStringLiteral("登录日志"));
        // indexOf is taken at removal time, because removing one tab shifts the index of the
        // other.
        Page->removeTab(Page->indexOf(TabSheet1));
        SgLog->setFocus();
    } else {
        Page->removeTab(Page->indexOf(TabSheet4));
        KipGrid1->setFocus();
    }
}


// Empty when the query is closed or has no rows; the buttons read an empty code as no user
// selected.
QString TFrmQmUserCreate::currentField(const QString &name) const
{
    if (!qrytmp->Active() || qrytmp->IsEmpty())
        return {};
    return qrytmp->FieldByName(name)->AsString();
}

void TFrmQmUserCreate::updateDelCaption()
{
    // On an administrator row the delete button becomes the password button, since administrator
    // rows cannot be deleted.
    BtnDel->setText(currentField(QStringLiteral("FManager")) == QStringLiteral("T") ? PwEditCaption : DeleteCaption);
}

// Reopening loses the position, so the row with the given code is located again.
void TFrmQmUserCreate::reloadUsers(const QString &code)
{
    OpenUserRows(qrytmp);
    if (qrytmp->Active() && !code.isEmpty())
        qrytmp->Locate(QStringLiteral("FUserCode"), code);
}

void TFrmQmUserCreate::loadLog()
{
    QryLog->OpenLog();
}

void TFrmQmUserCreate::fetchNearEnd()
{
    // A page ahead of the rows on screen: the list reads on before it ends.
    const int ahead = std::max(SgLog->VisibleDataRows(), 1) * 2;
    // Example: 20 visible rows make ahead 40. With 500 rows read, record number 460 gives 500,
    // which is not below 500, so a fetch is queued, while 459 returns. The flag stops a second
    // scroll from queuing another fetch before the first one has run.
    if (m_fetchQueued || !QryLog->CanFetchMore() || QryLog->RecNo() + ahead < QryLog->RecordCount())
        return;
    m_fetchQueued = true;
    // The zero timer runs the fetch from the event loop after the scroll that raised AfterScroll
    // is over, so rows are not appended while the data set is still moving. The flag is cleared
    // there so that the next approach can queue again.
    QTimer::singleShot(0, this, [this] {
        QmGuarded([this] {
            m_fetchQueued = false;
            QryLog->FetchMore();
        });
    });
}

// The editor proposes NextUserCode. Its code is read in the accepted handler rather than after
// ShowAndFree, and the new row is then located by that code.
void TFrmQmUserCreate::BtnAddClick()
{
    auto *editor = TFrmQmModal::Create<TFrmQmUserEd>(QStringLiteral("Add"), NextUserCode());
    QString code;
    QObject::connect(editor, &QDialog::accepted, this, [&code, editor] { code = editor->UserCode(); });
    if (editor->ShowAndFree() == QDialog::Accepted)
        reloadUsers(code);
}

// The code is read-only in the Mod editor, so reloading locates the same row.
void TFrmQmUserCreate::BtnModClick()
{
    const QString code = currentField(QStringLiteral("FUserCode"));
    if (code.isEmpty())
        return;
    if (TFrmQmModal::Create<TFrmQmUserEd>(QStringLiteral("Mod"), code, currentField(QStringLiteral("FUserName")),
                                          currentField(QStringLiteral("FMemo")))
            ->ShowAndFree()
        == QDialog::Accepted)
        reloadUsers(code);
}

void TFrmQmUserCreate::BtnDelClick()
{
    if (BtnDel->text() == PwEditCaption) {
        ShowPasswordEdit(this);
        return;
    }
    if (!qrytmp->Active() || qrytmp->IsEmpty())
        return;
    const QString code = currentField(QStringLiteral("FUserCode"));
    // Checked here so the message comes before the question; DeleteUser checks again inside its
    // transaction.
    if (currentField(QStringLiteral("FManager")) == QStringLiteral("T")) {
        ShowError(MsgNoDeleteAdmin);
        return;
    }
    if (!AskYesNo(QStringLiteral("确认要删除吗？")))
        return;
    // A refused delete shows its message, and the rows are reopened either way so the list matches
    // the table.
    try {
        DeleteUser(code);
    } catch (const EQmError &e) {
        ShowError(e.message());
    }
    // The record number is kept across the reopen so the selection stays near where it was.
    const int recNo = qrytmp->RecNo();
    OpenUserRows(qrytmp);
    if (qrytmp->Active())
        qrytmp->SetRecNo(recNo);
}

void TFrmQmUserCreate::BtnClearPwClick()
{
    // Non-administrators see 改密 here (set in PrepareShow) and get the password editor; only the
    // administrator clears a password.
    if (BtnClearPw->text() == PwEditCaption) {
        ShowPasswordEdit(this);
        return;
    }
    const QString code = currentField(QStringLiteral("FUserCode"));
    if (code.isEmpty())
        return;
    if (AskOkCancel(QStringLiteral("确定清除该用户密码"), false))
        ClearUserPassword(code);
}

void TFrmQmUserCreate::btnClrClick()
{
    if (!AskYesNo(QStringLiteral("清除当前用户日志?")))
        return;
    // false clears only the current user's own log rows; the log is then read again from its
    // newest page.
    ClearLoginLog(false);
    loadLog();
}

void TFrmQmUserCreate::btnClrAllClick()
{
    if (!AskYesNo(QStringLiteral("清除当前所有日志?")))
        return;
    // With true the administrator clears every row; for anyone else ClearLoginLog still clears
    // only his own.
    ClearLoginLog(true);
    loadLog();
}

void TFrmQmUserCreate::BtnFinallClick()
{
    // The filter looks through the rows read: all of them, not the first pages.
    QryLog->FetchAll();
    ShowFindAll(SgLog);
}

// Opens the window modally on the given page.
void ShowUserCreate(const QString &page)
{
    TFrmQmModal::Create<TFrmQmUserCreate>(page)->ShowAndFree();
}
