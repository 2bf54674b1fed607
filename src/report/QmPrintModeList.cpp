#include "QmPrintModeList.h"

#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmLog.h"
#include "QmPrint.h"
#include "QmSql.h"
#include "QmUserFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString templatePath(const QString &fileName)
{
    return XmlPath + u'/' + fileName;
}

// A row's file, when its name is one the list may touch and the file is there.
bool fileOfRow(const QString &fileName, QString *path)
{
    if (!IsPrintModeFileName(fileName))
        return false;
    *path = templatePath(fileName);
    return QFileInfo(*path).isFile();
}

// A free name beside path for a file moved aside while its row is deleted.
QString asideName(const QString &path)
{
    const QFileInfo info(path);
    for (int i = 0;; ++i) {
        const QString name = info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".deleting")
                             + (i ? QString::number(i) : QString());
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

// No folder part, not "." or "..", no control characters, not blank.
bool isBareName(const QString &name)
{
    if (name.trimmed().isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The file name a typed name stores, or why it is refused. The typed name is
// checked too: "." and ".." would pass once ".rmf" is added to them. A name a
// row already has is kept whatever its extension: rows of an earlier version
// stay editable.
QmPrintModeOutcome checkedFileName(const QString &typed, QString *name, const QString &current = {})
{
    if (!isBareName(typed))
        return QmPrintModeOutcome::InvalidFileName;
    *name = PrintModeFileName(typed);
    if (!IsPrintModeFileName(*name))
        return QmPrintModeOutcome::InvalidFileName;
    if (!IsRmfFileName(*name) && *name != current)
        return QmPrintModeOutcome::NotRmf;
    return QmPrintModeOutcome::Done;
}

void renameOrRaise(const QString &from, const QString &to)
{
    QFile f(from);
    if (!f.rename(to))
        throw EQmError(QStringLiteral("报表文件不能改名：") + from + QStringLiteral(" → ") + to + QStringLiteral("，")
                       + f.errorString());
}

// Puts back a file after its row could not be written; the row's failure is
// what the user sees, so a failure here only goes to the log.
void undoFile(bool ok, const QString &what)
{
    if (!ok)
        LogError(QStringLiteral("报表方案"), ErrSepPlain, what);
}

} // namespace

QString PrintModeMessage(QmPrintModeOutcome outcome)
{
    switch (outcome) {
    case QmPrintModeOutcome::InvalidFileName:
        return QStringLiteral("文件名称不合法,不可保存！");
    case QmPrintModeOutcome::NotRmf:
        return QStringLiteral("报表文件名称必须以 .rmf 结尾,不可保存！");
    case QmPrintModeOutcome::FileExists:
        return QStringLiteral("创建的报表文件存在,不可保存！");
    case QmPrintModeOutcome::FileNameInUse:
        return QStringLiteral("报表文件名存在！");
    case QmPrintModeOutcome::SystemTemplate:
        return QStringLiteral("系统自带报表,不可删除");
    case QmPrintModeOutcome::Done:
        break;
    }
    return {};
}

QString PrintModeFileName(const QString &typed)
{
    if (typed.isEmpty() || !QFileInfo(typed).suffix().isEmpty())
        return typed;
    return typed + QStringLiteral(".rmf");
}

bool IsRmfFileName(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".rmf"), Qt::CaseInsensitive);
}

bool IsPrintModeFileName(const QString &fileName)
{
    if (!isBareName(fileName))
        return false;
    try {
        // A link in Qmxml may lead anywhere; the host refuses what leaves it.
        TFrmQmPrint::ResolveTemplatePath(templatePath(fileName));
    } catch (const EQmError &) {
        return false;
    }
    return true;
}

QmPrintModeList::QmPrintModeList(TQmQuery *query, const QString &printId, bool isGrid)
    : m_query(query), m_printId(printId), m_isGrid(isGrid)
{
}

void QmPrintModeList::Open()
{
    OpenQuery(QStringLiteral("Select * from QmPrintMode where PrintID=? order by id"), {TextArg(m_printId)}, m_query);
}

bool QmPrintModeList::IsEmpty() const
{
    return !m_query->Active() || m_query->IsEmpty();
}

qint64 QmPrintModeList::CurrentId() const
{
    return IsEmpty() ? 0 : m_query->FieldByName(QStringLiteral("id"))->AsLargeInt();
}

QString QmPrintModeList::CurrentText(const QString &field) const
{
    return IsEmpty() ? QString() : m_query->FieldByName(field)->AsString();
}

QString QmPrintModeList::CurrentPath() const
{
    return templatePath(CurrentText(QStringLiteral("FileName")));
}

void QmPrintModeList::writeRow(const QmPrintModeFields &fields, const QString &fileName)
{
    m_query->FieldByName(QStringLiteral("PrintID"))->SetAsString(fields.printId);
    m_query->FieldByName(QStringLiteral("PrintName"))->SetAsString(fields.printName);
    m_query->FieldByName(QStringLiteral("FileName"))->SetAsString(fileName);
    m_query->FieldByName(QStringLiteral("Memo"))->SetAsString(fields.memo);
    m_query->Post();
}

