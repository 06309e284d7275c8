#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QProgressBar;
class TUpdateNotice;

// The update started by a click on the notice: the question, the download location from the
// server, a web page opened with the default handler, or the installer downloaded with its
// progress in pbDownload, checked against the publisher's Ed25519 key and only then started.
// Failures never leave here; an installer that does not verify is deleted and never started.
class TUpdater : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Declined,         // the user did not confirm, or an update is already running
        OpenedLocation,   // no ".exe" in the location: handed to the default handler
        InvalidLocation,  // empty, or not an http(s) address
        DownloadFailed,
        NotVerified,      // missing or wrong signature: the file was deleted
        Started,          // the installer runs and the application was asked to end
        AlreadyStarted,
    };

    // What the updater needs from outside; each has a default except downloadLocation.
    struct Hooks {
        std::function<QString()> downloadLocation;               // Url of the server's first row
        std::function<bool(const QUrl &)> openUrl;               // QDesktopServices::openUrl
        std::function<bool(const QString &path)> startInstaller; // detached, in its own folder
        std::function<void()> terminate;                         // QCoreApplication::quit
    };

    static QString SetupFileName() { return QStringLiteral("TessaroSetup.exe"); }
    // The installer's signature lies next to it: the location with ".sig" appended to its path.
    static QUrl SignatureUrl(const QUrl &installerUrl);

    // notice and pbDownload belong to the main form; the notice's text shows the state.
    TUpdater(TUpdateNotice *notice, QLabel *lblUpdate, QProgressBar *pbDownload, Hooks hooks,
             QObject *parent = nullptr);

    // The publisher key (32 bytes); by default read from Tessaro.ini when the update runs.
    void setPublisherKey(const QByteArray &key) { m_publisherKey = key; }
    // Where the installer is written; by default next to the executable.
    void setSetupPath(const QString &path) { m_setupPath = path; }
    QString setupPath() const;

    bool SetupStarted() const { return m_setupStarted; }

    // The click on lblUpdate.
    Outcome Run();
    // pbDownload shows received of total, visible until they are equal.
    void ShowDownloadProgress(qint64 received, qint64 total);

private:
    Outcome runUpdate();
    Outcome download(const QUrl &url);

    TUpdateNotice *m_notice;
    QLabel *m_label;
    QProgressBar *m_progress;
    Hooks m_hooks;
    QByteArray m_publisherKey;
    QString m_setupPath;
    bool m_setupStarted = false;
    bool m_running = false;
};

// Texts of the update messages.
namespace UpdateTexts {
QString Question();
QString InvalidLocation();
QString DownloadFailed();
QString NotVerified();
} // namespace UpdateTexts
