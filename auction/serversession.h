#pragma once

#include "frame.h"
#include "message.h"
#include "providerregistration.h"

#include <QHash>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <optional>

class AuctionServer;
class QTcpSocket;

// All state of one client connection. States: BeforeLogin (only a login may come; tight frame
// cap), LoggedIn (requests and coded messages), Closing (an error was sent or the peer left;
// nothing more is read, the object is deleted from the event loop, never inside its own
// callback).
class ServerSession : public QObject
{
    Q_OBJECT
public:
    enum class State { BeforeLogin, LoggedIn, Closing };

    ServerSession(QTcpSocket *socket, AuctionServer *server);
    ~ServerSession() override;

    State state() const { return m_state; }
    QString peer() const { return m_peer; }
    qint64 idleMs() const { return m_lastActivity.elapsed(); }

    int userId() const { return m_userId; }
    int accountType() const { return m_accountType; }
    bool isAdministrator() const;
    int userType() const { return m_userType; }
    void setLoggedIn(int userId, int accountType, int userType, qint64 sessionRecord);

    // Providers this session opened, by provider name: what rows it receives pushed.
    QHash<QString, ProviderRegistration> &registrations() { return m_registrations; }
    qint64 sessionRecord() const { return m_sessionRecord; }

    void send(const QCborMap &message);
    void sendFrame(const QByteArray &frame);     // an encoded frame shared by a broadcast
    // The one path for protocol errors: answer with the error, log a sanitised line, and close
    // unless the code keeps the connection.
    void fail(LinkError code, const QString &text, std::optional<qint64> requestId = {});

Q_SIGNALS:
    void closed(ServerSession *session);

private:
    void onReadyRead();
    void onDisconnected();
    void dispatch(const QCborMap &message);
    void close();

    AuctionServer *m_server;
    QPointer<QTcpSocket> m_socket;
    QString m_peer;
    State m_state = State::BeforeLogin;
    FrameParser m_parser;
    QElapsedTimer m_lastActivity;
    int m_userId = 0;
    int m_accountType = 0;
    int m_userType = 0;
    QHash<QString, ProviderRegistration> m_registrations;
    qint64 m_sessionRecord = -1;
    bool m_closedEmitted = false;
};
