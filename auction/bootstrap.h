#pragma once

#include "passwordhash.h"

#include <QString>

class Storage;

// A new database has no users, so nobody could log in to fill it. When the users table is
// empty and a password is configured, the first administrator is created from it.
namespace Bootstrap {
bool ensureAdministrator(Storage &storage, const QString &loginName, const QString &password,
                         PasswordHash::Cost cost, QString *error);
}
