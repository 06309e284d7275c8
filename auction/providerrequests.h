#pragma once

class RequestRouter;

// The provider routes of the data contract: open (rows and registration for pushed rows),
// close, apply (cached updates in one transaction) and the text-column fetch.
namespace ProviderRequests {
void registerRoutes(RequestRouter &router);
}
