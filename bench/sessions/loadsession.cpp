/*
 * Drives one load client over a TCP socket. start() connects, the connected handler sends a login
 * frame, and onReadyRead feeds incoming bytes to the frame parser and handles each complete
 * message. A verified login answer sends coded message 3 and starts a repeating keep-alive timer.
 * Text broadcasts record their text and the shared clock's time for the caller to query. A socket
 * error before login, and any disconnect, marks the session failed and signals the caller.
 */
#include "loadsession.h"

#include "linklimits.h"
#include "message.h"

#include <QTcpSocket>
#include <QTimer>

LoadSession::LoadSession(const QString &host, quint16 port, const QString &user, const QString &password,
                         const QElapsedTimer *clock, QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_host(host)
    , m_port(port)
    , m_user(user)
    , m_password(password)
    , m_clock(clock)
{
    // Limits the parser to the payload size allowed after login.
    m_parser.setMaxPayload(LinkLimits::kMaxPayloadAfterLogin);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_socket->write(Frame::encode(Message::login(QStringLiteral("kelvo-loadgen"), QStringLiteral("1"), m_user, m_password)));
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &LoadSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_failed = true;
        Q_EMIT dropped();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // Reports a failed login once, and only while no answer has arrived; errors after login
        // are left to the disconnected handler.
        if (!m_loggedIn && !m_failed) {
            m_failed = true;
            Q_EMIT loginDone(false);
        }
    });
}

void LoadSession::start()
{
    m_socket->connectToHost(m_host, m_port);
}

void LoadSession::onReadyRead()
{
    m_parser.append(m_socket->readAll());
    QCborMap message;
    QString error;
    while (m_parser.next(&message, &error) == FrameParser::Outcome::Message) {
        const MessageKind *kind = Message::kindOf(message);
        // Messages of an unknown kind are skipped rather than treated as errors.
        if (!kind)
            continue;
        if (kind->type == MessageType::LoginAnswer) {
            m_loggedIn = message.value(Message::kVerified).toBool();
            if (m_loggedIn) {
                m_socket->write(Frame::encode(Message::coded(3, {})));
                auto *keepAlive = new QTimer(this);
                // Each timeout resends coded message 100 until the session object is destroyed,
                // since the timer is parented to it.
                connect(keepAlive, &QTimer::timeout, this, [this] { m_socket->write(Frame::encode(Message::coded(100, {}))); });
                keepAlive->start(LinkLimits::kKeepAliveMs);
            }
            Q_EMIT loginDone(m_loggedIn);
        } else if (kind->type == MessageType::TextBroadcast) {
            m_lastBroadcast = message.value(Message::kText).toString();
            // Only the latest broadcast is kept, so a later one replaces the text and arrival time
            // of an earlier one.
            m_broadcastAt = m_clock->nsecsElapsed();
            Q_EMIT broadcastSeen();
        }
    }
}
