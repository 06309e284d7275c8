/*
 * Reads provider rows and pushes committed table changes to the sessions that registered for them.
 * readRows builds a SELECT over the provider's source. publish uses it to read all changed rows
 * again, once per provider. Then, for each other session, it decides per change whether to send
 * the new row, a delete or nothing, judged by passes against that session's registration.
 */
#include "providerhub.h"

#include "auctionserver.h"
#include "frame.h"
#include "message.h"
#include "providerregistration.h"
#include "serversession.h"
#include "storage.h"

#include <QStringList>

namespace {

// A blob that is left out still fills its column as NULL AS name, so row positions always match
// provider.columns.
QString selectList(const ProviderDef &provider, bool withBlobs)
{
    QStringList names;
    for (const ColumnDef &c : provider.columns)
        names << ((c.type == ColumnType::Blob && !withBlobs) ? QStringLiteral("NULL AS ") + c.name : c.name);
    return names.join(QStringLiteral(", "));
}

// Values compare as the link carries them: integers and booleans by number.
bool sameValue(const QCborValue &a, const QCborValue &b)
{
    if ((a.isInteger() || a.isBool()) && (b.isInteger() || b.isBool()))
        return (a.isBool() ? qint64(a.toBool()) : a.toInteger()) == (b.isBool() ? qint64(b.toBool()) : b.toInteger());
    return a == b;
}

} // namespace

std::optional<QCborArray> ProviderHub::readRows(Storage *storage, const ProviderDef &provider, const QString &where,
                                                const QVariantList &binds, bool withBlobs, QString *error)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(provider, withBlobs), provider.source);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Rows come ordered by the provider key, so repeated reads return the same order.
    sql += QStringLiteral(" ORDER BY ") + provider.key();
    return storage->select(sql, binds, provider.columns, error);
}

QCborArray ProviderHub::fieldsOf(const ProviderDef &provider)
{
    QCborArray fields;
    for (const ColumnDef &c : provider.columns)
        fields.append(QCborArray{c.name, Schema::typeName(c.type), c.width});
    return fields;
}

// A row passes when the registration's filter column, if there is one, holds the filter value.
// After that it also needs one of these: the registration covers all growers, the provider has no
// grower column, or the row's integer grower is in the registration's set.
bool ProviderHub::passes(const ProviderDef &provider, const ProviderRegistration &registration,
                         const std::function<QCborValue(const QString &)> &value)
{
    if (!registration.filterColumn.isEmpty() && !sameValue(value(registration.filterColumn), registration.filterValue))
        return false;
    if (registration.allGrowers || provider.growerColumn.isEmpty())
        return true;
    const QCborValue grower = value(provider.growerColumn);
    return grower.isInteger() && registration.growers.contains(grower.toInteger());
}

void ProviderHub::publish(AuctionServer *server, const QString &table, const QList<TableChange> &changes,
                          const ServerSession *origin)
{
    if (changes.isEmpty())
        return;
    const QList<ServerSession *> sessions = server->loggedInSessionList();
    // Only push-registered providers over the changed table (compared without case) are
    // considered. Each one is skipped when no session besides the origin registered it.
    for (const ProviderDef &provider : Providers::all()) {
        if (!provider.registered || provider.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        bool anyone = false;
        for (ServerSession *session : sessions)
            anyone = anyone || (session != origin && session->registrations().contains(provider.name));
        if (!anyone)
            continue;
        // The rows as they are now, read once for every session.
        QHash<QString, QCborArray> current;
        QStringList marks;
        QVariantList keys;
        // Deleted rows have nothing to read again; the others are fetched with one IN query with a
        // placeholder per key.
        for (const TableChange &change : changes) {
            if (!change.deleted) {
                marks << QStringLiteral("?");
                keys << change.key;
            }
        }
        QString error;
        const int keyIndex = provider.columnIndex(provider.key());
        if (!keys.isEmpty()) {
            const auto rows = readRows(server->storage(), provider,
                                       QStringLiteral("%1 IN (%2)").arg(provider.key(), marks.join(QStringLiteral(", "))),
                                       keys, false, &error);
            // A failed read skips this provider for every session, so no partial data is pushed.
            if (!rows) {
                qWarning("push of %s failed: %s", qPrintable(provider.name), qPrintable(error));
                continue;
            }
            // Current rows are indexed by the text form of the key, matching the lookup below by
            // change.key.toString().
            for (const QCborValue &row : *rows)
                current.insert(row.toArray().at(keyIndex).toVariant().toString(), row.toArray());
        }
        for (ServerSession *session : sessions) {
            const auto registration = session->registrations().constFind(provider.name);
            if (session == origin || registration == session->registrations().cend())
                continue;
            QCborArray rows;
            QCborArray deletes;
            for (const TableChange &change : changes) {
                const auto now = current.constFind(change.key.toString());
                const bool shown = now != current.cend()
                    && passes(provider, *registration, [&](const QString &column) { return now->at(provider.columnIndex(column)); });
                const bool wasShown = change.before
                    && passes(provider, *registration, [&](const QString &column) { return change.before->value(column); });
                // A row that is now visible is sent whole. One that was visible before but no
                // longer is, because it was deleted or left the filter or grower set, is sent as a
                // delete of its key. An insert has no before row, so it can only ever appear as a
                // row.
                if (shown)
                    rows.append(*now);
                else if (wasShown)
                    deletes.append(QCborArray{QCborValue::fromVariant(change.key)});
            }
            if (rows.isEmpty() && deletes.isEmpty())
                continue;
            QCborMap message = Message::make(MessageType::ProviderBroadcast);
            message.insert(Message::kProvider, provider.name);
            QCborArray names;
            for (const ColumnDef &c : provider.columns)
                names.append(c.name);
            // The push names its columns but not their types, unlike fieldsOf.
            message.insert(QStringLiteral("fields"), names);
            message.insert(Message::kRows, rows);
            message.insert(Message::kDeletes, deletes);
            session->send(message);
        }
    }
}
