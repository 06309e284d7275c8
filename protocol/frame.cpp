/*
 * Turns CBOR maps into length-prefixed frames and back. Each frame starts with a header whose
 * first four bytes hold the payload length big-endian and whose fifth byte holds the flags. encode
 * compresses only when the payload passes kCompressAbove and shrinks. FrameParser keeps received
 * bytes from m_pos onward, and next() reports NeedMore until a whole frame is buffered. It then
 * hands the payload to decodePayload, which checks the flags, inflates under a size cap, rejects
 * deep nesting and parses strictly. Any error sets a fault that fails every later call.
 */
#include "frame.h"

#include "linklimits.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>

#include <zlib.h>

namespace {

QByteArray deflatePayload(const QByteArray &plain)
{
    // compressBound gives the worst-case output size; compress2 then updates size to the real
    // length.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(plain.constData()), uLong(plain.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

// Inflates with a hard cap on the output; a stream that would grow past it is an error.
bool inflatePayload(const QByteArray &packed, QByteArray *plain, QString *error)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        *error = QStringLiteral("zlib init failed");
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    zs.avail_in = uInt(packed.size());
    QByteArray out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            *error = QStringLiteral("bad compressed payload");
            break;
        }
        const qsizetype produced = qsizetype(sizeof chunk - zs.avail_out);
        // The cap is checked before appending, so the output never grows past
        // kMaxDecompressedPayload.
        if (out.size() + produced > qsizetype(LinkLimits::kMaxDecompressedPayload)) {
            *error = QStringLiteral("decompressed payload over the limit");
            rc = Z_DATA_ERROR;
            break;
        }
        out.append(chunk, produced);
        // No input left, no output and no stream end means the data stopped early; without this
        // check the loop would never end.
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            *error = QStringLiteral("truncated compressed payload");
            rc = Z_DATA_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return false;
    // The stream must use every input byte; anything after its end is rejected.
    if (zs.avail_in != 0) {
        *error = QStringLiteral("trailing bytes after compressed payload");
        return false;
    }
    *plain = std::move(out);
    return true;
}

// Walks the CBOR stream once and refuses nesting deeper than the cap before QCborValue builds
// the tree. Malformed input is left for QCborValue to report with its own message.
enum class Walk { Ok, TooDeep, Malformed };

Walk walkValue(QCborStreamReader &reader, int depth)
{
    // Each container's elements are walked one level deeper, so an element inside k containers is
    // checked at depth k.
    if (depth > LinkLimits::kMaxCborNesting)
        return Walk::TooDeep;
    // Tags are skipped and add no depth.
    while (reader.isTag()) {
        if (!reader.next())
            return Walk::Malformed;
    }
    if (reader.isArray() || reader.isMap()) {
        if (!reader.enterContainer())
            return Walk::Malformed;
        while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
            const Walk inner = walkValue(reader, depth + 1);
            if (inner != Walk::Ok)
                return inner;
        }
        if (reader.lastError() != QCborError::NoError || !reader.leaveContainer())
            return Walk::Malformed;
        return Walk::Ok;
    }
    if (reader.isString()) {
        auto chunk = reader.readString();
        // Chunks are read until the string ends, which also covers indefinite-length strings.
        while (chunk.status == QCborStreamReader::Ok)
            chunk = reader.readString();
        return chunk.status == QCborStreamReader::EndOfString ? Walk::Ok : Walk::Malformed;
    }
    if (reader.isByteArray()) {
        auto chunk = reader.readByteArray();
        while (chunk.status == QCborStreamReader::Ok)
            chunk = reader.readByteArray();
        return chunk.status == QCborStreamReader::EndOfString ? Walk::Ok : Walk::Malformed;
    }
    // Any other value is a scalar that only needs to be stepped over.
    return reader.next() ? Walk::Ok : Walk::Malformed;
}

bool nestingWithinCap(const QByteArray &cbor)
{
    QCborStreamReader reader(cbor);
    // Only depth fails here; malformed data passes on so that fromCbor gives the error text.
    return walkValue(reader, 0) != Walk::TooDeep;
}

} // namespace

QByteArray Frame::encode(const QCborMap &message)
{
    QByteArray payload = message.toCborValue().toCbor();
    quint8 flags = 0;
    if (payload.size() > LinkLimits::kCompressAbove) {
        QByteArray packed = deflatePayload(payload);
        // The packed form is kept only when it is strictly shorter, and the flag is set only then.
        if (!packed.isEmpty() && packed.size() < payload.size()) {
            payload = std::move(packed);
            flags |= Compressed;
        }
    }
    QByteArray frame(LinkLimits::kHeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame[4] = char(flags);
    frame.append(payload);
    return frame;
}

bool decodePayload(const QByteArray &payload, quint8 flags, QCborMap *message, QString *error)
{
    // Any bit outside kKnownFlags rejects the frame.
    if (flags & ~Frame::kKnownFlags) {
        *error = QStringLiteral("unknown frame flags");
        return false;
    }
    QByteArray plain;
    if (flags & Frame::Compressed) {
        if (!inflatePayload(payload, &plain, error))
            return false;
    } else {
        plain = payload;
    }
    if (!nestingWithinCap(plain)) {
        *error = QStringLiteral("payload nested too deeply");
        return false;
    }
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(plain, &parseError);
    if (parseError.error != QCborError::NoError) {
        *error = QStringLiteral("bad CBOR: ") + parseError.errorString();
        return false;
    }
    // The parse must end exactly at the payload's end, so only one CBOR value per frame is
    // accepted.
    if (parseError.offset != plain.size()) {
        *error = QStringLiteral("trailing bytes after CBOR payload");
        return false;
    }
    if (!value.isMap()) {
        *error = QStringLiteral("payload is not a CBOR map");
        return false;
    }
    *message = value.toMap();
    return true;
}

FrameParser::Outcome FrameParser::next(QCborMap *message, QString *error)
{
    // After a fault the buffer position cannot be trusted, so every later call fails.
    if (m_fault != Fault::None) {
        *error = QStringLiteral("parser already failed");
        return Outcome::Error;
    }
    if (buffered() < LinkLimits::kHeaderSize)
        return Outcome::NeedMore;
    const char *head = m_buffer.constData() + m_pos;
    const quint32 length = qFromBigEndian<quint32>(head);
    const quint8 flags = quint8(head[4]);
    // The announced length is checked before waiting for the body, so a huge length fails at once
    // instead of buffering.
    if (length > m_maxPayload) {
        m_fault = Fault::TooLarge;
        *error = QStringLiteral("frame of %1 bytes over the limit of %2").arg(length).arg(m_maxPayload);
        return Outcome::Error;
    }
    if (buffered() < LinkLimits::kHeaderSize + qsizetype(length))
        return Outcome::NeedMore;
    const QByteArray payload = m_buffer.mid(m_pos + LinkLimits::kHeaderSize, length);
    // The frame is consumed before decoding, so a bad payload is already skipped when the fault is
    // set.
    m_pos += LinkLimits::kHeaderSize + length;
    compact();
    if (!decodePayload(payload, flags, message, error)) {
        m_fault = Fault::Malformed;
        return Outcome::Error;
    }
    return Outcome::Message;
}

void FrameParser::compact()
{
    // A fully read buffer is simply cleared.
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 64 * 1024 && m_pos > m_buffer.size() / 2) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}
