#pragma once

#include <QString>
#include <QStringList>

// The client's command line, matched without regard to case:
// - user name: the first argument whose name (the text before its first "=", or the whole
//   argument without "=") contains "USER"; its value is the text after the first "=", or the
//   whole argument. "-user=JAN" and "-username=JAN" both give JAN.
// - password: the same with "PASS" ("-pass=geheim").
// - "log" exactly: the log viewer is available. "NOINPUTCHECK": relaxed supply input checks.
// - "-RESTART": appended by a restart.
class CommandLine
{
public:
    // The arguments after the program name.
    explicit CommandLine(const QStringList &arguments);
    // The running program's arguments.
    static CommandLine fromApplication();

    QStringList arguments() const { return m_arguments; }

    bool hasUserName() const { return m_userIndex >= 0; }
    QString userName() const { return valueAt(m_userIndex); }
    bool hasPassword() const { return m_passwordIndex >= 0; }
    QString password() const { return valueAt(m_passwordIndex); }
    // Both present: log in without asking.
    bool autoLogin() const { return hasUserName() && hasPassword(); }

    bool logEnabled() const { return has(QStringLiteral("log")); }
    bool noInputCheck() const { return has(QStringLiteral("NOINPUTCHECK")); }
    bool isRestart() const { return has(QStringLiteral("-RESTART")); }

private:
    qsizetype firstNamed(const QString &word) const;
    QString valueAt(qsizetype index) const;
    bool has(const QString &argument) const;

    QStringList m_arguments;
    qsizetype m_userIndex = -1;
    qsizetype m_passwordIndex = -1;
};
