/*
 * Runs one client connection. Bytes from the socket go into a frame parser, and each complete
 * message is checked against its kind and the login state, then handed to the server's login,
 * request or coded handler. Answers go out through sendFrame, which drops the connection when
 * unsent output grows past the configured backlog. Every protocol error passes through fail, which
 * logs it, answers the peer and may close with a grace timer. The session owns its socket, turns
 * Closing on any error or disconnect, emits closed once and deletes itself later from the event
 * loop.
 */
#include "serversession.h"

#include "auctionserver.h"
#include "linklimits.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
// Only a logged-in session whose account type equals this value counts as administrator.
constexpr int kAdministratorAccount = 7;

// Log lines carry peer text only in a printable, bounded form.
QString sanitised(const QString &text)
{
    // The text is cut to 200 characters first, so the loop touches at most 200. Every
    // non-printable character, line breaks included, becomes '?', so peer text cannot start a new
    // log line.
    QString out = text.left(200);
    for (QChar &c : out) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return out;
}
} // namespace

ServerSession::ServerSession(QTcpSocket *socket, AuctionServer *server)
    : QObject(server)
    , m_server(server)
    , m_socket(socket)
    , m_peer(socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort()))
{
    // The session becomes the socket's parent, so the socket is deleted with the session; m_socket
    // is a QPointer and turns null if the socket goes first.
    socket->setParent(this);
    // Before login only the smaller frame cap applies; setLoggedIn raises it.
    m_parser.setMaxPayload(LinkLimits::kMaxPayloadBeforeLogin);
    m_lastActivity.start();
    connect(socket, &QTcpSocket::readyRead, this, &ServerSession::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &ServerSession::onDisconnected);
    // A socket error is treated as a disconnect. onDisconnected guards against running twice when
    // both signals fire.
    connect(socket, &QTcpSocket::errorOccurred, this, &ServerSession::onDisconnected);
}

ServerSession::~ServerSession() = default;

bool ServerSession::isAdministrator() const
{
    return m_state == State::LoggedIn && m_accountType == kAdministratorAccount;
}

void ServerSession::setLoggedIn(int userId, int accountType, int userType, qint64 sessionRecord)
{
    m_userType = userType;
    m_userId = userId;
    m_accountType = accountType;
    m_sessionRecord = sessionRecord;
    m_state = State::LoggedIn;
    // The larger payload cap applies only from here on, once the server has accepted the login.
    m_parser.setMaxPayload(LinkLimits::kMaxPayloadAfterLogin);
}

void ServerSession::send(const QCborMap &message)
{
    sendFrame(Frame::encode(message));
}

void ServerSession::sendFrame(const QByteArray &frame)
{
    // A frame for a socket that is gone or no longer connected is dropped silently.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The check counts bytes still queued plus this frame. With the default 64 MiB limit, a client
    // with 63.9 MiB unread that is sent a 200 KiB frame is aborted instead of buffered further.
    if (m_socket->bytesToWrite() + frame.size() > m_server->config().maxOutputBacklog) {
        qWarning("session %s: output backlog over the limit, dropping the connection",
                 qPrintable(m_peer));
        // Setting Closing before the abort stops onReadyRead from dispatching more messages. The
        // abort drops queued output instead of flushing it.
        m_state = State::Closing;
        m_socket->abort();
        return;
    }
    m_socket->write(frame);
}

void ServerSession::fail(LinkError code, const QString &text, std::optional<qint64> requestId)
{
    // The log gets the sanitised text, while the peer receives the text as given.
    qInfo("session %s: error %d: %s", qPrintable(m_peer), int(code), qPrintable(sanitised(text)));
    send(Message::error(code, text, requestId));
    if (Message::closesConnection(code))
        close();
}

void ServerSession::close()
{
    // A second close does nothing, so only one grace timer is ever started.
    if (m_state == State::Closing)
        return;
    m_state = State::Closing;
    if (!m_socket)
        return;
    // disconnectFromHost lets queued output, such as the error just sent, be written before the
    // socket closes.
    m_socket->disconnectFromHost();
    // A peer that does not read its error within the grace time is cut off.
    QTimer::singleShot(m_server->config().closeGraceMs, this, [this] {
        if (m_socket)
            m_socket->abort();
    });
}

void ServerSession::onReadyRead()
{
    if (!m_socket)
        return;
    // Bytes are read even while closing so the socket buffer drains, but they are then discarded.
    const QByteArray bytes = m_socket->readAll();
    if (m_state == State::Closing)
        return;
    m_parser.append(bytes);
    QCborMap message;
    QString error;
    // One read may hold several frames. The loop handles each complete frame and stops as soon as
    // a failure puts the session into Closing.
    while (m_state != State::Closing) {
        const FrameParser::Outcome outcome = m_parser.next(&message, &error);
        if (outcome == FrameParser::Outcome::NeedMore)
            break;
        if (outcome == FrameParser::Outcome::Error) {
            fail(m_parser.fault() == FrameParser::Fault::TooLarge ? LinkError::FrameTooLarge
                                                                  : LinkError::BadFrame,
                 error);
            break;
        }
        // Only a complete, well-formed frame counts as activity for idleMs; partial bytes do not
        // reset the timer.
        m_lastActivity.start();
        dispatch(message);
    }
}

void ServerSession::dispatch(const QCborMap &message)
{
    // The checks run in order: known kind, sent by clients, login when needed. Only a message that
    // passes all three reaches a handler.
    const MessageKind *kind = Message::kindOf(message);
    if (!kind)
        return fail(LinkError::UnknownMessage, QStringLiteral("unknown message type"));
    if (kind->sender == Sender::Server)
        return fail(LinkError::NotAllowed, QStringLiteral("message %1 is sent by the server only").arg(kind->wireName));
    if (kind->needsLogin && m_state != State::LoggedIn)
        return fail(LinkError::NotLoggedIn, QStringLiteral("message %1 needs a verified login").arg(kind->wireName));
    switch (kind->type) {
    case MessageType::Login:
        // Login needs no prior login, but a second login on the same connection is refused.
        if (m_state == State::LoggedIn)
            return fail(LinkError::NotAllowed, QStringLiteral("already logged in on this connection"));
        m_server->login(this, message);
        break;
    case MessageType::Request:
        m_server->request(this, message);
        break;
    case MessageType::Coded:
        m_server->coded(this, message);
        break;
    // Any other client kind is accepted and ignored.
    default:
        break;
    }
}

void ServerSession::onDisconnected()
{
    if (m_closedEmitted)
        return;
    m_closedEmitted = true;
    m_state = State::Closing;
    Q_EMIT closed(this);
    // deleteLater is used instead of delete because this runs inside a signal of the session's own
    // child socket.
    deleteLater();
}
