/*
 * Answers loopback TCP connections with canned HTTP replies from the in-memory resource table and
 * records every requested path. Each readyRead runs serve again, which waits for a complete
 * request head, marks the socket as served, writes the status line and headers, and passes the
 * body to sendChunks. sendChunks writes the body in pieces on timers and closes the connection
 * after the last piece.
 */
#include "loopbackhttpserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Cap on the bytes peeked. If a request head has no blank line by this size, it is answered
// anyway, so an endless head cannot leave the socket waiting.
constexpr qint64 kMaxRequestBytes = 16 * 1024;
// Gap between the pieces of a body sent in pieces, as a slow line delivers it.
constexpr int kChunkGapMs = 25;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several queued sockets, so the loop takes every
        // one of them.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::start()
{
    // Port 0 lets the system pick a free port, and url() reads the chosen port back.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path));
}

void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    // readyRead can fire again after the reply has gone out. This flag keeps each connection to a
    // single reply.
    if (socket->property("served").toBool())
        return;
    // peek leaves the bytes in the buffer, so each later readyRead sees the whole request from its
    // start.
    const QByteArray request = socket->peek(kMaxRequestBytes);
    if (!request.contains("\r\n\r\n") && request.size() < kMaxRequestBytes)
        return;
    socket->setProperty("served", true);
    // For "GET /a.bin HTTP/1.1" the second word is "/a.bin", and any query string stays part of
    // the path.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    m_requested.append(path);
    const auto found = m_resources.constFind(path);
    const Resource resource = found != m_resources.constEnd() ? *found : Resource{404, QByteArrayLiteral("not found"), -1};
    // Content-Length always gives the full body size, even when sendBytes cuts the body short.
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(resource.status) + " X\r\n"
                       "Content-Type: application/octet-stream\r\n"
                       "Content-Length: " + QByteArray::number(resource.body.size()) + "\r\n"
                       "Connection: close\r\n\r\n";
    // For example, a 100-byte body with sendBytes 40 announces 100 bytes, sends 40 and then
    // closes.
    const QByteArray body = resource.sendBytes < 0 ? resource.body : resource.body.left(resource.sendBytes);
    socket->write(reply);
    sendChunks(socket, body, resource.chunkBytes > 0 ? resource.chunkBytes : int(body.size()));
}

void LoopbackHttpServer::sendChunks(QTcpSocket *socket, QByteArray rest, int chunkBytes)
{
    socket->write(rest.left(chunkBytes));
    rest.remove(0, chunkBytes);
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    // The timer is parented to the socket, so a socket deleted after disconnecting drops its
    // pending pieces.
    QTimer::singleShot(kChunkGapMs, socket, [this, socket, rest, chunkBytes] { sendChunks(socket, rest, chunkBytes); });
}
