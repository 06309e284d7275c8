#pragma once

#include <QByteArray>
#include <QString>

// argon2id password hashes through libsodium, stored in its self-describing string form.
namespace PasswordHash {

enum class Cost {
    Interactive,   // libsodium's interactive limits: production
    Minimal,       // the library minimum: tests and load runs, where thousands of logins happen
};

bool initialise();   // sodium_init; false when the library cannot start
QByteArray hash(const QString &password, Cost cost);   // empty on failure

enum class Check { Match, Mismatch, Invalid };
// Invalid: the stored value is no argon2id hash at all (a damaged record, not a wrong password).
Check verify(const QByteArray &stored, const QString &password);

} // namespace PasswordHash
