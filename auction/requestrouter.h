#pragma once

#include "message.h"

#include <QCborMap>
#include <QHash>
#include <QString>

#include <functional>

class AuctionServer;
class ServerSession;
class Storage;

struct RequestContext
{
    AuctionServer *server;
    Storage *storage;
    ServerSession *session;
    qint64 id;
};

struct RequestResult
{
    bool ok = true;
    QCborMap result;
    LinkError code = LinkError::RequestFailed;
    QString error;

    static RequestResult success(const QCborMap &result = {}) { return {true, result, {}, {}}; }
    static RequestResult failure(const QString &error, LinkError code = LinkError::RequestFailed)
    {
        return {false, {}, code, error};
    }
};

// Requests by operation and name: queries, procedures, providers, text fetches and the admin
// operations each register a handler here. Who may call a route is declared with it.
class RequestRouter
{
public:
    using Handler = std::function<RequestResult(RequestContext &, const QCborMap &params)>;
    enum class Access { AnyUser, Administrator };

    explicit RequestRouter(AuctionServer *server);

    void add(QLatin1StringView op, const QString &name, Access access, Handler handler);
    void handle(ServerSession *session, const QCborMap &message);

private:
    struct Route
    {
        Access access;
        Handler handler;
    };
    static QString keyOf(const QString &op, const QString &name);

    AuctionServer *m_server;
    QHash<QString, Route> m_routes;
};
