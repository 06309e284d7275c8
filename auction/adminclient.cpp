/*
 * Runs the client side of the link synchronously over one TCP socket: connectTo must succeed
 * before login, and login before call. Outgoing messages are framed with Frame::encode and written
 * with a bounded wait. Incoming bytes all go through one FrameParser, which keeps partial frames
 * between receive calls, so bytes read while waiting for one reply are still there for the next.
 * Request ids count up from 1 for each client, and call picks its reply out by that id.
 */
#include "adminclient.h"

#include "frame.h"
#include "linklimits.h"
#include "message.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

AdminClient::AdminClient()
    : m_socket(std::make_unique<QTcpSocket>())
    , m_parser(std::make_unique<FrameParser>())
{
    // The parser accepts payloads up to the after-login limit for the whole connection, including
    // the login answer.
    m_parser->setMaxPayload(LinkLimits::kMaxPayloadAfterLogin);
}

AdminClient::~AdminClient() = default;

bool AdminClient::connectTo(const QString &host, quint16 port, int timeoutMs, QString *error)
{
    m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(timeoutMs)) {
        *error = m_socket->errorString();
        return false;
    }
    return true;
}

bool AdminClient::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void AdminClient::close()
{
    m_socket->abort();
}

bool AdminClient::sendRaw(const QByteArray &bytes)
{
    m_socket->write(bytes);
    // Counts as sent when the bytes are written within 5 s or nothing is left queued. login and
    // call ignore this result and fail later through their receive timeout.
    return m_socket->waitForBytesWritten(5000) || m_socket->bytesToWrite() == 0;
}

bool AdminClient::receive(QCborMap *message, int timeoutMs)
{
    // One deadline covers the whole wait, across however many reads it takes to complete a frame.
    const QDeadlineTimer deadline(timeoutMs);
    QString error;
    for (;;) {
        switch (m_parser->next(message, &error)) {
        case FrameParser::Outcome::Message:
            return true;
        case FrameParser::Outcome::Error:
            return false;
        case FrameParser::Outcome::NeedMore:
            break;
        }
        // The socket is read only when the parser needs more and nothing is buffered. Once the
        // deadline has passed, remainingTime is 0 and qMax turns it into a 1 ms wait.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        m_parser->append(m_socket->readAll());
    }
}

bool AdminClient::login(const QString &user, const QString &password, QCborMap *answer, QString *error)
{
    sendRaw(Frame::encode(Message::login(QStringLiteral("kelvo-admin"), QStringLiteral("1"), user, password)));
    QCborMap message;
    // Messages other than a login answer or an error are skipped. Each receive gets a fresh 30 s,
    // so the wait restarts with every skipped message.
    while (receive(&message, 30000)) {
        const MessageKind *kind = Message::kindOf(message);
        if (kind && kind->type == MessageType::LoginAnswer) {
            *answer = message;
            return true;
        }
        if (kind && kind->type == MessageType::Error) {
            *error = message.value(Message::kText).toString();
            return false;
        }
    }
    *error = QStringLiteral("no login answer");
    return false;
}

bool AdminClient::call(QLatin1StringView op, const QString &name, const QCborMap &params, QCborMap *result,
                       QString *error, int timeoutMs)
{
    const qint64 id = m_nextId++;
    sendRaw(Frame::encode(Message::request(id, op, name, params)));
    QCborMap message;
    while (receive(&message, timeoutMs)) {
        const MessageKind *kind = Message::kindOf(message);
        // Messages of unknown kind or with another id are skipped. Because receive gets timeoutMs
        // anew each time, a steady stream of broadcasts keeps the wait alive past timeoutMs.
        if (!kind || Message::integerField(message, Message::kId, -1) != id)
            continue;   // broadcasts and coded messages are not ours to handle here
        if (kind->type == MessageType::Reply) {
            *result = message.value(Message::kResult).toMap();
            return true;
        }
        if (kind->type == MessageType::Error) {
            *error = message.value(Message::kText).toString();
            return false;
        }
    }
    *error = QStringLiteral("no reply from the server");
    return false;
}
