/*
 * Implements the admin routes and registers each under the admin op with administrator access.
 * Each route checks the shape of its params, works through Storage, and answers with a
 * RequestResult. addUser and loadDemo run their writes inside inTransaction, so a failure part-way
 * rolls back the rows already written. addRow and updateRow publish a TableChange through
 * ProviderHub to the sessions showing that table; broadcast first copies some commands into system
 * settings and then fans the text out.
 */
#include "adminrequests.h"

#include "auctionserver.h"
#include "broadcastvalue.h"
#include "passwordhash.h"
#include "providerhub.h"
#include "requestrouter.h"
#include "schema.h"
#include "serversession.h"
#include "storage.h"
#include "systemsettings.h"

#include <QCborArray>

namespace {

using Access = RequestRouter::Access;

// Inserts the user row and its login; the caller holds the transaction.
std::optional<qint64> addUser(RequestContext &context, const QCborMap &user, QString *error)
{
    const QCborValue row = user.value(QStringLiteral("row"));
    const QCborValue password = user.value(QStringLiteral("password"));
    const QCborValue userType = user.value(QStringLiteral("userType"));
    // All three fields must be present: the row as a map, a non-empty password, and an integer
    // user type.
    if (!row.isMap() || !password.isString() || password.toString().isEmpty() || !userType.isInteger()) {
        *error = QStringLiteral("a user needs a row, a password and a userType");
        return std::nullopt;
    }
    // The user row goes in first because setLogin needs the id it generates.
    const auto id = context.storage->insertRow(QStringLiteral("tblUsers"), row.toMap(), error);
    if (!id)
        return std::nullopt;
    // The hash cost comes from the server config; an empty hash is the failure signal.
    const QByteArray hash = PasswordHash::hash(password.toString(), context.server->config().hashCost);
    if (hash.isEmpty()) {
        *error = QStringLiteral("password hashing failed");
        return std::nullopt;
    }
    if (!context.storage->setLogin(int(*id), hash, int(userType.toInteger()), error))
        return std::nullopt;
    return id;
}

// Begins a transaction, runs work, and rolls back when work fails or the commit fails. A failed
// work result is returned as it is, while a successful one whose commit fails becomes "commit
// failed".
RequestResult inTransaction(RequestContext &context, const std::function<RequestResult()> &work)
{
    if (!context.storage->begin())
        return RequestResult::failure(QStringLiteral("cannot start a transaction"));
    RequestResult result = work();
    if (!result.ok || !context.storage->commit()) {
        context.storage->rollback();
        if (result.ok)
            return RequestResult::failure(QStringLiteral("commit failed"));
    }
    return result;
}

RequestResult addUserRoute(RequestContext &context, const QCborMap &params)
{
    return inTransaction(context, [&] {
        QString error;
        const auto id = addUser(context, params, &error);
        if (!id)
            return RequestResult::failure(error);
        QCborMap result;
        result.insert(QStringLiteral("usrid"), *id);
        return RequestResult::success(result);
    });
}

RequestResult addRowRoute(RequestContext &context, const QCborMap &params)
{
    const QString table = params.value(QStringLiteral("table")).toString();
    const QCborValue row = params.value(QStringLiteral("row"));
    // Only master-data tables are accepted here; other tables are refused even if the row is
    // valid.
    if (!Schema::isMasterData(table) || !row.isMap())
        return RequestResult::failure(QStringLiteral("addRow needs a master-data table and a row"));
    QString error;
    const auto key = context.storage->insertRow(table, row.toMap(), &error);
    if (!key)
        return RequestResult::failure(error);
    // The published key is the string key given in the row when there is one, otherwise the key
    // insertRow returned. The change carries no earlier row.
    const QCborValue given = row.toMap().value(Schema::table(table)->key);
    ProviderHub::publish(context.server, Schema::table(table)->name,
                         {TableChange{given.isString() ? QVariant(given.toString()) : QVariant(*key), std::nullopt, false}},
                         context.session);
    QCborMap result;
    result.insert(QStringLiteral("key"), *key);
    return RequestResult::success(result);
}

// Changes one row of a data table (users, master data, lots, bids); the change is pushed to
// the sessions that have it open. Login and session records are not rows to edit here.
RequestResult updateRowRoute(RequestContext &context, const QCborMap &params)
{
    const TableDef *table = Schema::table(params.value(QStringLiteral("table")).toString());
    const QCborValue key = params.value(QStringLiteral("key"));
    const QCborValue row = params.value(QStringLiteral("row"));
    // Refuses unknown tables and the login and session tables, and requires an integer or string
    // key and a map of new values.
    if (!table || table->name == QLatin1String("tblUserAuth") || table->name == QLatin1String("tblSessions")
        || !(key.isInteger() || key.isString()) || !row.isMap())
        return RequestResult::failure(QStringLiteral("updateRow needs a data table, a key and a row"));
    // A row that names the key column is refused, so a row cannot be moved to another key.
    if (row.toMap().contains(QCborValue(table->key)))
        return RequestResult::failure(QStringLiteral("the key cannot change"));
    QString error;
    // The old row is read first: it goes into the published change, and its absence is reported as
    // "no such row" when readRow leaves the error empty.
    const auto before = context.storage->readRow(table->name, key.toVariant(), &error);
    if (!before)
        return RequestResult::failure(error.isEmpty() ? QStringLiteral("no such row") : error);
    if (!context.storage->updateRow(table->name, key.toVariant(), row.toMap(), &error))
        return RequestResult::failure(error);
    // Unlike addRow, the change carries the row as it was before the update.
    ProviderHub::publish(context.server, table->name, {TableChange{key.toVariant(), before, false}}, context.session);
    return RequestResult::success();
}

// Keeps the settings behind the login values in step with what was broadcast, so a client
// that logs in later starts from the same state. Values that do not parse are sent on as they
// are (the clients ignore them) but change no setting.
void rememberBroadcast(Storage *storage, const QString &text)
{
    // For example "APPMODE;3" stores 3 as the server-mode setting, and a CATALOG date is stored
    // again in dd-MM-yyyy whatever form it was parsed from. Other commands, MATCH among them,
    // change no setting.
    const BroadcastValue::Parts parts = BroadcastValue::split(text);
    QString error;
    if (parts.command == QLatin1String("CATALOG") || parts.command == QLatin1String("NEXTCATALOG")) {
        if (const auto date = BroadcastValue::parseDate(parts.value)) {
            storage->setSetting(QString(parts.command == QLatin1String("CATALOG") ? SystemSetting::kCatalogDate
                                                                                  : SystemSetting::kNextCatalogDate),
                                date->toString(QStringLiteral("dd-MM-yyyy")), &error);
        }
    } else if (parts.command == QLatin1String("NEXTMATCH")) {
        if (const auto moment = BroadcastValue::parseDateTime(parts.value))
            storage->setSetting(QString(SystemSetting::kNextMatch), moment->toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")), &error);
    } else if (parts.command == QLatin1String("APPMODE")) {
        if (const auto mode = BroadcastValue::parseInteger(parts.value))
            storage->setSetting(QString(SystemSetting::kServerMode), QString::number(*mode), &error);
    }
    // A setting that fails to store only logs a warning; the broadcast still goes out.
    if (!error.isEmpty())
        qWarning("broadcast: setting not stored: %s", qPrintable(error));
}

RequestResult broadcastRoute(RequestContext &context, const QCborMap &params)
{
    const QCborValue text = params.value(QStringLiteral("text"));
    // The limit counts QString characters; anything longer is refused before a setting changes or
    // a session receives the text.
    if (!text.isString() || text.toString().size() > 1000)
        return RequestResult::failure(QStringLiteral("broadcast needs a text of at most 1000 characters"));
    rememberBroadcast(context.storage, text.toString());
    QCborMap result;
    // Reports how many logged-in sessions were sent the text.
    result.insert(QStringLiteral("receivers"), context.server->broadcastText(text.toString()));
    return RequestResult::success(result);
}

RequestResult setSettingRoute(RequestContext &context, const QCborMap &params)
{
    const QCborValue name = params.value(QStringLiteral("name"));
    const QCborValue value = params.value(QStringLiteral("value"));
    if (!name.isString() || !value.isString())
        return RequestResult::failure(QStringLiteral("setSetting needs a name and a value"));
    QString error;
    // Any setting name is accepted; it is not checked against the known settings.
    if (!context.storage->setSetting(name.toString(), value.toString(), &error))
        return RequestResult::failure(error);
    return RequestResult::success();
}

// The demo data set goes only into a database without master data or lots.
RequestResult loadDemoRoute(RequestContext &context, const QCborMap &params)
{
    QString error;
    // A nonzero count in either table refuses the load, and so does a negative count.
    if (context.storage->countRows(QStringLiteral("tblCultivars"), &error) != 0
        || context.storage->countRows(QStringLiteral("tblSupply"), &error) != 0)
        return RequestResult::failure(QStringLiteral("the demo data goes only into a new database"));
    return inTransaction(context, [&] {
        QString failure;
        qint64 rows = 0;
        // Settings are written first, each value taken as text.
        const QCborMap settings = params.value(QStringLiteral("settings")).toMap();
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
            if (!context.storage->setSetting(it.key().toString(), it.value().toString(), &failure))
                return RequestResult::failure(QStringLiteral("setting %1: %2").arg(it.key().toString(), failure));
        }
        const QCborMap tables = params.value(QStringLiteral("tables")).toMap();
        for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
            const QString table = it.key().toString();
            // Besides master data, only lots, bids and transactions may be loaded; any other table
            // fails the whole load and rolls it back.
            if (!Schema::isMasterData(table) && table != QLatin1String("tblSupply")
                && table != QLatin1String("tblBids") && table != QLatin1String("tblTransactions"))
                return RequestResult::failure(QStringLiteral("table %1 cannot be loaded").arg(table));
            for (const QCborValue &row : it.value().toArray()) {
                if (!context.storage->insertRow(table, row.toMap(), &failure))
                    return RequestResult::failure(QStringLiteral("%1: %2").arg(table, failure));
                // rows counts the table rows inserted, and below also each user added.
                ++rows;
            }
        }
        for (const QCborValue &user : params.value(QStringLiteral("users")).toArray()) {
            const QString login = user.toMap().value(QStringLiteral("row")).toMap().value(QStringLiteral("usrloginname")).toString();
            QString lookup;
            // A login name that already exists is skipped and not counted.
            if (context.storage->findLogin(login, &lookup))
                continue;   // the administrator who loads the data may already exist
            if (!addUser(context, user.toMap(), &failure))
                return RequestResult::failure(QStringLiteral("user %1: %2").arg(login, failure));
            ++rows;
        }
        QCborMap result;
        result.insert(QStringLiteral("rows"), rows);
        return RequestResult::success(result);
    });
}

} // namespace

void AdminRequests::registerRoutes(RequestRouter &router)
{
    router.add(Message::kOpAdmin, QStringLiteral("addUser"), Access::Administrator, addUserRoute);
    router.add(Message::kOpAdmin, QStringLiteral("addRow"), Access::Administrator, addRowRoute);
    router.add(Message::kOpAdmin, QStringLiteral("updateRow"), Access::Administrator, updateRowRoute);
    router.add(Message::kOpAdmin, QStringLiteral("broadcast"), Access::Administrator, broadcastRoute);
    router.add(Message::kOpAdmin, QStringLiteral("setSetting"), Access::Administrator, setSettingRoute);
    router.add(Message::kOpAdmin, QStringLiteral("loadDemo"), Access::Administrator, loadDemoRoute);
}
