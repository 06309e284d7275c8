/*
 * Carries out the update after a click on the notice. It asks for confirmation, reads the location
 * through the downloadLocation hook, and then either opens a web address or downloads the
 * installer. A downloaded installer is checked against its .sig file before it is started detached
 * and the application is asked to quit. Run guards against reentry and catches exceptions,
 * runUpdate chooses the path, and download fetches, verifies and starts. The hooks let callers
 * replace opening, starting and ending.
 */
#include "updater.h"

#include "apppaths.h"
#include "locallog.h"
#include "sessionsettings.h"
#include "updatecheck.h"
#include "updatedownload.h"
#include "updatesignature.h"
#include "warningdialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>

#include <exception>
#include <limits>

namespace {
// A detached signature is 64 bytes; anything much larger is not one.
constexpr qint64 kMaxSignatureBytes = 1024;

bool startDetachedInstaller(const QString &path)
{
    // Adds the owner execute and read bits to the existing permissions so the downloaded file can
    // be run. The installer starts with its own folder as working directory.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}
} // namespace

namespace UpdateTexts {
QString Question()
{
    return QStringLiteral("Wenst u de nieuwe tessaro nu te installeren?\r\n\r\n"
                          "U wordt sterk aangeraden deze nieuwe versie te installeren!\r\n"
                          "Nadat de nieuwe versie is geinstalleerd dient u de tessaro opnieuw te starten!");
}
QString InvalidLocation() { return QStringLiteral("DE DOWNLOAD LOCATIE VAN DE UPDATE IS ONGELDIG!"); }
QString DownloadFailed() { return QStringLiteral("DE UPDATE KON NIET WORDEN OPGEHAALD!"); }
QString NotVerified()
{
    return QStringLiteral("DE UPDATE KON NIET WORDEN GECONTROLEERD EN IS VERWIJDERD!\r\n"
                          "DE HANDTEKENING VAN DE UITGEVER ONTBREEKT OF KLOPT NIET.");
}
} // namespace UpdateTexts

QUrl TUpdater::SignatureUrl(const QUrl &installerUrl)
{
    QUrl url = installerUrl;
    // Only the path is extended, so a query string stays after the path and is not followed by
    // .sig.
    url.setPath(installerUrl.path() + QStringLiteral(".sig"));
    return url;
}

TUpdater::TUpdater(TUpdateNotice *notice, QLabel *lblUpdate, QProgressBar *pbDownload, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_notice(notice)
    , m_label(lblUpdate)
    , m_progress(pbDownload)
    , m_hooks(std::move(hooks))
{
    // Missing hooks are filled in here so each can be called without a check. The exception is
    // downloadLocation, which runUpdate tests itself.
    if (!m_hooks.openUrl)
        m_hooks.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!m_hooks.startInstaller)
        m_hooks.startInstaller = startDetachedInstaller;
    if (!m_hooks.terminate)
        m_hooks.terminate = [] { QCoreApplication::quit(); };
    m_progress->hide();
}

QString TUpdater::setupPath() const
{
    return m_setupPath.isEmpty() ? PathNextToExecutable(SetupFileName()) : m_setupPath;
}

TUpdater::Outcome TUpdater::Run()
{
    // The download waits in a nested loop; a second click meanwhile must not start another.
    if (m_running)
        return Outcome::Declined;
    m_running = true;
    // The outcome starts as DownloadFailed, so an exception from any step, once logged, is
    // reported as a failed download.
    Outcome outcome = Outcome::DownloadFailed;
    try {
        outcome = runUpdate();
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("Update : ") + QString::fromLocal8Bit(e.what()));
    }
    // This runs on every path, so the bar is hidden and Run may start again even after an
    // exception.
    m_progress->hide();
    m_running = false;
    return outcome;
}

TUpdater::Outcome TUpdater::runUpdate()
{
    if (!ShowWarning(UpdateTexts::Question(), true))
        return Outcome::Declined;
    const QString location = m_hooks.downloadLocation ? m_hooks.downloadLocation().trimmed() : QString();
    const QUrl url(location, QUrl::StrictMode);
    // Only web addresses go to the default handler: a file or program location named by the
    // server must not be opened from here.
    if (location.isEmpty() || !IsDownloadUrl(url)) {
        WriteLocalLog(QStringLiteral("Update : invalid download location ") + location);
        ShowWarning(UpdateTexts::InvalidLocation());
        return Outcome::InvalidLocation;
    }
    // The test is case sensitive and matches anywhere in the text. A location ending in .EXE is
    // opened as a page, while one with .exe in its query is downloaded.
    if (!location.contains(QStringLiteral(".exe"), Qt::CaseSensitive)) {
        m_hooks.openUrl(url);
        return Outcome::OpenedLocation;
    }
    return download(url);
}

TUpdater::Outcome TUpdater::download(const QUrl &url)
{
    const QString path = setupPath();
    // Any earlier file at the path is removed first, so nothing from a previous run remains there
    // if this download fails.
    QFile::remove(path);
    m_setupStarted = false;
    m_label->setText(QStringLiteral("Setup wordt opgehaald"));
    QString error;
    const bool fetched = DownloadToFile(url, path, [this](qint64 received, qint64 total) {
        ShowDownloadProgress(received, total);
    }, &error);
    if (!fetched) {
        WriteLocalLog(QStringLiteral("Update : ") + error);
        m_notice->RestoreText();
        ShowWarning(UpdateTexts::DownloadFailed());
        return Outcome::DownloadFailed;
    }
    // A key given through setPublisherKey takes precedence; otherwise the key is read from the ini
    // file at each update. An empty key makes the verification fail.
    const QByteArray key = m_publisherKey.isEmpty() ? ReadPublisherKey(SessionSettings::DefaultIniPath())
                                                    : m_publisherKey;
    const QByteArray signature = DownloadBytes(SignatureUrl(url), kMaxSignatureBytes, &error);
    // An empty signature also covers a failed signature download. In that case the download's
    // error text is the one logged.
    if (signature.isEmpty() || !VerifyUpdateSignature(path, signature, key, &error)) {
        QFile::remove(path);
        WriteLocalLog(QStringLiteral("Update : not verified : ") + error);
        m_notice->RestoreText();
        ShowWarning(UpdateTexts::NotVerified());
        return Outcome::NotVerified;
    }
    if (m_setupStarted)
        return Outcome::AlreadyStarted;
    m_setupStarted = true;
    if (!m_hooks.startInstaller(path)) {
        WriteLocalLog(QStringLiteral("Update : cannot start ") + path);
        m_setupStarted = false;
        m_notice->RestoreText();
        return Outcome::DownloadFailed;
    }
    // terminate is called only after the installer has started, so a failed start leaves the
    // application running.
    m_hooks.terminate();
    return Outcome::Started;
}

void TUpdater::ShowDownloadProgress(qint64 received, qint64 total)
{
    // An unknown total of zero or less hides the bar, and so does completion.
    if (total <= 0 || received >= total) {
        m_progress->hide();
        return;
    }
    // QProgressBar holds ints; scale large files down to kilobytes.
    const int shift = total > std::numeric_limits<int>::max() ? 10 : 0;
    m_progress->setRange(0, int(total >> shift));
    m_progress->setValue(int(received >> shift));
    m_progress->show();
}
