#pragma once

#include <QCborMap>
#include <QList>
#include <QString>

class TdmKelvoClient;

// Runs a stored procedure and gives its rows as name → value maps. Throws (std::runtime_error
// with the server's text) when the request fails.
QList<QCborMap> RunProcedureRows(TdmKelvoClient *session, const QString &name, const QCborMap &params);
