/*
 * Maps registry-style key paths onto QSettings, so the same calls reach the Windows registry or,
 * elsewhere, native config files. Each read or write opens its own QSettings through openKey and
 * drops it on return. When openKey gives null, writes return false and reads return empty text.
 */
#include "registrysettings.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <memory>

namespace {

std::unique_ptr<QSettings> openKey(RegistryRoot root, const QString &keyPath)
{
#ifdef Q_OS_WIN
    const QString rootName = root == RegistryRoot::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                                               : QStringLiteral("HKEY_LOCAL_MACHINE");
    return std::make_unique<QSettings>(rootName + u'\\' + keyPath, QSettings::NativeFormat);
#else
    // Backslashes and slashes both split the path, empty parts are dropped, and a leading SOFTWARE
    // part in any case is removed. Example: "software\A\B\C" gives organisation A and application
    // "B/C", "A" alone is used for both, and "SOFTWARE" alone leaves nothing and gives null.
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    QStringList parts = keyPath.split(separators, Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.constFirst().compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        return nullptr;
    const QString organisation = parts.takeFirst();
    const QString application = parts.isEmpty() ? organisation : parts.join(u'/');
    const QSettings::Scope scope = root == RegistryRoot::CurrentUser ? QSettings::UserScope
                                                                    : QSettings::SystemScope;
    return std::make_unique<QSettings>(QSettings::NativeFormat, scope, organisation, application);
#endif
}

} // namespace

bool WriteRegistryString(RegistryRoot root, const QString &keyPath, const QString &valueName,
                         const QString &text)
{
    const std::unique_ptr<QSettings> settings = openKey(root, keyPath);
    if (!settings || valueName.isEmpty() || !settings->isWritable())
        return false;
    settings->setValue(valueName, text);
    // Flushes at once, so status() reports a failed write before the object is destroyed.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString ReadRegistryString(RegistryRoot root, const QString &keyPath, const QString &valueName)
{
    const std::unique_ptr<QSettings> settings = openKey(root, keyPath);
    if (!settings || valueName.isEmpty() || settings->status() != QSettings::NoError)
        return {};
    return settings->value(valueName).toString();
}
