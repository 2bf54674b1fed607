#pragma once
// Services around files outside the database: the daily backup copy, restoring
// the database from a chosen copy, the small waiting panel around long
// operations, and opening a document, program or web address with the desktop.
#include "QmSchema.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class QWidget;

// Copies the database into AppPath + "YYYYMMDD/YYYYMMDDQmdb.dtd" (today).
// One copy per day: an existing copy of today is refused with a warning. The
// copy is made with SQLite's backup API on a thread of its own (the window
// goes on painting behind the loading panel) and is one consistent state of
// the file, while the whole file is checked beside it: only a whole, checked
// copy takes the day's name, and a failure leaves no file behind. Failures
// are logged and shown; damage the check finds is answered (shown by the
// caller, who can offer a restore) and no copy is made.
std::optional<QmDbProblem> BackupDatabase();
// Replaces the database's content by that of fileName. A missing file does
// nothing (false). The file must pass CheckDatabaseFile, otherwise it is
// refused and the database is untouched. Then, on a thread of its own:
// - a sound database is kept as "Qmdb.dtd.bak-YYYYMMDD-HHMMSS" (a number
//   after it when that name is taken; the newest five such copies stay) and
//   the chosen content is copied into it through SQLite's backup API, all of
//   it or nothing, so that
//   another running copy of the program reads the restored rows and goes on
//   writing; another program holding the file for 15 s gives up with nothing
//   changed;
// - a database file that is missing, damaged or not ours is not copied into:
//   the copy is written beside it and synced, the damaged file is kept aside
//   as "Qmdb.dtd.damaged-YYYYMMDD-HHMMSS" (never deleted), and the copy takes
//   its place.
// The program's connection is closed first and opens again on its next use.
// Answers whether the database was restored; failures are logged and shown.
bool RestoreDatabase(const QString &fileName);
// Copies the bytes of source into target, creating or overwriting target;
// raises EQmError on failure. Both files are closed on every path.
void CopyFileData(const QString &source, const QString &target);
// Refuses (EQmError) a file that is not a sound database of this program: it
// must open read-only, pass a quick check and hold every table and column of
// the shipped schema.
void CheckDatabaseFile(const QString &fileName);

// The newest day backup in the program folder ("YYYYMMDD/YYYYMMDDQmdb.dtd").
struct QmDayBackup
{
    QString file;
    QDate date;
};
std::optional<QmDayBackup> NewestDayBackup();

// A file being written that takes its final name only when whole: the final
// name with the writing process and machine, so that a leftover of a killed
// program can be told from the file of a running one.
QString PartialFileName(const QString &finalName);
// Removes what a killed backup or restore left beside the database and in
// the day backup folders (partial files of programs no longer running on
// this machine); answers the files removed.
QStringList RemoveLeftoverPartialFiles();

// Runs work on a thread of its own while this thread's event loop goes on
// (painting and timers; user input waits until the work ends), with the
// loading panel showing text and how far the work is: the percentage it sets
// in progress (0..100), or the seconds so far while progress is -1. work must
// not raise and must not use the program's connection. It is a database job
// (QmDatabaseJob): meanwhile the GUI thread does not touch the database.
void RunInBackground(const QString &text, const std::function<void(std::atomic<int> &progress)> &work);

// The waiting panel: a borderless white window centred on the screen with the
// text (or "正在加载页面,请稍候..." when empty), painted before returning.
// Showing it again replaces the text of the showing before.
void ShowLoading(const QString &text = {}, int width = 300);
// Hides the panel when one is shown.
void HideLoading();
// Replaces the text of the panel on screen.
void SetLoadingText(const QString &text);
// The panel on screen, nullptr when none is shown.
QWidget *LoadingPanel();
// Which showing of the panel is on screen (0: none), so that whoever showed
// it can hide it later only if nobody has shown it since.
quint64 LoadingShowing();

// Shows the panel for its lifetime, so that no path (an exception included)
// leaves it on screen. hide() ends it early, before a message box.
class QmLoadingGuard
{
public:
    explicit QmLoadingGuard(const QString &text = {}, int width = 300);
    ~QmLoadingGuard();
    void hide();

    QmLoadingGuard(const QmLoadingGuard &) = delete;
    QmLoadingGuard &operator=(const QmLoadingGuard &) = delete;

private:
    bool m_shown = true;
};

// What a shell target is: a web or mail address, a program to start, or a
// document for the program the desktop associates with it.
enum class QmShellKind { Address, Program, Document };
// What the caller means to do with a target. Only the caller knows whether a
// file is a program: on vfat, ntfs and smb mounts every document carries the
// execute bit. Only the updater starts a program.
enum class QmShellMode { Open, StartProgram };
// An address stays an address and every file a document, unless the caller
// starts a program.
QmShellKind ShellKindOf(const QString &target, QmShellMode mode = QmShellMode::Open);

// The one place that starts anything outside the program; tests replace it.
using QmShellOpener = std::function<bool(QmShellKind kind, const QString &target)>;
// Installs opener (an empty one restores the desktop); answers the previous one.
QmShellOpener SetShellOpener(QmShellOpener opener);
// Opens target with the desktop: an address or document through the desktop's
// associations (QDesktopServices), or, with StartProgram, starts it directly
// (no shell). Answers whether the desktop accepted it; callers do not check.
bool OpenWithShell(const QString &target, QmShellMode mode = QmShellMode::Open);
