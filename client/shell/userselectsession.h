#pragma once

#include <functional>
#include <memory>

class TdmKelvoClient;
struct TUser;

// The user and grower selection on the session's own datasets: tblUsers and
// SpOverviewSubNrsByUserID.

// Fills a profile from the user list (LoadUserValues with its first-load flag).
using UserValuesLoader = std::function<bool(TUser &profile, bool firstLoad)>;

// The supplier search of the supply entry and waybill screens. Without a profile one is created
// for the caller. A chosen user that passes the checks becomes the profile's CurrentProducerId
// and, unless skipLoading, the profile is filled with `load` (first load).
bool OpenUserSelect(TdmKelvoClient *session, bool forSupply, bool forTransaction,
                    std::unique_ptr<TUser> &profile, bool skipLoading, const UserValuesLoader &load);

// The main menu's grower selection for a commission agent: the chosen grower's id or -1.
int SelectEndUser(TdmKelvoClient *session, int userId);

// The supply entry screen's grower selection; the chosen row stays current in the list.
bool OpenEindGebruikers(TdmKelvoClient *session, int currentProducerId);
