/*
 * Sends a prepared byte stream to one CUPS queue as a raw job over IPP. open() checks the queue
 * name, connects to the configured print server and asks the queue for its printer-name attribute,
 * so a missing queue is reported before any job; printJob() then needs that open connection. Each
 * failure stores its message in m_error through fail() and returns false; close() ends the
 * connection and runs again in the destructor.
 */
#include "rawprinter.h"

#include <cups/cups.h>

#include <algorithm>

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr double kReplyTimeoutSeconds = 30.0;
// Data is written in pieces of this size: 150 KiB goes out as 64, 64 and 22 KiB.
constexpr qsizetype kWriteChunk = 64 * 1024;

QString cupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

RawPrinter::RawPrinter(const QString &printerName)
    : m_printerName(printerName)
    , m_queue(printerName.toUtf8())
{
}

RawPrinter::~RawPrinter()
{
    close();
}

bool RawPrinter::isValidQueueName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty() || utf8.size() > 127)
        return false;
    for (QChar ch : name) {
        if (!ch.isPrint() || ch.isSpace())
            return false;
        if (ch == u'/' || ch == u'\\' || ch == u'#' || ch == u'?' || ch == u'\'' || ch == u'"')
            return false;
    }
    return true;
}

bool RawPrinter::fail(const QString &what)
{
    m_error = what;
    return false;
}

bool RawPrinter::open()
{
    // A second open() releases the previous connection first.
    close();
    m_error.clear();
    // An empty name would let libcups fall back to the default printer; other invalid names
    // would address some other resource on the server.
    if (!isValidQueueName(m_printerName))
        return fail(QStringLiteral("\"%1\" is not a printer queue name").arg(m_printerName));

    m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                          kConnectTimeoutMs, nullptr);
    if (!m_http)
        return fail(QStringLiteral("print server %1 not reachable: %2")
                        .arg(QString::fromUtf8(cupsServer()), cupsError()));
    httpSetTimeout(m_http, kReplyTimeoutSeconds, nullptr, nullptr);

    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                     ippPort(), "/printers/%s", m_queue.constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    // Only the status matters; the reply is freed at once.
    ippDelete(cupsDoRequest(m_http, request, "/"));
    // IPP status codes up to OK_CONFLICTING are successes; anything above fails the open.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        const QString reason = cupsError();
        close();
        return fail(QStringLiteral("printer \"%1\" not installed: %2").arg(m_printerName, reason));
    }
    return true;
}

bool RawPrinter::printJob(const QString &title, QByteArrayView data)
{
    m_error.clear();
    // Cleared first so a failed job leaves 0.
    m_lastJobId = 0;
    if (!m_http)
        return fail(QStringLiteral("printer \"%1\" is not open").arg(m_printerName));
    // Checked before a job is created, so an empty stream leaves nothing on the server.
    if (data.isEmpty())
        return fail(QStringLiteral("nothing to print"));

    const QByteArray jobTitle = title.toUtf8();
    const int jobId = cupsCreateJob(m_http, m_queue.constData(), jobTitle.constData(), 0, nullptr);
    if (jobId <= 0)
        return fail(QStringLiteral("job refused: %1").arg(cupsError()));

    bool written = cupsStartDocument(m_http, m_queue.constData(), jobId, jobTitle.constData(),
                                     CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
    // Stops at the first write that is not answered with CONTINUE.
    for (qsizetype at = 0; written && at < data.size(); at += kWriteChunk) {
        const auto length = std::min(kWriteChunk, data.size() - at);
        written = cupsWriteRequestData(m_http, data.data() + at, size_t(length))
            == HTTP_STATUS_CONTINUE;
    }
    // Finishing also ends a document that failed half-way, so the connection stays usable.
    const ipp_status_t finished = cupsFinishDocument(m_http, m_queue.constData());
    if (!written || finished > IPP_STATUS_OK_CONFLICTING) {
        const QString reason = cupsError();
        // Asks the server to cancel the job created above.
        cupsCancelJob2(m_http, m_queue.constData(), jobId, 0);
        return fail(QStringLiteral("job %1 not printed: %2").arg(jobId).arg(reason));
    }
    m_lastJobId = jobId;
    return true;
}

void RawPrinter::close()
{
    // The null check makes repeated calls, including the destructor's after a failed open, do
    // nothing.
    if (m_http) {
        httpClose(m_http);
        m_http = nullptr;
    }
}
