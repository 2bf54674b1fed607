/*
 * Checks once per run for a newer program version. Start reads the local version, the update path
 * and the description's file name from Config.xml, then fetches that file over http or https with
 * a size limit. downloaded saves it to the cache folder, reads its version through remoteVersion,
 * and shows a newer one in an info box. Clearing UpdateCheckPending ends the check; it stays set
 * only when a saved description could not be read, so a later Start fetches again. A non-null
 * m_reply marks a fetch in progress.
 */
#include "QmUpdateCheck.h"

#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMessages.h"
#include "QmText.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVersionNumber>

#include <utility>

bool IsNewerVersion(const QString &remote, const QString &local)
{
    // QVersionNumber compares segment by segment as numbers, so "1.10" counts as newer than "1.9",
    // where a text comparison would say the opposite.
    return QVersionNumber::fromString(remote.trimmed()) > QVersionNumber::fromString(local.trimmed());
}

TQmUpdateCheck::TQmUpdateCheck(QObject *parent)
    : QObject(parent)
    , m_net(new QNetworkAccessManager(this))
{
    // The request goes straight to the server, whatever proxy the system has set.
    m_net->setProxy(QNetworkProxy::NoProxy);
}

TQmUpdateCheck::~TQmUpdateCheck()
{
    // Disconnecting before the abort keeps the finished signal that abort sends from reaching
    // downloaded on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString TQmUpdateCheck::DownloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/QmTmp/");
}

void TQmUpdateCheck::Start()
{
    // Nothing happens while vnUpdateVerion is false, after the check has ended for this run, or
    // while a fetch is still running.
    if (!vnUpdateVerion || !UpdateCheckPending || m_reply)
        return;
    QString updatePath;
    try {
        m_xml.SetXmlFile(AppPath + QStringLiteral("Config.xml"));
        m_xml.ReopenXmlFile();
        m_xml.SelectXmlNode(0);
        m_localVersion = m_xml.NodeAttr(QStringLiteral("version"));
        updatePath = m_xml.NodeAttr(QStringLiteral("updatePath"));
        m_downName = m_xml.NodeAttr(QStringLiteral("UpdateDownXml"));
        m_xml.CloseXmlFile();
    } catch (...) {
        // Any failure while reading Config.xml closes the file and ends the check for this run.
        m_xml.CloseXmlFile();
        UpdateCheckPending = false;
        return;
    }
    // The URL is the two texts joined as they are; no separator is added between them.
    const QUrl url(updatePath + m_downName);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        UpdateCheckPending = false;
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setTransferTimeout(TransferTimeoutMs);
    m_tooLarge = false;
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Aborts as soon as either the bytes received or the announced total exceeds the limit.
        // m_tooLarge lets downloaded, which the abort's finished signal still calls, treat this as
        // a failure.
        if (m_reply && (received > MaxDescriptionBytes || total > MaxDescriptionBytes)) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &TQmUpdateCheck::downloaded);
}

QString TQmUpdateCheck::save(const QByteArray &body) const
{
    // Only the file-name part of the configured name: the text comes from a
    // file and must not lead the download anywhere else.
    const QString name = QFileInfo(m_downName).fileName();
    // fileName drops any folder part, so "../x" becomes "x". A name ending in a slash gives an
    // empty text, which is rejected here along with "." and "..".
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        throw EQmError(QStringLiteral("下载文件名无效"));
    const QString folder = DownloadFolder();
    if (!QDir().mkpath(folder))
        throw EQmError(QStringLiteral("无法创建文件夹 %1").arg(folder));
    QSaveFile file(folder + name);
    // QSaveFile writes to a temporary file that commit puts in place, so a failed write leaves no
    // partial description under the name.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        throw EQmError(file.errorString());
    return folder + name;
}

QString TQmUpdateCheck::remoteVersion(const QString &file)
{
    try {
        m_xml.SetXmlFile(file);
        m_xml.ReopenXmlFile();
        m_xml.SelectXmlNode(0);
        const QString version = m_xml.NodeAttr(QStringLiteral("version")).trimmed();
        // The version is shown to the user: only a short version number is one.
        static const QRegularExpression number(QStringLiteral("^\\d{1,5}(\\.\\d{1,5}){0,3}$"));
        // For example, "1.2.3" is accepted, while "1.2.3.4.5" (five parts) and "v1.2" are not.
        if (!number.match(version).hasMatch())
            throw EConvertError(QStringLiteral("version"));
        // The description must carry its count, though nothing uses it.
        if (!TextToInt(m_xml.NodeAttr(QStringLiteral("count"))))
            throw EConvertError(QStringLiteral("count"));
        m_xml.CloseXmlFile();
        return version;
    } catch (...) {
        m_xml.CloseXmlFile();
        // The file is closed before the failure goes on to downloaded.
        throw;
    }
}

void TQmUpdateCheck::downloaded()
{
    // Clearing m_reply first stops the progress handler from aborting a finished reply and lets a
    // later Start begin a new fetch. deleteLater is used because this runs from the reply's own
    // signal.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    QString saved;
    try {
        if (m_tooLarge || reply->error() != QNetworkReply::NoError)
            throw EQmError(reply->errorString());
        const QByteArray body = reply->readAll();
        // Checked again on the body itself, in case no progress signal reported a size over the
        // limit.
        if (body.size() > MaxDescriptionBytes)
            throw EQmError(QStringLiteral("下载内容过大"));
        saved = save(body);
    } catch (...) {
        // No network, no server, an error status or no place to save: the
        // check ends for this run.
        UpdateCheckPending = false;
        emit Finished();
        return;
    }
    QString remote;
    try {
        remote = remoteVersion(saved);
    } catch (...) {
        // An unreadable description is fetched again at the next tick.
        emit Finished();
        return;
    }
    // Ended before the box: the timer goes on under it and must not ask again.
    UpdateCheckPending = false;
    if (IsNewerVersion(remote, m_localVersion))
        ShowInfo(QStringLiteral("发现新版本: ") + remote + QStringLiteral("   "));
    emit Finished();
}
