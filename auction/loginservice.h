#pragma once

#include "message.h"

#include <QCborMap>
#include <QString>

#include <functional>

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

    LoginService(Storage *storage, std::function<int(int userId)> liveSessionsOfUser);

    Outcome login(const QString &peer, const QCborMap &message);

private:
    Result check(const QString &user, const QString &password, Outcome *outcome);
    QCborMap systemValues();

    Storage *m_storage;
    std::function<int(int)> m_liveSessions;
};
