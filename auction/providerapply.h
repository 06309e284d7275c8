#pragma once

#include "requestrouter.h"

struct ProviderDef;

// An apply of cached updates through a provider: every change checked (rights, stale rows,
// names, types and widths) and written in one transaction, all or nothing. Inserted rows get
// their keys back with the rows as the provider reads them; the committed changes are pushed
// to the other sessions.
namespace ProviderApply {
RequestResult run(RequestContext &context, const ProviderDef &provider, const QCborMap &params);
}
