#pragma once
// The check for a newer version: once per run, while the setting vnUpdateVerion
// is on, the maker's small update description is downloaded and a greater
// version than ours is announced. The download is asynchronous, so the program
// goes on while it runs; only one runs at a time.
#include "QmXml.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The maker's addresses written to Config.xml and opened from the menu
// (reserved names: nobody else is ever contacted).
inline const QString UpdateServer = QStringLiteral("update.hengyu.example");
inline const QString UpdatePath = QStringLiteral("https://update.hengyu.example/QmUpdate/");
inline const QString UpdateDownXml = QStringLiteral("Update.xml");
inline const QString MakerSite = QStringLiteral("https://www.hengyu.example/");

// Versions compare by their numbers ("1.10" is greater than "1.3").
bool IsNewerVersion(const QString &remote, const QString &local);

class TQmUpdateCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int TransferTimeoutMs = 20000;
    static constexpr qint64 MaxDescriptionBytes = 1024 * 1024;

    explicit TQmUpdateCheck(QObject *parent = nullptr);
    ~TQmUpdateCheck() override;

    // One attempt, from the reminder timer: when the check is on and still
    // pending and no download runs, reads Config.xml and starts the download.
    // A Config.xml that cannot be read ends the check. Never raises.
    void Start();
    bool InFlight() const { return m_reply != nullptr; }

    // Where the description is saved: the user's cache folder + "/QmTmp/".
    static QString DownloadFolder();

Q_SIGNALS:
    // A download ended and its outcome was taken in.
    void Finished();

private:
    void downloaded();
    QString save(const QByteArray &body) const;
    // The description's version, a short version number ("1.4", at most four
    // parts); anything else raises, as an unreadable description does.
    QString remoteVersion(const QString &file);

    QNetworkAccessManager *m_net = nullptr;
    QNetworkReply *m_reply = nullptr;
    bool m_tooLarge = false;
    QString m_localVersion;
    QString m_downName;
    // Its own helper: the layouts' helper may hold a window's open document.
    QmXmlFunc m_xml;
};
