/*
 * Builds the session profile from the login answer, names the account types, and decides who
 * counts as a commission agent. FromLogin is the only place where the raw login level and user
 * type are normalised. The other two functions are pure lookups on numbers.
 */
#include "tuser.h"

#include "loginvalues.h"

TUser TUser::FromLogin(const LoginValues &values)
{
    TUser user;
    user.UserId = values.integer(QStringLiteral("UserID"));
    // The session starts out working for the logged-in user itself. Selecting another grower later
    // changes only CurrentProducerId.
    user.CurrentProducerId = user.UserId;
    user.Name = values.text(QStringLiteral("UserName")).toUpper();
    user.Initials = values.text(QStringLiteral("UserInitials")).toUpper();
    user.UserType = values.integer(QStringLiteral("UserType"));
    user.LoginLevel = values.integer(QStringLiteral("UserLevel"));
    user.Level = user.LoginLevel;
    // Levels 3 and 4 are the staff variants of 1 and 2.
    if (user.Level == 4)
        user.Level = 2;
    else if (user.Level == 3)
        user.Level = 1;
    // This tests LoginLevel, not the mapped Level. For example, a type-4 user logging in at level
    // 4 ends with Level 2 and UserType 1.
    if (user.UserType == 4 && (user.LoginLevel == 3 || user.LoginLevel == 4))
        user.UserType = 1;
    return user;
}

QString AccountTypeName(int accountType)
{
    switch (accountType) {
    case 0: return QStringLiteral("Koper");
    case 1: return QStringLiteral("Koper commissionair");
    case 2: return QStringLiteral("Koper & kweker");
    case 3: return QStringLiteral("Koper commissionair & kweker");
    case 4: return QStringLiteral("Kweker");
    case 5: return QStringLiteral("Logistiek");
    case 6: return QStringLiteral("Veilmeester");
    case 7: return QStringLiteral("Administratie (beheer)");
    default: return QStringLiteral("?");
    }
}

bool IsCommissionAgent(const TUser &user)
{
    switch (user.LoginAccountType) {
    case 1: case 3: case 5: case 6:
        return true;
    default:
        return false;
    }
}
