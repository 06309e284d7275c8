#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// One job as the private print server received it.
struct SpooledJob
{
    int id = 0;
    QString printer;
    QString title;
    QString format;   // document format, "application/vnd.cups-raw" for raw jobs
    QByteArray data;  // the document bytes exactly as spooled
};

// A private cupsd for one test process: temporary configuration, spool and state, a Unix
// socket of its own, raw queues with a file device and preserved job files. start() points
// libcups of this process at it (CUPS_SERVER and cupsSetServer); stop() or the destructor
// ends the daemon and points libcups back.
class CupsdFixture
{
public:
    CupsdFixture();
    ~CupsdFixture();

    CupsdFixture(const CupsdFixture &) = delete;
    CupsdFixture &operator=(const CupsdFixture &) = delete;

    bool start();
    void stop();
    bool isRunning() const;

    // Adds an enabled raw queue that accepts jobs and writes them to /dev/null.
    bool addQueue(const QString &name);
    // Makes the queue refuse new jobs.
    bool rejectJobs(const QString &name);

    // Every job the server holds, oldest first, with its spooled bytes.
    QList<SpooledJob> jobs();

    QString socketPath() const { return m_socketPath; }
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &what);
    bool writeConfiguration();
    bool waitUntilListening();
    bool runTool(const QString &tool, const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
    QString m_socketPath;
    QString m_error;
    QByteArray m_previousServer;
    bool m_hadPreviousServer = false;
    bool m_pointedAt = false;
};
