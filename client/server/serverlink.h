#pragma once

#include "frame.h"

#include <QCborMap>
#include <QHash>
#include <QObject>
#include <QPointer>

class QTcpSocket;

// The one connection of the client to the auction server: sends the login when connected,
// delivers what the server sends as signals on the event loop, and matches replies to
// requests by id. Anything the server sends that breaks the protocol is handled like a
// dropped connection.
class ServerLink : public QObject
{
    Q_OBJECT
public:
    explicit ServerLink(QObject *parent = nullptr);
    ~ServerLink() override;

    void setApplication(const QString &name, const QString &version);
    // Connects and logs in; an address is used as is, a host name is resolved.
    void open(const QString &host, bool isAddress, quint16 port, const QString &user, const QString &password);
    void close();
    bool isActive() const;

    bool sendCoded(int number, const QString &text);
    // Sends a request and returns its id, or -1 when there is no connection.
    qint64 sendRequest(QLatin1StringView op, const QString &name, const QCborMap &params);

    enum class Wait { Reply, Error, Timeout, Dropped };
    // Waits for the reply to a request while the event loop keeps turning (timers, broadcasts).
    Wait waitForReply(qint64 id, int timeoutMs, QCborMap *result, QString *error);

Q_SIGNALS:
    void loginAnswer(bool verified, const QCborMap &values);
    void textBroadcast(const QString &text);
    void codedMessage(int number, const QString &text);
    void providerBroadcast(const QCborMap &message);
    void connectionState(bool active, const QString &status);
    void requestFinished(qint64 id);

private:
    struct Pending
    {
        bool done = false;
        bool ok = false;
        QCborMap result;
        QString error;
    };

    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void handle(const QCborMap &message);
    void dropConnection(const QString &status);
    void finish(qint64 id, bool ok, const QCborMap &result, const QString &error);
    void reportState(bool active, const QString &status);

    QPointer<QTcpSocket> m_socket;
    FrameParser m_parser;
    QString m_appName;
    QString m_appVersion;
    QString m_user;
    QString m_password;
    QString m_lastServerError;
    bool m_reportedActive = false;
    bool m_failureReported = false;
    qint64 m_nextId = 1;
    QHash<qint64, Pending> m_pending;
};
