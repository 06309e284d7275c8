#pragma once

#include <QCborMap>
#include <QString>

#include <memory>

class QTcpSocket;
class FrameParser;

// A blocking client of the link for tools (the admin tool, test fixtures, the load generator's
// driver): connect, log in, run requests one at a time. Text broadcasts and coded messages that
// arrive while a request waits are skipped; receive() hands out whatever comes next.
class AdminClient
{
public:
    AdminClient();
    ~AdminClient();

    bool connectTo(const QString &host, quint16 port, int timeoutMs, QString *error);
    // Sends the login and waits for the answer; true when an answer came (verified or not).
    bool login(const QString &user, const QString &password, QCborMap *answer, QString *error);
    // Runs one request; false with the server's error text when it failed.
    bool call(QLatin1StringView op, const QString &name, const QCborMap &params, QCborMap *result,
              QString *error, int timeoutMs = 30000);
    // Waits for the next message of any kind (broadcasts, errors); false on timeout or drop.
    bool receive(QCborMap *message, int timeoutMs);
    bool sendRaw(const QByteArray &bytes);
    bool isConnected() const;
    void close();

private:
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<FrameParser> m_parser;
    qint64 m_nextId = 1;
};
