/*
 * Keeps the launcher's remembered name and password in an INI file, and looks up a client's
 * registered path. Both INI functions use section USER with keys NAME and PASSWORD, passing the
 * password through ProtectSecret when writing and UnprotectSecret when reading.
 */
#include "launchsettings.h"

#include "protectedsecret.h"
#include "registrysettings.h"
#include "vynini.h"

#include <QDir>

namespace {

QString usersSection()
{
    return QStringLiteral("USER");
}

} // namespace

QString launchIniPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("KelvoLaunch.ini"));
}

LaunchCredentials readLaunchCredentials(const QString &iniPath)
{
    TVynIni ini;
    ini.setFileName(iniPath);
    ini.setSection(usersSection());
    return {ini.ReadString(QStringLiteral("NAME")),
            UnprotectSecret(ini.ReadString(QStringLiteral("PASSWORD")))};
}

bool writeLaunchCredentials(const QString &iniPath, const LaunchCredentials &credentials)
{
    TVynIni ini;
    ini.setFileName(iniPath);
    ini.setSection(usersSection());
    const QString password = ProtectSecret(credentials.password);
    // Never fall back to writing the password in the clear.
    if (password.isEmpty() && !credentials.password.isEmpty())
        return false;
    // NAME is written first; when that write fails, the && skips PASSWORD.
    return ini.WriteString(QStringLiteral("NAME"), credentials.user)
        && ini.WriteString(QStringLiteral("PASSWORD"), password);
}

QString registeredClientPath(LaunchClient client)
{
    // The value name is the upper-cased client name, for example "TESSARO", under the current
    // user's key.
    return ReadRegistryString(RegistryRoot::CurrentUser, kelvoRegistryKey(), clientValueName(client));
}
