/*
 * Wraps libsodium's argon2id string API. hash turns a UTF-8 password into the self-describing
 * string, using limits chosen by the cost. verify checks a stored string in three steps: prefix
 * and length, a parse of its parameters, then the real comparison. initialise must succeed before
 * either is called.
 */
#include "passwordhash.h"

#include <sodium.h>

bool PasswordHash::initialise()
{
    return sodium_init() >= 0;
}

QByteArray PasswordHash::hash(const QString &password, Cost cost)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops = cost == Cost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE
                                                             : crypto_pwhash_OPSLIMIT_MIN;
    const size_t mem = cost == Cost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE
                                                 : crypto_pwhash_MEMLIMIT_MIN;
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QByteArray(out);
}

PasswordHash::Check PasswordHash::verify(const QByteArray &stored, const QString &password)
{
    const QByteArray prefix(crypto_pwhash_argon2id_STRPREFIX);
    // The length limit leaves room for the NUL appended below within the library's fixed string
    // size.
    if (!stored.startsWith(prefix) || stored.size() >= crypto_pwhash_STRBYTES)
        return Check::Invalid;
    // needs_rehash parses the parameters; -1 means the string is malformed.
    const QByteArray terminated = stored + '\0';
    if (crypto_pwhash_str_needs_rehash(terminated.constData(), crypto_pwhash_OPSLIMIT_MIN,
                                       crypto_pwhash_MEMLIMIT_MIN) < 0)
        return Check::Invalid;
    const QByteArray utf8 = password.toUtf8();
    // Any nonzero result counts as Mismatch, including a failure inside the library after the
    // string parsed.
    return crypto_pwhash_str_verify(terminated.constData(), utf8.constData(), size_t(utf8.size())) == 0
        ? Check::Match : Check::Mismatch;
}
