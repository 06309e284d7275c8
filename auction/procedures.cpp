/*
 * Implements the per-call parameter helpers and the wrapper that turns a procedure handler into a
 * route. The wrapper computes the caller's rights, builds a ProcedureCall, and runs the handler
 * inside a transaction when it writes. It then packs the columns, rows and out parameters the
 * handler left in the call. The helpers record their failure text in call.error for the wrapper to
 * report.
 */
#include "procedures.h"

#include "serversession.h"
#include "storage.h"

// Both sides lose one leading @ and compare without case, so "@UserID" finds a key "userid". The
// first match in map order wins, and a missing name gives Undefined.
QCborValue ProcedureCall::param(const QString &name) const
{
    const QString bare = name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        QString key = it.key().toString();
        if (key.startsWith(QLatin1Char('@')))
            key.remove(0, 1);
        if (key.compare(bare, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QCborValue(QCborValue::Undefined);
}

bool ProcedureCall::intParam(const QString &name, qint64 *value)
{
    const QCborValue v = param(name);
    // The value must fit in 32 bits even though it is returned as qint64, so 3000000000 is
    // refused.
    if (!v.isInteger() || v.toInteger() < INT32_MIN || v.toInteger() > INT32_MAX)
        return fail(QStringLiteral("%1 needs an integer").arg(name));
    *value = v.toInteger();
    return true;
}

bool ProcedureCall::textParam(const QString &name, QString *value, int maxLength)
{
    const QCborValue v = param(name);
    // An absent or null value means an empty text and succeeds, so text parameters are optional.
    // The length limit counts QString units.
    if (v.isNull() || v.isUndefined()) {
        value->clear();
        return true;
    }
    if (!v.isString())
        return fail(QStringLiteral("%1 needs a text").arg(name));
    if (v.toString().size() > maxLength)
        return fail(QStringLiteral("%1 is longer than %2 characters").arg(name).arg(maxLength));
    *value = v.toString();
    return true;
}

// On failure the error text comes from Storage and the previous rows stay unchanged. The call's
// columns must be set before this is called.
bool ProcedureCall::selectRows(const QString &sql, const QVariantList &binds)
{
    const auto result = context.storage->select(sql, binds, columns, &error);
    if (!result)
        return false;
    rows = *result;
    return true;
}

bool ProcedureCall::checkGrower(qint64 id)
{
    if (rights.mayUseGrower(id))
        return true;
    return fail(QStringLiteral("no rights on user %1").arg(id));
}

void Procedures::add(RequestRouter &router, const QString &name, Kind kind, Who who, Handler handler)
{
    router.add(Message::kOpProcedure, name, RequestRouter::Access::AnyUser,
               [kind, who, handler](RequestContext &context, const QCborMap &params) {
                   QString error;
                   const auto rights = AccessRights::of(context.session, context.storage, &error);
                   if (!rights)
                       return RequestResult::failure(error);
                   if (who == Who::Staff && !rights->staff)
                       return RequestResult::failure(QStringLiteral("staff rights required"));
                   ProcedureCall call{context, *rights, params, {}, {}, {}, {}};
                   // Reads run without a transaction. A writing handler's work is committed only
                   // if the handler returned true; a handler failure or a failed commit rolls it
                   // back.
                   if (kind == Kind::Writes && !context.storage->begin())
                       return RequestResult::failure(QStringLiteral("cannot start a transaction"));
                   bool ok = handler(call);
                   if (kind == Kind::Writes) {
                       ok = ok && context.storage->commit();
                       if (!ok)
                           context.storage->rollback();
                   }
                   if (!ok)
                       return RequestResult::failure(call.error.isEmpty() ? QStringLiteral("procedure failed") : call.error);
                   QCborArray fields;
                   for (const ColumnDef &c : std::as_const(call.columns))
                       fields.append(QCborArray{c.name, Schema::typeName(c.type), c.width});
                   QCborMap result;
                   result.insert(Message::kFields, fields);
                   result.insert(Message::kRows, call.rows);
                   result.insert(Message::kParams, call.outParams);
                   return RequestResult::success(result);
               });
}

void Procedures::registerRoutes(RequestRouter &router)
{
    registerStartupProcedures(router);
}
