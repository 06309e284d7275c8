#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Which client the launcher starts, where it is installed and how it is called.
enum class LaunchClient { Tessaro, Bryndal };

// The settings value ("registry" value) under which the client registers its path.
QString clientValueName(LaunchClient client);

// The path used when no path is registered. On Linux: <root>/KELVO/<Name>/<Name>, where root is
// $KELVO_INSTALL_ROOT when set and not empty, else "/opt". On Windows: the folder that holds
// %ProgramFiles%, then KELVO\<Name>\<Name>.exe.
QString defaultClientPath(LaunchClient client,
                          const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

// The registered path, trimmed; the default path when that is empty.
QString resolveClientPath(LaunchClient client, const QString &registeredPath,
                          const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

// The child's arguments: "-user=" + name and "-pass=" + password, each one argument as typed.
QStringList clientArguments(const QString &user, const QString &password);
