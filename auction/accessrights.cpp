/*
 * Builds the rights of one session: the user id and administrator flag come from the session, the
 * staff flag from its user and account type, and the grower set from the user's own id plus the
 * end user of each active sub-number in tblSubNumbers. A failed query gives no rights at all, not
 * rights without the represented growers.
 */
#include "accessrights.h"

#include "schema.h"
#include "serversession.h"
#include "storage.h"

#include <QCborArray>

namespace {
// Login user types of the logistics staff and the auction's own staff; account types 5
// (logistics), 6 (auctioneer) and 7 (administration).
bool isStaff(int userType, int accountType)
{
    return userType == 3 || userType == 6 || accountType == 5 || accountType == 6 || accountType == 7;
}
}

std::optional<AccessRights> AccessRights::of(const ServerSession *session, Storage *storage, QString *error)
{
    AccessRights rights;
    rights.userId = session->userId();
    rights.administrator = session->isAdministrator();
    rights.staff = isStaff(session->userType(), session->accountType());
    // The own id is always in the set, so mayUseGrower passes for it even when the query returns
    // no rows.
    rights.growers.insert(rights.userId);
    const auto rows = storage->select(
        QStringLiteral("SELECT snrenduserid FROM tblSubNumbers WHERE snruserid = ?"
                       " AND (snractive IS NULL OR snractive <> 0)"),
        {rights.userId}, {ColumnDef{QStringLiteral("snrenduserid"), ColumnType::Integer, 0}}, error);
    if (!rows)
        return std::nullopt;
    for (const QCborValue &row : *rows) {
        const QCborValue id = row.toArray().at(0);
        // Non-integer values, such as a NULL end user, are skipped.
        if (id.isInteger())
            rights.growers.insert(id.toInteger());
    }
    return rights;
}
