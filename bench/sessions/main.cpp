// kelvo-loadgen: starts a fresh kelvo-auction, lets N sessions log in and keep alive, and reports
// the server's CPU and memory in steady state and the time from an admin broadcast to the last
// client receiving it.
#include "adminclient.h"
#include "frame.h"
#include "loadsession.h"
#include "message.h"
#include "serverstats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {

// Spins the event loop until done() holds, and returns false once timeoutMs passes first. With a
// predicate that is always false it works as a sleep that still delivers socket events, which is
// how the settle, hold and gap waits below use it.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Processing events here is what lets the sessions' sockets connect, read and fire their
        // signals while main waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::usleep(200);
    }
    return true;
}

QTextStream &out()
{
    // One stream for all output, created on first use, so every report line goes through the same
    // buffer until the final flush.
    static QTextStream stream(stdout);
    return stream;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Load generator for kelvo-auction."));
    parser.addHelpOption();
    const QCommandLineOption sessionsOption(QStringLiteral("sessions"), QStringLiteral("Sessions (default 100)."), QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption holdOption(QStringLiteral("hold"), QStringLiteral("Seconds of steady keep-alive to measure (default 20)."), QStringLiteral("S"), QStringLiteral("20"));
    const QCommandLineOption roundsOption(QStringLiteral("broadcasts"), QStringLiteral("Broadcast rounds (default 5)."), QStringLiteral("K"), QStringLiteral("5"));
    parser.addOptions({sessionsOption, holdOption, roundsOption});
    parser.process(app);
    // A non-numeric value becomes 0, so --sessions=x starts no sessions.
    const int sessions = parser.value(sessionsOption).toInt();
    const int hold = parser.value(holdOption).toInt();
    const int rounds = parser.value(roundsOption).toInt();

    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("server.log"));
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVO_ADMIN_PASSWORD"), QStringLiteral("loadgen-admin"));
    server.setProcessEnvironment(env);
    server.setStandardErrorFile(logPath);
    // Port 0 lets the server pick a free port. The connection limit allows 100 more than the load
    // sessions, which leaves room for the two admin connections.
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelvo-auction"),
                 {QStringLiteral("--db"), dir.filePath(QStringLiteral("load.db")), QStringLiteral("--port"), QStringLiteral("0"),
                  QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--hash-cost"), QStringLiteral("minimal"),
                  QStringLiteral("--max-connections"), QString::number(sessions + 100)});
    quint16 port = 0;
    static const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    // The chosen port is only known from the server's log, so the log is reread until it shows the
    // listening line or 10 s pass.
    waitUntil([&] {
        QFile log(logPath);
        const auto m = log.open(QIODevice::ReadOnly) ? listening.match(QString::fromUtf8(log.readAll())) : QRegularExpressionMatch();
        port = m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
        return port != 0;
    }, 10000);
    if (!port) {
        out() << "server did not start\n";
        return 1;
    }

    AdminClient admin;
    QString error;
    QCborMap answer;
    if (!admin.connectTo(QStringLiteral("127.0.0.1"), port, 5000, &error)
        || !admin.login(QStringLiteral("admin"), QStringLiteral("loadgen-admin"), &answer, &error)) {
        out() << "admin login failed: " << error << '\n';
        return 1;
    }
    QCborMap row;
    row.insert(QStringLiteral("usrloginname"), QStringLiteral("load"));
    row.insert(QStringLiteral("usrname"), QStringLiteral("LOAD"));
    row.insert(QStringLiteral("usractive"), true);
    row.insert(QStringLiteral("usrmultilogin"), true);
    QCborMap user;
    user.insert(QStringLiteral("row"), row);
    user.insert(QStringLiteral("password"), QStringLiteral("load-pw"));
    user.insert(QStringLiteral("userType"), 1);
    QCborMap result;
    // Every load session logs in with this one account, created active and with usrmultilogin set
    // in its row.
    if (!admin.call(Message::kOpAdmin, QStringLiteral("addUser"), user, &result, &error)) {
        out() << "addUser failed: " << error << '\n';
        return 1;
    }

    // Measured before any session connects, for comparison in the steady-state report.
    const ProcessStats idle = readProcessStats(server.processId());
    QElapsedTimer clock;
    clock.start();
    QList<LoadSession *> clients;
    int answered = 0;
    int verified = 0;
    for (int i = 0; i < sessions; ++i) {
        auto *session = new LoadSession(QStringLiteral("127.0.0.1"), port, QStringLiteral("load"), QStringLiteral("load-pw"), &clock, &app);
        // Every answer counts toward answered, verified or not; only verified ones count toward
        // verified.
        QObject::connect(session, &LoadSession::loginDone, [&](bool ok) { ++answered; verified += ok ? 1 : 0; });
        clients << session;
        session->start();
        // Example: at i = 65 with no answers yet, 65 - 0 > 64, so starting pauses until 33 answers
        // are in.
        if (i - answered > 64)   // stay within the listen backlog
            waitUntil([&] { return i - answered <= 32; }, 30000);
    }
    // Sessions whose login never gets an answer leave answered short; after 120 s the report goes
    // on anyway.
    waitUntil([&] { return answered == sessions; }, 120000);
    const double loginSeconds = clock.nsecsElapsed() / 1e9;
    out() << "sessions " << sessions << ": " << verified << " logged in within " << QString::number(loginSeconds, 'f', 2) << " s\n";

    waitUntil([] { return false; }, 2000);   // let the start-up messages settle
    const ProcessStats before = readProcessStats(server.processId());
    QElapsedTimer holdTimer;
    holdTimer.start();
    // CPU time is sampled around this idle wait, so only keep-alive traffic falls inside the
    // window.
    waitUntil([] { return false; }, hold * 1000);
    const ProcessStats after = readProcessStats(server.processId());
    const double held = holdTimer.nsecsElapsed() / 1e9;
    // Example: 0.5 s of server CPU over a 20 s hold prints 2.50 % of one core.
    out() << "steady keep-alive over " << QString::number(held, 'f', 1) << " s: server CPU "
          << QString::number(100.0 * (after.cpuSeconds - before.cpuSeconds) / held, 'f', 2) << " % of one core, resident "
          << QString::number(after.residentKiB / 1024.0, 'f', 1) << " MiB (idle before the sessions "
          << QString::number(idle.residentKiB / 1024.0, 'f', 1) << " MiB)\n";

    // A fresh admin connection: the first one sat silent through the hold and may have been
    // closed for it.
    AdminClient broadcaster;
    if (!broadcaster.connectTo(QStringLiteral("127.0.0.1"), port, 5000, &error)
        || !broadcaster.login(QStringLiteral("admin"), QStringLiteral("loadgen-admin"), &answer, &error)) {
        out() << "admin login failed: " << error << '\n';
        return 1;
    }
    QList<double> lastArrivals;
    for (int round = 0; round < rounds; ++round) {
        // Each round has its own text, so broadcastSeenAt can tell this round's arrival from
        // earlier ones.
        const QString text = QStringLiteral("MATCH;%1").arg(round);
        const qint64 sent = clock.nsecsElapsed();
        // Each round's request carries its own number, 100 + round.
        broadcaster.sendRaw(Frame::encode(Message::request(100 + round, Message::kOpAdmin, QStringLiteral("broadcast"), [&] {
            QCborMap params;
            params.insert(QStringLiteral("text"), text);
            return params;
        }())));
        const bool all = waitUntil([&] {
            // Sessions that never logged in are not waited for.
            return std::all_of(clients.cbegin(), clients.cend(), [&](LoadSession *s) { return !s->loggedIn() || s->broadcastSeenAt(text) >= 0; });
        }, 30000);
        // Finds the latest arrival over all clients. A client that missed this round returns -1,
        // which never raises the maximum above the starting 0.
        qint64 last = 0;
        for (LoadSession *s : std::as_const(clients))
            last = std::max(last, s->broadcastSeenAt(text));
        // Converts nanoseconds on the shared clock into milliseconds from sending to the last
        // arrival.
        lastArrivals << (last - sent) / 1e6;
        if (!all)
            out() << "round " << round << ": not every client received the broadcast\n";
        QCborMap reply;
        // Reads the admin reply to the broadcast request, waiting up to 5 s, before the next round
        // is sent.
        broadcaster.receive(&reply, 5000);
        waitUntil([] { return false; }, 200);
    }
    std::sort(lastArrivals.begin(), lastArrivals.end());
    // After sorting, the median is the middle element, index 2 for 5 rounds; value() gives 0 when
    // there were no rounds.
    out() << "broadcast to the last of " << verified << " clients: median "
          << QString::number(lastArrivals.value(lastArrivals.size() / 2), 'f', 2) << " ms, worst "
          << QString::number(lastArrivals.value(lastArrivals.size() - 1), 'f', 2) << " ms over " << rounds << " rounds\n";
    out().flush();
    server.terminate();
    server.waitForFinished(5000);
    // Exits with 1 unless every session was verified, even when every broadcast arrived.
    return verified == sessions ? 0 : 1;
}
