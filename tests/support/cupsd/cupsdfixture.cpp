/*
 * Runs a private cupsd for tests and talks to it through libcups and the CUPS command-line tools.
 * start builds a temporary folder and writes both configuration files into it. It then launches
 * cupsd in the foreground and polls until the Unix socket accepts a connection. Only then does it
 * point this process's libcups at the socket through CUPS_SERVER and cupsSetServer, saving the
 * previous value. addQueue and rejectJobs run tools against the socket and need the daemon
 * running, and jobs combines the server's job list with the preserved spool files. stop, called by
 * start and the destructor, ends the daemon, restores the server setting and deletes the folder;
 * failures leave a message for errorString.
 */
#include "cupsdfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>

namespace {

// Limits for the daemon to start listening and for each tool run.
constexpr int kStartTimeoutMs = 10000;
constexpr int kToolTimeoutMs = 15000;

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // The write must report the whole UTF-8 length, so a short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(text.toUtf8()) == text.toUtf8().size();
}

QString readTail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    // Only the last 2000 bytes are kept, so a long log still gives a short error message.
    return QString::fromUtf8(all.right(2000));
}

// The administration tools live in sbin, which a plain user's PATH may lack.
QString findTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    // If the tool is found nowhere, the bare name goes to QProcess, whose start then fails with
    // its own message.
    return path.isEmpty() ? name : path;
}

http_t *connectTo(const QString &socketPath, int timeoutMs)
{
    // Passing the socket path as the host makes libcups connect over the Unix socket. The
    // connection is unencrypted and blocking, within the given timeout.
    return httpConnect2(socketPath.toUtf8().constData(), ippPort(), nullptr, AF_UNSPEC,
                        HTTP_ENCRYPTION_NEVER, 1, timeoutMs, nullptr);
}

} // namespace

CupsdFixture::CupsdFixture() = default;

CupsdFixture::~CupsdFixture()
{
    stop();
}

// Stores the message and returns false, so callers can write return fail(...).
bool CupsdFixture::fail(const QString &what)
{
    m_error = what;
    return false;
}

bool CupsdFixture::isRunning() const
{
    // Only the Running state counts; a process still starting is not running.
    return m_cupsd.state() == QProcess::Running;
}

bool CupsdFixture::writeConfiguration()
{
    const QString root = m_dir->path();
    // Every folder named in cups-files.conf must exist before cupsd starts.
    for (const char *sub : {"conf", "spool", "spool/tmp", "state", "cache", "log"}) {
        if (!QDir(root).mkpath(QString::fromLatin1(sub)))
            return fail(QStringLiteral("cannot create %1/%2").arg(root, QString::fromLatin1(sub)));
    }
    // Everything is open to everyone: the only listener is a socket in a private folder.
    const QString cupsdConf = QStringLiteral(
        "Listen %1\n"
        "LogLevel warn\n"
        "Browsing No\n"
        "WebInterface No\n"
        "DefaultAuthType None\n"
        "PreserveJobFiles Yes\n"
        "PreserveJobHistory Yes\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n"
        "  JobPrivateAccess all\n  JobPrivateValues none\n"
        "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
        "  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
        "</Policy>\n").arg(m_socketPath);
    // FileDevice Yes allows the file: device URI that addQueue uses, and every root, spool and log
    // path points inside the temporary folder.
    const QString filesConf = QStringLiteral(
        "FileDevice Yes\n"
        "ServerRoot %1/conf\n"
        "RequestRoot %1/spool\n"
        "TempDir %1/spool/tmp\n"
        "StateDir %1/state\n"
        "CacheDir %1/cache\n"
        "AccessLog %1/log/access_log\n"
        "ErrorLog %1/log/error_log\n"
        "PageLog %1/log/page_log\n").arg(root);
    if (!writeFile(root + QStringLiteral("/conf/cupsd.conf"), cupsdConf)
        || !writeFile(root + QStringLiteral("/conf/cups-files.conf"), filesConf))
        return fail(QStringLiteral("cannot write the cupsd configuration in %1").arg(root));
    return true;
}

bool CupsdFixture::waitUntilListening()
{
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        // If cupsd exits early, the tails of its merged output and of its error log go into the
        // message.
        if (m_cupsd.state() != QProcess::Running) {
            return fail(QStringLiteral("cupsd ended at start: %1 %2")
                            .arg(readTail(m_dir->filePath(QStringLiteral("cupsd.out"))),
                                 readTail(m_dir->filePath(QStringLiteral("log/error_log")))));
        }
        // The socket file can exist before cupsd accepts connections, so only a real connection
        // counts as ready.
        if (QFile::exists(m_socketPath)) {
            if (http_t *http = connectTo(m_socketPath, 500)) {
                httpClose(http);
                return true;
            }
        }
        // Polls every 50 ms until the ten-second deadline.
        QThread::msleep(50);
    }
    return fail(QStringLiteral("cupsd did not listen on %1 within %2 ms")
                    .arg(m_socketPath).arg(kStartTimeoutMs));
}

