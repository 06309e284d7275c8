#pragma once

#include "accessrights.h"
#include "requestrouter.h"
#include "schema.h"

#include <QCborArray>
#include <QCborMap>
#include <QVariant>

#include <functional>

// One call of a stored procedure: its named parameters ("@UserID", matched without regard to
// case), the in/out values it hands back, and its result rows with their columns.
struct ProcedureCall
{
    RequestContext &context;
    AccessRights rights;
    QCborMap params;
    QCborMap outParams;
    QList<ColumnDef> columns;
    QCborArray rows;
    QString error;

    QCborValue param(const QString &name) const;
    // An integer parameter; false with an error when it is missing or not a whole number.
    bool intParam(const QString &name, qint64 *value);
    bool textParam(const QString &name, QString *value, int maxLength);
    bool fail(const QString &text) { error = text; return false; }
    // Runs a SELECT into the result rows; `columns` of the call describe its columns.
    bool selectRows(const QString &sql, const QVariantList &binds);
    // The grower a parameter names must be one the session may use.
    bool checkGrower(qint64 id);
};

// The general path of stored procedures: each procedure is a small handler registered by
// name. A handler that changes data runs inside one transaction; a failure rolls it back.
namespace Procedures {
using Handler = std::function<bool(ProcedureCall &call)>;
enum class Kind { Reads, Writes };
enum class Who { AnyUser, Staff };

void add(RequestRouter &router, const QString &name, Kind kind, Who who, Handler handler);
void registerRoutes(RequestRouter &router);
void registerStartupProcedures(RequestRouter &router);
}
