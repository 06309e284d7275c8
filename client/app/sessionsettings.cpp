/*
 * Reads the server address and saved login from an INI file through a TVynIni, and writes the
 * login back when it changes. SectionScope switches the component's current section and restores
 * the caller's on scope exit, so Read and SaveLogin leave the shared TVynIni section as they found
 * it. Read resets every value to its default before loading. SaveLogin updates memory even when
 * nothing can be written. Passwords are stored only in protected form and unprotected again on
 * read.
 */
#include "sessionsettings.h"

#include "apppaths.h"
#include "locallog.h"
#include "protectedsecret.h"
#include "vynini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kServer = QStringLiteral("SERVER");
const QString kUserInfo = QStringLiteral("USERINFO");

// Sets the component's section for a while and puts the caller's back afterwards.
class SectionScope
{
public:
    SectionScope(TVynIni *ini, const QString &section)
        : m_ini(ini), m_previous(ini->Section())
    {
        m_ini->setSection(section);
    }
    // Restoring in the destructor puts the caller's section back on every return path.
    ~SectionScope() { m_ini->setSection(m_previous); }
    void change(const QString &section) { m_ini->setSection(section); }

private:
    TVynIni *m_ini;
    QString m_previous;
};

} // namespace

SessionSettings::SessionSettings(TVynIni *ini, const QString &iniPath)
    : m_ini(ini), m_iniPath(iniPath)
{
}

QString SessionSettings::IniPathFor(const QString &executablePath)
{
    const QFileInfo info(executablePath);
    // Example: "/opt/app/client.bin" gives "/opt/app/client.ini". completeBaseName keeps inner
    // dots, so "a.b.exe" gives "a.b.ini".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ini"));
}

QString SessionSettings::DefaultIniPath()
{
    if (!QCoreApplication::instance())
        return {};
    const QString own = IniPathFor(QCoreApplication::applicationFilePath());
    // Only the file name is kept and handed to PathNextToExecutable for its folder.
    return PathNextToExecutable(QFileInfo(own).fileName());
}

void SessionSettings::Read()
{
    // Defaults are restored first, so every early return leaves the default values in place.
    m_serverAddress = DefaultServerAddress();
    m_autoSave = false;
    m_userName.clear();
    m_password.clear();
    if (!m_ini || m_iniPath.isEmpty() || !QFileInfo::exists(m_iniPath))
        return;

    m_ini->setFileName(m_iniPath);
    if (!m_ini->IsReadable()) {
        WriteLocalLog(QStringLiteral("ReadSettings : ") + m_iniPath + QStringLiteral(" cannot be read"));
        return;
    }
    SectionScope scope(m_ini, kServer);
    // Both sections are read through one scope, which restores the caller's section at the end.
    m_serverAddress = m_ini->ReadString(QStringLiteral("ipaddress"));
    scope.change(kUserInfo);
    m_autoSave = m_ini->ReadBool(QStringLiteral("autosave"));
    m_userName = m_ini->ReadString(QStringLiteral("username"));
    const QString stored = m_ini->ReadString(QStringLiteral("password"));
    m_password = UnprotectSecret(stored);
    // An empty result from a non-empty stored value means the protection could not be undone; the
    // password then stays empty.
    if (m_password.isEmpty() && !stored.isEmpty())
        WriteLocalLog(QStringLiteral("ReadSettings : the saved password could not be opened"));
}

void SessionSettings::SaveLogin(bool autoSave, const QString &userName, const QString &password)
{
    m_autoSave = autoSave;
    // Without autosave, the stored name and password are overwritten with empty values.
    m_userName = autoSave ? userName : QString();
    m_password = autoSave ? password : QString();
    if (!m_ini)
        return;

    // Prefers the file the component already points at, and falls back to the configured path.
    const QString path = m_ini->FileName().isEmpty() ? m_iniPath : m_ini->FileName();
    // isFile() is false for a missing path, which keeps this method from creating the file.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (m_ini->FileName().isEmpty())
        m_ini->setFileName(path);

    SectionScope scope(m_ini, kUserInfo);
    m_ini->WriteBool(QStringLiteral("autosave"), m_autoSave);
    m_ini->WriteString(QStringLiteral("username"), m_userName);
    m_ini->WriteString(QStringLiteral("password"), ProtectSecret(m_password));
}
