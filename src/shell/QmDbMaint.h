#pragma once
// Work on the database file as a whole: compacting it, and emptying chosen
// groups of business tables. No widgets here; the maintenance dialogs and the
// main window's actions call these.
#include "QmSchema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

enum class QmCompaction { Compacted, Failed, Damaged };

// Rewrites fileName in place (VACUUM on a connection of its own that waits up
// to 15 s for other programs on the file), on a thread of its own behind the
// loading panel. The whole file is checked first: a file that is missing,
// damaged or not ours is left as it is and answered as Damaged, with what is
// wrong in problem; compacting cannot mend it. The rewrite is one journaled
// transaction: a failure or a crash leaves the old file whole, and another
// program with the file open reads the compacted file afterwards. A failure
// is logged and shown ("模块：数据优化") and answers Failed. Before the
// rewrite the lines of bills never saved are removed (RemoveAbandonedLines);
// removedLines tells how many.
QmCompaction CompactDatabase(const QString &fileName, std::optional<QmDbProblem> *problem = nullptr,
                             int *removedLines = nullptr);

// "压缩与修复": closes the program's connection, compacts the database and
// says so, and how many lines of bills never saved it removed; a damaged
// database is said to be damaged, with the offer to restore a backup. The
// next database access opens the connection again.
void CompactAndRepair(QWidget *parent = nullptr);
// What the success message adds for removed lines of bills never saved
// (nothing for none).
QString AbandonedLinesText(int removed);
// "数据备份": closes the program's connection and makes today's backup copy;
// damage found on the way is said, with the offer to restore a backup.
void CloseAndBackupDatabase(QWidget *parent = nullptr);

// A group of tables the user can empty in one go, as the clearing dialog
// offers them. A group without tables cannot be chosen.
struct QmClearGroup
{
    QString box;        // objectName of its check box
    QString caption;
    QStringList tables; // in deletion order
};

// The fourteen groups in the order they are cleared. Settings, users, help
// pages and report templates belong to none: bill numbers go on from the
// stored counters after the bills are gone.
const QList<QmClearGroup> &ClearGroups();

// Empties the groups at the given indexes of ClearGroups(), in the list's
// order whatever the order given, in one transaction: all of them or, on a
// failure (raised to the caller), none.
void ClearTableGroups(const QList<int> &groups);
