/*
 * Reads the publisher's public key from the ini file and checks a detached Ed25519 signature over
 * an installer file with libsodium. Both key functions give either a key of exactly the libsodium
 * public-key size or an empty array. VerifyUpdateSignature rejects any other key or signature size
 * before it opens the file, so an absent key always ends in a failed verification.
 */
#include "updatesignature.h"

#include "vynini.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

namespace {
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

QByteArray PublisherKeyFromText(const QString &text)
{
    // AbortOnBase64DecodingErrors makes any invalid character fail the decode instead of being
    // skipped. Trimming first still allows surrounding spaces.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return {};
    return decoded.decoded;
}

QByteArray ReadPublisherKey(const QString &iniPath)
{
    if (iniPath.isEmpty() || !QFileInfo::exists(iniPath))
        return {};
    TVynIni ini;
    ini.setFileName(iniPath);
    ini.setSection(QStringLiteral("UPDATE"));
    return PublisherKeyFromText(ini.ReadString(QStringLiteral("publisherkey")));
}

bool VerifyUpdateSignature(const QString &filePath, const QByteArray &signature,
                           const QByteArray &publicKey, QString *error)
{
    // sodium_init may be called repeatedly. It returns a negative value only when the library
    // cannot be initialised.
    if (sodium_init() < 0)
        return fail(error, QStringLiteral("libsodium not available"));
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return fail(error, QStringLiteral("no publisher key configured"));
    if (signature.size() != crypto_sign_BYTES)
        return fail(error, QStringLiteral("signature missing or of the wrong size"));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read ") + filePath + QStringLiteral(": ") + file.errorString());
    // An empty file is refused outright, so the mapping below always covers at least one byte.
    if (file.size() == 0)
        return fail(error, QStringLiteral("empty file"));
    // Mapped rather than read: an installer may be large, and the pages come from the cache.
    const uchar *bytes = file.map(0, file.size());
    QByteArray readBytes;
    // When mapping fails, the whole file is read instead. readBytes must stay alive until the
    // verify call because bytes then points into it.
    if (!bytes) {
        readBytes = file.readAll();
        if (readBytes.size() != file.size())
            return fail(error, QStringLiteral("cannot read ") + filePath);
        bytes = reinterpret_cast<const uchar *>(readBytes.constData());
    }
    const bool valid = crypto_sign_verify_detached(reinterpret_cast<const uchar *>(signature.constData()), bytes,
                                                   static_cast<unsigned long long>(file.size()),
                                                   reinterpret_cast<const uchar *>(publicKey.constData()))
                       == 0;
    return valid || fail(error, QStringLiteral("signature does not match the publisher key"));
}
