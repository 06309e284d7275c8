#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// Downloads over HTTP(S) for the update, waiting in a nested event loop so the window keeps
// repainting (the download runs inside the click handler). Only http and https locations are
// fetched; redirects are followed only when they are no less safe.

using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// True for an absolute http or https URL with a host.
bool IsDownloadUrl(const QUrl &url);

// Writes the body of `url` into `filePath` (replacing it). True only when the server answered
// 200 and every byte it announced arrived; otherwise the file is deleted and `error` says why.
// A transfer that makes no progress for `stallTimeoutMs` is aborted.
bool DownloadToFile(const QUrl &url, const QString &filePath, const DownloadProgress &progress,
                    QString *error, int stallTimeoutMs = 30000);

// The whole body of a small resource (a signature), at most maxBytes; empty with `error` set
// on any failure.
QByteArray DownloadBytes(const QUrl &url, qint64 maxBytes, QString *error, int stallTimeoutMs = 30000);
