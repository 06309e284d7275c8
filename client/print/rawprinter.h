#pragma once

#include <QByteArrayView>
#include <QString>

typedef struct _http_s http_t;

// The one raw print path of the client: a named CUPS queue receives each piece of bytes as one
// job of its own, unchanged (format application/vnd.cups-raw), under the title the caller gives.
// Jobs to one queue are printed in the order they were sent.
//
//     RawPrinter printer(name);
//     if (!printer.open())          // queue missing or server unreachable: nothing is sent
//         ...
//     printer.printJob(title, bytes);
//
// Blocking calls on the calling thread; the CUPS server is the one libcups is pointed at
// (client.conf, CUPS_SERVER or cupsSetServer).
class RawPrinter
{
public:
    explicit RawPrinter(const QString &printerName);
    ~RawPrinter();

    RawPrinter(const RawPrinter &) = delete;
    RawPrinter &operator=(const RawPrinter &) = delete;

    QString printerName() const { return m_printerName; }

    // Connects to the server and checks that the queue exists. False when the name is not a
    // valid queue name, the queue is not installed or the server cannot be reached.
    bool open();
    bool isOpen() const { return m_http != nullptr; }

    // Sends data as one raw job. False when the printer is not open, data is empty or the
    // server refused the job; a job refused half-way is cancelled so that nothing prints.
    bool printJob(const QString &title, QByteArrayView data);

    void close();

    // Why the last open() or printJob() failed; empty after success.
    QString errorString() const { return m_error; }
    // Id of the last job sent, 0 when none.
    int lastJobId() const { return m_lastJobId; }

    // CUPS queue names: 1 to 127 printable characters without space, / \ # ? ' or ".
    static bool isValidQueueName(const QString &name);

private:
    bool fail(const QString &what);

    QString m_printerName;
    QByteArray m_queue;
    http_t *m_http = nullptr;
    QString m_error;
    int m_lastJobId = 0;
};
