/*
 * Owns the listener, the set of live sessions and, for each user, a count of logged-in sessions.
 * Sessions call login, request and coded for each message they accept: logins go through
 * LoginService and requests through the RequestRouter. A session's closed signal removes it from
 * the set and, if it had logged in, also removes its session record and lowers its user's count.
 * The idle sweep starts only after listen succeeds.
 */
#include "auctionserver.h"

#include "loginservice.h"
#include "message.h"
#include "requestrouter.h"
#include "serversession.h"
#include "storage.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

AuctionServer::AuctionServer(Storage *storage, const ServerConfig &config, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_config(config)
    , m_listener(new QTcpServer(this))
    , m_sweep(new QTimer(this))
    , m_router(std::make_unique<RequestRouter>(this))
{
    m_listener->setMaxPendingConnections(1024);
    connect(m_listener, &QTcpServer::newConnection, this, &AuctionServer::onNewConnection);
    // The sweep runs every quarter of the idle timeout, kept between 100 and 1000 ms: a 30000 ms
    // timeout gives 1000 ms, and a 200 ms timeout gives 100 ms.
    m_sweep->setInterval(qBound(100, m_config.idleTimeoutMs / 4, 1000));
    connect(m_sweep, &QTimer::timeout, this, &AuctionServer::sweepIdle);
}

AuctionServer::~AuctionServer() = default;

bool AuctionServer::listen(QString *error)
{
    if (!m_listener->listen(m_config.listenAddress, m_config.port)) {
        *error = m_listener->errorString();
        return false;
    }
    m_storage->clearSessions();   // records of a previous run are stale
    m_sweep->start();
    return true;
}

quint16 AuctionServer::port() const
{
    return m_listener->serverPort();
}

void AuctionServer::onNewConnection()
{
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        if (m_sessions.size() >= m_config.maxConnections) {
            // Refused before any session state exists.
            socket->write(Frame::encode(Message::error(LinkError::ServerFull, QStringLiteral("server full"))));
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(m_config.closeGraceMs, socket, &QObject::deleteLater);
            continue;
        }
        auto *session = new ServerSession(socket, this);
        m_sessions.insert(session);
        connect(session, &ServerSession::closed, this, &AuctionServer::onSessionClosed);
    }
}

void AuctionServer::onSessionClosed(ServerSession *session)
{
    // A session that is not in the set, for example one whose closed signal comes a second time,
    // is ignored.
    if (!m_sessions.remove(session))
        return;
    // Only a logged-in session has a record of 0 or more, and only such a session was counted for
    // its user. The entry is removed at zero, so sessionsOfUser falls back to its default of 0.
    if (session->sessionRecord() >= 0) {
        m_storage->removeSession(session->sessionRecord());
        if (--m_userSessions[session->userId()] <= 0)
            m_userSessions.remove(session->userId());
    }
}

void AuctionServer::sweepIdle()
{
    // Iterates over a copy because fail may close a session and take it out of the set. Sessions
    // already closing are not failed a second time.
    const QList<ServerSession *> sessions(m_sessions.cbegin(), m_sessions.cend());
    for (ServerSession *session : sessions) {
        if (session->state() != ServerSession::State::Closing && session->idleMs() > m_config.idleTimeoutMs)
            session->fail(LinkError::IdleTimeout, QStringLiteral("no keep-alive received"));
    }
}

void AuctionServer::login(ServerSession *session, const QCborMap &message)
{
    // Gives the service a way to ask how many logged-in sessions a user already has.
    LoginService service(m_storage, [this](int userId) { return sessionsOfUser(userId); });
    const LoginService::Outcome outcome = service.login(session->peer(), message);
    // On a protocol error the session is failed and gets no login answer.
    if (outcome.protocolError) {
        session->fail(outcome.error, outcome.errorText);
        return;
    }
    if (outcome.verified) {
        session->setLoggedIn(outcome.userId, outcome.accountType, outcome.userType, outcome.sessionRecord);
        ++m_userSessions[outcome.userId];
    }
    // The answer is sent whether or not the login was verified; only a verified login changes the
    // session's state and the user's count.
    session->send(outcome.answer);
}

void AuctionServer::request(ServerSession *session, const QCborMap &message)
{
    m_router->handle(session, message);
}

void AuctionServer::coded(ServerSession *session, const QCborMap &message)
{
    const QCborValue number = message.value(Message::kNumber);
    if (!number.isInteger() || !message.value(Message::kText).isString()) {
        session->fail(LinkError::BadMessage, QStringLiteral("coded message needs a number and a text"));
        return;
    }
    // 100 is the keep-alive: receiving it already renewed the session. 3 announces a started
    // client; it is answered with the server's coded message 2: "T;" + logged-in sessions + ";"
    // + the idle timeout in seconds. Other numbers are ignored.
    if (number.toInteger() == 3) {
        // For example, with 12 logged-in sessions and a 30000 ms timeout the reply is "T;12;30".
        // The seconds are truncated, so 2500 ms gives 2.
        session->send(Message::coded(2, QStringLiteral("T;%1;%2")
                                            .arg(loggedInSessions())
                                            .arg(m_config.idleTimeoutMs / 1000)));
    }
}

int AuctionServer::broadcastText(const QString &text)
{
    // The frame is encoded once and the same bytes go to every receiver.
    const QByteArray frame = Frame::encode(Message::textBroadcast(text));
    int receivers = 0;
    // A copy: a session cut off for its backlog leaves the set while we write.
    const QList<ServerSession *> sessions(m_sessions.cbegin(), m_sessions.cend());
    for (ServerSession *session : sessions) {
        if (session->state() == ServerSession::State::LoggedIn) {
            session->sendFrame(frame);
            // A session counts as a receiver once its frame was handed to sendFrame, even if that
            // send cuts it off.
            ++receivers;
        }
    }
    return receivers;
}

int AuctionServer::loggedInSessions() const
{
    int count = 0;
    for (ServerSession *session : m_sessions)
        count += session->state() == ServerSession::State::LoggedIn ? 1 : 0;
    return count;
}

QList<ServerSession *> AuctionServer::loggedInSessionList() const
{
    QList<ServerSession *> list;
    for (ServerSession *session : m_sessions) {
        if (session->state() == ServerSession::State::LoggedIn)
            list.append(session);
    }
    return list;
}

int AuctionServer::sessionsOfUser(int userId) const
{
    return m_userSessions.value(userId, 0);
}
