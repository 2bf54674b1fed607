#include "QmUserFiles.h"

#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>
#include <sys/stat.h>

namespace {

// A file or folder as the file system knows it, whatever path leads to it.
struct FileId
{
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId &o) const { return dev == o.dev && ino == o.ino; }
};

std::optional<FileId> idOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// Names at the top of the program folder that are the program's own. Whatever
// begins with the database's name is the database or lies beside it (its
// journal, safety copies, files kept aside, partial copies); Config.xml and
// Defxml likewise with their kept-aside copies.
bool isProgramName(const QString &name)
{
    static const QRegularExpression own(
        QStringLiteral("^(qmdb\\.dtd.*|config\\.xml.*|defxml.*|.*\\.rcc|hengyu|update)$"),
        QRegularExpression::CaseInsensitiveOption);
    return own.match(name).hasMatch()
        || name.compare(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), Qt::CaseInsensitive) == 0;
}

// Folders of the program folder whose whole content is the program's:
// templates and layouts, the error log, the help pages, the day backups.
bool isProgramFolderName(const QString &name)
{
    static const QRegularExpression own(QStringLiteral("^(qmxml|log|web|\\d{8})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return own.match(name).hasMatch();
}

// The path a write of path lands on: links followed to their last target,
// as QSaveFile follows them, and the folder resolved. Empty when the folder
// does not exist (nothing can be written there).
QString landingPath(const QString &path)
{
    QFileInfo info(QDir::current().absoluteFilePath(path));
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + u'/' + info.fileName();
}

} // namespace

QString UserFilesFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

bool IsProgramFile(const QString &path)
{
    const QString landing = landingPath(path);
    if (landing.isEmpty())
        return false;
    const std::optional<FileId> program = idOf(AppPath);
    const std::optional<FileId> target = idOf(landing);

    // The running program and, by identity, every protected file at the top
    // of the program folder: a hard link elsewhere is the same file.
    if (target && target == idOf(QCoreApplication::applicationFilePath()))
        return true;
    if (target && program) {
        const QDir folder(AppPath);
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (isProgramName(name) && idOf(folder.filePath(name)) == target)
                return true;
    }
    if (!program)
        return false;

    // Up the resolved path to the program folder, if it lies inside it.
    QString child = QFileInfo(landing).fileName();
    QString folder = QFileInfo(landing).path();
    bool top = true;
    for (;;) {
        if (idOf(folder) == program)
            return top ? isProgramName(child) || isProgramFolderName(child) : isProgramFolderName(child);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return false;
        child = QFileInfo(folder).fileName();
        folder = parent;
        top = false;
    }
}

QString ProgramFileMessage(const QString &path)
{
    return QStringLiteral("不能保存到 %1：这是本系统程序文件夹里的文件（数据库、设置、报表样式、日志或备份），"
                          "覆盖会损坏系统。请另选文件夹或文件名。")
        .arg(QDir::toNativeSeparators(path));
}

bool ConfirmUserFile(const QString &path)
{
    if (IsProgramFile(path)) {
        ShowWarning(ProgramFileMessage(path));
        return false;
    }
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return AskOkCancel(QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path)), false);
    return true;
}

void WriteUserFile(const QString &path, const QByteArray &bytes)
{
    // Asked again at the write: the user may have answered long after choosing.
    if (IsProgramFile(path))
        throw EQmError(ProgramFileMessage(path));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EQmError(QStringLiteral("文件不能写入：%1，%2").arg(QDir::toNativeSeparators(path), f.errorString()));
}
