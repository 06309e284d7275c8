/*
 * Fetches an http or https resource either into a file or into memory, through one shared routine
 * that waits for the reply and judges it. Both entry points check the URL, create a local network
 * manager and a reply held by a unique_ptr, and give runReply a callback that stores each chunk.
 * runReply returns only after the reply has finished. It decides the result by refusal, network
 * error, HTTP status and announced length, in that order.
 */
#include "updatedownload.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QNetworkRequest requestFor(const QUrl &url, int stallTimeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(stallTimeoutMs);
    return request;
}

// Runs the reply to its end; `onData` takes every chunk and may refuse it (false aborts).
bool runReply(QNetworkReply *reply, const std::function<bool(const QByteArray &)> &onData,
              const DownloadProgress &progress, qint64 *received, QString *error)
{
    bool refused = false;
    QEventLoop loop;
    // Chunks are still read and counted after a refusal, but onData sees none after its first
    // false. The abort ends the reply, and with it the loop.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        *received += chunk.size();
        if (!refused && !onData(chunk)) {
            refused = true;
            reply->abort();
        }
    });
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, progress);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so exec is skipped rather
    // than left waiting.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Data still buffered when finished fires is drained here, so the last chunk is not lost.
    if (!refused) {
        const QByteArray rest = reply->readAll();
        *received += rest.size();
        if (!rest.isEmpty() && !onData(rest))
            refused = true;
    }
    if (refused)
        return fail(error, QStringLiteral("download refused"));
    if (reply->error() != QNetworkReply::NoError)
        return fail(error, reply->errorString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        return fail(error, QStringLiteral("HTTP status %1").arg(status));
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // For example, a header of 1000 with 900 bytes received fails. Without the header, any count
    // is accepted.
    if (length.isValid() && length.toLongLong() != *received)
        return fail(error, QStringLiteral("incomplete download: %1 of %2 bytes").arg(*received).arg(length.toLongLong()));
    return true;
}

} // namespace

bool IsDownloadUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool DownloadToFile(const QUrl &url, const QString &filePath, const DownloadProgress &progress,
                    QString *error, int stallTimeoutMs)
{
    if (!IsDownloadUrl(url))
        return fail(error, QStringLiteral("not an http(s) location: ") + url.toString());
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, QStringLiteral("cannot write ") + filePath + QStringLiteral(": ") + file.errorString());
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(requestFor(url, stallTimeoutMs)));
    qint64 received = 0;
    // A short write counts as a refusal and aborts the transfer.
    bool ok = runReply(reply.get(), [&](const QByteArray &chunk) { return file.write(chunk) == chunk.size(); },
                       progress, &received, error);
    if (ok && !file.flush())
        ok = fail(error, QStringLiteral("cannot write ") + filePath + QStringLiteral(": ") + file.errorString());
    file.close();
    // Any failure, including a failed flush, deletes the partial file.
    if (!ok)
        file.remove();
    return ok;
}

QByteArray DownloadBytes(const QUrl &url, qint64 maxBytes, QString *error, int stallTimeoutMs)
{
    if (!IsDownloadUrl(url)) {
        fail(error, QStringLiteral("not an http(s) location: ") + url.toString());
        return {};
    }
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(requestFor(url, stallTimeoutMs)));
    QByteArray body;
    qint64 received = 0;
    const bool ok = runReply(reply.get(), [&](const QByteArray &chunk) {
        // This refuses the chunk that would pass the limit. With maxBytes 1024, a 64-byte body is
        // returned, while a 1025-byte body is refused and gives an empty result.
        if (body.size() + chunk.size() > maxBytes)
            return false;
        body += chunk;
        return true;
    }, {}, &received, error);
    return ok ? body : QByteArray();
}
