/*
 * Applies a client's batch of insert, modify and delete entries to a provider's table. run checks
 * the provider's apply right and the message, builds one Applier with the caller's rights, and
 * opens a transaction. applyAll then handles the entries in order and stops at the first failure,
 * which rolls everything back. Each successful change is recorded in done, and after the commit
 * that list drives both the answer and the push to other sessions.
 */
#include "providerapply.h"

#include "accessrights.h"
#include "auctionserver.h"
#include "providerhub.h"
#include "serversession.h"
#include "storage.h"

#include <QCborArray>

namespace {

// Per-request state. done holds each applied change in order, with its key and the row as it was
// before the change, and error carries the failure text that run reports.
struct Applier
{
    RequestContext &context;
    const ProviderDef &provider;
    const TableDef &table;
    AccessRights rights;
    bool withBlobs = false;
    QString writeColumn;            // the grower an apply must have rights on
    QList<TableChange> done;
    QString error;

    bool fail(const QString &text)
    {
        error = text;
        return false;
    }

    // Booleans and integers compare as numbers, so true equals 1. A double compares numerically
    // with a double or an integer, so 2 equals 2.0. Anything else needs exact CBOR equality, so
    // the text "2" differs from 2.
    bool sameValue(const QCborValue &a, const QCborValue &b) const
    {
        if ((a.isInteger() || a.isBool()) && (b.isInteger() || b.isBool()))
            return (a.isBool() ? qint64(a.toBool()) : a.toInteger()) == (b.isBool() ? qint64(b.toBool()) : b.toInteger());
        if (a.isDouble() || b.isDouble())
            return (a.isDouble() || a.isInteger()) && (b.isDouble() || b.isInteger()) && a.toDouble() == b.toDouble();
        return a == b;
    }

    // No check is needed when the provider is not grower-scoped, names no grower column, or the
    // caller is staff. With unclaimedAllowed, an empty grower (null, undefined or 0) passes. A
    // non-integer yields -1 here and falls through to the rights check, which requires an integer.
    bool mayWriteGrower(const QCborValue &value, bool unclaimedAllowed) const
    {
        if (provider.apply != ApplyRight::Growers || writeColumn.isEmpty() || rights.staff)
            return true;
        if (unclaimedAllowed && (value.isNull() || value.isUndefined() || value.toInteger(-1) == 0))
            return true;
        return value.isInteger() && rights.mayUseGrower(value.toInteger());
    }

    // The table columns of the values a client sent: the view's description columns are
    // dropped, an unknown name fails, blobs go only with an apply that includes them.
    bool tableValues(const QCborMap &values, bool insert, QCborMap *out)
    {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            const QString name = it.key().toString();
            const ColumnDef *column = table.column(name);
            if (!column) {
                if (provider.columnIndex(name) >= 0)
                    continue;
                return fail(QStringLiteral("unknown column %1").arg(name.left(64)));
            }
            // Blobs are dropped silently, not refused, when the apply does not include them.
            if (column->type == ColumnType::Blob && !withBlobs)
                continue;
            // On a modify, any key column in the values fails, even with an unchanged value. On an
            // insert only an auto-increment key is dropped; any other key is written as sent.
            if (column->name == table.key) {
                if (insert && column->type == ColumnType::AutoIncrement)
                    continue;   // the server gives the key
                if (!insert)
                    return fail(QStringLiteral("the key %1 cannot change").arg(table.key));
            }
            out->insert(column->name, it.value());
        }
        return true;
    }

    bool insert(const QCborMap &values)
    {
        QCborMap row;
        if (!tableValues(values, true, &row))
            return false;
        // An insert may not leave the grower empty (unclaimedAllowed is false), unless one of the
        // early exits in mayWriteGrower applies.
        if (!mayWriteGrower(row.value(writeColumn), false))
            return fail(QStringLiteral("no rights on grower %1").arg(row.value(writeColumn).toInteger()));
        const auto key = context.storage->insertRow(table.name, row, &error);
        if (!key)
            return false;
        const ColumnDef *keyColumn = table.column(table.key);
        // A text key is taken from the sent values; any other key is the one Storage returned. An
        // insert has no earlier row, so its before value is empty.
        done.append({keyColumn->type == ColumnType::Text ? QVariant(row.value(table.key).toString()) : QVariant(*key),
                     std::nullopt, false});
        return true;
    }

