#pragma once

#include <QCborMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A kelvo-auction process for one test: fresh database in a temporary folder, any free
// loopback port, the cheap password hash, a random administrator password.
class ServerProcess
{
public:
    ServerProcess();
    ~ServerProcess();

    bool start(const QStringList &extraArgs = {});
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString databasePath() const;
    QString adminPassword() const { return m_adminPassword; }
    // Loads the demo data set through the admin tool; false with its output on failure.
    bool loadDemoData(QString *output);
    QString log() const;

    // Runs one admin request over a fresh connection.
    bool admin(const QString &name, const QCborMap &params, QCborMap *result = nullptr, QString *error = nullptr);
    bool broadcast(const QString &text);
    // Adds a user; returns its id or -1.
    qint64 addUser(const QString &login, const QString &password, int userType = 1, int accountType = 4,
                   int level = 0, bool active = true, bool multiLogin = false);
    // Runs SQL on the database with the sqlite3 shell, for faults no message can cause.
    bool sql(const QString &statement);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_adminPassword;
};
