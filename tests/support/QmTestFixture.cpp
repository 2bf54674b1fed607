/*
 * Gives each test its own program folder. The constructor copies the shipped tree into a temporary
 * folder, resets the settings and the clock, and points AppPath at the copy. It then collects
 * default-error messages in errors and, when asked, creates the data module. Teardown runs in
 * reverse order: the module first, then the handler and the clock.
 */
#include "QmTestFixture.h"

#include "QmApplication.h"
#include "QmClock.h"
#include "QmDefine.h"
#include "QmDmMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace {
void copyTree(const QString &from, const QString &to)
{
    // Hidden entries are included, and folders are made even when empty, so the copy mirrors the
    // shipped tree.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + u'/' + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
            continue;
        }
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFile::copy(src, dst))
            qFatal("cannot copy %s into the temporary program folder", qPrintable(src));
        // Copies keep their source permissions, and owner write is added so tests can change files
        // that are read-only where they ship.
        QFile(dst).setPermissions(QFile(dst).permissions() | QFileDevice::WriteOwner);
    }
}
} // namespace

QString QmTestFixture::shippedAppPath()
{
    return QStringLiteral(QM_SHIPPED_APP_DIR);
}

QmTestFixture::QmTestFixture(bool connect)
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary program folder");
    copyTree(shippedAppPath(), m_dir.path());
    ResetQmDefine();
    SetQmClock({});
    SetAppPath(m_dir.path());
    // The handler captures this, so the destructor clears it before the fixture goes.
    SetDefaultErrorHandler([this](const QString &m) { errors << m; });
    if (connect)
        m_dm = std::make_unique<TFrmQmDmMain>();
}

QmTestFixture::~QmTestFixture()
{
    // The module ends while the handler still records into errors, so messages raised during its
    // shutdown are kept.
    m_dm.reset();
    SetDefaultErrorHandler({});
    SetQmClock({});
}

QString QmTestFixture::appPath() const
{
    return AppPath;
}

QString QmTestFixture::dbPath() const
{
    // AppPath already ends in a slash, so no separator is added.
    return AppPath + QStringLiteral("Qmdb.dtd");
}
