/*
 * Describes every message kind once in a table and builds outgoing messages from it. Each builder
 * starts from make(), which puts the kind's wire name under the type key, then inserts its own
 * fields. kindOf maps either a MessageType or a received map back to the same table entry, so both
 * ends agree on names and on who may send what. integerField and closesConnection are the small
 * reads needed when handling what arrives.
 */
#include "message.h"

#include "linklimits.h"

#include <array>

namespace {

// One entry per MessageType enumerator, so both lookups find every type; kindOf hands out pointers
// into this table, which live as long as the program.
constexpr std::array kKinds{
    MessageKind{MessageType::Login, QLatin1StringView("login"), Sender::Client, false},
    MessageKind{MessageType::LoginAnswer, QLatin1StringView("loginAnswer"), Sender::Server, false},
    MessageKind{MessageType::Request, QLatin1StringView("request"), Sender::Client, true},
    MessageKind{MessageType::Reply, QLatin1StringView("reply"), Sender::Server, false},
    MessageKind{MessageType::Error, QLatin1StringView("error"), Sender::Server, false},
    MessageKind{MessageType::ProviderBroadcast, QLatin1StringView("providerBroadcast"), Sender::Server, false},
    MessageKind{MessageType::TextBroadcast, QLatin1StringView("textBroadcast"), Sender::Server, false},
    MessageKind{MessageType::Coded, QLatin1StringView("coded"), Sender::Both, true},
};

} // namespace

const MessageKind *Message::kindOf(MessageType type)
{
    for (const MessageKind &kind : kKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

// The match is exact, case included, and a type value that is not a CBOR string, such as an
// integer, also gives nullptr.
const MessageKind *Message::kindOf(const QCborMap &message)
{
    const QCborValue name = message.value(kType);
    if (!name.isString())
        return nullptr;
    const QString text = name.toString();
    for (const MessageKind &kind : kKinds) {
        if (text == kind.wireName)
            return &kind;
    }
    return nullptr;
}

qint64 Message::integerField(const QCborMap &message, QLatin1StringView key, qint64 fallback)
{
    const QCborValue value = message.value(key);
    // Only a CBOR integer counts: a double such as 1.0 or the string "5" gives the fallback, as
    // does a missing key.
    return value.isInteger() ? value.toInteger() : fallback;
}

QCborMap Message::make(MessageType type)
{
    QCborMap map;
    // The dereference relies on kKinds having an entry for every MessageType.
    map.insert(kType, QString(kindOf(type)->wireName));
    return map;
}

QCborMap Message::login(const QString &app, const QString &appVersion, const QString &user,
                        const QString &password)
{
    QCborMap map = make(MessageType::Login);
    map.insert(kProtocol, qint64(LinkLimits::kProtocolVersion));
    map.insert(kApp, app);
    map.insert(kAppVersion, appVersion);
    map.insert(kUser, user);
    map.insert(kPassword, password);
    return map;
}

QCborMap Message::request(qint64 id, QLatin1StringView op, const QString &name,
                          const QCborMap &params)
{
    QCborMap map = make(MessageType::Request);
    map.insert(kId, id);
    map.insert(kOp, QString(op));
    map.insert(kName, name);
    map.insert(kParams, params);
    return map;
}

QCborMap Message::reply(qint64 id, const QCborMap &result)
{
    QCborMap map = make(MessageType::Reply);
    map.insert(kId, id);
    map.insert(kResult, result);
    return map;
}

QCborMap Message::textBroadcast(const QString &text)
{
    QCborMap map = make(MessageType::TextBroadcast);
    map.insert(kText, text);
    return map;
}

QCborMap Message::coded(int number, const QString &text)
{
    QCborMap map = make(MessageType::Coded);
    map.insert(kNumber, number);
    map.insert(kText, text);
    return map;
}

QCborMap Message::error(LinkError code, const QString &text, std::optional<qint64> requestId)
{
    QCborMap map = make(MessageType::Error);
    map.insert(kCode, int(code));
    map.insert(kText, text);
    // The id is added only when given, so an error that belongs to no request carries no id key.
    if (requestId)
        map.insert(kId, *requestId);
    return map;
}

bool Message::closesConnection(LinkError code)
{
    // Every code other than these two closes the connection, including codes not named in this
    // check.
    return code != LinkError::RequestFailed && code != LinkError::UnknownName;
}
