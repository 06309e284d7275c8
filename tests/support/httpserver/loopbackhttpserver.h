#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// Serves resources from memory on 127.0.0.1 (any free port), one request per connection.
// A resource can be cut off: the full length is announced and the connection is closed after
// `sendBytes` bytes of the body, as when a download stops halfway.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Resource {
        int status = 200;
        QByteArray body;
        qint64 sendBytes = -1;   // -1: the whole body
        int chunkBytes = 0;      // > 0: the body goes out in pieces of this size, 25 ms apart
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    bool start();
    void setResource(const QString &path, const Resource &resource) { m_resources.insert(path, resource); }
    void setResource(const QString &path, const QByteArray &body) { m_resources.insert(path, Resource{200, body, -1}); }
    void removeResource(const QString &path) { m_resources.remove(path); }
    QUrl url(const QString &path) const;
    QStringList requestedPaths() const { return m_requested; }

private:
    void serve(QTcpSocket *socket);
    void sendChunks(QTcpSocket *socket, QByteArray rest, int chunkBytes);

    QTcpServer *m_server;
    QHash<QString, Resource> m_resources;
    QStringList m_requested;
};
