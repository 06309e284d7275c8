#pragma once

#include "message.h"

#include <QCborMap>
#include <QString>

#include "passwordhash.h"
#include "storage.h"

#include <functional>
#include <variant>

class Storage;

// The login of a connection: checks the credentials and the rules in the order of the
// LoginResult codes, registers a verified session, and builds the answer with every named
// login value.
class LoginService
{
public:
    enum Result {
        Success = 0,
        UnknownUser = 1,
        WrongPassword = 2,
        Blocked = 3,
        AlreadyLoggedIn = 4,
        SystemInactive = 5,
        LoginError = 6,
    };

    struct Outcome
    {
        bool protocolError = false;     // the message itself was unusable
        LinkError error = LinkError::BadMessage;
        QString errorText;
        bool verified = false;
        int userId = 0;
        int accountType = 0;
        int userType = 0;
        qint64 sessionRecord = -1;
        QCborMap answer;
    };

    // A login whose user was found and whose password still has to be checked.
    struct Verification
    {
        UserLogin user;
        QString password;
        QString app;
        QString appVersion;
    };

    LoginService(Storage *storage, std::function<int(int userId)> liveSessionsOfUser);

    // On the event loop: checks the message and looks the user up. Either the login is decided
    // already, or the password hash must be verified (off the event loop: it is slow by design).
    std::variant<Outcome, Verification> begin(const QString &peer, const QCborMap &message);
    // On the event loop again, with the result of PasswordHash::verify.
    Outcome complete(const QString &peer, const Verification &verification, PasswordHash::Check check);

private:
    Outcome refused(const QString &peer, Result result);
    QCborMap systemValues();

    Storage *m_storage;
    std::function<int(int)> m_liveSessions;
};