QmPrintModeOutcome QmPrintModeList::Add(const QmPrintModeFields &fields, const QString &importSource)
{
    QString fileName;
    if (const QmPrintModeOutcome refused = checkedFileName(fields.fileName, &fileName);
        refused != QmPrintModeOutcome::Done)
        return refused;
    const QString target = templatePath(fileName);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return QmPrintModeOutcome::FileExists;

    const QString source =
        importSource.isEmpty() ? templatePath(m_isGrid ? BlankGridTemplate : BlankBandedTemplate) : importSource;
    try {
        CopyFileData(source, target);
    } catch (...) {
        QFile::remove(target);   // no half copy under the new name
        throw;
    }
    try {
        m_query->Append();
        writeRow(fields, fileName);
    } catch (...) {
        m_query->Cancel();
        undoFile(QFile::remove(target), QStringLiteral("新增失败后不能删除报表文件：") + target);
        throw;
    }
    return QmPrintModeOutcome::Done;
}

QmPrintModeOutcome QmPrintModeList::Modify(const QmPrintModeFields &fields)
{
    if (IsEmpty())
        return QmPrintModeOutcome::Done;
    const QString oldName = CurrentText(QStringLiteral("FileName"));
    QString fileName;
    if (const QmPrintModeOutcome refused = checkedFileName(fields.fileName, &fileName, oldName);
        refused != QmPrintModeOutcome::Done)
        return refused;
    const QString target = templatePath(fileName);
    const bool renamed = fileName != oldName;
    const bool targetTaken = QFileInfo::exists(target) || QFileInfo(target).isSymLink();

    QString oldPath;
    enum { Untouched, RenamedOld, CreatedEmpty } done = Untouched;
    if (fileOfRow(oldName, &oldPath)) {
        if (renamed) {
            if (targetTaken)
                return QmPrintModeOutcome::FileNameInUse;
            renameOrRaise(oldPath, target);
            done = RenamedOld;
        }
    } else {
        // The row's file is missing: the template starts again from an empty
        // file, which the host reads as the blank of its kind. Another
        // template's file is never emptied for it.
        if (targetTaken)
            return QmPrintModeOutcome::FileNameInUse;
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw EQmError(QStringLiteral("报表文件不能创建：") + target + QStringLiteral("，") + f.errorString());
        f.close();
        done = CreatedEmpty;
    }

    try {
        m_query->Edit();
        writeRow(fields, fileName);
    } catch (...) {
        m_query->Cancel();
        if (done == RenamedOld)
            undoFile(QFile::rename(target, oldPath), QStringLiteral("修改失败后不能恢复报表文件：") + oldPath);
        else if (done == CreatedEmpty)
            undoFile(QFile::remove(target), QStringLiteral("修改失败后不能删除报表文件：") + target);
        throw;
    }
    return QmPrintModeOutcome::Done;
}

QmPrintModeOutcome QmPrintModeList::Delete()
{
    if (IsEmpty())
        return QmPrintModeOutcome::Done;
    if (CurrentText(QStringLiteral("IsSys")) == u"Y")
        return QmPrintModeOutcome::SystemTemplate;

    // The file goes aside first, so a row that cannot be deleted gets it back
    // and a file that cannot be moved keeps its row.
    QString path;
    QString aside;
    if (fileOfRow(CurrentText(QStringLiteral("FileName")), &path)) {
        aside = asideName(path);
        renameOrRaise(path, aside);
    }
    try {
        m_query->Delete();
    } catch (...) {
        if (!aside.isEmpty())
            undoFile(QFile::rename(aside, path), QStringLiteral("删除失败后不能恢复报表文件：") + path);
        throw;
    }
    if (!aside.isEmpty())
        undoFile(QFile::remove(aside), QStringLiteral("不能删除报表文件：") + aside);
    return QmPrintModeOutcome::Done;
}

QString QmPrintModeList::ExportTarget(const QString &folder) const
{
    return IsEmpty() ? QString() : QDir(folder).filePath(CurrentText(QStringLiteral("FileName")));
}

bool QmPrintModeList::Export(const QString &folder)
{
    QString source;
    if (folder.isEmpty() || !fileOfRow(CurrentText(QStringLiteral("FileName")), &source)
        || !QFileInfo(folder).isDir())
        return false;
    const QString target = ExportTarget(folder);
    if (IsProgramFile(target))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    try {
        WriteUserFile(target, bytes);
    } catch (const EQmError &e) {
        LogError(QStringLiteral("报表方案"), ErrSepPlain, e.message());
        return false;
    }
    return true;
}

void QmPrintModeList::Use()
{
    if (IsEmpty())
        return;
    const qint64 id = CurrentId();
    {
        QmTransaction t;
        RunSQL(QStringLiteral("Update QmPrintMode set Flag='' where PrintID=?"), {TextArg(m_printId)});
        if (QmExec(QStringLiteral("Update QmPrintMode set Flag='Y' where id=?"), {id}).numRowsAffected() != 1)
            throw EQmError(QStringLiteral("要使用的报表方案已不存在"));
        t.commit();
    }
    requeryAt(id);
}

void QmPrintModeList::ToggleSystem()
{
    if (IsEmpty())
        return;
    const qint64 id = CurrentId();
    requeryAt(id);
    if (IsEmpty() || CurrentId() != id)
        return;   // gone meanwhile
    TQmField *isSys = m_query->FieldByName(QStringLiteral("IsSys"));
    m_query->Edit();
    isSys->SetAsString(isSys->AsString() == u"Y" ? QStringLiteral("") : QStringLiteral("Y"));
    try {
        m_query->Post();
    } catch (...) {
        m_query->Cancel();
        throw;
    }
}

void QmPrintModeList::requeryAt(qint64 id)
{
    m_query->Requery();
    m_query->Locate(QStringLiteral("id"), id);
}
