#pragma once
// Services around files outside the database: the daily backup copy, restoring
// the database from a chosen copy, the small waiting panel around long
// operations, and opening a document, program or web address with the desktop.
#include <QString>
#include <functional>

class QWidget;

// Copies the database into AppPath + "YYYYMMDD/YYYYMMDDQmdb.dtd" (today).
// One copy per day: an existing copy of today is refused with a warning. The
// copy is a consistent snapshot taken through the program's connection, and a
// failure leaves no partial file behind; failures are logged and shown.
void BackupDatabase();
// Replaces the database's content by that of fileName. A missing file does
// nothing. The file must pass CheckDatabaseFile, otherwise it is refused and
// the database is untouched. The current database is kept as "Qmdb.dtd.bak";
// then the chosen content is copied into the open database through SQLite's
// backup API, all of it or nothing, so that another running copy of the
// program reads the restored rows and goes on writing.
void RestoreDatabase(const QString &fileName);
// Copies the bytes of source into target, creating or overwriting target;
// raises EQmError on failure. Both files are closed on every path.
void CopyFileData(const QString &source, const QString &target);
// Refuses (EQmError) a file that is not a sound database of this program: it
// must open read-only, pass a quick check and hold every table and column of
// the shipped schema.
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