    // A modify or delete meets the row as the client last saw it, or fails as stale.
    bool change(const QCborMap &original, const QCborMap &values, bool remove)
    {
        QCborValue keyValue;
        // The key is found without regard to case in the original row. Only an integer or text key
        // can address a row.
        for (auto it = original.constBegin(); it != original.constEnd(); ++it) {
            if (it.key().toString().compare(table.key, Qt::CaseInsensitive) == 0)
                keyValue = it.value();
        }
        if (!keyValue.isInteger() && !keyValue.isString())
            return fail(QStringLiteral("a change needs the key %1 of its row").arg(table.key));
        const auto stored = context.storage->readRow(table.name, keyValue.toVariant(), &error);
        if (!stored)
            return fail(error.isEmpty() ? QStringLiteral("the row was deleted by another user") : error);
        // Every original column the table knows, blobs excepted, must equal the stored value, and
        // description-only columns are ignored. A row edited by someone else in the meantime
        // therefore fails the whole batch.
        for (auto it = original.constBegin(); it != original.constEnd(); ++it) {
            const ColumnDef *column = table.column(it.key().toString());
            if (column && column->type != ColumnType::Blob && !sameValue(stored->value(column->name), it.value()))
                return fail(QStringLiteral("the row was changed by another user (%1)").arg(column->name));
        }
        // A stored row with an empty grower may be taken over only when the provider names a
        // separate write grower column.
        const bool unclaimed = provider.writeGrowerColumn.size() > 0;
        if (!mayWriteGrower(stored->value(writeColumn), unclaimed))
            return fail(QStringLiteral("no rights on this row"));
        if (remove) {
            if (!context.storage->deleteRow(table.name, keyValue.toVariant(), &error))
                return false;
        } else {
            QCborMap row;
            if (!tableValues(values, false, &row))
                return false;
            // A modify that sets the grower column must name a grower the caller may use; leaving
            // it out keeps the stored one.
            if (row.contains(writeColumn) && !mayWriteGrower(row.value(writeColumn), false))
                return fail(QStringLiteral("no rights on grower %1").arg(row.value(writeColumn).toInteger()));
            if (!context.storage->updateRow(table.name, keyValue.toVariant(), row, &error))
                return false;
        }
        // The row read before the change is kept as the before value, which the push uses to tell
        // which sessions could see it.
        done.append({keyValue.toVariant(), *stored, remove});
        return true;
    }

    bool applyAll(const QCborArray &changes)
    {
        for (const QCborValue &item : changes) {
            // An entry that is not a map becomes an empty map and fails as an unknown change kind.
            const QCborMap entry = item.toMap();
            const QString kind = entry.value(Message::kKind).toString();
            const QCborMap values = entry.value(Message::kValues).toMap();
            const QCborMap original = entry.value(Message::kOriginal).toMap();
            bool ok = false;
            if (kind == QLatin1String("insert"))
                ok = insert(values);
            else if (kind == QLatin1String("modify"))
                ok = change(original, values, false);
            else if (kind == QLatin1String("delete"))
                ok = change(original, {}, true);
            else
                ok = fail(QStringLiteral("unknown change kind"));
            if (!ok)
                return false;
        }
        return true;
    }
};

} // namespace

RequestResult ProviderApply::run(RequestContext &context, const ProviderDef &provider, const QCborMap &params)
{
    if (provider.apply == ApplyRight::None)
        return RequestResult::failure(QStringLiteral("%1 is read-only").arg(provider.name));
    if (provider.apply == ApplyRight::Administrator && !context.session->isAdministrator())
        return RequestResult::failure(QStringLiteral("administrator rights required to change %1").arg(provider.table));
    const QCborValue changes = params.value(Message::kChanges);
    if (!changes.isArray())
        return RequestResult::failure(QStringLiteral("apply needs a list of changes"));
    QString error;
    auto rights = AccessRights::of(context.session, context.storage, &error);
    if (!rights)
        return RequestResult::failure(error);
    Applier applier{context, provider, *provider.tableDef(), *rights};
    applier.withBlobs = params.value(Message::kWithBlobs).toBool();
    applier.writeColumn = provider.writeGrowerColumn.isEmpty() ? provider.growerColumn : provider.writeGrowerColumn;
    if (!context.storage->begin())
        return RequestResult::failure(QStringLiteral("cannot start a transaction"));
    // The commit is tried only after every entry passed. A failed commit leaves applier.error
    // empty unless a change set it, hence the fallback text.
    if (!applier.applyAll(changes.toArray()) || !context.storage->commit()) {
        context.storage->rollback();
        return RequestResult::failure(applier.error.isEmpty() ? QStringLiteral("commit failed") : applier.error);
    }
    // Every change answers with its key and, unless deleted, the row as the provider reads it.
    QCborArray results;
    // Rows are read again after the commit through the provider's own source, so its description
    // columns come back too. A failed read just leaves the row out of that item.
    for (const TableChange &change : std::as_const(applier.done)) {
        QCborMap item;
        item.insert(Message::kKey, QCborValue::fromVariant(change.key));
        if (!change.deleted) {
            const auto rows = ProviderHub::readRows(context.storage, provider, provider.key() + QStringLiteral(" = ?"),
                                                    {change.key}, false, &error);
            if (rows && !rows->isEmpty())
                item.insert(Message::kRow, rows->first());
        }
        results.append(item);
    }
    // The origin session is excluded from the push because it gets its rows in this answer.
    ProviderHub::publish(context.server, provider.table, applier.done, context.session);
    QCborMap result;
    result.insert(Message::kResults, results);
    return RequestResult::success(result);
}
