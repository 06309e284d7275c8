#pragma once

#include <QString>

// The registry values the client writes for the launcher, kept through QSettings in its native
// format: the registry itself on Windows, and on Linux the user's config folder, where the key
// "SOFTWARE\KELVO" becomes the file KELVO/KELVO.conf ("SOFTWARE\KELVO\Sub" becomes
// KELVO/Sub.conf). Value names keep their spelling.

enum class RegistryRoot { CurrentUser, LocalMachine };

// Opens the key for writing, creating it when missing, and writes one string value. Returns
// whether it was stored; callers may ignore failures.
bool WriteRegistryString(RegistryRoot root, const QString &keyPath, const QString &valueName,
                         const QString &text);

// The string value, or an empty text when the key or value is missing or cannot be read.
QString ReadRegistryString(RegistryRoot root, const QString &keyPath, const QString &valueName);

// The key under which the client's path is kept, and the value names the launcher reads.
inline QString kelvoRegistryKey() { return QStringLiteral("SOFTWARE\\KELVO"); }
