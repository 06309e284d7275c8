// kelvo-auction: the auction server. Usage: kelvo-auction --db FILE [--port 9000] [--listen ADDRESS]
#include "auctionserver.h"
#include "bootstrap.h"
#include "storage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <csignal>

namespace {

// Fills config from the command line. Each invalid value prints one line to stderr and returns
// false, which main turns into exit code 2. parser.process itself ends the program for --help or
// an unknown option.
bool parseConfig(QCoreApplication &app, ServerConfig *config)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Kelvo auction server."));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite database file (created when missing)."), QStringLiteral("FILE"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port, 0 for any free one (default 9000)."), QStringLiteral("PORT"), QStringLiteral("9000"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default all)."), QStringLiteral("ADDRESS"));
    const QCommandLineOption idle(QStringLiteral("idle-timeout"), QStringLiteral("Seconds without a message before a session is closed (default 30)."), QStringLiteral("SECONDS"), QStringLiteral("30"));
    const QCommandLineOption maxConnections(QStringLiteral("max-connections"), QStringLiteral("Connections served at once (default 10000)."), QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption hashCost(QStringLiteral("hash-cost"), QStringLiteral("Cost of new password hashes: interactive (default) or minimal (tests)."), QStringLiteral("COST"), QStringLiteral("interactive"));
    parser.addOptions({db, port, listen, idle, maxConnections, hashCost});
    parser.process(app);

    bool ok = true;
    config->database = parser.value(db);
    const uint portValue = parser.value(port).toUInt(&ok);
    // toUInt fails on negatives and text. --port 70000 parses but is over 65535 and is refused.
    // The database file has no default.
    if (config->database.isEmpty() || !ok || portValue > 65535) {
        std::fprintf(stderr, "kelvo-auction: --db FILE is required and --port must be 0 to 65535\n");
        return false;
    }
    config->port = quint16(portValue);
    if (parser.isSet(listen) && !config->listenAddress.setAddress(parser.value(listen))) {
        std::fprintf(stderr, "kelvo-auction: --listen needs an IP address\n");
        return false;
    }
    // Seconds may be fractional: 2.5 becomes 2500 ms below. The upper bound of 86400 keeps the
    // millisecond value (86,400,000) inside an int.
    const double idleSeconds = parser.value(idle).toDouble(&ok);
    if (!ok || idleSeconds <= 0 || idleSeconds > 86400) {
        std::fprintf(stderr, "kelvo-auction: --idle-timeout must be between 0 and 86400 seconds\n");
        return false;
    }
    config->idleTimeoutMs = int(idleSeconds * 1000);
    config->maxConnections = parser.value(maxConnections).toInt(&ok);
    if (!ok || config->maxConnections < 1) {
        std::fprintf(stderr, "kelvo-auction: --max-connections must be positive\n");
        return false;
    }
    // Only minimal changes the config. interactive leaves hashCost as ServerConfig already holds
    // it, and any other word is refused.
    if (parser.value(hashCost) == QLatin1String("minimal"))
        config->hashCost = PasswordHash::Cost::Minimal;
    else if (parser.value(hashCost) != QLatin1String("interactive")) {
        std::fprintf(stderr, "kelvo-auction: --hash-cost is interactive or minimal\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd HH:mm:ss.zzz} %{type}: %{message}"));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-auction"));
    // Writing to a socket whose peer has gone would otherwise raise SIGPIPE and end the process.
    // With the signal ignored, the write just fails.
    std::signal(SIGPIPE, SIG_IGN);

    ServerConfig config;
    if (!parseConfig(app, &config))
        return 2;
    // libsodium must start before any hash is made or checked, including by the administrator
    // bootstrap below.
    if (!PasswordHash::initialise()) {
        qCritical("libsodium cannot start");
        return 1;
    }
    Storage storage(SqlDialect(SqlDialect::Kind::SQLite));
    QString error;
    // The schema is migrated before the bootstrap runs, because ensureAdministrator needs the
    // users table.
    if (!storage.open(config.database, &error) || !storage.migrate(&error)) {
        qCritical("database %s: %s", qPrintable(config.database), qPrintable(error));
        return 1;
    }
    // The login name and password for the first administrator come from environment variables, and
    // only the name has a default.
    const QString adminUser = qEnvironmentVariable("KELVO_ADMIN_USER", QStringLiteral("admin"));
    if (!Bootstrap::ensureAdministrator(storage, adminUser, qEnvironmentVariable("KELVO_ADMIN_PASSWORD"),
                                        config.hashCost, &error)) {
        qCritical("administrator: %s", qPrintable(error));
        return 1;
    }
    AuctionServer server(&storage, config);
    // Listening starts only after the database and the administrator are ready, so the first
    // connection can already log in. With --port 0, the port actually bound is read back through
    // server.port() for the log line.
    if (!server.listen(&error)) {
        qCritical("cannot listen on port %u: %s", config.port, qPrintable(error));
        return 1;
    }
    qInfo("listening on port %u, database %s, schema version %d", server.port(),
          qPrintable(config.database), storage.schemaVersion());
    // Exit codes are 2 for bad arguments, 1 for startup failures, and otherwise whatever the event
    // loop returns.
    return app.exec();
}
