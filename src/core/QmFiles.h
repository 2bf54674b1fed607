#pragma once
// Services around files outside the database: the daily backup copy, restoring
// the database from a chosen copy, the small waiting panel around long
// operations, and opening a document, program or web address with the desktop.
#include <QString>
#include <functional>

class QWidget;

// Copies the database into AppPath + "YYYYMMDD/YYYYMMDDQmdb.dtd" (today).
// One copy per day: an existing copy of today is refused with a warning. The
// copy is a consistent snapshot even while the connection is open, and a
// failure leaves no partial file behind; failures are logged and shown.
void BackupDatabase();
// Replaces the database by fileName. A missing file does nothing. The file
// must be a sound database of this program (opens read-only, passes a quick
// check, holds QmSys and QmUser), otherwise it is refused and the database is
// untouched. The current database is kept as "Qmdb.dtd.bak"; the new one is
// copied beside it and renamed over it, so an interrupted copy never leaves a
// half file. The connection is closed for the swap and opened again after.
void RestoreDatabase(const QString &fileName);
// Copies the bytes of source into target, creating or overwriting target;
// raises EQmError on failure. Both files are closed on every path.
void CopyFileData(const QString &source, const QString &target);
// Refuses (EQmError) a file that is not a sound database of this program.
void CheckDatabaseFile(const QString &fileName);

// The waiting panel: a borderless white window centred on the screen with the
// text (or "正在加载页面,请稍候..." when empty), painted before returning.
// Showing a new panel frees the one shown before.
void ShowLoading(const QString &text = {}, int width = 300);
// Frees the panel when one is shown.
void HideLoading();
// The panel on screen, nullptr when none is shown.
QWidget *LoadingPanel();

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
QmShellKind ShellKindOf(const QString &target);

// The one place that starts anything outside the program; tests replace it.
using QmShellOpener = std::function<bool(QmShellKind kind, const QString &target)>;
// Installs opener (an empty one restores the desktop); answers the previous one.
QmShellOpener SetShellOpener(QmShellOpener opener);
// Opens target with the desktop: an address or document through the desktop's
// associations, a program started directly (no shell). Answers whether the
// desktop accepted it; callers do not check.
bool OpenWithShell(const QString &target);
