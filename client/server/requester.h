#pragma once

#include <QCborMap>
#include <QLatin1StringView>
#include <QString>

#include <functional>

// Runs one request over the link and waits for its reply (the session module's Request).
using Requester = std::function<bool(QLatin1StringView op, const QString &name, const QCborMap &params,
                                     QCborMap *result, QString *error)>;