bool CupsdFixture::start()
{
    // Any earlier daemon and folder are removed first, so start can be called again.
    stop();
    m_error.clear();
    // A short path: a Unix socket path is limited to about 100 bytes.
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/tessaro-cupsd-XXXXXX"));
    if (!m_dir->isValid())
        return fail(QStringLiteral("cannot create a temporary folder: %1").arg(m_dir->errorString()));
    m_socketPath = m_dir->filePath(QStringLiteral("cups.sock"));
    if (!writeConfiguration())
        return false;

    // Output and errors go to one file, which waitUntilListening quotes if cupsd ends.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.setStandardOutputFile(m_dir->filePath(QStringLiteral("cupsd.out")));
    // -f keeps cupsd in the foreground so QProcess can track and stop it; -c and -s name the two
    // configuration files.
    m_cupsd.start(findTool(QStringLiteral("cupsd")),
                  {QStringLiteral("-f"),
                   QStringLiteral("-c"), m_dir->filePath(QStringLiteral("conf/cupsd.conf")),
                   QStringLiteral("-s"), m_dir->filePath(QStringLiteral("conf/cups-files.conf"))});
    if (!m_cupsd.waitForStarted(kStartTimeoutMs))
        return fail(QStringLiteral("cannot start cupsd: %1").arg(m_cupsd.errorString()));
    if (!waitUntilListening()) {
        // The server setting is not yet changed here, so stop only ends the daemon and removes the
        // folder.
        stop();
        return false;
    }

    // The previous setting, including whether it was set at all, is saved only after the server
    // answers, so stop can restore it exactly.
    m_hadPreviousServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", m_socketPath.toUtf8());
    // libcups in this process is set directly as well as through the environment.
    cupsSetServer(m_socketPath.toUtf8().constData());
    m_pointedAt = true;
    return true;
}

void CupsdFixture::stop()
{
    // The daemon gets five seconds to end after terminate before it is killed.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    // Only a fixture whose start succeeded changes the environment, so stop otherwise leaves
    // CUPS_SERVER alone.
    if (m_pointedAt) {
        if (m_hadPreviousServer)
            qputenv("CUPS_SERVER", m_previousServer);
        else
            qunsetenv("CUPS_SERVER");
        // Passing nullptr returns libcups to its default server lookup.
        cupsSetServer(nullptr);
        m_pointedAt = false;
    }
    // Deleting the folder removes the socket, logs and spool files with it.
    m_dir.reset();
}

bool CupsdFixture::runTool(const QString &tool, const QStringList &arguments)
{
    if (!isRunning())
        return fail(QStringLiteral("cupsd is not running"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -h with the socket path sends the tool to this server; the caller's arguments follow.
    process.start(findTool(tool), QStringList{QStringLiteral("-h"), m_socketPath} + arguments);
    // A timeout, a crash and a non-zero exit all count as failure, and the tool's output goes into
    // the message.
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        return fail(QStringLiteral("%1 %2 failed: %3 %4")
                        .arg(tool, arguments.join(u' '), process.errorString(),
                             QString::fromUtf8(process.readAll())));
    }
    return true;
}

bool CupsdFixture::addQueue(const QString &name)
{
    // -E enables the queue and makes it accept jobs; with a device but no model the queue is raw,
    // and output goes to /dev/null.
    return runTool(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("file:/dev/null")});
}

bool CupsdFixture::rejectJobs(const QString &name)
{
    return runTool(QStringLiteral("cupsreject"), {name});
}

QList<SpooledJob> CupsdFixture::jobs()
{
    QList<SpooledJob> result;
    if (!isRunning())
        return result;
    http_t *http = connectTo(m_socketPath, 5000);
    if (!http) {
        fail(QStringLiteral("cannot connect to cupsd"));
        return result;
    }
    cups_job_t *list = nullptr;
    // No destination, with myjobs at 0, means every printer's jobs from every user, including
    // completed ones, which PreserveJobHistory keeps.
    const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        const cups_job_t &job = list[i];
        SpooledJob spooled;
        spooled.id = job.id;
        spooled.printer = QString::fromUtf8(job.dest);
        spooled.title = QString::fromUtf8(job.title);
        spooled.format = QString::fromUtf8(job.format);
        // Reads the first document's spool file, named d, then the job id padded to five digits,
        // then -001; job 7 reads spool/d00007-001. If that file is missing, data stays empty.
        QFile file(m_dir->filePath(QStringLiteral("spool/d%1-001").arg(job.id, 5, 10, QLatin1Char('0'))));
        if (file.open(QIODevice::ReadOnly))
            spooled.data = file.readAll();
        result.append(spooled);
    }
    cupsFreeJobs(count, list);
    httpClose(http);
    // Sorting by id gives oldest first, whatever order the server returned.
    std::sort(result.begin(), result.end(),
              [](const SpooledJob &a, const SpooledJob &b) { return a.id < b.id; });
    return result;
}
