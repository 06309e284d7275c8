/*
 * Handles the login message of a connection. login first checks the protocol version and the four
 * text fields, then check looks the user up and applies the refusal rules, and only a Success
 * leads to a session record in Storage. Both paths answer with a LoginAnswer map whose values
 * start from systemValues: check fills the user values on success, while login builds the zeroed
 * refused answer. The callback given at construction counts a user's live sessions and decides the
 * single-login refusal.
 */
#include "loginservice.h"

#include "broadcastvalue.h"
#include "daynumber.h"
#include "linklimits.h"
#include "passwordhash.h"
#include "storage.h"
#include "systemsettings.h"

#include <QDateTime>

namespace {

// An accountType equal to this value marks an administrator, who is exempt from the
// system-inactive rule in check.
constexpr int kAdministratorAccount = 7;

// Reads a date setting as a day number; a missing setting, or one that BroadcastValue cannot
// parse, gives 0 rather than an error.
double settingDate(Storage *storage, QLatin1StringView name)
{
    const auto value = storage->setting(QString(name));
    if (!value)
        return 0;
    const auto moment = BroadcastValue::parseDateTime(*value);
    return moment ? DayNumber::fromDateTime(*moment) : 0;
}

// Same fallback as settingDate: a missing or non-integer setting gives 0.
int settingInteger(Storage *storage, QLatin1StringView name)
{
    const auto value = storage->setting(QString(name));
    return value ? BroadcastValue::parseInteger(*value).value_or(0) : 0;
}

} // namespace

LoginService::LoginService(Storage *storage, std::function<int(int)> liveSessionsOfUser)
    : m_storage(storage)
    , m_liveSessions(std::move(liveSessionsOfUser))
{
}

LoginService::Outcome LoginService::login(const QString &peer, const QCborMap &message)
{
    Outcome outcome;
    const QCborValue version = message.value(Message::kProtocol);
    // The version is checked before any other field, so an older client always learns the required
    // version. A version that is not an integer counts as wrong too.
    if (!version.isInteger() || version.toInteger() != LinkLimits::kProtocolVersion) {
        outcome.protocolError = true;
        outcome.error = LinkError::BadVersion;
        outcome.errorText = QStringLiteral("protocol version %1 required").arg(LinkLimits::kProtocolVersion);
        return outcome;
    }
    const QCborValue user = message.value(Message::kUser);
    const QCborValue password = message.value(Message::kPassword);
    const QCborValue app = message.value(Message::kApp);
    const QCborValue appVersion = message.value(Message::kAppVersion);
    // All four must be CBOR texts. A missing one is a protocol error that keeps the default
    // BadMessage code and produces no LoginResult.
    if (!user.isString() || !password.isString() || !app.isString() || !appVersion.isString()) {
        outcome.protocolError = true;
        outcome.errorText = QStringLiteral("login needs user, password, app and appVersion texts");
        return outcome;
    }

    Result result = check(user.toString(), password.toString(), &outcome);
    if (result == Success) {
        QString error;
        outcome.sessionRecord = m_storage->registerSession(
            outcome.userId, peer, app.toString(), appVersion.toString(),
            DayNumber::fromDateTime(QDateTime::currentDateTime()), &error);
        // A negative record means Storage refused the session. The login then becomes LoginError,
        // and the success answer that check built is replaced below by the refused one.
        if (outcome.sessionRecord < 0) {
            qWarning("login: cannot register the session: %s", qPrintable(error));
            result = LoginError;
        }
    }
    outcome.verified = result == Success;
    if (!outcome.verified) {
        // A refused login carries no user values.
        outcome.answer = Message::make(MessageType::LoginAnswer);
        QCborMap values = systemValues();
        values.insert(QStringLiteral("UserType"), 0);
        values.insert(QStringLiteral("UserID"), 0);
        values.insert(QStringLiteral("UserName"), QString());
        values.insert(QStringLiteral("UserInitials"), QString());
        values.insert(QStringLiteral("UserLevel"), 0);
        values.insert(QStringLiteral("LoginResult"), int(result));
        outcome.answer.insert(Message::kVerified, false);
        outcome.answer.insert(Message::kValues, values);
        outcome.userId = 0;
    }
    qInfo("login %s from %s: result %d", outcome.verified ? "verified" : "refused", qPrintable(peer), int(result));
    return outcome;
}

