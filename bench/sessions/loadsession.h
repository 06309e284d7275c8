#pragma once

#include "frame.h"

#include <QElapsedTimer>
#include <QObject>

class QTcpSocket;

// One simulated client: connects, logs in, announces itself with coded message 3 and sends the
// keep-alive every five seconds, as the session module does. Notes when a marked text
// broadcast arrives.
class LoadSession : public QObject
{
    Q_OBJECT
public:
    LoadSession(const QString &host, quint16 port, const QString &user, const QString &password,
                const QElapsedTimer *clock, QObject *parent = nullptr);

    void start();
    bool loggedIn() const { return m_loggedIn; }
    bool failed() const { return m_failed; }
    qint64 broadcastSeenAt(const QString &text) const { return text == m_lastBroadcast ? m_broadcastAt : -1; }

Q_SIGNALS:
    void loginDone(bool verified);
    void broadcastSeen();
    void dropped();

private:
    void onReadyRead();

    QTcpSocket *m_socket;
    FrameParser m_parser;
    QString m_host;
    quint16 m_port;
    QString m_user;
    QString m_password;
    const QElapsedTimer *m_clock;
    bool m_loggedIn = false;
    bool m_failed = false;
    QString m_lastBroadcast;
    qint64 m_broadcastAt = -1;
};
