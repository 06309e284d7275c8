#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// Runs one client as a child process and reports when it has ended, however it ended.
// The child gets the program path and its arguments as an argument list (no shell), the
// program's folder as working folder, and the launcher's own standard streams.
class ClientProcess : public QObject
{
    Q_OBJECT
public:
    explicit ClientProcess(QObject *parent = nullptr);
    ~ClientProcess() override;

    // Starts the child and waits until it runs. False when it could not be started (or one
    // is still running); errorString() then says why.
    bool start(const QString &program, const QStringList &arguments);
    bool isRunning() const;
    QString errorString() const;

Q_SIGNALS:
    // The child exited or crashed.
    void ended();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};
