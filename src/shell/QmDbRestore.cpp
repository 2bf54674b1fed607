/*
 * Lets the user pick a database copy and restores from it. ChooseRestoreFile asks through a
 * replaceable chooser that defaults to the file-open dialog, and SetRestoreFileChooser swaps that
 * chooser without ever leaving it empty. RestoreChosenDatabase adds the OK question and closes the
 * connection before calling RestoreDatabase.
 */
#include "QmDbRestore.h"

#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmFiles.h"
#include "QmMessages.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
// The extension of the database file, which its copies keep.
const QString DatabaseSuffix = QFileInfo(QStringLiteral("Qmdb.dtd")).suffix();

QString openFileDialog(QWidget *parent, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("打开"), folder, filter);
}

QmRestoreFileChooser &fileChooser()
{
    static QmRestoreFileChooser chooser = openFileDialog;
    return chooser;
}
} // namespace

QmRestoreFileChooser SetRestoreFileChooser(QmRestoreFileChooser chooser)
{
    QmRestoreFileChooser previous = fileChooser();
    fileChooser() = chooser ? std::move(chooser) : QmRestoreFileChooser(openFileDialog);
    return previous;
}

QString ChooseRestoreFile(QWidget *parent)
{
    const QString filter = QStringLiteral("恒屿数据(*.") + DatabaseSuffix + u')';
    const QString chosen = fileChooser()(parent, AppPath, filter);
    // The test is contains, not a test of the ending, so a name with the suffix anywhere in it
    // passes.
    if (chosen.isEmpty() || !QFileInfo(chosen).fileName().contains(DatabaseSuffix))
        return {};
    return chosen;
}

void RestoreChosenDatabase(QWidget *parent)
{
    const QString chosen = ChooseRestoreFile(parent);
    if (chosen.isEmpty() || !AskOkCancel(QStringLiteral("真的要恢复数据库，确定吗?"), false))
        return;
    CloseConnection();
    RestoreDatabase(chosen);
}
