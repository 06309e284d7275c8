/*
 * Handles the provider requests a client sends. Opening a provider reads its rows under the
 * session's rights and, for registered providers, records a ProviderRegistration on the session so
 * that later pushed rows pass the same filter and grower checks. Closing drops that record, apply
 * is handed to ProviderApply::run, and fetchText reads one text column of one row. Every handler
 * except close resolves the session's AccessRights before any read and fails when they cannot be
 * had. registerRoutes binds one handler per provider name, so the provider is looked up once at
 * registration and not on each request.
 */
#include "providerrequests.h"

#include "accessrights.h"
#include "auctionserver.h"
#include "providerapply.h"
#include "providerhub.h"
#include "providerregistration.h"
#include "requestrouter.h"
#include "serversession.h"
#include "storage.h"

#include <QRegularExpression>

namespace {

using Access = RequestRouter::Access;

// Every rights check goes through this; a nullopt result carries its reason in error, which
// becomes the request's failure text.
std::optional<AccessRights> rightsOf(RequestContext &context, QString *error)
{
    return AccessRights::of(context.session, context.storage, error);
}

// A provider filter is "column=value" with an integer value, the only form the client sends.
bool parseFilter(const ProviderDef &provider, const QString &text, ProviderRegistration *registration, QString *error)
{
    // A blank filter leaves filterColumn empty, which a registration reads as no filter.
    if (text.trimmed().isEmpty())
        return true;
    // Example: " splproducerid = -42 " gives column splproducerid and value -42. The value has at
    // most ten digits, so toLongLong cannot overflow a qint64.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\w+)\\s*=\\s*(-?\\d{1,10})\\s*$"));
    const auto match = form.match(text);
    // The name is compared to filterName without regard to case, but the registration keeps
    // filterColumn, which may differ, as it does for the box relations provider. A provider with
    // an empty filterName refuses every non-blank filter.
    if (!match.hasMatch() || provider.filterName.isEmpty()
        || match.captured(1).compare(provider.filterName, Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("provider filter not accepted: %1").arg(text.left(100));
        return false;
    }
    registration->filterColumn = provider.filterColumn;
    registration->filterValue = match.captured(2).toLongLong();
    return true;
}

RequestResult openProvider(RequestContext &context, const ProviderDef &provider, const QCborMap &params)
{
    QString error;
    const auto rights = rightsOf(context, &error);
    if (!rights)
        return RequestResult::failure(error);
    ProviderRegistration registration;
    // Staff sessions, and providers whose rows have no grower column, get rows of every grower.
    // All other sessions are limited to rights->growers, here in the select and later through the
    // stored registration.
    registration.allGrowers = rights->staff || provider.growerColumn.isEmpty();
    registration.growers = rights->growers;
    if (!parseFilter(provider, params.value(Message::kFilter).toString(), &registration, &error))
        return RequestResult::failure(error);
    // The filter may only name a grower this session may use.
    if (!registration.filterColumn.isEmpty() && registration.filterColumn == provider.growerColumn
        && !rights->mayUseGrower(registration.filterValue.toInteger()))
        return RequestResult::failure(QStringLiteral("no rights on grower %1").arg(registration.filterValue.toInteger()));

    QStringList where;
    QVariantList binds;
    // The parameter key is matched without regard to case. When several keys match, the last one
    // in map order wins, and a missing or non-integer value fails the request.
    if (!provider.paramName.isEmpty()) {
        const QCborMap values = params.value(Message::kParams).toMap();
        QCborValue value;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (it.key().toString().compare(provider.paramName, Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        if (!value.isInteger())
            return RequestResult::failure(QStringLiteral("parameter %1 needs an integer").arg(provider.paramName));
        // Like the filter, a parameter that selects on the grower column must name a grower this
        // session may use.
        if (provider.paramColumn == provider.growerColumn && !rights->mayUseGrower(value.toInteger()))
            return RequestResult::failure(QStringLiteral("no rights on grower %1").arg(value.toInteger()));
        where << provider.paramColumn + QStringLiteral(" = ?");
        binds << value.toInteger();
    }
    // Each grower adds its own "?" and its id to binds after any parameter value, so binds stay in
    // the order of the where terms. Example: parameter 7 and growers {7, 9} give "splproducerid =
    // ? AND splproducerid IN (?, ?)" bound to 7, 7, 9, with the growers in set order.
    if (!registration.allGrowers) {
        QStringList marks;
        for (qint64 grower : std::as_const(rights->growers)) {
            marks << QStringLiteral("?");
            binds << grower;
        }
        where << QStringLiteral("%1 IN (%2)").arg(provider.growerColumn, marks.join(QStringLiteral(", ")));
    }
    // The terms are joined with AND. With no parameter and all growers allowed, the where text
    // passed is empty.
    const auto rows = ProviderHub::readRows(context.storage, provider, where.join(QStringLiteral(" AND ")), binds,
                                            params.value(Message::kWithBlobs).toBool(), &error);
    if (!rows)
        return RequestResult::failure(error);
    // The registration is stored only after a successful read. Providers marked not registered,
    // such as the transactions provider, never get one.
    if (provider.registered)
        context.session->registrations().insert(provider.name, registration);
    // The reply carries the [name, type, width] column list, the name of the table's key column,
    // and the rows.
    QCborMap result;
    result.insert(Message::kFields, ProviderHub::fieldsOf(provider));
    result.insert(Message::kKey, provider.key());
    result.insert(Message::kRows, *rows);
    return RequestResult::success(result);
}

// No rights are looked up, since this only removes this session's own registration for the
// provider.
RequestResult closeProvider(RequestContext &context, const ProviderDef &provider)
{
    context.session->registrations().remove(provider.name);
    return RequestResult::success();
}

// The text column of one row of a table that a provider offers, under the same rights.
RequestResult fetchText(RequestContext &context, const QCborMap &params)
{
    // When several providers share a table, the first one in Providers::all() is used, and its
    // growerColumn decides whether an ownership check is made.
    const QString tableName = params.value(QStringLiteral("table")).toString();
    const ProviderDef *provider = nullptr;
    for (const ProviderDef &p : Providers::all()) {
        if (p.table.compare(tableName, Qt::CaseInsensitive) == 0)
            provider = provider ? provider : &p;
    }
    const TableDef *table = provider ? provider->tableDef() : nullptr;
    const ColumnDef *keyField = table ? table->column(params.value(QStringLiteral("keyField")).toString()) : nullptr;
    const ColumnDef *textField = table ? table->column(params.value(QStringLiteral("textField")).toString()) : nullptr;
    // Both fields are looked up by name on the provider's table, without regard to case. An
    // unknown table, a missing field or a text field that is not Text or Memo all give the same
    // failure.
    if (!keyField || !textField || (textField->type != ColumnType::Text && textField->type != ColumnType::Memo))
        return RequestResult::failure(QStringLiteral("fetchText needs a provider's table, its key field and a text field"));
    QString error;
    const auto rights = rightsOf(context, &error);
    if (!rights)
        return RequestResult::failure(error);
    QList<ColumnDef> types{*textField};
    QString columns = textField->name;
    // For non-staff sessions on a grower-owned table, the grower column is read as a second column
    // so that the row's owner can be checked after the select.
    if (!provider->growerColumn.isEmpty() && !rights->staff) {
        types << ColumnDef{provider->growerColumn, ColumnType::Integer, 0};
        columns += QStringLiteral(", ") + provider->growerColumn;
    }
    // The table and column names come from schema definitions that the request only selects among;
    // only the key value from the request is bound.
    const auto rows = context.storage->select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns, table->name, keyField->name),
                                              {params.value(Message::kKey).toVariant()}, types, &error);
    if (!rows)
        return RequestResult::failure(error);
    QCborMap result;
    result.insert(Message::kText, QString());
    // No matching row gives an empty text, not a failure. Only the first row is used. A null
    // grower value reads as -1 through toInteger(-1) and passes only if mayUseGrower(-1) does.
    if (!rows->isEmpty()) {
        const QCborArray row = rows->first().toArray();
        if (types.size() > 1 && !rights->mayUseGrower(row.at(1).toInteger(-1)))
            return RequestResult::failure(QStringLiteral("no rights on that row"));
        result.insert(Message::kText, row.at(0).toString());
    }
    return RequestResult::success(result);
}

} // namespace

// Each lambda keeps a pointer into the function-local static list of Providers::all(), which lives
// for the whole program. All routes are AnyUser, and rights are checked inside the handlers.
void ProviderRequests::registerRoutes(RequestRouter &router)
{
    for (const ProviderDef &provider : Providers::all()) {
        const ProviderDef *p = &provider;
        router.add(Message::kOpProviderOpen, p->name, Access::AnyUser,
                   [p](RequestContext &context, const QCborMap &params) { return openProvider(context, *p, params); });
        router.add(Message::kOpProviderClose, p->name, Access::AnyUser,
                   [p](RequestContext &context, const QCborMap &) { return closeProvider(context, *p); });
        router.add(Message::kOpApply, p->name, Access::AnyUser,
                   [p](RequestContext &context, const QCborMap &params) { return ProviderApply::run(context, *p, params); });
    }
    router.add(Message::kOpFetchText, QStringLiteral("fetchText"), Access::AnyUser, fetchText);
}
