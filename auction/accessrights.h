#pragma once

#include <QSet>
#include <QString>

#include <optional>

class ServerSession;
class Storage;

// What a session may see and change: staff see every grower's rows, everybody else the rows of
// their own grower number and of the growers they represent (active sub-numbers). Worked out
// from the database on each request, so a sub-number removed by staff counts at once.
struct AccessRights
{
    int userId = 0;
    bool staff = false;
    bool administrator = false;
    QSet<qint64> growers;   // own id and represented growers

    bool mayUseGrower(qint64 id) const { return staff || growers.contains(id); }

    static std::optional<AccessRights> of(const ServerSession *session, Storage *storage, QString *error);
};
