#pragma once

#include <QString>

// Secrets kept in settings files (saved passwords) are stored protected: sealed with a
// per-user key (libsodium secretbox, key file readable by the user only) and written as
// printable text "SBX1:" + base64(nonce + sealed bytes).

// The protected form of a secret; an empty secret stays empty. Empty as well when no key can
// be had: a secret is never stored in the clear.
QString ProtectSecret(const QString &secret);

// The secret behind a stored value. A value without the prefix is a plain password written by
// an older installation and is returned as it is; a protected value that does not open (other
// key, damaged text) gives an empty text.
QString UnprotectSecret(const QString &stored);

bool IsProtectedSecret(const QString &stored);

// The folder of the key file: the user's config folder + "/KELVO" unless another was set.
QString SecretKeyFolder();
// Points the key elsewhere (tests); an empty folder restores the default.
void SetSecretKeyFolder(const QString &folder);
