#pragma once

class RequestRouter;

// The operations of the admin tool: users, master data, text broadcasts, system settings and
// the demo data set. Every route requires an administrator's session.
namespace AdminRequests {
void registerRoutes(RequestRouter &router);
}
