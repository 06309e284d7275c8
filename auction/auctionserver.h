#pragma once

#include "serverconfig.h"

#include <QCborMap>
#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>

class QTcpServer;
class QTimer;
class RequestRouter;
class ServerSession;
class Storage;

// The listener and the registry of live sessions: accepts connections within the limit, routes
// what sessions receive, fans out broadcasts, and closes sessions that went quiet.
class AuctionServer : public QObject
{
    Q_OBJECT
public:
    AuctionServer(Storage *storage, const ServerConfig &config, QObject *parent = nullptr);
    ~AuctionServer() override;

    bool listen(QString *error);
    quint16 port() const;
    const ServerConfig &config() const { return m_config; }
    Storage *storage() const { return m_storage; }

    // Called by a session for each message it accepted.
    void login(ServerSession *session, const QCborMap &message);
    void request(ServerSession *session, const QCborMap &message);
    void coded(ServerSession *session, const QCborMap &message);

    // Sends a text broadcast to every logged-in session; returns how many got it.
    int broadcastText(const QString &text);
    int loggedInSessions() const;
    QList<ServerSession *> loggedInSessionList() const;
    int sessionsOfUser(int userId) const;

private:
    void onNewConnection();
    void onSessionClosed(ServerSession *session);
    void sweepIdle();

    Storage *m_storage;
    ServerConfig m_config;
    QTcpServer *m_listener;
    QTimer *m_sweep;
    QSet<ServerSession *> m_sessions;
    QHash<int, int> m_userSessions;      // user id -> logged-in sessions
    std::unique_ptr<RequestRouter> m_router;
};
