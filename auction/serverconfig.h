#pragma once

#include "passwordhash.h"

#include <QHostAddress>
#include <QString>

// The server's limits and options; the command line fills it, defaults are production values.
struct ServerConfig
{
    QString database;
    QHostAddress listenAddress = QHostAddress::Any;
    quint16 port = 9000;
    int maxConnections = 10000;
    int idleTimeoutMs = 30000;                        // six missed keep-alives
    qint64 maxOutputBacklog = 64 * 1024 * 1024;       // bytes queued for one slow client
    int closeGraceMs = 2000;                          // flush time after a protocol error
    PasswordHash::Cost hashCost = PasswordHash::Cost::Interactive;
};
