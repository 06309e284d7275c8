/*
 * Runs one TCP connection to the server and matches requests to their replies. open() makes a
 * fresh socket and parser; once connected the login goes out, incoming bytes are split into
 * frames, and each message is handled by its kind. sendRequest() registers a pending id, and
 * waitForReply() spins a local event loop until finish() marks it done or the timeout hits. A drop
 * finishes every pending request with the drop status, and connectionState() reports each connect
 * but only one failure per drop or attempt.
 */
#include "serverlink.h"

#include "linklimits.h"
#include "message.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

ServerLink::ServerLink(QObject *parent)
    : QObject(parent)
{
    m_parser.setMaxPayload(LinkLimits::kMaxPayloadAfterLogin);
}

ServerLink::~ServerLink()
{
    if (m_socket) {
        // Signals are cut before the abort so that no slot runs during destruction.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void ServerLink::setApplication(const QString &name, const QString &version)
{
    m_appName = name;
    m_appVersion = version;
}

void ServerLink::open(const QString &host, bool isAddress, quint16 port, const QString &user,
                      const QString &password)
{
    // The earlier socket is silenced before the abort so its disconnect cannot drop the new
    // attempt; deleteLater() avoids deleting it inside one of its own signals.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    // A fresh parser discards any partial frame left from the old connection.
    m_parser = FrameParser();
    m_parser.setMaxPayload(LinkLimits::kMaxPayloadAfterLogin);
    m_user = user;
    m_password = password;
    m_lastServerError.clear();
    m_failureReported = false;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &ServerLink::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerLink::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ServerLink::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // Errors while connected are left to the disconnected signal; earlier ones, such as a
        // refused connect, drop the attempt here.
        if (m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
            dropConnection(m_socket->errorString());
    });
    if (isAddress)
        m_socket->connectToHost(QHostAddress(host), port);
    else
        m_socket->connectToHost(host, port);
}

void ServerLink::close()
{
    if (m_socket)
        m_socket->disconnectFromHost();
}

bool ServerLink::isActive() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool ServerLink::sendCoded(int number, const QString &text)
{
    if (!isActive())
        return false;
    // True when the socket accepted at least one byte; the bytes are only buffered for sending
    // here.
    return m_socket->write(Frame::encode(Message::coded(number, text))) > 0;
}

qint64 ServerLink::sendRequest(QLatin1StringView op, const QString &name, const QCborMap &params)
{
    if (!isActive())
        return -1;
    const qint64 id = m_nextId++;
    // The entry is made before the write because finish() ignores ids it does not know.
    m_pending.insert(id, Pending{});
    m_socket->write(Frame::encode(Message::request(id, op, name, params)));
    return id;
}

ServerLink::Wait ServerLink::waitForReply(qint64 id, int timeoutMs, QCborMap *result, QString *error)
{
    if (!m_pending.contains(id)) {
        *error = QStringLiteral("unknown request");
        return Wait::Error;
    }
    // A reply that has already arrived skips the loop; otherwise other events, including other
    // replies and signals, are handled while waiting.
    if (!m_pending[id].done) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &ServerLink::requestFinished, &loop, [&](qint64 finished) {
            if (finished == id)
                loop.quit();
        });
        timeout.start(timeoutMs);
        loop.exec();
    }
    // The entry is taken out in every case, so a reply arriving after a timeout finds nothing in
    // finish() and is ignored.
    const Pending pending = m_pending.take(id);
    if (!pending.done) {
        *error = QStringLiteral("no reply within %1 ms").arg(timeoutMs);
        return Wait::Timeout;
    }
    if (pending.ok) {
        *result = pending.result;
        return Wait::Reply;
    }
    *error = pending.error;
    // A failed request on a connection that is gone counts as dropped rather than as a server
    // error.
    return isActive() ? Wait::Error : Wait::Dropped;
}

void ServerLink::onConnected()
{
    reportState(true, QStringLiteral("Connected"));
    // The login is the first frame sent, and its answer comes back through loginAnswer().
    m_socket->write(Frame::encode(Message::login(m_appName, m_appVersion, m_user, m_password)));
}

void ServerLink::onReadyRead()
{
    if (!m_socket)
        return;
    m_parser.append(m_socket->readAll());
    QCborMap message;
    QString error;
    for (;;) {
        const FrameParser::Outcome outcome = m_parser.next(&message, &error);
        if (outcome == FrameParser::Outcome::NeedMore)
            return;
        if (outcome == FrameParser::Outcome::Error)
            return dropConnection(QStringLiteral("Protocol error: ") + error);
        handle(message);
        // handle() may have dropped the link, so parsing stops once the socket is gone or no
        // longer connected.
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

void ServerLink::handle(const QCborMap &message)
{
    const MessageKind *kind = Message::kindOf(message);
    // Unknown kinds and kinds that only a client sends end the connection.
    if (!kind || kind->sender == Sender::Client)
        return dropConnection(QStringLiteral("Protocol error: unexpected message from the server"));
    const QCborValue id = message.value(Message::kId);
    switch (kind->type) {
    case MessageType::LoginAnswer:
        Q_EMIT loginAnswer(message.value(Message::kVerified).toBool(), message.value(Message::kValues).toMap());
        break;
    case MessageType::Reply:
        finish(Message::integerField(message, Message::kId, -1), true, message.value(Message::kResult).toMap(), {});
        break;
    case MessageType::Error:
        // An error for a request fails that request; any other comes before the server closes.
        if (id.isInteger())
            finish(id.toInteger(), false, {}, message.value(Message::kText).toString());
        else
            m_lastServerError = message.value(Message::kText).toString();
        break;
    case MessageType::TextBroadcast:
        Q_EMIT textBroadcast(message.value(Message::kText).toString());
        break;
    case MessageType::Coded:
        Q_EMIT codedMessage(int(Message::integerField(message, Message::kNumber)), message.value(Message::kText).toString());
        break;
    case MessageType::ProviderBroadcast:
        Q_EMIT providerBroadcast(message);
        break;
    default:
        break;
    }
}

void ServerLink::finish(qint64 id, bool ok, const QCborMap &result, const QString &error)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end() || it->done)
        return;   // a late reply after its wait ended
    it->done = true;
    it->ok = ok;
    it->result = result;
    it->error = error;
    Q_EMIT requestFinished(id);
}

void ServerLink::onDisconnected()
{
    dropConnection(m_lastServerError.isEmpty() ? QStringLiteral("Disconnected")
                                               : QStringLiteral("Disconnected: ") + m_lastServerError);
}

void ServerLink::dropConnection(const QString &status)
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        // Nulling the socket makes a second drop skip this part, and isActive() is false before
        // any waiter resumes.
        m_socket = nullptr;
    }
    const QList<qint64> ids = m_pending.keys();
    // Each pending request fails with the drop status, and its waiter then returns Dropped.
    for (qint64 id : ids)
        finish(id, false, {}, status);
    reportState(false, status);
}

void ServerLink::reportState(bool active, const QString &status)
{
    // For example, a refused connect is reported once; later inactive reports stay quiet until a
    // connect succeeds or open() clears m_failureReported.
    if (!active && !m_reportedActive && m_failureReported)
        return;   // one report per drop or failed attempt
    m_failureReported = !active;
    m_reportedActive = active;
    Q_EMIT connectionState(active, status);
}
