/*
 * Encrypts stored secrets with libsodium secretbox under a per-user key file and decrypts them
 * again. ProtectSecret gets the key through userKey(true), creating it on first use, seals the
 * UTF-8 text with a fresh random nonce and returns the prefix plus Base64 of nonce, MAC and
 * ciphertext. UnprotectSecret reverses this with userKey(false), which never creates a key, and
 * passes text without the prefix through as it is. The key folder comes from SetSecretKeyFolder or
 * the user's config location, and each key copy is wiped after use.
 */
#include "protectedsecret.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>

namespace {

const QLatin1String kPrefix("SBX1:");
const QString kKeyFileName = QStringLiteral("secret.key");
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

QMutex &keyMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &folderOverride()
{
    static QString folder;
    return folder;
}

bool sodiumReady()
{
    // sodium_init runs once, on first use; when it fails, every protect or unprotect returns an
    // empty string.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<Key> readKey(const QString &path)
{
    QFile file(path);
    // A file of any size other than exactly one key gives no key, which the callers turn into an
    // empty result.
    if (!file.open(QIODevice::ReadOnly) || file.size() != qint64(sizeof(Key)))
        return std::nullopt;
    Key key;
    if (file.read(reinterpret_cast<char *>(key.data()), key.size()) != qint64(key.size()))
        return std::nullopt;
    return key;
}

// Writes a fresh key under a temporary name and links it into place, so a half-written key is
// never seen and an existing key is never replaced.
std::optional<Key> createKey(const QString &folder, const QString &path)
{
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return std::nullopt;
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    Key key;
    randombytes_buf(key.data(), key.size());
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // mode 0600
    if (fd < 0)
        return std::nullopt;
    const bool written = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // link fails when the path already exists, so a key written by another process is not
    // overwritten; the temporary name is removed whether or not the link was made.
    const bool linked = written && ::link(temp.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(temp.constData());
    sodium_memzero(key.data(), key.size());
    // Another process may have won the race; its key is the one to use.
    return (linked || QFile::exists(path)) ? readKey(path) : std::nullopt;
}

std::optional<Key> userKey(bool create)
{
    if (!sodiumReady())
        return std::nullopt;
    const QString folder = SecretKeyFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = QDir(folder).filePath(kKeyFileName);
    const QMutexLocker lock(&keyMutex());
    // The mutex serializes key creation within this process; between processes the link in
    // createKey decides.
    if (QFile::exists(path) || !create)
        return readKey(path);
    return createKey(folder, path);
}

} // namespace

QString SecretKeyFolder()
{
    {
        const QMutexLocker lock(&keyMutex());
        if (!folderOverride().isEmpty())
            return folderOverride();
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/KELVO");
}

void SetSecretKeyFolder(const QString &folder)
{
    const QMutexLocker lock(&keyMutex());
    folderOverride() = folder;
}

bool IsProtectedSecret(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

QString ProtectSecret(const QString &secret)
{
    if (secret.isEmpty())
        return {};
    std::optional<Key> key = userKey(true);
    if (!key)
        return {};
    QByteArray plain = secret.toUtf8();
    // The layout is the nonce, then MAC and ciphertext as crypto_secretbox_easy writes them: for
    // "abc" that is 24 + 16 + 3 = 43 bytes, 60 Base64 characters after the prefix.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          plain.size(), nonce, key->data());
    sodium_memzero(plain.data(), plain.size());
    sodium_memzero(key->data(), key->size());
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

QString UnprotectSecret(const QString &stored)
{
    if (!IsProtectedSecret(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &sealed = decoded.decoded;
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter than nonce plus MAC, or not valid Base64, cannot be a sealed value and
    // gives an empty string.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || sealed.size() < overhead)
        return {};
    std::optional<Key> key = userKey(false);
    if (!key)
        return {};
    QByteArray plain(sealed.size() - overhead, '\0');
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The MAC is checked before any plaintext is accepted; a different key or altered bytes make
    // it fail and return empty.
    const int opened = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key->data());
    sodium_memzero(key->data(), key->size());
    if (opened != 0)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString secret = utf8.decode(plain);
    sodium_memzero(plain.data(), plain.size());
    // Bytes that are not valid UTF-8 give an empty string instead of a damaged secret.
    return utf8.hasError() ? QString() : secret;
}
