// libFuzzer target for what the server reads from a connection: the frame parser, the payload
// decoder and the message checks that follow. Build with -DTESSARO_FUZZ=ON and clang.
#include "broadcastvalue.h"
#include "frame.h"
#include "linklimits.h"
#include "message.h"

#include <QCborArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the cap (before or after login) and how the input is split.
    if (size == 0)
        return 0;
    FrameParser parser;
    parser.setMaxPayload(data[0] & 1 ? LinkLimits::kMaxPayloadAfterLogin : LinkLimits::kMaxPayloadBeforeLogin);
    const size_t step = 1 + (data[0] >> 1);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QCborMap message;
    QString error;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(step)) {
        parser.append(bytes.mid(at, qsizetype(step)));
        FrameParser::Outcome outcome;
        while ((outcome = parser.next(&message, &error)) == FrameParser::Outcome::Message) {
            const MessageKind *kind = Message::kindOf(message);
            if (!kind)
                continue;
            // What the server and client read of each kind.
            (void)Message::integerField(message, Message::kId, -1);
            (void)message.value(Message::kParams).toMap().size();
            (void)Message::integerField(message.value(Message::kValues).toMap(), QLatin1StringView("LoginResult"));
            (void)Message::integerField(message, Message::kNumber);
            const QString text = message.value(Message::kText).toString();
            const auto parts = BroadcastValue::split(text);
            (void)BroadcastValue::parseDateTime(parts.value);
            (void)BroadcastValue::parseInteger(parts.value);
            (void)Frame::encode(message);
        }
        if (outcome == FrameParser::Outcome::Error)
            return 0;
    }
    return 0;
}
