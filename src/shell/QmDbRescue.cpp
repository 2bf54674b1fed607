/*
 * Tells the user that the database file cannot be used and offers a restore, both at start-up and
 * while the program runs. TFrmQmDbRescue states the problem and looks up the newest day backup
 * once, when it is built. It accepts only after RestoreDatabase succeeds, and OfferDatabaseRestore
 * turns that result into its answer. ConnectOrRescue repeats the offer and the reconnect until the
 * module is connected or the user gives up. TQmIntegrityCheck runs the whole-file check on a
 * low-priority thread, which fills m_problem or m_failure, and handleResult deals with them after
 * finished.
 */
#include "QmDbRescue.h"

#include "QmApplication.h"
#include "QmDbCopy.h"
#include "QmDbRestore.h"
#include "QmDefine.h"
#include "QmDmMain.h"
#include "QmGuard.h"
#include "QmLog.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

namespace {
void logProblem(const QmDbProblem &problem)
{
    LogError(QStringLiteral("数据库检查"), ErrSepComma, WithDetail(problem.text(), problem.detail));
}
} // namespace

TFrmQmDbRescue::TFrmQmDbRescue(const QmDbProblem &problem, QmRescueMoment moment, QWidget *parent)
    : TFrmQmModal(parent)
    , m_newest(NewestDayBackup())
{
    setObjectName(QStringLiteral("FrmQmDbRescue"));
    setWindowTitle(QStringLiteral("数据库文件有问题"));

    LbProblem = new QLabel(problem.text(), this);
    LbProblem->setObjectName(QStringLiteral("LbProblem"));
    LbAdvice = new QLabel(this);
    LbAdvice->setObjectName(QStringLiteral("LbAdvice"));
    LbAdvice->setText(
        (moment == QmRescueMoment::StartUp ? QStringLiteral("程序不能使用这个文件。") : QStringLiteral("继续使用可能丢失数据。"))
        + QStringLiteral("可以用一份备份恢复数据库：有问题的数据库文件不会删除，会改名保存在同一个文件夹里。"));
    for (QLabel *label : {LbProblem, LbAdvice}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    QFont bold = LbProblem->font();
    bold.setBold(true);
    LbProblem->setFont(bold);

    BtnRestoreNewest = new QPushButton(this);
    BtnRestoreNewest->setObjectName(QStringLiteral("BtnRestoreNewest"));
    // m_newest is read once, in the initialiser list, so the button's date and the file its click
    // restores stay the same while the dialog is open. Without a day backup the button is disabled
    // and BtnRestoreOther becomes the default.
    if (m_newest) {
        BtnRestoreNewest->setText(
            QStringLiteral("恢复最近的备份（%1）").arg(m_newest->date.toString(QStringLiteral("yyyy.MM.dd"))));
    } else {
        BtnRestoreNewest->setText(QStringLiteral("没有找到按日备份"));
        BtnRestoreNewest->setEnabled(false);
    }
    BtnRestoreOther = new QPushButton(QStringLiteral("选择其他备份文件..."), this);
    BtnRestoreOther->setObjectName(QStringLiteral("BtnRestoreOther"));
    BtnQuit = new QPushButton(moment == QmRescueMoment::StartUp ? QStringLiteral("退出程序") : QStringLiteral("暂不恢复"), this);
    BtnQuit->setObjectName(QStringLiteral("BtnQuit"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(LbProblem);
    layout->addWidget(LbAdvice);
    layout->addSpacing(6);
    for (QPushButton *button : {BtnRestoreNewest, BtnRestoreOther, BtnQuit}) {
        button->setAutoDefault(false);
        button->setMinimumSize(260, 30);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    (m_newest ? BtnRestoreNewest : BtnRestoreOther)->setDefault(true);
    // As high as its wrapped texts and buttons need at its width.
    resize(520, layout->totalHeightForWidth(520));

    QmConnect(BtnRestoreNewest, &QPushButton::clicked, this, &TFrmQmDbRescue::BtnRestoreNewestClick);
    QmConnect(BtnRestoreOther, &QPushButton::clicked, this, &TFrmQmDbRescue::BtnRestoreOtherClick);
    // Quitting rejects the dialog, so OfferDatabaseRestore answers false.
    connect(BtnQuit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmQmDbRescue::FormCreate()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
}

void TFrmQmDbRescue::restoreFrom(const QString &file)
{
    if (RestoreDatabase(file))
        accept();
}

void TFrmQmDbRescue::BtnRestoreNewestClick()
{
    if (m_newest)
        restoreFrom(m_newest->file);
}

void TFrmQmDbRescue::BtnRestoreOtherClick()
{
    const QString chosen = ChooseRestoreFile(this);
    if (!chosen.isEmpty())
        restoreFrom(chosen);
}

bool OfferDatabaseRestore(const QmDbProblem &problem, QmRescueMoment moment, QWidget *parent)
{
    return TFrmQmModal::Create<TFrmQmDbRescue>(problem, moment, parent)->ShowAndFree() == QDialog::Accepted;
}

bool RescueAtStartUp(const QmDbProblem &problem)
{
    logProblem(problem);
    return OfferDatabaseRestore(problem, QmRescueMoment::StartUp);
}

bool ConnectOrRescue(TFrmQmDmMain &dataModule)
{
    std::optional<QmConnectFailure> failure = dataModule.ConnectFailure();
    // With no recorded failure, or a module already connected, this answers true without a single
    // pass. Each pass handles one failure, and a restore followed by a successful Connect leaves
    // failure empty, which ends the loop.
    while (failure && !dataModule.Connected()) {
        if (!failure->problem) {
            ShowDefaultError(failure->message);
            return false;
        }
        if (!RescueAtStartUp(*failure->problem))
            return false;
        failure.reset();
        try {
            dataModule.Connect();
        } catch (const EDatabaseFault &e) {
            // A fresh fault of the file goes round for another offer. Any other exception carries
            // no problem, so it ends at the next pass's first test.
            failure = QmConnectFailure{e.message(), e.problem()};
        } catch (...) {
            failure = QmConnectFailure{CurrentExceptionMessage(), std::nullopt};
        }
    }
    return true;
}

// ---- the whole-file check after the start --------------------------------------

TQmIntegrityCheck::TQmIntegrityCheck(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("IntegrityCheck"));
}

TQmIntegrityCheck::~TQmIntegrityCheck()
{
    // The flag is set before the wait so that the check, which is handed this same flag, can end
    // early. wait blocks until the thread is done, and only then is the thread deleted.
    m_stopped = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void TQmIntegrityCheck::Start()
{
    // Start runs once per object: m_thread stays set after the check ends, so a later call does
    // nothing.
    if (m_thread)
        return;
    const QString file = AppPath + QStringLiteral("Qmdb.dtd");
    // The thread reads m_stopped and writes m_problem or m_failure. handleResult reads those
    // results only after finished, when the thread's function has returned.
    m_thread = QThread::create([this, file] {
        try {
            CheckDatabaseWholeOnCopy(file, m_stopped);
        } catch (const EDatabaseFault &e) {
            m_problem = e.problem();
        } catch (const EQmBase &e) {
            m_failure = e.message();
        } catch (...) {
            m_failure = QStringLiteral("未知错误");
        }
    });
    QmConnect(m_thread, &QThread::finished, this, [this] { handleResult(); });
    // The log pause starts just before the thread and ends at the top of handleResult, whatever
    // the result.
    m_logPause.emplace();
    m_thread->start(QThread::LowPriority);
}

void TQmIntegrityCheck::handleResult()
{
    m_logPause.reset();
    // Done is emitted on every way out of handleResult: after a stop, after logging, and after the
    // modal offer closes.
    const auto done = qScopeGuard([this] { emit Done(); });
    // m_stopped is set only by the destructor, and once it is set nothing is logged or offered.
    if (m_stopped)
        return;
    // Damage takes precedence over a failure. A failure is only logged, with no dialog.
    if (m_problem) {
        logProblem(*m_problem);
        OfferDatabaseRestore(*m_problem, QmRescueMoment::Running, m_window);
    } else if (!m_failure.isEmpty()) {
        LogError(QStringLiteral("数据库检查"), ErrSepComma, m_failure);
    }
}
