#pragma once

#include "clientlocation.h"

#include <QString>

// What the launcher keeps between runs: the credentials in "KelvoLaunch.ini" of a folder
// (section USER, the password protected) and the clients' registered paths.
struct LaunchCredentials
{
    QString user;
    QString password;
};

// "KelvoLaunch.ini" in the given folder.
QString launchIniPath(const QString &folder);

// Empty fields when the file or a key is absent or cannot be read. A password that is not in
// the protected form is taken as it stands (files of older installations).
LaunchCredentials readLaunchCredentials(const QString &iniPath);

// False when the file cannot be written; nothing is remembered then.
bool writeLaunchCredentials(const QString &iniPath, const LaunchCredentials &credentials);

// The path the client registered for itself, as stored (empty when none).
QString registeredClientPath(LaunchClient client);
