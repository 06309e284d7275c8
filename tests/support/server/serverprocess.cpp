/*
 * Runs the kelvo-auction binary as a child process for one test, with its database and stderr log
 * kept in a temporary directory. start launches it on port 0 and polls the log until the server
 * reports the real port. admin, broadcast and addUser each open a fresh admin connection to that
 * port and log in with the random password that was passed through the environment. sql edits the
 * database file directly with the sqlite3 shell, and loadDemoData runs the separate admin tool
 * against the same port. stop, which the destructor also calls, asks the process to end and kills
 * it if it lingers.
 */
#include "serverprocess.h"

#include "adminclient.h"
#include "message.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>

ServerProcess::ServerProcess()
{
    // This is the base-36 text of a random 64-bit number. It reaches the server and the admin tool
    // only through the environment, never on a command line.
    m_adminPassword = QString::number(QRandomGenerator::system()->generate64(), 36);
}

QString ServerProcess::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    // Before the server has written anything, the file is missing and this returns an empty
    // string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

ServerProcess::~ServerProcess()
{
    stop();
}

QString ServerProcess::databasePath() const
{
    return m_dir.filePath(QStringLiteral("kelvo.db"));
}

bool ServerProcess::start(const QStringList &extraArgs)
{
    // If TESSARO_BIN_DIR is unset, the path becomes "/kelvo-auction".
    const QString program = qEnvironmentVariable("TESSARO_BIN_DIR") + QStringLiteral("/kelvo-auction");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVO_ADMIN_PASSWORD"), m_adminPassword);
    m_process.setProcessEnvironment(env);
    // A file, not a pipe: a test that stops reading must never stall the server.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")));
    // Port 0 means the server picks its own port, which can only be learned from its log.
    m_process.start(program, QStringList{QStringLiteral("--db"), databasePath(), QStringLiteral("--port"), QStringLiteral("0"),
                                         QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("--hash-cost"), QStringLiteral("minimal")} + extraArgs);
    if (!m_process.waitForStarted(5000))
        return false;
    static const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    const QDeadlineTimer deadline(10000);
    // waitForFinished(50) works as a 50 ms pause that returns early if the server exits. Because
    // the loop stops once the process is no longer running, a crash fails at once instead of after
    // 10 s.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForFinished(50);
        const auto m = listening.match(log());
        if (m.hasMatch()) {
            // A log line such as "listening on port 41235" gives 41235.
            m_port = quint16(m.captured(1).toUInt());
            return true;
        }
    }
    // On timeout the process may still be running; it keeps running until stop or the destructor.
    return false;
}

void ServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // terminate asks the process to exit, and kill follows after 3 s. The last wait collects the
    // exited process either way.
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(1000);
}

bool ServerProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

bool ServerProcess::admin(const QString &name, const QCborMap &params, QCborMap *result, QString *error)
{
    AdminClient client;
    QString failure;
    QCborMap answer;
    QCborMap reply;
    // Each step runs only if the one before it succeeded. A login that answers without the
    // verified flag stops the chain before the call.
    const bool ok = client.connectTo(QStringLiteral("127.0.0.1"), m_port, 5000, &failure)
        && client.login(QStringLiteral("admin"), m_adminPassword, &answer, &failure)
        && answer.value(Message::kVerified).toBool()
        && client.call(Message::kOpAdmin, name, params, &reply, &failure);
    // result and error are filled even on failure; reply stays empty if the call never ran.
    if (result)
        *result = reply;
    if (error)
        *error = failure;
    return ok;
}

bool ServerProcess::broadcast(const QString &text)
{
    QCborMap params;
    params.insert(QStringLiteral("text"), text);
    return admin(QStringLiteral("broadcast"), params);
}

qint64 ServerProcess::addUser(const QString &login, const QString &password, int userType, int accountType,
                              int level, bool active, bool multiLogin)
{
    QCborMap row;
    row.insert(QStringLiteral("usrloginname"), login);
    // "USER " plus at most 27 characters keeps the name to 32 characters.
    row.insert(QStringLiteral("usrname"), QStringLiteral("USER ") + login.left(27));
    row.insert(QStringLiteral("usrinitials"), login.left(2));
    row.insert(QStringLiteral("usractive"), active);
    row.insert(QStringLiteral("usrVervallen"), false);
    row.insert(QStringLiteral("usrmultilogin"), multiLogin);
    row.insert(QStringLiteral("usraccounttype"), accountType);
    row.insert(QStringLiteral("usrLevel"), level);
    QCborMap params;
    params.insert(QStringLiteral("row"), row);
    params.insert(QStringLiteral("password"), password);
    params.insert(QStringLiteral("userType"), userType);
    QCborMap result;
    if (!admin(QStringLiteral("addUser"), params, &result))
        return -1;
    // A reply without usrid also yields -1, the same as a failed request.
    return result.value(QStringLiteral("usrid")).toInteger(-1);
}

bool ServerProcess::sql(const QString &statement)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {databasePath(), statement});
    // If sqlite3 cannot start or runs longer than 10 s, waitForFinished returns false.
    return shell.waitForFinished(10000) && shell.exitCode() == 0;
}

bool ServerProcess::loadDemoData(QString *output)
{
    QProcess admin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVO_ADMIN_PASSWORD"), m_adminPassword);
    admin.setProcessEnvironment(env);
    admin.setProcessChannelMode(QProcess::MergedChannels);
    admin.start(qEnvironmentVariable("TESSARO_BIN_DIR") + QStringLiteral("/kelvo-admin"),
                {QStringLiteral("--port"), QString::number(m_port), QStringLiteral("load-demo"),
                 qEnvironmentVariable("TESSARO_SOURCE_DIR") + QStringLiteral("/auction/demo/demo-data.json")});
    // output must not be null. With merged channels it holds both stdout and stderr, even after a
    // timeout.
    const bool done = admin.waitForFinished(60000);
    *output = QString::fromLocal8Bit(admin.readAll());
    return done && admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0;
}