LoginService::Result LoginService::check(const QString &userName, const QString &password, Outcome *outcome)
{
    QString error;
    const std::optional<UserLogin> user = m_storage->findLogin(userName, &error);
    if (!error.isEmpty()) {
        qWarning("login: user lookup failed: %s", qPrintable(error));
        return LoginError;
    }
    if (!user)
        return UnknownUser;
    // The password is verified before the active and expiry flags, so a blocked user with a wrong
    // password gets WrongPassword, not Blocked. A damaged stored hash is logged and reported as
    // LoginError.
    switch (PasswordHash::verify(user->passwordHash, password)) {
    case PasswordHash::Check::Invalid:
        qWarning("login: user %d has no usable password hash", user->id);
        return LoginError;
    case PasswordHash::Check::Mismatch:
        return WrongPassword;
    case PasswordHash::Check::Match:
        break;
    }
    if (!user->active || user->expired)
        return Blocked;
    const bool administrator = user->accountType == kAdministratorAccount;
    // Administrators may still log in to switch the system back on.
    const auto active = m_storage->setting(QString(SystemSetting::kSystemActive), &error);
    if (!error.isEmpty())
        return LoginError;
    // Only the exact text 0, after trimming, closes the system. For example, " 0 " closes it, but
    // a missing setting or a value such as "false" leaves it open.
    if (!administrator && active && active->trimmed() == QLatin1String("0"))
        return SystemInactive;
    // Users without multiLogin are refused while the callback reports any live session for them.
    // This is the last rule and is checked after the system rule.
    if (!user->multiLogin && m_liveSessions(user->id) > 0)
        return AlreadyLoggedIn;

    // The Outcome user fields are filled only here, on success; login relies on userId when it
    // registers the session.
    outcome->userId = user->id;
    outcome->accountType = user->accountType;
    outcome->userType = user->userType;
    outcome->answer = Message::make(MessageType::LoginAnswer);
    QCborMap values = systemValues();
    values.insert(QStringLiteral("LoginResult"), int(Success));
    values.insert(QStringLiteral("UserType"), user->userType);
    values.insert(QStringLiteral("UserID"), user->id);
    values.insert(QStringLiteral("UserName"), user->name);
    values.insert(QStringLiteral("UserInitials"), user->initials);
    values.insert(QStringLiteral("UserLevel"), user->level);
    outcome->answer.insert(Message::kVerified, true);
    outcome->answer.insert(Message::kValues, values);
    return Success;
}

// Values that describe the auction rather than the user; a refused client uses them too.
QCborMap LoginService::systemValues()
{
    QCborMap values;
    values.insert(QStringLiteral("VerhandelPeriode"), settingInteger(m_storage, SystemSetting::kTradePeriodMinutes));
    values.insert(QStringLiteral("NextMatch"), settingDate(m_storage, SystemSetting::kNextMatch));
    values.insert(QStringLiteral("ServerTime"), DayNumber::fromDateTime(QDateTime::currentDateTime()));
    values.insert(QStringLiteral("CatalogDate"), settingDate(m_storage, SystemSetting::kCatalogDate));
    values.insert(QStringLiteral("ServerMode"), settingInteger(m_storage, SystemSetting::kServerMode));
    values.insert(QStringLiteral("NextCatalogDate"), settingDate(m_storage, SystemSetting::kNextCatalogDate));
    values.insert(QStringLiteral("TelNrKelvo"), m_storage->setting(QString(SystemSetting::kHelpdeskNumber)).value_or(QString()));
    return values;
}
