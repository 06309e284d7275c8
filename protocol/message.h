#pragma once

#include <QCborMap>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// The message kinds of the link, each declared once with who may send it. The wire name is the
// value of the "type" key of the payload map.
enum class MessageType {
    Login,              // client -> server
    LoginAnswer,        // server -> client
    Request,            // client -> server, needs a verified login
    Reply,              // server -> client
    Error,              // server -> client
    ProviderBroadcast,  // server -> client
    TextBroadcast,      // server -> client
    Coded,              // both ways; from a client only after a verified login
};

enum class Sender { Client, Server, Both };

struct MessageKind
{
    MessageType type;
    QLatin1StringView wireName;
    Sender sender;
    bool needsLogin;    // only meaningful for what a client sends
};

namespace Message {

const MessageKind *kindOf(MessageType type);
// The kind named by the "type" key, or nullptr for a missing or unknown name.
const MessageKind *kindOf(const QCborMap &message);

QCborMap make(MessageType type);

// Field keys, one spelling each.
inline constexpr QLatin1StringView kType{"type"};
inline constexpr QLatin1StringView kProtocol{"protocol"};
inline constexpr QLatin1StringView kApp{"app"};
inline constexpr QLatin1StringView kAppVersion{"appVersion"};
inline constexpr QLatin1StringView kUser{"user"};
inline constexpr QLatin1StringView kPassword{"password"};
inline constexpr QLatin1StringView kVerified{"verified"};
inline constexpr QLatin1StringView kValues{"values"};
inline constexpr QLatin1StringView kId{"id"};
inline constexpr QLatin1StringView kOp{"op"};
inline constexpr QLatin1StringView kName{"name"};
inline constexpr QLatin1StringView kParams{"params"};
inline constexpr QLatin1StringView kResult{"result"};
inline constexpr QLatin1StringView kCode{"code"};
inline constexpr QLatin1StringView kText{"text"};
inline constexpr QLatin1StringView kNumber{"number"};
inline constexpr QLatin1StringView kProvider{"provider"};
inline constexpr QLatin1StringView kRows{"rows"};
inline constexpr QLatin1StringView kDeletes{"deletes"};
inline constexpr QLatin1StringView kFields{"fields"};
inline constexpr QLatin1StringView kFilter{"filter"};
inline constexpr QLatin1StringView kChanges{"changes"};
inline constexpr QLatin1StringView kWithBlobs{"withBlobs"};
inline constexpr QLatin1StringView kKey{"key"};
inline constexpr QLatin1StringView kKind{"kind"};
inline constexpr QLatin1StringView kOriginal{"original"};
inline constexpr QLatin1StringView kResults{"results"};
inline constexpr QLatin1StringView kRow{"row"};

// Request operations (the "op" of a request).
inline constexpr QLatin1StringView kOpQuery{"query"};
inline constexpr QLatin1StringView kOpProcedure{"procedure"};
inline constexpr QLatin1StringView kOpProviderOpen{"providerOpen"};
inline constexpr QLatin1StringView kOpProviderClose{"providerClose"};
inline constexpr QLatin1StringView kOpApply{"apply"};
inline constexpr QLatin1StringView kOpFetchText{"fetchText"};
inline constexpr QLatin1StringView kOpAdmin{"admin"};

QCborMap login(const QString &app, const QString &appVersion, const QString &user,
               const QString &password);
QCborMap request(qint64 id, QLatin1StringView op, const QString &name, const QCborMap &params);
QCborMap reply(qint64 id, const QCborMap &result);
QCborMap textBroadcast(const QString &text);
QCborMap coded(int number, const QString &text);

} // namespace Message

// Error codes of an error message. A request error keeps the connection; the others close it.
enum class LinkError {
    FrameTooLarge = 1,
    BadFrame = 2,           // bad flags, bad compression, bad CBOR, not a map
    UnknownMessage = 3,
    NotLoggedIn = 4,
    NotAllowed = 5,         // a message the sender may not send, or a right it lacks
    BadVersion = 6,
    BadMessage = 7,         // a known message with missing or mistyped fields
    RequestFailed = 8,      // the request ran and failed; the connection stays
    UnknownName = 9,        // no query, procedure or provider of that name; the connection stays
    IdleTimeout = 10,
    ServerFull = 11,
};

namespace Message {
QCborMap error(LinkError code, const QString &text, std::optional<qint64> requestId = {});
bool closesConnection(LinkError code);
} // namespace Message
