#pragma once

#include <QByteArray>
#include <QString>

// Checks a downloaded installer against the publisher's Ed25519 key before anything runs it.
// The signature is detached: the 64 raw bytes of an Ed25519 (RFC 8032) signature over the
// whole file, as `openssl pkeyutl -sign -rawin` writes it and scripts/sign-release makes.

// The publisher key setting: Tessaro.ini, section UPDATE, key "publisherkey", the 32-byte
// public key in base64. Empty when the file, the key or a valid value is missing.
QByteArray ReadPublisherKey(const QString &iniPath);
// The key from its base64 text; empty unless it decodes to exactly 32 bytes.
QByteArray PublisherKeyFromText(const QString &text);

// True only when `signature` is a valid signature of the file's bytes by `publicKey`. A
// missing, unreadable or empty file, a key or signature of the wrong size all give false,
// with the reason in `error`.
bool VerifyUpdateSignature(const QString &filePath, const QByteArray &signature,
                           const QByteArray &publicKey, QString *error = nullptr);
