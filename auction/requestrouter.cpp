/*
 * Dispatches each decoded request to the handler registered under its operation and name. It
 * checks, in this order, the message shape, that the operation is known, that the route exists and
 * administrator access. It then answers through the session with either a reply or a failure that
 * carries the request id. Routes are filled once in the constructor by each request module.
 */
#include "requestrouter.h"

#include "adminrequests.h"
#include "procedures.h"
#include "providerrequests.h"
#include "auctionserver.h"
#include "serversession.h"

namespace {
// An operation outside this list fails as a bad message before any route lookup. This keeps it
// apart from a known operation with an unknown name.
const QLatin1StringView kKnownOps[] = {Message::kOpQuery, Message::kOpProcedure, Message::kOpProviderOpen, Message::kOpProviderClose,
                                       Message::kOpApply, Message::kOpFetchText, Message::kOpAdmin};
}

RequestRouter::RequestRouter(AuctionServer *server)
    : m_server(server)
{
    AdminRequests::registerRoutes(*this);
    ProviderRequests::registerRoutes(*this);
    Procedures::registerRoutes(*this);
}

// Example: the name "dmKelvo.apSex" gives the key op + "/dmkelvo.apsex". A later add with the same
// key replaces the earlier route.
QString RequestRouter::keyOf(const QString &op, const QString &name)
{
    // Names are looked up without regard to case, as the client's datasets name them.
    return op + QLatin1Char('/') + name.toLower();
}

void RequestRouter::add(QLatin1StringView op, const QString &name, Access access, Handler handler)
{
    m_routes.insert(keyOf(QString(op), name), Route{access, std::move(handler)});
}

void RequestRouter::handle(ServerSession *session, const QCborMap &message)
{
    const QCborValue id = message.value(Message::kId);
    const QCborValue op = message.value(Message::kOp);
    const QCborValue name = message.value(Message::kName);
    const QCborValue params = message.value(Message::kParams);
    // An absent params is allowed and reaches the handler as an empty map through toMap(). A
    // malformed message fails without a request id, since the id itself may be missing or not an
    // integer.
    if (!id.isInteger() || !op.isString() || !name.isString() || !(params.isMap() || params.isUndefined())) {
        session->fail(LinkError::BadMessage, QStringLiteral("request needs an integer id, op and name texts and a params map"));
        return;
    }
    const qint64 requestId = id.toInteger();
    const QString opText = op.toString();
    if (std::none_of(std::begin(kKnownOps), std::end(kKnownOps), [&](QLatin1StringView known) { return opText == known; })) {
        session->fail(LinkError::BadMessage, QStringLiteral("unknown request operation"), requestId);
        return;
    }
    const auto route = m_routes.constFind(keyOf(opText, name.toString()));
    if (route == m_routes.cend()) {
        session->fail(LinkError::UnknownName, QStringLiteral("no %1 named %2").arg(opText, name.toString().left(100)), requestId);
        return;
    }
    // Administrator rights are checked only after the name is found, so an unknown name reports
    // UnknownName to every session.
    if (route->access == Access::Administrator && !session->isAdministrator()) {
        session->fail(LinkError::RequestFailed, QStringLiteral("administrator rights required"), requestId);
        return;
    }
    // The handler runs synchronously. A failed result keeps the handler's code, which is
    // RequestFailed unless the handler chose another.
    RequestContext context{m_server, m_server->storage(), session, requestId};
    const RequestResult result = route->handler(context, params.toMap());
    if (result.ok)
        session->send(Message::reply(requestId, result.result));
    else
        session->fail(result.code, result.error, requestId);
}
