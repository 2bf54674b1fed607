#pragma once
// What the program offers when its database file cannot be used: it is
// missing, is no database, is not this program's, or is damaged. A dialog
// says so in plain words and offers to restore the newest day backup or
// another backup file; nothing is replaced without that choice. The start-up
// offers it before the login; the whole-file check that runs once the main
// window shows, the backup and the compaction offer it when they find damage.
#include "QmFiles.h"
#include "QmLog.h"
#include "QmModal.h"
#include "QmSchema.h"

#include <QObject>
#include <atomic>
#include <optional>

class QLabel;
class QPushButton;
class QThread;
class TFrmQmDmMain;

// Before the login the way out is to end the program; later it is to go on
// without a restore.
enum class QmRescueMoment { StartUp, Running };

class TFrmQmDbRescue : public TFrmQmModal
{
    Q_OBJECT
public:
    TFrmQmDbRescue(const QmDbProblem &problem, QmRescueMoment moment, QWidget *parent = nullptr);

    QLabel *LbProblem;               // what is wrong
    QLabel *LbAdvice;                // what restoring does
    QPushButton *BtnRestoreNewest;   // "恢复最近的备份（YYYY.MM.DD）"
    QPushButton *BtnRestoreOther;    // "选择其他备份文件..."
    QPushButton *BtnQuit;            // "退出程序" / "暂不恢复"

    // Each restores and closes the dialog (accepted) when the restore
    // succeeds; a refused or failed restore has said why and leaves the
    // dialog open for another choice.
    void BtnRestoreNewestClick();
    void BtnRestoreOtherClick();

protected:
    // Writes no user-log row: the database may be the very thing that fails.
    void FormCreate() override;

private:
    void restoreFrom(const QString &file);

    std::optional<QmDayBackup> m_newest;
};

// Shows the offer for problem; answers whether the database was restored.
bool OfferDatabaseRestore(const QmDbProblem &problem, QmRescueMoment moment, QWidget *parent = nullptr);

// The start-up's answer to damage found before the main window shows (by the
// connect's check, by the login): logged, and offered for restore with
// quitting the program as the way out. Answers whether it was restored.
bool RescueAtStartUp(const QmDbProblem &problem);

// The start-up's answer to a data module that could not connect: a fault of
// the file itself gets the offer to restore (connecting again after each
// restore); any other failure (a read-only file, a lock held by another
// program) is shown once. Answers whether the data module is connected.
bool ConnectOrRescue(TFrmQmDmMain &dataModule);

// The whole-file check once the main window shows: on a thread of its own,
// on a copy of the file made in short steps (CheckDatabaseWholeOnCopy), so
// that no writer, here or at another workstation, waits for it. Damage it
// finds is logged and offered for restore at once; a check that cannot run
// (another program holds the file, no room for the copy, the file kept
// changing) is logged only. A check still running when the object goes is
// stopped.
class TQmIntegrityCheck : public QObject
{
    Q_OBJECT
public:
    explicit TQmIntegrityCheck(QWidget *window);
    ~TQmIntegrityCheck() override;

    void Start();

Q_SIGNALS:
    // The check has ended and its result was handled (the offer closed).
    void Done();

private:
    void handleResult();

    QWidget *m_window;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_stopped{false};
    std::optional<QmDbProblem> m_problem;
    QString m_failure;
    // The user log's rows wait while the check copies the file: each commit
    // would start the copy again.
    std::optional<QmUserLogPause> m_logPause;
};
