/*
 * Fetches one user's details by running spGetUserDetails with @UserID and returns the first row.
 * An empty result gives no value, and so does any std::exception, which is written to the local
 * log first.
 */
#include "userdetails.h"

#include "locallog.h"
#include "procedurerows.h"

#include <exception>

std::optional<QCborMap> FetchUserDetails(TdmKelvoClient *session, int userId)
{
    QCborMap params;
    params.insert(QStringLiteral("@UserID"), userId);
    try {
        const QList<QCborMap> rows = RunProcedureRows(session, QStringLiteral("spGetUserDetails"), params);
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    } catch (const std::exception &e) {
        WriteLocalLog(QString::fromLocal8Bit(e.what()));
        return std::nullopt;
    }
}
