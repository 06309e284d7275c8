#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>

// One frame on the link: 4-byte big-endian payload length, one flags byte, payload. The payload
// is a CBOR map, zlib-compressed when flag bit 0 is set. See docs/protocol.md.
namespace Frame {

enum Flag : quint8 {
    Compressed = 0x01,
};
inline constexpr quint8 kKnownFlags = Compressed;

// Encodes one message; payloads above LinkLimits::kCompressAbove are compressed.
QByteArray encode(const QCborMap &message);

} // namespace Frame

// Resumable frame parser: bytes go in as they arrive, whole messages come out. Every length read
// from the wire is checked against the current cap before anything is allocated for it.
class FrameParser
{
public:
    enum class Outcome { NeedMore, Message, Error };
    enum class Fault { None, TooLarge, Malformed };

    void setMaxPayload(quint32 bytes) { m_maxPayload = bytes; }
    quint32 maxPayload() const { return m_maxPayload; }

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

    // Takes the next whole frame off the buffer. On Error the parser is spent: the caller ends
    // the connection, and *error holds the reason.
    Outcome next(QCborMap *message, QString *error);
    Fault fault() const { return m_fault; }

private:
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    quint32 m_maxPayload = 0;
    Fault m_fault = Fault::None;

    void compact();
};

// Decodes one payload into a map; used by the parser and by the fuzz target.
bool decodePayload(const QByteArray &payload, quint8 flags, QCborMap *message, QString *error);
