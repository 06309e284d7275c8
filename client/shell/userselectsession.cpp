/*
 * Connects the user-selection dialogs to the session's datasets. Each function looks up its
 * provider or stored procedure by name, passes null when there is no session, and forwards to the
 * overload of the same name.
 */
#include "userselectsession.h"

#include "frmeindgebruikers.h"
#include "frmenduser.h"
#include "frmuserselect.h"
#include "locallog.h"
#include "providerdataset.h"
#include "storedprocdataset.h"
#include "tdmkelvoclient.h"
#include "tuser.h"

namespace {
const QString kSubNrs = QStringLiteral("SpOverviewSubNrsByUserID");
}

bool OpenUserSelect(TdmKelvoClient *session, bool forSupply, bool forTransaction,
                    std::unique_ptr<TUser> &profile, bool skipLoading, const UserValuesLoader &load)
{
    // A missing profile is created so the callback always has a user to store the chosen grower
    // in. The caller's pointer then owns that profile.
    if (!profile)
        profile = std::make_unique<TUser>();
    TUser &user = *profile;
    return OpenUserSelect(session ? session->Provider(QStringLiteral("tblUsers")) : nullptr, forSupply,
                          forTransaction, [&](int userId) {
        user.CurrentProducerId = userId;
        // A failed load is only logged, and the chosen grower stays set.
        if (!skipLoading && load && !load(user, true))
            WriteLocalLog(QStringLiteral("OpenUserSelect : the values of user %1 could not be loaded").arg(userId));
    });
}

int SelectEndUser(TdmKelvoClient *session, int userId)
{
    StoredProcDataSet *subNrs = session ? session->StoredProc(kSubNrs) : nullptr;
    return SelectEndUser(subNrs, userId, [subNrs](ClientDataSet *, int id) {
        subNrs->setParam(QStringLiteral("@UserID"), id);
        return subNrs->Open();
    });
}

bool OpenEindGebruikers(TdmKelvoClient *session, int currentProducerId)
{
    return OpenEindGebruikers(session ? session->StoredProc(kSubNrs) : nullptr, currentProducerId);
}
