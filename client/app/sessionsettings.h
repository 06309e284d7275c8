#pragma once

#include <QString>

class TVynIni;

// The local settings the session keeps from Tessaro.ini: the server address and the saved
// login. The session module owns one of these together with its TVynIni, which this class
// points at the settings file when the file exists.
class SessionSettings
{
public:
    // iniPath: the settings file, by default the executable's name with ".ini" as extension,
    // next to the executable.
    explicit SessionSettings(TVynIni *ini, const QString &iniPath = DefaultIniPath());

    // Reads the file at session creation. A missing file leaves the built-in defaults; a file
    // that cannot be read keeps them too (and is logged).
    void Read();

    // Called after every successful login with the state of the save box. Remembers the
    // values and, when the settings file exists, writes USERINFO with the password protected.
    // Never creates the file; failures are swallowed.
    void SaveLogin(bool autoSave, const QString &userName, const QString &password);

    QString ServerAddress() const { return m_serverAddress; }
    bool AutoSaveLogin() const { return m_autoSave; }
    QString SavedUserName() const { return m_userName; }
    QString SavedPassword() const { return m_password; }
    QString IniPath() const { return m_iniPath; }

    static QString DefaultServerAddress() { return QStringLiteral("127.0.0.1"); }
    // The executable's path with its extension replaced by ".ini".
    static QString IniPathFor(const QString &executablePath);
    static QString DefaultIniPath();

private:
    TVynIni *m_ini;
    QString m_iniPath;
    QString m_serverAddress = DefaultServerAddress();
    bool m_autoSave = false;
    QString m_userName;
    QString m_password;
};
