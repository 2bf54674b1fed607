#pragma once
// Files the program writes where the user chooses (a PDF or CSV export of a
// report, an exported report template). Such a file never lands on the
// program folder's own files: the database and everything beside it named
// after it (journal, safety copies, files kept aside), Config.xml, Defxml,
// the .rcc files, the program and its updater, and whatever lies in Qmxml/,
// Log/, Web/ or a day backup folder. The path is judged as the file system
// will resolve it when writing: links followed, "..", another path to the
// program folder or one of its folders (a link, a bind mount) and a hard link
// to the program or to a file at the top of the program folder all count;
// names compare without regard to case, as on the FAT and SMB disks a
// pharmacy uses. Any other file that exists is replaced only after the user
// says so.
#include <QByteArray>
#include <QString>

// The folder a save or export dialog opens in: the user's documents folder,
// or the home folder when there is none.
QString UserFilesFolder();

// True when writing path would write a file of the program folder.
bool IsProgramFile(const QString &path);

// The warning that refuses path.
QString ProgramFileMessage(const QString &path);

// What the user is asked before writing path: a program file is refused with
// a warning; an existing other file is replaced only when the user answers
// OK to the question (Cancel is the default). Answers whether to write.
bool ConfirmUserFile(const QString &path);

// Writes bytes to path whole or not at all (an older file there stays intact
// when the write fails), after checking again that path is no program file.
// Raises EQmError with the reason on any failure.
void WriteUserFile(const QString &path, const QByteArray &bytes);
