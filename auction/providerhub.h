#pragma once

#include "providers.h"

#include <QCborArray>
#include <QCborMap>
#include <QList>
#include <QVariant>

#include <optional>

class AuctionServer;
class ServerSession;
class Storage;
struct AccessRights;
struct ProviderRegistration;

// A committed change of one table row: its key, and the row as it was before (absent for an
// insert). Deleted rows have no row after.
struct TableChange
{
    QVariant key;
    std::optional<QCborMap> before;
    bool deleted = false;
};

// Reading provider rows and pushing committed changes to the sessions that opened the
// provider, each only the rows its filter and rights let through.
namespace ProviderHub {

// The provider's rows as arrays in its column order; `where` is SQL over schema names with
// `binds` for its values. Blob columns come back empty unless asked for.
std::optional<QCborArray> readRows(Storage *storage, const ProviderDef &provider, const QString &where,
                                   const QVariantList &binds, bool withBlobs, QString *error);
// The column list of a reply: [name, type, width] each.
QCborArray fieldsOf(const ProviderDef &provider);
// Whether a row (values by provider column, or table columns for an old row) may go to a
// session registered with `registration`.
bool passes(const ProviderDef &provider, const ProviderRegistration &registration,
            const std::function<QCborValue(const QString &column)> &value);

// Pushes the changes of `table` to every logged-in session except `origin`.
void publish(AuctionServer *server, const QString &table, const QList<TableChange> &changes,
             const ServerSession *origin);

} // namespace ProviderHub
