/*
 * Decides which executable the launcher starts and the arguments it passes. resolveClientPath uses
 * the registered path when one is present and otherwise falls back to defaultClientPath, which
 * builds a location for the platform from the environment.
 */
#include "clientlocation.h"

#include <QDir>

namespace {

QString clientName(LaunchClient client)
{
    return client == LaunchClient::Tessaro ? QStringLiteral("Tessaro") : QStringLiteral("Bryndal");
}

} // namespace

QString clientValueName(LaunchClient client)
{
    return clientName(client).toUpper();
}

QString defaultClientPath(LaunchClient client, const QProcessEnvironment &env)
{
    const QString name = clientName(client);
#ifdef Q_OS_WIN
    // The folder above the program-files folder: the system drive's root for the usual value.
    QString programFiles = QDir::fromNativeSeparators(env.value(QStringLiteral("ProgramFiles")));
    // Example: "C:\Program Files\" becomes "C:/Program Files", the root becomes "C:/", and the
    // result is "C:\KELVO\Tessaro\Tessaro.exe".
    while (programFiles.endsWith(QLatin1Char('/')))
        programFiles.chop(1);
    // If there is no slash, lastIndexOf gives -1, so left(0) is empty and the path becomes
    // relative.
    const QString root = programFiles.left(programFiles.lastIndexOf(QLatin1Char('/')) + 1);
    return QDir::toNativeSeparators(root + QStringLiteral("KELVO/") + name + QLatin1Char('/') + name
                                    + QStringLiteral(".exe"));
#else
    // /opt holds add-on packages by provider (FHS); the variable moves the whole tree.
    QString root = env.value(QStringLiteral("KELVO_INSTALL_ROOT"));
    if (root.isEmpty())
        root = QStringLiteral("/opt");
    return QDir(root).filePath(QStringLiteral("KELVO/") + name + QLatin1Char('/') + name);
#endif
}

QString resolveClientPath(LaunchClient client, const QString &registeredPath,
                          const QProcessEnvironment &env)
{
    // A value made only of whitespace counts as no registered path.
    const QString path = registeredPath.trimmed();
    return path.isEmpty() ? defaultClientPath(client, env) : path;
}

QStringList clientArguments(const QString &user, const QString &password)
{
    // Each value is appended exactly as typed, with no escaping.
    return {QStringLiteral("-user=") + user, QStringLiteral("-pass=") + password};
}
